// The Mail Preferences sheet, alone and opened from the mail reader as the
// user opens it: the General page's local-delete option, Apply and Cancel,
// the fonts, the signature file and the notifier's restart.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mail/store/StoreFiles.h"
#include "mail/ui/MailProperties.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/NotifyWnd.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "shell/ColorText.h"
#include "shell/Globals.h"
#include "tests/mail/ui/ReaderTest.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

namespace {

// Page indices in the sheet's tab order, the order ThePagesInTheirOrder checks: General is 0 and
// Mailbox is 6.
enum Page { kGeneral, kNotification, kColor, kFonts, kEncode, kSignature, kMailbox };

// The pending user action, set by RunPreferences and taken exactly once by CheckForSheet.
std::function<void(CMailProperties&)> g_onSheet;

// Timer callback that polls while the Preferences command runs the sheet's own message loop. It
// acts only once the active window is a visible CMailProperties and an action is pending. The
// timer is killed and the global cleared before the action runs, so a tick arriving during a
// nested loop inside the action (a colour or font dialog, say) finds nothing to run.
// RunPreferences relies on the cleared global to see that the sheet showed.
void CheckForSheet(HWND, UINT, UINT_PTR id, DWORD) {
  HWND hActive = ::GetActiveWindow();
  auto* pSheet = hActive ? dynamic_cast<CMailProperties*>(CWnd::FromHandle(hActive)) : nullptr;
  if (!pSheet || !pSheet->IsWindowVisible() || !g_onSheet) return;
  KillTimer(nullptr, id);
  auto action = std::move(g_onSheet);
  g_onSheet = nullptr;
  action(*pSheet);
}

// BM_CLICK runs the button's handler synchronously, as a user's click would. A missing control
// fails the test and reports its id.
void Click(CWnd& wnd, int nID) {
  CWnd* pCtrl = wnd.GetDlgItem(nID);
  ASSERT_NE(nullptr, pCtrl) << nID;
  pCtrl->SendMessage(BM_CLICK);
}

// A control that does not exist counts as disabled.
bool Enabled(CWnd& wnd, int nID) {
  CWnd* pCtrl = wnd.GetDlgItem(nID);
  return pCtrl && pCtrl->IsWindowEnabled();
}

std::string Text(CWnd& wnd, int nID) {
  CString text;
  wnd.GetDlgItemText(nID, text);
  return text.str();
}

class MailPreferencesTest : public readertest::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    WriteStandardTree();
  }
  // Clears any dialog answers a test left behind (-1), and stops the notifier before the reader is
  // torn down.
  void TearDown() override {
    g_onSheet = nullptr;
    CColorDialog::SetTestAnswer(-1);
    CFontDialog::SetTestAnswer(-1);
    StopMailNotifier();
    ReaderTest::TearDown();
  }

  // Runs the reader's Mail Preferences command; the action plays the user
  // and must end the sheet.
  void RunPreferences(std::function<void(CMailProperties&)> action) {
    // The action and the timer must be in place before SendMessage, because the command returns
    // only after the sheet ends; an action that never closes the sheet would leave the test
    // waiting.
    g_onSheet = std::move(action);
    SetTimer(nullptr, 0, 20, CheckForSheet);
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_PREFERENCES);
    EXPECT_EQ(nullptr, g_onSheet) << "the sheet did not show";
  }

  // Returns the raw bytes of the mailbox's signature file, or "<missing>" when it cannot be read.
  std::string Signature() const {
    std::string bytes;
    return ReadStoreFile((mailDir + "sigfile").c_str(), bytes) ? bytes : "<missing>";
  }

  // The names in the mailbox directory that begin with prefix.
  std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mailDir)) {
      std::string name = entry.path().filename().string();
      // rfind(prefix, 0) matches only at position 0, so "sigfile.tmp" counts for "sigfile" but
      // "old-sigfile" does not.
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_F(MailPreferencesTest, LeavingMessagesOnTheServerEnablesTheLocalDeleteOptionAndItsNote) {
  struct Case {
    int afterDownload;
    bool enabledAtStart;
  };
  // An after-download value of 0 means delete from server, and the local-delete controls start
  // disabled; a value of 1 means leave on server, and they start enabled.
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    CMailProperties sheet;
    sheet.m_generalPage.m_nAfterDownload = c.afterDownload;
    ASSERT_TRUE(sheet.Create());
    CMailGeneralPage& page = sheet.m_generalPage;
    EXPECT_EQ(c.enabledAtStart, Enabled(page, IDC_MAIL_DELETE_LOCAL_TOO)) << c.afterDownload;
    EXPECT_EQ(c.enabledAtStart, Enabled(page, IDC_MAIL_DELETE_LOCAL_NOTE)) << c.afterDownload;
    Click(page, IDC_MAIL_DELETE_FROM_SERVER);
    EXPECT_FALSE(Enabled(page, IDC_MAIL_DELETE_LOCAL_TOO));
    EXPECT_FALSE(Enabled(page, IDC_MAIL_DELETE_LOCAL_NOTE));
    Click(page, IDC_MAIL_LEAVE_ON_SERVER);
    EXPECT_TRUE(Enabled(page, IDC_MAIL_DELETE_LOCAL_TOO));
    EXPECT_TRUE(Enabled(page, IDC_MAIL_DELETE_LOCAL_NOTE));
    Click(page, IDC_MAIL_DELETE_FROM_SERVER);
    // Leaving the General page exchanges its data. The last click, delete from server, then lands
    // in m_nAfterDownload as 0.
    ASSERT_TRUE(sheet.SetActivePage(kEncode));
    EXPECT_EQ(0, page.m_nAfterDownload) << "the choice is exchanged when the page is left";
    sheet.DestroyWindow();
  }
}

