// The post window's frame: its bars, the messages that fill it, Send Now,
// Send Later and the close question.

#include "news/PostNewsMDIChildWnd.h"

#include <iterator>
#include <memory>
#include <new>

#include "net/NntpMessages.h"
#include "news/OutboxDoc.h"
#include "news/OutboxMDIChildWnd.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsStrings.h"
#include "news/PostNewsText.h"
#include "news/PostNewsView.h"
#include "news/StoreMessages.h"
#include "news/store/NewsFiles.h"
#include "news/store/UUCodec.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CPostNewsMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CPostNewsMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_MESSAGE(WM_POST_SET_NEWSGROUPS, OnSetNewsgroups)
ON_MESSAGE(WM_POST_FOLLOWUP, OnFollowUp)
ON_MESSAGE(WM_POST_SET_SUBJECT, OnSetSubject)
ON_MESSAGE(WM_POST_SET_CONTROL, OnSetControl)
ON_MESSAGE(WM_NEWS_STATUS, OnNewsStatus)
ON_COMMAND(IDC_POST_ATTACH_BUTTON, OnAttachment)
ON_COMMAND(ID_POST_SEND_NOW, OnSendNow)
ON_COMMAND(ID_POST_SEND_LATER, OnSendLater)
ON_COMMAND(ID_POST_CANCEL, OnCancel)
ON_COMMAND(ID_POST_CLOSE_WINDOW, OnCancel)
ON_COMMAND(ID_POST_EXIT, OnExit)
END_MESSAGE_MAP()

CPostNewsMDIChildWnd::CPostNewsMDIChildWnd() = default;

// m_items holds a copy of the outbox list while a posting is stored; any items still in it are
// freed here.
CPostNewsMDIChildWnd::~CPostNewsMDIChildWnd() { DeleteOutboxItems(m_items); }

int CPostNewsMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!CreateNewsGaugeBar(this, m_wndStatusBar)) return -1;
  // The three bar edits are subclassed so FindBarEdit can match them by handle. Any failure here
  // stops the frame from being created.
  if (!m_wndDlgBar.Create(this, IDD_POST_BAR, CBRS_TOP | CBRS_BORDER_BOTTOM | WS_VISIBLE, IDD_POST_BAR) ||
      !m_editNewsgroups.SubclassDlgItem(IDC_POST_NEWSGROUPS, &m_wndDlgBar) ||
      !m_editSubject.SubclassDlgItem(IDC_POST_SUBJECT, &m_wndDlgBar) ||
      !m_editAttachment.SubclassDlgItem(IDC_POST_ATTACHMENT, &m_wndDlgBar)) {
    TRACE("Failed to create DlgBar\n");
    return -1;
  }
  return 0;
}

CPostNewsView* CPostNewsMDIChildWnd::GetView() const {
  CDocument* pDoc = const_cast<CPostNewsMDIChildWnd*>(this)->GetActiveDocument();
  POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  return pos ? dynamic_cast<CPostNewsView*>(pDoc->GetNextView(pos)) : nullptr;
}

CEdit* CPostNewsMDIChildWnd::FindBarEdit(HWND hWnd) {
  // Matches by window handle; a null handle matches none of them.
  for (CEdit* pEdit : {&m_editNewsgroups, &m_editSubject, &m_editAttachment})
    if (hWnd && pEdit->m_hWnd == hWnd) return pEdit;
  return nullptr;
}

CString CPostNewsMDIChildWnd::FieldText(UINT nID) const {
  CString text;
  // Empty text when the bar has no window yet.
  if (m_wndDlgBar.m_hWnd) m_wndDlgBar.GetDlgItemText(static_cast<int>(nID), text);
  return text;
}

void CPostNewsMDIChildWnd::FocusField(UINT nID) {
  if (CWnd* pField = m_wndDlgBar.m_hWnd ? m_wndDlgBar.GetDlgItem(static_cast<int>(nID)) : nullptr)
    pField->SetFocus();
}

