/*
 * Gives a tooltip control and keyboard hooks with the Win32 calling style on top of Qt. Each
 * tooltip window made through the registered class gets a CToolTipData, kept in a map keyed by its
 * handle. ToolTipProc runs the TTM_ messages against that data's tool list, and CToolTipCtrl's
 * methods build a TOOLINFO with FillInfo and send those messages. The data object filters ToolTip
 * events on the owners' widgets and shows QToolTip with the tool's text, which it asks for through
 * TTN_NEEDTEXT when the tool is a callback. Keyboard hooks sit in a vector, newest last, and one
 * application-wide event filter feeds each key press and release to the newest hook.
 */
#include "platform/ui/ToolTipCtrl.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QToolTip>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/StringTable.h"
#include "platform/ui/DialogPrivate.h"

namespace {

// Find matches on hwnd and uId together, so these two fields are a tool's key. When bCallback is
// set, strText stays empty and the text is asked for each time it is needed.
struct Tool {
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  CString strText;
  bool bCallback;
  LPARAM lParam;
};

// The tools of one tooltip control; it watches its tools' widgets for the
// resting mouse.
class CToolTipData : public QObject {
 public:
  explicit CToolTipData(HWND hWnd) : m_hWnd(hWnd) {}
  HWND m_hWnd;
  std::vector<Tool> m_tools;
  bool m_bActive = true;
  int m_nMaxWidth = -1;

  // The window a tool is a part of (for a window tool, the tool itself).
  static HWND Owner(const Tool& t) { return (t.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.uId) : t.hwnd; }

  Tool* Find(HWND hwnd, UINT_PTR uId) {
    for (Tool& t : m_tools)
      if (t.hwnd == hwnd && t.uId == uId) return &t;
    return nullptr;
  }
  // Returns the earliest-added tool of hOwner that covers pt. A window tool matches anywhere in
  // its window, and its rect is ignored.
  Tool* At(HWND hOwner, POINT pt) {
    for (Tool& t : m_tools) {
      if (Owner(t) != hOwner) continue;
      if (t.uFlags & TTF_IDISHWND) return &t;
      if (PtInRect(&t.rect, pt)) return &t;
    }
    return nullptr;
  }
  // An owner with no client widget is never filtered, so its tools never show a tip.
  void Watch(HWND hOwner) {
    if (QWidget* w = AfxClientWidgetFromHandle(hOwner)) w->installEventFilter(this);
  }
  // For a callback tool, the owner window gets WM_NOTIFY with TTN_NEEDTEXT and wParam set to the
  // tool's id. It may answer with a string-table id in lpszText (a value below 0x10000), with a
  // pointer to text, or by filling szText.
  CString TextOf(const Tool& t) {
    if (!t.bCallback) return t.strText;
    NMTTDISPINFO di{};
    di.hdr.hwndFrom = m_hWnd;
    di.hdr.idFrom = t.uId;
    di.hdr.code = TTN_NEEDTEXT;
    di.uFlags = t.uFlags;
    di.lParam = t.lParam;
    ::SendMessage(t.hwnd, WM_NOTIFY, t.uId, reinterpret_cast<LPARAM>(&di));
    if (di.lpszText && reinterpret_cast<UINT_PTR>(di.lpszText) < 0x10000) {
      const char* s = AfxLookupString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(di.lpszText)));
      return CString(s ? s : "");
    }
    if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK) return CString(di.lpszText);
    // Forces a terminator so that a handler that fills the whole of szText still yields a bounded
    // string.
    di.szText[sizeof di.szText - 1] = '\0';
    return CString(di.szText);
  }

 protected:
  // Returning true consumes the event, so the widget's own tooltip does not show. An empty text
  // hides any tip already shown. With no tool at the point, the event goes on to the widget
  // unchanged.
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() != QEvent::ToolTip || !m_bActive) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    HWND hOwner = AfxHandleFromWidget(w);
    auto* he = static_cast<QHelpEvent*>(ev);
    Tool* t = hOwner ? At(hOwner, POINT{he->pos().x(), he->pos().y()}) : nullptr;
    if (!t) return false;
    CString text = TextOf(*t);
    if (text.IsEmpty()) {
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(he->globalPos(), AfxTextToQt(text), w);
    return true;
  }
};

