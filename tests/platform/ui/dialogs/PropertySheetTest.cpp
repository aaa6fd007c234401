/*
 * Runs modal property sheets whose pages log each activation, deactivation, OK and cancel call
 * into g_calls as "page:call". DDX moves each page's integer field and check box between the page
 * and its controls. CTestSheet starts a one-shot timer in OnInitDialog, waits until the sheet is
 * the active window, then runs the test's lambda inside the modal loop. The lambda has to end by
 * clicking OK or Cancel so that DoModal returns. The fixture points template loading at the
 * fixture directory and clears g_calls before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/PropertySheet.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace {

// Marks the script timer, so OnTimer ignores any other timer.
constexpr UINT_PTR kScriptTimer = 78;

// What the pages were asked to do, in order ("2:OnOK").
std::vector<std::string> g_calls;

class CTestPage : public CPropertyPage {
 public:
  // The string passed to the base is "page" followed by n, for example "page2".
  CTestPage(int n) : CPropertyPage(("page" + std::to_string(n)).c_str()), m_n(n) {}
  int m_n;
  int m_nValue = 0;
  int m_nFlag = 0;
  int m_nRefuseLeaving = 0;  // OnKillActive fails this many times

  // Control 1101 maps to m_nValue as an integer and 1102 to m_nFlag as a check. The tests show
  // values loaded into the controls on activation and read back on OK.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 1101, m_nValue);
    DDX_Check(pDX, 1102, m_nFlag);
  }
  BOOL OnSetActive() override {
    Note("OnSetActive");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    Note("OnKillActive");
    // Each refusal uses up one count, so with a count of 1 only the first attempt to leave the
    // page fails.
    if (m_nRefuseLeaving > 0) {
      --m_nRefuseLeaving;
      return FALSE;
    }
    return CPropertyPage::OnKillActive();
  }
  void OnOK() override { Note("OnOK"); }
  void OnCancel() override { Note("OnCancel"); }

 private:
  void Note(const char* what) { g_calls.push_back(std::to_string(m_n) + ":" + what); }
};

// A sheet that runs a test's steps from its message loop once it is up.
class CTestSheet : public CPropertySheet {
 public:
  CTestSheet() : CPropertySheet("Preferences") {}
  std::function<void(CTestSheet&)> m_script;
  int m_nAppliedByOverride = 0;
  BOOL m_bOverrideApply = FALSE;

  BOOL OnInitDialog() override {
    // The 1 ms timer is started only when there is a script to run.
    if (m_script) SetTimer(kScriptTimer, 1);
    return CPropertySheet::OnInitDialog();
  }
  // SendMessage is synchronous, so the click's handling, including any message box, has finished
  // before Click returns.
  void Click(int nID) { GetDlgItem(nID)->SendMessage(BM_CLICK); }

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kScriptTimer) return;
    // The counter only moves while the sheet is not active. After 500 such ticks the script runs
    // anyway, so the test cannot hang.
    if (::GetActiveWindow() != m_hWnd && ++m_nWaits < 500) return;
    // The timer is killed before the script runs, because the script pumps messages and a live
    // timer would start it again.
    KillTimer(kScriptTimer);
    m_script(*this);
  }
  // The sheet's own Apply, when asked to: the pages' OK handling is not run.
  afx_msg void OnApplyNow() {
    if (!m_bOverrideApply) {
      CPropertySheet::OnApplyNow();
      return;
    }
    // The count rises only when the override is on, so tests can tell which path handled Apply.
    ++m_nAppliedByOverride;
  }
  int m_nWaits = 0;
  DECLARE_MESSAGE_MAP()
};

// Sends WM_TIMER and the Apply button's command to the overrides above.
BEGIN_MESSAGE_MAP(CTestSheet, CPropertySheet)
ON_WM_TIMER()
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
END_MESSAGE_MAP()

class PropertySheetTest : public testing::Test {
 protected:
  void SetUp() override {
    AfxSetDialogTemplateDir(testsupport::FixturePath("dialogs").c_str());
    // g_calls is global, so entries from an earlier test would spoil the expected sequences.
    g_calls.clear();
  }
  // Resetting to null stops later tests from reading templates from the fixture directory.
  void TearDown() override { AfxSetDialogTemplateDir(nullptr); }
};

TEST_F(PropertySheetTest, RefusedKillActiveKeepsThePageAndOnlyVisitedPagesGetOnOK) {
  CTestPage p1(1), p2(2), p3(3);
  p1.m_nValue = 5;
  p2.m_nValue = 7;
  p1.m_nRefuseLeaving = 1;
  CTestSheet sheet;
  // With this flag the sheet has no Apply button, which the script checks first.
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  sheet.AddPage(&p3);
  sheet.m_script = [&](CTestSheet& s) {
    EXPECT_EQ(s.GetDlgItem(ID_APPLY_NOW), nullptr);
    EXPECT_EQ(s.GetActiveIndex(), 0);
    CString text;
    p1.GetDlgItemText(1101, text);
    EXPECT_STREQ(text, "5");
    // The first page refuses once: the sheet stays on it.
    EXPECT_FALSE(s.SetActivePage(1));
    EXPECT_EQ(s.GetActiveIndex(), 0);
    EXPECT_EQ(p2.m_hWnd, nullptr);
    p1.SetDlgItemText(1101, "6");
    // The second attempt succeeds and saves "6" into p1.m_nValue through DDX.
    EXPECT_TRUE(s.SetActivePage(1));
    EXPECT_EQ(s.GetActiveIndex(), 1);
    EXPECT_FALSE(p1.IsWindowVisible());
    EXPECT_TRUE(p2.IsWindowVisible());
    p2.CheckDlgButton(1102, 1);
    s.Click(IDOK);
  };
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(p1.m_nValue, 6);
  EXPECT_EQ(p2.m_nFlag, 1);
  // Page 3 was never shown, so it never got a window.
  EXPECT_EQ(p3.m_hWnd, nullptr);
  // OK deactivates only the current page, then calls OnOK on each page that was shown, in page
  // order. Page 3 logs nothing.
  const std::vector<std::string> expected = {"1:OnSetActive", "1:OnKillActive", "1:OnKillActive",
                                             "2:OnSetActive", "2:OnKillActive", "1:OnOK",
                                             "2:OnOK"};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(PropertySheetTest, InvalidPageStopsOkAndCancelResetsVisitedPages) {
  CMessageBoxScript boxes;
  CTestPage p1(1), p2(2);
  CTestSheet sheet;
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  // The start page is an index, so the sheet opens on p2.
  sheet.m_psh.nStartPage = 1;
  sheet.m_script = [&](CTestSheet& s) {
    EXPECT_EQ(s.GetActiveIndex(), 1);
    // The answer is queued only now, just before the parse failure that needs it.
    boxes.AnswerId(AFX_IDP_PARSE_INT, IDOK);
    // "x" is not an integer, so DDX on OK fails and brings up the parse-int box.
    p2.SetDlgItemText(1101, "x");
    s.Click(IDOK);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // The failed check stops OK, and the sheet stays open.
    EXPECT_TRUE(::IsWindow(s.m_hWnd));
    // Focus must move back to the bad field. The test pumps messages until it does.
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == p2.GetDlgItem(1101)->m_hWnd; }));
    s.Click(IDCANCEL);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Because OnKillActive failed, there is no OnOK. Cancel calls OnCancel only on the page that was
  // shown.
  const std::vector<std::string> expected = {"2:OnSetActive", "2:OnKillActive", "2:OnCancel"};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(PropertySheetTest, ApplyFollowsSetModifiedAndCanBeOverridden) {
  CTestPage p1(1), p2(2);
  CTestSheet sheet;
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  sheet.m_script = [&](CTestSheet& s) {
    CWnd* pApply = s.GetDlgItem(ID_APPLY_NOW);
    ASSERT_NE(pApply, nullptr);
    // Apply starts disabled and is enabled only by SetModified.
    EXPECT_FALSE(pApply->IsWindowEnabled());
    p1.SetModified();
    EXPECT_TRUE(pApply->IsWindowEnabled());
    // Apply runs OnOK on the visited page and disables the button again.
    s.Click(ID_APPLY_NOW);
    EXPECT_FALSE(pApply->IsWindowEnabled());
    EXPECT_EQ(g_calls.back(), "1:OnOK");
    // A sheet that handles Apply itself: the pages are not applied.
    g_calls.clear();
    s.m_bOverrideApply = TRUE;
    p1.SetModified();
    s.Click(ID_APPLY_NOW);
    EXPECT_EQ(s.m_nAppliedByOverride, 1);
    // With the override on, no page callback runs.
    EXPECT_TRUE(g_calls.empty());
    s.Click(IDCANCEL);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

}  // namespace
