/*
 * Implements the history tree and dialog, the authentication prompt, the modeless find box and the
 * association prompt. The history dialog fills its tree from the view's page list and gives the
 * chosen page back to the view by posting WM_WEB_NAVIGATE. The find box reaches the view only
 * through WM_WEB_FIND_NEXT sent with itself, and it deletes itself in PostNcDestroy.
 */
#include "web/WebDialogs.h"

#include "net/WebMessages.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"

// History ------------------------------------------------------------------------

CHistoryNodeCtrl::~CHistoryNodeCtrl() {
  // InitControl detached the bitmap from its CBitmap, so the control owns the handle and frees it
  // here.
  if (m_hPageBitmap) ::DeleteObject(m_hPageBitmap);
}

BOOL CHistoryNodeCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, 18, 18, 1);
  SetTreeMode();
  SetSpacingA(4);
  SetSpacingB(4);
  // The bitmap is loaded only on the first InitControl. Detach keeps the CBitmap's destructor from
  // freeing the handle.
  if (!m_hPageBitmap) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(IDB_HISTORY_PAGE)) m_hPageBitmap = static_cast<HBITMAP>(bitmap.Detach());
  }
  m_nImage = m_hPageBitmap ? AddImagePair(-1, 0, m_hPageBitmap, nullptr, m_hPageBitmap, nullptr, TRUE) : -1;
  return TRUE;
}

int CHistoryNodeCtrl::OnNodeActivate() {
  // Activating a row acts like Go to URL: the posted IDOK reaches the dialog's OnOK after this
  // handler returns.
  if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_COMMAND, IDOK, 0);
  return 0;
}

void CHistoryNodeCtrl::Fill(const std::vector<std::unique_ptr<CWebMarkItem>>& pages) {
  const int nTotal = static_cast<int>(pages.size());
  // Pages are taken from the back, so the last page becomes the first row. Example: 1100 pages
  // give lists of 512, 512 and 76, covering indices 1099..588, 587..76 and 75..0.
  int nNext = nTotal - 1;
  while (nNext >= 0) {
    const int nCount = std::min(kNodesPerList, nNext + 1);
    PCTNODELIST pList = AllocNodeList(nCount);
    if (!pList) return;
    try {
      for (int i = 0; i < nCount; ++i, --nNext) {
        CWebMarkItem* pItem = pages[nNext].get();
        // A row shows the title, or the address when the title is empty. The item pointer is
        // stored as row data for OnOK to read.
        const CString& text = pItem->m_strTitle.IsEmpty() ? pItem->m_strUrl : pItem->m_strTitle;
        SetListText(pList, i, text.GetLength(), text, 0);
        SetListData(pList, i, 0, pItem);
        if (m_nImage >= 0) SetListImage(pList, i, 0, m_nImage, 0);
      }
      const int nResult = InsertRootNodes(nCount, pList);
      FreeNodeList(pList);
      // The list is freed whether or not the insert succeeded. A nonzero result stops filling.
      if (nResult != 0) return;
    } catch (...) {
      FreeNodeList(pList);
      return;
    }
  }
}

BEGIN_MESSAGE_MAP(CHistoryDialog, CDialog)
ON_BN_CLICKED(IDC_HISTORY_CLEAR, OnClearHistory)
END_MESSAGE_MAP()

CHistoryDialog::CHistoryDialog(std::vector<std::unique_ptr<CWebMarkItem>>* pPages, CWebView* pView)
    : CDialog(IDD_WEB_HISTORY, pView), m_pPages(pPages), m_pView(pView) {}

BOOL CHistoryDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  if (m_tree.AttachDlgItem(this, IDC_HISTORY_TREE) && m_pPages) {
    m_tree.Fill(*m_pPages);
    if (m_tree.GetNodeCount() > 0) {
      m_tree.SetTopIndex(0);
      m_tree.SetCaretIndex(0);
      m_tree.SelectIndex(0, 1);
    }
  }
  return TRUE;
}

void CHistoryDialog::OnOK() {
  if (m_tree.m_hWnd) {
    if (PCTNODE node = m_tree.GetSelectedNode()) {
      // The row data is the CWebMarkItem pointer that Fill stored. The message is posted, so the
      // view navigates after the dialog has closed.
      auto* pItem = static_cast<CWebMarkItem*>(m_tree.GetNodeData(node));
      if (pItem && m_pView && m_pView->m_hWnd)
        m_pView->PostMessage(WM_WEB_NAVIGATE, 0, reinterpret_cast<LPARAM>(pItem));
    }
  }
  CDialog::OnOK();
}

void CHistoryDialog::OnClearHistory() {
  if (m_tree.m_hWnd) m_tree.DeleteAllNodes();
  CStringArray& links = g_WebSettings.m_visitedLinks;
  // Removes every entry except the last one. With one entry or none, nothing changes.
  if (links.GetSize() > 1) links.RemoveAt(0, links.GetSize() - 1);
  if (m_pView) m_pView->ClearVisitedPages();
}

