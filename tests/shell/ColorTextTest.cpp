#include <gtest/gtest.h>

#include "shell/ColorText.h"

namespace {

struct ColorCase {
  const char* text;
  COLORREF expected;
};

TEST(ColorFromString, ReadsUpToThreeFields) {
  const ColorCase cases[] = {
      {"0,128,0", 32768},
      {"255", 255},
      {"0,0,128", 8388608},
      {"", 0},
      {",,,", 0},
      {nullptr, 0},
      // A run of commas is one separator, so the 128 is the second field.
      {"0,,128", RGB(0, 128, 0)},
      {",12,34,", RGB(12, 34, 0)},
      {"1,2,3,4", RGB(1, 2, 3)},
      // Each field keeps its low 8 bits, however long it is.
      {"256,257,-1", RGB(0, 1, 255)},
      {"99999999999999999999", RGB(255, 0, 0)},  // 99999999999999999999 mod 256 = 255
      {" 7x,abc,+9", RGB(7, 0, 9)},
      // Only 31 characters count: the ",5" lies beyond them.
      {"0000000000000000000000000000001,5", RGB(1, 0, 0)},
  };
  for (const ColorCase& c : cases)
    EXPECT_EQ(c.expected, ColorFromString(c.text)) << "text: " << (c.text ? c.text : "(null)");
}

}  // namespace
