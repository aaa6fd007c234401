/*
 * Keeps image lists as heap records whose addresses serve as handles. Each record is registered in
 * one process-wide set, so every entry point can reject unknown or destroyed handles before
 * touching them. Bitmaps are converted to images, optionally made partly transparent by a mask
 * bitmap or a key colour, and cut by AddStrip into cx by cy pixmaps appended in order; icons are
 * scaled into one slot. Drawing looks a picture up through AfxImageListPixmap and paints it with
 * the painter behind a device context. CImageList owns one handle at a time and destroys it on
 * Create, DeleteImageList or destruction unless it was detached first.
 */
#include "platform/ui/ImageList.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <set>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/MenuPrivate.h"

// One list holds its picture size in pixels, its creation flags (only ILC_MASK is read here), the
// background colour used by ImageList_Draw, and its pictures, whose vector positions are the image
// indices.
struct _IMAGELIST {
  int cx;
  int cy;
  UINT flags;
  COLORREF bk = CLR_NONE;
  std::vector<QPixmap> images;
};

namespace {

// The set is a function-local static, so it exists before first use; a handle counts as live only
// between ImageList_Create and ImageList_Destroy.
std::set<HIMAGELIST>& Lists() {
  static std::set<HIMAGELIST> lists;
  return lists;
}

bool Valid(HIMAGELIST h) { return h && Lists().count(h); }

// Cuts a strip into pictures of the list's width; a narrower picture is
// padded.
int AddStrip(HIMAGELIST h, const QImage& strip) {
  if (strip.isNull()) return -1;
  int first = static_cast<int>(h->images.size());
  // At least one picture is made, even when the strip is narrower than cx. For example, cx 16 and
  // a 48-pixel strip give 3 pictures, and a 10-pixel strip gives 1, padded with transparency. A
  // trailing remainder narrower than cx is dropped: 40 pixels give 2.
  int count = std::max(1, strip.width() / std::max(h->cx, 1));
  for (int i = 0; i < count; ++i) {
    QImage part(h->cx, h->cy, QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    QPainter p(&part);
    // Copies the i-th cx-wide column, cut to cy rows when the strip is taller; any uncovered area
    // keeps the transparent fill.
    p.drawImage(0, 0, strip, i * h->cx, 0, h->cx, std::min(h->cy, strip.height()));
    p.end();
    h->images.push_back(QPixmap::fromImage(part));
  }
  // Returns the index of the first added picture; the rest follow it consecutively.
  return first;
}

// Returns a null image when the handle yields no bitmap, and callers treat that as failure. ARGB32
// lets the pixel loops address each pixel as one QRgb.
QImage ImageOf(HBITMAP hbm) {
  QPixmap p;
  if (!AfxImageFromHandle(reinterpret_cast<HANDLE>(hbm), IMAGE_BITMAP, &p)) return QImage();
  return p.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Sets every pixel whose red, green and blue match the key, ignoring alpha, to fully transparent.
// CLR_NONE and CLR_DEFAULT leave the image unchanged.
QImage WithColorTransparent(QImage image, COLORREF cr) {
  if (cr == CLR_NONE || cr == CLR_DEFAULT) return image;
  QRgb key = qRgb(GetRValue(cr), GetGValue(cr), GetBValue(cr));
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
  }
  return image;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* h = new _IMAGELIST{cx, cy, flags, CLR_NONE, {}};
  Lists().insert(h);
  return h;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  if (!Valid(himl)) return FALSE;
  Lists().erase(himl);
  delete himl;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) { return Valid(himl) ? static_cast<int>(himl->images.size()) : 0; }

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  if (!Valid(himl)) return -1;
  QImage image = ImageOf(hbmImage);
  if (image.isNull()) return -1;
  // The mask is applied only when the list was created with ILC_MASK. Pixels brighter than
  // mid-grey in the mask become transparent, over the area both images share.
  if (hbmMask && (himl->flags & ILC_MASK)) {
    QImage mask = ImageOf(hbmMask);
    for (int y = 0; y < image.height() && y < mask.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      for (int x = 0; x < image.width() && x < mask.width(); ++x)
        if (qGray(m[x]) > 127) line[x] = 0;
    }
  }
  return AddStrip(himl, image);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  if (!Valid(himl)) return -1;
  QImage image = ImageOf(hbmImage);
  if (image.isNull()) return -1;
  return AddStrip(himl, WithColorTransparent(image, crMask));
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  if (!Valid(himl)) return -1;
  QIcon icon = AfxQIconOf(hicon);
  if (icon.isNull()) return -1;
  QPixmap p = icon.pixmap(himl->cx, himl->cy);
  // A negative index appends, and the pixmap is requested at the list's size.
  if (i < 0) {
    himl->images.push_back(p);
    return static_cast<int>(himl->images.size()) - 1;
  }
  // An index past the end fails; no gap is filled.
  if (i >= static_cast<int>(himl->images.size())) return -1;
  himl->images[i] = p;
  return i;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  if (!Valid(himl)) return FALSE;
  if (i < 0) {
    himl->images.clear();
    return TRUE;
  }
  if (i >= static_cast<int>(himl->images.size())) return FALSE;
  // Every later picture moves down one index.
  himl->images.erase(himl->images.begin() + i);
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  if (!Valid(himl)) return FALSE;
  if (cx) *cx = himl->cx;
  if (cy) *cy = himl->cy;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  if (!Valid(himl)) return CLR_NONE;
  COLORREF old = himl->bk;
  himl->bk = clrBk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) { return Valid(himl) ? himl->bk : CLR_NONE; }

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  QPixmap pixmap;
  if (!AfxImageListPixmap(himl, i, &pixmap)) return FALSE;
  QPainter* painter = AfxPainterFromDC(hdcDst);
  if (!painter) return FALSE;
  // The background is filled only when a colour was set and ILD_TRANSPARENT is absent.
  if (himl->bk != CLR_NONE && !(fStyle & ILD_TRANSPARENT))
    painter->fillRect(x, y, himl->cx, himl->cy, QColor(GetRValue(himl->bk), GetGValue(himl->bk), GetBValue(himl->bk)));
  painter->drawPixmap(x, y, pixmap);
  if (fStyle & (ILD_BLEND25 | ILD_BLEND50)) {
    painter->save();
    // Lays a navy tint over the picture: half opacity for ILD_BLEND50 (also ILD_SELECTED), a
    // quarter for ILD_BLEND25 (ILD_FOCUS), with BLEND50 winning when both are set. save and
    // restore keep the opacity from leaking into later drawing.
    painter->setOpacity((fStyle & ILD_BLEND50) ? 0.5 : 0.25);
    painter->fillRect(x, y, himl->cx, himl->cy, QColor(0, 0, 128));
    painter->restore();
  }
  return TRUE;
}

