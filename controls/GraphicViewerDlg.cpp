/*
 * Shows a picture file in a modeless, self-deleting window. OpenFile reads the raw file into a
 * growable global block through ReadData, which uses Reserve. Decode turns the bytes into a packed
 * DIB that replaces the raw block, after which no more data is accepted. SetupScrollBars maps the
 * picture's excess over the client area onto a fixed scroll range, and Scroll turns a position
 * back into a pixel origin that OnPaint uses to paint only the exposed part.
 */
#include "controls/GraphicViewerDlg.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/imaging/ImageDecoder.h"

namespace {

// Scroll positions run over this range whatever the picture's size; the
// origin is the position scaled to the picture's excess over the window.
constexpr int kScrollRange = 30000;
constexpr int kLineStep = 40;
constexpr size_t kFirstBlock = 1024;
// A global block holds at most 1 GB.
constexpr size_t kMaxData = size_t(1) << 30;

}  // namespace

BEGIN_MESSAGE_MAP(CGraphicViewerDlg, CDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGraphicViewerDlg::CGraphicViewerDlg(CWnd* pParent) : CDialog(IDD_GRAPHIC_VIEWER, pParent) {
  // A first block makes Reserve and AppendData work from the start; they fail while it is missing.
  m_hData = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, kFirstBlock);
  Create(IDD_GRAPHIC_VIEWER, pParent);
}

CGraphicViewerDlg::~CGraphicViewerDlg() {
  if (m_hData) GlobalFree(m_hData);
}

CGraphicViewerDlg* CGraphicViewerDlg::OpenFile(LPCTSTR pszPath, int nKind, CWnd* pParent) {
  CFile file;
  if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
    return nullptr;
  auto* pDlg = new CGraphicViewerDlg(pParent);
  if (!pDlg->GetSafeHwnd()) {
    delete pDlg;
    return nullptr;
  }
  if (pDlg->ReadData(file)) {
    // A file that cannot be read or decoded still yields the window, showing nothing.
    pDlg->Decode(nKind);
    pDlg->SetWindowText(pszPath);
  }
  return pDlg;
}

BOOL CGraphicViewerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// The window has no buttons: Enter does nothing, and closing destroys the
// window instead of hiding it.
void CGraphicViewerDlg::OnOK() {}

void CGraphicViewerDlg::OnCancel() { DestroyWindow(); }

// The object belongs to its window and is deleted when the window goes.
void CGraphicViewerDlg::PostNcDestroy() { delete this; }

void CGraphicViewerDlg::OnDestroy() {
  CDialog::OnDestroy();
  // Freed here and cleared, so the destructor frees nothing twice.
  if (m_hData) GlobalFree(m_hData);
  m_hData = nullptr;
  m_nDataSize = 0;
  m_bImageReady = FALSE;
  m_pPalette.reset();
}

// Grows the block to hold nBytes, at least doubling it, so that a file
// handed over in many pieces is not copied again for every piece.
BOOL CGraphicViewerDlg::Reserve(size_t nBytes) {
  if (!m_hData || nBytes > kMaxData) return FALSE;
  const size_t have = GlobalSize(m_hData);
  if (nBytes <= have) return TRUE;
  // Having 1024 bytes and needing 1500 grows the block to 2048; needing 5000 grows it to exactly
  // 5000; never beyond 1 GB.
  const size_t grown = std::min(kMaxData, std::max(nBytes, 2 * have));
  HGLOBAL hNew = GlobalReAlloc(m_hData, grown, GMEM_MOVEABLE);
  if (!hNew) return FALSE;
  m_hData = hNew;
  return TRUE;
}

BOOL CGraphicViewerDlg::AppendData(const void* pData, int nCount) {
  // After decoding, the block is a DIB, so raw data is refused.
  if (m_bImageReady || nCount < 0 || (nCount > 0 && !pData)) return FALSE;
  if (!Reserve(size_t(m_nDataSize) + size_t(nCount))) return FALSE;
  BYTE* p = static_cast<BYTE*>(GlobalLock(m_hData));
  if (!p) return FALSE;
  if (nCount > 0) std::memcpy(p + m_nDataSize, pData, size_t(nCount));
  GlobalUnlock(m_hData);
  m_nDataSize += nCount;
  return TRUE;
}

