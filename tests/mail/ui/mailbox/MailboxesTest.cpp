// The mailbox list without windows: new section names, addresses, renaming
// and deleting.
#include <filesystem>
#include <string>

#include "mail/ui/Mailboxes.h"
#include "shell/Globals.h"
#include "tests/mail/ui/mailbox/MailboxTestSupport.h"

namespace mailboxtest {
namespace {

namespace fs = std::filesystem;

// The expected names keep at most eight characters of the login, then '.' and the smallest number
// whose section has no LoginName.
TEST_F(MailboxTest, NewSectionsTakeTheUserNameAndTheFirstFreeNumber) {
  EXPECT_STREQ(ChooseMailboxSection("abc.def.gh"), "abc_def_.1");
  // With a LoginName, .1 is taken, so a second login with the same first eight characters gets .2.
  SetIni("abc_def_.1", "LoginName", "abc.def.gh");
  EXPECT_STREQ(ChooseMailboxSection("abc.def.xyz"), "abc_def_.2");
  // A section without a login (mail settings only) is free.
  SetIni("abc_def_.2", "MailboxColor", "0");
  // The search starts at 1 again: .1 is still taken, and .2 has only a colour.
  EXPECT_STREQ(ChooseMailboxSection("abc.def.gh"), "abc_def_.2");

  // The section names a directory: nothing but letters, digits, '_' and '-'.
  const struct {
    const char* login;
    const char* section;
  } table[] = {
      {"../etc/x", "___etc_x.1"},    {"a/b", "a_b.1"},      {"..", "__.1"},
      {"joe+dom.org", "joe_dom_.1"}, {"a b\\c", "a_b_c.1"}, {"Jo-e_1", "Jo-e_1.1"},
  };
  // '/', '.', '\\', '+' and spaces all become '_', so ".." and "../etc" give no path out of the
  // mailbox directory.
  for (const auto& row : table) {
    EXPECT_STREQ(ChooseMailboxSection(row.login), row.section) << row.login;
  }
}

TEST_F(MailboxTest, AllNumbersTakenGiveNoSection) {
  // 999 sections with a LoginName fill every number; the empty result means none is left.
  for (int n = 1; n <= 999; ++n) SetIni(("full." + std::to_string(n)).c_str(), "LoginName", "full");
  EXPECT_STREQ(ChooseMailboxSection("full"), "");
}

TEST_F(MailboxTest, OnlySectionsOfTheNewMailboxFormCanBeDeleted) {
  const struct {
    const char* section;
    bool bAdded;
  } table[] = {
      {"abc_def_.1", true}, {"a.999", true},        {"Jo-e_1.12", true}, {"", false},
      {".", false},         {"..", false},          {"../x", false},     {"Mail", false},
      {"a.0", false},       {"a.1000", false},      {"a.01", false},     {".1", false},
      {"a/b.1", false},     {"abcdefghi.1", false}, {"a.1/", false},
  };
  // Accepted: one to eight letters, digits, '_' or '-', a '.', and a number from 1 to 999 with no
  // leading zero. An empty name, a ninth character, "Mail", 0, 1000, "01" and any '/' are refused.
  for (const auto& row : table)
    EXPECT_EQ(IsAddedMailboxSection(row.section) != FALSE, row.bAdded) << "'" << row.section << "'";
}

TEST(MailboxAddress, TheLinkSignMustJoinTwoParts) {
  const struct {
    const char* address;
    const char* sign;
    bool bValid;
    const char* domain;
  } table[] = {
      {"joe@x.example", "@", true, "x.example"},
      {"joe@", "@", false, ""},
      {"@x.example", "@", false, ""},
      {"joe.x.example", "@", false, ""},
      {"", "@", false, ""},
      {"joe%x.example", "%", true, "x.example"},
      {"joe%x.example@", "%", false, ""},
      // Only the first sign counts.
      {"a@b@c", "@", true, "b@c"},
  };
  for (const auto& row : table) {
    CString domain;
    EXPECT_EQ(CheckMailAddress(row.address, row.sign, &domain) != FALSE, row.bValid) << row.address;
    // The domain is checked only for valid addresses; nothing is asserted about it otherwise.
    if (row.bValid) {
      EXPECT_STREQ(domain, row.domain) << row.address;
    }
  }
}

class MailboxRename : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    Reset();
  }
  // Writes the profile from nothing, so every row starts from the same three mailboxes, with Owner
  // as Primary.
  void Reset() {
    GivenIni("");
    GivenMailbox("Owner", "Mail", "owner", "pw");
    GivenMailbox("Ann", "ann.1", "ann", "pw");
    GivenMailbox("Bob", "bob.1", "bob", "pw");
    SetIni("ZO3Duvod", "Primary", "Owner");
  }
};

