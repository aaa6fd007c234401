/*
 * Implements the progress bar window class on top of a Qt progress bar. The factory makes the
 * widget when a window of the class is created, and ProgressProc answers the PBM_* messages that
 * CProgressCtrl sends. The widget keeps its own position and step, and every change of position
 * goes through SetPos, which clamps it to the range.
 */
#include "platform/ui/ProgressCtrl.h"

#include <QProgressBar>

#include "platform/ui/DialogPrivate.h"

namespace {

class CProgressWidget : public QProgressBar {
 public:
  CProgressWidget(QWidget* parent, DWORD style) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    if (style & PBS_VERTICAL) setOrientation(Qt::Vertical);
  }
  int m_nStep = 10;
  int m_nPos = 0;

  // Returns the old position. The upper bound passed to std::clamp is at least the lower one, so
  // the pair is always ordered.
  int SetPos(int pos) {
    int old = m_nPos;
    m_nPos = std::clamp(pos, minimum(), std::max(minimum(), maximum()));
    setValue(m_nPos);
    return old;
  }
};

LRESULT ProgressProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CProgressWidget>(pWnd->m_hWnd);
  // Without a widget, *pHandled is left as the caller set it.
  if (!w) return 0;
  *pHandled = TRUE;
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // The old range is returned packed as two 16-bit halves. A low bound above the high one
      // gives the empty range lo..lo, and the position is clamped again: position 80 after
      // SetRange32(0, 50) becomes 50.
      LRESULT old = MAKELONG(w->minimum(), w->maximum());
      int lo = message == PBM_SETRANGE ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(wParam);
      int hi = message == PBM_SETRANGE ? static_cast<SHORT>(HIWORD(lParam)) : static_cast<int>(lParam);
      w->setRange(lo, std::max(lo, hi));
      w->SetPos(w->m_nPos);
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{w->minimum(), w->maximum()};
      // A non-zero wParam asks for the low bound and zero for the high one; the struct, when
      // given, gets both.
      return wParam ? w->minimum() : w->maximum();
    }
    case PBM_SETPOS:
      return w->SetPos(static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return w->SetPos(w->m_nPos + static_cast<int>(wParam));
    case PBM_GETPOS:
      return w->m_nPos;
    case PBM_SETSTEP: {
      int old = w->m_nStep;
      w->m_nStep = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int next = w->m_nPos + w->m_nStep;
      // Past the end, the bar starts over.
      if (next > w->maximum()) next = w->minimum() + (next - w->maximum());
      // Going below the start wraps from the top. With range 0..100, position 3 and step -10 give
      // 93; going forward, position 95 and step 10 give 5. A step longer than the range is still
      // out of range after one wrap, and SetPos clamps it.
      if (next < w->minimum()) next = w->maximum() - (w->minimum() - next);
      return w->SetPos(next);
    }
    default:
      *pHandled = FALSE;
      return 0;
  }
}

void ProgressFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  auto* w = new CProgressWidget(AfxControlParentWidget(cs), static_cast<DWORD>(cs.style));
  AfxSetWindowWidgets(pWnd, w, w);
}

}  // namespace

void AfxRegisterProgressClass() { AfxRegisterWindowClass(PROGRESS_CLASS, ProgressFactory, ProgressProc); }

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  AfxRegisterControlClasses();
  return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  PBRANGE r{0, 0};
  ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  nLower = r.iLow;
  nUpper = r.iHigh;
}
