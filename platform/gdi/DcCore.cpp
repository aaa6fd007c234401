// Device contexts: creation, saved states, attributes, mapping, clipping,
// device capabilities and the painter of one drawing operation.

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QWidget>

#include <cmath>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiPrivate.h"

namespace gdi {

namespace {

// One 1×1 black RGB32 image, created on first use and never freed. It is marked stock and 1 bit
// per pixel, so every new memory context starts on a single monochrome pixel. Because it is stock,
// SelectObject records no owner for it, and any number of contexts can hold it.
BitmapObj* DefaultBitmap() {
  static BitmapObj* bmp = [] {
    auto* b = new BitmapObj;
    b->image = QImage(1, 1, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    b->bitsPixel = 1;
    b->stock = true;
    return b;
  }();
  return bmp;
}

// Raises the selection count of each object in the state. Every DcState held by a context, current
// or saved, is counted once, and ReleaseState undoes exactly this.
void AddState(DcState& s) {
  AddSelection(s.pen);
  AddSelection(s.brush);
  AddSelection(s.font);
  AddSelection(s.palette);
  AddSelection(s.bitmap);
}

void ReleaseState(DcState& s) {
  ReleaseSelection(s.pen);
  ReleaseSelection(s.brush);
  ReleaseSelection(s.font);
  ReleaseSelection(s.palette);
  ReleaseSelection(s.bitmap);
}

// Without a GUI application or a primary screen, answers 1024×768, so screen contexts and
// GetDeviceCaps still have a size.
QSize ScreenSize() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  return QSize(1024, 768);
}

int RegionType(const QRegion& r) {
  return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Divides with halves rounded away from zero, moving the sign to the numerator first. For example
// 7/2 gives 4, -7/2 gives -4, and 7/-2 becomes -7/2, giving -4.
long RoundDiv(long long num, long long den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return long(num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
}

}  // namespace

// A handle is the DcImpl's address. It counts as a context only while its magic field holds the
// tag; the destructor sets that field to zero.
DcImpl* Dc(HDC h) {
  auto* d = reinterpret_cast<DcImpl*>(h);
  return d && d->magic == 0x44433030 ? d : nullptr;
}

// Every new context starts with the stock black pen, white brush, system font and default palette.
// Memory contexts also start with the shared default bitmap. AddState counts these so the
// destructor's ReleaseState balances.
DcImpl* NewDc(DcKind kind) {
  auto* dc = new DcImpl;
  dc->kind = kind;
  dc->st.pen = static_cast<PenObj*>(StockObject(BLACK_PEN));
  dc->st.brush = static_cast<BrushObj*>(StockObject(WHITE_BRUSH));
  dc->st.font = static_cast<FontObj*>(StockObject(SYSTEM_FONT));
  dc->st.palette = static_cast<PaletteObj*>(StockObject(DEFAULT_PALETTE));
  if (kind == DcKind::Memory) {
    dc->st.bitmap = DefaultBitmap();
    dc->st.bitmap->selectedIn = nullptr;  // shared by every new memory context
  }
  AddState(dc->st);
  return dc;
}

// Clears the handles of the CDC wrappers first, so none keeps pointing here. It then drops this
// context's claim on its bitmap, so the bitmap can be selected elsewhere, and releases the current
// state and every saved state.
DcImpl::~DcImpl() {
  if (wrapper && wrapper->m_hDC == Handle(this)) wrapper->m_hDC = wrapper->m_hAttribDC = nullptr;
  if (tempWrapper) tempWrapper->m_hDC = tempWrapper->m_hAttribDC = nullptr;
  if (st.bitmap && st.bitmap->selectedIn == this) st.bitmap->selectedIn = nullptr;
  ReleaseState(st);
  for (DcState& s : saved) ReleaseState(s);
  magic = 0;
}

// A memory context without a bitmap is 1×1, and a window context without a widget, or a printer
// context without a job, is 0×0.
QSize DcImpl::SurfaceSize() const {
  switch (kind) {
    case DcKind::Memory:
      return st.bitmap ? st.bitmap->image.size() : QSize(1, 1);
    case DcKind::Screen:
      return ScreenSize();
    case DcKind::Window:
      return widget ? widget->size() : QSize(0, 0);
    case DcKind::Printer:
      return printer ? printer->PageRect().size() : QSize(0, 0);
  }
  return QSize();
}

// The clip in effect, in device pixels: the selected clip or the whole surface, further limited to
// the paint region while a window is painting.
QRegion DcImpl::ClipRegion() const {
  QRegion r = st.clip ? *st.clip : QRegion(QRect(QPoint(0, 0), SurfaceSize()));
  if (kind == DcKind::Window && inPaint) r &= paintRegion;
  return r;
}

// The viewport-to-window extent ratio in the scaled modes, and 1 otherwise; for example, viewport
// 200 over window 100 gives 2.0.
double DcImpl::ScaleX() const {
  if (st.mapMode != MM_ANISOTROPIC && st.mapMode != MM_ISOTROPIC) return 1.0;
  return double(st.viewportExt.cx) / double(st.windowExt.cx);
}

double DcImpl::ScaleY() const {
  if (st.mapMode != MM_ANISOTROPIC && st.mapMode != MM_ISOTROPIC) return 1.0;
  return double(st.viewportExt.cy) / double(st.windowExt.cy);
}

// Floating-point form of the mapping, without rounding.
QPointF DcImpl::ToDevice(double x, double y) const {
  return QPointF((x - st.windowOrg.x) * ScaleX() + st.viewportOrg.x,
                 (y - st.windowOrg.y) * ScaleY() + st.viewportOrg.y);
}

// The scaled modes multiply in 64 bits before dividing, so large coordinates times extents do not
// overflow. For example, x = 10, window origin 0, extents 3/4 and viewport origin 5 give
// RoundDiv(30,4) = 8, then 13.
QPoint DcImpl::ToDevicePoint(int x, int y) const {
  if (st.mapMode != MM_ANISOTROPIC && st.mapMode != MM_ISOTROPIC)
    return QPoint(x - st.windowOrg.x + st.viewportOrg.x, y - st.windowOrg.y + st.viewportOrg.y);
  return QPoint(
      int(RoundDiv((long long)(x - st.windowOrg.x) * st.viewportExt.cx, st.windowExt.cx)) + st.viewportOrg.x,
      int(RoundDiv((long long)(y - st.windowOrg.y) * st.viewportExt.cy, st.windowExt.cy)) + st.viewportOrg.y);
}

// Sorts the corners so a flipped axis still gives a positive size. The width is x1 - x0, which
// leaves out the right and bottom edges as GDI rectangles do.
QRect DcImpl::ToDeviceRect(int l, int t, int r, int b) const {
  const QPoint a = ToDevicePoint(l, t), c = ToDevicePoint(r, b);
  const int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
  const int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Exact inverse of ToDevice, without rounding; callers round.
QPointF DcImpl::ToLogical(double x, double y) const {
  return QPointF((x - st.viewportOrg.x) / ScaleX() + st.windowOrg.x,
                 (y - st.viewportOrg.y) / ScaleY() + st.windowOrg.y);
}

// Opens a painter for one drawing operation, and leaves m_painter null when there is nowhere to
// draw. A memory context gets its own painter on the bitmap's image. A window context borrows the
// active paint-event painter. A printer context borrows the printer's painter only after a page is
// started, and marks the page as drawn. A screen context gets no painter. A borrowed painter's
// state is saved so the destructor can restore it.
PaintScope::PaintScope(DcImpl* dc, const QRect& touched) : m_dc(dc), m_touched(touched) {
  if (!dc) return;
  switch (dc->kind) {
    case DcKind::Memory:
      if (QImage* img = dc->Image(); img && !img->isNull()) m_own = std::make_unique<QPainter>(img);
      break;
    case DcKind::Window:
      // Only inside the window's paint event is there a painter.
      if (dc->painter && dc->widget && dc->painter->isActive()) {
        m_painter = dc->painter;
        m_external = true;
        m_painter->save();
      }
      break;
    case DcKind::Printer:
      if (dc->printer && dc->printer->Painter() && dc->pageStarted) {
        m_painter = dc->printer->Painter();
        m_external = true;
        m_painter->save();
        dc->pageDrawn = true;
      }
      break;
    case DcKind::Screen:
      break;
  }
  if (m_own) {
    // A painter that failed to begin on the image is dropped and nothing is drawn.
    if (!m_own->isActive()) {
      m_own.reset();
      return;
    }
    m_painter = m_own.get();
  }
  if (!m_painter) return;
  m_painter->setRenderHint(QPainter::Antialiasing, false);
  m_painter->setRenderHint(QPainter::TextAntialiasing, !dc->IsMono());
  // The clip is in device pixels, the same space the drawing coordinates are mapped to.
  m_painter->setClipRegion(dc->ClipRegion());
}

// A borrowed painter only gets its state back. An own painter is ended first, so the image holds
// every pixel before the touched area (a null rectangle means the whole image) is brought to the
// bitmap's format.
PaintScope::~PaintScope() {
  if (!m_painter) return;
  if (m_external) {
    m_painter->restore();
    return;
  }
  m_own->end();
  if (m_dc->kind != DcKind::Memory) return;
  QImage* img = m_dc->Image();
  const QRect area = m_touched.isNull() ? img->rect() : (m_touched & img->rect());
  if (area.isEmpty()) return;
  // Gray 128 or above becomes white, anything darker black.
  if (m_dc->IsMono()) {
    // A monochrome surface keeps only black and white.
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img->scanLine(y));
      for (int x = area.left(); x <= area.right(); ++x)
        row[x] = qGray(row[x]) >= 128 ? 0xFFFFFFFF : 0xFF000000;
    }
  } else if (m_dc->st.bitmap->bitsPixel == 8) {
    // An 8-bit bitmap takes the context's current palette colours, and the touched pixels are
    // mapped onto them.
    m_dc->st.bitmap->palette = CurrentPaletteColors(m_dc);
    MapToPalette(m_dc->st.bitmap->palette, *img, area);
  }
}

// A COLORREF whose top byte is 0x01 is a PALETTEINDEX: the low 16 bits pick an entry of the
// selected palette, and an index past its end gives black. For example, 0x01000003 picks entry 3.
// On a monochrome surface the result is then forced to black or white at gray 128.
QRgb ResolveColor(const DcImpl* dc, COLORREF c) {
  QRgb rgb;
  if ((c >> 24) == 0x01) {
    const auto& e = dc->st.palette->entries;
    const size_t i = c & 0xFFFF;
    rgb = i < e.size() ? qRgb(e[i].peRed, e[i].peGreen, e[i].peBlue) : qRgb(0, 0, 0);
  } else {
    rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
  }
  if (dc->IsMono()) return qGray(rgb) >= 128 ? 0xFFFFFFFF : 0xFF000000;
  return rgb;
}

}  // namespace gdi

using namespace gdi;

// The result is a memory context whatever hdc is, even null or invalid. Only a printer reference
// changes it: the context takes the printer's resolution as its logical pixels, which
// GetDeviceCaps then reports.
HDC CreateCompatibleDC(HDC hdc) {
  DcImpl* dc = NewDc(DcKind::Memory);
  if (DcImpl* ref = Dc(hdc); ref && ref->kind == DcKind::Printer && ref->printer)
    dc->logPixels = ref->printer->Resolution();
  return Handle(dc);
}

HDC CreateScreenIC() { return Handle(NewDc(DcKind::Screen)); }

// A printer context with an open document aborts that document before being freed.
BOOL DeleteDC(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  if (dc->kind == DcKind::Printer && dc->docStarted) AbortDoc(hdc);
  delete dc;
  return TRUE;
}

int SaveDC(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  AddState(dc->saved.back());
  return int(dc->saved.size());
}

// The restored copy is counted before the dropped saves are released, so an object held only by
// those saves keeps a nonzero count in between. For example, at depth 3, nSavedDC = 2 restores
// save 2 and leaves depth 1.
BOOL RestoreDC(HDC hdc, int nSavedDC) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  const int depth = int(dc->saved.size());
  const int level = nSavedDC < 0 ? depth + 1 + nSavedDC : nSavedDC;
  if (level < 1 || level > depth) return FALSE;
  DcState restored = dc->saved[size_t(level - 1)];
  AddState(restored);
  for (int i = depth - 1; i >= level - 1; --i) ReleaseState(dc->saved[size_t(i)]);
  dc->saved.resize(size_t(level - 1));
  // The current bitmap's owner mark is cleared before release, and the restored non-stock bitmap
  // of a memory context is marked as owned by this context again.
  if (dc->st.bitmap && dc->st.bitmap->selectedIn == dc) dc->st.bitmap->selectedIn = nullptr;
  ReleaseState(dc->st);
  dc->st = restored;
  if (dc->st.bitmap && dc->kind == DcKind::Memory && !dc->st.bitmap->stock) dc->st.bitmap->selectedIn = dc;
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DcImpl* dc = Dc(hdc);
  GdiObj* o = Obj(h);
  if (!dc || !o || o->deletePending) return nullptr;
  GdiObj* old = nullptr;
  switch (o->kind) {
    case ObjKind::Pen:
      old = dc->st.pen;
      dc->st.pen = static_cast<PenObj*>(o);
      break;
    case ObjKind::Brush:
      old = dc->st.brush;
      dc->st.brush = static_cast<BrushObj*>(o);
      break;
    case ObjKind::Font:
      old = dc->st.font;
      dc->st.font = static_cast<FontObj*>(o);
      break;
    case ObjKind::Bitmap: {
      auto* b = static_cast<BitmapObj*>(o);
      // A bitmap can be selected into one memory context at a time.
      if (dc->kind != DcKind::Memory || (b->selectedIn && b->selectedIn != dc)) return nullptr;
      old = dc->st.bitmap;
      if (dc->st.bitmap && dc->st.bitmap->selectedIn == dc) dc->st.bitmap->selectedIn = nullptr;
      dc->st.bitmap = b;
      if (!b->stock) b->selectedIn = dc;
      break;
    }
    // Delegates to SelectClipRgn and returns its region type cast to a handle.
    case ObjKind::Region:
      return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, reinterpret_cast<HRGN>(h))));
    // Nothing is selected and no state changes.
    case ObjKind::Palette:
      return nullptr;
  }
  // The new object is counted before the old one is released, so reselecting the current object
  // never drops its count to zero in between.
  AddSelection(o);
  // An old object whose deletion waited for this release is gone now.
  const bool oldGoes = old && old->selections == 1 && old->deletePending;
  HGDIOBJ result = oldGoes ? nullptr : Handle(old);
  ReleaseSelection(old);
  return result;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return Handle(dc->st.pen);
    case OBJ_BRUSH:
      return Handle(dc->st.brush);
    case OBJ_FONT:
      return Handle(dc->st.font);
    case OBJ_PAL:
      return Handle(dc->st.palette);
    case OBJ_BITMAP:
      return Handle(dc->st.bitmap);
  }
  return nullptr;
}

