// The FTP reply reader: whole replies only, multi-line replies to their
// last line, noise skipped, runaway replies dropped.

#include <gtest/gtest.h>

#include <string>

#include "net/FtpReply.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;

namespace {

// One input with its expected outcome. used is how many bytes the reader should consume.
struct Case {
  const char* name;
  std::string data;
  int nClass;
  int nCode;
  size_t used;  // std::string::npos: all of it
  const char* lastLine;
};

TEST(FtpReplyTest, ReadsTheFirstWholeReply) {
  // The reply must run on until "220 Ready". Neither the indented line nor "123 not the end",
  // whose code is not 220, ends it.
  const std::string multi = "220-Welcome\r\n 123 Main Street\r\n220-More\r\n123 not the end\r\n220 Ready\r\n";
  // The expectations give the classes: 1 for 1xx and 3xx, 2 for 2xx, 3 for 4xx and 5xx, 4 for any
  // other first digit, and 0 while incomplete. Lines of noise are consumed on their own:
  // "junk\r\n25" uses 6 bytes and leaves the cut reply unread.
  const Case cases[] = {
      {"single line", "220 Service ready\r\n", 2, 220, std::string::npos, "220 Service ready"},
      {"bare LF", "250 Done\n", 2, 250, std::string::npos, "250 Done"},
      {"code alone", "200\r\n", 2, 200, std::string::npos, "200"},
      {"cut inside the code", "22", 0, 0, 0, ""},
      {"cut before the line end", "226 Transfer comp", 0, 0, 0, ""},
      {"multi-line, not ended", "220-Welcome\r\n220-More\r\n", 0, 0, 0, ""},
      {"multi-line, lines with digits inside", multi, 2, 220, std::string::npos, "220 Ready"},
      {"multi-line, last line cut", "230-Hi\r\n230 Logged", 0, 0, 0, ""},
      {"two replies at once", "150 Opening\r\n226 Done\r\n", 1, 150, 13, "150 Opening"},
      {"noise before the reply", "hello there\r\n\r\n331 Password\r\n", 1, 331, std::string::npos,
       "331 Password"},
      {"noise only", "hello\r\nthere\r\n", 0, 0, 14, ""},
      {"noise, then a cut reply", "junk\r\n25", 0, 0, 6, ""},
      {"permanent error", "550 No such file\r\n", 3, 550, std::string::npos, "550 No such file"},
      {"transient error", "421 Timeout\r\n", 3, 421, std::string::npos, "421 Timeout"},
      {"intermediate", "350 Pending\r\n", 1, 350, std::string::npos, "350 Pending"},
      {"unknown first digit", "600 Odd\r\n", 4, 600, std::string::npos, "600 Odd"},
      {"zero first digit", "099 Odd\r\n", 4, 99, std::string::npos, "099 Odd"},
  };
  for (const Case& c : cases) {
    CFtpReply reply;
    size_t used = FtpReadReply(c.data.data(), c.data.size(), reply);
    // npos stands for the whole input, so "single line" expects all 19 bytes to be consumed.
    size_t expectUsed = c.used == std::string::npos ? c.data.size() : c.used;
    EXPECT_EQ(reply.nClass, c.nClass) << c.name << ": " << Printable(c.data);
    EXPECT_EQ(reply.nCode, c.nCode) << c.name;
    EXPECT_EQ(used, expectUsed) << c.name;
    EXPECT_EQ(reply.strLastLine, c.lastLine) << c.name;
  }
}

TEST(FtpReplyTest, AReplyReadsTheSameHoweverItIsSplit) {
  const std::string data = "220-First\r\n220-Second\r\n220 Last\r\n";
  // Every strict prefix, the empty one included, is incomplete and consumes nothing, so a caller
  // can append more bytes and read again.
  for (size_t cut = 0; cut < data.size(); ++cut) {
    CFtpReply reply;
    size_t used = FtpReadReply(data.data(), cut, reply);
    EXPECT_EQ(reply.nClass, FTP_REPLY_INCOMPLETE) << "cut at " << cut;
    EXPECT_EQ(used, 0u) << "cut at " << cut;
  }
  CFtpReply reply;
  EXPECT_EQ(FtpReadReply(data.data(), data.size(), reply), data.size());
  // strText keeps every line with its line end, while Message is the last line's text after the
  // code and blank.
  EXPECT_EQ(reply.strText, data);
  EXPECT_EQ(reply.strLastLine, "220 Last");
  EXPECT_EQ(reply.Message(), "Last");
}

TEST(FtpReplyTest, ARunawayReplyIsDropped) {
  // One line with no end that is longer than the limit; the "2" in front makes it start like a
  // reply.
  const std::string line(kMaxFtpReply + 1, 'x');
  // A multi-line reply that grows past the limit with no closing line.
  std::string multi = "220-Start\r\n";
  while (multi.size() <= kMaxFtpReply) multi += "220-and more of the same\r\n";
  for (const std::string& data : {"2" + line, multi}) {
    CFtpReply reply;
    // A reply past the limit is consumed whole and marked unrecognised with code 0, rather than
    // left waiting for more input.
    EXPECT_EQ(FtpReadReply(data.data(), data.size(), reply), data.size());
    EXPECT_EQ(reply.nClass, FTP_REPLY_UNRECOGNISED);
    EXPECT_EQ(reply.nCode, 0);
  }
}

}  // namespace
