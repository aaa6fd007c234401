#include "web/DdeServer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/Url.h"
#include "net/WebRequest.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WinApp.h"
#include "shell/SuiteAppBase.h"
#include "web/SaveFileDlg.h"
#include "web/WebSettings.h"
#include "web/WebView.h"
#include "web/WebWindow.h"
#include "web/store/WebHelperTable.h"

CDdeServer g_DdeServer;

const char* const CDdeServer::kTopics[kTopicCount] = {"WWW_System",
                                                      "WWW_Activate",
                                                      "WWW_CancelProgress",
                                                      "WWW_Exit",
                                                      "WWW_GetWindowInfo",
                                                      "WWW_ListWindows",
                                                      "WWW_OpenURL",
                                                      "WWW_ParseAnchor",
                                                      "WWW_QueryURLFile",
                                                      "WWW_RegisterProtocol",
                                                      "WWW_RegisterURLEcho",
                                                      "WWW_RegisterViewer",
                                                      "WWW_RegisterWindowChange",
                                                      "WWW_ShowFile",
                                                      "WWW_UnRegisterProtocol",
                                                      "WWW_UnRegisterURLEcho",
                                                      "WWW_UnRegisterViewer",
                                                      "WWW_UnRegisterWindowChange",
                                                      "WWW_Version"};

