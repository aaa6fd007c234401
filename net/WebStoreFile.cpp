/*
 * Wraps the framework's archive file helpers for the web stores, turns their outcomes into
 * WebStoreRead and moves damaged files aside. ReadWebStoreObject reads one object in place through
 * its class tag.
 */
#include "net/WebStoreFile.h"

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/StoreFile.h"

WebStoreRead ReadWebStore(const CString& path, const std::function<void(CArchive&)>& read, CString* pAside) {
  switch (AfxReadArchiveFile(path, read, 4096)) {
    case AfxStoreRead::Missing:
      return WebStoreRead::Missing;
    case AfxStoreRead::Unreadable:
      TRACE("web stores: %s cannot be opened; it is left as it is\n", path.c_str());
      return WebStoreRead::Unreadable;
    case AfxStoreRead::Whole:
      return WebStoreRead::Whole;
    case AfxStoreRead::Damaged:
      break;
  }
  // Only a damaged read reaches here. pAside is written only in this case, and it may receive an
  // empty name when the file could not be moved.
  const CString aside = SetWebStoreAside(path);
  if (pAside) *pAside = aside;
  return WebStoreRead::Damaged;
}

BOOL WriteWebStore(const CString& path, const std::function<void(CArchive&)>& write) {
  const BOOL bWritten = AfxWriteArchiveFile(path, write);
  if (!bWritten) TRACE("web stores: %s could not be written; the old file stays\n", path.c_str());
  return bWritten;
}

void ReadWebStoreObject(CArchive& ar, CObject& object) {
  UINT nSchema = 0;
  DWORD obTag = 0;
  // A tag that does not introduce a new object of this runtime class throws badIndex.
  if (!ar.ReadClass(object.GetRuntimeClass(), &nSchema, &obTag))
    AfxThrowArchiveException(CArchiveException::badIndex);
  // Numbered as the archive numbers what it creates, so later class tags
  // keep their meaning.
  ar.MapObject(&object);
  object.Serialize(ar);
}

CString SetWebStoreAside(const CString& path) { return AfxSetFileAside(path, AfxAside::Move); }
