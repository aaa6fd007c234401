#pragma once
// Inside the platform only (drawing, dialogs, controls): the Qt side of
// windows. System code never includes this header.
//
// A window with a widget has an outer widget (what is moved, shown and
// titled: the widget itself, a QMainWindow, an MDI sub-window) and a client
// widget (where its children live and its client coordinates start; the
// same widget for most windows).

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

class QFont;
class QPixmap;
class QPainter;
class QPaintDevice;
class QWidget;
class CWnd;
class CDC;
class CView;
class CPrintInfo;
class CPrintDialog;
struct HDC__;
typedef HDC__* HDC;
struct HFONT__;
typedef HFONT__* HFONT;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
class CFont;
class CWndImpl;
struct CREATESTRUCT;

// The widgets of a window; null for a message-only window or a dead handle.
QWidget* AfxWidgetFromHandle(HWND hWnd);
QWidget* AfxClientWidgetFromHandle(HWND hWnd);
// The window whose outer or client widget is w or contains it, or null.
HWND AfxHandleFromWidget(const QWidget* w);

// The default processing of a window class (the messages of an edit
// control, of the MDI client...). Sets *pHandled when it took the message;
// otherwise the generic default runs.
typedef LRESULT (*AFX_CLASSPROC)(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled);

// Makes the widgets of a window of one class, as a child of the parent's
// client widget (cs.hwndParent, possibly null). It calls AfxSetWindowWidgets
// and may set a class procedure.
typedef void (*AFX_WIDGETFACTORY)(CWnd* pWnd, const CREATESTRUCT& cs);

// Registers the factory of a window class name (case-insensitive).
void AfxRegisterWindowClass(const char* lpszClassName, AFX_WIDGETFACTORY pfnFactory, AFX_CLASSPROC pfnClassProc);

// Attaches widgets to a window being created. The window takes ownership of
// the outer widget; client may equal outer or be a descendant of it. Event
// forwarding (mouse, keys, focus, size, paint, close) is installed on both.
void AfxSetWindowWidgets(CWnd* pWnd, QWidget* outer, QWidget* client);

// Painting: while WM_PAINT (or WM_ERASEBKGND) runs from a widget's paint
// event, the painter open on the client widget and the area to paint. The
// drawing library's BeginPaint takes it; outside a paint event it is null.
struct AFX_PAINTCONTEXT {
  QPainter* pPainter;
  QWidget* pWidget;
  RECT rcPaint;
  BOOL fErase;   // the background still needs erasing
  BOOL bBegun;   // BeginPaint has run
};
AFX_PAINTCONTEXT* AfxGetPaintContext(HWND hWnd);

// Paints the class background (the widget's palette) into the paint context.
void AfxEraseBackground(HWND hWnd);

// Set by the drawing library: the CDC wrapper of a device-context handle,
// for handlers that take a CDC* (OnEraseBkgnd, OnCtlColor).
void AfxSetDCFromHandle(CDC* (*pfn)(HDC hDC));
CDC* AfxDCFromHandle(HDC hDC);

// Set by the drawing library: a device context over the painter of a paint
// context (for WM_ERASEBKGND sent outside BeginPaint) and its release.
typedef HDC (*AFX_PAINTERDCPROC)(AFX_PAINTCONTEXT* pContext);
typedef void (*AFX_RELEASEDCPROC)(HDC hDC);
void AfxSetPainterDCHooks(AFX_PAINTERDCPROC pfnCreate, AFX_RELEASEDCPROC pfnRelease);
// A device context over the current paint context of hWnd, or null without
// the drawing library; release it with AfxReleasePainterDC.
HDC AfxCreatePainterDC(HWND hWnd);
void AfxReleasePainterDC(HDC hDC);

// Set by the drawing library: moves a device context's viewport origin
// (CScrollView::OnPrepareDC).
void AfxSetViewportOriginHook(void (*pfn)(CDC* pDC, int x, int y));
void AfxSetViewportOrigin(CDC* pDC, int x, int y);

// Set by the drawing library: what the window layer needs of fonts for
// WM_SETFONT, WM_GETFONT, CWnd::SetFont and CWnd::GetFont. pfnQtFont gives
// the Qt font of a font handle (false for anything else), pfnFromHandle the
// CFont of a handle, pfnHandleOf the handle of a CFont.
struct AFX_FONTHOOKS {
  bool (*pfnQtFont)(HFONT hFont, QFont* pFont);
  CFont* (*pfnFromHandle)(HFONT hFont);
  HFONT (*pfnHandleOf)(const CFont* pFont);
};
void AfxSetFontHooks(const AFX_FONTHOOKS& hooks);
// The Qt font of a font handle; false for anything else (or without the
// drawing library).
bool AfxQtFontOfHandle(HFONT hFont, QFont* pFont);

// Set by the drawing library: the colour a brush paints with, for the
// background brushes of registered window classes (a brush handle, or a
// system colour index plus one). False for a brush of no single colour.
void AfxSetBrushColorHook(bool (*pfn)(HBRUSH hBrush, COLORREF* pColor));

// Set by the drawing library: the print setup dialog for the framework's
// print setup command (CWinApp::OnFilePrintSetup), owned by pParent.
void AfxSetPrintSetupHook(void (*pfn)(CWnd* pParent));

// Set by the drawing library: view printing (CView::OnFilePrint and
// CView::DoPreparePrinting); null without it.
struct AFX_VIEWPRINTHOOKS {
  void (*pfnFilePrint)(CView* pView, BOOL bDirect);
  BOOL (*pfnDoPreparePrinting)(CView* pView, CPrintInfo* pInfo);
  // Deletes the print dialog of a CPrintInfo and its device context.
  void (*pfnFreePrintInfo)(CPrintInfo* pInfo);
  INT_PTR (*pfnDoPrintDialog)(CPrintDialog* pPD);
};
void AfxSetViewPrintHooks(const AFX_VIEWPRINTHOOKS& hooks);
const AFX_VIEWPRINTHOOKS* AfxGetViewPrintHooks();

// Set by the drawing library: the handle of a CDC, and the paint device
// behind a printer or window device context with the painter drawing on it
// now (*ppPainter null when none is); the rich edit control lays out and
// draws printed pages through them.
struct AFX_DCDEVICEHOOKS {
  HDC (*pfnHandleOf)(CDC* pDC);
  QPaintDevice* (*pfnDeviceOf)(HDC hDC, QPainter** ppPainter);
};
void AfxSetDCDeviceHooks(const AFX_DCDEVICEHOOKS& hooks);
HDC AfxHandleOfDC(CDC* pDC);
QPaintDevice* AfxPaintDeviceOfDC(HDC hDC, QPainter** ppPainter);

// Renders the window (with its children) into a PNG file; for tests and
// diagnostics. FALSE when the window has no widget or the file cannot be
// written.
BOOL AfxGrabWindow(HWND hWnd, LPCSTR lpszPngPath);

// Bitmap handles of the drawing library as Qt pixmaps, for controls and
// image lists that are given bitmaps (BM_SETIMAGE, STM_SETIMAGE,
// ImageList_Add). The drawing library installs it; without it they show
// nothing.
typedef bool (*AFX_IMAGEFROMHANDLE)(HANDLE hImage, UINT nType, QPixmap* pPixmap);
void AfxSetImageFromHandle(AFX_IMAGEFROMHANDLE pfn);
