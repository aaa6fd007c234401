/*
 * Holds the bodies of the news window's small dialogs, which only move values between their
 * controls and members. The kill-list dialog keeps one list box for two keyword arrays, swapping
 * its contents when the author or subject radio button changes. The two modeless search dialogs
 * share a base that enables the find buttons while text is present, passes each search to the
 * window links, and deletes itself once its window is gone. The header-range and add-newsgroup
 * dialogs only exchange and check their values.
 */
#include "news/NewsDialogs.h"

#include "news/NewsWindowLinks.h"
#include "news/store/NewsStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"

namespace {

// Several ids share a value, but no two names with the same value are used in one dialog.
enum : UINT {
  kGroupName = 1032,
  kByAuthor = 1039,
  kBySubject = 1051,
  kKeywordList = 1049,
  kAdd = 1050,
  kDelete = 1043,
  kKeyword = 1051,
  kFindText = 1036,
  kFindFirst = 1037,
  kFindNext = 1038,
  kSubscribe = 1039,
  kMarkForRetrieval = 1042,
  kCaseSensitive = 1044,
  kMarkAsRead = 1043,
  kAvailable = 1139,
  kRetrieveCount = 1138,
  kNewsgroupName = 1032,
  kMaxFindText = 255,
};

}  // namespace

// CKillFileDlg -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKillFileDlg, CDialog)
ON_BN_CLICKED(kByAuthor, OnMode)
ON_BN_CLICKED(kBySubject, OnMode)
ON_BN_CLICKED(kAdd, OnAdd)
ON_BN_CLICKED(kDelete, OnDelete)
END_MESSAGE_MAP()

CKillFileDlg::CKillFileDlg(const CStringArray& subjects, const CStringArray& authors, const char* pszGroup,
                           CWnd* pParent)
    : CDialog(IDD, pParent), m_strGroup(pszGroup) {
  // The dialog edits copies, so Cancel leaves the caller's arrays untouched.
  m_subjects.Copy(subjects);
  m_authors.Copy(authors);
}

void CKillFileDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kGroupName, m_strGroup);
  DDX_Radio(pDX, kByAuthor, m_nMode);
}

BOOL CKillFileDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  FillList(m_nMode);
  return TRUE;
}

// Replaces the mode's array with the list box rows, in order. An empty row is added as an empty
// string so that the row count is kept.
void CKillFileDlg::SaveList(int nMode) {
  CStringArray& keywords = ModeArray(nMode);
  keywords.RemoveAll();
  CWnd* pList = GetDlgItem(kKeywordList);
  int n = static_cast<int>(pList->SendMessage(LB_GETCOUNT));
  for (int i = 0; i < n; ++i) {
    int nLength = static_cast<int>(pList->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i)));
    CString text;
    if (nLength > 0) {
      pList->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text.GetBuffer(nLength + 1)));
      text.ReleaseBuffer();
    }
    keywords.Add(text);
  }
}

void CKillFileDlg::FillList(int nMode) {
  CWnd* pList = GetDlgItem(kKeywordList);
  pList->SendMessage(LB_RESETCONTENT);
  const CStringArray& keywords = ModeArray(nMode);
  for (int i = 0; i < keywords.GetSize(); ++i)
    pList->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(keywords[i].c_str()));
}

void CKillFileDlg::OnMode() {
  int nOld = m_nMode;
  UpdateData(TRUE);
  // A value of -1 from the radio group, meaning nothing is checked, or a click on the button
  // already checked, restores the old mode without touching the list.
  if (m_nMode == nOld || m_nMode < 0) {
    m_nMode = nOld;
    return;
  }
  // The list must be saved under the old mode before refilling. For example, going from subject
  // (1) to author (0) stores the shown rows in m_subjects, then shows m_authors.
  SaveList(nOld);
  FillList(m_nMode);
}

// Adds to the list box only; the array gets the keyword when SaveList runs on a mode switch or OK.
void CKillFileDlg::OnAdd() {
  CKeywordDlg dlg(this);
  if (dlg.DoModal() != IDOK || dlg.m_strKeyword.IsEmpty()) return;
  GetDlgItem(kKeywordList)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(dlg.m_strKeyword.c_str()));
}

void CKillFileDlg::OnDelete() {
  CWnd* pList = GetDlgItem(kKeywordList);
  int nSel = static_cast<int>(pList->SendMessage(LB_GETCURSEL));
  if (nSel >= 0) pList->SendMessage(LB_DELETESTRING, static_cast<WPARAM>(nSel));
}

// There is no data exchange here. m_nMode already matches the checked button because OnMode reads
// it on each click, so saving the list fills the right array.
void CKillFileDlg::OnOK() {
  SaveList(m_nMode);
  EndDialog(IDOK);
}

// CKeywordDlg --------------------------------------------------------------------

CKeywordDlg::CKeywordDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CKeywordDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kKeyword, m_strKeyword);
}

