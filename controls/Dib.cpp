/*
 * Reads, checks, converts and paints device-independent bitmaps kept as packed DIBs in global
 * memory blocks. ReadDibFile parses a .BMP file with ParseBmp and then takes one of three paths:
 * run-length files go to the image decoder, a file already laid out as a packed DIB is reshaped in
 * its own block, and any other file is copied by PackBmp into a new block with a 40-byte header
 * and bottom-up rows. DibRequiredSize and DibIsValid run before painting, palette building or
 * resource loading touch a block's bits. FindDibBits uses the same header, mask and table sizes to
 * find the pixels. BitmapToDib goes the other way, from a device bitmap to a new block.
 */
#include "controls/Dib.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/File.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Resource.h"
#include "platform/gdi/Window.h"
#include "platform/imaging/ImageDecoder.h"

namespace {

constexpr WORD kBmpType = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
// These are the three DWORD colour masks of a BI_BITFIELDS image, 12 bytes in all.
constexpr size_t kMaskBytes = 3 * sizeof(DWORD);
// A global block holds at most 1 GB; a larger file cannot become a DIB.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

DWORD HeaderSize(const void* lpbi) {
  DWORD size;
  // The size is copied out, which works at any alignment; every header begins with its own size.
  std::memcpy(&size, lpbi, sizeof size);
  return size;
}

// A 12-byte size marks the core header, which has 16-bit width and height and 3-byte colour
// entries.
bool IsCore(const void* lpbi) { return HeaderSize(lpbi) == sizeof(BITMAPCOREHEADER); }

// The header sizes a packed DIB in memory may have: the core header, the
// info header and its later versions (the versions add fields after the
// first 40 bytes, which keep their meaning).
bool IsPackedHeaderSize(DWORD size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsBitCount(unsigned bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Masks that lie between a 40-byte header and the colour table.
size_t MaskBytesAfter(const void* lpbi) {
  if (IsCore(lpbi)) return 0;
  const auto* bih = static_cast<const BITMAPINFOHEADER*>(lpbi);
  // Only a 40-byte header with BI_BITFIELDS has its masks outside the header; longer headers hold
  // them inside.
  return bih->biSize == sizeof(BITMAPINFOHEADER) && bih->biCompression == BI_BITFIELDS ? kMaskBytes : 0;
}

// Each row is padded to 4 bytes; for example, width 10 at 24 bits needs 30 bytes and is padded to
// 32.
uint64_t RowBytes(uint64_t width, unsigned bits) { return ((width * bits + 31) >> 5) << 2; }

// Reading byte by byte does not depend on host byte order or alignment.
uint16_t Le16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const BYTE* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What a .BMP file's headers say, each field checked against the file.
struct BmpLayout {
  int64_t width = 0;
  int64_t height = 0;  // rows; positive
  bool topDown = false;
  unsigned bits = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {};
  LONG xPelsPerMeter = 0;
  LONG yPelsPerMeter = 0;
  DWORD entries = 0;  // colour-table entries kept (up to 8 bits per pixel)
  // Entries take 3 bytes after a core header and 4 bytes otherwise.
  size_t entrySize = 4;
  size_t tableAt = 0;
  size_t bitsAt = 0;
  uint64_t imageBytes = 0;  // rows of an uncompressed file
};

bool ParseBmp(const BYTE* p, size_t n, BmpLayout* out) {
  // The file must hold the 14-byte file header and the size field of the info header.
  if (n < kFileHeaderSize + sizeof(DWORD) || Le16(p) != kBmpType) return false;
  const DWORD offBits = Le32(p + 10);
  const DWORD infoSize = Le32(p + 14);
  if (!IsPackedHeaderSize(infoSize) && infoSize != 64) return false;
  // Since n is at least 18 here, the subtraction cannot wrap; the whole info header must lie in
  // the file.
  if (n - kFileHeaderSize < infoSize) return false;
  const BYTE* info = p + kFileHeaderSize;
  BmpLayout l;
  DWORD clrUsed = 0;
  l.tableAt = kFileHeaderSize + infoSize;
  // Core fields are unsigned 16-bit and there is no compression field, so compression stays
  // BI_RGB.
  if (infoSize == sizeof(BITMAPCOREHEADER)) {
    l.width = Le16(info + 4);
    l.height = Le16(info + 6);
    l.bits = Le16(info + 10);
    l.entrySize = 3;
  } else {
    l.width = int32_t(Le32(info + 4));
    l.height = int32_t(Le32(info + 8));
    l.bits = Le16(info + 14);
    l.compression = Le32(info + 16);
    l.xPelsPerMeter = LONG(Le32(info + 24));
    l.yPelsPerMeter = LONG(Le32(info + 28));
    clrUsed = Le32(info + 32);
  }
  if (l.height < 0) {
    l.topDown = true;
    l.height = -l.height;
  }
  // Height is kept in 64 bits because INT32_MIN negates to 2147483648, which this check rejects.
  if (l.width <= 0 || l.height <= 0 || l.height > INT32_MAX || !IsBitCount(l.bits)) return false;
  switch (l.compression) {
    case BI_RGB:
      break;
    case BI_RLE8:
    case BI_RLE4:
      // Run-length rows are written bottom-up only.
      if (l.bits != (l.compression == BI_RLE8 ? 8u : 4u) || l.topDown) return false;
      break;
    case BI_BITFIELDS:
      // In the 64-byte OS/2 header the same number means Huffman coding.
      if ((l.bits != 16 && l.bits != 32) || infoSize == 64) return false;
      if (infoSize == sizeof(BITMAPINFOHEADER)) {
        if (n - l.tableAt < kMaskBytes) return false;
        // After a 40-byte header the masks come before the colour table, so tableAt moves past
        // them.
        for (int i = 0; i < 3; ++i) l.masks[i] = Le32(p + l.tableAt + 4 * i);
        l.tableAt += kMaskBytes;
      } else {
        // Longer headers carry the masks at bytes 40 to 51 of the header.
        for (int i = 0; i < 3; ++i) l.masks[i] = Le32(info + 40 + 4 * i);
      }
      break;
    default:
      return false;
  }
  uint64_t tableEntries = clrUsed;
  if (l.bits <= 8) {
    // For example, at 4 bits most is 16: clrUsed 0 gives 16 entries, and clrUsed 20 is rejected.
    const DWORD most = 1u << l.bits;
    if (clrUsed > most) return false;
    l.entries = clrUsed ? clrUsed : most;
    tableEntries = l.entries;
  }
  // A true-colour file may carry a table for palette screens; it must fit,
  // but it is not kept.
  const uint64_t tableBytes = tableEntries * l.entrySize;
  // Earlier checks keep tableAt at or below n, so n - tableAt cannot wrap.
  if (tableBytes > n - l.tableAt) return false;
  const size_t tableEnd = l.tableAt + size_t(tableBytes);
  // A zero offset is written by some programs: the bits follow the table.
  l.bitsAt = offBits ? offBits : tableEnd;
  // The bits may not start inside the headers or the table, nor past the end of the file.
  if (l.bitsAt < tableEnd || l.bitsAt > n) return false;
  if (l.compression == BI_RGB || l.compression == BI_BITFIELDS) {
    // For example, 10×5 at 8 bits needs 12 × 5 = 60 bytes after bitsAt; run-length data is left at
    // 0 because its length is not known here.
    l.imageBytes = RowBytes(uint64_t(l.width), l.bits) * uint64_t(l.height);
    if (l.imageBytes > n - l.bitsAt) return false;
  }
  *out = l;
  return true;
}

// The file's picture as a packed DIB with a 40-byte header and bottom-up
// rows.
BITMAPINFOHEADER PackedHeader(const BmpLayout& l) {
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = LONG(l.width);
  // The height is positive because the rows are always stored bottom-up.
  bih.biHeight = LONG(l.height);
  bih.biPlanes = 1;
  bih.biBitCount = WORD(l.bits);
  bih.biCompression = l.compression;
  bih.biSizeImage = DWORD(l.imageBytes);
  bih.biXPelsPerMeter = l.xPelsPerMeter;
  bih.biYPelsPerMeter = l.yPelsPerMeter;
  // entries is 0 above 8 bits, so a true-colour file's table is dropped.
  bih.biClrUsed = l.entries;
  return bih;
}

size_t PackedSize(const BmpLayout& l) {
  const size_t maskBytes = l.compression == BI_BITFIELDS ? kMaskBytes : 0;
  // For example, 8 bits with 256 entries at 10×5 gives 40 + 1024 + 60 = 1124 bytes.
  return sizeof(BITMAPINFOHEADER) + maskBytes + l.entries * sizeof(RGBQUAD) + size_t(l.imageBytes);
}

HDIB PackBmp(const BYTE* p, const BmpLayout& l) {
  const size_t maskBytes = l.compression == BI_BITFIELDS ? kMaskBytes : 0;
  const size_t total = PackedSize(l);
  // GHND gives a moveable block filled with zeros.
  HDIB hDIB = GlobalAlloc(GHND, total);
  if (!hDIB) return nullptr;
  BYTE* out = static_cast<BYTE*>(GlobalLock(hDIB));
  if (!out) {
    GlobalFree(hDIB);
    return nullptr;
  }
  const BITMAPINFOHEADER bih = PackedHeader(l);
  std::memcpy(out, &bih, sizeof bih);
  BYTE* at = out + sizeof bih;
  if (maskBytes) {
    std::memcpy(at, l.masks, maskBytes);
    at += maskBytes;
  }
  for (DWORD i = 0; i < l.entries; ++i, at += sizeof(RGBQUAD)) {
    const BYTE* e = p + l.tableAt + i * l.entrySize;
    // Both 3-byte and 4-byte entries become RGBQUADs with a zero reserved byte.
    const RGBQUAD q{e[0], e[1], e[2], 0};
    std::memcpy(at, &q, sizeof q);
  }
  const BYTE* rows = p + l.bitsAt;
  if (!l.topDown) {
    std::memcpy(at, rows, size_t(l.imageBytes));
  } else {
    const size_t rowBytes = size_t(RowBytes(uint64_t(l.width), l.bits));
    // Top-down row r goes to slot height-1-r; with height 3, rows 0, 1, 2 land in slots 2, 1, 0.
    for (int64_t r = 0; r < l.height; ++r)
      std::memcpy(at + size_t(l.height - 1 - r) * rowBytes, rows + size_t(r) * rowBytes, rowBytes);
  }
  GlobalUnlock(hDIB);
  return hDIB;
}

// A file already laid out as a packed DIB after its file header: a 40-byte
// header (and masks), a 4-byte colour table kept whole, the bottom-up rows
// right after it.
bool PacksInPlace(const BmpLayout& l) {
  const size_t maskBytes = l.compression == BI_BITFIELDS ? kMaskBytes : 0;
  // When all of this holds, the bytes after the file header already have the packed layout, so
  // only a 14-byte shift is needed.
  return !l.topDown && l.entrySize == sizeof(RGBQUAD) &&
         l.tableAt == kFileHeaderSize + sizeof(BITMAPINFOHEADER) + maskBytes &&
         l.bitsAt == l.tableAt + l.entries * sizeof(RGBQUAD);
}

// Turns the file's bytes at p into the packed DIB at p, with the header
// written as PackBmp writes it.
void PackInPlace(BYTE* p, const BmpLayout& l) {
  // The source and destination overlap, hence memmove; the source ends at bitsAt + imageBytes,
  // which is at most n.
  std::memmove(p, p + kFileHeaderSize, PackedSize(l));
  const BITMAPINFOHEADER bih = PackedHeader(l);
  // The header is rewritten so that biClrUsed, biSizeImage and the positive height match what
  // PackBmp writes.
  std::memcpy(p, &bih, sizeof bih);
  BYTE* table = p + (l.tableAt - kFileHeaderSize);
  // The reserved byte is cleared, as PackBmp does.
  for (DWORD i = 0; i < l.entries; ++i) table[i * sizeof(RGBQUAD) + 3] = 0;
}

// A block from the image decoder, kept only when it holds a whole DIB.
HDIB CheckedDib(HGLOBAL hDIB) {
  if (!hDIB) return nullptr;
  const void* p = GlobalLock(hDIB);
  // DibIsValid accepts only uncompressed or bit-field data, so any other decoder result is freed.
  const bool ok = p && DibIsValid(p, GlobalSize(hDIB));
  GlobalUnlock(hDIB);
  if (ok) return hDIB;
  GlobalFree(hDIB);
  return nullptr;
}

// A logical palette of the first entries of a colour table (at most 256:
// what a palette screen can show).
BOOL MakePalette(const void* lpbi, DWORD entries, CPalette* pPal) {
  // With no table entries, as in true-colour data without biClrUsed, pPal is left untouched.
  if (!pPal || entries == 0) return FALSE;
  if (entries > 256) entries = 256;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(buffer.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = WORD(entries);
  const bool core = IsCore(lpbi);
  const BYTE* table = static_cast<const BYTE*>(lpbi) + HeaderSize(lpbi) + MaskBytesAfter(lpbi);
  const size_t step = core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
  for (DWORD i = 0; i < entries; ++i) {
    const BYTE* e = table + i * step;
    // Tables store blue, green, red; PALETTEENTRY takes red, green, blue and flags 0.
    pal->palPalEntry[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
  }
  return pPal->CreatePalette(pal);
}

}  // namespace

DWORD DibNumColors(const void* lpbi) {
  if (!lpbi) return 0;
  unsigned bits;
  if (IsCore(lpbi)) {
    bits = static_cast<const BITMAPCOREHEADER*>(lpbi)->bcBitCount;
  } else {
    const auto* bih = static_cast<const BITMAPINFOHEADER*>(lpbi);
    // A nonzero biClrUsed wins, even above 8 bits.
    if (bih->biClrUsed) return bih->biClrUsed;
    bits = bih->biBitCount;
  }
  // 16, 24 and 32 bits without biClrUsed give 0, meaning no table.
  switch (bits) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

size_t DibPaletteSize(const void* lpbi) {
  if (!lpbi) return 0;
  return size_t(DibNumColors(lpbi)) * (IsCore(lpbi) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD));
}

LPSTR FindDibBits(LPSTR lpbi) {
  if (!lpbi) return nullptr;
  // For example, an 8-bit 40-byte header with a full table puts the bits at 40 + 1024 = 1064.
  return lpbi + HeaderSize(lpbi) + MaskBytesAfter(lpbi) + DibPaletteSize(lpbi);
}

DWORD DibWidth(const void* lpbi) {
  if (!lpbi) return 0;
  if (IsCore(lpbi)) return static_cast<const BITMAPCOREHEADER*>(lpbi)->bcWidth;
  // A top-down height is negative, so the DWORD wraps; PaintDibInfo casts it back to int.
  return DWORD(static_cast<const BITMAPINFOHEADER*>(lpbi)->biWidth);
}

DWORD DibHeight(const void* lpbi) {
  if (!lpbi) return 0;
  if (IsCore(lpbi)) return static_cast<const BITMAPCOREHEADER*>(lpbi)->bcHeight;
  return DWORD(static_cast<const BITMAPINFOHEADER*>(lpbi)->biHeight);
}

size_t DibRequiredSize(const void* lpbi) {
  if (!lpbi) return 0;
  const DWORD size = HeaderSize(lpbi);
  if (!IsPackedHeaderSize(size)) return 0;
  uint64_t width, height;
  unsigned bits;
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto* bc = static_cast<const BITMAPCOREHEADER*>(lpbi);
    width = bc->bcWidth;
    height = bc->bcHeight;
    bits = bc->bcBitCount;
  } else {
    const auto* bih = static_cast<const BITMAPINFOHEADER*>(lpbi);
    // INT32_MIN is excluded because its negation does not fit in 32 bits.
    if (bih->biWidth <= 0 || bih->biHeight == 0 || bih->biHeight == INT32_MIN) return 0;
    width = uint64_t(bih->biWidth);
    height = uint64_t(bih->biHeight < 0 ? -int64_t(bih->biHeight) : int64_t(bih->biHeight));
    bits = bih->biBitCount;
    if (bih->biCompression == BI_BITFIELDS) {
      if (bits != 16 && bits != 32) return 0;
    } else if (bih->biCompression != BI_RGB) {
      return 0;
    }
    // For example, 8 bits with biClrUsed 300 gives 0.
    if (bits <= 8 && bih->biClrUsed > (1u << bits)) return 0;
  }
  if (width == 0 || height == 0 || !IsBitCount(bits)) return 0;
  const uint64_t total =
      size + MaskBytesAfter(lpbi) + uint64_t(DibPaletteSize(lpbi)) + RowBytes(width, bits) * height;
  if (total > SIZE_MAX) return 0;
  return size_t(total);
}

BOOL DibIsValid(const void* lpbi, size_t nSize) {
  if (!lpbi || nSize < sizeof(BITMAPCOREHEADER)) return FALSE;
  const DWORD size = HeaderSize(lpbi);
  // The header must lie inside the block before its fields are read; nSize of at least 12 keeps
  // the size field readable.
  if (size > nSize) return FALSE;
  const size_t need = DibRequiredSize(lpbi);
  return need != 0 && need <= nSize;
}

HDIB ReadDibFile(CFile& file) {
  BYTE fileHeader[kFileHeaderSize];
  if (file.Read(fileHeader, kFileHeaderSize) != kFileHeaderSize) return nullptr;
  if (Le16(fileHeader) != kBmpType) return nullptr;
  const uint64_t length = file.GetLength();
  const uint64_t position = file.GetPosition();
  // Files over kMaxFileBytes are refused before any allocation.
  if (length < position || length > kMaxFileBytes) return nullptr;
  // Offsets in the headers count from the start of the file. The file is
  // read into the block that keeps the picture: a plain bottom-up file (the
  // logo, on every start) then needs no second copy.
  const size_t size = kFileHeaderSize + size_t(length - position);
  // GlobalFree releases the block on every early return until release().
  std::unique_ptr<void, HGLOBAL (*)(HGLOBAL)> block(GlobalAlloc(GMEM_MOVEABLE, size), GlobalFree);
  BYTE* bytes = block ? static_cast<BYTE*>(GlobalLock(block.get())) : nullptr;
  if (!bytes) return nullptr;
  std::memcpy(bytes, fileHeader, kFileHeaderSize);
  const UINT rest = UINT(size - kFileHeaderSize);
  if (rest && file.Read(bytes + kFileHeaderSize, rest) != rest) return nullptr;
  BmpLayout layout;
  if (!ParseBmp(bytes, size, &layout)) return nullptr;
  // Run-length data is decoded rather than copied, from the whole file buffer.
  if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4)
    return CheckedDib(DecodeImage(bytes, size, ImageKind::Bmp));
  // PackBmp returns a new block, and the file block is freed by the unique_ptr on return.
  if (!PacksInPlace(layout)) return PackBmp(bytes, layout);
  PackInPlace(bytes, layout);
  GlobalUnlock(block.get());
  // The block shrinks to the packed size; if that fails, the original is still owned here and is
  // freed.
  HGLOBAL packed = GlobalReAlloc(block.get(), PackedSize(layout), GMEM_MOVEABLE);
  if (!packed) return nullptr;
  block.release();
  return packed;
}

BOOL CreateDibPalette(HDIB hDIB, CPalette* pPal) {
  if (!hDIB || !pPal) return FALSE;
  const void* lpbi = GlobalLock(hDIB);
  BOOL ok = FALSE;
  // True-colour data without biClrUsed gets no palette and FALSE.
  if (lpbi && DibIsValid(lpbi, GlobalSize(hDIB))) ok = MakePalette(lpbi, DibNumColors(lpbi), pPal);
  GlobalUnlock(hDIB);
  return ok;
}

BOOL CreatePaletteFromDib(const BITMAPINFOHEADER* lpbi, CPalette* pPal) {
  if (!lpbi || !DibRequiredSize(lpbi)) return FALSE;
  const unsigned bits =
      IsCore(lpbi) ? reinterpret_cast<const BITMAPCOREHEADER*>(lpbi)->bcBitCount : lpbi->biBitCount;
  // Unlike CreateDibPalette, only DIBs of 8 bits or fewer get a palette here.
  if (bits > 8) return FALSE;
  return MakePalette(lpbi, DibNumColors(lpbi), pPal);
}

int PaintDibInfo(HDC hDC, LPCRECT lpDCRect, const BITMAPINFO* lpbi, LPCRECT lpDIBRect, CPalette* pPal) {
  if (!hDC || !lpDCRect || !lpbi || !lpDIBRect || !DibRequiredSize(lpbi)) return 0;
  const void* bits = FindDibBits(reinterpret_cast<LPSTR>(const_cast<BITMAPINFO*>(lpbi)));
  HPALETTE hOldPal = nullptr;
  if (pPal && pPal->GetSafeHandle()) {
    // The palette is selected as a background palette and realized before drawing; the old one is
    // put back afterwards.
    hOldPal = ::SelectPalette(hDC, *pPal, TRUE);
    ::RealizePalette(hDC);
  }
  ::SetStretchBltMode(hDC, COLORONCOLOR);
  const int dibHeight = int(DibHeight(lpbi));
  // Core heights are unsigned and never top-down.
  const bool topDown = !IsCore(lpbi) && dibHeight < 0;
  const int rows = topDown ? -dibHeight : dibHeight;
  const int dstWidth = lpDCRect->right - lpDCRect->left, dstHeight = lpDCRect->bottom - lpDCRect->top;
  const int srcWidth = lpDIBRect->right - lpDIBRect->left, srcHeight = lpDIBRect->bottom - lpDIBRect->top;
  // The source's lower-left corner, counted from the bottom row of a
  // bottom-up DIB.
  const int ySrc = topDown ? lpDIBRect->top : rows - lpDIBRect->bottom;
  int lines;
  // Equal sizes draw unscaled; otherwise StretchDIBits scales in COLORONCOLOR mode. The result is
  // the GDI call's line count, or 0 when the input is rejected.
  if (dstWidth == srcWidth && dstHeight == srcHeight) {
    lines = ::SetDIBitsToDevice(hDC, lpDCRect->left, lpDCRect->top, DWORD(srcWidth), DWORD(srcHeight),
                                lpDIBRect->left, ySrc, 0, UINT(rows), bits, lpbi, DIB_RGB_COLORS);
  } else {
    lines = ::StretchDIBits(hDC, lpDCRect->left, lpDCRect->top, dstWidth, dstHeight, lpDIBRect->left, ySrc,
                            srcWidth, srcHeight, bits, lpbi, DIB_RGB_COLORS, SRCCOPY);
  }
  if (hOldPal) ::SelectPalette(hDC, hOldPal, TRUE);
  return lines;
}

int PaintDib(HDC hDC, LPCRECT lpDCRect, HDIB hDIB, LPCRECT lpDIBRect, CPalette* pPal) {
  if (!hDIB) return 0;
  const void* lpbi = GlobalLock(hDIB);
  int lines = 0;
  if (lpbi && DibIsValid(lpbi, GlobalSize(hDIB)))
    lines = PaintDibInfo(hDC, lpDCRect, static_cast<const BITMAPINFO*>(lpbi), lpDIBRect, pPal);
  GlobalUnlock(hDIB);
  return lines;
}

HDIB BitmapToDib(HBITMAP hBitmap, DWORD dwCompression, WORD wBits, HPALETTE hPal) {
  if (!hBitmap) return nullptr;
  BITMAP bm{};
  if (!::GetObject(hBitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  // wBits 0 takes the bitmap's own depth, planes × bits per pixel.
  if (wBits == 0) wBits = WORD(bm.bmPlanes * bm.bmBitsPixel);
  if (!hPal) hPal = reinterpret_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
  // Room for the header, bit-field masks and a full colour table, filled by
  // the first GetDIBits call.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + kMaskBytes + 256 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  bi->biSize = sizeof(BITMAPINFOHEADER);
  bi->biWidth = bm.bmWidth;
  bi->biHeight = bm.bmHeight;
  bi->biPlanes = 1;
  bi->biBitCount = wBits;
  bi->biCompression = dwCompression;
  HDC hDC = ::GetDC(nullptr);
  if (!hDC) return nullptr;
  HPALETTE hOldPal = ::SelectPalette(hDC, hPal, FALSE);
  ::RealizePalette(hDC);
  HDIB hDIB = nullptr;
  const UINT lines = UINT(bm.bmHeight);
  // This first call passes null bits, so it only fills the header, including biSizeImage and the
  // colour table.
  if (::GetDIBits(hDC, hBitmap, 0, lines, nullptr, reinterpret_cast<LPBITMAPINFO>(bi), DIB_RGB_COLORS)) {
    uint64_t image = bi->biSizeImage;
    if (image == 0) {
      image = RowBytes(uint64_t(bm.bmWidth), bi->biBitCount) * uint64_t(bm.bmHeight);
      // A compressed size is estimated at 1.5 times the uncompressed size; for example, 60 becomes
      // 90.
      if (dwCompression != BI_RGB) image = image * 3 / 2;
    }
    const size_t head = bi->biSize + MaskBytesAfter(bi) + DibPaletteSize(bi);
    // head must fit the info buffer it is copied from.
    if (head <= info.size() && image <= kMaxFileBytes) hDIB = GlobalAlloc(GHND, head + size_t(image));
    if (BYTE* p = hDIB ? static_cast<BYTE*>(GlobalLock(hDIB)) : nullptr) {
      std::memcpy(p, info.data(), head);
      const bool ok = ::GetDIBits(hDC, hBitmap, 0, lines, p + head, reinterpret_cast<LPBITMAPINFO>(p),
                                  DIB_RGB_COLORS) != 0;
      GlobalUnlock(hDIB);
      // GlobalFree returns null on success, so hDIB ends up null.
      if (!ok) hDIB = GlobalFree(hDIB);
    } else if (hDIB) {
      hDIB = GlobalFree(hDIB);
    }
  }
  if (hOldPal) ::SelectPalette(hDC, hOldPal, FALSE);
  ::ReleaseDC(nullptr, hDC);
  return hDIB;
}

BOOL LoadBitmapWithPalette(HINSTANCE hInstance, LPCTSTR lpszName, CBitmap* pBitmap, CPalette* pPal) {
  if (!pBitmap) return FALSE;
  HRSRC hRsrc = ::FindResource(hInstance, lpszName, RT_BITMAP);
  if (!hRsrc) return FALSE;
  HGLOBAL hGlobal = ::LoadResource(hInstance, hRsrc);
  const auto* lpbi = static_cast<const BITMAPINFOHEADER*>(::LockResource(hGlobal));
  // A bitmap resource is a packed DIB with no file header, checked against the resource's size.
  if (!lpbi || !DibIsValid(lpbi, ::SizeofResource(hInstance, hRsrc))) return FALSE;
  CPalette palette;
  // The result is ignored: true-colour resources get no palette and the bitmap is made without
  // one.
  CreatePaletteFromDib(lpbi, &palette);
  HDC hDC = ::GetDC(nullptr);
  if (!hDC) return FALSE;
  HPALETTE hOldPal = nullptr;
  if (palette.GetSafeHandle()) {
    hOldPal = ::SelectPalette(hDC, palette, FALSE);
    ::RealizePalette(hDC);
  }
  const void* bits = FindDibBits(reinterpret_cast<LPSTR>(const_cast<BITMAPINFOHEADER*>(lpbi)));
  // CBM_INIT fills the device bitmap from the DIB's bits.
  HBITMAP hBitmap =
      ::CreateDIBitmap(hDC, lpbi, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(lpbi), DIB_RGB_COLORS);
  if (hOldPal) ::SelectPalette(hDC, hOldPal, FALSE);
  ::ReleaseDC(nullptr, hDC);
  ::FreeResource(hGlobal);
  if (!hBitmap) return FALSE;
  pBitmap->Attach(reinterpret_cast<HGDIOBJ>(hBitmap));
  // The palette goes to pPal only when one was made and pPal is given.
  if (pPal && palette.GetSafeHandle()) pPal->Attach(palette.Detach());
  return TRUE;
}
