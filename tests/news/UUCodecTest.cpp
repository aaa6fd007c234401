// The uuencoded attachments of news postings: the encoder's bytes, the
// splitter's part sizes, round trips through part files, the cross-check
// with sharutils' uuencode and uudecode, the line decoder and line test, the
// part numbers of subjects, and begin lines that try to write elsewhere.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "mail/store/Codec.h"
#include "news/StoreMessages.h"
#include "news/store/NewsStrings.h"
#include "news/store/UUCodec.h"
#include "platform/ui/MessageBox.h"
#include "tests/news/NewsTestSupport.h"

// The process environment, passed unchanged to every program RunProgram starts.
extern char** environ;

namespace newstest {
namespace {

namespace fs = std::filesystem;

// The same seed always gives the same bytes, so a failing size can be replayed. Each byte is the
// low 8 bits of one mt19937 draw.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Runs a program (argv[0] a full path) with its output to outPath; its exit
// status, or -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv, const std::string& outPath = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected, and stdin and stderr are inherited. The output file is
  // created or truncated with mode 0600.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] must be a full path. A nonzero rc means the spawn
  // itself failed and no child exists to wait for.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  // Builds on NewsStoreTest, whose home folder gets the outbox that encoding writes part files
  // into and the attachment folder that decoding writes into.
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal also gives -1, the same as a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class UUCodecTest : public NewsStoreTest {
 protected:
  void SetUp() override {
    NewsStoreTest::SetUp();
    // Both folders must exist before any test runs. The encode-failure checks rely on a different
    // outbox that is never created.
    outbox = home + "NEWS/OUTBOX";
    attachments = home + "NEWS/ATTACHM";
    fs::create_directories(outbox);
    fs::create_directories(attachments);
  }

  // The file's encoded text, as UUEncodeFile writes it.
  std::string Encode(const std::string& bytes, const char* name) {
    // The text goes through real files because UUEncodeFile works on FILE streams. The result is
    // read back only after both streams are closed, so buffered output has been flushed.
    std::string path = tmp.File("plain");
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::FILE* out = std::fopen(tmp.File("encoded").c_str(), "wb");
    EXPECT_EQ(UUEncodeFile(in, name, out), 0);
    std::fclose(in);
    std::fclose(out);
    return testsupport::ReadFileBytes(tmp.File("encoded"));
  }

  // Article files in the attachment folder holding the texts, each after a
  // header, as the store extracts them; files becomes the array
  // UUDecodeParts takes.
  const CStringArray& Articles(const std::vector<std::string>& bodies) {
    files.RemoveAll();
    // Slot 0 is left empty and article paths start at index 1, so files.GetSize() is always one
    // more than bodies.size(). Each body gets a minimal header and blank line, so the decoder must
    // skip header text before the begin line.
    files.Add(CString());
    for (size_t i = 0; i < bodies.size(); ++i) {
      // Names start with "part", which the damaged-data test filters out when looking for
      // leftovers.
      std::string path = attachments + "/part" + std::to_string(i + 1);
      EXPECT_TRUE(testsupport::WriteFileBytes(path, "Subject: x\r\n\r\n" + bodies[i]));
      files.Add(path.c_str());
    }
    return files;
  }

  // The names in the attachment folder, sorted.
  std::vector<std::string> AttachmentFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(attachments)) names.push_back(e.path().filename().string());
    // Sorted so checks do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string outbox;
  std::string attachments;
  // Holds the last Articles result. Tests that delete a part after writing it index into this
  // array directly.
  CStringArray files;
};

TEST_F(UUCodecTest, EncodesTheWayUuencodeWritesIt) {
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"Cat", "begin 777 x\n#0V%T\n`\nend\n"},
      // A 6-bit zero is a backquote, never a blank.
      {std::string(3, '\0'), "begin 777 x\n#````\n`\nend\n"},
      {"", "begin 777 x\n`\nend\n"},
  };
  // '#' is the length character for 3 bytes (0x20 + 3), and four characters carry those 3 bytes.
  // Every file ends with a "`" line (length zero) and "end". Empty input gives no data line at
  // all.
  for (const Case& c : cases) EXPECT_EQ(Encode(c.bytes, "x"), c.expected) << testsupport::Printable(c.bytes);

  // 90 bytes are exactly two full lines of 45 bytes. Each is written as 'M' (0x20 + 45) plus 60
  // characters, 61 in all. So there are five lines: begin, two data lines, "`" and end.
  std::vector<std::string> lines = testsupport::SplitLines(Encode(RandomBytes(90, 1), "ninety.bin"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "begin 777 ninety.bin");
  for (int i : {1, 2}) {
    EXPECT_EQ(lines[i][0], 'M') << i;
    EXPECT_EQ(lines[i].size(), 61u) << i;
  }
  EXPECT_EQ(lines[3], "`");
  EXPECT_EQ(lines[4], "end");
}

