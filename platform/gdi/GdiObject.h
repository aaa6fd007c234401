/*
 * C++ objects wrap drawing handles: CGdiObject keeps the handle in m_hObject, and each subclass's
 * Create methods call the matching function of Gdi.h and give the new handle to Attach, returning
 * its result. The typed FromHandle functions static_cast what CGdiObject::FromHandle returns. The
 * conversion operators let an object be passed wherever its handle type is expected, which the
 * forwarding members themselves use with *this. Copying is deleted, so at most one object can hold
 * a handle through copying.
 */
#pragma once
// The framework's drawing objects over the handles of Gdi.h. An object owns
// its handle and deletes it when destroyed, unless it was detached.
// FromHandle gives a wrapper for any handle; for a handle that no object
// owns, the wrapper lives as long as the handle.

#include "platform/core/String.h"
#include "platform/gdi/Gdi.h"

class CDC;

// The destructor is virtual, so deleting a subclass through a CGdiObject pointer runs the right
// destructor.
class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // This is public and null until a handle is attached or created.
  HGDIOBJ m_hObject = nullptr;

  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  static CGdiObject* FromHandle(HGDIOBJ hObject);
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
  BOOL CreateStockObject(int nIndex);
  // Nothing is unrealized; the result only reports whether a handle is held.
  BOOL UnrealizeObject() { return m_hObject != nullptr; }

 private:
  friend class CDC;
  // This is private. Apart from CGdiObject's own members, only CDC, as a friend, can read or
  // change it.
  bool m_bTemporary = false;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor cannot return the BOOL from CreatePen, so a caller learns whether creation
  // worked only by looking at GetSafeHandle.
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  static CPen* FromHandle(HPEN hPen) {
    return static_cast<CPen*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(hPen)));
  }
  operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePen(nPenStyle, nWidth, crColor)));
  }
  BOOL CreatePenIndirect(LOGPEN* lpLogPen) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePenIndirect(lpLogPen)));
  }
  // The size passed is sizeof(LOGPEN), and GetObject's count is returned unchanged.
  int GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }
};

class CBitmap;

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // explicit keeps a bare COLORREF from silently turning into a brush.
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  // The hatch index comes first, then the colour, as in ::CreateHatchBrush.
  CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
  explicit CBrush(CBitmap* pBitmap);
  static CBrush* FromHandle(HBRUSH hBrush) {
    return static_cast<CBrush*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(hBrush)));
  }
  operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF crColor) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateSolidBrush(crColor)));
  }
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateHatchBrush(nIndex, crColor)));
  }
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateBrushIndirect(lpLogBrush)));
  }
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  // A brush of the system colour that stays as it is when the colour changes.
  BOOL CreateSysColorBrush(int nIndex) { return CreateSolidBrush(::GetSysColor(nIndex)); }
  // The size passed is sizeof(LOGBRUSH), and GetObject's result is passed through.
  int GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
 public:
  static CFont* FromHandle(HFONT hFont) {
    return static_cast<CFont*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(hFont)));
  }
  operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateFontIndirect(lpLogFont)));
  }
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  // nPointSize in tenths of a point, converted with the device context's
  // vertical resolution (the screen's when pDC is NULL).
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
  // The size passed is sizeof(LOGFONT); a caller's buffer must hold a whole LOGFONT.
  int GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
 public:
  static CBitmap* FromHandle(HBITMAP hBitmap) {
    return static_cast<CBitmap*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(hBitmap)));
  }
  operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
  // Loads resources/bitmaps/<name>.bmp (or .png) from the program's
  // resources, compatible with the screen; the name may be
  // MAKEINTRESOURCE(id).
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateBitmapIndirect(const BITMAP* lpBitmap);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  // BITMAP receives the description of the bitmap, not its pixels; the bits come from
  // GetBitmapBits.
  int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
    // *this converts through operator HBITMAP. The count is cast to LONG, and the LONG result back
    // to DWORD.
    return DWORD(::GetBitmapBits(*this, LONG(dwCount), lpBits));
  }
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) {
    // The count goes through unchanged as a DWORD, and the LONG result is cast to DWORD.
    return DWORD(::SetBitmapBits(*this, dwCount, lpBits));
  }
};

class CPalette : public CGdiObject {
 public:
  static CPalette* FromHandle(HPALETTE hPalette) {
    return static_cast<CPalette*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(hPalette)));
  }
  operator HPALETTE() const { return reinterpret_cast<HPALETTE>(m_hObject); }
  BOOL CreatePalette(const LOGPALETTE* lpLogPalette) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePalette(lpLogPalette)));
  }
  int GetEntryCount();
  UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, PALETTEENTRY* lpPaletteColors) const {
    // These members are const because they only read through the handle, which *this supplies
    // through operator HPALETTE.
    return ::GetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
  }
  UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, const PALETTEENTRY* lpPaletteColors) {
    return ::SetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
  }
  // The index into the palette is returned exactly as ::GetNearestPaletteIndex gives it.
  UINT GetNearestPaletteIndex(COLORREF crColor) const { return ::GetNearestPaletteIndex(*this, crColor); }
};

class CRgn : public CGdiObject {
 public:
  static CRgn* FromHandle(HRGN hRgn) {
    return static_cast<CRgn*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(hRgn)));
  }
  operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateRectRgn(x1, y1, x2, y2)));
  }
  BOOL CreateRectRgnIndirect(LPCRECT lpRect) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateRectRgnIndirect(lpRect)));
  }
  BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePolygonRgn(lpPoints, nCount, nMode)));
  }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  // This takes a POINT and forwards its x and y to the same function as the overload above.
  BOOL PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
  int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(*this, lpRect); }
  // This moves the region held by the handle in place and returns the region type from
  // ::OffsetRgn.
  int OffsetRgn(int x, int y) { return ::OffsetRgn(*this, x, y); }
};
