/*
 * Tests CProviderConfig, which reads the provider file in the program directory. Load takes the
 * country from [Location], with us when it is absent. It then reads the server, domain and page
 * keys from that country's section and keeps the built-in defaults for keys that are missing or
 * empty. GetKey reads any single key of the country section, with the default the caller supplies.
 */
#include <gtest/gtest.h>

#include "shell/ProviderConfig.h"
#include "tests/shell/ShellTestHome.h"

using testsupport::WriteFileBytes;

namespace {

class ProviderConfig : public ShellTestHome {};

// One row of expected config values; ExpectConfig compares each field and tags any failure with
// the case label.
struct Expected {
  const char* country;
  const char* smtp;
  const char* pop;
  const char* nntp;
  const char* domain;
  const char* home;
  const char* search;
};

void ExpectConfig(const CProviderConfig& config, const Expected& e, const std::string& label) {
  EXPECT_STREQ(config.m_strCountry, e.country) << label;
  EXPECT_STREQ(config.m_strSmtpServer, e.smtp) << label;
  EXPECT_STREQ(config.m_strPopServer, e.pop) << label;
  EXPECT_STREQ(config.m_strNntpServer, e.nntp) << label;
  EXPECT_STREQ(config.m_strDomain, e.domain) << label;
  EXPECT_STREQ(config.m_strHomePage, e.home) << label;
  EXPECT_STREQ(config.m_strSearchPage, e.search) << label;
}

}  // namespace

TEST_F(ProviderConfig, ValuesOfTheCountrySectionElseBuiltIn) {
  // What Load yields when no file or no matching key exists.
  const Expected builtIn = {"us",
                            kDefaultSmtpHost,
                            kDefaultPopHost,
                            kDefaultNntpHost,
                            kDefaultMailDomain,
                            kDefaultHomePage,
                            kDefaultSearchPage};
  struct Case {
    const char* label;
    const char* file;  // null: no file
    Expected expected;
  } cases[] = {
      {"no file", nullptr, builtIn},
      {"country without a section",
       "[Location]\r\nCountry=de\r\n[us]\r\nSMTP_Server=smtp.us.example\r\n",
       {"de", kDefaultSmtpHost, kDefaultPopHost, kDefaultNntpHost, kDefaultMailDomain, kDefaultHomePage,
        kDefaultSearchPage}},
      {"no country: us",
       "[us]\r\nSMTP_Server=smtp.us.example\r\nPOPD_Server=\r\n",
       {"us", "smtp.us.example", kDefaultPopHost, kDefaultNntpHost, kDefaultMailDomain, kDefaultHomePage,
        kDefaultSearchPage}},
      {"all keys",
       "[Location]\r\nCountry=uk\r\n[uk]\r\nSMTP_Server=s.uk\r\nPOPD_Server=p.uk\r\nNNTP_Server=n.uk\r\n"
       "Domain=d.uk\r\nHomePage=http://h.uk/\r\nSearchPage=http://s.uk/\r\n",
       {"uk", "s.uk", "p.uk", "n.uk", "d.uk", "http://h.uk/", "http://s.uk/"}},
  };
  std::string path = g_ExeDir.str() + g_ProviderFileName.str();
  for (const Case& c : cases) {
    // Removed before each case so that a previous case's file cannot leak in; cases with text
    // write it again.
    std::remove(path.c_str());
    if (c.file) {
      ASSERT_TRUE(WriteFileBytes(path, c.file));
    }
    CProviderConfig config(path.c_str());
    config.Load();
    EXPECT_STREQ(config.m_strPath, path.c_str());
    // A country without its own section keeps its name ("de") but gets every built-in value, and
    // an empty POPD_Server also falls back.
    ExpectConfig(config, c.expected, c.label);
  }
}

TEST_F(ProviderConfig, GetKeyReadsTheCountrySection) {
  std::string path = g_ExeDir.str() + g_ProviderFileName.str();
  ASSERT_TRUE(
      WriteFileBytes(path, "[Location]\r\nCountry=uk\r\n[uk]\r\nmotd=http://motd.uk/\r\nFullName=\r\n"));
  CProviderConfig config(path.c_str());
  // GetKey is used without Load, and it finds the country section by itself.
  EXPECT_STREQ(config.GetKey("motd", kDefaultMotdPage), "http://motd.uk/");
  EXPECT_STREQ(config.GetKey("userinfo", kDefaultUserInfoPage), kDefaultUserInfoPage);
  EXPECT_STREQ(config.GetKey("FullName", ""), "");
  // Values are cut at 259 characters.
  ASSERT_TRUE(
      WriteFileBytes(path, "[Location]\r\nCountry=uk\r\n[uk]\r\nHomePage=" + std::string(300, 'h') + "\r\n"));
  // The same object sees the rewritten file without being loaded again.
  EXPECT_EQ(config.GetKey("HomePage", "").str(), std::string(259, 'h'));
}
