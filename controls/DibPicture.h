#pragma once
// Stands in for the graphic viewer's picture until it is built: a BMP file
// read into a packed DIB and painted into a rectangle.

#include "platform/core/Geometry.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CDC;

class CDibPicture {
 public:
  CDibPicture() = default;
  ~CDibPicture();
  CDibPicture(const CDibPicture&) = delete;
  CDibPicture& operator=(const CDibPicture&) = delete;

  // Reads a BMP file; FALSE (and no picture) when it cannot be read or
  // decoded.
  BOOL LoadFile(const char* pszPath);
  BOOL IsLoaded() const { return m_hDib != nullptr; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  // Paints the picture into rcDest: copied when the sizes match, stretched
  // otherwise. FALSE without a picture.
  BOOL PaintDib(CDC* pDC, const CRect& rcDest) const;

 private:
  HANDLE m_hDib = nullptr;  // the packed DIB, a global memory block
  int m_nWidth = 0;
  int m_nHeight = 0;
};
