/*
 * Emulates a per-thread message queue on top of the Qt event loop, with all state held in one
 * QueueState reached through Q(). Posted messages go into a deque; ScheduleDispatch posts a single
 * wake-up event to the Pump object, and each wake-up delivers one message through DispatchOne and
 * DeliverQueued to the target found in the handle table. Qt timers started on the Pump turn into
 * queued WM_TIMER messages. A zero-interval Qt timer runs the idle handler while the main loop
 * sits at its own level. Nested loops raise nestedDepth so that idle work and quit handling stay
 * with the main loop, and they post another quit wake-up when they leave.
 */
#include "platform/core/MessageQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Orders timers by window, then by id. Thread timers use a window value of 0, so an id can repeat
// across different windows.
struct TimerKey {
  uintptr_t hwnd;
  UINT_PTR id;
  auto operator<=>(const TimerKey&) const = default;
};

struct Timer {
  TIMERPROC proc = nullptr;
  int qtId = 0;
  // Set when OnQtTimer queues a WM_TIMER and cleared when that message leaves the queue, so a slow
  // handler never finds more than one tick waiting.
  bool waiting = false;  // a WM_TIMER for it is in the queue
};

// One handler call on the stack; work deferred until the target's outermost
// handler returns hangs on its first frame.
struct Frame {
  CMessageTarget* target;
  std::vector<std::function<void()>> after;
};

// A 32-bit millisecond count taken from the steady clock. It wraps after 2^32 ms, which is about
// 49.7 days.
DWORD NowMs() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class Pump;

struct QueueState {
  std::unordered_map<uintptr_t, CMessageTarget*> handles;
  // Advances by 2, so the handles run 0x10010, 0x10012 and so on. None is ever reused.
  uintptr_t nextHandle = 0x10010;
  std::deque<MSG> queue;
  bool dispatchScheduled = false;
  std::vector<Frame> frames;
  std::map<TimerKey, Timer> timers;
  std::unordered_map<int, TimerKey> timersByQtId;
  // Pre-incremented before use, so the first thread timer gets the id 0x7F01.
  UINT_PTR nextThreadTimerId = 0x7F00;
  bool quitPending = false;
  int quitCode = 0;
  QEventLoop* mainLoop = nullptr;
  // The value QThread::loopLevel() has while the main loop's exec() runs. AtMainLevel compares
  // against it.
  int mainLoopLevel = 0;
  // Raised by the hand-pumping loops (GetMessage, AfxPump*, AfxRunNestedLoop). While it is above
  // 0, idle work waits and OnQuitWake leaves the main loop alone.
  int nestedDepth = 0;
  int modalDepth = 0;
  std::function<BOOL(LONG)> idle;
  bool idleArmed = false;
  LONG idleCount = 0;
  int idleTimerId = 0;
  // -1 means no idle timer is running. 0 means it fires whenever the Qt loop has nothing else to
  // do.
  int idleTimerInterval = -1;
  std::function<BOOL(MSG*)> preTranslate;
  MSG current{};
  std::map<std::string, UINT> registered;
  UINT nextRegistered = 0xC000;
  Pump* pump = nullptr;
};

// A function-local static, so the state is built on first use and shared by every function here.
QueueState& Q() {
  static QueueState state;
  return state;
}

const QEvent::Type kDispatchEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

void DispatchOne();
void OnIdleTimer();
void OnQuitWake();
void OnQtTimer(int qtId);
void ArmIdle();

// The QObject that receives the queue's wake-up events, its timers and, as
// an application-wide filter, the user input that restarts idle processing.
class Pump : public QObject {
 public:
  // Clears dispatchScheduled before DispatchOne runs, so that DispatchOne's own ScheduleDispatch
  // can post the next wake-up.
  bool event(QEvent* e) override {
    if (e->type() == kDispatchEvent) {
      Q().dispatchScheduled = false;
      DispatchOne();
      return true;
    }
    if (e->type() == kQuitEvent) {
      OnQuitWake();
      return true;
    }
    return QObject::event(e);
  }

 protected:
  void timerEvent(QTimerEvent* e) override {
    if (e->timerId() == Q().idleTimerId) OnIdleTimer();
    else OnQtTimer(e->timerId());
  }

  // Returns false, so the watched input still reaches its receiver. The filter only restarts the
  // idle count.
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::WindowActivate:
      case QEvent::Close:
        ArmIdle();
        break;
      default:
        break;
    }
    return false;
  }
};

