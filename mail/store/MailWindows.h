#pragma once
// What the mail store asks of the mail windows. The store sits below them, so
// it reaches them only through what is declared here: the open mail document
// registers itself as the server-message sink and as the filter engine's
// document, the folder pane passes itself as a message-list view and serves
// the filter engine through the document, the save dialog is asked through
// one function the windows install, and what a store step the windows did
// not call themselves has to tell the user goes up through one teller.
//
// With no document registered the store tells nobody and the filter engine
// does nothing.

#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CCriteria;
class CMailFolderTree;
class CMailMsg;
class CMailFolder;
class CPopServer;
class CStringList;
struct MailStoreResult;

// The mail document's bookkeeping of messages that are still on a POP server
// (records with serverRef set): it keeps the database record's folder
// references current.
class CServerMessageSink {
 public:
  virtual ~CServerMessageSink() = default;
  virtual void OnServerMessageCopied(CMailMsg* pMsg, CMailFolder* pDest) = 0;
  virtual void OnServerMessageMoved(CMailMsg* pMsg, CMailFolder* pSource, CMailFolder* pDest) = 0;
  virtual void OnServerMessageDeleted(CMailMsg* pMsg, CMailFolder* pFolder) = 0;
};

// The open mail document registers itself (null when it closes); not owned.
void SetServerMessageSink(CServerMessageSink* pSink);
CServerMessageSink* GetServerMessageSink();

// The folder pane as the folder operations see it.
class CMessageListView {
 public:
  virtual ~CMessageListView() = default;
  // The listed messages are about to leave pFolder: make the one after them
  // (else the one before, else none) the current message.
  virtual void SetNextCurrentMessage(CMailFolder* pFolder, CStringList& ids) = 0;
  virtual void RefreshMessageList(int keepSelection) = 0;
};

// The folder pane of the mail window as the filter engine sees it. Called
// during CMailFilter::Run, inside the pane's handler of a finished new-mail
// job.
class CMailFolderPane {
 public:
  virtual ~CMailFolderPane() = default;
  // The folder selected in the folder tree, of any kind, found without a
  // message box; null when none is selected or it cannot be found.
  virtual CMailFolder* GetSelectedFolder() = 0;
  // Rebuilds the folder tree from the document's folder tree, so that the
  // new-mail marks show, and selects the folder node named name (ignoring
  // case), else the first node.
  virtual void FillAndSelect(const char* name) = 0;
  // The pane follows pFolder's POP3 job: its job reports are for that folder.
  virtual void SetPopFolder(CPopServer* pFolder) = 0;
  // Starts POP3 job nJob on pFolder with this pane as the window that gets
  // the job's reports, for the messages of pIds (jobs 2 and 3): what
  // StartPopSession of the network layer does. FALSE when the job could not
  // start; the user has been told then. The connect may wait for the login,
  // and the pane's window close meanwhile: see IsClosed.
  virtual BOOL StartPopSession(CPopServer* pFolder, int nJob, CStringList* pIds) = 0;
  // The pane's window has closed (while a job's connect waited for the
  // login), and the document and its folders with it; the pane object
  // itself stays until the handler that runs the filter returns.
  virtual BOOL IsClosed() const = 0;
};

// The open mail document as the filter engine sees it (CMailFilter looks it
// up when it is made).
class CMailFilterDocument {
 public:
  virtual ~CMailFilterDocument() = default;
  // The filters in the order they are tried; GetCriteriaAt is null outside
  // 0..count-1. The document owns them.
  virtual int GetCriteriaCount() = 0;
  virtual CCriteria* GetCriteriaAt(int i) = 0;
  // The filter list dialog replaces the filters when it is confirmed:
  // RemoveAllCriteria deletes every filter, AddCriteria appends one and
  // takes ownership (null is ignored), SaveCriteria writes criteria.bin at
  // path (FALSE, after telling the user "Cannot write to mail folder.", when
  // it cannot).
  virtual void RemoveAllCriteria() = 0;
  virtual void AddCriteria(CCriteria* pCriteria) = 0;
  virtual BOOL SaveCriteria(const char* path) = 0;
  // The document's folder whose name equals name ignoring case, or null.
  virtual CMailFolder* FindFolder(const char* name) = 0;
  // Every folder of the document: user folders and POP server inboxes.
  virtual void GetFolders(std::vector<CMailFolder*>& folders) = 0;
  // The folder tree whose folder nodes carry the new-mail marks; may be null.
  virtual CMailFolderTree* GetFolderTree() = 0;
  // Text for the mail window's status bar (flag: which pane, 0 the first);
  // nothing when no window is attached.
  virtual void SetStatusText(const char* text, int flag) = 0;
  // The folder pane of the document's mail window; null when there is none.
  virtual CMailFolderPane* GetFolderPane() = 0;
};

// The open mail document registers itself (null when it closes); not owned.
void SetMailFilterDocument(CMailFilterDocument* pDoc);
CMailFilterDocument* GetMailFilterDocument();

// What a save dialog is asked for; the answer is the chosen path.
struct CSaveAsRequest {
  CString defaultName;  // file name offered, may be empty
  CString defaultExt;   // without the dot, may be empty
  CString filter;       // "Text Files (*.*)|*.*||"
  CString title;
};
// Asks the user for a file to save to, through the save dialog the mail
// windows install (mail/ui/StoreMessages.h; overwrite prompt included).
// FALSE when cancelled or when no dialog is installed; then path is
// untouched.
BOOL StoreAskSavePath(const CSaveAsRequest& request, CString& path);

// Installs the save dialog (the mail windows' as the program starts);
// returns the previous one (tests put theirs in place and restore it).
typedef BOOL (*StoreSavePathHook)(const CSaveAsRequest& request, CString& path);
StoreSavePathHook SetStoreSavePathHook(StoreSavePathHook pfn);

// The wait cursor while a long store step runs (a folder read): shown
// through the hook the mail windows install, for as long as a CStoreWait
// lives; nothing without a hook.
typedef void (*StoreWaitHook)(BOOL bBegin);
// Installs the hook; returns the previous one.
StoreWaitHook SetStoreWaitHook(StoreWaitHook pfn);
class CStoreWait {
 public:
  CStoreWait();
  ~CStoreWait();
  CStoreWait(const CStoreWait&) = delete;
  CStoreWait& operator=(const CStoreWait&) = delete;

 private:
  StoreWaitHook m_pfn;
};

// What a store step has to tell the user when no window called it directly
// (a folder read on first use, a save asked for by the network layer or the
// filter engine): handed to the teller the mail windows install
// (mail/ui/StoreMessages.h), at the moment it happens. Nothing without a
// teller or when the result holds nothing to tell.
typedef void (*StoreResultTeller)(const MailStoreResult& result);
void StoreTellWindows(const MailStoreResult& result);
// Installs the teller; returns the previous one (tests put theirs in place
// and restore it).
StoreResultTeller SetStoreResultTeller(StoreResultTeller pfn);
