// Inline images on the 8-bit test screen: a 2 MB progressive JPEG and a
// 4000 x 3000 GIF fed to CWebImage in 1 KB chunks (decoding, dithering to
// the colour cube, the device bitmap's rows), beside libjpeg-turbo's own
// quantising decode of the same JPEG (its two-pass quantiser given the cube
// as an external colour map, whole input) and beside the same images fed
// whole. Rounds are interleaved; the first round and the best are printed.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/Ditherer.h"
#include "html/ImageHost.h"
#include "html/WebImage.h"
#include "net/HttpClient.h"
#include "net/WebRequest.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/WinApp.h"
#include "tests/html/ImageSamples.h"

namespace {

class CBenchHost : public CImageHost {
 public:
  void RepaintImageRows(CImgElement*, CWebImage*, int, int, BOOL) override { ++repaints; }
  void RepaintElement(CImgElement*) override { ++repaints; }
  void RepaintView() override {}
  void ImageLoadFinished(const CWebRequest&) override {}
  BOOL LoadInlineImage(CWebImage*, const char*, BOOL) override { return FALSE; }
  BOOL CompleteUrl(const char* pszUrl, CString& out) override {
    out = pszUrl;
    return TRUE;
  }
  CDitherer* GetDitherer() override { return &tables; }
  CPalette* GetPalette() override { return nullptr; }
  BOOL LookupCacheEntry(const char*, CImageCacheEntry&) override { return FALSE; }
  void RemoveCacheEntry(const char*) override {}
  void StoreCacheEntry(const char*, const void*, long, const char*, const char*) override {}
  void MarkCacheEntryChecked(const char*) override {}
  void RenewCacheEntry(const char*) override {}
  BOOL LookupCredentials(const char*, CString&) override { return FALSE; }

  CDitherer tables;
  long repaints = 0;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds to load the bytes into a new image in chunks of the size given.
double LoadImage(CBenchHost& host, const std::string& bytes, const char* type, size_t chunk, bool* ok) {
  CHttpClient client(nullptr, nullptr);
  client.contentType = type;
  const double t0 = Now();
  {
    CWebImage image(&host);
    image.m_strUrl = "http://bench/image";
    for (size_t i = 0; i < bytes.size(); i += chunk)
      image.ReceiveData(&client, bytes.data() + i, int(std::min(chunk, bytes.size() - i)));
    image.Complete(client.request, FALSE);
    *ok = !image.m_bBroken && image.GetDib() && image.GetDib()->biBitCount == 8;
  }
  return Now() - t0;
}

double LibjpegQuantised(const std::string& jpeg, BYTE** cube) {
  const double t0 = Now();
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  d.quantize_colors = TRUE;
  d.two_pass_quantize = TRUE;
  d.dither_mode = JDITHER_FS;
  d.colormap = cube;
  d.actual_number_of_colors = kCubeColors;
  jpeg_start_decompress(&d);
  std::vector<BYTE> out(size_t((d.output_width + 3) & ~3u) * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + size_t(d.output_scanline) * ((d.output_width + 3) & ~3u);
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return Now() - t0;
}

// A picture whose progressive JPEG runs to about 2 MB.
std::string MakeJpeg() {
  const int w = 2600, h = 1950;
  return imagetest::WriteJpeg(w, h, imagetest::TestRgb(w, h, 5), true, 92);
}

std::string MakeGif() {
  giftest::GifSpec s;
  s.width = 4000;
  s.height = 3000;
  for (int i = 0; i < 256; ++i)
    s.palette.push_back(uint32_t((i * 37) << 16 | (i * 11) << 8 | (255 - i)) & 0xFFFFFF);
  s.pixels.resize(size_t(s.width) * s.height);
  uint32_t seed = 11;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      seed = seed * 1103515245u + 12345u;
      s.pixels[size_t(y) * s.width + x] = uint8_t(((x / 16) ^ (y / 16)) * 7 + ((seed >> 28) & 3));
    }
  return giftest::WriteGif(s);
}

struct Figure {
  double first = 0, best = 1e30;
  void Add(double t, bool firstRound) {
    if (firstRound) first = t;
    best = std::min(best, t);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int s_argc = argc;
  AfxInitGuiApp(s_argc, argv);
  GdiSetScreenBitsPixel(8);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // A second argument "chunked" runs only the chunked loads (for profiling).
  const bool onlyChunked = argc > 2 && std::string(argv[2]) == "chunked";

  std::printf("making the pictures...\n");
  const std::string jpeg = MakeJpeg();
  const std::string gif = MakeGif();
  std::printf("progressive JPEG 2600 x 1950: %.2f MB; GIF 4000 x 3000: %.2f MB; %d rounds\n",
              jpeg.size() / 1048576.0, gif.size() / 1048576.0, rounds);

  CBenchHost host;
  BYTE** cube = CreateCubeColormap();
  Figure jpegChunked, jpegWhole, jpegAnchor, gifChunked, gifWhole;
  bool ok = true, each = true;
  for (int r = 0; r < rounds; ++r) {
    const bool firstRound = r == 0;
    if (!onlyChunked) jpegAnchor.Add(LibjpegQuantised(jpeg, cube), firstRound);
    jpegChunked.Add(LoadImage(host, jpeg, "image/jpeg", 1024, &each), firstRound);
    ok &= each;
    if (!onlyChunked) jpegWhole.Add(LoadImage(host, jpeg, "image/jpeg", jpeg.size(), &each), firstRound);
    ok &= each;
    gifChunked.Add(LoadImage(host, gif, "image/gif", 1024, &each), firstRound);
    ok &= each;
    if (!onlyChunked) gifWhole.Add(LoadImage(host, gif, "image/gif", gif.size(), &each), firstRound);
    ok &= each;
  }
  FreeCubeColormap(cube);

  auto line = [](const char* name, const Figure& f) {
    std::printf("  %-44s first %8.1f ms   best %8.1f ms\n", name, f.first * 1e3, f.best * 1e3);
  };
  std::printf("JPEG, decode and dither to the cube:\n");
  line("libjpeg-turbo quantising decode, whole", jpegAnchor);
  line("CWebImage, whole", jpegWhole);
  line("CWebImage, 1 KB chunks", jpegChunked);
  std::printf("  ratio libjpeg-turbo / ours (whole): %.2f   (1 KB chunks): %.2f\n",
              jpegAnchor.best / jpegWhole.best, jpegAnchor.best / jpegChunked.best);
  std::printf("  chunked / whole: %.2f\n", jpegChunked.best / jpegWhole.best);
  std::printf("GIF, decode and dither to the cube:\n");
  line("CWebImage, whole", gifWhole);
  line("CWebImage, 1 KB chunks", gifChunked);
  std::printf("  chunked / whole: %.2f\n", gifChunked.best / gifWhole.best);
  std::printf("repaints asked for: %ld\n", host.repaints);
  if (!ok) std::printf("AN IMAGE DID NOT DECODE\n");
  return ok ? 0 : 1;
}
