// The news window's commands.

#include "news/NewsCommands.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "news/ArticleHeaderView.h"
#include "news/NewsDialogs.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsText.h"
#include "news/NewsView.h"
#include "news/NewsViewStrings.h"
#include "news/OutboxDoc.h"
#include "news/PostNewsDoc.h"
#include "news/StoreMessages.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ComposeRequest.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "shell/SuiteAppBase.h"

namespace {

// The IDs this file's message map and TranslateKey use; several commands share a handler or an
// update rule.
enum : UINT {
  ID_SAVE_ARTICLE = 32911,
  ID_PRINT_ARTICLE = 33487,
  ID_LAUNCH_ATTACHMENT = 33489,
  ID_SAVE_ATTACHMENT = 40000,
  ID_EXIT = 33515,
  ID_CUT = 57635,
  ID_COPY = 57634,
  ID_PASTE = 57637,
  ID_DELETE = 33476,
  ID_SELECT_ALL = 33429,
  ID_FIND = 57636,
  ID_SHOW_SUBSCRIBED = 33422,
  ID_SHOW_ALL = 33423,
  ID_OUTBOX = 32913,
  ID_NEW_HEADERS_SELECTED = 32891,
  ID_NEW_HEADERS_SUBSCRIBED = 33472,
  ID_ALL_HEADERS_SELECTED = 33463,
  ID_NEW_HEADERS_SUBSCRIBED_KEY = 33445,
  ID_GET_ARTICLES = 33417,
  ID_GET_MARKED = 33440,
  ID_GET_MARKED_ALL = 33431,
  ID_POST_OUTBOX = 32839,
  ID_POST_NEW = 33447,
  ID_FOLLOWUP = 32885,
  ID_REPLY = 33450,
  ID_FORWARD = 33452,
  ID_CANCEL_POSTING = 32887,
  ID_ADD_NEWSGROUP = 40010,
  ID_SUBSCRIBE = 32869,
  ID_FILTER = 32915,
  ID_MARK_GROUPS_READ = 33456,
  ID_MARK_RETRIEVAL = 33437,
  ID_MARK_READ = 32867,
  ID_MARK_UNREAD = 33419,
  ID_PREVIOUS_UNREAD = 32918,
  ID_NEXT_UNREAD = 32916,
  ID_RETRIEVE_NEXT_UNREAD = 32917,
  ID_PREVIOUS_ARTICLE = 32919,
  ID_NEXT_ARTICLE = 33492,
  ID_EXPAND_ALL = 33430,
  ID_COLLAPSE_ALL = 33433,
  ID_CLOSE_WINDOW = 32907,
  ID_NEW_WINDOW = 32872,
};

}  // namespace

// Puts '>' at the start and after each CRLF, and copies a lone CR or LF as it is. Example:
// "a\r\nb" becomes ">a\r\n>b\r\n", and "a\r\n" becomes ">a\r\n>\r\n", since a closing CRLF always
// follows.
CString QuoteArticleForMail(const char* pszText, size_t nLength) {
  std::string quoted;
  quoted.reserve(nLength + nLength / 16 + 4);
  quoted += '>';
  for (size_t i = 0; i < nLength; ++i) {
    if (pszText[i] == '\r' && i + 1 < nLength && pszText[i + 1] == '\n') {
      quoted += "\r\n>";
      ++i;
    } else {
      quoted += pszText[i];
    }
  }
  quoted += "\r\n";
  return CString(quoted.c_str());
}

BOOL IsOwnArticle(const char* pszFrom, const CString& strLoginName, const CString& strMailDomain) {
  if (!pszFrom || strLoginName.IsEmpty()) return FALSE;
  std::unique_ptr<char[]> address(new char[std::strlen(pszFrom) + 1]);
  ExtractMailAddress(pszFrom, address.get());
  CString strAddress(address.get());
  strAddress.Trim();
  const int nAt = strAddress.ReverseFind('@');
  if (nAt < 0) return FALSE;
  return strAddress.Left(nAt) == strLoginName && strAddress.Mid(nAt + 1).CompareNoCase(strMailDomain) == 0;
}

