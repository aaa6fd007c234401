#pragma once
// An owner-drawn button that plays a strip of frames from a bitmap resource
// (all frames side by side, left to right) on a timer: the activity
// indicator of the web window. Light grey (0xC0C0C0) in a frame is
// transparent: the button's grey face shows through it.
//
// The owner creates the button as a visible owner-drawn push button, loads
// its frames, and starts and stops it; stopping shows the resting frame.

#include <memory>

#include "platform/core/Geometry.h"
#include "platform/ui/Button.h"

class CBitmap;
class CPalette;

class CQVAnimationButton : public CButton {
  DECLARE_DYNAMIC(CQVAnimationButton)

 public:
  CQVAnimationButton();
  ~CQVAnimationButton() override;

  // Loads the strip from the program's own bitmap resources as nFrames
  // frames of equal width, nInterval milliseconds apart, nRestFrame shown
  // when stopped; a running animation stops first. Sizes the button to the
  // frame plus 5 pixels each way. FALSE, leaving the button without frames,
  // when the resource is missing or nFrames is below 1.
  BOOL LoadFrames(UINT nIDResource, int nFrames, int nInterval, int nRestFrame);
  // Resizes the window (without moving or repainting it) and its drawing
  // buffer; only once frames are loaded, and only to a new size.
  void SetButtonSize(int cx, int cy);
  // Starts the timer unless running or without frames; the frame shown
  // goes on from where it is.
  void StartAnimation();
  // Stops, showing the resting frame; nothing when not running.
  void StopAnimation();
  BOOL IsAnimating() const { return m_bRunning; }

  int GetButtonWidth() const { return m_sizeButton.cx; }
  int GetButtonHeight() const { return m_sizeButton.cy; }
  int GetFrameCount() const { return m_nFrames; }
  CSize GetFrameSize() const { return m_sizeFrame; }
  int GetCurrentFrame() const { return m_nCurrentFrame; }

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 protected:
  // A monochrome copy of pBitmap (cx × cy): white where it is light grey,
  // black elsewhere.
  std::unique_ptr<CBitmap> CreateMaskBitmap(CBitmap* pBitmap, int cx, int cy);

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void FreeFrames();
  void InvalidateInside();

  int m_nFrames = 0;
  std::unique_ptr<CBitmap> m_pStrip;
  std::unique_ptr<CBitmap> m_pMask;
  std::unique_ptr<CPalette> m_pPalette;  // strips of 8 bits per pixel or fewer
  UINT_PTR m_nTimer = 0;
  int m_nInterval = 0;
  int m_nRestFrame = 0;
  CSize m_sizeFrame{0, 0};
  CSize m_sizeButton{0, 0};
  int m_nCurrentFrame = 0;
  BOOL m_bRunning = FALSE;
  std::unique_ptr<CBitmap> m_pBackground;  // each picture is composed here
};
