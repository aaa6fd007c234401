/*
 * Animates an owner-drawn button from a horizontal strip bitmap. LoadFrames stores the strip, an
 * optional palette and a monochrome mask, and sizes the button and its off-screen buffer through
 * SetButtonSize. StartAnimation arms a timer whose ticks advance m_nCurrentFrame and invalidate
 * the inside. DrawItem then composes the face, the sunken frame and the current frame in the
 * buffer and copies the result to the screen. DrawItem, OnTimer, SetButtonSize and StartAnimation
 * do nothing while m_nFrames is 0.
 */
#include "controls/QVAnimationButton.h"

#include "controls/Dib.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Resource.h"
#include "platform/gdi/Window.h"
#include "platform/ui/WinApp.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
// Strip pixels of exactly this colour turn white in the mask and so become transparent.
constexpr COLORREF kTransparent = RGB(192, 192, 192);
constexpr COLORREF kFace = RGB(128, 128, 128);
// The sunken frame is two pixels wide.
constexpr int kBorder = 2;

// Draws two nested one-pixel rings, with i = 0 the outermost: shadow on the left and top edges,
// highlight on the bottom and right, which gives the sunken look.
void DrawSunkenFrame(CDC& dc, int bw, int bh) {
  CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen* pOldPen = dc.SelectObject(&shadow);
  for (int i = 0; i < kBorder; ++i) {
    dc.MoveTo(i, bh - i);
    dc.LineTo(i, i);
    dc.LineTo(bw - i - 1, i);
  }
  CPen highlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  dc.SelectObject(&highlight);
  for (int i = 0; i < kBorder; ++i) {
    dc.MoveTo(i + 1, bh - i - 1);
    dc.LineTo(bw - i - 1, bh - i - 1);
    dc.LineTo(bw - i - 1, i);
  }
  dc.SelectObject(pOldPen);
}

}  // namespace

IMPLEMENT_DYNAMIC(CQVAnimationButton, CButton)

BEGIN_MESSAGE_MAP(CQVAnimationButton, CButton)
ON_WM_TIMER()
END_MESSAGE_MAP()

CQVAnimationButton::CQVAnimationButton() = default;

CQVAnimationButton::~CQVAnimationButton() = default;

void CQVAnimationButton::FreeFrames() {
  m_pStrip.reset();
  m_pMask.reset();
  m_pPalette.reset();
  m_nFrames = 0;
}

BOOL CQVAnimationButton::LoadFrames(UINT nIDResource, int nFrames, int nInterval, int nRestFrame) {
  StopAnimation();
  FreeFrames();
  // The count is checked after freeing, so a bad count still leaves the button without frames.
  if (nFrames < 1) return FALSE;
  auto pStrip = std::make_unique<CBitmap>();
  auto pPalette = std::make_unique<CPalette>();
  // The executable's own pictures, never a language module's.
  if (!LoadBitmapWithPalette(AfxGetInstanceHandle(), MAKEINTRESOURCE(nIDResource), pStrip.get(),
                             pPalette.get()))
    return FALSE;
  BITMAP bm{};
  pStrip->GetBitmap(&bm);
  m_pStrip = std::move(pStrip);
  // A palette is kept only when the loader produced one; masking and drawing select it only then.
  if (pPalette->GetSafeHandle()) m_pPalette = std::move(pPalette);
  m_nFrames = nFrames;
  // Example: a 320 × 32 strip of 10 frames gives 32 × 32 frames. A strip narrower than its frame
  // count would give a width of 0, which is raised to 1.
  m_sizeFrame = CSize(bm.bmWidth / nFrames, bm.bmHeight);
  if (m_sizeFrame.cx == 0) m_sizeFrame.cx = 1;
  // The mask is made after m_pPalette is set because it is built through that palette. A failed
  // mask leaves m_pMask empty, and DrawItem then draws nothing.
  m_pMask = CreateMaskBitmap(m_pStrip.get(), bm.bmWidth, bm.bmHeight);
  m_nInterval = nInterval;
  m_nRestFrame = nRestFrame;
  // A reloaded strip rests on its own resting frame until started again.
  m_nCurrentFrame = nRestFrame;
  // m_nFrames is already set, which SetButtonSize requires. A 32 × 32 frame gives a 37 × 37
  // button.
  SetButtonSize(m_sizeFrame.cx + 5, m_sizeFrame.cy + 5);
  return TRUE;
}

