#pragma once
// A property sheet: tabs over pages (CPropertyPage), with OK, Cancel, Apply
// (unless PSH_NOAPPLYNOW) and Help (with PSH_HASHELP) below them.
//
// Pages are made the first time they are shown. Changing tabs asks the page
// being left (OnKillActive) and stays when it refuses. OK asks the active
// page, then applies every page made so far, in order, and closes with
// IDOK; pages never shown are not touched. Apply does the same without
// closing and disables itself. Cancel resets the pages made so far and
// closes with IDCANCEL. A derived sheet may handle ID_APPLY_NOW (or IDOK,
// IDCANCEL) in its message map instead.
//
// The sheet answers the platform's PSM_ messages; a user's click on a tab
// is PSM_SETCURSEL.

#include <memory>
#include <vector>

#include "platform/ui/PropertyPage.h"


struct PROPSHEETHEADER {
  DWORD dwSize = sizeof(PROPSHEETHEADER);
  DWORD dwFlags = 0;
  HWND hwndParent = nullptr;
  LPCTSTR pszCaption = nullptr;
  UINT nPages = 0;
  UINT nStartPage = 0;
};

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLE (WM_USER + 111)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define ID_APPLY_NOW 0x3021

class CPropertySheet : public CWnd {
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  PROPSHEETHEADER m_psh;

  // Pages are borrowed: the caller owns them (usually as members).
  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Shows page nPage; FALSE when the active page refused to be left.
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
  CString GetTitle() const { return m_strCaption; }

  // Modal run: IDOK or IDCANCEL (-1 when the sheet could not be made).
  virtual INT_PTR DoModal();
  // Modeless creation.
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
  void EndDialog(int nEndID);
  BOOL PressButton(int nButton);
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CWnd* m_pParentWnd = nullptr;

 protected:
  // The default handling of the buttons.
  afx_msg void OnOK();
  afx_msg void OnCancel();
  afx_msg void OnApplyNow();
  afx_msg void OnHelp();
  afx_msg void OnClose();
  afx_msg LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUnchanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCancelToClose(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQuerySiblings(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnApplyMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPressButton(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetTitle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetCurrentPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetDefID(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateSheet(CWnd* pParentWnd, BOOL bModal);
  BOOL ActivatePage(int nPage);
  // Kills the active page and applies the pages made so far.
  BOOL ApplyPages();
  void UpdateApply();
  void LayoutPages();

  struct Parts;
  std::vector<CPropertyPage*> m_pages;
  std::vector<std::unique_ptr<CWnd>> m_buttons;
  std::unique_ptr<Parts> m_pParts;
  CString m_strCaption;
  int m_nActive = -1;
  int m_nResult = -1;
  BOOL m_bModal = FALSE;
  BOOL m_bEnded = FALSE;
  BOOL m_bSwitching = FALSE;
  CRect m_rcPage;
};
