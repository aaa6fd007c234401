#pragma once
// CAttachm: one attachment of a mail message, with a file of its own under
// the mailbox's "attachm" directory.

#include <memory>

#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

struct MailStoreResult;

class CAttachm : public CObject {
  DECLARE_SERIAL(CAttachm)

 public:
  CAttachm();
  ~CAttachm() override;

  // Chooses the attachment's file name (numbered, or after name); the caller
  // writes the file. A name that is not a safe single file name, with its
  // directories cut off, gets a numbered file instead; file stays empty when
  // nothing can be chosen.
  void CreateFile();
  // file := the next numbered attachment file; numberedName := 0.
  void AllocateFileName();
  // A copy with a file of its own (the source file is copied to it); null,
  // with "Cannot copy attachment." in result, when it cannot be made.
  CAttachm* Clone(MailStoreResult& result) const;

  CString name;
  WORD attachmentPart = 0;
  WORD charset = 0;
  WORD encoding = 0;
  int keepFile = 0;
  int numberedName = 0;
  int ownName = 0;
  LONG size = 0;
  std::unique_ptr<char[]> data;  // size bytes when loaded, else null
  CString file;
  CStringList headerLines;
  int removed = 0;
};
