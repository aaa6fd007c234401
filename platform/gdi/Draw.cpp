// Lines, shapes, fills and pixels.

#include <QPainterPath>
#include <QPolygon>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/gdi/Raster.h"

namespace gdi {

// Each binary raster mode maps to the Qt raster op that combines pen and destination in the same
// way. Any other value falls to CompositionMode_Source, which plainly overwrites, and R2_COPYPEN
// is among those values. DrawShape handles R2_NOP before this is reached.
QPainter::CompositionMode Rop2Mode(int rop2) {
  switch (rop2) {
    case R2_BLACK:
      return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
      return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
      return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
      return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
      return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
      return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
      return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
      return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
      return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
      return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
      return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
      return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE:
      return QPainter::RasterOp_SetDestination;
    default:
      return QPainter::CompositionMode_Source;
  }
}

// The device width is the logical width times the absolute horizontal scale, rounded: width 3 at
// scale 0.5 gives lround(1.5) = 2, a geometric pen with round caps and joins. Widths 0 and 1 give
// a cosmetic pen one device pixel wide. Dash styles apply only to such thin pens, with lengths in
// pixels; a wide pen always draws solid.
QPen MakeQPen(const DcImpl* dc) {
  const PenObj* pen = dc->st.pen;
  if (!pen || pen->lp.lopnStyle == PS_NULL) return QPen(Qt::NoPen);
  QPen qp(QColor::fromRgb(ResolveColor(dc, pen->lp.lopnColor)));
  const int width = int(std::lround(pen->lp.lopnWidth.x * std::abs(dc->ScaleX())));
  if (width <= 1) {
    // A one-pixel line: the end point is not drawn.
    qp.setCosmetic(true);
    qp.setWidth(1);
    qp.setCapStyle(Qt::FlatCap);
    switch (pen->lp.lopnStyle) {
      case PS_DASH:
        qp.setDashPattern({18, 6});
        break;
      case PS_DOT:
        qp.setDashPattern({3, 3});
        break;
      case PS_DASHDOT:
        qp.setDashPattern({9, 6, 3, 6});
        break;
      case PS_DASHDOTDOT:
        qp.setDashPattern({9, 3, 3, 3, 3, 3});
        break;
      default:
        break;
    }
  } else {
    qp.setWidth(width);
    qp.setCapStyle(Qt::RoundCap);
    qp.setJoinStyle(Qt::RoundJoin);
  }
  return qp;
}

// dc is not consulted; only the brush's existence and style decide.
bool HasBrush(const DcImpl* dc, const BrushObj* brush) {
  (void)dc;
  return brush && brush->lb.lbStyle != BS_NULL;
}

// Solid brushes resolve their colour directly. Hatch and pattern brushes become a tiled image
// shifted by the context's brush origin, so the tiles line up with that origin.
QBrush MakeQBrush(const DcImpl* dc, const BrushObj* brush) {
  if (!brush || brush->lb.lbStyle == BS_NULL) return QBrush(Qt::NoBrush);
  if (brush->lb.lbStyle == BS_SOLID) return QBrush(QColor::fromRgb(ResolveColor(dc, brush->lb.lbColor)));
  QImage pattern = PatternImage(dc, brush);
  QBrush qb(pattern);
  qb.setTransform(QTransform::fromTranslate(dc->st.brushOrg.x, dc->st.brushOrg.y));
  return qb;
}

// brush must be non-null because its pattern is read at once. Each pixel is rewritten in place by
// the first branch that applies, so a hatched brush's transparent pixels are not passed through
// the monochrome threshold.
QImage PatternImage(const DcImpl* dc, const BrushObj* brush) {
  QImage img = brush->pattern.convertToFormat(QImage::Format_ARGB32);
  const QRgb fg = ResolveColor(dc, dc->st.textColor), bg = ResolveColor(dc, dc->st.bkColor);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (brush->monoPattern) {
        // Monochrome patterns: 0 takes the text colour, 1 the background.
        row[x] = (row[x] & 0xFFFFFF) ? bg : fg;
      } else if (brush->lb.lbStyle == BS_HATCHED && qAlpha(row[x]) == 0) {
        row[x] = dc->st.bkMode == OPAQUE ? bg : 0;
      } else if (dc->IsMono()) {
        // Threshold at gray 128: a pixel of gray 127 becomes opaque black, and 128 becomes opaque
        // white.
        row[x] = qGray(row[x]) >= 128 ? 0xFFFFFFFF : 0xFF000000;
      }
    }
  }
  return img;
}

}  // namespace gdi

using namespace gdi;

