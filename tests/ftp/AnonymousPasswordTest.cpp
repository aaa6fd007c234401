// The password of anonymous logins for ftp: links.

#include <gtest/gtest.h>

#include "platform/core/Profile.h"
#include "shell/FtpLinkSession.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "tests/support/Fixtures.h"

namespace {

TEST(FtpLinkSession, TheAnonymousPasswordIsASettingWithAnAddressForDefault) {
  testsupport::TempDir dir;
  // The profile file and mail domain are global, so both are saved here and put back at the end.
  CString oldProfile = g_ProfileFile, oldDomain = g_MailDomain;
  g_ProfileFile = CString(dir.File("pavlune.ini"));
  // Without a setting the password is anonymous@ plus the mail domain, or localhost when the
  // domain is empty; a setting wins over the domain.
  struct Case {
    const char* setting;  // null: not set
    const char* domain;
    const char* password;
  } cases[] = {
      {nullptr, "", "anonymous@localhost"},
      {nullptr, "example.net", "anonymous@example.net"},
      {"guest@example.org", "example.net", "guest@example.org"},
  };
  for (const Case& c : cases) {
    g_MailDomain = c.domain;
    // Writing a null setting may fail; the || !c.setting lets that case through.
    ASSERT_TRUE(WriteIni("FTP", "AnonymousFtpPassword", c.setting) || !c.setting);
    EXPECT_EQ(AnonymousFtpPassword(), c.password) << (c.setting ? c.setting : "(none)") << " " << c.domain;
  }
  // The cache is flushed before the old profile file comes back.
  AfxFlushProfileCache();
  g_ProfileFile = oldProfile;
  g_MailDomain = oldDomain;
}

}  // namespace
