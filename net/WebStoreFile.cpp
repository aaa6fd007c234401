#include "net/WebStoreFile.h"

#include <cstdlib>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"

WebStoreRead ReadWebStore(const CString& path, const std::function<void(CArchive&)>& read) {
  if (!AfxFileExists(path)) return WebStoreRead::Missing;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) {
    TRACE("web stores: %s cannot be opened; it is left as it is\n", path.c_str());
    return WebStoreRead::Unreadable;
  }
  BOOL bWhole = FALSE;
  {
    CArchive ar(&file, CArchive::load, 4096);
    try {
      read(ar);
      ar.Close();
      bWhole = TRUE;
    } catch (CException* e) {
      e->Delete();
      ar.Abort();
    }
  }
  file.Abort();
  if (bWhole) return WebStoreRead::Whole;
  TRACE("web stores: %s is damaged; it is kept as %s.bad\n", path.c_str(), path.c_str());
  SetWebStoreAside(path);
  return WebStoreRead::Damaged;
}

BOOL WriteWebStore(const CString& path, const std::function<void(CArchive&)>& write) {
  try {
    CMemFile mem;
    CArchive ar(&mem, CArchive::store, 4096);
    write(ar);
    ar.Close();
    const auto nLength = static_cast<size_t>(mem.GetLength());
    BYTE* pData = mem.Detach();
    const BOOL bWritten = AfxWriteFileAtomic(path, pData, nLength);
    std::free(pData);
    if (!bWritten) TRACE("web stores: %s could not be written; the old file stays\n", path.c_str());
    return bWritten;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

void ReadWebStoreObject(CArchive& ar, CObject& object) {
  UINT nSchema = 0;
  DWORD obTag = 0;
  if (!ar.ReadClass(object.GetRuntimeClass(), &nSchema, &obTag))
    AfxThrowArchiveException(CArchiveException::badIndex);
  // Numbered as the archive numbers what it creates, so later class tags
  // keep their meaning.
  ar.MapObject(&object);
  object.Serialize(ar);
}

void SetWebStoreAside(const CString& path) {
  CString bad = path + ".bad";
  try {
    if (AfxFileExists(bad)) CFile::Remove(bad);
    CFile::Rename(path, bad);
  } catch (CException* e) {
    e->Delete();
    TRACE("web stores: %s could not be set aside\n", path.c_str());
  }
}
