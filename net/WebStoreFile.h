#pragma once
// Reading and writing the web stores' files (QVCACHE, QVHIST, QVASSOC,
// QVVLinks, and QVCOOKIE's damaged files): the framework's archive
// encoding, read through a 4096-byte archive buffer and written whole to a
// temporary file renamed over the old one, so a full disk or a crash never
// costs the stored file.

#include <functional>

#include "platform/core/String.h"

class CArchive;
class CObject;

enum class WebStoreRead {
  Missing,     // no file
  Unreadable,  // it exists but cannot be opened; it is left as it is
  Whole,       // read to its end without an archive error
  Damaged,     // an archive error; what was read stays, the file is set aside
};

// Reads the file at path with read, which may throw archive or file
// exceptions. A damaged file is set aside (SetWebStoreAside), so the next
// start begins empty and the user keeps the bytes; pAside, when given, gets
// the name it was set aside under.
WebStoreRead ReadWebStore(const CString& path, const std::function<void(CArchive&)>& read,
                          CString* pAside = nullptr);
// Writes what write stores into the archive as the new file at path. FALSE,
// with the old file untouched, when an exception or the file system fails.
BOOL WriteWebStore(const CString& path, const std::function<void(CArchive&)>& write);
// Reads the next object of a store into object: its class tag, which must
// introduce a new object of object's class (a null, a reference to an
// earlier object or another class is an archive error), then its fields.
// Objects of these files never refer to each other, so one held in place in
// a store's index is read without an allocation of its own.
void ReadWebStoreObject(CArchive& ar, CObject& object);
// Moves path to the first free of path + ".bad", ".bad1", ... (an earlier
// one is never replaced); the name it got, empty when it stays.
CString SetWebStoreAside(const CString& path);
