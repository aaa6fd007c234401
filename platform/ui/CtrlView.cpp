/*
 * Turns a registered control window, such as an edit, into a document view. PreCreateWindow names
 * the control's class, and OnCreate connects the Qt scroll area's viewport and scroll bars back to
 * the view's handle. A user's action on a bar becomes a WM_VSCROLL or WM_HSCROLL message sent to
 * the view, while those same messages reaching DefWindowProc move the bar. m_bScrollFromBar is the
 * shared flag that keeps the two directions from feeding each other. The remaining members carry
 * out the edit commands and their update handlers by sending edit messages to the control, and
 * ReadText loads a whole file as the control's text.
 */
#include "platform/ui/CtrlView.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>
#include <vector>
#include <QScrollBar>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/WndClasses.h"

IMPLEMENT_DYNAMIC(CCtrlView, CView)

namespace {

// Maps a scroll code to the slider action with the same effect; codes with no such action, such as
// the thumb codes, give SliderNoAction, which the caller ignores.
int SliderAction(UINT nCode) {
  switch (nCode) {
    case SB_LINEUP:
      return QAbstractSlider::SliderSingleStepSub;
    case SB_LINEDOWN:
      return QAbstractSlider::SliderSingleStepAdd;
    case SB_PAGEUP:
      return QAbstractSlider::SliderPageStepSub;
    case SB_PAGEDOWN:
      return QAbstractSlider::SliderPageStepAdd;
    case SB_TOP:
      return QAbstractSlider::SliderToMinimum;
    case SB_BOTTOM:
      return QAbstractSlider::SliderToMaximum;
    default:
      return QAbstractSlider::SliderNoAction;
  }
}

}  // namespace

CCtrlView::CCtrlView(LPCTSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}

// Registers the control classes before naming one of them, and ORs the default style onto whatever
// style the caller has already set.
BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
  AfxRegisterControlClasses();
  cs.lpszClass = m_strClass.c_str();
  cs.style |= m_dwDefaultStyle;
  return CView::PreCreateWindow(cs);
}

void CCtrlView::OnDraw(CDC*) {}

int CCtrlView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  // The text area of a scrolling control is its viewport; the view's
  // handlers see the clicks and pointer moves there.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(m_hWnd))) {
    QWidget* viewport = area->viewport();
    AfxForwardMouseFrom(viewport, m_hWnd, viewport->cursor().shape());
    HWND hWnd = m_hWnd;
    for (UINT message : {static_cast<UINT>(WM_VSCROLL), static_cast<UINT>(WM_HSCROLL)}) {
      QScrollBar* bar = message == WM_VSCROLL ? area->verticalScrollBar() : area->horizontalScrollBar();
      // The lambda captures the handle and not this, and it looks the view up again on each
      // signal, so a bar that fires after its view is gone finds null and does nothing.
      QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hWnd, message, bar](int action) {
        auto* view = dynamic_cast<CCtrlView*>(CWnd::FromHandle(hWnd));
        int code = AfxScrollCodeFromAction(action);
        // Skips the signal when the view's own DefWindowProc is moving the bar, so a scroll
        // message never produces a second one.
        if (!view || code < 0 || view->m_bScrollFromBar) return;
        // A move without the thumb held is the wheel's: the platform's
        // controls scroll by the wheel without a scroll message (an edit
        // tells its parent with EN_VSCROLL).
        if (action == QAbstractSlider::SliderMove && !bar->isSliderDown()) return;
        view->m_bScrollFromBar = TRUE;
        ::SendMessage(hWnd, message, MAKEWPARAM(code, static_cast<WORD>(bar->sliderPosition())), 0);
        // The handler may destroy the window, so the view is touched again only while the handle
        // is still valid.
        if (IsWindow(hWnd)) view->m_bScrollFromBar = FALSE;
      });
    }
  }
  return 0;
}

// When the widget is a scroll area, a scroll message is applied to its bar and ends there,
// returning 0; other messages, and scroll messages raised by the bar itself, go to CView.
LRESULT CCtrlView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_VSCROLL || message == WM_HSCROLL) && !m_bScrollFromBar) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(m_hWnd))) {
      QScrollBar* bar = message == WM_VSCROLL ? area->verticalScrollBar() : area->horizontalScrollBar();
      UINT nCode = LOWORD(wParam);
      m_bScrollFromBar = TRUE;  // the bar's own signal is not a user's action
      // The thumb codes carry an absolute position in the high word; the other codes move by a
      // step or a page, or to one end.
      if (nCode == SB_THUMBPOSITION || nCode == SB_THUMBTRACK) {
        bar->setValue(HIWORD(wParam));
      } else if (int action = SliderAction(nCode); action != QAbstractSlider::SliderNoAction) {
        bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
      }
      m_bScrollFromBar = FALSE;
      return 0;
    }
  }
  return CView::DefWindowProc(message, wParam, lParam);
}

void CCtrlView::OnPaint() { Default(); }

BOOL AfxClipboardHasText() {
  // Without a widget application there is no clipboard to ask, so the answer is FALSE.
  if (!AfxHaveWidgets()) return FALSE;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

// Reads the file in a single call and shows it as the control's text.
void CCtrlView::ReadText(CArchive& ar) {
  // What the archive has buffered is part of the file, so the file's
  // length bounds what is left.
  DWORD nLength = ar.GetFile()->GetLength();
  std::vector<char> buf;
  try {
    // One byte more than the file's length leaves room for the terminator; an empty file gives a
    // one-byte buffer and empty text.
    buf.assign(static_cast<size_t>(nLength) + 1, '\0');
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();  // reported by the caller like any file error
  }
  UINT nRead = ar.Read(buf.data(), nLength);
  // The read may return fewer bytes than the length, so the terminator is placed after the bytes
  // actually read.
  buf[nRead] = '\0';
  SetWindowText(buf.data());
  // Clears the modified flag after the text is set, so text that was just loaded does not count as
  // an edit.
  SendMessage(EM_SETMODIFY, FALSE);
}

void CCtrlView::OnEditCut() { SendMessage(WM_CUT); }
void CCtrlView::OnEditCopy() { SendMessage(WM_COPY); }
void CCtrlView::OnEditPaste() { SendMessage(WM_PASTE); }
void CCtrlView::OnEditClear() { SendMessage(WM_CLEAR); }
void CCtrlView::OnEditUndo() { SendMessage(EM_UNDO); }
void CCtrlView::OnEditSelectAll() { SendMessage(EM_SETSEL, 0, -1); }

// Equal start and end positions mean only a caret, with nothing selected.
BOOL CCtrlView::HasSelection() {
  DWORD nStart = 0, nEnd = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
  return nStart != nEnd;
}

void CCtrlView::OnUpdateNeedSel(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection()); }

// Cut and clear also need a control that is not read-only.
void CCtrlView::OnUpdateNeedSelWritable(CCmdUI* pCmdUI) {
  pCmdUI->Enable(HasSelection() && !(GetStyle() & ES_READONLY));
}

void CCtrlView::OnUpdateNeedClip(CCmdUI* pCmdUI) {
  pCmdUI->Enable(AfxClipboardHasText() && !(GetStyle() & ES_READONLY));
}

void CCtrlView::OnUpdateNeedText(CCmdUI* pCmdUI) { pCmdUI->Enable(GetWindowTextLength() != 0); }

void CCtrlView::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(SendMessage(EM_CANUNDO) != 0); }

BEGIN_MESSAGE_MAP(CCtrlView, CView)
  ON_WM_CREATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()
