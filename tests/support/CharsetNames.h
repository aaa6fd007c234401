#pragma once
// Names a sender may give the charsets the program reads itself, each with a
// short text in that charset that reads otherwise when the name is not
// known: Latin-1 bytes that also form UTF-8 (0x92 is a C1 control in
// ISO-8859-1; the program reads Latin-1 as Windows-1252), and UTF-8 with a
// stray byte. US-ASCII reads no byte above 0x7F, so a text declared in it
// (or in a 7-bit charset the bytes of which it is not) reads as an
// undeclared one: Latin-1 that is no UTF-8 as Windows-1252, UTF-8 as UTF-8.
// The tests of every place a declared charset is read (a mail's body and
// parts, an article, a page's header and META) go through this one table.

#include <string_view>

namespace testsupport {

struct CharsetNameCase {
  const char* name;
  const char* bytes;
  const char* shown;  // in UTF-8
};

inline constexpr const char kLatin1Bytes[] = "CAF\xc9\x92s menu";
inline constexpr const char kLatin1Shown[] = "CAF\xc3\x89\xe2\x80\x99s menu";
inline constexpr const char kUtf8Bytes[] = "caf\xc3\xa9 \xe9t\xc3\xa9";
inline constexpr const char kUtf8Shown[] = "caf\xc3\xa9 \xc3\xa9t\xc3\xa9";

inline constexpr const char kLatin1Text[] = "caf\xe9 \x92s d\xe9j\xe0";
inline constexpr const char kLatin1TextShown[] = "caf\xc3\xa9 \xe2\x80\x99s d\xc3\xa9j\xc3\xa0";
inline constexpr const char kUtf8Text[] =
    "Gr\xc3\xbc\xc3\x9f"
    "e aus K\xc3\xb6ln";

inline constexpr CharsetNameCase kCharsetNames[] = {
    {"ANSI_X3.4-1968", kLatin1Text, kLatin1TextShown},
    {"ANSI_X3.4-1968", kUtf8Text, kUtf8Text},
    {"ISO_8859-1:1987", kLatin1Bytes, kLatin1Shown},
    {"cp819", kLatin1Bytes, kLatin1Shown},
    {"latin1", kLatin1Bytes, kLatin1Shown},
    {"iso-ir-100", kLatin1Bytes, kLatin1Shown},
    {"x-cp1252", kLatin1Bytes, kLatin1Shown},
    {"ISO-8859-1", kLatin1Bytes, kLatin1Shown},
    {"us-ascii", kLatin1Text, kLatin1TextShown},
    {"US-ASCII", kUtf8Text, kUtf8Text},
    {"iso-2022-jp", kUtf8Text, kUtf8Text},
    {"windows-1252", kLatin1Bytes, kLatin1Shown},
    {"unicode-1-1-utf-8", kUtf8Bytes, kUtf8Shown},
    {"UTF-8", kUtf8Bytes, kUtf8Shown},
};

// Names of UTF-16 and UTF-32 (those iconv gives too), each with "K\xf6ln" in
// the order the name gives, where one is given: a name read as no charset
// would keep the NULs. WCHAR_T is UCS-4 in the machine's order;
// ISO-10646 and 10646-1:1993 are UCS-4 big-endian unless a mark says
// otherwise.
struct UnicodeNameCase {
  const char* name;
  std::string_view bytes;
  const char* shown;  // in UTF-8
};

inline constexpr const char kKoeln[] = "K\xc3\xb6ln";

inline constexpr UnicodeNameCase kUnicodeCharsetNames[] = {
    {"UCS-2LE", {"K\0\xf6\0l\0n\0", 8}, kKoeln},
    {"UCS-2BE", {"\0K\0\xf6\0l\0n", 8}, kKoeln},
    {"UTF-16LE", {"K\0\xf6\0l\0n\0", 8}, kKoeln},
    {"utf-16be", {"\0K\0\xf6\0l\0n", 8}, kKoeln},
    {"UCS-4LE", {"K\0\0\0\xf6\0\0\0l\0\0\0n\0\0\0", 16}, kKoeln},
    {"UCS-4BE", {"\0\0\0K\0\0\0\xf6\0\0\0l\0\0\0n", 16}, kKoeln},
    {"WCHAR_T", {"K\0\0\0\xf6\0\0\0l\0\0\0n\0\0\0", 16}, kKoeln},
    {"ISO-10646", {"\0\0\0K\0\0\0\xf6\0\0\0l\0\0\0n", 16}, kKoeln},
    {"10646-1:1993", {"\0\0\0K\0\0\0\xf6\0\0\0l\0\0\0n", 16}, kKoeln},
    {"ISO-10646", {"\xff\xfe\0\0K\0\0\0\xf6\0\0\0l\0\0\0n\0\0\0", 20}, kKoeln},
    // U+0A00 U+0A01, which would read better as a line break in the other
    // order: the name's order holds.
    {"UCS-2BE", {"\x0a\x00\x0a\x01", 4}, "\xe0\xa8\x80\xe0\xa8\x81"},
    {"UCS-2LE", {"\x00\x0a\x01\x0a", 4}, "\xe0\xa8\x80\xe0\xa8\x81"},
};

}  // namespace testsupport
