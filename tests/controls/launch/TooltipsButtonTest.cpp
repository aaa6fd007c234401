#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <utility>
#include <vector>

#include "controls/TooltipsButton.h"
#include "platform/core/Time.h"
#include "platform/ui/ToolTipCtrl.h"
#include "shell/Globals.h"
#include "tests/support/Pump.h"

namespace {

DWORD g_tick = 0;
DWORD FakeTick() { return g_tick; }

// The window the tips report to.
class CTipListener : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> m_states;
  afx_msg LRESULT OnTipState(WPARAM wParam, LPARAM lParam) {
    m_states.emplace_back(wParam, lParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipListener, CWnd)
ON_MESSAGE(WM_TIP_STATE, OnTipState)
END_MESSAGE_MAP()

// Two tip buttons side by side on an active window, the clock stopped.
class TooltipsButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    AfxSetTickCountSource(FakeTick);
    g_tick = 10000;
    g_ToolTipsEnabled = 1;
    ASSERT_TRUE(
        m_parent.CreateEx(0, nullptr, "Bar", WS_OVERLAPPEDWINDOW, 100, 100, 300, 120, nullptr, nullptr));
    m_parent.ShowWindow(SW_SHOW);
    m_parent.SetForegroundWindow();
    ASSERT_TRUE(m_listener.CreateEx(0, nullptr, "", WS_OVERLAPPED, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
    m_pA = MakeButton("Alpha", 11, CRect(10, 10, 50, 50), 1);
    m_pB = MakeButton("Beta", 22, CRect(60, 10, 100, 50), 2);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetActiveWindow() == &m_parent; }));
  }

  void TearDown() override {
    delete m_pA;
    delete m_pB;
    m_parent.DestroyWindow();
    m_listener.DestroyWindow();
    AfxSetTickCountSource(nullptr);
    g_ToolTipsEnabled = 1;
  }

  CTooltipsButton* MakeButton(const char* pszText, LPARAM lValue, const CRect& rc, UINT nID) {
    auto* pButton = new CTooltipsButton(pszText, &m_listener, lValue);
    EXPECT_TRUE(pButton->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, &m_parent, nID));
    return pButton;
  }

  // The mouse moves to (x, y) of the parent's client area: the window that
  // has the mouse captured hears it, else the window under it.
  void MoveTo(int x, int y) {
    CPoint pt(x, y);
    m_parent.ClientToScreen(&pt);
    QCursor::setPos(pt.x, pt.y);
    CWnd* pTarget = CWnd::GetCapture();
    if (!pTarget) pTarget = CWnd::WindowFromPoint(pt);
    ASSERT_NE(pTarget, nullptr);
    CPoint client = pt;
    pTarget->ScreenToClient(&client);
    pTarget->SendMessage(WM_MOUSEMOVE, 0,
                         MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
  }
  void MoveOver(CWnd* pButton) {
    CRect rc;
    pButton->GetWindowRect(&rc);
    m_parent.ScreenToClient(&rc);
    MoveTo(rc.CenterPoint().x, rc.CenterPoint().y);
  }

  // The delay timer fires after nMs of the fake clock.
  void Wait(DWORD nMs) {
    g_tick += nMs;
    Tip().SendMessage(WM_TIMER, CToolTips::kDelayTimer);
  }

  static CToolTips& Tip() { return CToolTips::GetTheTip(); }
  static bool TipVisible() { return Tip().m_hWnd && Tip().IsWindowVisible(); }
  static CString TipText() {
    CString text;
    Tip().GetWindowText(text);
    return text;
  }

  CWnd m_parent;
  CTipListener m_listener;
  CTooltipsButton* m_pA = nullptr;
  CTooltipsButton* m_pB = nullptr;
};

}  // namespace

TEST_F(TooltipsButtonTest, TheTipAppearsAfterItsDelay) {
  ASSERT_TRUE(Tip().IsCreated());
  MoveOver(m_pA);
  EXPECT_EQ(CWnd::GetCapture(), m_pA) << "the button follows the mouse";
  EXPECT_EQ(CTooltipsButton::GetTrackingButton(), m_pA);
  EXPECT_FALSE(TipVisible());
  EXPECT_TRUE(Tip().IsDelayRunning());
  EXPECT_STREQ(TipText(), "Alpha");
  // An early wake-up waits for the rest of the delay.
  Wait(600);
  Wait(CToolTips::kTipDelay - 601);
  EXPECT_FALSE(TipVisible());
  Wait(1);
  EXPECT_TRUE(TipVisible());
  EXPECT_FALSE(Tip().IsDelayRunning());
  EXPECT_EQ(m_listener.m_states, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 11}}));
  // Beside the cursor: 10 to the right, 16 below.
  CPoint corner(0, 0);
  Tip().ClientToScreen(&corner);
  QPoint cursor = QCursor::pos();
  EXPECT_EQ(corner, CPoint(cursor.x() + 10, cursor.y() + 16));
}

