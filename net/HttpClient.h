#pragma once
// CHttpClient: one HTTP/1.0 request (RFC 1945) for the web browser: a page
// for the web view, a download for the Save File window, or an inline image
// for the view's image loader. The owner fills the embedded request (and,
// for a conditional request, ifModifiedSince and its date), calls Connect,
// and hears of every step through the web view messages (net/WebMessages.h),
// sent to the owner and, for status texts and progress, to the status
// window; an image loader sets itself as receiver and gets its calls
// instead. Cookies come from and go to the application's cookie store
// (net/Cookies.h); what the browser shows itself is decided through
// net/WebHooks.h.
//
// The request names its server in a Host header (with the port when it is
// not 80). Every transfer ends with at most one final report: done, failed,
// error, redirect, not modified, authentication required or unknown type
// (none after the owner answered 0 to WM_WEB_DATA, which ends it). A reply
// that ends before its head or before its Content-Length is a failure, not
// done; so is an empty reply. A body ends at its Content-Length: the bytes
// after it are dropped and the connection is closed. A server that stays
// silent for the reply timeout ([Winsock] ReplyTimeout, CClient) fails the
// transfer with a status text naming it; a body that keeps coming never
// times out. A save file is written beside its target and only
// replaces it once the body is complete; a reply whose status is not
// 2xx writes nothing there and is reported as an error. A redirect keeps the request's
// credentials only when it stays on the same scheme, host and port, and
// fails after kMaxRedirects. The response's type is its media type in lower
// case, without parameters; the request's serverTime is the server's own
// time for the body (CWebRequest). A body sent in chunks (an HTTP/1.1
// server or a proxy) is decoded; it is whole at its last chunk, and a close
// before that or chunks that cannot be read fail the transfer (the chunks
// read before are handed on first). Every failure sends a status text
// saying why.
//
// The owner creates the client with new and deletes it, also from inside a
// notification; the client then stops at once.

#include <memory>
#include <vector>

#include "net/Client.h"
#include "net/HttpResponse.h"
#include "net/WebRequest.h"
#include "platform/core/String.h"

class CAtomicFileWriter;
class CHttpClient;

// What an inline image loader implements to receive a transfer instead of
// the owner's messages.
class CHttpImageReceiver {
 public:
  virtual ~CHttpImageReceiver() = default;
  // A piece of the body.
  virtual void OnData(CHttpClient* pClient, const char* pData, int nCount) = 0;
  // The body is complete (nCode 0).
  virtual void OnDone(CHttpClient* pClient, int nCode) = 0;
  // nCode: 9 connecting or the transfer failed, -2 status 204 or a redirect
  // without a location, else the HTTP status.
  virtual void OnError(CHttpClient* pClient, int nCode) = 0;
  // 301 or 302: the client's request holds the new address.
  virtual void OnRedirect(CHttpClient* pClient) = 0;
  // 304.
  virtual void OnNotModified(CHttpClient* pClient) = 0;
  // 401 with a Basic realm (the client's realm is set).
  virtual void OnAuthRequired(CHttpClient* pClient) = 0;
};

class CHttpClient : public CClient {
 public:
  // Either window may be null; nothing is then sent to it.
  CHttpClient(CWnd* pOwner, CWnd* pStatusWindow);
  ~CHttpClient() override;

  // Shows "Connecting to %s..." and starts connecting. FALSE when it could
  // not start.
  BOOL Connect(const char* pszHost, int nPort);
  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

  // The bytes of the request as they go out once connected.
  CString BuildRequest() const;

  CWnd* owner;
  CWnd* statusWindow;
  int headersPending = 1;
  int closed = 0;
  long long contentLength = 0;       // 0 when the reply gave none
  char line[kHttpLineMax + 1] = {};  // the last status text
  // The save file while the body is written: a temporary file beside it,
  // renamed over it once the body is complete.
  std::unique_ptr<CAtomicFileWriter> saveFile;
  long long received = 0;  // body bytes so far
  int connected = 0;
  int headerless = 0;  // the reply had no status line
  CWebRequest request;
  int ifModifiedSince = 0;
  CString ifModifiedSinceDate;
  CHttpImageReceiver* receiver = nullptr;
  CString contentType;
  CString charset;  // the Content-Type's charset parameter; empty when none
  CString title;
  CString realm;
  int status = 0;  // the reply's status; 0 without a status line
  // The save file could not be opened or written (the transfer then ended
  // with WM_WEB_ERROR): the fault is the disk's, not the server's.
  int saveFailed = 0;

 private:
  enum class Outcome { Going, Ended };

  void Dispatch(int nEvent);
  void HandleResponse();
  Outcome TakeHead(size_t& nBodyStart);
  Outcome ActOnHead(const CHttpHead& head);
  Outcome Redirect(const char* pszLocation);
  Outcome CheckContentType();
  Outcome OpenSaveFile();
  // Drops the save file and tells the owner it cannot be written.
  void FailSaveFile();
  Outcome TakeBody(const char* pData, size_t nCount);
  // The bytes of the receive stream from nFrom to nTo, decoded from chunks.
  Outcome TakeChunks(size_t nFrom, size_t nTo);
  void FinishBody();
  void StoreCookie(const char* pszValue);

  // Each returns false when the owner deleted the client meanwhile.
  bool SendStatus(const char* pszText);
  bool SendStatus(UINT nId);
  bool SendProgress(int nPercent);
  bool Notify(UINT message, LPARAM lParam, LRESULT* pResult = nullptr);
  bool Alive() const { return !IsDeletePending(); }
  // The final reports; each ends the transfer.
  void ReportFailure();
  void ReportWebError(int nReceiverCode);
  void ReportDone();

  bool m_bEnded = false;
  bool m_bKnownLength = false;
  // The body comes in chunks (Transfer-Encoding: chunked).
  std::unique_ptr<CChunkedDecoder> m_pChunks;
  bool m_bHandling = false;
  CHttpHeadReader m_headReader;
  std::vector<int> m_deferred;  // events that came while one was handled
};