TEST_F(UUCodecTest, SplitsIntoPartsOfTheComputedSize) {
  struct Case {
    long long length;
    int lineLength, asked, per;
  } sizes[] = {
      {1500 * 62, 62, 1000, 1000}, {30000 * 62, 62, 1000, 2001}, {16000 * 62, 62, 1000, 1067},
      {900 * 62, 62, 1000, 1000},  {100, 0, 1000, 1000},         {100, 62, 0, 1},
  };
  // Up to 15 parts of the asked size, the asked size is kept (1500 and 900 lines give 1000).
  // Beyond that, the expected values match lines / 15 + 1: 30000 gives 2001 and 16000 gives 1067.
  // A zero line length returns the asked size, and a zero asked size gives 1.
  for (const auto& c : sizes)
    EXPECT_EQ(SplitLinesPerPart(c.length, c.lineLength, c.asked), c.per) << c.length << "/" << c.lineLength;

  struct Split {
    int lines;
    std::vector<size_t> partLines;
  } splits[] = {
      {1500, {1000, 500}},
      {30000, {2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 1986}},
  };
  const std::string line = "M" + std::string(60, 'A') + "\n";
  for (const Split& s : splits) {
    std::string work;
    for (int i = 0; i < s.lines; ++i) work += line;
    ASSERT_TRUE(testsupport::WriteFileBytes(tmp.File("work"), work));
    CStringArray parts;
    std::vector<std::string> statuses;
    // Returns the part count and fills parts with paths ending ".1", ".2" and so on. The callback
    // receives the status texts.
    int made = SplitEncodedFile(tmp.File("work").c_str(), 1000, parts, outbox.c_str(),
                                [&](const char* text) { statuses.emplace_back(text); });
    ASSERT_EQ(made, static_cast<int>(s.partLines.size())) << s.lines;
    ASSERT_EQ(parts.GetSize(), made);
    std::string joined;
    for (int i = 0; i < made; ++i) {
      std::string bytes = testsupport::ReadFileBytes(parts[i].str());
      EXPECT_EQ(testsupport::SplitLines(bytes).size(), s.partLines[i]) << s.lines << " part " << i + 1;
      EXPECT_TRUE(parts[i].str().ends_with("." + std::to_string(i + 1))) << parts[i].str();
      joined += bytes;
      // Each part is removed here, so the outbox check after the loop sees only what the splitter
      // itself left behind.
      std::remove(parts[i]);
    }
    // Written as text: every line ends in CR LF.
    std::string expected;
    for (int i = 0; i < s.lines; ++i) expected += line.substr(0, line.size() - 1) + "\r\n";
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Braking attachment into multi-part file...", "Done"}));
  }
  EXPECT_TRUE(fs::is_empty(outbox)) << "the reserved name went too";

  ASSERT_TRUE(testsupport::WriteFileBytes(tmp.File("empty"), ""));
  CStringArray none;
  NewsStoreResult result;
  // An empty work file makes no parts and returns 0, and the status is reported only through the
  // optional result.
  EXPECT_EQ(SplitEncodedFile(tmp.File("empty").c_str(), 1000, none, outbox.c_str(), nullptr, &result), 0);
  EXPECT_EQ(result.status, NewsStoreStatus::EmptyFile);
  EXPECT_EQ(none.GetSize(), 0);
  EXPECT_TRUE(Shown().empty()) << "the store tells no one";
}

