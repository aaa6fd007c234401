#pragma once
// Image lists: numbered pictures of one size, for list views, tree views and
// toolbars. Pictures come from bitmaps (split into strips of the list's
// width), icons, or pictures shipped with the program (resources/icons,
// named by their resource id or name).

#include <type_traits>

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HICON__;
typedef HICON__* HICON;
struct HDC__;
typedef HDC__* HDC;
struct _IMAGELIST;
typedef _IMAGELIST* HIMAGELIST;

#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010
#define ILD_BLEND25 0x0002
#define ILD_BLEND50 0x0004
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25

#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
// Adds the bitmap's pictures (as many as fit its width); the mask's black
// pixels are shown, white ones are transparent. Returns the first index or -1.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// Pixels of crMask are transparent.
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// i == -1 appends; returns the index or -1.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
BOOL ImageList_Remove(HIMAGELIST himl, int i);  // -1 removes all
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
// Draws picture i at x, y. FALSE when the device context cannot be drawn
// on (the drawing library is not present) or i is out of range.
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
// Loads a picture shipped with the program and splits it into cx-wide
// images; crMask transparent (CLR_NONE: none).
HIMAGELIST ImageList_LoadBitmap(LPCTSTR lpbmp, int cx, int cGrow, COLORREF crMask);

class CImageList {
 public:
  HIMAGELIST m_hImageList = nullptr;

  CImageList() = default;
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL DeleteImageList();
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  int Add(HBITMAP hbmImage, HBITMAP hbmMask) { return ImageList_Add(m_hImageList, hbmImage, hbmMask); }
  // A bitmap object of the drawing library (CBitmap) with a mask bitmap
  // (or null), or with a mask colour.
  template <class Bitmap, class Mask>
  int Add(Bitmap* pbmImage, Mask mask) {
    HBITMAP image = pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr;
    if constexpr (std::is_integral_v<Mask>) {
      return ImageList_AddMasked(m_hImageList, image, static_cast<COLORREF>(mask));
    } else if constexpr (std::is_null_pointer_v<Mask>) {
      return ImageList_Add(m_hImageList, image, nullptr);
    } else {
      return ImageList_Add(m_hImageList, image, mask ? static_cast<HBITMAP>(*mask) : nullptr);
    }
  }
  int Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
  int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
  BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
  COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  // pDC: a device context object of the drawing library (CDC).
  template <class DC>
  BOOL Draw(DC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ImageList_Draw(m_hImageList, nImage, pDC ? pDC->m_hDC : nullptr, pt.x, pt.y, nStyle);
  }
  CSize GetImageSize() const;
};
