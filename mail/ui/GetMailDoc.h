#pragma once
// CGetMailDoc: the document of the mail reader window. While the window is
// open it owns the mailbox: its folders (the user folders and the POP server
// inboxes, "DB" being the mailbox's own server), the folder tree read from
// mailfold.bin and the filters read from criteria.bin. It starts the POP3
// jobs of the reader (new mail, delete on the server) through the folder
// pane, and keeps the local copies of messages that are left on the server
// in step with the server folder's records: each record lists the folders
// holding a copy, and each copy carries a server reference.
//
// There is at most one. Opening it registers it with the mail store as the
// server-message sink and as the filter engine's document; closing it
// withdraws both.

#include <memory>
#include <vector>

#include "mail/store/Criteria.h"
#include "mail/store/MailWindows.h"
#include "platform/core/String.h"
#include "platform/ui/Doc.h"

class CArchive;
class CFolder;
class CGetMailMDIChildWnd;
class CMailFolder;
class CMailFolderTree;
class CMailMsg;
class CMessageListView;
class CPopServer;
class CServerRefKeeper;
class CStringList;

// What one call of CGetMailDoc::StartNewMail came to.
enum class NewMailStart {
  Started,        // the next server folder's new-mail job runs
  NoMoreFolders,  // every server folder has had its job
  NotConnected,   // no connection came about
  NoServer,       // the mailbox has no server folder; the user has been told
  StartFailed,    // the job could not start; the user has been told and busy is cleared
  Closed,         // the pane or the document closed while the login was awaited: touch neither
};

class CGetMailDoc : public CDocument, public CMailFilterDocument, public CServerMessageSink {
  DECLARE_DYNCREATE(CGetMailDoc)

 public:
  // Reads [Notifier] MsgRetrievedUndeleted into g_nMsgRetrievedUndeleted.
  CGetMailDoc();
  // Closes the mailbox, then writes MsgRetrievedUndeleted back.
  ~CGetMailDoc() override;

  // Makes the directories, loads the mail settings, opens the mailbox, sets
  // the mail clients' temporary files, records the frame and sets the title.
  // FALSE when a step fails (the user has been told where there is
  // something to tell).
  BOOL OnNewDocument() override;
  // The whole criteria.bin: a DWORD count, then the filters.
  void Serialize(CArchive& ar) override;

  // The new-mail job: each call starts job 0 on the next server folder, with
  // pPane as the window that gets the job's reports; bRestart starts the
  // walk again from the first server folder. TRUE when a job was started.
  virtual BOOL GetNewMail(CMailFolderPane* pPane, BOOL bRestart);
  // The same, telling why no job was started. A job that could not start is
  // not counted as started and clears the frame's busy flag, so that the
  // caller ends the whole job as failed.
  NewMailStart StartNewMail(CMailFolderPane* pPane, BOOL bRestart);

  // The mailbox.
  //
  // The "Mailbox", mailbox, msg and attachm directories; FALSE after "Cannot
  // create directory %1." for the first that cannot be made.
  BOOL CreateDirectories();
  // The same directories of the mailbox named by g_MailboxDir, for a
  // compose window that sends before any reader opened it; FALSE without a
  // mailbox directory, or after the message above.
  static BOOL MakeMailboxDirectories();
  // Reads mailfold.bin (the default tree when it is missing) and
  // criteria.bin, makes the folders, reads the server folder and, after an
  // account change, rebuilds the server references. A damaged tree opens
  // mended (CMailFolderTree::Load), the user told once. FALSE when the tree
  // cannot be read or a folder cannot be made.
  BOOL OpenMailbox();
  BOOL CreateFolders();
  // Writes back the folders that are modified and still named in
  // mailfold.bin (and the "DB" folder in any case) and the tree with the
  // folders' new-mail marks, then frees everything. With mailfold.bin gone
  // nothing is written.
  void CloseMailbox();
  // Ends the new-mail clients of the server folders this document started
  // (clients of other jobs that run on them are left to their own reports)
  // and empties that list. TRUE.
  BOOL StopPopSessions();

  // The filters.
  //
  // FALSE when the file is missing or damaged (no message; what was read
  // before the damage stays).
  BOOL LoadCriteria(const char* path);
  // Writes the file in one step; FALSE, after "Cannot write to mail
  // folder.", when it cannot be written (the old file stays whole).
  BOOL SaveCriteria(const char* path) override;
  // Takes ownership; null is ignored.
  void AddCriteria(CCriteria* pCriteria) override;
  int GetCriteriaCount() override;
  CCriteria* GetCriteriaAt(int i) override;
  void RemoveAllCriteria() override;

