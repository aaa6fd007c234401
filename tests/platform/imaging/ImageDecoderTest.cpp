/*
 * Checks CImageDecoder, DecodeImage and GetImageSize on GIF, JPEG, BMP and XBM input. Test
 * pictures come from giftest::WriteGif, from Qt's image writer, or are assembled byte by byte.
 * DecodeInChunks feeds a decoder in slices and records its final status, its packed DIB and its
 * header facts. DibPixel and DibIndex then read pixels back out of that bottom-up DIB. Tests
 * compare chunked decoding with a single feed and with Qt's own decoding, watch passes and rows as
 * data arrives, and require truncated, malformed or oversized input to end Broken.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstring>
#include <set>
#include <string>

#include "platform/imaging/ImageDecoder.h"
#include "tests/platform/imaging/GifWriter.h"

namespace {

using Status = CImageDecoder::Status;

// Snapshot of a decoder after Finish. The status starts as Broken, and dib stays empty when the
// decoder produced no DIB.
struct Decoded {
  Status status = Status::Broken;
  std::string dib;
  int width = 0, height = 0;
  bool transparent = false;
  int transparentIndex = -1;
};

// Feeds the data in chunks of the given size (0: all at once).
Decoded DecodeInChunks(ImageKind kind, const std::string& data, size_t chunk) {
  auto decoder = CImageDecoder::Create(kind);
  Decoded d;
  // A chunk of 0 means one Feed of the whole buffer. An empty buffer gets chunk 1 so the step is
  // never zero; the loop body then never runs, and Finish sees no data at all.
  if (chunk == 0) chunk = data.size() ? data.size() : 1;
  // Feeding stops as soon as the decoder leaves NeedMore, so no bytes are passed in after it
  // reaches Done or Broken.
  for (size_t i = 0; i < data.size() && decoder->GetStatus() == Status::NeedMore; i += chunk)
    decoder->Feed(data.data() + i, std::min(chunk, data.size() - i));
  d.status = decoder->Finish();
  if (decoder->GetDib())
    d.dib.assign(reinterpret_cast<const char*>(decoder->GetDib()), decoder->GetDibSize());
  d.width = decoder->Width();
  d.height = decoder->Height();
  d.transparent = decoder->HasTransparency();
  d.transparentIndex = decoder->TransparentIndex();
  return d;
}

// Colour of a pixel of a packed DIB (8 or 24 bits, bottom-up).
QRgb DibPixel(const std::string& dib, int x, int yTop) {
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, dib.data(), sizeof bih);
  const int rowBytes = WIDTHBYTES(bih.biWidth * bih.biBitCount);
  // The colour table has biClrUsed entries, or 2^biBitCount entries when biClrUsed is 0, and
  // 24-bit images have none. The pixel bits start after the 40-byte header and that table.
  const size_t colors = bih.biBitCount <= 8 ? (bih.biClrUsed ? bih.biClrUsed : 1u << bih.biBitCount) : 0;
  const auto* bits = reinterpret_cast<const BYTE*>(dib.data()) + 40 + colors * 4;
  // Rows are stored bottom-up, so top-based row yTop is stored row biHeight - 1 - yTop: in a 4-row
  // image, yTop 0 is stored row 3.
  const BYTE* row = bits + size_t(bih.biHeight - 1 - yTop) * rowBytes;
  // 24-bit pixels are stored blue, green, red.
  if (bih.biBitCount == 24) return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  // Otherwise the byte is an index into the RGBQUAD table right after the header, whose entries
  // are also blue, green, red.
  const auto* q = reinterpret_cast<const BYTE*>(dib.data()) + 40 + row[x] * 4;
  return qRgb(q[2], q[1], q[0]);
}

// Addresses the pixel as if exactly 256 table entries (1024 bytes) sit after the header.
// DecodeImageGivesAPackedDibBlock checks that this is the layout of the GIF output.
int DibIndex(const std::string& dib, int x, int yTop) {
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, dib.data(), sizeof bih);
  const int rowBytes = WIDTHBYTES(bih.biWidth * bih.biBitCount);
  return BYTE(dib[40 + 256 * 4 + size_t(bih.biHeight - 1 - yTop) * rowBytes + x]);
}

// Largest per-channel difference between the DIB and Qt's decoding of the
// same bytes; transparent pixels of Qt's image are skipped.
int DifferenceFromQt(const Decoded& d, const std::string& data, const char* format) {
  QImage qt = QImage::fromData(QByteArray(data.data(), qsizetype(data.size())), format);
  // A failed or differently sized Qt decode returns 1000, far above any channel difference, so an
  // expectation of 0 fails.
  if (qt.isNull() || qt.width() != d.width || qt.height() != d.height) return 1000;
  qt = qt.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const QRgb q = qt.pixel(x, y);
      // Pixels that Qt decoded as fully transparent are skipped, because what the DIB holds there
      // is not compared.
      if (qAlpha(q) == 0) continue;
      const QRgb m = DibPixel(d.dib, x, y);
      worst = std::max({worst, std::abs(qRed(q) - qRed(m)), std::abs(qGreen(q) - qGreen(m)),
                        std::abs(qBlue(q) - qBlue(m))});
    }
  return worst;
}

// Deterministic test image: pixel index (x/3 XOR 7y XOR xy/11) mod colours, over a palette whose
// entries differ for every index below 256.
giftest::GifSpec Pattern(int w, int h, int colors) {
  giftest::GifSpec s;
  s.width = w;
  s.height = h;
  for (int i = 0; i < colors; ++i)
    s.palette.push_back(uint32_t((i * 37) & 0xFF) << 16 | uint32_t((i * 91) & 0xFF) << 8 | uint32_t(255 - i));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.pixels.push_back(uint8_t(((x / 3) ^ (y * 7) ^ (x * y / 11)) % colors));
  return s;
}

// Red and green ramps across the picture with an XOR texture in blue, so JPEG gets both gradients
// and sharp edges.
QImage TestPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, ((x ^ y) * 4) & 0xFF));
  return img;
}

// Encodes in memory through QImageWriter. A failed write is recorded as a test failure, and
// whatever bytes were written are still returned.
std::string WriteWithQt(const QImage& img, const char* format, bool progressive = false, int quality = 85) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

struct Case {
  const char* name;
  ImageKind kind;
  std::string data;
  const char* qtFormat;
};

// The GIF cases span code sizes from 2 to 8 bits, interlacing, a deferred clear with a local
// table, and transparency. The JPEG cases are baseline, progressive and grey, and the BMP cases
// use 24, 8 and 1 bits.
std::vector<Case> Pictures() {
  std::vector<Case> cases;
  cases.push_back({"gif 256 colours", ImageKind::Gif, giftest::WriteGif(Pattern(300, 200, 256)), "GIF"});
  auto two = Pattern(37, 19, 2);
  cases.push_back({"gif 2 colours", ImageKind::Gif, giftest::WriteGif(two), "GIF"});
  auto interlaced = Pattern(61, 45, 16);
  interlaced.interlaced = true;
  cases.push_back({"gif interlaced", ImageKind::Gif, giftest::WriteGif(interlaced), "GIF"});
  auto full = Pattern(400, 300, 256);
  full.clearWhenFull = false;
  full.localTable = true;
  cases.push_back({"gif full table, local colours", ImageKind::Gif, giftest::WriteGif(full), "GIF"});
  auto transparent = Pattern(40, 30, 8);
  transparent.transparentIndex = 3;
  cases.push_back({"gif transparent", ImageKind::Gif, giftest::WriteGif(transparent), "GIF"});
  cases.push_back({"jpeg baseline", ImageKind::Jpeg, WriteWithQt(TestPicture(203, 101), "JPEG"), "JPEG"});
  cases.push_back(
      {"jpeg progressive", ImageKind::Jpeg, WriteWithQt(TestPicture(150, 90), "JPEG", true), "JPEG"});
  cases.push_back({"jpeg grey", ImageKind::Jpeg,
                   WriteWithQt(TestPicture(64, 48).convertToFormat(QImage::Format_Grayscale8), "JPEG"),
                   "JPEG"});
  cases.push_back({"bmp 24 bits", ImageKind::Bmp, WriteWithQt(TestPicture(33, 17), "BMP"), "BMP"});
  cases.push_back({"bmp 8 bits", ImageKind::Bmp,
                   WriteWithQt(TestPicture(21, 9).convertToFormat(QImage::Format_Indexed8), "BMP"), "BMP"});
  cases.push_back({"bmp 1 bit", ImageKind::Bmp,
                   WriteWithQt(TestPicture(13, 5).convertToFormat(QImage::Format_Mono), "BMP"), "BMP"});
  return cases;
}

TEST(ImageDecoder, ChunkSizesGiveTheSamePixelsAsQt) {
  for (const Case& c : Pictures()) {
    SCOPED_TRACE(c.name);
    const Decoded whole = DecodeInChunks(c.kind, c.data, 0);
    ASSERT_EQ(whole.status, Status::Done);
    // Chunk 1 splits every field and code across Feed calls and 1024 splits the stream mid-data.
    // Both must give a DIB byte-identical to the single feed.
    for (size_t chunk : {size_t(1), size_t(1024)}) {
      const Decoded part = DecodeInChunks(c.kind, c.data, chunk);
      EXPECT_EQ(part.status, Status::Done) << "chunk " << chunk;
      EXPECT_TRUE(part.dib == whole.dib) << "chunk " << chunk;
    }
    // An exact match is required for the JPEG cases too, not only for the lossless formats.
    EXPECT_EQ(DifferenceFromQt(whole, c.data, c.qtFormat), 0);
  }
}

TEST(ImageDecoder, GifTransparencyAndIndices) {
  auto spec = Pattern(40, 30, 8);
  spec.transparentIndex = 3;
  // 7-byte chunks split both the header and the LZW data at odd offsets.
  const Decoded d = DecodeInChunks(ImageKind::Gif, giftest::WriteGif(spec), 7);
  ASSERT_EQ(d.status, Status::Done);
  EXPECT_TRUE(d.transparent);
  EXPECT_EQ(d.transparentIndex, 3);
  // Every index must match the source, including pixels using the transparent index 3, which keep
  // their index in the DIB.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(DibIndex(d.dib, x, y), spec.pixels[y * 40 + x]) << x << "," << y;
}

TEST(ImageDecoder, InterlacedGifReportsPassesAndRows) {
  auto spec = Pattern(16, 32, 4);
  spec.interlaced = true;
  const std::string data = giftest::WriteGif(spec);
  auto decoder = CImageDecoder::Create(ImageKind::Gif);
  std::vector<int> passes;
  // Feeding one byte at a time lets the test see every pass change. Pass is only recorded once
  // HasHeader is true.
  for (char ch : data) {
    decoder->Feed(&ch, 1);
    if (decoder->HasHeader() && (passes.empty() || passes.back() != decoder->Pass()))
      passes.push_back(decoder->Pass());
    if (decoder->GetStatus() != Status::NeedMore) break;
  }
  EXPECT_EQ(decoder->GetStatus(), Status::Done);
  EXPECT_TRUE(decoder->IsInterlaced());
  // GIF's four interlace passes are reported in order, numbered from 1, and CurrentRow ends at the
  // full height.
  EXPECT_EQ(passes, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(decoder->CurrentRow(), 32);
}

TEST(ImageDecoder, RowsArriveProgressively) {
  const std::string data = WriteWithQt(TestPicture(256, 256), "JPEG");
  auto decoder = CImageDecoder::Create(ImageKind::Jpeg);
  // Half of a 256x256 baseline JPEG is enough for the header and for some, but not all, of its
  // rows.
  decoder->Feed(data.data(), data.size() / 2);
  EXPECT_EQ(decoder->GetStatus(), Status::NeedMore);
  EXPECT_TRUE(decoder->HasHeader());
  EXPECT_GT(decoder->CurrentRow(), 0);
  EXPECT_LT(decoder->CurrentRow(), 256);
  decoder->Feed(data.data() + data.size() / 2, data.size() - data.size() / 2);
  EXPECT_EQ(decoder->GetStatus(), Status::Done);
  EXPECT_EQ(decoder->CurrentRow(), 256);
}

TEST(ImageDecoder, ProgressiveJpegShowsEachScan) {
  const std::string data = WriteWithQt(TestPicture(120, 80), "JPEG", true);
  auto decoder = CImageDecoder::Create(ImageKind::Jpeg);
  int passes = 0, lastPass = 0;
  // With 100-byte feeds, more than two distinct pass numbers must be seen as the progressive scans
  // arrive.
  for (size_t i = 0; i < data.size() && decoder->GetStatus() == Status::NeedMore; i += 100) {
    decoder->Feed(data.data() + i, std::min<size_t>(100, data.size() - i));
    if (decoder->Pass() != lastPass) {
      ++passes;
      lastPass = decoder->Pass();
    }
  }
  EXPECT_EQ(decoder->GetStatus(), Status::Done);
  EXPECT_GT(passes, 2);
  EXPECT_EQ(decoder->CurrentRow(), 80);
}

TEST(ImageDecoder, TruncatedAndHostileDataEndBroken) {
  const std::string gif = giftest::WriteGif(Pattern(50, 40, 16));
  const std::string jpeg = WriteWithQt(TestPicture(80, 60), "JPEG");
  const std::string progressive = WriteWithQt(TestPicture(80, 60), "JPEG", true);
  const std::string bmp = WriteWithQt(TestPicture(20, 20), "BMP");
  std::string hugeGif = giftest::WriteGif(Pattern(4, 4, 2));
  // Bytes 6 to 9 are the screen's width and height, little-endian.
  hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = char(0xFF);  // 65535 x 65535 screen
  std::string badCode = gif;
  badCode[gif.size() - 40] = char(0xFF);  // codes past the table's end
  struct Bad {
    const char* name;
    ImageKind kind;
    std::string data;
  } cases[] = {
      {"gif cut in the data", ImageKind::Gif, gif.substr(0, gif.size() / 2)},
      {"gif cut in the header", ImageKind::Gif, gif.substr(0, 9)},
      {"gif over the size cap", ImageKind::Gif, hugeGif},
      {"not a gif", ImageKind::Gif, "GIF90a" + gif.substr(6)},
      {"jpeg cut", ImageKind::Jpeg, jpeg.substr(0, jpeg.size() * 2 / 3)},
      {"progressive jpeg cut", ImageKind::Jpeg, progressive.substr(0, progressive.size() * 2 / 3)},
      {"jpeg header only", ImageKind::Jpeg, jpeg.substr(0, 200)},
      {"not a jpeg", ImageKind::Jpeg, "hello"},
      {"bmp cut", ImageKind::Bmp, bmp.substr(0, bmp.size() - 10)},
      {"empty", ImageKind::Xbm, ""},
  };
  // Each bad input must end Broken whether it is fed byte by byte or whole, and DecodeImage must
  // return null for it.
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t chunk : {size_t(1), size_t(0)})
      EXPECT_EQ(DecodeInChunks(c.kind, c.data, chunk).status, Status::Broken);
    EXPECT_EQ(DecodeImage(c.data.data(), c.data.size(), c.kind), nullptr);
  }
  // A corrupt code is either refused or decoded into something; it never
  // runs past the buffers (the sanitizer build checks that).
  DecodeInChunks(ImageKind::Gif, badCode, 3);
}

TEST(ImageDecoder, XbmPixelsAndSize) {
  const std::string xbm =
      "#define dot_width 10\n#define dot_height 3\nstatic unsigned char dot_bits[] = {\n"
      "  0x01, 0x02, 0xff, 0x03, 0x00, 0x00 };\n";
  int w = 0, h = 0;
  // Height is passed before width. Sixty bytes take in both #define lines (42 bytes) and part of
  // the array line.
  ASSERT_TRUE(GetImageSize(xbm.data(), 60, ImageKind::Xbm, &h, &w));
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 3);
  const Decoded d = DecodeInChunks(ImageKind::Xbm, xbm, 1);
  ASSERT_EQ(d.status, Status::Done);
  // XBM takes bits least significant first, with two bytes per 10-pixel row. 0x01 sets x 0 and
  // 0x02 sets x 9 in row 0, and 0xff, 0x03 set all ten pixels of row 1.
  const char* rows[] = {"#........#", "##########", ".........."};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(DibIndex(d.dib, x, y), rows[y][x] == '#' ? 1 : 0) << x << "," << y;
  // Set bits become index 1, drawn black; clear bits become index 0, drawn white.
  EXPECT_EQ(DibPixel(d.dib, 0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(DibPixel(d.dib, 1, 0), qRgb(255, 255, 255));
  QImage qt = QImage::fromData(QByteArray::fromStdString(xbm), "XBM");
  ASSERT_FALSE(qt.isNull());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(qt.pixel(x, y) | 0xFF000000, DibPixel(d.dib, x, y));
}

TEST(ImageDecoder, BmpRle8) {
  // 4 x 3, 8 bits, RLE: row 0 (bottom) "3 x index 1, 1 x index 2"; row 1 a
  // literal run 0 1 2; end of bitmap (the rest stays index 0).
  std::string bmp = "BM";
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += char((v >> (8 * i)) & 0xFF);
  };
  auto le16 = [&](uint16_t v) {
    bmp += char(v & 0xFF);
    bmp += char(v >> 8);
  };
  // After the literal run of three bytes comes one zero pad that keeps the run's length even; then
  // the escape 0, 1 ends the bitmap.
  const std::string rle("\x03\x01\x01\x02\x00\x00\x00\x03\x00\x01\x02\x00\x00\x01", 14);
  // File size: a 14-byte file header, a 40-byte info header, 12 bytes of palette and then the RLE
  // data. The next-but-one field, the bits offset, is 66.
  le32(14 + 40 + 12 + uint32_t(rle.size()));
  le32(0);
  le32(14 + 40 + 12);
  le32(40);
  le32(4);
  le32(3);
  le16(1);
  le16(8);
  le32(BI_RLE8);
  le32(uint32_t(rle.size()));
  le32(0);
  le32(0);
  // biClrUsed is 3, so the palette holds three RGBQUADs; the final check reads index 2 back as
  // pure blue.
  le32(3);
  le32(0);
  bmp += std::string("\x00\x00\x00\x00\x00\x00\xFF\x00\xFF\x00\x00\x00", 12);
  bmp += rle;
  const Decoded d = DecodeInChunks(ImageKind::Bmp, bmp, 5);
  ASSERT_EQ(d.status, Status::Done);
  // expect is listed top-down, so the first RLE row, which is the bottom row, appears as
  // expect[2]. The row left unwritten after end-of-bitmap stays at index 0.
  const int expect[3][4] = {{0, 0, 0, 0}, {0, 1, 2, 0}, {1, 1, 1, 2}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(DibIndex(d.dib, x, y), expect[y][x]) << x << "," << y;
  EXPECT_EQ(DibPixel(d.dib, 3, 2), qRgb(0, 0, 255));
}

TEST(ImageDecoder, DecodeImageGivesAPackedDibBlock) {
  const std::string gif = giftest::WriteGif(Pattern(5, 4, 4));
  HGLOBAL h = DecodeImage(gif.data(), gif.size(), ImageKind::Gif);
  ASSERT_NE(h, nullptr);
  const auto* bih = static_cast<const BITMAPINFOHEADER*>(GlobalLock(h));
  EXPECT_EQ(bih->biSize, 40u);
  EXPECT_EQ(bih->biWidth, 5);
  EXPECT_EQ(bih->biHeight, 4);
  EXPECT_EQ(bih->biBitCount, 8);
  // A 40-byte header, a full 1024-byte table even though the GIF has only four colours, and four
  // rows of 8 bytes each (5 pixels padded).
  EXPECT_EQ(GlobalSize(h), 40u + 1024u + 8u * 4u);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  // A GIF's size is known once its first frame's descriptor has come: the
  // screen (13 bytes), the table of four colours and the descriptor.
  int w = 0, ht = 0;
  // 35 bytes is a 13-byte screen, 12 bytes of table and a 10-byte descriptor. 34 bytes cut off the
  // descriptor's last byte, and 8 bytes stop inside the screen.
  EXPECT_TRUE(GetImageSize(gif.data(), 35, ImageKind::Gif, &ht, &w));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(ht, 4);
  EXPECT_FALSE(GetImageSize(gif.data(), 34, ImageKind::Gif, &ht, &w));
  EXPECT_FALSE(GetImageSize(gif.data(), 8, ImageKind::Gif, &ht, &w));
}

// The size query and the decode read a GIF's screen and first frame alike: a
// frame larger than the screen grows the picture for both, a frame placed
// outside the screen does not, and a picture above the decoder's pixel limit
// has no size either.
TEST(ImageDecoder, GifSizeQueryAndDecodeAgree) {
  // A screen, a frame at (left, top) of width x height, and LZW data of a
  // clear and an end code only.
  auto gif = [](int screenW, int screenH, int left, int top, int width, int height) {
    // The screen flags are 0, so there is no global table. After the descriptor come minimum code
    // size 2, one block whose byte 0x2C packs clear 4 and end 5 as 3-bit codes (4 | 5 << 3), and
    // the block terminator.
    std::string out = "GIF89a";
    auto le16 = [&](int v) {
      out += char(v & 0xFF);
      out += char((v >> 8) & 0xFF);
    };
    le16(screenW);
    le16(screenH);
    out += std::string(3, '\0');
    out += char(0x2C);
    le16(left);
    le16(top);
    le16(width);
    le16(height);
    out += '\0';
    out += std::string("\x02\x01\x2C\x00", 4);
    return out;
  };
  struct Case {
    const char* name;
    std::string data;
    int width, height;  // 0: refused
  } cases[] = {
      {"the frame inside the screen", gif(4, 9, 0, 0, 4, 9), 4, 9},
      {"a frame far below the screen (27 bytes)", gif(4, 9, 8, 47104, 4, 9), 4, 9},
      {"a frame far right of the screen", gif(12, 9, 64512, 0, 12, 9), 12, 9},
      {"a frame larger than the screen", gif(4, 9, 0, 0, 6, 11), 6, 11},
      {"a frame larger than a screen of nothing", gif(0, 0, 2, 3, 4, 9), 4, 9},
      {"a frame past the pixel limit", gif(4, 4, 0, 0, 65535, 2000), 0, 0},
      {"a screen past the pixel limit", gif(65535, 65535, 0, 0, 1, 1), 0, 0},
  };
  // Frames placed outside the screen leave the screen's size unchanged, and a frame larger than
  // the screen grows the picture to the frame. Sizes over the pixel limit make both calls refuse.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0;
    const BOOL bSize = GetImageSize(c.data.data(), c.data.size(), ImageKind::Gif, &h, &w);
    HGLOBAL hDib = DecodeImage(c.data.data(), c.data.size(), ImageKind::Gif);
    if (c.width == 0) {
      EXPECT_FALSE(bSize);
      EXPECT_EQ(hDib, nullptr);
      continue;
    }
    ASSERT_TRUE(bSize);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    ASSERT_NE(hDib, nullptr);
    const auto* bih = static_cast<const BITMAPINFOHEADER*>(GlobalLock(hDib));
    EXPECT_EQ(bih->biWidth, c.width);
    EXPECT_EQ(bih->biHeight, c.height);
    GlobalUnlock(hDib);
    GlobalFree(hDib);
  }
}

// A first frame larger than its screen in either direction makes the
// screen: all of it shows, at the corner, wherever the file places it.
TEST(ImageDecoder, AFrameLargerThanItsScreenShowsWhole) {
  giftest::GifSpec spec;
  spec.width = 12;
  spec.height = 9;
  spec.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  for (int i = 0; i < 12 * 9; ++i) spec.pixels.push_back(uint8_t((i * 7 + i / 12) % 4));
  const std::string plain = giftest::WriteGif(spec);
  // Byte 25 is the image separator: a 13-byte screen plus four 3-byte colours. The patches below
  // rewrite the screen size at offsets 6 and 8 and the frame's left and top at 26 and 28.
  ASSERT_EQ(plain[25], char(0x2C));
  struct Case {
    const char* name;
    int screenW, screenH, left, top;
  } const cases[] = {
      {"a 4 x 4 screen, the frame at 3,2", 4, 4, 3, 2},
      {"a screen wider but lower than the frame", 40, 4, 5, 0},
      {"a screen of nothing", 0, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string gif = plain;
    auto le16 = [&](size_t at, int v) {
      gif[at] = char(v & 0xFF);
      gif[at + 1] = char(v >> 8);
    };
    le16(6, c.screenW);
    le16(8, c.screenH);
    le16(26, c.left);
    le16(28, c.top);
    const Decoded d = DecodeInChunks(ImageKind::Gif, gif, 0);
    ASSERT_EQ(d.status, Status::Done);
    // Whatever the screen size and the offset, the picture is the frame's 12x9, with the frame's
    // first pixel at the corner.
    ASSERT_EQ(d.width, 12);
    ASSERT_EQ(d.height, 9);
    int wrong = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) wrong += DibIndex(d.dib, x, y) != spec.pixels[size_t(y) * 12 + x];
    EXPECT_EQ(wrong, 0) << "of 108 pixels";
    int w = 0, h = 0;
    ASSERT_TRUE(GetImageSize(gif.data(), gif.size(), ImageKind::Gif, &h, &w));
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 9);
  }
}

}  // namespace

namespace {

// A colour map of eight colours (the corners of the RGB cube) for the
// quantised JPEG output.
struct CornerMap {
  // Index i takes red from bit 2, green from bit 1 and blue from bit 0, so index 5 is (255, 0,
  // 255). arrays points at the three member arrays in the order SetColorMap takes them.
  BYTE red[8], green[8], blue[8];
  const BYTE* arrays[3] = {red, green, blue};
  CornerMap() {
    for (int i = 0; i < 8; ++i) {
      red[i] = (i & 4) ? 255 : 0;
      green[i] = (i & 2) ? 255 : 0;
      blue[i] = (i & 1) ? 255 : 0;
    }
  }
};

TEST(ImageDecoder, JpegQuantisedToAColourMap) {
  CornerMap map;
  for (bool progressive : {false, true}) {
    const std::string data = WriteWithQt(TestPicture(64, 48), "JPEG", progressive);
    auto decoder = CImageDecoder::Create(ImageKind::Jpeg);
    // Eight entries in the colour map; the output is checked to be an 8-bit DIB whose table starts
    // with those colours.
    decoder->SetColorMap(map.arrays, 8);
    for (size_t i = 0; i < data.size(); i += 300)
      decoder->Feed(data.data() + i, std::min<size_t>(300, data.size() - i));
    ASSERT_EQ(decoder->Finish(), Status::Done) << progressive;
    EXPECT_TRUE(decoder->QuantisedToColorMap());
    const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(decoder->GetDib());
    EXPECT_EQ(bih->biBitCount, 8);
    const auto* table = reinterpret_cast<const RGBQUAD*>(decoder->GetDib() + sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(table[5].rgbRed, 255);
    EXPECT_EQ(table[5].rgbGreen, 0);
    EXPECT_EQ(table[5].rgbBlue, 255);
    // Pixel bytes follow a 256-entry table. With a width of 64 the rows need no padding, so the
    // 64*48 bytes are consecutive pixels.
    const BYTE* rows = decoder->GetDib() + sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
    std::set<int> used;
    for (int i = 0; i < 64 * 48; ++i) used.insert(rows[i]);
    EXPECT_GT(used.size(), 3u);
    // Only indices of the eight map entries may appear, and more than three distinct ones must be
    // used.
    EXPECT_LT(*used.rbegin(), 8);
  }
}

TEST(ImageDecoder, ScanIntervalShowsAQuickPictureOnce) {
  const std::string data = WriteWithQt(TestPicture(120, 80), "JPEG", true);
  auto decoder = CImageDecoder::Create(ImageKind::Jpeg);
  // With an interval of an hour, the only pass numbers seen are 0 and 1, even though the file is
  // progressive.
  decoder->SetScanInterval(60 * 60 * 1000);
  std::set<int> passes;
  for (size_t i = 0; i < data.size() && decoder->GetStatus() == Status::NeedMore; i += 100) {
    decoder->Feed(data.data() + i, std::min<size_t>(100, data.size() - i));
    passes.insert(decoder->Pass());
  }
  EXPECT_EQ(decoder->Finish(), Status::Done);
  EXPECT_EQ(passes, (std::set<int>{0, 1}));
  EXPECT_EQ(decoder->CurrentRow(), 80);
}

}  // namespace
