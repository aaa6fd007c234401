/*
 * Tests the access-number dialog and its formatting helpers. A table drives FormatAccessNumber
 * through its choices, and separate checks cover TollFreeLine, TextBeforeLetter and
 * SplitFetchedLines. The dialog tests subclass CAccessNumberDlg so that a timer set in
 * OnInitDialog runs each test's script inside DoModal's own loop. The script reads and clicks the
 * controls, then closes with OK or Cancel, and the test checks request.strNumber, the message
 * boxes and phone.lst. The fixture writes the country configuration and the phone list. The
 * download tests first start a scripted account service, whose files and faults decide the
 * outcome.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Before the drawing headers, which define IDOK alone.
#include "platform/ui/MessageBox.h"

#include "net/AccessNumberDlg.h"
#include "net/NetStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "tests/net/settings/SettingsTestSupport.h"
#include "tests/support/Pump.h"

using settingstest::SettingsTest;
using testsupport::AccountServerConfig;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// The dialled number from the dialog's choices outside the UK (the
// examples of the access-number list), in the UK, and at the edges.
struct FormatCase {
  // The combo line as displayed: the number, then optionally a place name.
  const char* selected;
  const char* prefix;
  BOOL bRequire1;
  BOOL bKeepAreaCode;
  BOOL bUk;
  const char* expected;
};

TEST(FormatAccessNumberTest, Table) {
  // For the first case: prefix "9" is followed by a comma, Keep area code adds "1 ", and the full
  // number follows, giving "9,1 408-555-0199". A prefix that already ends in a comma, "9,", gets
  // no second comma. Without Keep area code, "408-" drops and "555-0199" remains. Extra spaces
  // before the place name do not reach the result.
  const FormatCase cases[] = {
      // Keep area code ticked brings the leading 1 (the Require-1 box is
      // switched off outside the UK).
      {"408-555-0199 Somewhere", "9", TRUE, TRUE, FALSE, "9,1 408-555-0199"},
      {"408-555-0199 Somewhere", "9", FALSE, FALSE, FALSE, "9,555-0199"},
      {"408-555-0199 Somewhere", "9,", TRUE, TRUE, FALSE, "9,1 408-555-0199"},
      {"408-555-0199 Somewhere", "", FALSE, FALSE, FALSE, "555-0199"},
      {"408-555-0199 Somewhere", "*70", FALSE, TRUE, FALSE, "*70,408-555-0199"},
      {"408-555-0199    Somewhere", "", TRUE, FALSE, FALSE, "1 555-0199"},
      {"408-555-0199", "", FALSE, TRUE, FALSE, "408-555-0199"},
      // The toll-free service ticks both boxes.
      {"800-555-0100", "", TRUE, TRUE, FALSE, "1 800-555-0100"},
      // Without a separator the whole number is local.
      {"5550199 Town", "", FALSE, FALSE, FALSE, "5550199"},
      // The UK: prefix and the full number, never the 1.
      {"0171-555-0199 London", "9", TRUE, FALSE, TRUE, "9,0171-555-0199"},
      {"0171-555-0199 London", "", FALSE, FALSE, TRUE, "0171-555-0199"},
      {"", "9", FALSE, FALSE, FALSE, "9,"},
  };
  for (const FormatCase& c : cases) {
    AccessNumberChoice choice;
    choice.strSelected = c.selected;
    choice.strPrefix = c.prefix;
    choice.bRequire1 = c.bRequire1;
    choice.bKeepAreaCode = c.bKeepAreaCode;
    choice.bUk = c.bUk;
    EXPECT_EQ(FormatAccessNumber(choice).str(), c.expected)
        << "line '" << c.selected << "' prefix '" << c.prefix << "' require1 " << c.bRequire1 << " keep "
        << c.bKeepAreaCode << " uk " << c.bUk;
  }
}

TEST(FormatAccessNumberTest, TollFreeLineAndFetchedLines) {
  // A leading 1 and the separator after it, a dash or a space, are removed. A number without a
  // leading 1 is unchanged. TextBeforeLetter keeps the space that precedes the place name.
  EXPECT_EQ(TollFreeLine("1-800-555-0100").str(), "800-555-0100");
  EXPECT_EQ(TollFreeLine("1 800 555 0100").str(), "800 555 0100");
  EXPECT_EQ(TollFreeLine("800-555-0100").str(), "800-555-0100");
  EXPECT_EQ(TextBeforeLetter("408-555-0199 Somewhere").str(), "408-555-0199 ");
  EXPECT_EQ(TextBeforeLetter("408-555-0199").str(), "408-555-0199");

  CStringArray lines;
  // Empty lines are kept, and the last line counts even without a line break, so "a", "", "b",
  // "last" gives four entries.
  SplitFetchedLines("a\r\n\r\nb\r\nlast", lines);
  ASSERT_EQ(lines.GetSize(), 4);
  EXPECT_EQ(lines[1].str(), "");
  EXPECT_EQ(lines[3].str(), "last") << "the last line has no line break of its own";
  lines.RemoveAll();
  // The 600-digit line is cut to 511 characters. The remaining 89 digits do not become an entry of
  // their own, so only it and "x" are returned.
  SplitFetchedLines((std::string(600, '7') + "\r\nx\r\n").c_str(), lines);
  ASSERT_EQ(lines.GetSize(), 2);
  EXPECT_EQ(lines[0].GetLength(), 511);
  lines.RemoveAll();
  SplitFetchedLines("", lines);
  EXPECT_EQ(lines.GetSize(), 0);
}

// The dialog over a program directory with phone.lst and the provider's
// configuration; its steps run from its own modal loop.
class ScriptedAccessDlg : public CAccessNumberDlg {
 public:
  using CAccessNumberDlg::CAccessNumberDlg;
  std::function<void(ScriptedAccessDlg&)> m_script;

  BOOL OnInitDialog() override {
    BOOL bResult = CAccessNumberDlg::OnInitDialog();
    // The 1 ms timer can fire only once the modal loop is pumping, so the script sees the dialog
    // fully initialised. Without a script, no timer is set.
    if (m_script) SetTimer(kScriptTimer, 1);
    return bResult;
  }
  // BM_CLICK goes through the button's own click handling, so the dialog's handlers run as they
  // would for a user's click.
  void Click(int nID) { GetDlgItem(nID)->SendMessage(BM_CLICK); }
  CComboBox& Numbers() { return *static_cast<CComboBox*>(GetDlgItem(IDC_ACCESS_NUMBERS)); }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (int i = 0; i < Numbers().GetCount(); ++i) {
      CString text;
      Numbers().GetLBText(i, text);
      items.push_back(text.str());
    }
    return items;
  }
  bool Visible(int nID) { return GetDlgItem(nID)->IsWindowVisible(); }
  bool Enabled(int nID) { return GetDlgItem(nID)->IsWindowEnabled(); }

 protected:
  static constexpr UINT_PTR kScriptTimer = 91;
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kScriptTimer) return;
    // The timer is killed before the script runs, because the script pumps messages (PumpUntil),
    // and a live timer would start the script again inside itself.
    KillTimer(kScriptTimer);
    m_script(*this);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScriptedAccessDlg, CAccessNumberDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

const char kPhoneList[] = "408-555-0199 Somewhere\r\n212-555-0100 Elsewhere\r\n305-555-0123 Beach";

class AccessNumberDlgTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // Country us with a dial800 entry supplies the toll-free number. The starting number
    // "555-0000" shows whether a closed dialog left the request unchanged.
    Write("vizevoro.ved", "[Location]\r\nCountry=us\r\n[us]\r\ndial800=1-800-555-0100\r\n");
    Write("phone.lst", kPhoneList);
    request.strNumber = "555-0000";
    request.strListPath = CString(home.File("phone.lst"));
    request.bCanDownload = TRUE;
  }

  INT_PTR Run(std::function<void(ScriptedAccessDlg&)> steps) {
    ScriptedAccessDlg dlg(nullptr, &request);
    dlg.m_script = std::move(steps);
    return dlg.DoModal();
  }

  AccessNumberRequest request;
};

TEST_F(AccessNumberDlgTest, ListIsSortedAndOkDialsTheChosenLine) {
  INT_PTR result = Run([&](ScriptedAccessDlg& dlg) {
    // Outside the UK the list is sorted, so the file's first line, 408, comes last.
    EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"212-555-0100 Elsewhere", "305-555-0123 Beach",
                                                     "408-555-0199 Somewhere"}));
    EXPECT_TRUE(dlg.Visible(IDC_ACCESS_LOCAL));
    EXPECT_TRUE(dlg.Visible(IDC_ACCESS_KEEP_AREA_CODE));
    EXPECT_FALSE(dlg.Visible(IDC_ACCESS_REQUIRE_ONE)) << "switched off outside the UK";
    EXPECT_FALSE(dlg.Visible(IDC_ACCESS_TOLL_FREE_INFO));
    EXPECT_TRUE(dlg.Enabled(IDC_ACCESS_DOWNLOAD));
    CString caption;
    dlg.GetDlgItem(IDC_ACCESS_PREFIX_GROUP)->GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Dialing Prefix");
    // OK without a choice keeps the dialog open.
    dlg.Click(IDOK);
    // OK with no selection shows the select-a-number box and leaves the dialog open for the steps
    // below.
    EXPECT_EQ(Messages(), std::vector<std::string>{AfxLoadString(IDS_SELECT_ACCESS_NUMBER).str()});
    dlg.Numbers().SetCurSel(2);
    dlg.SetDlgItemText(IDC_ACCESS_PREFIX, "9");
    dlg.CheckDlgButton(IDC_ACCESS_KEEP_AREA_CODE, BST_CHECKED);
    dlg.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // Index 2 of the sorted list is "408-555-0199 Somewhere". With prefix 9 and Keep area code
  // ticked, this gives "9,1 408-555-0199", as in the table's first case.
  EXPECT_EQ(request.strNumber.str(), "9,1 408-555-0199");
}

TEST_F(AccessNumberDlgTest, TollFreeServiceTicksBothBoxesAndStaysWithTheLocalNumbers) {
  INT_PTR result = Run([&](ScriptedAccessDlg& dlg) {
    dlg.Click(IDC_ACCESS_TOLL_FREE);
    EXPECT_TRUE(dlg.Visible(IDC_ACCESS_TOLL_FREE_INFO));
    EXPECT_FALSE(dlg.Visible(IDC_ACCESS_NUMBERS));
    EXPECT_FALSE(dlg.Enabled(IDC_ACCESS_DOWNLOAD));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ACCESS_KEEP_AREA_CODE), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ACCESS_REQUIRE_ONE), BST_CHECKED);
    dlg.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // dial800 "1-800-555-0100" loses its leading 1 ("800-555-0100"), then both ticked boxes add "1 "
  // back.
  EXPECT_EQ(request.strNumber.str(), "1 800-555-0100");

  result = Run([&](ScriptedAccessDlg& dlg) {
    dlg.Click(IDC_ACCESS_TOLL_FREE);
    dlg.Click(IDC_ACCESS_LOCAL);
    // Keep area code stays ticked after switching back to local numbers, so index 0, "212-555-0100
    // Elsewhere", is dialled with the 1 and its area code.
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ACCESS_KEEP_AREA_CODE), BST_CHECKED);
    dlg.Numbers().SetCurSel(0);
    dlg.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(request.strNumber.str(), "1 212-555-0100");
}

TEST_F(AccessNumberDlgTest, UkKeepsFileOrderAndHidesTheChoices) {
  // Country uk keeps the file's order, so index 1 is "212-555-0100 Elsewhere". With prefix 9 and
  // no 1, this gives "9,212-555-0100".
  Write("vizevoro.ved", "[Location]\r\nCountry=uk\r\n[uk]\r\n");
  INT_PTR result = Run([&](ScriptedAccessDlg& dlg) {
    EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"408-555-0199 Somewhere", "212-555-0100 Elsewhere",
                                                     "305-555-0123 Beach"}));
    EXPECT_FALSE(dlg.Visible(IDC_ACCESS_KEEP_AREA_CODE));
    EXPECT_FALSE(dlg.Visible(IDC_ACCESS_LOCAL));
    EXPECT_FALSE(dlg.Visible(IDC_ACCESS_TOLL_FREE));
    EXPECT_FALSE(dlg.Visible(IDC_ACCESS_DOWNLOAD));
    dlg.Numbers().SetCurSel(1);
    dlg.SetDlgItemText(IDC_ACCESS_PREFIX, "9");
    dlg.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(request.strNumber.str(), "9,212-555-0100");
}

TEST_F(AccessNumberDlgTest, MissingListSaysSoAndLeavesItEmpty) {
  request.strListPath = CString(home.File("nothing.lst"));
  Run([&](ScriptedAccessDlg& dlg) {
    EXPECT_TRUE(dlg.Items().empty());
    dlg.Click(IDCANCEL);
  });
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot open file."});
  // Cancel leaves the request's starting number untouched.
  EXPECT_EQ(request.strNumber.str(), "555-0000");
}

// Downloads: the new list replaces phone.lst only when it brings new
// numbers, and a download that breaks off keeps the old file.
TEST_F(AccessNumberDlgTest, DownloadWithNewNumbersRewritesTheList) {
  AccountServerConfig config;
  config.files["phone.lst"] =
      "408-555-0199 Somewhere\n650-555-0142\n212-555-0100 Elsewhere\n707-555-0110 Coast";
  StartService(config);
  INT_PTR result = Run([&](ScriptedAccessDlg& dlg) {
    dlg.Click(IDC_ACCESS_DOWNLOAD);
    EXPECT_FALSE(dlg.Enabled(IDC_ACCESS_DOWNLOAD));
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }, 10000));
    EXPECT_EQ(Messages(), std::vector<std::string>{"2" + AfxLoadString(IDS_NEW_ACCESS_NUMBERS).str()});
    EXPECT_EQ(dlg.Items(), (std::vector<std::string>{"212-555-0100 Elsewhere", "408-555-0199 Somewhere",
                                                     std::string("650-555-0142") + kNewNumberMark,
                                                     std::string("707-555-0110 Coast") + kNewNumberMark}));
    EXPECT_FALSE(dlg.Enabled(IDC_ACCESS_DOWNLOAD)) << "one download per dialog";
    dlg.Numbers().SetCurSel(2);
    dlg.CheckDlgButton(IDC_ACCESS_KEEP_AREA_CODE, BST_CHECKED);
    dlg.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(request.strNumber.str(), "1 650-555-0142") << "the mark is never dialled";
  // The downloaded lines, separated by LF, are written back with CR LF.
  EXPECT_EQ(Read("phone.lst"),
            "408-555-0199 Somewhere\r\n650-555-0142\r\n212-555-0100 Elsewhere\r\n707-555-0110 Coast");
  // The service logs QUIT only after the dialog has closed its connection, so the wait comes
  // before the command list is compared.
  EXPECT_TRUE(PumpUntil([&] { return Commands().size() == 2; }, 10000));
  EXPECT_EQ(Commands(), (std::vector<std::string>{"FILE phone.lst", "QUIT"}));
}

TEST_F(AccessNumberDlgTest, DownloadOfKnownNumbersKeepsTheList) {
  AccountServerConfig config;
  config.files["phone.lst"] = "408-555-0199 Somewhere\n212-555-0100 Elsewhere";
  StartService(config);
  Run([&](ScriptedAccessDlg& dlg) {
    dlg.Click(IDC_ACCESS_DOWNLOAD);
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }, 10000));
    EXPECT_FALSE(dlg.Enabled(IDC_ACCESS_DOWNLOAD));
    // Known numbers only: the old three-line list stays in the combo, and the button stays
    // disabled.
    EXPECT_EQ(dlg.Items().size(), 3u);
    dlg.Click(IDCANCEL);
  });
  EXPECT_EQ(Messages(), std::vector<std::string>{AfxLoadString(IDS_NO_NEW_ACCESS_NUMBERS).str()});
  EXPECT_EQ(Read("phone.lst"), kPhoneList);
}

TEST_F(AccessNumberDlgTest, InterruptedDownloadKeepsTheOldList) {
  AccountServerConfig config;
  config.files["phone.lst"] = "650-555-0142 Hills\n707-555-0110 Coast\n408-555-0199 Somewhere";
  config.cutShortAt = "FILE";
  // The service drops the connection 40 bytes into the FILE reply. The dialog then reports the
  // lost connection, keeps the old list and enables the button again.
  config.cutShortBytes = 40;
  StartService(config);
  Run([&](ScriptedAccessDlg& dlg) {
    dlg.Click(IDC_ACCESS_DOWNLOAD);
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }, 10000));
    // The button is enabled again only after the lost-connection box, so the test pumps until then
    // before checking it.
    PumpUntil([&] { return dlg.Enabled(IDC_ACCESS_DOWNLOAD); });
    EXPECT_EQ(dlg.Items().size(), 3u);
    EXPECT_TRUE(dlg.Enabled(IDC_ACCESS_DOWNLOAD)) << "another try is possible";
    dlg.Click(IDCANCEL);
  });
  EXPECT_EQ(Messages(), std::vector<std::string>{AfxLoadString(IDS_FETCH_CONNECTION_LOST).str()});
  EXPECT_EQ(Read("phone.lst"), kPhoneList);
}

TEST_F(AccessNumberDlgTest, CancelDuringADownloadDropsIt) {
  AccountServerConfig config;
  config.files["phone.lst"] = "650-555-0142 Hills";
  // The service reads FILE and never answers, so the download is still pending when Cancel is
  // clicked.
  config.silentAt = "FILE";
  StartService(config);
  INT_PTR result = Run([&](ScriptedAccessDlg& dlg) {
    dlg.Click(IDC_ACCESS_DOWNLOAD);
    // Waiting for the FILE command ensures that Cancel arrives during the download rather than
    // before it starts.
    ASSERT_TRUE(PumpUntil([&] { return !Commands().empty(); }, 10000));
    dlg.Click(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  // The 50 ms pump gives a late message box time to appear if the dropped download still produced
  // one.
  PumpFor(50);  // no box comes
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Read("phone.lst"), kPhoneList);
  EXPECT_TRUE(PumpUntil([&] { return server->ConnectionsDone() == 1; }, 10000)) << "the line was closed";
}

}  // namespace
