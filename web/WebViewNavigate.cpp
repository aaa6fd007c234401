// Navigation: the single entry Navigate, URL completion against the page's
// base, anchor jumps, the fetchers by scheme, Stop and the view's
// connection.

#include <cctype>

#include "net/GopherClient.h"
#include "net/HttpClient.h"
#include "net/HttpDate.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "net/Url.h"
#include "net/WebMessages.h"
#include "net/WebRequest.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/FtpLinkSession.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "shell/SuiteAppBase.h"
#include "web/DdeServer.h"
#include "web/FtpLogin.h"
#include "web/GopherSearchDialog.h"
#include "web/SaveFileDlg.h"
#include "web/ViewerSetupDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebConnection.h"
#include "web/WebPageRecord.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/store/Bookmarks.h"

namespace {

BOOL SchemeIs(const CUrl& url, const char* pszScheme) {
  return url.scheme && url.scheme.Str().CompareNoCase(pszScheme) == 0;
}

void ErrorBeep() { MessageBeep(MB_ICONHAND); }

void StopBox(UINT nId) { AfxMessageBox(nId, MB_OK | MB_ICONSTOP); }

}  // namespace

BOOL CWebView::KeyOf(const CWebRequest& request, CString& key) {
  return request.GetKeyText(key, sizeof g_WebSettings.m_szTextBuffer);
}

BOOL CWebView::DocumentKeyOf(const CWebRequest& request, CString& key) {
  return request.GetDocumentKeyText(key, sizeof g_WebSettings.m_szTextBuffer);
}

void CWebView::PostToSelf(UINT message, LPARAM lParam) {
  if (m_hWnd) PostMessage(message, 0, lParam);
}

// Navigate ------------------------------------------------------------------------

BOOL CWebView::NavigateTo(const char* pszUrlText) {
  CWebRequest request;
  if (!pszUrlText || !ParseUrl(pszUrlText, &request.url)) return FALSE;
  if (!request.url.scheme || !request.url.host || !request.url.path) return FALSE;
  Navigate(request, FALSE);
  return TRUE;
}

void CWebView::Navigate(const CWebRequest& source, BOOL bForce, NavigateFrom from) {
  if (m_bPrinting) {
    // The page being printed stays until the job has ended.
    m_pHeldNavigation = std::make_unique<CWebRequest>(source);
    m_bHeldForce = bForce;
    m_heldFrom = from;
    return;
  }
  if (m_nConnecting > 0) {
    // A connect of the view waits for the login, and would take along or
    // stop what starts now: the last address asked for is asked for once
    // the login is over.
    m_pAfterLogin = std::make_unique<CWebRequest>(source);
    m_bAfterLoginForce = bForce;
    m_afterLoginFrom = from;
    return;
  }
  CWebRequest request(source);
  CUrl& url = request.url;
  if (!url.scheme && !url.path && url.anchor) {
    JumpWithinPage(url);
    return;
  }
  if (!bForce && url.Compare(current.url)) {
    if (url.anchor) {
      JumpWithinPage(url);
      return;
    }
    if (elements.GetSize() > 0) {
      MessageBeep(MB_OK);
      return;
    }
  }
  if (!url.scheme) CompleteUrl(url);
  if (!CanAskFor(url)) {
    StopBox(IDS_INVALID_WEB_ADDRESS);
    return;
  }
  if (SchemeIs(url, "http")) {
    // A page read from this machine names no referrer to a server.
    CString referer;
    if (!SchemeIs(current.url, "file") && current.GetUrlText(referer)) request.referer = referer;
    pending = request;
    pending.noCache = 0;
    HttpFetch(request);
  } else if (SchemeIs(url, "mailto")) {
    // A link without an address (RFC 6068 allows one) still gives its
    // fields; the user addresses the message.
    CMailtoFields fields;
    if (url.host) SplitMailtoAddress(url.host, fields);
    CComposeRequest compose;
    compose.m_strTo = fields.to;
    compose.m_strCc = fields.cc;
    compose.m_strSubject = fields.subject;
    compose.m_pszBody = fields.body.c_str();
    compose.m_nBodyLength = fields.body.GetLength() + 1;
    compose.m_bodyFormat = ComposeBody::Plain;
    const auto& open = ShellServices().openComposeWindow;
    if (!open || !open(&compose)) TellComposeWindowRefused();
  } else if (SchemeIs(url, "file") && url.host && url.host.Str().CompareNoCase("localhost") == 0) {
    if (!url.path) return;
    // A page from the network must not open files of this machine.
    if (from == NavigateFrom::Page && !current.IsEmpty() && !SchemeIs(current.url, "file")) {
      ErrorBeep();
      return;
    }
    pending = request;
    Stop();
    PostToSelf(WM_WEB_OPEN_LOCAL_FILE);
  } else if (SchemeIs(url, "file") || SchemeIs(url, "ftp")) {
    if (SchemeIs(url, "file")) {
      url.scheme = "ftp";
      url.port = url.defaultPort = DefaultPortOfScheme("ftp");
    }
    pending = request;
    FtpFetch(request);
  } else if (SchemeIs(url, "gopher")) {
    pending = request;
    GopherFetch(request);
  } else if (SchemeIs(url, "telnet")) {
    if (!url.host || url.host.Str().IsEmpty()) {
      ErrorBeep();
      return;
    }
    CTelnetTarget target;
    target.m_strHost = url.host.Str();
    target.m_nPort = url.port ? url.port : 23;
    const auto& open = ShellServices().openTelnetSession;
    if (!open || !open(target)) ErrorBeep();
  } else {
    CString text;
    text.Format("%s: protocol not implemented!", url.scheme ? url.scheme.Str().c_str() : "");
    AfxMessageBox(text, MB_OK);
  }
}

