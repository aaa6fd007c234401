// The mailbox manager, the Rename and Delete dialogs and the Mailbox page,
// offscreen, driven as a user would.
#include <filesystem>
#include <string>
#include <vector>

#include "mail/ui/DeleteMailboxDlg.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/MailboxManagerDlg.h"
#include "mail/ui/MailboxPage.h"
#include "mail/ui/Mailboxes.h"
#include "mail/ui/RenameMailboxDlg.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PropertySheet.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "tests/mail/ui/mailbox/MailboxTestSupport.h"
#include "tests/support/Pump.h"

namespace mailboxtest {
namespace {

using Strings = std::vector<std::string>;

// Drives the mailbox manager, the Rename and Delete dialogs and the Mailbox property page
// offscreen, against a profile the fixture writes and a provider file. Tests fill boxes and send
// the notifications a user would cause, such as leaving the login box or changing the list
// selection. They click buttons, then read the profile back with Ini and collect message boxes
// with TakeMessages. Managers are created modeless, so a refused OK leaves the window visible for
// another try, while an accepted OK hides it. Several tests set "Current User" and read the name
// and section back before opening Modify, as after a restart.
const char kProvider[] =
    "[Location]\r\nCountry=uk\r\n"
    "[uk]\r\nSMTP_Server=smtp.uk.example\r\nPOPD_Server=pop.uk.example\r\nDomain=uk.example\r\n";

// Every test starts with one mailbox, My Mailbox in section Mail, as both Primary and Current
// User. Verify starts at 0 so the Setup test can see it turned on, and the globals name the same
// mailbox as the one in use.
class MailboxDialogs : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    GivenProvider(kProvider);
    GivenMailbox("My Mailbox", "Mail", "owner", "secret", "owner@uk.example");
    SetIni("ZO3Duvod", "Primary", "My Mailbox");
    SetIni("ZO3Duvod", "Current User", "My Mailbox");
    SetIni("ZO3Duvod", "Verify", "0");
    g_MailboxName = "My Mailbox";
    g_MailboxSection = "Mail";
  }

  // A manager, made modeless so that OK can be pressed again after a
  // refusal; it hides when it ends.
  std::unique_ptr<CMailboxManagerDlg> OpenManager(CMailboxManagerDlg::Mode mode) {
    // Create is used instead of a modal run, so the test keeps control and tells an accepted OK
    // from a refused one by the window's visibility.
    auto dlg = std::make_unique<CMailboxManagerDlg>(mode);
    EXPECT_TRUE(dlg->Create(IDD_MAILBOX_MANAGER));
    dlg->ShowWindow(SW_SHOW);
    return dlg;
  }
  // Sets the four fields directly. Tests that want the address derived from the login call
  // LeaveLogin afterwards.
  static void Fill(CWnd& dlg, const char* name, const char* login, const char* password, const char* email) {
    SetText(dlg, IDC_MAILBOX_DISPLAY_NAME, name);
    SetText(dlg, IDC_MAILBOX_LOGIN, login);
    SetText(dlg, IDC_MAILBOX_PASSWORD, password);
    SetText(dlg, IDC_MAILBOX_EMAIL, email);
  }
  static void LeaveLogin(CWnd& dlg) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAILBOX_LOGIN, EN_KILLFOCUS),
                    reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_MAILBOX_LOGIN)->m_hWnd));
  }
};

