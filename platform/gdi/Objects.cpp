// Drawing objects: creation, selection, deletion and the stock objects.

#include <QPainterPath>
#include <QPolygon>

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/ui/DialogPrivate.h"

namespace gdi {

// This runs when DeleteObject or ReleaseSelection frees the object. Wrappers that still hold this
// handle are cleared, and magic is zeroed so the check in Obj no longer matches it.
GdiObj::~GdiObj() {
  // Wrappers that still name the handle forget it.
  if (owner && owner->m_hObject == Handle(this)) owner->m_hObject = nullptr;
  if (tempWrapper) tempWrapper->m_hObject = nullptr;
  magic = 0;
}

// A handle is the object's address. It is accepted only when the magic word there matches, and a
// null handle gives null.
GdiObj* Obj(HGDIOBJ h) {
  auto* o = reinterpret_cast<GdiObj*>(h);
  return o && o->magic == 0x47444930 ? o : nullptr;
}

namespace {

// Only the x part of the width is set; y stays 0.
PenObj* MakePen(UINT style, int width, COLORREF color) {
  auto* p = new PenObj;
  p->lp.lopnStyle = style;
  p->lp.lopnWidth = POINT{width, 0};
  p->lp.lopnColor = color;
  return p;
}

BrushObj* MakeBrush(UINT style, COLORREF color) {
  auto* b = new BrushObj;
  b->lb.lbStyle = style;
  b->lb.lbColor = color;
  return b;
}

// The face is copied into a zero-initialised LOGFONT, at most 31 characters, so the last byte
// stays the terminator.
FontObj* MakeFont(const char* face, int height, int pitchFamily, int weight = FW_NORMAL) {
  auto* f = new FontObj;
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfPitchAndFamily = BYTE(pitchFamily);
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

}  // namespace

// The table is built on the first call, detected by its first entry being empty, and lives for the
// rest of the program. Index 9 has no object, so it returns null, just like an index outside 0 to
// DEFAULT_GUI_FONT.
GdiObj* StockObject(int index) {
  static GdiObj* stock[DEFAULT_GUI_FONT + 1] = {};
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  if (!stock[0]) {
    stock[WHITE_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(192, 192, 192));
    stock[GRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(64, 64, 64));
    stock[BLACK_BRUSH] = MakeBrush(BS_SOLID, RGB(0, 0, 0));
    stock[NULL_BRUSH] = MakeBrush(BS_NULL, 0);
    stock[WHITE_PEN] = MakePen(PS_SOLID, 0, RGB(255, 255, 255));
    stock[BLACK_PEN] = MakePen(PS_SOLID, 0, RGB(0, 0, 0));
    stock[NULL_PEN] = MakePen(PS_NULL, 0, 0);
    // The system font is a bold sans serif of 16 pixels a cell; the fixed
    // fonts are the monospaced face.
    stock[SYSTEM_FONT] = MakeFont("MS Sans Serif", 16, VARIABLE_PITCH | FF_SWISS, FW_BOLD);
    stock[DEVICE_DEFAULT_FONT] = MakeFont("MS Sans Serif", 16, VARIABLE_PITCH | FF_SWISS, FW_BOLD);
    stock[ANSI_VAR_FONT] = MakeFont("MS Sans Serif", 13, VARIABLE_PITCH | FF_SWISS);
    stock[DEFAULT_GUI_FONT] = MakeFont("MS Sans Serif", -11, VARIABLE_PITCH | FF_SWISS);
    stock[ANSI_FIXED_FONT] = MakeFont("Courier New", 13, FIXED_PITCH | FF_MODERN);
    stock[OEM_FIXED_FONT] = MakeFont("Courier New", 13, FIXED_PITCH | FF_MODERN);
    stock[SYSTEM_FIXED_FONT] = MakeFont("Courier New", 16, FIXED_PITCH | FF_MODERN);
    auto* pal = new PaletteObj;
    pal->entries.assign(kStaticColors, kStaticColors + 20);
    stock[DEFAULT_PALETTE] = pal;
    // Every stock object is flagged, which makes DeleteObject refuse it.
    for (GdiObj* o : stock)
      if (o) o->stock = true;
  }
  return stock[index];
}

void AddSelection(GdiObj* o) {
  if (o) ++o->selections;
}

// Each device context that selects the object counts once. The last release frees the object only
// if DeleteObject was called while it was still selected.
void ReleaseSelection(GdiObj* o) {
  if (!o) return;
  if (--o->selections == 0 && o->deletePending) delete o;
}

// Only the red, green and blue bytes are read. Palette forms of a COLORREF are resolved by
// ResolveColor, not here.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The one conversion of the platform's text, shared with the windows.
QString ToQString(const char* text, int length) {
  // A null text, or a length of zero or less, gives an empty string; no terminator is searched
  // for.
  if (!text || length <= 0) return QString();
  return AfxTextToQt(text, length);
}

std::string FromQString(const QString& s) { return AfxTextFromQt(s).str(); }

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int i) { return Handle(StockObject(i)); }

// Stock objects and unknown handles give FALSE. An object still selected into a device context is
// only marked: the call returns TRUE, and the last ReleaseSelection frees it.
BOOL DeleteObject(HGDIOBJ hObject) {
  GdiObj* o = Obj(hObject);
  if (!o || o->stock) return FALSE;
  if (o->selections > 0) {
    o->deletePending = true;
    return TRUE;
  }
  delete o;
  return TRUE;
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
  GdiObj* o = Obj(h);
  if (!o) return 0;
  // With a null buffer, the full record size is returned and nothing is copied. Otherwise at most
  // c bytes are copied and that count is returned, so a short buffer receives a prefix of the
  // record.
  auto copy = [&](const void* src, int size) {
    if (!pv) return size;
    const int n = c < size ? c : size;
    std::memcpy(pv, src, size_t(n));
    return n;
  };
  switch (o->kind) {
    case ObjKind::Pen:
      return copy(&static_cast<PenObj*>(o)->lp, sizeof(LOGPEN));
    case ObjKind::Brush:
      return copy(&static_cast<BrushObj*>(o)->lb, sizeof(LOGBRUSH));
    case ObjKind::Font:
      return copy(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONT));
    case ObjKind::Bitmap: {
      auto* b = static_cast<BitmapObj*>(o);
      BITMAP bm{};
      bm.bmWidth = b->image.width();
      bm.bmHeight = b->image.height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = WORD(b->bitsPixel);
      // Bytes per row are rounded up to a multiple of 2. A 10-pixel monochrome bitmap gives (10 +
      // 15) / 16 * 2 = 2 bytes; a 3-pixel 32-bit one gives (96 + 15) / 16 * 2 = 12.
      bm.bmWidthBytes = ((bm.bmWidth * b->bitsPixel + 15) / 16) * 2;
      return copy(&bm, sizeof bm);
    }
    case ObjKind::Palette: {
      // A palette answers with its entry count only, as a 2-byte WORD.
      const WORD n = WORD(static_cast<PaletteObj*>(o)->entries.size());
      return copy(&n, sizeof n);
    }
    case ObjKind::Region:
      // Regions have no record to copy.
      return 0;
  }
  return 0;
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  // A negative width is stored as 0.
  if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) return nullptr;
  return reinterpret_cast<HPEN>(Handle(MakePen(UINT(iStyle), cWidth < 0 ? 0 : cWidth, color)));
}

