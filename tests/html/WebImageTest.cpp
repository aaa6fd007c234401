#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "html/ImgElement.h"
#include "html/WebImage.h"
#include "net/HttpClient.h"
#include "net/MimeTypes.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/ImageDecoder.h"
#include "tests/html/FakeImageHost.h"
#include "tests/html/ImageSamples.h"
#include "tests/support/ThreadClock.h"

using namespace imagetest;
using Call = CFakeImageHost::Call;

namespace {

// A picture with a noisy body so that its LZW data run to many kilobytes.
giftest::GifSpec NoisyGif(int w, int h, bool interlaced, int transparent = -1) {
  giftest::GifSpec s;
  s.width = w;
  s.height = h;
  s.interlaced = interlaced;
  s.transparentIndex = transparent;
  for (int i = 0; i < 256; ++i) s.palette.push_back(uint32_t(i * 0x010305) & 0xFFFFFF);
  uint32_t seed = 3;
  for (int i = 0; i < w * h; ++i) s.pixels.push_back(uint8_t((seed = seed * 1103515245u + 12345u) >> 24));
  return s;
}

struct Loader {
  CFakeImageHost host;
  CWebImage image{&host};
  CImgElement element;
  std::unique_ptr<CHttpClient> client = std::make_unique<CHttpClient>(nullptr, nullptr);