std::unique_ptr<CBitmap> CQVAnimationButton::CreateMaskBitmap(CBitmap* pBitmap, int cx, int cy) {
  CDC dcColor, dcMono;
  if (!pBitmap || !dcColor.CreateCompatibleDC(nullptr) || !dcMono.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap* pOldColor = dcColor.SelectObject(pBitmap);
  CPalette* pOldPal = nullptr;
  if (m_pPalette) {
    pOldPal = dcColor.SelectPalette(m_pPalette.get(), FALSE);
    dcColor.RealizePalette();
  }
  // In a colour-to-monochrome copy, pixels equal to the source's background colour turn white and
  // all others black, so kTransparent is set as the background here.
  dcColor.SetBkMode(OPAQUE);
  dcColor.SetBkColor(kTransparent);
  dcColor.SetTextColor(RGB(0, 0, 0));
  auto pMask = std::make_unique<CBitmap>();
  if (!pMask->CreateBitmap(cx, cy, 1, 1, nullptr)) pMask.reset();
  if (pMask) {
    CBitmap* pOldMono = dcMono.SelectObject(pMask.get());
    dcMono.BitBlt(0, 0, cx, cy, &dcColor, 0, 0, SRCCOPY);
    dcMono.SelectObject(pOldMono);
  }
  if (pOldPal) dcColor.SelectPalette(pOldPal, FALSE);
  dcColor.SelectObject(pOldColor);
  return pMask;
}

void CQVAnimationButton::SetButtonSize(int cx, int cy) {
  if (m_nFrames == 0 || (cx == m_sizeButton.cx && cy == m_sizeButton.cy)) return;
  m_sizeButton = CSize(cx, cy);
  if (GetSafeHwnd())
    SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  // With no window GetSafeHwnd gives null, and GetDC(nullptr) gives the screen's DC, so the buffer
  // can exist before the window does.
  HDC hDC = ::GetDC(GetSafeHwnd());
  auto pBackground = std::make_unique<CBitmap>();
  if (hDC && pBackground->CreateCompatibleBitmap(CDC::FromHandle(hDC), cx, cy))
    m_pBackground = std::move(pBackground);
  else
    m_pBackground.reset();
  if (hDC) ::ReleaseDC(GetSafeHwnd(), hDC);
}

void CQVAnimationButton::StartAnimation() {
  if (m_bRunning || m_nFrames == 0 || !GetSafeHwnd()) return;
  m_nTimer = SetTimer(kTimerId, UINT(m_nInterval), nullptr);
  if (m_nTimer) m_bRunning = TRUE;
}

void CQVAnimationButton::StopAnimation() {
  if (!m_bRunning) return;
  m_bRunning = FALSE;
  KillTimer(kTimerId);
  m_nTimer = 0;
  m_nCurrentFrame = m_nRestFrame;
  InvalidateInside();
}

void CQVAnimationButton::InvalidateInside() {
  if (!GetSafeHwnd()) return;
  // Invalidates only the part inside the two-pixel frame, without erasing it first; for a 37 × 37
  // button that is the rectangle (2, 2, 35, 35).
  const CRect rcInside(kBorder, kBorder, m_sizeButton.cx - kBorder, m_sizeButton.cy - kBorder);
  InvalidateRect(&rcInside, FALSE);
}

void CQVAnimationButton::OnTimer(UINT_PTR) {
  if (m_nFrames == 0) return;
  // Wraps after the last frame: with 10 frames, frame 9 is followed by frame 0.
  if (++m_nCurrentFrame >= m_nFrames) m_nCurrentFrame = 0;
  InvalidateInside();
}

void CQVAnimationButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (m_nFrames == 0 || !m_pStrip || !m_pMask || !m_pBackground || !lpDrawItemStruct) return;
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  const int fw = m_sizeFrame.cx, fh = m_sizeFrame.cy;
  const int bw = m_sizeButton.cx, bh = m_sizeButton.cy;
  // Centres the frame only when it fits both ways: a button of 37 and a frame of 32 give (37 - 32)
  // / 2 = 2.
  const int ox = fw < bw && fh <= bh ? (bw - fw) / 2 : 0;
  const int oy = fh < bh && fw <= bw ? (bh - fh) / 2 : 0;
  CDC dcBack, dcStrip, dcMask;
  if (!pDC || !dcBack.CreateCompatibleDC(pDC) || !dcStrip.CreateCompatibleDC(pDC) ||
      !dcMask.CreateCompatibleDC(pDC))
    return;
  CPalette *pOldPal = nullptr, *pOldBackPal = nullptr, *pOldStripPal = nullptr;
  if (m_pPalette) {
    pOldPal = pDC->SelectPalette(m_pPalette.get(), TRUE);
    pOldBackPal = dcBack.SelectPalette(m_pPalette.get(), TRUE);
    pOldStripPal = dcStrip.SelectPalette(m_pPalette.get(), TRUE);
    pDC->RealizePalette();
  }
  CBitmap* pOldBack = dcBack.SelectObject(m_pBackground.get());
  CBitmap* pOldStrip = dcStrip.SelectObject(m_pStrip.get());
  CBitmap* pOldMask = dcMask.SelectObject(m_pMask.get());
  // The face is filled every time: a transparent pixel must never show the
  // frame drawn before it.
  dcBack.FillSolidRect(0, 0, bw, bh, kFace);
  DrawSunkenFrame(dcBack, bw, bh);
  // The mask's white (transparent) must keep what lies below and its black
  // let the frame through; the fill above left its colour as background.
  dcBack.SetTextColor(RGB(0, 0, 0));
  dcBack.SetBkColor(RGB(255, 255, 255));
  // Frame n starts n frame widths into the strip: frame 3 of 32-pixel frames starts at x 96.
  const int sx = m_nCurrentFrame * fw;
  // A frame larger than the button either way is stretched into the area inside the border instead
  // of being clipped.
  if (fw > bw || fh > bh) {
    const int w = bw - 2 * kBorder, h = bh - 2 * kBorder;
    dcBack.StretchBlt(kBorder, kBorder, w, h, &dcStrip, sx, 0, fw, fh, SRCINVERT);
    dcBack.StretchBlt(kBorder, kBorder, w, h, &dcMask, sx, 0, fw, fh, SRCAND);
    dcBack.StretchBlt(kBorder, kBorder, w, h, &dcStrip, sx, 0, fw, fh, SRCINVERT);
  } else {
    // The sequence is XOR, AND, XOR. Where the mask is white, the AND keeps buffer XOR frame and
    // the second XOR gives the buffer back. Where the mask is black, the AND gives zero and the
    // second XOR leaves the frame's own pixel.
    dcBack.BitBlt(ox, oy, fw, fh, &dcStrip, sx, 0, SRCINVERT);
    dcBack.BitBlt(ox, oy, fw, fh, &dcMask, sx, 0, SRCAND);
    dcBack.BitBlt(ox, oy, fw, fh, &dcStrip, sx, 0, SRCINVERT);
  }
  // The whole composed buffer is copied in one step, so the screen never shows a half-built
  // picture.
  pDC->BitBlt(0, 0, bw, bh, &dcBack, 0, 0, SRCCOPY);
  dcMask.SelectObject(pOldMask);
  dcStrip.SelectObject(pOldStrip);
  dcBack.SelectObject(pOldBack);
  if (m_pPalette) {
    dcStrip.SelectPalette(pOldStripPal, TRUE);
    dcBack.SelectPalette(pOldBackPal, TRUE);
    pDC->SelectPalette(pOldPal, TRUE);
  }
}
