/*
 * Declares the free rectangle functions and three wrapper classes that derive from the plain
 * shapes, so a CPoint, CSize or CRect can be passed wherever a POINT, SIZE or RECT is expected.
 * CRect's members forward to the free functions with this as the rectangle. Its operators are
 * built from OffsetRect, IntersectRect and UnionRect, and CPoint's arithmetic goes through Offset.
 * Subtracting two points gives a CSize, and adding a size to a point or rectangle moves it.
 */
#pragma once
// Points, sizes and rectangles in the platform's shapes (POINT, SIZE, RECT
// with 32-bit members) and the framework's wrappers CPoint, CSize and CRect.
// A rectangle includes its left and top edges and excludes its right and
// bottom edges; "normalized" means left <= right and top <= bottom.

#include "platform/core/WinTypes.h"

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
// Coordinates packed as signed 16-bit values, half the width of POINT's.
typedef struct POINTS {
  SHORT x;
  SHORT y;
} POINTS;

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, LPCRECT lprcSrc);
BOOL IsRectEmpty(LPCRECT lprc);
BOOL EqualRect(LPCRECT lprc1, LPCRECT lprc2);
BOOL PtInRect(LPCRECT lprc, POINT pt);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL InflateRect(LPRECT lprc, int dx, int dy);
// Both return FALSE and an empty destination when the result is empty.
BOOL IntersectRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);
BOOL UnionRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);
// a is returned unchanged when b does not span a whole side of it.
BOOL SubtractRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
  CSize(SIZE initSize) : SIZE(initSize) {}
  // Takes a point's x and y as cx and cy, so a position can serve as an offset.
  CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}
  BOOL operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  BOOL operator!=(SIZE s) const { return !(*this == s); }
  // Exact overloads, so that C++20's reversed comparisons stay unambiguous.
  BOOL operator==(const CSize& s) const { return *this == static_cast<const SIZE&>(s); }
  BOOL operator!=(const CSize& s) const { return !(*this == s); }
  void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
  void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  // Negates both parts: CSize(3,-4) becomes (-3,4).
  CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int initX, int initY) : POINT{initX, initY} {}
  CPoint(POINT initPt) : POINT(initPt) {}
  CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
  // A point packed in a message's lParam: signed 16-bit x and y.
  explicit CPoint(LPARAM dwPoint) : POINT{(SHORT)LOWORD(dwPoint), (SHORT)HIWORD(dwPoint)} {}
  void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
  void Offset(POINT pt) { Offset(pt.x, pt.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  BOOL operator==(POINT pt) const { return x == pt.x && y == pt.y; }
  BOOL operator!=(POINT pt) const { return !(*this == pt); }
  BOOL operator==(const CPoint& pt) const { return *this == static_cast<const POINT&>(pt); }
  BOOL operator!=(const CPoint& pt) const { return !(*this == pt); }
  void operator+=(SIZE s) { Offset(s); }
  // Subtraction is an Offset by the negated parts.
  void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
  void operator+=(POINT pt) { Offset(pt); }
  void operator-=(POINT pt) { Offset(-pt.x, -pt.y); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
  // Two points differ by a displacement: (5,7) minus (2,3) is CSize(3,4).
  CSize operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& src) : RECT(src) {}
  // lpSrc is dereferenced without a check, so it must not be null.
  CRect(LPCRECT lpSrc) : RECT(*lpSrc) {}
  // Origin plus extent: (10,20) with size (30,40) gives {10,20,40,60}.
  CRect(POINT pt, SIZE s) : RECT{pt.x, pt.y, pt.x + s.cx, pt.y + s.cy} {}
  CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Width and Height turn negative for a rectangle that is not normalized.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // The corners are references to the left/top and right/bottom field pairs viewed as a CPoint, so
  // writing through them moves that corner.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division truncates toward zero: {0,0,5,5} centers at (2,2), and {-5,-5,0,0} at
  // (-2,-2).
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // These conversions let a CRect be handed to the free functions and to any parameter taking
  // LPRECT or LPCRECT.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Null means all four fields are zero; {5,5,5,5} is empty yet not null.
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(LPCRECT lpSrc) { ::CopyRect(this, lpSrc); }
  BOOL EqualRect(LPCRECT lpRect) const { return ::EqualRect(this, lpRect); }
  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  // The four fields are per-side amounts, not coordinates: {1,2,3,4} grows the left by 1, the top
  // by 2, the right by 3 and the bottom by 4.
  void InflateRect(LPCRECT lpRect) { left -= lpRect->left; top -= lpRect->top; right += lpRect->right; bottom += lpRect->bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // Deflating {0,0,10,10} by (2,3) gives {2,3,8,7}.
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(LPCRECT lpRect) { left += lpRect->left; top += lpRect->top; right -= lpRect->right; bottom -= lpRect->bottom; }
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  void NormalizeRect();
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& src) { ::CopyRect(this, &src); return *this; }
  BOOL operator==(const RECT& r) const { return ::EqualRect(this, &r); }
  BOOL operator!=(const RECT& r) const { return !::EqualRect(this, &r); }
  BOOL operator==(const CRect& r) const { return ::EqualRect(this, &r); }
  BOOL operator!=(const CRect& r) const { return !::EqualRect(this, &r); }
  void operator+=(POINT pt) { OffsetRect(pt); }
  void operator+=(SIZE s) { OffsetRect(s); }
  void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
  void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
  // this is both destination and source, which works because IntersectRect reads both sources
  // before writing. When there is no overlap, all four fields become zero.
  void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
  void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }
  CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt); return r; }
  CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
  CRect operator+(SIZE s) const { CRect r(*this); r.OffsetRect(s); return r; }
  CRect operator-(SIZE s) const { CRect r(*this); r.OffsetRect(-s.cx, -s.cy); return r; }
  CRect operator&(const RECT& r2) const { CRect r; ::IntersectRect(&r, this, &r2); return r; }
  // The result starts as a zeroed CRect, so two empty operands give {0,0,0,0}.
  CRect operator|(const RECT& r2) const { CRect r; ::UnionRect(&r, this, &r2); return r; }
};
