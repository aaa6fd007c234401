/*
 * Checks that the message map unpacks each window message's wParam and lParam into its handler's
 * typed arguments, and that a handler's return value becomes SendMessage's result.
 * CEveryMessageWnd logs one line per handler call; the test sends each message in a table, expects
 * exactly one log line, and compares its text and the result. Window handles inside parameters
 * must come back as CWnd pointers, which is checked against a second window. Further tests cover
 * the older WM_WININICHANGE handler shape, the destroy order, and an application palette change
 * reaching a child as WM_SYSCOLORCHANGE.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Frame.h"
#include "platform/ui/Wnd.h"

namespace {

#ifndef MSGF_MENU
// The WM_ENTERIDLE case expects "enteridle 2", which rests on this value.
#define MSGF_MENU 2
#endif

// Gives "none" for null and "other" for the test's second window; any other pointer, such as one
// from a wrong handle mapping, shows as "?".
std::string Name(CWnd* p, CWnd* pOther) { return p == nullptr ? "none" : p == pOther ? "other" : "?"; }

// A window with a handler for each window message the system's classes
// take; each handler writes what it was given.
class CEveryMessageWnd : public CWnd {
 public:
  // One entry per handler call; tests clear it before each message so its size shows how many
  // handlers ran.
  std::vector<std::string> m_log;
  CWnd* m_pOther = nullptr;
  void Log(std::string s) { m_log.push_back(std::move(s)); }

  // Returning 0 lets creation go on; a null window name logs as an empty name.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    Log(std::string("create ") + (lpcs->lpszName ? lpcs->lpszName : ""));
    return 0;
  }
  afx_msg void OnDestroy() { Log("destroy"); }
  afx_msg void OnNcDestroy() {
    Log("ncdestroy");
    CWnd::OnNcDestroy();
  }
  // The base is not called, so WM_CLOSE leaves the window alive, which the test checks after the
  // table.
  afx_msg void OnClose() { Log("close"); }
  afx_msg void OnSize(UINT nType, int cx, int cy) {
    Log("size " + std::to_string(nType) + " " + std::to_string(cx) + " " + std::to_string(cy));
  }
  afx_msg void OnPaint() { Log("paint"); }
  // TRUE must arrive as SendMessage's result 1 (the WM_ERASEBKGND case).
  afx_msg BOOL OnEraseBkgnd(CDC*) {
    Log("erase");
    return TRUE;
  }
  afx_msg void OnTimer(UINT_PTR nID) { Log("timer " + std::to_string(nID)); }
  afx_msg void OnChar(UINT nChar, UINT nRep, UINT nFlags) {
    Log("char " + std::to_string(nChar) + " " + std::to_string(nRep) + " " + std::to_string(nFlags));
  }
  afx_msg void OnKeyDown(UINT nChar, UINT nRep, UINT nFlags) {
    Log("keydown " + std::to_string(nChar) + " " + std::to_string(nRep) + " " + std::to_string(nFlags));
  }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint p) {
    Log("lbuttondown " + std::to_string(nFlags) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  afx_msg void OnRButtonUp(UINT nFlags, CPoint p) {
    Log("rbuttonup " + std::to_string(nFlags) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  afx_msg void OnMouseMove(UINT nFlags, CPoint p) {
    Log("mousemove " + std::to_string(nFlags) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  afx_msg void OnLButtonDblClk(UINT, CPoint p) { Log("dblclk " + std::to_string(p.x)); }
  afx_msg void OnSetFocus(CWnd* pOld) { Log("setfocus " + Name(pOld, m_pOther)); }
  afx_msg void OnKillFocus(CWnd* pNew) { Log("killfocus " + Name(pNew, m_pOther)); }
  afx_msg void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized) {
    Log("activate " + std::to_string(nState) + " " + Name(pOther, m_pOther) + " " +
        std::to_string(bMinimized));
  }
  afx_msg void OnDrawItem(int nID, LPDRAWITEMSTRUCT lpdis) {
    Log("drawitem " + std::to_string(nID) + " " + std::to_string(lpdis->itemID));
  }
  afx_msg void OnMeasureItem(int nID, LPMEASUREITEMSTRUCT lpmis) {
    // Writes into the caller's struct, so the test can see afterwards that lParam reached the
    // handler as the same pointer (itemHeight 17).
    lpmis->itemHeight = 17;
    Log("measureitem " + std::to_string(nID) + " " + std::to_string(lpmis->itemID));
  }
  afx_msg void OnSysColorChange() { Log("syscolorchange"); }
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
    Log("settingchange " + std::to_string(uFlags) + " " + (lpszSection ? lpszSection : "null"));
  }
  // TRUE must arrive as SendMessage's result 1.
  afx_msg BOOL OnQueryNewPalette() {
    Log("querynewpalette");
    return TRUE;
  }
  afx_msg void OnPaletteChanged(CWnd* pFocus) { Log("palettechanged " + Name(pFocus, m_pOther)); }
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hMenu) {
    Log("menuselect " + std::to_string(nItemID) + " " + std::to_string(nFlags) + (hMenu ? " menu" : " null"));
  }
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho) {
    Log("enteridle " + std::to_string(nWhy) + " " + Name(pWho, m_pOther));
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEveryMessageWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_ACTIVATE()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_MENUSELECT()
ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

// WM_WININICHANGE is the same message as WM_SETTINGCHANGE, in its older shape.
class CWinIniWnd : public CWnd {
 public:
  std::string m_section;
  afx_msg void OnWinIniChange(LPCTSTR lpszSection) { m_section = lpszSection ? lpszSection : "null"; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CWinIniWnd, CWnd)
ON_WM_WININICHANGE()
END_MESSAGE_MAP()

TEST(MessageMap, EachWindowMessageReachesItsHandlerUnpacked) {
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
  CEveryMessageWnd wnd;
  wnd.m_pOther = &other;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "every", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
  ASSERT_FALSE(wnd.m_log.empty());
  EXPECT_EQ(wnd.m_log.front(), "create every");
  wnd.m_log.clear();

  HWND hOther = other.m_hWnd;
  DRAWITEMSTRUCT dis{};
  dis.itemID = 4;
  MEASUREITEMSTRUCT mis{};
  mis.itemID = 6;
  // Only tested for null by OnMenuSelect, so any non-null address serves.
  HMENU hMenu = reinterpret_cast<HMENU>(&mis);  // any non-null handle
  // Worked unpackings: WM_CHAR's lParam low word 1 is the repeat and high word 0x1E gives nFlags
  // 30; the x of WM_LBUTTONDOWN is stored as WORD 0xFFFB and must be sign-extended back to -5, not
  // 65531; MK_SHIFT logs as 4; WM_MENUSELECT's wParam holds item 33000 low and MF_HILITE (128)
  // high.
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* expected;
    // The value SendMessage must return, i.e. the handler's return after the map converts it.
    LRESULT result;
  } cases[] = {
      {WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80), "size 0 120 80", 0},
      {WM_CLOSE, 0, 0, "close", 0},
      {WM_PAINT, 0, 0, "paint", 0},
      {WM_ERASEBKGND, 0, 0, "erase", 1},
      {WM_TIMER, 7, 0, "timer 7", 0},
      {WM_CHAR, 'a', MAKELPARAM(1, 0x1E), "char 97 1 30", 0},
      {WM_KEYDOWN, VK_RETURN, MAKELPARAM(2, 0x1C), "keydown 13 2 28", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 7), "lbuttondown 1 -5 7", 0},
      {WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(3, 4), "rbuttonup 4 3 4", 0},
      {WM_MOUSEMOVE, 0, MAKELPARAM(9, 10), "mousemove 0 9 10", 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(11, 12), "dblclk 11", 0},
      {WM_SETFOCUS, reinterpret_cast<WPARAM>(hOther), 0, "setfocus other", 0},
      {WM_KILLFOCUS, 0, 0, "killfocus none", 0},
      {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), reinterpret_cast<LPARAM>(hOther), "activate 1 other 1", 0},
      {WM_DRAWITEM, 12, reinterpret_cast<LPARAM>(&dis), "drawitem 12 4", 1},
      {WM_MEASUREITEM, 13, reinterpret_cast<LPARAM>(&mis), "measureitem 13 6", 1},
      {WM_SYSCOLORCHANGE, 0, 0, "syscolorchange", 0},
      {WM_SETTINGCHANGE, 0x42, reinterpret_cast<LPARAM>("intl"), "settingchange 66 intl", 0},
      {WM_QUERYNEWPALETTE, 0, 0, "querynewpalette", 1},
      {WM_PALETTECHANGED, reinterpret_cast<WPARAM>(hOther), 0, "palettechanged other", 0},
      {WM_MENUSELECT, MAKEWPARAM(33000, MF_HILITE), reinterpret_cast<LPARAM>(hMenu),
       "menuselect 33000 128 menu", 0},
      {WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(hOther), "enteridle 2 other", 0},
  };
  for (const Case& c : cases) {
    wnd.m_log.clear();
    // SendMessage runs the handler before returning, so the log is complete here.
    LRESULT r = wnd.SendMessage(c.message, c.wParam, c.lParam);
    // Exactly one line catches a message routed to no handler or to two.
    ASSERT_EQ(wnd.m_log.size(), 1u) << "message 0x" << std::hex << c.message;
    EXPECT_EQ(wnd.m_log[0], c.expected);
    EXPECT_EQ(r, c.result) << c.expected;
  }
  EXPECT_EQ(mis.itemHeight, 17u);
  EXPECT_TRUE(IsWindow(wnd.m_hWnd));  // OnClose did not call the base

  CWinIniWnd ini;
  ASSERT_TRUE(ini.CreateEx(0, nullptr, "ini", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
  // The older handler gets only the section string, not the flags.
  ini.SendMessage(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("windows"));
  EXPECT_EQ(ini.m_section, "windows");

  // DestroyWindow must deliver WM_DESTROY before WM_NCDESTROY, with nothing else logged between.
  wnd.m_log.clear();
  wnd.DestroyWindow();
  EXPECT_EQ(wnd.m_log, (std::vector<std::string>{"destroy", "ncdestroy"}));
}

TEST(MessageMap, ADesktopColourChangeReachesFramesAndTheirChildren) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Colours", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  frame->ShowWindow(SW_SHOW);
  CEveryMessageWnd child;
  // A child created under the frame with control id 100, so the notification has to pass from the
  // top level down.
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 100));
  child.m_log.clear();
  // The palette is changed and then put back, each followed by processEvents, so the test leaves
  // the application's colours as it found them.
  QPalette old = QApplication::palette();
  QPalette changed = old;
  changed.setColor(QPalette::Window, QColor(10, 20, 30));
  QApplication::setPalette(changed);
  QApplication::processEvents();
  QApplication::setPalette(old);
  QApplication::processEvents();
  // At least one, since each of the two palette changes may produce a notification.
  EXPECT_GE(std::count(child.m_log.begin(), child.m_log.end(), "syscolorchange"), 1);
  child.DestroyWindow();
  frame->DestroyWindow();
}

}  // namespace
