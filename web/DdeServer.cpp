/*
 * Serves a fixed set of DDE topics under one service name and also acts as a DDE client toward
 * other programs. Register starts a DDEML instance, makes string handles for the service and every
 * topic, and registers the name. The static callback forwards each transaction to the global
 * g_DdeServer, whose Callback answers connects, routes text requests through DispatchRequest to
 * one handler per topic, and takes pokes for four topics. Topics are matched by their index in
 * kTopics, so kTopics and the Topic enum must keep the same order. Client calls build a
 * comma-separated item and go through Transact, which opens and closes one conversation per call.
 */
#include "web/DdeServer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/Url.h"
#include "platform/core/MessageQueue.h"
#include "web/store/WebHelperTable.h"

// The only object the callback reaches; its destructor unregisters at program exit.
CDdeServer g_DdeServer;

// Index i here must be Topic value i, because TopicIndex results are switched on the enum.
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

// The service name clients connect to.
constexpr const char kServiceName[] = "NETSCAPE";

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

// The field is copied with its terminating zero into a writable buffer, which is what StripQuotes
// takes.
CString Stripped(const CString& field) {
  std::vector<char> buf(field.c_str(), field.c_str() + field.GetLength() + 1);
  return CString(StripQuotes(buf.data()));
}

}  // namespace

// Item parsing and numbers ---------------------------------------------------------------------

int SplitDdeItem(const CString& item, CString* pFields, int nMaxFields) {
  // Each field ends at a comma, except the last allowed one, which takes the rest of the item.
  // Example: with nMaxFields 3, the item "a",1,x,y gives a, 1 and x,y. An empty item gives one
  // empty field. A nMaxFields of 0 or less gives none.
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

// Reads base 16 and stops at the first character that is not a hex digit, accepting a leading 0x.
// For example, "1F" gives 31, and text with no digits gives 0.
DWORD ParseDdeHex(const CString& field) {
  return static_cast<DWORD>(std::strtoul(field.c_str(), nullptr, 16));
}

// Low byte first. Example: 0x0A0B0C0D becomes bytes 0D 0C 0B 0A. The explicit length of 4 keeps
// zero bytes that a C string would cut off.
CString DdeNumberBytes(DWORD n) {
  char b[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
               static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
  return CString(b, 4);
}

// Registration ---------------------------------------------------------------------------------

CDdeServer::~CDdeServer() { Unregister(); }

// A nonzero m_idInst means the instance already exists, so repeat calls do nothing. A failed
// DdeInitialize leaves m_idInst at 0, so the client calls refuse to run.
bool CDdeServer::Register() {
  if (m_idInst) return true;
  if (DdeInitialize(&m_idInst, &CDdeServer::CallbackProc, 0, 0) != DMLERR_NO_ERROR) {
    m_idInst = 0;
    return false;
  }
  m_hszService = DdeCreateStringHandle(m_idInst, kServiceName, CP_WINANSI);
  for (int i = 0; i < kTopicCount; ++i)
    m_hszTopics[i] = DdeCreateStringHandle(m_idInst, kTopics[i], CP_WINANSI);
  // Set before name registration, since Callback ignores every transaction while this is FALSE. A
  // failed name registration is only traced; the instance can still act as a client.
  m_bRegistered = TRUE;
  if (!DdeNameService(m_idInst, m_hszService, nullptr, DNS_REGISTER))
    TRACE("DDE: %s is served by another program\n", kServiceName);
  return true;
}

// DdeUninitialize frees the instance's string handles, so they are only nulled here. Calling it
// twice is harmless, and it also empties the registered viewers, protocols, URL echoes and
// progress ids.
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
  // DDEML passes no object pointer, so the call is forwarded to the global instance.
  return g_DdeServer.Callback(uType, uFmt, hconv, hsz1, hsz2, hdata);
}

// DdeCmpStringHandles returns 0 for equal names. A null handle, or a name not in kTopics, gives
// -1.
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
      // The connection is accepted only for this service name and a known topic.
      return reinterpret_cast<HDDEDATA>(
          static_cast<intptr_t>(DdeCmpStringHandles(hsz2, m_hszService) == 0 && TopicIndex(hsz1) >= 0));
    case XTYP_WILDCONNECT: {
      // A null service or null topic acts as a wildcard; an unknown topic yields an empty list.
      if (hsz2 && DdeCmpStringHandles(hsz2, m_hszService) != 0) return nullptr;
      std::vector<HSZPAIR> pairs;
      if (hsz1) {
        const int i = TopicIndex(hsz1);
        if (i >= 0) pairs.push_back({m_hszService, m_hszTopics[i]});
      } else {
        for (HSZ h : m_hszTopics) pairs.push_back({m_hszService, h});
      }
      // DDEML needs the list to end with a null pair. DdeCreateDataHandle copies the bytes, so the
      // vector can go out of scope.
      pairs.push_back({nullptr, nullptr});
      return DdeCreateDataHandle(m_idInst, reinterpret_cast<LPBYTE>(pairs.data()),
                                 static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
    }
    case XTYP_REQUEST:
      // Only CF_TEXT requests are answered; others get null.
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
      // Any of the four poke topics is acknowledged with DDE_FACK once its handler has run. The
      // reply text filled by the echo handlers is not sent for pokes.
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    }
    default:
      return nullptr;
  }
}