// Commands without an ON_UPDATE_COMMAND_UI entry stay enabled; Cut and Paste map to an empty
// handler and are always disabled.
BEGIN_MESSAGE_MAP(CNewsCommands, CCmdTarget)
ON_COMMAND(ID_SAVE_ARTICLE, OnSaveArticle)
ON_COMMAND(ID_PRINT_ARTICLE, OnPrintArticle)
ON_COMMAND(ID_LAUNCH_ATTACHMENT, OnLaunchAttachment)
ON_UPDATE_COMMAND_UI(ID_LAUNCH_ATTACHMENT, OnUpdateHeaderOrArticle)
ON_COMMAND(ID_SAVE_ATTACHMENT, OnSaveAttachment)
ON_COMMAND(ID_EXIT, OnExit)
ON_COMMAND(ID_CUT, OnNothing)
ON_UPDATE_COMMAND_UI(ID_CUT, OnUpdateNever)
ON_COMMAND(ID_PASTE, OnNothing)
ON_UPDATE_COMMAND_UI(ID_PASTE, OnUpdateNever)
ON_COMMAND(ID_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_COPY, OnUpdateArticle)
ON_COMMAND(ID_DELETE, OnEditDelete)
ON_UPDATE_COMMAND_UI(ID_DELETE, OnUpdateDelete)
ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
ON_UPDATE_COMMAND_UI(ID_SELECT_ALL, OnUpdateSelectAllFind)
ON_COMMAND(ID_FIND, OnFind)
ON_UPDATE_COMMAND_UI(ID_FIND, OnUpdateSelectAllFind)
ON_COMMAND(ID_SHOW_SUBSCRIBED, OnShowSubscribed)
ON_UPDATE_COMMAND_UI(ID_SHOW_SUBSCRIBED, OnUpdateShowSubscribed)
ON_COMMAND(ID_SHOW_ALL, OnShowAll)
ON_UPDATE_COMMAND_UI(ID_SHOW_ALL, OnUpdateShowAll)
ON_COMMAND(ID_OUTBOX, OnOutbox)
ON_COMMAND(ID_NEW_HEADERS_SELECTED, OnNewHeadersSelected)
ON_COMMAND(ID_NEW_HEADERS_SUBSCRIBED, OnNewHeadersSubscribed)
ON_COMMAND(ID_NEW_HEADERS_SUBSCRIBED_KEY, OnNewHeadersSubscribed)
ON_COMMAND(ID_ALL_HEADERS_SELECTED, OnAllHeadersSelected)
ON_COMMAND(ID_GET_ARTICLES, OnGetArticles)
ON_COMMAND(ID_GET_MARKED, OnGetMarked)
ON_COMMAND(ID_GET_MARKED_ALL, OnGetMarkedAllGroups)
ON_COMMAND(ID_POST_OUTBOX, OnPostOutbox)
ON_COMMAND(ID_POST_NEW, OnPostNew)
ON_COMMAND(ID_FOLLOWUP, OnFollowup)
ON_UPDATE_COMMAND_UI(ID_FOLLOWUP, OnUpdateHeaderOrArticle)
ON_COMMAND(ID_REPLY, OnReplyByMail)
ON_COMMAND(ID_FORWARD, OnForward)
ON_COMMAND(ID_CANCEL_POSTING, OnCancelPosting)
ON_COMMAND(ID_ADD_NEWSGROUP, OnAddNewsgroup)
ON_COMMAND(ID_SUBSCRIBE, OnSubscribe)
ON_UPDATE_COMMAND_UI(ID_SUBSCRIBE, OnUpdateGroups)
ON_COMMAND(ID_FILTER, OnFilterGroup)
ON_UPDATE_COMMAND_UI(ID_FILTER, OnUpdateGroups)
ON_COMMAND(ID_MARK_GROUPS_READ, OnMarkGroupsRead)
ON_UPDATE_COMMAND_UI(ID_MARK_GROUPS_READ, OnUpdateGroups)
ON_COMMAND(ID_MARK_RETRIEVAL, OnMarkForRetrieval)
ON_UPDATE_COMMAND_UI(ID_MARK_RETRIEVAL, OnUpdateHeaders)
ON_COMMAND(ID_MARK_READ, OnMarkRead)
ON_UPDATE_COMMAND_UI(ID_MARK_READ, OnUpdateHeaders)
ON_COMMAND(ID_MARK_UNREAD, OnMarkUnread)
ON_UPDATE_COMMAND_UI(ID_MARK_UNREAD, OnUpdateHeaders)
ON_COMMAND(ID_PREVIOUS_UNREAD, OnPreviousUnread)
ON_UPDATE_COMMAND_UI(ID_PREVIOUS_UNREAD, OnUpdateHeaderOrArticle)
ON_COMMAND(ID_NEXT_UNREAD, OnNextUnread)
ON_UPDATE_COMMAND_UI(ID_NEXT_UNREAD, OnUpdateHeaderOrArticle)
ON_COMMAND(ID_RETRIEVE_NEXT_UNREAD, OnRetrieveNextUnread)
ON_UPDATE_COMMAND_UI(ID_RETRIEVE_NEXT_UNREAD, OnUpdateHeaderOrArticle)
ON_COMMAND(ID_PREVIOUS_ARTICLE, OnPreviousArticle)
ON_UPDATE_COMMAND_UI(ID_PREVIOUS_ARTICLE, OnUpdateHeaderOrArticle)
ON_COMMAND(ID_NEXT_ARTICLE, OnNextArticle)
ON_UPDATE_COMMAND_UI(ID_NEXT_ARTICLE, OnUpdateHeaderOrArticle)
ON_COMMAND(ID_EXPAND_ALL, OnExpandAll)
ON_COMMAND(ID_COLLAPSE_ALL, OnCollapseAll)
ON_COMMAND(ID_CLOSE_WINDOW, OnCloseWindow)
ON_COMMAND(ID_NEW_WINDOW, OnNewWindow)
END_MESSAGE_MAP()

// Panes -------------------------------------------------------------------------

