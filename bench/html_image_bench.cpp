// Inline images on the 8-bit test screen: a 2 MB progressive JPEG and a
// 4000 x 3000 GIF fed to CWebImage in 1 KB chunks (decoding, dithering to
// the colour cube, the device bitmap's rows) and fed whole.
//
// The JPEG's peer is libjpeg-turbo's own quantising decode of the same bytes
// (its two-pass quantiser given the cube as an external colour map, whole
// input): the very library our decoder calls, with the same settings. The
// ratio therefore measures only our wrapper around it (the suspending
// source, the rows into the device bitmap, the repaints), not a decoder of
// our own. The GIF has no peer: our own LZW decoder, chunked beside whole.
// Who goes first alternates round by round; for each order the first, best
// and median round are printed.
//
//   html_image_bench [rounds] [chunked]

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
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

#include "bench/Rounds.h"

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
  void StoreCacheEntry(const char*, const void*, long, const char*, const char*, DWORD) override {}
  void MarkCacheEntryChecked(const char*) override {}
  void RenewCacheEntry(const char*) override {}
  BOOL LookupCredentials(const char*, CString&) override { return FALSE; }

  CDitherer tables;
  long repaints = 0;
};

double Now() { return bench::Now(); }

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

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int s_argc = argc;
  AfxInitGuiApp(s_argc, argv);
  GdiSetScreenBitsPixel(8);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
  // A second argument "chunked" runs only the chunked loads (for profiling).
  const bool onlyChunked = argc > 2 && std::string(argv[2]) == "chunked";

  std::printf("making the pictures...\n");
  const std::string jpeg = MakeJpeg();
  const std::string gif = MakeGif();
  std::printf("progressive JPEG 2600 x 1950: %.2f MB; GIF 4000 x 3000: %.2f MB; %d rounds\n",
              jpeg.size() / 1048576.0, gif.size() / 1048576.0, rounds);

  CBenchHost host;
  BYTE** cube = CreateCubeColormap();
  const char* kPeer = "libjpeg-turbo's quantising decode (the library ours calls): our wrapper only";
  bench::Table table("html_image_bench");
  table.AddRow("JPEG whole", kPeer, "ms", bench::Better::Lower);
  table.AddRow("JPEG 1 KB chunks", kPeer, "ms", bench::Better::Lower);
  std::printf("%s\n", bench::ClockName());
  bool ok = true, each = true;
  for (int r = 0; r < rounds; ++r) {
    double anchor = 0, whole = 0, chunked = 0;
    bench::InOrder(
        r,
        [&] {
          chunked = LoadImage(host, jpeg, "image/jpeg", 1024, &each) * 1e3;
          ok &= each;
          if (!onlyChunked) whole = LoadImage(host, jpeg, "image/jpeg", jpeg.size(), &each) * 1e3;
          ok &= each;
        },
        [&] {
          if (!onlyChunked) anchor = LibjpegQuantised(jpeg, cube) * 1e3;
        });
    const double gifChunked = LoadImage(host, gif, "image/gif", 1024, &each) * 1e3;
    ok &= each;
    double gifWhole = 0;
    if (!onlyChunked) gifWhole = LoadImage(host, gif, "image/gif", gif.size(), &each) * 1e3;
    ok &= each;
    std::printf(
        "round %d (%s first): JPEG whole %.1f ms, 1 KB chunks %.1f ms, libjpeg-turbo %.1f ms; GIF whole %.1f "
        "ms, 1 KB chunks %.1f ms\n",
        r + 1, bench::OursFirst(r) ? "ours" : "libjpeg-turbo", whole, chunked, anchor, gifWhole, gifChunked);
    if (!onlyChunked) {
      table.Add("JPEG whole", r, whole, anchor);
      table.Add("JPEG 1 KB chunks", r, chunked, anchor);
    }
  }
  FreeCubeColormap(cube);
  std::printf("\nThe JPEG's peer is the library our decoder calls: the ratio is our wrapper's cost.\n");
  table.Print();
  std::printf("repaints asked for: %ld\n", host.repaints);
  if (!ok) std::printf("AN IMAGE DID NOT DECODE\n");
  return ok ? 0 : 1;
}
