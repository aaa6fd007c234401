// Reading a text in the charset it declares, or one way for the whole of it
// where it declares none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Charset.h"
#include "tests/support/CharsetNames.h"

namespace {

TEST(Charset, ATextIsReadOneWayForTheWholeOfIt) {
  const char kFrench[] = "D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite.";
  const char kFrenchUtf8[] =
      "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite.";
  const struct {
    const char* bytes;
    const char* charset;
    const char* utf8;
  } cases[] = {
      // None declared: UTF-8 when all of it is, else Windows-1252, even where
      // a few bytes in a row would form UTF-8.
      {kFrench, "", kFrenchUtf8},
      {"CAF\xc9\x92s menu\r\nd\xe9j\xe0", "", "CAF\xc3\x89\xe2\x80\x99s menu\r\nd\xc3\xa9j\xc3\xa0"},
      {"CAF\xc9\x92s menu", "", "CAF\xc9\x92s menu"},
      {"CAF\xc9\x92s menu", "iso-8859-1", "CAF\xc3\x89\xe2\x80\x99s menu"},
      {"\x93Oui\x94 \x97 non\x85", "", "\xe2\x80\x9cOui\xe2\x80\x9d \xe2\x80\x94 non\xe2\x80\xa6"},
      {"\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
      {"caf\xc3\xa9 and \xe9t\xe9", "", "caf\xc3\x83\xc2\xa9 and \xc3\xa9t\xc3\xa9"},
      // ISO-8859-1 reads as Windows-1252, US-ASCII as none declared.
      {kFrench, "ISO-8859-1", kFrenchUtf8},
      {"\x93x\x94", "us-ascii", "\xe2\x80\x9cx\xe2\x80\x9d"},
      {"caf\xc3\xa9", "iso-8859-1", "caf\xc3\x83\xc2\xa9"},
      // Declared UTF-8: a stray byte is one character, the others stay.
      {"caf\xc3\xa9 \xe9t\xc3\xa9 \xe6\x97\xa5", "UTF-8", "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 \xe6\x97\xa5"},
      // Other charsets the program can read; one it cannot is as none.
      {"\xbf\xe0\xd8\xd2\xd5\xe2", "iso-8859-5", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
      {kFrench, "x-no-such-charset", kFrenchUtf8},
      {"caf\xc3\xa9", "x-no-such-charset", "caf\xc3\xa9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.charset), c.utf8) << c.bytes << " " << c.charset;
}

// Every name of a charset the program reads itself reads as that charset.
TEST(Charset, EveryNameOfACharsetReadsAsThatCharset) {
  for (const auto& c : testsupport::kCharsetNames) {
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.name), c.shown) << c.name;
    EXPECT_EQ(AfxTextToUtf8(c.bytes, std::string(" \"") + c.name + "\" "), c.shown) << c.name << " quoted";
  }
}

// Every name of UTF-16 and UTF-32 reads in the order it gives; a text of
// UTF-16 cut short after its first byte still shows that byte.
TEST(Charset, EveryNameOfUtfSixteenAndThirtyTwoReadsInItsOrder) {
  for (const auto& c : testsupport::kUnicodeCharsetNames) {
    std::vector<long> grown;
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.name), c.shown) << c.name << " " << c.bytes.size();
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.name, &grown), c.shown) << c.name << " with its offsets";
  }
  using namespace std::string_literals;
  const struct {
    const char* charset;
    std::string bytes;
    const char* utf8;
  } cases[] = {
      {"utf-16", "A"s, "A"},
      {"UCS-2LE", "A"s, "A"},
      {"utf-32", "ok"s, "ok"},
      {"utf-16", "K\0\xf6\0l\0n\0!"s, "K\xc3\xb6ln!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.charset), c.utf8) << c.charset << " " << c.bytes.size() << " bytes";
}

// A charset the toolkit reads turns no byte into U+FFFD or a C1 control: a
// byte it cannot read is one character of Windows-1252, as an undeclared
// text reads it, and the characters around it read in the charset.
TEST(Charset, ADeclaredCharsetLosesNoByteItCannotRead) {
  const struct {
    const char* charset;
    std::string bytes;
    const char* utf8;
  } cases[] = {
      // 0x80..0x9F are C1 controls in the ISO-8859 sets.
      {"iso-8859-2", "\x93Gda\xf1sk\x94", "\xe2\x80\x9cGda\xc5\x84sk\xe2\x80\x9d"},
      {"iso-8859-15", "\x80 5 \xa4", "\xe2\x82\xac 5 \xe2\x82\xac"},
      // A lead byte without its second byte, and a byte that leads nothing.
      {"shift_jis", "\x93\xfa\x96\x7b \xe9 x\x80", "\xe6\x97\xa5\xe6\x9c\xac \xc3\xa9 x\xe2\x82\xac"},
      {"iso-2022-jp", "a\x1b$B$\"\x1b(Bb \xe9t\xe9",
       "a\xe3\x81\x82"
       "b \xc3\xa9t\xc3\xa9"},
      // A byte left over from the last character; U+FFFD the text holds
      // stays.
      {"utf-16le",
       std::string("a\0\xfd\xff"
                   "b\0\xe9",
                   7),
       "a\xef\xbf\xbd"
       "b\xc3\xa9"},
      // The kanji after a byte ISO-2022-JP cannot read stay kanji.
      {"iso-2022-jp", "\x1b$BF|\xffK\\8l\x1b(B ok", "\xe6\x97\xa5\xc3\xbf\xe6\x9c\xac\xe8\xaa\x9e ok"},
      // An escape right after another still sets the state.
      {"iso-2022-jp", "\x1b$BF|\x1b(B\x1b$B8l\x1b(B ok", "\xe6\x97\xa5\xe8\xaa\x9e ok"},
      // Only the escapes the charset defines set its state; any other ESC
      // and the bytes after it are text.
      {"iso-2022-jp",
       "line ab\x1b"
       "cd \x1b$B\x1b$BF|K\\\x1b(B ok",
       "line ab\x1b"
       "cd \xe6\x97\xa5\xe6\x9c\xac ok"},
      {"iso-2022-jp", "\x1b[1mbold\x1b[0m \x1b$BF|\x1b(B", "\x1b[1mbold\x1b[0m \xe6\x97\xa5"},
      {"iso-2022-jp", "ab\x1b(Xyz", "ab\x1b(Xyz"},
      {"iso-2022-kr",
       "\x1b$)Cab\x1b"
       "cd ok",
       "ab\x1b"
       "cd ok"},
      // An escape or shift of the charset after a byte it cannot read is
      // no text either, at the end of the text too.
      {"iso-2022-jp", "\x1b$BF|\xffK\\\x1b(B", "\xe6\x97\xa5\xc3\xbf\xe6\x9c\xac"},
      {"iso-2022-jp", "\x1b$BF|K\x1b(B ok", "\xe6\x97\xa5K ok"},
      {"iso-2022-kr", "\x1b$)C\x0e\x31\x39\xe9\x0e\x3e\x6e\x0f", "\xea\xb5\xad\xc3\xa9\xec\x96\xb4"},
      // The bytes a 7-bit charset cannot read, in a text that is all UTF-8.
      {"iso-2022-jp", "a\x1b$B$\"\x1b(B Gr\xc3\xbc\xc3\x9f", "a\xe3\x81\x82 Gr\xc3\xbc\xc3\x9f"},
      // A surrogate without its pair takes nothing after it, and its NUL
      // byte is no character; UTF-32 without a mark is big-endian.
      {"utf-16le",
       std::string("a\0\x0a\xdc\0\xd8\x2d\x4e\x87\x65"
                   "b\0",
                   12),
       "a\xc3\x9c\xc3\x98\xe4\xb8\xad\xe6\x96\x87"
       "b"},
      {"utf-32", std::string("\0\0\0G\0\0\xd8\0\0\0\x4e\x2d", 12), "G\xc3\x98\xe4\xb8\xad"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.charset), c.utf8) << c.charset;
    std::vector<long> grown;
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.charset, &grown), c.utf8) << c.charset << " with its offsets";
  }
}

