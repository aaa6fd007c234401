// Bitmaps, DIBs and block transfers.

#include <QFile>
#include <QHash>

#include <algorithm>
#include <climits>

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Raster.h"
#include "platform/ui/ResourceText.h"

namespace gdi {

namespace {

// Upper bound on pixel count, 64 × 2^20 = 67,108,864. DibToImage and NewBitmap refuse anything
// larger, and both multiply in size_t so a large width times height cannot wrap an int first.
constexpr size_t kMaxPixels = size_t(64) << 20;

// Tells whether a ternary raster operation depends on an operand. The code byte is bits 16–23 of
// rop. Its truth-table index carries the pattern in bit 2, the source in bit 1 and the destination
// in bit 0, as Rop3 reads it. An operand matters when flipping its index bit changes some output
// bit. For 0xCC the source halves differ (0x33 vs 0x00) but the destination halves match (0x44 vs
// 0x44), so only the source is used.
bool Uses(DWORD rop, int which) {
  const int code = int((rop >> 16) & 0xFF);
  switch (which) {
    case 0:
      return ((code >> 4) & 0x0F) != (code & 0x0F);  // pattern
    case 1:
      return ((code >> 2) & 0x33) != (code & 0x33);  // source
    default:
      return ((code >> 1) & 0x55) != (code & 0x55);  // destination
  }
}

// Evaluates the operation's truth table bit by bit over 32-bit words.
inline uint32_t Rop3(int code, uint32_t p, uint32_t s, uint32_t d) {
  // Each set bit i of code adds one minterm, built from p or ~p, s or ~s, d or ~d as bits 2, 1 and
  // 0 of i select, to all 32 bit positions at once. For example, 0xF0 sets i = 4..7, whose
  // minterms sum to p.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

}  // namespace

// Answers false only when the operation needs a source and none was given. A missing or null brush
// with a pattern-using operation draws nothing but still counts as success.
bool RasterOp(DcImpl* dc, const QRect& rect, const QImage* src, QPoint srcOffset, DWORD rop) {
  const int code = int((rop >> 16) & 0xFF);
  const bool useP = Uses(rop, 0), useS = Uses(rop, 1), useD = Uses(rop, 2);
  if (useS && !src) return false;
  const BrushObj* brush = dc->st.brush;
  if (useP && (!brush || brush->lb.lbStyle == BS_NULL)) return true;
  QRgb solid = 0;
  QImage pattern;
  if (useP) {
    if (brush->lb.lbStyle == BS_SOLID)
      solid = ResolveColor(dc, brush->lb.lbColor);
    else
      pattern = PatternImage(dc, brush).convertToFormat(QImage::Format_RGB32);
  }
  auto patternAt = [&](int x, int y) -> uint32_t {
    if (pattern.isNull()) return solid;
    const int pw = pattern.width(), ph = pattern.height();
    // Brush origin offset, wrapped so negative values land inside the tile. With x − org = −1 and
    // pw = 8, (−1 % 8 + 8) % 8 = 7.
    const int px = ((x - dc->st.brushOrg.x) % pw + pw) % pw, py = ((y - dc->st.brushOrg.y) % ph + ph) % ph;
    return pattern.pixel(px, py);
  };
  auto sourceAt = [&](int x, int y) -> uint32_t {
    // The source image is addressed relative to rect's corner plus srcOffset, so rect.topLeft()
    // reads src at srcOffset.
    return src->pixel(x - rect.x() + srcOffset.x(), y - rect.y() + srcOffset.y());
  };

  // Neither source, destination nor a patterned brush: every pixel gets the
  // same colour (a window's background erased, a rectangle filled).
  const bool uniform = !useS && !useD && pattern.isNull();
  // Source and destination are zero here because the uniform case uses neither. For example, 0x00
  // gives black, while 0xFF gives white through the ~p&~s&~d minterm. Alpha is forced opaque, as
  // for every pixel this function writes.
  const uint32_t uniformColor = Rop3(code, useP ? solid : 0, 0, 0) | 0xFF000000;

  // A context backed by an image is written pixel by pixel. Only the part of rect that is inside
  // both the clip region and the image is touched.
  if (QImage* img = dc->Image()) {
    const QRegion area = dc->ClipRegion() & QRegion(rect & img->rect());
    for (const QRect& r : area) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img->scanLine(y));
        if (uniform) {
          std::fill(row + r.left(), row + r.right() + 1, uniformColor);
          continue;
        }
        for (int x = r.left(); x <= r.right(); ++x) {
          const uint32_t p = useP ? patternAt(x, y) : 0, s = useS ? sourceAt(x, y) : 0, d = row[x];
          // 0xCC is a plain source copy, so the truth-table loop is skipped for it.
          row[x] = (code == 0xCC ? s : Rop3(code, p, s, d)) | 0xFF000000;
        }
      }
    }
    // Drawing happens in full colour first, then the touched area is reduced to the surface's
    // depth. A monochrome context thresholds grey at 128 to white or black. An 8-bit bitmap takes
    // the current palette and has each pixel mapped onto it.
    if (dc->IsMono()) {
      for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(img->scanLine(y));
          for (int x = r.left(); x <= r.right(); ++x) row[x] = qGray(row[x]) >= 128 ? 0xFFFFFFFF : 0xFF000000;
        }
    } else if (dc->st.bitmap->bitsPixel == 8) {
      dc->st.bitmap->palette = CurrentPaletteColors(dc);
      for (const QRect& r : area) MapToPalette(dc->st.bitmap->palette, *img, r);
    }
    return true;
  }

  // Other surfaces: the operations that ignore the destination are drawn as
  // an image; those that use it map to the painter's raster operations.
  PaintScope scope(dc, rect);
  // A scope that cannot paint draws nothing and is not reported as a failure.
  if (!scope.Active()) return true;
  // Only the part that can show: a table cell's background may be far
  // taller than the window.
  const QRect drawn = rect & dc->ClipRegion().boundingRect();
  if (drawn.isEmpty()) return true;
  QPainter& p = scope.P();
  if (uniform) {
    // Source composition replaces the destination rather than blending with it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(drawn, QColor::fromRgba(uniformColor));
    return true;
  }
  // Holds the pixels to composite: the operand a mapped operation combines with the destination,
  // or the finished result when the destination is unused.
  QImage out(drawn.size(), QImage::Format_RGB32);
  QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
  int effective = code;
  // Destination-using codes listed in kMap become the painter's raster mode, with out holding the
  // named operand. For example, 0x5A fills out with the pattern and XORs it onto the destination.
  // 0x55 leaves out black, since Rop3 of code 0 is 0, and the mode ignores it.
  if (useD) {
    struct Mapping {
      int code;
      QPainter::CompositionMode mode;
      int operand;  // 0xF0 the pattern, 0xCC the source, 0 none
    };
    static const Mapping kMap[] = {
        {0x66, QPainter::RasterOp_SourceXorDestination, 0xCC},
        {0x88, QPainter::RasterOp_SourceAndDestination, 0xCC},
        {0xEE, QPainter::RasterOp_SourceOrDestination, 0xCC},
        {0x44, QPainter::RasterOp_SourceAndNotDestination, 0xCC},
        {0x11, QPainter::RasterOp_NotSourceAndNotDestination, 0xCC},
        {0xBB, QPainter::RasterOp_NotSourceOrDestination, 0xCC},
        {0x5A, QPainter::RasterOp_SourceXorDestination, 0xF0},
        {0x55, QPainter::RasterOp_NotDestination, 0},
    };
    effective = 0xCC;
    for (const Mapping& m : kMap)
      if (m.code == code) {
        mode = m.mode;
        effective = m.operand;
      }
  }
  for (int y = 0; y < drawn.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < drawn.width(); ++x) {
      const int dx = drawn.x() + x, dy = drawn.y() + y;
      const uint32_t pv = useP ? patternAt(dx, dy) : 0, sv = useS ? sourceAt(dx, dy) : 0;
      // A pattern operand or a source copy is taken directly. Anything else goes through Rop3 with
      // the destination taken as zero.
      row[x] = (effective == 0xF0           ? pv
                : effective == 0xCC && useS ? sv
                                            : Rop3(effective, pv, sv, 0)) |
               0xFF000000;
    }
  }
  p.setCompositionMode(mode);
  p.drawImage(drawn.topLeft(), out);
  return true;
}

