// The Open Mailbox dialog and the credential check before it.
#include <memory>
#include <string>
#include <vector>

#include "mail/ui/MailUiStrings.h"
#include "mail/ui/MailboxManagerDlg.h"
#include "mail/ui/Mailboxes.h"
#include "mail/ui/OpenMailboxDlg.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/ProviderConfig.h"
#include "shell/SuiteAppBase.h"
#include "tests/mail/ui/mailbox/MailboxTestSupport.h"

namespace mailboxtest {
namespace {

using Strings = std::vector<std::string>;

// An application object whose mailbox loader works on the test's home.
class CMailboxTestApp : public CSuiteAppBase {
 public:
  // Built after MailboxTest::SetUp, so g_ExeDir already lies in the test's home.
  CMailboxTestApp() : CSuiteAppBase("Wendaro") {
    m_pProviderConfig = std::make_unique<CProviderConfig>(g_ExeDir + g_ProviderFileName);
    m_pProviderConfig->Load();
  }
};

class OpenMailbox : public MailboxTest {
 protected:
  void SetUp() override {
    MailboxTest::SetUp();
    // The owner's mailbox has a password, Ann's differs only in case from a wrong one, and NoPass
    // has an empty one.
    GivenMailbox("My Mailbox", "Mail", "owner", "secret");
    GivenMailbox("Ann", "ann.1", "ann", "Pw");
    GivenMailbox("NoPass", "nopass.1", "nopass", "");
    SetIni("ZO3Duvod", "Primary", "My Mailbox");
    SetIni("ZO3Duvod", "Current User", "My Mailbox");
    // Made last, once the profile holds the mailboxes.
    m_app = std::make_unique<CMailboxTestApp>();
  }
  void TearDown() override {
    // The dialog goes before the application, and the base TearDown runs last to clear waits and
    // the environment variable.
    if (m_dlg && m_dlg->GetSafeHwnd()) m_dlg->DestroyWindow();
    m_dlg.reset();
    m_app.reset();
    MailboxTest::TearDown();
  }
  // The dialog, modeless so that OK can be pressed again after a refusal;
  // it hides when it ends.
  COpenMailboxDlg& Open() {
    m_dlg = std::make_unique<COpenMailboxDlg>();
    EXPECT_TRUE(m_dlg->Create(IDD_OPEN_MAILBOX));
    m_dlg->ShowWindow(SW_SHOW);
    return *m_dlg;
  }
  void Choose(const char* name, const char* password) {
    auto* pList = static_cast<CComboBox*>(m_dlg->GetDlgItem(IDC_OPEN_MAILBOX_LIST));
    // FindStringExact with -1 searches the whole list, ignoring case.
    pList->SetCurSel(pList->FindStringExact(-1, name));
    SetText(*m_dlg, IDC_OPEN_MAILBOX_PASSWORD, password);
    Click(*m_dlg, IDOK);
  }

  std::unique_ptr<CMailboxTestApp> m_app;
  std::unique_ptr<COpenMailboxDlg> m_dlg;
};

TEST_F(OpenMailbox, TheRightPasswordOpensTheMailboxAndNothingElseDoes) {
  COpenMailboxDlg& dlg = Open();
  EXPECT_EQ(GetText(dlg, IDC_OPEN_MAILBOX_LIST), "My Mailbox");
  // Opening writes the count of three mailboxes; with three, Verify is forced on and its box
  // cannot be changed.
  EXPECT_EQ(Ini("ZO3Duvod", "BoxCount"), "3");
  EXPECT_EQ(Ini("ZO3Duvod", "Verify"), "1");
  EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_OPEN_MAILBOX_VERIFY));
  EXPECT_FALSE(IsEnabled(dlg, IDC_OPEN_MAILBOX_VERIFY));
  Screenshot(dlg, "open-818.png");
  const struct {
    const char* name;
    const char* password;
  } refused[] = {{"Ann", "pw"},  {"Ann", ""},     {"Ann", "Pw "},
                 {"NoPass", ""}, {"NoPass", "x"}, {"Ann", "secret"}};
  // Wrong case, empty, a trailing space, an empty password even where none is stored, and another
  // mailbox's password are all refused with the same message.
  for (const auto& row : refused) {
    SCOPED_TRACE(std::string(row.name) + "/" + row.password);
    Choose(row.name, row.password);
    EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_WRONG_PASSWORD)});
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(Ini("ZO3Duvod", "Current User"), "My Mailbox");
    EXPECT_STREQ(g_SelectedPassword, "") << "not kept once checked";
  }
  // Only now does the dialog end, and the choice reaches both the profile and the globals.
  Choose("Ann", "Pw");
  EXPECT_EQ(TakeMessages(), Strings{});
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(Ini("ZO3Duvod", "Current User"), "Ann");
  EXPECT_STREQ(g_MailboxName, "Ann");
  EXPECT_STREQ(g_MailboxSection, "ann.1");
  EXPECT_STREQ(g_MailboxPassword, "Pw");
  EXPECT_STREQ(g_SelectedPassword, "");
}

