#include "platform/core/TempFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/core/Home.h"

std::FILE* AfxCreateTempFile(const char* pszDir, const char* pszPrefix, CString& strPath) {
  strPath.Empty();
  CString dir = pszDir && *pszDir ? CString(pszDir) : AfxGetHomeDir();
  std::string pattern = AfxPathJoin(dir, CString(pszPrefix ? pszPrefix : "") + "XXXXXX").str();
  // mkostemp creates the name with O_EXCL, so a file or a link planted under
  // the name it picks is never opened.
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) {
    close(fd);
    unlink(pattern.c_str());
    return nullptr;
  }
  strPath = CString(pattern);
  return file;
}
