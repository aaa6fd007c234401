#pragma once
// One picture held as a packed DIB (controls/Dib.h) with its palette: the
// main window's background logo.

#include <memory>

#include "controls/Dib.h"
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

class CDC;
class CPalette;

class CDibPicture {
 public:
  CDibPicture();
  ~CDibPicture();
  CDibPicture(const CDibPicture&) = delete;
  CDibPicture& operator=(const CDibPicture&) = delete;

  // Reads a .BMP file, replacing the picture held so far. A file that
  // cannot be opened or read gives FALSE without a message; one that is not
  // a bitmap the program can show gives FALSE after "Cannot load image."
  // (preceded by "Image is too large." for a picture wider or higher than
  // 32767 pixels).
  BOOL LoadFile(LPCTSTR pszPath);
  // Makes the palette of the DIB's colour table (none for true colour).
  // Frees a DIB wider or higher than 32767 pixels, with "Image is too
  // large."
  void InitPalette();

  BOOL IsLoaded() const { return m_hDIB != nullptr; }
  int GetWidth() const;
  int GetHeight() const;
  // The DIB block and the palette stay owned by the picture; NULL when
  // there are none.
  HDIB GetDib() const { return m_hDIB; }
  CPalette* GetPalette() const { return m_pPalette.get(); }

  // Paints the whole picture into rcDest: copied when the sizes match,
  // stretched otherwise, with the picture's palette. FALSE without a
  // picture.
  BOOL PaintDib(CDC* pDC, const CRect& rcDest) const;

 private:
  void Free();

  HDIB m_hDIB = nullptr;
  std::unique_ptr<CPalette> m_pPalette;
};
