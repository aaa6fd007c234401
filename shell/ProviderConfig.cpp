/*
 * Reads the provider file. The constructor reads the country once, and that country names the
 * section that Load and GetKey then read from. An empty value falls back to the built-in default,
 * the same as a missing value.
 */
#include "shell/ProviderConfig.h"

#include "shell/ProfileValue.h"

CString ReadProviderValue(const char* pszCountry, const char* pszKey, const char* pszDefault, int nMax,
                          const char* pszPath) {
  // An empty value counts as missing: the provider's own value stands.
  CString value = ReadProfileString(pszCountry, pszKey, pszDefault, nMax, pszPath);
  return value.IsEmpty() ? CString(pszDefault) : value;
}

CString ReadProviderCountry(const char* pszPath, int nMax) {
  return ReadProviderValue("Location", "Country", kDefaultCountry, nMax, pszPath);
}

CProviderConfig::CProviderConfig(const char* pszPath) : m_strPath(pszPath) {
  // Load and GetKey must come after this read: with Country=uk, for example, SMTP_Server is looked
  // up in section [uk].
  m_strCountry = ReadProviderCountry(m_strPath, 259);
}

void CProviderConfig::Load() {
  m_strSmtpServer = GetKey("SMTP_Server", kDefaultSmtpHost);
  m_strPopServer = GetKey("POPD_Server", kDefaultPopHost);
  m_strNntpServer = GetKey("NNTP_Server", kDefaultNntpHost);
  m_strDomain = GetKey("Domain", kDefaultMailDomain);
  m_strHomePage = GetKey("HomePage", kDefaultHomePage);
  m_strSearchPage = GetKey("SearchPage", kDefaultSearchPage);
}

CString CProviderConfig::GetKey(const char* pszKey, const char* pszDefault) const {
  return ReadProviderValue(m_strCountry, pszKey, pszDefault, 259, m_strPath);
}
