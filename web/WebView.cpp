// The web view's core: construction and destruction, the window, painting
// (only the elements near the visible band are formatted), the page colours
// and the scroll ranges, and what the HTML engine and the inline images ask
// of the view.

#include "web/WebView.h"

#include <algorithm>
#include <climits>

#include "html/Ditherer.h"
#include "html/FormElements.h"
#include "html/HtmlElement.h"
#include "html/ImgElement.h"
#include "html/LayoutContext.h"
#include "html/WebImage.h"
#include "net/HttpClient.h"
#include "net/HttpDate.h"
#include "net/MimeTypes.h"
#include "net/WebMessages.h"
#include "platform/core/Digest.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ScrollBar.h"
#include "web/DdeServer.h"
#include "web/DocumentInput.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebConnection.h"
#include "web/WebSettings.h"
#include "web/store/Bookmarks.h"

namespace {

// The name PreCreateWindow gives the window; CWebSettings::RegisterViewClass registers the same
// name.
constexpr const char kViewClassName[] = "WebDocumentWindow";

// The built-in picture a failed image shows.
constexpr const char kBrokenImageKey[] = "$$$_WEB_BROKEN_$$$";

// An element counts as laid out only when it has a place and a height; FirstElementForBand stops
// its cache at the first element that fails this, and PaintElement skips such elements.
BOOL IsLaidOut(CHtmlElement* pElement) {
  return pElement->GetY() != NOT_LAID_OUT && pElement->GetHeight() != -1;
}

}  // namespace

IMPLEMENT_DYNCREATE(CWebView, CView)

BEGIN_MESSAGE_MAP(CWebView, CView)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_KEYDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_MESSAGE(WM_WEB_OPEN_LOCAL_FILE, OnOpenLocalFile)
ON_MESSAGE(WM_WEB_PARSE, OnParseMsg)
ON_MESSAGE(WM_WEB_DATA, OnData)
ON_MESSAGE(WM_WEB_LOAD_DONE, OnLoadDoneMsg)
ON_MESSAGE(WM_WEB_CONNECT_FAILED, OnConnectFailed)
ON_MESSAGE(WM_WEB_CONNECTED, OnConnected)
ON_MESSAGE(WM_WEB_ERROR, OnWebError)
ON_MESSAGE(WM_WEB_REDIRECT, OnRedirect)
ON_MESSAGE(WM_WEB_LOAD_FROM_CACHE, OnLoadFromCacheMsg)
ON_MESSAGE(WM_WEB_STOPPED, OnStopMsg)
ON_MESSAGE(WM_WEB_NAVIGATE, OnNavigate)
ON_MESSAGE(WM_WEB_LINK_DRAG, OnLinkDrag)
ON_MESSAGE(WM_WEB_LINK_DROP, OnLinkDrop)
ON_MESSAGE(WM_WEB_BOOKMARK_DRAG, OnBookmarkDrag)
ON_MESSAGE(WM_WEB_SHOW_CACHED_PAGE, OnShowCachedPage)
ON_MESSAGE(WM_WEB_UNKNOWN_TYPE, OnUnknownType)
ON_MESSAGE(WM_WEB_CHOOSE_VIEWER, OnChooseViewerMsg)
ON_MESSAGE(WM_WEB_AUTH_REQUIRED, OnAuthRequired)
ON_MESSAGE(WM_WEB_ASK_CREDENTIALS, OnAskCredentialsMsg)
ON_MESSAGE(WM_WEB_SHOW_IMAGE, OnShowImage)
ON_MESSAGE(WM_WEB_AFTER_LOGIN, OnAfterLogin)
ON_MESSAGE(WM_WEB_FTP_EVENT, OnFtpEvent)
ON_MESSAGE(WM_WEB_GOPHER_FAILED, OnGopherFailedMsg)
ON_MESSAGE(WM_WEB_GOPHER_DONE, OnGopherDoneMsg)
ON_MESSAGE(WM_WEB_FORM_SUBMIT, OnFormSubmit)
ON_MESSAGE(WM_WEB_FORM_TAB, OnFormTab)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_WEB_FIND_NEXT, OnFindNextMsg)
ON_COMMAND(ID_WEB_STOP, OnStop)
ON_UPDATE_COMMAND_UI(ID_WEB_STOP, OnUpdateStop)
ON_COMMAND(ID_WEB_GO_BACK, OnGoBackCmd)
ON_UPDATE_COMMAND_UI(ID_WEB_GO_BACK, OnUpdateGoBack)
ON_COMMAND(ID_WEB_GO_FORWARD, OnGoForwardCmd)
ON_UPDATE_COMMAND_UI(ID_WEB_GO_FORWARD, OnUpdateGoForward)
ON_COMMAND(ID_WEB_HOME_PAGE, OnHomePageCmd)
ON_COMMAND(ID_WEB_HISTORY, OnHistory)
ON_UPDATE_COMMAND_UI(ID_WEB_HISTORY, OnUpdateAlways)
ON_COMMAND(ID_WEB_SEARCH_PAGE, OnSearchPage)
ON_UPDATE_COMMAND_UI(ID_WEB_SEARCH_PAGE, OnUpdateSearchPage)
ON_COMMAND(ID_WEB_SAVE_IMAGE, OnSaveImage)
ON_UPDATE_COMMAND_UI(ID_WEB_SAVE_IMAGE, OnUpdateAlways)
ON_COMMAND(ID_WEB_ADD_LOCATION_TO_BOOKMARKS, OnAddLocationToBookmarks)
ON_UPDATE_COMMAND_UI(ID_WEB_ADD_LOCATION_TO_BOOKMARKS, OnUpdateAlways)
ON_COMMAND(ID_WEB_TEXT_ONLY, OnTextOnly)
ON_UPDATE_COMMAND_UI(ID_WEB_TEXT_ONLY, OnUpdateTextOnly)
ON_COMMAND(ID_WEB_TEXT_AND_GRAPHICS, OnTextAndGraphics)
ON_UPDATE_COMMAND_UI(ID_WEB_TEXT_AND_GRAPHICS, OnUpdateTextAndGraphics)
ON_COMMAND(ID_WEB_DOCUMENT_SOURCE, OnDocumentSource)
ON_UPDATE_COMMAND_UI(ID_WEB_DOCUMENT_SOURCE, OnUpdateSave)
ON_COMMAND(ID_WEB_RELOAD, OnReload)
ON_UPDATE_COMMAND_UI(ID_WEB_RELOAD, OnUpdateIdle)
ON_COMMAND(ID_WEB_ADD_TO_BOOKMARKS, OnAddToBookmarks)
ON_COMMAND(ID_WEB_OPEN_FILE, OnOpenFile)
ON_UPDATE_COMMAND_UI(ID_WEB_OPEN_FILE, OnUpdateAlways)
ON_COMMAND(ID_WEB_SAVE, OnSave)
ON_UPDATE_COMMAND_UI(ID_WEB_SAVE, OnUpdateSave)
ON_COMMAND(ID_WEB_PRINT, OnPrintCmd)
ON_UPDATE_COMMAND_UI(ID_WEB_PRINT, OnUpdatePrint)
ON_COMMAND(ID_WEB_FIND, OnFind)
ON_UPDATE_COMMAND_UI(ID_WEB_FIND, OnUpdateFind)
ON_COMMAND(ID_WEB_GO_TO_BOOKMARKS, OnGoToBookmarks)
ON_COMMAND(ID_WEB_PREFERENCES, OnPreferences)
ON_UPDATE_COMMAND_UI(ID_WEB_PREFERENCES, OnUpdateIdle)
ON_COMMAND(ID_WEB_PAGE_SETUP, OnPageSetup)
ON_UPDATE_COMMAND_UI(ID_WEB_PAGE_SETUP, OnUpdateAlways)
ON_COMMAND(ID_WEB_OPEN_LOCATION, OnOpenLocation)
ON_UPDATE_COMMAND_UI(ID_WEB_OPEN_LOCATION, OnUpdateAlways)
ON_COMMAND(ID_WEB_OPEN_LOCATION_NEW_WINDOW, OnOpenLocationNewWindow)
ON_UPDATE_COMMAND_UI(ID_WEB_OPEN_LOCATION_NEW_WINDOW, OnUpdateAlways)
END_MESSAGE_MAP()