// UTF-16 and UTF-32 without a byte order mark, by any of their names, read
// in the order their units read better in; big-endian when that cannot be
// told.
TEST(Charset, UtfSixteenWithoutAMarkReadsInTheOrderItsBytesShow) {
  using namespace std::string_literals;
  const struct {
    const char* charset;
    std::string bytes;
    const char* utf8;
  } cases[] = {
      {"utf-16", "K\0\xf6\0l\0n\0\xe5\x65"s, "K\xc3\xb6ln\xe6\x97\xa5"},
      {"UTF-16", "\0K\0\xf6\0l\0n\x65\xe5"s, "K\xc3\xb6ln\xe6\x97\xa5"},
      {"utf-16", "\x65\xe5\x67\x2c"s, "\xe6\x97\xa5\xe6\x9c\xac"},
      {"utf-32", "K\0\0\0\xf6\0\0\0\xe5\x65\0\0"s, "K\xc3\xb6\xe6\x97\xa5"},
      {"utf-32", "\0\0\0K\0\0\0\xf6\0\0\x65\xe5"s, "K\xc3\xb6\xe6\x97\xa5"},
      // Japanese and Korean: U+4E00, U+8A00, U+3000 and U+AC00 end in a zero
      // byte, which tells no order; line breaks, controls, letters of one
      // script side by side and values beyond Unicode do.
      {"utf-16", "\0\x4e\0\x8a\r\0\n\0"s, "\xe4\xb8\x80\xe8\xa8\x80\r\n"},
      {"utf-16", "\x67\x71\x4e\xac\x30\x00\x59\x27\x96\x2a\x30\x00\x54\x0d\x53\xe4\x30\x00\x00\x0d\x00\x0a"s,
       "\xe6\x9d\xb1\xe4\xba\xac\xe3\x80\x80\xe5\xa4\xa7\xe9\x98\xaa\xe3\x80\x80\xe5\x90\x8d\xe5\x8f\xa4\xe3"
       "\x80\x80\r\n"},
      {"utf-16", "\x00\x4e\xd2\x7d\x6b\x30\x4c\x88\x4d\x30\x7e\x30\x57\x30\x87\x30\x46\x30"s,
       "\xe4\xb8\x80\xe7\xb7\x92\xe3\x81\xab\xe8\xa1\x8c\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x97\xe3\x82\x87\xe3"
       "\x81\x86"},
      {"utf-16", "\xac\x00\xb0\x98\xb2\xe4"s, "\xea\xb0\x80\xeb\x82\x98\xeb\x8b\xa4"},
      {"utf-32", "\x00\xf6\x01\x00\x00\xf6\x01\x00"s, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
      {"utf-32", "\x00\x4e\x00\x00"s, "\xe4\xb8\x80"},
      // The other names of UTF-16 read the same way.
      {"ucs-2", "K\0\xf6\0l\0n\0"s, "K\xc3\xb6ln"},
      {"UCS2", "K\0\xf6\0l\0n\0"s, "K\xc3\xb6ln"},
      {"unicode", "K\0\xf6\0l\0n\0"s, "K\xc3\xb6ln"},
      {"csUnicode", "K\0\xf6\0l\0n\0"s, "K\xc3\xb6ln"},
      {"x-unicode", "K\0\xf6\0l\0n\0"s, "K\xc3\xb6ln"},
      {"iso-10646-ucs-2", "K\0\xf6\0l\0n\0"s, "K\xc3\xb6ln"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.charset), c.utf8) << c.charset << " " << c.bytes.size();
    std::vector<long> grown;
    EXPECT_EQ(AfxTextToUtf8(c.bytes, c.charset, &grown), c.utf8) << c.charset << " with its offsets";
  }
}

