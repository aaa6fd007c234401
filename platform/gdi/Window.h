#pragma once
// Device contexts of windows: CPaintDC inside a window's WM_PAINT, CClientDC
// and CWindowDC for its client area and whole window.
//
// Drawing happens through the painter of the window's paint event. Outside
// one (a CClientDC made in a mouse handler) a context measures and answers
// its attributes, but what it draws is dropped: the window's next paint
// draws it again, so code that draws outside WM_PAINT should invalidate
// instead.

#include "platform/gdi/Dc.h"

class CWnd;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Inside WM_PAINT: a context over the paint event's painter, clipped to the
// area being painted; sends WM_ERASEBKGND first when the background still
// needs erasing.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// The client area's context (hWnd NULL: the screen's); release it with
// ReleaseDC.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
