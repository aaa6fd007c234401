#pragma once
// CTooltipsButton: an owner-drawn bitmap push button that shows a small
// pop-up tip with its own text while the mouse rests on it (the launch
// bar's buttons). All buttons share one tip window, CToolTips, and one
// keyboard hook that hides the tip at any key. Tips show only while
// g_ToolTipsEnabled is nonzero and the button belongs to the active window.
//
// The first tip waits kTipDelay milliseconds after the mouse arrives; once a
// tip has been shown, moving straight to another button shows that button's
// tip at once. Leaving the buttons, pressing a mouse button or any key hides
// the tip, and the next one waits again. The wait runs on a timer and the
// tick count (platform/core/Time.h), so tests can drive it with a fake
// clock.

#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Button.h"

// Sent to a tip's notify window when it is shown (wParam 1) or hidden
// (wParam 0); lParam is the notify value the button was made with.
#define WM_TIP_STATE 0x0464

// The pop-up tip: a bordered window in the desktop's tip colours that
// centres its text. There is one per process (GetTheTip); the first button
// to be created makes its window, and the last one to go destroys it.
class CToolTips : public CWnd {
  DECLARE_DYNAMIC(CToolTips)

 public:
  // The timer of the delay before the first tip, and the delay itself.
  static constexpr UINT_PTR kDelayTimer = 2010;
  static constexpr DWORD kTipDelay = 1100;

  CToolTips();
  ~CToolTips() override;

  // The process's one tip.
  static CToolTips& GetTheTip();

  // Makes the hidden tip window, owned by pParent's frame. FALSE when the
  // window or its font cannot be made.
  BOOL Create(CWnd* pParent);
  BOOL DestroyWindow() override;
  BOOL IsCreated() const { return m_bCreated; }

  // Shows pszText beside the mouse: after the delay, or at once when a tip
  // has been shown since the last ResetTip. pNotifyWnd (may be null) hears
  // WM_TIP_STATE with lNotifyValue.
  void ShowTip(const char* pszText, CWnd* pNotifyWnd, LPARAM lNotifyValue);
  // Hides the tip and stops a running delay; the next tip shows at once.
  void HideTip();
  // Hides the tip; the next tip waits for the delay again.
  void ResetTip();

  // TRUE while a tip has been shown since the last ResetTip.
  BOOL WasShown() const { return m_bShown; }
  // TRUE while the delay before the first tip runs.
  BOOL IsDelayRunning() const { return m_nDelayState == 1; }

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Moves the tip beside the cursor, inside the screen, above the others.
  void PlaceAtCursor();
  void ShowNow();
  void Hide();
  void Notify(BOOL bShown);

  BOOL m_bCreated = FALSE;
  BOOL m_bShown = FALSE;
  int m_nDelayState = -1;       // -1 no delay running, 1 delay timer running
  HWND m_hWndNotify = nullptr;  // the notify window, kept by handle
  LPARAM m_lNotifyValue = 0;
  DWORD m_dwDelayStart = 0;  // tick count when the delay began
};

class CTooltipsButton : public CButton {
  DECLARE_DYNAMIC(CTooltipsButton)

 public:
  // pNotifyWnd (may be null) hears WM_TIP_STATE with lNotifyValue. Each
  // button counts as a user of the shared keyboard hook and tip window.
  CTooltipsButton(const char* pszText, CWnd* pNotifyWnd, LPARAM lNotifyValue);
  ~CTooltipsButton() override;

  const CString& GetTipText() const { return m_strText; }
  LPARAM GetNotifyValue() const { return m_lNotifyValue; }
  // The button that follows the mouse for its tip, or null.
  static CTooltipsButton* GetTrackingButton();
  // How many buttons share the keyboard hook (0: none is installed).
  static int GetHookUsers();

  // Copies the pressed face while the button is down, else the released
  // face, to the whole button.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // The two faces, filled by the owner.
  CBitmap m_bmpReleased;
  CBitmap m_bmpPressed;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnCancelMode();

  DECLARE_MESSAGE_MAP()

 private:
  // Stops following the mouse and hides the tip; the next tip waits again.
  void CancelTip();
  static LRESULT KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam);

  CString m_strText;
  CWnd* m_pNotifyWnd;
  LPARAM m_lNotifyValue;
};