// Converts a DIB with a core header or an info header, at depth 1, 4, 8, 16, 24 or 32 and
// uncompressed or bit-field, into an RGB32 image of its full size. Lines not supplied stay black.
// Bad sizes, depths or compression give a null image.
QImage DibToImage(const BITMAPINFO* bmi, const void* bits, UINT usage, const DcImpl* dc, UINT startScan,
                  UINT scanLines) {
  if (!bmi || !bits) return QImage();
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int width, height, bitCount;
  DWORD compression = BI_RGB, clrUsed = 0;
  // The colour table, or the bit-field masks, starts right after the header's biSize bytes.
  const BYTE* table = reinterpret_cast<const BYTE*>(bmi) + h.biSize;
  int entrySize = 4;
  // A 12-byte core header has RGB triples of 3 bytes and no compression or colour-count fields.
  if (h.biSize == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(bmi);
    width = core->bcWidth;
    height = core->bcHeight;
    bitCount = core->bcBitCount;
    entrySize = 3;
  } else if (h.biSize >= sizeof(BITMAPINFOHEADER)) {
    width = h.biWidth;
    height = h.biHeight;
    bitCount = h.biBitCount;
    compression = h.biCompression;
    clrUsed = h.biClrUsed;
  } else {
    return QImage();
  }
  const bool topDown = height < 0;
  // INT32_MIN is refused because negating it for a top-down DIB would overflow.
  if (height == INT32_MIN || width <= 0 || height == 0) return QImage();
  if (topDown) height = -height;
  if (size_t(width) * size_t(height) > kMaxPixels) return QImage();
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return QImage();
  // Default masks without bit fields: 5-5-5 for 16 bits, 8-8-8 for 32 bits.
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bitCount == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  if (compression == BI_BITFIELDS) {
    if (bitCount != 16 && bitCount != 32) return QImage();
    std::memcpy(masks, table, sizeof masks);
    // With a 40-byte header the three masks sit before the colour table, so the table starts 12
    // bytes later.
    if (h.biSize == sizeof(BITMAPINFOHEADER)) table += sizeof masks;
  } else if (compression != BI_RGB) {
    return QImage();
  }
  std::vector<QRgb> colors;
  if (bitCount <= 8) {
    // Reads biClrUsed entries when that is nonzero and below 2^bits, otherwise the full table.
    // colors always has 2^bits slots, so an index past the stored entries reads black. An 8-bit
    // DIB with biClrUsed 16 fills 16 entries and leaves 240 black.
    const size_t n = clrUsed && clrUsed < (1u << bitCount) ? clrUsed : (1u << bitCount);
    colors.assign(size_t(1) << bitCount, qRgb(0, 0, 0));
    for (size_t i = 0; i < n; ++i) {
      // With palette colours the table holds 16-bit indices into the context's selected palette.
      // An index past its entries gives black.
      if (usage == DIB_PAL_COLORS && dc) {
        const WORD index = reinterpret_cast<const WORD*>(table)[i];
        const auto& pe = dc->st.palette->entries;
        colors[i] =
            index < pe.size() ? qRgb(pe[index].peRed, pe[index].peGreen, pe[index].peBlue) : qRgb(0, 0, 0);
      } else {
        const BYTE* e = table + i * entrySize;
        colors[i] = qRgb(e[2], e[1], e[0]);
      }
    }
  }
  // Shifts the mask down to its lowest set bit and scales the field to 0–255. With a 5-bit mask
  // 0x1F, a field of 31 gives 255 and 16 gives 16 × 255 / 31 = 131.
  auto fieldValue = [](uint32_t v, uint32_t mask) -> int {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return int(uint64_t((v >> shift) & mask) * 255 / mask);
  };
  // Bytes per stored row, computed in size_t so width × bitCount cannot wrap.
  const size_t stride = WIDTHBYTES(size_t(width) * bitCount);
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(Qt::black);
  const auto* base = static_cast<const BYTE*>(bits);
  // The bits hold scanLines lines from startScan on, counted in storage order.
  for (UINT line = 0; line < scanLines; ++line) {
    // Counts rows in storage order, from startScan on. Rows past the image end stop the loop.
    const long stored = long(startScan) + long(line);
    if (stored >= height) break;
    // A bottom-up DIB stores its bottom row first. With height 10, stored row 0 becomes image row
    // 9.
    const int yTop = topDown ? int(stored) : height - 1 - int(stored);
    // The buffer holds only the given lines, so it is indexed by line and not by stored.
    const BYTE* s = base + stride * line;
    auto* d = reinterpret_cast<QRgb*>(img.scanLine(yTop));
    for (int x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
          // The leftmost pixel is the most significant bit of each byte.
          d[x] = colors[(s[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          // Even pixels take the high nibble and odd pixels the low one.
          d[x] = colors[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
          break;
        case 8:
          d[x] = colors[s[x]];
          break;
        case 24:
          d[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
          break;
        case 16: {
          // Pixel words are little-endian.
          const uint32_t v = uint32_t(s[2 * x] | (s[2 * x + 1] << 8));
          d[x] = qRgb(fieldValue(v, masks[0]), fieldValue(v, masks[1]), fieldValue(v, masks[2]));
          break;
        }
        case 32: {
          const uint32_t v = uint32_t(s[4 * x] | (s[4 * x + 1] << 8) | (s[4 * x + 2] << 16) |
                                      (uint32_t(s[4 * x + 3]) << 24));
          d[x] = qRgb(fieldValue(v, masks[0]), fieldValue(v, masks[1]), fieldValue(v, masks[2]));
          break;
        }
      }
    }
  }
  return img;
}

namespace {

// Looks up a bitmap handle through ObjAs with the Bitmap kind. Every caller treats a null result
// as failure.
BitmapObj* Bitmap(HBITMAP h) { return ObjAs<BitmapObj>(reinterpret_cast<HGDIOBJ>(h), ObjKind::Bitmap); }

// Pixels are always kept as opaque RGB32, whatever the depth. bitsPixel only controls how pixels
// are reduced and packed on the way in and out. Returns null for a non-positive or oversized
// request, or when the image cannot be allocated.
HBITMAP NewBitmap(int w, int h, int bitsPixel) {
  if (w <= 0 || h <= 0 || size_t(w) * size_t(h) > kMaxPixels) return nullptr;
  auto* b = new BitmapObj;
  b->image = QImage(w, h, QImage::Format_RGB32);
  if (b->image.isNull()) {
    delete b;
    return nullptr;
  }
  b->image.fill(Qt::black);
  b->bitsPixel = bitsPixel;
  return reinterpret_cast<HBITMAP>(Handle(b));
}

// The depth of bitmaps compatible with a context.
int CompatibleDepth(const DcImpl* dc) {
  // A memory context with a bitmap selected gives that bitmap's depth, a printer gives 32, and
  // anything else, including a null context, gives the screen depth.
  if (dc && dc->kind == DcKind::Memory && dc->st.bitmap) return dc->st.bitmap->bitsPixel;
  return dc && dc->kind == DcKind::Printer ? 32 : ScreenBitsPixel();
}

// Stores an RGB32 image into a bitmap of its depth.
void StoreImage(BitmapObj* b, const QImage& src, const QPoint& at, const DcImpl* dc) {
  // Copies only the part of src that falls inside the bitmap. Monochrome bitmaps are thresholded
  // at grey 128, and 8-bit ones are then mapped onto the current palette for that area.
  QImage& img = b->image;
  const QRect r = QRect(at, src.size()) & img.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y - at.y()));
    auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = s[x - at.x()];
      d[x] = b->bitsPixel == 1 ? (qGray(c) >= 128 ? 0xFFFFFFFF : 0xFF000000) : (c | 0xFF000000);
    }
  }
  if (b->bitsPixel == 8 && !r.isEmpty()) {
    b->palette = CurrentPaletteColors(dc);
    MapToPalette(b->palette, img, r);
  }
}

}  // namespace

}  // namespace gdi

