#pragma once
// The bookkeeping the mail document does for messages still on a POP
// server: the database folder's record of each message lists the folders
// holding copies of it. The document keeps one of these for its database
// folder and registers it with SetServerMessageSink (MailWindows.h).

#include "mail/store/MailWindows.h"

class CMailFolder;

class CServerRefKeeper : public CServerMessageSink {
 public:
  // pDatabase: the "DB" folder; not owned, may be null (nothing is kept).
  explicit CServerRefKeeper(CMailFolder* pDatabase) : m_pDatabase(pDatabase) {}

  // The database record gains the destination; a copy whose id the
  // database no longer holds loses its server reference instead.
  void OnServerMessageCopied(CMailMsg* pMsg, CMailFolder* pDest) override;
  // The reference moves from the source to the destination; a message the
  // filter had put into the source counts as not filtered any more.
  void OnServerMessageMoved(CMailMsg* pMsg, CMailFolder* pSource, CMailFolder* pDest) override;
  void OnServerMessageDeleted(CMailMsg* pMsg, CMailFolder* pFolder) override;

 private:
  CMailMsg* DatabaseRecord(const CMailMsg* pMsg) const;
  CMailFolder* m_pDatabase;
};
