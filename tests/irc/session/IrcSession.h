#pragma once
// The chat windows under test: the test program's application object with
// the server, channel and list templates (6, 263, and 6 again) and an MDI
// main window (tests/support/WindowFixture.h), a program directory
// of its own (ircnets, serial.irc, the profile), the socket table, an ident
// port that is free, a dial-up object as after a login, and message boxes
// answered by a script. The session is opened as the IRC command opens it;
// servers are scripted (tests/support/ScriptedServer.h) or ngIRCd.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "irc/IrcChanDoc.h"
#include "irc/IrcConnectDlg.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcViews.h"
#include "net/Dialer.h"
#include "net/IrcClient.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/SuiteAppBase.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WindowFixture.h"

namespace ircsession {

class IrcSessionTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The session, as the IRC command opens it: the server window and its
  // IRC Connection dialog.
  CIRCDoc* OpenSession();
  CIrcMainWnd* ServerFrame() const { return doc ? doc->GetServerFrame() : nullptr; }
  CIrcConnectDlg* ConnectDlg() const;
  // A valid ircnets in the program directory: one network ("Test Net")
  // with these servers on 127.0.0.1, in order.
  void WriteNetworks(const std::vector<int>& ports, const char* version = "4.0");
  // The network combo's choice and Connect pressed.
  void PressConnect();
  // A scripted server that takes the registration (NICK, USER, then 001 and
  // 002 for nick) and then records what comes until the gate opens or the
  // line closes.
  void ScriptRegistration(testsupport::ScriptedServer& server, const char* nick = "jdoe");
  // Opens the session on the scripted server and waits for the
  // registration; the Join a Channel dialog it offers is cancelled.
  void OpenRegistered(testsupport::ScriptedServer& server);
  // The same on the server at nPort of 127.0.0.1 (ngIRCd).
  void OpenRegisteredAt(int nPort, int nTimeoutMs = 10000);
  // Types "/join" for the channel in the server window and answers it as
  // the server would; the channel's window, or null.
  CIRCMDIChildWnd* JoinChannel(testsupport::ScriptedServer& server, const std::string& channel);
  // Opens the session on the scripted server and joins the channel in a
  // maximized window; the window, or null.
  CIRCMDIChildWnd* OpenMaximizedChannel(testsupport::ScriptedServer& server, const std::string& channel);
  // pChannel made the active window, typed (when given) into its input line
  // once that has the keyboard, then a private message from q6, whose
  // window opens quietly in front: that window, shown, in *ppQuiet.
  void OpenQuietWindowOver(CIRCMDIChildWnd* pChannel, const char* pszTyped, CIRCMDIChildWnd** ppQuiet);
  // Opens the session on a new scripted server, joins #chat in a maximized
  // window and hands it these texts from bob, a line each; the window, or
  // null.
  CIRCMDIChildWnd* OpenMaximizedChatWith(const std::vector<std::string>& texts);
  // A session on the scripted server with #chat maximized, the keyboard in
  // its input line and every other window in use (three conversations), so
  // that the next message goes to the Incoming Message(s) box; the channel's
  // window, or null with a failure recorded.
  CIRCMDIChildWnd* ChatWithEveryWindowInUse(testsupport::ScriptedServer& server);
  // Opens the session on a new scripted server and joins each channel; their
  // windows, in order, in *pWindows (a window that did not come is a fatal
  // failure).
  void OpenWithChannels(const std::vector<std::string>& channels, std::vector<CIRCMDIChildWnd*>* pWindows);
  // Server lines (CR LF added to each) handed to the session as the
  // connection hands over a received block.
  void Feed(const std::vector<std::string>& lines);
  // Types a line into a window's input pane and presses Enter.
  void Type(CIRCMDIChildWnd* pFrame, const std::string& line);
  // The text of a window's output pane (held text not included).
  static std::string PaneText(CIRCMDIChildWnd* pFrame);
  // The window of slot t.
  CIRCMDIChildWnd* SlotWindow(int t) const { return doc ? doc->GetSlotWindow(t) : nullptr; }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Boxes() const;
  // Waits until the server received a line that starts with prefix.
  bool WaitReceived(testsupport::ScriptedServer& server, const std::string& prefix,
                    int nTimeoutMs = testsupport::kDefaultWaitMs);
  // A scripted server that lives until the test has ended (after the gate
  // has opened).
  testsupport::ScriptedServer& NewServer();
  std::string Profile(const char* pszKey) const;
  void SetProfile(const char* pszKey, const char* pszValue);

  testsupport::TempDir home;
  std::shared_ptr<testsupport::ScriptGate> gate = std::make_shared<testsupport::ScriptGate>();
  std::unique_ptr<CMessageBoxScript> boxes;
  testsupport::CTestSuiteApp& app = testsupport::TestApp();
  std::unique_ptr<CDialer> dialer;
  testsupport::CTestMainWindow main;
  CMultiDocTemplate* serverTemplate = nullptr;
  CMultiDocTemplate* channelTemplate = nullptr;
  CMultiDocTemplate* listTemplate = nullptr;
  CIRCDoc* doc = nullptr;

 private:
  std::vector<std::unique_ptr<testsupport::ScriptedServer>> m_servers;
  CString m_oldExeDir, m_oldProfile, m_oldVersion, m_oldAuthHost;
};

// A second user: a bare connection that keeps every line it gets and
// answers the server's PINGs.
class OtherUser {
 public:
  OtherUser();
  // Connects to 127.0.0.1 at nPort and registers as nick; false when the
  // server did not welcome it.
  bool Register(int nPort, const std::string& nick);
  bool Has(const std::string& part) const;
  std::string Transcript() const;

  CIrcClient m_client;
  std::vector<std::string> lines;
};

// The lines of a text split at CR LF (or LF).
std::vector<std::string> Lines(const std::string& text);
bool Contains(const std::string& text, const std::string& part);

}  // namespace ircsession