CNewsDoc* CNewsCommands::Doc() const { return m_pFrame->GetNewsDoc(); }
// Each accessor asks the frame on every call and may return null, so the handlers check before
// they use a pane.
CNewsGroupView* CNewsCommands::Groups() const { return m_pFrame->GetGroupView(); }
CArticleHeaderView* CNewsCommands::Headers() const { return m_pFrame->GetHeaderView(); }
CNewsView* CNewsCommands::Article() const { return m_pFrame->GetArticleView(); }
CGroupEntry* CNewsCommands::Group() const { return m_pFrame->GetCurrentGroup(); }

// A pane counts when it, or a child of it, has the keyboard focus; otherwise the frame's active
// view decides, so the update rules still work while the window is inactive.
CNewsCommands::Pane CNewsCommands::FocusPane() const {
  CWnd* pFocus = CWnd::GetFocus();
  auto is = [pFocus](CWnd* pView) {
    return pView && pFocus && pView->m_hWnd && (pFocus == pView || pView->IsChild(pFocus));
  };
  if (is(Groups())) return paneGroups;
  if (is(Headers())) return paneHeaders;
  if (is(Article())) return paneArticle;
  // No pane has the keyboard (the window is not active): its active pane.
  CView* pActive = m_pFrame->GetActiveView();
  if (pActive && pActive == static_cast<CView*>(Groups())) return paneGroups;
  if (pActive && pActive == static_cast<CView*>(Headers())) return paneHeaders;
  if (pActive && pActive == static_cast<CView*>(Article())) return paneArticle;
  return paneNone;
}

// Unlike ChosenHeader, this moves the focus to the header pane and selects the topmost row when
// none is selected, without showing its article.
CArticleHeader* CNewsCommands::SelectedHeader() const {
  return Headers() ? Headers()->TakeSelectedHeader(FALSE) : nullptr;
}

CArticleHeader* CNewsCommands::ChosenHeader() const {
  return Headers() ? Headers()->GetSelectedHeader() : nullptr;
}

// The article shown in the pane comes first. Otherwise there is a beep when a row is merely
// selected, and the given message and icon when none is.
CArticleHeader* CNewsCommands::AnsweredHeader(UINT nNoneSelected, UINT nIconNone) const {
  if (CArticleHeader* pShown = Headers() ? Headers()->ShownHeader() : nullptr) return pShown;
  // Nothing on screen to answer: a row selected for the user (after a
  // delete, or as the pane took the focus) is not answered either.
  if (ChosenHeader())
    MessageBeep(MB_OK);
  else
    AfxMessageBox(nNoneSelected, MB_OK | nIconNone);
  return nullptr;
}

// Update rules --------------------------------------------------------------------

void CNewsCommands::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// The article is read-only and the panes hold no text to cut or paste.
void CNewsCommands::OnNothing() {}

void CNewsCommands::OnUpdateHeaderOrArticle(CCmdUI* pCmdUI) {
  const Pane pane = FocusPane();
  pCmdUI->Enable(pane == paneHeaders || pane == paneArticle);
}

void CNewsCommands::OnUpdateArticle(CCmdUI* pCmdUI) { pCmdUI->Enable(FocusPane() == paneArticle); }
void CNewsCommands::OnUpdateGroups(CCmdUI* pCmdUI) { pCmdUI->Enable(FocusPane() == paneGroups); }
void CNewsCommands::OnUpdateHeaders(CCmdUI* pCmdUI) { pCmdUI->Enable(FocusPane() == paneHeaders); }

// Delete is also enabled when there is no active view; only an active article pane disables it.
void CNewsCommands::OnUpdateDelete(CCmdUI* pCmdUI) {
  CView* pActive = m_pFrame->GetActiveView();
  pCmdUI->Enable(!pActive || pActive != static_cast<CView*>(Article()));
}

// Select All and Find need something to act on: a group in the groups pane, a row in the header
// pane; the article pane always qualifies.
void CNewsCommands::OnUpdateSelectAllFind(CCmdUI* pCmdUI) {
  switch (FocusPane()) {
    case paneGroups:
      pCmdUI->Enable(Groups()->HasGroups());
      break;
    case paneHeaders:
      pCmdUI->Enable(Headers()->HasRows());
      break;
    case paneArticle:
      pCmdUI->Enable(TRUE);
      break;
    default:
      pCmdUI->Enable(FALSE);
  }
}

void CNewsCommands::OnUpdateShowSubscribed(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(Groups() && Groups()->GetMode() == CNewsGroupView::modeSubscribed);
  // Show Subscribed is disabled while nothing is subscribed, which also keeps that view from
  // showing an empty list.
  pCmdUI->Enable(Doc() && Doc()->GetSubscribedCount() > 0);
}

void CNewsCommands::OnUpdateShowAll(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(Groups() && Groups()->GetMode() == CNewsGroupView::modeAll);
}

// File ------------------------------------------------------------------------------