using namespace gdi;

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  // One plane of one bit makes a monochrome bitmap. Depths 2–8 are stored as 8, so a 4-bit request
  // becomes 8, and larger depths are kept.
  const int depth = int(nPlanes * nBitCount) == 1 ? 1 : int(nBitCount);
  HBITMAP h = NewBitmap(nWidth, nHeight, depth == 1 ? 1 : depth <= 8 ? 8 : depth);
  // The byte count passed is DWORD(-1), so SetBitmapBits reads every row: lpBits must hold the
  // whole image.
  if (h && lpBits) SetBitmapBits(h, DWORD(-1), lpBits);
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return nullptr;
  // An empty size gives the one-pixel monochrome bitmap, as the platform does.
  if (cx == 0 || cy == 0) return NewBitmap(1, 1, 1);
  return NewBitmap(cx, cy, CompatibleDepth(dc));
}

// Packs the bitmap at 1, 8 or 32 bits per pixel, with rows rounded up to 16-bit words: 10 pixels
// at 1 bit take (10 + 15) / 16 × 2 = 2 bytes. A null buffer returns the total size needed.
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
  BitmapObj* b = Bitmap(hbit);
  if (!b || cb < 0) return 0;
  const int w = b->image.width(), h = b->image.height();
  const int bpp = b->bitsPixel == 1 ? 1 : b->bitsPixel == 8 ? 8 : 32;
  const LONG stride = ((w * bpp + 15) / 16) * 2;
  const LONG total = stride * h;
  if (!lpvBits) return total;
  auto* out = static_cast<BYTE*>(lpvBits);
  // The first n bytes are zeroed, but only whole rows that fit in n are filled.
  const LONG n = std::min(cb, total);
  std::memset(out, 0, size_t(n));
  for (int y = 0; y < h && (y + 1) * stride <= n; ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(b->image.constScanLine(y));
    BYTE* d = out + y * stride;
    for (int x = 0; x < w; ++x) {
      if (bpp == 1) {
        if (qGray(s[x]) >= 128) d[x >> 3] |= BYTE(0x80 >> (x & 7));
      } else if (bpp == 8) {
        // An 8-bit pixel is stored as the index of an exact match in the bitmap's palette, or 0
        // when there is none.
        const auto it = std::find(b->palette.begin(), b->palette.end(), s[x] | 0xFF000000);
        d[x] = BYTE(it == b->palette.end() ? 0 : it - b->palette.begin());
      } else {
        // At 32 bits the bytes are blue, green, red, and the fourth byte stays zero from the
        // memset.
        d[4 * x] = BYTE(qBlue(s[x]));
        d[4 * x + 1] = BYTE(qGreen(s[x]));
        d[4 * x + 2] = BYTE(qRed(s[x]));
      }
    }
  }
  return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
  BitmapObj* b = Bitmap(hbm);
  if (!b || !pvBits) return 0;
  const int w = b->image.width(), h = b->image.height();
  // Unlike GetBitmapBits, 24-bit rows are read here. Any depth other than 1, 8 and 24 is read as
  // 32.
  const int bpp = b->bitsPixel == 1 ? 1 : b->bitsPixel == 8 ? 8 : b->bitsPixel == 24 ? 24 : 32;
  const size_t stride = size_t((w * bpp + 15) / 16) * 2;
  const auto* in = static_cast<const BYTE*>(pvBits);
  LONG done = 0;
  // Only complete rows within cb are read, so the result is a whole number of rows' bytes.
  for (int y = 0; y < h && (y + 1) * stride <= cb; ++y) {
    const BYTE* s = in + y * stride;
    auto* d = reinterpret_cast<QRgb*>(b->image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      switch (bpp) {
        case 1:
          d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFF : 0xFF000000;
          break;
        case 8:
          // An index beyond the bitmap's palette reads as black.
          d[x] = s[x] < b->palette.size() ? b->palette[s[x]] : 0xFF000000;
          break;
        case 24:
          d[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
          break;
        default:
          d[x] = qRgb(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
          break;
      }
    }
    done += LONG(stride);
  }
  return done;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage) {
  if (!pbmih) return nullptr;
  int w, h;
  if (pbmih->biSize == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(pbmih);
    w = core->bcWidth;
    h = core->bcHeight;
  } else {
    w = pbmih->biWidth;
    // A height of INT32_MIN becomes 0, which makes NewBitmap fail instead of overflowing abs.
    h = pbmih->biHeight == INT32_MIN ? 0 : std::abs(pbmih->biHeight);
  }
  DcImpl* dc = Dc(hdc);
  // The bitmap takes the depth compatible with hdc, not the DIB's own depth.
  HBITMAP hbm = NewBitmap(w, h, CompatibleDepth(dc));
  if (!hbm) return nullptr;
  if ((flInit & CBM_INIT) && pjBits && pbmi) {
    // If the pixels cannot be stored, the new bitmap is deleted so no handle is left behind.
    if (!SetDIBits(hdc, hbm, 0, UINT(h), pjBits, pbmi, iUsage)) {
      DeleteObject(reinterpret_cast<HGDIOBJ>(hbm));
      return nullptr;
    }
  }
  return hbm;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT colorUse) {
  BitmapObj* b = Bitmap(hbm);
  if (!b || !lpBits || !lpbmi) return 0;
  DcImpl* dc = Dc(hdc);
  const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  const bool core = h.biSize == sizeof(BITMAPCOREHEADER);
  if (!core && h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const bool topDown = !core && h.biHeight < 0;
  const long fullHeight = core ? reinterpret_cast<const BITMAPCOREHEADER*>(lpbmi)->bcHeight
                               : (topDown ? -long(h.biHeight) : long(h.biHeight));
  // The lines actually converted are [start, min(height, start + cLines)). A start at or past the
  // end converts nothing and returns 0.
  const long first = long(start), last = std::min(fullHeight, long(start) + long(cLines));
  if (first >= last) return 0;
  // Only the lines given are converted: a band of a large picture costs its
  // own size, not the picture's. The band is a DIB of its own, with the
  // same header and colours but only these lines.
  const int bitCount = core ? reinterpret_cast<const BITMAPCOREHEADER*>(lpbmi)->bcBitCount : h.biBitCount;
  size_t entries = 0;
  if (bitCount >= 1 && bitCount <= 8)
    entries = !core && h.biClrUsed && h.biClrUsed < (1u << bitCount) ? h.biClrUsed : (size_t(1) << bitCount);
  const size_t entrySize = colorUse == DIB_PAL_COLORS ? 2 : core ? 3 : 4;
  // Bit-field masks follow only a 40-byte header, and they add 12 bytes to the block copied.
  const size_t masks =
      !core && h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  const size_t infoSize = h.biSize + masks + entries * entrySize;
  std::vector<BYTE> band(reinterpret_cast<const BYTE*>(lpbmi),
                         reinterpret_cast<const BYTE*>(lpbmi) + infoSize);
  const int lines = int(last - first);
  if (core)
    reinterpret_cast<BITMAPCOREHEADER*>(band.data())->bcHeight = WORD(lines);
  else
    reinterpret_cast<BITMAPINFOHEADER*>(band.data())->biHeight = topDown ? -lines : lines;
  const QImage img =
      DibToImage(reinterpret_cast<const BITMAPINFO*>(band.data()), lpBits, colorUse, dc, 0, UINT(lines));
  if (img.isNull()) return 0;
  // The DIB's lines land on the bitmap's lines of the same number; other
  // lines keep their pixels.
  const int top = int(topDown ? first : fullHeight - last);
  StoreImage(b, img, QPoint(0, top), dc);
  return lines;
}

namespace {

// The colour table GetDIBits writes for a depth of 8 bits or fewer.
std::vector<QRgb> OutputTable(const DcImpl* dc, const BitmapObj* b, int bits) {
  std::vector<QRgb> t;
  // One bit always gives black then white. Four bits give the sixteen colours below, in that
  // order.
  if (bits == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  if (bits == 4) {
    static const QRgb kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (QRgb c : kVga) t.push_back(c | 0xFF000000);
    return t;
  }
  // For 8 bits the table comes from the first available of three sources: the bitmap's own
  // palette, the context's non-stock palette, or a built-in 256-entry table.
  if (b->bitsPixel == 8 && !b->palette.empty()) {
    t = b->palette;
  } else if (dc && dc->st.palette && !dc->st.palette->stock) {
    for (const PALETTEENTRY& e : dc->st.palette->entries) t.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
  } else {
    // The static colours at both ends and a colour cube between them.
    for (int i = 0; i < 10; ++i)
      t.push_back(qRgb(kStaticColors[i].peRed, kStaticColors[i].peGreen, kStaticColors[i].peBlue));
    // Steps of 51 cover 0–255 in six levels per channel. Entry 215 is (255, 255, 255).
    for (int i = 0; i < 216; ++i) t.push_back(qRgb(51 * (i / 36), 51 * ((i / 6) % 6), 51 * (i % 6)));
    while (t.size() < 246) t.push_back(qRgb(0, 0, 0));
    for (int i = 10; i < 20; ++i)
      t.push_back(qRgb(kStaticColors[i].peRed, kStaticColors[i].peGreen, kStaticColors[i].peBlue));
  }
  // Pads a shorter palette with black and cuts a longer one to 256 entries.
  t.resize(256, qRgb(0, 0, 0));
  return t;
}

// Returns the index with the smallest squared RGB distance. The first entry wins ties, an exact
// match ends the search, and an empty table gives 0.
int Nearest(const std::vector<QRgb>& table, QRgb c) {
  int best = 0;
  long bestDist = LONG_MAX;
  for (size_t i = 0; i < table.size(); ++i) {
    const long dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]),
               db = qBlue(c) - qBlue(table[i]);
    const long dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = int(i);
      if (dist == 0) break;
    }
  }
  return best;
}

}  // namespace

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  BitmapObj* b = Bitmap(hbm);
  if (!b || !lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  DcImpl* dc = Dc(hdc);
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  const int w = b->image.width(), height = b->image.height();
  // A zero bit count only asks for the bitmap's size and depth. The header is filled in and 1 is
  // returned without touching bits or colours.
  if (h.biBitCount == 0) {
    h.biWidth = w;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->bitsPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(WIDTHBYTES(size_t(w) * h.biBitCount) * height);
    return 1;
  }
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (h.biCompression != BI_RGB) return 0;
  // A size that does not match the bitmap is replaced by the bitmap's own size as a bottom-up DIB.
  // A matching top-down request keeps its sign.
  if (h.biWidth != w || (h.biHeight != height && h.biHeight != -height)) {
    h.biWidth = w;
    h.biHeight = height;
  }
  h.biPlanes = 1;
  const size_t stride = WIDTHBYTES(size_t(w) * bits);
  h.biSizeImage = DWORD(stride * height);
  std::vector<QRgb> table;
  if (bits <= 8) {
    table = OutputTable(dc, b, bits);
    // A biClrUsed of 0, or one larger than the table, becomes 0, meaning the full table is
    // written.
    if (h.biClrUsed == 0 || h.biClrUsed > table.size()) h.biClrUsed = 0;
    const size_t n = h.biClrUsed ? h.biClrUsed : table.size();
    table.resize(n);
    for (size_t i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        // With palette colours the table is written as indices 0, 1, 2 and so on.
        reinterpret_cast<WORD*>(lpbmi->bmiColors)[i] = WORD(i);
      } else {
        lpbmi->bmiColors[i] = RGBQUAD{BYTE(qBlue(table[i])), BYTE(qGreen(table[i])), BYTE(qRed(table[i])), 0};
      }
    }
  }
  // Without a buffer only the header and colour table are filled, and the bitmap height is
  // returned.
  if (!lpvBits) return height;
  const bool topDown = h.biHeight < 0;
  auto* out = static_cast<BYTE*>(lpvBits);
  int copied = 0;
  // Nearest results are cached per colour, since an image usually repeats few colours.
  QHash<QRgb, int> cache;
  for (UINT line = 0; line < cLines; ++line) {
    const int stored = int(start + line);
    if (stored >= height) break;
    const int yTop = topDown ? stored : height - 1 - stored;
    const auto* s = reinterpret_cast<const QRgb*>(b->image.constScanLine(yTop));
    BYTE* d = out + stride * line;
    std::memset(d, 0, stride);
    for (int x = 0; x < w; ++x) {
      const QRgb c = s[x] | 0xFF000000;
      if (bits <= 8) {
        auto it = cache.find(c);
        const int index = it != cache.end() ? *it : *cache.insert(c, Nearest(table, c));
        if (bits == 1)
          d[x >> 3] |= BYTE(index << (7 - (x & 7)));
        else if (bits == 4)
          d[x >> 1] |= BYTE((x & 1) ? index : index << 4);
        else
          d[x] = BYTE(index);
      } else if (bits == 16) {
        // Sixteen-bit output is always 5-5-5, taking the top five bits of each channel.
        const int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
        d[2 * x] = BYTE(v);
        d[2 * x + 1] = BYTE(v >> 8);
      } else {
        // n is 3 or 4. At 32 bits the fourth byte stays zero from the row memset.
        const int n = bits / 8;
        d[n * x] = BYTE(qBlue(c));
        d[n * x + 1] = BYTE(qGreen(c));
        d[n * x + 2] = BYTE(qRed(c));
      }
    }
    // Returns the rows copied, which stops short of cLines at the bitmap's last row.
    ++copied;
  }
  return copied;
}

