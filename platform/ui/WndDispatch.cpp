// Calls window-message handlers by their shape, unpacking wParam and lParam
// as the platform packs them.
#include "platform/ui/MenuPrivate.h"
#include "platform/ui/WndClasses.h"

namespace {

// Converts the stored generic handler pointer to the member-function type the signature names; the
// call is only well formed when nSig matches the shape the handler was entered with.
template <class F>
F As(AFX_PMSG pfn) {
  return AfxFromPmsg<F>(pfn);
}

// Sign-extends each 16-bit half of lParam, so points left of or above the client area stay
// negative: a low word of 0xFFF6 with a high word of 20 gives (-10, 20) rather than (65526, 20).
CPoint PointOf(LPARAM lParam) { return CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))); }

// Stays null until AfxSetDCFromHandle installs a converter; while it is null, every handler taking
// a CDC* from a handle receives null.
CDC* (*g_pfnDCFromHandle)(HDC) = nullptr;

}  // namespace

// Null until AfxSetViewportOriginHook sets it; AfxSetViewportOrigin does nothing meanwhile.
void (*g_pfnViewportOrigin)(CDC*, int, int) = nullptr;

void AfxSetDCFromHandle(CDC* (*pfn)(HDC)) { g_pfnDCFromHandle = pfn; }

void AfxSetViewportOriginHook(void (*pfn)(CDC* pDC, int x, int y)) { g_pfnViewportOrigin = pfn; }

void AfxSetViewportOrigin(CDC* pDC, int x, int y) {
  // Both the hook and a DC are needed; otherwise the request is dropped without notice.
  if (g_pfnViewportOrigin && pDC) g_pfnViewportOrigin(pDC, x, y);
}

// A null handle or a missing converter both give null, so the converter is never called with a
// null HDC.
CDC* AfxDCFromHandle(HDC hDC) { return g_pfnDCFromHandle && hDC ? g_pfnDCFromHandle(hDC) : nullptr; }

