/*
 * Encodes a GifSpec into a complete single-frame GIF89a byte string for the decoder tests.
 * WriteGif writes the screen descriptor, either a global or a local colour table, an optional
 * transparency extension and one image descriptor. When asked, it reorders the rows into the four
 * interlace passes. It then LZW-compresses the indices with variable-width codes, packed least
 * significant bit first into length-prefixed sub-blocks. The palette size sets the bits per index
 * and so the minimum code size, and once 4096 codes exist the encoder either clears and restarts
 * or keeps coding with the full table.
 */
#pragma once
// A small GIF writer for the decoder tests: real LZW with growing code sizes
// and a full table, optional interlacing and transparency.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace giftest {

struct GifSpec {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB; its size must be a power of two (2..256)
  std::vector<uint8_t> pixels;    // width * height indices, rows from the top
  bool interlaced = false;
  int transparentIndex = -1;
  bool clearWhenFull = true;  // else keep the full table (a "deferred clear")
  bool localTable = false;
};

inline std::string WriteGif(const GifSpec& s) {
  std::string out = "GIF89a";
  auto le16 = [&](int v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  };
  // Smallest bit count whose power of two covers the palette: 16 colours give 4 and 2 colours give
  // 1.
  int bits = 1;
  while ((1 << bits) < int(s.palette.size())) ++bits;
  auto table = [&] {
    for (uint32_t c : s.palette) {
      out += char((c >> 16) & 0xFF);
      out += char((c >> 8) & 0xFF);
      out += char(c & 0xFF);
    }
  };
  le16(s.width);
  le16(s.height);
  // With a global table the low three bits hold bits - 1, so a reader sizes the table from them;
  // with a local table the global-table bit stays off and that size goes into the image
  // descriptor's flags instead.
  out += char(s.localTable ? 0x70 : (0xF0 | (bits - 1)));
  out += char(0);
  out += char(0);
  if (!s.localTable) table();
  if (s.transparentIndex >= 0) {
    out += "\x21\xF9\x04\x01";
    le16(0);
    out += char(s.transparentIndex);
    out += char(0);
  }
  out += char(0x2C);
  le16(0);
  le16(0);
  le16(s.width);
  le16(s.height);
  out += char((s.localTable ? (0x80 | (bits - 1)) : 0) | (s.interlaced ? 0x40 : 0));
  if (s.localTable) table();

  // Pixels in the order they are stored.
  std::vector<uint8_t> order;
  auto addRow = [&](int y) {
    order.insert(order.end(), s.pixels.begin() + y * s.width, s.pixels.begin() + (y + 1) * s.width);
  };
  if (s.interlaced) {
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (int y = start[p]; y < s.height; y += step[p]) addRow(y);
  } else {
    for (int y = 0; y < s.height; ++y) addRow(y);
  }

  // The LZW minimum code size is at least 2, so a 2-colour image still uses clear code 4 and end
  // code 5 and starts with 3-bit codes.
  const int minCode = bits < 2 ? 2 : bits;
  const int clear = 1 << minCode;
  int codeSize = minCode + 1, nextCode = clear + 2;
  std::string data;
  uint32_t acc = 0;
  int nacc = 0;
  // Each code is ORed in above the bits still pending, and whole bytes are flushed from the
  // bottom, giving least-significant-bit-first packing.
  auto putCode = [&](int code) {
    acc |= uint32_t(code) << nacc;
    nacc += codeSize;
    while (nacc >= 8) {
      data += char(acc & 0xFF);
      acc >>= 8;
      nacc -= 8;
    }
  };
  std::map<std::pair<int, int>, int> dict;
  putCode(clear);
  int w = order.empty() ? 0 : order[0];
  // w is the code for the longest string matched so far. When w followed by c is unknown, w is
  // emitted, w+c gets the next free code, and matching restarts at c.
  for (size_t i = 1; i < order.size(); ++i) {
    const int c = order[i];
    auto it = dict.find({w, c});
    if (it != dict.end()) {
      w = it->second;
      continue;
    }
    putCode(w);
    if (nextCode < 4096) {
      dict[{w, c}] = nextCode++;
      // The width grows once nextCode passes the current range: with minCode 2, codes become 4
      // bits wide as soon as code 8 has been assigned. The width stops growing at 12 bits.
      if (nextCode > (1 << codeSize) && codeSize < 12) ++codeSize;
    } else if (s.clearWhenFull) {
      putCode(clear);
      dict.clear();
      nextCode = clear + 2;
      codeSize = minCode + 1;
    }
    w = c;
  }
  putCode(w);
  putCode(clear + 1);
  if (nacc > 0) data += char(acc & 0xFF);

  out += char(minCode);
  // Sub-blocks hold at most 255 bytes, each led by its length; a zero-length block and the trailer
  // follow.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out += char(n);
    out += data.substr(i, n);
  }
  out += char(0);
  out += char(0x3B);
  return out;
}

}  // namespace giftest
