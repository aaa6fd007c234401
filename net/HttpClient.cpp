#include "net/HttpClient.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "net/Cookies.h"
#include "net/HttpDate.h"
#include "net/MimeTypes.h"
#include "net/NetStrings.h"
#include "net/Url.h"
#include "net/WebHooks.h"
#include "net/WebMessages.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"

namespace {

// Bodies arrive in big reads, each written to a saved file at once: a
// transfer should not cost a message, a status text and a write per 4 KB.
constexpr int kRecvBuffer = 256 * 1024;

// RFC 1945 2.2: the characters of a token (a method).
bool IsTokenChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         (ch && std::strchr("!#$%&'*+-.^_`|~", ch));
}

// A request-line or header text that cannot end the line it stands in:
// blanks, control and 8-bit bytes of an address become %XX, and so do the
// quote and angle brackets, which RFC 3986 leaves out of a URI.
CString EncodeAddress(const char* psz) {
  static const char kHex[] = "0123456789ABCDEF";
  CString out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(psz ? psz : ""); *p; ++p) {
    if (*p <= 0x20 || *p >= 0x7F || *p == '"' || *p == '<' || *p == '>') {
      out += '%';
      out += kHex[*p >> 4];
      out += kHex[*p & 15];
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out;
}

// A header value without the CR and LF that would end the header early.
CString HeaderValue(const char* psz) {
  CString out;
  for (const char* p = psz ? psz : ""; *p; ++p)
    if (*p != '\r' && *p != '\n') out += *p;
  return out;
}

// The media type of a Content-Type value: without parameters, lower case.
CString MediaType(const char* pszValue) {
  CString type(pszValue);
  int semi = type.Find(';');
  if (semi >= 0) type = type.Left(semi);
  type.Trim();
  type.MakeLower();
  return type;
}

// The charset parameter of a Content-Type value, without quotes; empty when
// it has none.
CString CharsetParameter(const char* pszValue) {
  CString value(pszValue);
  int at = value.Find(';');
  while (at >= 0) {
    int end = value.Find(';', at + 1);
    CString parameter = end >= 0 ? value.Mid(at + 1, end - at - 1) : value.Mid(at + 1);
    const int equals = parameter.Find('=');
    if (equals > 0) {
      CString name = parameter.Left(equals);
      name.Trim();
      if (name.CompareNoCase("charset") == 0) {
        CString charset = parameter.Mid(equals + 1);
        charset.Trim();
        charset.Trim("\"'");
        return charset;
      }
    }
    at = end;
  }
  return CString();
}

UINT StatusTextId(int nStatus) {
  switch (nStatus) {
    case 400:
      return IDS_HTTP_STATUS_400;
    case 402:
      return IDS_HTTP_STATUS_402;
    case 403:
      return IDS_HTTP_STATUS_403;
    case 404:
      return IDS_HTTP_STATUS_404;
    case 405:
      return IDS_HTTP_STATUS_405;
    case 406:
      return IDS_HTTP_STATUS_406;
    case 408:
      return IDS_HTTP_STATUS_408;
    case 500:
      return IDS_HTTP_STATUS_500;
    case 501:
      return IDS_HTTP_STATUS_501;
    default:
      return 0;
  }
}

bool SameServer(const CUrl& a, const CUrl& b) {
  return a.scheme.Str().CompareNoCase(b.scheme.Str()) == 0 && a.host.Str().CompareNoCase(b.host.Str()) == 0 &&
         a.port == b.port;
}

}  // namespace

CHttpClient::CHttpClient(CWnd* pOwner, CWnd* pStatusWindow) : owner(pOwner), statusWindow(pStatusWindow) {}

CHttpClient::~CHttpClient() = default;

