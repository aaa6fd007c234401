// The message record: its folder-file form, reading it back, and the files
// it names.

#include <filesystem>
#include <string>

#include "mail/store/Attachm.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MimeParser.h"
#include "mail/store/RecordFormat.h"
#include "mail/store/StoreFiles.h"
#include "platform/core/Profile.h"
#include "tests/mail/store/StoreTest.h"
#include "tests/support/PeakMemory.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Joins the list's entries, each followed by a bar, so a whole list compares as one string; an
// empty list gives an empty string, and the trailing bar shows the last entry ended where it
// should.
std::string ListText(const CStringList& list) {
  std::string out;
  // GetNext returns the entry at pos and moves pos on, and the loop stops when pos comes back null
  // after the tail.
  for (POSITION pos = list.GetHeadPosition(); pos;) out += list.GetNext(pos).str() + "|";
  return out;
}

}  // namespace

// Each case is written with AppendField and read back with NextField. From the cases: under Comma
// a comma inside is stored as %2C, while a percent sign is escaped as %25 only where it would read
// as an escape, so "50%" and "%2" stay as they are and "%2C literal" becomes "%252C literal".
// Under CommaAmpBar a comma stays, and only the bar that would finish ",&|" is escaped as %7C.
// NUL, CR and LF become %00, %0D and %0A under every ending, and LineEnd adds no terminator.
TEST(RecordFormat, FieldsSurviveTheirTerminators) {
  using recordformat::FieldEnd;
  // The text to store, the ending it is written with, and the exact bytes expected, terminator
  // included.
  struct Case {
    std::string text;
    FieldEnd end;
    std::string stored;
  } cases[] = {
      {"plain", FieldEnd::Comma, "plain,"},
      {"a,b", FieldEnd::Comma, "a%2Cb,"},
      {"50%", FieldEnd::Comma, "50%,"},
      {"%2C literal", FieldEnd::Comma, "%252C literal,"},
      {"%2", FieldEnd::Comma, "%2,"},
      {"line\r\nbreak", FieldEnd::Comma, "line%0D%0Abreak,"},
      {"Hello, world", FieldEnd::CommaAmpBar, "Hello, world,&|"},
      {"a,&|b", FieldEnd::CommaAmpBar, "a,&%7Cb,&|"},
      {"ends in ,&", FieldEnd::CommaAmpBar, "ends in ,&,&|"},
      {"ends in ,", FieldEnd::CommaAmpBar, "ends in ,,&|"},
      {"pipe | alone", FieldEnd::CommaAmpBar, "pipe | alone,&|"},
      {std::string("nul\0inside", 10), FieldEnd::CommaAmpBar, "nul%00inside,&|"},
      {std::string("\0", 1), FieldEnd::Comma, "%00,"},
      {"%00 literal", FieldEnd::Comma, "%2500 literal,"},
      {std::string("to\0list", 7), FieldEnd::LineEnd, "to%00list"},
  };
  for (const Case& c : cases) {
    std::string out;
    // AppendField appends to out, so out holds only this case's field and its ending.
    recordformat::AppendField(out, c.text, c.end);
    EXPECT_EQ(c.stored, out) << Printable(c.text);
    // NextField takes from the front of rest and advances it past the field and its terminator.
    std::string_view rest = out;
    std::string back;
    ASSERT_TRUE(recordformat::NextField(rest, c.end, back)) << Printable(out);
    EXPECT_EQ(c.text, back) << Printable(out);
    // An empty rest shows the reader took exactly what the writer wrote, neither stopping early
    // inside the text nor needing more bytes.
    EXPECT_TRUE(rest.empty()) << Printable(out);
  }
}