LRESULT CWebView::OnNavigate(WPARAM, LPARAM lParam) {
  const auto* pItem = reinterpret_cast<const CWebMarkItem*>(lParam);
  CWebRequest request;
  if (pItem && ParseUrl(pItem->m_strUrl, &request.url)) Navigate(request, FALSE);
  return 1;
}

LRESULT CWebView::OnLinkDrag(WPARAM, LPARAM) { return 1; }

LRESULT CWebView::OnBookmarkDrag(WPARAM, LPARAM) { return 1; }

LRESULT CWebView::OnLinkDrop(WPARAM, LPARAM lParam) {
  const auto* pDrop = reinterpret_cast<const CLinkDropRecord*>(lParam);
  if (!pDrop || pDrop->sourceView == this) return 1;
  NavigateTo(pDrop->url);
  return 0;
}

BOOL CWebView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID > ID_WEB_FIRST_BOOKMARK) {
    CString url, strTitle;
    if (g_WebSettings.m_bookmarks.FindMenuEntry(nID, url, strTitle)) {
      if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
        if (pExtra) static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      } else if (nCode == CN_COMMAND && !pHandlerInfo) {
        NavigateTo(url);
      }
      return TRUE;
    }
  }
  return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Completion and anchors -------------------------------------------------------------

BOOL CWebView::CompleteUrl(CUrl& url) {
  // Each part comes from the BASE when it has one, else from the page shown.
  auto pick = [&](const CUrlText CUrl::*part) -> const CUrlText* {
    if ((baseUrl.*part).IsSet()) return &(baseUrl.*part);
    if ((current.url.*part).IsSet()) return &(current.url.*part);
    return nullptr;
  };
  if (!url.scheme) {
    if (const CUrlText* pScheme = pick(&CUrl::scheme)) {
      url.scheme = pScheme->Str();
    } else {
      url.scheme = std::strncmp(url.host ? url.host.Str().c_str() : "", "ftp", 3) == 0 ? "ftp" : "http";
    }
    url.port = url.defaultPort = DefaultPortOfScheme(url.scheme);
  }
  if (!url.host) {
    const CUrlText* pHost = pick(&CUrl::host);
    if (!pHost) return FALSE;
    url.host = pHost->Str();
  }
  if (!url.path) {
    const CUrlText* pPath = pick(&CUrl::path);
    if (!pPath) return FALSE;
    url.path = pPath->Str();
  }
  CString path = url.path.Str();
  if (SchemeIs(url, "file")) path.Replace('\\', '/');
  CString normal, merged;
  if (!RemoveDotSegments(path, normal)) return FALSE;
  const CUrlText* pBasePath = pick(&CUrl::path);
  url.path = pBasePath && MergeRelativePath(pBasePath->Str(), normal, merged) ? merged : normal;
  const int nDefault = DefaultPortOfScheme(url.scheme);
  if (url.port == 0) url.port = nDefault;
  const CUrl& base = baseUrl.port ? baseUrl : current.url;
  if (url.port == nDefault && base.port != 0 && base.port != DefaultPortOfScheme(base.scheme) &&
      base.scheme && base.scheme.Str().CompareNoCase(url.scheme.Str()) == 0 && base.host &&
      base.host.Str().CompareNoCase(url.host.Str()) == 0)
    url.port = base.port;
  return TRUE;
}

