#pragma once
// CWebConnection: the holder of one web transfer: an HTTP client, a browser
// FTP session, or a gopher client. The web view keeps one for its page (the
// view as owner, its frame as status window); the download window keeps one
// for its file. Deleting the holder deletes its client, which closes the
// connection; that may happen inside a notification the client sent (the
// client is then freed once the notification has returned).

#include <memory>

#include "net/WebRequest.h"

class CFtpLinkSession;
class CGopherClient;
class CHttpClient;
class CWnd;

// The browser's FTP session: an FTP service session with the request it
// serves and the step of the listing it is at (0 new, 1 logging in, 2
// changing directory, 3 listing).
class CWebFtpSession {
 public:
  explicit CWebFtpSession(std::unique_ptr<CFtpLinkSession> pSession);
  ~CWebFtpSession();
  CWebFtpSession(const CWebFtpSession&) = delete;
  CWebFtpSession& operator=(const CWebFtpSession&) = delete;

  std::unique_ptr<CFtpLinkSession> session;
  CWebRequest request;
  int state = 0;
};

class CWebConnection {
 public:
  enum Kind { Http = 1, Ftp = 2, Gopher = 3 };

  // Makes the client of the kind: an HTTP or gopher client with the owner
  // and status window given (either may be null), or an FTP session from
  // the FTP service (none when the service is missing: GetFtpSession is
  // then null).
  CWebConnection(int nKind, CWnd* pOwner, CWnd* pStatusWindow);
  ~CWebConnection();
  CWebConnection(const CWebConnection&) = delete;
  CWebConnection& operator=(const CWebConnection&) = delete;

  // The request the client carries: the HTTP or gopher client's; null for
  // an FTP session.
  CWebRequest* GetRequest();

  int GetKind() const { return m_nKind; }
  CWnd* GetOwner() const { return m_pOwner; }
  CHttpClient* GetHttpClient() const { return m_pHttp.get(); }
  CWebFtpSession* GetFtpSession() const { return m_pFtp.get(); }
  CGopherClient* GetGopherClient() const { return m_pGopher.get(); }

 private:
  int m_nKind;
  CWnd* m_pOwner;
  std::unique_ptr<CHttpClient> m_pHttp;
  std::unique_ptr<CWebFtpSession> m_pFtp;
  std::unique_ptr<CGopherClient> m_pGopher;
};