// Save and Print take the article on screen; with none, the selected row's
// (the topmost row's when none is selected).
void CNewsCommands::OnSaveArticle() {
  // The shown article is saved from the pane's text (a null argument below); otherwise the
  // selected row's stored text is copied out.
  CArticleHeader* pHeader = Headers() ? Headers()->ShownHeader() : nullptr;
  const BOOL bShown = pHeader != nullptr;
  if (!bShown) pHeader = SelectedHeader();
  // The stored article of a row not shown is written without showing it:
  // a save, or a cancelled one, does not mark it read.
  std::string stored;
  if (pHeader && pHeader->TestFlag(HDR_HASBODY) && !bShown && Doc() && Group()) {
    if (Doc()->GetArticleText(pHeader, Group())) {
      // The group's text buffer is shared, so its contents are copied into stored before anything
      // else can rebuild it.
      const char* pszText = Doc()->GetArticleTextBuffer(Group());
      stored = pszText ? pszText : "";
    }
    // A body found missing changes the row's image.
    if (Headers()) Headers()->RedrawArticle(pHeader->m_nArticle);
  }
  // Either the pane has text or a stored copy was read; a header with the body flag but no
  // readable text still gets the "nothing to save" message.
  const BOOL bText = bShown ? Article() && !Article()->GetArticleText().empty() : !stored.empty();
  if (!pHeader || !pHeader->TestFlag(HDR_HASBODY) || !bText) {
    AfxMessageBox(IDS_NEWS_NO_ARTICLE_TO_SAVE, MB_OK | MB_ICONSTOP);
    return;
  }
  if (Article()) Article()->SaveArticle(bShown ? nullptr : &stored);
}

void CNewsCommands::OnPrintArticle() {
  // Printing goes through the article pane, so only text that pane shows can be printed;
  // ShowSelectedRow returns null for a thread row, which ends in the message below.
  CArticleHeader* pHeader = Headers() ? Headers()->ShownHeader() : nullptr;
  if (!pHeader) {
    pHeader = SelectedHeader();
    // The pane prints what it shows: the row is shown first, as a click
    // shows it.
    if (pHeader && pHeader->TestFlag(HDR_HASBODY)) pHeader = Headers()->ShowSelectedRow();
  }
  if (!pHeader || !pHeader->TestFlag(HDR_HASBODY) || !Article() || Article()->GetArticleText().empty()) {
    AfxMessageBox(IDS_NEWS_NO_ARTICLE_TO_PRINT, MB_OK | MB_ICONSTOP);
    return;
  }
  if (Article()) Article()->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CNewsCommands::OnLaunchAttachment() {
  if (Headers()) Headers()->LaunchAttachment();
}

void CNewsCommands::OnSaveAttachment() {
  if (Headers()) Headers()->SaveAttachment();
}

// Posting WM_CLOSE lets the main window run its own close handling after this command returns.
void CNewsCommands::OnExit() {
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE, 0, 0);
}

// Edit ------------------------------------------------------------------------------

void CNewsCommands::OnEditCopy() {
  // Copy acts only on the article pane's rich-edit selection.
  if (Article() && FocusPane() == paneArticle) Article()->GetRichEditCtrl().Copy();
}

// In the header pane every selected article is deleted after the question; from the article pane,
// or with no pane, only the selected row's article is deleted.
void CNewsCommands::OnEditDelete() {
  switch (FocusPane()) {
    case paneGroups:
      Groups()->DeleteSelectedGroups();
      break;
    case paneHeaders:
      Headers()->DeleteSelectedArticles();
      break;
    default:
      if (Headers()) Headers()->DeleteSelectedArticleOnly();
  }
}

void CNewsCommands::OnSelectAll() {
  switch (FocusPane()) {
    case paneGroups:
      Groups()->SelectAll(TRUE);
      break;
    case paneHeaders:
      Headers()->SelectAll(TRUE);
      break;
    case paneArticle:
      Article()->GetRichEditCtrl().SetSel(0, -1);
      break;
    default:
      break;
  }
}

// The find dialogs are modeless and kept on the frame: a second Find brings the open one forward
// instead of creating another.
void CNewsCommands::OnFind() {
  switch (FocusPane()) {
    case paneGroups:
      if (m_pFrame->m_pGroupFindDlg)
        m_pFrame->m_pGroupFindDlg->SetActiveWindow();
      else
        m_pFrame->m_pGroupFindDlg = new CFindNewsGroupDlg(m_pFrame, m_pFrame);
      break;
    case paneHeaders:
      if (m_pFrame->m_pHeaderFindDlg)
        m_pFrame->m_pHeaderFindDlg->SetActiveWindow();
      else
        m_pFrame->m_pHeaderFindDlg = new CFindTopicDlg(m_pFrame, m_pFrame);
      break;
    case paneArticle:
      Article()->OnEditFind();
      break;
    default:
      break;
  }
}

// View ------------------------------------------------------------------------------

void CNewsCommands::ShowView(int nMode) {
  // The choice is stored in the document's flag as well as applied to the groups pane.
  if (!Groups() || !Doc()) return;
  Groups()->ShowMode(nMode, FALSE);
  Doc()->m_bShowSubscribedGroups = nMode == CNewsGroupView::modeSubscribed;
}

void CNewsCommands::OnShowSubscribed() { ShowView(CNewsGroupView::modeSubscribed); }
void CNewsCommands::OnShowAll() { ShowView(CNewsGroupView::modeAll); }