TEST_F(TooltipsButtonTest, TheNextButtonShowsItsTipAtOnce) {
  MoveOver(m_pA);
  Wait(CToolTips::kTipDelay);
  ASSERT_TRUE(TipVisible());
  // Straight onto the next button: the first lets go, the second shows its
  // own tip without waiting.
  MoveOver(m_pB);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_FALSE(TipVisible());
  EXPECT_TRUE(Tip().WasShown());
  MoveOver(m_pB);
  EXPECT_EQ(CWnd::GetCapture(), m_pB);
  EXPECT_TRUE(TipVisible());
  EXPECT_FALSE(Tip().IsDelayRunning());
  EXPECT_STREQ(TipText(), "Beta");
  EXPECT_EQ(m_listener.m_states, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 11}, {0, 11}, {1, 22}}));
}

TEST_F(TooltipsButtonTest, LeavingTheButtonsHidesTheTipAndTheNextOneWaits) {
  MoveOver(m_pA);
  Wait(CToolTips::kTipDelay);
  ASSERT_TRUE(TipVisible());
  MoveTo(200, 80);  // the bare parent
  EXPECT_FALSE(TipVisible());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(CTooltipsButton::GetTrackingButton(), nullptr);
  MoveOver(m_pB);
  EXPECT_FALSE(TipVisible());
  EXPECT_TRUE(Tip().IsDelayRunning());
}

TEST_F(TooltipsButtonTest, AKeyOrAClickHidesTheTip) {
  MoveOver(m_pA);
  Wait(CToolTips::kTipDelay);
  ASSERT_TRUE(TipVisible());
  EXPECT_FALSE(AfxCallKeyboardHooks('X', 0)) << "the key goes on to the program";
  EXPECT_FALSE(TipVisible());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_FALSE(Tip().WasShown());
  // A pending tip goes too.
  MoveOver(m_pB);
  ASSERT_TRUE(Tip().IsDelayRunning());
  m_pB->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  m_pB->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(Tip().IsDelayRunning());
  Wait(CToolTips::kTipDelay);
  EXPECT_FALSE(TipVisible());
}

TEST_F(TooltipsButtonTest, NoTipsWhileTheyAreSwitchedOff) {
  g_ToolTipsEnabled = 0;
  MoveOver(m_pA);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_FALSE(Tip().IsDelayRunning());
  Wait(CToolTips::kTipDelay);
  EXPECT_FALSE(TipVisible());
}

TEST_F(TooltipsButtonTest, TheTipStaysOnTheScreen) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The cursor in the screen's bottom right corner: the tip's right edge
  // meets the screen's, and the tip sits above the cursor.
  QCursor::setPos(screen.width() - 3, screen.height() - 3);
  m_pA->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  Wait(CToolTips::kTipDelay);
  ASSERT_TRUE(TipVisible());
  CRect rc;
  Tip().GetClientRect(&rc);
  Tip().ClientToScreen(&rc);
  EXPECT_EQ(rc.right, screen.width());
  EXPECT_EQ(rc.bottom, screen.height() - 3);
  // Near the right edge only: still whole on the screen, below the cursor.
  m_pA->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  m_pA->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  QCursor::setPos(screen.width() - rc.Width() - 5, 100);
  m_pA->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  Wait(CToolTips::kTipDelay);
  ASSERT_TRUE(TipVisible());
  Tip().GetClientRect(&rc);
  Tip().ClientToScreen(&rc);
  EXPECT_EQ(rc.right, screen.width());
  EXPECT_EQ(rc.top, 116);
}

TEST_F(TooltipsButtonTest, TheButtonsShareOneHook) {
  EXPECT_EQ(CTooltipsButton::GetHookUsers(), 2);
  // The other button's going does not take the hook from this one.
  delete m_pA;
  m_pA = nullptr;
  EXPECT_EQ(CTooltipsButton::GetHookUsers(), 1);
  MoveOver(m_pB);
  Wait(CToolTips::kTipDelay);
  ASSERT_TRUE(TipVisible());
  AfxCallKeyboardHooks('X', 0);
  EXPECT_FALSE(TipVisible());
  // The last one takes the hook and the tip window with it.
  MoveOver(m_pB);
  delete m_pB;
  m_pB = nullptr;
  EXPECT_EQ(CTooltipsButton::GetHookUsers(), 0);
  EXPECT_EQ(CTooltipsButton::GetTrackingButton(), nullptr);
  EXPECT_EQ(Tip().m_hWnd, nullptr);
  EXPECT_FALSE(AfxCallKeyboardHooks('X', 0));
  // A new button brings both back.
  m_pA = MakeButton("Again", 33, CRect(10, 10, 50, 50), 3);
  EXPECT_EQ(CTooltipsButton::GetHookUsers(), 1);
  EXPECT_TRUE(Tip().IsCreated());
}