TEST_F(MailboxRename, RenamingChangesTheKeyAndTheNamesThatPointAtIt) {
  const struct {
    const char* inUse;
    const char* old;
    const char* current;  // Current User afterwards
    const char* primary;  // Primary afterwards
  } table[] = {
      {"Ann", "Ann", "New", "Owner"},    // the mailbox in use
      {"Owner", "Owner", "New", "New"},  // the primary one, in use
      {"Ann", "Owner", "Ann", "New"},    // the primary one, not in use
      {"Owner", "Bob", "Owner", "Owner"},
  };
  // Current User and Primary follow the rename only where they named the old key, in the profile
  // and in g_MailboxName alike.
  for (const auto& row : table) {
    SCOPED_TRACE(row.old);
    Reset();
    SetIni("ZO3Duvod", "Current User", row.inUse);
    g_MailboxName = row.inUse;
    std::string section = Ini("Mailbox", row.old);
    // ASSERT, so a failed rename stops the row before checks that would only repeat the failure.
    ASSERT_EQ(RenameMailbox(row.old, "New"), MailboxRenameResult::Renamed);
    EXPECT_EQ(Ini("Mailbox", "New"), section);
    // "<missing>" is the default Ini returns for an absent key.
    EXPECT_EQ(Ini("Mailbox", row.old), "<missing>");
    EXPECT_EQ(Ini("ZO3Duvod", "Current User"), row.current);
    EXPECT_STREQ(g_MailboxName, row.current);
    EXPECT_EQ(Ini("ZO3Duvod", "Primary"), row.primary);
    EXPECT_STREQ(g_SelectedMailbox, "New");
  }
}

// A refusal changes neither the keys nor g_SelectedMailbox.
TEST_F(MailboxRename, ANameThatIsTakenOrEmptyIsRefused) {
  g_SelectedMailbox = "Ann";
  EXPECT_EQ(RenameMailbox("Ann", "Bob"), MailboxRenameResult::NameExists);
  EXPECT_EQ(RenameMailbox("Ann", "bob"), MailboxRenameResult::NameExists) << "keys match without case";
  EXPECT_EQ(RenameMailbox("Ann", ""), MailboxRenameResult::EmptyName);
  EXPECT_EQ(Ini("Mailbox", "Ann"), "ann.1");
  EXPECT_EQ(Ini("Mailbox", "Bob"), "bob.1");
  EXPECT_STREQ(g_SelectedMailbox, "Ann");
  // Its own name in another case is no other mailbox's.
  EXPECT_EQ(RenameMailbox("Ann", "ANN"), MailboxRenameResult::Renamed);
  EXPECT_EQ(ReadMailboxNames().size(), 3u);
  EXPECT_TRUE(MailboxNameExists("ANN"));
  EXPECT_EQ(Ini("Mailbox", "ANN"), "ann.1");
}

class MailboxDelete : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    // The owner keeps the Mail section and is in use, so only Ann is deletable.
    GivenMailbox("Owner", "Mail", "owner", "pw");
    GivenMailbox("Ann", "ann.1", "ann", "pw");
    SetIni("ZO3Duvod", "Primary", "Owner");
    SetIni("ZO3Duvod", "Current User", "Owner");
    g_MailboxName = "Owner";
    g_MailboxSection = "Mail";
    // The files under ann.1 hold its mail; the keep.txt files outside it must outlive every
    // delete.
    for (const char* file : {"Mailbox/ann.1/mailfold.bin", "Mailbox/ann.1/msg/1.msg",
                             "Mailbox/ann.1/attachm/a.txt", "Mailbox/keep.txt", "keep.txt", "mail/keep.txt"})
      Put(file);
  }
  // Creates the parent directories first, then writes a one-byte file.
  void Put(const std::string& file) const {
    fs::create_directories(fs::path(Home() + file).parent_path());
    ASSERT_TRUE(testsupport::WriteFileBytes(Home() + file, "x"));
  }
  // symlink_status looks at a link itself, so a link still counts as existing after its target is
  // gone.
  bool Exists(const std::string& file) const { return fs::exists(fs::symlink_status(Home() + file)); }
};

