/*
 * Tests the message queue: handles that map to CMessageTarget objects, posted messages dispatched
 * in order by AfxRunMessageLoop, SendMessage calling the handler at once, timers and their
 * callbacks, the idle handler, nested loops and quit requests, Peek and GetMessage, registered
 * message numbers, and work deferred until a handler returns. Recorder is the target throughout.
 * It logs each message as "message:wParam", returns twice wParam, and runs an optional hook so a
 * test can post, send or quit from inside a handler. Each loop ends through PostQuitMessage,
 * called from a hook or a timer callback.
 */
#include "platform/core/MessageQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A message target that records what it receives and can run a hook.
class Recorder : public CMessageTarget {
 public:
  // The handle is allocated for this object and freed in the destructor. Afterwards the handle no
  // longer names a window, as the destroyed-window test checks.
  Recorder() : m_hWnd(AfxAllocWindowHandle(this)) {}
  ~Recorder() override { AfxFreeWindowHandle(m_hWnd); }
  LRESULT HandleWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
    log.push_back(Name(message, wParam));
    if (hook) hook(message, wParam);
    // Returning twice wParam lets a test confirm SendMessage returns the handler's result, e.g. 21
    // gives 42.
    return static_cast<LRESULT>(wParam) * 2;
  }
  static std::string Name(UINT message, WPARAM wParam) {
    return std::to_string(message) + ":" + std::to_string(static_cast<unsigned long>(wParam));
  }
  HWND m_hWnd;
  std::vector<std::string> log;
  std::function<void(UINT, WPARAM)> hook;
};

const UINT WM_PING = WM_USER + 1;
const UINT WM_STOP = WM_USER + 2;

// Runs the main loop until a WM_STOP handler asks it to quit.
int RunUntilStopped(Recorder& r) {
  // The test's own hook still runs first. The wrapper adds a quit on WM_STOP, whose wParam becomes
  // the loop's exit code, and the original hook is restored afterwards.
  auto old = r.hook;
  r.hook = [&r, old](UINT m, WPARAM w) {
    if (old) old(m, w);
    if (m == WM_STOP) PostQuitMessage(static_cast<int>(w));
  };
  int code = AfxRunMessageLoop();
  r.hook = old;
  return code;
}

TEST(MessageQueue, NumbersAreThePlatforms) {
  struct Case {
    UINT value;
    UINT expected;
  } cases[] = {{WM_CREATE, 0x0001},    {WM_DESTROY, 0x0002},       {WM_CLOSE, 0x0010},
               {WM_QUIT, 0x0012},      {WM_COMMAND, 0x0111},       {WM_TIMER, 0x0113},
               {WM_USER, 0x0400},      {WM_MDIACTIVATE, 0x0222},   {WM_MENUSELECT, 0x011F},
               {WM_ENTERIDLE, 0x0121}, {WM_PALETTECHANGED, 0x0311}};
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
}

// The send of 21 runs before any loop, so it is logged first. Inside the handling of 1, the send
// of 5 reaches b at once, ahead of b's queued 2. The post of 4 joins the back of the queue, behind
// STOP 7, and still runs before the loop returns, so already queued messages come before the quit.
TEST(MessageQueue, PostedMessagesArriveInOrderAndSentOnesAtOnce) {
  Recorder a, b;
  ASSERT_TRUE(PostMessage(a.m_hWnd, WM_PING, 1, 0));
  ASSERT_TRUE(PostMessage(b.m_hWnd, WM_PING, 2, 0));
  ASSERT_TRUE(PostMessage(a.m_hWnd, WM_PING, 3, 0));
  EXPECT_EQ(SendMessage(a.m_hWnd, WM_PING, 21, 0), 42);
  EXPECT_EQ(a.log, std::vector<std::string>{Recorder::Name(WM_PING, 21)});
  // A handler that posts and sends: the sent message runs inside it, the
  // posted one after everything queued before it.
  a.hook = [&](UINT m, WPARAM w) {
    if (m == WM_PING && w == 1) {
      PostMessage(a.m_hWnd, WM_PING, 4, 0);
      SendMessage(b.m_hWnd, WM_PING, 5, 0);
    }
  };
  PostMessage(a.m_hWnd, WM_STOP, 7, 0);
  EXPECT_EQ(RunUntilStopped(a), 7);
  EXPECT_EQ(a.log, (std::vector<std::string>{Recorder::Name(WM_PING, 21), Recorder::Name(WM_PING, 1),
                                             Recorder::Name(WM_PING, 3), Recorder::Name(WM_STOP, 7),
                                             Recorder::Name(WM_PING, 4)}));
  EXPECT_EQ(b.log, (std::vector<std::string>{Recorder::Name(WM_PING, 5), Recorder::Name(WM_PING, 2)}));
}