BOOL CPostNewsMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  // A plain Tab (Shift not held) on the bar's Cancel button moves the focus to the body view
  // instead of the bar's next control. Shift+Tab and every other key take the normal route.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && (::GetKeyState(VK_SHIFT) & 0x8000) == 0) {
    CWnd* pCancel = m_wndDlgBar.m_hWnd ? m_wndDlgBar.GetDlgItem(ID_POST_CANCEL) : nullptr;
    CWnd* pFocus = CWnd::GetFocus();
    if (pCancel && pFocus && pFocus->m_hWnd == pCancel->m_hWnd && GetView()) {
      GetView()->SetFocus();
      return TRUE;
    }
  }
  return CQVMDIChildWnd::PreTranslateMessage(pMsg);
}

// Filling the window ----------------------------------------------------------------------------

LRESULT CPostNewsMDIChildWnd::OnSetNewsgroups(WPARAM, LPARAM lParam) {
  const char* pszText = reinterpret_cast<const char*>(lParam);
  // A null text clears the field. With the groups filled in, the focus moves on to Subject.
  m_wndDlgBar.SetDlgItemText(IDC_POST_NEWSGROUPS, pszText ? pszText : "");
  FocusField(IDC_POST_SUBJECT);
  return 0;
}

LRESULT CPostNewsMDIChildWnd::OnFollowUp(WPARAM, LPARAM lParam) {
  const auto* pInfo = reinterpret_cast<const FollowUpInfo*>(lParam);
  if (!pInfo) return 1;
  // Subject and References come from the article being answered. The quoted body is added only
  // when the article has text and the window has a view.
  m_wndDlgBar.SetDlgItemText(IDC_POST_SUBJECT, FollowUpSubject(pInfo->pszSubject));
  m_item.m_strReferences = FollowUpReferences(pInfo->pszReferences, pInfo->pszMessageId);
  if (pInfo->pszText && GetView()) {
    GetView()->QuoteArticle(pInfo->pszText, pInfo->nTextLength, pInfo->pszMessageId, pInfo->pszFrom);
    return 0;
  }
  // 1 tells the sender that no text was quoted.
  return 1;
}

LRESULT CPostNewsMDIChildWnd::OnSetSubject(WPARAM, LPARAM lParam) {
  const char* pszText = reinterpret_cast<const char*>(lParam);
  m_wndDlgBar.SetDlgItemText(IDC_POST_SUBJECT, pszText ? pszText : "");
  // With the subject set, typing goes on in the body.
  if (GetView()) GetView()->SetFocus();
  return 0;
}

LRESULT CPostNewsMDIChildWnd::OnSetControl(WPARAM, LPARAM lParam) {
  const char* pszText = reinterpret_cast<const char*>(lParam);
  // A non-empty Control value makes PrepareArticle skip the body and the attachment.
  m_item.m_strControl = pszText ? pszText : "";
  return 0;
}