  Loader(const char* url, const char* type) {
    image.m_strUrl = url;
    ParseUrl(url, &client->request.url);
    client->contentType = type;
    image.UserEntry(&element);
  }
  void Feed(const std::string& bytes, size_t chunk) {
    for (size_t i = 0; i < bytes.size(); i += chunk)
      image.ReceiveData(client.get(), bytes.data() + i, int(std::min(chunk, bytes.size() - i)));
  }
  void Complete() { image.Complete(client->request, FALSE); }
};

// The bands a decoder given the same chunks finishes, as the view should
// hear of them: all of the image once the first rows exist, then each band
// of new rows; a change of pass repaints from the band's start to the
// bottom and then the top of the new pass.
std::vector<Call> ExpectedBands(const std::string& bytes, size_t chunk, ImageKind kind) {
  auto d = CImageDecoder::Create(kind);
  std::vector<Call> out;
  int prevRow = -1, prevPass = 0;
  for (size_t i = 0; i < bytes.size(); i += chunk) {
    d->Feed(bytes.data() + i, std::min(chunk, bytes.size() - i));
    if (!d->GetDib()) continue;
    const int row = d->CurrentRow(), pass = d->Pass();
    if (prevRow < 0) {
      out.push_back({"element", 0, 0, ""});
    } else if (pass == prevPass + 1) {
      if (prevRow < d->Height()) out.push_back({"rows", prevRow, d->Height() - 1, ""});
      if (row > 0) out.push_back({"rows", 0, row - 1, ""});
    } else if (pass == prevPass && row > prevRow) {
      out.push_back({"rows", prevRow, row - 1, ""});
    }
    prevRow = row;
    prevPass = pass;
  }
  return out;
}

TEST(WebImage, ChunkedGifRepaintsExactlyTheNewRows) {
  struct Case {
    const char* name;
    bool interlaced;
    size_t chunk;
  } cases[] = {{"1-byte chunks", false, 1},
               {"1 KB chunks", false, 1024},
               {"interlaced, 1 KB", true, 1024},
               {"interlaced, 1-byte", true, 1}};
  for (const Case& c : cases) {
    const std::string gif = giftest::WriteGif(NoisyGif(60, 90, c.interlaced));
    Loader l("http://h/pic.gif", "image/gif");
    l.Feed(gif, c.chunk);
    const std::vector<Call> expected = ExpectedBands(gif, c.chunk, ImageKind::Gif);
    EXPECT_EQ(l.host.calls, expected) << c.name;
    EXPECT_GT(expected.size(), 4u) << c.name;
    EXPECT_EQ(l.element.m_nWidth, 60) << c.name;
    EXPECT_EQ(l.element.m_nHeight, 90) << c.name;
    if (c.interlaced) {
      // Each of the three changes of pass repaints in two parts.
      int twoParts = 0;
      for (size_t i = 1; i < expected.size(); ++i)
        if (expected[i].what == "rows" && expected[i].first == 0 && expected[i - 1].last == 89) ++twoParts;
      EXPECT_GE(twoParts, 3) << c.name;
    }
    l.host.calls.clear();
    l.Complete();
    EXPECT_EQ(l.host.calls,
              (std::vector<Call>{{"store", int(gif.size()), 0, "http://h/pic.gif gif image/gif"},
                                 {"element", 0, 0, ""},
                                 {"finished", 0, 0, ""}}))
        << c.name;
    EXPECT_TRUE(l.image.IsDecodeComplete());
    EXPECT_TRUE(l.image.m_rawData.empty());
    ASSERT_NE(l.image.GetBitmap(), nullptr);
  }
}

TEST(WebImage, BackgroundIsNotPaintedBeforeItIsComplete) {
  const std::string gif = giftest::WriteGif(NoisyGif(40, 30, false));
  Loader l("http://h/bg.gif", "image/gif");
  l.image.m_bBackground = TRUE;
  l.Feed(gif, 100);
  EXPECT_TRUE(l.host.calls.empty());
  l.Complete();
  EXPECT_EQ(l.host.Only("view").size(), 1u);
  EXPECT_TRUE(l.host.Only("rows").empty());
  EXPECT_TRUE(l.host.Only("element").empty());
  EXPECT_EQ(l.host.calls.back().what, "finished");
  EXPECT_NE(l.image.GetBitmap(), nullptr);
  EXPECT_EQ(l.image.GetMask(), nullptr);
}

TEST(WebImage, KindFromTypeElseUrl) {
  const int w = 33, h = 21;
  const std::string jpeg = WriteJpeg(w, h, TestRgb(w, h), false);
  struct Case {
    const char* url;
    const char* type;
    int kind;
    bool broken;
  } cases[] = {
      {"http://h/photo.jpg", "application/octet-stream", IMAGE_KIND_JPEG, false},
      {"http://h/photo", "image/jpeg", IMAGE_KIND_JPEG, false},
      {"http://h/photo.gif", "image/jpeg", IMAGE_KIND_JPEG, false},  // the type wins
      {"http://h/photo", "", IMAGE_KIND_GIF, true},                  // neither: GIF, which it is not
  };
  for (const Case& c : cases) {
    Loader l(c.url, c.type);
    l.Feed(jpeg, 512);
    l.Complete();
    EXPECT_EQ(l.image.m_nKind, c.kind) << c.url;
    EXPECT_EQ(bool(l.image.m_bBroken), c.broken) << c.url;
    EXPECT_EQ(l.host.calls.back().what, "finished") << c.url;
    if (!c.broken) {
      EXPECT_EQ(l.image.GetDib()->biBitCount, 24) << c.url;
    }
  }
}

class PaletteScreen : public ::testing::Test {
 protected:
  void SetUp() override { GdiSetScreenBitsPixel(8); }
  void TearDown() override { GdiSetScreenBitsPixel(32); }
};

TEST_F(PaletteScreen, TransparentGifUsesIndex217) {
  for (bool interlaced : {false, true}) {
    giftest::GifSpec spec = NoisyGif(31, 17, interlaced, 9);
    for (size_t i = 0; i < spec.pixels.size(); i += 3) spec.pixels[i] = 9;
    Loader l("http://h/t.gif", "image/gif");
    l.host.palette = true;
    l.Feed(giftest::WriteGif(spec), 64);
    l.Complete();
    ASSERT_FALSE(l.image.m_bBroken);
    EXPECT_EQ(l.image.m_nTransparentIndex, kTransparentCubeIndex);
    EXPECT_TRUE(l.image.IsTransparentOnPalette());
    const auto* dib = reinterpret_cast<const uint8_t*>(l.image.GetDib());
    std::vector<uint8_t> copy(dib, dib + sizeof(BITMAPINFOHEADER) + 1024 + 32 * 17);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 31; ++x) {
        const bool transparent = spec.pixels[size_t(y) * 31 + x] == 9;
        const int index = DibPixel(copy, x, y);
        if (transparent)
          EXPECT_EQ(index, kTransparentCubeIndex) << x << "," << y;
        else
          EXPECT_LT(index, kCubeColors) << x << "," << y;
      }
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib + sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(RGB(table[217].rgbRed, table[217].rgbGreen, table[217].rgbBlue), RGB(0x09, 0x1B, 0x2D));
    EXPECT_NE(l.image.GetMask(), nullptr);
  }
}