// The message posted before the target was deleted is never dispatched. Afterwards PostMessage
// fails and SendMessage returns 0, so keep logs only its own WM_STOP.
TEST(MessageQueue, MessagesToADestroyedWindowAreDropped) {
  Recorder keep;
  auto* gone = new Recorder;
  HWND hGone = gone->m_hWnd;
  ASSERT_TRUE(PostMessage(hGone, WM_PING, 1, 0));
  delete gone;
  EXPECT_FALSE(IsWindow(hGone));
  EXPECT_FALSE(PostMessage(hGone, WM_PING, 2, 0));
  EXPECT_EQ(SendMessage(hGone, WM_PING, 3, 0), 0);
  PostMessage(keep.m_hWnd, WM_STOP, 0, 0);
  RunUntilStopped(keep);
  EXPECT_EQ(keep.log, std::vector<std::string>{Recorder::Name(WM_STOP, 0)});
}

TEST(MessageQueue, TimersFireWithTheirIdAndStopWhenKilled) {
  Recorder r;
  int fired5 = 0;
  int fired9 = 0;
  // Timer 5 fires three times, then is killed and timer 9 started. Timer 9 fires twice, then is
  // killed and the slower timer 1 started. Any killed timer that kept firing during timer 1's 60
  // ms would push fired5 past 3 or fired9 past 2.
  r.hook = [&](UINT m, WPARAM w) {
    if (m != WM_TIMER) return;
    if (w == 5 && ++fired5 == 3) {
      KillTimer(r.m_hWnd, 5);
      SetTimer(r.m_hWnd, 9, 10, nullptr);
    }
    if (w == 9 && ++fired9 == 2) {
      KillTimer(r.m_hWnd, 9);
      SetTimer(r.m_hWnd, 1, 60, nullptr);  // lets a killed timer show itself
    }
    if (w == 1) PostQuitMessage(0);
  };
  EXPECT_EQ(SetTimer(r.m_hWnd, 5, 10, nullptr), 5u);
  AfxRunMessageLoop();
  KillTimer(r.m_hWnd, 1);
  EXPECT_EQ(fired5, 3);
  EXPECT_EQ(fired9, 2);
  EXPECT_FALSE(KillTimer(r.m_hWnd, 5));
}

// Globals are used because a plain function used as a timer callback cannot capture test locals.
int g_callbackCount = 0;
UINT_PTR g_callbackId = 0;
void CALLBACK_Timer(HWND, UINT, UINT_PTR id, DWORD) {
  g_callbackId = id;
  if (++g_callbackCount == 2) PostQuitMessage(0);
}

// With a callback the timer calls it with its id, and no WM_TIMER reaches the window, so the log
// stays empty.
TEST(MessageQueue, TimerCallbackRunsInsteadOfTheWindow) {
  Recorder r;
  SetTimer(r.m_hWnd, 3, 10, CALLBACK_Timer);
  AfxRunMessageLoop();
  KillTimer(r.m_hWnd, 3);
  EXPECT_EQ(g_callbackCount, 2);
  EXPECT_EQ(g_callbackId, 3u);
  EXPECT_TRUE(r.log.empty());
}

TEST(MessageQueue, IdleRunsWhenTheQueueDrainsWithARisingCount) {
  Recorder r;
  std::vector<std::string> events;
  r.hook = [&](UINT m, WPARAM w) {
    events.push_back("msg" + std::to_string(static_cast<int>(w)));
    if (m == WM_STOP) PostQuitMessage(0);
  };
  int rounds = 0;
  // The count rises 0, 1, 2 while the handler returns TRUE. Returning FALSE at 2 stops idle calls
  // until the queue drains again, and the count restarts at 0 after new messages. This gives msg1
  // msg2 idle0-2, msg3 idle0-2, then msg4, whose WM_STOP ends the loop.
  AfxSetIdleHandler([&](LONG lCount) -> BOOL {
    events.push_back("idle" + std::to_string(lCount));
    if (lCount < 2) return TRUE;
    // Queue drained three times: first after the two posts, then after a
    // message posted from here, then the stop.
    if (++rounds == 1)
      PostMessage(r.m_hWnd, WM_PING, 3, 0);
    else if (rounds == 2)
      PostMessage(r.m_hWnd, WM_STOP, 4, 0);
    return FALSE;
  });
  PostMessage(r.m_hWnd, WM_PING, 1, 0);
  PostMessage(r.m_hWnd, WM_PING, 2, 0);
  AfxRunMessageLoop();
  AfxSetIdleHandler(nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"msg1", "msg2", "idle0", "idle1", "idle2", "msg3", "idle0",
                                              "idle1", "idle2", "msg4"}));
}

