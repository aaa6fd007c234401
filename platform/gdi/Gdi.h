#pragma once
// The drawing interface over handles: device contexts, drawing objects,
// bitmaps and DIBs, palettes, regions, system colours and metrics. The
// framework classes (CDC, CPen, CBitmap, ...) in Dc.h and GdiObject.h are
// thin wrappers over these functions.
//
// Coordinates are logical units mapped by the device context's mapping mode
// (MM_TEXT, or MM_ANISOTROPIC with window and viewport extents). Rectangles
// include their left and top edges and exclude the right and bottom ones;
// LineTo does not draw its end point. Drawing needs a GUI application
// (fonts, the screen); everything else works without one.

#include "platform/gdi/GdiTypes.h"

// Objects. DeleteObject refuses stock objects; an object deleted while a
// device context has it selected is freed when it is deselected.
HGDIOBJ GetStockObject(int i);
BOOL DeleteObject(HGDIOBJ hObject);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Fills LOGPEN, LOGBRUSH, LOGFONT, BITMAP or a WORD entry count (palette).
int GetObject(HGDIOBJ h, int c, LPVOID pv);
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
// The bitmap's pixels are copied; a monochrome bitmap gives a pattern in the
// text and background colours of the device context that uses it.
HBRUSH CreatePatternBrush(HBITMAP hbm);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
HFONT CreateFontIndirect(const LOGFONT* lplf);
HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                 DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                 DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);

// Device contexts. CreateCompatibleDC(NULL) is compatible with the screen
// and starts with a 1 x 1 monochrome bitmap selected.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A context for measuring on the screen; released with DeleteDC.
HDC CreateScreenIC();
int SaveDC(HDC hdc);
// nSavedDC > 0 restores that level; < 0 counts back from the current one.
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);

// Attributes.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7

// Mapping.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt);
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsz);
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsz);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);

// Clipping. The results are region types (NULLREGION, SIMPLEREGION,
// COMPLEXREGION, or ERROR).
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int x, int y);
int GetClipBox(HDC hdc, LPRECT lprect);
// The region is given in device coordinates and copied; NULL removes the clip.
int SelectClipRgn(HDC hdc, HRGN hrgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, LPCRECT lprect);

// Regions.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(LPCRECT lprect);
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
BOOL PtInRegion(HRGN hrgn, int x, int y);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
int OffsetRgn(HRGN hrgn, int x, int y);

// Lines and shapes: outlined with the pen, filled with the brush.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
int FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);
int FrameRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);
BOOL InvertRect(HDC hdc, LPCRECT lprc);
BOOL DrawFocusRect(HDC hdc, LPCRECT lprc);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Text. Bytes are drawn as UTF-8 when they are valid UTF-8, else as
// Windows-1252; measuring uses the same conversion.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT lprect, LPCSTR lpString, UINT c,
                const INT* lpDx);
// A negative count means the string up to its NUL. Returns the height of
// the text; with DT_CALCRECT the rectangle is set to the text's extent.
int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm);
int GetTextFace(HDC hdc, int c, LPSTR lpName);
BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
// The advances of the bytes iFirst..iLast (each drawn alone) in logical
// units, unrounded. Unless GetFontLanguageInfo reports GCP_LIGATE, the
// advances of a text of bytes below 128 add up to the advance ExtTextOut
// draws it with, and rounded to GetTextExtentPoint32's width.
BOOL GetCharWidthFloat(HDC hdc, UINT iFirst, UINT iLast, float* lpBuffer);
// The same for the Unicode characters iFirst..iLast (UTF-16 units, each
// drawn alone).
BOOL GetCharWidthFloatW(HDC hdc, UINT iFirst, UINT iLast, float* lpBuffer);
// GCP_LIGATE when the selected font sets some pair of bytes below 128 other
// than glyph after glyph (ligatures such as "fi", contextual forms); 0
// otherwise. Kerning is never applied, so GCP_USEKERNING is never reported.
DWORD GetFontLanguageInfo(HDC hdc);
// Lists the installed families (lpszFamily NULL) or the styles of one
// family; the callback returns 0 to stop. Scalable fonts are reported as
// TRUETYPE_FONTTYPE.
int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC proc, LPARAM lParam);
// A test seam, like the 8-bit screen: fixed glyph metrics for every font on
// every device, so that measurements do not depend on the fonts installed.
// While set, every byte advances nAdvance pixels (GetTextExtentPoint32,
// GetCharWidth32, the advance of ExtTextOut), and GetTextMetrics gives the
// ascent, descent and external leading given, no internal leading, and
// nAdvance as the average and maximum width, whatever the font's face and
// size. Drawing still uses the real glyphs. Null goes back to the fonts'
// own metrics.
struct GDI_FIXED_FONT_METRICS {
  int nAdvance;
  int nAscent;
  int nDescent;
  int nExternalLeading;
};
void GdiSetFixedFontMetrics(const GDI_FIXED_FONT_METRICS* pMetrics);

// Bitmaps and DIBs.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Makes a bitmap compatible with hdc from a DIB (1, 4, 8, 16, 24 or 32 bits,
// uncompressed or bit fields, bottom-up or top-down); with CBM_INIT the
// pixels are set from lpbInit.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage);
// With lpvBits NULL fills the header (and the colour table). Returns the
// number of scan lines copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT colorUse);
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);
// ySrc is the lower-left corner of the source in the DIB, counted from its
// bottom row for bottom-up DIBs.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse);
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop);
// Monochrome and colour meet as in the platform: a monochrome source gives
// the destination's text colour for 0 and its background colour for 1; a
// colour source copied to monochrome gives 1 where it has the source's
// background colour.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);

// Icons (LoadIcon, ExtractIcon of the window layer) drawn over what is
// there, transparent where the icon is: DrawIcon at the system's icon size
// (SM_CXICON x SM_CYICON), DrawIconEx scaled to cx x cy (0: the icon size).
// The animation step, flicker-free brush and flags are accepted and ignored.
struct HICON__;
typedef HICON__* HICON;
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);

// Palettes. On a true-colour screen selecting and realizing change nothing
// that is drawn; in palette mode colours are mapped to the realized palette.
HPALETTE CreatePalette(const LOGPALETTE* plpal);
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries);
UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries);
UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
// A test seam: 8 makes the screen an 8-bit palette device (RC_PALETTE,
// 256 palette entries, 20 static colours); 32 (the default) true colour.
void GdiSetScreenBitsPixel(int bits);

// System colours come from the application's palette; the brushes are stock
// objects that need not be deleted.
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);
int GetSystemMetrics(int nIndex);

// (nNumber * nNumerator) / nDenominator rounded to the nearest integer; -1
// when nDenominator is 0 or the result does not fit.
int MulDiv(int nNumber, int nNumerator, int nDenominator);