HIMAGELIST ImageList_LoadBitmap(LPCTSTR lpbmp, int cx, int cGrow, COLORREF crMask) {
  QPixmap p;
  if (!AfxLoadResourceImage(lpbmp, &p)) return nullptr;
  // The picture's height becomes the image height, and a key colour turns on ILC_MASK. A
  // non-positive cx makes creation fail.
  HIMAGELIST h = ImageList_Create(cx, p.height(), crMask == CLR_NONE ? ILC_COLOR : ILC_MASK, 0, cGrow);
  if (!h) return nullptr;
  // The returned index is 0 on a new list, so it is not needed.
  AddStrip(h, WithColorTransparent(p.toImage().convertToFormat(QImage::Format_ARGB32), crMask));
  return h;
}

bool AfxImageListPixmap(HIMAGELIST himl, int i, QPixmap* pPixmap) {
  // Copies out the stored pixmap; returns false for an unknown handle or an out-of-range index.
  if (!Valid(himl) || i < 0 || i >= static_cast<int>(himl->images.size())) return false;
  *pPixmap = himl->images[i];
  return true;
}

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  // Any list held before is destroyed first, even when the new creation then fails.
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
  return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  CString name;
  // The numeric id is formatted as decimal text and loaded as a named resource.
  name.Format("%u", nBitmapID);
  return Create(name, cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  DeleteImageList();
  m_hImageList = ImageList_LoadBitmap(lpszBitmapID, cx, nGrow, crMask);
  return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // Refuses while a list is already held, so the held list is not lost.
  if (m_hImageList || !hImageList) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

// Ownership passes to the caller, and the destructor will no longer destroy the list.
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}

CSize CImageList::GetImageSize() const {
  int cx = 0, cy = 0;
  // Without a valid list the call fails, and the size stays 0 by 0.
  ImageList_GetIconSize(m_hImageList, &cx, &cy);
  return CSize(cx, cy);
}
