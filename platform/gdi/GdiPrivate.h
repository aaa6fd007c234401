#pragma once
// Inside platform/gdi only: the objects behind the handles, the state of a
// device context, and the Qt side of both.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiTypes.h"

class CGdiObject;
class CDC;
class CWnd;
struct AFX_PAINTCONTEXT;
class QPaintDevice;
class QWidget;

namespace gdi {

enum class ObjKind { Pen, Brush, Font, Bitmap, Palette, Region };

struct DcImpl;

struct GdiObj {
  explicit GdiObj(ObjKind k) : kind(k) {}
  virtual ~GdiObj();
  uint32_t magic = 0x47444930;  // "GDI0"
  ObjKind kind;
  bool stock = false;
  int selections = 0;                       // device contexts that have it selected
  bool deletePending = false;               // deleted while selected: freed when released
  CGdiObject* owner = nullptr;              // the wrapper that created or attached it
  std::unique_ptr<CGdiObject> tempWrapper;  // made by FromHandle
};

struct PenObj : GdiObj {
  PenObj() : GdiObj(ObjKind::Pen) {}
  LOGPEN lp{};
};

struct BrushObj : GdiObj {
  BrushObj() : GdiObj(ObjKind::Brush) {}
  LOGBRUSH lb{};
  // BS_PATTERN and BS_HATCHED: the pattern; a monochrome pattern takes the
  // text and background colours where it is used.
  QImage pattern;
  bool monoPattern = false;
};

struct FontObj : GdiObj {
  FontObj() : GdiObj(ObjKind::Font) {}
  LOGFONT lf{};
  // The Qt font for the last mapping scale it was resolved at.
  QFont cache;
  double cacheScale = 0;
  bool hasCache = false;
  // GetFontLanguageInfo's answer for the cached font: -1 until asked.
  int ligates = -1;
};

struct BitmapObj : GdiObj {
  BitmapObj() : GdiObj(ObjKind::Bitmap) {}
  // Always Format_RGB32; a monochrome bitmap holds only black and white.
  QImage image;
  int bitsPixel = 32;
  DcImpl* selectedIn = nullptr;
  // The palette the bitmap's colours were mapped to, in palette mode.
  std::vector<QRgb> palette;
};

struct PaletteObj : GdiObj {
  PaletteObj() : GdiObj(ObjKind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct RegionObj : GdiObj {
  RegionObj() : GdiObj(ObjKind::Region) {}
  QPainterPath path;  // fill rule as created
  QRegion region;     // pixel coverage
};

enum class DcKind { Memory, Screen, Window, Printer };

struct DcState {
  PenObj* pen = nullptr;
  BrushObj* brush = nullptr;
  FontObj* font = nullptr;
  PaletteObj* palette = nullptr;
  BitmapObj* bitmap = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0};
  SIZE windowExt{1, 1};
  POINT viewportOrg{0, 0};
  SIZE viewportExt{1, 1};
  POINT current{0, 0};
  POINT brushOrg{0, 0};
  std::optional<QRegion> clip;  // device coordinates; none: the whole surface
};

// The output surface of a printer device context (Print.cpp).
struct PrinterSurface {
  virtual ~PrinterSurface() = default;
  virtual QPaintDevice* Device() = 0;
  virtual QPainter* Painter() = 0;     // active between StartDoc and EndDoc
  virtual QRect PageRect() const = 0;  // printable area in device pixels
  virtual QSize PaperSize() const = 0;
  virtual QPoint PaperOffset() const = 0;
  virtual int Resolution() const = 0;
};

struct DcImpl {
  uint32_t magic = 0x44433030;  // "DC00"
  DcKind kind = DcKind::Screen;
  int logPixels = 96;  // the screen's, or the printer's for its memory contexts
  CDC* wrapper = nullptr;
  std::unique_ptr<CDC> tempWrapper;
  DcState st;
  std::vector<DcState> saved;

  // Window device contexts: the window, its widget, and the painter of its
  // paint event when one is running (without one, drawing is dropped).
  HWND hwnd = nullptr;
  QPointer<QWidget> widget;
  QPainter* painter = nullptr;
  QRegion paintRegion;  // what the paint event covers (device coordinates)
  bool inPaint = false;