// Setup opens on the provider's servers with Verify disabled. OK then writes the mailbox into the
// Mailbox list and into a section of its own.
TEST_F(MailboxDialogs, SetupWritesANewMailboxWithVerifyOn) {
  auto dlg = OpenManager(CMailboxManagerDlg::Mode::Setup);
  CString title;
  dlg->GetWindowText(title);
  EXPECT_STREQ(title, "Wendaro Mailbox Manager - Setup");
  EXPECT_FALSE(IsEnabled(*dlg, IDC_MAILBOX_VERIFY));
  EXPECT_FALSE(IsVisible(*dlg, IDC_MAILBOX_ADVANCE));
  EXPECT_TRUE(dlg->IsDlgButtonChecked(IDC_MAILBOX_PROVIDER_SERVERS));
  EXPECT_FALSE(IsEnabled(*dlg, IDC_MAILBOX_POP));
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_POP), "pop.uk.example");
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_SMTP), "smtp.uk.example");
  Fill(*dlg, "Ann", "abc.def.gh", "Pa55", "");
  LeaveLogin(*dlg);
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_EMAIL), "abc.def.gh@uk.example");
  Screenshot(*dlg, "manager-819-setup.png");
  Click(*dlg, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{});
  EXPECT_FALSE(dlg->IsWindowVisible());

  // The section name the test expects comes from the login, with its dots turned to underscores
  // and cut to eight characters, plus a counter. So abc.def.gh gives abc_def_.1, and a second
  // mailbox with the same login gets .2.
  EXPECT_EQ(Ini("Mailbox", "Ann"), "abc_def_.1");
  const struct {
    const char* key;
    const char* value;
  } expected[] = {
      {"Type", "1"},
      {"RurUZAruzIvadev", "1"},
      {"Email", "abc.def.gh@uk.example"},
      {"Domain", "uk.example"},
      {"LoginName", "abc.def.gh"},
      {"SMTPServer", "smtp.uk.example"},
      {"POPServer", "pop.uk.example"},
  };
  for (const auto& e : expected) EXPECT_EQ(Ini("abc_def_.1", e.key), e.value) << e.key;
  // PWD holds a scrambled form. ScramblePassword applied to it gives the typed password back, so
  // the same function both scrambles and unscrambles.
  std::string stored = Ini("abc_def_.1", "PWD");
  EXPECT_NE(stored, "Pa55") << "kept scrambled";
  EXPECT_STREQ(ScramblePassword(CString(stored.c_str())), "Pa55");
  EXPECT_EQ(Ini("ZO3Duvod", "Verify"), "1") << "set even though the box was clear";
  EXPECT_STREQ(g_SelectedMailbox, "Ann");
  EXPECT_STREQ(g_MailboxEmail, "") << "a new mailbox is not the one in use";
  // Only the owner's read and write bits are left set on the profile file.
  auto perms = std::filesystem::status(g_ProfileFile.str()).permissions() & std::filesystem::perms::all;
  EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The same name again is refused; the same user name takes the next number.
  auto again = OpenManager(CMailboxManagerDlg::Mode::Setup);
  // Names clash regardless of case, so "ann" is refused against "Ann", and the message quotes what
  // was typed.
  Fill(*again, "ann", "abc.def.gh", "x", "abc@uk.example");
  Click(*again, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_NAME_EXISTS, "ann")});
  EXPECT_TRUE(again->IsWindowVisible());
  SetText(*again, IDC_MAILBOX_DISPLAY_NAME, "Ann Two");
  Click(*again, IDOK);
  EXPECT_EQ(Ini("Mailbox", "Ann Two"), "abc_def_.2");
}

// The fields are checked from top to bottom, and only the first empty one is named; a name of
// spaces counts as empty. An address needs an '@' with text on both sides.
TEST_F(MailboxDialogs, OkChecksTheFieldsInOrderAndTheAddress) {
  auto dlg = OpenManager(CMailboxManagerDlg::Mode::Setup);
  const struct {
    const char* name;
    const char* login;
    const char* password;
    const char* email;
    std::string message;
  } table[] = {
      {"", "", "", "", Text(IDS_MAILBOX_ENTER_FIELD, "Full Name")},
      {"  ", "u", "p", "u@x", Text(IDS_MAILBOX_ENTER_FIELD, "Full Name")},
      {"N", "", "p", "u@x", Text(IDS_MAILBOX_ENTER_FIELD, "Username (POP Account)")},
      {"N", "u", "", "u@x", Text(IDS_MAILBOX_ENTER_FIELD, "Password")},
      {"N", "u", "p", "", Text(IDS_MAILBOX_ENTER_FIELD, "E-mail Address")},
      {"N", "u", "p", "u@", Text(IDS_MAILBOX_BAD_ADDRESS)},
      {"N", "u", "p", "@x.example", Text(IDS_MAILBOX_BAD_ADDRESS)},
      {"N", "u", "p", "u.x.example", Text(IDS_MAILBOX_BAD_ADDRESS)},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.message + " / " + row.email);
    Fill(*dlg, row.name, row.login, row.password, row.email);
    Click(*dlg, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{row.message});
    EXPECT_TRUE(dlg->IsWindowVisible());
  }
  // None of the refused OKs wrote a mailbox, so only My Mailbox is listed.
  EXPECT_EQ(ReadMailboxNames().size(), 1u);
  // An empty server field is named too.
  dlg->CheckDlgButton(IDC_MAILBOX_PROVIDER_SERVERS, 0);
  Click(*dlg, IDC_MAILBOX_PROVIDER_SERVERS);
  Fill(*dlg, "N", "u", "p", "u@x");
  SetText(*dlg, IDC_MAILBOX_SMTP, "");
  // With only SMTP empty, the message names the SMTP server field, since all four fields above
  // pass.
  Click(*dlg, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_ENTER_FIELD, "Outgoing Mail (SMTP) Server")});
}

