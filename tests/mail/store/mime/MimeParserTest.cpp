/*
 * Checks the MIME parser end to end: whole messages read from fixture files or from bytes are
 * filed into the fixture's folder, then checked against golden dumps, stored attachment bytes,
 * folder counts and the files left in the store. Each parse goes through a CMimeParser bound to
 * the fixture's folder. GetLastRecord then reports the record that call added, or null when it
 * added none. Table tests cover the parser's static helpers one at a time: file name parameters,
 * the message key, address extraction and splitting, and date normalization.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeHeaders.h"
#include "mail/store/MimeParser.h"
#include "tests/mail/store/mime/MimeTestSupport.h"
#include "tests/support/Fixtures.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;

namespace {

// The key passed to every parse; the MimeKey table shows MakeKey returns it when the headers give
// no usable Message-ID.
const char kFallback[] = "UIDL:7@pop.test";

// Runs the corpus test once per name given in INSTANTIATE_TEST_SUITE_P, each time on a fresh
// MimeTest mailbox.
class MimeCorpusTest : public MimeTest, public ::testing::WithParamInterface<const char*> {};

// Every message of the corpus gives the record in its .dump file, and every
// attachment decodes to the bytes the corpus generator wrote beside it.
TEST_P(MimeCorpusTest, MatchesRecordAndAttachmentBytes) {
  std::string name = GetParam();
  CMimeParser parser(&Folder());
  CMailMsg* replaced = nullptr;
  // A fresh folder holds nothing, so the parse must store and must hand back no replaced
  // header-only record.
  ASSERT_EQ(CMimeParser::Result::Stored,
            parser.ParseMessage(FixturePath("mail/mime/" + name + ".eml").c_str(), kFallback, &replaced));
  EXPECT_EQ(nullptr, replaced);
  CMailMsg* msg = parser.GetLastRecord();
  ASSERT_NE(nullptr, msg);
  // The record GetLastRecord returns must be the very object the folder finds under its key.
  EXPECT_EQ(msg, Folder().FindMessage(msg->id));
  // Setting WENDARO_UPDATE_GOLDEN rewrites the .dump file instead of comparing, as ExpectGolden
  // does.
  ExpectGolden("mail/mime/" + name + ".dump", DumpRecord(*msg));

  std::vector<std::string> expectedFiles;
  std::error_code ec;
  // Expected attachments are the fixture files named "<name>--<attachment name>"; a file
  // mixed--a.txt would stand for an attachment "a.txt" of mixed.eml. With the error_code overload
  // an unreadable directory yields no entries instead of throwing, and the count check then
  // demands zero attachments.
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath("mail/mime"), ec)) {
    std::string file = entry.path().filename().string();
    // rfind at position 0 can only match at the start, so this is a prefix test; substr drops the
    // name and the two dashes.
    if (file.rfind(name + "--", 0) == 0) expectedFiles.push_back(file.substr(name.size() + 2));
  }
  // Equal counts plus a successful lookup of every expected name mean the record has exactly these
  // attachments.
  EXPECT_EQ(expectedFiles.size(), static_cast<size_t>(msg->attachments.GetCount()));
  for (const std::string& attName : expectedFiles) {
    CAttachm* att = msg->FindAttachment(attName.c_str());
    ASSERT_NE(nullptr, att) << "no attachment " << attName;
    std::string expected = ReadFileBytes(FixturePath("mail/mime/" + name + "--" + attName));
    std::string actual = ReadFileBytes(att->file.str());
    // Printable on both sides makes differing non-ASCII bytes readable in the failure message.
    EXPECT_EQ(Printable(expected), Printable(actual)) << attName;
    EXPECT_EQ(static_cast<long>(expected.size()), static_cast<long>(att->size)) << attName;
    // The stored file must lie under the mailbox's attachm/ directory; find returning 0 means the
    // path starts with it.
    EXPECT_EQ(0u, att->file.str().find(MailPath("attachm/"))) << att->file.str();
  }
}

// Each name is the stem of a .eml, a .dump and any "--" attachment files under mail/mime in the
// fixtures.
INSTANTIATE_TEST_SUITE_P(Corpus, MimeCorpusTest,
                         ::testing::Values("plain", "mixed", "alternative", "nested", "rfc822", "uuencode",
                                           "uupart", "longlines", "charset", "embedded", "noboundary",
                                           "unclosed", "noparam", "names", "b64text", "inline4095",
                                           "file4096", "noid"));

using MimeParserTest = MimeTest;

// With no Message-ID and an empty fallback there is no key, so the parser must refuse before
// writing any record or file.
TEST_F(MimeParserTest, WithoutMessageIdOrFallbackNothingIsStored) {
  CMimeParser parser(&Folder());
  std::string path = FixturePath("mail/mime/noid.eml");
  EXPECT_EQ(CMimeParser::Result::NoKey, parser.ParseMessage(path.c_str(), ""));
  EXPECT_EQ(nullptr, parser.GetLastRecord());
  EXPECT_EQ(0, Folder().GetMessageCount());
  EXPECT_TRUE(StoreFiles().empty());
}

// A second parse of the same message must add no record and write no file, so the store's file
// list stays identical.
TEST_F(MimeParserTest, AMessageStoredTwiceIsKeptOnce) {
  CMimeParser parser(&Folder());
  std::string path = FixturePath("mail/mime/mixed.eml");
  ASSERT_EQ(CMimeParser::Result::Stored, parser.ParseMessage(path.c_str(), kFallback));
  std::vector<std::string> files = StoreFiles();
  EXPECT_EQ(CMimeParser::Result::AlreadyStored, parser.ParseMessage(path.c_str(), kFallback));
  EXPECT_EQ(nullptr, parser.GetLastRecord());
  EXPECT_EQ(1, Folder().GetMessageCount());
  EXPECT_EQ(files, StoreFiles());
}

// Under leave-on-server, ParseHeaders files a header-only record: body not retrieved, unread, with
// a server reference. A later whole parse of the message with the same Message-ID takes its place
// and hands the old record back through the out-parameter.
TEST_F(MimeParserTest, TheWholeMessageReplacesItsHeaderOnlyRecord) {
  CMimeParser parser(&Folder());
  parser.SetLeaveOnServer(TRUE);
  std::vector<std::string> headers = {"From: Jane <jane@example.org>", "Subject: Mixed",
                                      "Message-ID: <mixed.1@example.org>"};
  ASSERT_TRUE(parser.ParseHeaders(headers, kFallback));
  CMailMsg* headerOnly = parser.GetLastRecord();
  ASSERT_NE(nullptr, headerOnly);
  EXPECT_EQ(0, headerOnly->bodyRetrieved);
  EXPECT_EQ(0, headerOnly->read);
  EXPECT_EQ(1, headerOnly->serverRef);
  EXPECT_TRUE(parser.ParseHeaders(headers, kFallback)) << "a known key is read but not added again";
  EXPECT_EQ(nullptr, parser.GetLastRecord());

  CMailMsg* replaced = nullptr;
  ASSERT_EQ(CMimeParser::Result::Stored,
            parser.ParseMessage(FixturePath("mail/mime/mixed.eml").c_str(), kFallback, &replaced));
  EXPECT_EQ(headerOnly, replaced);
  // The replaced record has left the folder and belongs to the caller, so the test deletes it.
  delete replaced;
  EXPECT_EQ(1, Folder().GetMessageCount());
  CMailMsg* msg = Folder().FindMessage("mixed.1@example.org");
  ASSERT_NE(nullptr, msg);
  // The new record has its body yet keeps the server reference the header-only one had.
  EXPECT_EQ(1, msg->bodyRetrieved);
  EXPECT_EQ(1, msg->serverRef);
  EXPECT_EQ(1, Folder().newMail);
}

// A message whose files cannot all be written leaves no record and no file.
TEST_F(MimeParserTest, AFailedWriteStoresNothing) {
  // A 5000-byte text part, which the test expects to be kept in a file under msg/, ahead of a
  // small base64 attachment.
  std::string body(5000, 'x');
  std::string message =
      "Message-ID: <fail@x>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=F\r\n\r\n"
      "--F\r\nContent-Type: text/plain\r\n\r\n" +
      body +
      "\r\n--F\r\nContent-Type: application/octet-stream; name=a.bin\r\nContent-Transfer-Encoding: "
      "base64\r\n\r\n"
      "AAEC\r\n--F--\r\n";
  // First run: without msg/ the body file cannot be written, and the attachment already written to
  // attachm/ must be removed again.
  std::filesystem::remove_all(MailPath("msg"));
  CMimeParser parser(&Folder());
  EXPECT_EQ(CMimeParser::Result::Failed, parser.ParseMessageBytes(message, kFallback));
  EXPECT_EQ(nullptr, parser.GetLastRecord());
  EXPECT_EQ(0, Folder().GetMessageCount());
  EXPECT_TRUE(StoreFiles().empty()) << "the attachment written before the body failed is removed";

  std::filesystem::create_directory(MailPath("msg"));
  // Second run: msg/ is back but attachm/ is gone, so the attachment write fails and again nothing
  // may remain.
  std::filesystem::remove_all(MailPath("attachm"));
  EXPECT_EQ(CMimeParser::Result::Failed, parser.ParseMessageBytes(message, kFallback));
  EXPECT_EQ(0, Folder().GetMessageCount());
  EXPECT_TRUE(StoreFiles().empty());

  std::filesystem::create_directory(MailPath("attachm"));
  // With both directories in place the same bytes store, leaving two files: the body and the
  // attachment.
  EXPECT_EQ(CMimeParser::Result::Stored, parser.ParseMessageBytes(message, kFallback));
  EXPECT_EQ(2u, StoreFiles().size());
}

// A path that does not exist must read as Failed rather than as a message without a key.
TEST_F(MimeParserTest, ReadsAMissingSpoolFileAsAFailure) {
  CMimeParser parser(&Folder());
  EXPECT_EQ(CMimeParser::Result::Failed, parser.ParseMessage(MailPath("nothing.tmp").c_str(), kFallback));
  EXPECT_EQ(0, Folder().GetMessageCount());
}

// RFC 2231 and RFC 2047 file names are decoded; the name is then made a
// plain one, and the file inside the store is named as before.
TEST(MimeFileName, EncodedFormsAreDecoded) {
  // Each case gives a header value, the parameter to look up and the expected name as UTF-8 bytes.
  // The cases also show that numbered continuations join in order and stop at a gap (*0 then *2
  // gives "a"). A starred form wins over the plain one, and blanks between encoded words are
  // dropped while other text stays. A malformed word is kept as written, and an absent parameter
  // gives an empty string.
  struct Case {
    const char* value;
    const char* name;
    std::string decoded;
  } cases[] = {
      {"attachment; filename=plain.txt", "filename", "plain.txt"},
      {"attachment; filename*=utf-8''Gr%C3%BC%C3%9Fe.txt", "filename",
       "Gr\xC3\xBC\xC3\x9F"
       "e.txt"},
      {"attachment; filename*=UTF-8'de'%E2%82%AC%20rate.pdf", "filename", "\xE2\x82\xAC rate.pdf"},
      {"attachment; filename*=iso-8859-1''caf%E9.txt", "filename", "caf\xC3\xA9.txt"},
      {"attachment; filename*=windows-1252''%93q%94.txt", "filename", "\xE2\x80\x9Cq\xE2\x80\x9D.txt"},
      {"attachment; filename*=cp819''caf%E9.txt", "filename", "caf\xC3\xA9.txt"},
      {"attachment; filename*0=\"long \"; filename*1=\"name.txt\"", "filename", "long name.txt"},
      {"attachment; filename*0*=utf-8''%C3%A9t%C3%A9; filename*1=\".doc\"", "filename",
       "\xC3\xA9t\xC3\xA9.doc"},
      {"attachment; filename*0=a; filename*2=c", "filename", "a"},
      {"attachment; filename=\"fallback.txt\"; filename*=utf-8''real.txt", "filename", "real.txt"},
      {"application/pdf; name=\"=?UTF-8?B?R3LDvMOfZS5wZGY=?=\"", "name",
       "Gr\xC3\xBC\xC3\x9F"
       "e.pdf"},
      {"application/pdf; name=\"=?iso-8859-1?Q?caf=E9_au_lait.txt?=\"", "name", "caf\xC3\xA9 au lait.txt"},
      {"application/pdf; name=\"=?ISO_8859-1:1987?Q?caf=E9.txt?=\"", "name", "caf\xC3\xA9.txt"},
      {"application/pdf; name=\"=?us-ascii?Q?caf=E9.txt?=\"", "name", "caf\xC3\xA9.txt"},
      {"application/pdf; name=\"=?utf-8?q?a?= =?utf-8?q?b.txt?=\"", "name", "ab.txt"},
      {"application/pdf; name=\"x =?utf-8?q?y?= z\"", "name", "x y z"},
      {"application/pdf; name=\"=?bogus\"", "name", "=?bogus"},
      // UTF-8 under a US-ASCII name reads as an undeclared text does.
      {"attachment; filename*=us-ascii''Gr%C3%BC%C3%9Fe.txt", "filename",
       "Gr\xC3\xBC\xC3\x9F"
       "e.txt"},
      {"attachment; filename*=ANSI_X3.4-1968''K%C3%B6ln.txt", "filename", "K\xC3\xB6ln.txt"},
      {"application/pdf; name=\"=?us-ascii?Q?Z=C3=BCrich.txt?=\"", "name", "Z\xC3\xBCrich.txt"},
      // Any other charset the toolkit reads, into UTF-8; adjacent words in
      // one charset are read together, as a character may be split
      // between them.
      {"application/pdf; name=\"=?koi8-r?B?8NLJ18XU?=\"", "name",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"attachment; filename*=windows-1250''P%F8%EDli%9A.txt", "filename", "P\xC5\x99\xC3\xADli\xC5\xA1.txt"},
      {"application/pdf; name=\"=?koi8-u?Q?=BD=C1=D2=CE=C1?=\"", "name",
       "\xD2\x90\xD0\xB0\xD1\x80\xD0\xBD\xD0\xB0"},
      {"application/pdf; name=\"=?shift_jis?B?kw==?= =?shift_jis?B?+g==?=.txt\"", "name", "\xE6\x97\xA5.txt"},
      // The same charset by another name; a character cut short before a
      // word in another charset is read as a stray byte.
      {"application/pdf; name=\"=?shift_jis?B?kw==?= =?SJIS?B?+g==?=.txt\"", "name", "\xE6\x97\xA5.txt"},
      {"application/pdf; name=\"=?shift_jis?B?k/qM6pP6jOqT?= =?shift_jis?B?+g==?=\"", "name",
       "\xE6\x97\xA5\xE8\xAA\x9E\xE6\x97\xA5\xE8\xAA\x9E\xE6\x97\xA5"},
      {"application/pdf; name=\"=?utf-8?Q?caf=C3?= =?UTF8?Q?=A9.txt?=\"", "name", "caf\xC3\xA9.txt"},
      {"application/pdf; name=\"=?utf-8?Q?caf=C3?= =?iso-8859-1?Q?=E9.txt?=\"", "name",
       "caf\xC3\x83\xC3\xA9.txt"},
      // A word of ISO-2022-JP without an escape of its own reads on in the
      // kanji the one before it ended in, where it reads so; else it starts
      // in ASCII. A UTF-16 surrogate pair split between two words is one
      // character.
      {"application/pdf; name=\"=?iso-2022-jp?B?GyRCRnxLXA==?= =?iso-2022-jp?B?OGwkTjdvTD4bKEI=?=\"", "name",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE4\xBB\xB6\xE5\x90\x8D"},
      {"application/pdf; name=\"=?utf-16be?B?2D0=?= =?utf-16be?B?3gAAeA==?=\"", "name", "\xF0\x9F\x98\x80x"},
      {"application/pdf; name=\"=?ISO-2022-JP?B?GyRCRnxLXA==?= =?ISO-2022-JP?Q?.txt?=\"", "name",
       "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
      {"application/pdf; name=\"=?iso-2022-jp?B?GyRCRnxLXBsoQg==?= =?ISO-2022-JP?B?GyRCOGwbKEI=?=.txt\"",
       "name", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
      {"application/pdf; filename*=utf-8''only-filename", "name", ""},
  };
  // The raw header value tags each failure so the failing case can be found in the table.
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(MimeFileNameParameter(c.value, c.name)), Printable(c.decoded)) << c.value;
  }
}

// Four attachments with encoded or awkward names. The expectations show that directory parts are
// dropped ("..%2F..%2Fetc%2Fpasswd" is stored as "passwd") and that newline and NUL bytes are
// removed ("bad%0Aname%00.txt" becomes "badname.txt").
TEST_F(MimeParserTest, EncodedAttachmentNamesBecomeSafeFileNames) {
  std::string message =
      "Message-ID: <names.2@example.org>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
      "boundary=E\r\n\r\n"
      "--E\r\nContent-Type: text/plain\r\n\r\nBody.\r\n"
      "--E\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment;\r\n"
      " filename*=utf-8''Gr%C3%BC%C3%9Fe.txt\r\nContent-Transfer-Encoding: base64\r\n\r\nb25l\r\n"
      "--E\r\nContent-Type: application/octet-stream; name=\"=?UTF-8?Q?r=C3=A9sum=C3=A9.pdf?=\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\ndHdv\r\n"
      "--E\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment;\r\n"
      " filename*=utf-8''..%2F..%2Fetc%2Fpasswd\r\nContent-Transfer-Encoding: base64\r\n\r\ndGhyZWU=\r\n"
      "--E\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment;\r\n"
      " filename*=utf-8''bad%0Aname%00.txt\r\nContent-Transfer-Encoding: base64\r\n\r\nZm91cg==\r\n"
      "--E--\r\n";
  CMimeParser parser(&Folder());
  ASSERT_EQ(CMimeParser::Result::Stored, parser.ParseMessageBytes(message, kFallback));
  CMailMsg* msg = parser.GetLastRecord();
  struct Expect {
    std::string name;
    std::string bytes;
  } expected[] = {{"Gr\xC3\xBC\xC3\x9F"
                   "e.txt",
                   "one"},
                  {"r\xC3\xA9sum\xC3\xA9.pdf", "two"},
                  {"passwd", "three"},
                  {"badname.txt", "four"}};
  EXPECT_EQ(4, msg->attachments.GetCount());
  for (const Expect& e : expected) {
    CAttachm* att = msg->FindAttachment(e.name.c_str());
    ASSERT_NE(nullptr, att) << Printable(e.name) << "\n" << DumpRecord(*msg);
    // Whatever the decoded name, the stored file lies under attachm/ and its name starts with
    // "att".
    EXPECT_EQ(0u, att->file.str().find(MailPath("attachm/att"))) << att->file.str();
    EXPECT_EQ(e.bytes, ReadFileBytes(att->file.str()));
  }
}

TEST(MimeKey, Table) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* expected;
  };
  // Per these cases the first Message-ID wins, angle brackets and surrounding blanks are stripped,
  // and a folded value is read from its continuation. A header that only contains "Message-ID" in
  // its name is ignored. An "id" token on a Received continuation line, up to ";", goes in front
  // of the id: "4F2A91C0" and "m@x" give "4F2A91C0m@x". An id on the Received line itself is not
  // used. A missing or empty id falls back.
  const Case cases[] = {
      {"angle brackets", {"Message-ID: <abc@x>"}, "abc@x"},
      {"no brackets", {"Message-Id:   abc@x  "}, "abc@x"},
      {"folded", {"Message-ID:", " <folded@x>"}, "folded@x"},
      {"first of two", {"Message-ID: <one@x>", "Message-ID: <two@x>"}, "one@x"},
      {"received id first",
       {"Received: from a by b", "\tby mx with ESMTP id 4F2A91C0;", "\tTue, 3 Feb 1998", "Message-ID: <m@x>"},
       "4F2A91C0m@x"},
      {"id only on a continuation line", {"Received: from a id NOTME", "\tby b", "Message-ID: <m@x>"}, "m@x"},
      {"another Received gives none",
       {"Received: from a", "Received: from c", "\tid Q9; x", "Message-ID: <m@x>"},
       "Q9m@x"},
      {"look-alike header is not the id", {"X-Original-Message-ID: <orig@x>", "Message-ID: <m@x>"}, "m@x"},
      {"no Message-ID", {"Subject: none"}, kFallback},
      {"empty brackets", {"Message-ID: <>"}, kFallback},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(c.expected, CMimeParser::MakeKey(c.lines, kFallback).c_str()) << c.what;
}

TEST(MimeAddress, ExtractTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The address comes from angle brackets, even unclosed ones, or else from a bare token with any
  // trailing comment dropped. Text with no address, a name alone or an empty group, becomes empty.
  const Case cases[] = {
      {"Jane Doe <jane@example.org>", "jane@example.org"},
      {"\"Doe, Jane\" <jane@example.org>", "jane@example.org"},
      {"jane@example.org (Jane Doe)", "jane@example.org"},
      {"  jane@example.org", "jane@example.org"},
      {"Jane Doe", ""},
      {"undisclosed-recipients:;", ""},
      {"<jane@example.org", "jane@example.org"},
  };
  for (const auto& c : cases) {
    CString text(c.in);
    // ExtractAddress rewrites its argument in place, so the result is read back from text.
    CMimeParser::ExtractAddress(text);
    EXPECT_STREQ(c.out, text.c_str()) << c.in;
  }
}

TEST(MimeAddress, SplitKeepsCommasInsideNames) {
  CStringList list;
  // Commas inside quotes or parentheses do not split. Each item is reduced to its address, and the
  // empty items from the trailing commas are dropped.
  CMimeParser::SplitAddresses("\"Smith, Joe\" <joe@x.net>, ann@x.net (Ann, A.),  Bob <bob@x.net>,,", list);
  std::string joined;
  // A ";" after every item makes an extra or missing item visible in the joined text.
  for (POSITION pos = list.GetHeadPosition(); pos;) joined += list.GetNext(pos).str() + ";";
  EXPECT_EQ("joe@x.net;ann@x.net;bob@x.net;", joined);
}

TEST(MimeDate, NormalizeTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Dates come out as MM/DD/YY followed by the time as given: "3 Feb 98 10:11" keeps no seconds, a
  // one-digit hour is padded ("7:08:09" gives "07:08:09") and the zone is dropped. A weekday needs
  // its comma. Input that does not parse (empty, no comma, misspelled month) gives a field of
  // blanks.
  const Case cases[] = {
      {"Tue, 3 Feb 1998 10:11:12 -0500", "02/03/98 10:11:12"},
      {"3 Feb 98 10:11", "02/03/98 10:11"},
      {"Mon, 12 Jan 2004 23:59:01 +0000", "01/12/04 23:59:01"},
      {"Sat, 21 Aug 2021 7:08:09 +0200", "08/21/21 07:08:09"},
      {"Wed, 30 Jun 1999 00:00:00 GMT", "06/30/99 00:00:00"},
      {"Thu, 1 Jul 1999 01:02:03", "07/01/99 01:02:03"},
      {"1 Mar 2000 12:00:00", "03/01/00 12:00:00"},
      {"1 May 2000 12:00:00", "05/01/00 12:00:00"},
      {"1 Apr 2000 12:00:00", "04/01/00 12:00:00"},
      {"1 Sep 2000 12:00:00", "09/01/00 12:00:00"},
      {"1 Oct 2000 12:00:00", "10/01/00 12:00:00"},
      {"1 Nov 2000 12:00:00", "11/01/00 12:00:00"},
      {"1 Dec 2000 12:00:00", "12/01/00 12:00:00"},
      {"", "          "},
      {"Tue 3 Feb 1998", "          "},
      {"3 F3b 1998", "          "},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.out, CMimeParser::NormalizeDate(c.in).c_str()) << c.in;
}

}  // namespace
