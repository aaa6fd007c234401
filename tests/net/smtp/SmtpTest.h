/*
 * Gives each SMTP client test a fixture. SetUp points the shell globals at a fresh temporary
 * directory, loads the network layer and creates the frame and the view under it. RunJob then maps
 * port 25 to a scripted server, starts it, and lets a CSmtpClient built over the Outbox and the
 * view run until the view has recorded a done or failed report. The inline helpers build the
 * server's side of a normal exchange: greeting and HELO, one accepted message, and QUIT. After
 * RunJob, FinishServer drops the client before the server's script is finished.
 */
#pragma once
// Shared set-up of the SMTP client tests: a mailbox in a temporary program
// directory, an in-memory Outbox, a window under a frame, both recording
// every report they get, and recorded message boxes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeComposer.h"
#include "mail/store/PopRequest.h"
#include "net/MailMessages.h"
#include "net/NetApi.h"
#include "net/SmtpClient.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

namespace smtptest {

// One entry of CRecordWnd::log, kept in the order the messages arrived.
struct Report {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;  // of WM_MAIL_STATUSTEXT
};

// A hidden window that records the mail job messages it receives.
class CRecordWnd : public CWnd {
 public:
  BOOL CreateHidden(const char* name, CWnd* pParent) {
    // Without a parent the window is overlapped under HWND_MESSAGE; with one it is a child of that
    // window, which is how the view sits under the frame.
    return CreateEx(0, nullptr, name, pParent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                    pParent ? pParent->m_hWnd : HWND_MESSAGE, nullptr);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only the mail messages from WM_MAIL_STATUSTEXT through WM_MAIL_SENTMSGCHANGED are recorded,
    // taken as one numeric range; every other message gets the default handling.
    if (message < WM_MAIL_STATUSTEXT || message > WM_MAIL_SENTMSGCHANGED)
      return CWnd::WindowProc(message, wParam, lParam);
    log.push_back(
        {message, wParam, lParam,
         message == WM_MAIL_STATUSTEXT ? std::string(reinterpret_cast<const char*>(lParam)) : std::string()});
    // The hook runs after the entry is logged, so a handler that looks at log sees the current
    // message as well.
    if (onMessage) onMessage(message, wParam, lParam);
    return 0;
  }
  int Count(UINT message) const {
    int n = 0;
    // The comparison adds 0 or 1, so n counts the entries of that message.
    for (const Report& r : log) n += r.message == message;
    return n;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Report& r : log)
      if (r.message == WM_MAIL_STATUSTEXT) out.push_back(r.text);
    return out;
  }