TEST_F(MailPreferencesTest, ThePagesInTheirOrder) {
  CMailProperties sheet;
  ASSERT_TRUE(sheet.Create());
  std::vector<std::string> tabs;
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    ASSERT_TRUE(sheet.SetActivePage(i));
    tabs.push_back(sheet.GetPage(i)->GetTabText().str());
  }
  EXPECT_EQ(std::vector<std::string>(
                {"General", "Mail Notification", "Color", "Fonts", "Encode", "Signature", "Mailbox"}),
            tabs);
  CString title;
  sheet.GetWindowText(title);
  EXPECT_STREQ("Mail Preferences", title);
  sheet.DestroyWindow();
}

// Each colour swatch matches its button's height and top, is three heights wide, and ends 4 pixels
// left of the button. For a button at left 100 and 20 high, the swatch spans x 36 to 96. An
// unknown id gets an empty rectangle.
TEST_F(MailPreferencesTest, SwatchesStandLeftOfTheirButtons) {
  CMailProperties sheet;
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(kColor));
  CMailColorPage& page = sheet.m_colorPage;
  for (int nID : kMailStyleButtons) {
    CRect button;
    page.GetDlgItem(nID)->GetWindowRect(&button);
    page.ScreenToClient(&button);
    CRect swatch = page.GetSwatchRect(nID);
    EXPECT_EQ(button.Height(), swatch.Height()) << nID;
    EXPECT_EQ(3 * button.Height(), swatch.Width()) << nID;
    EXPECT_EQ(button.left - 4, swatch.right) << nID;
    EXPECT_EQ(button.top, swatch.top) << nID;
    EXPECT_GE(swatch.left, 0) << "the swatch of " << nID << " fits on the page";
  }
  EXPECT_TRUE(page.GetSwatchRect(4711).IsRectEmpty());
  sheet.DestroyWindow();
}