// The searches -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewsFindDlg, CDialog)
ON_EN_CHANGE(kFindText, OnTextChange)
ON_BN_CLICKED(kFindFirst, OnFindFirst)
ON_BN_CLICKED(kFindNext, OnFindNext)
END_MESSAGE_MAP()

CNewsFindDlg::CNewsFindDlg(UINT nTemplate, CWnd* pParent, CNewsWindowLinks* pLinks)
    : m_pLinks(pLinks), m_nTemplate(nTemplate) {
  // Creation is left to the subclasses, so the parent is stored here for their Create calls.
  m_pParentWnd = pParent;
}

BOOL CNewsFindDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  // Sets the find buttons for whatever text the box starts with.
  OnTextChange();
  return TRUE;
}

void CNewsFindDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kFindText, m_strText);
  DDV_MaxChars(pDX, m_strText, kMaxFindText);
}

void CNewsFindDlg::OnTextChange() {
  BOOL bText = GetDlgItem(kFindText)->GetWindowTextLength() > 0;
  GetDlgItem(kFindFirst)->EnableWindow(bText);
  GetDlgItem(kFindNext)->EnableWindow(bText);
}

void CNewsFindDlg::OnFindFirst() {
  // When UpdateData fails, for example on text longer than kMaxFindText, no search runs.
  if (!UpdateData(TRUE) || m_strText.IsEmpty() || !m_pLinks) return;
  Search(TRUE);
}

void CNewsFindDlg::OnFindNext() {
  if (!UpdateData(TRUE) || m_strText.IsEmpty() || !m_pLinks) return;
  Search(FALSE);
}

// Done keeps what was typed for the next time the window opens the dialog.
void CNewsFindDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // A modeless dialog ends by destroying its window, not with EndDialog. Failed validation keeps
  // it open.
  DestroyWindow();
}

void CNewsFindDlg::OnCancel() { DestroyWindow(); }

void CNewsFindDlg::PostNcDestroy() {
  // Tells the window which of the two searches is gone, by template id, before the object frees
  // itself. Nothing may use it after this.
  if (m_pLinks) m_pLinks->OnFindDialogGone(m_nTemplate);
  delete this;
}

CFindNewsGroupDlg::CFindNewsGroupDlg(CWnd* pParent, CNewsWindowLinks* pLinks)
    : CNewsFindDlg(IDD, pParent, pLinks) {
  // Create runs in the derived constructor, so the virtual calls during creation reach this
  // class's DoDataExchange.
  Create(IDD, pParent);
}

void CFindNewsGroupDlg::DoDataExchange(CDataExchange* pDX) {
  CNewsFindDlg::DoDataExchange(pDX);
  DDX_Check(pDX, kSubscribe, m_bSubscribe);
}

BOOL CFindNewsGroupDlg::Search(BOOL bFirst) {
  BOOL bFound = m_pLinks->FindNewsGroup(m_strText, m_bSubscribe, bFirst);
  // Only a failed Find First shows a message; a failed Find Next just returns FALSE.
  if (!bFound && bFirst) AfxMessageBox(IDS_NEWS_NO_SUCH_NEWSGROUP, MB_OK);
  return bFound;
}

CFindTopicDlg::CFindTopicDlg(CWnd* pParent, CNewsWindowLinks* pLinks) : CNewsFindDlg(IDD, pParent, pLinks) {
  Create(IDD, pParent);
}

void CFindTopicDlg::DoDataExchange(CDataExchange* pDX) {
  CNewsFindDlg::DoDataExchange(pDX);
  DDX_Check(pDX, kMarkForRetrieval, m_bMark);
  DDX_Check(pDX, kCaseSensitive, m_bCaseSensitive);
  DDX_Radio(pDX, kMarkAsRead, m_nMarking);
}

BOOL CFindTopicDlg::Search(BOOL bFirst) {
  return m_pLinks->FindTopic(m_strText, m_bCaseSensitive, m_bMark, m_nMarking, bFirst);
}

// CHeaderRangeDlg ----------------------------------------------------------------

CHeaderRangeDlg::CHeaderRangeDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CHeaderRangeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CHeaderRangeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kGroupName, m_strGroup);
  DDX_Text(pDX, kAvailable, m_nAvailable);
  DDX_Text(pDX, kRetrieveCount, m_nCount);
  // The count must lie between 0 and 3500 when it is read back; otherwise the exchange fails and
  // the dialog stays open.
  DDV_MinMaxInt(pDX, m_nCount, 0, kMaxCount);
}

// CAddNewsgroupDlg ---------------------------------------------------------------

CAddNewsgroupDlg::CAddNewsgroupDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CAddNewsgroupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kNewsgroupName, m_strName);
  DDV_MaxChars(pDX, m_strName, kMaxName);
  // Trimming comes after the length check, so the 1024 limit counts surrounding blanks. An
  // all-blank name comes back empty.
  if (pDX->m_bSaveAndValidate) m_strName.Trim();
}