namespace {

constexpr const char kServiceName[] = "NETSCAPE";
constexpr DWORD kVersion = 0x00010000;
constexpr const char kLoadingText[] = "Loading...";
constexpr const char kDefaultPostType[] = "application/x-www-form-urlencoded";

enum Topic {
  kSystem,
  kActivate,
  kCancelProgress,
  kExit,
  kGetWindowInfo,
  kListWindows,
  kOpenURL,
  kParseAnchor,
  kQueryURLFile,
  kRegisterProtocol,
  kRegisterURLEcho,
  kRegisterViewer,
  kRegisterWindowChange,
  kShowFile,
  kUnRegisterProtocol,
  kUnRegisterURLEcho,
  kUnRegisterViewer,
  kUnRegisterWindowChange,
  kVersionTopic,
};

CString Stripped(const CString& field) {
  std::vector<char> buf(field.c_str(), field.c_str() + field.GetLength() + 1);
  return CString(StripQuotes(buf.data()));
}

CString Bytes4(DWORD n) {
  char b[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
               static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
  return CString(b, 4);
}

CString Flag2(WORD n) {
  char b[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  return CString(b, 2);
}

// A text reply carries its terminating zero.
CString TextReply(const CString& text) { return text + CString("", 1); }

CString Quoted(const CString& text) { return "\"" + text + "\""; }

CMultiDocTemplate* WebTemplate() {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp ? pApp->m_pWebTemplate : nullptr;
}

CWebView* FirstViewOf(CDocument* pDoc) {
  POSITION pos = pDoc->GetFirstViewPosition();
  return pos ? dynamic_cast<CWebView*>(pDoc->GetNextView(pos)) : nullptr;
}

// The relative URL completed from the main one (scheme, host and path the
// relative one lacks, its path merged with the main one's). FALSE when
// either does not parse or the main URL cannot supply a missing part.
BOOL ResolveAnchor(const CString& main, const CString& relative, CString& result) {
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
  CString path = url.path ? url.path.Str() : CString();
  if (!url.path && !(bBase && base.path)) return FALSE;
  CString normal, merged;
  RemoveDotSegments(path, normal);
  if (bBase && base.path && MergeRelativePath(base.path.Str(), normal, merged))
    url.path = merged;
  else
    url.path = normal;
  if (url.port == 0) url.port = DefaultPortOfScheme(url.scheme);
  url.GetTextWithAnchor(result);
  return TRUE;
}

}  // namespace

// Item parsing ---------------------------------------------------------------------------------

int SplitDdeItem(const CString& item, CString* pFields, int nMaxFields) {
  int n = 0;
  const char* p = item.c_str();
  const char* pEnd = p + item.GetLength();
  while (n < nMaxFields) {
    const char* pComma =
        n + 1 < nMaxFields ? static_cast<const char*>(std::memchr(p, ',', pEnd - p)) : nullptr;
    const char* pStop = pComma ? pComma : pEnd;
    pFields[n++] = Stripped(CString(p, static_cast<int>(pStop - p)));
    if (!pComma) break;
    p = pComma + 1;
  }
  return n;
}

DWORD ParseDdeHex(const CString& field) {
  return static_cast<DWORD>(std::strtoul(field.c_str(), nullptr, 16));
}

// Registration ---------------------------------------------------------------------------------

CDdeServer::~CDdeServer() { Unregister(); }

bool CDdeServer::Register() {
  if (m_idInst) return true;
  if (DdeInitialize(&m_idInst, &CDdeServer::CallbackProc, 0, 0) != DMLERR_NO_ERROR) {
    m_idInst = 0;
    return false;
  }
  m_hszService = DdeCreateStringHandle(m_idInst, kServiceName, CP_WINANSI);
  for (int i = 0; i < kTopicCount; ++i)
    m_hszTopics[i] = DdeCreateStringHandle(m_idInst, kTopics[i], CP_WINANSI);
  m_bRegistered = TRUE;
  if (!DdeNameService(m_idInst, m_hszService, nullptr, DNS_REGISTER))
    TRACE("DDE: %s is served by another program\n", kServiceName);
  return true;
}

void CDdeServer::Unregister() {
  if (m_bRegistered && m_idInst) DdeUninitialize(m_idInst);
  m_idInst = 0;
  m_hszService = nullptr;
  for (HSZ& h : m_hszTopics) h = nullptr;
  m_bRegistered = FALSE;
  m_viewers.RemoveAll();
  m_protocols.RemoveAll();
  m_urlEcho.RemoveAll();
  m_progress.clear();
}

// The callback ---------------------------------------------------------------------------------

HDDEDATA CALLBACK CDdeServer::CallbackProc(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2,
                                           HDDEDATA hdata, ULONG_PTR, ULONG_PTR) {
  return g_DdeServer.Callback(uType, uFmt, hconv, hsz1, hsz2, hdata);
}

int CDdeServer::TopicIndex(HSZ hszTopic) const {
  if (!hszTopic) return -1;
  for (int i = 0; i < kTopicCount; ++i)
    if (m_hszTopics[i] && DdeCmpStringHandles(hszTopic, m_hszTopics[i]) == 0) return i;
  return -1;
}

HDDEDATA CDdeServer::Callback(UINT uType, UINT uFmt, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA) {
  if (!m_bRegistered) return nullptr;
  switch (uType) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(
          static_cast<intptr_t>(DdeCmpStringHandles(hsz2, m_hszService) == 0 && TopicIndex(hsz1) >= 0));
    case XTYP_WILDCONNECT: {
      if (hsz2 && DdeCmpStringHandles(hsz2, m_hszService) != 0) return nullptr;
      std::vector<HSZPAIR> pairs;
      if (hsz1) {
        const int i = TopicIndex(hsz1);
        if (i >= 0) pairs.push_back({m_hszService, m_hszTopics[i]});
      } else {
        for (HSZ h : m_hszTopics) pairs.push_back({m_hszService, h});
      }
      pairs.push_back({nullptr, nullptr});
      return DdeCreateDataHandle(m_idInst, reinterpret_cast<LPBYTE>(pairs.data()),
                                 static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
    }
    case XTYP_REQUEST:
      return uFmt == CF_TEXT ? DispatchRequest(hsz1, hsz2) : nullptr;
    case XTYP_POKE: {
      if (uFmt != CF_TEXT) return nullptr;
      CString item, reply;
      GetItemText(hsz2, item);
      switch (TopicIndex(hsz1)) {
        case kExit:
          OnExit();
          break;
        case kCancelProgress:
          OnCancelProgress(item);
          break;
        case kRegisterURLEcho:
          OnRegisterURLEcho(item, reply);
          break;
        case kUnRegisterURLEcho:
          OnUnRegisterURLEcho(item, reply);
          break;
        default:
          return nullptr;
      }
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    }
    default:
      return nullptr;
  }
}

BOOL CDdeServer::GetItemText(HSZ hsz, CString& text) const {
  text.Empty();
  if (!hsz || !m_idInst) return FALSE;
  const DWORD n = DdeQueryString(m_idInst, hsz, nullptr, 0, CP_WINANSI);
  std::vector<char> buf(n + 1, '\0');
  DdeQueryString(m_idInst, hsz, buf.data(), n + 1, CP_WINANSI);
  text = CString(buf.data(), static_cast<int>(n));
  return TRUE;
}

HDDEDATA CDdeServer::MakeData(const void* pData, DWORD cb, HSZ hszItem) const {
  return DdeCreateDataHandle(m_idInst, static_cast<LPBYTE>(const_cast<void*>(pData)), cb, 0, hszItem, CF_TEXT,
                             0);
}

HDDEDATA CDdeServer::DispatchRequest(HSZ hszTopic, HSZ hszItem) {
  const int nTopic = TopicIndex(hszTopic);
  if (nTopic < 0) return nullptr;
  CString item, reply;
  GetItemText(hszItem, item);
  BOOL bReply = FALSE;
  switch (nTopic) {
    case kActivate:
      bReply = OnActivate(item, reply);
      break;
    case kCancelProgress:
      OnCancelProgress(item);
      break;
    case kExit:
      OnExit();
      break;
    case kGetWindowInfo:
      bReply = OnGetWindowInfo(item, reply);
      break;
    case kListWindows:
      bReply = OnListWindows(reply);
      break;
    case kOpenURL:
      bReply = OnOpenURL(item, reply);
      break;
    case kParseAnchor:
      bReply = OnParseAnchor(item, reply);
      break;
    case kQueryURLFile:
      bReply = OnQueryURLFile(item, reply);
      break;
    case kRegisterProtocol:
      bReply = OnRegisterProtocol(item, reply);
      break;
    case kRegisterURLEcho:
      bReply = OnRegisterURLEcho(item, reply);
      break;
    case kRegisterViewer:
      bReply = OnRegisterViewer(item, reply);
      break;
    case kShowFile:
      OnShowFile(item);
      break;
    case kUnRegisterProtocol:
      bReply = OnUnRegisterProtocol(item, reply);
      break;
    case kUnRegisterURLEcho:
      bReply = OnUnRegisterURLEcho(item, reply);
      break;
    case kUnRegisterViewer:
      bReply = OnUnRegisterViewer(item, reply);
      break;
    case kVersionTopic:
      bReply = OnVersion(reply);
      break;
    default:  // System, RegisterWindowChange, UnRegisterWindowChange
      break;
  }
  if (!bReply) return nullptr;
  return MakeData(reply.c_str(), static_cast<DWORD>(reply.GetLength()), hszItem);
}

// Window lookup --------------------------------------------------------------------------------

DWORD CDdeServer::WindowIdOf(const CWnd* pWnd) {
  return pWnd ? static_cast<DWORD>(reinterpret_cast<uintptr_t>(pWnd->GetSafeHwnd())) : 0;
}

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
  if (pWnd && pWnd->GetSafeHwnd()) m_progress[idProgress] = pWnd->GetSafeHwnd();
}

HWND CDdeServer::GetProgressWindow(DWORD idProgress) const {
  auto it = m_progress.find(idProgress);
  return it != m_progress.end() && ::IsWindow(it->second) ? it->second : nullptr;
}

void CDdeServer::ForgetWindow(const CWnd* pWnd) {
  const HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!hWnd) return;
  for (auto it = m_progress.begin(); it != m_progress.end();)
    it = it->second == hWnd ? m_progress.erase(it) : std::next(it);
}

