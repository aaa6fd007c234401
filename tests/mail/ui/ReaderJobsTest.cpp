// The reader's mail jobs as the user starts them from the frame, against
// scripted POP3 and SMTP servers on the loopback interface.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "mail/store/Attachm.h"
#include "mail/store/Codec.h"
#include "mail/store/Criteria.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/ReplyDlg.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "net/Dialer.h"
#include "net/MailMessages.h"
#include "net/NetHooks.h"
#include "net/PopStore.h"
#include "net/SmtpClient.h"
#include "platform/core/Home.h"
#include "platform/ui/Button.h"
#include "shell/Globals.h"
#include "tests/mail/ui/ReaderTest.h"
#include "tests/net/pop3/DovecotServer.h"
#include "tests/support/CharsetNames.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SendCommand.h"
#include "tests/support/SmtpSink.h"

using testsupport::ScriptedServer;

namespace {

class ReaderJobsTest : public readertest::ReaderOnlineTest {
 protected:
  // Logs in and lists the messages; one message per id, retrieved, then
  // deleted when the messages leave the server.
  static void ServeMessages(ScriptedServer& server, const std::vector<std::string>& ids, bool deleteAfter) {
    std::vector<std::string> texts;
    for (const std::string& id : ids)
      texts.push_back("From: Jane <jane@example.org>\r\nSubject: " + id + "\r\nMessage-ID: <" + id +
                      ">\r\n\r\nHello from " + id + "\r\n");
    ServeTexts(server, ids, texts, deleteAfter);
  }

  // The same with the messages' texts given, one per id.
  static void ServeTexts(ScriptedServer& server, const std::vector<std::string>& ids,
                         const std::vector<std::string>& texts, bool deleteAfter) {
    server.SendLine("+OK POP3 ready")
        .Expect("USER joe")
        .SendLine("+OK")
        .Expect("PASS secret")
        .SendLine("+OK");
    std::string list = "+OK\r\n", uidl = "+OK\r\n";
    for (size_t i = 0; i < ids.size(); ++i) {
      list += std::to_string(i + 1) + " " + std::to_string(texts[i].size()) + "\r\n";
      uidl += std::to_string(i + 1) + " uid-" + ids[i] + "\r\n";
    }
    server.Expect("LIST").Send(list + ".\r\n");
    server.Expect("UIDL").Send(uidl + ".\r\n");
    for (size_t i = 0; i < ids.size(); ++i) {
      std::string headers = texts[i].substr(0, texts[i].find("\r\n\r\n") + 2);
      server.Expect("TOP " + std::to_string(i + 1) + " 0").Send("+OK\r\n" + headers + "\r\n.\r\n");
    }
    for (size_t i = 0; i < ids.size(); ++i)
      server.Expect("RETR " + std::to_string(i + 1)).Send("+OK\r\n" + texts[i] + ".\r\n");
    if (deleteAfter)
      for (size_t i = 0; i < ids.size(); ++i) server.Expect("DELE " + std::to_string(i + 1)).SendLine("+OK");
    server.Expect("QUIT").SendLine("+OK bye").Close();
  }

