#pragma once
// Writes .BMP files for the picture tests: every header version, bit count
// and row order, with fields that can be set to lie afterwards
// (PutLe32 at the offsets below).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bmptest {

// Offsets in the file of the fields that the lying cases change.
constexpr size_t kOffBits = 10;
constexpr size_t kInfoSize = 14;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kBitCount = 28;  // 16 bits
constexpr size_t kCompression = 30;
constexpr size_t kClrUsed = 46;

struct BmpSpec {
  int headerSize = 40;  // 12, 40, 52, 56, 64, 108 or 124
  int width = 0;
  int height = 0;  // negative: rows written top-down
  int bits = 24;
  uint32_t compression = 0;  // BI_RGB; 1 RLE8 (8 bits); 3 bit fields
  uint32_t clrUsed = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB; written whole
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  int gap = 0;              // bytes between the table and the rows
  bool zeroOffset = false;  // write a bits offset of 0
  // Colour-table index (up to 8 bits) or 0xRRGGBB, for x, y from the top.
  std::function<uint32_t(int, int)> pixel;
};

inline void PutLe16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}

inline void PutLe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  PutLe32(s, 0, v);
  return s;
}

inline std::string Le16(uint32_t v) {
  std::string s(2, '\0');
  PutLe16(s, 0, v);
  return s;
}

inline std::string Row(const BmpSpec& s, int y) {
  std::string row;
  const int w = s.width;
  if (s.bits <= 8) {
    uint32_t acc = 0;
    int used = 0;
    for (int x = 0; x < w; ++x) {
      acc = (acc << s.bits) | (s.pixel(x, y) & ((1u << s.bits) - 1));
      used += s.bits;
      if (used == 8) {
        row += char(acc);
        acc = 0;
        used = 0;
      }
    }
    if (used) row += char(acc << (8 - used));
  } else {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = s.pixel(x, y);
      const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (s.bits == 24) {
        row += char(b);
        row += char(g);
        row += char(r);
      } else if (s.bits == 32) {
        row += Le32(c);  // masks 0xFF0000, 0xFF00, 0xFF
      } else {
        row += Le16(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      }
    }
  }
  while (row.size() % 4) row += '\0';
  return row;
}

// RLE8 rows: each pixel as a run of one, an end of line after each row and
// the end of the bitmap after the last.
inline std::string Rle8(const BmpSpec& s) {
  std::string out;
  for (int y = s.height - 1; y >= 0; --y) {
    for (int x = 0; x < s.width; ++x) {
      out += char(1);
      out += char(s.pixel(x, y));
    }
    out += std::string("\0\0", 2);
  }
  out += std::string("\0\1", 2);
  return out;
}

inline std::string BuildBmp(const BmpSpec& s) {
  const bool topDown = s.height < 0;
  const int rows = topDown ? -s.height : s.height;
  std::string info;
  if (s.headerSize == 12) {
    info = Le32(12) + Le16(s.width) + Le16(rows) + Le16(1) + Le16(s.bits);
  } else {
    info = Le32(s.headerSize) + Le32(uint32_t(s.width)) + Le32(uint32_t(s.height)) + Le16(1) + Le16(s.bits) +
           Le32(s.compression) + Le32(0) + Le32(2835) + Le32(2835) + Le32(s.clrUsed) + Le32(0);
    if (s.headerSize >= 52) info += Le32(s.masks[0]) + Le32(s.masks[1]) + Le32(s.masks[2]);
    info.resize(size_t(s.headerSize), '\0');
  }
  std::string table;
  if (s.headerSize == 40 && s.compression == 3)
    table = Le32(s.masks[0]) + Le32(s.masks[1]) + Le32(s.masks[2]);
  for (uint32_t c : s.palette) {
    table += char(c & 0xFF);
    table += char((c >> 8) & 0xFF);
    table += char((c >> 16) & 0xFF);
    if (s.headerSize != 12) table += '\0';
  }
  std::string bits;
  if (s.compression == 1) {
    bits = Rle8(s);
  } else {
    for (int i = 0; i < rows; ++i) bits += Row(s, topDown ? i : rows - 1 - i);
  }
  const uint32_t offset = uint32_t(14 + info.size() + table.size() + s.gap);
  std::string file = "BM" + Le32(uint32_t(offset + bits.size())) + Le32(0) + Le32(s.zeroOffset ? 0 : offset);
  return file + info + table + std::string(size_t(s.gap), '\x55') + bits;
}

// A palette of n distinct colours.
inline std::vector<uint32_t> TestPalette(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i)
    p.push_back(uint32_t(((i * 37 + 11) & 0xFF) << 16 | ((i * 91 + 7) & 0xFF) << 8 | ((i * 53) & 0xFF)));
  return p;
}

}  // namespace bmptest