  std::vector<Report> log;
  std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

class SmtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing slash lets every other path be formed by plain concatenation.
    home = m_tmp.Path() + "/";
    g_ExeDir = home.c_str();
    g_ProfileFile = (home + "pavlune.ini").c_str();
    g_MailboxDir = (home + "mail/").c_str();
    g_MailboxSection = "Joe";
    g_SendMailPath = g_MailboxDir + "sendmail.tmp";
    g_MailboxEmail = "joe@example.com";
    g_SmtpHost = "127.0.0.1";
    AfxCreateDirectory(g_MailboxDir + "attachm");
    // This hostname must match the one Greet expects in the HELO line.
    ASSERT_TRUE(WritePrivateProfileString("Winsock", "hostname", "client.example.net", g_ProfileFile));
    // A fixed seed keeps MIME boundaries the same on every run, so composed text can be compared.
    CMimeComposer::SeedBoundaries(1);
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
    script = std::make_unique<CMessageBoxScript>();
    ASSERT_TRUE(frame.CreateHidden("frame", nullptr));
    ASSERT_TRUE(view.CreateHidden("view", &frame));
  }
  void TearDown() override {
    client.reset();
    delete g_pNetApi;
    g_pNetApi = nullptr;
    script.reset();
    g_MailboxSection.Empty();
    g_SendMailPath.Empty();
    g_MailboxEmail.Empty();
  }

  // A message as the compose window puts it in the Outbox.
  CMailMsg* AddMessage(const char* id, const char* date, std::vector<const char*> to,
                       std::vector<const char*> cc, const std::string& body) {
    auto* msg = new CMailMsg;
    msg->id = id;
    msg->date = date;
    msg->partName = "msgbody.txt";
    // Each address goes into toList or ccList and into a line joined with ", ": to {a, b} gives
    // "To: a, b". A Cc line is added only when cc has addresses.
    std::string toLine, ccLine;
    for (const char* a : to) {
      msg->toList.AddTail(a);
      toLine += (toLine.empty() ? "" : ", ") + std::string(a);
    }
    for (const char* a : cc) {
      msg->ccList.AddTail(a);
      ccLine += (ccLine.empty() ? "" : ", ") + std::string(a);
    }
    msg->headerLines.AddTail("From: Joe Example <joe@example.com>");
    msg->headerLines.AddTail(("To: " + toLine).c_str());
    if (!cc.empty()) msg->headerLines.AddTail(("Cc: " + ccLine).c_str());
    msg->headerLines.AddTail((std::string("Subject: message ") + id).c_str());
    msg->headerLines.AddTail("Date: Tue, 3 Feb 1998 10:00:00 +0000");
    msg->SetBody(body.data(), static_cast<int>(body.size()));
    // EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning void.
    EXPECT_TRUE(outbox.AddMessage(msg));
    return msg;
  }

  // Runs one job against the server; true when the job reported its end.
  bool RunJob(testsupport::ScriptedServer& server) {
    // Connections to port 25 go to the scripted server's port while guard lives, which spans the
    // whole job.
    testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});
    server.Start();
    // The request names the Outbox to send from and the view, whose log Ended reads.
    client = std::make_unique<CSmtpClient>(new CPopRequest{&outbox, &view, nullptr});
    // A failed Connect returns false at once, without waiting for any report.
    if (!client->Connect()) return false;
    bool ended = testsupport::PumpUntil([&] { return Ended(); });
    // A short extra pump after the end, so any message sent after the final report still lands in
    // the log for the test to see.
    testsupport::PumpFor(20);  // nothing follows the final report
    return ended;
  }
  // Either end report counts as the end.
  bool Ended() const { return view.Count(WM_SMTP_SEND_DONE) + view.Count(WM_SMTP_SEND_FAILED) > 0; }
  // Ends the client (and its connection), then the server's script.
  bool FinishServer(testsupport::ScriptedServer& server) {
    client.reset();
    return server.Finish();
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    // Texts in the order the boxes were shown.
    for (const CShownMessageBox& box : script->Shown()) out.push_back(box.strText.str());
    return out;
  }

  static std::vector<std::string> List(const CStringList& list) {
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos).str());
    return out;
  }

  std::string home;
  CFolder outbox{"Outbox", ""};
  CRecordWnd frame, view;
  std::unique_ptr<CSmtpClient> client;
  std::unique_ptr<CMessageBoxScript> script;

 private:
  testsupport::TempDir m_tmp;
};

// Server steps.
inline void Greet(testsupport::ScriptedServer& s) {
  s.SendLine("220 mx.example.net ESMTP").Expect("HELO client.example.net").SendLine("250 mx.example.net");
}
// Reads the text after 354 up to its "." line.
inline testsupport::ScriptedServer::Step ReadText() {
  // Reads every line of the message text unchecked until one is exactly "."; a dot-stuffed ".."
  // line does not stop it. It returns false if no more lines can be read first.
  return [](testsupport::ScriptedServer::Session& s) {
    std::string line;
    while (s.ReadLine(line))
      if (line == ".") return true;
    return false;
  };
}
inline void AcceptMessage(testsupport::ScriptedServer& s, std::vector<std::string> rcpts) {
  // The sender must be the mailbox address from SetUp, and each recipient is expected in the order
  // given.
  s.Expect("MAIL FROM:<joe@example.com>").SendLine("250 2.1.0 Ok");
  for (const std::string& r : rcpts) s.Expect("RCPT TO:<" + r + ">").SendLine("250 2.1.5 Ok");
  s.Expect("DATA")
      .SendLine("354 End data with <CR><LF>.<CR><LF>")
      .Do(ReadText())
      .SendLine("250 2.0.0 queued");
}
// After 221 the server expects the client to close the connection.
inline void Bye(testsupport::ScriptedServer& s) { s.Expect("QUIT").SendLine("221 2.0.0 Bye").ExpectClose(); }

}  // namespace smtptest