// The golden fixture checked here is also the file read back in the next test, so the format is
// pinned from both the writing and the reading side. The header list holds a From line that
// already ends in CRLF and an X-QVTo line that comes from the sender.
TEST_F(MailStoreTest, RecordIsWrittenByteForByte) {
  CMailMsg msg;
  for (const char* line :
       {"Received: from mx by host id 12AB; Mon", "From: \"Doe, John\" <john@example.com>\r\n",
        "Subject: Hello, world", "X-QVTo: spoof@example.com", "Message-ID: <m1@example.com>"})
    msg.headerLines.AddTail(line);
  // Eleven bytes are given here; read back, bodySize is 12, one more than the text, the same +1
  // that InlineRecord writes below.
  msg.SetBody("Hi there.\r\n", 11);
  msg.mime = 1;
  msg.charset = 1;
  msg.encoding = 3;
  msg.read = 0;
  msg.serverRef = 1;
  msg.date = "02/03/98 10:11:12";
  msg.fromAddress = "john@example.com";
  msg.sizeText = "0000011";
  msg.id = "12ABm1@example.com";
  msg.from = "\"Doe, John\" <john@example.com>";
  msg.subject = "Hello, world";
  msg.filtered = 1;
  msg.AddFolderRef("Inbox");
  // This folder name holds a comma, so the record must escape it inside its field.
  msg.AddFolderRef("Saved, old");
  msg.filteredTo = "Inbox";
  msg.toList.AddTail("a@example.com");
  msg.toList.AddTail("b@example.com");
  msg.ccList.AddTail("c@example.com");
  // The attachment's file lies in the mailbox's attachm directory, and the same path has to come
  // back when the record is read.
  CAttachm* att = new CAttachm;
  att->name = "report.txt";
  att->file = g_MailboxDir + "attachm/att0001.txt";
  att->encoding = 3;
  att->size = 42;
  msg.SetAttachment(att);

  std::string out;
  // AppendRecord appends to out, which starts empty, so out is the whole record.
  msg.AppendRecord(out);
  std::string golden = ReadFileBytes(FixturePath("mail/record.golden"));
  EXPECT_EQ(Printable(golden), Printable(out));
}

// The golden record is written as the Inbox file, loaded by CFolder, checked field by field, and
// then saved again to show the file comes back unchanged.
TEST_F(MailStoreTest, RecordReadsBackFromItsFolderFile) {
  WriteFileBytes(MailPath("Inbox"), ReadFileBytes(FixturePath("mail/record.golden")));
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  ASSERT_EQ(1, folder.GetMessageCount());
  int pos = folder.GetFirstMsgPos();
  // GetNextMsg returns the message at pos and moves pos on; -1 means no message follows.
  CMailMsg* msg = folder.GetNextMsg(pos);
  ASSERT_NE(nullptr, msg);
  EXPECT_EQ(-1, pos);
  // The From header was added with a trailing CRLF, yet it reads back without one: the line ending
  // is not kept as part of the header text.
  EXPECT_EQ(
      "Received: from mx by host id 12AB; Mon|From: \"Doe, John\" <john@example.com>|Subject: Hello, world|"
      "X-QVTo: spoof@example.com|Message-ID: <m1@example.com>|",
      ListText(msg->headerLines));
  EXPECT_EQ("a@example.com|b@example.com|", ListText(msg->toList));
  EXPECT_EQ("c@example.com|", ListText(msg->ccList));
  EXPECT_EQ(12, msg->bodySize);
  ASSERT_TRUE(msg->body);
  EXPECT_STREQ("Hi there.\r\n", msg->body.get());
  EXPECT_EQ(1, msg->mime);
  EXPECT_EQ(0, msg->multipart);
  EXPECT_EQ(1, msg->charset);
  EXPECT_EQ(3, msg->encoding);
  EXPECT_EQ(0, msg->read);
  EXPECT_EQ(1, msg->serverRef);
  // The body is stored inline in the folder file, so it counts as retrieved and no message file is
  // named.
  EXPECT_EQ(1, msg->bodyRetrieved);
  EXPECT_EQ("02/03/98 10:11:12", msg->date);
  EXPECT_EQ("john@example.com", msg->fromAddress);
  EXPECT_TRUE(msg->msgFile.IsEmpty());
  EXPECT_EQ("0000011", msg->sizeText);
  EXPECT_EQ("12ABm1@example.com", msg->id);
  EXPECT_EQ("\"Doe, John\" <john@example.com>", msg->from);
  EXPECT_EQ("Hello, world", msg->subject);
  EXPECT_EQ(1, msg->filtered);
  ASSERT_EQ(2, msg->GetFolderRefCount());
  // Index 1 is the second reference, and its comma survives the round trip.
  EXPECT_EQ("Saved, old", msg->GetFolderRefName(1));
  // Indexes past the end and below zero give an empty name rather than failing.
  EXPECT_EQ("", msg->GetFolderRefName(2));
  EXPECT_EQ("", msg->GetFolderRefName(-1));
  EXPECT_EQ("Inbox", msg->filteredTo);
  EXPECT_EQ(1, msg->hasAttachments);
  CAttachm* att = msg->FindAttachment("report.txt");
  ASSERT_NE(nullptr, att);
  EXPECT_EQ(g_MailboxDir + "attachm/att0001.txt", att->file);
  EXPECT_EQ(42, att->size);

  // Written again, the folder is the same file.
  ASSERT_TRUE(folder.Save());
  EXPECT_EQ(Printable(ReadFileBytes(FixturePath("mail/record.golden"))),
            Printable(ReadFileBytes(MailPath("Inbox"))));
}

