/*
 * Implements one pop-up tip window shared by the whole process, and the bitmap buttons that drive
 * it. Each button's constructor counts itself as a user of a single keyboard hook for the thread.
 * The last button destroyed removes that hook and destroys the tip window. The first button
 * created makes the tip window and its font. A mouse move over a button in the active window
 * captures the mouse, makes that button the tracking one and calls ShowTip. Leaving the buttons, a
 * mouse click, cancel mode or a key press calls CancelTip, which releases the capture and resets
 * the tip.
 */
#include "controls/TooltipsButton.h"

#include <algorithm>
#include <memory>

#include "platform/core/Time.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Window.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolTipCtrl.h"
#include "shell/Globals.h"
#include "shell/ShellStrings.h"
#include "shell/SuiteAppBase.h"

namespace {

// What the tips share: the font and height of the tip, the button that
// follows the mouse, and the keyboard hook with the number of buttons that
// use it.
std::unique_ptr<CFont> g_pTipFont;
int g_nTipHeight = 0;
CTooltipsButton* g_pTracking = nullptr;
HHOOK g_hHook = nullptr;
int g_nHookUsers = 0;

BOOL IsHighContrast() {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp && pApp->IsHighContrast();
}

// A context for measuring text in the tip's font on the screen.
class CTipMeasure {
 public:
  CTipMeasure() {
    m_dc.CreateCompatibleDC(nullptr);
    if (g_pTipFont) m_pOld = m_dc.SelectObject(g_pTipFont.get());
  }
  ~CTipMeasure() {
    if (m_pOld) m_dc.SelectObject(m_pOld);
  }
  CDC& DC() { return m_dc; }

 private:
  CDC m_dc;
  CFont* m_pOld = nullptr;
};

BOOL MakeTipFont() {
  if (g_pTipFont) return TRUE;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  LOGFONT lf{};
  // MulDiv rounds, so at 96 dpi MulDiv(-10, 96, 72) gives -13. Negated, that is 13, and a positive
  // lfHeight asks for a cell height of 13 pixels.
  lf.lfHeight = -MulDiv(-10, dc.GetDeviceCaps(LOGPIXELSY), 72);
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfClipPrecision = 0x12;
  lf.lfPitchAndFamily = FF_SWISS;
  auto pFont = std::make_unique<CFont>();
  if (!pFont->CreateFontIndirect(&lf)) return FALSE;
  CFont* pOld = dc.SelectObject(pFont.get());
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(pOld);
  // The height is set once for every tip. For example, tmHeight 13, no leading and a 1-pixel
  // border give 13 + 0 + 6 = 19 pixels.
  g_nTipHeight = tm.tmHeight + tm.tmExternalLeading + 6 * GetSystemMetrics(SM_CYBORDER);
  g_pTipFont = std::move(pFont);
  return TRUE;
}

}  // namespace

// The tip window.

IMPLEMENT_DYNAMIC(CToolTips, CWnd)