// A GIF whose 12x9 frame lies far outside its 12x9 screen (left 64512) is
// a picture of the screen: fed a byte at a time and dithered, it costs what
// the same picture with its frame on the screen costs, not the work of a
// canvas reaching the frame.
TEST_F(PaletteScreen, AFrameFarOffItsScreenCostsNoMoreThanTheScreen) {
  giftest::GifSpec spec = NoisyGif(12, 9, false);
  spec.palette.resize(4);
  for (uint8_t& pixel : spec.pixels) pixel &= 3;
  const std::string onScreen = giftest::WriteGif(spec);
  // The frame's left edge follows the screen (7 bytes), the table (12) and
  // the image separator.
  std::string farOff = onScreen;
  ASSERT_EQ(farOff[25], char(0x2C));
  farOff[26] = char(64512 & 0xFF);
  farOff[27] = char(64512 >> 8);
  auto load = [](const std::string& gif, int* pWidth) {
    const double start = testsupport::ThreadSeconds();
    Loader l("http://h/far.gif", "image/gif");
    l.host.palette = true;
    l.Feed(gif, 1);
    l.Complete();
    EXPECT_FALSE(l.image.m_bBroken);
    *pWidth = l.image.GetDib() ? l.image.GetDib()->biWidth : 0;
    return testsupport::ThreadSeconds() - start;
  };
  int nWidth = 0;
  const double onScreenSeconds = load(onScreen, &nWidth);
  EXPECT_EQ(nWidth, 12);
  const double farOffSeconds = load(farOff, &nWidth);
  EXPECT_EQ(nWidth, 12);
  EXPECT_LT(farOffSeconds, 10 * onScreenSeconds + 0.05) << onScreenSeconds;
}

// The screen's depth for a scope.
struct ScreenDepth {
  explicit ScreenDepth(int nBits) { GdiSetScreenBitsPixel(nBits); }
  ~ScreenDepth() { GdiSetScreenBitsPixel(32); }
};

// What filling a fresh block of n bytes once costs in the thread's own code:
// the least a picture of that size costs.
double FillSeconds(size_t n) {
  const double start = testsupport::ThreadUserSeconds();
  {
    std::unique_ptr<BYTE[]> block(new BYTE[n]);
    std::memset(block.get(), 1, n);
    volatile BYTE last = block[n - 1];
    (void)last;
  }
  return testsupport::ThreadUserSeconds() - start;
}

// What loading the GIF whole costs the thread's own code, on a palette
// screen or a true-colour one; the picture must come out width x height.
double LoadSeconds(const std::string& gif, bool palette, int width, int height) {
  const ScreenDepth depth(palette ? 8 : 32);
  const double start = testsupport::ThreadUserSeconds();
  Loader l("http://h/huge.gif", "image/gif");
  l.host.palette = palette;
  l.Feed(gif, gif.size());
  l.Complete();
  const double seconds = testsupport::ThreadUserSeconds() - start;
  EXPECT_FALSE(l.image.m_bBroken);
  EXPECT_EQ(l.image.GetDib() ? l.image.GetDib()->biWidth : 0, width);
  EXPECT_EQ(l.image.GetDib() ? l.image.GetDib()->biHeight : 0, height);
  return seconds;
}

// The GIF with its first frame declared width x height (and interlaced).
std::string WithFrame(std::string gif, int width, int height, bool interlaced = false) {
  EXPECT_EQ(gif[25], char(0x2C));
  gif[30] = char(width & 0xFF);
  gif[31] = char(width >> 8);
  gif[32] = char(height & 0xFF);
  gif[33] = char(height >> 8);
  if (interlaced) gif[34] = char(gif[34] | 0x40);
  return gif;
}

