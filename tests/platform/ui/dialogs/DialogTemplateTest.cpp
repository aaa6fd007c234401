/*
 * Checks that dialog templates, loaded by name from the fixture directory or parsed from an XML
 * string in memory, give the expected dialog and item data. The fixture points the template
 * directory at the test fixtures before each test and resets it after. The first test walks every
 * item of the "ddx" template in file order, checking its id, window class and required and
 * forbidden style bits. The second builds a small template inline to check style-name arithmetic,
 * geometry and refusal of broken or missing input.
 */
#include <gtest/gtest.h>

#include "platform/ui/DialogStyles.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Fixtures.h"

namespace {

class DialogTemplateTest : public testing::Test {
 protected:
  void SetUp() override { AfxSetDialogTemplateDir(testsupport::FixturePath("dialogs").c_str()); }
  // Resetting to null keeps later tests from finding templates in this directory.
  void TearDown() override { AfxSetDialogTemplateDir(nullptr); }
};

TEST_F(DialogTemplateTest, ControlsComeInFileOrderWithTheirIdsClassesAndStyles) {
  CDlgTemplate t;
  // ASSERT stops the test here, because without a loaded template every item check below would be
  // meaningless.
  ASSERT_TRUE(AfxLoadDialogTemplate("ddx", t));
  EXPECT_STREQ(t.strTitle, "Exchange Test");
  struct Expect {
    UINT nID;
    const char* pszClass;
    DWORD dwMust;
    DWORD dwMustNot;
  };
  // Rows follow the items in file order. Labels without an id of their own are expected to carry
  // 0xFFFF. A row with both masks 0 checks only the id and the class.
  const Expect expected[] = {
      {0xFFFF, WC_STATIC, WS_GROUP, WS_TABSTOP},
      {1001, WC_EDIT, WS_TABSTOP | ES_AUTOHSCROLL, ES_PASSWORD | WS_GROUP},
      {0xFFFF, WC_STATIC, 0, 0},
      {1002, WC_EDIT, WS_TABSTOP, 0},
      {1003, WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, WS_GROUP},
      {1020, WC_BUTTON, BS_GROUPBOX, WS_GROUP},
      {1004, WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0},
      {1005, WC_BUTTON, BS_AUTORADIOBUTTON, WS_GROUP | WS_TABSTOP},
      {1006, WC_BUTTON, BS_AUTORADIOBUTTON, WS_GROUP},
      {1007, WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0},
      {1008, WC_BUTTON, BS_AUTORADIOBUTTON, WS_GROUP},
      {0xFFFF, WC_STATIC, WS_GROUP, 0},
      {1009, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP, 0},
      {1010, WC_LISTBOX, LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY, 0},
      {1, WC_BUTTON, BS_DEFPUSHBUTTON, 0},
      {2, WC_BUTTON, WS_TABSTOP, BS_DEFPUSHBUTTON},
  };
  // ASSERT stops before expected[i] could be read past its end.
  ASSERT_EQ(t.items.size(), std::size(expected));
  for (size_t i = 0; i < t.items.size(); ++i) {
    const CDlgItemTemplate& item = t.items[i];
    SCOPED_TRACE(testing::Message() << "item " << i << " " << item.strName.c_str());
    EXPECT_EQ(item.nID, expected[i].nID);
    EXPECT_STREQ(item.strClass, expected[i].pszClass);
    // Masking and comparing to dwMust requires all of its bits, so item 1004 must have WS_GROUP
    // and WS_TABSTOP to open its group, while 1005 must have neither.
    EXPECT_EQ(item.dwStyle & expected[i].dwMust, expected[i].dwMust);
    EXPECT_EQ(item.dwStyle & expected[i].dwMustNot, 0u);
    EXPECT_TRUE(item.dwStyle & WS_VISIBLE);
  }
  EXPECT_EQ(t.FindItem(1001)->nLimitText, 20);
  // The doubled space must survive loading, so the text is kept as written.
  EXPECT_STREQ(t.FindItem(1003)->strText, "Save &my  password");
  EXPECT_STREQ(t.FindItem(1020)->strText, "After downloading");
  // ASSERT guards the items[2] read on the next line, since combo and list entries load into the
  // item's own list.
  ASSERT_EQ(t.FindItem(1009)->items.size(), 3u);
  EXPECT_STREQ(t.FindItem(1009)->items[2], "Other");
  EXPECT_EQ(t.FindItem(1010)->items.size(), 2u);
}

TEST_F(DialogTemplateTest, StyleNamesAddAndRemoveAndBadFilesAreRefused) {
  const char xml[] =
      "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\">"
      "<property "
      "name=\"geometry\"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>"
      "<property name=\"style\" stdset=\"0\"><string>DS_CENTER | -WS_SYSMENU</string></property>"
      "<widget class=\"QLineEdit\" name=\"e\">"
      "<property "
      "name=\"geometry\"><rect><x>10</x><y>20</y><width>100</width><height>22</height></rect></property>"
      "<property name=\"echoMode\"><enum>QLineEdit::Password</enum></property>"
      "<property name=\"enabled\"><bool>false</bool></property>"
      "<property name=\"style\" stdset=\"0\"><string>-WS_BORDER ES_NUMBER</string></property>"
      "<property name=\"ctrlId\" stdset=\"0\"><number>1016</number></property></widget>"
      "<widget class=\"QWidget\" name=\"spin\">"
      "<property "
      "name=\"geometry\"><rect><x>110</x><y>20</y><width>16</width><height>22</height></rect></property>"
      "<property name=\"winClass\" stdset=\"0\"><string>msctls_updown32</string></property>"
      "<property name=\"style\" stdset=\"0\"><string>UDS_AUTOBUDDY|UDS_SETBUDDYINT</string></property>"
      "<property name=\"ctrlId\" stdset=\"0\"><number>1017</number></property></widget>"
      "</widget></ui>";
  CDlgTemplate t;
  // sizeof minus one leaves the terminating null out of the length.
  ASSERT_TRUE(AfxParseDialogTemplate(xml, sizeof xml - 1, t));
  // WS_CAPTION is never named in the style string, yet it is expected to stay set, while
  // "-WS_SYSMENU" must clear its bit.
  EXPECT_EQ(t.dwStyle & (DS_CENTER | WS_SYSMENU | WS_CAPTION), DWORD(DS_CENTER | WS_CAPTION));
  EXPECT_EQ(t.size, CSize(200, 100));
  ASSERT_EQ(t.items.size(), 2u);
  const CDlgItemTemplate& e = t.items[0];
  // Password echo and enabled=false must map to ES_PASSWORD and WS_DISABLED. The style string
  // removes WS_BORDER and adds ES_NUMBER. Names may be separated by spaces or by '|'.
  EXPECT_EQ(e.dwStyle & (ES_PASSWORD | WS_DISABLED | WS_BORDER | ES_NUMBER),
            DWORD(ES_PASSWORD | WS_DISABLED | ES_NUMBER));
  // Geometry becomes x, y, x+width, y+height, which gives 10+100=110 and 20+22=42.
  EXPECT_EQ(e.rect, CRect(10, 20, 110, 42));
  // winClass replaces the class that the QWidget element would give.
  EXPECT_STREQ(t.items[1].strClass, UPDOWN_CLASS);
  EXPECT_EQ(t.items[1].dwStyle & (UDS_AUTOBUDDY | UDS_SETBUDDYINT), DWORD(UDS_AUTOBUDDY | UDS_SETBUDDYINT));

  const char broken[] = "<ui><widget class=\"QDialog\"><property name=\"x\"></widget></ui>";
  // The property element is never closed, so parsing must fail.
  EXPECT_FALSE(AfxParseDialogTemplate(broken, sizeof broken - 1, t));
  EXPECT_FALSE(AfxLoadDialogTemplate("no-such-template", t));
}

}  // namespace