// Topic handlers -------------------------------------------------------------------------------

BOOL CDdeServer::OnActivate(const CString& item, CString& reply) {
  if (item.IsEmpty()) return FALSE;
  const int nComma = item.Find(',');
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
  reply = Bytes4(WindowIdOf(pView));
  return TRUE;
}

BOOL CDdeServer::OnCancelProgress(const CString& item) {
  if (item.IsEmpty()) return FALSE;
  if (HWND hWnd = GetProgressWindow(ParseDdeHex(item))) ::PostMessage(hWnd, WM_COMMAND, ID_WEB_STOP, 0);
  return TRUE;
}

BOOL CDdeServer::OnExit() {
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
    if (CWebView* pView = FirstViewOf(pTemplate->GetNextDoc(pos))) reply += Bytes4(WindowIdOf(pView));
  if (reply.IsEmpty()) return FALSE;
  reply += Bytes4(0);
  return TRUE;
}

BOOL CDdeServer::OnOpenURL(const CString& item, CString& reply) {
  reply = Bytes4(0);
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
    if (BeginProgress(server, id, kLoadingText, idProgress))
      request.progressId = static_cast<int>(idProgress);
  }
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
  reply = Bytes4(id);
  return TRUE;
}

BOOL CDdeServer::OnParseAnchor(const CString& item, CString& reply) {
  if (item.IsEmpty()) return FALSE;
  CString fields[2];
  SplitDdeItem(item, fields, 2);
  CString resolved;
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
  if (!g_WebSettings.m_diskCache.FindUrlByFile(path, url)) url.Empty();
  reply = TextReply(url);
  return TRUE;
}

BOOL CDdeServer::OnRegisterProtocol(const CString& item, CString& reply) {
  const int nComma = item.Find(',');
  if (nComma < 0) return FALSE;
  const CString protocol = Stripped(item.Mid(nComma + 1));
  CString stored;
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
  if (nFlags != 1 && nFlags != 2 && nFlags != 4) nFlags = 1;
  if (CWebAssociation* pViewer = m_viewers.Lookup(type)) {
    reply = Flag2(pViewer->ddeServer == server ? 1 : 0);
    return TRUE;
  }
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
  reply = Bytes4(kVersion);
  return TRUE;
}

// Notifications as a client --------------------------------------------------------------------

