/*
 * Keeps a process-wide table of window classes registered by name and applies each class's cursor,
 * background, icon and styles to the windows created with that name. Names are stored in a
 * case-folded key, so "myclass" and "MyClass" are the same entry. RegisterClass copies the
 * caller's WNDCLASS and points its strings at copies owned by the table entry. The Afx functions
 * are called with a window's CWndImpl and look its class up by name on every call. A class removed
 * with UnregisterClass therefore stops affecting later cursor, double-click and background queries
 * for windows made from it.
 */
#include "platform/ui/WindowClass.h"

#include <QMdiSubWindow>
#include <QPainter>

#include <map>
#include <string>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/MenuPrivate.h"
#include "platform/ui/WndClasses.h"

namespace {

struct RegisteredClass {
  WNDCLASS wc{};
  CString strName;
  CString strMenuName;
};

// Only ASCII a–z are folded to upper case; a null name becomes the empty key.
std::string Key(const char* name) {
  std::string key(name ? name : "");
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

std::map<std::string, RegisteredClass>& Registered() {
  static std::map<std::string, RegisteredClass> classes;
  return classes;
}

// A null or empty name is never found, so windows without a class name get no class behaviour.
const RegisteredClass* Find(const char* name) {
  if (!name || !*name) return nullptr;
  auto it = Registered().find(Key(name));
  return it == Registered().end() ? nullptr : &it->second;
}

const RegisteredClass* ClassOf(const CWndImpl& impl) { return Find(impl.m_strClass); }

bool (*g_pfnBrushColor)(HBRUSH, COLORREF*) = nullptr;

}  // namespace

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  return pWnd && IsWindow(hWnd) ? pWnd->DefWindowProc(message, wParam, lParam) : 0;
}

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
  if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName) return 0;
  if (lpWndClass->lpfnWndProc && lpWndClass->lpfnWndProc != &DefWindowProc) return 0;
  const char* name = lpWndClass->lpszClassName;
  // The layer's own controls register on first use; their names are taken.
  AfxRegisterControlClasses();
  // Names of the layer's own controls are refused, as are duplicates in any letter case.
  if (Find(name) || AfxIsLayerWindowClass(name)) return 0;
  RegisteredClass entry;
  entry.wc = *lpWndClass;
  entry.strName = name;
  entry.strMenuName = lpWndClass->lpszMenuName ? lpWndClass->lpszMenuName : "";
  auto [it, inserted] = Registered().emplace(Key(name), std::move(entry));
  // The copied pointers would still refer to the caller's strings. They are re-pointed at strings
  // in the map node, which does not move, so they stay valid until the class is unregistered.
  it->second.wc.lpszClassName = it->second.strName.c_str();
  it->second.wc.lpszMenuName = lpWndClass->lpszMenuName ? it->second.strMenuName.c_str() : nullptr;
  // Atoms of registered classes lie in the platform's range for them.
  static WORD nNext = 0;
  // Only successful registrations advance the counter, and results stay within 0xC000–0xFFFE.
  return static_cast<ATOM>(0xC000 + nNext++ % 0x3FFF);
}

BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE) {
  if (!Find(lpszClassName)) return FALSE;
  Registered().erase(Key(lpszClassName));
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpszClassName, WNDCLASS* lpWndClass) {
  const RegisteredClass* entry = Find(lpszClassName);
  if (!entry || !lpWndClass) return FALSE;
  *lpWndClass = entry->wc;
  return TRUE;
}

void AfxSetBrushColorHook(bool (*pfn)(HBRUSH hBrush, COLORREF* pColor)) { g_pfnBrushColor = pfn; }

void AfxApplyRegisteredClass(CWndImpl& impl) {
  const RegisteredClass* entry = ClassOf(impl);
  QWidget* client = impl.Client();
  if (!entry || !client) return;
  const WNDCLASS& wc = entry->wc;
  if (wc.hCursor) client->setCursor(AfxQCursorOf(wc.hCursor));
  // Without a redraw style only the part a resize uncovers is painted.
  client->setAttribute(Qt::WA_StaticContents, !(wc.style & (CS_HREDRAW | CS_VREDRAW)));
  QWidget* outer = impl.Outer();
  // An MDI child's icon belongs on its QMdiSubWindow frame, not on the inner widget.
  if (outer && qobject_cast<QMdiSubWindow*>(outer->parentWidget())) outer = outer->parentWidget();
  if (wc.hIcon && outer && (outer->isWindow() || qobject_cast<QMdiSubWindow*>(outer)))
    outer->setWindowIcon(AfxQIconOf(wc.hIcon));
}

bool AfxClassCursor(const CWndImpl& impl, QCursor* pCursor) {
  const RegisteredClass* entry = ClassOf(impl);
  if (!entry || !entry->wc.hCursor) return false;
  *pCursor = AfxQCursorOf(entry->wc.hCursor);
  return true;
}

bool AfxClassTakesDoubleClicks(const CWndImpl& impl) {
  const RegisteredClass* entry = ClassOf(impl);
  // Windows without a registered class, such as the layer's controls, take double clicks.
  return !entry || (entry->wc.style & CS_DBLCLKS);
}

// Returns false unless the brush hook turns the class brush into a colour, letting the caller
// paint its own background.
bool AfxPaintClassBackground(const CWndImpl& impl, QPainter& painter, const QRect& rect) {
  const RegisteredClass* entry = ClassOf(impl);
  COLORREF colour = 0;
  if (!entry || !entry->wc.hbrBackground || !g_pfnBrushColor ||
      !g_pfnBrushColor(entry->wc.hbrBackground, &colour))
    return false;
  painter.fillRect(rect, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  return true;
}
