/*
 * Drives CSmtpClient through the SmtpTest fixture against ScriptedServer, a local server that
 * waits for the client's lines and sends the replies it was scripted with. Each test fills the
 * outbox with AddMessage and scripts the dialogue with Greet, AcceptMessage and Bye or with
 * explicit Expect and SendLine steps. It then runs the job with RunJob and checks the messages the
 * view window logged, the frame's status texts, the message box texts (Boxes), what is left in the
 * outbox and the bytes the server received. FinishServer checks that the script ran to its end,
 * and ExpectTranscript compares the wire bytes with golden files. Some tests map port 25 to a
 * chosen port or swap in a fake tick count source.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "tests/net/smtp/SmtpTest.h"

using smtptest::AcceptMessage;
using smtptest::Bye;
using smtptest::Greet;
using smtptest::ReadText;
using smtptest::SmtpTest;
using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::ScriptedServer;
using testsupport::WriteFileBytes;

namespace {

// Compares what the client sent with a golden transcript;
// WENDARO_UPDATE_GOLDEN=1 rewrites it.
void ExpectTranscript(const std::string& actual, const std::string& name) {
  // The golden transcript lives in the fixtures tree under mail/smtp, so every test that passes a
  // name shares that directory.
  std::string path = FixturePath("mail/smtp/" + name);
  // getenv only tests whether the variable is set, so any value, not just 1, rewrites the file;
  // the compare below then reads back what was just written and passes.
  if (std::getenv("WENDARO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WriteFileBytes(path, actual));
  }
  EXPECT_EQ(Printable(actual), Printable(ReadFileBytes(path))) << name;
}

// Two To entries and one Cc entry must each get a RCPT, and the message must be named to the view
// while the outbox still holds it.
TEST_F(SmtpTest, OneMessageGoesToEveryRecipientAndLeavesTheQueue) {
  CMailMsg* msg = AddMessage("m1", "02/03/98 10:00:00", {"Ann Example <ann@example.org>", "bob@example.org"},
                             {"carol@example.org (Carol)"}, "Hello,\r\n.a line with a dot\r\nJoe\r\n");
  bool queuedAtUpdate = false;
  // Captures, at the moment WM_MAILMSG_UPDATE arrives, whether its request (lParam) points at msg
  // and whether the outbox still finds m1.
  view.onMessage = [&](UINT m, WPARAM, LPARAM l) {
    if (m != WM_MAILMSG_UPDATE) return;
    auto* req = reinterpret_cast<CPopRequest*>(l);
    queuedAtUpdate = req->message == msg && outbox.FindMessage("m1") == msg;
  };
  ScriptedServer server;
  Greet(server);
  // RCPT order is To then Cc, each reduced to the bare address: the display name and the "(Carol)"
  // comment are dropped.
  AcceptMessage(server, {"ann@example.org", "bob@example.org", "carol@example.org"});
  Bye(server);
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_DONE), 1);
  EXPECT_EQ(view.Count(WM_MAILMSG_UPDATE), 1);
  EXPECT_TRUE(queuedAtUpdate) << "the record is named before it leaves the queue";
  EXPECT_EQ(outbox.FindMessage("m1"), nullptr);
  std::vector<std::unique_ptr<CMailMsg>> sent;
  client->TakeSentMessages(sent);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get(), msg);
  EXPECT_EQ(List(msg->toList),
            (std::vector<std::string>{"Ann Example <ann@example.org>", "bob@example.org"}));
  // The last message to the view carries the client's own request as lParam.
  EXPECT_EQ(view.log.back().lParam, reinterpret_cast<LPARAM>(client->GetRequest()));
  std::vector<std::string> texts = frame.Texts();
  EXPECT_EQ(texts.front(), "Connecting to server - trying...");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Send mail: message 1"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Sending message... Done"), texts.end());
  EXPECT_EQ(texts.back(), "Sending mail from Outbox... Successful");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(FinishServer(server)) << server.Report();
  ExpectTranscript(server.Received(), "one-message.transcript");
}

// The messages are added as m2, m3, m1 but the script expects a, b, c, so the send order follows
// the dates, not the order of adding.
TEST_F(SmtpTest, OutboxOfThreeIsSentOldestFirstOnOneConnection) {
  AddMessage("m2", "02/04/98 09:00:00", {"b@example.org"}, {}, "second");
  AddMessage("m3", "02/05/98 09:00:00", {"c@example.org"}, {"d@example.org"}, "third\r\n");
  AddMessage("m1", "02/03/98 09:00:00", {"a@example.org"}, {}, "first\r\n");
  ScriptedServer server;
  Greet(server);
  AcceptMessage(server, {"a@example.org"});
  AcceptMessage(server, {"b@example.org"});
  AcceptMessage(server, {"c@example.org", "d@example.org"});
  Bye(server);
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_DONE), 1);
  EXPECT_EQ(view.Count(WM_MAILMSG_UPDATE), 3);
  EXPECT_EQ(outbox.GetMessageCount(), 0);
  // GetMessageNumber has counted all three messages by the end of the job.
  EXPECT_EQ(client->GetMessageNumber(), 3);
  EXPECT_TRUE(FinishServer(server)) << server.Report();
  // All three messages share a single connection.
  EXPECT_EQ(server.Connections(), 1);
  ExpectTranscript(server.Received(), "outbox-three.transcript");
}

// With nothing queued, the greeting is followed straight by QUIT, and the job still reports done
// rather than failed.
TEST_F(SmtpTest, EmptyQueueQuitsWithSuccess) {
  ScriptedServer server;
  Greet(server);
  Bye(server);
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_DONE), 1);
  EXPECT_TRUE(FinishServer(server)) << server.Report();
}

TEST_F(SmtpTest, DotLineAtTheStartOfTheSecondChunkArrivesStuffed) {
  // Where the body starts in the spool: the composed text of an empty body.
  CMailMsg* probe = AddMessage("probe", "01/01/98 00:00:00", {"ann@example.org"}, {}, "");
  // Composing a message with an empty body gives the length of the headers alone, which is where a
  // body begins in the spool.
  CMimeComposer composer(probe);
  ASSERT_TRUE(composer.WriteMessage());
  size_t nHeaders = static_cast<size_t>(composer.GetLength());
  outbox.DeleteMessage(probe);
  // The body puts a "." line at offset 8192 of the spool, then a line that
  // would be a command if the dot ended the text, then 20000 more bytes. Its
  // lines stay short enough to go as they are.
  size_t fill = 8192 - nHeaders;
  std::string body;
  while (fill - body.size() > 100) body += std::string(98, 'x') + "\r\n";
  body += std::string(fill - body.size() - 2, 'x') + "\r\n";
  // The lone dot sits at spool offset 8192, the start of the second chunk if the spool is read
  // 8192 bytes at a time, and RSET right after it would be read as a command if the dot ended the
  // text.
  body += ".\r\nRSET\r\n";
  // 400 lines of 50 bytes add 20000 bytes, each line a single letter cycling a to z.
  for (int i = 0; i < 400; ++i) body += std::string(48, 'a' + i % 26) + "\r\n";
  AddMessage("probe", "01/01/98 00:00:00", {"ann@example.org"}, {}, body);
  std::vector<int> percents;
  // Collects each progress percentage the frame is sent.
  frame.onMessage = [&](UINT m, WPARAM w, LPARAM) {
    if (m == WM_MAIL_PROGRESS) percents.push_back(static_cast<int>(w));
  };
  std::string text;
  ScriptedServer server;
  Greet(server);
  server.Expect("MAIL FROM:<joe@example.com>")
      .SendLine("250 Ok")
      .Expect("RCPT TO:<ann@example.org>")
      .SendLine("250 Ok");
  // Reads the text up to the lone dot and keeps each line with its CR LF; if the connection ends
  // first the step fails.
  server.Expect("DATA").SendLine("354 go ahead").Do([&](ScriptedServer::Session& s) {
    std::string line;
    while (s.ReadLine(line)) {
      if (line == ".") return true;
      text += line + "\r\n";
    }
    return false;
  });
  server.SendLine("250 queued");
  Bye(server);
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_DONE), 1);
  EXPECT_TRUE(FinishServer(server)) << server.Report();
  ASSERT_GT(text.size(), 8200u);
  // The text as received includes the headers, so index 8190 is the CR LF ending the filler line,
  // followed by the dot, which must arrive doubled.
  EXPECT_EQ(text.substr(8190, 12), "\r\n..\r\nRSET\r\n") << Printable(text.substr(8180, 30));
  // Had the dot ended the text, RSET would have been answered as a command and the last line would
  // not be QUIT.
  EXPECT_EQ(server.Lines().back(), "QUIT") << "RSET was text, not a command";
  // Progress: only after more than 1000 new bytes, rising, ending at 100.
  ASSERT_GE(percents.size(), 4u);
  // Every value except the last must be no lower than the one before it.
  for (size_t i = 1; i < percents.size() - 1; ++i) EXPECT_LE(percents[i - 1], percents[i]);
  EXPECT_LT(percents.size(), 40u);
}

// The second RCPT is refused with 550; Bye then expects QUIT, so no DATA is sent.
TEST_F(SmtpTest, RefusedRecipientEndsTheJobAndKeepsTheMessageWhole) {
  CMailMsg* msg = AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org", "nobody@example.org"},
                             {"carol@example.org"}, "Hi");
  ScriptedServer server;
  Greet(server);
  server.Expect("MAIL FROM:<joe@example.com>").SendLine("250 Ok");
  server.Expect("RCPT TO:<ann@example.org>").SendLine("250 Ok");
  server.Expect("RCPT TO:<nobody@example.org>")
      .SendLine("550 5.1.1 <nobody@example.org>: Recipient address rejected");
  Bye(server);
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
  EXPECT_EQ(view.Count(WM_MAILMSG_UPDATE), 0);
  // The box shows the reply text without its three-digit code.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"5.1.1 <nobody@example.org>: Recipient address rejected"}));
  EXPECT_EQ(outbox.FindMessage("m1"), msg);
  // Both lists are unchanged: the refusal leaves the message whole in the queue.
  EXPECT_EQ(List(msg->toList), (std::vector<std::string>{"ann@example.org", "nobody@example.org"}));
  EXPECT_EQ(List(msg->ccList), (std::vector<std::string>{"carol@example.org"}));
  EXPECT_EQ(frame.Texts().back(), "Sending mail in outbox... Failed");
  EXPECT_TRUE(FinishServer(server)) << server.Report();
}

// The first message is accepted; the second's text is refused only after its final dot.
TEST_F(SmtpTest, TextRefusedAfterTheDotKeepsTheMessageAndReportsFailure) {
  CMailMsg* first = AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, "one");
  CMailMsg* second = AddMessage("m2", "02/04/98 10:00:00", {"bob@example.org"}, {}, "two");
  ScriptedServer server;
  Greet(server);
  AcceptMessage(server, {"ann@example.org"});
  server.Expect("MAIL FROM:<joe@example.com>")
      .SendLine("250 Ok")
      .Expect("RCPT TO:<bob@example.org>")
      .SendLine("250 Ok");
  server.Expect("DATA")
      .SendLine("354 go ahead")
      .Do(ReadText())
      .SendLine("554 5.7.1 Message rejected as spam");
  Bye(server);
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
  // The one update is for the accepted first message.
  EXPECT_EQ(view.Count(WM_MAILMSG_UPDATE), 1);
  EXPECT_EQ(outbox.FindMessage("m1"), nullptr) << "accepted, so sent";
  EXPECT_EQ(outbox.FindMessage("m2"), second);
  EXPECT_EQ(List(second->toList), (std::vector<std::string>{"bob@example.org"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"5.7.1 Message rejected as spam"}));
  std::vector<std::unique_ptr<CMailMsg>> sent;
  client->TakeSentMessages(sent);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get(), first);
  EXPECT_TRUE(FinishServer(server)) << server.Report();
}

// A negative reply at each step before the text ends the job with QUIT; a refused greeting shows
// no box.
TEST_F(SmtpTest, NegativeRepliesBeforeTheTextEndTheJob) {
  struct Case {
    const char* what;
    std::function<void(ScriptedServer&)> script;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"greeting", [](ScriptedServer& s) { s.SendLine("554 no service here").Expect("QUIT"); }, {}},
      {"HELO",
       [](ScriptedServer& s) {
         s.SendLine("220 hi").Expect("HELO client.example.net").SendLine("501 bad name").Expect("QUIT");
       },
       {"bad name"}},
      {"MAIL FROM",
       [](ScriptedServer& s) {
         Greet(s);
         s.Expect("MAIL FROM:<joe@example.com>").SendLine("553 sender refused").Expect("QUIT");
       },
       {"sender refused"}},
      {"DATA",
       [](ScriptedServer& s) {
         Greet(s);
         s.Expect("MAIL FROM:<joe@example.com>")
             .SendLine("250 Ok")
             .Expect("RCPT TO:<ann@example.org>")
             .SendLine("250 Ok");
         s.Expect("DATA").SendLine("451 try later").Expect("QUIT");
       },
       {"try later"}},
  };
  // The fixture is reused across cases, so the view log and the box script are cleared first, and
  // m1 is added again only if a case removed it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.log.clear();
    script->Clear();
    if (!outbox.FindMessage("m1")) AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, "Hi");
    ScriptedServer server;
    c.script(server);
    ASSERT_TRUE(RunJob(server));
    EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
    EXPECT_NE(outbox.FindMessage("m1"), nullptr);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_TRUE(FinishServer(server)) << server.Report();
  }
}

// Bad sender or recipient entries are refused before MAIL FROM; a header line with CR LF is
// refused only while composing, after the envelope was accepted, hence envelopeStarted.
TEST_F(SmtpTest, UnusableAddressesAndHeadersAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::vector<const char*> to;
    const char* sender;
    const char* header;
    const char* box;
    bool envelopeStarted;
  };
  const Case cases[] = {
      {"CR LF in a recipient",
       {"ann@example.org\r\nRCPT TO:<eve@example.net>"},
       "joe@example.com",
       nullptr,
       "is not a usable e-mail address",
       false},
      {"two addresses in one entry",
       {"a@example.org b@example.org"},
       "joe@example.com",
       nullptr,
       "is not a usable e-mail address",
       false},
      {"no recipients", {}, "joe@example.com", nullptr, "has no recipients", false},
      {"empty sender", {"ann@example.org"}, "", nullptr, "is not a usable e-mail address", false},
      {"CR LF in the sender",
       {"ann@example.org"},
       "joe@example.com>\r\nRCPT TO:<eve@example.net",
       nullptr,
       "is not a usable e-mail address",
       false},
      {"CR LF in a header line",
       {"ann@example.org"},
       "joe@example.com",
       "Subject: x\r\nBcc: eve@example.net",
       "Cannot create MIME message. Send mail cancelled.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.log.clear();
    script->Clear();
    // Each case starts from an outbox holding only its own message.
    outbox.DeleteAll();
    // The sender for MAIL FROM comes from g_MailboxEmail, set here per case.
    g_MailboxEmail = c.sender;
    CMailMsg* msg = AddMessage("m1", "02/03/98 10:00:00", c.to, {}, "Hi");
    if (c.header) msg->headerLines.AddTail(c.header);
    ScriptedServer server;
    Greet(server);
    if (c.envelopeStarted) {
      server.Expect("MAIL FROM:<joe@example.com>")
          .SendLine("250 Ok")
          .Expect("RCPT TO:<ann@example.org>")
          .SendLine("250 Ok");
    }
    // Every case ends with QUIT, whether or not the envelope began.
    server.Expect("QUIT");
    ASSERT_TRUE(RunJob(server));
    EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
    EXPECT_EQ(outbox.FindMessage("m1"), msg);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(c.box), std::string::npos) << Boxes()[0];
    EXPECT_TRUE(FinishServer(server)) << server.Report();
    // Neither DATA nor the injected eve@ address may reach the server.
    EXPECT_EQ(server.Received().find("DATA"), std::string::npos);
    EXPECT_EQ(server.Received().find("eve@"), std::string::npos);
  }
}

TEST_F(SmtpTest, ConnectionFailureIsReported) {
  int port = 0;
  {
    // The server is destroyed at the end of this block, so its port is taken while it exists and
    // then refuses connections.
    ScriptedServer gone;  // nothing listens on its port once it is gone
    port = gone.Port();
  }
  testsupport::PortMapGuard guard(std::map<int, int>{{25, port}});
  client = std::make_unique<CSmtpClient>(new CPopRequest{&outbox, &view, nullptr});
  // Connect may fail at once or report the failure later through the message loop; either way
  // exactly one WM_SMTP_SEND_FAILED must come.
  if (client->Connect()) {
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Ended(); }));
  }
  EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
  EXPECT_EQ(frame.Texts().front(), "Connecting to server - trying...");
}

// The server closes right after MAIL FROM without replying.
TEST_F(SmtpTest, ServerClosingMidJobIsConnectionLostAndFailure) {
  AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, "Hi");
  ScriptedServer server;
  Greet(server);
  server.Expect("MAIL FROM:<joe@example.com>").Close();
  ASSERT_TRUE(RunJob(server));
  // A dropped connection is reported as lost and also as a failed send.
  EXPECT_EQ(view.Count(WM_MAIL_CONNLOST), 1);
  EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
  EXPECT_NE(outbox.FindMessage("m1"), nullptr);
  EXPECT_TRUE(FinishServer(server)) << server.Report();
}

TEST_F(SmtpTest, StopDuringTheTextDropsTheConnectionWithoutTheFinalDot) {
  std::string body;
  // 5000 lines of 46 bytes make 230000 bytes of text, long enough for a progress report before the
  // end.
  for (int i = 0; i < 5000; ++i) body += "line of text to make the message long enough\r\n";
  AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, body);
  frame.onMessage = [&](UINT m, WPARAM w, LPARAM) {
    // Stops the client at the first non-zero progress report, mid-text.
    if (m == WM_MAIL_PROGRESS && w > 0) client->Stop();
  };
  ScriptedServer server;
  Greet(server);
  server.Expect("MAIL FROM:<joe@example.com>")
      .SendLine("250 Ok")
      .Expect("RCPT TO:<ann@example.org>")
      .SendLine("250 Ok");
  // After DATA the script waits only for the close; no text reply is expected.
  server.Expect("DATA").SendLine("354 go ahead").ExpectClose();
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
  // A stop by the user is not reported as a lost connection.
  EXPECT_EQ(view.Count(WM_MAIL_CONNLOST), 0);
  EXPECT_NE(outbox.FindMessage("m1"), nullptr);
  EXPECT_TRUE(FinishServer(server)) << server.Report();
  // The final dot never goes out, and the server gets less than the body.
  EXPECT_EQ(server.Received().find("\r\n.\r\n"), std::string::npos);
  EXPECT_LT(server.Received().size(), body.size());
}

// A reply that never ends within the cap ends the job: the text must not go
// out on the strength of it, and a message must not leave the queue as sent
// when its final dot was never answered.
TEST_F(SmtpTest, OverlongReplyEndsTheJobAndKeepsTheMessage) {
  // Continuation lines of 19 bytes are added until they pass kMaxSmtpReply, so no reply ends
  // within the cap.
  std::string flood;
  while (flood.size() <= static_cast<size_t>(kMaxSmtpReply)) flood += "250-still talking\r\n";
  struct Case {
    const char* what;
    bool textSent;
    std::function<void(ScriptedServer&)> script;
  };
  const Case cases[] = {
      {"reply to DATA", false,
       [&](ScriptedServer& s) { s.Expect("DATA").Send(flood).Send("354 go ahead\r\n").ExpectClose(); }},
      {"reply to the final dot", true,
       [&](ScriptedServer& s) {
         // Here the text goes out before the overlong reply to its final dot, which is why
         // textSent is true.
         s.Expect("DATA")
             .SendLine("354 go ahead")
             .Do(ReadText())
             .Send(flood)
             .Send("250 ok\r\n")
             .ExpectClose();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.log.clear();
    script->Clear();
    outbox.DeleteAll();
    AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, "Only text\r\n");
    ScriptedServer server;
    Greet(server);
    server.Expect("MAIL FROM:<joe@example.com>")
        .SendLine("250 Ok")
        .Expect("RCPT TO:<ann@example.org>")
        .SendLine("250 Ok");
    c.script(server);
    ASSERT_TRUE(RunJob(server));
    EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
    EXPECT_EQ(view.Count(WM_MAILMSG_UPDATE), 0);
    EXPECT_NE(outbox.FindMessage("m1"), nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "The mail server sent a reply that is too long. Send mail cancelled."});
    EXPECT_TRUE(FinishServer(server)) << server.Report();
    // The text reaches the server only in the case where DATA was answered properly.
    EXPECT_EQ(server.Received().find("Only text") != std::string::npos, c.textSent);
  }
}

// A server that accepts and then never answers holds the job only as long
// as the reply timeout (the clock is a fake: no test waits a minute).
TEST_F(SmtpTest, SilentServerTimesOutAndKeepsTheMessage) {
  // The reply timeout is read from the profile's Winsock section, here 45 seconds.
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "45", g_ProfileFile));
  // The fake clock starts at 5000 ms and only moves when the test adds to it.
  std::atomic<DWORD> now{5000};
  // The previous tick source is kept and put back once the job has ended.
  AfxTickCountSource old = AfxSetTickCountSource([&] { return now.load(); });
  AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, "Hi");
  ScriptedServer server;
  // Greets and takes HELO, then never answers and waits for the client to close.
  server.SendLine("220 hi").Expect("HELO client.example.net").ExpectClose();
  testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});
  server.Start();
  client = std::make_unique<CSmtpClient>(new CPopRequest{&outbox, &view, nullptr});
  ASSERT_TRUE(client->Connect());
  // Waits until HELO has arrived, so the client is now waiting for a reply.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return server.Lines().size() == 1; }));
  // Real time passes while the fake clock stands still, so no timeout may fire.
  testsupport::PumpFor(1200);
  EXPECT_FALSE(Ended()) << "no time has passed";
  // The clock now reads 44 seconds past the start, still within 45.
  now += 44000;
  testsupport::PumpFor(1200);
  EXPECT_FALSE(Ended()) << "44 of 45 seconds";
  // 46 seconds have passed, beyond the 45-second timeout.
  now += 2000;
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Ended(); }));
  AfxSetTickCountSource(old);
  EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
  EXPECT_NE(outbox.FindMessage("m1"), nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "The server did not answer within 45 seconds. The connection was closed."});
  EXPECT_TRUE(FinishServer(server)) << server.Report();
}

// Stopping as soon as the status reads "Connected." makes the client send QUIT right after the
// greeting, with no HELO.
TEST_F(SmtpTest, StopBeforeTheTextQuitsWithFailure) {
  AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, "Hi");
  frame.onMessage = [&](UINT m, WPARAM, LPARAM l) {
    // For WM_MAIL_STATUSTEXT the lParam is a C string.
    if (m == WM_MAIL_STATUSTEXT && std::string(reinterpret_cast<const char*>(l)).starts_with("Connected.")) {
      client->Stop();
    }
  };
  ScriptedServer server;
  server.SendLine("220 hi").Expect("QUIT");
  ASSERT_TRUE(RunJob(server));
  EXPECT_EQ(view.Count(WM_SMTP_SEND_FAILED), 1);
  EXPECT_TRUE(FinishServer(server)) << server.Report();
}

}  // namespace
