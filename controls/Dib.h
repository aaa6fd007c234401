#pragma once
// Packed device-independent bitmaps: one movable global memory block that
// holds a 40-byte BITMAPINFOHEADER, then the bit-field masks (three DWORDs,
// only for BI_BITFIELDS), the colour table (4 bytes an entry) and the rows,
// bottom-up unless the height is negative.
//
// Every function that takes a block checks the header against the block's
// size before it reads the table or the rows, so a lying header is refused
// rather than read past the end. Functions given a bare header address
// (PaintDibInfo) trust the caller that the table and the rows follow it.

#include <cstddef>

#include "platform/core/DibTypes.h"
#include "platform/core/Geometry.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Gdi.h"

class CBitmap;
class CFile;
class CPalette;

// A packed DIB in a global memory block.
typedef HGLOBAL HDIB;

// Colour-table entries: biClrUsed when set, else 2, 16 or 256 for 1, 4 or 8
// bits per pixel, else 0. A 12-byte core header counts 1 << bcBitCount
// entries for up to 8 bits.
DWORD DibNumColors(const void* lpbi);
// Bytes of the colour table: entries × 4 (× 3 after a core header).
size_t DibPaletteSize(const void* lpbi);
// The first row: after the header, the bit-field masks and the table.
LPSTR FindDibBits(LPSTR lpbi);
DWORD DibWidth(const void* lpbi);
DWORD DibHeight(const void* lpbi);

// Bytes the header says the packed DIB occupies (header, masks, table,
// rows); 0 for a header that cannot be painted: an unknown header size, no
// width or height, a bit count other than 1, 4, 8, 16, 24 or 32, a
// compression other than BI_RGB or BI_BITFIELDS (for 16 and 32 bits), more
// table entries than the bit count can index, sizes that overflow.
size_t DibRequiredSize(const void* lpbi);
// TRUE when nSize bytes at lpbi hold a whole packed DIB.
BOOL DibIsValid(const void* lpbi, size_t nSize);

// Reads a .BMP file from its current position (the start) into a new packed
// DIB, or NULL when it is not one: shorter than its 14-byte file header, not
// "BM", a header size other than 12, 40, 52, 56, 64, 108 or 124, any field
// that disagrees with the file's length (colour table, bit-field masks, the
// bits offset, the rows). The bits are taken from the header's bits offset.
// Core (OS/2) headers, the later header versions and top-down rows become a
// 40-byte header with bottom-up rows; RLE files are expanded to 8 bits per
// pixel; true-colour files keep no colour table. The caller frees the
// block. A read error raises the file's CFileException.
HDIB ReadDibFile(CFile& file);

// Fills pPal with a logical palette of the DIB's colour table. FALSE when
// the DIB has no table, is not valid, or memory fails.
BOOL CreateDibPalette(HDIB hDIB, CPalette* pPal);
// The same for a palette made from the colour table of a DIB given by its
// header (up to 8 bits per pixel); FALSE when there is none.
BOOL CreatePaletteFromDib(const BITMAPINFOHEADER* lpbi, CPalette* pPal);

// Paints the part lpDIBRect of the DIB (rows counted from the top) into
// lpDCRect: copied when both have the same size, else stretched with
// COLORONCOLOR. With a palette, it is selected in the background and
// realized, and put back afterwards. Returns the lines painted; 0 without
// a DIB or for one that is not valid.
int PaintDib(HDC hDC, LPCRECT lpDCRect, HDIB hDIB, LPCRECT lpDIBRect, CPalette* pPal);
// The same for a DIB given by the address of its header.
int PaintDibInfo(HDC hDC, LPCRECT lpDCRect, const BITMAPINFO* lpbi, LPCRECT lpDIBRect, CPalette* pPal);

// A new packed DIB of a device bitmap, its rows read through the palette
// (the default palette when NULL); wBits 0 means the bitmap's own planes ×
// bits. NULL when the bitmap is missing, the format cannot be had or memory
// runs out.
HDIB BitmapToDib(HBITMAP hBitmap, DWORD dwCompression, WORD wBits, HPALETTE hPal);

// Loads bitmap resource lpszName of hInstance as a device bitmap compatible
// with the screen into pBitmap and, for 8 bits per pixel or fewer, its
// palette into pPal (which may be NULL). FALSE, with nothing made, when the
// resource is missing or not a whole DIB.
BOOL LoadBitmapWithPalette(HINSTANCE hInstance, LPCTSTR lpszName, CBitmap* pBitmap, CPalette* pPal);