// The offsets that grew map a place in the bytes to one in the text read.
TEST(Charset, TheGrownOffsetsMapBytesToTheTextRead) {
  std::vector<long> grown;
  EXPECT_EQ(AfxTextToUtf8("a\xe9"
                          "b\x80"
                          "c",
                          "", &grown),
            "a\xc3\xa9"
            "b\xe2\x82\xac"
            "c");
  EXPECT_EQ(grown, (std::vector<long>{1, 3, 3}));
  EXPECT_EQ(AfxTextToUtf8("a\xc3\xa9", "", &grown), "a\xc3\xa9");
  EXPECT_TRUE(grown.empty());
  // Charsets the toolkit reads: one byte a character, or several.
  EXPECT_EQ(AfxTextToUtf8("\xf0 \xf0x", "koi8-r", &grown), "\xd0\x9f \xd0\x9fx");
  EXPECT_EQ(grown, (std::vector<long>{0, 2}));
  EXPECT_EQ(AfxTextToUtf8("a\x93\xfa\xb1x", "shift_jis", &grown), "a\xe6\x97\xa5\xef\xbd\xb1x");
  EXPECT_EQ(grown, (std::vector<long>{1, 3, 3}));
  // A byte the charset cannot read, read as Windows-1252, grows where it is.
  EXPECT_EQ(AfxTextToUtf8("\x93x\xf1", "iso-8859-2", &grown), "\xe2\x80\x9cx\xc5\x84");
  EXPECT_EQ(grown, (std::vector<long>{0, 0, 2}));
  EXPECT_EQ(AfxTextToUtf8("a\xe9 \x93\xfa", "shift_jis", &grown), "a\xc3\xa9 \xe6\x97\xa5");
  EXPECT_EQ(grown, (std::vector<long>{1, 3}));
}

TEST(Charset, TheCharsetParameterOfAContentType) {
  EXPECT_EQ(AfxCharsetParameter("text/plain; charset=ISO-8859-1"), "iso-8859-1");
  EXPECT_EQ(AfxCharsetParameter(" text/plain;\tcharset=\"utf-8\"; format=flowed"), "utf-8");
  EXPECT_EQ(AfxCharsetParameter("text/plain; xcharset=koi8-r"), "");
  EXPECT_EQ(AfxCharsetParameter("text/plain"), "");
}

}  // namespace
