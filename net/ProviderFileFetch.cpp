#include "net/ProviderFileFetch.h"

#include <cstring>
#include <string>
#include <string_view>

#include "net/AuthClient.h"
#include "net/NetStrings.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"

namespace {

constexpr UINT_PTR kSilenceTimer = 1;
constexpr char kDataEnd[] = "\r\n.\r\n";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// The reply after its first CR LF; the whole reply when it has none.
CString AfterFirstLine(const CString& reply) {
  int crlf = reply.Find("\r\n");
  return crlf < 0 ? reply : reply.Mid(crlf + 2);
}

}  // namespace

int g_nIrcnLine = 0;

// CProviderClient ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CProviderClient, CClient)
ON_MESSAGE(WM_CLIENT_EVENT, OnClientEventMessage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CProviderClient::CProviderClient(CWnd* pNotifyWnd, UINT nNotifyMsg)
    : m_nNotifyMsg(nNotifyMsg), m_pNotifyWnd(pNotifyWnd) {}

CProviderClient::~CProviderClient() = default;

BOOL CProviderClient::Connect() {
  if (!CClient::Connect(g_AuthHost, kAuthPort)) return FALSE;
  RestartSilenceTimer();
  return TRUE;
}

BOOL CProviderClient::SendLine(const CString& text) {
  if (!m_bConnected) return FALSE;
  m_recvStream.Seek(0, CByteStream::seekBegin);
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << text.c_str() << "\r\n";
  Send();
  return TRUE;
}

LRESULT CProviderClient::OnClientEvent(int nEvent, LPARAM) {
  if (m_bReported) {
    m_recvStream.Seek(0, CByteStream::seekBegin);
    return 0;
  }
  switch (nEvent) {
    case CE_RECEIVED:
      RestartSilenceTimer();
      if (GatherReply()) {
        OnReply();
        m_strReply.Empty();
      }
      break;
    case CE_CONNECT_FAILED:
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      // The socket client has shown the error.
      Fail(0);
      break;
    case CE_CLOSED:
      if (m_nFetchState != FETCH_DONE) Fail(IDS_FETCH_CONNECTION_LOST);
      break;
    default:
      break;
  }
  return 0;
}

BOOL CProviderClient::GatherReply() {
  int n = m_recvStream.GetPosition();
  if (n > 0) m_strReply += CString(m_recvStream.GetBuffer(), n);
  m_recvStream.Seek(0, CByteStream::seekBegin);
  if (m_strReply.GetLength() > kMaxReply) {
    m_strReply.Empty();
    Fail(IDS_FETCH_REPLY_TOO_LONG);
    return FALSE;
  }
  std::string_view reply = m_strReply.view();
  if (reply.empty()) return FALSE;
  switch (m_nFetchState) {
    case FETCH_IRCNETS_SENT:
    case FETCH_IRCN_SENT:
    case FETCH_PHONE_LIST_SENT:
      if (reply.ends_with(kDataEnd)) {
        m_strReply = m_strReply.Left(m_strReply.GetLength() - 5);
        return TRUE;
      }
      if (StartsWith(reply, "-ERR ")) return TRUE;
      // Any other refusal ends with its line; a file reply goes on until
      // its full stop.
      return reply.size() >= 3 && !StartsWith(reply, "+OK") && reply.back() == '\n';
    default:
      // A one-line reply is whole with its line end, however it arrives.
      return reply.back() == '\n';
  }
}

void CProviderClient::OnReply() {
  if (!StartsWith(m_strReply.view(), "+OK")) {
    m_nFetchState = FETCH_REFUSED;
    // A NUL ends the text shown; the platform's message boxes show plain
    // text only, so the service's words are never read as markup.
    CString text(std::string(m_strReply.c_str()));
    if (m_bQuietRefusal)
      TRACE("provider fetch refused: %s\n", text.c_str());
    else
      AfxMessageBox(text, MB_OK);
    Fail(0);
    return;
  }
  if (m_nFetchState == FETCH_GREETING) m_nFetchState = FETCH_READY;
}

void CProviderClient::Report(WPARAM nOutcome) {
  if (m_bReported) return;
  m_bReported = TRUE;
  KillTimer(kSilenceTimer);
  if (m_pNotifyWnd) m_pNotifyWnd->PostMessage(m_nNotifyMsg, nOutcome, 0);
}

void CProviderClient::Fail(UINT nIDText) {
  if (m_bReported) return;
  // Nothing more is read or sent; the owner deletes the object.
  Close();
  if (nIDText != 0) AfxMessageBox(nIDText, MB_OK | MB_ICONSTOP);
  Report(FETCH_FAILED);
}

void CProviderClient::RestartSilenceTimer() {
  if (m_hWnd) SetTimer(kSilenceTimer, m_nSilenceMs);
}

void CProviderClient::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kSilenceTimer) return;
  KillTimer(kSilenceTimer);
  if (m_nFetchState != FETCH_DONE) Fail(IDS_FETCH_NO_ANSWER);
}

// CProviderFileFetch ------------------------------------------------------------

CProviderFileFetch::CProviderFileFetch(CWnd* pNotifyWnd, int nKind, UINT nNotifyMsg)
    : CProviderClient(pNotifyWnd, nNotifyMsg), m_nKind(nKind) {}

CProviderFileFetch::~CProviderFileFetch() = default;

void CProviderFileFetch::RequestFile() {
  if (m_nKind == FETCH_KIND_IRCNETS) {
    SendLine("FILE ircnets");
    m_nFetchState = FETCH_IRCNETS_SENT;
  } else {
    SendLine("FILE phone.lst");
    m_nFetchState = FETCH_PHONE_LIST_SENT;
  }
}

CString IrcNetworkName(const CFieldString& strNetworks, int nLine) {
  CString name = strNetworks.GetField(nLine, "\r\n").GetField(1, ",");
  name.Trim(' ');
  return name;
}

CString CProviderFileFetch::NetworkName(int nLine) const { return IrcNetworkName(m_strNetworks, nLine); }

void CProviderFileFetch::OnReply() {
  // The answer to QUIT, or anything after it, changes nothing.
  if (m_nFetchState == FETCH_DONE) return;
  CProviderClient::OnReply();
  switch (m_nFetchState) {
    case FETCH_READY:
      RequestFile();
      break;
    case FETCH_PHONE_LIST_SENT:
      m_strPhoneList = AfterFirstLine(m_strReply);
      m_nFetchState = FETCH_DONE;
      break;
    case FETCH_IRCNETS_SENT:
      m_strNetworks = AfterFirstLine(m_strReply);
      m_nNetworks = m_strNetworks.CountOccurrences("\r\n") + 1;
      g_nIrcnLine = 0;
      SendLine("IRCN " + NetworkName(0));
      m_nFetchState = FETCH_IRCN_SENT;
      break;
    case FETCH_IRCN_SENT:
      m_arrServers.Add(AfterFirstLine(m_strReply));
      if (++g_nIrcnLine < m_nNetworks) {
        SendLine("IRCN " + NetworkName(g_nIrcnLine));
      } else {
        m_nFetchState = FETCH_DONE;
      }
      break;
    default:
      return;
  }
  if (m_nFetchState != FETCH_DONE) return;
  // QUIT goes out once, as the fetch becomes done, and before the owner
  // hears of it: the owner deletes the object when it does.
  SendLine("QUIT");
  Report(FETCH_OK);
}
