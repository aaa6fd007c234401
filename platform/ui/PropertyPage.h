#pragma once
// A page of a property sheet: a child dialog from its own template, made
// the first time the sheet shows it. Its template's title is its tab text
// unless a caption string is given.
//
// The sheet calls: OnSetActive when the page is shown (after the first
// time it loads the controls again), OnKillActive when the page is left or
// before OK and Apply (default: save and validate; FALSE keeps the page),
// OnApply for every page made so far on OK and Apply (default: OnOK), and
// OnReset on Cancel (default: OnCancel). OnOK and OnCancel of a page do not
// close anything.

#include "platform/ui/Dialog.h"

class CPropertySheet;

struct PROPSHEETPAGE {
  DWORD dwSize = sizeof(PROPSHEETPAGE);
  DWORD dwFlags = 0;
  LPCTSTR pszTitle = nullptr;  // with PSP_USETITLE
};

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  ~CPropertyPage() override;

  PROPSHEETPAGE m_psp;

  // Marks the page changed (the sheet enables Apply) or unchanged.
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }
  // The sheet's Cancel can no longer undo: OK reads "Close", Cancel is
  // disabled.
  void CancelToClose();
  // Sends wParam and lParam to every other page made so far; the first
  // non-zero answer, or 0.
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  void OnOK() override;
  void OnCancel() override;

  // The tab text: the caption string, else the template's title.
  CString GetTabText() const;
  CPropertySheet* GetSheet() const { return m_pSheet; }

 protected:
  void PreCreateDialog(CDlgTemplate& tmpl) override;

 private:
  friend class CPropertySheet;
  CPropertySheet* m_pSheet = nullptr;
  CString m_strCaption;
  CString m_strTemplateTitle;
  BOOL m_bModified = FALSE;
  BOOL m_bFirstSetActive = TRUE;
};
