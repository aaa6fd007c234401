/*
 * Holds a property page's side of its sheet. The constructors pick the tab title, PreCreateDialog
 * turns the template into a child control, and the notifiers send PSM_* messages to the owning
 * sheet, but only while that sheet has a window. The remaining methods are the defaults that the
 * sheet calls.
 */
#include "platform/ui/PropertyPage.h"

#include "platform/core/StringTable.h"
#include "platform/ui/PropertySheet.h"

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
  if (nIDCaption) m_strCaption.LoadString(nIDCaption);
  // An empty or missing caption string leaves the tab text to the template's title.
  if (!m_strCaption.IsEmpty()) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
  }
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName) {
  if (nIDCaption) m_strCaption.LoadString(nIDCaption);
  if (!m_strCaption.IsEmpty()) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
  }
}

CPropertyPage::~CPropertyPage() {
  // Removing the page from its sheet also destroys the page's window.
  if (m_pSheet) m_pSheet->RemovePage(this);
}

void CPropertyPage::PreCreateDialog(CDlgTemplate& tmpl) {
  m_strTemplateTitle = tmpl.strTitle;
  // A remade page starts as not yet activated and not modified. The popup, frame and WS_VISIBLE
  // styles are dropped, so the page sits inside the sheet's page area and appears only when
  // ActivatePage shows it.
  m_bFirstSetActive = TRUE;
  m_bModified = FALSE;
  tmpl.dwStyle = (tmpl.dwStyle & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE)) |
                 WS_CHILD | DS_CONTROL;
}

CString CPropertyPage::GetTabText() const {
  if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle) return CString(m_psp.pszTitle);
  return m_strTemplateTitle;
}

void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  // The page's own window handle tells the sheet which page changed.
  if (m_pSheet && m_pSheet->m_hWnd)
    m_pSheet->SendMessage(bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd));
}

void CPropertyPage::CancelToClose() {
  if (m_pSheet && m_pSheet->m_hWnd) m_pSheet->SendMessage(PSM_CANCELTOCLOSE);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  if (!m_pSheet || !m_pSheet->m_hWnd) return 0;
  // The sheet asks every page but this one.
  return m_pSheet->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam);
}

BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}
