#pragma once
// The bytes an archive of the framework stores, for tests and fuzz programs
// that hold a store's format to exact bytes. Header only: the fuzz programs
// do not link the test support library.

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/core/Archive.h"
#include "platform/core/File.h"

namespace testsupport {

// What write stores into an archive over a memory file.
inline std::string ArchiveBytes(const std::function<void(CArchive&)>& write) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    write(ar);
    ar.Close();
  }
  const DWORD n = mem.GetLength();
  BYTE* p = mem.Detach();
  std::string out(reinterpret_cast<char*>(p), n);
  std::free(p);
  return out;
}

}  // namespace testsupport
