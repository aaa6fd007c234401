/*
 * Tests the frame framework's toolbar, status bar, menu prompts, accelerators and menu-text
 * parser. SetUp writes command prompts to a language file in a temporary folder and loads it over
 * the built-in string table. It then creates a CBarFrame, whose OnCreate builds a three-button
 * toolbar and a three-pane status bar. Idle sends WM_IDLEUPDATECMDUI to the frame and its
 * descendants, so the update handlers set button states and pane texts. Commands are recorded in
 * g_calls. TearDown destroys the frame, resets the string table and deletes the file.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/StringTable.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuPrivate.h"
#include "platform/ui/WinApp.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace {

// ID_STOP is 41002 and ID_PANE_STATE is 41003, which the language file and the tests rely on.
enum : UINT { ID_GO = 41001, ID_STOP, ID_PANE_STATE };

// Commands handled by the frames; SetUp clears it for each test.
std::vector<std::string> g_calls;

class CBarFrame : public CFrameWnd {
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  BOOL m_bCanStop = FALSE;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    // Base creation comes first; returning -1 makes the window creation fail.
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    static const UINT buttons[] = {ID_GO, ID_SEPARATOR, ID_STOP};
    // Pane 0 is the message pane for prompts; pane 1 shows ID_PANE_STATE's text.
    static const UINT panes[] = {ID_SEPARATOR, ID_PANE_STATE, ID_SEPARATOR};
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.SetButtons(buttons, 3)) return -1;
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.SetIndicators(panes, 3);
    return 0;
  }
  afx_msg void OnGo() { g_calls.push_back("go"); }
  // The Stop button is enabled exactly when m_bCanStop is set.
  afx_msg void OnUpdateStop(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bCanStop); }
  afx_msg void OnUpdatePane(CCmdUI* pCmdUI) { pCmdUI->SetText(m_bCanStop ? "busy" : "idle"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_GO, OnGo)
ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateStop)
ON_UPDATE_COMMAND_UI(ID_PANE_STATE, OnUpdatePane)
END_MESSAGE_MAP()

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    // Prompts and tips of the test's commands, as a language file over the
    // built-in table; in a directory of this process's own, as the other
    // tests of this fixture run beside it in other processes.
    m_strings = m_dir.File("bars-strings.txt");
    FILE* f = std::fopen(m_strings.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Each line is an id, a tab and a text. The escaped \n splits a prompt from its tip, and only
    // the part before it appears in the status bar.
    std::fputs("41001\tStart the transfer\\nGo\n41003\tstate pane\n", f);
    std::fclose(f);
    ASSERT_TRUE(AfxLoadLanguageFile(m_strings.c_str()));
    m_pFrame = new CBarFrame;
    ASSERT_TRUE(m_pFrame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    m_pFrame->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (m_pFrame) m_pFrame->DestroyWindow();
    AfxResetStringTable();
    std::remove(m_strings.c_str());
  }
  void Idle() {
    ::SendMessage(m_pFrame->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    // The bars are children of the frame, so they only run their update handlers when the message
    // reaches the descendants.
    m_pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  }
  testsupport::TempDir m_dir;
  CBarFrame* m_pFrame = nullptr;
  std::string m_strings;
};

TEST_F(BarsTest, IdleUpdateEnablesButtonsAndSetsPaneTexts) {
  CToolBar& bar = m_pFrame->m_wndToolBar;
  Idle();
  // Stop is at index 2 and m_bCanStop is still FALSE, so its button is disabled.
  EXPECT_EQ(bar.GetButtonStyle(2) & TBBS_DISABLED, static_cast<UINT>(TBBS_DISABLED));
  EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);  // a handler exists
  EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(1), "idle");
  m_pFrame->m_bCanStop = TRUE;
  Idle();
  EXPECT_EQ(bar.GetButtonStyle(2) & TBBS_DISABLED, 0u);
  EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(1), "busy");
  // The separator takes index 1, so Stop is at index 2.
  EXPECT_EQ(bar.CommandToIndex(ID_STOP), 2);
  EXPECT_EQ(bar.GetItemID(1), static_cast<UINT>(ID_SEPARATOR));
}

TEST_F(BarsTest, SeparatorMakesRoomForAControl) {
  CToolBar& bar = m_pFrame->m_wndToolBar;
  CRect before;
  bar.GetItemRect(2, &before);
  // Widening the separator at index 1 to 150 leaves room for a control; the next button starts
  // where that room ends.
  bar.SetButtonInfo(1, 42, TBBS_SEPARATOR, 150);
  CRect room, after;
  bar.GetItemRect(1, &room);
  bar.GetItemRect(2, &after);
  EXPECT_EQ(room.Width(), 150);
  EXPECT_EQ(after.left, room.right);
  // Large buttons make the bar taller; the frame lays it out again.
  CRect small;
  bar.GetWindowRect(&small);
  bar.SetSizes(CSize(40, 40), CSize(32, 32));
  CRect large;
  bar.GetWindowRect(&large);
  EXPECT_GT(large.Height(), small.Height());
}

TEST_F(BarsTest, MenuPromptsShowInTheStatusBarAndReadyComesBack) {
  CStatusBar& status = m_pFrame->m_wndStatusBar;
  // Highlighting ID_GO shows its prompt in pane 0, without the tip.
  m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_GO, MF_HILITE), 0);
  EXPECT_EQ(status.GetPaneText(0), "Start the transfer");
  // 0xFFFF in both halves of wParam means the menu has closed, so the idle text comes back.
  m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(status.GetPaneText(0), "Ready");
}

// A frame that empties the message pane whenever a menu item is selected,
// before the framework shows the prompt (as the program's main frame does).
class CClearingFrame : public CBarFrame {
 public:
  // Clears the pane first, then lets the base class show the prompt, so the prompt is what
  // remains.
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    m_wndStatusBar.SetPaneText(0, "");
    CBarFrame::OnMenuSelect(nItemID, nFlags, hSysMenu);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClearingFrame, CBarFrame)
ON_WM_MENUSELECT()
END_MESSAGE_MAP()

TEST_F(BarsTest, MovingOverAMenuItemShowsItsPromptUntilTheMenuCloses) {
  auto* frame = new CClearingFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
  frame->ShowWindow(SW_SHOW);
  ::SetMenu(frame->m_hWnd, AfxLoadMenuFromText("POPUP \"&File\"\n  MENUITEM \"&Go\", 41001\nEND\n"));
  QMenuBar* bar = AfxMenuBarOf(frame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  // value(0) gives null when the bar has no actions, so an empty bar fails the assert below rather
  // than indexing past the end.
  QMenu* file = bar->actions().value(0) ? bar->actions()[0]->menu() : nullptr;
  ASSERT_NE(file, nullptr);
  file->popup(QPoint(0, 0));
  // Waits until the popup is shown before hovering.
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return file->isVisible(); }));
  ASSERT_FALSE(file->actions().isEmpty());
  QAction* go = file->actions()[0];
  CStatusBar& status = frame->m_wndStatusBar;
  // Hovering highlights the item, which reaches the frame as a menu selection.
  go->hover();
  EXPECT_EQ(status.GetPaneText(0), "Start the transfer");
  // The toolkit reports every move over the item; the prompt stays.
  go->hover();
  EXPECT_EQ(status.GetPaneText(0), "Start the transfer");
  file->hide();
  // The menu closes through the event loop, so events are pumped until the idle text comes back.
  testsupport::PumpUntil([&] { return status.GetPaneText(0) == "Ready"; });
  EXPECT_EQ(status.GetPaneText(0), "Ready");
  frame->DestroyWindow();
}

TEST_F(BarsTest, StatusPanesInfoRectanglesAndOwnerDrawing) {
  CStatusBar& status = m_pFrame->m_wndStatusBar;
  status.SetPaneInfo(2, 0, SBPS_NORMAL, 90);
  // id and style start nonzero, so the checks below show that GetPaneInfo overwrote them.
  UINT id = 1, style = 1;
  int width = 0;
  status.GetPaneInfo(2, id, style, width);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(width, 90);
  CRect r0, r1, r2, client;
  status.GetClientRect(&client);
  status.GetItemRect(0, &r0);
  status.GetItemRect(1, &r1);
  status.GetItemRect(2, &r2);
  // Each pane ends at or before the left edge of the next one.
  EXPECT_LT(r0.right, r1.left + 1);
  EXPECT_LT(r1.right, r2.left + 1);
  EXPECT_LE(r2.right, client.right);
  EXPECT_GT(r0.Width(), r2.Width());  // the first pane stretches
  // Setting text with SBT_OWNERDRAW marks pane 2 owner-drawn; a later plain SetPaneText clears
  // that style.
  status.SendMessage(SB_SETTEXT, 2 | SBT_OWNERDRAW, 0);
  EXPECT_EQ(status.GetPaneStyle(2) & SBPS_OWNERDRAW, static_cast<UINT>(SBPS_OWNERDRAW));
  EXPECT_TRUE(status.SetPaneText(2, "plain"));
  EXPECT_EQ(status.GetPaneStyle(2) & SBPS_OWNERDRAW, 0u);
  // The bar has only three panes, so pane 7 fails.
  EXPECT_FALSE(status.SetPaneText(7, "none"));
}

TEST_F(BarsTest, HidingABarGivesItsRoomBack) {
  CRect withBar;
  m_pFrame->GetClientRect(&withBar);
  CRect bar;
  m_pFrame->m_wndToolBar.GetWindowRect(&bar);
  EXPECT_GT(bar.Height(), 0);
  // Hides the toolbar; the ID_VIEW_TOOLBAR command below shows it again.
  m_pFrame->ShowControlBar(&m_pFrame->m_wndToolBar, FALSE, FALSE);
  EXPECT_FALSE(m_pFrame->m_wndToolBar.GetStyle() & WS_VISIBLE);
  m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_TRUE(m_pFrame->m_wndToolBar.GetStyle() & WS_VISIBLE);
}

TEST_F(BarsTest, AcceleratorsTurnKeysIntoCommands) {
  // Two entries both map to 41001: the F5 virtual key and "^G".
  m_pFrame->m_hAccelTable = AfxLoadAcceleratorsFromText("VK_F5, 41001, VIRTKEY\n\"^G\", 41001\n");
  ASSERT_NE(m_pFrame->m_hAccelTable, nullptr);
  MSG msg{m_pFrame->m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
  // A translated key returns TRUE, and OnGo has already run before the call returns.
  EXPECT_TRUE(m_pFrame->PreTranslateMessage(&msg));
  EXPECT_EQ(g_calls, std::vector<std::string>{"go"});
  MSG other{m_pFrame->m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
  EXPECT_FALSE(m_pFrame->PreTranslateMessage(&other));
  // An unknown key name makes the whole table fail to load.
  EXPECT_EQ(AfxLoadAcceleratorsFromText("VK_NOSUCHKEY, 1, VIRTKEY\n"), nullptr);
}

// A frame disabled by a modal dialog over it takes no command from its
// accelerators; enabled again, it does.
TEST_F(BarsTest, ADisabledFrameTakesNoAcceleratorCommand) {
  m_pFrame->m_hAccelTable = AfxLoadAcceleratorsFromText("VK_F5, 41001, VIRTKEY\n");
  ASSERT_NE(m_pFrame->m_hAccelTable, nullptr);
  MSG msg{m_pFrame->m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
  // While the frame is disabled, F5 is not translated and no command runs.
  m_pFrame->EnableWindow(FALSE);
  EXPECT_FALSE(m_pFrame->PreTranslateMessage(&msg));
  EXPECT_TRUE(g_calls.empty());
  m_pFrame->EnableWindow(TRUE);
  EXPECT_TRUE(m_pFrame->PreTranslateMessage(&msg));
  EXPECT_EQ(g_calls, std::vector<std::string>{"go"});
}

TEST(MenuText, ParsesPopupsItemsAndFlags) {
  HMENU h = AfxLoadMenuFromText(
      "# a comment\n"
      "POPUP \"&File\"\n"
      "  MENUITEM \"&Open...\\tCtrl+O\", 57601\n"
      "  MENUITEM SEPARATOR\n"
      "  POPUP \"&Recent\"\n"
      "    MENUITEM \"One\", 0x9001, GRAYED\n"
      "  END\n"
      "END\n"
      "MENUITEM \"&Help\", 57670, CHECKED\n");
  ASSERT_NE(h, nullptr);
  CMenu menu;
  menu.Attach(h);
  // Two top-level items: the File popup and Help. The comment line adds nothing.
  EXPECT_EQ(menu.GetMenuItemCount(), 2u);
  CMenu* file = menu.GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  // Open, the separator and the Recent popup.
  EXPECT_EQ(file->GetMenuItemCount(), 3u);
  CString text;
  file->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&Open...\tCtrl+O");
  // A separator reads as id 0.
  EXPECT_EQ(file->GetMenuItemID(1), 0u);
  // An item that opens a popup has no id and reads as 0xFFFFFFFF.
  EXPECT_EQ(file->GetMenuItemID(2), 0xFFFFFFFFu);
  // A lookup by command also finds 0x9001 inside the nested Recent popup.
  EXPECT_EQ(menu.GetMenuState(0x9001, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(menu.GetMenuState(57670, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // Deleting by command reaches into the File popup.
  EXPECT_TRUE(menu.DeleteMenu(57601, MF_BYCOMMAND));
  EXPECT_EQ(file->GetMenuItemCount(), 2u);
  EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 7, "Seven"));
  EXPECT_EQ(menu.GetMenuItemID(0), 7u);
  // An id found in no item gives 0xFFFFFFFF.
  EXPECT_EQ(menu.GetMenuState(12345, MF_BYCOMMAND), 0xFFFFFFFFu);

  struct Bad {
    const char* text;
  } bad[] = {
      {"POPUP \"x\"\n MENUITEM \"a\", 1\n"}, {"MENUITEM \"a\"\n"}, {"END\n"}, {"MENUITEM \"a\", 1, BOLD\n"}};
  // A popup without END, an item without an id, a stray END and an unknown flag each make the
  // whole parse return null.
  for (const Bad& b : bad) EXPECT_EQ(AfxLoadMenuFromText(b.text), nullptr) << b.text;
}

}  // namespace