CWebView::CWebView()
    : backgroundColor(g_WebSettings.m_crBackground),
      textColor(g_WebSettings.m_crText),
      linkColor(g_WebSettings.m_crLink),
      visitedLinkColor(g_WebSettings.m_crVisitedLink) {
  // The page colours begin as the user's settings as they stand when the view is made;
  // SetDocumentColor may replace them for one page.
  ResetScrollState();
}

CWebView::~CWebView() {
  // The transfers report to this window: they go first.
  connection.reset();
  imageClients.clear();
  imageQueue.clear();
  input.reset();
  DeleteElements();
  history.clear();
  visitedPages.clear();
  PurgePageCache();
  // The elements are deleted again after the page cache is purged, so the list is empty whatever
  // the purge leaves in it; the image maps go last.
  DeleteElements();
  ClearImageMaps();
}

// Window -------------------------------------------------------------------------

BOOL CWebView::PreCreateWindow(CREATESTRUCT& cs) {
  // The class is registered by the first view that needs it; when registering fails, the window is
  // not created.
  if (!g_WebSettings.m_bViewClassRegistered) g_WebSettings.RegisterViewClass();
  if (!g_WebSettings.m_bViewClassRegistered) return FALSE;
  if (!CView::PreCreateWindow(cs)) return FALSE;
  // WS_CLIPCHILDREN keeps the page's painting off the form controls, which are child windows.
  cs.lpszClass = kViewClassName;
  cs.style |= WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  return TRUE;
}

int CWebView::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CView::OnCreate(lpCreateStruct); }

// Nothing is erased here: OnDraw fills its clip box itself through EraseRect, so an erase here
// would only paint the area twice.
BOOL CWebView::OnEraseBkgnd(CDC*) { return TRUE; }

void CWebView::OnDestroy() {
  if (findDialog && findDialog->m_hWnd) findDialog->DestroyWindow();
  findDialog = nullptr;
  // A DDE progress program's cancel must not reach a closed window.
  g_DdeServer.ForgetWindow(this);
  // The transfers end with the window, also where a caller keeps its object
  // while it waits for the login: a connection still to be made is then not
  // made, and none reports to the frame, which goes next.
  connection.reset();
  // Clearing frame stops later calls from reaching a frame that is being destroyed.
  CancelImageLoads();
  frame = nullptr;
  CView::OnDestroy();
}

void CWebView::PostNcDestroy() {
  if (m_bParseRunning) {
    // The parse still runs on the stack: it deletes the view once it has
    // unwound. The document must not wait for the view meanwhile.
    destroyPending = 1;
    if (m_pDocument) m_pDocument->RemoveView(this);
    frame = nullptr;
    // CView::PostNcDestroy deletes the view, so skipping it keeps the object alive for the parse
    // still on the stack.
    return;
  }
  CView::PostNcDestroy();
}

void CWebView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // A new view starts with an empty document and a full layout, so the first paint formats every
  // element.
  SetDocumentHeight(0);
  SetDocumentWidth(0);
  relayout = 1;
  InvalidateBottoms();
  // frame stays null when the parent frame is not a CWWWMDIChildWnd; the code that uses it checks
  // for that.
  frame = dynamic_cast<CWWWMDIChildWnd*>(GetParentFrame());
  CreateColorObjects();
  g_WebSettings.LoadViewStores();
  // Each visited link becomes a page item whose title is its URL.
  for (int i = 0; i < g_WebSettings.m_visitedLinks.GetSize(); ++i) {
    auto pItem = std::make_unique<CWebMarkItem>();
    pItem->m_strUrl = g_WebSettings.m_visitedLinks[i];
    pItem->m_strTitle = g_WebSettings.m_visitedLinks[i];
    visitedPages.push_back(std::move(pItem));
  }
  if (!CWebSettings::m_bBlankPage) OnHomePage();
}

