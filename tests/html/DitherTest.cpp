#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <set>
#include <vector>

#include "html/Ditherer.h"
#include "platform/core/GlobalMemory.h"
#include "platform/imaging/ImageDecoder.h"
#include "tests/html/ImageSamples.h"

using namespace imagetest;

namespace {

BITMAPINFOHEADER* Header(std::vector<uint8_t>& dib) {
  return reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
}

TEST(Ditherer, SharedTables) {
  CDitherer tables;
  struct Case {
    int error, limited;
  } limits[] = {{0, 0},   {15, 15}, {16, 16},  {17, 16},  {18, 17},   {46, 31},
                {47, 31}, {48, 32}, {100, 32}, {255, 32}, {-17, -16}, {-100, -32}};
  for (const Case& c : limits) EXPECT_EQ(tables.LimitError(c.error), c.limited) << "error " << c.error;
  struct RangeCase {
    int in, out;
  } ranges[] = {{-256, 0},  {-1, 0},  {0, 0},    {200, 200}, {255, 255}, {256, 255},
                {639, 255}, {640, 0}, {1023, 0}, {1024, 0},  {1151, 127}};
  for (const RangeCase& c : ranges) EXPECT_EQ(tables.RangeLimit(c.in), c.out) << "index " << c.in;
  EXPECT_EQ(tables.MapColor(255, 255, 255), 215);
  EXPECT_EQ(tables.MapColor(0, 0, 0), 0);
  EXPECT_EQ(tables.MapColor(51, 102, 153), 36 + 12 + 3);
  EXPECT_EQ(tables.MapColor(250, 3, 130), 5 * 36 + 0 * 6 + 3);  // 130 is nearer 153 than 102
}

TEST(Ditherer, CubeColourKeepsItsIndexAndPassesNoError) {
  CDitherer tables;
  // A cube colour next to a colour that makes error: the cube colour's own
  // rows, dithered first, must come out whole.
  const int w = 9, h = 4;
  std::vector<uint8_t> idx(w * h, 0);
  for (int x = 0; x < w; ++x) idx[3 * w + x] = 1;
  auto dib = MakeDib8(w, h, idx, {0x336699, 0x7F7F7F});
  CImageDitherer d;
  d.Start(tables, Header(dib), {w, 0, -1, FALSE});
  d.DitherRows(0, h);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(DibPixel(dib, x, y), 36 + 12 + 3) << x << "," << y;
  // Grey 127 lies between levels 102 and 153: its row mixes them.
  std::set<int> greys;
  for (int x = 0; x < w; ++x) greys.insert(DibPixel(dib, x, 3));
  EXPECT_EQ(greys, (std::set<int>{2 * 36 + 2 * 6 + 2, 3 * 36 + 3 * 6 + 3}));
}

TEST(Ditherer, TransparentPixelsBecome217) {
  CDitherer tables;
  const int w = 23, h = 11;
  std::vector<uint8_t> idx(w * h);
  for (int i = 0; i < w * h; ++i) idx[i] = (i * 7) % 5 == 0 ? 4 : uint8_t(i % 4);
  auto dib = MakeDib8(w, h, idx, {0xF0E0D0, 0x0A8F33, 0xC81E96, 0x7F7F7F, 0x123456});
  CImageDitherer d;
  EXPECT_EQ(d.Start(tables, Header(dib), {w, RGB(0x12, 0x34, 0x56), 4, TRUE}), kTransparentCubeIndex);
  d.DitherRows(0, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (idx[y * w + x] == 4)
        EXPECT_EQ(DibPixel(dib, x, y), kTransparentCubeIndex) << x << "," << y;
      else
        EXPECT_LT(DibPixel(dib, x, y), kCubeColors) << x << "," << y;
  const auto* table = reinterpret_cast<const RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(table[217].rgbRed, 0x12);
  EXPECT_EQ(table[217].rgbGreen, 0x34);
  EXPECT_EQ(table[217].rgbBlue, 0x56);
  EXPECT_EQ(table[215].rgbRed, 255);
  EXPECT_EQ(table[43].rgbGreen, 0 + 51 * 1);  // 43 = 1*36 + 1*6 + 1
}

TEST(Ditherer, BandsEqualOnePass) {
  CDitherer tables;
  const int w = 37, h = 20;
  std::vector<uint8_t> idx(w * h);
  std::vector<uint32_t> palette(256);
  uint32_t seed = 7;
  for (auto& c : palette) c = (seed = seed * 1664525u + 1013904223u) >> 8;
  for (auto& i : idx) i = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  auto whole = MakeDib8(w, h, idx, palette);
  auto banded = whole;
  CImageDitherer a, b;
  a.Start(tables, Header(whole), {w, 0, -1, FALSE});
  a.DitherRows(0, 20);
  b.Start(tables, Header(banded), {w, 0, -1, FALSE});
  b.DitherRows(0, 10);
  b.DitherRows(10, 25);  // the end is lowered to the height
  EXPECT_EQ(whole, banded);
}

// Only the part of a picture its data reached is diffused, as a picture of
// its own, band by band; the one fill colour around it takes its nearest
// cube colour whole (217 when it is the transparent one), so a few bytes
// that declare a huge frame cost its size, not diffusion over every pixel.
TEST(Ditherer, OnlyThePartTheDataReachedIsDiffused) {
  const int w = 11, h = 7, pw = 5, ph = 3;
  const RECT reached{3, 2, 3 + pw, 2 + ph};
  std::vector<uint32_t> palette = {0x7F7F7F};  // grey: diffused, it would mix two cube colours
  uint32_t seed = 5;
  for (int i = 1; i < 16; ++i) palette.push_back((seed = seed * 1664525u + 1013904223u) >> 8);
  std::vector<uint8_t> part(pw * ph), idx(w * h, 0);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x)
      idx[(reached.top + y) * w + reached.left + x] = part[y * pw + x] = uint8_t(1 + (x * 5 + y * 3) % 15);
  struct Case {
    const char* name;
    BOOL transparent;
    int fill;  // the index the fill should become
  } const cases[] = {{"an opaque fill", FALSE, -1}, {"a transparent fill", TRUE, kTransparentCubeIndex}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDitherer tables;
    const int fill = c.fill >= 0 ? c.fill : tables.MapColor(0x7F, 0x7F, 0x7F);
    // The part alone, dithered as a picture.
    auto alone = MakeDib8(pw, ph, part, palette);
    CImageDitherer a;
    a.Start(tables, Header(alone), {pw, RGB(0x7F, 0x7F, 0x7F), 0, c.transparent});
    a.DitherRows(0, ph);
    auto dib = MakeDib8(w, h, idx, palette);
    CImageDitherer d;
    d.Start(tables, Header(dib), {w, RGB(0x7F, 0x7F, 0x7F), 0, c.transparent});
    d.DitherRows(0, 3, &reached);
    d.DitherRows(3, h, &reached);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= reached.left && x < reached.right && y >= reached.top && y < reached.bottom;
        EXPECT_EQ(DibPixel(dib, x, y), inside ? DibPixel(alone, x - reached.left, y - reached.top) : fill)
            << x << "," << y;
      }
  }
}

