/*
 * Covers reading BMP bytes into a packed DIB held in a global memory block, validating it,
 * painting it and converting a bitmap back into one, plus the CDibPicture wrapper's messages when
 * loading fails. Test files are built in memory by BuildBmp from BmpSpec descriptions, read
 * through a CMemFile, and compared pixel by pixel after PaintDib draws them into a white memory-DC
 * Canvas. GoodCases lists files that must read back as a 40-byte bottom-up header with the right
 * pixels. BrokenCases lists truncated or lying files that must give a null handle, and the same
 * list drives the "Cannot load image." check through a scripted message box.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "controls/Dib.h"
#include "controls/DibPicture.h"
#include "platform/core/File.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Resource.h"
#include "platform/gdi/Window.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/controls/dib/BmpBuilder.h"
#include "tests/support/Fixtures.h"

using bmptest::BmpSpec;
using bmptest::BuildBmp;
using bmptest::PutLe32;

namespace {

constexpr int kW = 13;  // odd, so rows of every bit count need padding
constexpr int kH = 7;

// Converts 0xRRGGBB to a COLORREF, whose byte order is reversed; 0x123456 becomes RGB(0x12, 0x34,
// 0x56).
COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A screen-compatible bitmap in a memory context, white at first.
class Canvas {
 public:
  // The bitmap is made compatible with the screen, and the whole canvas is filled white so that
  // pixels PaintDib does not reach read as RGB(255, 255, 255).
  Canvas(int cx, int cy) {
    HDC screen = ::GetDC(nullptr);
    m_dc = ::CreateCompatibleDC(screen);
    m_bitmap = ::CreateCompatibleBitmap(screen, cx, cy);
    ::ReleaseDC(nullptr, screen);
    // The previous bitmap is kept so the destructor can select it back in; a bitmap still selected
    // into a DC cannot be deleted.
    m_old = ::SelectObject(m_dc, reinterpret_cast<HGDIOBJ>(m_bitmap));
    ::PatBlt(m_dc, 0, 0, cx, cy, WHITENESS);
  }
  ~Canvas() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(reinterpret_cast<HGDIOBJ>(m_bitmap));
    ::DeleteDC(m_dc);
  }
  HDC Dc() const { return m_dc; }
  COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

// Copies the bytes into a writable buffer that the CMemFile wraps; the buffer lives only for this
// call, while the returned block is owned by the caller and freed with GlobalFree.
HDIB ReadBytes(const std::string& bytes) {
  std::vector<BYTE> copy(bytes.begin(), bytes.end());
  CMemFile file(copy.data(), UINT(copy.size()));
  return ReadDibFile(file);
}

// The colour a spec gives pixel x, y.
COLORREF Expected(const BmpSpec& s, int x, int y) {
  const uint32_t v = s.pixel(x, y);
  // Indexed specs return a palette index, which is looked up here; the others return the colour
  // itself.
  if (s.bits <= 8) return ToColorRef(s.palette[v]);
  return ToColorRef(v);
}

// Paints the whole DIB and returns the first pixel that differs from the
// spec, as text; empty when all agree.
std::string FirstDifference(HDIB hDIB, const BmpSpec& s) {
  // Top-down specs have a negative height, so the row count is its magnitude; spec pixels count y
  // from the top, like the canvas, so rows compare directly.
  const int rows = s.height < 0 ? -s.height : s.height;
  Canvas canvas(s.width, rows);
  const CRect rc(0, 0, s.width, rows);
  // A zero return means nothing was drawn, as for the null and shrunken blocks tested below.
  if (PaintDib(canvas.Dc(), &rc, hDIB, &rc, nullptr) == 0) return "nothing painted";
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < s.width; ++x)
      if (canvas.At(x, y) != Expected(s, x, y)) {
        // 96 bytes fit the fixed text, two coordinates and two six-digit hex colours.
        char text[96];
        std::snprintf(text, sizeof text, "pixel %d,%d is %06x, expected %06x", x, y,
                      unsigned(canvas.At(x, y)), unsigned(Expected(s, x, y)));
        return text;
      }
  return "";
}

// Pixel index is (7x + 3y) mod colours, so neighbours differ; for 16 colours pixel (1, 2) gives 13
// % 16 = 13.
BmpSpec Indexed(int bits, int colors, uint32_t clrUsed = 0) {
  BmpSpec s;
  s.width = kW;
  s.height = kH;
  s.bits = bits;
  s.clrUsed = clrUsed;
  s.palette = bmptest::TestPalette(colors);
  s.pixel = [colors](int x, int y) { return uint32_t((x * 7 + y * 3) % colors); };
  return s;
}

// Red is 19x (at most 228 at x 12) and green 36y (at most 216 at y 6); blue is 5xy kept to a byte,
// so 5 * 12 * 6 = 360 wraps to 104.
BmpSpec TrueColour(int bits = 24) {
  BmpSpec s;
  s.width = kW;
  s.height = kH;
  s.bits = bits;
  s.pixel = [](int x, int y) { return uint32_t((x * 19) << 16 | (y * 36) << 8 | ((x * y * 5) & 0xFF)); };
  return s;
}

template <typename F>
BmpSpec With(BmpSpec s, F change) {
  change(s);
  return s;
}

struct GoodCase {
  const char* name;
  BmpSpec spec;
};

std::vector<GoodCase> GoodCases() {
  std::vector<GoodCase> cases;
  cases.push_back({"1 bit", Indexed(1, 2)});
  cases.push_back({"4 bits", Indexed(4, 16)});
  cases.push_back({"8 bits, 200 colours used", Indexed(8, 200, 200)});
  cases.push_back({"24 bits", TrueColour()});
  cases.push_back({"32 bits", TrueColour(32)});
  // Channels are only 0 or 0xFF, because the 5-bit fields drop the low three bits of any other
  // value and the comparison is exact.
  cases.push_back({"16 bits", With(TrueColour(16), [](BmpSpec& s) {
                     s.pixel = [](int x, int y) {
                       return uint32_t(x % 2 ? 0xFF0000 : 0) | (y % 2 ? 0xFF : 0xFF00);
                     };
                   })});
  // With a 40-byte header BuildBmp writes the three masks after the header, where the colour table
  // would be.
  cases.push_back({"32 bits, bit fields after a 40-byte header",
                   With(TrueColour(32), [](BmpSpec& s) { s.compression = BI_BITFIELDS; })});
  cases.push_back({"32 bits, bit fields in a 108-byte header", With(TrueColour(32), [](BmpSpec& s) {
                     s.compression = BI_BITFIELDS;
                     s.headerSize = 108;
                   })});
  cases.push_back({"24 bits, 124-byte header", With(TrueColour(), [](BmpSpec& s) { s.headerSize = 124; })});
  cases.push_back({"24 bits, 56-byte header", With(TrueColour(), [](BmpSpec& s) { s.headerSize = 56; })});
  cases.push_back(
      {"24 bits, 64-byte OS/2 header", With(TrueColour(), [](BmpSpec& s) { s.headerSize = 64; })});
  cases.push_back({"8 bits, core header", With(Indexed(8, 256), [](BmpSpec& s) { s.headerSize = 12; })});
  cases.push_back({"4 bits, core header", With(Indexed(4, 16), [](BmpSpec& s) { s.headerSize = 12; })});
  cases.push_back({"24 bits, core header", With(TrueColour(), [](BmpSpec& s) { s.headerSize = 12; })});
  cases.push_back({"24 bits, top-down", With(TrueColour(), [](BmpSpec& s) { s.height = -kH; })});
  cases.push_back({"8 bits, top-down", With(Indexed(8, 256), [](BmpSpec& s) { s.height = -kH; })});
  cases.push_back({"a gap before the rows", With(Indexed(8, 256), [](BmpSpec& s) { s.gap = 10; })});
  // With the offset field 0, the reader has to find the rows from the header and table sizes
  // alone.
  cases.push_back({"a bits offset of 0", With(Indexed(4, 16), [](BmpSpec& s) { s.zeroOffset = true; })});
  cases.push_back({"RLE8", With(Indexed(8, 256), [](BmpSpec& s) { s.compression = BI_RLE8; })});
  // A true-colour file with three table entries before its rows, which the reader must skip rather
  // than treat as pixels.
  cases.push_back({"24 bits with a palette hint", With(TrueColour(), [](BmpSpec& s) {
                     s.palette = bmptest::TestPalette(3);
                     s.clrUsed = 3;
                   })});
  return cases;
}

TEST(Dib, ReadsEveryHeaderVersionBitCountAndRowOrder) {
  // Whatever the header size or row order in the file, the block has to hold a 40-byte header with
  // the same width and a positive height.
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    HDIB hDIB = ReadBytes(BuildBmp(c.spec));
    ASSERT_NE(hDIB, nullptr);
    const auto* bih = static_cast<const BITMAPINFOHEADER*>(GlobalLock(hDIB));
    EXPECT_TRUE(DibIsValid(bih, GlobalSize(hDIB)));
    EXPECT_EQ(bih->biSize, 40u);
    EXPECT_EQ(bih->biWidth, kW);
    EXPECT_EQ(bih->biHeight, kH);  // bottom-up whatever the file had
    GlobalUnlock(hDIB);
    EXPECT_EQ(FirstDifference(hDIB, c.spec), "");
    GlobalFree(hDIB);
    // Bytes after the rows are not part of the picture.
    hDIB = ReadBytes(BuildBmp(c.spec) + std::string(37, '\xAB'));
    ASSERT_NE(hDIB, nullptr);
    EXPECT_TRUE(DibIsValid(GlobalLock(hDIB), GlobalSize(hDIB)));
    GlobalUnlock(hDIB);
    EXPECT_EQ(FirstDifference(hDIB, c.spec), "");
    GlobalFree(hDIB);
  }
}

TEST(Dib, ColourTableReservedBytesAreCleared) {
  std::string bytes = BuildBmp(Indexed(8, 256));
  // Sets the fourth, reserved byte of each file table entry, at 14 + 40 + 4i + 3, to 0x77; the
  // block has to hold 0 there instead.
  for (size_t i = 0; i < 256; ++i) bytes[14 + 40 + 4 * i + 3] = '\x77';
  HDIB hDIB = ReadBytes(bytes);
  ASSERT_NE(hDIB, nullptr);
  // The table starts at 40 in the block because the block begins with the info header and keeps no
  // 14-byte file header.
  const auto* table = static_cast<const BYTE*>(GlobalLock(hDIB)) + 40;
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(table[4 * i + 3], 0) << "entry " << i;
  GlobalUnlock(hDIB);
  GlobalFree(hDIB);
}

// Files whose headers lie about the data or are cut short.
struct BrokenCase {
  const char* name;
  std::string bytes;
};

std::vector<BrokenCase> BrokenCases() {
  const std::string indexed = BuildBmp(Indexed(8, 256));
  const std::string rgb = BuildBmp(TrueColour());
  const std::string fields = BuildBmp(With(TrueColour(32), [](BmpSpec& s) { s.compression = BI_BITFIELDS; }));
  const std::string rle = BuildBmp(With(Indexed(8, 256), [](BmpSpec& s) { s.compression = BI_RLE8; }));
  // The lambdas take the string by value, so each case patches its own copy and the base files
  // stay intact.
  auto patched = [](std::string s, size_t at, uint32_t v) {
    PutLe32(s, at, v);
    return s;
  };
  auto patched16 = [](std::string s, size_t at, uint32_t v) {
    bmptest::PutLe16(s, at, v);
    return s;
  };
  // Each case breaks one thing: header sizes no reader accepts, sizes that cannot be negated or
  // that make huge rows, bit counts and compressions that do not go together, or offsets and
  // lengths that put the table or rows outside the file. For example, 14 + 40 + 500 ends halfway
  // through a 1024-byte table.
  std::vector<BrokenCase> cases = {
      {"empty", ""},
      {"13 bytes", indexed.substr(0, 13)},
      {"only the file header", indexed.substr(0, 14)},
      {"not BM", "BA" + indexed.substr(2)},
      {"header size 0", patched(indexed, bmptest::kInfoSize, 0)},
      {"header size 41", patched(indexed, bmptest::kInfoSize, 41)},
      {"header size past the end", patched(indexed, bmptest::kInfoSize, 124).substr(0, 100)},
      {"header size 0xFFFFFFFF", patched(indexed, bmptest::kInfoSize, 0xFFFFFFFF)},
      {"header cut short", indexed.substr(0, 30)},
      {"width 0", patched(indexed, bmptest::kWidth, 0)},
      {"negative width", patched(indexed, bmptest::kWidth, uint32_t(-kW))},
      {"height 0", patched(indexed, bmptest::kHeight, 0)},
      {"height -2^31", patched(indexed, bmptest::kHeight, 0x80000000u)},
      {"width 2^31-1", patched(indexed, bmptest::kWidth, 0x7FFFFFFF)},
      {"height 2^31-1", patched(rgb, bmptest::kHeight, 0x7FFFFFFF)},
      {"7 bits per pixel", patched16(indexed, bmptest::kBitCount, 7)},
      {"0 bits per pixel", patched16(indexed, bmptest::kBitCount, 0)},
      {"compression 9", patched(indexed, bmptest::kCompression, 9)},
      {"RLE8 with 24 bits", patched(rgb, bmptest::kCompression, BI_RLE8)},
      {"RLE4 with 8 bits", patched(indexed, bmptest::kCompression, BI_RLE4)},
      {"bit fields with 24 bits", patched(rgb, bmptest::kCompression, BI_BITFIELDS)},
      {"bit-field masks cut off", fields.substr(0, 14 + 40 + 8)},
      {"RLE8 top-down", patched(rle, bmptest::kHeight, uint32_t(-kH))},
      {"257 colours for 8 bits", patched(indexed, bmptest::kClrUsed, 257)},
      {"colour table cut off", indexed.substr(0, 14 + 40 + 500)},
      {"a true-colour table past the end", patched(rgb, bmptest::kClrUsed, 0x0FFFFFFF)},
      {"bits offset past the end", patched(indexed, bmptest::kOffBits, uint32_t(indexed.size() + 1))},
      {"bits offset inside the header", patched(indexed, bmptest::kOffBits, 20)},
      {"bits offset inside the colour table", patched(indexed, bmptest::kOffBits, 14 + 40 + 100)},
      {"rows one byte short", indexed.substr(0, indexed.size() - 1)},
      {"24-bit rows one byte short", rgb.substr(0, rgb.size() - 1)},
      {"RLE8 cut in its rows", rle.substr(0, rle.size() - 30)},
  };
  return cases;
}

// Each broken file has to give a null handle; any block that does come back is freed so one
// failure does not leak into the next case.
TEST(Dib, TruncatedAndLyingHeadersAreBroken) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    HDIB hDIB = ReadBytes(c.bytes);
    EXPECT_EQ(hDIB, nullptr);
    if (hDIB) GlobalFree(hDIB);
  }
}

// The script collects the message boxes shown while it exists, so each broken file has to produce
// exactly one information box with this text.
TEST(DibPicture, BrokenFilesShowCannotLoadImage) {
  testsupport::TempDir dir;
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("broken.bmp");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
    CMessageBoxScript script;
    CDibPicture picture;
    EXPECT_FALSE(picture.LoadFile(path.c_str()));
    EXPECT_FALSE(picture.IsLoaded());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].strText, "Cannot load image.");
    EXPECT_TRUE(script.Shown()[0].nType & MB_ICONINFORMATION);
  }
}

// A file that cannot be opened fails with no box, unlike a file whose contents are bad.
TEST(DibPicture, MissingFileFailsWithoutAMessage) {
  testsupport::TempDir dir;
  CMessageBoxScript script;
  CDibPicture picture;
  EXPECT_FALSE(picture.LoadFile(dir.File("absent.bmp").c_str()));
  EXPECT_TRUE(script.Shown().empty());
}

// Sides up to 32767 load; one pixel more on either side gives two boxes in order, "too large" then
// "cannot load". The files stay small, at most 32768 rows of 4 bytes.
TEST(DibPicture, SidesAbove32767AreTooLarge) {
  testsupport::TempDir dir;
  struct {
    int width, height;
    bool loads;
  } cases[] = {{32768, 1, false}, {32767, 1, true}, {1, 32768, false}, {1, 32767, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    BmpSpec s = Indexed(1, 2);
    s.width = c.width;
    s.height = c.height;
    // A 1-bit checkerboard, so each row holds both colours.
    s.pixel = [](int x, int y) { return uint32_t((x + y) & 1); };
    const std::string path = dir.File("side.bmp");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, BuildBmp(s)));
    CMessageBoxScript script;
    CDibPicture picture;
    EXPECT_EQ(bool(picture.LoadFile(path.c_str())), c.loads);
    if (c.loads) {
      EXPECT_TRUE(script.Shown().empty());
      EXPECT_EQ(picture.GetWidth(), c.width);
      EXPECT_EQ(picture.GetHeight(), c.height);
    } else {
      ASSERT_EQ(script.Shown().size(), 2u);
      EXPECT_EQ(script.Shown()[0].strText, "Image is too large.");
      EXPECT_EQ(script.Shown()[1].strText, "Cannot load image.");
    }
  }
}

// A top-down file loads with a positive height and a 256-entry palette, and its top-left and
// bottom-row pixels match the spec, so its rows were not painted upside down.
TEST(DibPicture, TopDownFileLoadsUpright) {
  testsupport::TempDir dir;
  const BmpSpec s = With(Indexed(8, 256), [](BmpSpec& b) { b.height = -kH; });
  const std::string path = dir.File("topdown.bmp");
  ASSERT_TRUE(testsupport::WriteFileBytes(path, BuildBmp(s)));
  CMessageBoxScript script;
  CDibPicture picture;
  ASSERT_TRUE(picture.LoadFile(path.c_str()));
  EXPECT_EQ(picture.GetHeight(), kH);
  ASSERT_NE(picture.GetPalette(), nullptr);
  EXPECT_EQ(picture.GetPalette()->GetEntryCount(), 256);
  Canvas canvas(kW, kH);
  CDC* pDC = CDC::FromHandle(canvas.Dc());
  EXPECT_TRUE(picture.PaintDib(pDC, CRect(0, 0, kW, kH)));
  EXPECT_EQ(canvas.At(0, 0), Expected(s, 0, 0));
  EXPECT_EQ(canvas.At(4, kH - 1), Expected(s, 4, kH - 1));
  EXPECT_TRUE(script.Shown().empty());
}

TEST(DibPicture, TrueColourHasNoPalette) {
  testsupport::TempDir dir;
  const std::string path = dir.File("rgb.bmp");
  ASSERT_TRUE(testsupport::WriteFileBytes(path, BuildBmp(TrueColour())));
  CDibPicture picture;
  ASSERT_TRUE(picture.LoadFile(path.c_str()));
  EXPECT_EQ(picture.GetPalette(), nullptr);
  // Loading again replaces the picture.
  ASSERT_TRUE(testsupport::WriteFileBytes(path, BuildBmp(Indexed(4, 16))));
  ASSERT_TRUE(picture.LoadFile(path.c_str()));
  ASSERT_NE(picture.GetPalette(), nullptr);
  EXPECT_EQ(picture.GetPalette()->GetEntryCount(), 16);
}

TEST(Dib, ColourCountsAndTableSizes) {
  // Bit counts up to 8 give 2^bits colours unless biClrUsed is set; true colour gives 0 unless it
  // is hinted. The table takes 4 bytes per entry.
  struct {
    const char* name;
    int bits;
    DWORD clrUsed;
    DWORD colors;
  } cases[] = {{"1 bit", 1, 0, 2},    {"4 bits", 4, 0, 16},           {"8 bits", 8, 0, 256},
               {"24 bits", 24, 0, 0}, {"8 bits, 20 used", 8, 20, 20}, {"24 bits, 5 hinted", 24, 5, 5},
               {"16 bits", 16, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biBitCount = WORD(c.bits);
    bih.biClrUsed = c.clrUsed;
    EXPECT_EQ(DibNumColors(&bih), c.colors);
    EXPECT_EQ(DibPaletteSize(&bih), size_t(c.colors) * 4);
  }
  // A core header has 3-byte table entries, so 16 colours take 48 bytes, not 64.
  BITMAPCOREHEADER core{12, 3, 3, 1, 4};
  EXPECT_EQ(DibNumColors(&core), 16u);
  EXPECT_EQ(DibPaletteSize(&core), 48u);
}

TEST(Dib, BlocksSmallerThanTheirHeaderSaysAreRefused) {
  HDIB hDIB = ReadBytes(BuildBmp(Indexed(8, 256)));
  ASSERT_NE(hDIB, nullptr);
  const size_t size = GlobalSize(hDIB);
  const CRect rc(0, 0, kW, kH);
  Canvas canvas(kW, kH);
  CPalette palette;
  EXPECT_TRUE(CreateDibPalette(hDIB, &palette));
  // A whole paint returns the number of rows drawn, 7.
  EXPECT_EQ(PaintDib(canvas.Dc(), &rc, hDIB, &rc, nullptr), kH);

  // One byte short of what the header needs; the handle may move, so the returned one replaces it.
  hDIB = GlobalReAlloc(hDIB, size - 1, GMEM_MOVEABLE);
  ASSERT_NE(hDIB, nullptr);
  CPalette none;
  EXPECT_FALSE(DibIsValid(GlobalLock(hDIB), GlobalSize(hDIB)));
  GlobalUnlock(hDIB);
  EXPECT_FALSE(CreateDibPalette(hDIB, &none));
  EXPECT_EQ(PaintDib(canvas.Dc(), &rc, hDIB, &rc, nullptr), 0);

  hDIB = GlobalReAlloc(hDIB, size, GMEM_MOVEABLE);
  auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(hDIB));
  // A table of 0x40000000 entries, 4 GiB at four bytes each, is far beyond the block.
  bih->biClrUsed = 0x40000000;
  EXPECT_FALSE(DibIsValid(bih, GlobalSize(hDIB)));
  bih->biClrUsed = 0;
  // 8-bit rows of 1000 bytes over 7 rows need 7000 bytes, while the block holds 40 + 1024 + 7 *
  // 16.
  bih->biWidth = 1000;  // rows wider than the block
  EXPECT_FALSE(DibIsValid(bih, GlobalSize(hDIB)));
  GlobalUnlock(hDIB);
  GlobalFree(hDIB);
}

TEST(Dib, PaintsAPartCopiedOrStretched) {
  const BmpSpec s = TrueColour();
  HDIB hDIB = ReadBytes(BuildBmp(s));
  ASSERT_NE(hDIB, nullptr);
  {
    Canvas canvas(20, 20);
    // Source and destination are both 4 x 3, so this is a straight copy: destination (3, 2) is
    // source (5, 3), and column 4 is outside the destination and stays white.
    const CRect src(2, 1, 6, 4), dst(0, 0, 4, 3);
    EXPECT_GT(PaintDib(canvas.Dc(), &dst, hDIB, &src, nullptr), 0);
    EXPECT_EQ(canvas.At(0, 0), Expected(s, 2, 1));
    EXPECT_EQ(canvas.At(3, 2), Expected(s, 5, 3));
    EXPECT_EQ(canvas.At(4, 0), RGB(255, 255, 255));
  }
  {
    Canvas canvas(2 * kW, 2 * kH);
    const CRect src(0, 0, kW, kH), dst(0, 0, 2 * kW, 2 * kH);
    EXPECT_GT(PaintDib(canvas.Dc(), &dst, hDIB, &src, nullptr), 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(canvas.At(2 * x + 1, 2 * y + 1), Expected(s, x, y)) << x << "," << y;
  }
  GlobalFree(hDIB);
  Canvas canvas(4, 4);
  const CRect rc(0, 0, 4, 4);
  // A null handle paints nothing and returns 0.
  EXPECT_EQ(PaintDib(canvas.Dc(), &rc, nullptr, &rc, nullptr), 0);
}

TEST(Dib, BitmapToDibRoundTrip) {
  const BmpSpec s = TrueColour();
  HDIB hSource = ReadBytes(BuildBmp(s));
  ASSERT_NE(hSource, nullptr);
  auto* lpbi = static_cast<BITMAPINFOHEADER*>(GlobalLock(hSource));
  HDC screen = ::GetDC(nullptr);
  // Builds a device bitmap from the DIB so BitmapToDib can be checked against the same spec.
  HBITMAP hBitmap = ::CreateDIBitmap(screen, lpbi, CBM_INIT, FindDibBits(reinterpret_cast<LPSTR>(lpbi)),
                                     reinterpret_cast<BITMAPINFO*>(lpbi), DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  GlobalUnlock(hSource);
  GlobalFree(hSource);
  ASSERT_NE(hBitmap, nullptr);

  // A bit count of 0 is expected to give a 32-bit DIB with the same pixels.
  HDIB hDIB = BitmapToDib(hBitmap, BI_RGB, 0, nullptr);
  ASSERT_NE(hDIB, nullptr);
  const auto* out = static_cast<const BITMAPINFOHEADER*>(GlobalLock(hDIB));
  EXPECT_TRUE(DibIsValid(out, GlobalSize(hDIB)));
  EXPECT_EQ(out->biWidth, kW);
  EXPECT_EQ(out->biHeight, kH);
  EXPECT_EQ(out->biBitCount, 32);
  GlobalUnlock(hDIB);
  EXPECT_EQ(FirstDifference(hDIB, s), "");
  GlobalFree(hDIB);

  hDIB = BitmapToDib(hBitmap, BI_RGB, 8, nullptr);
  ASSERT_NE(hDIB, nullptr);
  out = static_cast<const BITMAPINFOHEADER*>(GlobalLock(hDIB));
  EXPECT_EQ(out->biBitCount, 8);
  EXPECT_TRUE(DibIsValid(out, GlobalSize(hDIB)));
  GlobalUnlock(hDIB);
  GlobalFree(hDIB);
  ::DeleteObject(reinterpret_cast<HGDIOBJ>(hBitmap));

  // A null bitmap gives a null handle.
  EXPECT_EQ(BitmapToDib(nullptr, BI_RGB, 0, nullptr), nullptr);
}

TEST(Dib, BitmapResourceWithAShortColourTable) {
  // 9320.bmp has 33 colours: its rows start after 33 entries, not 256.
  CBitmap bitmap;
  CPalette palette;
  ASSERT_TRUE(LoadBitmapWithPalette(nullptr, MAKEINTRESOURCE(9320), &bitmap, &palette));
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 320);
  EXPECT_EQ(bm.bmHeight, 12);
  ASSERT_NE(palette.GetSafeHandle(), nullptr);
  EXPECT_EQ(palette.GetEntryCount(), 33);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  // Column 37 is the right half of frame 3, colour (24, 231, 60); column 32 is its left half,
  // light grey 192.
  EXPECT_EQ(dc.GetPixel(3 * 10 + 7, 5), RGB(24, 231, 60));
  EXPECT_EQ(dc.GetPixel(3 * 10 + 2, 5), RGB(192, 192, 192));
  dc.SelectObject(pOld);

  CBitmap missing;
  // A resource that does not exist fails and leaves the bitmap empty; the palette pointer may be
  // null.
  EXPECT_FALSE(LoadBitmapWithPalette(nullptr, MAKEINTRESOURCE(9321), &missing, nullptr));
  EXPECT_EQ(missing.GetSafeHandle(), nullptr);
}

}  // namespace
