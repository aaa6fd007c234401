#include "web/ReadWholeFile.h"

#include <new>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/File.h"

BOOL ReadWholeFile(const char* pszPath, CString& strData) {
  CFile file;
  if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
    return FALSE;
  std::string data;
  try {
    char buffer[32767];
    for (;;) {
      UINT nRead = file.Read(buffer, sizeof buffer);
      if (nRead == 0) break;
      data.append(buffer, nRead);
    }
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  strData = CString(std::move(data));
  return TRUE;
}