void CWebView::JumpToAnchor(CUrl& url) {
  if ((!url.scheme || !url.path || !url.host) && !CompleteUrl(url)) return;
  CString text;
  url.GetTextWithAnchor(text);
  BOOL bScrolled = !url.anchor, bMarked = FALSE;
  for (CHtmlElement* pLink : links) {
    CAnchorRecord* pAnchor = AnchorOf(pLink);
    if (!pAnchor) continue;
    if (!bScrolled && pAnchor->m_strName.CompareNoCase(url.anchor.Str()) == 0 &&
        pLink->GetY() != NOT_LAID_OUT && pLink->GetHeight() != -1) {
      ScrollToY(pLink->GetY());
      bScrolled = TRUE;
    }
    if (!bMarked && pAnchor->m_strUrl.CompareNoCase(text) == 0) {
      pAnchor->m_bVisited = 1;
      g_WebSettings.m_history.Visit(text);
      bMarked = TRUE;
    }
    if (bScrolled && bMarked) break;
  }
}

void CWebView::JumpWithinPage(CUrl& url) {
  const CUrlText anchor = url.anchor;
  // A whole page stays whole: the Stop that came before the jump (a typed
  // address gives one) stopped nothing of it.
  if (pageComplete) stopRequested = 0;
  JumpToAnchor(url);
  CString oldKey, newKey;
  const BOOL bOldKey = KeyOf(current, oldKey);
  current.url.anchor = anchor;
  if (!KeyOf(current, newKey) || (bOldKey && oldKey == newKey)) return;
  // Back and Forward come to the page at the place it was left.
  if (historyIndex >= 0 && historyIndex < static_cast<int>(history.size()) &&
      history[historyIndex]->url.Compare(current.url))
    history[historyIndex]->url.anchor = anchor;
  // The page cache keeps the page shown under its address: the record goes
  // with it, and an older copy under the new address is dropped so that the
  // shown page is never taken for it.
  std::unique_ptr<CWebPageRecord> pShown;
  if (auto it = bOldKey ? pageCache.find(oldKey) : pageCache.end(); it != pageCache.end()) {
    pShown = std::move(it->second);
    pageCache.erase(it);
  }
  pageCache.erase(newKey);
  if (pShown) {
    pShown->request.url.anchor = anchor;
    pageCache[newKey] = std::move(pShown);
  }
  CString text;
  if (frame && frame->m_hWnd && current.GetUrlText(text)) frame->AddUrlToLocationBar(text);
}

// Fetchers ------------------------------------------------------------------------------

void CWebView::HttpFetch(const CWebRequest& request) {
  if (!request.url.host || !request.url.path) {
    StopBox(IDS_INCOMPLETE_WEB_ADDRESS);
    return;
  }
  Stop();
  CString key, document;
  KeyOf(request, key);
  if (!request.noCache && pageCache.count(key)) {
    PostToSelf(WM_WEB_SHOW_CACHED_PAGE);
    return;
  }
  DocumentKeyOf(request, document);
  CDiskCacheItem* pEntry = request.noCache ? nullptr : g_WebSettings.m_diskCache.Lookup(document);
  if (pEntry && g_WebSettings.m_diskCache.IsFresh(*pEntry)) {
    PostToSelf(WM_WEB_LOAD_FROM_CACHE);
    return;
  }
  StartHttp(request, pEntry);
}