TEST(MessageQueue, NoIdleWhileANestedLoopRuns) {
  Recorder r;
  int idleInNested = 0;
  bool inNested = false;
  bool done = false;
  // The handler only counts calls made while the nested loop runs, which must be none. The nested
  // loop ends when the 30 ms timer sets done.
  AfxSetIdleHandler([&](LONG) -> BOOL {
    if (inNested) ++idleInNested;
    return FALSE;
  });
  r.hook = [&](UINT m, WPARAM) {
    if (m == WM_PING) {
      inNested = true;
      SetTimer(r.m_hWnd, 1, 30, nullptr);
      AfxRunNestedLoop([&] { return !done; });
      inNested = false;
      PostQuitMessage(0);
    }
    if (m == WM_TIMER) {
      KillTimer(r.m_hWnd, 1);
      done = true;
    }
  };
  PostMessage(r.m_hWnd, WM_PING, 0, 0);
  AfxRunMessageLoop();
  AfxSetIdleHandler(nullptr);
  EXPECT_TRUE(done);
  EXPECT_EQ(idleInNested, 0);
}

TEST(MessageQueue, QuitInsideANestedLoopReachesTheOuterLoop) {
  Recorder r;
  BOOL nestedResult = TRUE;
  bool afterNested = false;
  // The STOP posted before the nested loop is dispatched inside it, and its PostQuitMessage(5)
  // ends the nested loop with FALSE. The quit stays pending, so AfxPumpMessage also returns FALSE,
  // and the outer loop returns 5 and clears it.
  r.hook = [&](UINT m, WPARAM) {
    if (m == WM_PING) {
      PostMessage(r.m_hWnd, WM_STOP, 0, 0);
      nestedResult = AfxRunNestedLoop([] { return true; });
      afterNested = true;
      // The request is still there for the main loop.
      EXPECT_TRUE(AfxIsQuitPending());
      EXPECT_FALSE(AfxPumpMessage());
    }
    if (m == WM_STOP) PostQuitMessage(5);
  };
  PostMessage(r.m_hWnd, WM_PING, 0, 0);
  EXPECT_EQ(AfxRunMessageLoop(), 5);
  EXPECT_FALSE(nestedResult);
  EXPECT_TRUE(afterNested);
  EXPECT_FALSE(AfxIsQuitPending());
}

TEST(MessageQueue, PeekAndGetMessage) {
  Recorder r;
  PostMessage(r.m_hWnd, WM_PING, 1, 0);
  PostMessage(r.m_hWnd, WM_STOP, 2, 0);
  MSG msg;
  // Filtering on WM_STOP alone finds the second message without removing it. GetMessage then still
  // takes the first one, PING. The PM_REMOVE peek takes STOP without dispatching it, so only PING
  // 1 is logged.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_STOP, WM_STOP, PM_NOREMOVE | PM_NOYIELD));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_PING);
  DispatchMessage(&msg);
  ASSERT_TRUE(PeekMessage(&msg, r.m_hWnd, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(msg.message, WM_STOP);
  PostQuitMessage(3);
  // After PostQuitMessage, GetMessage returns FALSE with WM_QUIT and the exit code in wParam, and
  // the quit is no longer pending.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(AfxIsQuitPending());
  EXPECT_EQ(r.log, std::vector<std::string>{Recorder::Name(WM_PING, 1)});
}

TEST(MessageQueue, RegisteredMessagesAreSharedByName) {
  // Registered numbers fall in 0xC000-0xFFFF. Names match without regard to case, distinct names
  // get distinct numbers, and an empty name gives 0.
  UINT a = RegisterWindowMessage("WendaroTestMessage");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("wendarotestmessage"), a);
  EXPECT_NE(RegisterWindowMessage("WendaroOtherMessage"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(MessageQueue, WorkDeferredUntilTheHandlerReturns) {
  Recorder r;
  std::vector<std::string> order;
  // Inside a handler the deferred work waits until the outermost handler for that target returns,
  // not the nested send of 2. Outside any handler the call returns FALSE and the work runs at
  // once.
  r.hook = [&](UINT, WPARAM w) {
    if (w == 1) {
      EXPECT_TRUE(AfxDeferWhileHandling(&r, [&] { order.push_back("deferred"); }));
      SendMessage(r.m_hWnd, WM_PING, 2, 0);  // nested: the deferred work waits for the outer call
      order.push_back("handler done");
    }
  };
  SendMessage(r.m_hWnd, WM_PING, 1, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"handler done", "deferred"}));
  EXPECT_FALSE(AfxDeferWhileHandling(&r, [&] { order.push_back("at once"); }));
  EXPECT_EQ(order.back(), "at once");
}

}  // namespace