// A section with RurUZAruzIvadev at 0 shows its own POP server and, where its SMTPServer is empty,
// the provider's SMTP server. Switching to the provider's and back brings back what was typed.
// Saving while on the provider's still writes the typed SMTP and own POP servers, with
// RurUZAruzIvadev at 1.
TEST_F(MailboxDialogs, OwnServersAreKeptAcrossTheProviderSwitch) {
  GivenMailbox("Ann", "ann.1", "ann", "pw", "ann@x.example");
  SetIni("ann.1", "RurUZAruzIvadev", "0");
  SetIni("ann.1", "POPServer", "pop.own.example");
  SetIni("ann.1", "SMTPServer", "");
  g_SelectedMailbox = "Ann";
  auto dlg = OpenManager(CMailboxManagerDlg::Mode::Modify);
  // Modify greys the display name, so the name cannot change here.
  EXPECT_FALSE(IsEnabled(*dlg, IDC_MAILBOX_DISPLAY_NAME));
  EXPECT_TRUE(IsEnabled(*dlg, IDC_MAILBOX_POP));
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_PASSWORD), "pw");
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_POP), "pop.own.example");
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_SMTP), "smtp.uk.example")
      << "the provider's where the section has none";
  SetText(*dlg, IDC_MAILBOX_SMTP, "smtp.typed.example");
  Click(*dlg, IDC_MAILBOX_PROVIDER_SERVERS);  // to the provider's
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_SMTP), "smtp.uk.example");
  EXPECT_FALSE(IsEnabled(*dlg, IDC_MAILBOX_SMTP));
  Click(*dlg, IDC_MAILBOX_PROVIDER_SERVERS);  // back
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_SMTP), "smtp.typed.example");
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_POP), "pop.own.example");
  Click(*dlg, IDC_MAILBOX_PROVIDER_SERVERS);  // to the provider's, and saved so
  Click(*dlg, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{});
  EXPECT_EQ(Ini("ann.1", "RurUZAruzIvadev"), "1");
  EXPECT_EQ(Ini("ann.1", "SMTPServer"), "smtp.typed.example");
  EXPECT_EQ(Ini("ann.1", "POPServer"), "pop.own.example");
}

// A new address from Modify changes g_MailboxEmail only when the selected mailbox is My Mailbox,
// the one in use; for Ann it stays the old sender. With BoxCount at 2, Verify is greyed and stays
// 1.
TEST_F(MailboxDialogs, ModifyChangesTheSenderOnlyForTheMailboxInUse) {
  GivenMailbox("Ann", "ann.1", "ann", "pw", "ann@uk.example");
  g_MailboxEmail = "owner@uk.example";
  SetIni("ZO3Duvod", "BoxCount", "2");
  SetIni("ZO3Duvod", "Verify", "1");
  const struct {
    const char* mailbox;
    const char* section;
    const char* sender;
  } table[] = {
      {"Ann", "ann.1", "owner@uk.example"},
      {"My Mailbox", "Mail", "boss@uk.example"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.mailbox);
    g_SelectedMailbox = row.mailbox;
    auto dlg = OpenManager(CMailboxManagerDlg::Mode::Modify);
    EXPECT_FALSE(IsEnabled(*dlg, IDC_MAILBOX_VERIFY)) << "two mailboxes: always asked";
    // The provider's servers: the address is not the user's to type.
    dlg->CheckDlgButton(IDC_MAILBOX_PROVIDER_SERVERS, 0);
    Click(*dlg, IDC_MAILBOX_PROVIDER_SERVERS);
    SetText(*dlg, IDC_MAILBOX_EMAIL, "boss@uk.example");
    SetText(*dlg, IDC_MAILBOX_PASSWORD, "new");
    Click(*dlg, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{});
    EXPECT_EQ(Ini(row.section, "Email"), "boss@uk.example");
    EXPECT_STREQ(ScramblePassword(CString(Ini(row.section, "PWD").c_str())), "new");
    EXPECT_STREQ(g_MailboxEmail, row.sender);
    EXPECT_EQ(Ini("ZO3Duvod", "Verify"), "1");
  }
}