// The first call measures the length without the zero; the second fills a buffer one byte larger.
// A null handle or no instance gives empty text and FALSE.
BOOL CDdeServer::GetItemText(HSZ hsz, CString& text) const {
  text.Empty();
  if (!hsz || !m_idInst) return FALSE;
  const DWORD n = DdeQueryString(m_idInst, hsz, nullptr, 0, CP_WINANSI);
  std::vector<char> buf(n + 1, '\0');
  DdeQueryString(m_idInst, hsz, buf.data(), n + 1, CP_WINANSI);
  text = CString(buf.data(), static_cast<int>(n));
  return TRUE;
}

// The data is created in CF_TEXT format for the given item. DDEML copies the bytes, so the
// caller's buffer need not outlive the call.
HDDEDATA CDdeServer::MakeData(const void* pData, DWORD cb, HSZ hszItem) const {
  return DdeCreateDataHandle(m_idInst, static_cast<LPBYTE>(const_cast<void*>(pData)), cb, 0, hszItem, CF_TEXT,
                             0);
}

// The reply is sent without a terminating zero. Topics that only act (CancelProgress, Exit,
// ShowFile) and those with no handler return null, as does any handler that returns FALSE.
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

// Notifications as a client --------------------------------------------------------------------

BOOL CDdeServer::Transact(const char* pszServer, const char* pszTopic, const char* pszItem, UINT uType,
                          const CString* pPokeData, CString* pAnswer) {
  // An empty server or item name is refused before any handle is made. The string handles are
  // freed on every path, and the conversation is closed after its single transaction.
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
          // The first DdeGetData call returns the size. The buffer has one extra zero byte so the
          // answer ends as a C string.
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
  // Builds the item "url","type", with a null argument sent as an empty quoted string.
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
  // Builds the item window id,"text". An answer shorter than 4 bytes counts as failure.
  item.Format("%lu,\"%s\"", static_cast<unsigned long>(idWindow), pszText ? pszText : "");
  CString answer;
  if (!Transact(pszServer, "WWW_BeginProgress", item, XTYP_REQUEST, nullptr, &answer) ||
      answer.GetLength() < 4)
    return FALSE;
  const auto* b = reinterpret_cast<const unsigned char*>(answer.c_str());
  // Reads the id low byte first, as DdeNumberBytes writes it; bytes 2A 00 00 00 give 42. The top
  // byte is widened to DWORD before the 24-bit shift so it does not land in an int's sign bit.
  idProgress = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
  return TRUE;
}

BOOL CDdeServer::ViewDocFile(const char* pszServer, const char* pszFile, const char* pszUrl,
                             const char* pszType, DWORD idWindow) {
  CString data;
  data.Format("\"%s\",\"%s\",\"%s\",%lu", pszFile ? pszFile : "", pszUrl ? pszUrl : "",
              pszType ? pszType : "", static_cast<unsigned long>(idWindow));
  // Appends one zero byte, which the poke length then counts, so the data ends as a C string.
  data += CString("", 1);
  return Transact(pszServer, "WWW_ViewDocFile", "WWW_ViewDocFile", XTYP_POKE, &data, nullptr);
}

BOOL CDdeServer::EndProgress(const char* pszServer, DWORD idProgress) {
  // Only ids known through HasProgress are ended, and the id is forgotten even when the poke
  // fails.
  if (idProgress == 0 || !pszServer || !*pszServer || !HasProgress(idProgress)) return FALSE;
  const CString data = DdeNumberBytes(idProgress);
  const BOOL bDone = Transact(pszServer, "WWW_EndProgress", "WWW_EndProgress", XTYP_POKE, &data, nullptr);
  ForgetProgress(idProgress);
  return bDone;
}

BOOL WWW_QueryViewer(const char* pszServer, const char* pszUrl, const char* pszType, CString& saveFile) {
  return g_DdeServer.QueryViewer(pszServer, pszUrl, pszType, saveFile);
}

// The id is written back only on success. Casting a negative window id gives a large DWORD, so -1
// becomes 0xFFFFFFFF.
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

// Id 0, or an id not recorded, returns FALSE without contacting the server.
BOOL WWW_EndProgress(const char* pszServer, int nProgressId) {
  return g_DdeServer.EndProgress(pszServer, static_cast<DWORD>(nProgressId));
}
