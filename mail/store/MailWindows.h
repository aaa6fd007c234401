#pragma once
// What the mail store asks of the mail windows. The store sits below them, so
// it reaches them only through what is declared here: the open mail document
// registers itself as the server-message sink, the folder pane passes itself
// as a message-list view, and the save dialog is asked through one function
// (message boxes are the platform's AfxMessageBox).
//
// This stands in for the mail windows until they exist: with no document
// registered the store tells nobody, and without a dialog the save prompt
// answers "cancelled" rather than pretending the user chose a file.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CMailMsg;
class CMailFolder;
class CStringList;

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

// What a save dialog is asked for; the answer is the chosen path.
struct CSaveAsRequest {
  CString defaultName;  // file name offered, may be empty
  CString defaultExt;   // without the dot, may be empty
  CString filter;       // "Text Files (*.*)|*.*||"
  CString title;
};
// Asks the user for a file to save to (overwrite prompt included). FALSE when
// cancelled; then path is untouched.
BOOL StoreAskSavePath(const CSaveAsRequest& request, CString& path);

// Test seam: replaces the save dialog; returns the previous hook, null
// restores the default.
typedef BOOL (*StoreSavePathHook)(const CSaveAsRequest& request, CString& path);
StoreSavePathHook SetStoreSavePathHook(StoreSavePathHook pfn);