void CWebView::OnUpdate(CView* pSender, LPARAM lHint, CObject*) {
  if (pSender == this) return;
  // Hint 1 drops the page cache and refreshes, unless a page is being read; then the current page
  // is put in queued, but only when queued is empty. Hint 2 repaints at once.
  if (lHint == 1) {
    if (!input) {
      PurgePageCache();
      Refresh();
    } else if (queued.IsEmpty()) {
      queued = current;
    }
  } else if (lHint == 2) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CWebView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  active = bActivate;
  // On activation the palette is realised in the foreground, then the frame's bookmarks menu is
  // rebuilt and the URL box gets the focus.
  if (bActivate) {
    OnQueryNewPalette();
    if (frame) {
      frame->RebuildBookmarksMenu();
      frame->FocusUrlBox();
    }
  } else {
    // On deactivation, images whose decoding is complete give up their decode state; images still
    // decoding keep theirs.
    for (auto& [url, pImage] : images)
      if (pImage->IsDecodeComplete()) pImage->ReleaseDecodeState();
  }
}

void CWebView::OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {
  CView::OnActivateFrame(nState, pFrameWnd);
  // The same release happens when the frame is deactivated.
  if (nState == WA_INACTIVE) {
    for (auto& [url, pImage] : images)
      if (pImage->IsDecodeComplete()) pImage->ReleaseDecodeState();
  }
}

BOOL CWebView::OnQueryNewPalette() {
  CPalette* pPalette = g_WebSettings.GetPalette();
  // On a display without a palette, or before the window exists, there is nothing to realise.
  if (!pPalette || !m_hWnd) return FALSE;
  CClientDC dc(this);
  // FALSE selects the palette for the foreground; the old one goes back as a background palette.
  CPalette* pOld = dc.SelectPalette(pPalette, FALSE);
  const UINT nChanged = dc.RealizePalette();
  if (pOld) dc.SelectPalette(pOld, TRUE);
  // The window is repainted only when realising changed palette entries, and TRUE reports that
  // change.
  if (nChanged) Invalidate(FALSE);
  return nChanged ? TRUE : FALSE;
}

void CWebView::OnPaletteChanged(CWnd* pFocusWnd) {
  // A change made by this view or its frame is ignored, so realising here does not answer its own
  // palette change.
  if (pFocusWnd == this || (frame && pFocusWnd == reinterpret_cast<CWnd*>(frame))) return;
  OnQueryNewPalette();
}

HBRUSH CWebView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Buttons and labels of forms blend into the page.
  if (nCtlColor == CTLCOLOR_BTN || nCtlColor == CTLCOLOR_STATIC)
    return static_cast<HBRUSH>(backgroundBrush.GetSafeHandle());
  return CView::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Colours ---------------------------------------------------------------------------

void CWebView::DeleteColorObjects() {
  backgroundBrush.DeleteObject();
  textBrush.DeleteObject();
  backgroundPen.DeleteObject();
  textPen.DeleteObject();
  linkPen.DeleteObject();
  visitedLinkPen.DeleteObject();
}

// The old objects are deleted first because each wrapper holds one handle; ApplyDocumentColors
// calls this again after a page sets its colours. Pens of width 0 are one pixel wide.
void CWebView::CreateColorObjects() {
  DeleteColorObjects();
  backgroundBrush.CreateSolidBrush(backgroundColor);
  textBrush.CreateSolidBrush(textColor);
  backgroundPen.CreatePen(PS_SOLID, 0, backgroundColor);
  textPen.CreatePen(PS_SOLID, 0, textColor);
  linkPen.CreatePen(PS_SOLID, 0, linkColor);
  visitedLinkPen.CreatePen(PS_SOLID, 0, visitedLinkColor);
}

void CWebView::FillRect(CDC* pDC, const RECT& rect) {
  // Brushes are made here when a paint comes before OnInitialUpdate has made them.
  if (!backgroundBrush.GetSafeHandle()) CreateColorObjects();
  pDC->FillRect(&rect, &backgroundBrush);
}

void CWebView::EraseRect(CDC* pDC, const RECT& rect) {
  // A null DC or one without a handle is ignored.
  if (!pDC || !pDC->GetSafeHdc()) return;
  if (HasBackgroundImage()) {
    TileBackground(pDC, rect);
  } else {
    FillRect(pDC, rect);
  }
}

BOOL CWebView::HasBackgroundImage() {
  // A background counts only when its URL is set and the image is found, not broken and has a
  // size.
  if (backgroundUrl.IsEmpty()) return FALSE;
  CWebImage* pImage = FindImage(backgroundUrl);
  return pImage && !pImage->m_bBroken && pImage->GetSize();
}

void CWebView::TileBackground(CDC* pDC, const RECT& rect) {
  CWebImage* pImage = FindImage(backgroundUrl);
  int cx = 0, cy = 0;
  CBitmap* pBitmap = pImage ? pImage->GetBitmap() : nullptr;
  if (!pBitmap || !pImage->GetSize(&cx, &cy) || cx <= 0 || cy <= 0) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = memory.SelectObject(pBitmap);
  // The vertical phase keeps tiles fixed to the document as it scrolls; the double modulo keeps it
  // at or above 0. Example: cy 40, scrollY 100, rect.top 10 gives phase 30.
  const int nPhase = ((scrollY + rect.top) % cy + cy) % cy;
  int y = rect.top;
  int nSourceY = nPhase;
  // The first band draws the image from row 30 down, 10 rows in the example; every later band
  // starts at row 0 and is up to cy rows high.
  int nBand = std::min(static_cast<int>(rect.bottom - rect.top), cy - nPhase);
  while (y < rect.bottom && nBand > 0) {
    // Tiles start at -scrollX so their columns stay fixed to the document; tiles left of the
    // window are clipped.
    for (int x = -scrollX; x < rect.right; x += cx)
      pDC->BitBlt(x, y, cx, nBand, &memory, 0, nSourceY, SRCCOPY);
    y += nBand;
    nSourceY = 0;
    nBand = std::min(static_cast<int>(rect.bottom) - y, cy);
  }
  memory.SelectObject(pOld);
}