// User Authentication ----------------------------------------------------------------

CUserAuthDialog::CUserAuthDialog(CWnd* pParent) : CDialog(IDD_USER_AUTH, pParent) {}

void CUserAuthDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_AUTH_SERVER, m_strServer);
  DDX_Text(pDX, IDC_AUTH_DOCUMENT, m_strDocument);
  DDX_Text(pDX, IDC_AUTH_USER, m_strUser);
  DDX_Text(pDX, IDC_AUTH_PASSWORD, m_strPassword);
}

void CUserAuthDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Declining either question puts the focus back on the empty field and keeps the dialog open.
  // Answering Yes to both accepts the empty values.
  if (m_strUser.IsEmpty() && AfxMessageBox(IDS_EMPTY_USER_NAME, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    GotoDlgCtrl(GetDlgItem(IDC_AUTH_USER));
    return;
  }
  if (m_strPassword.IsEmpty() && AfxMessageBox(IDS_NO_PASSWORD, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    GotoDlgCtrl(GetDlgItem(IDC_AUTH_PASSWORD));
    return;
  }
  EndDialog(IDOK);
}

// Find Text ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFindTextDialog, CDialog)
ON_EN_CHANGE(IDC_FIND_TEXT, OnTextChange)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFindTextDialog::CFindTextDialog(const CString& text, CWebView* pView)
    : CDialog(IDD_FIND_TEXT, pView), m_strText(text), m_pView(pView) {
  // If creation fails, the failure is only traced, and the caller gets an object with no window.
  if (!Create(IDD_FIND_TEXT, pView)) TRACE("Find box could not be made\n");
}

BOOL CFindTextDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  // OK starts enabled only when the preset text is nonempty. OnTextChange keeps it in step
  // afterwards.
  if (CWnd* pOK = GetDlgItem(IDOK)) pOK->EnableWindow(!m_strText.IsEmpty());
  return TRUE;
}

void CFindTextDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_FIND_MATCH_CASE, m_bMatchCase);
  DDX_Text(pDX, IDC_FIND_TEXT, m_strText);
  DDV_MaxChars(pDX, m_strText, 255);
  DDX_Check(pDX, IDC_FIND_FROM_START, m_bFromStart);
}

void CFindTextDialog::OnTextChange() {
  CWnd* pOK = GetDlgItem(IDOK);
  CWnd* pText = GetDlgItem(IDC_FIND_TEXT);
  if (pOK && pText) pOK->EnableWindow(pText->GetWindowTextLength() > 0);
}

void CFindTextDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The message is sent synchronously, so the view reads the fields before it returns. The dialog
  // stays open for the next search.
  if (m_pView && m_pView->m_hWnd) m_pView->SendMessage(WM_WEB_FIND_NEXT, 0, reinterpret_cast<LPARAM>(this));
}

void CFindTextDialog::OnCancel() {
  UpdateData(TRUE);
  // m_bDone is set before the send. Clearing m_pView afterwards keeps OnDestroy, which
  // DestroyWindow runs, from sending a second message.
  m_bDone = 1;
  if (m_pView && m_pView->m_hWnd) m_pView->SendMessage(WM_WEB_FIND_NEXT, 0, reinterpret_cast<LPARAM>(this));
  m_pView = nullptr;
  DestroyWindow();
}

void CFindTextDialog::OnDestroy() {
  if (m_pView && m_pView->m_hWnd) {
    m_bDone = 1;
    m_pView->SendMessage(WM_WEB_FIND_NEXT, 0, reinterpret_cast<LPARAM>(this));
  }
  m_pView = nullptr;
  CDialog::OnDestroy();
}

void CFindTextDialog::PostNcDestroy() { delete this; }

// Association ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAssociationDialog, CDialog)
ON_BN_CLICKED(IDC_ASSOC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CAssociationDialog::CAssociationDialog(CWnd* pParent) : CDialog(IDD_ASSOCIATION, pParent) {}

void CAssociationDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ASSOC_EXTENSION, m_strExtension);
  DDV_MaxChars(pDX, m_strExtension, 4);
  DDX_Text(pDX, IDC_ASSOC_APPLICATION, m_strApplication);
  DDV_MaxChars(pDX, m_strApplication, 255);
}

void CAssociationDialog::OnBrowse() {
  if (!UpdateData(TRUE)) return;
  // Programs here carry no extension: every file is listed.
  CString filter, title;
  filter.LoadString(IDS_WEB_PROGRAM_FILTER);
  title.LoadString(IDS_WEB_LAUNCH_APPLICATION);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  dialog.m_ofn.lpstrTitle = title;
  // Cancelling keeps the typed field. The UpdateData(TRUE) above holds both fields current, so
  // UpdateData(FALSE) does not undo an edit to the extension.
  if (dialog.DoModal() != IDOK) return;
  m_strApplication = dialog.GetPathName();
  UpdateData(FALSE);
}