TEST_F(MailboxDialogs, APasswordTheProfileCannotKeepIsRefused) {
  // Scrambled, these bytes would end the line, end the text or be trimmed:
  // the mailbox could never be opened with the password the user chose.
  const char* const refused[] = {"cr\xC3\xA8me", "\xC3\xAF", "p\xC3\xA5ss", "ab\xC3\x85"};
  // Each refused password gets the same message in Setup and in Modify, and the dialog stays open.
  // Nothing is written: there is no Ann entry, and Mail's password still unscrambles to secret.
  for (const char* password : refused) {
    SCOPED_TRACE(password);
    EXPECT_FALSE(IsStorablePassword(password));
    auto dlg = OpenManager(CMailboxManagerDlg::Mode::Setup);
    Fill(*dlg, "Ann", "ann", password, "");
    LeaveLogin(*dlg);
    Click(*dlg, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_PASSWORD_UNUSABLE)});
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Ini("Mailbox", "Ann"), "<missing>");

    g_SelectedMailbox = "My Mailbox";
    auto modify = OpenManager(CMailboxManagerDlg::Mode::Modify);
    SetText(*modify, IDC_MAILBOX_PASSWORD, password);
    Click(*modify, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_PASSWORD_UNUSABLE)});
    EXPECT_TRUE(modify->IsWindowVisible());
    EXPECT_STREQ(ScramblePassword(CString(Ini("Mail", "PWD").c_str())), "secret");
  }
  // The check agrees with what the profile gives back.
  auto roundTrip = [this](const char* password) {
    SetIni("probe", "PWD", ScramblePassword(CString(password)));
    return std::string(ScramblePassword(CString(Ini("probe", "PWD").c_str()))) == password;
  };
  for (const char* password : refused) EXPECT_FALSE(roundTrip(password)) << password;
  // These bytes are refused, but the same bytes with one more byte appended pass below. So the
  // check depends on where a byte falls, not only on which bytes appear.
  for (const char* password : {"\xC3\xA9t\xC3\xA9"}) {
    EXPECT_FALSE(IsStorablePassword(password)) << password;
    EXPECT_FALSE(roundTrip(password)) << password;
  }
  // Inner and outer spaces, quotes and multi-byte text that round-trip are all accepted, so the
  // check refuses no more than the profile loses.
  for (const char* password : {"Pa55 word", "\xC3\xA9t\xC3\xA9s", "'x'", " a ", "\xC3\xA0"}) {
    EXPECT_TRUE(IsStorablePassword(password)) << password;
    EXPECT_TRUE(roundTrip(password)) << password;
  }
}

TEST_F(MailboxDialogs, ModifyKeepsAnAddressAsLongAsTheFieldAllows) {
  // The address is 64 bytes: 60 'a' and the 4 bytes of "@b.c". Modify must show it whole, and OK
  // must write it back unchanged.
  std::string address = std::string(60, 'a') + "@b.c";
  ASSERT_EQ(address.size(), 64u);
  SetIni("Mail", "Email", address.c_str());
  SetIni("Mail", "RurUZAruzIvadev", "0");
  g_SelectedMailbox = "My Mailbox";
  auto dlg = OpenManager(CMailboxManagerDlg::Mode::Modify);
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_EMAIL), address);
  Click(*dlg, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{});
  EXPECT_EQ(Ini("Mail", "Email"), address);
}