// Created on first use, which needs a QCoreApplication. It is moved to that application's thread
// so its events and timers run there.
Pump* ThePump() {
  QueueState& q = Q();
  if (!q.pump) {
    Q_ASSERT(QCoreApplication::instance());
    q.pump = new Pump;
    q.pump->moveToThread(QCoreApplication::instance()->thread());
  }
  return q.pump;
}

// Keeps at most one wake-up in flight. Each wake-up delivers a single message, so other Qt events
// get handled between queued messages.
void ScheduleDispatch() {
  QueueState& q = Q();
  if (q.dispatchScheduled || q.queue.empty()) return;
  q.dispatchScheduled = true;
  QCoreApplication::postEvent(ThePump(), new QEvent(kDispatchEvent));
}

// Keeps a timer that already runs at the requested interval. Otherwise it restarts the timer, and
// an interval below 0 just stops it.
void SetIdleTimer(int interval) {
  QueueState& q = Q();
  if (q.idleTimerId && q.idleTimerInterval == interval) return;
  if (q.idleTimerId) ThePump()->killTimer(q.idleTimerId);
  q.idleTimerId = interval >= 0 ? ThePump()->startTimer(interval) : 0;
  q.idleTimerInterval = interval;
}

void ArmIdle() {
  QueueState& q = Q();
  if (!q.idle) return;
  q.idleArmed = true;
  q.idleCount = 0;
  SetIdleTimer(0);
}

bool AtMainLevel() {
  QueueState& q = Q();
  return q.mainLoop && q.nestedDepth == 0 && QThread::currentThread()->loopLevel() == q.mainLoopLevel;
}

// With a handler that returns TRUE for counts 0 and 1 and FALSE for 2, the handler runs three
// times and is then disarmed. The idle timer stops until a message or input calls ArmIdle again.
void OnIdleTimer() {
  QueueState& q = Q();
  if (!q.idle || !q.idleArmed) {
    SetIdleTimer(-1);
    return;
  }
  // Idle work belongs to the main loop; while a nested loop runs, look again
  // now and then instead of spinning.
  if (!AtMainLevel()) {
    SetIdleTimer(q.mainLoop ? 50 : -1);
    return;
  }
  SetIdleTimer(0);
  // Messages and a pending quit come first. The timer stays at 0, so idle work resumes once they
  // are handled.
  if (!q.queue.empty() || q.quitPending) return;
  // Runs from a copy, so the handler can replace or remove itself through AfxSetIdleHandler while
  // it runs.
  std::function<BOOL(LONG)> idle = q.idle;
  if (!idle(q.idleCount++)) {
    q.idleArmed = false;
    SetIdleTimer(-1);
  }
}

void ForgetWaitingTimer(const MSG& m) {
  if (m.message != WM_TIMER) return;
  auto it = Q().timers.find(TimerKey{reinterpret_cast<uintptr_t>(m.hwnd), m.wParam});
  if (it != Q().timers.end()) it->second.waiting = false;
}

// Drops the tick when the previous WM_TIMER for the same timer is still queued. lParam carries the
// callback, which may be null.
void OnQtTimer(int qtId) {
  QueueState& q = Q();
  auto byId = q.timersByQtId.find(qtId);
  if (byId == q.timersByQtId.end()) return;
  auto it = q.timers.find(byId->second);
  if (it == q.timers.end() || it->second.waiting) return;
  it->second.waiting = true;
  MSG m{reinterpret_cast<HWND>(byId->second.hwnd), WM_TIMER, byId->second.id,
        reinterpret_cast<LPARAM>(it->second.proc), NowMs(), POINT{0, 0}};
  q.queue.push_back(m);
  ScheduleDispatch();
}

// Acts only at the main level. If a nested loop is running, that loop posts another wake-up once
// it returns.
void OnQuitWake() {
  QueueState& q = Q();
  if (q.quitPending && q.mainLoop && q.nestedDepth == 0) q.mainLoop->exit(q.quitCode);
}

void WakeForQuit() { QCoreApplication::postEvent(ThePump(), new QEvent(kQuitEvent)); }

// The scope marks the target as being handled while the call runs, and its work deferred by
// AfxDeferWhileHandling runs when the call returns. An exception from the handler is traced and
// becomes the result 0.
LRESULT CallTarget(CMessageTarget* target, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CHandlerScope scope(target);
  try {
    return target->HandleWindowMessage(hWnd, message, wParam, lParam);
  } catch (...) {
    AfxTrace("Exception left the handler of message 0x%04X; ignored\n", message);
  }
  return 0;
}

