#pragma once
// CSendMailDoc: the document of the compose ("Send Mail") window. It keeps
// the recipient lines, subject and attachment paths the window hands over
// and builds the outgoing message from them and from the view's body text:
// header lines, recipient lists, body and attachments, copied into the
// mailbox when the message outlives the window (keep copies: Send Later and
// the SentMsg copy). Where a built message goes is the sender's business.

#include <memory>

#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/ui/Doc.h"

class CAttachm;
class CGetMailDoc;
class CWnd;
class CMailFolder;
class CMailMsg;
class CSendMailMDIChildWnd;
class CSendMailView;

class CSendMailDoc : public CDocument {
  DECLARE_DYNCREATE(CSendMailDoc)

 public:
  CSendMailDoc();
  // Deletes the send folder (and the message it holds).
  ~CSendMailDoc() override;

  // A compose window is never stored, and never asks to be saved: its frame
  // asks before a message is discarded.
  void Serialize(CArchive& ar) override;
  BOOL OnNewDocument() override;
  BOOL SaveModified() override { return TRUE; }

  // The mailbox's folders that sending writes to (the message spool, the
  // message and attachment files, SentMsg and Outbox) are there: a compose
  // window opened by another service (a reply from the news window) may
  // come before the mail reader ever opened the mailbox. FALSE after saying
  // what the user should do.
  BOOL PrepareMailFolders();
  // A new send folder with a message built into it (without copies).
  BOOL PrepareSendNow();
  // A message built into the open reader's Outbox, with copies; 2272 when
  // there is no Outbox.
  BOOL PrepareSendLater();
  // Builds the outgoing message (m_pOutgoing) and, with a folder, adds it
  // there. FALSE, with nothing added anywhere, when a step fails (the user
  // has been told, except for a failed add).
  BOOL BuildMessage(CMailFolder* pFolder, BOOL bKeepCopies);
  BOOL BuildHeaders();
  BOOL BuildBody(BOOL bKeepCopies);
  BOOL BuildAttachments(BOOL bKeepCopies);
  // A new attachment of the file at path, named name; null after a message
  // when the file cannot be read or copied.
  CAttachm* MakeAttachment(const CString& name, const CString& path, BOOL bKeepCopies);
  CMailFolder* GetSendFolder() const { return m_pSendFolder.get(); }
  // Empties the three lists and deletes the send folder.
  BOOL Reset();
  // The name an attachment path goes out under when it is not the file's
  // own (a forwarded attachment's stored copy keeps its original name).
  void SetAttachmentName(const CString& path, const CString& name);
  // Takes the Outbox and SentMsg folders of the open mail reader (both null
  // without one); the reader's document, or null.
  CGetMailDoc* FindReaderFolders();
  // The frame of the open mail reader, or null.
  CWnd* FindReaderFrame() const;
  // A copy of a sent message to keep: attachment files of its own, a body
  // above 4096 bytes in a message file of its own. Null after a message.
  static CMailMsg* MakeKeptCopy(const CMailMsg& sent);
  CString GetAttachmentName(const CString& path) const;

  // The message built last: owned by the folder it was added to, or by the
  // caller when it was built without one.
  CMailMsg* m_pOutgoing = nullptr;
  CString m_strSubject;
  CStringList m_toLines;  // "To: " + recipient
  CStringList m_ccLines;  // "Cc: " + recipient, then "Bcc: " + recipient
  CStringList m_attachPaths;
  CMailFolder* m_pOutbox = nullptr;
  CMailFolder* m_pSentMsg = nullptr;
  CSendMailMDIChildWnd* m_pFrame = nullptr;
  CSendMailView* m_pView = nullptr;

 private:
  std::unique_ptr<CMailFolder> m_pSendFolder;
  CMapStringToString m_attachNames;
};
