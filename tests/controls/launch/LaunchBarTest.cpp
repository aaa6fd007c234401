/*
 * Tests a launch bar of application buttons on a real frame window, with each test getting a fresh
 * program directory, a generated 32 x 32 icon file and a bar whose commands run from kFirst to
 * kFirst + 4. Add appends CRecordingEntry objects straight to the bar's entry list, so presses and
 * commands only count launches in g_launches. Message boxes shown during a test are captured by
 * the CMessageBoxScript and read back in order through Shown. The tests cover capacity,
 * renumbering after removal, icon loading and its reports, drawing the button faces, size and
 * layout, the applications popup and the archive form.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "controls/AddAppDlg.h"
#include "controls/LaunchBar.h"
#include "controls/TooltipsButton.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "tests/controls/launch/DialogDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace {

// Launch counts keyed by entry name, so entries that share a name share a count; SetUp clears the
// map before each test.
std::map<std::string, int> g_launches;

// An entry that records its launches instead of starting a program.
class CRecordingEntry : public CApplicationInfo {
 public:
  int Launch(CLaunchBar*) override {
    ++g_launches[m_strName.str()];
    return 0;
  }
};

// The bar is created with commands kFirst to kFirst + 4, five in all, which is the capacity
// TheCapacityIsTheCommandRange expects.
constexpr UINT kFirst = 1000;

// A bar of five commands on a frame, in a fresh program directory.
class LaunchBarTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before InitProgramPaths runs and unset in TearDown, so each test's paths point into its
    // own temporary directory.
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    InitProgramPaths();
    g_launches.clear();
    // Created before the bar exists, so any box shown from Create onward is recorded; it is reset
    // only after both windows are destroyed.
    m_script = std::make_unique<CMessageBoxScript>();
    // A picture file to take icons from: red on light grey.
    m_icon = m_home.File("tool.png");
    // Grey 192 everywhere with a red square over pixels 8 to 23; the face test later reads red at
    // (10, 10).
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(192, 192, 192));
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 24; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(m_icon)));
    m_pFrame = new CFrameWnd;
    ASSERT_TRUE(m_pFrame->Create(nullptr, "Launch"));
    ASSERT_TRUE(m_bar.Create(m_home.Path().c_str(), m_pFrame, m_pFrame, kFirst, kFirst + 4, 3, 900,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP));
  }
  // The bar goes before the frame it sits on; ButtonSizeAndLayout has already destroyed it, and it
  // is destroyed again here.
  void TearDown() override {
    m_bar.DestroyWindow();
    m_pFrame->DestroyWindow();
    m_script.reset();
    unsetenv("WENDARO_HOME");
  }

  // The description becomes "The <name>", the text the icon reports quote, and the menu item
  // "&<name>" is what the applications popup shows.
  CApplicationInfo* Add(const char* pszName, const char* pszPath = "/bin/sh") {
    auto* pEntry = new CRecordingEntry;
    pEntry->m_strName = pszName;
    pEntry->m_strDescription = CString("The ") + pszName;
    pEntry->m_strMenuItem = CString("&") + pszName;
    pEntry->m_strApplicationPath = pszPath;
    pEntry->m_strIconFile = m_icon.c_str();
    m_bar.GetEntryList().AddTail(pEntry);
    return pEntry;
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const CShownMessageBox& box : m_script->Shown()) texts.push_back(box.strText.str());
    return texts;
  }

  testsupport::TempDir m_home;
  std::string m_icon;
  std::unique_ptr<CMessageBoxScript> m_script;
  CFrameWnd* m_pFrame = nullptr;
  CLaunchBar m_bar;
};

// The old bitmap is selected back before returning, so the bitmap is not left held by the
// temporary DC.
COLORREF PixelOf(CBitmap& bitmap, int x, int y) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  COLORREF c = dc.GetPixel(x, y);
  dc.SelectObject(pOld);
  return c;
}

}  // namespace

TEST_F(LaunchBarTest, TheCapacityIsTheCommandRange) {
  EXPECT_EQ(m_bar.GetCapacity(), 5);
  // IsFull stays 0 for counts 0 to 4 and turns kBarFull only at the fifth entry.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m_bar.IsFull(), 0) << i;
    Add("App");
  }
  EXPECT_EQ(m_bar.IsFull(), CLaunchBar::kBarFull);
}

TEST_F(LaunchBarTest, RemovingAnEntryRenumbersTheLaterOnes) {
  for (const char* name : {"A", "B", "C", "D", "E"}) Add(name);
  m_bar.RecalcButtons(TRUE);
  EXPECT_EQ(m_bar.GetEntryAt(4)->m_pButton->GetDlgCtrlID(), static_cast<int>(kFirst + 4));
  m_bar.SetModified(FALSE);
  // Removing C moves D to index 2; only after RecalcButtons do the IDs follow the new places,
  // leaving nothing at kFirst + 4.
  m_bar.RemoveEntryAt(2);
  EXPECT_TRUE(m_bar.IsModified());
  m_bar.RecalcButtons(TRUE);
  EXPECT_EQ(m_bar.GetEntryAt(2)->m_strName, "D");
  EXPECT_EQ(m_bar.GetEntryAt(2)->m_pButton->GetDlgCtrlID(), static_cast<int>(kFirst + 2));
  EXPECT_EQ(m_bar.GetEntryAt(3)->m_pButton->GetDlgCtrlID(), static_cast<int>(kFirst + 3));
  EXPECT_EQ(m_bar.GetDlgItem(kFirst + 4), nullptr);
  // The commands follow the places: the stale last one does nothing.
  m_bar.SendMessage(WM_COMMAND, kFirst + 2);
  // The command for the empty last place is still reported as handled, yet the map shows it
  // launched nothing.
  EXPECT_TRUE(m_bar.OnCmdMsg(kFirst + 4, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_launches, (std::map<std::string, int>{{"D", 1}}));
  // Pressing a button launches its entry.
  m_bar.GetEntryAt(3)->m_pButton->SendMessage(BM_CLICK);
  EXPECT_EQ(g_launches["E"], 1);
}

TEST_F(LaunchBarTest, PicturesComeFromIconsWithNotesUnlessQuiet) {
  std::string text = m_home.File("notes.txt");
  ASSERT_TRUE(testsupport::WriteFileBytes(text, "not a program"));
  CApplicationInfo* pIcon = Add("Icon");
  CApplicationInfo* pMissing = Add("Missing", "/nonexistent/program");
  pMissing->m_strIconFile.Empty();
  CApplicationInfo* pText = Add("Text", text.c_str());
  pText->m_strIconFile.Empty();
  CApplicationInfo* pBeyond = Add("Beyond");
  pBeyond->m_nIconIndex = 3;  // a PNG holds one picture
  // With TRUE no box appears; the same entries report through boxes only when RecalcButtons gets
  // FALSE below.
  m_bar.RecalcButtons(TRUE);
  EXPECT_TRUE(Shown().empty()) << "quiet";
  EXPECT_EQ(m_bar.LoadButtonIcon(pIcon), CLaunchBar::kDone);
  EXPECT_EQ(m_bar.LoadButtonIcon(pMissing), CLaunchBar::kProgramMissing);
  // A file that exists but holds no program gives kNoIcon, while a path that does not exist gives
  // kProgramMissing.
  EXPECT_EQ(m_bar.LoadButtonIcon(pText), CLaunchBar::kNoIcon);
  EXPECT_EQ(m_bar.LoadButtonIcon(pBeyond), CLaunchBar::kNoIcon);
  // The icon's red shows on the face; a missing program keeps its button.
  EXPECT_EQ(PixelOf(pIcon->m_pButton->m_bmpReleased, 10, 10), RGB(255, 0, 0));
  EXPECT_NE(pMissing->m_pButton, nullptr);
  // The missing program is reported by its repair dialog; Ignore keeps it.
  launchtest::WhenDialogShows<CUpdateAppDlg>(
      [](CUpdateAppDlg& update) { launchtest::Click(update, IDCANCEL); });
  m_bar.RecalcButtons(FALSE);
  // The reports come in list order: Missing, then Text, then Beyond; Icon loads without one.
  EXPECT_EQ(
      Shown(),
      (std::vector<std::string>{
          "Wendaro was unable to find the application \"The Missing\". You can Auto Detect the most popular "
          "Internet applications. You can also add an Internet or other Windows application manually. If the "
          "application was deleted, remove it from toolbar.",
          "The application \"The Text\" does not have an icon. A generic icon will be used for this "
          "application.",
          "The application \"The Beyond\" does not have an icon. A generic icon will be used for "
          "this application."}));
  EXPECT_EQ(m_bar.GetEntryList().GetCount(), 4) << "the entries keep their places";
}

TEST_F(LaunchBarTest, ButtonFacesAreRaisedAndSunken) {
  CBitmap picture, normal, pressed;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  // MakePicture fails for icon 0 yet still leaves a plain grey bitmap, on which a blue 8 x 8
  // square is drawn at (4, 4).
  EXPECT_FALSE(m_bar.MakePicture(0, 32, &picture)) << "no such icon: plain grey";
  CBitmap* pOld = dc.SelectObject(&picture);
  dc.FillSolidRect(4, 4, 8, 8, RGB(0, 0, 255));
  dc.SelectObject(pOld);
  // The 32 x 32 picture goes into a 38 x 38 face at offset 2 when raised and 3 when sunken, so
  // blue (4, 4) lands at (6, 6) and (7, 7).
  m_bar.MakeButtonImages(&picture, &normal, &pressed, CSize(32, 32), CSize(38, 38), FALSE);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(PixelOf(normal, 2 + 4, 2 + 4), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(normal, 2 + 1, 2 + 1), face) << "light grey is transparent";
  EXPECT_EQ(PixelOf(normal, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelOf(normal, 37, 37), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelOf(normal, 36, 20), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(pressed, 3 + 4, 3 + 4), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(pressed, 2 + 4, 2 + 4), face);
  EXPECT_EQ(PixelOf(pressed, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelOf(pressed, 1, 1), GetSysColor(COLOR_BTNSHADOW));
  // Small buttons scale the picture to 16 x 16 first.
  m_bar.MakeButtonImages(&picture, &normal, &pressed, CSize(32, 32), CSize(22, 22), TRUE);
  EXPECT_EQ(PixelOf(normal, 2 + 2, 2 + 2), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(normal, 2 + 7, 2 + 7), face);
}

TEST_F(LaunchBarTest, ButtonSizeAndLayout) {
  EXPECT_EQ(m_bar.GetLargeButtons(), 0) << "[Toolbar] LargeButtons defaults to small";
  EXPECT_EQ(m_bar.GetButtonSize(), CSize(22, 22));
  m_bar.SetModified(FALSE);
  // Setting the size it already has leaves the bar unmodified; only a change marks it.
  m_bar.SetLargeButtons(0);
  EXPECT_FALSE(m_bar.IsModified());
  m_bar.SetLargeButtons(1);
  EXPECT_TRUE(m_bar.IsModified());
  EXPECT_EQ(m_bar.GetButtonSize(), CSize(38, 38));
  for (const char* name : {"A", "B", "C"}) Add(name);
  m_bar.RecalcButtons(TRUE);
  // Three large buttons: width 3 * 38 + 4 = 118, height 38 + 6 = 44.
  CSize size = m_bar.CalcFixedLayout(FALSE, TRUE);
  EXPECT_EQ(size.cy, 38 + 6);
  EXPECT_EQ(size.cx, 3 * 38 + 4);
  // A wide bar puts them in a row, a square one in a column.
  auto place = [&](int i) {
    CRect rc;
    m_bar.GetEntryAt(i)->m_pButton->GetWindowRect(&rc);
    m_bar.ScreenToClient(&rc);
    return rc;
  };
  m_bar.MoveWindow(0, 0, 300, 44);
  // In a row each button starts 38 further right from (2, 3); in the 120 x 120 bar each starts 38
  // further down.
  m_bar.RearrangeButtons(TRUE);
  EXPECT_EQ(place(0), CRect(2, 3, 40, 41));
  EXPECT_EQ(place(2).TopLeft(), CPoint(2 + 2 * 38, 3));
  m_bar.MoveWindow(0, 0, 120, 120);
  m_bar.RearrangeButtons(FALSE);
  EXPECT_EQ(place(2).TopLeft(), CPoint(2, 3 + 2 * 38));
  // The size is written when the bar goes.
  m_bar.DestroyWindow();
  char value[16] = {};
  GetPrivateProfileString("Toolbar", "LargeButtons", "", value, sizeof value, g_ProfileFile);
  EXPECT_STREQ(value, "1");
  EXPECT_EQ(m_bar.GetEntryList().GetCount(), 0);
}

TEST_F(LaunchBarTest, TheApplicationsPopup) {
  CMenu menu;
  ASSERT_TRUE(menu.CreateMenu());
  for (const char* title : {"&File", "&View", "&Help"}) menu.AppendMenu(MF_STRING, 1, title);
  // A null menu gives kNoMenu before the entries are looked at; with the menu but no entries the
  // result is kNoEntries.
  EXPECT_EQ(m_bar.BuildAppMenu(nullptr, 1, nullptr, nullptr), CLaunchBar::kNoMenu);
  EXPECT_EQ(m_bar.BuildAppMenu(&menu, 1, "&Apps", nullptr), CLaunchBar::kNoEntries);
  for (const char* name : {"A", "B", "C"}) Add(name);
  CWordArray order;
  order.Add(2);
  order.Add(0xFFFF);
  order.Add(0);
  // The popup goes in at position 1, growing the menu from 3 to 4 items; entries 2 and 0 get IDs
  // kFirst + 2 and kFirst, and the 0xFFFF between them gives an item whose ID reads 0.
  EXPECT_EQ(m_bar.BuildAppMenu(&menu, 1, "&Apps", &order), CLaunchBar::kDone);
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  CString title;
  menu.GetMenuString(1, title, MF_BYPOSITION);
  EXPECT_EQ(title, "&Apps");
  CMenu* pPopup = menu.GetSubMenu(1);
  ASSERT_NE(pPopup, nullptr);
  ASSERT_EQ(pPopup->GetMenuItemCount(), 3u);
  EXPECT_EQ(pPopup->GetMenuItemID(0), kFirst + 2);
  EXPECT_EQ(pPopup->GetMenuItemID(1), 0u);
  EXPECT_EQ(pPopup->GetMenuItemID(2), kFirst);
  // Re-made in list order, replacing the old popup.
  m_bar.RecalcButtons(TRUE);
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  pPopup = menu.GetSubMenu(1);
  ASSERT_EQ(pPopup->GetMenuItemCount(), 3u);
  pPopup->GetMenuString(1, title, MF_BYPOSITION);
  EXPECT_EQ(title, "&B");
  m_bar.RemoveAppMenu();
  EXPECT_EQ(menu.GetMenuItemCount(), 3u);
}

TEST_F(LaunchBarTest, ArchiveFormAppendsEntries) {
  Add("A");
  Add("B");
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    m_bar.Serialize(ar);
  }
  file.SeekToBegin();
  // The store writes the entry count first in four bytes, low byte first: 2, 0, 0, 0.
  BYTE count[4] = {};
  file.Read(count, 4);
  EXPECT_EQ(count[0], 2);
  EXPECT_EQ(count[1] | count[2] | count[3], 0);
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    // Loading appends to the entries already there, giving four; loaded entries get no button
    // until the buttons are rebuilt.
    m_bar.Serialize(ar);
  }
  ASSERT_EQ(m_bar.GetEntryList().GetCount(), 4);
  EXPECT_EQ(m_bar.GetEntryAt(3)->m_strName, "B");
  EXPECT_EQ(m_bar.GetEntryAt(3)->m_pButton, nullptr);
  EXPECT_EQ(m_bar.GetEntryAt(2)->m_strApplicationPath, "/bin/sh");
}