// Apply shows a colour in the windows at once without saving it; Cancel
// then brings back the stored one.
TEST_F(MailPreferencesTest, ApplyThenCancelRestoresTheStoredColour) {
  // The stored colour is read by the reader's settings when it opens, and is checked before the
  // sheet is shown.
  SetIni("TestBox", "UnreadMessageColor", "10,20,30");
  ASSERT_NE(nullptr, OpenReader());
  CMailSettings& settings = GetMailSettings();
  ASSERT_EQ(RGB(10, 20, 30), settings.m_colors[CMailSettings::styleUnreadMessage]);
  COLORREF applied = 0;
  bool applyEnabled = false;
  RunPreferences([&](CMailProperties& sheet) {
    sheet.SetActivePage(kColor);
    // The next colour dialog answers IDOK with pure red, so the button click changes the page's
    // unread colour.
    CColorDialog::SetTestAnswer(IDOK, RGB(200, 0, 0));
    Click(sheet.m_colorPage, IDC_MAIL_STYLE_UNREAD);
    // Read before pressing Apply.
    applyEnabled = Enabled(sheet, ID_APPLY_NOW);
    sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW);
    applied = settings.m_colors[CMailSettings::styleUnreadMessage];
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_TRUE(applyEnabled) << "a new colour enables Apply";
  EXPECT_EQ(RGB(200, 0, 0), applied);
  EXPECT_EQ(RGB(10, 20, 30), settings.m_colors[CMailSettings::styleUnreadMessage]);
  EXPECT_EQ("10,20,30", Ini("TestBox", "UnreadMessageColor"));
}

// Apply takes each page as it was last exchanged: a tick on the page still
// shown waits until the page is left.
TEST_F(MailPreferencesTest, ApplyLeavesATickOnThePageStillShown) {
  // ExpandAttach starts at 1. The click leaves the General page's value at 1 until the page is
  // left, while the ini write is taken by the first Apply. After switching to Color, the second
  // Apply shows 0, and Cancel brings back 1 without writing an ExpandAttach key.
  ASSERT_NE(nullptr, OpenReader());
  CMailSettings& settings = GetMailSettings();
  ASSERT_EQ(1, settings.m_nExpandAttach);
  ASSERT_EQ(0, settings.m_nUseProviderServer);
  std::vector<int> seen;
  RunPreferences([&](CMailProperties& sheet) {
    Click(sheet.m_generalPage, IDC_MAIL_EXPAND_ATTACH);
    // As the Mailbox page's manager writes it.
    SetIni("TestBox", "RurUZAruzIvadev", "1");
    sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW);
    seen.push_back(settings.m_nExpandAttach);
    seen.push_back(settings.m_nUseProviderServer);
    sheet.SetActivePage(kColor);
    sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW);
    seen.push_back(settings.m_nExpandAttach);
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(std::vector<int>({1, 1, 0}), seen);
  EXPECT_EQ(1, settings.m_nExpandAttach) << "Cancel undoes the Apply";
  EXPECT_EQ("<missing>", Ini("TestBox", "ExpandAttach"));
}

// The unread-message font is stored before the reader opens, so OK can be checked to leave its
// string exactly as it was.
TEST_F(MailPreferencesTest, OkSavesTheFontsAndCarriesTheUnreadFontThrough) {
  SetIni("TestBox", "UnreadMessageFont", "Arial,700 1 -16 120");
  ASSERT_NE(nullptr, OpenReader());
  bool unreadShown = true;
  std::string headerText;
  RunPreferences([&](CMailProperties& sheet) {
    sheet.SetActivePage(kFonts);
    CMailFontsPage& page = sheet.m_fontsPage;
    unreadShown = page.GetDlgItem(IDC_MAIL_STYLE_UNREAD)->IsWindowVisible();
    headerText = Text(page, IDC_MAIL_STYLE_READ);
    // The font dialog answers IDOK with Liberation Mono, size 120 and FW_BOLD (700), which then
    // begins the saved ReadMessageFont string.
    CFontDialog::SetTestAnswer(IDOK, "Liberation Mono", 120, FW_BOLD);
    Click(page, IDC_MAIL_STYLE_READ);
    sheet.SendMessage(WM_COMMAND, IDOK);
  });
  EXPECT_FALSE(unreadShown);
  EXPECT_EQ("Message &Header", headerText);
  EXPECT_EQ("Arial,700 1 -16 120", Ini("TestBox", "UnreadMessageFont"));
  std::string read = Ini("TestBox", "ReadMessageFont");
  EXPECT_EQ(0u, read.find("Liberation Mono,700 0 ")) << read;
  EXPECT_EQ(" 120", read.substr(read.size() - 4)) << read;
  CMailSettings& settings = GetMailSettings();
  EXPECT_STREQ("Arial", settings.m_fonts[CMailSettings::styleUnreadMessage].lfFaceName);
  EXPECT_EQ(120, settings.m_fontSizes[CMailSettings::styleReadMessage]);
}

// This sheet is not loaded from the settings. Its fields are changed before Create so that Set
// Default on each page visibly replaces them: every style gets the default colour parsed from
// m_defaultColors, Courier New and size 100. Apply becomes enabled, and quoted text returns to
// blue.
TEST_F(MailPreferencesTest, SetDefaultGivesTheSettingsDefaults) {
  CMailSettings& settings = GetMailSettings();
  settings.Load();
  CMailProperties sheet;
  sheet.m_colorPage.m_colors[CMailSettings::styleQuotedText] = RGB(9, 9, 9);
  sheet.m_fontsPage.m_fontSizes[CMailSettings::styleSendMessage] = 300;
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(kColor));
  Click(sheet.m_colorPage, IDC_MAIL_STYLE_SET_DEFAULT);
  ASSERT_TRUE(sheet.SetActivePage(kFonts));
  Click(sheet.m_fontsPage, IDC_MAIL_STYLE_SET_DEFAULT);
  EXPECT_TRUE(Enabled(sheet, ID_APPLY_NOW));
  for (int i = 0; i < CMailSettings::styleCount; ++i) {
    EXPECT_EQ(ColorFromString(settings.m_defaultColors[i]), sheet.m_colorPage.m_colors[i]) << i;
    EXPECT_STREQ("Courier New", sheet.m_fontsPage.m_fonts[i].lfFaceName) << i;
    EXPECT_EQ(100, sheet.m_fontsPage.m_fontSizes[i]) << i;
  }
  EXPECT_EQ(RGB(0, 0, 255), sheet.m_colorPage.m_colors[CMailSettings::styleQuotedText]);
  sheet.DestroyWindow();
}

