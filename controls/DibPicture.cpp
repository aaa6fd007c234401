#include "controls/DibPicture.h"

#include <string>

#include "platform/core/File.h"
#include "platform/gdi/Dc.h"
#include "platform/imaging/ImageDecoder.h"

namespace {

// A logo is small; a larger file is not one.
constexpr DWORD kMaxFileBytes = DWORD(64) << 20;

}  // namespace

CDibPicture::~CDibPicture() {
  if (m_hDib) GlobalFree(m_hDib);
}

BOOL CDibPicture::LoadFile(const char* pszPath) {
  if (m_hDib) {
    GlobalFree(m_hDib);
    m_hDib = nullptr;
    m_nWidth = m_nHeight = 0;
  }
  std::string bytes;
  try {
    CFile file(pszPath, CFile::modeRead | CFile::typeBinary);
    DWORD length = file.GetLength();
    if (length == 0 || length > kMaxFileBytes) return FALSE;
    bytes.resize(static_cast<size_t>(length));
    if (file.Read(bytes.data(), static_cast<UINT>(length)) != length) return FALSE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  int cx = 0, cy = 0;
  if (!GetImageSize(bytes.data(), bytes.size(), ImageKind::Bmp, &cy, &cx)) return FALSE;
  HGLOBAL hDib = DecodeImage(bytes.data(), bytes.size(), ImageKind::Bmp);
  if (!hDib) return FALSE;
  m_hDib = hDib;
  m_nWidth = cx;
  m_nHeight = cy;
  return TRUE;
}

BOOL CDibPicture::PaintDib(CDC* pDC, const CRect& rcDest) const {
  if (!m_hDib || !pDC) return FALSE;
  const BYTE* pDib = static_cast<const BYTE*>(GlobalLock(m_hDib));
  if (!pDib) return FALSE;
  const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(pDib);
  const BITMAPINFOHEADER& header = pInfo->bmiHeader;
  DWORD nColors =
      header.biClrUsed ? header.biClrUsed : (header.biBitCount <= 8 ? (1u << header.biBitCount) : 0);
  const BYTE* pBits = pDib + header.biSize + nColors * sizeof(RGBQUAD);
  int nResult = StretchDIBits(pDC->GetSafeHdc(), rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), 0,
                              0, m_nWidth, m_nHeight, pBits, pInfo, DIB_RGB_COLORS, SRCCOPY);
  GlobalUnlock(m_hDib);
  return nResult != 0;
}
