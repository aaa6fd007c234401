// The news dialogs offscreen: the Header Range check, the two modeless
// searches and Add Newsgroup. (The kill list dialog is driven with the store
// in ThreadsAndBodiesTest.)

#include <gtest/gtest.h>

#include <cstdlib>

#include "news/NewsDialogs.h"
#include "news/NewsWindowLinks.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace newstest {
namespace {

using testsupport::DialogScript;

// Holds one logged search. subscribeOrCase carries the subscribe flag for newsgroup searches and
// the case flag for topic searches; newsgroup searches log 0 for both mark and marking.
struct Search {
  std::string text;
  int subscribeOrCase, mark, marking;
  bool first;
};

// Stands in for the news window the find dialogs call back into. Each FindNewsGroup or FindTopic
// call is logged as a Search and returns `found`, so a test decides whether a search succeeds.
// OnFindDialogGone logs the template number of the dialog that closed.
class FakeWindow : public CNewsWindowLinks {
 public:
  int GetArticles(const CArticleHeaderRefs&, CGroupEntry*, BOOL) override { return 0; }
  BOOL FindNewsGroup(const CString& text, BOOL subscribe, BOOL first) override {
    searches.push_back({text.str(), subscribe, 0, 0, first != FALSE});
    return found;
  }
  BOOL FindTopic(const CString& text, BOOL caseSensitive, BOOL mark, int marking, BOOL first) override {
    searches.push_back({text.str(), caseSensitive, mark, marking, first != FALSE});
    return found;
  }
  void OnFindDialogGone(UINT nTemplate) override { gone.push_back(nTemplate); }

  std::vector<Search> searches;
  std::vector<UINT> gone;
  // Starts FALSE, so every search fails until a test sets it.
  BOOL found = FALSE;
};

class NewsDialogsTest : public ::testing::Test {
 protected:
  // The visible 640x480 frame parents the modeless find dialogs.
  void SetUp() override {
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "News", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr));
    frame.ShowWindow(SW_SHOW);
  }
  void TearDown() override { frame.DestroyWindow(); }

  // Saves a picture of the dialog when WENDARO_NEWS_PICTURES names a folder,
  // for looking at the layouts.
  static void Picture(CWnd& dlg, const char* name) {
    // With the variable unset, nothing is saved and the test runs unchanged.
    if (const char* dir = std::getenv("WENDARO_NEWS_PICTURES"))
      AfxSaveWindowImage(dlg.m_hWnd, (std::string(dir) + "/" + name + ".png").c_str());
  }

  CWnd frame;
  CMessageBoxScript boxes;
  FakeWindow window;
};

