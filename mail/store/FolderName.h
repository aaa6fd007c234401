#pragma once
// The nodes of a mailbox's folder tree (mailfold.bin): CPopServerName for a
// POP server's message database, CFolderName for a user folder. CFolderName
// is also the entry type of a message's list of folder references.

#include "platform/core/Object.h"
#include "platform/core/String.h"

class CArchive;

class CPopServerName : public CObject {
  DECLARE_SERIAL(CPopServerName)

 public:
  CPopServerName() = default;
  CPopServerName(const char* user, const char* password, const char* host, WORD port, const char* tag,
                 const char* file);

  // user, password, host, port, tag, file: archive strings and a WORD. The
  // file is stored with '\' separators.
  void Serialize(CArchive& ar) override;

  CString user;
  CString host;
  CString password;  // always written empty; only the open document's copy is filled
  WORD port = 110;
  CString tag;
  CString file;
};

class CFolderName : public CObject {
  DECLARE_SERIAL(CFolderName)

 public:
  CFolderName() = default;
  CFolderName(const char* name, const char* file, int newMail);

  // name, file: archive strings (the mark is stored apart, as a text line).
  void Serialize(CArchive& ar) override;

  CString name;
  CString file;
  int newMail = 0;
};