// Each generated pair stores the value unchecked and answers the previous one, or the given error
// value on a handle that is not a live context.
#define DC_ATTRIBUTE(Type, SetName, GetName, field, bad) \
  Type SetName(HDC hdc, Type value) {                    \
    DcImpl* dc = Dc(hdc);                                \
    if (!dc) return bad;                                 \
    Type old = dc->st.field;                             \
    dc->st.field = value;                                \
    return old;                                          \
  }                                                      \
  Type GetName(HDC hdc) {                                \
    DcImpl* dc = Dc(hdc);                                \
    return dc ? dc->st.field : bad;                      \
  }

DC_ATTRIBUTE(COLORREF, SetTextColor, GetTextColor, textColor, CLR_INVALID)
DC_ATTRIBUTE(COLORREF, SetBkColor, GetBkColor, bkColor, CLR_INVALID)
DC_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, textAlign, UINT(-1))
DC_ATTRIBUTE(int, SetStretchBltMode, GetStretchBltMode, stretchMode, 0)

int SetBkMode(HDC hdc, int mode) {
  DcImpl* dc = Dc(hdc);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  const int old = dc->st.bkMode;
  dc->st.bkMode = mode;
  return old;
}
int GetBkMode(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  return dc ? dc->st.bkMode : 0;
}
int SetROP2(HDC hdc, int rop2) {
  DcImpl* dc = Dc(hdc);
  // A mode outside R2_BLACK..R2_WHITE answers 0 and changes nothing.
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  const int old = dc->st.rop2;
  dc->st.rop2 = rop2;
  return old;
}
int GetROP2(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  return dc ? dc->st.rop2 : 0;
}
int SetPolyFillMode(HDC hdc, int mode) {
  DcImpl* dc = Dc(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  const int old = dc->st.polyFillMode;
  dc->st.polyFillMode = mode;
  return old;
}

// The previous origin is written out before the new one is stored.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->st.brushOrg;
  dc->st.brushOrg = POINT{x, y};
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  DcImpl* dc = Dc(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const int old = dc->st.mapMode;
  dc->st.mapMode = mode;
  // Only MM_TEXT touches the extents. Switching to a scaled mode keeps the current ones, which are
  // 1,1 after MM_TEXT, so mapping stays one to one until they are set.
  if (mode == MM_TEXT) {
    dc->st.windowExt = SIZE{1, 1};
    dc->st.viewportExt = SIZE{1, 1};
  }
  return old;
}

int GetMapMode(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  return dc ? dc->st.mapMode : 0;
}

namespace {

template <class T>
BOOL SetPair(HDC hdc, T DcState::*field, LONG a, LONG b, T* old, bool extent) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  // The old value goes out before any check, so a refused extent still fills *old.
  T& f = dc->st.*field;
  if (old) *old = f;
  // Extents count only in the scalable mapping modes and are never zero.
  if (extent) {
    if (dc->st.mapMode != MM_ANISOTROPIC && dc->st.mapMode != MM_ISOTROPIC) return TRUE;
    if (a == 0 || b == 0) return FALSE;
  }
  f = T{a, b};
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetPair(hdc, &DcState::windowOrg, x, y, lppt, false);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetPair(hdc, &DcState::viewportOrg, x, y, lppt, false);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  return SetPair(hdc, &DcState::windowExt, x, y, lpsz, true);
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  return SetPair(hdc, &DcState::viewportExt, x, y, lpsz, true);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  // Builds on the current origin, so *lppt receives the origin from before the offset.
  return SetViewportOrgEx(hdc, dc->st.viewportOrg.x + x, dc->st.viewportOrg.y + y, lppt);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  return SetWindowOrgEx(hdc, dc->st.windowOrg.x + x, dc->st.windowOrg.y + y, lppt);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->st.viewportOrg;
  return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->st.windowOrg;
  return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsz) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lpsz) return FALSE;
  *lpsz = dc->st.viewportExt;
  return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsz) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lpsz) return FALSE;
  *lpsz = dc->st.windowExt;
  return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lppt) return FALSE;
  // A count of zero or less converts nothing and still answers TRUE.
  for (int i = 0; i < c; ++i) {
    const QPoint p = dc->ToDevicePoint(lppt[i].x, lppt[i].y);
    lppt[i] = POINT{p.x(), p.y()};
  }
  return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lppt) return FALSE;
  for (int i = 0; i < c; ++i) {
    const QPointF p = dc->ToLogical(lppt[i].x, lppt[i].y);
    lppt[i] = POINT{LONG(std::lround(p.x())), LONG(std::lround(p.y()))};
  }
  return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return ERROR;
  const QRect r = dc->ToDeviceRect(left, top, right, bottom);
  // The base is the selected clip alone; the paint region is added back only when ClipRegion is
  // read.
  QRegion base = dc->st.clip ? *dc->st.clip : QRegion(QRect(QPoint(0, 0), dc->SurfaceSize()));
  dc->st.clip = base & QRegion(r);
  return RegionType(dc->ClipRegion());
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return ERROR;
  const QRect r = dc->ToDeviceRect(left, top, right, bottom);
  QRegion base = dc->st.clip ? *dc->st.clip : QRegion(QRect(QPoint(0, 0), dc->SurfaceSize()));
  // Same base as IntersectClipRect. The rectangle is removed rather than kept.
  dc->st.clip = base.subtracted(QRegion(r));
  return RegionType(dc->ClipRegion());
}