// What a sender controls (header lines, the From text, attachment names)
// must not turn into the store's own metadata or into a path outside the
// mailbox.
TEST_F(MailStoreTest, HostileMessageStaysInsideTheMailbox) {
  // The subject holds ",&|", the terminator of a CommaAmpBar field.
  CMailMsg* msg = MakeMsg("evil1", "a,&|b", "x");
  // This header copies the store's own metadata line, with a "..\\..\\victim" path inside it; the
  // lines below copy the database line in lower case, a header already quoted with ">", and the
  // "From ###@###" text that starts each record in a folder file.
  msg->headerLines.AddTail("X-QVMessage: 1,0,0,0,0,3,1,0,d,a,..\\..\\victim,s,id,&|f,&|s,&|");
  msg->headerLines.AddTail("x-qvdatabase: 0,0,,");
  msg->headerLines.AddTail(">X-QVTo: already quoted");
  msg->headerLines.AddTail("Subject: From ###@### in the middle");
  msg->headerLines.AddTail("From ###@###");
  // The address holds commas followed by a path and a size, the same shape as the metadata fields
  // after it.
  msg->fromAddress = "evil@example.com,..\\..\\..\\victim,0000001";
  msg->from = "Evil, Inc. <evil@example.com>";
  // SetMsgFileName names a file under msg/, and the body goes there; bodySize 5 is the 4 bytes of
  // "body" plus one.
  ASSERT_TRUE(msg->SetMsgFileName());
  CString ownFile = msg->msgFile;
  WriteFileBytes(ownFile.str(), "body");
  msg->bodySize = 5;

  CAttachm* att = new CAttachm;
  att->name = "../../x";
  att->ownName = 1;
  // With ownName set, CreateFile keeps only the last component of the name, so "../../x" becomes
  // "x" inside attachm.
  att->CreateFile();
  EXPECT_EQ(g_MailboxDir + "attachm/x", att->file);
  msg->SetAttachment(att);
  CAttachm* hidden = new CAttachm;
  hidden->name = "..";
  hidden->ownName = 1;
  // ".." leaves no usable name, so the file falls back to a numbered one.
  hidden->CreateFile();
  EXPECT_EQ(g_MailboxDir + "attachm/att0001", hidden->file);
  msg->SetAttachment(hidden);

  {
    // The inner scope ends this folder before the second CFolder reads what Save wrote.
    CFolder folder("Inbox", g_MailboxDir + "Inbox");
    ASSERT_TRUE(folder.AddMessage(msg));
    ASSERT_TRUE(folder.Save());
  }
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  ASSERT_EQ(1, folder.GetMessageCount());
  CMailMsg* back = folder.FindMessage("evil1");
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(ownFile, back->msgFile);
  EXPECT_EQ("evil@example.com,..\\..\\..\\victim,0000001", back->fromAddress);
  EXPECT_EQ("Evil, Inc. <evil@example.com>", back->from);
  EXPECT_EQ("a,&|b", back->subject);
  // The size comes back as MakeMsg's default, not as the ",0000001" at the end of the hostile
  // address.
  EXPECT_EQ("0000000", back->sizeText);
  // Every injected header reads back as plain header text, in order and unchanged, after the
  // Message-ID line that MakeMsg added.
  EXPECT_EQ(
      "Message-ID: <evil1>|X-QVMessage: 1,0,0,0,0,3,1,0,d,a,..\\..\\victim,s,id,&|f,&|s,&||"
      "x-qvdatabase: 0,0,,|>X-QVTo: already quoted|Subject: From ###@### in the middle|From ###@###|",
      ListText(back->headerLines));
  // None of the headers was turned into a recipient.
  EXPECT_TRUE(back->toList.IsEmpty());
  EXPECT_EQ(g_MailboxDir + "attachm/x", back->FindAttachment("../../x")->file);
  EXPECT_EQ(g_MailboxDir + "attachm/att0001", back->FindAttachment("..")->file);
}

