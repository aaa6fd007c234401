#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace {

constexpr UINT_PTR kScriptTimer = 77;

// A dialog that runs a test's steps once it is up, as a user would act on
// it: from the message loop, once the dialog is shown and active.
class CScriptedDialog : public CDialog {
 public:
  explicit CScriptedDialog(LPCTSTR lpszTemplate) : CDialog(lpszTemplate) {}
  std::function<void(CScriptedDialog&)> m_script;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (m_script) SetTimer(kScriptTimer, 1);
    return TRUE;
  }
  // Clicks a button as the user does.
  void Click(int nID) { GetDlgItem(nID)->SendMessage(BM_CLICK); }
  CString Text(int nID) {
    CString s;
    GetDlgItemText(nID, s);
    return s;
  }

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kScriptTimer) return;
    // Modeless dialogs are hidden unless shown: they run at once.
    if (IsWindowVisible() && ::GetActiveWindow() != m_hWnd && ++m_nWaits < 500) return;
    KillTimer(kScriptTimer);
    m_script(*this);
  }
  int m_nWaits = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScriptedDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CExchangeDialog : public CScriptedDialog {
 public:
  CExchangeDialog() : CScriptedDialog("ddx") {}
  CString m_strName = "jdoe";
  int m_nPort = 6667;
  int m_nSave = 1;
  int m_nAfter = 1;
  int m_nEncode = 0;
  CString m_strNet = "TARVIX-P";
  int m_nDrive = 0;
  bool m_bNameBytes = false;  // the name counts bytes, as a protocol line does

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 1001, m_strName);
    if (m_bNameBytes)
      DDV_MaxBytes(pDX, m_strName, 20);
    else
      DDV_MaxChars(pDX, m_strName, 20);
    DDX_Text(pDX, 1002, m_nPort);
    DDV_MinMaxInt(pDX, m_nPort, 1, 65535);
    DDX_Check(pDX, 1003, m_nSave);
    DDX_Radio(pDX, 1004, m_nAfter);
    DDX_Radio(pDX, 1007, m_nEncode);
    DDX_CBString(pDX, 1009, m_strNet);
    DDX_LBIndex(pDX, 1010, m_nDrive);
  }
};

class DialogTest : public testing::Test {
 protected:
  void SetUp() override { AfxSetDialogTemplateDir(testsupport::FixturePath("dialogs").c_str()); }
  void TearDown() override { AfxSetDialogTemplateDir(nullptr); }
};