// All of ann.1 goes along with its section and its key, and Owner's entry stays.
TEST_F(MailboxDelete, DeletingRemovesTheDirectoriesTheSectionAndTheKey) {
  ASSERT_TRUE(DeleteMailbox("Ann"));
  EXPECT_FALSE(Exists("Mailbox/ann.1"));
  EXPECT_TRUE(Exists("Mailbox/keep.txt"));
  EXPECT_TRUE(Exists("keep.txt"));
  EXPECT_EQ(Ini("Mailbox", "Ann"), "<missing>");
  EXPECT_EQ(Ini("ann.1", "LoginName"), "<missing>");
  EXPECT_EQ(Ini("ann.1", "Type"), "<missing>");
  EXPECT_EQ(Ini("Mailbox", "Owner"), "Mail");
}

// Only mailfold.bin, msg and attachm are removed; the extra directory keeps ann.1 itself in place.
TEST_F(MailboxDelete, AFurtherSubdirectoryKeepsTheMailboxDirectory) {
  Put("Mailbox/ann.1/extra/mine.txt");
  // A link is removed, never what it points to.
  fs::create_symlink(Home() + "keep.txt", Home() + "Mailbox/ann.1/msg/link");
  ASSERT_TRUE(DeleteMailbox("Ann"));
  EXPECT_TRUE(Exists("Mailbox/ann.1/extra/mine.txt"));
  EXPECT_FALSE(Exists("Mailbox/ann.1/mailfold.bin"));
  EXPECT_FALSE(Exists("Mailbox/ann.1/msg"));
  EXPECT_FALSE(Exists("Mailbox/ann.1/attachm"));
  EXPECT_TRUE(Exists("keep.txt"));
  EXPECT_EQ(Ini("Mailbox", "Ann"), "<missing>");
}

TEST_F(MailboxDelete, HostileOrProtectedEntriesDeleteNothing) {
  const struct {
    const char* name;
    const char* section;
    const char* type;
  } table[] = {
      {"Empty", "", "1"},    {"Dot", ".", "1"},      {"Up", "..", "1"},           {"UpX", "../x", "1"},
      {"Mail", "Mail", "1"}, {"Zero", "ann.1", "0"}, {"Owner", nullptr, nullptr},
  };
  // Each row points a key at an empty section, a path, "Mail" or a section of Type 0; Owner keeps
  // its fixture entry. None may delete a file or drop its key.
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    if (row.section) {
      SetIni("Mailbox", row.name, row.section);
      // An empty section name gets no Type key.
      if (*row.section) SetIni(row.section, "Type", row.type);
    }
    EXPECT_FALSE(DeleteMailbox(row.name));
    EXPECT_TRUE(Exists("Mailbox/keep.txt"));
    EXPECT_TRUE(Exists("keep.txt"));
    EXPECT_TRUE(Exists("mail/keep.txt"));
    EXPECT_TRUE(Exists("Mailbox/ann.1/msg/1.msg"));
    EXPECT_NE(Ini("Mailbox", row.name), "<missing>");
    // Undoes the Zero row's Type 0, so each later row is refused for its own reason only.
    SetIni("ann.1", "Type", "1");
  }
  // The mailbox in use.
  SetIni("ZO3Duvod", "Current User", "Ann");
  g_MailboxName = "Ann";
  g_MailboxSection = "ann.1";
  // Being in use alone is enough to refuse.
  EXPECT_FALSE(DeleteMailbox("Ann"));
  EXPECT_TRUE(Exists("Mailbox/ann.1/msg/1.msg"));
}

// ann.1 becomes a link to another directory, and the delete must not reach through it; its return
// value is not checked.
TEST_F(MailboxDelete, AMailboxDirectoryThatIsALinkIsNotFollowed) {
  fs::remove_all(Home() + "Mailbox/ann.1");
  fs::create_directories(Home() + "elsewhere");
  Put("elsewhere/precious.txt");
  fs::create_directory_symlink(Home() + "elsewhere", Home() + "Mailbox/ann.1");
  DeleteMailbox("Ann");
  EXPECT_TRUE(Exists("elsewhere/precious.txt"));
}

}  // namespace
}  // namespace mailboxtest
