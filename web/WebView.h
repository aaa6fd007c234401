#pragma once
// CWebView: the browser's document window. Everything a page consists of
// lives here: the element list the HTML builder fills, the anchor records,
// links, form fields and image maps, the inline images, the page colours, the
// scroll state, the requests of the page shown (`current`), of the page being
// loaded (`pending`) and of a navigation waiting for the parse to end
// (`queued`), the Back/Forward list, and an in-memory cache of whole pages.
// One view sits in each web window (CWWWMDIChildWnd).
//
// Loading. Every way of going to a page ends in Navigate, which decides by
// scheme: http pages come from the in-memory page cache, the disk cache or
// the HTTP client; ftp: links open an FTP session; gopher: items a gopher
// client; file: addresses local files; telnet: and mailto: go to the Telnet
// and compose windows. A page becomes current at its first data, not when
// it is asked for; until then the old page stays shown.
//
// Parsing. The first data post WM_WEB_PARSE; OnParse drives the parser a
// token at a time and lays each new element out as soon as it is made. The
// scanner pulls its bytes through ReadParserInput, which runs a nested
// message loop while none is waiting, so the network, painting and the
// user's commands go on during the parse. Every wait blocks until something
// it waits for happens (bytes, the end of the transfer, Stop, the window
// closing, an image learning its size); none polls. Painting between the
// steps of a long parse runs at most every kParsePumpIntervalMs.
//
// Ownership. While the page shown did not come from the page cache the view
// owns its elements, anchor records, images and image maps. A page shown
// again from the cache stays owned by its record; the view's lists borrow
// from it, and only images loaded since (not in the record) are the view's.
// Closing the window while a parse runs defers the view's deletion until the
// parse has unwound and freed its scanner and builder.

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "html/ElementArray.h"
#include "html/EngineView.h"
#include "html/ImageHost.h"
#include "html/ImageMap.h"
#include "html/Selection.h"
#include "net/Url.h"
#include "net/WebRequest.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/View.h"
#include "web/DocumentInput.h"
#include "web/WebCommands.h"
#include "web/WebPageRecord.h"

class CHtmlBuilder;
class CHtmlLexer;
class CHttpClient;
class CImgElement;
struct CLayoutContext;
class CScrollBar;
class CWWWMDIChildWnd;
class CWebView;
class CWebConnection;
class CWebPropertySheet;
struct CWebPrintJob;
struct CWebPrintMargins;
struct CDiskCacheItem;
class CWebMarkItem;

// The context menu (resource 194) and its submenus.
#define IDR_WEB_CONTEXT_MENU 194
enum WebContextMenu {
  WEB_MENU_IMAGE = 0,
  WEB_MENU_IMAGE_LINK = 1,
  WEB_MENU_LINK = 2,
  WEB_MENU_GENERAL = 3,
  WEB_MENU_SELECTED_TEXT = 4
};

// Inline images loaded at once by one view; the others wait in its queue.
inline constexpr int kMaxImageTransfers = 4;

// Painting between the steps of a long parse happens at most this often.
inline constexpr int kParsePumpIntervalMs = 20;

// Who asked for a navigation: the user (the URL box, a command, another
// window) or the page shown (a link, a form, a redirect). A page from the
// network may not open files of this machine.
enum class NavigateFrom { User, Page };

// What WM_WEB_LINK_DROP points to.
struct CLinkDropRecord {
  POINT point;       // in the target's client coordinates
  CString url;       // with its anchor
  CWnd* sourceView;  // the view the link was dragged from
  CWnd* target;
};

// An inline image waiting for one of the view's four transfers.
struct CQueuedImage {
  CWebRequest request;
  CWebImage* image = nullptr;  // the view's (or its page record's)
};

// What a hit test of the links reports.
struct CHitRecord {
  int scrollY = 0;
  int scrollX = 0;
  int right = 0;  // layout width - 8
  // The point in window coordinates; for an image, the point within it.
  int x = 0;
  int y = 0;
  CWebView* view = nullptr;
  int clientHeight = 0;
  // 0 a plain link, 2 an image with ISMAP, 4 an image button of a form, 8 an
  // image with a client-side map.
  BYTE hitCode = 0;
  CHtmlElement* element = nullptr;
  CString areaUrl;  // hit code 8: the URL of the area hit (empty: none)
};

