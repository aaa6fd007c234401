// The framework's classes over the handle functions.

#include <QPixmap>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/gdi/Print.h"

#include "platform/ui/Button.h"
#include "platform/ui/WidgetBridge.h"

namespace gdi {
// Declared here so the hook tables below can take their addresses.
BOOL DoPreparePrinting(CView* pView, CPrintInfo* pInfo);
void FilePrint(CView* pView, BOOL bDirect);
void FreePrintInfo(CPrintInfo* pInfo);
HDC HandleOfDC(CDC* pDC);
QPaintDevice* DeviceOf(HDC hDC, QPainter** ppPainter);
}  // namespace gdi

using namespace gdi;

namespace {

// The window layer reaches device contexts through these, for handlers that
// take a CDC* and for backgrounds erased outside BeginPaint.
HDC PainterDc(AFX_PAINTCONTEXT* ctx) { return Handle(WindowDc(nullptr, ctx, false)); }
// Pairs with PainterDc: the context made there is freed with DeleteDC.
void ReleasePainterDc(HDC hDC) { DeleteDC(hDC); }

// Window fonts (WM_SETFONT) are screen fonts: the font at the screen's scale.
bool QtFontOf(HFONT hFont, QFont* pFont) {
  // Any handle that is not a font fails; the LOGFONT is resolved with no device, which gives the
  // screen's scale.
  GdiObj* o = Obj(hFont);
  if (!o || o->kind != ObjKind::Font) return false;
  *pFont = ResolveFont(nullptr, static_cast<FontObj*>(o)->lf);
  return true;
}
CFont* FontFromHandle(HFONT hFont) { return CFont::FromHandle(hFont); }
HFONT HandleOfFont(const CFont* pFont) { return reinterpret_cast<HFONT>(pFont->m_hObject); }
// Controls and image lists given a bitmap show its pixels as they are now.
bool PixmapOfBitmap(HANDLE hImage, UINT nType, QPixmap* pPixmap) {
  // Only IMAGE_BITMAP handles naming a live bitmap are converted; the pixmap is copied from the
  // bitmap's image at call time, and an empty image reports failure.
  if (nType != IMAGE_BITMAP) return false;
  GdiObj* o = Obj(static_cast<HGDIOBJ>(hImage));
  if (!o || o->kind != ObjKind::Bitmap) return false;
  *pPixmap = QPixmap::fromImage(static_cast<BitmapObj*>(o)->image);
  return !pPixmap->isNull();
}
// The colour of a solid brush, or of a system colour index plus one.
bool ColorOfBrush(HBRUSH hBrush, COLORREF* pColor) {
  // Handle values from 1 to COLOR_INFOBK + 1 are not objects but a system colour index plus one,
  // e.g. value 6 reads GetSysColor(5); they are checked before any object lookup. Hatched or
  // pattern brushes have no single colour and fail.
  const auto value = reinterpret_cast<uintptr_t>(hBrush);
  if (value >= 1 && value <= COLOR_INFOBK + 1) {
    *pColor = GetSysColor(static_cast<int>(value - 1));
    return true;
  }
  auto* brush = ObjAs<BrushObj>(reinterpret_cast<HGDIOBJ>(hBrush), ObjKind::Brush);
  if (!brush || brush->lb.lbStyle != BS_SOLID) return false;
  *pColor = brush->lb.lbColor;
  return true;
}
// Runs once during static initialisation of this file and registers the gdi classes with the
// window layer through its hook setters; the constant only exists to make the lambda run.
[[maybe_unused]] const bool g_hooksSet = [] {
  AfxSetDCFromHandle(&CDC::FromHandle);
  AfxSetPainterDCHooks(&PainterDc, &ReleasePainterDc);
  AfxSetFontHooks({&QtFontOf, &FontFromHandle, &HandleOfFont});
  // The print setup hook discards the dialog's result.
  AfxSetPrintSetupHook([](CWnd* pParent) {
    CPrintDialog dlg(TRUE, PD_ALLPAGES, pParent);
    dlg.DoModal();
  });
  AfxSetViewPrintHooks({&gdi::FilePrint, &gdi::DoPreparePrinting, &gdi::FreePrintInfo,
                        [](CPrintDialog* pPD) { return pPD->DoModal(); }});
  AfxSetDCDeviceHooks({&gdi::HandleOfDC, &gdi::DeviceOf});
  AfxSetImageFromHandle(&PixmapOfBitmap);
  AfxSetBrushColorHook(&ColorOfBrush);
  return true;
}();

}  // namespace

// Wrappers marked temporary, made by FromHandle or CreateStockObject, leave their object alone;
// any other wrapper deletes the handle it holds, if any.
CGdiObject::~CGdiObject() {
  if (!m_bTemporary) DeleteObject();
}