// Painting ------------------------------------------------------------------------------

int CWebView::GetLayoutWidth() const { return input ? layoutWidth : clientWidth; }

// While a page is being read, input is set and the layout keeps layoutWidth, so a resize in the
// middle of a load does not change where lines break; otherwise the client width is used.
void CWebView::InitLayoutContext(CLayoutContext& context, CDC* pDC) {
  CLayoutStart start;
  start.layoutWidth = GetLayoutWidth();
  start.scrollX = scrollX;
  start.scrollY = scrollY;
  start.scrollUnit = unitY;
  start.clientHeight = clientHeight;
  start.documentWidth = documentWidth;
  start.relayout = relayout;
  start.elements = &elements;
  context.Begin(pDC, this, start);
}

void CWebView::EndLayoutContext(CLayoutContext& context, BOOL bUpdate) {
  context.End(bUpdate);
  if (!bUpdate) return;
  // The document only grows here and never shrinks, and only when the caller asks for an update.
  if (context.maxX > documentWidth) SetDocumentWidth(context.maxX);
  if (context.y > documentHeight) {
    SetDocumentHeight(context.y);
    // When the view is scrolled past the end the new height allows, the position is read back from
    // the scroll bar and the window is drawn again.
    if (m_hWnd && scrollY > std::max(0, documentHeight - clientHeight + unitY)) {
      scrollY = GetScrollPos(SB_VERT) * unitY;
      thumbY = scrollY / unitY;
      Invalidate(FALSE);
      UpdateWindow();
    }
  }
}

void CWebView::OnDraw(CDC* pDC) {
  // While printing, the elements hold the printer's layout.
  if (m_bPrinting) return;
  CRect clip;
  pDC->GetClipBox(&clip);
  // An empty clip box, as on a DC not made for a paint, stands for the whole layout width and
  // client height.
  if (clip.IsRectEmpty()) {
    clip.right = GetLayoutWidth();
    clip.bottom = clientHeight;
  }
  CPalette* pPalette = g_WebSettings.GetPalette();
  // A view that is not active selects the palette as a background palette.
  CPalette* pOldPalette = pPalette ? pDC->SelectPalette(pPalette, !active) : nullptr;
  if (pPalette) pDC->RealizePalette();
  EraseRect(pDC, clip);
  if (elements.GetSize() > 0) {
    // The band is widened by one line step above and below, so lines cut by the clip edge are
    // formatted whole. nTop is in document coordinates, for the bottoms cache; nBottom is in
    // window coordinates, as PaintBand compares y - scrollY against it.
    const int nTop = std::max(0, scrollY + static_cast<int>(clip.top) - lineStepY);
    const int nBottom = std::min(clientHeight, static_cast<int>(clip.bottom) + lineStepY);
    PaintBand(pDC, nTop, nBottom);
  }
  // relayout holds for one paint only: after it, paints format just the elements near the band.
  relayout = 0;
  if (pOldPalette) pDC->SelectPalette(pOldPalette, TRUE);
}

// m_bottoms caches, for each laid-out element from the first, the largest bottom (y plus height)
// seen so far. A running maximum never decreases, so a binary search can use it.
int CWebView::FirstElementForBand(int nTop, BOOL& bLayoutFrom) {
  const int n = elements.GetSize();
  // The cache is dropped when it has been marked invalid, or when it is longer than the element
  // list because elements went away.
  if (!m_nBottomsValid || static_cast<int>(m_bottoms.size()) > n) m_bottoms.clear();
  // Extended over the elements laid out since it was last made.
  m_nFirstNotLaidOut = n;
  // The walk resumes where the cache ended, so each call only adds elements laid out since the
  // last one.
  int nMax = m_bottoms.empty() ? INT_MIN : m_bottoms.back();
  for (int i = static_cast<int>(m_bottoms.size()); i < n; ++i) {
    CHtmlElement* pElement = elements.GetAt(i);
    if (!IsLaidOut(pElement)) {
      m_nFirstNotLaidOut = i;
      break;
    }
    nMax = std::max(nMax, pElement->GetY() + pElement->GetHeight());
    m_bottoms.push_back(nMax);
  }
  m_nBottomsValid = 1;
  // The first element whose bottom reaches the band: the bottoms' running
  // maximum finds the same one a walk from the start would.
  auto it = std::lower_bound(m_bottoms.begin(), m_bottoms.end(), nTop);
  if (it != m_bottoms.end()) {
    bLayoutFrom = FALSE;
    return static_cast<int>(it - m_bottoms.begin());
  }
  // When no laid-out element reaches the band, painting starts at the first element not yet laid
  // out and lays it out (bLayoutFrom). When every element is laid out, n comes back and nothing is
  // formatted.
  bLayoutFrom = m_nFirstNotLaidOut < n;
  return m_nFirstNotLaidOut;
}