TEST_F(MailPreferencesTest, TheSignatureIsWrittenOnOkOnlyAndInOneStep) {
  const std::string old = "Old sig\r\nsecond line\r\n";
  ASSERT_TRUE(WriteStoreFile((mailDir + "sigfile").c_str(), old));
  ASSERT_NE(nullptr, OpenReader());
  std::string shown, afterApply;
  RunPreferences([&](CMailProperties& sheet) {
    sheet.SetActivePage(kSignature);
    shown = Text(sheet.m_signaturePage, IDC_SIGNATURE_TEXT);
    // The page is left before Apply, so the edited text has been exchanged, yet neither Apply nor
    // Cancel writes the file.
    sheet.m_signaturePage.SetDlgItemText(IDC_SIGNATURE_TEXT, "Cancelled");
    Click(sheet.m_signaturePage, IDC_SIGNATURE_ALWAYS);
    sheet.SetActivePage(kGeneral);
    sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW);
    afterApply = Signature();
    sheet.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(old, shown);
  EXPECT_EQ(old, afterApply) << "Apply leaves the file";
  EXPECT_EQ(old, Signature()) << "Cancel leaves the file";
  EXPECT_EQ("<missing>", Ini("TestBox", "Signature"));

  std::string mailbox;
  RunPreferences([&](CMailProperties& sheet) {
    sheet.SetActivePage(kSignature);
    mailbox = Text(sheet.m_signaturePage, IDC_SIGNATURE_MAILBOX);
    sheet.m_signaturePage.SetDlgItemText(IDC_SIGNATURE_TEXT, "Joe\r\n-- \r\nExample");
    Click(sheet.m_signaturePage, IDC_SIGNATURE_ALWAYS);
    sheet.SendMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ("Test Box", mailbox);
  // OK writes the edit's text exactly, and the check on names starting with "sigfile" shows it is
  // written without leaving another file behind.
  EXPECT_EQ("Joe\r\n-- \r\nExample", Signature()) << "no terminating zero";
  EXPECT_EQ("1", Ini("TestBox", "Signature"));
  EXPECT_EQ(std::vector<std::string>({"sigfile"}), FilesStartingWith("sigfile"))
      << "no temporary file is left";
}

TEST_F(MailPreferencesTest, WithoutASignatureFileTheEditIsEmptyAndOkMakesOne) {
  ASSERT_NE(nullptr, OpenReader());
  // Set after the reader opened, so Load runs again for the sheet to show the box ticked.
  SetIni("TestBox", "Signature", "1");
  GetMailSettings().Load();
  std::string shown = "<unset>";
  int ticked = -1;
  RunPreferences([&](CMailProperties& sheet) {
    sheet.SetActivePage(kSignature);
    shown = Text(sheet.m_signaturePage, IDC_SIGNATURE_TEXT);
    ticked = static_cast<int>(sheet.m_signaturePage.IsDlgButtonChecked(IDC_SIGNATURE_ALWAYS));
    sheet.m_signaturePage.SetDlgItemText(IDC_SIGNATURE_TEXT, "New");
    sheet.SendMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ("", shown);
  EXPECT_EQ(1, ticked);
  EXPECT_EQ("New", Signature());
}

TEST_F(MailPreferencesTest, ASignatureThatCannotBeWrittenIsDroppedQuietly) {
  // The mailbox directory does not exist. OK must neither create it nor show a message box.
  g_MailboxDir = (home + "gone/").c_str();
  CMailProperties sheet;
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(kSignature));
  sheet.m_signaturePage.SetDlgItemText(IDC_SIGNATURE_TEXT, "Lost");
  sheet.SendMessage(WM_COMMAND, IDOK);
  EXPECT_FALSE(std::filesystem::exists(home + "gone"));
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
  // OK may already have destroyed the window, so it is destroyed only if a handle remains.
  if (sheet.GetSafeHwnd()) sheet.DestroyWindow();
}

// The Mailbox page gave the mailbox another POP server: OK reopens the
// mailbox on that account's inbox database and rebuilds the server
// references, so the Inbox copy of a message the new account holds is
// marked as on the server.
TEST_F(MailPreferencesTest, OkAfterAnAccountChangeRebuildsTheServerReferences) {
  // The Inbox holds message "a" without a server reference before the reader opens.
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("a")});
  std::string oldDatabase = DatabaseFile();
  ASSERT_NE(nullptr, OpenReader());
  std::string newDatabase;
  RunPreferences([&](CMailProperties& sheet) {
    // As the mailbox manager writes it.
    SetIni("TestBox", "PopServer", "pop.other.example");
    // With the PopServer entry changed, DatabaseFile() names another file, which gets the record
    // of "a" with serverRef set before OK is pressed.
    newDatabase = DatabaseFile();
    CMailMsg* record = maildoctest::MakeMsg("a");
    record->serverRef = 1;
    WriteFolder(newDatabase, {record});
    sheet.SendMessage(WM_COMMAND, IDOK);
  });
  ASSERT_NE(oldDatabase, newDatabase);
  ASSERT_NE(nullptr, Doc()->GetPopServer());
  EXPECT_EQ(newDatabase, Doc()->GetPopServer()->GetFile().str());
  Doc()->GetInbox()->LoadIfNeeded();
  CMailMsg* copy = Doc()->GetInbox()->FindMessage("a");
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(copy->serverRef) << "the references were rebuilt";
  EXPECT_EQ("0", Ini("TestBox", "NewDBFileUsed"));
}

// OK restarts a running notifier with the new settings: it checks again at
// once. The server takes the checks' connections and says nothing.
TEST_F(MailPreferencesTest, OkRestartsARunningNotifier) {
  testsupport::ScriptedServer server;
  // The server is scripted for two connections: the first check, and the one after the restart on
  // OK.
  server.Accept().Accept();
  server.Start();
  // Port 110 is mapped to the scripted server so that the notifier's checks reach it.
  testsupport::PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
  ASSERT_NE(nullptr, OpenReader());
  ToggleMailNotifier();
  ASSERT_NE(nullptr, CNotifyWnd::GetRunning());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return server.Connections() == 1; }, 10000));

  RunPreferences([](CMailProperties& sheet) { sheet.SendMessage(WM_COMMAND, IDCANCEL); });
  EXPECT_NE(nullptr, CNotifyWnd::GetRunning()) << "Cancel leaves the notifier alone";
  // Cancel must bring no second connection; 50 ms of pumping gives one the chance to appear.
  testsupport::PumpFor(50);  // no new check comes
  EXPECT_EQ(1, server.Connections());

  RunPreferences([](CMailProperties& sheet) { sheet.SendMessage(WM_COMMAND, IDOK); });
  ASSERT_NE(nullptr, CNotifyWnd::GetRunning());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return server.Connections() == 2; }, 10000));
  EXPECT_TRUE(server.Finish()) << server.Report();

  StopMailNotifier();
  // With the notifier stopped, OK is checked not to start it.
  RunPreferences([](CMailProperties& sheet) { sheet.SendMessage(WM_COMMAND, IDOK); });
  EXPECT_EQ(nullptr, CNotifyWnd::GetRunning()) << "OK starts no notifier";
}

