// The FTP window against a scripted server that offers passive mode only and
// refuses every PORT: the window says why the listing or transfer did not
// start, and is free for the user's next command.

#include <map>
#include <memory>
#include <string>

#include "ftp/FtpDialogs.h"
#include "ftp/FtpStrings.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "tests/ftp/FtpWindowSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

namespace ftptest {
namespace {

using testsupport::PumpUntil;
using testsupport::ScriptedServer;

constexpr const char kRefusal[] = "500 Active mode is not offered here; use PASV";

TEST_F(FtpWindowTest, ARefusedPortLeavesTheWindowIdleAndSaysWhy) {
  auto hangUp = std::make_shared<testsupport::ScriptGate>();
  ScriptedServer control;
  control.SendLine("220 Passive only")
      .Expect("user joe")
      .SendLine("331 Password please")
      .Expect("pass secret")
      .SendLine("230 Logged in")
      .Expect("pwd")
      .SendLine("257 \"/pub\" is the current directory")
      .ExpectPrefix("port ")
      .SendLine(kRefusal)
      // The user then asks for a file by name.
      .Expect("type I")
      .SendLine("200 Type set to I")
      .ExpectPrefix("port ")
      .SendLine(kRefusal)
      .Expect("type A")
      .SendLine("200 Type set to A")
      .WaitGate(hangUp)
      .Close();
  control.Start();
  testsupport::PortMapGuard portMap(std::map<int, int>{{21, control.Port()}});

  CFtpHostEntry entry;
  entry.m_strHost = "127.0.0.1";
  entry.m_strUser = "joe";
  entry.m_strPassword = "secret";
  CFtpMDIChildWnd* p = OpenWindow(&entry);
  ASSERT_NE(p, nullptr);
  CString expected;
  AfxFormatString1(expected, IDS_FTP_DATA_PORT_REFUSED, kRefusal);
  auto saysWhy = [&] { return p->IsIdle() && p->GetStatusBar().GetPaneText(0) == expected; };
  ASSERT_TRUE(PumpUntil(saysWhy, 10000)) << p->GetStatusBar().GetPaneText(0).str() << "\n"
                                         << control.Report();
  // Still so once the window has gone idle and redrawn.
  testsupport::PumpFor(200);
  EXPECT_TRUE(saysWhy()) << p->GetStatusBar().GetPaneText(0).str();
  EXPECT_TRUE(p->IsClientConnected());

  // The window takes the next command: Retrieve by Name, refused the same
  // way, ends with the server back in type A and the window idle.
  WhenDialogUp<CFtpRemotePathDlg>([](CFtpRemotePathDlg& d) {
    d.SetDlgItemText(IDC_FTP_REMOTE_PATH, "/pub/readme.txt");
    d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("readme.txt").c_str())});
  p->SendMessage(WM_COMMAND, ID_FTP_RETRIEVE_BY_NAME, 0);
  ASSERT_TRUE(PumpUntil([&] { return control.Lines().size() >= 6 && saysWhy(); }, 10000))
      << p->GetStatusBar().GetPaneText(0).str() << "\n"
      << control.Report();
  ASSERT_TRUE(PumpUntil([&] { return control.Lines().size() == 7 && p->IsIdle(); }, 10000))
      << control.Report();
  EXPECT_EQ(p->GetStatusBar().GetPaneText(0), expected);
  EXPECT_FALSE(AfxFileExists(home.File("readme.txt").c_str()));
  hangUp->Open();
  EXPECT_TRUE(control.Finish()) << control.Report();
}

}  // namespace
}  // namespace ftptest
