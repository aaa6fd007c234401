// The DDE topics the browser serves, and the web windows they find, open
// and drive. Registration, the callback and the client notifications are in
// DdeServer.cpp.

#include <memory>

#include "net/Url.h"
#include "net/WebRequest.h"
#include "platform/core/Home.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WinApp.h"
#include "shell/SuiteAppBase.h"
#include "web/DdeServer.h"
#include "web/SaveFileDlg.h"
#include "web/WebCommands.h"
#include "web/WebSettings.h"
#include "web/WebView.h"
#include "web/WebWindow.h"
#include "web/store/WebHelperTable.h"

namespace {

// OnVersion sends this as its reply, as four bytes with the low byte first.
constexpr DWORD kVersion = 0x00010000;
constexpr const char kLoadingText[] = "Loading...";
constexpr const char kDefaultPostType[] = "application/x-www-form-urlencoded";

// A whole item with its quotes stripped.
CString Stripped(const CString& item) {
  CString field;
  SplitDdeItem(item, &field, 1);
  return field;
}

// Builds the two-byte reply of the register and unregister topics, low byte first: Flag2(1) is the
// bytes 01 00 and Flag2(0) is two zero bytes.
CString Flag2(WORD n) {
  char b[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  return CString(b, 2);
}

// A text reply carries its terminating zero.
CString TextReply(const CString& text) { return text + CString("", 1); }

CString Quoted(const CString& text) { return "\"" + text + "\""; }

// With no suite app there is no template, so every window lookup below finds nothing and
// OnListWindows answers FALSE.
CMultiDocTemplate* WebTemplate() {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp ? pApp->m_pWebTemplate : nullptr;
}

// Only a document's first view counts, and only when it is a CWebView; a document without views
// gives null.
CWebView* FirstViewOf(CDocument* pDoc) {
  POSITION pos = pDoc->GetFirstViewPosition();
  return pos ? dynamic_cast<CWebView*>(pDoc->GetNextView(pos)) : nullptr;
}

// The relative URL completed from the main one (scheme, host and path the
// relative one lacks, its path merged with the main one's). FALSE when
// either does not parse or the main URL cannot supply a missing part.
BOOL ResolveAnchor(const CString& main, const CString& relative, CString& result) {
  // A relative URL without a scheme takes the main URL's scheme and that scheme's default port. It
  // keeps the main URL's port only when it also lacks a host, so a main URL on port 8080 lends
  // 8080 to a bare path but not to "//otherhost/x".
  CUrl base, url;
  if (!ParseUrl(relative, &url)) return FALSE;
  const BOOL bBase = ParseUrl(main, &base);
  if (!url.scheme) {
    if (!bBase || !base.scheme) return FALSE;
    url.scheme = base.scheme.Str();
    url.port = url.defaultPort = DefaultPortOfScheme(url.scheme);
    if (!url.host && base.port) url.port = base.port;
  }
  if (!url.host) {
    if (!bBase || !base.host) return FALSE;
    url.host = base.host.Str();
  }
  // A relative URL with no path can only be resolved against a main URL that has one.
  CString path = url.path ? url.path.Str() : CString();
  if (!url.path && !(bBase && base.path)) return FALSE;
  CString normal, merged;
  // Dot segments go before the merge, and the normalised path stands alone when there is no main
  // path or the merge fails.
  RemoveDotSegments(path, normal);
  if (bBase && base.path && MergeRelativePath(base.path.Str(), normal, merged))
    url.path = merged;
  else
    url.path = normal;
  // A URL that still has port 0 here gets its scheme's default, so the text always carries a
  // resolved port.
  if (url.port == 0) url.port = DefaultPortOfScheme(url.scheme);
  url.GetTextWithAnchor(result);
  return TRUE;
}

}  // namespace

// Window lookup --------------------------------------------------------------------------------

DWORD CDdeServer::WindowIdOf(const CWnd* pWnd) {
  // The handle is cut to its low 32 bits. A null window gives 0, the id that requests use for a
  // new window.
  return pWnd ? static_cast<DWORD>(reinterpret_cast<uintptr_t>(pWnd->GetSafeHwnd())) : 0;
}

// Id 0 never matches. Otherwise each document of the web template is scanned in turn and its first
// web view is compared by id.
CWebView* CDdeServer::FindWindowById(DWORD id) const {
  CMultiDocTemplate* pTemplate = WebTemplate();
  if (!pTemplate || id == 0) return nullptr;
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) {
    CWebView* pView = FirstViewOf(pTemplate->GetNextDoc(pos));
    if (pView && WindowIdOf(pView) == id) return pView;
  }
  return nullptr;
}