TEST_F(DialogTest, ModalDialogExchangesDataBothWays) {
  CExchangeDialog dlg;
  dlg.m_script = [](CScriptedDialog& d) {
    // Loaded into the controls.
    EXPECT_STREQ(d.Text(1001), "jdoe");
    EXPECT_STREQ(d.Text(1002), "6667");
    EXPECT_EQ(d.IsDlgButtonChecked(1003), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(1004), 0u);
    EXPECT_EQ(d.IsDlgButtonChecked(1005), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(1007), 1u);
    // The first item that begins with the text is selected.
    EXPECT_STREQ(d.Text(1009), "TARVIX-Private");
    EXPECT_TRUE(d.IsWindowVisible());
    // The user changes them and presses OK.
    d.SetDlgItemText(1001, "mary");
    d.SetDlgItemText(1002, " 6669 ");
    d.Click(1003);
    d.Click(1004);
    d.Click(1008);
    d.GetDlgItem(1009)->SendMessage(CB_SETCURSEL, 2);
    d.Click(IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_STREQ(dlg.m_strName, "mary");
  EXPECT_EQ(dlg.m_nPort, 6669);
  EXPECT_EQ(dlg.m_nSave, 0);
  EXPECT_EQ(dlg.m_nAfter, 0);
  EXPECT_EQ(dlg.m_nEncode, 1);
  EXPECT_STREQ(dlg.m_strNet, "Other");
}

TEST_F(DialogTest, ValidationRefusesABadValueAndKeepsTheFocusOnTheControl) {
  CMessageBoxScript boxes;
  CExchangeDialog dlg;
  dlg.m_script = [&](CScriptedDialog& d) {
    HWND hPort = d.GetDlgItem(1002)->m_hWnd;
    struct Case {
      const char* pszText;
      UINT nIDPrompt;
      const char* pszShown;
    };
    const Case cases[] = {
        {"66x", AFX_IDP_PARSE_INT, "Please enter an integer."},
        {"", AFX_IDP_PARSE_INT, "Please enter an integer."},
        {"99999999999", AFX_IDP_PARSE_INT, "Please enter an integer."},
        {"70000", AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between 1 and 65535."},
        {"0", AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between 1 and 65535."},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.pszText);
      boxes.Clear();
      boxes.AnswerId(c.nIDPrompt, IDOK);
      d.SetDlgItemText(1002, c.pszText);
      d.GetDlgItem(1001)->SetFocus();
      d.Click(IDOK);
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_STREQ(boxes.Shown()[0].strText, c.pszShown);
      EXPECT_TRUE(boxes.Shown()[0].bScripted);
      EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == hPort; }));
      EXPECT_TRUE(::IsWindow(d.m_hWnd));
    }
    // Too long a name fails before the port is looked at.
    boxes.Clear();
    boxes.AnswerText("no more than 20", IDOK);
    d.SetDlgItemText(1001, "abcdefghijklmnopqrstu");
    d.Click(IDOK);
    EXPECT_EQ(boxes.LastText(), CString("Please enter no more than 20 characters."));
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == d.GetDlgItem(1001)->m_hWnd; }));
    d.SetDlgItemText(1001, "ok");
    d.SetDlgItemText(1002, "119");
    boxes.Clear();
    d.Click(IDOK);
    EXPECT_TRUE(boxes.Shown().empty());
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nPort, 119);
}

// A name of at most 20 characters, whatever their bytes: typed, the box
// stops at 20; set longer, OK says so and keeps the dialog up.
TEST_F(DialogTest, TheLengthOfANameCountsItsCharactersNotItsBytes) {
  auto times = [](const std::string& ch, int n) {
    std::string s;
    while (n-- > 0) s += ch;
    return s;
  };
  const std::string e = "\xc3\xa9", clef = "\xf0\x9d\x84\x9e";
  const struct {
    std::string typed;  // a character at a time
    std::string set;    // or set at once
    std::string name;   // what OK takes, or "" when it refuses
  } rows[] = {
      {times(e, 21), "", times(e, 20)},
      {times("a", 19) + clef + "b", "", times("a", 19) + clef},
      {"", times(e, 20), times(e, 20)},
      {"", times(e, 21), ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed + r.set);
    CMessageBoxScript boxes;
    CExchangeDialog dlg;
    dlg.m_script = [&](CScriptedDialog& d) {
      HWND hName = d.GetDlgItem(1001)->m_hWnd;
      d.SetDlgItemText(1001, r.set.c_str());
      for (size_t at = 0; at < r.typed.size();) {
        const size_t n = AfxUtf8SequenceAt(r.typed.data() + at, r.typed.size() - at);
        AfxSimulateKey(hName, 'A', 0, r.typed.substr(at, n).c_str());
        at += n;
      }
      d.Click(IDOK);
      // Refused, the dialog stays up.
      if (!boxes.Shown().empty()) d.EndDialog(IDCANCEL);
    };
    const int nResult = dlg.DoModal();
    if (r.name.empty()) {
      EXPECT_EQ(nResult, IDCANCEL);
      EXPECT_EQ(boxes.LastText(), CString("Please enter no more than 20 characters."));
    } else {
      EXPECT_EQ(nResult, IDOK) << boxes.LastText();
      EXPECT_EQ(dlg.m_strName.str(), r.name);
    }
  }
}