// Returns the wrapper that attached the handle if there is one; otherwise one temporary wrapper
// kept in the object's own record, made on the first request and reused, so repeated calls give
// the same pointer. The switch picks the subclass so callers' casts to CPen, CFont and so on
// match. A handle naming no object gives null.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  GdiObj* o = Obj(hObject);
  if (!o) return nullptr;
  if (o->owner) return o->owner;
  if (!o->tempWrapper) {
    CGdiObject* w = nullptr;
    switch (o->kind) {
      case ObjKind::Pen:
        w = new CPen;
        break;
      case ObjKind::Brush:
        w = new CBrush;
        break;
      case ObjKind::Font:
        w = new CFont;
        break;
      case ObjKind::Bitmap:
        w = new CBitmap;
        break;
      case ObjKind::Palette:
        w = new CPalette;
        break;
      case ObjKind::Region:
        w = new CRgn;
        break;
    }
    w->m_hObject = hObject;
    w->m_bTemporary = true;
    o->tempWrapper.reset(w);
  }
  return o->tempWrapper.get();
}

// The first wrapper attached becomes the object's owner; a later Attach of the same handle refers
// to it without taking ownership. The wrapper must hold no handle yet.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  GdiObj* o = Obj(hObject);
  if (!o) return FALSE;
  ASSERT(m_hObject == nullptr);
  m_hObject = hObject;
  if (!o->owner) o->owner = this;
  return TRUE;
}

// Ownership is given up only if this wrapper holds it; the handle is returned, not deleted.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (GdiObj* o = Obj(h); o && o->owner == this) o->owner = nullptr;
  m_hObject = nullptr;
  return h;
}

// Detaching first clears the owner link before the object is destroyed.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ h = Detach();
  return ::DeleteObject(h);
}

// No owner is recorded, so FromHandle on a stock handle gives the shared temporary wrapper, not
// this one.
BOOL CGdiObject::CreateStockObject(int nIndex) {
  HGDIOBJ h = ::GetStockObject(nIndex);
  if (!h) return FALSE;
  // Stock objects are never deleted; the wrapper only refers to it.
  m_hObject = h;
  m_bTemporary = true;
  return TRUE;
}

// GetObject with a WORD buffer reads the entry count; n starts at zero, which is returned if the
// call does not fill it.
int CPalette::GetEntryCount() {
  WORD n = 0;
  GetObject(sizeof n, &n);
  return n;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  // A null pDC gives FALSE without creating a bitmap.
  return pDC && Attach(reinterpret_cast<HGDIOBJ>(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight)));
}

// CDC

CDC::~CDC() {
  // Temporary wrappers belong to the DC's record and never delete it; otherwise the record's link
  // to this wrapper is cleared before the DC is deleted.
  if (m_bTemporary) return;
  if (DcImpl* dc = Dc(m_hDC); dc && dc->wrapper == this) dc->wrapper = nullptr;
  DeleteDC();
}

// Works like CGdiObject::FromHandle: the attached wrapper, else one shared temporary CDC per DC,
// reused across calls, whose printing flag comes from the DC's kind.
CDC* CDC::FromHandle(HDC hDC) {
  DcImpl* dc = Dc(hDC);
  if (!dc) return nullptr;
  if (dc->wrapper) return dc->wrapper;
  if (!dc->tempWrapper) {
    dc->tempWrapper = std::make_unique<CDC>();
    dc->tempWrapper->m_hDC = dc->tempWrapper->m_hAttribDC = hDC;
    dc->tempWrapper->m_bTemporary = true;
    dc->tempWrapper->m_bPrinting = dc->kind == DcKind::Printer;
  }
  return dc->tempWrapper.get();
}

// Output and attribute handles are the same DC; the first wrapper attached becomes the DC's
// wrapper. Unlike CGdiObject::Attach, nothing checks that the wrapper was empty.
BOOL CDC::Attach(HDC hDC) {
  DcImpl* dc = Dc(hDC);
  if (!dc) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  if (!dc->wrapper) dc->wrapper = this;
  m_bPrinting = dc->kind == DcKind::Printer;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (DcImpl* dc = Dc(h); dc && dc->wrapper == this) dc->wrapper = nullptr;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

// Without a source CDC, a null HDC is passed on.
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  HDC h = Detach();
  return ::DeleteDC(h);
}

namespace {
// Turns a handle returned by a selection into its wrapper, which may be a temporary one owned by
// the object's record, so callers must not delete it.
template <class T>
T* Previous(HGDIOBJ h) {
  return static_cast<T*>(CGdiObject::FromHandle(h));
}
}  // namespace

