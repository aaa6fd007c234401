/*
 * Tests the CWnd layer with hidden message-only windows built from two classes whose message maps
 * overlap. The tests cover how a handler is chosen for a message, the order of posted and sent
 * messages, and how timers, commands and update handlers go through the maps. They also cover how
 * a window is torn down when it deletes itself inside a handler or is destroyed along with its
 * parent. Every handler adds a line to g_log; the fixture clears it before each test, and each
 * test compares it against the exact sequence expected. Tests that call AfxRunMessageLoop end the
 * loop by posting WM_STOP_LOOP, whose handler calls PostQuitMessage.
 */
#include "platform/ui/Wnd.h"

#include <QWidget>

#include "platform/ui/WidgetBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Private message numbers above WM_USER. g_nRegistered is obtained from RegisterWindowMessage at
// static initialisation, so it is a registered id separate from these three.
const UINT WM_CLIENT_PING = WM_USER + 0xCC;
const UINT WM_BASE_ONLY = WM_USER + 0xCD;
const UINT WM_STOP_LOOP = WM_USER + 0xCE;
const UINT g_nRegistered = RegisterWindowMessage("WendaroWndTestRegistered");

// Shared log of handler calls, in the order they ran.
std::vector<std::string> g_log;

class CBaseWnd : public CWnd {
 public:
  BOOL CreateHidden(LPCTSTR name = "NetClientWnd") {
    // HWND_MESSAGE as the parent makes this a message-only window, which is never visible.
    return CreateEx(0, nullptr, name, WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
  }
  // The return values tell the tests which handler ran: base ping 1, base only 2, derived ping 3,
  // registered 4.
  afx_msg LRESULT OnPing(WPARAM wParam, LPARAM) {
    g_log.push_back("base ping " + std::to_string(static_cast<int>(wParam)));
    return 1;
  }
  afx_msg LRESULT OnBaseOnly(WPARAM, LPARAM) {
    g_log.push_back("base only");
    return 2;
  }
  afx_msg LRESULT OnStop(WPARAM, LPARAM) {
    PostQuitMessage(0);
    return 0;
  }
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    // Logs the name taken from CREATESTRUCT before the base creation runs.
    g_log.push_back(std::string("create ") + cs->lpszName);
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnDestroy() {
    g_log.push_back("destroy");
    CWnd::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_CLIENT_PING, OnPing)
ON_MESSAGE(WM_BASE_ONLY, OnBaseOnly)
ON_MESSAGE(WM_STOP_LOOP, OnStop)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 public:
  // Logging in the destructor lets tests see when the object is actually freed compared with the
  // handler that deleted it.
  ~CDerivedWnd() override { g_log.push_back("deleted"); }
  afx_msg LRESULT OnDerivedPing(WPARAM wParam, LPARAM) {
    g_log.push_back("derived ping " + std::to_string(static_cast<int>(wParam)));
    if (wParam == 99) {
      delete this;  // deferred until this handler returns
      // Still runs on a live object, because the deletion is deferred.
      g_log.push_back("after delete");
    }
    return 3;
  }
  afx_msg LRESULT OnRegistered(WPARAM, LPARAM) {
    g_log.push_back("registered");
    return 4;
  }
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    g_log.push_back("timer " + std::to_string(static_cast<int>(nIDEvent)));
    // On the second tick the timer is killed and the loop is told to stop, so exactly two ticks
    // are logged.
    if (++m_nTicks == 2) {
      KillTimer(nIDEvent);
      PostMessage(WM_STOP_LOOP);
    }
  }
  afx_msg void OnAppCommand() { g_log.push_back("command"); }
  afx_msg void OnRangeCommand(UINT nID) { g_log.push_back("range " + std::to_string(nID)); }
  // The update handler decides whether command 100 is enabled; a disabled command is not delivered
  // at all.
  afx_msg void OnUpdateAppCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnabled); }
  BOOL m_bEnabled = TRUE;
  int m_nTicks = 0;
  DECLARE_MESSAGE_MAP()
};

// The derived map overrides WM_CLIENT_PING and adds a registered message, the timer, command 100
// with its update handler, and the id range 200 to 205 (206 falls outside). Messages not found
// here fall through to CBaseWnd's map.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(WM_CLIENT_PING, OnDerivedPing)
ON_REGISTERED_MESSAGE(g_nRegistered, OnRegistered)
ON_WM_TIMER()
ON_COMMAND(100, OnAppCommand)
ON_UPDATE_COMMAND_UI(100, OnUpdateAppCommand)
ON_COMMAND_RANGE(200, 205, OnRangeCommand)
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
 protected:
  // Each test starts with an empty log.
  void SetUp() override { g_log.clear(); }
};

