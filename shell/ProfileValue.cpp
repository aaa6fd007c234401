#include "shell/ProfileValue.h"

#include <vector>

#include "platform/core/Profile.h"

CString ReadProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, int nMax,
                          const char* pszFile) {
  std::vector<char> buffer(nMax + 1, '\0');
  GetPrivateProfileString(pszSection, pszKey, pszDefault, buffer.data(), nMax + 1, pszFile);
  return CString(buffer.data());
}
