/*
 * Provides the up-down control as a Qt widget with two auto-repeating arrow buttons. SpinProc
 * answers the UDM_ messages by storing the range, base and buddy in the widget. A click runs Step,
 * which offers the change to the parent as UDN_DELTAPOS, clamps or wraps the result, writes it
 * into the buddy's text and reports it as WM_HSCROLL or WM_VSCROLL. With UDS_SETBUDDYINT, the
 * buddy's text is read back as the position before each step or query, so typing in the buddy
 * moves the control.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include <QBoxLayout>
#include <QToolButton>

#include <cstdlib>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/ScrollBar.h"

namespace {

class CSpinWidget : public QWidget {
 public:
  CSpinWidget(QWidget* parent, HWND hWnd, DWORD style) : QWidget(parent), m_hWnd(hWnd), m_style(style) {
    bool horz = (style & UDS_HORZ) != 0;
    // Right-to-left puts the first button, the up arrow, at the right end of a horizontal control.
    auto* box = new QBoxLayout(horz ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
    m_down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
      b->setAutoRepeat(true);
      b->setFocusPolicy(Qt::NoFocus);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      box->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
  }

  // The up arrow moves toward the upper end of the range.
  void Step(int dir) {
    // With the default range of 100..0, upper lies below lower, so the up arrow steps by -1,
    // toward 0.
    int delta = m_nUpper >= m_nLower ? dir : -dir;
    NMUPDOWN nm{};
    nm.iPos = Pos(nullptr);
    nm.iDelta = delta;
    // A nonzero answer to UDN_DELTAPOS cancels the step. Otherwise iPos and iDelta are used as the
    // parent left them, and the control may have been destroyed by the notification.
    if (AfxNotifyParentNM(m_hWnd, &nm.hdr, UDN_DELTAPOS)) return;
    if (!IsWindow(m_hWnd)) return;
    int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
    int next = nm.iPos + nm.iDelta;
    // In range 0..10 at position 10, up gives 11, which becomes 0 with UDS_WRAP and otherwise
    // stays at 10.
    if (next < lo) next = (m_style & UDS_WRAP) ? hi : lo;
    if (next > hi) next = (m_style & UDS_WRAP) ? lo : hi;
    SetPos(next);
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    // Both messages carry the new position cut to 16 bits.
    UINT msg = (m_style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessage(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_nPos)), reinterpret_cast<LPARAM>(m_hWnd));
    ::SendMessage(parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(m_nPos)), reinterpret_cast<LPARAM>(m_hWnd));
  }
  void SetPos(int pos) {
    int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
    // The bounds are ordered first because the range may be inverted; hex text has four digits, so
    // 255 shows as 0x00FF.
    m_nPos = std::clamp(pos, lo, hi);
    if ((m_style & UDS_SETBUDDYINT) && IsWindow(m_hBuddy)) {
      CString text;
      if (m_nBase == 16)
        text.Format("0x%04X", static_cast<unsigned>(m_nPos));
      else
        text.Format("%d", m_nPos);
      ::SetWindowText(m_hBuddy, text);
    }
  }
  // With a buddy that shows the number, the buddy's text counts.
  int Pos(bool* pError) {
    if ((m_style & UDS_SETBUDDYINT) && IsWindow(m_hBuddy)) {
      char buf[64] = {0};
      ::GetWindowText(m_hBuddy, buf, sizeof buf);
      char* end = nullptr;
      // Base 16 also accepts a 0x prefix. The text must be nonempty and fully consumed, and a
      // parsed value outside the range is not an error but leaves m_nPos as it was.
      long v = std::strtol(buf, &end, m_nBase == 16 ? 16 : 10);
      bool ok = end != buf && *end == '\0';
      int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
      if (ok && v >= lo && v <= hi) m_nPos = static_cast<int>(v);
      if (pError) *pError = !ok;
    } else if (pError) {
      *pError = false;
    }
    return m_nPos;
  }
  void AttachBuddy(HWND hBuddy) {
    m_hBuddy = hBuddy;
    CWnd* pBuddy = CWnd::FromHandle(hBuddy);
    CWnd* pSelf = CWnd::FromHandle(m_hWnd);
    // Without an alignment style, the buddy is only recorded.
    if (!pBuddy || !pSelf || !(m_style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    // Sits at the buddy's edge; the buddy gives up the room.
    CRect rb;
    pBuddy->GetWindowRect(&rb);
    // The rectangle is converted to the parent's client coordinates, in which SetWindowPos places
    // child windows.
    if (CWnd* parent = pBuddy->GetParent()) parent->ScreenToClient(&rb);
    // The width is at most 16, so a 100-pixel buddy aligned right shrinks to 84 and the control
    // takes the last 16.
    int w = width() > 0 ? std::min(width(), 16) : 16;
    if (m_style & UDS_ALIGNRIGHT) {
      pBuddy->SetWindowPos(nullptr, rb.left, rb.top, rb.Width() - w, rb.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      pSelf->SetWindowPos(nullptr, rb.right - w, rb.top, w, rb.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      pBuddy->SetWindowPos(nullptr, rb.left + w, rb.top, rb.Width() - w, rb.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      pSelf->SetWindowPos(nullptr, rb.left, rb.top, w, rb.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  HWND m_hWnd;
  DWORD m_style;
  HWND m_hBuddy = nullptr;
  // The platform's default range runs from 100 down to 0.
  int m_nLower = 100;
  int m_nUpper = 0;
  int m_nPos = 0;
  int m_nBase = 10;
  QToolButton* m_up;
  QToolButton* m_down;
};

LRESULT SpinProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CSpinWidget>(pWnd->m_hWnd);
  if (!w) return 0;
  *pHandled = TRUE;
  switch (message) {
    case UDM_SETRANGE:
      // Lower comes from the high word and upper from the low word, both read as signed 16-bit;
      // the position is then re-clamped to the new range.
      w->m_nLower = static_cast<SHORT>(HIWORD(lParam));
      w->m_nUpper = static_cast<SHORT>(LOWORD(lParam));
      w->SetPos(w->m_nPos);
      return 0;
    case UDM_SETRANGE32:
      w->m_nLower = static_cast<int>(wParam);
      w->m_nUpper = static_cast<int>(lParam);
      w->SetPos(w->m_nPos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(w->m_nUpper), static_cast<WORD>(w->m_nLower));
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = w->m_nLower;
      if (lParam) *reinterpret_cast<int*>(lParam) = w->m_nUpper;
      return 0;
    case UDM_SETPOS: {
      // Read first, so buddy text typed since the last query is returned as the old position.
      int old = w->Pos(nullptr);
      w->SetPos(static_cast<SHORT>(LOWORD(lParam)));
      return old;
    }
    case UDM_GETPOS: {
      bool error = false;
      int pos = w->Pos(&error);
      // The high word is 1 when the buddy's text does not parse.
      return MAKELONG(static_cast<WORD>(pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
      HWND old = w->m_hBuddy;
      w->AttachBuddy(reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(w->m_hBuddy);
    case UDM_SETBASE: {
      // Bases other than 10 and 16 are refused with 0, and the base stays unchanged.
      if (wParam != 10 && wParam != 16) return 0;
      int old = w->m_nBase;
      w->m_nBase = static_cast<int>(wParam);
      return old;
    }
    case UDM_GETBASE:
      return w->m_nBase;
    case UDM_SETACCEL:
    case UDM_GETACCEL:
      return TRUE;
    default:
      *pHandled = FALSE;
      return 0;
  }
}

void SpinFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  DWORD style = static_cast<DWORD>(cs.style);
  auto* w = new CSpinWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, style);
  AfxSetWindowWidgets(pWnd, w, w);
  if (style & UDS_AUTOBUDDY) {
    // The auto buddy is the window just before this one among its siblings; alignment to it waits
    // for AfxAlignSpinToBuddy.
    if (CWnd* prev = pWnd->GetWindow(GW_HWNDPREV)) w->m_hBuddy = prev->m_hWnd;
  }
}

}  // namespace

void AfxRegisterSpinClass() { AfxRegisterWindowClass(UPDOWN_CLASS, SpinFactory, SpinProc); }

// Aligning to the buddy needs the final rectangles, known after creation.
void AfxAlignSpinToBuddy(HWND hSpin) {
  if (auto* w = AfxControlWidget<CSpinWidget>(hSpin)) w->AttachBuddy(w->m_hBuddy);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  AfxRegisterControlClasses();
  if (!CWnd::Create(UPDOWN_CLASS, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  AfxAlignSpinToBuddy(m_hWnd);
  return TRUE;
}

// The bounds are cut to 16 bits and read back signed, so 40000 is stored as -25536.
void CSpinButtonCtrl::SetRange(int nLower, int nUpper) {
  ::SendMessage(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
}

// Uses the 32-bit query, so the stored range comes back whole.
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(
      ::SendMessage(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr), 0)));
}