int OffsetClipRgn(HDC hdc, int x, int y) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return ERROR;
  // Without a clip region there is nothing to move.
  if (dc->st.clip)
    dc->st.clip->translate(int(std::lround(x * dc->ScaleX())), int(std::lround(y * dc->ScaleY())));
  return RegionType(dc->ClipRegion());
}

int GetClipBox(HDC hdc, LPRECT lprect) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lprect) return ERROR;
  const QRegion r = dc->ClipRegion();
  const QRect b = r.boundingRect();
  if (r.isEmpty()) {
    *lprect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // QRect's right() and bottom() are inclusive, so 1 is added to make the edges exclusive. The
  // min/max after DPtoLP reorders corners that a flipped axis swapped.
  POINT pts[2] = {{b.left(), b.top()}, {b.right() + 1, b.bottom() + 1}};
  DPtoLP(hdc, pts, 2);
  *lprect = RECT{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                 std::max(pts[0].y, pts[1].y)};
  return RegionType(r);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return ERROR;
  // A null region removes the clip. A handle that is not a region answers ERROR and keeps the old
  // clip.
  if (!hrgn) {
    dc->st.clip.reset();
  } else {
    auto* r = ObjAs<RegionObj>(reinterpret_cast<HGDIOBJ>(hrgn), ObjKind::Region);
    if (!r) return ERROR;
    dc->st.clip = r->region;
  }
  return RegionType(dc->ClipRegion());
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DcImpl* dc = Dc(hdc);
  return dc && dc->ClipRegion().contains(dc->ToDevicePoint(x, y));
}

