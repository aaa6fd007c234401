#pragma once
// CDialog: a window built from a dialog template (platform/ui/DialogTemplate.h)
// whose controls are its children, with the platform's dialog manager:
// WM_INITDIALOG, Tab and arrow-key navigation, Enter for the default button,
// Esc and the close box for IDCANCEL, and data exchange (DDX.h).
//
// Modal: DoModal creates the dialog, runs OnInitDialog, shows it (unless it
// ended already), disables its owner and runs a nested loop until
// EndDialog; a quit request ends the loop with IDCANCEL and stays pending.
// Modeless: Create; the dialog shows itself after OnInitDialog only when
// its template has WS_VISIBLE. A modeless dialog that owns itself deletes
// itself in PostNcDestroy.
//
// Control ids of the standard buttons are IDOK, IDCANCEL, ... (MessageBox.h).

#include <memory>
#include <vector>

#include "platform/ui/DialogStyles.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

class CDataExchange;
class CFont;

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// The framework's help button id.
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless creation. FALSE when the template is missing or the window
  // could not be made.
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // Modal run; the result given to EndDialog, or -1 when the dialog could
  // not be created.
  virtual INT_PTR DoModal();
  // Ends a modal dialog with nResult (the loop returns once the current
  // handler is done); hides a modeless one.
  void EndDialog(int nResult);
  BOOL IsModal() const { return m_bModal; }

  // Overridables.
  // Default: UpdateData(FALSE); TRUE gives the focus to the first control.
  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* pFont);
  // Default: UpdateData(TRUE), then EndDialog(IDOK).
  virtual void OnOK();
  // Default: EndDialog(IDCANCEL).
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  // Exchanges data with the controls; FALSE when validation failed (the
  // message was shown and the focus is on the control at fault).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // The default push button.
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  // Moves the focus as the dialog manager does (an edit's text is
  // selected).
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  // The next (or previous) control with WS_TABSTOP, wrapping; or within
  // pWndCtl's WS_GROUP run.
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  // Handles the dialog keys of a message for a control of this dialog;
  // TRUE when it took the message.
  BOOL IsDialogMessage(LPMSG lpMsg);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void MapDialogRect(LPRECT lpRect) const;
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

  LPCTSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  // Builds the window and its controls from the loaded template, sends
  // WM_INITDIALOG and shows it when bShow. Returns FALSE on failure.
  BOOL CreateFromTemplate(CWnd* pParentWnd, BOOL bModal);
  // Style changes a derived class applies to its template (property pages).
  virtual void PreCreateDialog(CDlgTemplate& tmpl);
  // Called by the layer to tell the first control that takes the focus.
  CWnd* FirstTabItem() const;

  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetDefID(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetDefID(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()

  CString m_strTemplateName;
  UINT m_nDefID = IDOK;
  int m_nModalResult = -1;
  BOOL m_bModal = FALSE;
  BOOL m_bEnded = FALSE;
  // The window objects the layer made for the template's controls.
  std::vector<std::unique_ptr<CWnd>> m_items;
};

// The platform's dialog functions, on handles.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);

// Test aid: saves a picture of a window with its children (PNG); FALSE
// when the window has no widget or the file cannot be written.
BOOL AfxSaveWindowImage(HWND hWnd, LPCTSTR lpszPath);
