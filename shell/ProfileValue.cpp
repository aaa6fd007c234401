/*
 * Reads profile values into a CString through a zeroed buffer of nMax plus one bytes; ReadIni and
 * WriteIni only pass these calls on with g_ProfileFile as the file.
 */
#include "shell/ProfileValue.h"

#include <vector>

#include "platform/core/Profile.h"
#include "shell/Globals.h"

CString ReadProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, int nMax,
                          const char* pszFile) {
  // The extra byte holds the terminating NUL, so a value of exactly nMax characters (255 by
  // default) comes back whole, and a longer one is cut to nMax.
  std::vector<char> buffer(nMax + 1, '\0');
  GetPrivateProfileString(pszSection, pszKey, pszDefault, buffer.data(), nMax + 1, pszFile);
  return CString(buffer.data());
}

CString ReadIni(const char* pszSection, const char* pszKey, const char* pszDefault, int nMax) {
  return ReadProfileString(pszSection, pszKey, pszDefault, nMax, g_ProfileFile);
}

BOOL WriteIni(const char* pszSection, const char* pszKey, const char* pszValue) {
  return WritePrivateProfileString(pszSection, pszKey, pszValue, g_ProfileFile);
}