namespace {

// Runs a shape with the pen and brush of the context, the mixing mode
// applied.
template <class F>
BOOL DrawShape(HDC hdc, const QRect& touched, F&& draw) {
  // With R2_NOP the call succeeds without painting. The area handed to PaintScope reaches 64
  // device pixels past the shape's bounds on each side. When the scope is not active, nothing is
  // drawn and the call still reports success.
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  if (dc->st.rop2 == R2_NOP) return TRUE;
  PaintScope scope(dc, touched.adjusted(-64, -64, 64, 64));
  if (!scope.Active()) return TRUE;
  QPainter& p = scope.P();
  p.setCompositionMode(Rop2Mode(dc->st.rop2));
  draw(p, *dc);
  return TRUE;
}

}  // namespace

// Only the logical current position changes; the previous one is written to lppt when it is given.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->st.current;
  dc->st.current = POINT{x, y};
  return TRUE;
}

// The current position moves before drawing, so the next LineTo starts here even when R2_NOP or an
// inactive scope skips the painting. Equal end points draw nothing.
BOOL LineTo(HDC hdc, int x, int y) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  const QPoint a = dc->ToDevicePoint(dc->st.current.x, dc->st.current.y), b = dc->ToDevicePoint(x, y);
  dc->st.current = POINT{x, y};
  return DrawShape(hdc, QRect(a, b).normalized(), [&](QPainter& p, DcImpl& d) {
    p.setPen(MakeQPen(&d));
    if (a != b) p.drawLine(a, b);
  });
}

// Fewer than two points fail. The points are converted to device space once, before the scope
// opens.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < cpt; ++i) poly << dc->ToDevicePoint(apt[i].x, apt[i].y);
  return DrawShape(hdc, poly.boundingRect(), [&](QPainter& p, DcImpl& d) {
    p.setPen(MakeQPen(&d));
    p.drawPolyline(poly);
  });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  const QRect r = dc->ToDeviceRect(left, top, right, bottom);
  return DrawShape(hdc, r, [&](QPainter& p, DcImpl& d) {
    const QPen pen = MakeQPen(&d);
    // Example: without a pen, logical 0,0,10,10 fills a 9 x 9 area, and a rectangle under 2 pixels
    // in either direction fills nothing.
    if (pen.style() == Qt::NoPen) {
      // Without a pen the filled area is one pixel smaller each way.
      if (HasBrush(&d, d.st.brush) && r.width() > 1 && r.height() > 1)
        p.fillRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1), MakeQBrush(&d, d.st.brush));
      return;
    }
    if (r.width() < 1 || r.height() < 1) return;
    // The fill goes first so that the outline is drawn over its edge pixels.
    if (HasBrush(&d, d.st.brush)) p.fillRect(r, MakeQBrush(&d, d.st.brush));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The cosmetic outline runs along the last included column and row. Square caps fill the
    // corners that the flat caps would leave open.
    if (pen.isCosmetic()) {
      QPen square = pen;
      square.setCapStyle(Qt::SquareCap);
      p.setPen(square);
      p.drawRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
    } else {
      const int w = pen.width();
      QPen inside = pen;
      inside.setJoinStyle(Qt::MiterJoin);
      p.setPen(inside);
      // The stroke is inset by half the width so it stays inside r: with w = 4 on 0..10 the path
      // runs 2..8 and the stroke covers 0..10. Miter joins keep the corners square.
      p.drawRect(QRectF(r).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    }
  });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  const QRect r = dc->ToDeviceRect(left, top, right, bottom);
  return DrawShape(hdc, r, [&](QPainter& p, DcImpl& d) {
    p.setPen(MakeQPen(&d));
    p.setBrush(MakeQBrush(&d, d.st.brush));
    // Shrinking by one keeps the right and bottom edges out, as with Rectangle. The fill is
    // NoBrush when the context has no brush.
    p.drawEllipse(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
  });
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < cpt; ++i) poly << dc->ToDevicePoint(apt[i].x, apt[i].y);
  return DrawShape(hdc, poly.boundingRect(), [&](QPainter& p, DcImpl& d) {
    QPen pen = MakeQPen(&d);
    if (pen.isCosmetic()) pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(MakeQBrush(&d, d.st.brush));
    // Any fill mode other than WINDING uses odd-even filling.
    p.drawPolygon(poly, d.st.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  });
}