// A name of at most 20 bytes: typed, the box stops before the character
// that would pass them, whatever its length; set longer, OK says so and keeps
// the dialog up.
TEST_F(DialogTest, ALengthInBytesStopsBeforeTheCharacterThatPassesIt) {
  auto times = [](const std::string& ch, int n) {
    std::string s;
    while (n-- > 0) s += ch;
    return s;
  };
  const std::string e = "\xc3\xa9", han = "\xe4\xb8\xad", smile = "\xf0\x9f\x98\x80";
  const struct {
    std::string typed;  // a character at a time
    std::string set;    // or set at once
    std::string name;   // what OK takes, or "" when it refuses
  } rows[] = {
      {times(e, 11), "", times(e, 10)},
      {times("a", 19) + e + "b", "", times("a", 19) + "b"},
      {times(han, 7), "", times(han, 6)},
      {"a" + times(smile, 5), "", "a" + times(smile, 4)},
      {"", times(e, 10), times(e, 10)},
      {"", times(e, 10) + "x", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed + r.set);
    CMessageBoxScript boxes;
    CExchangeDialog dlg;
    dlg.m_bNameBytes = true;
    dlg.m_script = [&](CScriptedDialog& d) {
      HWND hName = d.GetDlgItem(1001)->m_hWnd;
      d.SetDlgItemText(1001, r.set.c_str());
      for (size_t at = 0; at < r.typed.size();) {
        const size_t n = AfxUtf8SequenceAt(r.typed.data() + at, r.typed.size() - at);
        AfxSimulateKey(hName, 'A', 0, r.typed.substr(at, n).c_str());
        at += n;
      }
      d.Click(IDOK);
      if (!boxes.Shown().empty()) d.EndDialog(IDCANCEL);
    };
    const int nResult = dlg.DoModal();
    if (r.name.empty()) {
      EXPECT_EQ(nResult, IDCANCEL);
      EXPECT_EQ(boxes.LastText(), CString("Please enter no more than 20 characters."));
    } else {
      EXPECT_EQ(nResult, IDOK) << boxes.LastText();
      EXPECT_EQ(dlg.m_strName.str(), r.name);
    }
  }
}