BOOL CDdeServer::Transact(const char* pszServer, const char* pszTopic, const char* pszItem, UINT uType,
                          const CString* pPokeData, CString* pAnswer) {
  if (!m_idInst || !pszServer || !*pszServer || !pszItem || !*pszItem) return FALSE;
  HSZ hszServer = DdeCreateStringHandle(m_idInst, pszServer, CP_WINANSI);
  HSZ hszTopic = DdeCreateStringHandle(m_idInst, pszTopic, CP_WINANSI);
  HSZ hszItem = DdeCreateStringHandle(m_idInst, pszItem, CP_WINANSI);
  BOOL bDone = FALSE;
  if (hszServer && hszTopic && hszItem) {
    if (HCONV hConv = DdeConnect(m_idInst, hszServer, hszTopic, nullptr)) {
      if (uType == XTYP_REQUEST) {
        HDDEDATA hData = DdeClientTransaction(nullptr, 0, hConv, hszItem, CF_TEXT, XTYP_REQUEST,
                                              kDdeClientTimeout, nullptr);
        if (hData) {
          const DWORD n = DdeGetData(hData, nullptr, 0, 0);
          std::vector<char> buf(n + 1, '\0');
          DdeGetData(hData, reinterpret_cast<LPBYTE>(buf.data()), n, 0);
          if (pAnswer) *pAnswer = CString(buf.data(), static_cast<int>(n));
          DdeFreeDataHandle(hData);
          bDone = TRUE;
        }
      } else if (pPokeData) {
        bDone = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(pPokeData->c_str())),
                                     static_cast<DWORD>(pPokeData->GetLength()), hConv, hszItem, CF_TEXT,
                                     XTYP_POKE, kDdeClientTimeout, nullptr) != nullptr;
      }
      DdeDisconnect(hConv);
    }
  }
  for (HSZ h : {hszServer, hszTopic, hszItem})
    if (h) DdeFreeStringHandle(m_idInst, h);
  return bDone;
}

BOOL CDdeServer::QueryViewer(const char* pszServer, const char* pszUrl, const char* pszType, CString& file) {
  CString item;
  item.Format("\"%s\",\"%s\"", pszUrl ? pszUrl : "", pszType ? pszType : "");
  CString answer;
  if (!Transact(pszServer, "WWW_QueryViewer", item, XTYP_REQUEST, nullptr, &answer)) return FALSE;
  // Up to the zero, quotes stripped.
  file = Stripped(CString(answer.c_str()));
  return TRUE;
}

BOOL CDdeServer::BeginProgress(const char* pszServer, DWORD idWindow, const char* pszText,
                               DWORD& idProgress) {
  CString item;
  item.Format("%lu,\"%s\"", static_cast<unsigned long>(idWindow), pszText ? pszText : "");
  CString answer;
  if (!Transact(pszServer, "WWW_BeginProgress", item, XTYP_REQUEST, nullptr, &answer) ||
      answer.GetLength() < 4)
    return FALSE;
  const auto* b = reinterpret_cast<const unsigned char*>(answer.c_str());
  idProgress = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
  return TRUE;
}

BOOL CDdeServer::ViewDocFile(const char* pszServer, const char* pszFile, const char* pszUrl,
                             const char* pszType, DWORD idWindow) {
  CString data;
  data.Format("\"%s\",\"%s\",\"%s\",%lu", pszFile ? pszFile : "", pszUrl ? pszUrl : "",
              pszType ? pszType : "", static_cast<unsigned long>(idWindow));
  data += CString("", 1);
  return Transact(pszServer, "WWW_ViewDocFile", "WWW_ViewDocFile", XTYP_POKE, &data, nullptr);
}

BOOL CDdeServer::EndProgress(const char* pszServer, DWORD idProgress) {
  if (idProgress == 0 || !pszServer || !*pszServer || !HasProgress(idProgress)) return FALSE;
  const CString data = Bytes4(idProgress);
  const BOOL bDone = Transact(pszServer, "WWW_EndProgress", "WWW_EndProgress", XTYP_POKE, &data, nullptr);
  ForgetProgress(idProgress);
  return bDone;
}

BOOL WWW_QueryViewer(const char* pszServer, const char* pszUrl, const char* pszType, CString& saveFile) {
  return g_DdeServer.QueryViewer(pszServer, pszUrl, pszType, saveFile);
}

BOOL WWW_BeginProgress(const char* pszServer, int nWindowId, const char* pszText, int& nProgressId) {
  DWORD id = 0;
  if (!g_DdeServer.BeginProgress(pszServer, static_cast<DWORD>(nWindowId), pszText, id)) return FALSE;
  nProgressId = static_cast<int>(id);
  return TRUE;
}

BOOL WWW_ViewDocFile(const char* pszServer, const char* pszFile, const char* pszUrl, const char* pszType,
                     int nWindowId) {
  return g_DdeServer.ViewDocFile(pszServer, pszFile, pszUrl, pszType, static_cast<DWORD>(nWindowId));
}

BOOL WWW_EndProgress(const char* pszServer, int nProgressId) {
  return g_DdeServer.EndProgress(pszServer, static_cast<DWORD>(nProgressId));
}