// Only lopnWidth.x is read.
HPEN CreatePenIndirect(const LOGPEN* p) {
  return p ? CreatePen(int(p->lopnStyle), p->lopnWidth.x, p->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return reinterpret_cast<HBRUSH>(Handle(MakeBrush(BS_SOLID, color)));
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
  if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) return nullptr;
  BrushObj* b = MakeBrush(BS_HATCHED, color);
  b->lb.lbHatch = UINT_PTR(iHatch);
  // The hatch lines are drawn in the brush's colour; the gaps take the
  // background colour (or stay when the background mode is transparent).
  QImage img(8, 8, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  const QRgb ink = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
  // Pixels not set stay transparent. HS_CROSS sets row 7 and column 7, which is 15 pixels.
  // HS_DIAGCROSS sets both diagonals, 16 pixels, because in an 8-wide grid x == y and x == 7 - y
  // never meet.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (iHatch) {
        case HS_HORIZONTAL:
          on = y == 7;
          break;
        case HS_VERTICAL:
          on = x == 7;
          break;
        case HS_FDIAGONAL:
          on = x == y;
          break;
        case HS_BDIAGONAL:
          on = x == 7 - y;
          break;
        case HS_CROSS:
          on = x == 7 || y == 7;
          break;
        case HS_DIAGCROSS:
          on = x == y || x == 7 - y;
          break;
      }
      if (on) img.setPixel(x, y, ink);
    }
  b->pattern = img;
  return reinterpret_cast<HBRUSH>(Handle(b));
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  auto* bmp = ObjAs<BitmapObj>(reinterpret_cast<HGDIOBJ>(hbm), ObjKind::Bitmap);
  if (!bmp) return nullptr;
  BrushObj* b = MakeBrush(BS_PATTERN, 0);
  b->lb.lbHatch = reinterpret_cast<UINT_PTR>(hbm);
  // The pixels are copied, so later drawing into the bitmap leaves the brush unchanged. lbHatch
  // keeps the bitmap handle for GetObject.
  b->pattern = bmp->image.copy();
  b->monoPattern = bmp->bitsPixel == 1;
  return reinterpret_cast<HBRUSH>(Handle(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* p) {
  if (!p) return nullptr;
  // Any other style gives null.
  switch (p->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(p->lbColor);
    case BS_NULL:
      return reinterpret_cast<HBRUSH>(Handle(MakeBrush(BS_NULL, 0)));
    case BS_HATCHED:
      return CreateHatchBrush(int(p->lbHatch), p->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(p->lbHatch));
  }
  return nullptr;
}

HFONT CreateFontIndirect(const LOGFONT* lplf) {
  if (!lplf) return nullptr;
  auto* f = new FontObj;
  f->lf = *lplf;
  // Forcing the last byte keeps the face name terminated even when the caller filled all 32 bytes;
  // such a name keeps 31 characters.
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return reinterpret_cast<HFONT>(Handle(f));
}

HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                 DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                 DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  // The LOGFONT is zero-initialised, so a null face name leaves an empty name.
  LOGFONT lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = BYTE(bItalic);
  lf.lfUnderline = BYTE(bUnderline);
  lf.lfStrikeOut = BYTE(bStrikeOut);
  lf.lfCharSet = BYTE(iCharSet);
  lf.lfOutPrecision = BYTE(iOutPrecision);
  lf.lfClipPrecision = BYTE(iClipPrecision);
  lf.lfQuality = BYTE(iQuality);
  lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
  if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// Regions.

namespace {

HRGN MakeRegion(const QPainterPath& path, const QRegion& region) {
  auto* r = new RegionObj;
  r->path = path;
  r->region = region;
  return reinterpret_cast<HRGN>(Handle(r));
}

RegionObj* Region(HRGN h) { return ObjAs<RegionObj>(reinterpret_cast<HGDIOBJ>(h), ObjKind::Region); }

}  // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
  // The corners may come in any order. The inclusive QRect ends one short of the larger
  // coordinates, so right and bottom are exclusive: (0, 0, 10, 5) covers pixels 0 to 9 by 0 to 4.
  // Equal coordinates on either axis give an empty region.
  QRect r =
      QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
  QPainterPath path;
  path.addRect(QRectF(r.x(), r.y(), r.width(), r.height()));
  return MakeRegion(path, QRegion(r));
}

