/*
 * Opens pictures of four kinds in the graphic viewer dialog and checks the pixels on screen
 * against the decoder's own DIB built from the same bytes. Pattern, WithQt, Gif and Bmp produce
 * the test bytes, through Qt or through the test writers. ViewerTest writes those bytes into a
 * temporary directory, grabs the window once waiting messages have been pumped, compares a region
 * pixel by pixel through DibPixel, and closes each dialog with a cancel command that must destroy
 * its window. The scroll test maps the fixed 0..30000 scroll range onto the part of the picture
 * that does not fit the client area.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdlib>
#include <string>

#include "controls/GraphicViewerDlg.h"
#include "platform/core/MessageQueue.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/controls/dib/BmpBuilder.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace {

// Six overlapping ellipses with hues 60 degrees apart, on an off-white ground, above a dark band
// across the bottom fifth. For w = 160 the ellipses start at x = 10, 32, 55, 78, 101 and 124, are
// each w/4 wide, and alternate between y = 10 and y = 10 + h/3.
QImage Pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(250, 250, 240));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    p.setBrush(QColor::fromHsv(i * 60, 200, 230));
    p.drawEllipse(QRect(10 + i * w / 7, 10 + (i % 2) * h / 3, w / 4, h / 3));
  }
  p.setBrush(QColor(20, 40, 120));
  p.drawRect(QRect(0, h - h / 5, w, h / 5));
  return img;
}

// Encodes img in memory with the Qt writer for the named format and returns the bytes it produced,
// so no file is involved.
std::string WithQt(const QImage& img, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.write(img);
  return std::string(out.constData(), size_t(out.size()));
}

// Builds a 16-entry palette with hues 22 degrees apart and rising value, masked to plain RGB so
// the alpha byte is dropped. Pixel indices form blocks 12 wide and 9 high: x = 30, y = 20 gives (2
// + 2*3) % 16 = 8.
std::string Gif(int w, int h) {
  giftest::GifSpec s;
  s.width = w;
  s.height = h;
  for (int i = 0; i < 16; ++i)
    s.palette.push_back(uint32_t(QColor::fromHsv(i * 22, 180, 60 + i * 12).rgb() & 0xFFFFFF));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.pixels.push_back(uint8_t(((x / 12) + (y / 9) * 3) % 16));
  return giftest::WriteGif(s);
}

// Each colour channel depends only on x and y, wrapped to 8 bits. For x = 100, y = 60 this gives
// red 300 & 255 = 44, green 300 & 255 = 44 and blue 100 ^ 60 = 88.
std::string Bmp(int w, int h) {
  bmptest::BmpSpec s;
  s.width = w;
  s.height = h;
  s.pixel = [](int x, int y) {
    return uint32_t((x * 3 & 0xFF) << 16 | (y * 5 & 0xFF) << 8 | ((x ^ y) & 0xFF));
  };
  return bmptest::BuildBmp(s);
}

// The pixel x, y (from the top) of a decoder's DIB: 8 bits with a table, or
// 24 bits; rows bottom-up.
QRgb DibPixel(const BYTE* dib, int x, int y) {
  const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
  // WIDTHBYTES pads each row to whole 32-bit words: a width of 150 at 24 bits is 450 bytes, stored
  // as 452.
  const int stride = WIDTHBYTES(bih->biWidth * bih->biBitCount);
  // An 8-bit DIB is read as if it always carries a full 256-entry table of 4 bytes, so its rows
  // start 1024 bytes after the header.
  const int colors = bih->biBitCount <= 8 ? 256 : 0;
  // Rows are bottom-up, so row y from the top is stored at biHeight - 1 - y. With a height of 90,
  // y = 0 reads stored row 89.
  const BYTE* row = dib + bih->biSize + colors * 4 + size_t(bih->biHeight - 1 - y) * stride;
  if (bih->biBitCount == 8) {
    // Table entries are stored blue, green, red, reserved, so the bytes are read in reverse.
    const BYTE* e = dib + bih->biSize + row[x] * 4;
    return qRgb(e[2], e[1], e[0]);
  }
  // 24-bit pixels are also stored blue first.
  return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

class ViewerTest : public ::testing::Test {
 protected:
  // A failed write marks the test failed but still returns the path, so the caller goes on.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir.File(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    return path;
  }
  // The window's picture; kept in $WENDARO_SHOT_DIR when that is set.
  QImage Grab(CWnd* pWnd, const std::string& name) {
    // Pumping first lets pending paint messages run, so the grab shows the finished window.
    AfxPumpWaitingMessages();
    const std::string path = m_dir.File(name + ".png");
    EXPECT_TRUE(AfxGrabWindow(pWnd->m_hWnd, path.c_str()));
    if (const char* keep = std::getenv("WENDARO_SHOT_DIR"))
      QFile::copy(QString::fromStdString(path),
                  QString::fromUtf8(keep) + "/" + QString::fromStdString(name) + ".png");
    return QImage(QString::fromStdString(path));
  }
  // Compares the client area from (0, 0) with the decoded picture from
  // (x0, y0); the first difference as text, empty when none.
  static std::string Compare(const QImage& shot, HGLOBAL hDib, int x0, int y0, int cx, int cy) {
    // The DIB stays locked for the whole loop and is unlocked before returning, so hDib must stay
    // allocated until Compare ends.
    const BYTE* dib = static_cast<const BYTE*>(GlobalLock(hDib));
    std::string diff;
    // Both loops stop at the first mismatch. The alpha byte is dropped from both sides, and x0, y0
    // shift only the DIB side: with x0 = 120, client pixel 0,0 is checked against picture column
    // 120.
    for (int y = 0; y < cy && diff.empty(); ++y)
      for (int x = 0; x < cx && diff.empty(); ++x) {
        const QRgb want = DibPixel(dib, x0 + x, y0 + y), got = shot.pixel(x, y) & 0xFFFFFF;
        if ((want & 0xFFFFFF) != got)
          diff = "client " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
                 " != " + std::to_string(want & 0xFFFFFF);
      }
    GlobalUnlock(hDib);
    return diff;
  }
  static void Close(CGraphicViewerDlg* pDlg) {
    // The handle is read before cancel is sent, so IsWindow can still check it afterwards.
    HWND hWnd = pDlg->m_hWnd;
    pDlg->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(::IsWindow(hWnd));
  }

  // Temporary directory that holds every written picture and every grab of one test.
  testsupport::TempDir m_dir;
};

TEST_F(ViewerTest, EachKindShowsItsDecodedPixels) {
  const struct {
    const char* name;
    // Kind letters 'g', 'j', 'b' and 'x' go both to OpenFile and, through ImageKind, to
    // DecodeImage.
    int kind;
    std::string bytes;
  } cases[] = {
      {"gif", 'g', Gif(150, 90)},
      {"jpeg", 'j', WithQt(Pattern(160, 100), "JPEG")},
      {"bmp", 'b', Bmp(140, 80)},
      {"xbm", 'x', WithQt(Pattern(120, 70).convertToFormat(QImage::Format_Mono), "XBM")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(std::string("picture.") + c.name, c.bytes);
    CGraphicViewerDlg* pDlg = CGraphicViewerDlg::OpenFile(path.c_str(), c.kind);
    ASSERT_NE(pDlg, nullptr);
    ASSERT_TRUE(pDlg->IsImageReady());
    CString caption;
    pDlg->GetWindowText(caption);
    EXPECT_EQ(caption, path.c_str());
    // Every case is smaller than the window, so neither scroll bar style may be set.
    EXPECT_EQ(pDlg->GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u);
    // The expected pixels come from decoding the same bytes on their own, apart from the dialog.
    // They cover the full picture size from the client origin.
    HGLOBAL hDib = DecodeImage(c.bytes.data(), c.bytes.size(), ImageKind(c.kind));
    ASSERT_NE(hDib, nullptr);
    const CSize size = pDlg->GetPictureSize();
    const QImage shot = Grab(pDlg, std::string("viewer-") + c.name);
    EXPECT_EQ(Compare(shot, hDib, 0, 0, size.cx, size.cy), "");
    GlobalFree(hDib);
    Close(pDlg);
  }
}

TEST_F(ViewerTest, LargePictureScrolls) {
  const std::string bytes = Bmp(320, 240);
  const std::string path = Write("large.bmp", bytes);
  CGraphicViewerDlg* pDlg = CGraphicViewerDlg::OpenFile(path.c_str(), 'b');
  ASSERT_NE(pDlg, nullptr);
  // Shrinks the window below 320 by 240 so both bars are needed; resizing is handled through
  // messages, hence the wait that follows.
  pDlg->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  CRect rc;
  testsupport::PumpUntilWindow([&] {
    pDlg->GetClientRect(&rc);
    return rc.Width() < 320 && rc.Height() < 240 && (pDlg->GetStyle() & WS_HSCROLL) != 0;
  });
  pDlg->GetClientRect(&rc);
  ASSERT_LT(rc.Width(), 320);
  ASSERT_LT(rc.Height(), 240);
  EXPECT_NE(pDlg->GetStyle() & WS_HSCROLL, 0u);
  EXPECT_NE(pDlg->GetStyle() & WS_VSCROLL, 0u);
  int lo = -1, hi = -1;
  pDlg->GetScrollRange(SB_HORZ, &lo, &hi);
  EXPECT_EQ(lo, 0);
  // The range stays 0..30000 whatever the picture's size.
  EXPECT_EQ(hi, 30000);
  // The part of the picture that does not fit is the farthest the origin can move; a client width
  // of 180 would give excessX = 140.
  const int excessX = 320 - rc.Width(), excessY = 240 - rc.Height();

  // One line is 40 pixels, whatever the picture's size.
  pDlg->SendMessage(WM_HSCROLL, SB_LINEDOWN);
  // Forty pixels are turned into a scroll position and back, and MulDiv rounds each time. With
  // excessX = 140: 40*30000/140 = 8571.4 rounds to 8571, and 8571*140/30000 = 39.998 rounds to 40.
  EXPECT_EQ(pDlg->GetOrigin().x, -MulDiv(MulDiv(40, 30000, excessX), excessX, 30000));
  EXPECT_NEAR(pDlg->GetOrigin().x, -40, 1);
  // Dragging the thumb does not scroll until it is let go.
  pDlg->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 20000));
  EXPECT_NEAR(pDlg->GetOrigin().x, -40, 1);
  pDlg->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 15000));
  // Position 15000 is half the range, so the origin moves by half the excess, for example -70 when
  // excessX is 140.
  EXPECT_EQ(pDlg->GetOrigin().x, -MulDiv(15000, excessX, 30000));
  EXPECT_EQ(pDlg->GetScrollPos(SB_HORZ), 15000);

  pDlg->SendMessage(WM_HSCROLL, SB_BOTTOM);
  pDlg->SendMessage(WM_VSCROLL, SB_BOTTOM);
  EXPECT_EQ(pDlg->GetOrigin(), CPoint(-excessX, -excessY));
  pDlg->SendMessage(WM_VSCROLL, SB_PAGEDOWN);  // stays at the end
  EXPECT_EQ(pDlg->GetOrigin(), CPoint(-excessX, -excessY));
  HGLOBAL hDib = DecodeImage(bytes.data(), bytes.size(), ImageKind::Bmp);
  // With the origin at (-excessX, -excessY), client pixel 0,0 shows picture pixel excessX,
  // excessY, so the comparison starts there and covers the whole client area.
  EXPECT_EQ(Compare(Grab(pDlg, "viewer-scrolled"), hDib, excessX, excessY, rc.Width(), rc.Height()), "");

  pDlg->SendMessage(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(pDlg->GetOrigin(), CPoint(-excessX, 0));
  // A new size returns to the top-left corner.
  pDlg->SetWindowPos(nullptr, 0, 0, 220, 160, SWP_NOMOVE | SWP_NOZORDER);
  // The new size is handled through messages, so the test pumps until the origin is back at 0,0.
  testsupport::PumpUntilWindow([&] { return pDlg->GetOrigin() == CPoint(0, 0); });
  EXPECT_EQ(pDlg->GetOrigin(), CPoint(0, 0));
  EXPECT_EQ(pDlg->GetScrollPos(SB_HORZ), 0);
  pDlg->GetClientRect(&rc);
  EXPECT_EQ(Compare(Grab(pDlg, "viewer-resized"), hDib, 0, 0, rc.Width(), rc.Height()), "");
  GlobalFree(hDib);

  // Grown beyond the picture: no scroll bars.
  pDlg->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  testsupport::PumpUntilWindow([&] { return (pDlg->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) == 0; });
  EXPECT_EQ(pDlg->GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u);
  Close(pDlg);
}

TEST_F(ViewerTest, UndecodableFileLeavesAnEmptyCaptionedWindow) {
  // The bytes begin with a GIF signature, but what follows is not picture data, so the window
  // opens without a picture.
  const std::string path = Write("broken.gif", "GIF89a\x10\0\x10\0 this is no picture");
  CGraphicViewerDlg* pDlg = CGraphicViewerDlg::OpenFile(path.c_str(), 'g');
  ASSERT_NE(pDlg, nullptr);
  EXPECT_FALSE(pDlg->IsImageReady());
  CString caption;
  pDlg->GetWindowText(caption);
  EXPECT_EQ(caption, path.c_str());
  // This grab is only kept for looking at; there are no decoded pixels to compare it with.
  Grab(pDlg, "viewer-empty");
  Close(pDlg);

  // A file that does not exist gives no dialog at all, unlike a file that only fails to decode.
  EXPECT_EQ(CGraphicViewerDlg::OpenFile(m_dir.File("absent.jpg").c_str(), 'j'), nullptr);
}

TEST_F(ViewerTest, BytesAppendedInPieces) {
  const std::string bytes = WithQt(Pattern(90, 60), "JPEG");
  auto* pDlg = new CGraphicViewerDlg(nullptr);
  ASSERT_NE(pDlg->GetSafeHwnd(), nullptr);
  // The bytes arrive in pieces of 700, the last one shorter: 2000 bytes would go in as 700, 700
  // and 600.
  for (size_t at = 0; at < bytes.size(); at += 700)
    ASSERT_TRUE(pDlg->AppendData(bytes.data() + at, int(std::min<size_t>(700, bytes.size() - at))));
  EXPECT_EQ(pDlg->GetDataSize(), int(bytes.size()));
  pDlg->Decode('q');  // not a picture kind: nothing changes
  EXPECT_FALSE(pDlg->IsImageReady());
  pDlg->Decode('j');
  ASSERT_TRUE(pDlg->IsImageReady());
  EXPECT_EQ(pDlg->GetPictureSize(), CSize(90, 60));
  // Once a picture is decoded, the dialog refuses further data.
  EXPECT_FALSE(pDlg->AppendData("x", 1));
  Close(pDlg);
}

}  // namespace
