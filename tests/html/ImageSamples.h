#pragma once
// Pictures for the image tests: a JPEG writer over libjpeg-turbo, a packed
// 8-bit DIB builder and a picture with colours that dither visibly.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "html/Ditherer.h"
#include "platform/core/DibTypes.h"
#include "tests/platform/imaging/GifWriter.h"

namespace imagetest {

// RGB pixels, rows from the top, as a JPEG of the given quality.
inline std::string WriteJpeg(int width, int height, const std::vector<uint8_t>& rgb, bool progressive,
                             int quality = 85) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(c.next_scanline) * width * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

// Smooth gradients with a little deterministic noise: every cube box and
// plenty of error to carry.
inline std::vector<uint8_t> TestRgb(int width, int height, uint32_t seed = 1) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) % 23) - 11;
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
      p[0] = clamp(x * 255 / (width - 1) + noise);
      p[1] = clamp(y * 255 / (height - 1) - noise);
      p[2] = clamp(((x + y) * 97) % 256);
    }
  return rgb;
}

// A packed 8-bit DIB (40-byte header, 256 entries, rows bottom-up) of the
// indices (rows from the top) and palette (0xRRGGBB).
inline std::vector<uint8_t> MakeDib8(int width, int height, const std::vector<uint8_t>& indices,
                                     const std::vector<uint32_t>& palette) {
  const int stride = (width + 3) & ~3;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 256 * 4 + size_t(stride) * height);
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = width;
  bih.biHeight = height;
  bih.biPlanes = 1;
  bih.biBitCount = 8;
  bih.biClrUsed = 256;
  std::memcpy(dib.data(), &bih, sizeof bih);
  auto* table = reinterpret_cast<RGBQUAD*>(dib.data() + sizeof bih);
  for (size_t i = 0; i < palette.size() && i < 256; ++i)
    table[i] = RGBQUAD{uint8_t(palette[i]), uint8_t(palette[i] >> 8), uint8_t(palette[i] >> 16), 0};
  uint8_t* rows = dib.data() + sizeof bih + 256 * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(rows + size_t(height - 1 - y) * stride, indices.data() + size_t(y) * width, size_t(width));
  return dib;
}

inline uint8_t DibPixel(const std::vector<uint8_t>& dib, int x, int y) {
  const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  const int stride = (int(bih->biWidth) + 3) & ~3;
  return dib[sizeof(BITMAPINFOHEADER) + 256 * 4 + size_t(bih->biHeight - 1 - y) * stride + x];
}

// libjpeg-turbo's own decode with its two-pass quantiser given the cube as
// an external colour map (Floyd-Steinberg): indices, rows from the top.
inline std::vector<uint8_t> LibjpegQuantised(const std::string& jpeg, int* pWidth, int* pHeight) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&d, TRUE);
  BYTE** cube = CreateCubeColormap();
  d.out_color_space = JCS_RGB;
  d.quantize_colors = TRUE;
  d.two_pass_quantize = TRUE;
  d.dither_mode = JDITHER_FS;
  d.colormap = cube;
  d.actual_number_of_colors = kCubeColors;
  jpeg_start_decompress(&d);
  *pWidth = int(d.output_width);
  *pHeight = int(d.output_height);
  std::vector<uint8_t> out(size_t(*pWidth) * *pHeight);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + size_t(d.output_scanline) * *pWidth;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  FreeCubeColormap(cube);
  return out;
}

}  // namespace imagetest