// A NUL in a received header must not cut the record's metadata line: the
// record would lose its id on reading and be dropped, though the server's
// copy is gone.
TEST_F(MailStoreTest, NulBytesInReceivedHeadersSurviveStoreAndReload) {
  // NULs are placed in the From, Subject, Date and Message-ID headers, so each of the metadata
  // fields built from them holds one.
  const std::string nul(1, '\0');
  std::string message = "From: \"Eve" + nul + "lyn\" <eve" + nul + "@example.com>\r\n" +
                        "To: joe@example.net\r\nSubject: half" + nul + "way, &| there\r\n" +
                        "Date: Tue, 3 Feb 1998 10:11:12" + nul + " -0500\r\n" + "Message-ID: <nul" + nul +
                        "@example.com>\r\n\r\nbody\r\n";
  CString id, from, fromAddress, subject, date;
  {
    CPopServer folder;
    folder.SetName("DB");
    folder.SetFile(g_MailboxDir + "popdb");
    CMimeParser parser(&folder);
    // The parser stores the message into the folder given to its constructor.
    ASSERT_EQ(CMimeParser::Result::Stored, parser.ParseMessageBytes(message, ""));
    CMailMsg* msg = parser.GetLastRecord();
    // The fields are copied out before the folder and parser go out of scope at the closing brace.
    id = msg->id;
    from = msg->from;
    fromAddress = msg->fromAddress;
    subject = msg->subject;
    date = msg->date;
    ASSERT_TRUE(folder.WriteFolderFile());
  }
  // Sixteen bytes: the Message-ID contents without angle brackets, with the NUL kept.
  EXPECT_EQ(std::string("nul\0@example.com", 16), id.str());
  EXPECT_NE(std::string::npos, subject.str().find('\0'));
  std::string file = ReadFileBytes(MailPath("popdb"));
  // From the metadata line's start to its CRLF there must be no NUL; each one is written as %00,
  // as in the first test.
  size_t line = file.find("X-QVMessage: ");
  ASSERT_NE(std::string::npos, line);
  EXPECT_EQ(std::string::npos, file.substr(line, file.find("\r\n", line) - line).find('\0'))
      << Printable(file);

  CPopServer back;
  back.SetName("DB");
  back.SetFile(g_MailboxDir + "popdb");
  // A reload that lost the id would drop the record, so the count shows that the whole record was
  // read.
  ASSERT_EQ(1, back.GetMessageCount());
  int pos = back.GetFirstMsgPos();
  CMailMsg* msg = back.GetNextMsg(pos);
  ASSERT_NE(nullptr, msg);
  EXPECT_EQ(id.str(), msg->id.str());
  EXPECT_EQ(from.str(), msg->from.str());
  EXPECT_EQ(fromAddress.str(), msg->fromAddress.str());
  EXPECT_EQ(subject.str(), msg->subject.str());
  EXPECT_EQ(date.str(), msg->date.str());
  EXPECT_EQ(1, msg->bodyRetrieved);
  EXPECT_STREQ("body\r\n", msg->body.get());
}

// Whatever paths the fixture stores, the message file is read as a name under msg/ and attachment
// files as names under attachm/, or left empty.
TEST_F(MailStoreTest, StoredPathsAreReadAsNamesInsideTheMailbox) {
  WriteFileBytes(MailPath("Inbox"), ReadFileBytes(FixturePath("mail/hostile_folder")));
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  ASSERT_EQ(2, folder.GetMessageCount());
  CMailMsg* first = folder.FindMessage("h1");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(g_MailboxDir + "msg/passwd", first->msgFile);
  // The first message's body is not loaded.
  EXPECT_FALSE(first->body);
  EXPECT_EQ(g_MailboxDir + "attachm/x", first->FindAttachment("x.txt")->file);
  // This attachment's stored path is read as no file at all.
  EXPECT_EQ("", first->FindAttachment("y.txt")->file);
  EXPECT_EQ(g_MailboxDir + "attachm/z.txt", first->FindAttachment("z.txt")->file);
  CMailMsg* second = folder.FindMessage("h2");
  ASSERT_NE(nullptr, second);
  ASSERT_TRUE(second->body);
  EXPECT_STREQ("body!", second->body.get());
}