namespace {

// The pixels of a source context's rectangle in the destination's colours;
// a null image when the source has no pixels to give.
QImage SourcePixels(DcImpl* src, const QRect& r, const DcImpl* dst) {
  // Pixels outside the source image are black. Pixels pass through unchanged between contexts of
  // the same kind, monochrome or colour.
  const QImage* img = src->Image();
  if (!img) return QImage();
  QImage out(r.size(), QImage::Format_RGB32);
  out.fill(Qt::black);
  const bool srcMono = src->IsMono(), dstMono = dst->IsMono();
  const QRgb fg = ResolveColor(dst, dst->st.textColor) | 0xFF000000,
             bg = ResolveColor(dst, dst->st.bkColor) | 0xFF000000;
  const QRgb srcBk = ResolveColor(src, src->st.bkColor) | 0xFF000000;
  const QRect valid = r & img->rect();
  for (int y = valid.top(); y <= valid.bottom(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(img->constScanLine(y));
    auto* d = reinterpret_cast<QRgb*>(out.scanLine(y - r.y()));
    for (int x = valid.left(); x <= valid.right(); ++x) {
      QRgb c = s[x] | 0xFF000000;
      if (srcMono && !dstMono)
        c = (c & 0xFFFFFF) ? bg : fg;  // 1 (white) takes the background colour
      else if (!srcMono && dstMono)
        c = c == srcBk ? 0xFFFFFFFF : 0xFF000000;
      d[x - r.x()] = c;
    }
  }
  return out;
}

// Nearest-neighbour resampling (the COLORONCOLOR stretching mode).
QImage Resample(const QImage& src, int w, int h) {
  QImage out(w, h, QImage::Format_RGB32);
  const int sw = src.width(), sh = src.height();
  for (int y = 0; y < h; ++y) {
    // Source row y × sh / h, computed in 64 bits. With sh = 4 and h = 8, row 3 reads source row 1.
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(int((long long)y * sh / h)));
    auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) d[x] = s[(long long)x * sw / w];
  }
  return out;
}