// Format returns FALSE when an element cannot be laid out yet, for example a picture whose size is
// not known; formatting stops there and bNotReady is set.
void CWebView::PaintBand(CDC* pDC, int nTop, int nBottom) {
  CLayoutContext context;
  InitLayoutContext(context, pDC);
  const int n = elements.GetSize();
  BOOL bNotReady = FALSE;
  // A layout pass chosen by the context's Begin also counts as laying out, so the bottoms cache is
  // dropped afterwards.
  BOOL bLaidOut = context.layoutPass != 0;
  auto format = [&](int i) {
    context.elementIndex = i;
    if (elements.GetAt(i)->Format(&context)) return TRUE;
    bNotReady = TRUE;
    return FALSE;
  };
  if (relayout) {
    // A full relayout formats every element from the first until one is not ready.
    for (int i = 0; i < n && format(i); ++i) {
    }
  } else {
    BOOL bLayoutFrom = FALSE;
    int nStart = FirstElementForBand(nTop, bLayoutFrom);
    if (bLayoutFrom) {
      // Laying out from the first element not yet laid out changes places, so the cache is dropped
      // once the band is done.
      context.layoutPass = 1;
      bLaidOut = TRUE;
    } else if (nStart < n) {
      // Back to the start of the line the element is on.
      nStart = nStart < 2 ? 0 : nStart - 1;
      const int y = elements.GetAt(nStart)->GetY();
      while (nStart > 0 && elements.GetAt(nStart - 1)->GetY() == y) --nStart;
    }
    int nLastBottom = INT_MIN;
    int i = nStart;
    for (; i < n; ++i) {
      CHtmlElement* pElement = elements.GetAt(i);
      const int y = pElement->GetY();
      // Formatting stops at an element that starts below the band and reaches past the last
      // formatted bottom; elements that start lower but end within the rows already drawn are
      // still formatted.
      if (y != NOT_LAID_OUT && y - scrollY > nBottom && y + pElement->GetHeight() > nLastBottom) break;
      if (!format(i)) break;
      nLastBottom = pElement->GetY() + pElement->GetHeight();
    }
    // After the stop, elements whose top lies within the stopping element's bottom are formatted
    // too, so a line crossing the band's edge is finished.
    if (i < n && !bNotReady) {
      // What shares the line of the element the band ended at.
      const int nLineBottom = elements.GetAt(i)->GetY() + elements.GetAt(i)->GetHeight();
      for (; i < n && elements.GetAt(i)->GetY() <= nLineBottom && format(i); ++i) {
      }
    }
  }
  if (bLaidOut) InvalidateBottoms();
  // A paint that stopped early is remembered; NoteImageEvent repaints when an image changes.
  if (bNotReady) m_bPaintWaiting = 1;
  // Document sizes are updated only from a complete pass made while no page is being read.
  EndLayoutContext(context, !bNotReady && !input);
}

void CWebView::TrimBottoms(int nStableY) {
  // Elements on lines above the pen's keep their place while the parse lays
  // out more; those on the line still open may move.
  if (static_cast<int>(m_bottoms.size()) > elements.GetSize()) InvalidateBottoms();
  // Example: with nStableY 300, cached entries are popped from the end while their element starts
  // at 300 or below, so only elements on lines above the pen keep their bottoms.
  while (!m_bottoms.empty() && elements.GetAt(static_cast<int>(m_bottoms.size()) - 1)->GetY() >= nStableY)
    m_bottoms.pop_back();
}

void CWebView::PaintElement(CHtmlElement* pElement) {
  if (!m_hWnd || !pElement || !IsLaidOut(pElement)) return;
  // Elements wholly above or below the client area cause no repaint.
  const int top = pElement->GetY() - scrollY;
  if (top >= clientHeight || top + pElement->GetHeight() < 0) return;
  // The window is drawn in its paint event only: the element's rows are
  // painted again with the next one.
  InvalidateRows(pElement->GetY(), pElement->GetY() + pElement->GetHeight());
}

void CWebView::InvalidateRows(int nTop, int nBottom) {
  if (!m_hWnd) return;
  // Document rows become window rows, are clamped to the client area, and the bottom row is
  // included. Example: rows 120 to 150 with scrollY 100 become window rows 20 to 51.
  CRect rows(0, std::max(0, nTop - scrollY), clientWidth, std::min(clientHeight, nBottom - scrollY + 1));
  if (!rows.IsRectEmpty()) CWnd::InvalidateRect(&rows, FALSE);
}

// Size and scrolling ------------------------------------------------------------------------

void CWebView::SetDocumentHeight(int h) {
  // The heights are stored even before the window exists; the scroll bar is set only with a
  // window.
  documentHeight = rangeY = h;
  if (!m_hWnd) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // A document shorter than the window gets the range 0 to 0, and SIF_DISABLENOSCROLL keeps the
  // bar shown but disabled. Example: height 1000 in a 400-pixel window gives range 0 to 1000 with
  // a page of 400.
  info.nMax = h >= clientHeight ? h : 0;
  info.nPage = static_cast<UINT>(std::max(0, std::min(clientHeight, h)));
  info.nPos = scrollY;
  SetScrollInfo(SB_VERT, &info, TRUE);
}

void CWebView::SetDocumentWidth(int w) {
  documentWidth = rangeX = w;
  if (!m_hWnd) return;
  const int nLayout = GetLayoutWidth();
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // Without SIF_DISABLENOSCROLL the horizontal bar is hidden while the document is no wider than
  // the layout width.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = w >= nLayout ? w : 0;
  info.nPage = static_cast<UINT>(std::max(0, std::min(nLayout, w)));
  info.nPos = thumbX;
  SetScrollInfo(SB_HORZ, &info, TRUE);
}

void CWebView::OnSize(UINT nType, int cx, int cy) {
  // Minimising and unchanged sizes change nothing; any other size returns to the left edge and
  // clears the saved scroll positions.
  if (nType != SIZE_MINIMIZED && (cx != clientWidth || cy != clientHeight)) {
    const BOOL bWidthChanged = cx != clientWidth;
    clientWidth = cx;
    clientHeight = cy;
    scrollX = thumbX = 0;
    ClearScrollPositions();
    // While a page is being read, layoutWidth is kept, and ApplyWidthChange later catches up with
    // the client width. Otherwise the new size lays out again, and the width is forgotten only
    // when the width changed.
    if (!input) {
      layoutWidth = cx;
      relayout = 1;
      documentHeight = 0;
      if (bWidthChanged) documentWidth = 0;
      InvalidateBottoms();
    }
  }
  CView::OnSize(nType, cx, cy);
}