// Pictures of every page for a look (WENDARO_SHOTS=<directory>).
TEST_F(MailPreferencesTest, Screenshots) {
  const char* shots = std::getenv("WENDARO_SHOTS");
  // Runs only when the variable names an output directory.
  if (!shots) GTEST_SKIP() << "WENDARO_SHOTS names no directory for the pictures";
  ASSERT_TRUE(
      WriteStoreFile((mailDir + "sigfile").c_str(), std::string("Joe Example\r\njoe@example.org\r\n")));
  CMailSettings& settings = GetMailSettings();
  settings.Load();
  CMailProperties sheet;
  sheet.LoadFromSettings();
  // Set to 1 so the General page is pictured with the local-delete option enabled.
  sheet.m_generalPage.m_nAfterDownload = 1;
  ASSERT_TRUE(sheet.Create());
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    ASSERT_TRUE(sheet.SetActivePage(i));
    // Pumps messages for 80 ms so the newly shown page paints before its image is saved.
    testsupport::PumpFor(80);
    std::string path = std::string(shots) + "/mail-preferences-" + std::to_string(i) + ".png";
    EXPECT_TRUE(AfxSaveWindowImage(sheet.m_hWnd, path.c_str())) << path;
  }
  sheet.DestroyWindow();
}

}  // namespace