  // Get New Mail of the given messages from one server into an Inbox that
  // holds what writeInbox writes there (nothing when none), the Inbox shown.
  void FetchIntoInbox(const std::vector<std::string>& ids, const std::vector<std::string>& texts,
                      const std::function<void()>& writeInbox = {}) {
    ScriptedServer server;
    ServeTexts(server, ids, texts, false);
    server.Start();
    WriteTree({{"DB", server.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
    if (writeInbox) writeInbox();
    ASSERT_NE(nullptr, OpenReader());
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(server.Finish()) << server.Report();
    SelectFolder("Inbox");
  }

  // A dial-up object exists, as after the login: Delete from Server is
  // offered.
  void GoOnLine() {
    m_dialer = std::make_unique<CDialer>(nullptr);
    testsupport::TestApp().m_pDialer = m_dialer.get();
  }

  void TearDown() override {
    testsupport::TestApp().m_pDialer = nullptr;
    readertest::ReaderOnlineTest::TearDown();
    m_dialer.reset();
  }

  std::unique_ptr<CDialer> m_dialer;

  bool WaitIdle(int nTimeoutMs = 30000) {
    bool idle =
        testsupport::PumpUntil([&] { return !m_pFrame->IsBusy() && !Pane().HasClient(); }, nTimeoutMs);
    if (!idle)
      ADD_FAILURE() << "busy " << m_pFrame->IsBusy() << " pop " << (Pane().GetRunningPopClient() != nullptr)
                    << " smtp " << (Pane().GetSmtpClient() != nullptr) << " status " << StatusText(0);
    return idle;
  }
};

TEST_F(ReaderJobsTest, NewMailFromTwoServerFoldersReachesInbox) {
  for (const char* after : {"1", "0"}) {
    SCOPED_TRACE(std::string("AfterDownload ") + after);
    SetIni("TestBox", "AfterDownload", after);
    bool deleteAfter = std::string(after) == "0";
    ScriptedServer first, second;
    ServeMessages(first, {"one@example.org", "two@example.org"}, deleteAfter);
    ServeMessages(second, {"three@example.org"}, deleteAfter);
    first.Start();
    second.Start();
    WriteTree({{"DB", first.Port()}, {"Club", second.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
    ASSERT_NE(nullptr, OpenReader());
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
    EXPECT_EQ(1, m_pFrame->IsBusy());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(first.Finish()) << first.Report();
    EXPECT_TRUE(second.Finish()) << second.Report();
    EXPECT_EQ("Getting new mail... Done", StatusText(0));
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    CFolder* inbox = Doc()->GetInbox();
    for (const char* id : {"one@example.org", "two@example.org", "three@example.org"})
      EXPECT_TRUE(inbox->FindMessage(id) != nullptr) << id;
    // The server folders keep records only while messages stay there.
    int kept = Doc()->FindFolder("DB")->GetMessageCount() + Doc()->FindFolder("Club")->GetMessageCount();
    EXPECT_EQ(deleteAfter ? 0 : 3, kept);
    m_pFrame->SendMessage(WM_CLOSE);
    testsupport::PumpUntil([&] { return m_pTemplate->GetFirstDocPosition() == nullptr; });
    m_pFrame = nullptr;
    for (const char* id : {"one@example.org", "two@example.org", "three@example.org"}) {
      std::vector<std::string> ids = IdsOf("Inbox");
      EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id)) << id << " on disk";
    }
    std::remove(FolderFile("Inbox").c_str());
  }
}

// Mail in ISO-8859-1 or Windows-1252, declared or not, and in UTF-8 is shown
// with the characters its sender wrote, read one way for the whole body
// (bytes of a Latin-1 text that happen to form UTF-8 stay Latin-1), and the
// Reply quotes and sends those characters, saying in which charset.
TEST_F(ReaderJobsTest, AMessageIsShownAndRepliedToWithItsSendersCharacters) {
  if (!testsupport::HaveAiosmtpd())
    GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  struct Case {
    const char* id;
    const char* contentType;  // null: no MIME headers
    const char* body;
    const char* shown;  // in UTF-8
    const char* alsoShown = nullptr;
    const char* found = nullptr;  // Find selects it where it is
  };
  const char kFrench[] = "D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite.";
  const char kFrenchShown[] =
      "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite.";
  const Case cases[] = {
      {"latin1@x", "text/plain; charset=iso-8859-1", kFrench, kFrenchShown},
      {"plain@x", nullptr, kFrench, kFrenchShown},
      {"cafe@x", "text/plain; charset=iso-8859-1", "CAF\xc9\x92s menu", "CAF\xc3\x89\xe2\x80\x99s menu"},
      // A line of a body is read as the whole body is.
      {"cafe-plain@x", nullptr, "CAF\xc9\x92s menu\r\nd\xe9j\xe0 vu", "CAF\xc3\x89\xe2\x80\x99s menu"},
      {"quotes@x", "text/plain; charset=windows-1252", "\x93Oui\x94 \x97 non\x85",
       "\xe2\x80\x9cOui\xe2\x80\x9d \xe2\x80\x94 non\xe2\x80\xa6"},
      {"cjk@x", nullptr, "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
       "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
      {"koi8@x", "text/plain; charset=KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4 \xcd\xc9\xd2, NEEDLE here",
       "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80, NEEDLE here", nullptr,
       "NEEDLE"},
      {"sjis@x", "text/plain; charset=Shift_JIS", "\x93\xfa\x96\x7b\xb1 NEEDLE",
       "\xe6\x97\xa5\xe6\x9c\xac\xef\xbd\xb1 NEEDLE", nullptr, "NEEDLE"},
      // The kanji after a byte ISO-2022-JP cannot read stay kanji.
      {"jis@x", "text/plain; charset=ISO-2022-JP", "\x1b$BF|\xffK\\8l\x1b(B ok",
       "\xe6\x97\xa5\xc3\xbf\xe6\x9c\xac\xe8\xaa\x9e ok"},
      {"stray@x", "text/plain; charset=utf-8", "caf\xc3\xa9 \xe9t\xc3\xa9 \xe6\x97\xa5",
       "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 \xe6\x97\xa5"},
      // Each text part of a multipart body in its own charset.
      {"mixed@x", "multipart/mixed; boundary=\"b1\"",
       "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nGr\xc3\xbc\xc3\x9f"
       "e aus K\xc3\xb6ln\r\n--b1\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\nD\xe9j\xe0 "
       "vu\r\n--b1--",
       "Gr\xc3\xbc\xc3\x9f"
       "e aus K\xc3\xb6ln",
       "D\xc3\xa9j\xc3\xa0 vu"},
      {"alternative@x", "multipart/alternative; boundary=b2",
       "--b2\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
       "CAF\xc9\x92s menu\r\n--b2\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
       "<p>K\xc3\xb6ln</p>\r\n--b2--",
       "CAF\xc3\x89\xe2\x80\x99s menu", "<p>K\xc3\xb6ln</p>"},
      // A message forwarded inside one: read in the charset its own header
      // declares.
      {"forwarded@x", "multipart/mixed; boundary=b3",
       "--b3\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nK\xc3\xb6ln\r\n--b3\r\n"
       "Content-Type: message/rfc822\r\n\r\nSubject: inner\r\nContent-Type: text/plain;\r\n"
       " charset=koi8-r\r\n\r\n\xf0\xd2\xc9\xd7\xc5\xd4 \xcd\xc9\xd2\r\n--b3--",
       "K\xc3\xb6ln", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80"},
  };
  testsupport::TempDir spoolDir;
  testsupport::SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);
  g_MailboxEmail = "joe@example.com";
  std::vector<std::string> ids, texts;
  for (const Case& c : cases) {
    ids.push_back(c.id);
    std::string text = std::string("From: Jane <jane@example.org>\r\nSubject: ") + c.id +
                       "\r\nMessage-ID: <" + c.id + ">\r\nDate: Mon, 02 Feb 1998 10:20:30 GMT\r\n";
    if (c.contentType)
      text += std::string("MIME-Version: 1.0\r\nContent-Type: ") + c.contentType +
              "\r\nContent-Transfer-Encoding: 8bit\r\n";
    texts.push_back(text + "\r\n" + c.body + "\r\n");
  }
  ASSERT_NO_FATAL_FAILURE(FetchIntoInbox(ids, texts));
  testsupport::PortMapGuard map(std::map<int, int>{{25, sink.Port()}});
  int nSent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int nRow = List().FindRow(List().GetFolder()->FindMessage(c.id));
    ASSERT_GE(nRow, 0);
    List().ClearSelection();
    List().SelectRow(nRow, TRUE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return List().GetCurrentMessage() != nullptr; }));
    CString pane;
    m_pFrame->GetMsgView()->GetWindowText(pane);
    EXPECT_NE(pane.str().find(c.shown), std::string::npos) << testsupport::Printable(pane.str());
    if (c.alsoShown) {
      EXPECT_NE(pane.str().find(c.alsoShown), std::string::npos) << testsupport::Printable(pane.str());
    }
    if (c.found) {
      CMsgSearch search;
      search.bodyText = c.found;
      List().FindFirst(search);
      EXPECT_EQ(m_pFrame->GetMsgView()->GetRichEditCtrl().GetSelText().str(), c.found);
    }
    // What is copied is what is seen, a no-break space included.
    m_pFrame->GetMsgView()->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetFocus() == m_pFrame->GetMsgView()->m_hWnd; }));
    ASSERT_TRUE(testsupport::PressKeys("Ctrl+A"));
    ASSERT_TRUE(testsupport::PressKeys("Ctrl+C"));
    const std::string copied = testsupport::ClipboardText();
    EXPECT_NE(copied.find(c.shown), std::string::npos) << testsupport::Printable(copied);
    testsupport::WhenDialogUp<CReplyDlg>([](CReplyDlg& d) { d.GetDlgItem(IDOK)->SendMessage(BM_CLICK); });
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_REPLY);
    CSendMailView* pView = nullptr;
    ASSERT_TRUE(testsupport::PumpUntil([&] {
      std::vector<CDocument*> docs = testsupport::DocumentsOf(readertest::TestApp().m_pSendMailTemplate);
      pView = docs.empty() ? nullptr : testsupport::ViewOf<CSendMailView>(docs.front());
      return pView != nullptr;
    }));
    pView->SendMessage(WM_COMMAND, ID_SEND_NOW, 0);
    ++nSent;
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return testsupport::DocumentsOf(readertest::TestApp().m_pSendMailTemplate).empty(); }, 20000))
        << ::testing::PrintToString(Shown());
    // What the server got: the quote in UTF-8, labelled so, quoted-printable.
    const std::string data = sink.Data(nSent);
    EXPECT_NE(data.find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos) << data;
    std::string decoded;
    const std::string body = data.substr(data.find("\r\n\r\n") + 4);
    for (size_t pos = 0; pos < body.size();) {
      size_t end = body.find("\r\n", pos);
      if (end == std::string::npos) end = body.size();
      if (DecodeQuotedPrintableLine(std::string_view(body).substr(pos, end - pos), decoded))
        decoded += "\r\n";
      pos = end + 2;
    }
    EXPECT_NE(decoded.find(std::string(">") + c.shown + "\r\n"), std::string::npos)
        << testsupport::Printable(decoded);
    if (c.alsoShown) {
      EXPECT_NE(decoded.find(std::string(">") + c.alsoShown + "\r\n"), std::string::npos)
          << testsupport::Printable(decoded);
    }
  }
}