HRGN CreateRectRgnIndirect(LPCRECT lprect) {
  return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
  if (!pptl || cPoint < 0) return nullptr;
  QPolygon poly;
  for (int i = 0; i < cPoint; ++i) poly << QPoint(pptl[i].x, pptl[i].y);
  const Qt::FillRule rule = iMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  QPainterPath path;
  path.setFillRule(rule);
  // Fewer than three points give an empty path and an empty region, but a handle is still
  // returned.
  if (cPoint >= 3) path.addPolygon(QPolygonF(poly));
  path.closeSubpath();
  return MakeRegion(path, cPoint >= 3 ? QRegion(poly, rule) : QRegion());
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
  RegionObj* r = Region(hrgn);
  return r && r->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
  RegionObj* r = Region(hrgn);
  if (!r || !lprc) return ERROR;
  const QRect b = r->region.boundingRect();
  *lprc = r->region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return r->region.isEmpty() ? NULLREGION : r->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int OffsetRgn(HRGN hrgn, int x, int y) {
  RegionObj* r = Region(hrgn);
  if (!r) return ERROR;
  // The pixel region and the path both move, which keeps them in step.
  r->region.translate(x, y);
  r->path.translate(x, y);
  return r->region.isEmpty() ? NULLREGION : r->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The product is taken in 64 bits, so nNumber * nNumerator cannot overflow before the division. A
// zero denominator, or a result outside the 32-bit range, gives -1.
int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  long long p = (long long)nNumber * nNumerator;
  long long d = nDenominator;
  // Moving the sign to the numerator lets the rounding work on a positive divisor; for example,
  // MulDiv(5, 1, -2) becomes -5 over 2.
  if (d < 0) {
    p = -p;
    d = -d;
  }
  // Halves round away from zero.
  const long long result = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return int(result);
}