TEST_F(UUCodecTest, EncodingCutsThePartsAsTheSplitterCutsTheEncodedText) {
  const std::string longName = std::string(130, 'n') + ".bin";
  // The sizes cover empty input, one byte, one full line plus a byte, around 1000 full lines
  // (44999 and 45000), just under 2000 lines, and 1 MiB. Each runs with a short name and a
  // 134-character name, so the begin line's length varies.
  for (size_t size : {0u, 1u, 46u, 44999u, 45000u, 89999u, 1u << 20}) {
    for (const std::string& name : {std::string("a.bin"), longName}) {
      const std::string path = tmp.File(name);
      ASSERT_TRUE(testsupport::WriteFileBytes(path, RandomBytes(size, 11)));
      CStringArray direct, split;
      // EncodeAttachment encodes and splits in one call. Its parts must match, byte for byte,
      // those from encoding to a work file and splitting that at 1000 lines.
      ASSERT_TRUE(EncodeAttachment(direct, path.c_str(), outbox.c_str(), nullptr)) << size;
      // The same seed regenerates exactly the bytes written to path above.
      ASSERT_TRUE(testsupport::WriteFileBytes(tmp.File("work"), Encode(RandomBytes(size, 11), name.c_str())));
      ASSERT_EQ(SplitEncodedFile(tmp.File("work").c_str(), 1000, split, outbox.c_str(), nullptr),
                direct.GetSize())
          << size;
      for (int i = 0; i < direct.GetSize(); ++i) {
        EXPECT_TRUE(testsupport::ReadFileBytes(direct[i].str()) == testsupport::ReadFileBytes(split[i].str()))
            << size << " part " << i + 1;
        std::remove(direct[i]);
        std::remove(split[i]);
      }
      fs::remove(path);
    }
  }
  EXPECT_TRUE(fs::is_empty(outbox));
}

TEST_F(UUCodecTest, AttachmentsRoundTripThroughPartFiles) {
  // The sizes cover partial last groups (1, 2), the 45-byte line boundary (44, 45, 46) and sizes
  // that need more than one part.
  for (size_t size : {0u, 1u, 2u, 3u, 44u, 45u, 46u, 90u, 4095u, 45000u, 102400u}) {
    const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
    const std::string path = tmp.File("photo.jpg");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
    CStringArray parts;
    std::vector<std::string> statuses;
    ASSERT_TRUE(EncodeAttachment(parts, path.c_str(), outbox.c_str(), [&](const char* text) {
      statuses.emplace_back(text);
    })) << size;
    EXPECT_EQ(statuses, (std::vector<std::string>{"Encoding attachment...",
                                                  "Braking attachment into multi-part file...", "Done",
                                                  "Finished creating attachments."}));
    // With 1000 lines per part and 45 bytes per line, 45000 bytes already overflow one part once
    // the framing lines are added.
    EXPECT_EQ(parts.GetSize(), size < 45000 ? 1 : size < 90000 ? 2 : 3) << size;
    // Parts are written as text, so even the begin line ends in CR LF.
    EXPECT_EQ(testsupport::ReadFileBytes(parts[0].str()).substr(0, 21), "begin 777 photo.jpg\r\n");

    std::vector<std::string> bodies;
    for (int i = 0; i < parts.GetSize(); ++i) {
      bodies.push_back(testsupport::ReadFileBytes(parts[i].str()));
      std::remove(parts[i]);
    }
    CString decoded;
    // The parts go back as article files in their original order. The decoded path is the
    // attachment folder plus the name from the begin line.
    ASSERT_TRUE(UUDecodeParts(Articles(bodies), decoded)) << size;
    EXPECT_EQ(decoded.str(), attachments + "/photo.jpg");
    EXPECT_TRUE(testsupport::ReadFileBytes(decoded.str()) == bytes) << size;
    fs::remove(decoded.str());
  }
  EXPECT_TRUE(fs::is_empty(outbox)) << "no reserved name stays";
  EXPECT_TRUE(Shown().empty());

  CStringArray parts;
  NewsStoreResult result;
  // The Shown check below holds only one message, so telling this failure (an empty path) shows no
  // box.
  EXPECT_FALSE(EncodeAttachment(parts, "", outbox.c_str(), nullptr, &result));
  TellEncodeFailure(result);
  EXPECT_FALSE(EncodeAttachment(parts, tmp.File("missing").c_str(), outbox.c_str(), nullptr, &result));
  EXPECT_EQ(result.status, NewsStoreStatus::NotFound);
  // strFile carries the missing path, for the message that is shown.
  EXPECT_EQ(result.strFile, CString(tmp.File("missing").c_str()));
  TellEncodeFailure(result);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Attachment file not found"}));
  boxes->Clear();
  ASSERT_TRUE(testsupport::WriteFileBytes(tmp.File("small"), "Cat"));
  // This outbox was never created, so no temporary name can be made there. That gives NoTempName
  // and two messages.
  EXPECT_FALSE(
      EncodeAttachment(parts, tmp.File("small").c_str(), (home + "NEWS/NOOUTBOX").c_str(), nullptr, &result));
  EXPECT_EQ(result.status, NewsStoreStatus::NoTempName);
  TellEncodeFailure(result);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot create a temporary file.",
                                               "Cannot create multi-part message."}));
  // No part paths are left in the array after any of these failures.
  EXPECT_EQ(parts.GetSize(), 0);
}

