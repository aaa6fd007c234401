// The Telnet dialogs: the colour chooser, the preferences and the Setting
// dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gdi/Window.h"
#include "platform/ui/Dialog.h"
#include "telnet/TelnetDialogs.h"
#include "tests/support/Pump.h"
#include "tests/telnet/TelnetWindow.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace telnettest {
namespace {

class TelnetDialogsTest : public TelnetWindowTest {
 protected:
  // Sends BN_CLICKED straight to the dialog and returns after the handler runs, so a check that
  // follows sees its result.
  static void Click(CWnd& dlg, int nID) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0); }
  // Presses and releases the left button at p, which is in the window's client coordinates.
  static void ClickAt(CWnd& wnd, CPoint p) {
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  static std::string Text(CWnd& dlg, int nID) {
    CString text;
    dlg.GetDlgItemText(nID, text);
    return text.str();
  }
  // Saves a picture of the window when TELNET_SCREENSHOT_DIR names a folder.
  static void Screenshot(CWnd& wnd, const char* name) {
    // Without TELNET_SCREENSHOT_DIR in the environment no picture is saved and the test behaves
    // the same.
    if (const char* dir = std::getenv("TELNET_SCREENSHOT_DIR"))
      AfxSaveWindowImage(wnd.m_hWnd, (std::string(dir) + "/" + name).c_str());
  }
};

TEST_F(TelnetDialogsTest, TheChooserGivesAColourOnlyAfterAClick) {
  CTelnetColorDlg dlg(m_pMain);
  ASSERT_TRUE(dlg.Create(IDD_TELNET_COLOR, m_pMain));
  dlg.ShowWindow(SW_SHOW);
  Click(dlg, IDOK);
  EXPECT_TRUE(dlg.IsWindowVisible()) << "OK with nothing chosen leaves the chooser open";

  // The swatches: two rows of eight, 30 pixels from the corner.
  CRect first = dlg.SwatchRect(0);
  // Swatch 0's top-left corner is (30, 30) and each swatch is 18 pixels high; swatch 8 begins the
  // second row, 4 pixels lower, at 30 + 18 + 4 = 52.
  EXPECT_EQ(first.TopLeft(), CPoint(30, 30));
  EXPECT_EQ(first.Height(), 18);
  EXPECT_EQ(dlg.SwatchRect(8).top, 30 + 18 + 4);
  // One pixel above and left of the first swatch is outside every swatch, and SwatchAt reports
  // that as -1.
  EXPECT_EQ(dlg.SwatchAt(first.TopLeft() - CPoint(1, 1)), -1);

  ClickAt(dlg, dlg.SwatchRect(10).CenterPoint());
  EXPECT_EQ(dlg.m_nSelected, 10);
  // Clicking the selected swatch a second time keeps it selected and does not clear the choice.
  ClickAt(dlg, dlg.SwatchRect(10).CenterPoint());
  EXPECT_EQ(dlg.m_nSelected, 10);
  ClickAt(dlg, dlg.SwatchRect(3).CenterPoint());
  PumpUntil([&] { return dlg.m_nSelected == 3; });
  EXPECT_EQ(dlg.m_nSelected, 3);
  Screenshot(dlg, "telnet-chooser.png");
  Click(dlg, IDOK);
  EXPECT_FALSE(dlg.IsWindowVisible());
  // m_crColor is set only by OK after a pick, and the test expects swatch 3 to give RGB(255, 255,
  // 0).
  EXPECT_EQ(dlg.m_crColor, RGB(255, 255, 0));
  dlg.DestroyWindow();
}