TEST_F(MailStoreTest, DamagedBodySizeReadsNoMoreThanTheFile) {
  // The size field claims 99999999 bytes, but only "short" follows the blank line.
  WriteFileBytes(MailPath("Inbox"),
                 "From ###@###\r\nX-QVMessage: 99999999,0,0,0,0,3,1,0,d,a,,s,big,&|f,&|s,&|\r\n"
                 "X-QVDatabase: 0,0,,\r\n\r\nshort");
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  ASSERT_EQ(1, folder.GetMessageCount());
  CMailMsg* msg = folder.FindMessage("big");
  ASSERT_NE(nullptr, msg);
  // Five bytes of body plus the one extra byte that bodySize counts.
  EXPECT_EQ(6, msg->bodySize);
  EXPECT_STREQ("short", msg->body.get());
}

namespace {

// A record as the store writes it, its inline body's size given by size
// (the body's own when negative).
std::string InlineRecord(const std::string& id, const std::string& body, long size = -1) {
  // A size below zero means the body's own length plus one; "first body" has 10 bytes, so its
  // field is 11.
  CString line;
  line.Format("X-QVMessage: %ld,0,0,0,0,3,1,0,d,a,,0000000,%s,&|f,&|s,&|\r\n",
              size < 0 ? static_cast<long>(body.size() + 1) : size, id.c_str());
  // Each record starts with the "From ###@###" marker, then the metadata and database lines, a
  // blank line, the body and a CRLF.
  return "From ###@###\r\n" + line.str() + "X-QVDatabase: 0,1,Inbox,0,Inbox,\r\n\r\n" + body + "\r\n";
}

}  // namespace

// A body size that runs over the next record's marker, or stops short of
// it, is damage: the body ends where the next record begins, the user is
// told once which folder, and the file is kept aside before it is written
// again. A body that holds the marker text under its right size is no damage.
TEST_F(MailStoreTest, DamagedBodySizeEndsAtTheNextRecord) {
  // Two lines of body with no marker inside.
  const std::string plain = "second body\r\nwith two lines";
  // Here the marker text sits inside the body, after a CRLF, where a reader that scans for markers
  // could mistake it for a new record.
  const std::string quoting = "second body\r\nFrom ###@### quoted in the text";
  struct Case {
    const char* what;
    const std::string& second;
    long size;  // of the second body; -1 its own
    bool damaged;
  } cases[] = {
      {"runs over the file", plain, 999999, true},
      {"runs into the third record", plain, static_cast<long>(plain.size()) + 20, true},
      {"stops short", plain, 5, true},
      {"right, holding the marker", quoting, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty mailbox, and Told is cleared, so the counts below belong to
    // this case alone.
    std::filesystem::remove_all(g_MailboxDir.str());
    AfxCreateDirectory(g_MailboxDir + "msg");
    Told().clear();
    // All three records with their right sizes, which is what Save is expected to write.
    const std::string whole =
        InlineRecord("m1", "first body") + InlineRecord("m2", c.second) + InlineRecord("m3", "third body");
    // The same records with only m2's size changed to the case's value.
    const std::string file = InlineRecord("m1", "first body") + InlineRecord("m2", c.second, c.size) +
                             InlineRecord("m3", "third body");
    WriteFileBytes(MailPath("Inbox"), file);
    CFolder folder("Inbox", g_MailboxDir + "Inbox");
    ASSERT_EQ(3, folder.GetMessageCount());
    // In every case each body reads back whole, so the reader ends a wrong-sized body where the
    // next record begins.
    for (auto [id, body] : {std::pair{"m1", "first body"}, {"m2", c.second.c_str()}, {"m3", "third body"}}) {
      CMailMsg* msg = folder.FindMessage(id);
      ASSERT_NE(nullptr, msg) << id;
      ASSERT_TRUE(msg->body) << id;
      EXPECT_STREQ(body, msg->body.get()) << id;
    }
    // Damage is told once, and a right size that holds the marker text is told nothing.
    ASSERT_EQ(c.damaged ? 1u : 0u, Told().size());
    if (c.damaged) {
      EXPECT_EQ(MailStoreStatus::Damaged, Told()[0].status);
      EXPECT_EQ(IDS_MAIL_FOLDER_DAMAGED, Told()[0].nStringId);
      EXPECT_EQ(g_MailboxDir + "Inbox", Told()[0].strArg);
    }
    ASSERT_TRUE(folder.Save());
    EXPECT_EQ(whole, ReadFileBytes(MailPath("Inbox")));
    // The damaged file is kept aside as Inbox.bad exactly as it was, and nothing is kept aside in
    // the right case.
    EXPECT_EQ(c.damaged ? file : "", ReadFileBytes(MailPath("Inbox.bad")));
    // Saving tells nothing more.
    EXPECT_EQ(c.damaged ? 1u : 0u, Told().size());
  }
  // The store only tells the mail windows; it shows no message box itself.
  EXPECT_TRUE(Shown().empty());
}

TEST_F(MailStoreTest, CountersWrapAndSkipFilesInUse) {
  // With the counter at 99999, the next message file number wraps to 0, and the stored counter
  // becomes 0.
  WritePrivateProfileString("Mail", "MsgFileNum", "99999", g_ProfileFile);
  CMailMsg msg;
  ASSERT_TRUE(msg.SetMsgFileName());
  EXPECT_EQ(g_MailboxDir + "msg/msg00000", msg.msgFile);
  EXPECT_EQ(0u, GetPrivateProfileInt("Mail", "MsgFileNum", -1, g_ProfileFile));

  // att0000 still holds a live attachment: the wrapped counter passes it.
  WritePrivateProfileString("Mail", "AttachmFileNum", "9999", g_ProfileFile);
  WriteFileBytes(MailPath("attachm/att0000.doc"), "live");
  CAttachm att;
  att.name = "letter.doc";
  att.numberedName = 1;
  att.CreateFile();
  EXPECT_EQ(g_MailboxDir + "attachm/att0001.doc", att.file);
  // CreateFile clears numberedName once the file is named.
  EXPECT_EQ(0, att.numberedName);
  EXPECT_EQ(1u, GetPrivateProfileInt("Mail", "AttachmFileNum", -1, g_ProfileFile));
  EXPECT_EQ("live", ReadFileBytes(MailPath("attachm/att0000.doc")));

  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"a.jpeg", "att0002.jpe"}, {".profile", "att0003"}, {"noext", "att0004"}, {"a./b", "att0005"}};
  for (const Case& c : cases) {
    CAttachm numbered;
    numbered.name = c.name;
    numbered.AllocateFileName();
    EXPECT_EQ(g_MailboxDir + "attachm/" + c.file, numbered.file) << c.name;
  }
}