// A name and an address typed past what their boxes take, in accents, CJK
// and emoji: each box stops at the last whole character its read back holds,
// and after a restart the name finds its mailbox, Modify shows the address
// whole, and OK with nothing changed keeps it.
TEST_F(MailboxDialogs, ANameAndAnAddressAsLongAsTheirBoxesTakeComeBackWhole) {
  // Repeats ch n times; the post-decrement test stops the loop once n reaches zero.
  auto times = [](const std::string& ch, size_t n) {
    std::string s;
    while (n-- > 0) s += ch;
    return s;
  };
  // Feeds the text as one key press per UTF-8 sequence, so a box's limit can cut only between
  // whole characters, as with real typing.
  auto typeInto = [](CWnd& dlg, int nID, const std::string& text) {
    HWND h = dlg.GetDlgItem(nID)->m_hWnd;
    for (size_t at = 0; at < text.size();) {
      const size_t n = AfxUtf8SequenceAt(text.data() + at, text.size() - at);
      AfxSimulateKey(h, 'A', 0, text.substr(at, n).c_str());
      at += n;
    }
  };
  // Sequences of two, three and four bytes, so each row meets the limits at a different offset.
  const std::string e = "\xC3\xA9", han = "\xE4\xB8\xAD", smile = "\xF0\x9F\x98\x80";
  const struct {
    std::string name, email;           // typed a character at a time
    std::string nameKept, emailKept;  // what the boxes hold
  } rows[] = {
      {times(e, 40) + "Box", "j\xC3\xBCrgen.m\xC3\xBCller." + times(e, 20) + "@example.com",
       times(e, 25), "j\xC3\xBCrgen.m\xC3\xBCller." + times(e, 20) + "@example"},
      {times(han, 20), "x@" + times(han, 30), times(han, 16), "x@" + times(han, 20)},
      {"A" + times(smile, 20), "a@" + times(smile, 20), "A" + times(smile, 12), "a@" + times(smile, 15)},
  };
  // The kept values fit 50 bytes for the name and 64 for the address. For example, 16 three-byte
  // sequences are 48 bytes and a 17th would make 51, while "x@" plus 20 of them is 62 and one more
  // would make 65.
  int nRow = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name + " / " + r.email);
    // Each row gets its own login, so its section is u1.1, u2.1 or u3.1.
    const std::string login = "u" + std::to_string(++nRow);
    auto dlg = OpenManager(CMailboxManagerDlg::Mode::Setup);
    typeInto(*dlg, IDC_MAILBOX_DISPLAY_NAME, r.name);
    SetText(*dlg, IDC_MAILBOX_LOGIN, login.c_str());
    SetText(*dlg, IDC_MAILBOX_PASSWORD, "pw");
    Click(*dlg, IDC_MAILBOX_PROVIDER_SERVERS);  // the address box takes typing
    SetText(*dlg, IDC_MAILBOX_EMAIL, "");
    typeInto(*dlg, IDC_MAILBOX_EMAIL, r.email);
    EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_DISPLAY_NAME), r.nameKept);
    EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_EMAIL), r.emailKept);
    Click(*dlg, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{});
    ASSERT_FALSE(dlg->IsWindowVisible());
    // The dialog is destroyed first, so only the profile carries the mailbox into the restart
    // part.
    dlg.reset();

    // After a restart: the list and the current name are read again.
    const std::string section = login + ".1";
    // Looking the section up by the kept name shows that the cut name is the one stored in the
    // list.
    EXPECT_EQ(std::string(MailboxSectionOf(r.nameKept.c_str()).c_str()), section);
    SetIni("ZO3Duvod", "Current User", r.nameKept.c_str());
    EXPECT_EQ(std::string(ReadCurrentMailboxName().c_str()), r.nameKept);
    g_SelectedMailbox = ReadCurrentMailboxName();
    auto modify = OpenManager(CMailboxManagerDlg::Mode::Modify);
    EXPECT_EQ(GetText(*modify, IDC_MAILBOX_EMAIL), r.emailKept);
    Click(*modify, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{});
    EXPECT_EQ(Ini(section.c_str(), "Email"), r.emailKept);
  }
  // An address stored whole by a box that took more stays whole.
  const std::string stored = "j\xC3\xBCrgen.m\xC3\xBCller." + times(e, 20) + "@example.com";
  // This address is 68 bytes (16, plus 40 for the repeated pairs, plus 12), more than the 64
  // typing leaves, yet Modify shows it and keeps it whole.
  SetIni("Mail", "Email", stored.c_str());
  g_SelectedMailbox = "My Mailbox";
  auto modify = OpenManager(CMailboxManagerDlg::Mode::Modify);
  EXPECT_EQ(GetText(*modify, IDC_MAILBOX_EMAIL), stored);
  Click(*modify, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{});
  EXPECT_EQ(Ini("Mail", "Email"), stored);
}