// Delivers a message taken from the queue the way the main loop does.
void DeliverQueued(MSG m) {
  QueueState& q = Q();
  q.current = m;
  // A timer callback is called directly, bypassing both the pre-translate hook and the window
  // procedure. It is called when the window is null or still alive.
  if (m.message == WM_TIMER && m.lParam) {
    if (!m.hwnd || IsWindow(m.hwnd)) {
      reinterpret_cast<TIMERPROC>(m.lParam)(m.hwnd, WM_TIMER, m.wParam, m.time);
    }
    return;
  }
  // Drops thread messages (null hwnd) without a callback, and messages whose window has been freed
  // since they were posted.
  if (!m.hwnd || !IsWindow(m.hwnd)) return;
  if (q.preTranslate) {
    std::function<BOOL(MSG*)> pre = q.preTranslate;
    if (pre(&m)) return;
  }
  if (CMessageTarget* target = AfxGetMessageTarget(m.hwnd)) CallTarget(target, m.hwnd, m.message, m.wParam, m.lParam);
}

// Reschedules before delivering, so that if the handler runs a nested loop, the remaining messages
// still get dispatched inside it. WM_PAINT does not restart the idle count.
void DispatchOne() {
  QueueState& q = Q();
  if (q.queue.empty()) return;
  MSG m = q.queue.front();
  q.queue.pop_front();
  ForgetWaitingTimer(m);
  ScheduleDispatch();
  if (m.message != WM_PAINT) ArmIdle();
  DeliverQueued(m);
}

// With min 0x0100 and max 0x0108, only keyboard messages match. With 0 and 0, every message
// matches.
bool Matches(const MSG& m, HWND hWnd, UINT min, UINT max) {
  if (hWnd && m.hwnd != hWnd) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

// Takes (or looks at) the first matching message without running the loop.
bool TakeMessage(LPMSG lpMsg, HWND hWnd, UINT min, UINT max, bool remove) {
  QueueState& q = Q();
  auto it = std::find_if(q.queue.begin(), q.queue.end(), [&](const MSG& m) { return Matches(m, hWnd, min, max); });
  if (it != q.queue.end()) {
    if (lpMsg) *lpMsg = *it;
    if (remove) {
      ForgetWaitingTimer(*it);
      q.queue.erase(it);
    }
    return true;
  }
  // The queue is searched first, so posted messages come out before WM_QUIT. WM_QUIT is produced
  // only when no window filter is given and the range admits 0x0012.
  if (q.quitPending && !hWnd && Matches(MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}}, nullptr, min, max)) {
    if (lpMsg) *lpMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs(), POINT{0, 0}};
    if (remove) q.quitPending = false;
    return true;
  }
  return false;
}