// FillRect does not pass through DrawShape, so the ROP2 mixing mode does not affect it. Invalid
// context, rectangle or brush gives 0.
int FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lprc) return FALSE;
  // A system colour number plus one stands for that colour's brush.
  if (reinterpret_cast<uintptr_t>(hbr) <= COLOR_INFOBK + 1 && hbr)
    hbr = GetSysColorBrush(int(reinterpret_cast<uintptr_t>(hbr) - 1));
  auto* brush = ObjAs<BrushObj>(reinterpret_cast<HGDIOBJ>(hbr), ObjKind::Brush);
  if (!brush) return FALSE;
  const QRect r = dc->ToDeviceRect(lprc->left, lprc->top, lprc->right, lprc->bottom);
  if (r.isEmpty() || brush->lb.lbStyle == BS_NULL) return TRUE;
  PaintScope scope(dc, r);
  if (scope.Active()) scope.P().fillRect(r, MakeQBrush(dc, brush));
  return TRUE;
}

// FrameRect accepts no system colour numbers, unlike FillRect.
int FrameRect(HDC hdc, LPCRECT lprc, HBRUSH hbr) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lprc) return FALSE;
  auto* brush = ObjAs<BrushObj>(reinterpret_cast<HGDIOBJ>(hbr), ObjKind::Brush);
  if (!brush) return FALSE;
  const QRect r = dc->ToDeviceRect(lprc->left, lprc->top, lprc->right, lprc->bottom);
  if (r.isEmpty()) return TRUE;
  PaintScope scope(dc, r);
  if (!scope.Active()) return TRUE;
  const QBrush qb = MakeQBrush(dc, brush);
  QPainter& p = scope.P();
  // Four one-pixel bands are drawn. QRect's bottom() and right() are the last included row and
  // column, so every band lies inside r and the corners are covered twice.
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), qb);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), qb);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height()), qb);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), qb);
  return TRUE;
}

BOOL InvertRect(HDC hdc, LPCRECT lprc) {
  if (!lprc) return FALSE;
  // The rectangle becomes a width and height in logical units, handed to PatBlt with DSTINVERT.
  return PatBlt(hdc, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, LPCRECT lprc) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lprc) return FALSE;
  const QRect r = dc->ToDeviceRect(lprc->left, lprc->top, lprc->right, lprc->bottom);
  if (r.isEmpty()) return TRUE;
  PaintScope scope(dc, r);
  if (!scope.Active()) return TRUE;
  // A dotted frame drawn by inverting every other pixel from the corner, so
  // that drawing it twice removes it.
  QPainter& p = scope.P();
  // XOR with white inverts the chosen pixels. A pixel inverted twice in one call would return to
  // what it was before.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  const QColor white(255, 255, 255);
  // Pixels sit at even offsets from the left: a width of 5 gives x = 0, 2, 4. When the height is
  // 1, top and bottom are the same row, so the second row is skipped.
  for (int x = r.left(); x <= r.right(); x += 2) {
    p.fillRect(QRect(x, r.top(), 1, 1), white);
    if (r.height() > 1) p.fillRect(QRect(x, r.bottom(), 1, 1), white);
  }
  // The side columns start two rows down and stop before the bottom row, so the corners already
  // set by the top and bottom rows are not inverted again. When the width is 1, the single column
  // is not done twice.
  for (int y = r.top() + 2; y < r.bottom(); y += 2) {
    p.fillRect(QRect(r.left(), y, 1, 1), white);
    if (r.width() > 1) p.fillRect(QRect(r.right(), y, 1, 1), white);
  }
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  const QRect r = dc->ToDeviceRect(x, y, x + w, y + h);
  if (r.isEmpty()) return TRUE;
  // No source context is given, so the raster op combines only the pattern and the destination.
  return RasterOp(dc, r, nullptr, QPoint(), rop);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return CLR_INVALID;
  const QPoint p = dc->ToDevicePoint(x, y);
  // A point outside the clip fails before anything is painted.
  if (!dc->ClipRegion().contains(p)) return CLR_INVALID;
  const QRgb rgb = ResolveColor(dc, color);
  PaintScope scope(dc, QRect(p, QSize(1, 1)));
  if (scope.Active()) scope.P().fillRect(QRect(p, QSize(1, 1)), QColor::fromRgb(rgb));
  // Reading the pixel back returns the colour actually stored, which may differ from the request
  // after ResolveColor. The read-back happens even when the scope was inactive.
  return GetPixel(hdc, x, y);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return CLR_INVALID;
  const QImage* img = dc->Image();
  const QPoint p = dc->ToDevicePoint(x, y);
  // CLR_INVALID is returned when there is no backing image, or the point is outside that image or
  // outside the clip.
  if (!img || !img->rect().contains(p) || !dc->ClipRegion().contains(p)) return CLR_INVALID;
  const QRgb c = img->pixel(p);
  // Alpha is dropped; only the red, green and blue channels are packed.
  return RGB(qRed(c), qGreen(c), qBlue(c));
}