BOOL CHttpClient::Connect(const char* pszHost, int nPort) {
  SetRecvBufferSize(kRecvBuffer);
  if (request.url.host) {
    CString text;
    text.Format(IDS_HTTP_CONNECTING_TO, request.url.host.Str().c_str());
    SendStatus(text);
  } else {
    SendStatus(IDS_HTTP_CONNECTING);
  }
  if (!CClient::Connect(pszHost, nPort)) return FALSE;
  // The connection and the whole reply are one wait: it runs on while the
  // body keeps coming.
  WaitForReply();
  return TRUE;
}

// Events ---------------------------------------------------------------------

LRESULT CHttpClient::OnClientEvent(int nEvent, LPARAM) {
  if (m_bEnded || !Alive()) return 0;
  // An owner that runs a message loop inside a notification (a message box)
  // must not see the next event before the one it is in has ended.
  if (m_bHandling) {
    m_deferred.push_back(nEvent);
    return 0;
  }
  m_bHandling = true;
  Dispatch(nEvent);
  while (!m_deferred.empty() && !m_bEnded && Alive()) {
    int next = m_deferred.front();
    m_deferred.erase(m_deferred.begin());
    Dispatch(next);
  }
  m_bHandling = false;
  if (m_bEnded && Alive()) ReplyArrived();
  return 0;
}

void CHttpClient::Dispatch(int nEvent) {
  switch (nEvent) {
    case CE_RECEIVED:
      HandleResponse();
      break;
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      // A reset by the peer is how some servers end a reply; the close that
      // follows finishes the transfer.
      if (m_nLastError != WSAECONNRESET && SendStatus(IDS_HTTP_CUT_SHORT)) ReportFailure();
      break;
    case CE_SEND_DONE:
      SendStatus(IDS_HTTP_WAITING);
      break;
    case CE_CLOSED:
      closed = 1;
      HandleResponse();
      break;
    case CE_CONNECTED: {
      connected = 1;
      if (!SendStatus(IDS_HTTP_CONNECTED)) return;
      m_recvStream.Reset();
      m_sendStream.Seek(0, CByteStream::seekBegin);
      CString text = BuildRequest();
      m_sendStream.Write(text.c_str(), text.GetLength());
      Send();
      Notify(WM_WEB_CONNECTED, reinterpret_cast<LPARAM>(this));
      break;
    }
    case CE_CONNECT_FAILED:
      if (!SendStatus(IDS_HTTP_CANNOT_CONNECT)) return;
      ReportFailure();
      break;
    case CE_TIMED_OUT:
      Close();
      if (SendStatus(FormatNoReplyText(IDS_HTTP_NO_REPLY))) ReportFailure();
      break;
    default:
      break;
  }
}

// The request ------------------------------------------------------------------

CString CHttpClient::BuildRequest() const {
  CString method = request.method;
  bool bToken = !method.IsEmpty();
  for (int i = 0; i < method.GetLength() && bToken; ++i) bToken = IsTokenChar(method[i]);
  if (!bToken) method = "GET";
  CString path = request.url.path ? EncodeAddress(request.url.path) : CString("/");
  CString text = method + " " + path + " HTTP/1.0\r\n";
  // RFC 7230 5.4: servers that hold several sites on one address tell them
  // by Host; an HTTP/1.0 server ignores it.
  if (request.url.host && !request.url.host.Str().IsEmpty()) {
    text += "Host: " + EncodeAddress(request.url.host);
    if (request.url.port > 0 && request.url.port != DefaultPortOfScheme("http")) {
      CString port;
      port.Format(":%d", request.url.port);
      text += port;
    }
    text += "\r\n";
  }
  text += "Accept: image/gif\r\nAccept: image/jpeg\r\nAccept: image/x-xbitmap\r\nAccept: */*\r\n";
  CString cookies;
  if (request.url.host && request.url.path &&
      GetCookieStore().GetCookieHeader(request.url.host, request.url.path, cookies))
    text += "Cookie: " + HeaderValue(cookies) + "\r\n";
  if (!request.credentials.IsEmpty())
    text += "Authorization: Basic " + HeaderValue(request.credentials) + "\r\n";
  if (!request.referer.IsEmpty()) text += "Referer: " + EncodeAddress(request.referer) + "\r\n";
  text += "User-Agent: Wendaro/4.0\r\n";
  if (ifModifiedSince) text += "If-Modified-Since: " + HeaderValue(ifModifiedSinceDate) + "\r\n";
  if (!request.postData.IsEmpty() && method.CompareNoCase("POST") == 0) {
    CString length;
    length.Format("%d", request.postData.GetLength());
    text += "Content-Type: " + HeaderValue(request.postContentType) + "\r\n";
    text += "Content-Length: " + length + "\r\n\r\n";
    // Exactly Content-Length bytes: anything after them would reach the
    // server unread, and a server that closes with unread data resets the
    // connection, which can cost the end of its reply.
    text += request.postData;
  } else {
    text += "\r\n";
  }
  return text;
}

