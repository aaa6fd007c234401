/*
 * Holds one picture as a packed DIB block with a palette made from its colour table. LoadFile
 * reads a .BMP file through ReadDibFile and then calls InitPalette, which also drops pictures too
 * large to show, and PaintDib hands the block and the palette to the free PaintDib of Dib.h. The
 * block and the palette are owned here and are released together by Free.
 */
#include "controls/DibPicture.h"

#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/MessageBox.h"
#include "shell/ShellStrings.h"

namespace {

// Larger pictures are refused: their sizes do not fit the 16-bit
// coordinates that pictures were measured in.
constexpr DWORD kMaxSide = 0x7FFF;

}  // namespace

CDibPicture::CDibPicture() = default;

CDibPicture::~CDibPicture() { Free(); }

void CDibPicture::Free() {
  if (m_hDIB) GlobalFree(m_hDIB);
  m_hDIB = nullptr;
  m_pPalette.reset();
}

BOOL CDibPicture::LoadFile(LPCTSTR pszPath) {
  // Freeing first means a failed load leaves no picture rather than the previous one.
  Free();
  if (!pszPath) return FALSE;
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return FALSE;
  try {
    // Only a read error arrives as an exception, and it gives FALSE without a message; a file that
    // is no usable bitmap comes back as NULL instead.
    m_hDIB = ReadDibFile(file);
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  // Runs before the NULL check: for an oversized picture it frees the block and shows its own
  // message, so the load message below follows it.
  InitPalette();
  if (!m_hDIB) {
    AfxMessageBox(IDS_CANNOT_LOAD_IMAGE, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  return TRUE;
}

void CDibPicture::InitPalette() {
  m_pPalette.reset();
  if (!m_hDIB) return;
  const void* lpbi = GlobalLock(m_hDIB);
  // A block that cannot be locked is treated as too large, so it is freed rather than kept
  // unreadable.
  const bool tooLarge = !lpbi || DibWidth(lpbi) > kMaxSide || DibHeight(lpbi) > kMaxSide;
  GlobalUnlock(m_hDIB);
  if (tooLarge) {
    GlobalFree(m_hDIB);
    m_hDIB = nullptr;
    AfxMessageBox(IDS_IMAGE_TOO_LARGE, MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_pPalette = std::make_unique<CPalette>();
  if (!CreateDibPalette(m_hDIB, m_pPalette.get())) m_pPalette.reset();
}

int CDibPicture::GetWidth() const {
  if (!m_hDIB) return 0;
  const int cx = int(DibWidth(GlobalLock(m_hDIB)));
  GlobalUnlock(m_hDIB);
  return cx;
}

int CDibPicture::GetHeight() const {
  if (!m_hDIB) return 0;
  const int cy = int(DibHeight(GlobalLock(m_hDIB)));
  GlobalUnlock(m_hDIB);
  return cy;
}

BOOL CDibPicture::PaintDib(CDC* pDC, const CRect& rcDest) const {
  if (!m_hDIB || !pDC) return FALSE;
  const CRect rcDib(0, 0, GetWidth(), GetHeight());
  return ::PaintDib(pDC->GetSafeHdc(), &rcDest, m_hDIB, &rcDib, m_pPalette.get()) != 0;
}