// Returns the wrapper of the pen selected before; a null pPen selects nothing and returns null.
CPen* CDC::SelectObject(CPen* pPen) { return pPen ? Previous<CPen>(::SelectObject(m_hDC, *pPen)) : nullptr; }
CBrush* CDC::SelectObject(CBrush* pBrush) {
  return pBrush ? Previous<CBrush>(::SelectObject(m_hDC, *pBrush)) : nullptr;
}
CFont* CDC::SelectObject(CFont* pFont) {
  return pFont ? Previous<CFont>(::SelectObject(m_hDC, *pFont)) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return pBitmap ? Previous<CBitmap>(::SelectObject(m_hDC, *pBitmap)) : nullptr;
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return pObject ? CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject)) : nullptr;
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  if (!pPalette) return nullptr;
  return CPalette::FromHandle(::SelectPalette(m_hDC, *pPalette, bForceBackground));
}
// The current objects come through FromHandle as well, so the result may be a shared temporary
// wrapper.
CPen* CDC::GetCurrentPen() const { return Previous<CPen>(GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return Previous<CBrush>(GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return Previous<CFont>(GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return Previous<CBitmap>(GetCurrentObject(m_hDC, OBJ_BITMAP)); }

// Each of these setters and getters starts from {0,0}, which is what it returns if the call does
// not fill the value.
CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{0, 0};
  SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old{0, 0};
  SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
  POINT old{0, 0};
  OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
  return old;
}
CPoint CDC::GetViewportOrg() const {
  POINT p{0, 0};
  GetViewportOrgEx(m_hDC, &p);
  return p;
}
CSize CDC::SetViewportExt(int cx, int cy) {
  SIZE old{0, 0};
  SetViewportExtEx(m_hDC, cx, cy, &old);
  return old;
}
CSize CDC::GetViewportExt() const {
  SIZE s{0, 0};
  GetViewportExtEx(m_hDC, &s);
  return s;
}
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{0, 0};
  SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) {
  POINT old{0, 0};
  OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &old);
  return old;
}
CPoint CDC::GetWindowOrg() const {
  POINT p{0, 0};
  GetWindowOrgEx(m_hDC, &p);
  return p;
}
CSize CDC::SetWindowExt(int cx, int cy) {
  SIZE old{0, 0};
  SetWindowExtEx(m_hDC, cx, cy, &old);
  return old;
}
CSize CDC::GetWindowExt() const {
  SIZE s{0, 0};
  GetWindowExtEx(m_hDC, &s);
  return s;
}

// A size is converted as the difference of two converted points, the origin and the size, so
// origins cancel and only scaling applies: with viewport origin (100,50) at 1:1, (20,10) maps to
// (100,50) and (120,60), giving (20,10) back.
void CDC::LPtoDP(LPSIZE lpSize) const {
  POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
  ::LPtoDP(m_hDC, p, 2);
  lpSize->cx = p[1].x - p[0].x;
  lpSize->cy = p[1].y - p[0].y;
}

void CDC::DPtoLP(LPSIZE lpSize) const {
  POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
  ::DPtoLP(m_hDC, p, 2);
  lpSize->cx = p[1].x - p[0].x;
  lpSize->cy = p[1].y - p[0].y;
}

// Read straight from the DC's state; an unknown handle gives (0,0).
CPoint CDC::GetCurrentPosition() const {
  DcImpl* dc = Dc(m_hDC);
  return dc ? CPoint(dc->st.current) : CPoint();
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  MoveToEx(m_hDC, x, y, &old);
  return old;
}

// An opaque ExtTextOut with no text fills the rectangle with the background colour, which stays
// set to clr afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  const RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
             clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // The top and left strips are cx-1 and cy-1 long. The right and bottom strips pass -1 as width
  // or height, giving one-pixel rectangles whose edge lies at x+cx or y+cy; e.g. x=0, cx=10 gives
  // {10, y, 9, y+cy}.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
  // A null source CDC passes a null source HDC.
  return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
  return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                      nSrcHeight, dwRop);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
  SIZE s{0, 0};
  GetTextExtentPoint32(m_hDC, lpszString, nCount, &s);
  return s;
}

int CDC::GetTextFace(CString& rString) const {
  // The zeroed buffer makes rString empty when the call writes nothing; the call's count is
  // returned as is.
  char face[LF_FACESIZE] = {};
  const int n = ::GetTextFace(m_hDC, LF_FACESIZE, face);
  rString = face;
  return n;
}

int CDC::StartDoc(LPCTSTR lpszDocName) {
  // The rest of DOCINFO stays zero; only its size and name are set.
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = lpszDocName;
  return ::StartDoc(m_hDC, &di);
}