BEGIN_MESSAGE_MAP(CToolTips, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CToolTips::CToolTips() = default;

CToolTips::~CToolTips() = default;

CToolTips& CToolTips::GetTheTip() {
  static CToolTips tip;
  return tip;
}

BOOL CToolTips::Create(CWnd* pParent) {
  // -1 means no delay timer is running.
  m_nDelayState = -1;
  m_bShown = FALSE;
  m_bCreated = FALSE;
  m_bCreated = CreateEx(0, "WendaroToolTips", "", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                        pParent ? pParent->m_hWnd : nullptr, nullptr);
  if (!MakeTipFont()) return FALSE;
  return m_bCreated;
}

BOOL CToolTips::DestroyWindow() {
  m_bCreated = FALSE;
  m_nDelayState = -1;
  m_bShown = FALSE;
  m_hWndNotify = nullptr;
  return CWnd::DestroyWindow();
}

void CToolTips::ShowTip(const char* pszText, CWnd* pNotifyWnd, LPARAM lNotifyValue) {
  if (!m_hWnd) return;
  // The tip is hidden before the new text arrives, because OnSetText resizes the window.
  ShowWindow(SW_HIDE);
  UpdateWindow();
  SetWindowText(pszText);
  m_hWndNotify = pNotifyWnd ? pNotifyWnd->m_hWnd : nullptr;
  m_lNotifyValue = lNotifyValue;
  // Once a tip has been shown since the last ResetTip, the next one skips the delay.
  if (m_bShown) {
    ShowNow();
    return;
  }
  // A delay already under way keeps its start time. The new text and notify target replace the old
  // ones and are shown when that delay ends.
  if (m_nDelayState == 1) return;
  m_dwDelayStart = GetTickCount();
  // If no timer can be made, the tip is shown at once so that it still appears.
  if (SetTimer(kDelayTimer, kTipDelay))
    m_nDelayState = 1;
  else
    ShowNow();
}

void CToolTips::HideTip() {
  if (!m_hWnd) return;
  ShowWindow(SW_HIDE);
  if (m_nDelayState == 1) {
    KillTimer(kDelayTimer);
    m_nDelayState = -1;
  }
  // Notify(FALSE) is sent even when the tip never became visible.
  Notify(FALSE);
}

void CToolTips::ResetTip() {
  HideTip();
  m_bShown = FALSE;
}

void CToolTips::ShowNow() {
  PlaceAtCursor();
  ShowWindow(SW_SHOWNA);
  m_bShown = TRUE;
  Notify(TRUE);
}

void CToolTips::Notify(BOOL bShown) {
  // The notify window is kept only by its handle and may be gone, so IsWindow is checked first.
  if (m_hWndNotify && ::IsWindow(m_hWndNotify))
    ::SendMessage(m_hWndNotify, WM_TIP_STATE, bShown, m_lNotifyValue);
}

void CToolTips::PlaceAtCursor() {
  POINT cursor{};
  GetCursorPos(&cursor);
  CRect rc;
  GetClientRect(&rc);
  int cxScreen = 0, cyScreen = 0;
  if (HDC hdc = CreateScreenIC()) {
    cxScreen = ::GetDeviceCaps(hdc, HORZRES);
    cyScreen = ::GetDeviceCaps(hdc, VERTRES);
    DeleteDC(hdc);
  }
  // Beside the cursor, kept inside the screen's right edge; above the
  // cursor when there is no room below it.
  int x = std::min<int>(cursor.x + 10, cxScreen - rc.Width());
  // With a screen 768 high and a tip 19 high, the limit is 733. At cursor.y 740 the tip goes to
  // 721, above the cursor. At cursor.y 300 it goes to 316.
  int y = cursor.y > cyScreen - rc.Height() - 16 ? cursor.y - rc.Height() : cursor.y + 16;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CToolTips::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kDelayTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  if (m_nDelayState != 1) {
    KillTimer(nIDEvent);
    return;
  }
  // The timer only wakes the tip; the tick count says whether the delay is
  // over, so an early wake-up waits for the rest.
  DWORD dwElapsed = GetTickCount() - m_dwDelayStart;
  if (dwElapsed < kTipDelay) {
    // An early wake-up re-arms the same timer for the rest of the delay. For example, after 900 ms
    // it waits a further 200 ms.
    SetTimer(kDelayTimer, kTipDelay - dwElapsed);
    return;
  }
  KillTimer(nIDEvent);
  m_nDelayState = -1;
  ShowNow();
}

LRESULT CToolTips::OnSetText(WPARAM, LPARAM lParam) {
  const char* pszText = lParam ? reinterpret_cast<const char*>(lParam) : "";
  int cxText = 0;
  {
    // The measuring context is scoped, so its font is put back before the window is resized.
    CTipMeasure measure;
    cxText = measure.DC().GetTextExtent(pszText).cx;
  }
  // The width is the text width plus six border widths. The height is the one fixed by
  // MakeTipFont.
  SetWindowPos(nullptr, 0, 0, cxText + 6 * GetSystemMetrics(SM_CXBORDER), g_nTipHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
  // Default stores the text, which OnPaint reads back with GetWindowText.
  return Default();
}

BOOL CToolTips::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, GetSysColor(COLOR_INFOBK));
  // In high contrast, a rectangle in the window colour, outlined with the current pen, is drawn
  // over the info colour.
  if (IsHighContrast()) {
    CBrush brush(GetSysColor(COLOR_WINDOW));
    CBrush* pOld = pDC->SelectObject(&brush);
    pDC->Rectangle(-1, 0, rc.right + 1, rc.bottom);
    pDC->SelectObject(pOld);
  }
  return TRUE;
}

void CToolTips::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // The window's thin border.
  CBrush frame(GetSysColor(COLOR_WINDOWFRAME));
  dc.FrameRect(&rc, &frame);
  CFont* pOld = g_pTipFont ? dc.SelectObject(g_pTipFont.get()) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SetTextAlign(TA_CENTER);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(IsHighContrast() ? COLOR_WINDOWTEXT : COLOR_INFOTEXT));
  CString text;
  GetWindowText(text);
  // TA_CENTER makes x the middle of the text. For example, a tip 19 high with tmHeight 13 starts
  // the text at y = 3.
  dc.TextOut(rc.Width() / 2, (rc.Height() - tm.tmHeight) / 2, text);
  if (pOld) dc.SelectObject(pOld);
}

// The button.

IMPLEMENT_DYNAMIC(CTooltipsButton, CButton)

BEGIN_MESSAGE_MAP(CTooltipsButton, CButton)
ON_WM_CREATE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CTooltipsButton::CTooltipsButton(const char* pszText, CWnd* pNotifyWnd, LPARAM lNotifyValue)
    : m_strText(pszText ? pszText : ""), m_pNotifyWnd(pNotifyWnd), m_lNotifyValue(lNotifyValue) {
  // The count rises even when no hook gets installed. GetHookUsers then reports 0.
  ++g_nHookUsers;
  if (!g_hHook)
    g_hHook = SetWindowsHookEx(WH_KEYBOARD, &CTooltipsButton::KeyboardProc, nullptr, GetCurrentThreadId());
}