// Picks the handler's type from nSig, unpacks wParam and lParam into its arguments, and writes
// *pResult only for a known shape.
BOOL AfxDispatchWindowMessage(CWnd* w, UINT_PTR nSig, AFX_PMSG pfn, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* pResult) {
  // Starts at 0, so shapes whose handler returns nothing answer 0 (except the owner-draw shapes,
  // which set TRUE).
  LRESULT r = 0;
  switch (nSig) {
    case AfxSig_lwl:
      r = (w->*As<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_is:
      r = (w->*As<int (CWnd::*)(LPCREATESTRUCT)>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_vv:
      (w->*As<void (CWnd::*)()>(pfn))();
      break;
    case AfxSig_bv:
      r = (w->*As<BOOL (CWnd::*)()>(pfn))();
      break;
    case AfxSig_wv:
      r = (w->*As<UINT (CWnd::*)()>(pfn))();
      break;
    case AfxSig_vp:
      (w->*As<void (CWnd::*)(UINT_PTR)>(pfn))(static_cast<UINT_PTR>(wParam));
      break;
    case AfxSig_vwii:
      (w->*As<void (CWnd::*)(UINT, int, int)>(pfn))(static_cast<UINT>(wParam), static_cast<SHORT>(LOWORD(lParam)),
                                                     static_cast<SHORT>(HIWORD(lParam)));
      break;
    case AfxSig_vii:
      (w->*As<void (CWnd::*)(int, int)>(pfn))(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      break;
    // Unlike vii and vwii, the halves of lParam are passed unsigned, without sign extension.
    case AfxSig_vwww:
      (w->*As<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwp:
      (w->*As<void (CWnd::*)(UINT, CPoint)>(pfn))(static_cast<UINT>(wParam), PointOf(lParam));
      break;
    // The high word of wParam is read as a signed short (0xFF88 gives -120); the low word goes on
    // unsigned.
    case AfxSig_bwsp:
      r = (w->*As<BOOL (CWnd::*)(UINT, short, CPoint)>(pfn))(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                                                              PointOf(lParam));
      break;
    case AfxSig_vW:
      (w->*As<void (CWnd::*)(CWnd*)>(pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      break;
    // The BOOL is any nonzero high word of wParam, normalised to true.
    case AfxSig_vwWb:
      (w->*As<void (CWnd::*)(UINT, CWnd*, BOOL)>(pfn))(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                                                       HIWORD(wParam) != 0);
      break;
    // Both shapes share one unpacking. The first argument is TRUE when the window gaining
    // activation (lParam) is this window itself.
    case AfxSig_vbWW:
    case AfxSig_vMDI:
      // WM_MDIACTIVATE as the child receives it: wParam the window losing
      // activation, lParam the one gaining it.
      (w->*As<void (CWnd::*)(BOOL, CWnd*, CWnd*)>(pfn))(reinterpret_cast<HWND>(lParam) == w->m_hWnd,
                                                        CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                                                        CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      break;
    case AfxSig_vwW:
      (w->*As<void (CWnd::*)(UINT, CWnd*)>(pfn))(static_cast<UINT>(wParam),
                                                 CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
      break;
    case AfxSig_vbw:
      (w->*As<void (CWnd::*)(BOOL, UINT)>(pfn))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      break;
    case AfxSig_vb:
      (w->*As<void (CWnd::*)(BOOL)>(pfn))(static_cast<BOOL>(wParam));
      break;
    case AfxSig_vs:
      (w->*As<void (CWnd::*)(LPCTSTR)>(pfn))(reinterpret_cast<LPCTSTR>(lParam));
      break;
    case AfxSig_vws:
      (w->*As<void (CWnd::*)(UINT, LPCTSTR)>(pfn))(static_cast<UINT>(wParam), reinterpret_cast<LPCTSTR>(lParam));
      break;
    case AfxSig_vwwh:
      (w->*As<void (CWnd::*)(UINT, UINT, HMENU)>(pfn))(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      break;
    case AfxSig_vMINMAX:
      (w->*As<void (CWnd::*)(MINMAXINFO*)>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
      break;
    // The menu comes from wParam through AfxMenuFromHandle; lParam's low word is an index and a
    // nonzero high word becomes TRUE.
    case AfxSig_vMwb:
      (w->*As<void (CWnd::*)(CMenu*, UINT, BOOL)>(pfn))(AfxMenuFromHandle(reinterpret_cast<HMENU>(wParam)),
                                                        LOWORD(lParam), HIWORD(lParam) != 0);
      break;
    // The window from lParam is passed as a CScrollBar* as it is, with no check of its class.
    case AfxSig_vwwS:
      (w->*As<void (CWnd::*)(UINT, UINT, CScrollBar*)>(pfn))(
          LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
      break;
    case AfxSig_bWww:
      r = (w->*As<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                                           LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vOWNER:
      (w->*As<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(pfn))(static_cast<int>(wParam),
                                                           reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      // The handler returns nothing, but the message is answered TRUE so the sender sees that the
      // item was handled.
      r = TRUE;
      break;
    case AfxSig_vMEASURE:
      (w->*As<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(pfn))(static_cast<int>(wParam),
                                                              reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      r = TRUE;
      break;
    case AfxSig_bD:
      r = (w->*As<BOOL (CWnd::*)(CDC*)>(pfn))(AfxDCFromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    // The third argument is the message's offset from WM_CTLCOLORMSGBOX, which gives the CTLCOLOR_
    // index: WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLOREDIT gives 1. The returned brush travels
    // back inside the LRESULT.
    case AfxSig_hDWw:
      r = reinterpret_cast<LRESULT>((w->*As<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(
          AfxDCFromHandle(reinterpret_cast<HDC>(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
          message - WM_CTLCOLORMSGBOX));
      break;
    case AfxSig_vWp:
      (w->*As<void (CWnd::*)(CWnd*, CPoint)>(pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), PointOf(lParam));
      break;
    // The arguments are unpacked as in bWww; only the result type differs.
    case AfxSig_iwWw:
      r = (w->*As<int (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                                          LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vPOS:
      (w->*As<void (CWnd::*)(WINDOWPOS*)>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case AfxSig_vwl:
      (w->*As<void (CWnd::*)(UINT, LPARAM)>(pfn))(static_cast<UINT>(wParam), lParam);
      break;
    case AfxSig_vh:
      (w->*As<void (CWnd::*)(HDROP)>(pfn))(reinterpret_cast<HDROP>(wParam));
      break;
    // For an unknown shape the caller's *pResult is left untouched and FALSE tells it no handler
    // ran.
    default:
      return FALSE;
  }
  *pResult = r;
  return TRUE;
}

// Sends the draw request back to the control's own message map under WM_REFLECT_BASE + WM_DRAWITEM
// with wParam 0. The handler's result is discarded, and the return only says whether a map entry
// took the message.
BOOL AfxReflectDrawItem(CWnd* pCtrl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  LRESULT r = 0;
  return pCtrl->OnWndMsg(WM_REFLECT_BASE + WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(lpDrawItemStruct), &r);
}
