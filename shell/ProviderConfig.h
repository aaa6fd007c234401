#pragma once
// The provider's configuration file "vizevoro.ved" in the program directory:
// [Location] Country names the section that holds the provider's servers,
// mail domain and pages for the subscriber's country. The file is only read.

#include "platform/core/String.h"

// The provider's own values, used when the file or a key is missing or empty.
inline constexpr const char kDefaultCountry[] = "us";
inline constexpr const char kDefaultAuthHost[] = "auth.tarvix.net";
inline constexpr const char kDefaultSmtpHost[] = "smtp.tarvix.net";
inline constexpr const char kDefaultPopHost[] = "pop.tarvix.net";
inline constexpr const char kDefaultNntpHost[] = "news.tarvix.net";
inline constexpr const char kDefaultMailDomain[] = "tarvix.net";
inline constexpr const char kDefaultHomePage[] = "http://www.tarvix.net/";
inline constexpr const char kDefaultSearchPage[] = "http://www.tarvix.net/search/";
inline constexpr const char kDefaultMotdPageUk[] = "http://www.tarvix.co.uk/motd/";
inline constexpr const char kDefaultMotdPage[] = "http://www.tarvix.net/motd/";
inline constexpr const char kDefaultUserInfoPage[] = "http://www.tarvix.net/account/";

// Reads [Location] Country from the provider file pszPath, at most nMax
// characters, "us" when missing or empty.
CString ReadProviderCountry(const char* pszPath, int nMax);

// Reads pszKey of the section pszCountry, at most nMax characters,
// pszDefault when missing or empty.
CString ReadProviderValue(const char* pszCountry, const char* pszKey, const char* pszDefault, int nMax,
                          const char* pszPath);

class CProviderConfig {
 public:
  // Stores the path and reads the country (at most 259 characters).
  explicit CProviderConfig(const char* pszPath);

  // Reads SMTP_Server, POPD_Server, NNTP_Server, Domain, HomePage and
  // SearchPage of the country's section, each with its built-in default.
  void Load();

  // The key's value in the country's section (at most 259 characters), or
  // pszDefault when it is missing or empty.
  CString GetKey(const char* pszKey, const char* pszDefault) const;

  CString m_strPath;
  CString m_strCountry;
  CString m_strSmtpServer;
  CString m_strPopServer;
  CString m_strNntpServer;
  CString m_strDomain;
  CString m_strHomePage;
  CString m_strSearchPage;
};