// Returns the outbox frame, or null when there is nothing to show: an open outbox with no items,
// or a missing or empty list file.
CWnd* CNewsCommands::OpenOutboxWindow() const {
  // An outbox without postings has nothing to show: no window is opened
  // for an empty list.
  if (COutboxDoc* pOpen = FindOutboxDoc(); pOpen && pOpen->GetItemCount() == 0) return nullptr;
  if (!FindOutboxDoc()) {
    // With no outbox open, the list is loaded only to find out whether it is empty; the items are
    // freed straight away.
    CObList items;
    COutboxListDamage damage;
    const CString path = GetOutboxListPath();
    const NewsArchiveRead read = LoadOutboxList(path, items, GetOutboxFolder(), nullptr, &damage);
    const bool bEmpty = items.IsEmpty();
    DeleteOutboxItems(items);
    // Damage is told once: here, unless the list stayed where it was and
    // the window's own read below meets it again.
    if (read == NewsArchiveRead::Damaged && (damage.strFile != path || bEmpty)) TellOutboxListDamage(damage);
    // A missing list or one without items opens no window.
    if (read == NewsArchiveRead::Missing || bEmpty) return nullptr;
  }
  COutboxDoc* pOutbox = ::OpenOutboxWindow();
  if (!pOutbox) return nullptr;
  // The frame of the outbox document's first view is returned, so callers can post commands to it.
  POSITION pos = pOutbox->GetFirstViewPosition();
  CView* pView = pos ? pOutbox->GetNextView(pos) : nullptr;
  return pView ? pView->GetParentFrame() : nullptr;
}

void CNewsCommands::OnOutbox() {
  if (!OpenOutboxWindow()) AfxMessageBox(IDS_NEWS_NO_OUTBOX_MESSAGES, MB_OK | MB_ICONINFORMATION);
}

// Online ----------------------------------------------------------------------------

void CNewsCommands::OnNewHeadersSelected() {
  // Fetches new headers only for the groups selected in the groups pane.
  if (Groups()) Groups()->GetHeadersForSelection(CNewsTask::modeNewHeaders);
}

void CNewsCommands::OnNewHeadersSubscribed() {
  // New headers only, as the command's name says: fetching every header of
  // every subscribed group past the stored range is Get All Headers' work.
  if (!Doc()) return;
  // Every subscribed group is handed to the frame as a single batch of new-header tasks; nothing
  // is dispatched when none are subscribed.
  std::vector<CGroupEntry*> entries;
  Doc()->GetSubscribedEntries(entries);
  if (!entries.empty()) m_pFrame->DispatchGroupTasks(entries, CNewsTask::modeNewHeaders);
}

void CNewsCommands::OnAllHeadersSelected() {
  if (Groups()) Groups()->GetHeadersForSelection(CNewsTask::modeAllHeaders);
}

void CNewsCommands::OnGetArticles() {
  if (Headers()) Headers()->GetArticlesForSelection();
}

void CNewsCommands::OnGetMarked() {
  if (Doc() && Group()) Doc()->RetrieveMarked(m_pFrame, Group());
}

// Entries are collected first, so RetrieveMarked never runs while the group map is being walked;
// the wait cursor lasts for the whole loop.
void CNewsCommands::OnGetMarkedAllGroups() {
  CNewsDoc* pDoc = Doc();
  if (!pDoc) return;
  CWaitCursor wait;
  std::vector<CGroupEntry*> entries;
  for (POSITION pos = pDoc->GetGroupMap().GetStartPosition(); pos;) {
    CString name;
    CObject* pObject = nullptr;
    pDoc->GetGroupMap().GetNextAssoc(pos, name, pObject);
    auto* pItem = static_cast<CNewsGroupItem*>(pObject);
    if (pItem && pItem->GetEntry()) entries.push_back(pItem->GetEntry());
  }
  for (CGroupEntry* pEntry : entries) pDoc->RetrieveMarked(m_pFrame, pEntry);
}