// The response -----------------------------------------------------------------

void CHttpClient::HandleResponse() {
  size_t bodyStart = 0;
  if (headersPending) {
    if (TakeHead(bodyStart) == Outcome::Ended || headersPending) return;
  }
  size_t n = static_cast<size_t>(m_recvStream.GetPosition());
  if (m_pChunks) {
    if (TakeChunks(bodyStart, n) == Outcome::Ended) return;
  } else if (n > bodyStart) {
    size_t nBody = n - bodyStart;
    // Bytes past Content-Length are no part of the body.
    if (m_bKnownLength) nBody = static_cast<size_t>(std::min<long long>(nBody, contentLength - received));
    if (nBody > 0 && TakeBody(m_recvStream.GetBuffer() + bodyStart, nBody) == Outcome::Ended) return;
  }
  m_recvStream.Empty();
  const bool bWhole = m_pChunks ? m_pChunks->GetState() == CChunkedDecoder::State::Done
                                : m_bKnownLength && received >= contentLength;
  if (bWhole && !closed) {
    // HTTP/1.0 has no next response on this connection: the body is whole.
    closed = 1;
    Close();
  }
  if (closed) FinishBody();
}

CHttpClient::Outcome CHttpClient::TakeHead(size_t& nBodyStart) {
  CHttpHead head;
  switch (m_headReader.Read(m_recvStream.GetBuffer(), static_cast<size_t>(m_recvStream.GetPosition()),
                            closed != 0, head)) {
    case HttpHeadResult::NeedMore:
      return Outcome::Going;
    case HttpHeadResult::TooLong:
      if (SendStatus(IDS_HTTP_HEADER_TOO_LONG)) ReportFailure();
      return Outcome::Ended;
    case HttpHeadResult::CutShort:
      if (SendStatus(IDS_HTTP_CUT_SHORT)) ReportFailure();
      return Outcome::Ended;
    case HttpHeadResult::Headerless:
      contentType = "text/html";
      charset.Empty();
      headerless = 1;
      request.serverTime = 0;
      nBodyStart = 0;
      break;
    case HttpHeadResult::Complete:
      status = head.status;
      if (ActOnHead(head) == Outcome::Ended) return Outcome::Ended;
      nBodyStart = head.length;
      break;
  }
  headersPending = 0;
  return OpenSaveFile();
}

