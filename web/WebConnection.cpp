/*
 * Builds the single client that a connection holds, chosen by the kind given at construction, and
 * finds the request that client carries. The constructor sets at most one of the three client
 * pointers.
 */
#include "web/WebConnection.h"

#include "net/GopherClient.h"
#include "net/HttpClient.h"
#include "net/WebRequest.h"
#include "shell/Services.h"

CWebFtpSession::CWebFtpSession(std::unique_ptr<CFtpLinkSession> pSession) : session(std::move(pSession)) {}

CWebFtpSession::~CWebFtpSession() = default;

CWebConnection::CWebConnection(int nKind, CWnd* pOwner, CWnd* pStatusWindow)
    : m_nKind(nKind), m_pOwner(pOwner) {
  switch (nKind) {
    case Http:
      m_pHttp = std::make_unique<CHttpClient>(pOwner, pStatusWindow);
      break;
    case Ftp:
      // The factory is tested before it is called. An absent factory and a factory returning null
      // both leave the connection with no FTP session.
      if (ShellServices().createFtpLinkSession) {
        if (auto pSession = ShellServices().createFtpLinkSession())
          m_pFtp = std::make_unique<CWebFtpSession>(std::move(pSession));
      }
      break;
    case Gopher:
      m_pGopher = std::make_unique<CGopherClient>(pOwner, pStatusWindow);
      break;
    default:
      break;
  }
}

CWebConnection::~CWebConnection() = default;

CWebRequest* CWebConnection::GetRequest() {
  if (m_pHttp) return &m_pHttp->request;
  if (m_pGopher) return &m_pGopher->request;
  return nullptr;
}