// A name and a password as long as the boxes took, or an earlier build
// stored: the mailbox in use is chosen again after a restart and its right
// password opens it.
TEST_F(OpenMailbox, ALongNameOrPasswordStoredWholeOpensItsMailbox) {
  auto times = [](const std::string& ch, size_t n) {
    std::string s;
    while (n-- > 0) s += ch;
    return s;
  };
  const struct {
    std::string name, password;
  } rows[] = {
      {times("\xC3\xA9", 40) + "Box", "pw"},          // 83 bytes, stored by an earlier build
      {"Smile", times("\xF0\x9F\x98\x80", 32)},     // the 32 characters the password box takes
      {times("\xE4\xB8\xAD", 50), times("\xE4\xB8\xAD", 32)},
  };
  int nRow = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name + " / " + r.password);
    // Each row gets its own section, long1.1, long2.1 and so on.
    const std::string section = "long" + std::to_string(++nRow) + ".1";
    GivenMailbox(r.name.c_str(), section.c_str(), "u", r.password.c_str());
    // Set before opening, so the list shows this mailbox chosen.
    SetIni("ZO3Duvod", "Current User", r.name.c_str());
    COpenMailboxDlg& dlg = Open();
    EXPECT_EQ(GetText(dlg, IDC_OPEN_MAILBOX_LIST), r.name);
    Choose(r.name.c_str(), r.password.c_str());
    EXPECT_EQ(TakeMessages(), Strings{});
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(Ini("ZO3Duvod", "Current User"), r.name);
    EXPECT_EQ(std::string(g_MailboxSection.c_str()), section);
    EXPECT_EQ(std::string(g_MailboxPassword.c_str()), r.password);
  }
}

TEST_F(OpenMailbox, OneMailboxLetsTheUserStopTheQuestion) {
  // The profile is rewritten with just one mailbox.
  GivenIni("");
  GivenMailbox("My Mailbox", "Mail", "owner", "secret");
  SetIni("ZO3Duvod", "Primary", "My Mailbox");
  SetIni("ZO3Duvod", "Current User", "My Mailbox");
  COpenMailboxDlg& dlg = Open();
  EXPECT_TRUE(IsEnabled(dlg, IDC_OPEN_MAILBOX_VERIFY));
  EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_OPEN_MAILBOX_VERIFY)) << "no Verify key reads 0 here";
  // CheckDlgButton sends no notification, so the click is sent after it.
  dlg.CheckDlgButton(IDC_OPEN_MAILBOX_VERIFY, 1);
  Click(dlg, IDC_OPEN_MAILBOX_VERIFY);
  EXPECT_EQ(Ini("ZO3Duvod", "Verify"), "1") << "written at once";
  dlg.CheckDlgButton(IDC_OPEN_MAILBOX_VERIFY, 0);
  Click(dlg, IDC_OPEN_MAILBOX_VERIFY);
  EXPECT_EQ(Ini("ZO3Duvod", "Verify"), "0");
  // Opening does not turn Verify back on.
  Choose("My Mailbox", "secret");
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(Ini("ZO3Duvod", "Verify"), "0");
}

TEST_F(OpenMailbox, AMailboxInUseWithoutPasswordSendsTheUserToTheManager) {
  // The mailbox in use has an empty stored password.
  SetIni("ZO3Duvod", "Current User", "NoPass");
  // Cancelled: the check fails and nothing is chosen.
  WhenDialogShows<CMailboxManagerDlg>([](CMailboxManagerDlg& dlg) {
    EXPECT_EQ(GetText(dlg, IDC_MAILBOX_LOGIN), "nopass");
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  // The wait runs inside the manager's modal loop, so this call returns only after the action has
  // closed the manager.
  EXPECT_FALSE(EnsureMailboxCredentials());
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_CREDENTIALS_REQUIRED)});
  // Given a password there: the check passes.
  WhenDialogShows<CMailboxManagerDlg>([](CMailboxManagerDlg& dlg) {
    SetText(dlg, IDC_MAILBOX_PASSWORD, "new");
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(EnsureMailboxCredentials());
  EXPECT_EQ(TakeMessages(), Strings{Text(IDS_MAILBOX_CREDENTIALS_REQUIRED)});
  EXPECT_STREQ(g_SelectedLogin, "nopass");
  EXPECT_STREQ(g_SelectedPassword, "");
  // The test reads the stored value back through ScramblePassword itself, taking it to undo the
  // scrambling.
  EXPECT_STREQ(ScramblePassword(CString(Ini("nopass.1", "PWD").c_str())), "new");
  // Now it asks no more.
  EXPECT_TRUE(EnsureMailboxCredentials());
  EXPECT_EQ(TakeMessages(), Strings{});
}

}  // namespace
}  // namespace mailboxtest
