#pragma once
// CMailDropView: the folder pane of the mail reader. It hosts the folder
// tree and is the window the reader's POP3 and SMTP clients report to: it
// owns the Send All in Outbox client, follows the server folders' POP3
// jobs, runs the filters after new mail, and does the folder side of copy,
// move and delete.
//
// A POP3 client belongs to its server folder and is ended only through
// ClosePopClient, at its own report, by Stop or when the pane goes. A job
// report is acted on only while its request is still a running client's;
// any other is stale and ignored without reading it.

#include <memory>
#include <vector>

#include "mail/store/MailWindows.h"
#include "mail/ui/MailDropTree.h"
#include "net/Pop3Client.h"
#include "platform/ui/View.h"

class CGetMailDoc;
class CGetMailMDIChildWnd;
class CMailFolder;
class CMailMsg;
class CPopServer;
class CSmtpClient;
struct CMsgSearch;
struct CPopRequest;

class CMailDropView : public CView, public CMailFolderPane, public CMessageListView, public CMailJobView {
  DECLARE_DYNCREATE(CMailDropView)

 public:
  CMailDropView();
  ~CMailDropView() override;

  CGetMailDoc* GetMailDoc() const;
  CMailDropTree& GetTree() { return m_wndTree; }
  CGetMailMDIChildWnd* GetFrame() const { return m_pFrame; }

  // Kind 0 a server folder, 1 any folder, 2 the selection as it is. Null
  // when the requirement fails (with "Select the Inbox folder." or "Select
  // any folder. " when bShowMessage).
  CMailFolder* GetSelectedFolder(int nKind, BOOL bShowMessage);
  void SetStatusText(const char* pszText, int nPane);
  void ReloadMailbox();

  // The commands.
  void GetNewMail();
  void SendOutbox();
  void Stop();
  void CopyMoveMessages(CStringList& ids, BOOL bMove);
  void DeleteLocal(CStringList& ids);
  void TrashDeleted(CMailFolder* pFolder);
  void GetSelectedMessages(CStringList& ids);
  void FindFirst(const CMsgSearch& search);
  void FindNext(const CMsgSearch& search);

  // The message the list makes current when it is filled next.
  CMailMsg* SelectNeighbour(CMailFolder* pFolder, CMailMsg* pMsg, BOOL bKeep);
  CMailMsg* GetNextCurrentMessage() const { return m_pNextCurrent; }
  CMailMsg* TakeNextCurrentMessage();

  // A POP3 client of this pane's document runs; null when none.
  CPop3Client* GetRunningPopClient() const;
  CSmtpClient* GetSmtpClient() const { return m_pSmtpClient.get(); }
  BOOL HasClient() const { return GetRunningPopClient() || m_pSmtpClient; }
  int GetNewMessagesFlag() const { return m_nNewMessages; }
  void ClearNewMessagesFlag() { m_nNewMessages = 0; }

  // CMailFolderPane.
  CMailFolder* GetSelectedFolder() override;
  void FillAndSelect(const char* name) override;
  void SetPopFolder(CPopServer* pFolder) override { m_pPopFolder = pFolder; }
  BOOL StartPopSession(CPopServer* pFolder, int nJob, CStringList* pIds) override;
  BOOL IsClosed() const override { return !m_hWnd || IsDeletePending(); }
  // CMessageListView.
  void SetNextCurrentMessage(CMailFolder* pFolder, CStringList& ids) override;
  void RefreshMessageList(int keepCurrent) override;
  // CMailJobView.
  void SetMailFrameStatus(const char* pszText, int nFlag) override { SetStatusText(pszText, nFlag); }
  void SetMailRetrieved() override { m_nNewMessages = 1; }

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  void OnDraw(CDC*) override {}
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnMailRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnNewMailDone(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnNewMailFailed(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnSelectedDone(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnSelectedFailed(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnDeleteDone(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnDeleteFailed(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnMailMsgUpdate(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnSendDone(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnSendFailed(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnMailProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetPopClient(WPARAM, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The server folder whose running client has this request; null when the
  // request is stale. The request is compared, never read.
  CPopServer* ServerOfRequest(LPARAM lParam) const;
  BOOL IsSmtpRequest(LPARAM lParam) const;
  // Filters the server folder's new messages and, with AfterDownload 0,
  // empties it. FALSE when this window closed meanwhile (the blocked
  // messages' delete waited for the login): its document and folders are
  // gone.
  BOOL FilterNewMail(CPopServer* pServer);
  void EndNewMail(BOOL bFailed);
  // Keeps the messages the client left on the server, to tell once the fetch
  // is over (TellLeftOnServer).
  void NoteLeftOnServer(const CPop3Client& client);
  // The lines kept, as a box shows them: a few, then how many more; empties
  // them.
  CString TakeLeftOnServerText();
  void TellLeftOnServer();
  // Files what the SMTP client sent and writes the Outbox and SentMsg.
  void FileSentMessages();
  void EndSmtpJob();
  // Busy is cleared once no POP3 job of the pane runs.
  void ClearBusyWhenIdle();
  void SetBusy(int nBusy);
  void ShowStatus(UINT nId);

  // The last POP3 client started for this pane (as WM_SET_POP_CLIENT gave
  // it); the server folder owns it.
  CPop3Client* m_pPopClient = nullptr;
  std::unique_ptr<CSmtpClient> m_pSmtpClient;
  // Send All in Outbox waits for the login (the message loop runs).
  BOOL m_bAwaitingLogin = FALSE;
  CMailDropTree m_wndTree;
  int m_nNewMessages = 0;
  CGetMailMDIChildWnd* m_pFrame = nullptr;
  CPopServer* m_pPopFolder = nullptr;
  CMailMsg* m_pNextCurrent = nullptr;
  CMailFolder* m_pFindFolder = nullptr;
  // The user stopped the new-mail walk: no further server folder starts.
  BOOL m_bStopping = FALSE;
  // The lines of NoteLeftOnServer not yet told.
  std::vector<CString> m_leftOnServer;
  // How many more messages stay on the server, not named: a failed Get
  // did not come to them.
  size_t m_nNotReached = 0;
};