// A function-local static, built on first use, that owns each control's data. Erasing an entry
// destroys the filter object, and Qt then drops it from the widgets it was watching.
std::map<HWND, std::unique_ptr<CToolTipData>>& Controls() {
  static std::map<HWND, std::unique_ptr<CToolTipData>> controls;
  return controls;
}

CToolTipData* DataOf(HWND hWnd) {
  auto it = Controls().find(hWnd);
  return it == Controls().end() ? nullptr : it->second.get();
}

// Text is copied only into a buffer the caller supplied. A callback tool yields an empty string
// here, because its text is not resolved.
void FillFrom(TOOLINFO* ti, const Tool& t) {
  ti->uFlags = t.uFlags;
  ti->hwnd = t.hwnd;
  ti->uId = t.uId;
  ti->rect = t.rect;
  ti->lParam = t.lParam;
  if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK) {
    if (t.bCallback)
      ti->lpszText[0] = '\0';
    else
      std::memcpy(ti->lpszText, t.strText.c_str(), t.strText.GetLength() + 1);
  }
}

// A null pointer and the callback marker both give an empty string. Values below 0x10000 are
// string-table ids, not addresses.
CString TextFromInfo(const TOOLINFO* ti) {
  if (!ti->lpszText || ti->lpszText == LPSTR_TEXTCALLBACK) return CString();
  if (reinterpret_cast<UINT_PTR>(ti->lpszText) < 0x10000) {
    const char* s = AfxLookupString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(ti->lpszText)));
    return CString(s ? s : "");
  }
  return CString(ti->lpszText);
}

// A handle with no data is left unhandled. Otherwise *pHandled starts TRUE, and only the default
// case and WM_NCDESTROY clear it so the window layer also processes them. lParam is read as a
// TOOLINFO only in the cases that take one.
LRESULT ToolTipProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  CToolTipData* d = DataOf(pWnd->m_hWnd);
  if (!d) return 0;
  *pHandled = TRUE;
  auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
  switch (message) {
    case TTM_ACTIVATE:
      d->m_bActive = wParam != 0;
      if (!d->m_bActive) QToolTip::hideText();
      return 0;
    case TTM_ADDTOOL: {
      // A second tool with the same hwnd and uId is refused, so a caller must delete a tool before
      // adding it again.
      if (!ti || d->Find(ti->hwnd, ti->uId)) return FALSE;
      Tool t{ti->uFlags, ti->hwnd, ti->uId, ti->rect, TextFromInfo(ti), ti->lpszText == LPSTR_TEXTCALLBACK, ti->lParam};
      d->m_tools.push_back(t);
      d->Watch(CToolTipData::Owner(t));
      return TRUE;
    }
    case TTM_DELTOOL:
      // Removes every tool with the key, but the owner widget stays filtered.
      if (ti) std::erase_if(d->m_tools, [ti](const Tool& t) { return t.hwnd == ti->hwnd && t.uId == ti->uId; });
      return 0;
    case TTM_NEWTOOLRECT:
      if (Tool* t = ti ? d->Find(ti->hwnd, ti->uId) : nullptr) t->rect = ti->rect;
      return 0;
    case TTM_GETTOOLINFO:
      if (Tool* t = ti ? d->Find(ti->hwnd, ti->uId) : nullptr) {
        FillFrom(ti, *t);
        return TRUE;
      }
      return FALSE;
    case TTM_SETTOOLINFO:
      // hwnd and uId stay as they were, because they are the key used for the lookup.
      if (Tool* t = ti ? d->Find(ti->hwnd, ti->uId) : nullptr) {
        t->uFlags = ti->uFlags;
        t->rect = ti->rect;
        t->lParam = ti->lParam;
        t->bCallback = ti->lpszText == LPSTR_TEXTCALLBACK;
        t->strText = TextFromInfo(ti);
      }
      return 0;
    case TTM_UPDATETIPTEXT:
      if (Tool* t = ti ? d->Find(ti->hwnd, ti->uId) : nullptr) {
        t->bCallback = ti->lpszText == LPSTR_TEXTCALLBACK;
        t->strText = TextFromInfo(ti);
      }
      return 0;
    case TTM_GETTEXT:
      if (Tool* t = ti ? d->Find(ti->hwnd, ti->uId) : nullptr) {
        // Callback text is resolved at this point, so the caller gets the text as it currently
        // stands.
        CString text = d->TextOf(*t);
        if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK)
          std::memcpy(ti->lpszText, text.c_str(), text.GetLength() + 1);
      }
      return 0;
    case TTM_HITTEST: {
      auto* hit = reinterpret_cast<TTHITTESTINFO*>(lParam);
      if (!hit) return FALSE;
      Tool* t = d->At(hit->hwnd, hit->pt);
      if (!t) return FALSE;
      // A null text pointer makes FillFrom skip the text, so a hit test reports the tool's fields
      // without its text.
      hit->ti.lpszText = nullptr;
      FillFrom(&hit->ti, *t);
      return TRUE;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(d->m_tools.size());
    case TTM_SETMAXTIPWIDTH: {
      // Returns the previous width, which is -1 until the width is first set.
      int old = d->m_nMaxWidth;
      d->m_nMaxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_POP:
      QToolTip::hideText();
      return 0;
    // Accepted and ignored. Qt's tooltip takes its timing from the widget's own events.
    case TTM_RELAYEVENT:
    case TTM_SETDELAYTIME:
      return 0;
    case WM_NCDESTROY:
      // Destroys the data. Leaving *pHandled FALSE lets the usual destroy handling run afterwards.
      Controls().erase(pWnd->m_hWnd);
      *pHandled = FALSE;
      return 0;
    default:
      *pHandled = FALSE;
      return 0;
  }
}