CWebView* CDdeServer::GetFirstWebView() const { return FindWebWindow(); }

CWebView* CDdeServer::OpenNewWebWindow() const {
  // A new window starts on an empty page: the caller has one for it.
  return CreateWebWindow(TRUE);
}

// An id of kDdeFirstWindow gives the first window, or a new one when none is open. Id 0 always
// opens a new window. Any other id finds only an open window, so a closed window's id gives null.
CWebView* CDdeServer::FindOrOpenWebWindow(DWORD id) const {
  if (id == kDdeFirstWindow) {
    if (CWebView* pView = GetFirstWebView()) return pView;
    return OpenNewWebWindow();
  }
  if (id == 0) return OpenNewWebWindow();
  return FindWindowById(id);
}

// The progress map -----------------------------------------------------------------------------

void CDdeServer::SetProgressWindow(DWORD idProgress, CWnd* pWnd) {
  // A window without a handle is not entered. A repeated id replaces the window held for it.
  if (pWnd && pWnd->GetSafeHwnd()) m_progress[idProgress] = pWnd->GetSafeHwnd();
}

HWND CDdeServer::GetProgressWindow(DWORD idProgress) const {
  auto it = m_progress.find(idProgress);
  // The entry is kept even when its window is gone, but a handle that no longer names a window
  // reads as null.
  return it != m_progress.end() && ::IsWindow(it->second) ? it->second : nullptr;
}

void CDdeServer::ForgetWindow(const CWnd* pWnd) {
  const HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!hWnd) return;
  // erase returns the next iterator, so the loop stays valid while it removes every entry held for
  // this window.
  for (auto it = m_progress.begin(); it != m_progress.end();)
    it = it->second == hWnd ? m_progress.erase(it) : std::next(it);
}

// Topic handlers -------------------------------------------------------------------------------

BOOL CDdeServer::OnActivate(const CString& item, CString& reply) {
  if (item.IsEmpty()) return FALSE;
  const int nComma = item.Find(',');
  // Only the text before the first comma is the id. Id 0 opens nothing here, because
  // FindWindowById rejects it, so the topic answers FALSE.
  const DWORD id = ParseDdeHex(nComma >= 0 ? item.Left(nComma) : item);
  CWebView* pView = nullptr;
  if (id == kDdeFirstWindow) {
    pView = GetFirstWebView();
    if (!pView) pView = OpenNewWebWindow();
  } else {
    pView = FindWindowById(id);
  }
  if (!pView) return FALSE;
  if (CFrameWnd* pFrame = pView->GetParentFrame()) pFrame->ActivateFrame(-1);
  reply = DdeNumberBytes(WindowIdOf(pView));
  return TRUE;
}

BOOL CDdeServer::OnCancelProgress(const CString& item) {
  if (item.IsEmpty()) return FALSE;
  // The stop command is posted, so it runs after this transaction returns. An unknown or closed
  // transaction is ignored but still answers TRUE.
  if (HWND hWnd = GetProgressWindow(ParseDdeHex(item))) ::PostMessage(hWnd, WM_COMMAND, ID_WEB_STOP, 0);
  return TRUE;
}

BOOL CDdeServer::OnExit() {
  // WM_CLOSE is posted rather than sent, so the program closes only after this transaction has
  // answered.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
  return TRUE;
}

BOOL CDdeServer::OnGetWindowInfo(const CString& item, CString& reply) {
  if (item.IsEmpty()) return FALSE;
  const DWORD id = ParseDdeHex(item);
  if (id == 0) return FALSE;
  CWebView* pView = id == kDdeFirstWindow ? GetFirstWebView() : FindWindowById(id);
  if (!pView || !pView->current.url.path || pView->title.IsEmpty()) return FALSE;
  CString url;
  pView->current.GetUrlText(url);
  reply = TextReply(Quoted(url) + "," + Quoted(pView->title));
  return TRUE;
}