LRESULT CPostNewsMDIChildWnd::OnNewsStatus(WPARAM wParam, LPARAM lParam) {
  return ShowNewsStatus(m_wndStatusBar, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
}

void CPostNewsMDIChildWnd::OnAttachment() {
  CFileDialog dlg(TRUE, nullptr, "*.*", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                  "JPEG files (*.jpg) | *.jpg | GIF files (*.gif) | *.gif | All Files (*.*) | *.* ||", this);
  const CString title = AfxLoadString(IDS_POST_ATTACHMENT_TITLE);
  // title outlives DoModal, so the pointer stays valid while the dialog is up.
  dlg.m_ofn.lpstrTitle = title;
  dlg.m_ofn.nFilterIndex = 3;
  if (dlg.DoModal() != IDOK) return;
  m_wndDlgBar.SetDlgItemText(IDC_POST_ATTACHMENT, dlg.GetPathName());
}

// Composing -------------------------------------------------------------------------------------

BOOL CPostNewsMDIChildWnd::EncodeAttachment(CStringArray& partFiles, const char* pszPath) {
  auto* pDoc = dynamic_cast<CPostNewsDoc*>(GetActiveDocument());
  // Falls back to the default outbox folder when the active document is not a post document.
  const CString folder = pDoc ? pDoc->m_strOutboxFolder : GetOutboxFolder();
  NewsStoreResult result;
  const BOOL bOk = ::EncodeAttachment(
      partFiles, pszPath, folder,
      [this](const char* pszText) { SendMessage(WM_NEWS_STATUS, 0, reinterpret_cast<LPARAM>(pszText)); },
      &result);
  // The failure is reported to the user here; callers only see FALSE.
  if (!bOk) TellEncodeFailure(result);
  return bOk;
}

void CPostNewsMDIChildWnd::DiscardPreparedFiles() {
  // Files are removed and then their names cleared, so a second call removes nothing.
  if (!m_item.m_strBodyFile.IsEmpty()) RemoveNewsFile(m_item.m_strBodyFile);
  for (int i = 0; i < m_item.m_partFiles.GetSize(); ++i) RemoveNewsFile(m_item.m_partFiles[i]);
  m_item.m_strBodyFile.Empty();
  m_item.m_partFiles.RemoveAll();
}

BOOL CPostNewsMDIChildWnd::PrepareArticle() {
  // Names from an earlier attempt are cleared first, so a failed try here can never point at old
  // files.
  m_item.m_strBodyFile.Empty();
  m_item.m_partFiles.RemoveAll();
  CString newsgroups = FieldText(IDC_POST_NEWSGROUPS);
  // Newsgroups is trimmed at both ends, but Subject only on the right, so leading spaces in a
  // subject are kept.
  newsgroups.Trim(" ");
  if (newsgroups.IsEmpty()) {
    AfxMessageBox(IDS_POST_EMPTY_NEWSGROUPS, MB_OK | MB_ICONSTOP);
    FocusField(IDC_POST_NEWSGROUPS);
    return FALSE;
  }
  CString subject = FieldText(IDC_POST_SUBJECT);
  subject.TrimRight(" ");
  if (subject.IsEmpty()) {
    AfxMessageBox(IDS_POST_EMPTY_SUBJECT, MB_OK | MB_ICONSTOP);
    FocusField(IDC_POST_SUBJECT);
    return FALSE;
  }
  // What is posted must be what the window shows: a value that would be
  // changed on its way to the server is refused here.
  if (!CheckPostingHeader("Newsgroups", newsgroups)) {
    FocusField(IDC_POST_NEWSGROUPS);
    return FALSE;
  }
  if (!CheckPostingHeader("Subject", subject)) {
    FocusField(IDC_POST_SUBJECT);
    return FALSE;
  }
  // References and Control have no field on the bar, so a refusal here moves no focus.
  if (!CheckPostingHeader("References", m_item.m_strReferences) ||
      !CheckPostingHeader("Control", m_item.m_strControl))
    return FALSE;
  m_item.m_strNewsgroups = newsgroups;
  m_item.m_strSubject = subject;
  // A control message goes out with headers only: no body file and no attachment.
  if (!m_item.m_strControl.IsEmpty()) return TRUE;

  const CString attachment = FieldText(IDC_POST_ATTACHMENT);
  CString body;
  // A window without a view counts as a failed body.
  switch (GetView() ? GetView()->WriteBodyFile(body) : CPostNewsView::BodyResult::Failed) {
    case CPostNewsView::BodyResult::Empty:
      // An empty body passes as is when there is an attachment. Without one, the user must answer
      // Yes to post an empty article.
      if (attachment.IsEmpty() && AfxMessageBox(IDS_POST_EMPTY_ARTICLE, MB_YESNO) != IDYES) return FALSE;
      break;
    case CPostNewsView::BodyResult::Failed:
      AfxMessageBox(IDS_POST_CANNOT_COMPOSE, MB_OK | MB_ICONSTOP);
      return FALSE;
    case CPostNewsView::BodyResult::Written:
      m_item.m_strBodyFile = body;
      break;
  }
  if (!attachment.IsEmpty()) {
    CWaitCursor wait;
    // When encoding fails, the body file already written is discarded along with any parts.
    if (!EncodeAttachment(m_item.m_partFiles, attachment)) {
      DiscardPreparedFiles();
      FocusField(IDC_POST_ATTACHMENT);
      return FALSE;
    }
  }
  return TRUE;
}

CNewsOutBoxItem* CPostNewsMDIChildWnd::CopyComposedItem() const {
  // A separate copy of the composed item. On allocation failure it is null, and callers then
  // discard the prepared files.
  return new (std::nothrow) CNewsOutBoxItem(m_item);
}

NewsArchiveRead CPostNewsMDIChildWnd::LoadOutboxList(const CNewsOutBoxItem* pPending) {
  auto* pDoc = dynamic_cast<CPostNewsDoc*>(GetActiveDocument());
  const CString folder = pDoc ? pDoc->m_strOutboxFolder : GetOutboxFolder();
  return ::OpenOutboxList(GetOutboxListPath(), m_items, folder, pPending);
}

BOOL CPostNewsMDIChildWnd::SaveOutboxList() {
  if (m_items.IsEmpty()) return TRUE;
  return ::SaveOutboxList(GetOutboxListPath(), m_items);
}

void CPostNewsMDIChildWnd::CloseSent() {
  // No close question and no modified flag, so this window closes without asking. The posted
  // WM_CLOSE runs after the current handler returns.
  m_bConfirmClose = FALSE;
  if (CDocument* pDoc = GetActiveDocument()) pDoc->SetModifiedFlag(FALSE);
  PostMessage(WM_CLOSE);
}

BOOL CPostNewsMDIChildWnd::StoreInOutboxList(CNewsOutBoxItem* pItem) {
  // After whatever the list holds now (a damaged list has been set aside).
  DeleteOutboxItems(m_items);
  // The list file is read again so the item goes after whatever it holds now. Even when the read
  // yields nothing, the item is still appended.
  LoadOutboxList(pItem);
  m_items.AddTail(pItem);
  if (SaveOutboxList()) return TRUE;
  // The item is taken back out and freed, and its prepared files are removed with it, so no stored
  // entry points at missing files.
  m_items.RemoveTail();
  delete pItem;
  DiscardPreparedFiles();
  AfxMessageBox(IDS_POST_CANNOT_COMPOSE, MB_OK | MB_ICONSTOP);
  return FALSE;
}

void CPostNewsMDIChildWnd::OnSendNow() {
  if (!PrepareArticle()) return;
  CNewsOutBoxItem* pItem = CopyComposedItem();
  if (!pItem) {
    DiscardPreparedFiles();
    return;
  }
  // OpenOutboxWindow returns null when no list file exists yet, which sends the first posting
  // through StoreInOutboxList.
  COutboxDoc* pOutbox = OpenOutboxWindow();
  if (pOutbox) {
    // With an outbox open, the item joins its list in memory and is saved with it.
    pOutbox->AddItem(pItem);
  } else {
    // No list yet: the item starts one, and the outbox opens on it.
    if (!StoreInOutboxList(pItem)) return;
    pOutbox = OpenOutboxWindow();
    if (!pOutbox) {
      // The item is stored in the list; it stays there for a later Send.
      AfxMessageBox(IDS_POST_CANNOT_CREATE_OUTBOX_WINDOW, MB_OK | MB_ICONSTOP);
      return;
    }
  }
  if (COutboxMDIChildWnd* pFrame = COutboxMDIChildWnd::FromDoc(pOutbox))
    pFrame->PostMessage(WM_OUTBOX_POST_ITEM, static_cast<WPARAM>(pOutbox->GetItemCount() - 1), 0);
  // The post window closes even when no outbox frame was found.
  CloseSent();
}

void CPostNewsMDIChildWnd::OnSendLater() {
  if (!PrepareArticle()) return;
  CNewsOutBoxItem* pItem = CopyComposedItem();
  if (!pItem) {
    DiscardPreparedFiles();
    return;
  }
  if (COutboxDoc* pOutbox = FindOutboxDoc()) {
    // The open window's list is the one that will be saved: the item joins
    // it, and the file is brought up to date at once.
    pOutbox->AddItem(pItem);
    // An untitled outbox is saved to the standard list path, the same choice
    // COutboxDoc::SaveModified makes.
    const CString path = pOutbox->GetPathName().IsEmpty() ? GetOutboxListPath() : pOutbox->GetPathName();
    pOutbox->OnSaveDocument(path);
  } else if (!StoreInOutboxList(pItem)) {
    return;
  }
  CloseSent();
}

// Closing ---------------------------------------------------------------------------------------

void CPostNewsMDIChildWnd::OnClose() {
  // Its question is up: the answer to it decides, not a second request.
  if (IsAsking()) return;
  // The exit under way has asked already (QueryExit). A window it did not
  // ask, or one whose answer a refused exit made void, asks now.
  CSuiteAppBase* pApp = GetSuiteApp();
  // m_bExitPending marks an application exit that is under way.
  const BOOL bExiting = pApp && pApp->m_bExitPending;
  // The question is skipped only when QueryExit got a Yes and the exit is still under way.
  if (!(m_bCancelAgreedForExit && bExiting)) {
    switch (AskCancel(bExiting)) {
      case CancelAnswer::Gone:
        return;
      case CancelAnswer::Keep:
        // The app is told this window stays open.
        if (pApp) pApp->OnChildCloseRefused();
        return;
      case CancelAnswer::Cancel:
        break;
    }
  }
  // Cleared so the framework does not offer to save the document as the window closes.
  if (CDocument* pDoc = GetActiveDocument()) pDoc->SetModifiedFlag(FALSE);
  CQVMDIChildWnd::OnClose();
}

BOOL CPostNewsMDIChildWnd::QueryExit() {
  // Reset first so a Keep or Gone answer leaves no earlier agreement behind.
  m_bCancelAgreedForExit = FALSE;
  switch (AskCancel(TRUE)) {
    case CancelAnswer::Keep:
      return FALSE;
    case CancelAnswer::Gone:
      // Closed meanwhile: nothing of it is left to touch or to keep.
      return TRUE;
    case CancelAnswer::Cancel:
      break;
  }
  // Recorded so the WM_CLOSE this exit sends later does not ask a second time.
  m_bCancelAgreedForExit = TRUE;
  return TRUE;
}

CPostNewsMDIChildWnd::CancelAnswer CPostNewsMDIChildWnd::AskCancel(BOOL bExiting) {
  // After Send Now or Send Later, CloseSent has turned the question off.
  if (!m_bConfirmClose) return CancelAnswer::Cancel;
  // During an exit the default button is No, so pressing Enter keeps the posting.
  const UINT nType = MB_YESNO | MB_ICONQUESTION | (bExiting ? MB_DEFBUTTON2 : 0);
  switch (AskAboutWork(AfxLoadString(IDS_POST_CANCEL_POSTING), nType, IDS_POST_CANCEL_POSTING)) {
    // The window was destroyed while the box was up.
    case kClosedWhileAsking:
      return CancelAnswer::Gone;
    case IDYES:
      return CancelAnswer::Cancel;
    default:
      return CancelAnswer::Keep;
  }
}

// Cancel and Close Window both go through WM_CLOSE, so both get the same close question.
void CPostNewsMDIChildWnd::OnCancel() { SendMessage(WM_CLOSE); }

void CPostNewsMDIChildWnd::OnExit() {
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}
