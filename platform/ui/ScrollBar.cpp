/*
 * Wraps a QScrollBar as the platform scroll bar control. ScrollBarProc stores the range, page and
 * position in the widget and maps them onto Qt's range through Apply. User actions only report
 * WM_HSCROLL or WM_VSCROLL to the parent through Notify, and the thumb stays where the parent last
 * put it.
 */
#include "platform/ui/ScrollBar.h"

#include <QScrollBar>

#include "platform/ui/DialogPrivate.h"

namespace {

class CScrollBarWidget : public QScrollBar {
 public:
  CScrollBarWidget(QWidget* parent, HWND hWnd, DWORD style)
      : QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent), m_hWnd(hWnd) {
    setRange(0, 0);
    setPageStep(0);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
      Notify(SB_THUMBPOSITION, m_nTrack);
      Notify(SB_ENDSCROLL, 0);
    });
  }

  // The position belongs to the parent: a user's action only reports.
  void OnAction(int action) {
    int code = AfxScrollCodeFromAction(action);
    if (code < 0) return;
    if (code == SB_THUMBTRACK) {
      // The drag position is reported, then the thumb is put back at m_nPos; m_nTrack keeps where
      // the user dragged it, for the release message and for SIF_TRACKPOS.
      m_nTrack = sliderPosition();
      Notify(SB_THUMBTRACK, m_nTrack);
      setSliderPosition(m_nPos);
      return;
    }
    // Qt has already moved the slider for arrow and page actions, so it is restored before the
    // code is reported.
    setSliderPosition(m_nPos);
    Notify(code, 0);
    Notify(SB_ENDSCROLL, 0);
  }
  // The position is cut to 16 bits; nothing is sent when the control has no parent.
  void Notify(int code, int pos) {
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    UINT msg = orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
    ::SendMessage(parent, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(m_hWnd));
  }
  void SetPos(int pos) {
    // The upper bound is lifted to the minimum when Qt's maximum lies below it, since std::clamp
    // needs low ≤ high.
    m_nPos = std::clamp(pos, minimum(), std::max(minimum(), maximum()));
    setValue(m_nPos);
  }

  HWND m_hWnd;
  int m_nPos = 0;
  int m_nTrack = 0;
  int m_nMax = 0;   // the platform's maximum (Qt's less the page)
  UINT m_nPage = 0;
};

void Apply(CScrollBarWidget* w) {
  // Qt's maximum excludes the page, the platform's includes it: range 0..99 with page 10 gives a
  // Qt maximum of 90. Without a page, the step is a tenth of the range and at least 1 (0..99 gives
  // 9).
  int qtMax = w->m_nPage ? std::max(w->minimum(), w->m_nMax - static_cast<int>(w->m_nPage) + 1) : w->m_nMax;
  w->setMaximum(qtMax);
  w->setPageStep(w->m_nPage ? static_cast<int>(w->m_nPage) : std::max(1, (w->m_nMax - w->minimum()) / 10));
  w->SetPos(w->m_nPos);
}

LRESULT ScrollBarProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CScrollBarWidget>(pWnd->m_hWnd);
  if (!w) return 0;
  *pHandled = TRUE;
  switch (message) {
    case SBM_GETPOS:
      return w->m_nPos;
    case SBM_SETPOS: {
      int old = w->m_nPos;
      w->SetPos(static_cast<int>(wParam));
      return old;
    }
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      w->setMinimum(static_cast<int>(wParam));
      w->m_nMax = static_cast<int>(lParam);
      Apply(w);
      return TRUE;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = w->minimum();
      if (lParam) *reinterpret_cast<int*>(lParam) = w->m_nMax;
      return 0;
    case SBM_ENABLE_ARROWS:
      w->setEnabled(wParam != ESB_DISABLE_BOTH);
      return TRUE;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return 0;
      if (si->fMask & SIF_RANGE) {
        w->setMinimum(si->nMin);
        w->m_nMax = si->nMax;
      }
      if (si->fMask & SIF_PAGE) w->m_nPage = si->nPage;
      // Only the fields named in fMask change; the returned position is the one after clamping.
      if (si->fMask & SIF_POS) w->m_nPos = si->nPos;
      Apply(w);
      return w->m_nPos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = w->minimum();
        si->nMax = w->m_nMax;
      }
      if (si->fMask & SIF_PAGE) si->nPage = w->m_nPage;
      if (si->fMask & SIF_POS) si->nPos = w->m_nPos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = w->isSliderDown() ? w->m_nTrack : w->m_nPos;
      return TRUE;
    }
    default:
      *pHandled = FALSE;
      return 0;
  }
}

void ScrollBarFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  auto* w = new CScrollBarWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style));
  AfxSetWindowWidgets(pWnd, w, w);
}

}  // namespace

void AfxRegisterScrollBarClass() { AfxRegisterWindowClass(WC_SCROLLBAR, ScrollBarFactory, ScrollBarProc); }

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  AfxRegisterControlClasses();
  return CWnd::Create(WC_SCROLLBAR, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CScrollBar::GetScrollLimit() {
  // nMax less the page plus one, the same limit Apply gives Qt: 0..99 with page 10 gives 90, and
  // with no page it gives 99.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
  return si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0);
}