// A free own name is kept as it is. Otherwise a number from 0 upward goes before the extension, so
// after a0 to a9 comes a10, and a name with no extension gets the number at its end. Any directory
// part is dropped.
TEST_F(MailStoreTest, NamedAttachmentFilesAreMadeUnique) {
  struct Case {
    const char* name;
    std::vector<std::string> taken;
    const char* file;
  } cases[] = {
      {"a.txt", {}, "a.txt"},
      {"a.txt", {"a.txt"}, "a0.txt"},
      {"a.txt", {"a.txt", "a0.txt"}, "a1.txt"},
      {"report.doc",
       {"report.doc", "report0.doc", "report1.doc", "report2.doc", "report3.doc", "report4.doc",
        "report5.doc", "report6.doc", "report7.doc", "report8.doc", "report9.doc"},
       "report10.doc"},
      {"plain", {"plain"}, "plain0"},
      {"dir/sub/name.txt", {}, "name.txt"},
  };
  for (const Case& c : cases) {
    // Each case gets its own directory, with g_MailboxDir pointed at it, so files taken in one
    // case don't carry into the next.
    testsupport::TempDir dir;
    g_MailboxDir = (dir.Path() + "/").c_str();
    AfxCreateDirectory(g_MailboxDir + "attachm");
    for (const std::string& t : c.taken) WriteFileBytes(dir.Path() + "/attachm/" + t, "x");
    CAttachm att;
    att.name = c.name;
    att.ownName = 1;
    att.CreateFile();
    EXPECT_EQ(g_MailboxDir + "attachm/" + c.file, att.file) << c.name;
  }
}

TEST_F(MailStoreTest, IdFromHeadersOfAnOldRecord) {
  WriteFileBytes(
      MailPath("Inbox"),
      "From ###@###\r\nReceived: from mx\r\n\tby host id AB12x; Mon\r\nSubject: s\r\n"
      "Message-ID: <old@example.com>\r\nX-QVMessage: 0,0,0,0,0,3,1,1,d,a,,0,,&|f,&|s,&|\r\n\r\n\r\n");
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  ASSERT_EQ(1, folder.GetMessageCount());
  CMailMsg* msg = folder.FindMessage("AB12xold@example.com");
  ASSERT_NE(nullptr, msg);
  EXPECT_EQ(0, msg->serverRef);
  // With no database line, the filtered-to name and the first folder reference both fall back to
  // the name of the folder holding the record.
  EXPECT_EQ("Inbox", msg->filteredTo);
  EXPECT_EQ("Inbox", msg->GetFolderRefName(0));
}