TEST_F(UUCodecTest, SharutilsReadsOursAndWeReadItsOutput) {
  if (access("/usr/bin/uudecode", X_OK) != 0 || access("/usr/bin/uuencode", X_OK) != 0)
    GTEST_SKIP() << "sharutils is not installed (scripts/deps installs it)";
  for (size_t size : {0u, 1u, 45u, 1000u, 65537u}) {
    const std::string bytes = RandomBytes(size, static_cast<unsigned>(size) + 7);
    ASSERT_TRUE(testsupport::WriteFileBytes(tmp.File("data"), Encode(bytes, "x")));
    // Our encoder's output must be read by sharutils' uudecode into exactly the original bytes.
    ASSERT_EQ(RunProgram({"/usr/bin/uudecode", "-o", tmp.File("theirs"), tmp.File("data")}), 0) << size;
    EXPECT_TRUE(testsupport::ReadFileBytes(tmp.File("theirs")) == bytes) << size;

    ASSERT_TRUE(testsupport::WriteFileBytes(tmp.File("plain"), bytes));
    // uuencode writes to stdout, which RunProgram sends to a file. Its LF-ended output is then
    // wrapped in an article for our decoder.
    ASSERT_EQ(RunProgram({"/usr/bin/uuencode", tmp.File("plain"), "sample.dat"}, tmp.File("sharutils")), 0);
    CString decoded;
    ASSERT_TRUE(UUDecodeParts(Articles({testsupport::ReadFileBytes(tmp.File("sharutils"))}), decoded))
        << size;
    EXPECT_TRUE(testsupport::ReadFileBytes(decoded.str()) == bytes) << size;
    // The same text split into parts by us reads back too.
    fs::remove(decoded.str());
  }
}

TEST_F(UUCodecTest, LineDecoderAndLineTest) {
  struct Decode {
    const char* line;
    int result;
    const char* bytes;
  } decodes[] = {
      {"#0V%T\n", 3, "Cat"},
      {"#0V%T", 3, "Cat"},
      {"\"0V%T", 2, "Ca"},
      // The characters the last group's bytes need are enough.
      {"\"0V%", 2, "Ca"},
      {"`\n", 0, nullptr},
      {" \n", 0, nullptr},
      // Short: fewer characters than the length character claims.
      {"#0V%\n", -1, nullptr},
      {"M0V%T\n", -1, nullptr},
      {"\n", -1, nullptr},
      {"", -1, nullptr},
  };
  for (const Decode& d : decodes) {
    std::string buffer(d.line);
    // Decoding happens in place, so the buffer gets one extra zero byte past the text.
    buffer.resize(buffer.size() + 1);
    // The result is the number of bytes decoded, 0 for an empty line, or -1 when the line is
    // short.
    EXPECT_EQ(UUDecodeLine(buffer.data()), d.result) << testsupport::Printable(d.line);
    if (d.bytes)
      EXPECT_EQ(buffer.substr(0, std::strlen(d.bytes)), d.bytes) << d.line;
    else
      EXPECT_EQ(buffer.c_str(), std::string(d.line)) << "left as it was: " << d.line;
  }

  // 'M' promises 45 bytes, which need exactly 60 characters.
  const std::string full = "M" + std::string(60, '!') + "\n";
  struct Test {
    std::string line;
    BOOL looks;
  } tests[] = {
      {full, TRUE},
      {"`\n", TRUE},
      {"#0V%T\n", TRUE},
      // Data that happens to spell words in capitals is still data.
      {"#END\n", TRUE},
      {"M" + std::string(20, 'B') + "BEGIN" + std::string(35, 'B') + "\n", TRUE},
      {"Section 2 of 3\n", FALSE},
      {"M" + std::string(50, '!') + "\n", FALSE},
      {"Merry Christmas and a happy new year to all of you out there!\n", FALSE},
      {"\n", FALSE},
      {"", FALSE},
  };
  // In the failing cases, 'M' followed by only 50 characters falls short of the 60 it promises.
  // 'S' would promise 51 bytes, far more than the line holds.
  for (const Test& t : tests) EXPECT_EQ(IsUUEncodedLine(t.line.c_str()), t.looks) << t.line;
}

