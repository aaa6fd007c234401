/*
 * Tests LoadMailboxSettings against a fresh home directory for each test. The provider file and
 * the profile are written as raw bytes, and a CProviderConfig is loaded from the program
 * directory. The test then checks the profile entries that result, the mailbox globals and the
 * data-file paths. Cases cover the first start, a second start that must leave the profile
 * byte-identical, mailboxes in their own directory and in the program directory, the owner-only
 * profile, a directory that cannot be made, and the reversible password scrambling. The last test
 * fixes how a mailbox's own servers, hosts learned at login and the provider file rank for POP3
 * and SMTP.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/MessageBox.h"
#include "shell/MailboxSettings.h"
#include "shell/ProviderConfig.h"
#include "tests/shell/ShellTestHome.h"

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

class MailboxSettings : public ShellTestHome {
 protected:
  // Follows the startup order: the provider config is loaded from the program directory first,
  // then the mailbox settings go into m_files. The loader's result is returned so a failure can be
  // asserted.
  BOOL Load() {
    CProviderConfig config(g_ExeDir + g_ProviderFileName);
    config.Load();
    return LoadMailboxSettings(config, m_files);
  }
  void GivenProvider(const std::string& text) { ASSERT_TRUE(WriteFileBytes(Home() + "vizevoro.ved", text)); }
  void GivenIni(const std::string& text) { ASSERT_TRUE(WriteFileBytes(Home() + "pavlune.ini", text)); }
  std::filesystem::perms IniPerms() const {
    return std::filesystem::status(Home() + "pavlune.ini").permissions() & std::filesystem::perms::all;
  }

  // Receives the per-mailbox data-file paths that LoadMailboxSettings fills in.
  CMailDataFiles m_files;
};

// Chooses country uk, whose section gives SMTP, POP3 and domain; tests that do not write it run on
// the config's built-in hosts.
const char kProvider[] =
    "[Location]\r\nCountry=uk\r\n"
    "[uk]\r\nSMTP_Server=smtp.uk.example\r\nPOPD_Server=pop.uk.example\r\nDomain=uk.example\r\n";

}  // namespace

TEST_F(MailboxSettings, FirstStartWritesTheDefaultMailbox) {
  ASSERT_TRUE(Load());
  EXPECT_TRUE(Messages().empty());
  struct {
    const char* section;
    const char* key;
    std::string value;
  } expected[] = {
      {"ZO3Duvod", "Primary", "My Mailbox"},
      {"ZO3Duvod", "Current User", "My Mailbox"},
      {"ZO3Duvod", "Verify", "1"},
      {"ZO3Duvod", "BoxCount", "1"},
      {"Mailbox", "My Mailbox", "Mail"},
      {"Mail", "Type", "0"},
      {"Mail", "SMTPServer", kDefaultSmtpHost},
      {"Mail", "PopServer", kDefaultPopHost},
      {"Mail", "LoginName", ""},
      {"Mail", "Email", "<missing>"},
  };
  // "<missing>" means the key was never written: Email is absent on a first start with no login,
  // while LoginName is written empty.
  for (const auto& e : expected) EXPECT_EQ(Ini(e.section, e.key), e.value) << e.section << " " << e.key;

  EXPECT_TRUE(std::filesystem::is_directory(Home() + "Mailbox"));
  EXPECT_STREQ(g_MailboxName, "My Mailbox");
  EXPECT_STREQ(g_MailboxSection, "Mail");
  // A Type 0 mailbox lives in the program directory: the folder, criteria and database files sit
  // directly in the home, and only the address book goes into mail/.
  EXPECT_TRUE(g_bMailboxInProgramDir);
  EXPECT_EQ(g_MailboxDir.str(), Home() + "mail/");
  EXPECT_EQ(m_files.m_strMailFoldFile.str(), Home() + "mailfold.bin");
  EXPECT_EQ(m_files.m_strCriteriaFile.str(), Home() + "criteria.bin");
  EXPECT_EQ(m_files.m_strDatabaseFile.str(), Home() + "database.bin");
  EXPECT_EQ(m_files.m_strAddrBookFile.str(), Home() + "mail/addrbook.bin");
  EXPECT_STREQ(g_SmtpHost, kDefaultSmtpHost);
  // The newly written profile is readable and writable by its owner only.
  EXPECT_EQ(IniPerms(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(MailboxSettings, FirstStartTakesTheKnownLoginAndTheProviderDomain) {
  GivenProvider(kProvider);
  GivenIni("[User]\r\nLoginName=jdoe\r\n[Mail]\r\nPopServer=pop.mine.example\r\n");
  ASSERT_TRUE(Load());
  // The LoginName already in [User] becomes the mailbox login and, joined to the provider's
  // Domain, its Email; the existing PopServer in [Mail] is kept.
  EXPECT_EQ(Ini("Mail", "LoginName"), "jdoe");
  EXPECT_EQ(Ini("Mail", "Email"), "jdoe@uk.example");
  EXPECT_EQ(Ini("Mail", "PopServer"), "pop.mine.example");
  // The first mailbox gets the provider's own SMTP host, the current one the
  // country's.
  EXPECT_EQ(Ini("Mail", "SMTPServer"), kDefaultSmtpHost);
  EXPECT_STREQ(g_SmtpHost, "smtp.uk.example");
  EXPECT_STREQ(g_MailboxLogin, "jdoe");
  EXPECT_STREQ(g_MailboxEmail, "jdoe@uk.example");
}

TEST_F(MailboxSettings, SecondStartLeavesTheSettingsAlone) {
  GivenProvider(kProvider);
  ASSERT_TRUE(Load());
  std::string first = ReadFileBytes(Home() + "pavlune.ini");
  // Cleared so that the second load has to set the mailbox directory again instead of keeping it
  // from the first.
  g_MailboxDir = "";
  ASSERT_TRUE(Load());
  EXPECT_EQ(ReadFileBytes(Home() + "pavlune.ini"), first);
  EXPECT_STREQ(g_MailboxName, "My Mailbox");
  EXPECT_EQ(g_MailboxDir.str(), Home() + "mail/");
  EXPECT_EQ(m_files.m_strMailFoldFile.str(), Home() + "mailfold.bin");
  EXPECT_EQ(m_files.m_strAddrBookFile.str(), Home() + "mail/addrbook.bin");
  // On the second start the hosts come from the provider's uk section.
  EXPECT_STREQ(g_PopHost, "pop.uk.example");
  EXPECT_STREQ(g_SmtpHost, "smtp.uk.example");
}

TEST_F(MailboxSettings, OwnDirectoryMailboxAndItsPassword) {
  // The password is stored scrambled under PWD, and the load must return it in clear in
  // g_MailboxPassword.
  CString scrambled = ScramblePassword(CString("s3cret pass"));
  GivenIni(
      "[ZO3Duvod]\r\nPrimary=My Mailbox\r\nCurrent User=Second\r\n[Mailbox]\r\nSecond=Box2\r\n"
      "[Box2]\r\nType=1\r\nLoginName=jane\r\nEmail=jane@example.org\r\nPWD=" +
      scrambled.str() + "\r\n");
  ASSERT_TRUE(Load());
  // Current User picks the mailbox name, and [Mailbox] maps it to its section. Type=1 gives the
  // mailbox its own directory Mailbox/<section>/, which holds every data file, the address book
  // included.
  EXPECT_STREQ(g_MailboxName, "Second");
  EXPECT_STREQ(g_MailboxSection, "Box2");
  EXPECT_FALSE(g_bMailboxInProgramDir);
  std::string dir = Home() + "Mailbox/Box2/";
  EXPECT_EQ(g_MailboxDir.str(), dir);
  EXPECT_EQ(m_files.m_strMailFoldFile.str(), dir + "mailfold.bin");
  EXPECT_EQ(m_files.m_strCriteriaFile.str(), dir + "criteria.bin");
  EXPECT_EQ(m_files.m_strDatabaseFile.str(), dir + "database.bin");
  EXPECT_EQ(m_files.m_strAddrBookFile.str(), dir + "addrbook.bin");
  EXPECT_STREQ(g_MailboxLogin, "jane");
  EXPECT_STREQ(g_MailboxEmail, "jane@example.org");
  EXPECT_STREQ(g_MailboxPassword, "s3cret pass");
  // For an own-directory mailbox, Primary is left as it was.
  EXPECT_EQ(Ini("ZO3Duvod", "Primary"), "My Mailbox");
  // Without a provider file the configuration's built-in hosts stand.
  EXPECT_STREQ(g_PopHost, kDefaultPopHost);
}

TEST_F(MailboxSettings, SwitchingToAProgramDirectoryMailboxMakesItPrimary) {
  GivenIni(
      "[ZO3Duvod]\r\nPrimary=Old\r\nCurrent User=Other\r\n[Mailbox]\r\nOther=Sec\r\n[Sec]\r\nType=0\r\n");
  ASSERT_TRUE(Load());
  // Selecting a Type=0 mailbox rewrites Primary to that mailbox's name.
  EXPECT_EQ(Ini("ZO3Duvod", "Primary"), "Other");
  EXPECT_EQ(g_MailboxDir.str(), Home() + "mail/");
  EXPECT_EQ(m_files.m_strDatabaseFile.str(), Home() + "database.bin");
}

TEST_F(MailboxSettings, ExistingProfileBecomesOwnerOnly) {
  GivenIni("[ZO3Duvod]\r\nPrimary=My Mailbox\r\nCurrent User=My Mailbox\r\n");
  // Starts from a profile that group and others can read.
  std::filesystem::permissions(Home() + "pavlune.ini", std::filesystem::perms(0644));
  ASSERT_TRUE(Load());
  EXPECT_EQ(IniPerms(), std::filesystem::perms(0600));
  // Later writes keep it so.
  WritePrivateProfileString("Mail", "PWD", ScramblePassword(CString("x")), g_ProfileFile);
  EXPECT_EQ(IniPerms(), std::filesystem::perms(0600));
}

TEST_F(MailboxSettings, MailboxDirectoryThatCannotBeMadeStopsWithAMessage) {
  // A plain file where the directory should be.
  ASSERT_TRUE(WriteFileBytes(Home() + "Mailbox", "x"));
  // These values must survive a failed load unchanged.
  g_MailboxDir = "/kept/";
  m_files.m_strMailFoldFile = "/kept/mailfold.bin";
  EXPECT_FALSE(Load());
  ASSERT_EQ(Messages().size(), 1u);
  // Exactly one stop-icon message names the path, and neither a mailbox name nor a Primary entry
  // is written.
  EXPECT_EQ(Messages()[0], "Cannot create directory " + Home() + "Mailbox.");
  EXPECT_EQ(m_script->Shown()[0].nType & MB_ICONMASK, UINT(MB_ICONSTOP));
  EXPECT_STREQ(g_MailboxDir, "/kept/");
  EXPECT_STREQ(m_files.m_strMailFoldFile, "/kept/mailfold.bin");
  EXPECT_STREQ(g_MailboxName, "");
  EXPECT_EQ(Ini("ZO3Duvod", "Primary"), "<missing>");
}

TEST(ScramblePassword, ReversibleAndSafeInAProfileLine) {
  std::string printable;
  // All printable ASCII, from space to tilde.
  for (int c = 0x20; c < 0x7f; ++c) printable += static_cast<char>(c);
  const std::string cases[] = {"", "a", "pass word", printable, "caf\xE9"};
  for (const std::string& clear : cases) {
    CString scrambled = ScramblePassword(CString(clear));
    // Scrambling keeps the length and is its own inverse, so the same call also unscrambles.
    EXPECT_EQ(scrambled.GetLength(), static_cast<int>(clear.size()));
    if (!clear.empty()) {
      EXPECT_NE(scrambled.str(), clear);
    }
    EXPECT_EQ(ScramblePassword(scrambled).str(), clear) << testsupport::Printable(clear);
  }
  // Printable text scrambles to bytes that cannot end or split a line.
  CString all = ScramblePassword(CString(printable));
  // Every scrambled byte of printable text has its high bit set, so no CR, LF or other control
  // byte can reach the profile line.
  for (unsigned char b : all.str()) EXPECT_GE(b, 0x80);

  // The char-buffer overload works in place; two calls restore the original text.
  char buffer[] = "in place";
  ScramblePassword(buffer);
  ScramblePassword(buffer);
  EXPECT_STREQ(buffer, "in place");
}

TEST_F(MailboxSettings, ScrambledPasswordSurvivesTheProfileFile) {
  std::string printable;
  // Printable ASCII without the space.
  for (int c = 0x21; c < 0x7f; ++c) printable += static_cast<char>(c);
  ASSERT_TRUE(WritePrivateProfileString("Box", "PWD", ScramblePassword(CString(printable)), g_ProfileFile));
  // The scrambled bytes must come back unchanged through WritePrivateProfileString and
  // GetPrivateProfileString.
  EXPECT_EQ(ScramblePassword(CString(Ini("Box", "PWD"))).str(), printable);
}

// Which POP3 and SMTP hosts a mailbox uses: its own configured servers win,
// then the hosts the account service named at this login, then the provider
// file. Loading the mailbox again (Open Mailbox) keeps that order, and so
// does a login that comes after the mailbox was loaded.
TEST_F(MailboxSettings, LearnedHostsWinOverTheProviderFileAndOwnServersWinOverBoth) {
  struct Case {
    const char* what;
    const char* learned;      // at login, "" for none
    const char* useProvider;  // the section's RurUZAruzIvadev, "" for none
    const char* own;          // the section's PopServer and SMTPServer
    const char* expected;     // "provider" for pop/smtp.uk.example
  };
  const Case cases[] = {
      {"nothing learned", "", "", "", "provider"},
      {"learned at login", "login.example", "", "", "login.example"},
      {"learned, and the mailbox uses the provider's servers", "login.example", "1", "own.example",
       "login.example"},
      {"the mailbox's own servers", "login.example", "0", "own.example", "own.example"},
      {"own servers, nothing learned", "", "0", "own.example", "own.example"},
      {"own servers not filled in", "login.example", "0", "", "login.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Learned hosts are process-wide, so they are cleared before each case and after each pass to
    // keep one case from feeding the next.
    NoteLearnedMailHost(MailHostKind::Pop, "");
    NoteLearnedMailHost(MailHostKind::Smtp, "");
    GivenProvider(kProvider);
    std::string box =
        "[ZO3Duvod]\r\nPrimary=My Mailbox\r\nCurrent User=Second\r\n[Mailbox]\r\nSecond=Box2\r\n"
        "[Box2]\r\nType=1\r\n";
    // With RurUZAruzIvadev=1 the learned hosts win even over filled-in own servers. With 0, own
    // servers win when present, and learned hosts are used when they are blank.
    if (*c.useProvider) box += std::string("RurUZAruzIvadev=") + c.useProvider + "\r\n";
    if (*c.own) box += std::string("PopServer=pop.") + c.own + "\r\nSMTPServer=smtp." + c.own + "\r\n";
    GivenIni(box);
    // "provider" stands for the uk section's hosts, for example pop.uk.example and
    // smtp.uk.example.
    const std::string expected = std::string(c.expected) == "provider" ? "uk.example" : c.expected;
    // Learned before the mailbox is opened, and after it.
    for (bool bLearnFirst : {true, false}) {
      if (bLearnFirst && *c.learned) {
        NoteLearnedMailHost(MailHostKind::Pop, CString(std::string("pop.") + c.learned));
        NoteLearnedMailHost(MailHostKind::Smtp, CString(std::string("smtp.") + c.learned));
      }
      ASSERT_TRUE(Load());
      if (!bLearnFirst && *c.learned) {
        NoteLearnedMailHost(MailHostKind::Pop, CString(std::string("pop.") + c.learned));
        NoteLearnedMailHost(MailHostKind::Smtp, CString(std::string("smtp.") + c.learned));
      }
      EXPECT_EQ(g_PopHost.str(), "pop." + expected) << (bLearnFirst ? "learned first" : "learned later");
      EXPECT_EQ(g_SmtpHost.str(), "smtp." + expected) << (bLearnFirst ? "learned first" : "learned later");
      NoteLearnedMailHost(MailHostKind::Pop, "");
      NoteLearnedMailHost(MailHostKind::Smtp, "");
    }
  }
}
