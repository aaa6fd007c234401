// Windows and OS/2 bitmap files: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, RLE4, RLE8 and bit fields, bottom-up or top-down. The file
// is taken whole once its pixel data are in; it is not shown progressively.

#include <algorithm>
#include <cstring>

#include "platform/core/DibTypes.h"
#include "platform/imaging/Decoders.h"
#include "platform/imaging/ImageDecoder.h"

namespace imaging {
namespace {

// Every Decode call parses the header again from the start of the whole input, so no parsing state
// is kept between calls.
class CBmpDecoder : public CImageDecoder {
 protected:
  Status Decode(bool final) override;

 private:
  struct Header {
    uint32_t offBits = 0;
    uint32_t infoSize = 0;
    int width = 0;
    int height = 0;  // negative: top-down
    int bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t masks[3] = {};
    // Where the colour table begins; entries are 3 bytes after the 12-byte OS/2 header and 4
    // otherwise, and colors is set only up to 8 bits per pixel.
    size_t tableOffset = 0;
    int tableEntrySize = 4;
    int colors = 0;
  };
  // 1: complete header; 0: need more bytes; -1: broken.
  int ParseHeader(const BYTE* p, size_t n, Header* h) const;
  bool DecodeUncompressed(const Header& h, const BYTE* p, size_t n);
  bool DecodeRle(const Header& h, const BYTE* p, size_t n);
  // Writes outside the image are dropped, so RLE runs and deltas that overshoot do no harm.
  void PutPixel(int x, int yTop, BYTE index) {
    if (x >= 0 && x < m_width && yTop >= 0 && yTop < m_height) RowFromTop(yTop)[x] = index;
  }
};

int CBmpDecoder::ParseHeader(const BYTE* p, size_t n, Header* h) const {
  // 18 bytes are the 14-byte file header plus the info header's size field.
  if (n < 18) return 0;
  if (p[0] != 'B' || p[1] != 'M') return -1;
  h->offBits = ReadLE32(p + 10);
  h->infoSize = ReadLE32(p + 14);
  if (h->infoSize != 12 && h->infoSize != 40 && h->infoSize != 52 && h->infoSize != 56 && h->infoSize != 64 &&
      h->infoSize != 108 && h->infoSize != 124)
    return -1;
  // The whole info header must be in before any field of it is read.
  if (n < 14 + size_t(h->infoSize)) return 0;
  const BYTE* info = p + 14;
  if (h->infoSize == 12) {
    h->width = ReadLE16(info + 4);
    h->height = ReadLE16(info + 6);
    h->bits = ReadLE16(info + 10);
    h->tableEntrySize = 3;
  } else {
    h->width = int32_t(ReadLE32(info + 4));
    h->height = int32_t(ReadLE32(info + 8));
    h->bits = ReadLE16(info + 14);
    h->compression = ReadLE32(info + 16);
    h->colorsUsed = ReadLE32(info + 32);
  }
  // INT32_MIN is refused because Decode negates a negative height.
  if (h->width <= 0 || h->height == 0 || h->height == INT32_MIN) return -1;
  switch (h->bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return -1;
  }
  size_t tableOffset = 14 + h->infoSize;
  if (h->compression == BI_BITFIELDS) {
    if (h->bits != 16 && h->bits != 32) return -1;
    // After a 40-byte header the three masks follow it; the larger headers hold them from their
    // byte 40.
    if (h->infoSize == 40) {
      if (n < tableOffset + 12) return 0;
      for (int i = 0; i < 3; ++i) h->masks[i] = ReadLE32(p + tableOffset + 4 * i);
      tableOffset += 12;
    } else {
      for (int i = 0; i < 3; ++i) h->masks[i] = ReadLE32(info + 40 + 4 * i);
    }
  } else if (h->compression == BI_RLE8) {
    // RLE images are accepted only bottom-up.
    if (h->bits != 8 || h->height < 0) return -1;
  } else if (h->compression == BI_RLE4) {
    if (h->bits != 4 || h->height < 0) return -1;
  } else if (h->compression != BI_RGB) {
    return -1;
  }
  // Uncompressed 16-bit pixels use the fixed 5-5-5 masks.
  if (h->compression == BI_RGB && h->bits == 16) {
    h->masks[0] = 0x7C00;
    h->masks[1] = 0x03E0;
    h->masks[2] = 0x001F;
  }
  if (h->bits <= 8) {
    const uint32_t maxColors = 1u << h->bits;
    // colorsUsed zero or not below 2^bits means the full table: 4 bits with colorsUsed 20 gives 16
    // entries, with colorsUsed 6 gives 6.
    h->colors = int(h->colorsUsed && h->colorsUsed < maxColors ? h->colorsUsed : maxColors);
  }
  h->tableOffset = tableOffset;
  if (n < tableOffset + size_t(h->colors) * h->tableEntrySize) return 0;
  // Some writers leave the offset zero; the bits then follow the table.
  const size_t tableEnd = tableOffset + size_t(h->colors) * h->tableEntrySize;
  // Any offset below the table's end is raised to it.
  if (h->offBits < tableEnd) h->offBits = uint32_t(tableEnd);
  return 1;
}

CImageDecoder::Status CBmpDecoder::Decode(bool final) {
  const BYTE* p = m_input.data();
  const size_t n = m_input.size();
  Header h;
  const int parsed = ParseHeader(p, n, &h);
  if (parsed < 0) return Status::Broken;
  if (parsed == 0) return Status::NeedMore;
  const int height = h.height < 0 ? -h.height : h.height;
  // A size query stops after the header, before the pixel data are checked.
  if (m_sizeOnly) {
    m_width = h.width;
    m_height = height;
    return Status::Done;
  }
  // The pixel limit is checked before anything is allocated.
  if (size_t(h.width) * size_t(height) > kMaxImagePixels) return Status::Broken;
  const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  if (!rle) {
    // Uncompressed data need every padded row, WIDTHBYTES giving a row's length. Only on the final
    // call is a short file broken.
    const size_t need = size_t(WIDTHBYTES(uint64_t(h.width) * h.bits)) * height;
    if (n < h.offBits || n - h.offBits < need) return final ? Status::Broken : Status::NeedMore;
  } else if (!final) {
    return Status::NeedMore;
  }
  // Up to 8 bits per pixel the image stays palette indices in an 8-bit DIB; deeper images become
  // 24-bit.
  if (!AllocateDib(h.width, height, h.bits <= 8 ? 8 : 24)) return Status::Broken;
  if (h.bits <= 8) {
    RGBQUAD* table = ColorTable();
    for (int i = 0; i < h.colors; ++i) {
      const BYTE* e = p + h.tableOffset + size_t(i) * h.tableEntrySize;
      // The first three bytes are blue, green and red in both entry sizes; the fourth byte is
      // replaced by zero.
      table[i] = RGBQUAD{e[0], e[1], e[2], 0};
    }
  }
  // An offset at or past the end leaves no pixel data.
  if (h.offBits >= n) return Status::Broken;
  const bool ok =
      rle ? DecodeRle(h, p + h.offBits, n - h.offBits) : DecodeUncompressed(h, p + h.offBits, n - h.offBits);
  // All rows count as decoded once the image is complete.
  m_currentRow = m_height;
  return ok ? Status::Done : Status::Broken;
}

// Scales a bit-field value to 0..255.
BYTE FieldValue(uint32_t pixel, uint32_t mask) {
  // The mask is shifted down to its lowest set bit and the value scaled to its range: mask 0x03E0
  // becomes 0x1F after a shift of 5, so field 0x1F gives 255 and 0x10 gives 16*255/31 = 131.
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  const uint32_t v = (pixel >> shift) & mask;
  return BYTE(uint64_t(v) * 255 / mask);
}

bool CBmpDecoder::DecodeUncompressed(const Header& h, const BYTE* p, size_t) {
  const size_t srcRow = WIDTHBYTES(size_t(h.width) * h.bits);
  for (int row = 0; row < m_height; ++row) {
    // Stored rows run bottom-up unless the height is negative.
    const int yTop = h.height < 0 ? row : m_height - 1 - row;
    const BYTE* s = p + srcRow * row;
    BYTE* d = RowFromTop(yTop);
    for (int x = 0; x < m_width; ++x) {
      switch (h.bits) {
        case 1:
          // 1-bit rows put the leftmost pixel in the high bit; 4-bit rows put it in the high
          // nibble.
          d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
          break;
        case 4:
          d[x] = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
          break;
        case 8:
          d[x] = s[x];
          break;
        case 24:
          std::memcpy(d + 3 * x, s + 3 * x, 3);
          break;
        case 16:
        case 32: {
          const uint32_t v = h.bits == 16 ? uint32_t(ReadLE16(s + 2 * x)) : ReadLE32(s + 4 * x);
          // 32-bit BI_RGB pixels keep their first three bytes, blue, green and red, and drop the
          // fourth; bit-field pixels are written blue, green, red as the 24-bit rows expect.
          if (h.compression == BI_RGB && h.bits == 32) {
            std::memcpy(d + 3 * x, s + 4 * x, 3);
          } else {
            d[3 * x] = FieldValue(v, h.masks[2]);
            d[3 * x + 1] = FieldValue(v, h.masks[1]);
            d[3 * x + 2] = FieldValue(v, h.masks[0]);
          }
          break;
        }
      }
    }
  }
  return true;
}

bool CBmpDecoder::DecodeRle(const Header& h, const BYTE* p, size_t n) {
  const bool four = h.compression == BI_RLE4;
  int x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  // Each pixel goes on the current row counted from the bottom and moves one to the right.
  auto put = [&](BYTE v) {
    PutPixel(x, m_height - 1 - y, v);
    ++x;
  };
  while (i + 1 < n) {
    const BYTE count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      // A run repeats value count times; in RLE4 it alternates the byte's nibbles, high first, so
      // count 5 with 0xAB gives A, B, A, B, A.
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 1 >= n) return false;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // a literal run of value pixels, padded to 16 bits
      const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
      if (i + bytes > n) return false;
      for (int k = 0; k < value; ++k)
        put(four ? ((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)) : p[i + k]);
      // A literal run occupies an even number of bytes: 3 data bytes skip 4.
      i += (bytes + 1) & ~size_t(1);
    }
    // Once the rows pass the top of the image, decoding ends successfully.
    if (y >= m_height) return true;
  }
  // Data that run out before an end-of-bitmap code make the image broken.
  return false;
}

}  // namespace

std::unique_ptr<CImageDecoder> MakeBmpDecoder() { return std::make_unique<CBmpDecoder>(); }

}  // namespace imaging