// The exact oracle: the same arithmetic as libjpeg-turbo's quantiser, so the
// same indices for every pixel of a decoded JPEG.
TEST(Ditherer, MatchesLibjpegQuantiserOnJpegRows) {
  for (bool progressive : {false, true}) {
    const int w = 171, h = 93;
    const std::string jpeg = WriteJpeg(w, h, TestRgb(w, h), progressive);
    int lw = 0, lh = 0;
    const std::vector<uint8_t> expected = LibjpegQuantised(jpeg, &lw, &lh);
    ASSERT_EQ(lw, w);
    ASSERT_EQ(lh, h);

    HGLOBAL hRgb = DecodeImage(jpeg.data(), jpeg.size(), ImageKind::Jpeg);
    ASSERT_NE(hRgb, nullptr);
    const BYTE* pRgb = static_cast<const BYTE*>(GlobalLock(hRgb)) + sizeof(BITMAPINFOHEADER);
    auto dib = MakeDib8(w, h, std::vector<uint8_t>(w * h), {});
    CDitherer tables;
    CImageDitherer d;
    d.Start(tables, Header(dib), {w, 0, -1, FALSE});
    d.DitherRgbRows(pRgb, (w * 3 + 3) & ~3, 0, 40);
    d.DitherRgbRows(pRgb, (w * 3 + 3) & ~3, 40, h);
    GlobalUnlock(hRgb);
    GlobalFree(hRgb);
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (DibPixel(dib, x, y) != expected[size_t(y) * w + x] && ++mismatches < 5)
          ADD_FAILURE() << (progressive ? "progressive " : "baseline ") << x << "," << y << ": "
                        << int(DibPixel(dib, x, y)) << " libjpeg " << int(expected[size_t(y) * w + x]);
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(Ditherer, CubeColormap) {
  BYTE** cube = CreateCubeColormap();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube[0][215], 255);
  EXPECT_EQ(cube[0][36], 51);
  EXPECT_EQ(cube[1][6], 51);
  EXPECT_EQ(cube[2][1], 51);
  EXPECT_EQ(cube[2][5], 255);
  FreeCubeColormap(cube);
}

}  // namespace