BOOL RectVisible(HDC hdc, LPCRECT lprect) {
  DcImpl* dc = Dc(hdc);
  return dc && lprect &&
         dc->ClipRegion().intersects(
             dc->ToDeviceRect(lprect->left, lprect->top, lprect->right, lprect->bottom));
}

int GetDeviceCaps(HDC hdc, int index) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return 0;
  const bool printer = dc->kind == DcKind::Printer && dc->printer;
  const int dpi = printer ? dc->printer->Resolution() : dc->logPixels;
  const QSize res = printer ? dc->printer->PageRect().size() : ScreenSize();
  // Palette mode applies only to non-printer contexts. It makes them report a 256-entry palette
  // with 20 reserved colours and 18-bit colour resolution.
  const bool palette = !printer && PaletteMode();
  switch (index) {
    case DRIVERVERSION:
      return 0x400;
    case TECHNOLOGY:
      return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
      return int(std::lround(res.width() * 25.4 / dpi));
    case VERTSIZE:
      return int(std::lround(res.height() * 25.4 / dpi));
    case HORZRES:
      return res.width();
    case VERTRES:
      return res.height();
    case BITSPIXEL:
      return printer ? 24 : ScreenBitsPixel();
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
      return -1;
    case NUMFONTS:
      return 0;
    case NUMCOLORS:
      return palette ? 20 : -1;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dpi;
    case SIZEPALETTE:
      return palette ? 256 : 0;
    case NUMRESERVED:
      return palette ? 20 : 0;
    case COLORRES:
      return palette ? 18 : 24;
    case RASTERCAPS:
      // RC_SCALING is reported only for printers, and RC_PALETTE only in palette mode.
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (palette ? RC_PALETTE : 0) | (printer ? RC_SCALING : 0);
    case PHYSICALWIDTH:
      return printer ? dc->printer->PaperSize().width() : 0;
    case PHYSICALHEIGHT:
      return printer ? dc->printer->PaperSize().height() : 0;
    case PHYSICALOFFSETX:
      return printer ? dc->printer->PaperOffset().x() : 0;
    case PHYSICALOFFSETY:
      return printer ? dc->printer->PaperOffset().y() : 0;
  }
  return 0;
}