void CNewsCommands::OnPostOutbox() {
  CWnd* pOutbox = OpenOutboxWindow();
  if (!pOutbox) {
    AfxMessageBox(IDS_NEWS_NO_MESSAGES_TO_POST, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Posted rather than sent, so the outbox window sends everything after this command returns.
  pOutbox->PostMessage(WM_COMMAND, ID_OUTBOX_SEND_ALL, 0);
}

// A new posting document is opened from the suite's template; null when there is no template, no
// document or no view.
CWnd* CNewsCommands::NewPostWindow() const {
  CSuiteAppBase* pApp = GetSuiteApp();
  if (!pApp || !pApp->m_pPostNewsTemplate) return nullptr;
  CDocument* pPost = pApp->m_pPostNewsTemplate->OpenDocumentFile(nullptr);
  if (!pPost) return nullptr;
  // The signature goes under the posting as the news settings say.
  if (auto* pPostDoc = dynamic_cast<CPostNewsDoc*>(pPost); pPostDoc && Doc())
    pPostDoc->m_bIncludeSignature = Doc()->m_bIncludeSignature;
  POSITION pos = pPost->GetFirstViewPosition();
  CView* pView = pos ? pPost->GetNextView(pos) : nullptr;
  return pView ? pView->GetParentFrame() : nullptr;
}

// Without a current group the posting window still opens, but no newsgroup is filled in.
void CNewsCommands::OnPostNew() {
  CWnd* pPost = NewPostWindow();
  if (!pPost || !Group()) return;
  pPost->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>(Group()->GetName()));
}

void CNewsCommands::OnFollowup() {
  if (!Group()) {
    AfxMessageBox(IDS_NEWS_NO_GROUP_SELECTED, MB_OK | MB_ICONSTOP);
    return;
  }
  CArticleHeader* pHeader = AnsweredHeader(IDS_NEWS_SELECT_FOLLOWUP, MB_ICONINFORMATION);
  if (!pHeader) return;
  const char* pszText = nullptr;
  DWORD nLength = 0;
  // Reading the text also shows this article in the pane (see StoredArticleText).
  if (pHeader->TestFlag(HDR_HASBODY)) pszText = StoredArticleText(pHeader, &nLength);
  if (!pszText || !*pszText) {
    // With no body, the user may still follow up with empty text.
    if (AfxMessageBox(IDS_NEWS_NO_BODY_FOLLOWUP, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    pszText = "";
    nLength = 0;
  }
  CWnd* pPost = NewPostWindow();
  if (!pPost) return;
  pPost->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>(Group()->GetName()));
  FollowUpInfo record;
  record.pszSubject = pHeader->GetField(HDR_FIELD_SUBJECT);
  record.pszFrom = pHeader->GetField(HDR_FIELD_FROM);
  record.pszMessageId = pHeader->GetField(HDR_FIELD_MESSAGE_ID);
  record.pszText = pszText;
  // The stored length counts the closing NUL, which is no part of the text.
  record.nTextLength = nLength > 0 ? nLength - 1 : std::strlen(pszText);
  record.pszReferences = pHeader->GetField(HDR_FIELD_REFERENCES);
  pPost->SendMessage(WM_POST_FOLLOWUP, 0, reinterpret_cast<LPARAM>(&record));
}

// The header's own article, read from the store again: the group's one text
// buffer may hold what another window built since. The pane shows it anew.
const char* CNewsCommands::StoredArticleText(CArticleHeader* pHeader, DWORD* pLength) {
  *pLength = 0;
  // Returns null, with a length of 0, when there is no document or group or the text cannot be
  // read. The length includes the closing NUL.
  CNewsDoc* pDoc = Doc();
  if (!pDoc || !Group() || !pDoc->GetArticleText(pHeader, Group())) return nullptr;
  if (CNewsView* pView = m_pFrame->GetArticleView()) pView->ShowArticleText(Group(), pHeader);
  *pLength = pDoc->GetArticleTextLength(Group());
  return pDoc->GetArticleTextBuffer(Group());
}

void CNewsCommands::MailArticle(BOOL bReply) {
  // One compose window at a time: the open one comes forward, as from the
  // mail window.
  if (CSuiteAppBase* pApp = GetSuiteApp(); pApp && pApp->ShowOpenComposeWindow()) return;
  if (!Group()) {
    AfxMessageBox(IDS_NEWS_NO_GROUP_SELECTED, MB_OK | MB_ICONSTOP);
    return;
  }
  CArticleHeader* pHeader = AnsweredHeader(IDS_NEWS_NO_MESSAGE_TEXT, MB_ICONSTOP);
  if (!pHeader) return;
  // Forward without a body returns silently; Reply also needs a From field and shows a message
  // when either is missing.
  if (!pHeader->TestFlag(HDR_HASBODY) || (bReply && !pHeader->GetFieldLength(HDR_FIELD_FROM))) {
    if (bReply) AfxMessageBox(IDS_NEWS_NO_MESSAGE_TEXT, MB_OK | MB_ICONSTOP);
    return;
  }
  DWORD nLength = 0;
  const char* pszText = StoredArticleText(pHeader, &nLength);
  // The body went from the disk meanwhile (the store has said so).
  if (!pszText) return;
  CString quoted;
  try {
    // Quoted as the pane shows it, in the charset the article is in.
    const std::string text =
        ArticleAsText(std::string_view(pszText, nLength > 0 ? nLength - 1 : std::strlen(pszText)));
    quoted = QuoteArticleForMail(text.data(), text.size());
  } catch (const std::bad_alloc&) {
    AfxMessageBox(IDS_NEWS_REPLY_NO_MEMORY, MB_OK | MB_ICONSTOP);
    return;
  }
  CComposeRequest request;
  if (bReply) {
    // The buffer is sized from the From field's length plus one for the extracted address.
    std::unique_ptr<char[]> address(new char[pHeader->GetFieldLength(HDR_FIELD_FROM) + 1]);
    ExtractMailAddress(pHeader->GetField(HDR_FIELD_FROM), address.get());
    request.m_strTo = address.get();
    request.m_strTo.Trim();
  }
  request.m_strSubject = pHeader->GetField(HDR_FIELD_SUBJECT) ? pHeader->GetField(HDR_FIELD_SUBJECT) : "";
  request.m_nBodyLength = quoted.GetLength();
  // The body points into quoted, which stays alive through the open call below.
  request.m_pszBody = quoted;
  const auto& open = ShellServices().openComposeWindow;
  // A missing or failing compose service only beeps.
  if (!open || !open(&request)) MessageBeep(MB_OK);
}

void CNewsCommands::OnReplyByMail() { MailArticle(TRUE); }
void CNewsCommands::OnForward() { MailArticle(FALSE); }

// Having a dialer counts as being connected; cancelling needs it.
BOOL CNewsCommands::HasConnection() const {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp && pApp->GetDialer() != nullptr;
}

CString CNewsCommands::GetLoginName() const {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp ? pApp->m_strLoginName : CString();
}

CString CNewsCommands::GetMailDomain() const { return g_MailDomain; }

void CNewsCommands::OnCancelPosting() {
  // Uses the selected row without moving the focus; a thread row of several articles gives null
  // and the selection prompt.
  CArticleHeader* pHeader = ChosenHeader();
  if (!pHeader) {
    AfxMessageBox(IDS_NEWS_SELECT_CANCEL, MB_OK | MB_ICONINFORMATION);
    return;
  }
  const char* pszId = pHeader->GetField(HDR_FIELD_MESSAGE_ID);
  // A missing Message-ID, the ID "<0>" or an empty From field cannot be cancelled.
  if (!pszId || std::strcmp(pszId, "<0>") == 0 || !pHeader->GetFieldLength(HDR_FIELD_FROM)) {
    AfxMessageBox(IDS_NEWS_CANNOT_CANCEL, MB_OK | MB_ICONSTOP);
    return;
  }
  if (!HasConnection()) {
    AfxMessageBox(IDS_NEWS_LOGIN_TO_CANCEL, MB_OK | MB_ICONSTOP);
    return;
  }
  // The whole address must be the account's: a longer name that merely
  // contains it is someone else's.
  if (!IsOwnArticle(pHeader->GetField(HDR_FIELD_FROM), GetLoginName(), GetMailDomain())) {
    AfxMessageBox(IDS_NEWS_NOT_YOUR_ARTICLE, MB_OK | MB_ICONSTOP);
    return;
  }
  if (AfxMessageBox(IDS_NEWS_CONFIRM_CANCEL, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (!Group()) return;
  // The ID is copied into a CString before the posting window opens.
  const CString strId = pszId;
  CWnd* pPost = NewPostWindow();
  if (!pPost) return;
  pPost->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>(Group()->GetName()));
  // The cancel goes out as a posting to the current group, with subject "ctlmsg <id>" and control
  // "cancel <id>", and is then sent at once by a posted command.
  CString subject = "ctlmsg " + strId;
  pPost->SendMessage(WM_POST_SET_SUBJECT, 0, reinterpret_cast<LPARAM>(subject.c_str()));
  CString control = "cancel " + strId;
  pPost->SendMessage(WM_POST_SET_CONTROL, 0, reinterpret_cast<LPARAM>(control.c_str()));
  pPost->PostMessage(WM_COMMAND, ID_POST_SEND_NOW, 0);
}

// Group -----------------------------------------------------------------------------

void CNewsCommands::OnAddNewsgroup() {
  // Surrounding blanks are trimmed, and an empty name adds nothing.
  CAddNewsgroupDlg dlg(m_pFrame);
  if (dlg.DoModal() != IDOK) return;
  dlg.m_strName.Trim();
  if (!dlg.m_strName.IsEmpty()) AddNewsgroup(dlg.m_strName);
}

void CNewsCommands::AddNewsgroup(const CString& strName) {
  CNewsDoc* pDoc = Doc();
  CNewsGroupView* pGroups = Groups();
  if (!pDoc || !pGroups || strName.IsEmpty()) return;
  CNewsUpdate update;
  update.nCode = CNewsUpdate::groupsAdded;
  // An existing group is not added again. In the all-groups view its row is selected and, if
  // needed, subscribed through the view. In the subscribed view an unsubscribed group is
  // subscribed in the document, the list is shown again and the other windows are told. An already
  // subscribed group is only selected.
  CGroupEntry* pEntry = pDoc->FindGroup(strName, nullptr);
  if (pEntry) {
    CNewsGroupItem* pItem = pDoc->GetGroupItem(pEntry);
    const BOOL bSubscribed = pItem && pItem->m_bSubscribed;
    if (pGroups->GetMode() == CNewsGroupView::modeAll) {
      pGroups->SelectGroupRow(pEntry);
      if (!bSubscribed) pGroups->ToggleSelectedSubscriptions();
    } else if (!bSubscribed) {
      pDoc->ToggleSubscription(pEntry);
      pGroups->ShowMode(CNewsGroupView::modeSubscribed, TRUE);
      pGroups->SelectGroupRow(pEntry);
      m_pFrame->UpdateOtherWindows(update);
    } else {
      pGroups->SelectGroupRow(pEntry);
    }
    return;
  }
  // A new group is subscribed as it is added, and the other windows are told with the same
  // groupsAdded update.
  pEntry = pDoc->AddGroup(strName);
  if (!pEntry) return;
  pDoc->ToggleSubscription(pEntry);
  pGroups->InsertGroupRow(pEntry);
  m_pFrame->UpdateOtherWindows(update);
}

void CNewsCommands::OnSubscribe() {
  if (Groups()) Groups()->ToggleSelectedSubscriptions();
}

void CNewsCommands::OnFilterGroup() {
  if (Groups()) Groups()->EditSelectedKillFile();
}

void CNewsCommands::OnMarkGroupsRead() {
  if (Groups()) Groups()->MarkSelectedGroupsRead();
  // Marking groups read can change the read state of the rows shown, so every header row is
  // redrawn.
  if (Headers()) Headers()->RedrawAll();
}

// Article ---------------------------------------------------------------------------

void CNewsCommands::OnMarkForRetrieval() {
  // Toggles the mark, and only when the header pane has the focus.
  if (FocusPane() == paneHeaders) Headers()->MarkForRetrieval(TRUE);
}

void CNewsCommands::OnMarkRead() {
  if (Headers()) Headers()->MarkRead(TRUE);
}

void CNewsCommands::OnMarkUnread() {
  if (Headers()) Headers()->MarkRead(FALSE);
}

void CNewsCommands::OnPreviousUnread() {
  if (Headers()) Headers()->PreviousUnread();
}

void CNewsCommands::OnNextUnread() {
  if (Headers()) Headers()->NextUnread();
}

void CNewsCommands::OnRetrieveNextUnread() {
  if (Headers()) Headers()->RetrieveNextUnread();
}

void CNewsCommands::OnPreviousArticle() {
  if (Headers()) Headers()->PreviousArticle();
}

void CNewsCommands::OnNextArticle() {
  if (Headers()) Headers()->NextArticle();
}

void CNewsCommands::OnExpandAll() {
  if (Headers()) Headers()->ExpandAll();
}

void CNewsCommands::OnCollapseAll() {
  if (Headers()) Headers()->CollapseAll();
}

// Window ----------------------------------------------------------------------------

void CNewsCommands::OnCloseWindow() { m_pFrame->PostMessage(WM_CLOSE, 0, 0); }

void CNewsCommands::OnNewWindow() {
  // Asks the main window for another news window through its own command.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_COMMAND, ID_INTERNET_NEWS, 0);
}

// Keys ----------------------------------------------------------------------------------

BOOL CNewsCommands::TranslateKey(MSG* pMsg) {
  // Only key-down messages are handled; returning FALSE leaves the key to normal processing.
  if (pMsg->message != WM_KEYDOWN) return FALSE;
  const UINT nKey = static_cast<UINT>(pMsg->wParam);
  if (nKey == VK_TAB) {
    const BOOL bBack = ::GetKeyState(VK_SHIFT) < 0;
    CWnd* order[] = {Groups(), Headers(), Article()};
    int nNow = -1;
    switch (FocusPane()) {
      case paneGroups:
        nNow = 0;
        break;
      case paneHeaders:
        nNow = 1;
        break;
      case paneArticle:
        nNow = 2;
        break;
      default:
        return FALSE;
    }
    // Panes cycle groups, headers, article. Shift goes back by adding 2: from headers (1), (1+2)%3
    // gives groups (0). A null target still consumes the Tab without moving the focus.
    CWnd* pNext = order[(nNow + (bBack ? 2 : 1)) % 3];
    if (pNext) {
      if (auto* pView = dynamic_cast<CView*>(pNext)) m_pFrame->SetActiveView(pView);
      pNext->SetFocus();
    }
    return TRUE;
  }
  // The remaining shortcuts need Ctrl held down; GetKeyState is negative while the key is down.
  if (::GetKeyState(VK_CONTROL) >= 0) return FALSE;
  UINT nCommand = 0;
  switch (nKey) {
    case VK_UP:
      nCommand = ID_COLLAPSE_ALL;
      break;
    case VK_DOWN:
      nCommand = ID_EXPAND_ALL;
      break;
    case 'A':
      nCommand = ID_ADD_NEWSGROUP;
      break;
    case 'B':
      nCommand = ID_LAUNCH_ATTACHMENT;
      break;
    case 'D':
      nCommand = ID_NEWS_STOP_ALL;
      break;
    case 'F':
      nCommand = ID_FIND;
      break;
    case 'L':
      nCommand = ID_FOLLOWUP;
      break;
    case 'N':
      nCommand = ID_POST_NEW;
      break;
    case 'R':
      // Whatever pane has the focus, though the menu item wants the
      // header pane's.
      OnMarkRead();
      return TRUE;
    case 'S':
      nCommand = ID_SAVE_ARTICLE;
      break;
    case 'U':
      OnMarkUnread();
      return TRUE;
    case 'W':
      nCommand = ID_NEW_WINDOW;
      break;
    default:
      return FALSE;
  }
  // The command is sent to the frame, so it reaches its handler through the normal command routing
  // before this returns; unlisted keys were already passed on.
  m_pFrame->SendMessage(WM_COMMAND, nCommand, 0);
  return TRUE;
}