void CWebView::ApplyWidthChange() {
  // Nothing happens when the layout already has the client width.
  if (layoutWidth == clientWidth) return;
  layoutWidth = clientWidth;
  relayout = 1;
  documentHeight = 0;
  documentWidth = 0;
  InvalidateBottoms();
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CWebView::ScrollToY(int y) {
  // The pixel position is turned into thumb units and goes through SB_THUMBTRACK, so it is clamped
  // and scrolled like a drag. Example: y 250 with unitY 16 is unit 15, so scrollY becomes a
  // multiple of 16 (240 when thumbY matches scrollY).
  OnVScroll(SB_THUMBTRACK, static_cast<UINT>(std::max(0, y) / unitY), nullptr);
}

void CWebView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  int y = scrollY;
  switch (nSBCode) {
    case SB_LINEUP:
      y -= lineStepY;
      break;
    case SB_LINEDOWN:
      // Scrolling down by a line or a page does nothing while the document fits in the window.
      if (documentHeight < clientHeight) return;
      y += lineStepY;
      break;
    case SB_PAGEUP:
      y -= clientHeight;
      break;
    case SB_PAGEDOWN:
      if (documentHeight < clientHeight) return;
      y += clientHeight;
      break;
    case SB_THUMBTRACK:
      y += (static_cast<int>(nPos) - thumbY) * unitY;
      break;
    case SB_TOP:
      y = 0;
      break;
    case SB_BOTTOM:
      y = documentHeight - clientHeight;
      break;
    default:
      return;
  }
  // The position can go one unit past the last page. Example: document 1000, window 400, unitY 16
  // gives a largest scrollY of 616.
  y = std::max(0, std::min(y, documentHeight - clientHeight + unitY));
  if (y == scrollY) return;
  const int nDelta = y - scrollY;
  scrollY = y;
  thumbY = scrollY / unitY;
  if (!m_hWnd) return;
  // The line cut at the seam is drawn again whole.
  const int nDistance = std::abs(nDelta);
  CRect seam(0, 0, clientWidth, 2 * unitY);
  // Example: scrolling up by 30 marks the 2*unitY rows from window row 30 down, just below the
  // band the scroll uncovers; scrolling down marks the rows just above the band uncovered at the
  // bottom.
  seam.OffsetRect(0, nDelta < 0 ? nDistance : clientHeight - nDistance - 2 * unitY);
  CWnd::InvalidateRect(&seam, FALSE);
  SetScrollPos(SB_VERT, thumbY, TRUE);
  ScrollWindow(0, -nDelta);
  UpdateWindow();
}

void CWebView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  const int nLayout = GetLayoutWidth();
  int x = scrollX;
  switch (nSBCode) {
    case SB_LINELEFT:
      x -= lineStepX;
      break;
    case SB_LINERIGHT:
      x += lineStepX;
      break;
    case SB_PAGELEFT:
      x -= nLayout;
      break;
    case SB_PAGERIGHT:
      x += nLayout;
      break;
    // Only SB_THUMBPOSITION moves the page, so a dragged horizontal thumb takes effect when it is
    // released.
    case SB_THUMBPOSITION:
      x += (static_cast<int>(nPos) - thumbX) * unitX;
      break;
    default:
      return;
  }
  // The largest position is the document width less the layout width, with no extra unit; a
  // document narrower than the layout stays at 0.
  x = std::max(0, std::min(x, documentWidth - nLayout));
  if (x == scrollX) return;
  const int nDelta = x - scrollX;
  scrollX = x;
  thumbX = scrollX / unitX;
  if (!m_hWnd) return;
  ScrollWindow(-nDelta, 0);
  SetScrollPos(SB_HORZ, thumbX, TRUE);
}

BOOL CWebView::OnMouseWheel(UINT, short zDelta, CPoint) {
  // Each notch scrolls as far as two line steps.
  const int nNotches = zDelta / 120;
  if (nNotches == 0) return TRUE;
  // Scrolling down does nothing while the document fits in the window.
  if (nNotches < 0 && documentHeight < clientHeight) return TRUE;
  ScrollToY(scrollY - nNotches * 2 * lineStepY);
  return TRUE;
}

// What the engine asks --------------------------------------------------------------------

BOOL CWebView::IsVisitedUrl(const char* pszUrl) { return g_WebSettings.m_history.IsVisited(pszUrl); }

BOOL CWebView::GetPageUrl(CString& strUrl) { return current.GetUrlText(strUrl); }

void CWebView::AddFormField(CHtmlElement* pElement) {
  // The first radio button of a name that the page adds becomes the first of its group; later
  // buttons of that name find it already in the list.
  if (auto* pInput = dynamic_cast<CInputElement*>(pElement); pInput && pInput->inputType == INPUT_RADIO) {
    // Radio buttons of one name form one group on the whole page.
    BOOL bSeen = FALSE;
    for (CHtmlElement* pOther : formElements) {
      auto* pRadio = dynamic_cast<CInputElement*>(pOther);
      if (pRadio && pRadio->inputType == INPUT_RADIO && pRadio->fieldName == pInput->fieldName) bSeen = TRUE;
    }
    if (!bSeen) pInput->firstOfGroup = 1;
  }
  formElements.push_back(pElement);
  // Inputs take their kept state as they are added; other fields take it through EndFormField.
  if (dynamic_cast<CInputElement*>(pElement)) CarryKeptField(pElement);
}

void CWebView::EndFormField(CHtmlElement* pElement) { CarryKeptField(pElement); }

// The field takes what the user did to the field in its place on the page
// as it was made first.
void CWebView::CarryKeptField(CHtmlElement* pElement) {
  if (m_keptFields.empty()) return;
  // The field's place counts only inputs, text areas and selects, in page order, matching the
  // order KeepFields saved them in. Example: for an input, a select and a text area, the text area
  // is at place 2.
  size_t nPlace = 0;
  for (CHtmlElement* pOther : formElements) {
    if (pOther == pElement) break;
    if (IsKeptKind(pOther)) ++nPlace;
  }
  // With nothing kept for this place, the field keeps what the page gave it.
  if (nPlace >= m_keptFields.size()) return;
  const bool bFocused = static_cast<int>(nPlace) == m_nKeptFocus;
  CarryFieldState(pElement, m_keptFields[nPlace].get(), m_bKeptUtf8, bFocused ? m_keptSelection : nullptr);
  if (!bFocused) return;
  // A text area's text comes after its window is made: its caret is set
  // once the text is there, or setting the text would move it.
  m_bKeptFocusCarried = TRUE;
  FocusKeptField();
}