TEST_F(DialogTest, RadioButtonsOfOneGroupUncheckEachOther) {
  CExchangeDialog dlg;
  dlg.m_script = [](CScriptedDialog& d) {
    auto checked = [&d] {
      std::string s;
      for (int id = 1004; id <= 1008; ++id) s += d.IsDlgButtonChecked(id) ? '1' : '0';
      return s;
    };
    EXPECT_EQ(checked(), "01010");
    d.Click(1006);
    EXPECT_EQ(checked(), "00110");
    d.Click(1004);
    EXPECT_EQ(checked(), "10010");
    d.Click(1004);  // clicking the checked one keeps it
    EXPECT_EQ(checked(), "10010");
    d.Click(1008);
    EXPECT_EQ(checked(), "10001");
    // The arrow keys move and check within the group, wrapping round.
    d.GotoDlgCtrl(d.GetDlgItem(1004));
    MSG msg{d.GetDlgItem(1004)->m_hWnd, WM_KEYDOWN, VK_UP, 0, 0, {0, 0}};
    EXPECT_TRUE(d.IsDialogMessage(&msg));
    EXPECT_EQ(checked(), "00101");
    d.EndDialog(IDCANCEL);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, KeysMoveTheFocusAndPressTheDefaultAndCancelButtons) {
  CExchangeDialog dlg;
  std::vector<UINT> commands;
  dlg.m_script = [&](CScriptedDialog& d) {
    HWND hName = d.GetDlgItem(1001)->m_hWnd;
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == hName; }));
    MSG tab{hName, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(d.IsDialogMessage(&tab));
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == d.GetDlgItem(1002)->m_hWnd; }));
    EXPECT_EQ(LOWORD(d.GetDefID()), IDOK);
    d.SetDefID(IDCANCEL);
    EXPECT_EQ(d.GetDlgItem(IDOK)->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON, 0);
    EXPECT_NE(d.GetDlgItem(IDCANCEL)->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON, 0);
    MSG enter{d.GetDlgItem(1002)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(d.IsDialogMessage(&enter));
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A modeless dialog that owns itself.
int g_nAlive = 0;
class CSelfDeletingDialog : public CScriptedDialog {
 public:
  CSelfDeletingDialog() : CScriptedDialog("ddx") { ++g_nAlive; }
  ~CSelfDeletingDialog() override { --g_nAlive; }
  void PostNcDestroy() override { delete this; }
  void OnCancel() override { DestroyWindow(); }
};

TEST_F(DialogTest, SelfDeletingModelessDialogIsGoneAfterClose) {
  auto* pDlg = new CSelfDeletingDialog;
  ASSERT_TRUE(pDlg->Create("ddx"));
  HWND hWnd = pDlg->m_hWnd;
  HWND hEdit = pDlg->GetDlgItem(1001)->m_hWnd;
  EXPECT_EQ(g_nAlive, 1);
  // The template is not visible: the dialog stays hidden.
  EXPECT_FALSE(pDlg->IsWindowVisible());
  // The close box means Cancel, whose handler destroys the window.
  ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_FALSE(::IsWindow(hEdit));
  EXPECT_EQ(g_nAlive, 0);
}

// Modeless dialogs over an owner, and the order windows go in.
std::vector<std::string> g_gone;

class CLoggedDialog : public CDialog {
 public:
  explicit CLoggedDialog(std::string name) : CDialog("ddx"), m_name(std::move(name)) {}
  ~CLoggedDialog() override { g_gone.push_back(m_name + " deleted"); }

 protected:
  afx_msg void OnDestroy() {
    g_gone.push_back(m_name + " destroyed");
    CDialog::OnDestroy();
  }
  std::string m_name;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoggedDialog, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

class COwnedDialog : public CLoggedDialog {
 public:
  using CLoggedDialog::CLoggedDialog;
  void PostNcDestroy() override { delete this; }
  void OnCancel() override { DestroyWindow(); }
};

TEST_F(DialogTest, AnOwnerTakesItsModelessDialogsWithItOnce) {
  g_gone.clear();
  {
    CLoggedDialog owner("owner");
    ASSERT_TRUE(owner.Create("ddx"));
    auto* pFirst = new COwnedDialog("first");
    ASSERT_TRUE(pFirst->Create("ddx", &owner));
    // One made over the owner's control, as a window is made over a view.
    auto* pSecond = new COwnedDialog("second");
    ASSERT_TRUE(pSecond->Create("ddx", owner.GetDlgItem(1001)));
    auto* pClosed = new COwnedDialog("closed");
    ASSERT_TRUE(pClosed->Create("ddx", &owner));
    const HWND hFirst = pFirst->m_hWnd;
    const HWND hSecond = pSecond->m_hWnd;
    // Closed by the user before its owner: the owner does not touch it again.
    ::SendMessage(pClosed->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(g_gone, (std::vector<std::string>{"closed destroyed", "closed deleted"}));
    g_gone.clear();
    owner.DestroyWindow();
    EXPECT_EQ(g_gone, (std::vector<std::string>{"first destroyed", "first deleted", "second destroyed",
                                                "second deleted", "owner destroyed"}));
    EXPECT_FALSE(::IsWindow(hFirst));
    EXPECT_FALSE(::IsWindow(hSecond));
    g_gone.clear();
  }
  EXPECT_EQ(g_gone, std::vector<std::string>{"owner deleted"});
}

TEST_F(DialogTest, DialogEndedWhileInitialisingIsNeverShown) {
  class CQuickDialog : public CDialog {
   public:
    CQuickDialog() : CDialog("ddx") {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      EndDialog(42);
      return TRUE;
    }
  } dlg;
  EXPECT_EQ(dlg.DoModal(), 42);
  CDialog missing("no-such-template");
  EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(DialogTest, ModalDialogsOverADisabledOwnerStayUsable) {
  CScriptedDialog owner("ddx");
  ASSERT_TRUE(owner.Create("ddx"));
  CExchangeDialog outer;
  outer.m_pParentWnd = &owner;
  INT_PTR nInner = 0;
  outer.m_script = [&](CScriptedDialog& d) {
    EXPECT_FALSE(owner.IsWindowEnabled());
    // A second dialog for the same owner, made while the owner is disabled.
    CExchangeDialog inner;
    inner.m_pParentWnd = &owner;
    inner.m_script = [](CScriptedDialog& i) { i.Click(IDCANCEL); };
    nInner = inner.DoModal();
    d.Click(IDOK);
  };
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_EQ(nInner, IDCANCEL);
  EXPECT_TRUE(owner.IsWindowEnabled());
  owner.DestroyWindow();
}

}  // namespace

namespace {

// The focus a dialog's initialisation gives holds once the dialog is up,
// whichever control it goes to, also over an owner that the dialog disables.
TEST_F(DialogTest, TheInitialFocusHoldsOnceTheDialogIsUp) {
  struct Case {
    const char* pszName;
    int nFocusId;  // 0: the first tab stop, as OnInitDialog returning TRUE gives
    bool bOwner;
  };
  const Case cases[] = {
      {"first tab stop, no owner", 0, false},
      {"first tab stop over an owner", 0, true},
      {"chosen control over an owner", 1002, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    class CFocusDialog : public CExchangeDialog {
     public:
      int m_nFocusId = 0;
      BOOL OnInitDialog() override {
        CExchangeDialog::OnInitDialog();
        if (!m_nFocusId) return TRUE;
        GotoDlgCtrl(GetDlgItem(m_nFocusId));
        return FALSE;
      }
    } dlg;
    CScriptedDialog owner("ddx");
    if (c.bOwner) {
      ASSERT_TRUE(owner.Create("ddx"));
      owner.ShowWindow(SW_SHOW);
      owner.GetDlgItem(1001)->SetFocus();
      dlg.m_pParentWnd = &owner;
    }
    dlg.m_nFocusId = c.nFocusId;
    HWND hFocus = nullptr, hExpected = nullptr;
    dlg.m_script = [&](CScriptedDialog& d) {
      hExpected = d.GetDlgItem(c.nFocusId ? c.nFocusId : 1001)->m_hWnd;
      hFocus = ::GetFocus();
      d.Click(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_NE(hExpected, nullptr);
    EXPECT_EQ(hFocus, hExpected);
    if (c.bOwner) owner.DestroyWindow();
  }
}

}  // namespace

namespace {

// When a modal dialog ends, the keyboard goes back to the owner's control
// that had it before (disabling the owner took it away meanwhile).
TEST_F(DialogTest, TheOwnersFocusComesBackWhenTheDialogEnds) {
  CScriptedDialog owner("ddx");
  ASSERT_TRUE(owner.Create("ddx"));
  owner.ShowWindow(SW_SHOW);
  owner.SetActiveWindow();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetActiveWindow() == owner.m_hWnd; }));
  owner.GetDlgItem(1002)->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == owner.GetDlgItem(1002)->m_hWnd; }));
  CScriptedDialog dlg("ddx");
  dlg.m_pParentWnd = &owner;
  dlg.m_script = [](CScriptedDialog& d) { d.Click(IDCANCEL); };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Once the owner is active again.
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == owner.GetDlgItem(1002)->m_hWnd; }));
  owner.DestroyWindow();
}

}  // namespace

namespace {

// Showing a top-level window activates it, also one that was visible
// already behind another: the window manager alone may leave it without
// the keyboard.
TEST_F(DialogTest, ShowingAModelessDialogActivatesIt) {
  CDialog first("ddx"), second("ddx");
  ASSERT_TRUE(first.Create("ddx"));
  ASSERT_TRUE(second.Create("ddx"));
  first.ShowWindow(SW_SHOW);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetActiveWindow() == first.m_hWnd; }));
  second.ShowWindow(SW_SHOW);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetActiveWindow() == second.m_hWnd; }));
  first.ShowWindow(SW_SHOW);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetActiveWindow() == first.m_hWnd; }));
  first.DestroyWindow();
  second.DestroyWindow();
}

}  // namespace
