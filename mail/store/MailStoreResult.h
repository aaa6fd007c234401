#pragma once
// What a mail store step hands back when it fails: a status, the message the
// user is to be told (a string id of MailStrings.h) and what that message
// names, such as a folder or filter names. The store tells the user nothing:
// the mail windows decide what to say (mail/ui/StoreMessages.h). A step the
// windows do not call themselves (a folder read on first use, a save the
// network layer or the filter engine asks for) reaches them through
// MailWindows.h.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

enum class MailStoreStatus {
  Ok,
  OutOfMemory,  // a record or copy could not be made
  NotFound,     // the folder node is not in the tree
  CannotWrite,  // a store file could not be written whole or moved
  CannotOpen,   // a file the user chose could not be written
  BadFilter,    // a filter is damaged, turned off or names a missing folder
  Damaged,      // a store file was damaged: what could be read is kept, and
                // the file is kept aside (now, or before it is replaced)
};

struct MailStoreResult {
  MailStoreStatus status = MailStoreStatus::Ok;
  UINT nStringId = 0;  // what the user is told; 0 when nothing
  CString strArg;      // what failed (a file, folder or filter names); the
                       // message's %1 when it has one; may be empty
  CString strArg2;     // the message's %2 when it has one (where a damaged
                       // file is kept, beside the file in strArg)

  bool Ok() const { return status == MailStoreStatus::Ok; }
};

// Records a failure in *pResult when the caller asked for one.
inline void SetMailStoreResult(MailStoreResult* pResult, MailStoreStatus status, UINT nStringId,
                               const char* pszArg = nullptr) {
  if (!pResult) return;
  pResult->status = status;
  pResult->nStringId = nStringId;
  pResult->strArg = pszArg ? pszArg : "";
  pResult->strArg2.Empty();
}