CHttpClient::Outcome CHttpClient::ActOnHead(const CHttpHead& head) {
  DWORD dwLastModified = 0, dwDate = 0;
  for (const CHttpField& field : head.fields) {
    if (field.name.CompareNoCase("content-length") == 0) {
      long long n;
      if (ParseContentLength(field.value, n)) {
        contentLength = n;
        m_bKnownLength = true;
      }
    } else if (field.name.CompareNoCase("content-type") == 0) {
      contentType = MediaType(field.value);
      request.contentType = contentType;
      charset = CharsetParameter(field.value);
    } else if (field.name.CompareNoCase("transfer-encoding") == 0) {
      if (IsChunkedEncoding(field.value)) m_pChunks = std::make_unique<CChunkedDecoder>();
    } else if (field.name.CompareNoCase("title") == 0) {
      title = field.value;
    } else if (field.name.CompareNoCase("last-modified") == 0 && !field.cut) {
      dwLastModified = ParseHttpDate(field.value);
    } else if (field.name.CompareNoCase("date") == 0 && !field.cut) {
      dwDate = ParseHttpDate(field.value);
    } else if (field.name.CompareNoCase("set-cookie") == 0) {
      // A cut value would store a different cookie.
      if (!field.cut) StoreCookie(field.value);
    }
  }
  // The copy is dated by the server's clock, never by this machine's, which
  // may be ahead. A 304's Date says nothing about the copy kept.
  request.serverTime = dwLastModified ? dwLastModified : (status == 304 ? 0 : dwDate);
  if (m_pChunks) {
    // RFC 7230 §3.3.3: the chunks, not a Content-Length, end the body.
    m_bKnownLength = false;
    contentLength = 0;
  }
  if (status == 204) {
    ReportWebError(-2);
    return Outcome::Ended;
  }
  if (status == 304) {
    m_bEnded = true;
    if (receiver) {
      receiver->OnNotModified(this);
    } else {
      Notify(WM_WEB_LOAD_FROM_CACHE, reinterpret_cast<LPARAM>(this));
    }
    return Outcome::Ended;
  }
  if (receiver && status != 200 && status != 301 && status != 302 && status != 401) {
    // Every other status ends an image transfer, also those without a text.
    if (UINT id = StatusTextId(status)) {
      if (!SendStatus(id)) return Outcome::Ended;
    }
    m_bEnded = true;
    receiver->OnError(this, status);
    return Outcome::Ended;
  }
  if (status == 301 || status == 302) {
    const CHttpField* location = FindHttpField(head, "location");
    if (location && !location->cut) return Redirect(location->value);
  }
  if (status == 401) {
    for (const CHttpField& field : head.fields) {
      CString challenge;
      if (field.name.CompareNoCase("www-authenticate") != 0 || !ParseBasicChallenge(field.value, challenge))
        continue;
      realm = challenge;
      request.realm = challenge;
      m_bEnded = true;
      if (receiver) {
        receiver->OnAuthRequired(this);
      } else {
        Notify(WM_WEB_AUTH_REQUIRED, reinterpret_cast<LPARAM>(this));
      }
      return Outcome::Ended;
    }
  }
  if (!receiver && !request.saveFile.IsEmpty() && (status < 200 || status > 299)) {
    // A save file takes the document, never the server's page about an
    // error in its place.
    if (UINT id = StatusTextId(status)) {
      if (!SendStatus(id)) return Outcome::Ended;
    }
    ReportWebError(-2);
    return Outcome::Ended;
  }
  if (!receiver && request.saveFile.IsEmpty() && FindHttpField(head, "content-type"))
    return CheckContentType();
  return Outcome::Going;
}