// A body, or a part of a multipart one, declared in a charset by any of its
// names is shown in that charset; the Inbox file keeps a single-part body's
// bytes and a multipart body's characters, and no byte is lost to U+FFFD.
TEST_F(ReaderJobsTest, EveryNameOfACharsetReadsAsThatCharsetInThePaneAndTheInboxFile) {
  std::vector<testsupport::CharsetNameCase> cases(std::begin(testsupport::kCharsetNames),
                                                  std::end(testsupport::kCharsetNames));
  // Only the escapes ISO-2022-JP defines are no text: a stray ESC stays.
  cases.push_back({"iso-2022-jp",
                   "line ab\x1b"
                   "cd \x1b$B\x1b$BF|K\\\x1b(B ok",
                   "line ab\x1b"
                   "cd \xe6\x97\xa5\xe6\x9c\xac ok"});
  std::vector<std::string> ids, texts;
  for (const auto& c : cases) {
    const std::string head = std::string("From: Jane <jane@example.org>\r\nSubject: ") + c.name +
                             "\r\nMIME-Version: 1.0\r\nContent-Transfer-Encoding: 8bit\r\n";
    const std::string row = std::to_string(ids.size() / 2) + "-" + c.name + "@x";
    ids.push_back("one-" + row);
    texts.push_back(head + "Message-ID: <" + ids.back() + ">\r\nContent-Type: text/plain; charset=" + c.name +
                    "\r\n\r\n" + c.bytes + "\r\n");
    ids.push_back("parts-" + row);
    texts.push_back(head + "Message-ID: <" + ids.back() +
                    ">\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                    "Content-Type: text/plain; charset=utf-8\r\n\r\nK\xc3\xb6ln\r\n--b\r\n"
                    "Content-Type: text/plain; charset=\"" +
                    c.name + "\"\r\n\r\n" + c.bytes + "\r\n--b--\r\n");
  }
  ASSERT_NO_FATAL_FAILURE(FetchIntoInbox(ids, texts));
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    const int nRow = List().FindRow(List().GetFolder()->FindMessage(ids[i].c_str()));
    ASSERT_GE(nRow, 0);
    List().ClearSelection();
    List().SelectRow(nRow, TRUE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return List().GetCurrentMessage() != nullptr; }));
    CString pane;
    m_pFrame->GetMsgView()->GetWindowText(pane);
    const auto& c = cases[i / 2];
    EXPECT_NE(pane.str().find(std::string("\r\n") + c.shown), std::string::npos)
        << testsupport::Printable(pane.str());
  }
  m_pFrame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pTemplate->GetFirstDocPosition() == nullptr; }));
  m_pFrame = nullptr;
  // The records as a fresh folder object reads them from the file.
  CFolder inbox("reader", FolderFile("Inbox").c_str());
  std::map<std::string, CMailMsg*> stored;
  int pos = inbox.GetFirstMsgPos();
  while (CMailMsg* msg = inbox.GetNextMsg(pos)) stored[msg->id.str()] = msg;
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    const auto& c = cases[i / 2];
    CMailMsg* msg = stored[ids[i]];
    ASSERT_NE(msg, nullptr);
    msg->LoadBody();
    std::string body;
    int64_t nTotal = 0;
    ASSERT_TRUE(msg->ReadBodyHead(4096, body, nTotal));
    const std::string kept = i % 2 == 0 ? std::string(c.bytes) : std::string("K\xc3\xb6ln\r\n") + c.shown;
    EXPECT_NE(body.find(kept), std::string::npos) << testsupport::Printable(body);
    EXPECT_EQ(body.find("\xef\xbf\xbd"), std::string::npos) << testsupport::Printable(body);
  }
}