// A GIF of a few dozen bytes declaring a frame far larger than its 12 x 9
// screen is a picture of the frame, whole; decoding and dithering it cost
// about what its pixels cost filled once, not error diffusion over millions
// of pixels its data never reached, on a palette screen as on a true-colour
// one. An interlaced frame whose data end with its first pass reaches every
// eighth row down to its bottom: it costs what the same data written row
// after row cost, not diffusion over the rows between. All is read from the
// thread's user time: the fresh pages of so large a block cost the system
// far more, and far more unevenly, than the work itself.
TEST(WebImage, AHugeFrameOnASmallScreenCostsWhatItsPictureCosts) {
  giftest::GifSpec spec = NoisyGif(12, 9, false);
  spec.palette.resize(4);
  for (uint8_t& pixel : spec.pixels) pixel &= 3;
  const std::string small = giftest::WriteGif(spec);
  struct Case {
    int width, height;
  } const frames[] = {{14604, 3169}, {64268, 246}};
  for (const Case& c : frames) {
    const std::string gif = WithFrame(small, c.width, c.height);
    const size_t nBytes = size_t((c.width + 3) & ~3) * size_t(c.height);
    const double fillBefore = FillSeconds(nBytes);
    double seconds[2] = {};
    for (const bool palette : {true, false}) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                   (palette ? " on a palette screen" : " on a true-colour screen"));
      seconds[palette] = LoadSeconds(gif, palette, c.width, c.height);
    }
    const double fill = (fillBefore + FillSeconds(nBytes)) / 2;
    for (const bool palette : {true, false})
      EXPECT_LT(seconds[palette], 2.5 * fill + 0.05)
          << c.width << " x " << c.height << (palette ? " on a palette screen" : " on a true-colour screen")
          << "; filling its pixels once: " << fill << " s";
  }

  // 2,545 bytes: the 31 rows of the first pass of a 64,268 x 246 frame.
  const int width = 64268, height = 246;
  giftest::GifSpec pass1;
  pass1.width = width;
  pass1.height = (height + 7) / 8;
  pass1.palette = {0x0A141E, 0xC86432, 0x3CB45A, 0xF0F0F0};
  pass1.pixels.assign(size_t(width) * size_t(pass1.height), 1);
  const std::string data = giftest::WriteGif(pass1);
  const std::string rowAfterRow = WithFrame(data, width, height);
  const std::string interlaced = WithFrame(data, width, height, true);
  for (const bool palette : {true, false}) {
    SCOPED_TRACE(palette ? "on a palette screen" : "on a true-colour screen");
    // The better of two, each way, so that one slow run decides nothing.
    double plainSeconds = 1e9, interlacedSeconds = 1e9;
    for (int run = 0; run < 2; ++run) {
      plainSeconds = std::min(plainSeconds, LoadSeconds(rowAfterRow, palette, width, height));
      interlacedSeconds = std::min(interlacedSeconds, LoadSeconds(interlaced, palette, width, height));
    }
    EXPECT_LT(interlacedSeconds, 2 * plainSeconds + 0.02) << "the same data row after row: " << plainSeconds;
  }
}

// An interlaced GIF whose data end with its first pass shows, on a palette
// screen, the rows that pass reached as the picture of those rows alone
// shows them, and every row between them in the cube colour nearest the
// fill: the fill is not diffused, nor does it carry errors from row to row.
TEST_F(PaletteScreen, AnInterlacedGifCutAfterItsFirstPassDiffusesOnlyTheRowsItReached) {
  const int w = 40, h = 26, rows = (h + 7) / 8;
  giftest::GifSpec spec = NoisyGif(w, rows, false);
  spec.palette.resize(4);
  spec.palette[0] = 0x7F7F7F;  // the fill: diffused, it would mix two cube colours
  for (uint8_t& pixel : spec.pixels) pixel &= 3;
  const std::string alone = giftest::WriteGif(spec);
  auto dithered = [](const std::string& gif) {
    Loader l("http://h/i.gif", "image/gif");
    l.host.palette = true;
    l.Feed(gif, 7);
    l.Complete();
    EXPECT_FALSE(l.image.m_bBroken);
    const auto* dib = reinterpret_cast<const uint8_t*>(l.image.GetDib());
    const size_t stride = (size_t(l.image.GetDib()->biWidth) + 3) & ~size_t(3);
    return std::vector<uint8_t>(dib,
                                dib + sizeof(BITMAPINFOHEADER) + 1024 + stride * l.image.GetDib()->biHeight);
  };
  const std::vector<uint8_t> reached = dithered(alone);
  const std::vector<uint8_t> cut = dithered(WithFrame(alone, w, h, true));
  CDitherer tables;
  const int fill = tables.MapColor(0x7F, 0x7F, 0x7F);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int expected = y % 8 == 0 ? DibPixel(reached, x, y / 8) : fill;
      if (DibPixel(cut, x, y) != expected && ++wrong <= 5)
        ADD_FAILURE() << x << "," << y << ": " << int(DibPixel(cut, x, y)) << ", expected " << expected;
    }
  EXPECT_EQ(wrong, 0) << "of " << w * h << " pixels";
}