TEST_F(WndTest, HiddenWindowHasAHandleAndAName) {
  CBaseWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  EXPECT_TRUE(IsWindow(wnd.m_hWnd));
  // FromHandle maps the handle back to the very same C++ object.
  EXPECT_EQ(CWnd::FromHandle(wnd.GetSafeHwnd()), &wnd);
  CString name;
  wnd.GetWindowText(name);
  EXPECT_EQ(name, "NetClientWnd");
  EXPECT_FALSE(wnd.IsWindowVisible());
  HWND h = wnd.m_hWnd;
  EXPECT_TRUE(wnd.DestroyWindow());
  // DestroyWindow clears m_hWnd, and afterwards the old handle is neither a window nor mapped to
  // any object.
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"create NetClientWnd", "destroy"}));
}

TEST_F(WndTest, MessageMapOfTheDerivedClassComesFirstThenItsBase) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  // The derived map answers WM_CLIENT_PING with 3, ahead of the base's 1.
  EXPECT_EQ(wnd.SendMessage(WM_CLIENT_PING, 1), 3);
  // Not in the derived map, so it falls through to the base's handler, which returns 2.
  EXPECT_EQ(wnd.SendMessage(WM_BASE_ONLY), 2);
  EXPECT_EQ(wnd.SendMessage(g_nRegistered), 4);
  CBaseWnd base;
  ASSERT_TRUE(base.CreateHidden());
  EXPECT_EQ(base.SendMessage(WM_CLIENT_PING, 2), 1);
  // Neither map of CBaseWnd lists the registered message, so the default result 0 comes back.
  EXPECT_EQ(base.SendMessage(g_nRegistered), 0);  // not in its map
  EXPECT_EQ(g_log, (std::vector<std::string>{"create NetClientWnd", "derived ping 1", "base only",
                                             "registered", "create NetClientWnd", "base ping 2"}));
}

TEST_F(WndTest, PostedMessagesArriveInOrderSentOnesAtOnce) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  // Cleared again so the create entry is left out of the comparison.
  g_log.clear();
  wnd.PostMessage(WM_CLIENT_PING, 1);
  wnd.PostMessage(WM_BASE_ONLY);
  wnd.PostMessage(WM_CLIENT_PING, 2);
  // A sent message runs at once, so "derived ping 3" is logged before the three posted ones, which
  // then arrive in the order they were posted.
  wnd.SendMessage(WM_CLIENT_PING, 3);
  wnd.PostMessage(WM_STOP_LOOP);
  AfxRunMessageLoop();
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"derived ping 3", "derived ping 1", "base only", "derived ping 2"}));
}

TEST_F(WndTest, TimerMembersDeliverOnTimer) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  g_log.clear();
  // SetTimer returns the id it was given; OnTimer stops the loop after the second tick.
  EXPECT_EQ(wnd.SetTimer(7, 10), 7u);
  AfxRunMessageLoop();
  EXPECT_EQ(g_log, (std::vector<std::string>{"timer 7", "timer 7"}));
}

TEST_F(WndTest, WindowDeletedInItsOwnHandlerGoesAfterItReturns) {
  auto* wnd = new CDerivedWnd;
  ASSERT_TRUE(wnd->CreateHidden());
  HWND h = wnd->m_hWnd;
  CBaseWnd other;
  ASSERT_TRUE(other.CreateHidden());
  g_log.clear();
  // wParam 99 makes OnDerivedPing delete the object.
  wnd->PostMessage(WM_CLIENT_PING, 99);
  wnd->PostMessage(WM_CLIENT_PING, 100);  // dropped: the window is gone by then
  // The stop request goes to the other window because wnd no longer exists when it would be
  // handled.
  other.PostMessage(WM_STOP_LOOP);
  AfxRunMessageLoop();
  EXPECT_FALSE(IsWindow(h));
  // No entry for ping 100, and "deleted" comes only after the handler logged "after delete".
  EXPECT_EQ(g_log, (std::vector<std::string>{"derived ping 99", "after delete", "deleted"}));
}

TEST_F(WndTest, DeleteOutsideAHandlerIsImmediate) {
  auto* wnd = new CDerivedWnd;
  ASSERT_TRUE(wnd->CreateHidden());
  g_log.clear();
  delete wnd;
  EXPECT_EQ(g_log, std::vector<std::string>{"deleted"});  // its own map is gone by the time the window goes
}