// What the boxes took, or an earlier build stored, longer than the name and
// address boxes take now: Setup accepts the address the provider's domain
// gives, and Modify shows every value whole, passes the greyed ones as they
// are, and OK (after leaving the user name) keeps them all.
TEST_F(MailboxDialogs, LongStoredValuesComeBackWholeAndPassModify) {
  auto times = [](const std::string& ch, size_t n) {
    std::string s;
    while (n-- > 0) s += ch;
    return s;
  };
  // han is 16 three-byte sequences (48 bytes); smile is 32 four-byte sequences (128 bytes).
  const std::string han = times("\xE4\xB8\xAD", 16), smile = times("\xF0\x9F\x98\x80", 32);
  // Setup on the provider's servers: the greyed address is 71 bytes.
  {
    const std::string login = times("\xE4\xB8\xAD", 20);
    auto dlg = OpenManager(CMailboxManagerDlg::Mode::Setup);
    Fill(*dlg, "Han", login.c_str(), "pw", "");
    LeaveLogin(*dlg);
    Click(*dlg, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{});
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(Ini(MailboxSectionOf("Han"), "Email"), login + "@uk.example");
  }
  // The same on the user's own servers: the address the program made, now
  // in a box the user may edit, passes whole (115 bytes).
  {
    const std::string login = times("\xE4\xB8\xAD", 32);
    auto dlg = OpenManager(CMailboxManagerDlg::Mode::Setup);
    Fill(*dlg, "Han3", login.c_str(), "pw", "");
    LeaveLogin(*dlg);
    // Switching to own servers after the address was derived leaves that address in the now
    // editable box, and OK must accept it even though it is longer than typing allows.
    Click(*dlg, IDC_MAILBOX_PROVIDER_SERVERS);
    ASSERT_TRUE(IsEnabled(*dlg, IDC_MAILBOX_EMAIL));
    EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_EMAIL), login + "@uk.example");
    Click(*dlg, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{});
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(Ini(MailboxSectionOf("Han3"), "Email"), login + "@uk.example");
  }
  // Each row stores a value longer than its box takes. The first has an 83-byte name (40 pairs
  // plus "Box"), the others a 128-byte password, and the third also a 96-byte login and a 107-byte
  // address.
  const struct {
    std::string name, login, password, email;
    bool providerServers;
  } rows[] = {
      {times("\xC3\xA9", 40) + "Box", "jm", "pw", "jm@uk.example", false},
      {"Smile", "sm", smile, "sm@uk.example", false},
      {"Han2", han + han, smile, han + han + "@uk.example", true},
  };
  int nRow = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name + " / " + r.login);
    const std::string section = "long" + std::to_string(++nRow) + ".1";
    GivenMailbox(r.name.c_str(), section.c_str(), r.login.c_str(), r.password.c_str(), r.email.c_str());
    // The third row is on the provider's servers, so its address box is greyed, and its stored
    // address must pass as it is.
    SetIni(section.c_str(), "RurUZAruzIvadev", r.providerServers ? "1" : "0");
    SetIni("ZO3Duvod", "Current User", r.name.c_str());
    EXPECT_EQ(std::string(ReadCurrentMailboxName().c_str()), r.name);
    EXPECT_EQ(std::string(MailboxSectionOf(r.name.c_str()).c_str()), section);
    g_SelectedMailbox = ReadCurrentMailboxName();
    auto modify = OpenManager(CMailboxManagerDlg::Mode::Modify);
    EXPECT_EQ(GetText(*modify, IDC_MAILBOX_DISPLAY_NAME), r.name);
    EXPECT_EQ(GetText(*modify, IDC_MAILBOX_LOGIN), r.login);
    EXPECT_EQ(GetText(*modify, IDC_MAILBOX_PASSWORD), r.password);
    EXPECT_EQ(GetText(*modify, IDC_MAILBOX_EMAIL), r.email);
    // Leaving the login box is sent before OK, and the stored address must survive it unchanged.
    LeaveLogin(*modify);
    Click(*modify, IDOK);
    EXPECT_EQ(TakeMessages(), Strings{});
    EXPECT_FALSE(modify->IsWindowVisible());
    EXPECT_EQ(Ini(section.c_str(), "LoginName"), r.login);
    EXPECT_EQ(std::string(ScramblePassword(CString(Ini(section.c_str(), "PWD").c_str())).c_str()), r.password);
    EXPECT_EQ(Ini(section.c_str(), "Email"), r.email);
  }
}

TEST_F(MailboxDialogs, AVirtualDomainUserNameGivesItsOwnServers) {
  // The appended line falls in the [uk] section, the last one in the provider text.
  GivenProvider(std::string(kProvider) + "VirtualAddr=1\r\n");
  auto dlg = OpenManager(CMailboxManagerDlg::Mode::Setup);
  SetText(*dlg, IDC_MAILBOX_LOGIN, "joe+shop.example");
  LeaveLogin(*dlg);
  EXPECT_FALSE(dlg->IsDlgButtonChecked(IDC_MAILBOX_PROVIDER_SERVERS));
  EXPECT_TRUE(IsEnabled(*dlg, IDC_MAILBOX_POP));
  EXPECT_TRUE(IsEnabled(*dlg, IDC_MAILBOX_EMAIL));
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_POP), "popd.shop.example");
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_SMTP), "smtp.uk.example");
  EXPECT_EQ(GetText(*dlg, IDC_MAILBOX_EMAIL), "joe@shop.example");
  // Without virtual addressing the '+' is part of the name.
  GivenProvider(kProvider);
  auto plain = OpenManager(CMailboxManagerDlg::Mode::Setup);
  SetText(*plain, IDC_MAILBOX_LOGIN, "joe+shop.example");
  LeaveLogin(*plain);
  EXPECT_TRUE(plain->IsDlgButtonChecked(IDC_MAILBOX_PROVIDER_SERVERS));
  EXPECT_EQ(GetText(*plain, IDC_MAILBOX_EMAIL), "joe+shop.example@uk.example");
}