BOOL CDdeServer::OnListWindows(CString& reply) {
  CMultiDocTemplate* pTemplate = WebTemplate();
  if (!pTemplate) return FALSE;
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
    if (CWebView* pView = FirstViewOf(pTemplate->GetNextDoc(pos))) reply += DdeNumberBytes(WindowIdOf(pView));
  // With no windows the reply is FALSE rather than a lone zero terminator.
  if (reply.IsEmpty()) return FALSE;
  reply += DdeNumberBytes(0);
  return TRUE;
}

BOOL CDdeServer::OnOpenURL(const CString& item, CString& reply) {
  // The reply starts as the zero id, so every early TRUE below tells the caller that nothing was
  // opened.
  reply = DdeNumberBytes(0);
  // URL, file, window id, flags, post data, post type, progress server; a
  // seventh comma ends the progress server.
  CString fields[8];
  const int nFields = SplitDdeItem(item, fields, 8);
  if (nFields < 3) return TRUE;
  const CString& url = fields[0];
  const CString& file = fields[1];
  const DWORD idWindow = ParseDdeHex(fields[2]);
  const CString& postData = fields[4];
  const CString& postType = fields[5];
  const CString& server = fields[6];
  CWebRequest request;
  // Only an absolute URL with scheme, host and path is loaded.
  if (!ParseUrl(url, &request.url) || !request.url.scheme || !request.url.host || !request.url.path)
    return TRUE;
  CWebView* pView = FindOrOpenWebWindow(idWindow);
  if (!pView) return TRUE;
  const DWORD id = WindowIdOf(pView);
  request.windowId = static_cast<int>(id);
  if (!postData.IsEmpty()) {
    request.method = "POST";
    request.postData = postData;
    request.postContentType = postType.IsEmpty() ? CString(kDefaultPostType) : postType;
  }
  if (!file.IsEmpty()) {
    request.saveFile = file;
    request.flags |= WEBREQ_SAVE;
  }
  DWORD idProgress = 0;
  if (!server.IsEmpty()) {
    request.progressServer = server;
    // When BeginProgress fails, the request carries no progress id and idProgress stays 0.
    if (BeginProgress(server, id, kLoadingText, idProgress))
      request.progressId = static_cast<int>(idProgress);
  }
  // Without a file the page loads in the view itself. With a file the request is copied to a
  // download window, which loads into that same view.
  if (file.IsEmpty()) {
    request.handlerWindow = pView;
    request.targetView = pView;
    SetProgressWindow(idProgress, pView);
    pView->Navigate(request, FALSE);
  } else {
    request.targetView = pView;
    // The download window enters itself in the progress map when it
    // starts (SetProgressWindow).
    StartDownloadWindow(std::make_unique<CWebRequest>(request));
  }
  reply = DdeNumberBytes(id);
  return TRUE;
}

BOOL CDdeServer::OnParseAnchor(const CString& item, CString& reply) {
  if (item.IsEmpty()) return FALSE;
  CString fields[2];
  SplitDdeItem(item, fields, 2);
  CString resolved;
  // When the pair cannot be resolved, the relative text goes back unchanged, still quoted.
  if (!ResolveAnchor(fields[0], fields[1], resolved)) resolved = fields[1];
  reply = TextReply(Quoted(resolved));
  return TRUE;
}

BOOL CDdeServer::OnQueryURLFile(const CString& item, CString& reply) {
  if (item.IsEmpty()) return FALSE;
  CString name = Stripped(item);
  // A bare name lies in the cache directory.
  CString path = name.Find('/') >= 0 ? name : AfxPathJoin(g_WebSettings.m_strCacheDirectory, name);
  CString url;
  // A file the disk cache does not know answers an empty text, which is only its zero byte.
  if (!g_WebSettings.m_diskCache.FindUrlByFile(path, url)) url.Empty();
  reply = TextReply(url);
  return TRUE;
}