// A JPEG in chunks on the palette screen ends with exactly the indices
// libjpeg-turbo's quantiser gives with the cube as its colour map.
TEST_F(PaletteScreen, ChunkedJpegIsDitheredToTheCube) {
  const int w = 120, h = 75;
  const std::string jpeg = WriteJpeg(w, h, TestRgb(w, h, 9), false);
  int width = 0, height = 0;
  const std::vector<uint8_t> expected = LibjpegQuantised(jpeg, &width, &height);
  ASSERT_EQ(width, w);
  ASSERT_EQ(height, h);

  Loader l("http://h/p.jpg", "image/jpeg");
  l.host.palette = true;
  l.Feed(jpeg, 97);
  EXPECT_GT(l.host.Only("rows").size(), 3u);
  l.Complete();
  ASSERT_FALSE(l.image.m_bBroken);
  const auto* dib = reinterpret_cast<const uint8_t*>(l.image.GetDib());
  ASSERT_EQ(l.image.GetDib()->biBitCount, 8);
  std::vector<uint8_t> copy(dib, dib + sizeof(BITMAPINFOHEADER) + 1024 + size_t((w + 3) & ~3) * h);
  int mismatches = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mismatches += DibPixel(copy, x, y) != expected[size_t(y) * w + x];
  EXPECT_EQ(mismatches, 0);
}

class CacheFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("webimage-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& bytes) {
    const std::string path = (dir / "00000001.gif").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir;
};

TEST_F(CacheFile, FileOfTheRecordedSizeIsUsedElseFetchedAgain) {
  const std::string gif = giftest::WriteGif(NoisyGif(20, 10, false));
  {
    Loader l("http://h/c.gif", "");
    l.host.cache["http://h/c.gif"] = {Write(gif).c_str(), long(gif.size()), "image/gif"};
    l.image.LoadFromCache(l.client->request);
    EXPECT_FALSE(l.image.m_bBroken);
    EXPECT_TRUE(l.image.IsDecodeComplete());
    // The decoding step shows the first rows; the end shows the whole.
    EXPECT_EQ(l.host.calls, (std::vector<Call>{{"checked", 0, 0, "http://h/c.gif"},
                                               {"element", 0, 0, ""},
                                               {"renew", 0, 0, "http://h/c.gif"},
                                               {"element", 0, 0, ""},
                                               {"finished", 0, 0, ""}}));
  }
  for (BOOL starts : {TRUE, FALSE}) {
    Loader l("http://h/c.gif", "");
    l.host.loadStarts = starts;
    l.host.cache["http://h/c.gif"] = {Write(gif).c_str(), long(gif.size()) + 1, "image/gif"};
    l.image.LoadFromCache(l.client->request);
    EXPECT_EQ(l.host.calls, (std::vector<Call>{{"uncache", 0, 0, "http://h/c.gif"},
                                               {"finished", 0, 0, ""},
                                               {"load", 0, 0, "http://h/c.gif"}}));
    EXPECT_EQ(bool(l.image.m_bBroken), !starts);
  }
}

TEST(WebImage, FailuresEndBrokenAndReported) {
  {
    // A server that never stops: the bytes are capped.
    Loader l("http://h/endless.gif", "image/gif");
    l.image.m_bBackground = TRUE;  // kept raw, not decoded
    const std::string mb(1 << 20, 'x');
    for (int i = 0; i < 70 && !l.image.m_bBroken; ++i)
      l.image.ReceiveData(l.client.get(), mb.data(), int(mb.size()));
    EXPECT_TRUE(l.image.m_bBroken);
    EXPECT_TRUE(l.image.m_rawData.empty());
    l.Complete();
    EXPECT_EQ(l.host.calls, (std::vector<Call>{{"finished", 0, 0, ""}}));
  }
  {
    Loader l("http://h/junk.gif", "image/gif");
    l.Feed("GIF89a but then nonsense", 4);
    EXPECT_TRUE(l.image.m_bBroken);
    l.Complete();
    EXPECT_EQ(l.host.calls, (std::vector<Call>{{"finished", 0, 0, ""}}));
  }
  {
    // Cut short: no picture.
    const std::string gif = giftest::WriteGif(NoisyGif(20, 20, false));
    Loader l("http://h/cut.gif", "image/gif");
    l.Feed(gif.substr(0, gif.size() / 2), 50);
    l.Complete();
    EXPECT_TRUE(l.image.m_bBroken);
    EXPECT_EQ(l.host.calls.back().what, "finished");
  }
  {
    Loader l("http://h/missing.gif", "image/gif");
    l.image.LoadFailed(l.client->request, 404);
    EXPECT_TRUE(l.image.m_bLoadFailed);
    EXPECT_FALSE(l.image.m_bBroken);
    l.image.m_bBackground = TRUE;
    l.image.LoadFailed(l.client->request, 404);
    EXPECT_TRUE(l.image.m_bBroken);
    EXPECT_EQ(l.host.Only("finished").size(), 2u);
  }
}

