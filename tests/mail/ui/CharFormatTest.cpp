// The rich-edit character format of a stored mail font.

#include <gtest/gtest.h>

#include <cstring>

#include "mail/ui/CharFormat.h"

namespace {

// One row: LOGFONT weight and italic flag, the size in tenths of a point, and the effects and twip
// height expected.
struct FormatCase {
  LONG weight;
  BYTE italic;
  int size;  // tenths of a point
  DWORD effects;
  LONG twips;
};

TEST(MakeCharFormat, BoldItalicSizeFaceAndColour) {
  // Weight 401 already counts as bold while 400 does not. The height is twice the tenths: 100
  // gives 200 twips, 85 gives 170.
  const FormatCase cases[] = {
      {400, 0, 100, 0, 200},
      {401, 0, 100, CFE_BOLD, 200},
      {700, 1, 120, CFE_BOLD | CFE_ITALIC, 240},
      {0, 0, 85, 0, 170},
  };
  for (const FormatCase& c : cases) {
    LOGFONT font{};
    font.lfWeight = c.weight;
    font.lfItalic = c.italic;
    std::strcpy(font.lfFaceName, "Arial");
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    format.dwEffects = CFE_UNDERLINE;  // whatever the caller had is replaced
    MakeCharFormat(font, c.size, RGB(1, 2, 3), &format);
    EXPECT_EQ(0xE0000003u, format.dwMask);
    EXPECT_EQ(c.effects, format.dwEffects) << "weight " << c.weight << " italic " << int(c.italic);
    EXPECT_EQ(c.twips, format.yHeight) << "size " << c.size;
    EXPECT_EQ(RGB(1, 2, 3), format.crTextColor);
    EXPECT_STREQ("Arial", format.szFaceName);
    EXPECT_EQ(sizeof format, format.cbSize);
  }
}

TEST(MakeCharFormat, AFaceFillingTheWholeFieldIsTerminated) {
  LOGFONT font{};
  // The face name fills all LF_FACESIZE bytes with no terminator, so the copy must drop one
  // character to end in a null.
  std::memset(font.lfFaceName, 'x', LF_FACESIZE);
  CHARFORMAT format{};
  MakeCharFormat(font, 100, 0, &format);
  EXPECT_EQ(std::strlen(format.szFaceName), static_cast<size_t>(LF_FACESIZE - 1));
}

}  // namespace