BOOL CDdeServer::OnRegisterProtocol(const CString& item, CString& reply) {
  const int nComma = item.Find(',');
  if (nComma < 0) return FALSE;
  // The key is the text after the first comma, quote-stripped, and the value kept is the whole
  // item. For "srv,\"mailto\"" the key is mailto.
  const CString protocol = Stripped(item.Mid(nComma + 1));
  CString stored;
  // The first registration of a protocol wins, and any later one, even from the same server,
  // answers 0.
  if (m_protocols.Lookup(protocol, stored)) {
    reply = Flag2(0);
  } else {
    m_protocols.SetAt(protocol, item);
    reply = Flag2(1);
  }
  return TRUE;
}

BOOL CDdeServer::OnRegisterURLEcho(const CString& item, CString& reply) {
  const CString server = Stripped(item);
  if (server.IsEmpty()) {
    reply = Flag2(0);
    return TRUE;
  }
  // The echo set is keyed by server name, so registering twice keeps one entry and answers 1 both
  // times.
  m_urlEcho.SetAt(server, server);
  reply = Flag2(1);
  return TRUE;
}

BOOL CDdeServer::OnRegisterViewer(const CString& item, CString& reply) {
  reply = Flag2(0);
  CString fields[3];
  if (SplitDdeItem(item, fields, 3) < 3 || fields[2].IsEmpty()) return TRUE;
  const CString& server = fields[0];
  const CString& type = fields[1];
  int nFlags = static_cast<int>(ParseDdeHex(fields[2]));
  // Flags other than 1, 2 or 4 become 1; a request with flags 3 is stored as 1.
  if (nFlags != 1 && nFlags != 2 && nFlags != 4) nFlags = 1;
  // An already registered type is left unchanged, and the reply is 1 only when the same server
  // asks again.
  if (CWebAssociation* pViewer = m_viewers.Lookup(type)) {
    reply = Flag2(pViewer->ddeServer == server ? 1 : 0);
    return TRUE;
  }
  // The entry is made as a prompting helper and then looked up again to attach the server. If that
  // lookup fails, the reply stays 0.
  m_viewers.SetAssociation(type, HELPER_PROMPT, "", nullptr);
  if (CWebAssociation* pViewer = m_viewers.Lookup(type)) {
    pViewer->ddeServer = server;
    pViewer->ddeFlags = nFlags;
    reply = Flag2(1);
  }
  return TRUE;
}

BOOL CDdeServer::OnShowFile(const CString& item) {
  // The fields are read; nothing is shown.
  CString fields[4];
  SplitDdeItem(item, fields, 4);
  return TRUE;
}

BOOL CDdeServer::OnUnRegisterProtocol(const CString& item, CString& reply) {
  reply = Flag2(0);
  const int nComma = item.Find(',');
  if (nComma < 0) return TRUE;
  const CString protocol = Stripped(item.Mid(nComma + 1));
  CString stored;
  // A protocol is removed only when the item equals the stored registration text byte for byte.
  // The same key sent with different blanks answers 0.
  if (m_protocols.Lookup(protocol, stored) && stored == item) {
    m_protocols.RemoveKey(protocol);
    reply = Flag2(1);
  }
  return TRUE;
}

BOOL CDdeServer::OnUnRegisterURLEcho(const CString& item, CString& reply) {
  const CString server = Stripped(item);
  if (server.IsEmpty()) {
    reply = Flag2(0);
    return TRUE;
  }
  // The reply is 1 even for a server that was never registered.
  m_urlEcho.RemoveKey(server);
  reply = Flag2(1);
  return TRUE;
}

BOOL CDdeServer::OnUnRegisterViewer(const CString& item, CString& reply) {
  CString fields[2];
  SplitDdeItem(item, fields, 2);
  const CWebAssociation* pViewer = m_viewers.Lookup(fields[1]);
  // The registration stays: other windows may still be handing it files.
  reply = Flag2(pViewer && !fields[0].IsEmpty() && pViewer->ddeServer == fields[0] ? 1 : 0);
  return TRUE;
}

BOOL CDdeServer::OnVersion(CString& reply) {
  reply = DdeNumberBytes(kVersion);
  return TRUE;
}