// A tooltip control is a window without a widget of its own.
void ToolTipFactory(CWnd* pWnd, const CREATESTRUCT&) {
  // A handle that is created again replaces the data stored under it.
  Controls()[pWnd->m_hWnd] = std::make_unique<CToolTipData>(pWnd->m_hWnd);
}

// The keyboard hooks, newest first; the filter that calls them is on the
// application while at least one is installed.
struct HookEntry {
  HOOKPROC pfn;
};

class CKeyboardFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override;
  // The application filter sees the same QKeyEvent again as it propagates to each parent. The
  // pointer and timestamp together mark that repeat, so the hooks hear the key once.
  const QEvent* m_pLast = nullptr;
  ulong m_nLastTime = 0;
};

std::vector<HHOOK__*>& Hooks();

}  // namespace

struct HHOOK__ {
  HOOKPROC pfn;
};

namespace {

std::vector<HHOOK__*>& Hooks() {
  static std::vector<HHOOK__*> hooks;
  return hooks;
}

CKeyboardFilter* g_pFilter = nullptr;

// Letters and digits map to their ASCII codes, and F1 to F24 map to a contiguous range. Any other
// key keeps the low byte of its Qt code, so Qt::Key_Comma (0x2C) becomes 0x2C.
WPARAM VirtualKeyOf(const QKeyEvent* e) {
  int key = e->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    default:
      return static_cast<WPARAM>(key & 0xFF);
  }
}

bool CKeyboardFilter::eventFilter(QObject*, QEvent* ev) {
  if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::KeyRelease) return false;
  auto* e = static_cast<QKeyEvent*>(ev);
  // A key that travels up to the parent widgets is one key.
  if (e == m_pLast && e->timestamp() == m_nLastTime) return false;
  m_pLast = e;
  m_nLastTime = e->timestamp();
  // The last-event record is updated before this check, so it stays current even while no hook is
  // installed.
  if (Hooks().empty()) return false;
  // Builds the Win32 keystroke lParam: a repeat count of 1 and the scan code's low byte in bits
  // 16–23. Bit 30 is set on autorepeat, and a release sets bits 30 and 31. For scan code 0x1E, a
  // press gives 0x001E0001 and a release gives 0xC01E0001.
  LPARAM lParam = 1 | ((e->nativeScanCode() & 0xFF) << 16);
  if (e->isAutoRepeat()) lParam |= 1L << 30;
  if (ev->type() == QEvent::KeyRelease) lParam |= (1L << 30) | static_cast<LPARAM>(0x80000000UL);
  // Only the newest hook is called here; it reaches older hooks through CallNextHookEx. A nonzero
  // result swallows the key event.
  HHOOK__* first = Hooks().back();
  return first->pfn(HC_ACTION, VirtualKeyOf(e), lParam) != 0;
}

}  // namespace