void CWebView::StartHttp(const CWebRequest& request, const CDiskCacheItem* pEntry) {
  connection = std::make_unique<CWebConnection>(CWebConnection::Http, this, reinterpret_cast<CWnd*>(frame));
  CHttpClient* pClient = connection->GetHttpClient();
  pClient->request = request;
  // Asked about on the server's own time for the copy; without one it is
  // asked for whole.
  if (pEntry && pEntry->serverTime) {
    pClient->ifModifiedSince = 1;
    FormatHttpDate(static_cast<time_t>(pEntry->serverTime), pClient->ifModifiedSinceDate);
  }
  inputComplete = 0;
  const int nPort = request.url.port ? request.url.port : DefaultPortOfScheme(request.url.scheme);
  CLoginWait wait(*this);
  ++m_nConnecting;
  const BOOL bStarted = pClient->Connect(request.url.host, nPort);
  --m_nConnecting;
  if (wait.WindowClosed() || AskForWhatWaitedForTheLogin(TRUE)) return;
  if (!bStarted) Stop();
}

BOOL CWebView::AskForWhatWaitedForTheLogin(BOOL bStopTransfer) {
  if (m_nConnecting > 0 || !m_pAfterLogin) return FALSE;
  if (bStopTransfer) {
    // Nothing of the page that was asked for first goes out.
    std::unique_ptr<CWebRequest> pRequest = std::move(m_pAfterLogin);
    Stop();
    m_pAfterLogin = std::move(pRequest);
  }
  // Once whoever started the connect has returned.
  PostToSelf(WM_WEB_AFTER_LOGIN);
  return TRUE;
}

LRESULT CWebView::OnAfterLogin(WPARAM, LPARAM) {
  if (m_nConnecting > 0 || !m_pAfterLogin) return 0;
  const std::unique_ptr<CWebRequest> pRequest = std::move(m_pAfterLogin);
  Navigate(*pRequest, m_bAfterLoginForce, m_afterLoginFrom);
  return 0;
}

// An FTP or gopher page held in memory or on disk is shown from there; a disk copy
// that must be fetched again is dropped. Returns TRUE when a copy is on its way.
BOOL CWebView::ShowCachedCopy(const CWebRequest& request) {
  CString key, document;
  KeyOf(request, key);
  if (pageCache.count(key)) {
    PostToSelf(WM_WEB_SHOW_CACHED_PAGE);
    return TRUE;
  }
  DocumentKeyOf(request, document);
  if (CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Lookup(document)) {
    if (g_WebSettings.m_diskCache.IsFresh(*pEntry)) {
      PostToSelf(WM_WEB_LOAD_FROM_CACHE);
      return TRUE;
    }
    g_WebSettings.m_diskCache.Remove(document);
  }
  return FALSE;
}

void CWebView::FtpFetch(const CWebRequest& request) {
  Stop();
  if (ShowCachedCopy(request)) return;
  connection = std::make_unique<CWebConnection>(CWebConnection::Ftp, this, reinterpret_cast<CWnd*>(frame));
  CWebFtpSession* pSession = connection->GetFtpSession();
  if (!pSession) {
    StopBox(IDS_CANNOT_CONNECT_FTP);
    Stop();
    return;
  }
  pSession->request = request;
  CString host, user, password;
  if (!GetFtpLogin(this, request.url.host.Str(), host, user, password)) {
    connection.reset();
    return;
  }
  // The port the address names (21 when it names none).
  const int nPort = request.url.port ? request.url.port : DefaultPortOfScheme("ftp");
  inputComplete = 0;
  CLoginWait wait(*this);
  ++m_nConnecting;
  const BOOL bOpen = pSession->session->Open(this, WM_WEB_FTP_EVENT, host, user, password, nPort);
  --m_nConnecting;
  if (wait.WindowClosed() || AskForWhatWaitedForTheLogin(TRUE)) return;
  // Stopped while it waited: nothing went wrong to tell of.
  if (!connection) return;
  if (!bOpen) {
    StopBox(IDS_CANNOT_CONNECT_FTP);
    Stop();
    return;
  }
  ShowStatus(AfxLoadString(IDS_HTTP_CONNECTING));
}