  // Printer device contexts.
  std::unique_ptr<PrinterSurface> printer;
  ABORTPROC abortProc = nullptr;
  bool docStarted = false;
  bool pageStarted = false;
  bool pageDrawn = false;

  ~DcImpl();

  // The surface size in device pixels.
  QSize SurfaceSize() const;
  // The image behind a memory device context (its selected bitmap).
  QImage* Image() const { return kind == DcKind::Memory && st.bitmap ? &st.bitmap->image : nullptr; }
  bool IsMono() const { return kind == DcKind::Memory && st.bitmap && st.bitmap->bitsPixel == 1; }
  // The effective clip region in device coordinates.
  QRegion ClipRegion() const;

  // Logical to device coordinates and back.
  QPointF ToDevice(double x, double y) const;
  QPoint ToDevicePoint(int x, int y) const;
  QRect ToDeviceRect(int l, int t, int r, int b) const;  // normalized, right/bottom exclusive
  QPointF ToLogical(double x, double y) const;
  double ScaleX() const;
  double ScaleY() const;
};

DcImpl* Dc(HDC h);
// A context with the default objects selected (memory: a 1 x 1 monochrome bitmap).
DcImpl* NewDc(DcKind kind);
GdiObj* Obj(HGDIOBJ h);
template <class T>
T* ObjAs(HGDIOBJ h, ObjKind k) {
  GdiObj* o = Obj(h);
  return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
inline HGDIOBJ Handle(GdiObj* o) { return reinterpret_cast<HGDIOBJ>(o); }
inline HDC Handle(DcImpl* d) { return reinterpret_cast<HDC>(d); }

// A painter on the device context's surface for one drawing operation, with
// the clip set. The destructor ends it and, on a monochrome or palette
// surface, maps the touched pixels to the surface's colours.
class PaintScope {
 public:
  PaintScope(DcImpl* dc, const QRect& touched);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  bool Active() const { return m_painter != nullptr; }
  QPainter& P() { return *m_painter; }

 private:
  DcImpl* m_dc;
  QRect m_touched;
  QPainter* m_painter = nullptr;
  std::unique_ptr<QPainter> m_own;
  bool m_external = false;
};

// Colours.
QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);
// The colour a COLORREF gives on this device context (palette indices and
// palette-relative colours resolved; black or white on a monochrome one).
QRgb ResolveColor(const DcImpl* dc, COLORREF c);

// Text: bytes that are valid UTF-8 are UTF-8, others Windows-1252.
QString ToQString(const char* text, int length);
std::string FromQString(const QString& s);

// Fonts (Font.cpp).
QFont ResolveFont(const DcImpl* dc, const LOGFONT& lf);
// The installed face that draws the LOGFONT's face; family receives its
// FF_ family.
QString SubstituteFace(const LOGFONT& lf, BYTE* family);
QFont CurrentFont(const DcImpl* dc);
void FillTextMetrics(const DcImpl* dc, const QFont& font, const LOGFONT& lf, TEXTMETRIC* tm);
// The fixed metrics of the test seam (GdiSetFixedFontMetrics), or null.
const GDI_FIXED_FONT_METRICS* FixedFontMetrics();

// The palette-mode screen (Palette.cpp).
bool PaletteMode();
int ScreenBitsPixel();
// The colours a palette-mode surface can show with this context (NULL: the
// static colours only): the static colours and the selected palette's.
std::vector<QRgb> CurrentPaletteColors(const DcImpl* dc);
// Maps the pixels of rect in image to the nearest of the colours.
void MapToPalette(const std::vector<QRgb>& colors, QImage& image, const QRect& rect);
extern const PALETTEENTRY kStaticColors[20];

// Stock objects and defaults.
GdiObj* StockObject(int index);
void ReleaseSelection(GdiObj* o);
void AddSelection(GdiObj* o);

// A window's device context, over the painter of its paint context when it
// has one; whole: the window's outer widget instead of its client area.
DcImpl* WindowDc(HWND hWnd, AFX_PAINTCONTEXT* ctx, bool whole);
// The widget a standard dialog of pWnd is shown over (NULL: the active one).
QWidget* DialogParent(CWnd* pWnd);
// The widget of a window's client area; NULL for a hidden window.
QWidget* ClientWidget(HWND hWnd);

}  // namespace gdi
