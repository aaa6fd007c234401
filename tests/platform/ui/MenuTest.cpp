/*
 * Exercises the menu layer: menus built from resource-script text, item state changed by command
 * id or by position, a frame's menu bar rebuilt after edits to its HMENU, and popup tracking
 * driven by a scripted chooser in place of a user. The state setters are checked to return the
 * item's previous state, and misses to return 0xFFFFFFFF. TrackPopupMenu is checked to notify the
 * owner with WM_INITMENUPOPUP and then either return the choice or post it as WM_COMMAND. The
 * cursor test covers standard shapes, a cursor loaded as a resource, and SetCursor handing back
 * the previous cursor.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include <vector>

#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuPrivate.h"

namespace {

// Two top-level popups; File holds the nested popup Recent, so a by-command lookup of 101 from the
// top menu has to search inside nested popups.
const char kMenu[] =
    "POPUP \"&File\"\n"
    "  MENUITEM \"&Open\", 100\n"
    "  POPUP \"&Recent\"\n"
    "    MENUITEM \"&One\", 101\n"
    "  END\n"
    "END\n"
    "POPUP \"&View\"\n"
    "  MENUITEM \"&Toolbar\", 200\n"
    "  MENUITEM \"&Status Bar\", 201\n"
    "END\n";

TEST(Menu, EnableAndCheckByCommandOrByPosition) {
  CMenu menu;
  ASSERT_TRUE(menu.Attach(AfxLoadMenuFromText(kMenu)));
  CMenu* file = menu.GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  struct Case {
    UINT nID;
    UINT nFlags;
    // nID is an id or a position, depending on nFlags; nQueryID is always a command id, so a
    // by-position case is read back through the id of the item at that position.
    UINT nQueryID;  // the command to read back
  } cases[] = {
      {101, MF_BYCOMMAND, 101},  // found in a nested popup
      {200, MF_BYCOMMAND, 200},
      {1, MF_BYPOSITION, 201},  // second item of the popup asked
  };
  CMenu* view = menu.GetSubMenu(1);
  for (const Case& c : cases) {
    // Positions count within one popup, so by-position cases address View; by-command cases start
    // from the top menu.
    CMenu* target = (c.nFlags & MF_BYPOSITION) ? view : &menu;
    // Each call returns the state the item had before it, so the first calls see MF_ENABLED and
    // MF_UNCHECKED and the re-enable below sees MF_GRAYED.
    EXPECT_EQ(target->EnableMenuItem(c.nID, c.nFlags | MF_GRAYED), MF_ENABLED) << c.nQueryID;
    EXPECT_EQ(target->CheckMenuItem(c.nID, c.nFlags | MF_CHECKED), MF_UNCHECKED) << c.nQueryID;
    UINT state = menu.GetMenuState(c.nQueryID, MF_BYCOMMAND);
    EXPECT_TRUE(state & MF_GRAYED) << c.nQueryID;
    EXPECT_TRUE(state & MF_CHECKED) << c.nQueryID;
    EXPECT_EQ(target->EnableMenuItem(c.nID, c.nFlags | MF_ENABLED), MF_GRAYED) << c.nQueryID;
  }
  // A command id that no item has, or a position past View's two items, returns 0xFFFFFFFF rather
  // than a state.
  EXPECT_EQ(menu.EnableMenuItem(999, MF_GRAYED), 0xFFFFFFFFu);
  EXPECT_EQ(view->CheckMenuItem(5, MF_BYPOSITION | MF_CHECKED), 0xFFFFFFFFu);
  // Position 1 of File is the Recent popup, which has no command id of its own.
  EXPECT_EQ(file->GetMenuItemID(1), 0xFFFFFFFFu);
}

TEST(Menu, DrawMenuBarShowsChangesToTheBar) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  HMENU hMenu = AfxLoadMenuFromText(kMenu);
  ::SetMenu(frame->m_hWnd, hMenu);
  // AfxDumpMenuBar joins the bar's top-level item texts with '|'.
  EXPECT_STREQ(AfxDumpMenuBar(frame->m_hWnd).c_str(), "&File|&View");
  ::EnableMenuItem(hMenu, 1, MF_BYPOSITION | MF_GRAYED);
  ::AppendMenu(hMenu, MF_STRING, 300, "&Help");
  // The edits went to the raw HMENU; DrawMenuBar must carry both the appended item and the grayed
  // View popup onto the QMenuBar's actions.
  frame->DrawMenuBar();
  EXPECT_STREQ(AfxDumpMenuBar(frame->m_hWnd).c_str(), "&File|&View|&Help");
  QMenuBar* bar = AfxMenuBarOf(frame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 3);
  EXPECT_TRUE(bar->actions()[0]->isEnabled());
  EXPECT_FALSE(bar->actions()[1]->isEnabled());
  frame->DestroyWindow();
}

// Records what a popup's owner is told.
class CPopupOwner : public CFrameWnd {
 public:
  // Command ids in the order they reached OnCommand.
  std::vector<UINT> m_commands;
  // Counted through the message map entry for WM_INITMENUPOPUP.
  int m_nInitPopup = 0;
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { ++m_nInitPopup; }
  // Overridden directly rather than mapped, so every command id is logged before the base routes
  // it.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    m_commands.push_back(LOWORD(wParam));
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPopupOwner, CFrameWnd)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

TEST(Menu, TrackPopupMenuReturnsOrPostsTheChoice) {
  auto* owner = new CPopupOwner;
  ASSERT_TRUE(owner->Create(nullptr, "Popup", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  CMenu menu;
  ASSERT_TRUE(menu.Attach(AfxLoadMenuFromText(kMenu)));
  CMenu* view = menu.GetSubMenu(1);
  HMENU shown = nullptr;
  // The script receives the HMENU being shown and returns the chosen id; returning 0 acts as a
  // dismissal.
  AfxSetTrackPopupScript([&](HMENU h) {
    shown = h;
    return 201u;
  });
  // With TPM_RETURNCMD the id comes back as the return value and no command is sent.
  EXPECT_EQ(view->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, owner), 201);
  EXPECT_EQ(shown, view->m_hMenu);
  EXPECT_EQ(owner->m_nInitPopup, 1);
  EXPECT_TRUE(owner->m_commands.empty());

  // Without TPM_RETURNCMD the choice arrives as a posted WM_COMMAND.
  EXPECT_TRUE(view->TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, owner));
  // The command has only been posted, so the owner sees it only once the queue is drained below.
  EXPECT_TRUE(owner->m_commands.empty());
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
  EXPECT_EQ(owner->m_commands, std::vector<UINT>{201});

  // Dismissed: nothing.
  AfxSetTrackPopupScript([](HMENU) { return 0u; });
  EXPECT_EQ(view->TrackPopupMenu(TPM_RETURNCMD, 0, 0, owner), 0);
  // Clearing the script keeps later tests from getting scripted choices.
  AfxSetTrackPopupScript(nullptr);
  owner->DestroyWindow();
}

}  // namespace

namespace {

TEST(Cursors, StandardShapesResourcesAndTheCurrentCursor) {
  HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
  HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND);
  EXPECT_NE(arrow, nullptr);
  EXPECT_NE(wait, nullptr);
  EXPECT_NE(hand, nullptr);
  EXPECT_NE(arrow, wait);
  // The framework's no-drop cursor ships as a resource; an unknown id has none.
  EXPECT_NE(::LoadCursor(nullptr, MAKEINTRESOURCE(30982)), nullptr);
  EXPECT_EQ(::LoadCursor(nullptr, MAKEINTRESOURCE(29999)), nullptr);
  ::SetCursor(arrow);
  // SetCursor hands back the cursor it replaced.
  EXPECT_EQ(::SetCursor(wait), arrow);
  EXPECT_EQ(::GetCursor(), wait);
  ::SetCursor(arrow);
}

}  // namespace