CHttpClient::Outcome CHttpClient::Redirect(const char* pszLocation) {
  CString location;
  HttpLocationText(pszLocation, location);
  if (location.IsEmpty()) {
    ReportWebError(-2);
    return Outcome::Ended;
  }
  if (request.redirectCount >= kMaxRedirects) {
    if (SendStatus(IDS_HTTP_TOO_MANY_REDIRECTS)) ReportWebError(-2);
    return Outcome::Ended;
  }
  const CUrl& old = request.url;
  // "//host/path" keeps the scheme of the request.
  if (location.Left(2) == "//" && old.scheme) location = old.scheme.Str() + ":" + location;
  CUrl next;
  if (!ParseUrl(location, &next)) {
    ReportWebError(-2);
    return Outcome::Ended;
  }
  if (!next.scheme && !next.host) {
    // A relative location is resolved against the address that was asked
    // for, not against whatever page the owner shows.
    CString cleaned, merged;
    RemoveDotSegments(next.path ? next.path.Str().c_str() : "", cleaned);
    const char* path = old.path;
    if (next.path)
      path = MergeRelativePath(old.path.Str(), cleaned, merged) ? merged.c_str() : cleaned.c_str();
    next.Set(old.scheme, old.host, path, next.anchor, old.port, nullptr);
  }
  // Credentials go to the server they were given for, never to another.
  if (!SameServer(old, next)) request.credentials.Empty();
  request.url = next;
  if (request.method.CompareNoCase("POST") == 0) request.method = "GET";
  ++request.redirectCount;
  m_bEnded = true;
  if (receiver) {
    receiver->OnRedirect(this);
  } else {
    Notify(WM_WEB_REDIRECT, reinterpret_cast<LPARAM>(this));
  }
  return Outcome::Ended;
}

CHttpClient::Outcome CHttpClient::CheckContentType() {
  bool bShown = false;
  if (!WebIsViewerType(contentType)) {
    CWebHelperInfo info;
    if (WebLookupHelper(contentType, &info) && info.action == HELPER_VIEW_IN_BROWSER)
      bShown = IsTextType(contentType) || IsInlineImageType(contentType);
  }
  if (bShown) return Outcome::Going;
  m_recvStream.Reset();
  m_bEnded = true;
  Notify(WM_WEB_UNKNOWN_TYPE, reinterpret_cast<LPARAM>(this));
  return Outcome::Ended;
}

CHttpClient::Outcome CHttpClient::OpenSaveFile() {
  if (request.saveFile.IsEmpty()) return Outcome::Going;
  saveFile = std::make_unique<CAtomicFileWriter>(request.saveFile);
  if (saveFile->Open()) return Outcome::Going;
  FailSaveFile();
  return Outcome::Ended;
}

void CHttpClient::FailSaveFile() {
  saveFile.reset();
  CString text;
  text.Format(IDS_HTTP_CANNOT_WRITE, request.saveFile.c_str());
  saveFailed = 1;
  if (SendStatus(text)) ReportWebError(-2);
}

CHttpClient::Outcome CHttpClient::TakeBody(const char* pData, size_t nCount) {
  received += static_cast<long long>(nCount);
  CString text = request.url.path.Str();
  CString progress;
  int percent = -1;
  if (m_bKnownLength && contentLength > 0) {
    percent = static_cast<int>(std::min<long long>(100, received * 100 / contentLength));
    progress.Format(" [%d%% done]", percent);
  } else {
    progress.Format(" (%lld bytes read)", received);
  }
  // The path is cut, never the count after it.
  if (text.GetLength() + progress.GetLength() > kHttpLineMax)
    text = text.Left(std::max(0, kHttpLineMax - progress.GetLength()));
  if (!SendStatus(text + progress)) return Outcome::Ended;
  if (percent >= 0 && !SendProgress(percent)) return Outcome::Ended;
  if (saveFile) {
    if (saveFile->Write(pData, nCount)) return Outcome::Going;
    FailSaveFile();
    return Outcome::Ended;
  }
  if (receiver) {
    receiver->OnData(this, pData, static_cast<int>(nCount));
    return Alive() ? Outcome::Going : Outcome::Ended;
  }
  CWebDataChunk chunk{pData, static_cast<int>(nCount), this};
  LRESULT taken = 0;
  if (!Notify(WM_WEB_DATA, reinterpret_cast<LPARAM>(&chunk), &taken)) return Outcome::Ended;
  if (taken == 0) {
    // The owner wants no more of this body.
    m_bEnded = true;
    m_recvStream.Reset();
    return Outcome::Ended;
  }
  return Outcome::Going;
}

