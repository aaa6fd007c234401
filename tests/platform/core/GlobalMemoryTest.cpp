#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/GlobalMemory.h"

namespace {

TEST(GlobalMemory, ReAllocKeepsTheBytesAndZeroesTheGrowth) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abcd", 4);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 4096u);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  bool zero = true;
  for (int i = 4; i < 4096; ++i) zero = zero && p[i] == 0;
  EXPECT_TRUE(zero);
  // Locked: only a movable reallocation is allowed; the refused one leaves
  // the block as it was.
  EXPECT_EQ(GlobalReAlloc(h, 2, 0), nullptr);
  EXPECT_EQ(GlobalSize(h), 4096u);
  EXPECT_EQ(GlobalReAlloc(h, 2, GMEM_MOVEABLE), h);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "ab", 2), 0);
  GlobalUnlock(h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, size_t(2) << 30, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(h), 2u);
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalLock(h), nullptr);  // an empty block has no address
  EXPECT_EQ(GlobalFree(h), nullptr);
}

}  // namespace