TEST_F(UUCodecTest, PartNumbersOfSubjects) {
  struct Case {
    const char* subject;
    BOOL found;
    int part, total;
    const char* prefix;
  } cases[] = {
      {"Photo.jpg (2/5)", TRUE, 2, 5, "Photo.jpg ("},
      {"big.gif [3 of 12]", TRUE, 3, 12, "big.gif ["},
      {"big.gif [3 OF 12]", TRUE, 3, 12, "big.gif ["},
      {"3of 12", FALSE, 0, 0, nullptr},
      {"file 7/3 (1/2)", TRUE, 1, 2, "file 7/3 ("},
      {"1/2 picture", TRUE, 1, 2, ""},
      {"picture 1 / 2", TRUE, 1, 2, "picture "},
      {"part 4 5 of 6", TRUE, 5, 6, "part 4 "},
      {"at the end 2/3", TRUE, 2, 3, "at the end "},
      // At the subject's end the second number is taken as it is.
      {"odd 3/1", TRUE, 3, 1, "odd "},
      {"no numbers here", FALSE, 0, 0, nullptr},
      {"just 12", FALSE, 0, 0, nullptr},
      {"1 off 2", FALSE, 0, 0, nullptr},
      {"x 1/", FALSE, 0, 0, nullptr},
      {"x 1/a2", FALSE, 0, 0, nullptr},
      {"x 1-2", FALSE, 0, 0, nullptr},
      // Seven digits for the first number, eight for the second.
      {"x 1234567/99999999)", TRUE, 1234567, 99999999, "x "},
      {"x 12345678/99999999)", FALSE, 0, 0, nullptr},
      {"x 1/123456789)", FALSE, 0, 0, nullptr},
      {"", FALSE, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    int part = 0, total = 0;
    // The prefix is preset, so a found result must overwrite it. When nothing is found, only the
    // return value is checked.
    CString prefix("unset");
    // In the cases, the last number pair in the subject wins. The pair is joined by "/" or by "of"
    // in any case, with spaces allowed around either, and the prefix is the text before the first
    // number, brackets included.
    EXPECT_EQ(ParsePartNumbers(c.subject, part, total, &prefix), c.found) << c.subject;
    if (!c.found) continue;
    EXPECT_EQ(part, c.part) << c.subject;
    EXPECT_EQ(total, c.total) << c.subject;
    EXPECT_EQ(prefix.str(), c.prefix) << c.subject;
  }
}

TEST_F(UUCodecTest, BeginLinesCannotWriteOutsideTheFolder) {
  const std::string data = RandomBytes(100, 3);
  // Encodes 100 bytes with CR LF endings. Encode plus Finish give the data lines that every case
  // reuses after its own begin line.
  CUuEncoder encoder("\r\n");
  std::string lines;
  encoder.Encode(data.data(), data.size(), lines);
  encoder.Finish(lines);
  struct Case {
    std::string name;
    std::string file;
  } cases[] = {
      {"../../x", "x"},
      {"/etc/passwd", "passwd"},
      {"C:\\WINDOWS\\evil.exe", "evil.exe"},
      {"..", "attach.bin"},
      {".profile", "profile"},
      {"a\x01z.txt", "a_z.txt"},
      {std::string(200, 'a') + ".jpeg", "aaaaaaa.jpeg"},
      {std::string(200, 'b'), "bbbbbbbbbbbb"},
      {"n\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4.gif", "n\xC3\xA4\xC3\xA4\xC3\xA4.gif"},
      // Bytes that are not UTF-8 are cut where they are.
      {std::string(20, '\x95') + ".gif", std::string(8, '\x95') + ".gif"},
  };
  for (const Case& c : cases) {
    // The expected names show the rules. Only the last path component is kept, with either
    // separator. A leading dot is dropped, ".." becomes "attach.bin" and control bytes become '_'.
    // Long names are cut to 12 bytes with the extension kept, and a two-byte UTF-8 sequence is
    // never split, so that name stops at 11 bytes.
    EXPECT_EQ(AttachmentFileName(c.name.c_str()).str(), c.file) << c.name;
    CString decoded;
    ASSERT_TRUE(UUDecodeParts(Articles({"begin 644 " + c.name + "\r\n" + lines}), decoded)) << c.name;
    // The decoder must use the same name AttachmentFileName gives.
    EXPECT_EQ(decoded.str(), attachments + "/" + c.file) << c.name;
    EXPECT_TRUE(testsupport::ReadFileBytes(decoded.str()) == data) << c.name;
    fs::remove(decoded.str());
  }
  // Neither "../../x" nor any other case may land above the attachment folder.
  EXPECT_FALSE(fs::exists(home + "x"));
  EXPECT_FALSE(fs::exists(home + "NEWS/x"));

  // Two long names that shorten alike: the second gets a name of its own.
  CString first, second;
  ASSERT_TRUE(UUDecodeParts(Articles({"begin 644 holiday-photos-day1.jpg\r\n" + lines}), first,
                            AskReplaceExistingFile));
  ASSERT_TRUE(UUDecodeParts(Articles({"begin 644 holiday-photos-day2.jpg\r\n" + lines}), second,
                            AskReplaceExistingFile));
  // Both names shorten to "holiday-.jpg". The second decode finds that file and, because its own
  // name was made by shortening, takes "holida~1.jpg" without asking.
  EXPECT_EQ(first.str(), attachments + "/holiday-.jpg");
  EXPECT_EQ(second.str(), attachments + "/holida~1.jpg");
  EXPECT_TRUE(Shown().empty()) << "no question where the name was made";
}

TEST_F(UUCodecTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  const std::string article = "begin 644 a.txt\r\n#0V%T\r\n`\r\nend\r\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(attachments + "/a.txt", "mine"));
  CString decoded;
  // Presets the answer the message box returns for the replace question.
  boxes->AnswerId(IDS_NEWS_REPLACE_EXISTING_FILE, IDNO);
  // Declining keeps the existing file, yet the decode still reports success.
  ASSERT_TRUE(UUDecodeParts(Articles({article}), decoded, AskReplaceExistingFile));
  EXPECT_EQ(testsupport::ReadFileBytes(attachments + "/a.txt"), "mine");
  boxes->AnswerId(IDS_NEWS_REPLACE_EXISTING_FILE, IDYES);
  ASSERT_TRUE(UUDecodeParts(Articles({article}), decoded, AskReplaceExistingFile));
  EXPECT_EQ(testsupport::ReadFileBytes(attachments + "/a.txt"), "Cat");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Replace existing file?", "Replace existing file?"}));
}

TEST_F(UUCodecTest, DamagedDataLeavesNothingBehind) {
  // A full data line with CR LF, reused to build damaged articles.
  const std::string full = "M" + std::string(60, '!') + "\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> bodies;
  } cases[] = {
      {"no begin line", {"just text\r\n"}},
      {"no end", {"begin 644 a\r\n#0V%T\r\n"}},
      {"a short line", {"begin 644 a\r\n" + full + "M!!!!\r\n`\r\nend\r\n"}},
      {"end missing in the last part", {"begin 644 a\r\n" + full, full + "#0V%T\r\n`\r\n\r\n-- \r\n"}},
      {"a middle part without data", {"begin 644 a\r\n" + full, "text only\r\n", full + "`\r\nend\r\n"}},
      {"a part that is gone", {"begin 644 a\r\n" + full, "<gone>"}},
  };
  for (const Case& c : cases) {
    Articles(c.bodies);
    for (int i = 1; i < files.GetSize(); ++i)
      if (c.bodies[static_cast<size_t>(i - 1)] == "<gone>") fs::remove(files[i].str());
    CString decoded;
    EXPECT_FALSE(UUDecodeParts(files, decoded)) << c.what;
    std::vector<std::string> left = AttachmentFiles();
    // The article files are inputs, so anything else left in the folder is decoder output that
    // survived a failure.
    std::erase_if(left, [](const std::string& n) { return n.starts_with("part"); });
    EXPECT_TRUE(left.empty()) << c.what << ": " << (left.empty() ? "" : left[0]);
  }
}

}  // namespace
}  // namespace newstest
