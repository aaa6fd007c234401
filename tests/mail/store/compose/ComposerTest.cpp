/*
 * Drives the MIME composer over messages built the way the compose window fills them and checks
 * the spool file it writes. The fixture points the program's global profile, mailbox and spool
 * paths into a temporary home and reseeds the boundary generator, so output repeats exactly and
 * golden files can be compared byte for byte. Helpers build a message, attach files made from
 * given bytes, run the composer and read its spool file back. The tests check headers, charset and
 * transfer encodings, encoded attachment data, spool file lifetime and failure handling, and
 * several feed the result to the MIME parser to confirm the same text and files come back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeComposer.h"
#include "mail/store/MimeParser.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Each test gets a fresh temporary home; SetUp must run before any composer is built, since the
// composer takes its spool path and encode setting from the globals set here.
class ComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing slash matters because every other path is made by plain concatenation, e.g.
    // home + "mail/".
    home = m_tmp.Path() + "/";
    g_ExeDir = home.c_str();
    g_ProfileFile = (home + "pavlune.ini").c_str();
    g_MailboxDir = (home + "mail/").c_str();
    g_MailboxSection = "Joe";
    // Spool file names are made from this path; a test below checks each composer's file starts
    // with it.
    g_SendMailPath = g_MailboxDir + "sendmail.tmp";
    // These folders exist so the failure cases can write files into mail/attachm, and so a missing
    // file there fails on the file alone rather than on its folder.
    AfxCreateDirectory(g_MailboxDir + "attachm");
    AfxCreateDirectory(g_MailboxDir + "msg");
    g_ScratchPath = g_MailboxDir + "scratch.tmp";
    g_ReadMailPath = g_MailboxDir + "readmail.tmp";
    // A fixed seed makes the boundary sequence repeat from run to run, which the golden multipart
    // files depend on.
    CMimeComposer::SeedBoundaries(1);
  }
  // Clears the section and paths so no later test runs with values that point into this test's
  // temporary home.
  void TearDown() override {
    g_MailboxSection.Empty();
    g_SendMailPath.Empty();
    g_ScratchPath.Empty();
    g_ReadMailPath.Empty();
  }

  // A message as the compose window fills it.
  static std::unique_ptr<CMailMsg> MakeMessage(const char* body) {
    // The header lines are the text that goes out; toList holds the same recipients separately,
    // one entry per address. The part name msgbody.txt is the one that gets no name parameter on
    // the body's Content-Type.
    auto msg = std::make_unique<CMailMsg>();
    msg->headerLines.AddTail("From: Joe Example <joe@example.com>");
    msg->headerLines.AddTail("To: Ann <ann@example.org>, bob@example.org");
    msg->headerLines.AddTail("Date: Tue, 3 Feb 1998 10:00:00 +0000");
    msg->headerLines.AddTail("X-Date: 1998");
    msg->headerLines.AddTail("Subject: Quarterly figures");
    msg->toList.AddTail("Ann <ann@example.org>");
    msg->toList.AddTail("bob@example.org");
    msg->partName = "msgbody.txt";
    msg->SetBody(body, static_cast<int>(std::strlen(body)));
    return msg;
  }

  // Adds a file attachment with these bytes.
  void Attach(CMailMsg& msg, const char* name, const std::string& bytes) {
    // Source files go under home/src; the folder is created on every call because SetUp does not
    // make it.
    AfxCreateDirectory((home + "src").c_str());
    std::string path = home + "src/" + name;
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    auto* a = new CAttachm;
    a->name = name;
    a->file = path.c_str();
    a->size = static_cast<LONG>(bytes.size());
    a->keepFile = 1;
    msg.SetAttachment(a);
    msg.multipart = 1;
    msg.mime = 1;
    msg.hasAttachments = 1;
  }

  // A failed write returns the text "<failed>", so any comparison shows the failure instead of
  // reading a file that was not made.
  static std::string Compose(CMailMsg& msg, int encode = CMimeComposer::encodeBase64) {
    CMimeComposer composer(&msg);
    composer.SetEncode(encode);
    if (!composer.WriteMessage()) return "<failed>";
    std::string text = ReadFileBytes(composer.GetSpoolPath().str());
    // The length the composer reports must equal the number of bytes actually in the spool file.
    EXPECT_EQ(static_cast<int>(text.size()), composer.GetLength());
    return text;
  }

  // Compares with a golden file; WENDARO_UPDATE_GOLDEN=1 rewrites it.
  static void ExpectGolden(const std::string& actual, const std::string& name) {
    std::string path = FixturePath("mail/compose/" + name);
    // With the variable set, the golden file is rewritten first, so the comparison that follows
    // passes and the new file can be inspected.
    if (std::getenv("WENDARO_UPDATE_GOLDEN")) {
      ASSERT_TRUE(WriteFileBytes(path, actual));
    }
    EXPECT_EQ(Printable(actual), Printable(ReadFileBytes(path))) << name;
  }

  // Spool files left in the mail directory.
  int SpoolFiles() const {
    // Counts entries in home/mail whose names start with sendmail, the file name in
    // g_SendMailPath; each match adds the bool as 0 or 1.
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home + "mail"))
      n += entry.path().filename().string().starts_with("sendmail");
    return n;
  }

  std::string home;

 private:
  testsupport::TempDir m_tmp;
};

// Repeatable binary content: byte i is (i*37+11) mod 256, e.g. i=0 gives 11, i=1 gives 48 and i=7
// gives 270 mod 256 = 14.
std::string Binary(size_t n) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
  return bytes;
}

// Header lines go out in order, each ended by CR LF, followed by MIME-Version, a us-ascii
// Content-Type, a blank line and the body bytes as given; the body line that starts with a dot is
// kept unchanged.
TEST_F(ComposerTest, PlainMessageIsHeadersMimeVersionTextTypeAndBody) {
  auto msg = MakeMessage("Hello Ann,\r\n.see below\r\nJoe");
  EXPECT_EQ(Compose(*msg),
            "From: Joe Example <joe@example.com>\r\n"
            "To: Ann <ann@example.org>, bob@example.org\r\n"
            "Date: Tue, 3 Feb 1998 10:00:00 +0000\r\n"
            "X-Date: 1998\r\n"
            "Subject: Quarterly figures\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n"
            "\r\n"
            "Hello Ann,\r\n.see below\r\nJoe");
}

// The store's own date form is no date a reader understands; a date in the
// wire form goes out as it is (above).
TEST_F(ComposerTest, StoreFormDateLineStaysOffTheWire) {
  // Only the store-form Date line disappears; the From line stays and the composer adds its MIME
  // lines as it does for any plain message.
  auto msg = MakeMessage("x");
  msg->headerLines.RemoveAll();
  msg->headerLines.AddTail("From: joe@example.com");
  msg->headerLines.AddTail("Date: 02/14/98 09:05:07");
  EXPECT_EQ(Compose(*msg),
            "From: joe@example.com\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n"
            "\r\n"
            "x");
}

TEST_F(ComposerTest, MultipartWithTextAndBinaryAttachmentsMatchesGolden) {
  auto msg = MakeMessage("See the two files.\r\n");
  Attach(*msg, "notes.txt", "line one\r\nline two\ttabbed\r\n");
  Attach(*msg, "figures.bin", Binary(200));
  ExpectGolden(Compose(*msg), "multipart-base64.golden");
}

TEST_F(ComposerTest, UuencodedAttachmentMatchesGolden) {
  auto msg = MakeMessage("Old-style attachment.\r\n");
  Attach(*msg, "image.gif", Binary(100));
  ExpectGolden(Compose(*msg, CMimeComposer::encodeUuencode), "uuencode.golden");
}

TEST_F(ComposerTest, AttachmentEncodingsAtTheirEdges) {
  struct Case {
    std::string bytes;
    int encode;
    std::string data;  // between the part's blank line and the closing boundary
  };
  // Worked values: 0x80 0x01 0x02 give gAEC; four bytes leave one byte over, hence two pad signs;
  // 57 bytes fill exactly one 76-character line and a 58th byte starts a second line as /w==. For
  // uuencode, 46 zero bytes become a 45-byte line (length M, 60 backquotes), a 1-byte line (! and
  // four backquotes), the empty line and end.
  const Case cases[] = {
      {"\x80\x01\x02", CMimeComposer::encodeBase64, "gAEC"},
      {std::string("\0\1\2\3", 4), CMimeComposer::encodeBase64, "AAECAw=="},
      {std::string(57, '\xff'), CMimeComposer::encodeBase64, std::string(76, '/')},
      {std::string(58, '\xff'), CMimeComposer::encodeBase64, std::string(76, '/') + "\r\n/w=="},
      {std::string(46, '\0'), CMimeComposer::encodeUuencode,
       "begin 777 a.bin\nM" + std::string(60, '`') + "\n!````\n`\nend\n"},
      {"plain text only\r\n", CMimeComposer::encodeBase64, "plain text only\r\n"},
  };
  for (const Case& c : cases) {
    // Reseeding before the compose and again before MakeBoundary makes the second call produce the
    // boundary the composer drew, so the closing delimiter can be found.
    CMimeComposer::SeedBoundaries(7);
    auto msg = MakeMessage("b");
    Attach(*msg, "a.bin", c.bytes);
    std::string text = Compose(*msg, c.encode);
    CMimeComposer::SeedBoundaries(7);
    std::string boundary = CMimeComposer::MakeBoundary().str();
    // The data starts after the blank line that ends the a.bin part's headers, hence the skip of
    // 4, and runs to the closing delimiter.
    size_t start = text.find("\r\n\r\n", text.find("name=\"a.bin\""));
    size_t end = text.rfind("\r\n--" + boundary + "--\r\n");
    ASSERT_NE(start, std::string::npos) << Printable(text);
    ASSERT_NE(end, std::string::npos) << Printable(text);
    EXPECT_EQ(Printable(text.substr(start + 4, end - start - 4)), Printable(c.data)) << Printable(c.bytes);
    // An attachment counts as sent as text exactly when its data is its own bytes unchanged, and
    // only then may it be labelled text/plain us-ascii.
    bool bText = c.data == c.bytes;
    EXPECT_EQ(text.find("Content-Type: text/plain; charset=us-ascii; name=\"a.bin\"") != std::string::npos,
              bText);
  }
}

TEST_F(ComposerTest, BoundaryIsThirtyLettersFromAToY) {
  CMimeComposer::SeedBoundaries(12345);
  // Two hundred draws from one seed, each required to be 30 characters between a and y.
  for (int i = 0; i < 200; ++i) {
    std::string b = CMimeComposer::MakeBoundary().str();
    ASSERT_EQ(b.size(), 30u);
    for (char ch : b) ASSERT_TRUE(ch >= 'a' && ch <= 'y') << b;
  }
}

TEST_F(ComposerTest, BodyNameOtherThanMsgbodyIsNamedAndQuotesAreEscaped) {
  auto msg = MakeMessage("x");
  msg->partName = "letter \"final\".txt";
  std::string text = Compose(*msg);
  // The non-default body name appears as a name parameter, with each inner double quote escaped by
  // a backslash.
  EXPECT_NE(text.find("Content-Type: text/plain; charset=us-ascii; name=\"letter \\\"final\\\".txt\"\r\n"),
            std::string::npos)
      << Printable(text);
}

TEST_F(ComposerTest, EncodeSettingComesFromTheMailboxSection) {
  auto msg = MakeMessage("x");
  // With no Encode entry in the profile the default is base64; writing Encode=1 under the section
  // named by g_MailboxSection switches new composers to uuencode.
  EXPECT_EQ(CMimeComposer(msg.get()).GetEncode(), CMimeComposer::encodeBase64);
  ASSERT_TRUE(WritePrivateProfileString("Joe", "Encode", "1", g_ProfileFile));
  EXPECT_EQ(CMimeComposer(msg.get()).GetEncode(), CMimeComposer::encodeUuencode);
}

TEST_F(ComposerTest, BodyKeptInAMessageFileIsSent) {
  auto msg = MakeMessage("");
  // The body is empty in memory and only the message file holds it, so the composer must read it
  // from msgFile.
  msg->body.reset();
  msg->bodySize = 0;
  msg->msgFile = (home + "mail/msg00001").c_str();
  ASSERT_TRUE(WriteFileBytes(msg->msgFile.str(), "from the file\r\n"));
  std::string text = Compose(*msg);
  EXPECT_TRUE(text.ends_with("\r\n\r\nfrom the file\r\n")) << Printable(text);
  // The composer loads the file's text only for its own use; the message's body is still null
  // afterwards.
  EXPECT_EQ(msg->body, nullptr) << "loaded for the composer only";
}

TEST_F(ComposerTest, EachComposerHasItsOwnSpoolFileRemovedWithIt) {
  auto one = MakeMessage("first");
  auto two = MakeMessage("second");
  CString firstPath;
  {
    // Both composers live at once, so their spool files must not share a path.
    CMimeComposer a(one.get()), b(two.get());
    ASSERT_TRUE(a.WriteMessage());
    ASSERT_TRUE(b.WriteMessage());
    firstPath = a.GetSpoolPath();
    EXPECT_NE(a.GetSpoolPath(), b.GetSpoolPath());
    EXPECT_TRUE(a.GetSpoolPath().str().starts_with(home + "mail/sendmail.tmp"));
    EXPECT_TRUE(ReadFileBytes(a.GetSpoolPath().str()).ends_with("first"));
    EXPECT_TRUE(ReadFileBytes(b.GetSpoolPath().str()).ends_with("second"));
  }
  // Once the composer is destroyed its spool file is gone.
  EXPECT_FALSE(AfxFileExists(firstPath));
}

TEST_F(ComposerTest, FailuresLeaveNoSpoolFile) {
  struct Case {
    const char* what;
    void (*spoil)(CMailMsg&, const std::string& home);
  };
  // Each case spoils one thing: a missing attachment or message file, a CR, LF or NUL that would
  // end a header line early, an attachment name carrying a line break, or a spool path in a folder
  // that does not exist.
  const Case cases[] = {
      {"attachment file missing",
       [](CMailMsg& m, const std::string& h) {
         auto* a = new CAttachm;
         a->name = "gone.bin";
         a->file = (h + "mail/attachm/gone.bin").c_str();
         m.SetAttachment(a);
         m.multipart = m.hasAttachments = 1;
       }},
      {"message file missing",
       [](CMailMsg& m, const std::string& h) {
         m.body.reset();
         m.bodySize = 0;
         m.msgFile = (h + "mail/msg/none").c_str();
       }},
      {"CR LF in a header line",
       [](CMailMsg& m, const std::string&) { m.headerLines.AddTail("Subject: hi\r\nBcc: eve@example.net"); }},
      {"LF in a header line",
       [](CMailMsg& m, const std::string&) { m.headerLines.AddTail("X-A: a\nX-B: b"); }},
      {"NUL in a header line",
       [](CMailMsg& m, const std::string&) { m.headerLines.AddTail(CString(std::string("X-A: a\0b", 8))); }},
      {"CR LF in an attachment name",
       [](CMailMsg& m, const std::string& h) {
         std::string path = h + "mail/attachm/ok.txt";
         WriteFileBytes(path, "x");
         auto* a = new CAttachm;
         a->name = "ok.txt\"\r\nContent-Type: text/html";
         a->file = path.c_str();
         m.SetAttachment(a);
         m.multipart = m.hasAttachments = 1;
       }},
      {"no spool directory",
       [](CMailMsg&, const std::string& h) { g_SendMailPath = (h + "nowhere/sendmail.tmp").c_str(); }},
  };
  for (const Case& c : cases) {
    // Reset on every pass because the last case redirects the spool path.
    g_SendMailPath = g_MailboxDir + "sendmail.tmp";
    auto msg = MakeMessage("body");
    c.spoil(*msg, home);
    CMimeComposer composer(msg.get());
    EXPECT_FALSE(composer.WriteMessage()) << c.what;
    // After any failure the composer reports no spool path and zero length, and no sendmail file
    // is left in the mail folder.
    EXPECT_TRUE(composer.GetSpoolPath().IsEmpty()) << c.what;
    EXPECT_EQ(composer.GetLength(), 0) << c.what;
    EXPECT_EQ(SpoolFiles(), 0) << c.what;
  }
  // Puts back the spool path the last case changed, so TearDown and later tests start from the
  // usual value.
  g_SendMailPath = g_MailboxDir + "sendmail.tmp";
}

TEST_F(ComposerTest, ReceivedHeaderLinesKeepTheirOneLineEnd) {
  auto msg = MakeMessage("x");
  msg->headerLines.RemoveAll();
  // A header line that already ends in CR LF gets no second line end, a bare LF ending becomes CR
  // LF, and the empty line adds nothing.
  msg->headerLines.AddTail("Subject: forwarded\r\n");
  msg->headerLines.AddTail("X-Unix: yes\n");
  msg->headerLines.AddTail("");
  EXPECT_EQ(Compose(*msg),
            "Subject: forwarded\r\nX-Unix: yes\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n\r\nx");
}

TEST_F(ComposerTest, AttachmentsSurviveTheTripThroughTheParser) {
  const std::string notes = "line one\r\nline two\ttabbed\r\n";
  const std::string figures = Binary(5000);
  const std::string nul = std::string("a\0b", 3);
  // The same three attachments go through both encodings; 5000 bytes span many encoded lines and
  // the three-byte file carries a NUL.
  for (int encode : {CMimeComposer::encodeBase64, CMimeComposer::encodeUuencode}) {
    SCOPED_TRACE(encode);
    auto msg = MakeMessage("See the files.\r\n");
    msg->headerLines.AddTail("Message-ID: <roundtrip@example.com>");
    Attach(*msg, "notes.txt", notes);
    Attach(*msg, "figures.bin", figures);
    Attach(*msg, "three.dat", nul);
    std::string text = Compose(*msg, encode);
    CPopServer folder;
    folder.SetName("DB");
    CMimeParser parser(&folder);
    // The parser stores the composed text as one record in the folder; its subject, body and each
    // attachment file must match what was composed.
    ASSERT_EQ(parser.ParseMessageBytes(text, "key"), CMimeParser::Result::Stored);
    CMailMsg* got = parser.GetLastRecord();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->subject.str(), "Quarterly figures");
    ASSERT_TRUE(got->LoadBody());
    ASSERT_NE(got->body, nullptr);
    EXPECT_TRUE(std::string(got->body.get()).starts_with("See the files.")) << Printable(got->body.get());
    for (auto [name, bytes] : {std::pair{"notes.txt", notes}, {"figures.bin", figures}, {"three.dat", nul}}) {
      CAttachm* a = got->FindAttachment(name);
      ASSERT_NE(a, nullptr) << name;
      EXPECT_EQ(Printable(ReadFileBytes(a->file.str())), Printable(bytes)) << name;
    }
    // Empties the folder so the next encoding's pass starts without the previous record.
    folder.DeleteAll();
  }
}

// The body is labelled with the charset its bytes are in; 8-bit bytes and
// lines over 998 octets go as quoted-printable, which the parser turns back
// into the same text.
TEST_F(ComposerTest, BodyCharsetAndQuotedPrintableWhereNeeded) {
  const std::string longLine = std::string(1200, 'L') + "\r\nshort\r\n";
  struct Case {
    const char* what;
    std::string body;
    const char* charset;
    bool quoted;
  } cases[] = {
      {"plain ASCII", "Hello.\r\n", "us-ascii", false},
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e aus K\xC3\xB6ln\r\n",
       "utf-8", true},
      {"Windows-1252", "caf\xE9 \x93quoted\x94\r\n", "windows-1252", true},
      {"truncated UTF-8", "caf\xC3\r\n", "windows-1252", true},
      {"overlong UTF-8", "\xC0\xAF\r\n", "windows-1252", true},
      {"a 1200-octet line", longLine, "us-ascii", true},
      {"a 998-octet line", std::string(998, 'x') + "\r\n", "us-ascii", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto msg = MakeMessage("");
    msg->SetBody(c.body.data(), static_cast<int>(c.body.size()));
    msg->headerLines.AddTail("Message-ID: <charset@example.com>");
    std::string text = Compose(*msg);
    std::string type = std::string("Content-Type: text/plain; charset=") + c.charset + "\r\n";
    EXPECT_NE(text.find(type), std::string::npos) << Printable(text.substr(0, 400));
    EXPECT_EQ(text.find("Content-Transfer-Encoding: quoted-printable\r\n") != std::string::npos, c.quoted);
    size_t body = text.find("\r\n\r\n") + 4;
    // Walks the body line by line: no line may exceed 998 octets, and a quoted-printable body may
    // hold only 7-bit bytes.
    for (size_t at = body, end; at < text.size(); at = end + 2) {
      end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      EXPECT_LE(end - at, 998u);
      if (c.quoted) {
        for (size_t i = at; i < end; ++i) EXPECT_LT(static_cast<unsigned char>(text[i]), 0x80);
      }
    }
    CPopServer folder;
    folder.SetName("DB");
    CMimeParser parser(&folder);
    ASSERT_EQ(parser.ParseMessageBytes(text, "key"), CMimeParser::Result::Stored);
    CMailMsg* got = parser.GetLastRecord();
    ASSERT_TRUE(got->LoadBody());
    // The stored size is one more than the text compared, so one is taken off before matching the
    // original body.
    std::string back = got->body ? std::string(got->body.get(), got->bodySize - 1) : std::string();
    EXPECT_EQ(Printable(back), Printable(c.body));
    folder.DeleteAll();
  }
}

TEST_F(ComposerTest, TextAttachmentWithAnOverlongLineIsEncoded) {
  auto msg = MakeMessage("See the file.\r\n");
  Attach(*msg, "wide.txt", std::string(2000, 'w') + "\r\n");
  Attach(*msg, "narrow.txt", std::string(998, 'n') + "\r\n");
  std::string text = Compose(*msg);
  // A text attachment with a 2000-octet line is sent as application/octet-stream, while one whose
  // line is exactly 998 octets stays text/plain.
  EXPECT_NE(text.find("Content-Type: application/octet-stream; name=\"wide.txt\""), std::string::npos);
  EXPECT_NE(text.find("Content-Type: text/plain; charset=us-ascii; name=\"narrow.txt\""), std::string::npos);
}

}  // namespace