  // Lookups and accessors.
  //
  // The first folder, of any kind, whose name equals name ignoring case.
  CMailFolder* FindFolder(const char* name) override;
  void GetFolders(std::vector<CMailFolder*>& folders) override;
  CMailFolderTree* GetFolderTree() override { return m_pTree.get(); }
  // WM_MAIL_STATUSTEXT to the mail frame; nothing without one.
  void SetStatusText(const char* text, int flag) override;
  // The view of this document that is the folder pane, or null.
  CMailFolderPane* GetFolderPane() override;
  // The "DB" server folder after opening; during a new-mail job the server
  // folder whose job started last. Null when the mailbox has none.
  CPopServer* GetPopServer() const { return m_pPopServer; }
  CFolder* GetInbox() const { return m_pInbox; }
  CFolder* GetSentMsg() const { return m_pSentMsg; }
  CFolder* GetOutbox() const { return m_pOutbox; }
  CFolder* GetTrash() const { return m_pTrash; }
  // The unnamed folder without a file that holds the Outbox's messages while
  // they are being sent.
  CFolder* GetSendingFolder() const { return m_pSending.get(); }
  CGetMailMDIChildWnd* GetMailFrame() const { return m_pMailFrame; }
  // [mailbox section] NewDBFileUsed: 1 once the mailbox's account changed
  // so that its inbox database is another file.
  int GetNewDBFileUsed();
  void SetNewDBFileUsed(int nUsed);

  // Server references.
  //
  // The store's hooks for a message whose server reference is set.
  void OnServerMessageCopied(CMailMsg* pMsg, CMailFolder* pDest) override;
  void OnServerMessageMoved(CMailMsg* pMsg, CMailFolder* pSource, CMailFolder* pDest) override;
  void OnServerMessageDeleted(CMailMsg* pMsg, CMailFolder* pFolder) override;
  // Deletes the listed messages on the server, keeping the local copies
  // (their server references are cleared): marks the records and starts job
  // 3 through the folder pane. FALSE when the job could not start: the
  // marks are cleared and so is the frame's busy flag.
  BOOL DeleteFromServer(CStringList& ids, CMailFolder* pFolder);
  // The same, deleting every local copy too (pFolder's message when the
  // server has no record of it); the folder pane's list is refilled.
  BOOL DeleteFromServerAndFolders(CStringList& ids, CMailFolder* pFolder);
  // The copies of the listed records lose their server references; pFolder's
  // message where the server has no record.
  void ClearServerRefs(CStringList& ids, CMailFolder* pFolder);
  // Each record of the server folder lists again the folders that hold a
  // copy (all but SentMsg, Outbox and DB), whose copies get their server
  // references; records without a copy are dropped.
  void RebuildServerRefs();
  // The ids of the server folder's records in its order.
  void GetServerMessageIds(CStringList& ids);

 private:
  // Deletes every folder, the tree, the filters and the sending folder.
  void FreeMailbox();
  // Adds a folder to the document's folders; a second folder of the same
  // name is not added (FALSE, and the caller deletes it).
  BOOL AddFolder(CMailFolder* pFolder);
  void SetCurrentPopServer(CPopServer* pServer);
  // Deletes pMsg of pFolder after the folder pane chose the message that
  // becomes current instead.
  void DeleteLocalCopy(CMailFolder* pFolder, CMailMsg* pMsg, CMessageListView* pList);
  // Refuses a mail job when the mailbox has no server folder; TRUE then.
  BOOL RefuseWithoutServer();
  // Starts the delete job of ids on the pane; FALSE when it did not start,
  // and then, unless the Mail window closed meanwhile, ends it as failed.
  BOOL StartDeleteJob(CMailFolderPane* pPane, CStringList& ids);
  // After a delete job could not start.
  void EndFailedDeleteStart();
  void SetBusy(int nBusy);

  // Every folder of the mailbox in the tree's order, servers first; owned.
  std::vector<std::unique_ptr<CMailFolder>> m_folders;
  std::unique_ptr<CMailFolderTree> m_pTree;
  CString m_strMsgDir;
  CString m_strAttachmDir;
  // Where the new-mail walk goes on: an index into m_folders.
  size_t m_nNextServer = 0;
  CPopServer* m_pPopServer = nullptr;
  std::vector<CPopServer*> m_startedServers;
  CCriteriaList m_criteria;
  CFolder* m_pInbox = nullptr;
  CFolder* m_pSentMsg = nullptr;
  CFolder* m_pOutbox = nullptr;
  CFolder* m_pTrash = nullptr;
  std::unique_ptr<CFolder> m_pSending;
  CGetMailMDIChildWnd* m_pMailFrame = nullptr;
  // The bookkeeping of the store's hooks, for the current server folder.
  std::unique_ptr<CServerRefKeeper> m_pRefKeeper;
};
