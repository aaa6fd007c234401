/*
 * Updates the list of folders that the database folder's record of a server message keeps,
 * whenever a copy of that message is copied, moved or deleted.
 */
#include "mail/store/ServerRefs.h"

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"

// Looked up without loading the database folder.
CMailMsg* CServerRefKeeper::DatabaseRecord(const CMailMsg* pMsg) const {
  // Found by the message's id; null when there is no database folder or no message.
  return m_pDatabase && pMsg ? m_pDatabase->FindMessage(pMsg->id) : nullptr;
}

void CServerRefKeeper::OnServerMessageCopied(CMailMsg* pMsg, CMailFolder* pDest) {
  if (CMailMsg* record = DatabaseRecord(pMsg)) {
    record->AddFolderRef(pDest->GetName());
    m_pDatabase->SetModified(1);
  } else if (pMsg) {
    // With no database record, the copy keeps no server reference, and the destination is marked
    // modified instead of the database.
    pMsg->serverRef = 0;
    pDest->SetModified(1);
  }
}

void CServerRefKeeper::OnServerMessageMoved(CMailMsg* pMsg, CMailFolder* pSource, CMailFolder* pDest) {
  CMailMsg* record = DatabaseRecord(pMsg);
  if (!record) return;
  if (record->filteredTo.CompareNoCase(pSource->GetName()) == 0) record->filtered = 0;
  record->RemoveFolderRef(pSource->GetName());
  record->AddFolderRef(pDest->GetName());
  m_pDatabase->SetModified(1);
}

void CServerRefKeeper::OnServerMessageDeleted(CMailMsg* pMsg, CMailFolder* pFolder) {
  CMailMsg* record = DatabaseRecord(pMsg);
  if (!record) return;
  if (record->filteredTo.CompareNoCase(pFolder->GetName()) == 0) record->filtered = 0;
  record->RemoveFolderRef(pFolder->GetName());
  m_pDatabase->SetModified(1);
}