TEST_F(TelnetDialogsTest, PreferencesShowAndCheckTheirFields) {
  CTelnetPrefsDlg dlg(m_pMain);
  dlg.m_crText = RGB(0, 255, 0);
  dlg.m_crBack = RGB(0, 0, 0);
  dlg.m_nPort = 2323;
  dlg.m_bAutoWrap = FALSE;
  ASSERT_TRUE(dlg.Create(IDD_TELNET_PREFS, m_pMain));
  dlg.ShowWindow(SW_SHOW);
  // Pumps messages until the dialog is visible, so the fields filled from the members can be read.
  testsupport::PumpUntilWindow([&] { return dlg.IsWindowVisible() != FALSE; });
  // Field 1029 shows m_nPort and check box 1103 shows m_bAutoWrap; the two sample controls carry
  // the text and background colours.
  EXPECT_EQ(Text(dlg, 1029), "2323");
  EXPECT_EQ(dlg.IsDlgButtonChecked(1103), 0u);
  EXPECT_EQ(dlg.m_sampleText.m_crColor, RGB(0, 255, 0));
  EXPECT_EQ(dlg.m_sampleBack.m_crColor, RGB(0, 0, 0));
  Screenshot(dlg, "telnet-preferences.png");

  // "Default" puts 23 in the field at once, and the dialog stays.
  Click(dlg, 1044);
  EXPECT_EQ(Text(dlg, 1029), "23");
  EXPECT_TRUE(dlg.IsWindowVisible());

  // A port that is not a number keeps the dialog open with the
  // framework's message.
  dlg.SetDlgItemText(1029, "telnet");
  Click(dlg, IDOK);
  // The non-numeric port brings up one message box, recorded by the test script, and the dialog
  // stays open so the value can be corrected.
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].strText.str(), "Please enter an integer.");
  EXPECT_TRUE(dlg.IsWindowVisible());

  dlg.SetDlgItemText(1029, "2424");
  dlg.CheckDlgButton(1103, BST_CHECKED);
  // The OK that succeeds writes the field values back into m_nPort and m_bAutoWrap and hides the
  // dialog.
  Click(dlg, IDOK);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.m_nPort, 2424);
  EXPECT_TRUE(dlg.m_bAutoWrap);
  dlg.DestroyWindow();
}

TEST_F(TelnetDialogsTest, TheSettingDialogSetsTheTerminalOnOK) {
  TelnetWindow w = Open();
  CVT100Terminal& term = w.Terminal();
  term.m_bAutoWrap = TRUE;
  CTelnetSettingDlg dlg(&term, m_pMain);
  ASSERT_TRUE(dlg.Create(IDD_TELNET_SETTING, m_pMain));
  // Field 1102 starts from the terminal's port (23) and check box 1103 from its wrap flag;
  // clicking 1103 turns wrapping off in the dialog only.
  EXPECT_EQ(Text(dlg, 1102), "23");
  EXPECT_EQ(dlg.IsDlgButtonChecked(1103), 1u);
  dlg.SetDlgItemText(1102, "7023");
  Click(dlg, 1103);
  EXPECT_EQ(term.m_nPort, 23) << "nothing changes before OK";
  Click(dlg, IDOK);
  EXPECT_EQ(term.m_nPort, 7023);
  EXPECT_FALSE(term.m_bAutoWrap);
  dlg.DestroyWindow();
}

TEST_F(TelnetDialogsTest, ThePreferencesCommandAppliesColoursPortAndWrap) {
  TelnetWindow w = Open();
  // The user chooses a background colour, a port and no wrapping.
  WhenDialogShows([](CWnd& prefs) {
    if (!dynamic_cast<CTelnetPrefsDlg*>(&prefs)) return false;
    WhenDialogShows([](CWnd& chooser) {
      auto* pChooser = dynamic_cast<CTelnetColorDlg*>(&chooser);
      if (!pChooser) return false;
      CPoint p = pChooser->SwatchRect(12).CenterPoint();
      chooser.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      chooser.PostMessage(WM_COMMAND, IDOK);
      return true;
    });
    // Button 1139 opens the chooser modally, and SendMessage returns only after the inner action
    // has chosen swatch 12 and the chooser has closed, so that pick becomes the background.
    prefs.SendMessage(WM_COMMAND, MAKEWPARAM(1139, BN_CLICKED));
    prefs.SetDlgItemText(1029, "2525");
    prefs.CheckDlgButton(1103, BST_UNCHECKED);
    // OK is posted and not sent, so the dialog's own loop handles it after this action has
    // returned.
    prefs.PostMessage(WM_COMMAND, IDOK);
    return true;
  });
  // Returns once both dialogs are closed, so the terminal already holds the new values when the
  // checks below run.
  w.frame->SendMessage(WM_COMMAND, ID_TELNET_PREFERENCES);
  EXPECT_EQ(w.Terminal().m_crBack, RGB(0, 0, 128));
  EXPECT_EQ(w.Terminal().m_nPort, 2525);
  EXPECT_FALSE(w.Terminal().m_bAutoWrap);
  w.frame->SendMessage(WM_CLOSE);
  // Closing the window writes the settings to the profile; the colour is stored as the decimal
  // COLORREF, 8388608 for RGB(0, 0, 128).
  EXPECT_EQ(m_profile->Read("BackgroundColor"), std::to_string(RGB(0, 0, 128)));
  EXPECT_EQ(m_profile->Read("AutoWrap"), "0");
}

}  // namespace
}  // namespace telnettest
