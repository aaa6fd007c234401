/*
 * Serializes the folder-tree nodes through an archive as fixed field sequences, converting each
 * file path to and from its stored form; reads must follow the stores' order exactly, since fields
 * come back by position.
 */
#include "mail/store/FolderName.h"

#include "platform/core/Archive.h"
#include "platform/core/Home.h"

IMPLEMENT_SERIAL(CPopServerName, CObject, 0)
IMPLEMENT_SERIAL(CFolderName, CObject, 0)

CPopServerName::CPopServerName(const char* user_, const char* password_, const char* host_, WORD port_,
                               const char* tag_, const char* file_)
    : user(user_), host(host_), password(password_), port(port_), tag(tag_), file(file_) {}

void CPopServerName::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The password never goes to disk: the open document fills it in memory.
    ar << user << CString() << host << port << tag << AfxPathToStored(file);
  } else {
    CString stored;
    // The empty password slot is still read, keeping the later fields aligned.
    ar >> user >> password >> host >> port >> tag >> stored;
    file = AfxPathFromStored(stored);
  }
}

CFolderName::CFolderName(const char* name_, const char* file_, int newMail_)
    : name(name_), file(file_), newMail(newMail_) {}

void CFolderName::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << name << AfxPathToStored(file);
  } else {
    CString stored;
    ar >> name >> stored;
    file = AfxPathFromStored(stored);
  }
}