// A taken name is refused with the dialog left open, and an empty name is reported as a missing
// Full Name. Spaces around the name are trimmed, so " Annie " is stored as Annie, and
// g_SelectedMailbox follows the new name.
TEST_F(MailboxDialogs, RenameRefusesATakenNameAndStaysOpen) {
  GivenMailbox("Ann", "ann.1", "ann", "pw");
  g_SelectedMailbox = "Ann";
  CRenameMailboxDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_RENAME_MAILBOX));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(GetText(dlg, IDC_RENAME_OLD_NAME), "Ann");
  SetText(dlg, IDC_RENAME_NEW_NAME, "My Mailbox");
  Screenshot(dlg, "rename-299.png");
  Click(dlg, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_NAME_EXISTS, "My Mailbox")});
  EXPECT_TRUE(dlg.IsWindowVisible());
  // My Mailbox still maps to Mail, so the refused rename wrote nothing.
  EXPECT_EQ(Ini("Mailbox", "My Mailbox"), "Mail");
  SetText(dlg, IDC_RENAME_NEW_NAME, "");
  Click(dlg, IDOK);
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_ENTER_FIELD, "Full Name")});
  SetText(dlg, IDC_RENAME_NEW_NAME, " Annie ");
  Click(dlg, IDOK);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(Ini("Mailbox", "Annie"), "ann.1");
  EXPECT_STREQ(g_SelectedMailbox, "Annie");
}

class MailboxPageTest : public MailboxDialogs {
 protected:
  // Adds Ann on her own POP server, plus a directory under Mailbox/ann.1 that the delete test
  // expects to be removed.
  void SetUp() override {
    MailboxDialogs::SetUp();
    GivenMailbox("Ann", "ann.1", "ann", "pw", "ann@x.example");
    SetIni("ann.1", "RurUZAruzIvadev", "0");
    SetIni("ann.1", "POPServer", "pop.ann.example");
    std::filesystem::create_directories(Home() + "Mailbox/ann.1/msg");
  }
  void Open() {
    // The page reads the profile when it is made.
    m_pPage = std::make_unique<CMultiPopServer>();
    // Tests change the profile, for example Current User, before calling Open, because the page
    // reads it only when made.
    m_sheet.AddPage(m_pPage.get());
    ASSERT_TRUE(m_sheet.Create());
    m_sheet.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The sheet window is destroyed before the base teardown; the page object itself is owned by
    // m_pPage.
    if (m_sheet.GetSafeHwnd()) m_sheet.DestroyWindow();
    MailboxDialogs::TearDown();
  }
  // Selects the exact list entry and then sends CBN_SELCHANGE itself, since SetCurSel alone raises
  // no notification.
  void Choose(const char* name) {
    auto* pList = static_cast<CComboBox*>(Page().GetDlgItem(IDC_MAILBOX_PAGE_LIST));
    pList->SetCurSel(pList->FindStringExact(-1, name));
    Page().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAILBOX_PAGE_LIST, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(pList->m_hWnd));
  }
  CMultiPopServer& Page() { return *m_pPage; }
  CPropertySheet m_sheet{"Mail Preferences"};
  std::unique_ptr<CMultiPopServer> m_pPage;
};

// The page opens on the current user's mailbox, and m_bOwner is 1 because that user is the
// primary. Choosing Ann shows her own POP server, the provider's SMTP server, and no primary
// marker.
TEST_F(MailboxPageTest, ThePageShowsTheChosenMailbox) {
  Open();
  EXPECT_STREQ(Page().GetTabText(), "Mailbox");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_LIST), "My Mailbox");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_LOGIN), "owner");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_EMAIL), "owner@uk.example");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_POP), "pop.uk.example");
  EXPECT_TRUE(IsVisible(Page(), IDC_MAILBOX_PAGE_PRIMARY));
  EXPECT_EQ(Page().m_bOwner, 1);
  Screenshot(m_sheet, "page-155.png");
  Choose("Ann");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_LOGIN), "ann");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_POP), "pop.ann.example");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_SMTP), "smtp.uk.example");
  EXPECT_FALSE(IsVisible(Page(), IDC_MAILBOX_PAGE_PRIMARY));
  // The primary mailbox cannot go.
  Choose("My Mailbox");
  Click(Page(), IDC_MAILBOX_PAGE_DELETE);
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_CANNOT_DELETE_PRIMARY)});
}