void AfxRegisterToolTipClass() { AfxRegisterWindowClass(TOOLTIPS_CLASS, ToolTipFactory, ToolTipProc); }

// Registering the control classes first ensures the tooltip class has its factory and procedure.
// The window is a zero-size topmost popup.
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  AfxRegisterControlClasses();
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}

// An id of 0 makes pWnd itself the tool: uId holds its handle, and hwnd holds its parent, or pWnd
// when there is no parent. Every method builds the key this way, so lookups match what AddTool
// stored.
void CToolTipCtrl::FillInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  std::memset(&ti, 0, sizeof ti);
  ti.cbSize = sizeof ti;
  if (nIDTool == 0) {
    ti.hwnd = pWnd->GetParent() ? pWnd->GetParent()->m_hWnd : pWnd->m_hWnd;
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(pWnd->m_hWnd);
  } else {
    ti.hwnd = pWnd->m_hWnd;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!pWnd) return FALSE;
  TOOLINFO ti;
  FillInfo(ti, pWnd, nIDTool);
  ti.uFlags |= TTF_SUBCLASS;
  if (lpRectTool) ti.rect = *lpRectTool;
  // LPSTR_TEXTCALLBACK here makes a callback tool, and any other text is copied into the tool when
  // it is added.
  ti.lpszText = const_cast<LPSTR>(lpszText);
  return Send(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  CString text;
  text.LoadString(nIDText);
  return AddTool(pWnd, text, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInfo(ti, pWnd, nIDTool);
  Send(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  TOOLINFO ti;
  FillInfo(ti, pWnd, nIDTool);
  // Zeroed beforehand, so an unknown tool leaves str empty.
  char buf[1024] = {0};
  ti.lpszText = buf;
  Send(TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  str = buf;
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPSTR>(lpszText);
  Send(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  CString text;
  text.LoadString(nIDText);
  UpdateTipText(text, pWnd, nIDTool);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFO ti;
  FillInfo(ti, pWnd, nIDTool);
  // lpRect is dereferenced unconditionally and must not be null.
  ti.rect = *lpRect;
  Send(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  FillInfo(ti, pWnd, nIDTool);
  return Send(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const {
  TTHITTESTINFO hit{};
  hit.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
  hit.pt = pt;
  hit.ti.cbSize = sizeof hit.ti;
  if (!Send(TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) return FALSE;
  if (lpToolInfo) *lpToolInfo = hit.ti;
  return TRUE;
}

HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD) {
  if (idHook != WH_KEYBOARD || !lpfn) return nullptr;
  // The first hook installs the filter, and only when an application object exists.
  if (Hooks().empty() && !g_pFilter && QCoreApplication::instance()) {
    g_pFilter = new CKeyboardFilter;
    QCoreApplication::instance()->installEventFilter(g_pFilter);
  }
  // The handle is owned by Hooks() until UnhookWindowsHookEx deletes it.
  Hooks().push_back(new HHOOK__{lpfn});
  return Hooks().back();
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
  auto it = std::find(Hooks().begin(), Hooks().end(), hhk);
  if (it == Hooks().end()) return FALSE;
  delete *it;
  Hooks().erase(it);
  // The filter stays only while a hook needs it.
  if (Hooks().empty() && g_pFilter) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(g_pFilter);
    delete g_pFilter;
    g_pFilter = nullptr;
  }
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  auto it = std::find(Hooks().begin(), Hooks().end(), hhk);
  // The next hook is the one installed just before. The oldest hook and unknown handles give 0,
  // which ends the chain.
  if (it == Hooks().end() || it == Hooks().begin()) return 0;
  HHOOK__* next = *(it - 1);
  return next->pfn(nCode, wParam, lParam);
}

// Uses the Linux thread id from gettid.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

// Sends a key through the installed hooks, as a key press of the program
// would (a test aid and the layer's own use); TRUE when a hook swallowed it.
BOOL AfxCallKeyboardHooks(WPARAM vk, LPARAM lParam) {
  // Like the filter, this calls only the newest hook, which passes the key along the chain itself.
  if (Hooks().empty()) return FALSE;
  return Hooks().back()->pfn(HC_ACTION, vk, lParam) != 0;
}