// The field kinds whose state is kept and whose place is counted.
BOOL CWebView::IsKeptKind(CHtmlElement* pElement) {
  return dynamic_cast<CInputElement*>(pElement) || dynamic_cast<CTextAreaElement*>(pElement) ||
         dynamic_cast<CSelectElement*>(pElement);
}

void CWebView::KeepFields() {
  m_keptFields.clear();
  m_nKeptFocus = -1;
  m_bKeptFocusCarried = FALSE;
  // A page is read again only when its reading turns between UTF-8 and
  // Windows-1252: its fields were read the other way than it reads now.
  m_bKeptUtf8 = input && input->reading == PageReading::Windows1252;
  const HWND hFocus = ::GetFocus();
  for (CHtmlElement* pElement : formElements) {
    if (!IsKeptKind(pElement)) continue;
    CWnd* pControl = pElement->GetControl();
    const HWND hControl = pControl ? pControl->m_hWnd : nullptr;
    // A field has the keys when the focus window is its control or a child of that control; its
    // place and, for an edit control, its selection are noted.
    if (hFocus && hControl && (hFocus == hControl || ::IsChild(hControl, hFocus))) {
      m_nKeptFocus = static_cast<int>(m_keptFields.size());
      m_keptSelection[0] = m_keptSelection[1] = 0;
      if (auto* pEdit = dynamic_cast<CEdit*>(pControl)) pEdit->GetSel(m_keptSelection[0], m_keptSelection[1]);
    }
    // Every field of a kept kind is saved, focused or not, so the places match on the rebuilt
    // page.
    m_keptFields.push_back(SaveFieldState(pElement));
  }
}

// The field that had the keys before the page was made again has them
// again, its caret where it was, once its window is there.
void CWebView::FocusKeptField() {
  // Nothing happens until CarryKeptField has marked the focused field as carried.
  if (m_nKeptFocus < 0 || !m_bKeptFocusCarried) return;
  int nPlace = 0;
  CHtmlElement* pField = nullptr;
  for (CHtmlElement* pElement : formElements) {
    if (!IsKeptKind(pElement)) continue;
    if (nPlace++ == m_nKeptFocus) {
      pField = pElement;
      break;
    }
  }
  CWnd* pControl = pField ? pField->GetControl() : nullptr;
  // Without the control's window, m_nKeptFocus stays as it is, so a later call can still give the
  // focus.
  if (!pControl || !pControl->m_hWnd) return;
  // Cleared before the focus check, so the focus is given once at most.
  m_nKeptFocus = -1;
  // The user went elsewhere meanwhile: the keys stay there.
  const HWND hFocus = ::GetFocus();
  CWnd* pFrame = GetParentFrame();
  const HWND hFrame = pFrame ? pFrame->m_hWnd : m_hWnd;
  if (hFocus && hFocus != hFrame && !::IsChild(hFrame, hFocus)) return;
  pControl->SetFocus();
  if (auto* pEdit = dynamic_cast<CEdit*>(pControl)) pEdit->SetSel(m_keptSelection[0], m_keptSelection[1]);
}

void CWebView::AddArea(const char* pszMapName, std::unique_ptr<CAreaRecord> pArea) {
  imageMaps.AddArea(pszMapName, std::move(pArea));
}

const CImageMapTable* CWebView::GetImageMaps() {
  CWebPageRecord* pRecord = ShownRecord();
  // A page shown from its record uses the record's maps; otherwise the view's own maps are used.
  return pRecord ? &pRecord->imageMaps : &imageMaps;
}

void CWebView::SetBaseUrl(const char* pszUrl) { ParseUrl(pszUrl, &baseUrl); }

void CWebView::SetBackground(const char* pszUrl) {
  CUrl url;
  // A URL that does not parse or cannot be completed leaves the background as it was.
  if (!ParseUrl(pszUrl, &url) || !CompleteUrl(url)) return;
  url.GetTextWithAnchor(backgroundUrl);
  // The background URL is set even when inline images are off, but then nothing loads it and
  // HasBackgroundImage stays FALSE.
  if (g_WebSettings.m_bInlineImages) LoadInlineImage(static_cast<CWebImage*>(nullptr), backgroundUrl, TRUE);
}

void CWebView::SetDocumentColor(PageColor which, COLORREF color) {
  // The colour is only stored; ApplyDocumentColors makes the brushes and pens from it and
  // repaints.
  switch (which) {
    case PageColor::Background:
      backgroundColor = color;
      break;
    case PageColor::Text:
      textColor = color;
      break;
    case PageColor::Link:
      linkColor = color;
      break;
    case PageColor::VisitedLink:
      visitedLinkColor = color;
      break;
  }
}

void CWebView::ApplyDocumentColors() {
  CreateColorObjects();
  if (!m_hWnd) return;
  Invalidate(FALSE);
  UpdateWindow();
}

void CWebView::RequestFullLayout() {
  relayout = 1;
  InvalidateBottoms();
  if (!m_hWnd) return;
  Invalidate(FALSE);
  UpdateWindow();
}

// The caller owns the new DC and gives it back through ReleaseViewDC, which deletes it; without a
// window the answer is null.
CDC* CWebView::GetViewDC() { return m_hWnd ? new CClientDC(this) : nullptr; }

void CWebView::ReleaseViewDC(CDC* pDC) { delete pDC; }

void CWebView::InvalidateRect(const RECT& rect) {
  if (m_hWnd) CWnd::InvalidateRect(&rect, FALSE);
}

BOOL CWebView::GetInlineImages() { return g_WebSettings.m_bInlineImages; }