// What the pane shows of a body is what Reply quotes and Forward sends, as
// the SMTP server gets them: a multipart body the store kept as its parts'
// bytes joined (as it did before it read each part in its charset), and a
// body of one part in UTF-16 or UTF-32, whose bytes hold NULs.
TEST_F(ReaderJobsTest, WhatThePaneShowsIsWhatReplyAndForwardSend) {
  if (!testsupport::HaveAiosmtpd())
    GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  const char kShown[] =
      "Gr\xc3\xbc\xc3\x9f"
      "e aus K\xc3\xb6ln, \xe6\x97\xa5\xe6\x9c\xac\r\nZweite Zeile";
  const struct {
    const char* id;
    const char* contentType;  // null: kept by the store before
    std::string body;
    const char* shown;
    const char* encoding = "base64";
  } cases[] = {
      {"before@x", nullptr, "",
       "Gr\xc3\xbc\xc3\x9f"
       "e aus K\xc3\xb6ln\r\nD\xc3\xa9j\xc3\xa0 vu"},
      // "\xff\xfe" and the text in UTF-16LE, then without the mark in
      // UTF-16BE and in UTF-32LE with its mark.
      {"utf16@x", "text/plain; charset=utf-16",
       "//5HAHIA/ADfAGUAIABhAHUAcwAgAEsA9gBsAG4ALAAgAOVlLGcNAAoAWgB3AGUAaQB0AGUAIABaAGUAaQBsAGUA", kShown},
      {"utf16be@x", "text/plain; charset=UTF-16BE",
       "AEcAcgD8AN8AZQAgAGEAdQBzACAASwD2AGwAbgAsACBl5WcsAA0ACgBaAHcAZQBpAHQAZQAgAFoAZQBpAGwAZQ==", kShown},
      // Without a mark, in the order where the zero bytes fall: big-endian
      // and little-endian UTF-16, little-endian UTF-32.
      {"utf16nomark@x", "text/plain; charset=utf-16",
       "AEcAcgD8AN8AZQAgAGEAdQBzACAASwD2AGwAbgAsACBl5WcsAA0ACgBaAHcAZQBpAHQAZQAgAFoAZQBpAGwAZQ==", kShown},
      {"utf16lenomark@x", "text/plain; charset=utf-16",
       "RwByAPwA3wBlACAAYQB1AHMAIABLAPYAbABuACwAIADlZSxnDQAKAFoAdwBlAGkAdABlACAAWgBlAGkAbABlAA==", kShown},
      {"utf32lenomark@x", "text/plain; charset=UTF-32",
       "RwAAAHIAAAD8AAAA3wAAAGUAAAAgAAAAYQAAAHUAAABzAAAAIAAAAEsAAAD2AAAAbAAAAG4AAAAsAAAAIAAAAOVlAAAsZwAA"
       "DQAAAAoAAABaAAAAdwAAAGUAAABpAAAAdAAAAGUAAAAgAAAAWgAAAGUAAABpAAAAbAAAAGUAAAA=",
       kShown},
      // Japanese little-endian, whose U+4E00 and U+8A00 end in a zero byte,
      // and a name of UTF-16 the toolkit reads big-endian.
      {"utf16jp@x", "text/plain; charset=utf-16", "fF9vMABOAIqCMACKjzBqMEswYzBfMAIwDQAKAABOanXudg==",
       "\xe5\xbd\xbc\xe3\x81\xaf\xe4\xb8\x80\xe8\xa8\x80\xe3\x82\x82\xe8\xa8\x80\xe3\x82\x8f\xe3\x81\xaa\xe3"
       "\x81\x8b"
       "\xe3\x81\xa3\xe3\x81\x9f\xe3\x80\x82\r\n\xe4\xb8\x80\xe7\x95\xaa\xe7\x9b\xae"},
      {"ucs2@x", "text/plain; charset=ucs-2",
       "RwByAPwA3wBlACAAYQB1AHMAIABLAPYAbABuACwAIADlZSxnDQAKAFoAdwBlAGkAdABlACAAWgBlAGkAbABlAA==", kShown},
      // ISO-2022-JP: a stray ESC and the letters after it are text; the
      // escape that ends the text after a byte it cannot read is not.
      {"escape@x", "text/plain; charset=iso-2022-jp",
       "line ab\x1b"
       "cd \x1b$B\x1b$BF|K\\\x1b(B ok",
       "line ab\x1b"
       "cd \xe6\x97\xa5\xe6\x9c\xac ok",
       "8bit"},
      {"escapeend@x", "text/plain; charset=iso-2022-jp",
       "GyRCRnz/S1wbKEI=", "\xe6\x97\xa5\xc3\xbf\xe6\x9c\xac"},
      // Sent as it is: a high surrogate without its pair before "\u4e2d\u6587",
      // and the line break the message ends with.
      {"utf16binary@x", "text/plain; charset=utf-16le",
       std::string("a\0\0\xd8\x2d\x4e\x87\x65"
                   "b\0",
                   10),
       "a\xc3\x98\xe4\xb8\xad\xe6\x96\x87"
       "b",
       "binary"},
      {"utf32@x", "text/plain; charset=utf-32",
       "//4AAEcAAAByAAAA/"
       "AAAAN8AAABlAAAAIAAAAGEAAAB1AAAAcwAAACAAAABLAAAA9gAAAGwAAABuAAAALAAAACAAAADlZQAALGcAAA0AAAAKAAAAWgAAAH"
       "cAAABlAAAAaQAAAHQAAABlAAAAIAAAAFoAAABlAAAAaQAAAGwAAABlAAAA",
       kShown},
  };
  testsupport::TempDir spoolDir;
  testsupport::SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);
  g_MailboxEmail = "joe@example.com";
  // The record as the store wrote it before: the parts' bytes, UTF-8 and
  // Latin-1, joined.
  CMailMsg* before = maildoctest::MakeMsg("before@x", "Before");
  before->headerLines.AddTail("From: Jane <jane@example.org>");
  before->headerLines.AddTail("Content-Type: multipart/mixed; boundary=b2");
  before->fromAddress = "jane@example.org";
  before->mime = 1;
  before->multipart = 1;
  const char kJoined[] =
      "Gr\xc3\xbc\xc3\x9f"
      "e aus K\xc3\xb6ln\r\nD\xe9j\xe0 vu";
  before->SetBody(kJoined, static_cast<int>(sizeof kJoined - 1));
  std::vector<std::string> ids, texts;
  for (const auto& c : cases) {
    if (!c.contentType) continue;
    ids.push_back(c.id);
    texts.push_back(std::string("From: Jane <jane@example.org>\r\nSubject: ") + c.id + "\r\nMessage-ID: <" +
                    c.id + ">\r\nMIME-Version: 1.0\r\nContent-Type: " + c.contentType +
                    "\r\nContent-Transfer-Encoding: " + c.encoding + "\r\n\r\n" + c.body + "\r\n");
  }
  ASSERT_NO_FATAL_FAILURE(FetchIntoInbox(ids, texts, [&] { WriteFolder(FolderFile("Inbox"), {before}); }));
  testsupport::PortMapGuard map(std::map<int, int>{{25, sink.Port()}});
  int nSent = 0;
  // The compose window the command opened, sent: the text the server got.
  auto send = [&](UINT nCommand) -> std::string {
    if (nCommand == ID_MAIL_REPLY)
      testsupport::WhenDialogUp<CReplyDlg>([](CReplyDlg& d) { d.GetDlgItem(IDOK)->SendMessage(BM_CLICK); });
    m_pFrame->SendMessage(WM_COMMAND, nCommand);
    CSendMailView* pView = nullptr;
    if (!testsupport::PumpUntil([&] {
          std::vector<CDocument*> docs = testsupport::DocumentsOf(readertest::TestApp().m_pSendMailTemplate);
          pView = docs.empty() ? nullptr : testsupport::ViewOf<CSendMailView>(docs.front());
          return pView != nullptr;
        }))
      return "<no compose window>";
    if (nCommand == ID_MAIL_FORWARD) pView->GetFrame()->SetToText("ann@example.org");
    pView->SendMessage(WM_COMMAND, ID_SEND_NOW, 0);
    ++nSent;
    if (!testsupport::PumpUntil(
            [&] { return testsupport::DocumentsOf(readertest::TestApp().m_pSendMailTemplate).empty(); },
            20000))
      return "<not sent>";
    const std::string data = sink.Data(nSent);
    const std::string body = data.substr(data.find("\r\n\r\n") + 4);
    std::string decoded;
    for (size_t pos = 0; pos < body.size();) {
      size_t end = body.find("\r\n", pos);
      if (end == std::string::npos) end = body.size();
      if (DecodeQuotedPrintableLine(std::string_view(body).substr(pos, end - pos), decoded))
        decoded += "\r\n";
      pos = end + 2;
    }
    return decoded;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const int nRow = List().FindRow(List().GetFolder()->FindMessage(c.id));
    ASSERT_GE(nRow, 0);
    List().ClearSelection();
    List().SelectRow(nRow, TRUE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return List().GetCurrentMessage() != nullptr; }));
    CString pane;
    m_pFrame->GetMsgView()->GetWindowText(pane);
    EXPECT_NE(pane.str().find(std::string("\r\n\r\n") + c.shown), std::string::npos)
        << testsupport::Printable(pane.str());
    std::string quoted = c.shown;
    for (size_t at = 0; (at = quoted.find("\r\n", at)) != std::string::npos; at += 3)
      quoted.insert(at + 2, ">");
    const std::string replied = send(ID_MAIL_REPLY);
    EXPECT_NE(replied.find(">\r\n>" + quoted + "\r\n>\r\n"), std::string::npos)
        << testsupport::Printable(replied);
    const std::string forwarded = send(ID_MAIL_FORWARD);
    EXPECT_NE(forwarded.find(std::string("\r\n\r\n") + c.shown), std::string::npos)
        << testsupport::Printable(forwarded);
  }
}