CTooltipsButton::~CTooltipsButton() {
  // Cancelling first releases the capture and clears g_pTracking, so that it never points at a
  // destroyed button.
  if (g_pTracking == this) CancelTip();
  if (m_hWnd) DestroyWindow();
  // The hook and the tip window stay while any button needs them.
  if (--g_nHookUsers == 0) {
    if (g_hHook) UnhookWindowsHookEx(g_hHook);
    g_hHook = nullptr;
    CToolTips& tip = CToolTips::GetTheTip();
    if (tip.m_hWnd) tip.DestroyWindow();
  }
}

CTooltipsButton* CTooltipsButton::GetTrackingButton() { return g_pTracking; }

int CTooltipsButton::GetHookUsers() { return g_hHook ? g_nHookUsers : 0; }

LRESULT CTooltipsButton::KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam) {
  // Every key event with nCode >= 0 cancels the tip. All events still go on to the next hook.
  if (nCode >= 0 && g_pTracking) g_pTracking->CancelTip();
  return CallNextHookEx(g_hHook, nCode, wParam, lParam);
}

void CTooltipsButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  CBitmap& face = (lpDrawItemStruct->itemState & ODS_SELECTED) ? m_bmpPressed : m_bmpReleased;
  // Without a bitmap for the chosen face, nothing is drawn.
  if (!pDC || !face.m_hObject) return;
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = memDC.SelectObject(&face);
  CRect rc;
  GetClientRect(&rc);
  pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}

int CTooltipsButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CButton::OnCreate(lpCreateStruct) == -1) return -1;
  CToolTips& tip = CToolTips::GetTheTip();
  // Only the first button that finds no tip window makes one. Its parent owns the window.
  if (!tip.IsCreated()) {
    // The button works without tips.
    if (tip.Create(GetParent()))
      tip.SetOwner(this);
    else
      AfxMessageBox(IDS_TOOLTIPS_FAILED, MB_OK);
  }
  return 0;
}

void CTooltipsButton::OnMouseMove(UINT nFlags, CPoint point) {
  CToolTips& tip = CToolTips::GetTheTip();
  CWnd* pActive = CWnd::GetActiveWindow();
  // Tips stop when they are disabled or when the button is not inside the active window.
  if (!g_ToolTipsEnabled || !pActive || !pActive->IsChild(this)) {
    CancelTip();
  } else if (g_pTracking == this) {
    // Because of the capture, the tracking button also receives moves over other windows.
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    CWnd* pUnder = CWnd::WindowFromPoint(ptScreen);
    if (pUnder != this && pUnder != &tip) {
      BOOL bOverButtons = FALSE;
      // Parents are walked, so a window inside a button also counts as over the buttons.
      for (CWnd* p = pUnder; p && !bOverButtons; p = p->GetParent())
        bOverButtons = p->IsKindOf(RUNTIME_CLASS(CTooltipsButton));
      if (bOverButtons) {
        // Handed over: the button under the mouse shows its tip at once.
        g_pTracking = nullptr;
        if (CWnd::GetCapture() == this) ReleaseCapture();
        tip.HideTip();
      } else {
        CancelTip();
      }
    }
  } else if (CWnd::GetCapture() != this) {
    if (g_pTracking) {
      // Another button still follows the mouse: it hands over to this one.
      g_pTracking = nullptr;
      tip.HideTip();
    }
    // The capture keeps moves arriving after the mouse leaves, so leaving can be noticed.
    SetCapture();
    tip.SetOwner(GetOwner());
    g_pTracking = this;
    tip.ShowTip(m_strText, m_pNotifyWnd, m_lNotifyValue);
  }
  CButton::OnMouseMove(nFlags, point);
}

void CTooltipsButton::CancelTip() {
  // The capture is released only when this button is tracking and still holds it.
  if (g_pTracking == this && CWnd::GetCapture() == this) ReleaseCapture();
  if (g_pTracking == this) g_pTracking = nullptr;
  // The tip is reset even when another button is tracking.
  CToolTips::GetTheTip().ResetTip();
}

void CTooltipsButton::OnLButtonDown(UINT nFlags, CPoint point) {
  // A click on the tracking button ends its tip before the button handles the click.
  if (g_pTracking == this) CancelTip();
  CButton::OnLButtonDown(nFlags, point);
}

void CTooltipsButton::OnMButtonDown(UINT nFlags, CPoint point) {
  if (g_pTracking == this) CancelTip();
  CButton::OnMButtonDown(nFlags, point);
}

void CTooltipsButton::OnRButtonDown(UINT nFlags, CPoint point) {
  if (g_pTracking == this) CancelTip();
  CButton::OnRButtonDown(nFlags, point);
}

void CTooltipsButton::OnCancelMode() {
  // Losing the mouse mode, for example to a dialog, ends the tip as well.
  if (g_pTracking == this) CancelTip();
  CButton::OnCancelMode();
}