CWebImage* CWebView::FindImage(const char* pszUrl) {
  if (!pszUrl) return nullptr;
  auto it = images.find(pszUrl);
  if (it != images.end()) {
    CWebImage* pImage = it->second;
    // A failed image other than a background is answered with the shared broken-image picture,
    // marked as failed. A failed background comes back as itself, so HasBackgroundImage sees its
    // m_bBroken.
    if (pImage->m_bLoadFailed && !pImage->m_bBackground) {
      if (CWebImage* pBroken = g_WebSettings.FindBuiltinImage(kBrokenImageKey)) {
        pBroken->m_bLoadFailed = TRUE;
        return pBroken;
      }
    }
    return pImage;
  }
  // A URL the view has not loaded is looked up among the built-in images by its key.
  return g_WebSettings.FindBuiltinImage(pszUrl);
}

// Inline images ------------------------------------------------------------------------

void CWebView::NoteImageEvent() {
  // Each image event is counted, whether or not it leads to a repaint.
  ++m_nImageEvents;
  // A paint that stopped laying out at a picture without its size goes on
  // when a picture moves: nothing else would paint the rest.
  if (m_bPaintWaiting && !m_bParseRunning && m_hWnd) {
    m_bPaintWaiting = 0;
    Invalidate(FALSE);
  }
}

void CWebView::RepaintImageRows(CImgElement* pUser, CWebImage* pImage, int nFirstRow, int nLastRow, BOOL) {
  NoteImageEvent();
  if (!m_hWnd || !pUser || !pImage || pUser->GetX() == NOT_LAID_OUT || pImage->m_nHeight <= 0) return;
  const int top = pUser->GetY() - scrollY;
  if (top >= clientHeight || top + pUser->GetHeight() < 0) return;
  // The rows in the element's displayed height; they are painted with the
  // next paint (the window is drawn in its paint event only).
  const int nShown = pUser->m_nHeight > 0 ? pUser->m_nHeight : pImage->m_nHeight;
  const int nFirst = nFirstRow * nShown / pImage->m_nHeight;
  const int nLast = (nLastRow + 1) * nShown / pImage->m_nHeight;
  const int y = top + pUser->m_nVSpace + pUser->m_nBorder;
  const int x = pUser->GetX() - scrollX;
  // The band starts below the vertical space and border, and its width covers the image plus space
  // and border on both sides.
  CRect band(x, y + nFirst, x + pUser->m_nWidth + 2 * (pUser->m_nHSpace + pUser->m_nBorder), y + nLast + 1);
  CWnd::InvalidateRect(&band, FALSE);
}

void CWebView::RepaintElement(CImgElement* pUser) {
  NoteImageEvent();
  PaintElement(pUser);
}

void CWebView::RepaintView() {
  NoteImageEvent();
  if (m_hWnd) Invalidate(FALSE);
}

BOOL CWebView::CompleteUrl(const char* pszUrl, CString& out) {
  CUrl url;
  // A null, unparsable or incomplete URL gives FALSE and leaves out unchanged.
  if (!pszUrl || !ParseUrl(pszUrl, &url) || !CompleteUrl(url)) return FALSE;
  url.GetTextWithAnchor(out);
  return TRUE;
}

CDitherer* CWebView::GetDitherer() { return g_WebSettings.GetDitherer(); }

CPalette* CWebView::GetPalette() { return g_WebSettings.GetPalette(); }

BOOL CWebView::LookupCacheEntry(const char* pszUrl, CImageCacheEntry& out) {
  CDiskCacheItem* pItem = g_WebSettings.m_diskCache.Lookup(pszUrl);
  if (!pItem) return FALSE;
  out.strPath = pItem->file;
  out.nSize = static_cast<long>(pItem->size);
  out.strMimeType = pItem->GetType();
  return TRUE;
}

void CWebView::RemoveCacheEntry(const char* pszUrl) { g_WebSettings.m_diskCache.Remove(pszUrl); }

void CWebView::StoreCacheEntry(const char* pszUrl, const void* pData, long nSize, const char* pszExtension,
                               const char* pszMimeType, DWORD dwServerTime) {
  // Nothing is stored while the disk cache is off, for a negative size, or when the cache gives no
  // file name.
  if (!g_WebSettings.m_bEnableDiskCache || nSize < 0) return;
  auto pItem = std::make_unique<CDiskCacheItem>();
  g_WebSettings.m_diskCache.NewFileName(pItem->file, pszExtension);
  if (pItem->file.IsEmpty()) return;
  pItem->lastUse = GetTimeNow();
  pItem->serverTime = dwServerTime;
  pItem->size = static_cast<DWORD>(nSize);
  pItem->mimeType = pszMimeType;
  g_WebSettings.m_diskCache.Add(std::move(pItem), pszUrl, pData);
}

void CWebView::MarkCacheEntryChecked(const char* pszUrl) {
  // In once-per-session mode the entry's session count goes up by one; in every other mode it goes
  // back to 0.
  if (CDiskCacheItem* pItem = g_WebSettings.m_diskCache.Lookup(pszUrl))
    pItem->sessionCount =
        g_WebSettings.m_nModificationCheck == MODCHECK_ONCE_PER_SESSION ? pItem->sessionCount + 1 : 0;
}

void CWebView::RenewCacheEntry(const char* pszUrl) { g_WebSettings.m_diskCache.NoteUse(pszUrl); }

void CWebView::PictureShown(CWebImage& image, const BYTE* pData, size_t nLength) {
  // The digest of the shown bytes is recorded for every picture.
  image.m_strShownDigest = AfxSha256Hex(pData, nLength);
  // On a picture page, the first picture that is not a background becomes the page source, with
  // its MIME type; later pictures do not replace it.
  if (!m_bPicturePage || image.m_bBackground || m_pPageSource) return;
  CString type;
  ImageKindToMime(image.m_nKind, type);
  m_pPageSource = std::make_shared<const CDocumentInput>(reinterpret_cast<const char*>(pData),
                                                         static_cast<int>(nLength), type);
}

BOOL CWebView::LookupCredentials(const char* pszKey, CString& out) {
  // The engine's lookups go only to the HTTP credentials, never to the FTP logins.
  return g_WebSettings.LookupCredentials(CredentialSpace::Http, pszKey, out);
}
