/*
 * Tests the mail store's Base64, quoted-printable and uuencode codecs. Table tests feed lists of
 * lines to the decoders and compare the collected bytes. Round-trip tests pass encoder output back
 * through the decoders and check that encoded lines stay at most 76 characters long. The helpers
 * share one pattern: one decoder object per list of lines, so state carries from line to line.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mail/store/Codec.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;

namespace {

// One decoder takes every line, so a quantum split over lines ("SGV" then "sbG8h") still joins.
// Finish is called once, after the last line, as the "missing padding" case needs to yield "Hi".
std::string DecodeBase64Lines(const std::vector<std::string>& lines) {
  CBase64Decoder decoder;
  std::string out;
  for (const auto& line : lines) decoder.DecodeLine(line, out);
  decoder.Finish(out);
  return out;
}

// The return value decides the line break: a soft-broken line such as "Hello, wor=" gets no CRLF,
// so it joins "ld" into "Hello, world\r\n".
std::string DecodeQpLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines)
    if (DecodeQuotedPrintableLine(line, out)) out += "\r\n";
  return out;
}

// The uudecoder has no Finish. The "end" and "`" cases show it ignores every line after those.
std::string DecodeUuLines(const std::vector<std::string>& lines) {
  CUuDecoder decoder;
  std::string out;
  for (const auto& line : lines) decoder.DecodeLine(line, out);
  return out;
}

// The fixed seed gives the same bytes on every run, so a failure repeats. Each byte keeps the low
// 8 bits of one draw.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& ch : s) ch = static_cast<char>(rng() & 0xFF);
  return s;
}

}  // namespace

TEST(Base64Decode, Table) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", {"SGVsbG8="}, "Hello"},
      {"two pad", {"SGk="}, "Hi"},
      {"one byte", {"SA=="}, "H"},
      {"line ends ignored", {"SGVs\r\n", "bG8h\r\n"}, "Hello!"},
      {"quantum split over lines", {"SGV", "sbG8h"}, "Hello!"},
      {"junk skipped", {"SG Vs*bG8h"}, "Hello!"},
      {"pieces joined after padding", {"SGk=SGk="}, "HiHi"},
      {"missing padding", {"SGk"}, "Hi"},
      {"dash is not data", {"SGk-"}, "Hi"},
      {"empty", {""}, ""},
      {"high bytes", {"/+8A"}, std::string("\xFF\xEF\x00", 3)},
  };
  for (const auto& c : cases) {
    std::string actual = DecodeBase64Lines(c.lines);
    EXPECT_EQ(c.expected, actual) << c.what << ": got " << Printable(actual);
  }
}

TEST(QuotedPrintableDecode, Table) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;
  };
  const Case cases[] = {
      {"soft break joins", {"Hello, wor=", "ld"}, "Hello, world\r\n"},
      {"soft break with trailing blanks", {"abc= \t", "def"}, "abcdef\r\n"},
      {"encoded equals not decoded twice", {"a=3D41"}, "a=41\r\n"},
      {"lower-case hex", {"caf=c3=a9"}, "caf\xC3\xA9\r\n"},
      {"eight-bit byte kept", {"na=EFve =E9t=E9"}, "na\xEFve \xE9t\xE9\r\n"},
      {"trailing blanks dropped", {"text   "}, "text\r\n"},
      {"bad escape kept", {"1=2 =Z9 =4"}, "1=2 =Z9 =4\r\n"},
      {"line end in input", {"x=\r\n", "y\r\n"}, "xy\r\n"},
      {"encoded CR LF", {"a=0D=0Ab"}, "a\r\nb\r\n"},
      {"empty line", {""}, "\r\n"},
  };
  for (const auto& c : cases) {
    std::string actual = DecodeQpLines(c.lines);
    EXPECT_EQ(c.expected, actual) << c.what << ": got " << Printable(actual);
  }
}

TEST(UuDecode, Table) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;
  };
  // In "stripped trailing blanks", "#" declares 3 bytes but only two characters follow. The
  // expected "A\0\0" shows the missing characters decode as zero.
  const Case cases[] = {
      {"cat", {"begin 644 cat.txt", "#0V%T", "`", "end"}, "Cat"},
      {"blanks for zero", {"begin 644 z", "#     ", "`", "end"}, std::string(3, '\0')},
      {"stripped trailing blanks", {"#00", "end"}, std::string("A\0\0", 3)},
      {"end stops", {"#0V%T", "end", "#0V%T"}, "Cat"},
      {"zero length stops", {"#0V%T", "`", "#0V%T"}, "Cat"},
      {"short lines skipped", {"", "x", "#0V%T"}, "Cat"},
  };
  for (const auto& c : cases) {
    std::string actual = DecodeUuLines(c.lines);
    EXPECT_EQ(c.expected, actual) << c.what << ": got " << Printable(actual);
  }
}

TEST(Base64Encode, GroupsPaddingAndLines) {
  auto encode = [](const std::string& data) {
    CBase64Encoder encoder;
    std::string out;
    encoder.Encode(data.data(), data.size(), out);
    encoder.Finish(out);
    return out;
  };
  EXPECT_EQ("YWJj", encode("abc"));
  EXPECT_EQ("YWJjZA==", encode("abcd"));
  EXPECT_EQ("YWJjZGU=", encode("abcde"));
  // 114 bytes are 38 groups of 3, giving 152 characters. A CRLF after the 76th character makes
  // 154, and no break follows the end.
  std::string encoded = encode(std::string(114, 'x'));  // 152 characters
  ASSERT_EQ(152u + 2u, encoded.size());
  EXPECT_EQ("\r\n", encoded.substr(76, 2));
  EXPECT_EQ(std::string::npos, encoded.find("\r\n", 78)) << "no break after the last characters";
}

TEST(Base64Encode, RoundTripAcrossBlocks) {
  std::string data = RandomBytes(10007, 1);
  CBase64Encoder encoder;
  std::string encoded;
  // 10007 bytes in 1500-byte blocks make six full blocks and one of 1007. Since 1007 leaves 2
  // bytes over a multiple of 3, Finish must write a padded last group.
  for (size_t pos = 0; pos < data.size(); pos += 1500)
    encoder.Encode(data.data() + pos, std::min<size_t>(1500, data.size() - pos), encoded);
  encoder.Finish(encoded);
  CBase64Decoder decoder;
  std::string decoded;
  size_t start = 0;
  // Each line goes in without its CRLF. After the last piece, end equals the size, so start passes
  // it and the loop stops.
  while (start < encoded.size()) {
    size_t end = encoded.find("\r\n", start);
    if (end == std::string::npos) end = encoded.size();
    EXPECT_LE(end - start, 76u);
    decoder.DecodeLine(std::string_view(encoded).substr(start, end - start), decoded);
    start = end + 2;
  }
  decoder.Finish(decoded);
  EXPECT_EQ(data, decoded);
}

TEST(UuEncode, LinesAndRoundTrip) {
  CUuEncoder encoder;
  std::string out;
  encoder.Begin("a.bin", out);
  // 46 bytes make one full line of 45 bytes ('M' is 32+45, plus 60 encoded characters, 61 in all).
  // One byte goes on a line starting with '!' (32+1), then the zero-length "`" line and "end".
  std::string data(46, 'A');
  encoder.Encode(data.data(), data.size(), out);
  encoder.Finish(out);
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = out.find('\n', start)) != std::string::npos) {
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(5u, lines.size()) << Printable(out);
  EXPECT_EQ("begin 777 a.bin", lines[0]);
  EXPECT_EQ('M', lines[1][0]);
  EXPECT_EQ(61u, lines[1].size());
  EXPECT_EQ('!', lines[2][0]);
  EXPECT_EQ("`", lines[3]);
  EXPECT_EQ("end", lines[4]);
  EXPECT_EQ(data, DecodeUuLines(lines));

  std::string binary = RandomBytes(1000, 2);
  // This encoder ends lines with CRLF and gets no Begin. The decoder takes header-less lines, as
  // the "cat"-less table cases also show.
  CUuEncoder encoder2("\r\n");
  std::string out2;
  encoder2.Encode(binary.data(), binary.size(), out2);
  encoder2.Finish(out2);
  std::vector<std::string> lines2;
  start = 0;
  while ((end = out2.find("\r\n", start)) != std::string::npos) {
    lines2.push_back(out2.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(binary, DecodeUuLines(lines2));
}

TEST(QuotedPrintableEncode, RoundTripAndLineLength) {
  // The text mixes an eight-bit byte, '=', a 200-character line that must be soft-broken, a blank
  // and a tab before line ends, and a last line with no CRLF.
  std::string text = "Caf\xE9 = 100%\r\n" + std::string(200, 'a') + " \r\ntrailing tab\t\r\nlast";
  std::string encoded = EncodeQuotedPrintable(text);
  size_t start = 0, end;
  std::string decoded;
  while (true) {
    end = encoded.find("\r\n", start);
    std::string line = encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_LE(line.size(), 76u) << line;
    // The final piece gets no CRLF, matching "last" at the end of the text.
    bool bHard = DecodeQuotedPrintableLine(line, decoded);
    if (end == std::string::npos) break;
    if (bHard) decoded += "\r\n";
    start = end + 2;
  }
  EXPECT_EQ(text, decoded) << Printable(encoded);
  EXPECT_NE(std::string::npos, encoded.find("=E9"));
  EXPECT_NE(std::string::npos, encoded.find("=3D"));
  EXPECT_NE(std::string::npos, encoded.find("=09\r\n")) << "a tab before a line end is encoded";
}