TEST_F(ReaderJobsTest, WrongPasswordFailsAndTheNextFetchIsAccepted) {
  ScriptedServer server;
  server.SendLine("+OK POP3 ready").Expect("USER joe").SendLine("+OK").Expect("PASS secret");
  server.SendLine("-ERR authentication failed").Delay(200).Close();
  server.Start();
  WriteTree({{"DB", server.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
  ASSERT_NE(nullptr, OpenReader());
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ("Getting new mail... Failed", StatusText(0));
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ("Read mail failed.\nCheck your username and password.", Shown().back());
  EXPECT_EQ(0, m_pFrame->IsBusy());
  EXPECT_EQ(0, Pane().GetNewMessagesFlag());

  // The next Get New Messages starts a job (stopped here before it connects).
  ScriptedServer again;
  again.Start();
  WriteTree({{"DB", again.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
  EXPECT_NE(nullptr, Pane().GetRunningPopClient());
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_STOP);
}

TEST_F(ReaderJobsTest, StopWhileConnectingEndsTheJobAtOnce) {
  ScriptedServer server;
  server.Delay(2000).Close();
  server.Start();
  WriteTree({{"DB", server.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
  ASSERT_NE(nullptr, OpenReader());
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
  ASSERT_NE(nullptr, Pane().GetRunningPopClient());
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_STOP);
  EXPECT_EQ(nullptr, Pane().GetRunningPopClient());
  EXPECT_EQ(nullptr, GetPopClient(Doc()->GetPopServer()));
  EXPECT_EQ(0, m_pFrame->IsBusy());
  EXPECT_EQ("Getting mail... Stopped", StatusText(0));
  testsupport::PumpFor(100);  // no box comes
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

TEST_F(ReaderJobsTest, AStaleReportIsIgnored) {
  WriteStandardTree();
  ASSERT_NE(nullptr, OpenReader());
  // A request no running client holds: were it read, the pane would crash
  // or end a job it does not have.
  CPopRequest* gone = new CPopRequest;
  LPARAM stale = reinterpret_cast<LPARAM>(gone);
  delete gone;
  std::string before = StatusText(0);
  for (UINT message : {WM_POP_NEWMAIL_DONE, WM_POP_NEWMAIL_FAILED, WM_POP_DELETE_DONE, WM_POP_DELETE_FAILED,
                       WM_POP_SELECTED_DONE, WM_SMTP_SEND_DONE, WM_SMTP_SEND_FAILED})
    Pane().SendMessage(message, 0, stale);
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
  EXPECT_EQ(before, StatusText(0));
}

// Three messages to send; the server refuses the second.
TEST_F(ReaderJobsTest, SendAllFilesOnlyWhatTheServerAccepted) {
  SetIni("TestBox", "saveSentMsg", "1");
  g_MailboxEmail = "joe@example.com";
  WriteStandardTree();
  std::vector<CMailMsg*> queue;
  for (const char* id : {"first@x", "second@x", "third@x"}) {
    CMailMsg* msg = maildoctest::MakeMsg(id, id);
    msg->toList.AddTail("ann@example.org");
    msg->fromAddress = "joe@example.com";
    queue.push_back(msg);
  }
  WriteFolder(FolderFile("Outbox"), queue);

  auto serve = [](ScriptedServer& s, const std::vector<bool>& accept) {
    s.SendLine("220 mx.example.net ESMTP").ExpectPrefix("HELO").SendLine("250 mx.example.net");
    for (bool ok : accept) {
      s.ExpectPrefix("MAIL FROM:").SendLine("250 Ok").ExpectPrefix("RCPT TO:");
      if (!ok) {
        s.SendLine("550 no such user");
        break;
      }
      s.SendLine("250 Ok").Expect("DATA").SendLine("354 go ahead");
      s.Do([](ScriptedServer::Session& session) {
        std::string line;
        while (session.ReadLine(line))
          if (line == ".") return true;
        return false;
      });
      s.SendLine("250 queued");
    }
    s.Expect("QUIT").SendLine("221 Bye").ExpectClose();
  };
  ScriptedServer server;
  serve(server, {true, false});
  server.Start();
  {
    testsupport::PortMapGuard map(std::map<int, int>{{25, server.Port()}});
    ASSERT_NE(nullptr, OpenReader());
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SEND_OUTBOX);
    ASSERT_TRUE(WaitIdle());
  }
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ("Sending mail in outbox... Failed", StatusText(0));
  EXPECT_EQ(std::vector<std::string>({"first@x"}), IdsOf("SentMsg"));
  std::vector<std::string> left = IdsOf("Outbox");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(std::vector<std::string>({"second@x", "third@x"}), left);

  // The retry sends the two that are left, never the first again.
  ScriptedServer retry;
  serve(retry, {true, true});
  retry.Start();
  {
    testsupport::PortMapGuard map(std::map<int, int>{{25, retry.Port()}});
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SEND_OUTBOX);
    ASSERT_TRUE(WaitIdle());
  }
  EXPECT_TRUE(retry.Finish()) << retry.Report();
  EXPECT_EQ(std::string::npos, retry.Received().find("first@x"));
  EXPECT_EQ("Sending Outbox... Successful", StatusText(0));
  std::vector<std::string> sent = IdsOf("SentMsg");
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(std::vector<std::string>({"first@x", "second@x", "third@x"}), sent);
  EXPECT_TRUE(IdsOf("Outbox").empty());
}

// Send All Messages in Outbox of a message with a large attachment streams
// the attachment from its file as Send Now does: the program's peak memory
// grows by a small part of it, where it was read whole and copied (and the
// copy kept), and the server gets all of it.
TEST_F(ReaderJobsTest, SendAllStreamsALargeAttachmentFromItsFile) {
  if (!testsupport::HaveAiosmtpd())
    GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  testsupport::TempDir spoolDir;
  testsupport::SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);
  SetIni("TestBox", "saveSentMsg", "1");
  g_MailboxEmail = "joe@example.com";
  WriteStandardTree();
  // Text, so that it goes as it is and the sink (which takes 32 MB) gets it
  // whole.
  std::string text;
  text.reserve((24u << 20) + 64);
  for (int line = 0; text.size() < (24u << 20); ++line)
    text += "Line " + std::to_string(line) + " of a large attachment.\r\n";
  AfxCreateDirectory((mailDir + "attachm").c_str());
  ASSERT_TRUE(testsupport::WriteFileBytes(mailDir + "attachm/large.txt", text));
  CMailMsg* msg = maildoctest::MakeMsg("large@x", "Large");
  msg->toList.AddTail("ann@example.org");
  msg->fromAddress = "joe@example.com";
  auto* att = new CAttachm;
  att->name = "large.txt";
  att->size = static_cast<LONG>(text.size());
  att->file = (mailDir + "attachm/large.txt").c_str();
  msg->SetAttachment(att);
  msg->multipart = msg->mime = msg->hasAttachments = 1;
  WriteFolder(FolderFile("Outbox"), {msg});
  ASSERT_NE(nullptr, OpenReader());
  int64_t growth = 0;
  {
    testsupport::PortMapGuard map(std::map<int, int>{{25, sink.Port()}});
    testsupport::PeakMemory peak;
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SEND_OUTBOX);
    // 24 MB through the Python sink: slow on a loaded machine.
    ASSERT_TRUE(WaitIdle(180000));
    growth = peak.Growth();
  }
  EXPECT_EQ("Sending Outbox... Successful", StatusText(0));
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
  EXPECT_LT(growth, int64_t{8} << 20) << "bytes more at the peak of the send";
  EXPECT_NE(std::string::npos, sink.Data(1).find("\r\n\r\n" + text)) << "the whole attachment";
  EXPECT_EQ(std::vector<std::string>{"large@x"}, IdsOf("SentMsg"));
}

}  // namespace

namespace {

// The mailbox's own server is a real dovecot; a second server folder is
// scripted. Every message reaches Inbox whether or not it stays on the
// server, and with AfterDownload 0 the maildir is emptied.
TEST_F(ReaderJobsTest, NewMailFromDovecotAndAScriptedServer) {
  if (access(pop3test::kDovecot, X_OK) != 0)
    GTEST_SKIP() << "dovecot is not installed (scripts/deps installs it)";
  constexpr int kMessages = 3;
  for (const char* after : {"1", "0"}) {
    SCOPED_TRACE(std::string("AfterDownload ") + after);
    SetIni("TestBox", "AfterDownload", after);
    bool deleteAfter = std::string(after) == "0";
    testsupport::TempDir serverDir;
    pop3test::Dovecot dovecot(serverDir.Path(), kMessages);
    ASSERT_TRUE(dovecot.Up()) << dovecot.Log();
    ScriptedServer club;
    ServeMessages(club, {"club@example.org"}, deleteAfter);
    club.Start();
    WriteTree({{"DB", dovecot.Port()}, {"Club", club.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
    ASSERT_NE(nullptr, OpenReader());
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(club.Finish()) << club.Report();
    EXPECT_EQ("Getting new mail... Done", StatusText(0)) << dovecot.Log();
    EXPECT_EQ(kMessages + 1, Doc()->GetInbox()->GetMessageCount());
    EXPECT_EQ(deleteAfter ? 0 : kMessages, dovecot.OnServer());
    m_pFrame->SendMessage(WM_CLOSE);
    testsupport::PumpUntil([&] { return m_pTemplate->GetFirstDocPosition() == nullptr; });
    m_pFrame = nullptr;
    EXPECT_EQ(static_cast<size_t>(kMessages + 1), IdsOf("Inbox").size());
    std::remove(FolderFile("Inbox").c_str());
    std::remove(DatabaseFile().c_str());
  }
}

}  // namespace

namespace {

// Answers a POP3 session as a server that holds the messages, whatever the
// client asks, until QUIT.
ScriptedServer::Step AnswerAnything(const std::vector<std::string>& ids, std::vector<std::string>* commands) {
  return [ids, commands](ScriptedServer::Session& s) {
    if (!s.SendRaw("+OK POP3 ready\r\n")) return false;
    std::string line;
    while (s.ReadLine(line)) {
      commands->push_back(line);
      std::string reply = "+OK\r\n";
      if (line.rfind("TOP ", 0) == 0) {
        size_t n = std::stoul(line.substr(4)) - 1;
        reply = "+OK\r\nSubject: " + ids[n] + "\r\nMessage-ID: <" + ids[n] + ">\r\n\r\n.\r\n";
      }
      if (line == "LIST" || line == "UIDL") {
        reply = "+OK\r\n";
        for (size_t i = 0; i < ids.size(); ++i)
          reply += std::to_string(i + 1) + (line == "LIST" ? " 100" : " uid-" + ids[i]) + "\r\n";
        reply += ".\r\n";
      }
      if (!s.SendRaw(reply)) return false;
      if (line == "QUIT") return true;
    }
    return false;
  };
}

TEST_F(ReaderJobsTest, ABlockRulesDeleteJobEnds) {
  SetIni("TestBox", "AfterDownload", "1");
  ScriptedServer server;
  ServeMessages(server, {"ham@example.org", "spam@example.org"}, false);
  std::vector<std::string> commands;
  server.Accept().Do(AnswerAnything({"ham@example.org", "spam@example.org"}, &commands)).Close();
  server.Start();
  WriteTree({{"DB", server.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
  ASSERT_NE(nullptr, OpenReader());
  auto* rule = new CCriteria;
  rule->SetName("spam");
  rule->SetEnabled(1);
  rule->SetAction(CRITERIA_ACTION_BLOCK);
  rule->SetItemCount(1);
  rule->GetItemAt(0)->SetField(CRITERIA_FIELD_SUBJECT);
  rule->GetItemAt(0)->SetValue("spam");
  Doc()->AddCriteria(rule);
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "DELE 2"))
      << ::testing::PrintToString(commands);
  EXPECT_EQ(nullptr, GetPopClient(Doc()->GetPopServer()));
  EXPECT_NE(nullptr, Doc()->GetInbox()->FindMessage("ham@example.org"));
  EXPECT_EQ(nullptr, Doc()->GetInbox()->FindMessage("spam@example.org"));
}

TEST_F(ReaderJobsTest, ADeleteJobThatCannotConnectLeavesTheReaderIdle) {
  SetIni("TestBox", "DeleteLocalToo", "0");
  // A port nobody listens on any more.
  int port = 0;
  {
    ScriptedServer gone;
    gone.Start();
    port = gone.Port();
  }
  WriteTree({{"DB", port}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
  CMailMsg* msg = maildoctest::MakeMsg("a@x");
  msg->serverRef = 1;
  WriteFolder(FolderFile("Inbox"), {msg});
  GoOnLine();
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  List().SelectRow(0, TRUE);
  const int nBoxes = static_cast<int>(Shown().size());
  ASSERT_TRUE(testsupport::SendCommand(*m_pFrame, ID_MAIL_DELETE_REMOTE));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(0, m_pFrame->IsBusy());
  EXPECT_FALSE(Pane().HasClient());
  // The job ran: its connection failed and said so.
  EXPECT_GT(static_cast<int>(Shown().size()), nBoxes) << "nothing was said of the failed connection";
  CStringList marked(10);
  EXPECT_FALSE(Doc()->GetPopServer()->GetServerDeleteIds(marked)) << "no mark is left for a later job";
}

TEST_F(ReaderJobsTest, ADeleteJobThatCannotStartLeavesTheReaderIdle) {
  // The provider's server is used and no host is known for it.
  SetIni("TestBox", "RurUZAruzIvadev", "1");
  SetIni("TestBox", "DeleteLocalToo", "0");
  g_PopHost = "";
  WriteStandardTree();
  CMailMsg* msg = maildoctest::MakeMsg("a@x");
  msg->serverRef = 1;
  WriteFolder(FolderFile("Inbox"), {msg});
  GoOnLine();
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  List().SelectRow(0, TRUE);
  const int nBoxes = static_cast<int>(Shown().size());
  ASSERT_TRUE(testsupport::SendCommand(*m_pFrame, ID_MAIL_DELETE_REMOTE));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(0, m_pFrame->IsBusy());
  EXPECT_FALSE(Pane().HasClient());
  EXPECT_GT(static_cast<int>(Shown().size()), nBoxes) << "the job did not start and said nothing";
  CStringList marked(10);
  EXPECT_FALSE(Doc()->GetPopServer()->GetServerDeleteIds(marked));
}

}  // namespace