TEST(WebImage, RedirectsAreCounted) {
  Loader l("http://h/r.gif", "image/gif");
  ParseUrl("http://h/next.gif", &l.client->request.url);
  for (int i = 0; i < kMaxRedirects; ++i) l.image.Redirect(l.client.get());
  EXPECT_FALSE(l.image.m_bBroken);
  EXPECT_EQ(l.host.Only("load").size(), size_t(kMaxRedirects));
  EXPECT_EQ(l.host.Only("load").back().url, "http://h/next.gif");
  l.image.Redirect(l.client.get());
  EXPECT_TRUE(l.image.m_bBroken);
  EXPECT_EQ(l.host.Only("load").size(), size_t(kMaxRedirects));
  EXPECT_EQ(l.host.Only("finished").size(), size_t(kMaxRedirects + 1));
}

TEST(WebImage, CredentialsOfTheSameServerAreTriedOnce) {
  Loader l("http://h/secret.gif", "image/gif");
  l.client->request.realm = "Vault";
  l.host.credentials["http://h:80 Vault"] = "dTpw";
  l.host.credentials["Vault"] = "b3RoZXI6cHc=";  // a realm alone is never enough
  l.image.Authenticate(l.client.get());
  EXPECT_EQ(l.host.keysAsked, (std::vector<std::string>{"http://h:80 Vault"}));
  EXPECT_STREQ(l.image.GetCredentials(), "dTpw");
  EXPECT_EQ(l.host.calls, (std::vector<Call>{{"finished", 0, 0, ""}, {"load", 0, 0, "http://h/secret.gif"}}));
  // Refused again with them: the image fails rather than asking for ever.
  l.image.Authenticate(l.client.get());
  EXPECT_TRUE(l.image.m_bLoadFailed);
  EXPECT_EQ(l.host.Only("load").size(), 1u);

  Loader other("http://elsewhere/secret.gif", "image/gif");
  other.client->request.realm = "Vault";
  other.host.credentials = l.host.credentials;
  other.image.Authenticate(other.client.get());
  EXPECT_TRUE(other.image.m_bLoadFailed);
  EXPECT_TRUE(other.host.Only("load").empty());
}

// Drawing over a coloured page: transparent pixels leave the page, the
// others show the image, also stretched.
TEST(WebImage, TransparentDrawingKeepsThePage) {
  giftest::GifSpec spec;
  spec.width = 4;
  spec.height = 2;
  spec.palette = {0x000000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  spec.pixels = {1, 0, 2, 0, 0, 1, 0, 2};
  spec.transparentIndex = 0;
  Loader l("http://h/t.gif", "image/gif");
  l.Feed(giftest::WriteGif(spec), 1 << 20);
  l.Complete();
  ASSERT_NE(l.image.GetMask(), nullptr);

  CDC screen;
  screen.Attach(CreateScreenIC());
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap page;
  page.CreateCompatibleBitmap(&screen, 20, 10);
  CBitmap* pOld = dc.SelectObject(&page);
  CBrush red(RGB(255, 0, 0));
  RECT all{0, 0, 20, 10};
  dc.FillRect(&all, &red);
  l.image.Draw(&dc, 1, 1, 4, 2);
  l.image.Draw(&dc, 10, 2, 8, 4);  // stretched twice
  struct Case {
    int x, y;
    COLORREF colour;
  } cases[] = {{1, 1, RGB(0, 255, 0)},  {2, 1, RGB(255, 0, 0)},  {3, 1, RGB(0, 0, 255)},
               {4, 2, RGB(0, 0, 255)},  {0, 0, RGB(255, 0, 0)},  {10, 2, RGB(0, 255, 0)},
               {11, 3, RGB(0, 255, 0)}, {12, 2, RGB(255, 0, 0)}, {13, 3, RGB(255, 0, 0)},
               {14, 2, RGB(0, 0, 255)}};
  for (const Case& c : cases) EXPECT_EQ(dc.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
  dc.SelectObject(pOld);
}

}  // namespace