CHttpClient::Outcome CHttpClient::TakeChunks(size_t nFrom, size_t nTo) {
  std::string body;
  if (nTo > nFrom) m_pChunks->Feed(m_recvStream.GetBuffer() + nFrom, nTo - nFrom, body);
  // The chunks read before a damaged one are the body as far as it goes.
  if (!body.empty() && TakeBody(body.data(), body.size()) == Outcome::Ended) return Outcome::Ended;
  if (m_pChunks->GetState() == CChunkedDecoder::State::Bad) {
    m_recvStream.Empty();
    Close();
    if (SendStatus(IDS_HTTP_BAD_CHUNKS)) ReportFailure();
    return Outcome::Ended;
  }
  return Outcome::Going;
}

void CHttpClient::FinishBody() {
  if (!SendProgress(0)) return;
  if (m_pChunks && m_pChunks->GetState() != CChunkedDecoder::State::Done) {
    if (SendStatus(IDS_HTTP_CUT_SHORT)) ReportFailure();
    return;
  }
  if (m_bKnownLength && received < contentLength) {
    if (SendStatus(IDS_HTTP_CUT_SHORT)) ReportFailure();
    return;
  }
  if (saveFile) {
    BOOL ok = saveFile->Commit();
    saveFile.reset();
    if (!ok) {
      FailSaveFile();
      return;
    }
  }
  ReportDone();
}

void CHttpClient::StoreCookie(const char* pszValue) {
  CSetCookie cookie;
  if (!ParseSetCookie(pszValue, cookie)) return;
  CString domain;
  if (cookie.hasDomain) {
    if (!CookieDomainAllowed(cookie.domain, request.url.host)) return;
    domain = cookie.domain;
    if (domain[0] == '.') domain = domain.Mid(1);
  } else {
    if (!request.url.host) return;
    domain = request.url.host.Str();
  }
  CString path;
  if (cookie.hasPath) {
    path = cookie.path;
  } else {
    if (!request.url.path) return;
    path = request.url.path.Str();
  }
  GetCookieStore().SetCookie(cookie.name, cookie.value, cookie.expires, domain, path, cookie.secure);
}

// Reports ------------------------------------------------------------------------

bool CHttpClient::SendStatus(const char* pszText) {
  std::strncpy(line, pszText ? pszText : "", kHttpLineMax);
  line[kHttpLineMax] = '\0';
  if (statusWindow && statusWindow->m_hWnd)
    statusWindow->SendMessage(WM_WEB_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(line));
  return Alive();
}

bool CHttpClient::SendStatus(UINT nId) { return SendStatus(AfxLoadString(nId)); }

bool CHttpClient::SendProgress(int nPercent) {
  if (statusWindow && statusWindow->m_hWnd) statusWindow->SendMessage(WM_WEB_PROGRESS, nPercent, 0);
  return Alive();
}

bool CHttpClient::Notify(UINT message, LPARAM lParam, LRESULT* pResult) {
  if (owner && owner->m_hWnd) {
    LRESULT result = owner->SendMessage(message, 0, lParam);
    if (pResult) *pResult = result;
  }
  return Alive();
}

void CHttpClient::ReportFailure() {
  m_bEnded = true;
  saveFile.reset();
  if (receiver) {
    receiver->OnError(this, 9);
  } else {
    Notify(WM_WEB_CONNECT_FAILED, reinterpret_cast<LPARAM>(this));
  }
}

void CHttpClient::ReportWebError(int nReceiverCode) {
  m_bEnded = true;
  saveFile.reset();
  if (receiver) {
    receiver->OnError(this, nReceiverCode);
  } else {
    Notify(WM_WEB_ERROR, reinterpret_cast<LPARAM>(this));
  }
}

void CHttpClient::ReportDone() {
  m_bEnded = true;
  if (receiver) {
    receiver->OnDone(this, 0);
  } else {
    Notify(WM_WEB_LOAD_DONE, reinterpret_cast<LPARAM>(this));
  }
}