TEST_F(WndTest, CommandsRouteThroughTheMapAndRespectTheirUpdate) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  g_log.clear();
  // The command id travels in the low word of wParam, with notification code 0.
  wnd.SendMessage(WM_COMMAND, 100);
  wnd.SendMessage(WM_COMMAND, 203);
  wnd.SendMessage(WM_COMMAND, 206);  // outside the range: no handler
  wnd.m_bEnabled = FALSE;
  wnd.SendMessage(WM_COMMAND, 100);  // disabled: ignored
  EXPECT_EQ(g_log, (std::vector<std::string>{"command", "range 203"}));

  // Records the value passed to Enable and sets m_bEnableChanged, so that DoUpdate sees the state
  // as set.
  class CStateUI : public CCmdUI {
   public:
    int enabled = -1;
    void Enable(BOOL b) override {
      enabled = b;
      m_bEnableChanged = TRUE;
    }
  };
  CStateUI ui;
  ui.m_nID = 100;
  // Returns TRUE because an update handler for id 100 exists; that handler passes m_bEnabled, now
  // FALSE.
  EXPECT_TRUE(ui.DoUpdate(&wnd, TRUE));
  EXPECT_EQ(ui.enabled, FALSE);
  CStateUI noHandler;
  noHandler.m_nID = 300;
  // Id 300 has neither an update handler nor a command handler. DoUpdate returns FALSE, and
  // because its second argument is TRUE, it disables the item.
  EXPECT_FALSE(noHandler.DoUpdate(&wnd, TRUE));
  EXPECT_EQ(noHandler.enabled, FALSE);
  CStateUI rangeItem;
  rangeItem.m_nID = 201;
  // Id 201 has no update handler, but the command range covers it, so the item is enabled.
  rangeItem.DoUpdate(&wnd, TRUE);
  EXPECT_EQ(rangeItem.enabled, TRUE);  // a command handler exists
}

TEST_F(WndTest, ChildrenGoWithTheirParent) {
  CBaseWnd parent;
  ASSERT_TRUE(parent.CreateHidden("parent"));
  CBaseWnd child;
  // The child id 42 is passed in the HMENU slot, as child windows do.
  ASSERT_TRUE(child.CreateEx(0, nullptr, "child", WS_CHILD, 0, 0, 1, 1, parent.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(42))));
  EXPECT_EQ(child.GetParent(), &parent);
  EXPECT_EQ(parent.GetDlgItem(42), &child);
  EXPECT_EQ(child.GetDlgCtrlID(), 42);
  g_log.clear();
  // Reaches the child only, not the parent itself, so there is a single "base ping 5".
  parent.SendMessageToDescendants(WM_CLIENT_PING, 5);
  EXPECT_EQ(g_log, std::vector<std::string>{"base ping 5"});
  g_log.clear();
  parent.DestroyWindow();
  EXPECT_EQ(child.m_hWnd, nullptr);
  // Destroying the parent destroys the child too; both OnDestroy handlers run and the child's
  // m_hWnd is cleared.
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "destroy"}));
}

class CRefuseWnd : public CWnd {
 public:
  // Returning -1 from OnCreate refuses the creation.
  afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
  // Records that PostNcDestroy ran, so the test can check that the cleanup happens even when
  // creation fails.
  void PostNcDestroy() override { m_bPostNcDestroy = TRUE; }
  BOOL m_bPostNcDestroy = FALSE;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRefuseWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(WndTest, CreateFailsWhenOnCreateRefuses) {
  CRefuseWnd wnd;
  EXPECT_FALSE(wnd.CreateEx(0, nullptr, "x", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  // Creation fails and leaves no handle, but PostNcDestroy still runs.
  EXPECT_TRUE(wnd.m_bPostNcDestroy);
}

}  // namespace

namespace {

// A pop-up without both caption bits is a bare tip the program places: a
// bordered one (WS_BORDER is one of the two) gets no title bar either.
TEST(WndTypeTest, PopUpsWithoutACaptionAreTipsOthersAreWindows) {
  struct Case {
    DWORD dwStyle;
    Qt::WindowType type;
  };
  // Only pop-ups that carry the full caption become windows. A bare pop-up, or one with only a
  // border or only a dialog frame, becomes a tool tip.
  const Case cases[] = {
      {WS_POPUP, Qt::ToolTip},
      {WS_POPUP | WS_BORDER, Qt::ToolTip},
      {WS_POPUP | WS_DLGFRAME, Qt::ToolTip},
      {WS_POPUP | WS_CAPTION, Qt::Window},
      {WS_OVERLAPPEDWINDOW, Qt::Window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwStyle);
    CWnd wnd;
    // A top-level window with no parent, so its Qt window type comes from the style alone.
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "tip", c.dwStyle, 0, 0, 50, 20, nullptr, nullptr));
    // Gets the QWidget behind the handle, whose window type is checked.
    QWidget* w = AfxWidgetFromHandle(wnd.m_hWnd);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowType(), c.type);
    wnd.DestroyWindow();
  }
}

}  // namespace
