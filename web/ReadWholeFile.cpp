/*
 * Moves AfxReadWholeFile's bytes into strData, which is assigned only after a successful read.
 */
#include "web/ReadWholeFile.h"

#include <string>

#include "platform/core/StoreFile.h"

BOOL ReadWholeFile(const char* pszPath, CString& strData) {
  std::string data;
  if (!AfxReadWholeFile(pszPath, data)) return FALSE;
  strData = CString(std::move(data));
  return TRUE;
}