// With Ann as the current user, m_bOwner is 0. Delete is refused even for Ann's own mailbox, and
// Modify and Rename are refused for another mailbox, but Modify on her own mailbox opens the
// manager.
TEST_F(MailboxPageTest, AnotherMailboxsUserMayChangeOnlyThatOne) {
  SetIni("ZO3Duvod", "Current User", "Ann");
  Open();
  EXPECT_EQ(Page().m_bOwner, 0);
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_LIST), "Ann");
  Click(Page(), IDC_MAILBOX_PAGE_DELETE);
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_DELETE_OWNER_ONLY)});
  Choose("My Mailbox");
  Click(Page(), IDC_MAILBOX_PAGE_MODIFY);
  Click(Page(), IDC_MAILBOX_PAGE_RENAME);
  EXPECT_EQ(TakeMessages(),
            (Strings{Text(IDS_MAILBOX_MODIFY_OWNER_ONLY), Text(IDS_MAILBOX_RENAME_OWNER_ONLY)}));
  // Its own mailbox: the manager opens.
  Choose("Ann");
  bool bShown = false;
  // The handler cancels so the test can go on; bShown shows that the manager did open.
  WhenDialogShows<CMailboxManagerDlg>([&](CMailboxManagerDlg& dlg) {
    bShown = true;
    EXPECT_EQ(GetText(dlg, IDC_MAILBOX_LOGIN), "ann");
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  Click(Page(), IDC_MAILBOX_PAGE_MODIFY);
  EXPECT_TRUE(bShown);
}

// A name an earlier build stored longer than the name box takes now: the
// page shows it as the one in use, and its user may change it.
TEST_F(MailboxPageTest, ALongNameInUseIsShownAndItsUserMayChangeIt) {
  std::string name;
  for (int i = 0; i < 40; ++i) name += "\xC3\xA9";
  name += "Box";
  // The name is 83 bytes: 40 two-byte sequences plus "Box".
  GivenMailbox(name.c_str(), "long.1", "jm", "pw", "jm@x.example");
  SetIni("ZO3Duvod", "Current User", name.c_str());
  Open();
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_LIST), name);
  bool bShown = false;
  WhenDialogShows<CMailboxManagerDlg>([&](CMailboxManagerDlg& dlg) {
    bShown = true;
    EXPECT_EQ(GetText(dlg, IDC_MAILBOX_DISPLAY_NAME), name);
    EXPECT_EQ(GetText(dlg, IDC_MAILBOX_LOGIN), "jm");
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  Click(Page(), IDC_MAILBOX_PAGE_MODIFY);
  EXPECT_EQ(TakeMessages(), Strings{});
  EXPECT_TRUE(bShown);
}

// Setup from the page adds Bob, selects him, and raises BoxCount from 2 to 3 with Verify on.
// Deleting Ann then removes her directory and list entry, selects the mailbox in use again, and
// brings BoxCount back to 2.
TEST_F(MailboxPageTest, SetupAndDeleteFromThePageKeepTheCountAndVerify) {
  Open();
  WhenDialogShows<CMailboxManagerDlg>([](CMailboxManagerDlg& dlg) {
    Fill(dlg, "Bob", "bob", "pw", "");
    // Fill leaves the address empty and no login focus change is sent, so the address is set
    // directly.
    SetText(dlg, IDC_MAILBOX_EMAIL, "bob@uk.example");
    Click(dlg, IDOK);
  });
  Click(Page(), IDC_MAILBOX_PAGE_SETUP);
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_LIST), "Bob");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_EMAIL), "bob@uk.example");
  EXPECT_EQ(Ini("ZO3Duvod", "BoxCount"), "3");
  EXPECT_EQ(Ini("ZO3Duvod", "Verify"), "1");

  Choose("Ann");
  std::string text;
  WhenDialogShows<CDeleteMailboxDlg>([&](CDeleteMailboxDlg& dlg) {
    text = GetText(dlg, IDC_DELETE_MAILBOX_TEXT);
    Screenshot(dlg, "delete-300.png");
    Click(dlg, IDOK);
  });
  Click(Page(), IDC_MAILBOX_PAGE_DELETE);
  EXPECT_EQ(text, Text(IDS_MAILBOX_DELETE_ASK, "Ann"));
  EXPECT_FALSE(std::filesystem::exists(Home() + "Mailbox/ann.1"));
  EXPECT_EQ(Ini("Mailbox", "Ann"), "<missing>");
  EXPECT_EQ(GetText(Page(), IDC_MAILBOX_PAGE_LIST), "My Mailbox") << "back to the mailbox in use";
  EXPECT_EQ(Ini("ZO3Duvod", "BoxCount"), "2");
  EXPECT_EQ(TakeMessages(), Strings{});
}

}  // namespace
}  // namespace mailboxtest
