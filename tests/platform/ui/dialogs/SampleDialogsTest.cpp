/*
 * Loads the sample dialog templates by name and checks each one's size, that its listed control
 * ids are present, that every control sits inside the dialog, and that no two controls overlap,
 * apart from frames. A second test creates two samples as dialogs and one as a page of a property
 * sheet, and saves an image of each window to a file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"
#include "tests/support/Fixtures.h"

namespace {

// Where the pictures go: $WENDARO_SCREENSHOT_DIR, else a directory that
// lives as long as the test.
std::string ShotPath(testsupport::TempDir& tmp, const std::string& name) {
  const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR");
  // An empty variable counts as unset.
  return (dir && *dir ? std::string(dir) : tmp.Path()) + "/" + name + ".png";
}

// A template name, plus control ids its template must hold.
struct Sample {
  const char* pszName;
  std::vector<UINT> ids;
};

const Sample kSamples[] = {
    {"105", {1127, 1255, 1238, 1239, 1015, 1016, 1126, 1118, IDOK, IDCANCEL, 1125, ID_HELP}},
    {"180", {1065, 1068, 1069, 1001, 1004, 1006, IDOK, IDCANCEL, ID_HELP}},
    {"196", {1102, 1101, 1220, 1316, 1143, 1144}},
};

// Group boxes, and static controls whose type is SS_ETCHEDHORZ or above, draw around or between
// other controls, so they may overlap them.
bool IsFrame(const CDlgItemTemplate& item) {
  bool groupBox = item.strClass.CompareNoCase(WC_BUTTON) == 0 && (item.dwStyle & BS_TYPEMASK) == BS_GROUPBOX;
  bool line = item.strClass.CompareNoCase(WC_STATIC) == 0 && (item.dwStyle & SS_TYPEMASK) >= SS_ETCHEDHORZ;
  return groupBox || line;
}

TEST(SampleDialogsTest, TemplatesHoldTheirControlsWithoutOverlaps) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.pszName);
    CDlgTemplate t;
    ASSERT_TRUE(AfxLoadDialogTemplate(s.pszName, t));
    EXPECT_GT(t.size.cx, 100);
    EXPECT_GT(t.size.cy, 50);
    for (UINT id : s.ids) EXPECT_NE(t.FindItem(id), nullptr) << "control " << id;
    // The bounds are in the template's own units, from its size.
    CRect client(0, 0, t.size.cx, t.size.cy);
    for (size_t i = 0; i < t.items.size(); ++i) {
      const CDlgItemTemplate& a = t.items[i];
      CRect inside;
      // The intersection equals the control's rectangle only when the control lies fully inside.
      inside.IntersectRect(&a.rect, &client);
      EXPECT_EQ(inside, a.rect) << a.strName.c_str() << " leaves the dialog";
      if (IsFrame(a)) continue;
      // Starting at i + 1 checks each pair once. Frames are skipped on both sides.
      for (size_t j = i + 1; j < t.items.size(); ++j) {
        const CDlgItemTemplate& b = t.items[j];
        if (IsFrame(b)) continue;
        CRect both;
        // Rectangles that only share an edge intersect in an empty rectangle, so they pass.
        EXPECT_FALSE(both.IntersectRect(&a.rect, &b.rect))
            << a.strName.c_str() << " overlaps " << b.strName.c_str();
      }
    }
  }
}

TEST(SampleDialogsTest, SamplesShowOffscreen) {
  testsupport::TempDir tmp;
  for (const char* name : {"105", "180"}) {
    SCOPED_TRACE(name);
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(name));
    dlg.ShowWindow(SW_SHOW);
    // Both ids are in the sample's own list, so the control should exist.
    CWnd* pFirst = dlg.GetDlgItem(std::string(name) == "105" ? 1015 : 1065);
    ASSERT_NE(pFirst, nullptr);
    std::string path = ShotPath(tmp, std::string("dialog-") + name);
    EXPECT_TRUE(AfxSaveWindowImage(dlg.m_hWnd, path.c_str()));
    // A file that is present but empty counts as a failed save.
    EXPECT_FALSE(testsupport::ReadFileBytes(path).empty());
    dlg.DestroyWindow();
  }
  CPropertySheet sheet("Mail Preferences");
  // This page is made from the numeric id 196, unlike the dialogs above, which are made by name.
  CPropertyPage general(196u);
  sheet.AddPage(&general);
  ASSERT_TRUE(sheet.Create());
  // The tab label comes from the page's template.
  EXPECT_STREQ(general.GetTabText(), "General");
  general.CheckRadioButton(1101, 1102, 1101);
  std::string path = ShotPath(tmp, "sheet-196");
  EXPECT_TRUE(AfxSaveWindowImage(sheet.m_hWnd, path.c_str()));
  sheet.DestroyWindow();
}

}  // namespace
