#pragma once
// Set-up of the POP3 client tests: a loaded socket table, a mailbox in a
// temporary program directory with its settings, a server folder, a window
// that records what the job reports, and a scripted POP3 maildrop.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "net/Pop3Client.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

namespace pop3test {

struct Report {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The window a job reports to: records the mail job messages, the status
// texts and the mail-retrieved mark.
class CJobWindow : public CWnd, public CMailJobView {
 public:
  CJobWindow();
  ~CJobWindow() override;
  void SetMailFrameStatus(const char* pszText, int nFlag) override;
  void SetMailRetrieved() override { ++retrieved; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int Count(UINT message) const;
  // The final reports (the done and failed messages), in order.
  std::vector<UINT> Finals() const;
  bool Ended() const { return !Finals().empty(); }

  std::vector<Report> reports;
  std::vector<std::string> statuses;
  std::vector<int> progress;
  std::vector<std::string> updates;  // "1 <record id>" per WM_MAILMSG_UPDATE
  int retrieved = 0;
};

// One message of the scripted maildrop.
struct ServerMessage {
  std::string uidl;
  std::string text;  // the message, lines ending in CR LF
  int number = 0;    // 0: its position, from 1
  std::string Headers() const;
};

// A message with a Message-ID, a subject and a body of nLines lines.
std::string MakeMessage(const std::string& id, const std::string& subject, int nLines = 3);
// RFC 1939 dot-stuffing and the terminator.
std::string MultiLine(const std::string& text);

class Pop3Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the mailbox's settings: login, password, leave on server.
  void WriteSettings(int afterDownload);
  // Starts a job on the folder against the server and waits for its end.
  bool RunJob(int job, testsupport::ScriptedServer& server, const std::vector<std::string>& ids = {},
              int port = 0);
  // The same against a server at port.
  bool RunJobAt(int job, int port, const std::vector<std::string>& ids = {}, int nTimeoutMs = 20000);

  // Script pieces of a maildrop session.
  static void ServeLogin(testsupport::ScriptedServer& server, const std::string& password = "secret");
  static void ServeListing(testsupport::ScriptedServer& server, const std::vector<ServerMessage>& msgs,
                           bool bUidl = true, const std::string& listStatus = "+OK");
  static void ServeTops(testsupport::ScriptedServer& server, const std::vector<ServerMessage>& msgs,
                        const std::string& topStatus = "+OK");
  static void ServeRetr(testsupport::ScriptedServer& server, const ServerMessage& msg);
  static void ServeDele(testsupport::ScriptedServer& server, int number);
  static void ServeQuit(testsupport::ScriptedServer& server, const std::string& reply = "+OK bye");

  std::vector<std::string> StoreFiles() const;
  // The records a fresh folder object reads back from the folder file.
  int RecordsOnDisk() const;
  std::vector<std::string> Shown() const;

  std::string home;
  std::unique_ptr<CPopServer> folder;
  std::unique_ptr<CJobWindow> window;

 private:
  testsupport::TempDir m_tmp;
  std::unique_ptr<CMessageBoxScript> m_script;
};

}  // namespace pop3test