// The device rectangle of a logical one given by a corner and signed
// extents, and whether it runs backwards in x and y.
QRect DeviceRect(const DcImpl* dc, int x, int y, int w, int h, bool* flipX, bool* flipY) {
  // A negative extent runs from the corner pixel backwards: (x, w) = (3, -4)
  // covers pixels 0 to 3.
  const QPoint a = dc->ToDevicePoint(x, y), b = dc->ToDevicePoint(x + w, y + h);
  *flipX = b.x() < a.x();
  *flipY = b.y() < a.y();
  // A backward run starts one past the far edge, so the rectangle covers the same pixels as the
  // forward one.
  const int left = *flipX ? b.x() + 1 : a.x(), top = *flipY ? b.y() + 1 : a.y();
  return QRect(left, top, std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

// Puts pixels (flipped as asked) into the device rectangle, stretched when
// the sizes differ.
BOOL Transfer(DcImpl* dst, const QRect& r, QImage pixels, bool flipX, bool flipY, DWORD rop) {
  // An empty rectangle is success with nothing drawn. Null pixels mean the operation needs no
  // source.
  if (r.isEmpty()) return TRUE;
  if (pixels.isNull()) return RasterOp(dst, r, nullptr, QPoint(), rop);
  // Pixels are mirrored before resampling, so a flipped and stretched copy resamples already
  // mirrored pixels.
  if (flipX || flipY) pixels = pixels.mirrored(flipX, flipY);
  if (pixels.size() != r.size()) pixels = Resample(pixels, r.width(), r.height());
  return RasterOp(dst, r, &pixels, QPoint(), rop);
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  // The source has the destination's size, so no stretching happens unless the mapping modes
  // differ.
  return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop) {
  DcImpl* dst = Dc(hdcDest);
  if (!dst) return FALSE;
  bool dfx, dfy;
  const QRect r = DeviceRect(dst, xDest, yDest, wDest, hDest, &dfx, &dfy);
  const int code = int((rop >> 16) & 0xFF);
  // The same source test as Uses. An operation that ignores the source never looks at hdcSrc, so a
  // null source context is allowed.
  if (((code >> 2) & 0x33) == (code & 0x33)) return Transfer(dst, r, QImage(), false, false, rop);
  DcImpl* src = Dc(hdcSrc);
  if (!src) return FALSE;
  bool sfx, sfy;
  QRect sr = DeviceRect(src, xSrc, ySrc, wSrc, hSrc, &sfx, &sfy);
  if (sr.isEmpty()) return TRUE;
  QRect dr = r;
  // Cropping applies only when sizes and orientations agree. Otherwise the whole source rectangle
  // is read and then stretched or mirrored.
  if (sr.size() == r.size() && sfx == dfx && sfy == dfy) {
    // A copy pixel for pixel reads only the source pixels that land where
    // the destination can show them: a large picture in a small window
    // costs the window, not the picture.
    if (!src->Image()) return FALSE;
    dr = r & dst->ClipRegion().boundingRect();
    if (dr.isEmpty()) return TRUE;
    // The source is moved by the same offset the clip trimmed from the destination's corner.
    sr = QRect(sr.topLeft() + (dr.topLeft() - r.topLeft()), dr.size());
  }
  // Reading and writing one surface: the source is copied first.
  QImage pixels = SourcePixels(src, sr, dst);
  if (pixels.isNull()) return FALSE;
  // The copy is mirrored only on axes where source and destination run in different directions.
  return Transfer(dst, dr, pixels, dfx != sfx, dfy != sfy, rop);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lpbmi || !lpvBits) return 0;
  // The decoded image has the DIB's full height, with lines not given left black.
  const QImage img = DibToImage(lpbmi, lpvBits, ColorUse, dc, StartScan, cLines);
  if (img.isNull()) return 0;
  // Core headers are never top-down. Only a header of at least 40 bytes with a negative height is.
  const bool topDown = lpbmi->bmiHeader.biSize >= 40 && lpbmi->bmiHeader.biHeight < 0;
  // ySrc names the source's lower-left corner, counted from the bottom row
  // of a bottom-up DIB.
  const int top = topDown ? ySrc : img.height() - ySrc - int(h);
  const QRect want(xSrc, top, int(w), int(h));
  const QRect part = want & img.rect();
  // When the rectangle misses the DIB, nothing is drawn but cLines is still returned.
  if (part.isEmpty()) return int(cLines);
  bool fx, fy;
  // The destination corner moves by however much the source rectangle was clipped.
  const QRect r = DeviceRect(dc, xDest + (part.x() - want.x()), yDest + (part.y() - want.y()), part.width(),
                             part.height(), &fx, &fy);
  Transfer(dc, r, img.copy(part), fx, fy, SRCCOPY);
  return int(cLines);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lpbmi || !lpBits) return 0;
  // Asks for every line, since the limit stops the decoding at the DIB's height.
  const QImage img = DibToImage(lpbmi, lpBits, iUsage, dc, 0, UINT(-1) >> 1);
  if (img.isNull()) return 0;
  const bool topDown = lpbmi->bmiHeader.biSize >= 40 && lpbmi->bmiHeader.biHeight < 0;
  // Negative source extents only mirror the copy. Their sizes are used as magnitudes, and a zero
  // extent fails.
  const int sh = std::abs(SrcHeight), sw = std::abs(SrcWidth);
  if (sw == 0 || sh == 0) return 0;
  const int top = topDown ? ySrc : img.height() - ySrc - sh;
  // Parts of the source rectangle outside the DIB read as black.
  QImage piece(sw, sh, QImage::Format_RGB32);
  piece.fill(Qt::black);
  {
    QPainter p(&piece);
    // Parts of the requested rectangle that lie outside the DIB are not drawn and keep the black
    // fill.
    p.drawImage(QPoint(0, 0), img, QRect(xSrc, top, sw, sh));
  }
  bool fx, fy;
  const QRect r = DeviceRect(dc, xDest, yDest, DestWidth, DestHeight, &fx, &fy);
  // The copy is mirrored on an axis when exactly one of the destination and source runs backwards
  // there.
  Transfer(dc, r, piece, fx != (SrcWidth < 0), fy != (SrcHeight < 0), rop);
  // The result is the DIB's height, not the number of lines drawn.
  return img.height();
}

