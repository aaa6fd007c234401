#pragma once
// Names a sender may give the charsets the program reads itself, each with a
// short text in that charset that reads otherwise when the name is not
// known: Latin-1 bytes that also form UTF-8 (0x92 is a C1 control in
// ISO-8859-1 and no character in US-ASCII; the program reads both as
// Windows-1252), and UTF-8 with a stray byte. The tests of every place a
// declared charset is read (a mail's body and parts, an article, a page's
// header and META) go through this one table.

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

inline constexpr CharsetNameCase kCharsetNames[] = {
    {"ANSI_X3.4-1968", kLatin1Bytes, kLatin1Shown},
    {"ISO_8859-1:1987", kLatin1Bytes, kLatin1Shown},
    {"cp819", kLatin1Bytes, kLatin1Shown},
    {"latin1", kLatin1Bytes, kLatin1Shown},
    {"iso-ir-100", kLatin1Bytes, kLatin1Shown},
    {"x-cp1252", kLatin1Bytes, kLatin1Shown},
    {"ISO-8859-1", kLatin1Bytes, kLatin1Shown},
    {"us-ascii", kLatin1Bytes, kLatin1Shown},
    {"windows-1252", kLatin1Bytes, kLatin1Shown},
    {"unicode-1-1-utf-8", kUtf8Bytes, kUtf8Shown},
    {"UTF-8", kUtf8Bytes, kUtf8Shown},
};

}  // namespace testsupport
