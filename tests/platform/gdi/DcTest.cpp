/*
 * Checks the GDI layer by drawing into memory contexts and reading pixels back through GetPixel.
 * Canvas provides a white colour surface, and Dark classifies pixels so text ink can be located.
 * The tests cover text metrics and placement, lines and rectangles, raster operations behind mask
 * transparency, stretching, DIB packing in both row orders, mapping modes, clipping and saved
 * states, palette mode, font substitution, DrawText, object lifetimes, polygon fill rules, system
 * colours and bitmap resources. PackedDib builds the DIB byte layouts that several tests feed to
 * CreateDIBitmap, SetDIBits and the DIB drawing calls. The palette test switches global screen
 * depth with GdiSetScreenBitsPixel and sets it back to 32 bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "platform/gdi/Dc.h"
#include "platform/gdi/Resource.h"
#include "tests/support/ThreadClock.h"

namespace {

// A memory context with a colour bitmap of the given size, filled white.
struct Canvas {
  // Memory context that owns the surface; the constructor attaches a fresh compatible DC to it.
  CDC dc;
  // Colour bitmap made compatible with the screen, not with the memory DC, because a fresh memory
  // DC's compatible bitmap is monochrome.
  CBitmap bitmap;
  // Bitmap the context held before bitmap was selected; the destructor selects it back.
  CBitmap* old = nullptr;
  Canvas(int w, int h) {
    HDC screen = CreateScreenIC();
    dc.Attach(CreateCompatibleDC(nullptr));
    bitmap.Attach(CreateCompatibleBitmap(screen, w, h));
    // The screen context is only needed to choose the bitmap format, so it is released straight
    // away.
    DeleteDC(screen);
    old = dc.SelectObject(&bitmap);
    RECT r{0, 0, w, h};
    dc.FillRect(&r, CBrush::FromHandle(reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  }
  // Selects the original bitmap back so that bitmap is no longer held by dc when the members are
  // destroyed.
  ~Canvas() { dc.SelectObject(old); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

// Counts a pixel as dark when its channel sum is below 384, i.e. its average is under 128; grey
// RGB(90, 90, 90) sums to 270 and is dark.
bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 384; }

TEST(Dc, TextLandsWhereTheMetricsSay) {
  Canvas c(240, 80);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(140, "Arial"));
  CFont* oldFont = c.dc.SelectObject(&font);
  c.dc.SetBkMode(TRANSPARENT);
  const char* text = "Wendaro Hx";
  c.dc.TextOut(20, 10, text, int(strlen(text)));
  const CSize extent = c.dc.GetTextExtent(text, int(strlen(text)));
  TEXTMETRIC tm;
  ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(extent.cy, tm.tmHeight);
  // 140 decipoints is 14 points, and 14 * 96 / 72 = 18.67, which rounds to an em height of 19
  // pixels.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 19);  // 14 points at 96 dots per inch
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(tm.tmOverhang, 0);
  // Bounding box of all dark pixels; the sentinels stay at 1000 and -1 if nothing was drawn, which
  // makes the bound checks below fail.
  int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 240; ++x)
      if (Dark(c.At(x, y))) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  // The ink stays inside the cell the metrics describe and fills most of it.
  EXPECT_GE(minX, 20);
  // Allows up to two pixels of side bearing before the first glyph's ink.
  EXPECT_LE(minX, 22);
  EXPECT_LT(maxX, 20 + extent.cx);
  EXPECT_GE(maxX, 20 + extent.cx - 3);
  EXPECT_GE(minY, 10);
  EXPECT_LE(minY, 10 + tm.tmInternalLeading + 3);
  // "H" and "x" sit on the baseline; nothing descends there.
  EXPECT_EQ(maxY, 10 + tm.tmAscent - 1);
  c.dc.SelectObject(oldFont);
}

TEST(Dc, LinesRectanglesAndAlignment) {
  Canvas c(120, 60);
  c.dc.MoveTo(5, 50);
  c.dc.LineTo(100, 50);
  EXPECT_FALSE(Dark(c.At(4, 50)));
  for (int x = 5; x < 100; ++x) ASSERT_TRUE(Dark(c.At(x, 50))) << x;
  // LineTo draws from the start point up to but not including the end point, then leaves the
  // current position at the end.
  EXPECT_FALSE(Dark(c.At(100, 50)));  // the end point is not drawn
  EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(100, 50));

  CBrush red(RGB(255, 0, 0));
  CBrush* oldBrush = c.dc.SelectObject(&red);
  // With the default black pen the border covers 10..19 by 10..14: right and bottom are exclusive,
  // and the red brush fills the inside.
  c.dc.Rectangle(10, 10, 20, 15);
  EXPECT_EQ(c.At(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(c.At(19, 14), RGB(0, 0, 0));
  EXPECT_EQ(c.At(20, 14), RGB(255, 255, 255));
  EXPECT_EQ(c.At(19, 15), RGB(255, 255, 255));
  EXPECT_EQ(c.At(15, 12), RGB(255, 0, 0));
  c.dc.SelectStockObject(NULL_PEN);
  // Without a pen only the brush is painted, across 30..38, one pixel short on the right and
  // bottom compared with the bordered case.
  c.dc.Rectangle(30, 10, 40, 15);  // without a pen: one pixel smaller
  EXPECT_EQ(c.At(38, 13), RGB(255, 0, 0));
  EXPECT_EQ(c.At(39, 13), RGB(255, 255, 255));
  c.dc.SelectObject(oldBrush);
  c.dc.SelectStockObject(BLACK_PEN);

  RECT r{50, 5, 60, 9};
  c.dc.FillSolidRect(&r, RGB(0, 0, 255));
  // FillSolidRect also leaves its colour as the context's background colour.
  EXPECT_EQ(c.dc.GetBkColor(), RGB(0, 0, 255));
  EXPECT_EQ(c.At(59, 8), RGB(0, 0, 255));
  EXPECT_EQ(c.At(60, 8), RGB(255, 255, 255));
  // Draw3dRect paints top and left in the first colour and right and bottom in the second; the
  // top-right corner (79, 5) belongs to the right edge, so it is green.
  c.dc.Draw3dRect(70, 5, 10, 10, RGB(255, 255, 255), RGB(0, 128, 0));
  EXPECT_EQ(c.At(79, 14), RGB(0, 128, 0));
  EXPECT_EQ(c.At(79, 5), RGB(0, 128, 0));
  // DrawFocusRect inverts its outline, so drawing it a second time restores the blue underneath.
  c.dc.DrawFocusRect(&r);
  EXPECT_NE(c.At(50, 5), RGB(0, 0, 255));
  c.dc.DrawFocusRect(&r);  // twice removes it
  EXPECT_EQ(c.At(50, 5), RGB(0, 0, 255));

  // ExtTextOut with ETO_OPAQUE fills its rectangle in the background colour.
  RECT box{0, 20, 8, 30};
  c.dc.SetBkColor(RGB(255, 255, 0));
  // Empty text with ETO_OPAQUE still fills the box 0..7 by 20..29 in the yellow background colour,
  // and nothing beyond its right edge.
  c.dc.ExtTextOut(0, 20, ETO_OPAQUE | ETO_CLIPPED, &box, "", 0, nullptr);
  EXPECT_EQ(c.At(7, 29), RGB(255, 255, 0));
  EXPECT_EQ(c.At(8, 29), RGB(255, 255, 255));
}

TEST(Dc, MaskTransparencyWithRasterOperations) {
  // A picture strip whose light grey pixels are transparent.
  Canvas picture(4, 1);
  const COLORREF grey = RGB(0xC0, 0xC0, 0xC0);
  picture.dc.SetPixel(0, 0, RGB(255, 0, 0));
  picture.dc.SetPixel(1, 0, grey);
  picture.dc.SetPixel(2, 0, RGB(0, 0, 255));
  picture.dc.SetPixel(3, 0, grey);

  // Colour to monochrome: the source's background colour becomes white.
  CDC maskDc;
  maskDc.CreateCompatibleDC(nullptr);
  CBitmap mask;
  mask.CreateBitmap(4, 1, 1, 1, nullptr);
  CBitmap* oldMask = maskDc.SelectObject(&mask);
  // In a colour-to-monochrome copy, source pixels equal to the source's background colour become 1
  // (white) and all others 0 (black); that is why the greys turn white.
  picture.dc.SetBkColor(grey);
  maskDc.BitBlt(0, 0, 4, 1, &picture.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(maskDc.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(maskDc.GetPixel(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(maskDc.GetPixel(3, 0), RGB(255, 255, 255));

  Canvas screen(6, 1);
  RECT all{0, 0, 6, 1};
  CBrush green(RGB(0, 128, 0));
  screen.dc.FillRect(&all, &green);
  // Monochrome to colour: 1 takes the destination's background colour (white)
  // and 0 its text colour (black).
  screen.dc.SetBkColor(RGB(255, 255, 255));
  screen.dc.SetTextColor(RGB(0, 0, 0));
  // The classic transparent draw: XOR the picture in, AND with the mask, XOR the picture again.
  // Where the mask is 1 (white), dst ^ pic ^ pic leaves the green; where it is 0, (dst ^ pic) & 0
  // ^ pic gives the picture pixel. So x = 1 is red, x = 2 green, x = 3 blue, x = 4 green, and x =
  // 0 and 5 lie outside the blit.
  screen.dc.BitBlt(1, 0, 4, 1, &picture.dc, 0, 0, SRCINVERT);
  screen.dc.BitBlt(1, 0, 4, 1, &maskDc, 0, 0, SRCAND);
  screen.dc.BitBlt(1, 0, 4, 1, &picture.dc, 0, 0, SRCINVERT);
  const COLORREF expect[6] = {RGB(0, 128, 0), RGB(255, 0, 0), RGB(0, 128, 0),
                              RGB(0, 0, 255), RGB(0, 128, 0), RGB(0, 128, 0)};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(screen.At(x, 0), expect[x]) << x;

  // The other operations the mask drawing uses.
  struct Op {
    DWORD rop;
    COLORREF src, dst, result;
  } ops[] = {
      {SRCCOPY, RGB(1, 2, 3), RGB(200, 200, 200), RGB(1, 2, 3)},
      {SRCPAINT, RGB(0x0F, 0, 0x80), RGB(0xF0, 0x10, 0x01), RGB(0xFF, 0x10, 0x81)},
      {SRCAND, RGB(0x0F, 0xFF, 0x80), RGB(0xF3, 0x10, 0x81), RGB(0x03, 0x10, 0x80)},
      {NOTSRCCOPY, RGB(0, 255, 15), RGB(9, 9, 9), RGB(255, 0, 240)},
      {DSTINVERT, RGB(0, 0, 0), RGB(1, 2, 3), RGB(254, 253, 252)},
  };
  for (const Op& op : ops) {
    // Fresh 1 x 1 canvases for each operation, so no result carries over into the next case.
    Canvas s(1, 1), d(1, 1);
    s.dc.SetPixel(0, 0, op.src);
    d.dc.SetPixel(0, 0, op.dst);
    d.dc.BitBlt(0, 0, 1, 1, &s.dc, 0, 0, op.rop);
    EXPECT_EQ(d.At(0, 0), op.result) << std::hex << op.rop;
  }
  maskDc.SelectObject(oldMask);
}

TEST(Dc, StretchBltRepeatsAndMirrors) {
  Canvas src(2, 1), dst(4, 2);
  src.dc.SetPixel(0, 0, RGB(255, 0, 0));
  src.dc.SetPixel(1, 0, RGB(0, 0, 255));
  dst.dc.SetStretchBltMode(COLORONCOLOR);
  // Each source pixel becomes a 2 x 2 block, so columns 0-1 are red and 2-3 blue on both rows.
  dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(2, 1), RGB(0, 0, 255));
  // A negative width mirrors the copy: it starts at x = 3 and runs left, so source pixel 0 (red)
  // lands at x = 3 and pixel 1 (blue) at x = 0.
  dst.dc.StretchBlt(3, 0, -4, 1, &src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(3, 0), RGB(255, 0, 0));
}

// A copy pixel for pixel of a large picture into a small surface reads only
// what lands there: its cost is the surface's, not the picture's, and the
// pixels that land are the ones they would be.
TEST(Dc, ABlitOfALargePictureCostsWhatShows) {
  const int w = 4000, h = 2500;
  Canvas big(w, h), small(8, 6);
  RECT all{0, 0, w, h};
  CBrush grey(RGB(90, 90, 90));
  // Thread CPU time taken by one full fill of the 10-million-pixel picture becomes the yardstick
  // for the blit's cost.
  double start = testsupport::ThreadSeconds();
  big.dc.FillRect(&all, &grey);
  const double fillSeconds = testsupport::ThreadSeconds() - start;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) big.dc.SetPixel(1000 + x, 500 + y, RGB(x * 30, y * 40, 7));
  start = testsupport::ThreadSeconds();
  // The picture placed so that its point (1000, 500) is at the corner.
  small.dc.BitBlt(-1000, -500, w, h, &big.dc, 0, 0, SRCCOPY);
  const double blitSeconds = testsupport::ThreadSeconds() - start;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(small.At(x, y), RGB(x * 30, y * 40, 7)) << x << "," << y;
  // A clip narrows what is read the same way.
  CRgn clip;
  clip.CreateRectRgn(2, 1, 5, 3);
  small.dc.SelectClipRgn(&clip);
  // Shifted one more column, so small(x, y) now shows big(1001 + x, 500 + y), which has colour x +
  // 1; only the clip's 2..4 by 1..2 changes, so (2, 1) takes column 3's colour and (5, 2) keeps
  // its own from the first blit.
  small.dc.BitBlt(-1001, -500, w, h, &big.dc, 0, 0, SRCCOPY);
  small.dc.SelectClipRgn(nullptr);
  EXPECT_EQ(small.At(2, 1), RGB(3 * 30, 1 * 40, 7));
  EXPECT_EQ(small.At(4, 2), RGB(5 * 30, 2 * 40, 7));
  EXPECT_EQ(small.At(5, 2), RGB(5 * 30, 2 * 40, 7)) << "outside the clip";
  // The blit must cost no more than a fill plus 2 ms, which only holds if it reads just the 8 x 6
  // pixels that land.
  EXPECT_LT(blitSeconds, fillSeconds + 0.002) << "filling the picture once: " << fillSeconds << " s";
}

// Builds a packed DIB: a 40-byte header, the colour table, then the rows, each padded to a 4-byte
// stride. Input rows are given top first and are stored reversed when the height is positive
// (bottom-up). rowLen is the input size divided by h, so unpadded input leaves the padding zero;
// for 3 pixels at 24 bits, 9 bytes go into each 12-byte stride.
std::vector<BYTE> PackedDib(int w, int h, int bits, bool topDown, const std::vector<RGBQUAD>& colors,
                            const std::vector<BYTE>& rowsFromTop) {
  BITMAPINFOHEADER bih{};
  bih.biSize = 40;
  bih.biWidth = w;
  // A negative height marks a top-down DIB.
  bih.biHeight = topDown ? -h : h;
  bih.biPlanes = 1;
  bih.biBitCount = WORD(bits);
  bih.biClrUsed = DWORD(colors.size());
  const int stride = WIDTHBYTES(w * bits);
  std::vector<BYTE> dib(40 + colors.size() * 4 + size_t(stride) * h);
  std::memcpy(dib.data(), &bih, 40);
  if (!colors.empty()) std::memcpy(dib.data() + 40, colors.data(), colors.size() * 4);
  const size_t rowLen = rowsFromTop.size() / h;
  for (int y = 0; y < h; ++y) {
    const int stored = topDown ? y : h - 1 - y;
    std::memcpy(dib.data() + 40 + colors.size() * 4 + size_t(stored) * stride,
                rowsFromTop.data() + y * rowLen, rowLen);
  }
  return dib;
}

TEST(Dc, DibRoundTrip) {
  HDC screen = CreateScreenIC();
  // 24 bits, 3 x 2 (rows padded to 12 bytes), both row orders.
  const std::vector<BYTE> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  // Whatever order the DIB is stored in, reading back bottom-up must give the bottom-up packing of
  // the same rows.
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    std::vector<BYTE> dib = PackedDib(3, 2, 24, topDown, {}, rgb);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(dib.data());
    HBITMAP hbm = CreateDIBitmap(screen, &bmi->bmiHeader, CBM_INIT, dib.data() + 40, bmi, DIB_RGB_COLORS);
    ASSERT_NE(hbm, nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(hbm), sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    // Ask for the size first, then the bits, bottom-up.
    BITMAPINFO out{};
    out.bmiHeader.biSize = 40;
    out.bmiHeader.biWidth = 3;
    out.bmiHeader.biHeight = 2;
    out.bmiHeader.biPlanes = 1;
    out.bmiHeader.biBitCount = 24;
    // A null bits pointer asks only for the sizes: biSizeImage becomes 2 rows of 12 bytes, which
    // is 24.
    EXPECT_NE(GetDIBits(screen, hbm, 0, 2, nullptr, &out, DIB_RGB_COLORS), 0);
    EXPECT_EQ(out.bmiHeader.biSizeImage, 24u);
    std::vector<BYTE> bits(out.bmiHeader.biSizeImage);
    EXPECT_EQ(GetDIBits(screen, hbm, 0, 2, bits.data(), &out, DIB_RGB_COLORS), 2);
    const std::vector<BYTE> bottomUp = PackedDib(3, 2, 24, false, {}, rgb);
    EXPECT_EQ(std::vector<BYTE>(bits.begin(), bits.end()),
              std::vector<BYTE>(bottomUp.begin() + 40, bottomUp.end()));
    DeleteObject(reinterpret_cast<HGDIOBJ>(hbm));
  }
  // 8 and 4 bits through their colour tables; 1 bit into a monochrome bitmap
  // and back.
  const std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  std::vector<BYTE> dib8 = PackedDib(4, 1, 8, false, table, {0, 1, 2, 3});
  auto* bmi8 = reinterpret_cast<BITMAPINFO*>(dib8.data());
  HBITMAP hbm8 =
      CreateDIBitmap(screen, &bmi8->bmiHeader, CBM_INIT, dib8.data() + 40 + 16, bmi8, DIB_RGB_COLORS);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(hbm8));
  EXPECT_EQ(mem.GetPixel(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(3, 0), RGB(0, 0, 255));
  SelectObject(mem, old);
  // Two pixels per byte, high nibble first: 0x31, 0x20 gives indices 3, 1, 2, i.e. blue, red and
  // green.
  std::vector<BYTE> dib4 = PackedDib(3, 1, 4, false, table, {0x31, 0x20});
  auto* bmi4 = reinterpret_cast<BITMAPINFO*>(dib4.data());
  HBITMAP hbm4 =
      CreateDIBitmap(screen, &bmi4->bmiHeader, CBM_INIT, dib4.data() + 40 + 16, bmi4, DIB_RGB_COLORS);
  old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(hbm4));
  EXPECT_EQ(mem.GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(mem.GetPixel(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(2, 0), RGB(0, 255, 0));
  SelectObject(mem, old);

  HBITMAP mono = CreateBitmap(10, 2, 1, 1, nullptr);
  std::vector<BYTE> dib1 =
      PackedDib(10, 2, 1, false, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {0xA5, 0x40, 0, 0, 0x0F, 0xC0, 0, 0});
  auto* bmi1 = reinterpret_cast<BITMAPINFO*>(dib1.data());
  EXPECT_EQ(SetDIBits(screen, mono, 0, 2, dib1.data() + 48, bmi1, DIB_RGB_COLORS), 2);
  std::vector<BYTE> back(8);
  // 48 zeroed bytes give room for the header and the two-entry colour table that GetDIBits fills
  // in for a monochrome bitmap.
  BITMAPINFO* outInfo = reinterpret_cast<BITMAPINFO*>(new BYTE[48]());
  outInfo->bmiHeader = bmi1->bmiHeader;
  EXPECT_EQ(GetDIBits(screen, mono, 0, 2, back.data(), outInfo, DIB_RGB_COLORS), 2);
  EXPECT_EQ(back, std::vector<BYTE>(dib1.begin() + 48, dib1.end()));
  EXPECT_EQ(outInfo->bmiColors[0].rgbRed, 0);
  EXPECT_EQ(reinterpret_cast<RGBQUAD*>(outInfo->bmiColors)[1].rgbRed, 255);
  delete[] reinterpret_cast<BYTE*>(outInfo);

  // SetDIBitsToDevice with the source's lower-left corner counted from the
  // bottom, and StretchDIBits doubling.
  Canvas c(8, 4);
  std::vector<BYTE> dibRows =
      PackedDib(2, 2, 24, false, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
  auto* bmiRows = reinterpret_cast<BITMAPINFO*>(dibRows.data());
  // The source y of 1 counts up from the bottom of the 2-row DIB, so the one row drawn is the top
  // row.
  SetDIBitsToDevice(c.dc, 0, 0, 2, 1, 0, 1, 0, 2, dibRows.data() + 40, bmiRows, DIB_RGB_COLORS);
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));  // the top row
  EXPECT_EQ(c.At(0, 1), RGB(255, 255, 255));
  // Doubling each pixel to 2 x 2: (5, 1) takes the top-left red, (7, 3) the bottom-right yellow
  // and (5, 3) the bottom-left blue.
  StretchDIBits(c.dc, 4, 0, 4, 4, 0, 0, 2, 2, dibRows.data() + 40, bmiRows, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(5, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(7, 3), RGB(255, 255, 0));
  EXPECT_EQ(c.At(5, 3), RGB(0, 0, 255));
  DeleteObject(reinterpret_cast<HGDIOBJ>(hbm8));
  DeleteObject(reinterpret_cast<HGDIOBJ>(hbm4));
  DeleteObject(reinterpret_cast<HGDIOBJ>(mono));
  DeleteDC(screen);
}

TEST(Dc, MappingClippingAndSavedStates) {
  Canvas c(100, 100);
  // The first save is later popped by its index; the second SaveDC then holds the only saved state
  // left for RestoreDC(-1).
  const int saved = c.dc.SaveDC();
  c.dc.SetMapMode(MM_ANISOTROPIC);
  c.dc.SetWindowExt(100, 100);
  c.dc.SetViewportExt(200, 50);
  c.dc.SetViewportOrg(10, 10);
  POINT p{20, 40};
  // x maps to 20 * 200 / 100 + 10 = 50 and y to 40 * 50 / 100 + 10 = 30.
  c.dc.LPtoDP(&p);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 30);
  CBrush blue(RGB(0, 0, 255));
  RECT r{0, 0, 10, 20};
  // In device units the fill covers 10..29 by 10..19; the pixels stay after RestoreDC resets the
  // mapping.
  c.dc.FillRect(&r, &blue);
  c.dc.RestoreDC(saved);
  EXPECT_EQ(c.dc.GetMapMode(), MM_TEXT);
  EXPECT_EQ(c.dc.GetViewportOrg(), CPoint(0, 0));
  EXPECT_EQ(c.At(29, 19), RGB(0, 0, 255));
  EXPECT_EQ(c.At(10, 10), RGB(0, 0, 255));
  EXPECT_EQ(c.At(30, 19), RGB(255, 255, 255));
  EXPECT_EQ(c.At(29, 20), RGB(255, 255, 255));

  c.dc.SaveDC();
  c.dc.SetTextColor(RGB(1, 2, 3));
  EXPECT_EQ(c.dc.IntersectClipRect(40, 40, 60, 50), SIMPLEREGION);
  CRect box;
  EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(40, 40, 60, 50));
  // OffsetClipRgn moves the 40, 40, 60, 50 clip to 45, 50, 65, 60.
  c.dc.OffsetClipRgn(5, 10);
  c.dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(45, 50, 65, 60));
  c.dc.SetViewportOrg(-5, 0);  // the clip stays in device units
  c.dc.GetClipBox(&box);
  // GetClipBox reports in logical units: with the viewport origin at -5, device 45..65 becomes
  // logical 50..70.
  EXPECT_EQ(box, CRect(50, 50, 70, 60));
  CBrush red(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100};
  c.dc.FillRect(&all, &red);
  // GetPixel also honours the clip, so a point outside it reads CLR_INVALID and not the white
  // underneath.
  EXPECT_EQ(c.At(10, 10), CLR_INVALID);  // outside the clip region
  // Popping the second save restores black text and the full clip, but the red fill stays exactly
  // inside 45..64 by 50..59.
  c.dc.RestoreDC(-1);
  EXPECT_EQ(c.dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(c.At(45, 50), RGB(255, 0, 0));
  EXPECT_EQ(c.At(44, 50), RGB(255, 255, 255));
  EXPECT_EQ(c.At(64, 59), RGB(255, 0, 0));
  EXPECT_EQ(c.At(65, 59), RGB(255, 255, 255));
  c.dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 100, 100));
  // No saved state is left, so a further pop fails.
  EXPECT_FALSE(c.dc.RestoreDC(-1));
}

TEST(Dc, DeviceCapsAndPaletteMode) {
  HDC screen = CreateScreenIC();
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
  EXPECT_GT(GetDeviceCaps(screen, VERTRES), 0);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);

  // Switches the global screen to 8 bits, which makes it a palette device.
  GdiSetScreenBitsPixel(8);
  EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  {
    Canvas c(4, 1);
    // Without a palette the colour becomes the nearest static colour.
    c.dc.SetPixel(0, 0, RGB(12, 198, 33));
    // Without a realized palette, colours snap to the nearest static colour: (12, 198, 33) becomes
    // pure green.
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
    // LOGPALETTE already holds one entry, so one more PALETTEENTRY makes room for two.
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = {10, 200, 30, 0};
    lp->palPalEntry[1] = {90, 90, 250, 0};
    CPalette pal;
    ASSERT_TRUE(pal.CreatePalette(lp));
    CPalette* oldPal = c.dc.SelectPalette(&pal, FALSE);
    EXPECT_EQ(c.dc.RealizePalette(), 2u);
    c.dc.SetPixel(1, 0, RGB(12, 198, 33));
    // Once the palette is realized, colours snap to its nearest entry: (12, 198, 33) becomes (10,
    // 200, 30).
    EXPECT_EQ(c.At(1, 0), RGB(10, 200, 30));
    c.dc.SetPixel(2, 0, PALETTEINDEX(1));
    EXPECT_EQ(c.At(2, 0), RGB(90, 90, 250));
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(80, 80, 255)), 1u);
    c.dc.SelectPalette(oldPal, FALSE);
  }
  // Back at 32 bits, colours are stored exactly again.
  GdiSetScreenBitsPixel(32);
  {
    Canvas c(1, 1);
    c.dc.SetPixel(0, 0, RGB(12, 198, 33));
    EXPECT_EQ(c.At(0, 0), RGB(12, 198, 33));
  }
  DeleteDC(screen);
}

TEST(Dc, FontsAreSubstitutedAndMeasured) {
  Canvas c(10, 10);
  struct Face {
    const char* asked;
    const char* standIn;
    bool fixed;
  } faces[] = {{"Arial", "Liberation Sans", false},
               {"MS Sans Serif", "Liberation Sans", false},
               {"Times New Roman", "Liberation Serif", false},
               {"Courier New", "Liberation Mono", true}};
  for (const Face& f : faces) {
    SCOPED_TRACE(f.asked);
    LOGFONT lf{};
    // A negative height asks for the em height, so height minus internal leading must be 16.
    lf.lfHeight = -16;
    strcpy(lf.lfFaceName, f.asked);
    CFont asked, standIn;
    asked.CreateFontIndirect(&lf);
    strcpy(lf.lfFaceName, f.standIn);
    standIn.CreateFontIndirect(&lf);
    TEXTMETRIC a, b;
    CFont* old = c.dc.SelectObject(&asked);
    c.dc.GetTextMetrics(&a);
    const CSize ii = c.dc.GetTextExtent("iiii", 4), ww = c.dc.GetTextExtent("WWWW", 4);
    c.dc.SelectObject(&standIn);
    c.dc.GetTextMetrics(&b);
    c.dc.SelectObject(old);
    EXPECT_EQ(a.tmHeight, b.tmHeight);
    EXPECT_EQ(a.tmAveCharWidth, b.tmAveCharWidth);
    EXPECT_EQ(a.tmHeight - a.tmInternalLeading, 16);
    // The TMPF_FIXED_PITCH bit is clear exactly for the fixed-pitch face, and only there are
    // "iiii" and "WWWW" equally wide.
    EXPECT_EQ((a.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, f.fixed);
    EXPECT_EQ(ii.cx == ww.cx, f.fixed);
  }
  // A positive height asks for the cell height.
  CFont cell;
  cell.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
  CFont* old = c.dc.SelectObject(&cell);
  TEXTMETRIC tm;
  c.dc.GetTextMetrics(&tm);
  // A positive height asks for the cell height, allowed one pixel of rounding.
  EXPECT_NEAR(tm.tmHeight, 20, 1);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  CString face;
  c.dc.GetTextFace(face);
  EXPECT_EQ(face, "Arial");
  c.dc.SelectObject(old);

  struct Found {
    int count = 0;
    DWORD type = 0;
  } found;
  EnumFontFamilies(
      c.dc, "Courier New",
      [](const LOGFONT*, const TEXTMETRIC*, DWORD type, LPARAM lp) {
        auto* f = reinterpret_cast<Found*>(lp);
        ++f->count;
        f->type = type;
        // Returning 0 stops the enumeration, so the count stays at 1 even if more fonts match.
        return 0;  // the first one decides
      },
      reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(found.count, 1);
  EXPECT_EQ(found.type, DWORD(TRUETYPE_FONTTYPE));
  found = Found{};
  EnumFontFamilies(
      c.dc, "No Such Face Here",
      [](const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM lp) {
        ++reinterpret_cast<Found*>(lp)->count;
        return 1;
      },
      reinterpret_cast<LPARAM>(&found));
  // An unknown face name never calls the callback.
  EXPECT_EQ(found.count, 0);
}

// Unrounded advances add up, once rounded, to the width a text is measured
// and drawn with, for every face that GetFontLanguageInfo does not report
// as joining characters; a face whose "fi" or "ffl" is not its letters side
// by side must report it.
TEST(Dc, UnroundedAdvancesAddUpUnlessTheFaceLigates) {
  Canvas c(10, 10);
  const char* texts[] = {"Debian uses a package management system, called ", "office waffle fifty flights",
                         "AVAWAYToTaWa 1,234.56 (x)", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii lllll"};
  int nFaces = 0;
  for (const char* face :
       {"Times New Roman", "Arial", "Courier New", "DejaVu Sans", "DejaVu Serif", "Lato"}) {
    SCOPED_TRACE(face);
    for (int height : {-11, -16, -21}) {
      LOGFONT lf{};
      lf.lfHeight = height;
      strcpy(lf.lfFaceName, face);
      CFont font;
      ASSERT_TRUE(font.CreateFontIndirect(&lf));
      CFont* old = c.dc.SelectObject(&font);
      float advances[256];
      // Fractional advances for every byte value; a text's sum uses each character's unsigned byte
      // as the index.
      ASSERT_TRUE(GetCharWidthFloat(c.dc, 0, 255, advances));
      const bool bLigates = (GetFontLanguageInfo(c.dc) & GCP_LIGATE) != 0;
      bool bAddsUp = true;
      for (const char* text : texts) {
        double sum = 0;
        for (const char* p = text; *p; ++p) sum += advances[static_cast<unsigned char>(*p)];
        const int whole = c.dc.GetTextExtent(text, int(strlen(text))).cx;
        if (!bLigates) {
          EXPECT_EQ(int(std::lround(sum)), whole) << text;
        }
        bAddsUp = bAddsUp && int(std::lround(sum)) == whole;
      }
      if (!bAddsUp) {
        EXPECT_TRUE(bLigates);
      }
      // The stand-ins of the faces the program names set glyph by glyph.
      if (nFaces < 9) {
        EXPECT_FALSE(bLigates);
      }
      ++nFaces;
      c.dc.SelectObject(old);
    }
  }
}

TEST(Dc, DrawTextAlignsAndMeasures) {
  Canvas c(200, 60);
  CFont font;
  font.CreatePointFont(100, "Arial");
  CFont* old = c.dc.SelectObject(&font);
  CRect calc(0, 0, 0, 0);
  // DT_CALCRECT only measures: it widens calc to the text and returns its height without drawing.
  const int h = c.dc.DrawText("Hello", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.Width(), c.dc.GetTextExtent("Hello", 5).cx);
  EXPECT_EQ(h, calc.Height());
  CRect r(0, 0, 200, 60);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.DrawText("Hello", -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  int minX = 1000, maxY = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (Dark(c.At(x, y))) {
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
      }
  // Right alignment keeps all ink within the last calc.Width() columns.
  EXPECT_GE(minX, 200 - calc.Width());
  EXPECT_GT(maxY, 45);
  // Word breaking makes more lines in a narrow rectangle.
  CRect narrow(0, 0, 40, 0);
  // In a 40-pixel width the four words break onto at least three lines.
  const int tall = c.dc.DrawText("one two three four", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(tall, 3 * h);
  c.dc.SelectObject(old);
}

TEST(Dc, ObjectsLiveUntilDeselected) {
  Canvas c(2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(pen));
  // DeleteObject on a selected pen succeeds, but the pen keeps drawing red until it is deselected.
  EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(pen)));
  c.dc.MoveTo(0, 0);
  c.dc.LineTo(2, 0);  // still usable while selected
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
  SelectObject(c.dc, old);
  // Stock objects refuse deletion.
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
  LOGPEN lp;
  EXPECT_EQ(GetObject(GetStockObject(WHITE_PEN), sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnColor, RGB(255, 255, 255));
  // A bitmap is selected into one memory context at a time.
  CDC other;
  other.CreateCompatibleDC(nullptr);
  // c.bitmap is already selected into c.dc, so a second context cannot select it and gets null.
  EXPECT_EQ(other.SelectObject(&c.bitmap), nullptr);
  // A compatible bitmap of a fresh memory context is monochrome.
  CBitmap mono;
  // A fresh memory context holds a 1-bit default bitmap, so its compatible bitmap is monochrome.
  mono.CreateCompatibleBitmap(&other, 8, 8);
  BITMAP bm;
  mono.GetBitmap(&bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
}

TEST(Dc, PolygonRegionsUseEvenOdd) {
  // Two overlapping squares drawn as one outline: the overlap is outside.
  const POINT pts[] = {{0, 0},   {20, 0},  {20, 20}, {0, 20},  {0, 0},
                       {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
  CRgn rgn;
  // Even-odd fill counts edge crossings, so the 10..20 overlap crossed twice is outside; both
  // squares run the same way, so WINDING counts it twice and includes it.
  ASSERT_TRUE(rgn.CreatePolygonRgn(pts, 10, ALTERNATE));
  EXPECT_TRUE(rgn.PtInRegion(5, 5));
  EXPECT_FALSE(rgn.PtInRegion(15, 15));
  EXPECT_TRUE(rgn.PtInRegion(25, 25));
  EXPECT_FALSE(rgn.PtInRegion(35, 5));
  CRgn winding;
  winding.CreatePolygonRgn(pts, 10, WINDING);
  EXPECT_TRUE(winding.PtInRegion(15, 15));
  const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  CRgn t;
  t.CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(t.PtInRegion(2, 2));
  // (8, 8) lies beyond the hypotenuse x + y = 10.
  EXPECT_FALSE(t.PtInRegion(8, 8));
}

TEST(Dc, SystemColoursAndMetrics) {
  EXPECT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  LOGBRUSH lb;
  GetObject(reinterpret_cast<HGDIOBJ>(face), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
  // Brushes from GetSysColorBrush cannot be deleted.
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(face)));
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
  // MulDiv rounds: -10 * 96 / 72 = -13.33 gives -13, and 3 / 2 = 1.5 rounds up to 2; division by
  // zero gives -1.
  EXPECT_EQ(MulDiv(-10, 96, 72), -13);
  EXPECT_EQ(MulDiv(3, 1, 2), 2);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace

namespace {

TEST(Resources, BitmapResourcesAsPackedDibsAndBitmaps) {
  const QStringList files = QDir(":/bitmaps").entryList({"*.bmp"}, QDir::Files);
  if (files.isEmpty()) GTEST_SKIP() << "no bitmap resources";
  // Resource files are named by their numeric id, so the first one's base name gives an id to look
  // up.
  const int id = QFileInfo(files.first()).completeBaseName().toInt();
  ASSERT_GT(id, 0);
  HRSRC res = FindResource(nullptr, MAKEINTRESOURCE(id), RT_BITMAP);
  ASSERT_NE(res, nullptr);
  // Looking up the same id twice gives the same handle.
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(id), RT_BITMAP), res);
  const auto* bih = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, res)));
  ASSERT_NE(bih, nullptr);
  EXPECT_EQ(bih->biSize, 40u);
  EXPECT_GT(SizeofResource(nullptr, res), 40u);
  CBitmap bmp;
  ASSERT_TRUE(bmp.LoadBitmap(id));
  BITMAP bm;
  bmp.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, bih->biWidth);
  // The header's height is negative for top-down bitmaps, while the loaded bitmap reports it as
  // positive.
  EXPECT_EQ(bm.bmHeight, std::abs(bih->biHeight));
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(65000), RT_BITMAP), nullptr);
  // A name that looks like a path must not reach outside the bitmap resources.
  EXPECT_EQ(FindResource(nullptr, "../strings/x", RT_BITMAP), nullptr);
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(65000));
}

}  // namespace
