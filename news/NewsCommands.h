#pragma once
// CNewsCommands: the commands of the news window's menu, toolbar and keys.
// The window routes every command and its update here first; most act on
// the pane that has the focus or on one of the three panes, the posting
// commands open a post window and feed it through its messages, and Reply
// by Mail and Forward open a compose window through the services table.

#include <vector>

#include "platform/core/String.h"
#include "platform/ui/CmdTarget.h"

class CArticleHeader;
class CArticleHeaderView;
class CNewsDoc;
class CNewsGroupView;
class CNewsMDIChildWnd;
class CNewsView;
class CView;
class CWnd;
struct CGroupEntry;
struct CComposeRequest;
struct MSG;

// The post and outbox windows' messages, commands and the follow-up record.
#include "news/OutboxMDIChildWnd.h"
#include "news/PostNewsMDIChildWnd.h"

// Reply by Mail's quoting: ">" first, ">" after every CR LF, CR LF last.
CString QuoteArticleForMail(const char* pszText, size_t nLength);

// The From value belongs to the account: its address is the login name, an
// at sign and the mail domain (the domain in any case).
BOOL IsOwnArticle(const char* pszFrom, const CString& strLoginName, const CString& strMailDomain);

class CNewsCommands : public CCmdTarget {
 public:
  // Which pane has the focus.
  enum Pane { paneNone, paneGroups, paneHeaders, paneArticle };

  explicit CNewsCommands(CNewsMDIChildWnd* pFrame) : m_pFrame(pFrame) {}

  // The window's key handling (after the base frame's): Tab and Shift+Tab
  // between the panes and the Ctrl shortcuts. TRUE when the key was used.
  BOOL TranslateKey(MSG* pMsg);
  Pane FocusPane() const;

  // Command bodies, callable directly.
  void OnSaveArticle();
  void OnPrintArticle();
  void OnLaunchAttachment();
  void OnSaveAttachment();
  void OnExit();
  void OnEditCopy();
  void OnEditDelete();
  void OnSelectAll();
  void OnFind();
  void OnShowSubscribed();
  void OnShowAll();
  void OnOutbox();
  void OnNewHeadersSelected();
  void OnNewHeadersSubscribed();
  void OnAllHeadersSelected();
  void OnGetArticles();
  void OnGetMarked();
  void OnGetMarkedAllGroups();
  void OnPostOutbox();
  void OnPostNew();
  void OnFollowup();
  void OnReplyByMail();
  void OnForward();
  void OnCancelPosting();
  void OnAddNewsgroup();
  // Add Newsgroup's work once the dialog gave a name.
  void AddNewsgroup(const CString& strName);
  void OnSubscribe();
  void OnFilterGroup();
  void OnMarkGroupsRead();
  void OnMarkForRetrieval();
  void OnMarkRead();
  void OnMarkUnread();
  void OnPreviousUnread();
  void OnNextUnread();
  void OnRetrieveNextUnread();
  void OnPreviousArticle();
  void OnNextArticle();
  void OnExpandAll();
  void OnCollapseAll();
  void OnCloseWindow();
  void OnNewWindow();

  // Test seams: the answer of the account check (login name, mail domain,
  // whether a connection object exists).
  virtual BOOL HasConnection() const;
  virtual CString GetLoginName() const;
  virtual CString GetMailDomain() const;

 protected:
  afx_msg void OnNothing();
  afx_msg void OnUpdateNever(CCmdUI* pCmdUI);
  afx_msg void OnUpdateHeaderOrArticle(CCmdUI* pCmdUI);
  afx_msg void OnUpdateArticle(CCmdUI* pCmdUI);
  afx_msg void OnUpdateGroups(CCmdUI* pCmdUI);
  afx_msg void OnUpdateHeaders(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDelete(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSelectAllFind(CCmdUI* pCmdUI);
  afx_msg void OnUpdateShowSubscribed(CCmdUI* pCmdUI);
  afx_msg void OnUpdateShowAll(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  CNewsDoc* Doc() const;
  CNewsGroupView* Groups() const;
  CArticleHeaderView* Headers() const;
  CNewsView* Article() const;
  CGroupEntry* Group() const;
  // The selected header, the header pane looking (it takes the focus for
  // that, selecting the topmost row when none is, not showing it).
  CArticleHeader* SelectedHeader() const;
  // The header of the selected row, or null, without selecting one for the
  // user (Cancel Your Posting acts on it).
  CArticleHeader* ChosenHeader() const;
  // The article Reply by Mail, Forward and Followup answer: the one whose
  // text the article pane shows, whatever row was selected since. With
  // none on screen: null, after a beep when a row is selected, else after
  // message nNoneSelected.
  CArticleHeader* AnsweredHeader(UINT nNoneSelected, UINT nIconNone) const;
  // A new post window's frame, or null.
  CWnd* NewPostWindow() const;
  // The outbox window when the outbox holds postings, opened or activated.
  CWnd* OpenOutboxWindow() const;
  // Builds and sends a compose request; bReply: Reply by Mail.
  void MailArticle(BOOL bReply);
  const char* StoredArticleText(CArticleHeader* pHeader, DWORD* pLength);
  void ShowView(int nMode);

  CNewsMDIChildWnd* m_pFrame;
};