void CWebView::GopherFetch(const CWebRequest& source) {
  if (!source.url.host || !source.url.path) {
    StopBox(IDS_INCOMPLETE_WEB_ADDRESS);
    return;
  }
  Stop();
  CWebRequest request(source);
  const CString& path = request.url.path.Str();
  const char type = path.GetLength() > 1 ? path[1] : '1';
  request.itemType = static_cast<short>(static_cast<unsigned char>(type));
  if (type != '0' && type != '1' && type != '7') {
    // Anything else is a download.
    auto pCopy = std::make_unique<CWebRequest>(request);
    if (type == 'g') pCopy->contentType = "image/gif";
    // A name typed without an extension gets one in the dialog, where a
    // file of that name is asked about: a GIF item's "gif", else the one
    // its selector ends with.
    const CString extension = type == 'g' ? CString("gif") : UrlPathExtension(path);
    // The name proposed is the selector's last segment (a '?' is part of it).
    CString name;
    if (!SaveAsDialog(path.Mid(2), name, extension.IsEmpty() ? nullptr : extension.c_str(),
                      SavePath::ServerFile) ||
        name.IsEmpty()) {
      ErrorBeep();
      return;
    }
    pCopy->saveFile = name;
    pCopy->flags = WEBREQ_SAVE;
    pCopy->targetView = this;
    StartDownloadWindow(std::move(pCopy));
    return;
  }
  if (ShowCachedCopy(request)) return;
  if (type == '7') {
    CGopherSearchDialog dialog(this);
    if (dialog.DoModal() != IDOK || dialog.m_strText.IsEmpty()) return;
    request.url.path = path + "\t" + dialog.m_strText;
    pending = request;
  }
  connection = std::make_unique<CWebConnection>(CWebConnection::Gopher, this, reinterpret_cast<CWnd*>(frame));
  connection->GetRequest()->Assign(request);
  inputComplete = 0;
  const int nPort = request.url.port ? request.url.port : DefaultPortOfScheme("gopher");
  CLoginWait wait(*this);
  ++m_nConnecting;
  const BOOL bStarted = connection->GetGopherClient()->Connect(request.url.host, nPort);
  --m_nConnecting;
  if (wait.WindowClosed() || AskForWhatWaitedForTheLogin(TRUE)) return;
  // Stopped while it waited: nothing went wrong to tell of.
  if (!connection) return;
  if (!bStarted) {
    StopBox(IDS_CANNOT_CONNECT_GOPHER);
    Stop();
  }
}

// Stop ----------------------------------------------------------------------------------

void CWebView::Stop() {
  CString progressServer;
  int nProgressId = 0;
  if (connection) {
    const CWebRequest* pRequest = connection->GetRequest();
    if (!pRequest && connection->GetFtpSession()) pRequest = &connection->GetFtpSession()->request;
    if (pRequest) {
      progressServer = pRequest->progressServer;
      nProgressId = pRequest->progressId;
    }
  }
  queued.Clear();
  m_pAfterLogin.reset();
  stopRequested = 1;
  m_strLoadFault.Empty();
  CancelImageLoads();
  // A page that waited for a parse that has now stopped is not shown.
  m_pDeferredInput.reset();
  ReleaseConnection();
  if (m_hWnd) {
    MSG msg;
    while (PeekMessage(&msg, m_hWnd, WM_WEB_PARSE, WM_WEB_PARSE, PM_REMOVE | PM_NOYIELD)) {
    }
  }
  // Told once the load has stopped: the notification waits in a nested
  // loop, where a parse must already see that its input has ended.
  if (!progressServer.IsEmpty()) WWW_EndProgress(progressServer, nProgressId);
}

void CWebView::ReleaseConnection() {
  connection.reset();
  inputComplete = 1;
  if (frame && frame->m_hWnd) frame->SetProgress(0, FALSE);
}

LRESULT CWebView::OnStopMsg(WPARAM, LPARAM) {
  Stop();
  return 0;
}

void CWebView::OnStop() { Stop(); }

// An address held for after the login is a load under way: Stop drops it.
BOOL CWebView::IsBusy() const {
  return input || connection || !imageClients.empty() || !imageQueue.empty() || m_pAfterLogin;
}

void CWebView::OnUpdateStop(CCmdUI* pCmdUI) { pCmdUI->Enable(IsBusy()); }

void CWebView::ShowStatus(const char* pszText) {
  if (frame && frame->m_hWnd) frame->ShowStatusText(pszText, 0);
}