TEST_F(MailStoreTest, SearchHeadersAndBody) {
  CMailMsg msg;
  msg.from = "Ann <ann@example.com>";
  msg.subject = "Quarterly Report";
  msg.SetBody("Numbers are UP this time", 24);
  // CMsgSearch's third value is case matching, the place where matchCase is passed further down.
  struct Case {
    CMsgSearch search;
    int offset;
    BOOL found;
    int at;
  } cases[] = {
      {{"report", "", 0, 1}, 0, TRUE, 0}, {{"report", "", 1, 1}, 0, FALSE, 0},
      {{"", "", 0, 1}, 0, TRUE, 0},       {{"", "up", 0, 0}, 0, TRUE, 12},
      {{"", "up", 1, 0}, 0, FALSE, 0},    {{"", "numbers", 0, 0}, 1, FALSE, 1},
  };
  for (const Case& c : cases) {
    int offset = c.offset;
    EXPECT_EQ(c.found, msg.Search(c.search, offset)) << c.search.headerText << "/" << c.search.bodyText;
    EXPECT_EQ(c.at, offset) << c.search.bodyText;
  }
  // A long body is searched to its end.
  CMailMsg big;
  // 65001 bytes, ending in "END", so the only match sits at 64998, beyond the first 65000 bytes.
  std::string text(65001, 'a');
  text.replace(text.size() - 3, 3, "END");
  big.SetBody(text.data(), static_cast<int>(text.size()));
  int offset = 0;
  EXPECT_TRUE(big.Search({"", "end", 0, 0}, offset));
  EXPECT_EQ(65001 - 3, offset);
}

// A long body in its message file is searched a piece at a time, never held
// whole: a match that runs across two pieces is found, case is folded or
// not, a search goes on from its offset, and the peak memory stays small.
TEST_F(MailStoreTest, SearchOfALongBodyInItsFileHoldsLittleOfIt) {
  // kA = 1 MiB - 3 and kB = 2 MiB - 1, so the six-byte matches placed there cross the 1 MiB and 2
  // MiB marks; kC puts the last one in the final six bytes of 24 MiB.
  const int kA = (1 << 20) - 3, kB = (2 << 20) - 1;
  std::string body(24 << 20, '.');
  const int kC = static_cast<int>(body.size()) - 6;
  body.replace(kA, 6, "needle");
  body.replace(kB, 6, "Needle");
  body.replace(kC, 6, "NEEDLE");
  CMailMsg msg;
  msg.msgFile = g_MailboxDir + "msg/msg00001";
  ASSERT_TRUE(WriteFileBytes(msg.msgFile.str(), body));
  // The file holds the body, and bodySize is its length plus one, the same convention as an inline
  // body.
  msg.bodySize = static_cast<LONG>(body.size() + 1);
  // The test's own copy is freed so that it doesn't count in the peak measured for each case.
  body = std::string();
  struct Case {
    const char* text;
    int matchCase;
    int offset;
    BOOL found;
    int at;
  } cases[] = {
      {"needle", 0, 0, TRUE, kA},           {"needle", 0, kA + 1, TRUE, kB},
      {"needle", 0, kB + 1, TRUE, kC},      {"needle", 1, 0, TRUE, kA},
      {"Needle", 1, kA, TRUE, kB},          {"NEEDLE", 1, 0, TRUE, kC},
      {"needle", 0, kC + 1, FALSE, kC + 1}, {"", 0, 5, TRUE, 5},
      {"needle", 0, kC + 7, FALSE, kC + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.matchCase ? " (case)" : "") + " from " + std::to_string(c.offset));
    testsupport::PeakMemory peak;
    int offset = c.offset;
    EXPECT_EQ(c.found, msg.Search({"", c.text, c.matchCase, 0}, offset));
    EXPECT_EQ(c.at, offset);
    // Growth under 16 MiB for a 24 MiB body shows that the body is never held whole.
    EXPECT_LT(peak.Growth(), 16 << 20) << "bytes more at the peak";
  }
  // Searching the file never loads the body into the message.
  EXPECT_EQ(nullptr, msg.body.get());
}
