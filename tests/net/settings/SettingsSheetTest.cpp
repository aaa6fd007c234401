/*
 * Exercises the login settings sheet and the helper application page through their real dialogs.
 * SettingsSheetTest writes a profile, a phone book, a location file and a phone list into the
 * temporary home, and loads the menu. Run gives the startup page that menu, schedules the steps
 * for when a window with the sheet's title is active, and runs the sheet modally. The steps
 * therefore run inside the sheet's own loop, and the test checks the profile, the registry and the
 * startup app after DoModal returns. HelperPageTest replaces the shell's helper-app services with
 * lambdas over a table and records each set and clear.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Before the drawing headers, which define IDOK alone.
#include "platform/ui/MessageBox.h"

#include "net/AccessNumberDlg.h"
#include "net/LoginSettings.h"
#include "net/LoginSupport.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "net/SettingsGeneric.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Menu.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/RegistryKey.h"
#include "shell/Services.h"
#include "tests/net/settings/SettingsTestSupport.h"
#include "tests/support/Pump.h"

using settingstest::SettingsTest;
using settingstest::WhenWindowShows;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// BM_CLICK presses the button as a user would, so the page runs its own command handler.
void Click(CWnd& wnd, int nID) { wnd.GetDlgItem(nID)->SendMessage(BM_CLICK); }

CString StartupAppValue() {
  // The startup app chosen on the sheet is stored by name under the launch bar key for
  // g_ClientVersion in HKEY_LOCAL_MACHINE.
  return CRegistryKey(HKEY_LOCAL_MACHINE).QueryValue(LaunchBarKey(g_ClientVersion), "StartupApp");
}

// The sheets over a program directory with a profile, a phone book of two
// entries and the main menu; nothing has connected in this run.
class SettingsSheetTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // SettingsTest::SetUp creates a loaded g_pNetApi; deleting it makes the sheets act as though
    // nothing has connected, and the test needing a connection installs its own.
    delete g_pNetApi;
    g_pNetApi = nullptr;
    // Here the method is MS-Dialer, the number is 555-0100 and the selected phone book entry is
    // Other.
    Write("pavlune.ini",
          "[Winsock]\r\nInitType=MS-Dialer\r\n[SLIP "
          "Driver]\r\nTelno=555-0100\r\n[Phonebook]\r\nPhonebook=Other\r\n");
    // Tarvix comes first, so combo index 0 is Tarvix, which is what the OK test stores after
    // SetCurSel(0).
    Write("rasphone.pbk", "[Tarvix]\r\nUserName=us,ppp,jdoe\r\n[Other]\r\nUserName=jdoe\r\n");
    Write("vizevoro.ved", "[Location]\r\nCountry=us\r\n");
    Write("phone.lst", "408-555-0199 Somewhere\r\n212-555-0100 Elsewhere");
    // The startup page reads the launch bar's items from this menu through m_pMenuBar, which Run
    // sets.
    ASSERT_TRUE(menu.LoadMenu(2));
  }

  // Runs the sheet modally; steps act on it from its own loop.
  INT_PTR Run(CLoginSettings& sheet, std::function<void(CWnd& sheetWnd)> steps) {
    sheet.m_pageStartupApp.m_pMenuBar = &menu;
    // The steps are registered before DoModal, because DoModal does not return until the steps
    // press OK or Cancel.
    WhenWindowShows(sheet.GetTitle().str(), std::move(steps));
    return sheet.DoModal();
  }

  CMenu menu;
};

TEST_F(SettingsSheetTest, OkStoresWhatTheLoginAndTheLaunchBarRead) {
  CLoginSettings sheet("Login Settings");
  INT_PTR result = Run(sheet, [&](CWnd&) {
    CConnectTypePage& type = sheet.m_pageConnectType;
    // The two other methods are hidden, and MS-Dialer is checked because the profile's InitType
    // says so.
    EXPECT_FALSE(type.GetDlgItem(IDC_CONNECT_WENDARO_DIALER)->IsWindowVisible());
    EXPECT_FALSE(type.GetDlgItem(IDC_CONNECT_SETUP_WINSOCK)->IsWindowVisible());
    EXPECT_EQ(type.IsDlgButtonChecked(IDC_CONNECT_MS_DIALER), BST_CHECKED);
    EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
    // This choice is stored as InitType None and LoadWinsock 0, as checked after the sheet closes.
    type.GetDlgItem(IDC_CONNECT_ESTABLISHED)->SendMessage(BM_CLICK);

    ASSERT_TRUE(sheet.SetActivePage(1));
    CPhoneSetPage& phone = sheet.m_pagePhoneSet;
    CString number;
    phone.GetDlgItemText(IDC_PHONE_NUMBER, number);
    EXPECT_EQ(number.str(), "555-0100");
    EXPECT_EQ(phone.m_cmbEntries.GetCount(), 2);
    CString entry;
    phone.m_cmbEntries.GetLBText(phone.m_cmbEntries.GetCurSel(), entry);
    EXPECT_EQ(entry.str(), "Other");
    // Index 0 is Tarvix, and the number typed next replaces the one read from the profile.
    phone.m_cmbEntries.SetCurSel(0);
    phone.SetDlgItemText(IDC_PHONE_NUMBER, "9,555-0142");

    ASSERT_TRUE(sheet.SetActivePage(2));
    CStartupAppPage& apps = sheet.m_pageStartupApp;
    // The list holds seven rows with "(None)" first; the launch bar items follow, with the menu's
    // accelerator marks removed.
    ASSERT_EQ(apps.m_lstApps.GetCount(), 7);
    CString text;
    apps.m_lstApps.GetText(0, text);
    EXPECT_EQ(text.str(), "(None)");
    apps.m_lstApps.GetText(1, text);
    EXPECT_EQ(text.str(), "E-Mail");
    EXPECT_EQ(apps.m_lstApps.GetCurSel(), 0);
    apps.m_lstApps.SetCurSel(1);
    // OK makes each visited page store its values.
    sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(result, IDOK);
  // The login dialog's connect step and the dial-up object read these.
  EXPECT_EQ(ReadIni("Winsock", "InitType", "", 47).str(), "None");
  EXPECT_EQ(Profile("Main Window", "LoadWinsock"), "0");
  EXPECT_EQ(ReadIni("SLIP Driver", "Telno", "", 127).str(), "9,555-0142");
  EXPECT_EQ(ReadIni("Phonebook", "Phonebook", "", 127).str(), "Tarvix");
  // The login starts the launch bar's item of that name.
  EXPECT_EQ(StartupAppValue().str(), "E-Mail");
  CString menuText, path;
  ReadStartupApp(menuText, path);
  EXPECT_EQ(menuText.str(), "&E-Mail");
}

// A number typed past what its box takes, in accents, CJK or emoji, stops at
// the last whole character the profile's read of 127 bytes gives back, and
// the next sheet (as after a restart) shows it whole.
TEST_F(SettingsSheetTest, APhoneNumberAsLongAsItsBoxTakesComesBackWhole) {
  // The characters are 2, 3 and 4 bytes long.
  for (const std::string ch : {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(ch);
    std::string kept;
    while (kept.size() + ch.size() <= 100) kept += ch;
    // Run 0 types and stores the number; run 1 opens a new sheet without typing and must show the
    // stored number whole.
    for (int nRun = 0; nRun < 2; ++nRun) {
      CLoginSettings sheet("Login Settings");
      const INT_PTR result = Run(sheet, [&](CWnd&) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        CPhoneSetPage& phone = sheet.m_pagePhoneSet;
        CString number;
        if (nRun == 0) {
          phone.SetDlgItemText(IDC_PHONE_NUMBER, "");
          HWND h = phone.GetDlgItem(IDC_PHONE_NUMBER)->m_hWnd;
          // There are 101 presses, one more character than fits in any of the three cases.
          for (int i = 0; i < 101; ++i) AfxSimulateKey(h, 'A', 0, ch.c_str());
        }
        phone.GetDlgItemText(IDC_PHONE_NUMBER, number);
        EXPECT_EQ(number.str(), kept);
        sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
      });
      EXPECT_EQ(result, IDOK);
      // The stored value, read back through 127 bytes, must equal kept, with no character cut in
      // half.
      EXPECT_EQ(ReadIni("SLIP Driver", "Telno", "", 127).str(), kept);
    }
  }
}

TEST_F(SettingsSheetTest, UnvisitedPagesAndCancelStoreNothing) {
  const std::string before = Read("pavlune.ini");
  CLoginSettings sheet("Communication Settings");
  // Only the first page is visited before OK.
  EXPECT_EQ(Run(sheet, [&](CWnd&) { sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK); }), IDOK);
  // Only the page shown stored its values: the method as it was read.
  EXPECT_EQ(Profile("Winsock", "InitType"), "MS-Dialer");
  EXPECT_EQ(Profile("Main Window", "LoadWinsock"), "0");
  EXPECT_EQ(Profile("SLIP Driver", "Telno"), "555-0100");
  EXPECT_TRUE(StartupAppValue().IsEmpty());

  // The method is changed and then cancelled, so the profile must still hold MS-Dialer.
  CLoginSettings cancelled("Communication Settings");
  EXPECT_EQ(Run(cancelled,
                [&](CWnd&) {
                  cancelled.m_pageConnectType.GetDlgItem(IDC_CONNECT_ESTABLISHED)->SendMessage(BM_CLICK);
                  cancelled.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
                }),
            IDCANCEL);
  EXPECT_EQ(Profile("Winsock", "InitType"), "MS-Dialer");
}

TEST_F(SettingsSheetTest, MethodIsFixedOnceConnectedAndAMissingEntryIsKept) {
  // "Gone" is not an entry of the phone book written in SetUp.
  Write("pavlune.ini", "[Winsock]\r\nInitType=none\r\n[Phonebook]\r\nPhonebook=Gone\r\n");
  CNetApi api;
  // A non-null g_pNetApi makes the sheet treat the connection as made.
  g_pNetApi = &api;
  CLoginSettings sheet("Login Settings");
  INT_PTR result = Run(sheet, [&](CWnd&) {
    CConnectTypePage& type = sheet.m_pageConnectType;
    // InitType "none" is shown as an established connection, and both choices are then disabled.
    EXPECT_EQ(type.IsDlgButtonChecked(IDC_CONNECT_ESTABLISHED), BST_CHECKED);
    for (int nID : {IDC_CONNECT_MS_DIALER, IDC_CONNECT_ESTABLISHED})
      EXPECT_FALSE(type.GetDlgItem(nID)->IsWindowEnabled());
    ASSERT_TRUE(sheet.SetActivePage(1));
    // An entry missing from the phone book selects nothing, and OK keeps the profile's name for
    // it.
    EXPECT_EQ(sheet.m_pagePhoneSet.m_cmbEntries.GetCurSel(), CB_ERR);
    sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  // This must be cleared before TearDown, which deletes g_pNetApi, while it still points at the
  // local api.
  g_pNetApi = nullptr;
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Profile("Winsock", "InitType"), "none") << "written by nobody";
  EXPECT_EQ(Profile("Main Window", "LoadWinsock"), "<missing>");
  EXPECT_EQ(Profile("Phonebook", "Phonebook"), "Gone");
  EXPECT_EQ(Profile("SLIP Driver", "Telno"), "");
}

TEST_F(SettingsSheetTest, DirectoryPutsTheChosenNumberIntoThePage) {
  CNetAppHooks hooks;
  // With no dialer, the directory dialog disables downloading, as checked below.
  hooks.haveDialer = [] { return FALSE; };
  SetNetAppHooks(std::move(hooks));
  CLoginSettings sheet("Login Settings", nullptr, 1);
  INT_PTR result = Run(sheet, [&](CWnd&) {
    // The dialog's steps are registered before the button is clicked, because the click runs the
    // dialog modally and returns only after its OK.
    WhenWindowShows("Select Access Phone Number", [&](CWnd& dlg) {
      auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_ACCESS_NUMBERS));
      EXPECT_FALSE(dlg.GetDlgItem(IDC_ACCESS_DOWNLOAD)->IsWindowEnabled()) << "off line";
      combo->SetCurSel(1);
      dlg.SetDlgItemText(IDC_ACCESS_PREFIX, "9");
      Click(dlg, IDOK);
    });
    Click(sheet.m_pagePhoneSet, IDC_PHONE_DIRECTORY);
    CString number;
    sheet.m_pagePhoneSet.GetDlgItemText(IDC_PHONE_NUMBER, number);
    // The typed prefix and the chosen number are joined with a comma.
    EXPECT_EQ(number.str(), "9,555-0199");
    sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Profile("SLIP Driver", "Telno"), "9,555-0199");
}

// The helper page over a table kept by the test.
class HelperPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The second pdf row repeats the first, so the page must list it once.
    table = {{"pdf", "/usr/bin/viewer"}, {"pdf", "/usr/bin/viewer"}, {"mp3", "/usr/bin/player"}};
    CShellServices& s = ShellServices();
    // These lambdas capture this, so TearDown clears them before the fixture goes away.
    s.listHelperApps = [this](std::vector<CHelperApp>& apps) {
      for (auto& [ext, app] : table) apps.push_back({CString(ext), CString(app)});
    };
    s.setHelperApp = [this](const CString& ext, const CString& app) {
      set.push_back(ext.str() + "=" + app.str());
    };
    s.clearHelperApp = [this](const CString& ext) { cleared.push_back(ext.str()); };
  }
  void TearDown() override {
    CShellServices& s = ShellServices();
    s.listHelperApps = nullptr;
    s.setHelperApp = nullptr;
    s.clearHelperApp = nullptr;
    SettingsTest::TearDown();
  }
  std::vector<std::string> Rows(CHelperAppPage& page) {
    std::vector<std::string> rows;
    for (int i = 0; i < page.m_lstApps.GetCount(); ++i) {
      CString text;
      page.m_lstApps.GetText(i, text);
      rows.push_back(text.str());
    }
    return rows;
  }

  std::vector<std::pair<std::string, std::string>> table;
  std::vector<std::string> set;
  std::vector<std::string> cleared;
};

TEST_F(HelperPageTest, AddRemoveAndBrowseWriteTheTableAtOnce) {
  CSettingsGeneric sheet("Application Association");
  WhenWindowShows("Application Association", [&](CWnd&) {
    CHelperAppPage& page = sheet.m_pageHelperApp;
    // A record repeating the one before is listed once.
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"pdf\t/usr/bin/viewer", "mp3\t/usr/bin/player"}));
    page.m_lstApps.SetCurSel(1);
    // SetCurSel sends no notification, so LBN_SELCHANGE is sent here to make the page fill its
    // edit boxes from the row.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HELPER_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(page.m_lstApps.m_hWnd));
    CString text;
    page.m_editApplication.GetWindowText(text);
    EXPECT_EQ(text.str(), "/usr/bin/player");

    page.m_editExtensions.SetWindowText("");
    // Adding with no extensions shows only the fill-in message and writes nothing.
    Click(page, IDC_HELPER_ADD);
    EXPECT_EQ(Messages(), std::vector<std::string>{AfxLoadString(IDS_FILL_IN_TEXT_BOX).str()});

    page.m_editExtensions.SetWindowText("gif, .JPG");
    // The file dialog is answered with IDOK and this path, so Browse fills in the application box.
    CFileDialog::SetTestAnswer(IDOK, {CString("/opt/pics/show")});
    Click(page, IDC_HELPER_BROWSE);
    page.m_editApplication.GetWindowText(text);
    EXPECT_EQ(text.str(), "/opt/pics/show");
    Click(page, IDC_HELPER_ADD);
    // "gif, .JPG" is split at commas, trimmed, lowercased and stripped of its dot, and each
    // extension is written at once.
    EXPECT_EQ(set, (std::vector<std::string>{"gif=/opt/pics/show", "jpg=/opt/pics/show"}));
    // The row keeps the extensions as they were typed.
    EXPECT_EQ(Rows(page).back(), "gif, .JPG\t/opt/pics/show");
    EXPECT_EQ(page.m_lstApps.GetCurSel(), 2);

    Click(page, IDC_HELPER_REMOVE);
    EXPECT_EQ(cleared, (std::vector<std::string>{"gif", "jpg"}));
    // Removing the new last row clears both of its extensions and selects the row now last.
    EXPECT_EQ(page.m_lstApps.GetCurSel(), 1) << "the last row is selected";
    page.m_lstApps.SetCurSel(0);
    Click(page, IDC_HELPER_REMOVE);
    page.m_lstApps.SetCurSel(0);
    Click(page, IDC_HELPER_REMOVE);
    EXPECT_EQ(page.m_lstApps.GetCount(), 0);
    page.m_editExtensions.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    sheet.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Cancel does not undo the writes already made, and the repeated pdf record is cleared only
  // once.
  EXPECT_EQ(cleared, (std::vector<std::string>{"gif", "jpg", "pdf", "mp3"}));
}

}  // namespace