// A count of 3501 is refused with a message box and the dialog stays open. A count of 3500 is
// accepted and written back to m_nCount.
TEST_F(NewsDialogsTest, HeaderRangeRefusesMoreThan3500) {
  CHeaderRangeDlg dlg;
  dlg.m_nAvailable = 5000;
  dlg.m_nCount = 400;
  dlg.m_strGroup = "alt.test";
  DialogScript dialogs;
  dialogs.When("Header Range", [&](CDialog& d) {
    Picture(d, "245");
    EXPECT_EQ(DialogScript::Text(d, 1032), "alt.test");
    EXPECT_EQ(DialogScript::Text(d, 1139), "5000");
    EXPECT_EQ(DialogScript::Text(d, 1138), "400");
    DialogScript::SetText(d, 1138, "3501");
    DialogScript::Click(d, IDOK);
    // Still open, the number refused.
    EXPECT_TRUE(d.IsWindowVisible());
    DialogScript::SetText(d, 1138, "3500");
    DialogScript::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nCount, 3500);
  // Only the refused 3501 raised a box; accepting 3500 shows none.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].strText, "Please enter an integer between 0 and 3500.");
}

TEST_F(NewsDialogsTest, FindNewsGroup) {
  // The constructor creates the modeless window at once, which the m_hWnd check confirms. The test
  // never deletes it.
  auto* dlg = new CFindNewsGroupDlg(&frame, &window);
  ASSERT_TRUE(dlg->m_hWnd);
  Picture(*dlg, "715");
  // With the text field 1036 empty, both 1037 (Find First) and 1038 (Find Next) are disabled;
  // typing text enables them.
  EXPECT_FALSE(dlg->GetDlgItem(1037)->IsWindowEnabled());
  EXPECT_FALSE(dlg->GetDlgItem(1038)->IsWindowEnabled());
  DialogScript::SetText(*dlg, 1036, "comp.");
  EXPECT_TRUE(dlg->GetDlgItem(1037)->IsWindowEnabled());
  EXPECT_TRUE(dlg->GetDlgItem(1038)->IsWindowEnabled());
  // This check appears below as subscribeOrCase 1 in the first logged search.
  dlg->CheckDlgButton(1039, 1);
  DialogScript::Click(*dlg, 1037);
  // Nothing found by Find First is said; by Find Next it is not.
  EXPECT_EQ(boxes.LastText(), "There is no such newsgroup.");
  // Find Next now succeeds, so the box count stays at the single one from Find First.
  window.found = TRUE;
  DialogScript::Click(*dlg, 1038);
  ASSERT_EQ(window.searches.size(), 2u);
  EXPECT_EQ(window.searches[0].text, "comp.");
  EXPECT_EQ(window.searches[0].subscribeOrCase, 1);
  EXPECT_TRUE(window.searches[0].first);
  EXPECT_FALSE(window.searches[1].first);
  EXPECT_EQ(boxes.Shown().size(), 1u);
  DialogScript::SetText(*dlg, 1036, "");
  EXPECT_FALSE(dlg->GetDlgItem(1037)->IsWindowEnabled());
  // Done closes it; the window hears of it, and the dialog deletes itself.
  DialogScript::Click(*dlg, IDOK);
  // 715 is the dialog template number, the same one used for its picture.
  EXPECT_EQ(window.gone, std::vector<UINT>{715});
}

TEST_F(NewsDialogsTest, FindTopic) {
  auto* dlg = new CFindTopicDlg(&frame, &window);
  ASSERT_TRUE(dlg->m_hWnd);
  Picture(*dlg, "716");
  // The radio group 1043 to 1046 opens with 1046 selected.
  EXPECT_EQ(dlg->GetCheckedRadioButton(1043, 1046), 1046);
  DialogScript::SetText(*dlg, 1036, "Re: cats");
  // These checks and the click on 1045 come back as case 1, mark 1 and marking kMarkUnread.
  dlg->CheckDlgButton(1044, 1);
  dlg->CheckDlgButton(1042, 1);
  DialogScript::Click(*dlg, 1045);
  // The one search succeeds, so no box is expected.
  window.found = TRUE;
  DialogScript::Click(*dlg, 1037);
  ASSERT_EQ(window.searches.size(), 1u);
  const Search& s = window.searches[0];
  EXPECT_EQ(s.text, "Re: cats");
  EXPECT_EQ(s.subscribeOrCase, 1);
  EXPECT_EQ(s.mark, 1);
  EXPECT_EQ(s.marking, CFindTopicDlg::kMarkUnread);
  EXPECT_TRUE(boxes.Shown().empty());
  // Cancel closes the dialog just as Done does, and reports 716.
  DialogScript::Click(*dlg, IDCANCEL);
  EXPECT_EQ(window.gone, std::vector<UINT>{716});
}

TEST_F(NewsDialogsTest, AddNewsgroupAndKeyword) {
  CAddNewsgroupDlg add;
  DialogScript dialogs;
  dialogs.When("Add Newsgroup", [](CDialog& d) {
    Picture(d, "246");
    // The surrounding spaces are trimmed before the name reaches m_strName.
    DialogScript::SetText(d, 1032, "  alt.new.group ");
    DialogScript::Click(d, IDOK);
  });
  EXPECT_EQ(add.DoModal(), IDOK);
  EXPECT_EQ(add.m_strName, "alt.new.group");

  CStringArray subjects, authors;
  subjects.Add("spam");
  // The kill dialog starts with one subject, "spam", and no authors.
  CKillFileDlg kill(subjects, authors, "alt.test");
  // The three scripted entries are used in order: 1050 opens Keyword(s), and the second Filter
  // Group Messages entry OKs the list. AllShown below confirms that each entry ran.
  dialogs.When("Filter Group Messages", [](CDialog& d) {
    Picture(d, "173");
    DialogScript::Click(d, 1050);
  });
  dialogs.When("Keyword(s)", [](CDialog& d) {
    Picture(d, "174");
    // An empty keyword adds nothing.
    DialogScript::Click(d, IDOK);
  });
  dialogs.When("Filter Group Messages", [](CDialog& d) { DialogScript::Click(d, IDOK); });
  EXPECT_EQ(kill.DoModal(), IDOK);
  EXPECT_TRUE(dialogs.AllShown());
  // The list still holds only "spam", since the empty keyword added nothing.
  ASSERT_EQ(kill.m_subjects.GetSize(), 1);
  EXPECT_EQ(kill.m_subjects[0], "spam");
}

}  // namespace
}  // namespace newstest