// Reads the file to its end straight into the block, sized once from the
// file's length.
BOOL CGraphicViewerDlg::ReadData(CFile& file) {
  if (m_bImageReady) return FALSE;
  try {
    // The whole file length is reserved at once; the inner growth only happens if the file turns
    // out longer.
    if (!Reserve(size_t(m_nDataSize) + file.GetLength())) return FALSE;
    for (;;) {
      size_t room = GlobalSize(m_hData) - size_t(m_nDataSize);
      // A full block grows by 1 KB, so one more read can find the end of the file.
      if (room == 0) {
        if (!Reserve(size_t(m_nDataSize) + kFirstBlock)) return FALSE;
        room = GlobalSize(m_hData) - size_t(m_nDataSize);
      }
      BYTE* p = static_cast<BYTE*>(GlobalLock(m_hData));
      if (!p) return FALSE;
      // Each read is capped at 1 GB so the count fits the UINT parameter.
      const UINT got = file.Read(p + m_nDataSize, UINT(std::min<size_t>(room, 1u << 30)));
      GlobalUnlock(m_hData);
      // A read of zero bytes marks the end of the file.
      if (got == 0) return TRUE;
      m_nDataSize += int(got);
    }
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

void CGraphicViewerDlg::Decode(int nKind) {
  if (m_bImageReady || !m_hData) return;
  const void* p = GlobalLock(m_hData);
  if (!p) return;
  HGLOBAL hDIB = DecodeImage(p, size_t(m_nDataSize), static_cast<ImageKind>(nKind));
  GlobalUnlock(m_hData);
  if (!hDIB) return;
  const void* lpbi = GlobalLock(hDIB);
  const bool ok = lpbi && DibIsValid(lpbi, GlobalSize(hDIB));
  const int cx = ok ? int(DibWidth(lpbi)) : 0;
  // The height is taken as absolute, so top-down DIBs measure the same as bottom-up ones.
  const int cy = ok ? std::abs(int(DibHeight(lpbi))) : 0;
  GlobalUnlock(hDIB);
  if (!ok) {
    GlobalFree(hDIB);
    return;
  }
  // The raw bytes are released; from here m_hData holds the DIB that OnPaint reads.
  GlobalFree(m_hData);
  m_hData = hDIB;
  m_nDataSize = int(GlobalSize(hDIB));
  m_nWidth = cx;
  m_nHeight = cy;
  m_bImageReady = TRUE;
  SetupScrollBars();
  Invalidate();
}

void CGraphicViewerDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) SetupScrollBars();
}

// Showing or hiding a scroll bar changes the client area and sends WM_SIZE
// again; the set-up repeats with the new size until it no longer changes.
void CGraphicViewerDlg::SetupScrollBars() {
  if (m_bInScrollSetup || !GetSafeHwnd()) return;
  m_bInScrollSetup = TRUE;
  // At most three passes, as each pass may show or hide a bar and change the client size again.
  for (int pass = 0; pass < 3; ++pass) {
    CRect before;
    GetClientRect(&before);
    SetupScrollBarsFor(before.Width(), before.Height());
    CRect after;
    GetClientRect(&after);
    if (after.Size() == before.Size()) break;
  }
  m_bInScrollSetup = FALSE;
  Invalidate();
}

void CGraphicViewerDlg::SetupScrollBarsFor(int cx, int cy) {
  m_nExcessX = m_nWidth - cx;
  m_nExcessY = m_nHeight - cy;
  // Every set-up, including one caused by resizing, returns the view to the top-left corner.
  m_nHScrollPos = m_nVScrollPos = 0;
  m_nOriginX = m_nOriginY = 0;
  m_nRange = kScrollRange;
  m_nHLine = m_nVLine = kLineStep;
  m_nHPage = m_nVPage = kLineStep;
  if (m_nExcessX > 0) {
    SetScrollRange(SB_HORZ, 0, m_nRange, FALSE);
    m_nHPage = std::max(cx - kLineStep, m_nHLine);
    // Page and line are pixels converted to scroll units. With a width of 400 and an excess of
    // 600, the page is 360 px, which is 18000 units, and the line is 40 px, which is 2000 units.
    m_nHPage = MulDiv(m_nHPage, m_nRange, m_nExcessX);
    m_nHLine = MulDiv(kLineStep, m_nRange, m_nExcessX);
  }
  ShowScrollBar(SB_HORZ, m_nExcessX > 0);
  SetScrollPos(SB_HORZ, 0);
  if (m_nExcessY > 0) {
    SetScrollRange(SB_VERT, 0, m_nRange, FALSE);
    m_nVPage = std::max(cy - kLineStep, m_nVLine);
    m_nVPage = MulDiv(m_nVPage, m_nRange, m_nExcessY);
    m_nVLine = MulDiv(kLineStep, m_nRange, m_nExcessY);
  }
  ShowScrollBar(SB_VERT, m_nExcessY > 0);
  SetScrollPos(SB_VERT, 0);
}

void CGraphicViewerDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(SB_HORZ, nSBCode, nPos); }

void CGraphicViewerDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(SB_VERT, nSBCode, nPos); }

void CGraphicViewerDlg::Scroll(int nBar, UINT nSBCode, UINT nPos) {
  const bool horz = nBar == SB_HORZ;
  int& pos = horz ? m_nHScrollPos : m_nVScrollPos;
  const int line = horz ? m_nHLine : m_nVLine;
  const int page = horz ? m_nHPage : m_nVPage;
  int newPos = pos;
  switch (nSBCode) {
    case SB_LINEUP:
      newPos -= line;
      break;
    case SB_LINEDOWN:
      newPos += line;
      break;
    case SB_PAGEUP:
      newPos -= page;
      break;
    case SB_PAGEDOWN:
      newPos += page;
      break;
    case SB_THUMBPOSITION:
      newPos = int(nPos);
      break;
    case SB_TOP:
      newPos = 0;
      break;
    case SB_BOTTOM:
      newPos = m_nRange;
      break;
    default:
      break;
  }
  // Positions are clamped, so SB_BOTTOM and large steps stop at the range's end.
  newPos = std::clamp(newPos, 0, m_nRange);
  if (newPos == pos) return;
  pos = newPos;
  // Converts back to pixels: position 15000 of 30000 with an excess of 600 gives an origin of
  // -300.
  const int origin = -MulDiv(pos, horz ? m_nExcessX : m_nExcessY, m_nRange);
  (horz ? m_nOriginX : m_nOriginY) = origin;
  SetScrollPos(nBar, pos);
  Invalidate(TRUE);
}

// Paints only the part of the picture that lies in the area being painted.
void CGraphicViewerDlg::OnPaint() {
  CPaintDC dc(this);
  if (!m_bImageReady || !m_hData) return;
  const auto* lpbi = static_cast<const BITMAPINFO*>(GlobalLock(m_hData));
  if (!lpbi || !DibIsValid(lpbi, GlobalSize(m_hData))) {
    GlobalUnlock(m_hData);
    return;
  }
  // The palette is made at the first paint, and only for a DIB with a colour table.
  if (!m_pPalette && DibNumColors(lpbi)) {
    m_pPalette = std::make_unique<CPalette>();
    if (!CreateDibPalette(m_hData, m_pPalette.get())) m_pPalette.reset();
  }
  CPalette* pOldPal = nullptr;
  if (m_pPalette) {
    // Selected in the foreground and realized, so the picture's colours take priority while this
    // window is active.
    pOldPal = dc.SelectPalette(m_pPalette.get(), FALSE);
    dc.RealizePalette();
  }
  const CRect rcPicture(m_nOriginX, m_nOriginY, m_nOriginX + m_nWidth, m_nOriginY + m_nHeight);
  CRect rcShow;
  if (rcShow.IntersectRect(&rcPicture, &dc.m_ps.rcPaint)) {
    CRect rcSource = rcShow;
    // The painted area is shifted into picture coordinates to form the source rectangle.
    rcSource.OffsetRect(-m_nOriginX, -m_nOriginY);
    // No palette is passed, as this DC has already selected and realized it.
    PaintDibInfo(dc.GetSafeHdc(), &rcShow, lpbi, &rcSource, nullptr);
  }
  if (pOldPal) dc.SelectPalette(pOldPal, FALSE);
  GlobalUnlock(m_hData);
}