// Uppercases ASCII letters only, so other bytes must match exactly.
std::string UpperKey(LPCSTR s) {
  std::string key(s);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

HWND AfxAllocWindowHandle(CMessageTarget* pTarget) {
  QueueState& q = Q();
  uintptr_t h = q.nextHandle;
  q.nextHandle += 2;
  q.handles[h] = pTarget;
  return reinterpret_cast<HWND>(h);
}

void AfxFreeWindowHandle(HWND hWnd) {
  QueueState& q = Q();
  uintptr_t h = reinterpret_cast<uintptr_t>(hWnd);
  // Returns at once for a handle that is not registered, such as one already freed.
  if (!q.handles.erase(h)) return;
  for (auto it = q.timers.begin(); it != q.timers.end();) {
    if (it->first.hwnd == h) {
      ThePump()->killTimer(it->second.qtId);
      q.timersByQtId.erase(it->second.qtId);
      it = q.timers.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(q.queue, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
}

CMessageTarget* AfxGetMessageTarget(HWND hWnd) {
  auto& handles = Q().handles;
  auto it = handles.find(reinterpret_cast<uintptr_t>(hWnd));
  return it == handles.end() ? nullptr : it->second;
}

BOOL IsWindow(HWND hWnd) { return hWnd && AfxGetMessageTarget(hWnd) != nullptr; }

BOOL AfxIsHandling(CMessageTarget* pTarget) {
  auto& frames = Q().frames;
  return std::any_of(frames.begin(), frames.end(), [pTarget](const Frame& f) { return f.target == pTarget; });
}

CHandlerScope::CHandlerScope(CMessageTarget* pTarget) { Q().frames.push_back(Frame{pTarget, {}}); }

CHandlerScope::~CHandlerScope() {
  QueueState& q = Q();
  // Moves the deferred work out and pops the frame before running it, so the work can open scopes
  // or defer more without invalidating the vector.
  std::vector<std::function<void()>> after = std::move(q.frames.back().after);
  q.frames.pop_back();
  for (auto& fn : after) fn();
}

// Hangs the work on the first frame for the target, which is its outermost running handler. The
// work therefore waits until every nested handler of that target has returned.
BOOL AfxDeferWhileHandling(CMessageTarget* pTarget, std::function<void()> fn) {
  for (Frame& f : Q().frames) {
    if (f.target == pTarget) {
      f.after.push_back(std::move(fn));
      return TRUE;
    }
  }
  fn();
  return FALSE;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !IsWindow(hWnd)) return FALSE;
  // A WM_QUIT posted to the thread becomes a quit request rather than a queued message.
  if (Msg == WM_QUIT && !hWnd) {
    PostQuitMessage(static_cast<int>(wParam));
    return TRUE;
  }
  Q().queue.push_back(MSG{hWnd, Msg, wParam, lParam, NowMs(), POINT{0, 0}});
  ScheduleDispatch();
  return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT Msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, Msg, wParam, lParam); }

// Saves the current message and restores it afterwards, so a send made inside a handler leaves
// GetMessageTime intact for the caller.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  CMessageTarget* target = AfxGetMessageTarget(hWnd);
  if (!target) return 0;
  QueueState& q = Q();
  MSG saved = q.current;
  q.current = MSG{hWnd, Msg, wParam, lParam, NowMs(), POINT{0, 0}};
  LRESULT result = CallTarget(target, hWnd, Msg, wParam, lParam);
  q.current = saved;
  return result;
}

void PostQuitMessage(int nExitCode) {
  QueueState& q = Q();
  q.quitPending = true;
  q.quitCode = nExitCode;
  WakeForQuit();
}

// Tries three times: once at once, once after handling waiting events, and once after a wait. The
// wait is bounded by a 1 ms single-shot timer, so the call returns even when nothing else arrives.
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  if (TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
  if (!(wRemoveMsg & PM_NOYIELD)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    // Nothing waiting: give the processor away for a moment, so that a loop
    // polling with PeekMessage does not spin (the platform yields here too).
    QTimer::singleShot(1, ThePump(), [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
  }
  return FALSE;
}

// lpMsg must not be null, because its message field is read. Raising nestedDepth while waiting
// keeps idle work and the main-loop quit away.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  QueueState& q = Q();
  for (;;) {
    if (TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) return lpMsg->message != WM_QUIT;
    ++q.nestedDepth;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    --q.nestedDepth;
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

// Unlike queued delivery, this does not run the pre-translate hook. A timer callback here is
// called without checking its window.
LRESULT DispatchMessage(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  QueueState& q = Q();
  q.current = *lpMsg;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
    return 0;
  }
  CMessageTarget* target = AfxGetMessageTarget(lpMsg->hwnd);
  if (!target) return 0;
  return CallTarget(target, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

DWORD GetMessageTime() { return Q().current.time; }

DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(Q().current.pt.x, Q().current.pt.y)); }

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  QueueState& q = Q();
  if (hWnd && !IsWindow(hWnd)) return 0;
  // An id of 0, or one that no thread timer holds, is replaced with a fresh id. A known id is
  // restarted.
  if (!hWnd) {
    bool known = nIDEvent && q.timers.count(TimerKey{0, nIDEvent});
    if (!known) nIDEvent = ++q.nextThreadTimerId;
  }
  TimerKey key{reinterpret_cast<uintptr_t>(hWnd), nIDEvent};
  auto it = q.timers.find(key);
  if (it != q.timers.end()) {
    ThePump()->killTimer(it->second.qtId);
    q.timersByQtId.erase(it->second.qtId);
  }
  Timer& t = q.timers[key];
  t.proc = lpTimerFunc;
  // The platform raises short intervals to 10 ms.
  t.qtId = ThePump()->startTimer(std::max<UINT>(uElapse, 10), Qt::PreciseTimer);
  q.timersByQtId[t.qtId] = key;
  // A window timer set with id 0 reports 1.
  return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  QueueState& q = Q();
  auto it = q.timers.find(TimerKey{reinterpret_cast<uintptr_t>(hWnd), uIDEvent});
  if (it == q.timers.end()) return FALSE;
  ThePump()->killTimer(it->second.qtId);
  q.timersByQtId.erase(it->second.qtId);
  q.timers.erase(it);
  // Drops the WM_TIMER that is already queued, so no tick arrives after a successful kill.
  std::erase_if(q.queue, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hWnd && m.wParam == uIDEvent; });
  return TRUE;
}

UINT RegisterWindowMessage(LPCSTR lpString) {
  if (!lpString || !*lpString) return 0;
  QueueState& q = Q();
  // "Foo" and "FOO" share one entry. Only a new name consumes the next number.
  auto [it, inserted] = q.registered.try_emplace(UpperKey(lpString), q.nextRegistered);
  if (inserted) ++q.nextRegistered;
  return it->second;
}

void AfxSetIdleHandler(std::function<BOOL(LONG)> fn) {
  QueueState& q = Q();
  bool had = static_cast<bool>(q.idle);
  q.idle = std::move(fn);
  // Installs or removes the input filter only when the handler goes from absent to present or
  // back, so replacing one handler with another keeps one filter.
  if (q.idle && !had) QCoreApplication::instance()->installEventFilter(ThePump());
  if (!q.idle && had) {
    QCoreApplication::instance()->removeEventFilter(ThePump());
    SetIdleTimer(-1);
    q.idleArmed = false;
  }
  if (q.idle) ArmIdle();
}

void AfxSetPreTranslateHook(std::function<BOOL(MSG*)> fn) { Q().preTranslate = std::move(fn); }

int AfxRunMessageLoop() {
  QueueState& q = Q();
  if (q.quitPending) {
    q.quitPending = false;
    return q.quitCode;
  }
  QEventLoop loop;
  // Saves the outer loop's state and restores it afterwards, so this call can run inside another
  // one.
  QEventLoop* outerLoop = q.mainLoop;
  int outerLevel = q.mainLoopLevel;
  int outerNested = q.nestedDepth;
  q.mainLoop = &loop;
  // exec() raises the thread's loop level by one, and idle work compares against that raised
  // value.
  q.mainLoopLevel = QThread::currentThread()->loopLevel() + 1;
  q.nestedDepth = 0;
  ArmIdle();
  ScheduleDispatch();
  int code = loop.exec();
  q.mainLoop = outerLoop;
  q.mainLoopLevel = outerLevel;
  q.nestedDepth = outerNested;
  // The request that ended this loop is used up here.
  q.quitPending = false;
  return code;
}

BOOL AfxPumpMessage() {
  QueueState& q = Q();
  if (q.quitPending) return FALSE;
  ++q.nestedDepth;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  --q.nestedDepth;
  if (q.quitPending) {
    // OnQuitWake did nothing while nestedDepth was raised, so the main loop gets a fresh wake-up
    // for the request that is still pending.
    WakeForQuit();
    return FALSE;
  }
  return TRUE;
}

BOOL AfxPumpWaitingMessages() {
  QueueState& q = Q();
  if (q.quitPending) return FALSE;
  ++q.nestedDepth;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --q.nestedDepth;
  if (q.quitPending) {
    WakeForQuit();
    return FALSE;
  }
  // Nested pumping may have come back while the idle timer waited at 50 ms, so it is restored to
  // 0.
  if (q.idleArmed) SetIdleTimer(0);
  return TRUE;
}

BOOL AfxRunNestedLoop(const std::function<bool()>& fnContinue) {
  QueueState& q = Q();
  ++q.nestedDepth;
  bool quit = false;
  for (;;) {
    if (q.quitPending) {
      quit = true;
      break;
    }
    if (!fnContinue()) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  --q.nestedDepth;
  if (quit) WakeForQuit();
  if (q.idleArmed) SetIdleTimer(0);
  return !quit;
}

BOOL AfxIsModalRunning() {
  QueueState& q = Q();
  // A toolkit dialog's exec() is a loop above the main one (or above none,
  // where the caller pumps by hand).
  const int nBaseLevel = q.mainLoop ? q.mainLoopLevel : 0;
  return q.modalDepth > 0 || QThread::currentThread()->loopLevel() > nBaseLevel;
}

CModalScope::CModalScope() { ++Q().modalDepth; }

CModalScope::~CModalScope() { --Q().modalDepth; }

BOOL AfxIsQuitPending() { return Q().quitPending; }

int AfxGetQuitCode() { return Q().quitCode; }

const MSG* AfxGetCurrentMessage() { return &Q().current; }