// The framework's wrappers.

CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  // A null bitmap gives FALSE without creating a brush.
  return pBitmap && Attach(reinterpret_cast<HGDIOBJ>(::CreatePatternBrush(*pBitmap)));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
  return Attach(reinterpret_cast<HGDIOBJ>(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits)));
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* lpBitmap) {
  // bmWidthBytes is not passed, so lpBits must be packed the way SetBitmapBits reads rows.
  return lpBitmap && CreateBitmap(lpBitmap->bmWidth, lpBitmap->bmHeight, lpBitmap->bmPlanes,
                                  lpBitmap->bmBitsPixel, lpBitmap->bmBits);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  // The identifier is cut to 16 bits and passed in place of a name pointer.
  return LoadBitmap(reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(static_cast<WORD>(nIDResource))));
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  if (!lpszResourceName) return FALSE;
  QByteArray bytes;
  QImage img;
  // Tries a .bmp resource, then a .png one. The first that both reads and decodes ends the loop.
  for (const char* ext : {".bmp", ".png"})
    if (AfxReadResource("bitmaps", lpszResourceName, ext, &bytes) && AfxImageFromResource(bytes, ext + 1, &img)) break;
  if (img.isNull()) return FALSE;
  img = img.convertToFormat(QImage::Format_RGB32);
  // The bitmap takes the screen depth. With no context, StoreImage maps an 8-bit bitmap onto
  // CurrentPaletteColors(nullptr).
  HBITMAP h = NewBitmap(img.width(), img.height(), ScreenBitsPixel());
  if (!h) return FALSE;
  StoreImage(static_cast<BitmapObj*>(Obj(reinterpret_cast<HGDIOBJ>(h))), img, QPoint(0, 0), nullptr);
  // Attaching hands the handle to the wrapper.
  return Attach(reinterpret_cast<HGDIOBJ>(h));
}