class CWebView : public CView, public CEngineView, public CImageHost {
  DECLARE_DYNCREATE(CWebView)

 public:
  CWebView();
  // Frees the page input, the elements and images, the history entries, the
  // visited pages, the page cache and the image maps.
  ~CWebView() override;

  // Window ---------------------------------------------------------------------

  // Registers "WebDocumentWindow" on first use; adds clip-children and both
  // scroll bars.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // While a parse runs the view is not deleted: it leaves its document, and
  // the parse deletes it once it has unwound.
  void PostNcDestroy() override;
  // Loads the stores the first view needs, the visited pages and, unless
  // BlankPage is set, the home page.
  void OnInitialUpdate() override;
  // Hint 1 (fonts or colours changed): reload, or queue a reload while a
  // page loads. Hint 2: repaint.
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  // Formats only the elements around the clip band.
  void OnDraw(CDC* pDC) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) override;
  // A bookmark's command id (above 50000) opens its URL.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // Space pages, Left and Right go back and forward while the view has the
  // focus; Ctrl+A, Ctrl+B and Ctrl+T; C copies a selection.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Colours and scrolling --------------------------------------------------------

  // The brushes and pens from the page colours.
  void CreateColorObjects();
  void DeleteColorObjects();
  void FillRect(CDC* pDC, const RECT& rect);
  BOOL HasBackgroundImage();
  void TileBackground(CDC* pDC, const RECT& rect);
  // The extent of the document; sets the scroll bar.
  void SetDocumentHeight(int h);
  void SetDocumentWidth(int w);
  // The width the layout is made for: the width a load started with while
  // it runs, else the client width.
  int GetLayoutWidth() const;
  void InitLayoutContext(CLayoutContext& context, CDC* pDC);
  void EndLayoutContext(CLayoutContext& context, BOOL bUpdate);

  // Navigation --------------------------------------------------------------------

  // The single entry of every navigation; bForce skips the same-page test.
  void Navigate(const CWebRequest& request, BOOL bForce, NavigateFrom from = NavigateFrom::User);
  // Parses the text and navigates when it names scheme, host and path.
  BOOL NavigateTo(const char* pszUrlText);
  void HttpFetch(const CWebRequest& request);
  void FtpFetch(const CWebRequest& request);
  BOOL ShowCachedCopy(const CWebRequest& request);
  void GopherFetch(const CWebRequest& request);
  void JumpToAnchor(CUrl& url);
  // A jump to an anchor of the page shown: scrolls there, and the page's
  // address (current, the location bar, the page cache's key) takes the
  // anchor, so a bookmark names the place jumped to.
  void JumpWithinPage(CUrl& url);
  // Ends every transfer of the view (the page's and its images'), empties
  // `queued`, asks a running parse to end and drops waiting WM_WEB_PARSE.
  void Stop();
  // Deletes the page's connection; the input counts as complete.
  void ReleaseConnection();

  // Parsing -------------------------------------------------------------------------

  void OnParse();
  // A parse is on the stack (it may be waiting for bytes).
  BOOL IsParsing() const { return m_bParseRunning; }
  void SetupPlainText(CHtmlBuilder& builder, CHtmlLexer& lexer, const char* pszContentType);
  // Stop, then deletes the view (once every running handler of it returned).
  void StopAndDelete();
  void LoadLocalPage(const char* pszPath, const char* pszContentType);
  void OpenLocalByKind(const char* pszPath);
  void ShowImagePage(const char* pszUrl);

  // Load results ------------------------------------------------------------------

  void OnChooseViewer(std::unique_ptr<CWebRequest> pRequest);
  LRESULT OnAskCredentials(std::unique_ptr<CWebRequest> pRequest);

  // Pages ---------------------------------------------------------------------------

  void ResetDocument();
  void MoveToPageCache();
  void RestoreFromPageCache();
  void PurgePageCache();
  void Refresh();
  void CommitPendingRequest();
  void UpdateTitle();
  void AddVisitedPage(const char* pszUrl);
  void MarkVisitedLinks();
  void ResetScrollState();
  void DeleteElements();
  void ClearImageMaps();
  void ClearScrollPositions();
  // The Back/Forward list follows `current`, just set.
  void UpdateHistoryList();

  // Pointer and keys ----------------------------------------------------------------

  // The link element under the point (window coordinates), or null; for an
  // image the point becomes the point within it.
  CHtmlElement* HitTestLinks(POINT& point, CHitRecord& record);
  // The window under the point (view client coordinates) that takes link
  // drops, or null.
  HWND LinkDragTarget(int x, int y);
  void UpdateSelection(int x, int y);
  void SelectInBand();
  void CopySelection();
  void SelectAll();

  // Commands --------------------------------------------------------------------------

  void OnGoBack();
  void OnGoForward();
  void OnHomePage();
  void OnSearchPage();
  void OnHistory();
  // Forgets the scroll place, the cached copies (the page cache's, the disk
  // cache's) and the freshness of the page's images, and fetches it again.
  void OnReload();
  void OnOpenFile();
  // "Cannot save partial page." after Stop; otherwise the page's file.
  void OnSave();
  void OnDocumentSource();
  void OnFind();
  // 0 when found (the match selected and shown), -2 when not found (after
  // "End of document reached.  Text not found."). Without bFromStart a
  // search of the same text goes on after the last match.
  int FindNext(const CString& text, BOOL bMatchCase, BOOL bFromStart);
  // The History dialog's Clear History: the newest visited page stays.
  void ClearVisitedPages();
  void OnTextOnly();
  void OnTextAndGraphics();
  void OnPreferences();
  // The sheet's fields into the web settings, the changed sections written,
  // the web windows updated.
  void ApplyPreferences(CWebPropertySheet& sheet);
  void OnSaveImage();
  void OnOpenLocation();
  void OnOpenLocationNewWindow();
  void OnAddLocationToBookmarks();
  // Printing and Page Setup (WebPrint.cpp).
  void OnPrintCmd();
  void OnPageSetup();
  // A navigation, a page replacement or closing asked for while a print job
  // runs waits until the job has ended.
  BOOL IsPrinting() const { return m_bPrinting; }
  // The window closes once the print job has ended.
  void HoldClose() { m_bHeldClose = 1; }
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  // What the HTML engine asks of the view (html/EngineView.h) -----------------------

  int ReadParserInput(char* pBuffer, int nMaximum) override;
  BOOL PeekWholeInput(const char** ppData, int* pnLength) override;
  BOOL IsInputStopped() override;
  COLORREF GetTextColor() override { return textColor; }
  COLORREF GetLinkColor() override { return linkColor; }
  COLORREF GetVisitedLinkColor() override { return visitedLinkColor; }
  CElementArray* GetElementList() override { return &elements; }
  CAnchorList* GetAnchorList() override { return &anchors; }
  void AddLinkElement(CHtmlElement* pElement) override { links.push_back(pElement); }
  // Fills a link's missing scheme, host and path from the BASE, else the
  // page shown, and resolves the path; FALSE when it cannot.
  BOOL CompleteUrl(CUrl& url) override;
  BOOL IsVisitedUrl(const char* pszUrl) override;
  BOOL GetPageUrl(CString& strUrl) override;
  void AddFormField(CHtmlElement* pElement) override;
  void EndFormField(CHtmlElement* pElement) override;
  void AddArea(const char* pszMapName, std::unique_ptr<CAreaRecord> pArea) override;
  void SetTitle(const char* pszTitle) override { title = pszTitle; }
  void SetBaseUrl(const char* pszUrl) override;
  void SetBackground(const char* pszUrl) override;
  void SetDocumentColor(PageColor which, COLORREF color) override;
  void ApplyDocumentColors() override;
  void RequestFullLayout() override;
  COLORREF GetBackgroundColor() override { return backgroundColor; }
  // Tiles the background image when there is one, else fills.
  void EraseRect(CDC* pDC, const RECT& rect) override;
  CDC* GetViewDC() override;
  void ReleaseViewDC(CDC* pDC) override;
  using CWnd::InvalidateRect;
  void InvalidateRect(const RECT& rect) override;
  // Clears the selection of every element and repaints.
  void ClearSelection() override;
  BOOL GetInlineImages() override;
  CWebImage* FindImage(const char* pszUrl) override;
  BOOL LoadInlineImage(CImgElement* pElement) override;
  const CImageMapTable* GetImageMaps() override;
  CWnd* GetFieldParent() override { return m_hWnd ? this : nullptr; }

  // What inline images ask of the view (html/ImageHost.h) ----------------------------

  void RepaintImageRows(CImgElement* pUser, CWebImage* pImage, int nFirstRow, int nLastRow,
                        BOOL bTransparentOnPalette) override;
  void RepaintElement(CImgElement* pUser) override;
  void RepaintView() override;
  void ImageLoadFinished(const CWebRequest& request) override;
  BOOL LoadInlineImage(CWebImage* pImage, const char* pszUrl, BOOL bBackground) override;
  BOOL CompleteUrl(const char* pszUrl, CString& out) override;
  CDitherer* GetDitherer() override;
  CPalette* GetPalette() override;
  BOOL LookupCacheEntry(const char* pszUrl, CImageCacheEntry& out) override;
  void RemoveCacheEntry(const char* pszUrl) override;
  void StoreCacheEntry(const char* pszUrl, const void* pData, long nSize, const char* pszExtension,
                       const char* pszMimeType, DWORD dwServerTime) override;
  void MarkCacheEntryChecked(const char* pszUrl) override;
  void RenewCacheEntry(const char* pszUrl) override;
  BOOL LookupCredentials(const char* pszKey, CString& out) override;
  // Every picture keeps the digest of its bytes, so Save this Image can
  // tell the copy it finds from the picture shown; a picture shown on a
  // page of its own keeps its bytes with the page (m_pPageSource).
  void PictureShown(CWebImage& image, const BYTE* pData, size_t nLength) override;

  // Inline images, generated pages and forms (WebImages.cpp, WebViewListingPages.cpp,
  // WebForms.cpp) -------------------------------------------------------------------

  // The image of the URL for the element (either may be null): found, read
  // from a local file (on a local page only), taken from the disk cache or
  // fetched; flags 1 marks the page background. TRUE when the image is (being)
  // provided, and when the window was closed while the fetch waited for the
  // login (nothing of the window is to be touched then).
  BOOL LoadInlineImage(CWebImage* pImage, CImgElement* pElement, const char* pszUrl, int nFlags);
  // With fewer than kMaxImageTransfers running, the oldest queued image starts.
  void StartNextQueuedImage();
  // Ends every image transfer and empties the queue.
  void CancelImageLoads();
  // The FTP session's step after an event of it; WM_WEB_FTP_EVENT.
  void OnFtpSessionEvent(int nCode, LPARAM lValue);
  // The FTP session failed: the box with the string nBoxText, then the load
  // stops and the status line keeps why (the reason, else the box's text).
  void FtpSessionFailed(UINT nBoxText, const CString& reason);
  // The generated pages; each TRUE when a page is on its way to be shown.
  BOOL WriteFtpListing();
  // The gopher reply as a page (a menu or a text; FALSE for another type);
  // fault: why the reply is incomplete, empty when it is whole.
  BOOL WriteGopherReply(const CString& fault);
  BOOL WriteGopherMenu(const CString& fault);
  BOOL WriteGopherText(const CString& fault);
  void OnGopherFailed();
  void OnGopherDone();
  // The last FORM element before the element in formElements (null: none);
  // nStart the index after it (0 without one).
  CHtmlElement* FindForm(CHtmlElement* pElement, int& nStart);
  void SubmitForm(CHtmlElement* pForm, CHtmlElement* pSubmitting, int nStart);
  void ResetForm(CHtmlElement* pForm, int nStart);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The element is painted again (with the next paint).
  void PaintElement(CHtmlElement* pElement);
  // The rows from document y nTop to nBottom are painted again with the
  // next paint, as far as they are visible.
  void InvalidateRows(int nTop, int nBottom);

  // The fields of the view -------------------------------------------------------------

  CString title;
  CString backgroundUrl;
  COLORREF backgroundColor;
  COLORREF textColor;
  COLORREF linkColor;
  COLORREF visitedLinkColor;
  int active = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  int layoutWidth = 0;
  int preferencesPage = 0;
  // The page's elements in document order; owned as the file comment says.
  CElementArray elements;
  // The page's anchor records while the view owns the page.
  CAnchorList anchors;
  // Inline images by completed URL; owned as the file comment says.
  CWebImageMap images;
  std::vector<CHtmlElement*> links;
  std::vector<CHtmlElement*> formElements;
  // The fields of the page as it was made first, with what the user typed
  // or chose, while it is made again (ParseEnd::Reread); empty otherwise.
  std::vector<std::unique_ptr<CHtmlElement>> m_keptFields;
  // Which of them had the keyboard focus (-1 none, or given back), and its
  // selection.
  int m_nKeptFocus = -1;
  int m_keptSelection[2] = {0, 0};
  // The focused field has taken what was kept of it.
  BOOL m_bKeptFocusCarried = FALSE;
  // Their page text was read as UTF-8, else as Windows-1252.
  BOOL m_bKeptUtf8 = FALSE;
  // Pages kept laid out, by the key text of their request.
  std::map<CString, std::unique_ptr<CWebPageRecord>> pageCache;
  CString authRealm;
  // The client-side image maps while the view owns the page.
  CImageMapTable imageMaps;
  int scrollY = 0;
  int scrollX = 0;
  int rangeY = 0;
  int rangeX = 0;
  int thumbY = 0;
  int thumbX = 0;
  int lineStepY = 0;
  int lineStepX = 0;
  int unitY = 1;
  int unitX = 1;
  int documentHeight = 0;
  int documentWidth = 0;
  int relayout = 0;
  std::vector<std::unique_ptr<CWebRequest>> history;
  int historyIndex = -1;
  int destroyPending = 0;
  std::vector<std::unique_ptr<CWebMarkItem>> visitedPages;
  // The vertical offset each page was left at, by key text.
  std::map<CString, int> scrollPositions;
  int draggingLink = 0;
  HCURSOR savedCursor = nullptr;
  int selecting = 0;
  int selectionBand[4] = {};  // anchor x, y and current x, y (document)
  int hasSelection = 0;
  int pageComplete = 0;
  int pageCut = 0;    // the complete page's load failed or was cut (m_strLoadFault)
  int errorPage = 0;  // the complete page is the server's page about an error
  CBrush backgroundBrush;
  CBrush textBrush;
  CPen backgroundPen;
  CPen textPen;
  CPen linkPen;
  CPen visitedLinkPen;
  CWWWMDIChildWnd* frame = nullptr;
  std::unique_ptr<CWebConnection> connection;
  // Running inline-image transfers (at most four) and waiting requests.
  std::vector<std::unique_ptr<CHttpClient>> imageClients;
  std::deque<CQueuedImage> imageQueue;
  std::unique_ptr<CDocumentInput> input;
  int stopRequested = 0;
  CAnchorRecord* pressedLink = nullptr;
  CWnd* findDialog = nullptr;
  CFindState findState;
  CHtmlElement* contextElement = nullptr;
  CHitRecord contextHit;
  CWebRequest current;
  CWebRequest pending;
  int inputComplete = 1;
  CUrl baseUrl;
  CWebRequest queued;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnTimer(UINT_PTR nIDEvent);

 public:
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  // The web view messages (net/WebMessages.h).
  afx_msg LRESULT OnOpenLocalFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnParseMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadDoneMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopMsg(WPARAM wParam, LPARAM lParam);
  // WM_WEB_CONNECT_FAILED: the transfer failed or broke off. What came of
  // the page is shown to its end; the client's text on why stays on the
  // status line.
  afx_msg LRESULT OnConnectFailed(WPARAM wParam, LPARAM lParam);
  // WM_WEB_ERROR: Stop; a redirect loop stays said on the status line.
  afx_msg LRESULT OnWebError(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRedirect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadFromCacheMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNavigate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLinkDrag(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLinkDrop(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBookmarkDrag(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowCachedPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUnknownType(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChooseViewerMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAuthRequired(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAskCredentialsMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowImage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAfterLogin(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFtpEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGopherDoneMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGopherFailedMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFormSubmit(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFormTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

  // WM_WEB_LOAD_DONE: the transfer ended (pClient null: shown from the disk
  // cache).
  void OnLoadDone(CHttpClient* pClient);
  // The first data of an answer begin its page; FALSE when the answer is
  // no page to show here (the load is stopped).
  BOOL OpenAnswer(const CHttpClient& client, const char* pData, int nCount);
  // WM_WEB_LOAD_FROM_CACHE.
  void OnLoadFromCache();

  afx_msg void OnStop();
  afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
  afx_msg void OnGoBackCmd();
  afx_msg void OnUpdateGoBack(CCmdUI* pCmdUI);
  afx_msg void OnGoForwardCmd();
  afx_msg void OnUpdateGoForward(CCmdUI* pCmdUI);
  afx_msg void OnHomePageCmd();
  afx_msg LRESULT OnFindNextMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnUpdateSearchPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
  // Enabled while no page loads.
  afx_msg void OnUpdateIdle(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSave(CCmdUI* pCmdUI);
  afx_msg void OnUpdateFind(CCmdUI* pCmdUI);
  afx_msg void OnUpdateTextOnly(CCmdUI* pCmdUI);
  afx_msg void OnUpdateTextAndGraphics(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrint(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()

 private:
  // Fields kept over a second making of the page (m_keptFields).
  void KeepFields();
  void CarryKeptField(CHtmlElement* pElement);
  void FocusKeptField();
  static BOOL IsKeptKind(CHtmlElement* pElement);
  // The parse itself: scanner and builder live and die inside it.
  // Reread: the page's character set turned out other than its first bytes
  // were read in.
  enum class ParseEnd { Done, Stopped, Abandoned, Reread };
  ParseEnd RunParse();
  // Waits, blocking, until the parse may go on; FALSE when a quit ended the
  // wait.
  BOOL WaitForParseInput(BOOL bElementNotReady);
  // Lets waiting messages through during a long parse, at most every
  // kParsePumpIntervalMs; FALSE on a quit.
  BOOL PumpDuringParse();
  // The scroll bars take the extent the parse has grown the document to.
  void FlushExtent(BOOL bNow);
  // How the parse goes on after a wait or a pump (bNoQuit FALSE: a quit).
  ParseEnd CheckParse(BOOL bNoQuit) const;
  void FinishParse(ParseEnd end, int nWidthAtStart);
  void StartParse(std::unique_ptr<CDocumentInput> pInput);
  void PaintBand(CDC* pDC, int nTop, int nBottom);
  // The first element a paint of the band from document y nTop must look
  // at, found by binary search over the laid-out elements.
  int FirstElementForBand(int nTop, BOOL& bLayoutFrom);
  void InvalidateBottoms() {
    m_bottoms.clear();
    m_nBottomsValid = 0;
  }
  // While a parse lays out new elements: the running maxima stay valid for
  // the elements above document y nStableY.
  void TrimBottoms(int nStableY);
  void ApplyWidthChange();
  // The key text of a request (GetKeyText into 2048 bytes); FALSE without
  // one.
  static BOOL KeyOf(const CWebRequest& request, CString& key);
  // The disk cache's key of a request (GetDocumentKeyText into 2048 bytes):
  // the same for every anchor of a page. FALSE without one.
  static BOOL DocumentKeyOf(const CWebRequest& request, CString& key);
  // The page cache's record of the page shown, or null.
  CWebPageRecord* ShownRecord();
  // Gives the shown page's record's contents to the view and deletes the
  // record (the page is no longer cached but stays shown).
  void ReleaseShownRecord();
  void RemoveFromPageCache(const CString& key);
  // Before a page fetched anew becomes current: the page cache's older copy
  // under its key goes.
  void DropStaleRecord();
  void StartNewPage();
  void LayOutAnew();
  // A new request's holder of kind 1, connected; Stop when it cannot start.
  void StartHttp(const CWebRequest& request, const CDiskCacheItem* pEntry);
  // Once the view's connections that may have waited for the login have
  // returned: the page's transfer ends and what the user asked for meanwhile
  // is asked for. TRUE when there was something.
  BOOL AskForWhatWaitedForTheLogin(BOOL bStopTransfer);
  BOOL IsLoading() const { return input != nullptr; }
  BOOL IsBusy() const;
  void ShowStatus(const char* pszText);
  void ScrollToY(int y);
  // A key typed or pressed in a field window (or a window of it): when the
  // field types it or moves its caret or choice by it, the page scrolls so
  // the whole field is in sight. A key the field leaves to the page (Page
  // Down, or Up in a text line) pages on from where the page is.
  void ShowFieldTypedIn(const MSG& msg);
  // The anchor record of a link element, or null.
  static CAnchorRecord* AnchorOf(CHtmlElement* pElement);
  // The URL a click on the link follows: the anchor's, the map area's, or
  // with "?x,y" for a server-side map.
  static CString LinkTarget(const CAnchorRecord* pAnchor, const CHitRecord& record);
  void FollowLinkText(const CString& target, WORD nItemType);
  void ShowContextMenu(CPoint point);
  void PostToSelf(UINT message, LPARAM lParam = 0);
  // A request handed to a handler of this view through a posted message:
  // the view keeps it until the handler takes it, so a message that never
  // arrives loses nothing.
  void PostRequest(UINT message, std::unique_ptr<CWebRequest> pRequest);
  std::unique_ptr<CWebRequest> TakePostedRequest(LPARAM lParam);
  // A new page's first data: the input, the page reset, the request made
  // current, the parse posted.
  void BeginPage(std::unique_ptr<CDocumentInput> pInput);
  // One step of selecting while the pointer is above or below the window:
  // one line scrolled, the selection extended; TRUE when it scrolled.
  BOOL AutoScrollStep(int x, int y);
  // What is not built yet: the form of an image button, the bookmarks.
  void SubmitFromImageButton(CHtmlElement* pElement);
  void OnAddToBookmarks();
  void OnGoToBookmarks();
  void SetInlineImages(int bInline);
  // The URL the context menu's element links to.
  CString ContextLinkText() const;

  // A page made here (a listing, a gopher menu or text) for the request
  // key: shown from memory, so it is shown with the disk cache off too.
  struct GeneratedPage {
    CString key;
    CString data;
    CString type;
    CString fault;  // why the reply it was made of is incomplete; empty when whole
  };
  std::unique_ptr<GeneratedPage> m_pGenerated;
  // Hands the page to the view: into the disk cache when it is on (unless
  // it is made of a reply cut short: fault says why, and the page shows it
  // as a page cut short does), and WM_WEB_LOAD_FROM_CACHE posted.
  BOOL ShowGeneratedPage(const CWebRequest& request, CString data, const char* pszType,
                         const char* pszExtension, const CString& fault = CString());
  BOOL TakeGeneratedPage();

  // Running maxima of the element bottoms (y + height) of the first laid-out
  // elements, for the paint's binary search; made again after a new layout,
  // extended as more elements are laid out.
  std::vector<int> m_bottoms;
  int m_nBottomsValid = 0;
  int m_nFirstNotLaidOut = 0;
  // The first data of a page that came while a stopped parse was still
  // unwinding: it becomes the page once that parse has ended.
  std::unique_ptr<CDocumentInput> m_pDeferredInput;
  std::vector<std::unique_ptr<CWebRequest>> m_postedRequests;
  // Orders the records of the page cache by last use within one second.
  unsigned long long m_nPageSequence = 0;
  // The elements the last selection step reached.
  int m_nSelFirst = -1;
  int m_nSelLast = -1;
  // The document rows the selection band covered at its last step.
  int m_nBandTop = 0;
  int m_nBandBottom = 0;
  UINT_PTR m_nAutoScrollTimer = 0;
  // Events a parse that waits for an image's size wakes up on.
  unsigned m_nImageEvents = 0;
  // Why the last load went wrong (the page cut at kMaxDocumentBytes, cut
  // short, damaged, a silent or unreachable server); empty when it did not.
  // The status line shows it once the load has ended, in place of the empty
  // or "Document done" text, until the next load (Stop forgets it).
  CString m_strLoadFault;
  // The bytes of the page shown, kept with it and with its record in the
  // page cache: File > Save and Document Source give what is shown, whether
  // or not the disk cache holds a copy (it may be off, or have let the page
  // go, or hold a newer one). With pageCut, what came of a page whose load
  // went wrong. For a picture shown on a page of its own (m_bPicturePage),
  // the picture's bytes with its type, once it is whole. Null while a page
  // loads, for a page stopped, and for a picture not (yet) shown whole.
  std::shared_ptr<const CDocumentInput> m_pPageSource;
  int m_bPicturePage = 0;
  // Every record of the page cache that holds the document (at any of its
  // anchors) goes.
  void DropRecordsOf(const CString& documentKey);
  // The disk cache key of the page shown.
  CString ShownFileKey() const;
  // A picture as it was shown when its save began (the window may show
  // another page by the time the Save dialog closes).
  struct CShownPicture {
    CUrl url;
    CString key;       // of its disk cache entry
    CString digest;    // of the bytes shown; empty: nothing was shown whole
    CWebRequest page;  // the page it was shown on, the referrer
    CString realm;     // that page's
  };
  CShownPicture ShownPicture(const CUrl& url, const CString& key, const CString& digest) const;
  // Saves the picture into the file: from its local file or disk cache copy
  // when that is the picture shown (its bytes have the digest; any copy
  // without one), else a box says the picture shown is no longer kept; with
  // no copy at all it is fetched again by a download window.
  void SaveFrom(const CShownPicture& picture, const CString& name);
  void CutPage(CDocumentInput& page);
  static CString PageCutText();
  // What the status line says once the page and its images are in.
  CString LoadDoneText() const;
  // Keeps the text as m_strLoadFault and shows it (an empty one only
  // clears what is held).
  void HoldLoadFault(const CString& text);
  // The page the running transfer fills: the one waiting for the last parse
  // to unwind, else the input being parsed (not one of a stopped parse);
  // null before the first data.
  CDocumentInput* OpenPage() const;
  // The end of a page transfer, whole or not: the visit recorded, the
  // connection released (the parse then reads to the end of what came) and
  // a DDE progress program told.
  void FinishTransfer(const CHttpClient* pClient);
  // A paint stopped laying out at an element that was not ready.
  int m_bPaintWaiting = 0;
  // An image moved (rows, size, end): counted for a waiting parse, and a
  // waiting paint is asked for again.
  void NoteImageEvent();
  // A parse is on the stack.
  int m_bParseRunning = 0;
  // The load was stopped before the page was made again (ParseEnd::Reread)
  // from the bytes that had come.
  int m_bReadStopped = 0;
  DWORD m_dwLastPump = 0;
  int m_nStepsSincePump = 0;
  // The document grew during the parse and the scroll bars do not show it
  // yet.
  int m_bExtentPending = 0;
  DWORD m_dwLastExtent = 0;
  // Printing (WebPrint.cpp): the pages, and the header and footer of one.
  // While a job prints, a message that would change the page is kept for
  // its end: TRUE when it was.
  BOOL HoldWhilePrinting(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL PrintPages(CDC* pDC, const CWebPrintMargins& m, CWebPrintJob& job);
  BOOL PrintOnePage(CDC* pDC, const CWebPrintMargins& m, CWebPrintJob& job, int nTop, int nBottom,
                    int nElements);
  void DrawPrintHeader(CDC* pDC, const CWebPrintMargins& m);
  void DrawPrintFooter(CDC* pDC, const CWebPrintMargins& m, int nPage);
  // What waited for the print job: the view's messages, a navigation and
  // closing.
  void ReleaseHeldWork();
  struct HeldMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<HeldMessage> m_heldMessages;
  std::unique_ptr<CWebRequest> m_pHeldNavigation;
  BOOL m_bHeldForce = FALSE;
  NavigateFrom m_heldFrom = NavigateFrom::User;
  int m_bHeldClose = 0;
  // A print job runs (its abort procedure lets messages through).
  int m_bPrinting = 0;
  // The view's connects under way, each of which may wait for the login
  // (the message loop runs meanwhile), and the last navigation asked for
  // while one did.
  int m_nConnecting = 0;
  std::unique_ptr<CWebRequest> m_pAfterLogin;
  BOOL m_bAfterLoginForce = FALSE;
  NavigateFrom m_afterLoginFrom = NavigateFrom::User;
};
