#include "mail/ui/NotifyWnd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/store/FolderName.h"
#include "mail/store/MailStoreResult.h"
#include "mail/ui/StoreMessages.h"
#include "net/Dialer.h"
#include "net/NetHooks.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 60000;
// The window style of the hidden notifier: an overlapped window, never shown.
constexpr DWORD kNotifyStyle = 0xCF0000;
constexpr char kNewMailText[] = " You have mail";
constexpr char kNoNewMailText[] = " ";
// Longest STAT line examined.
constexpr size_t kMaxStatLine = 256;

enum { stGreeting = 0, stUser = 1, stPass = 2, stStat = 3, stDone = 4 };

// The one notifier; the application's pointer mirrors it.
CNotifyWnd* s_pRunning = nullptr;

void SetAppNotifier(CNotifyWnd* pWnd) {
  s_pRunning = pWnd;
  if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->m_pNotifyWnd = pWnd;
}

// Overwrites a text that held a secret, then empties it.
void Wipe(CString& text) {
  int n = text.GetLength();
  if (n > 0) {
    char* p = text.GetBuffer(n);
    volatile char* v = p;
    for (int i = 0; i < n; ++i) v[i] = '\0';
    text.ReleaseBuffer(0);
  }
  text.Empty();
}

// The mailbox section's RurUZAruzIvadev: use the provider's server and login.
BOOL UsesProviderServer() {
  CString section = g_MailboxSection.IsEmpty() ? CString("Mail") : g_MailboxSection;
  return GetPrivateProfileInt(section, "RurUZAruzIvadev", 1, g_ProfileFile) != 0;
}

CString MailFoldPath() {
  if (CSuiteAppBase* pApp = GetSuiteApp(); pApp && !pApp->m_strMailFoldFile.IsEmpty())
    return pApp->m_strMailFoldFile;
  return (g_bMailboxInProgramDir ? g_ExeDir : g_MailboxDir) + "mailfold.bin";
}

// A decimal number without sign that fits an int; advances p past it.
bool ReadCount(const char*& p, long& value) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(p, &end, 10);
  if (errno == ERANGE || value > 0x7FFFFFFF) return false;
  p = end;
  return true;
}

}  // namespace

int ReadNotifierMinutes() {
  UINT minutes =
      GetPrivateProfileInt(kNotifierSection, kNotifierMinutesKey, kNotifierDefaultMinutes, g_ProfileFile);
  if (minutes < static_cast<UINT>(kNotifierMinMinutes)) minutes = kNotifierMinMinutes;
  // A hand-edited value beyond the page's range still counts down in minutes.
  if (minutes > 0x7FFFFFFF) minutes = kNotifierMaxMinutes;
  return static_cast<int>(minutes);
}

// ---------------------------------------------------------------------------
// CMailCheckClient

CMailCheckClient::CMailCheckClient() { m_reply.Start(CPop3Reply::Kind::SingleLine); }

CMailCheckClient::~CMailCheckClient() {
  Wipe(m_strPassword);
  if (char* p = m_sendStream.GetBuffer()) std::memset(p, 0, static_cast<size_t>(m_sendStream.GetLength()));
}

BOOL CMailCheckClient::Setup(CWnd* pNotifyWnd) {
  MailStoreResult result;
  // A damaged list is the mail window's to report as it opens.
  BOOL bLoaded = m_tree.LoadIfExists(MailFoldPath(), result, FALSE);
  TellMailStoreResult(result);
  if (!bLoaded || m_tree.servers.IsEmpty()) return FALSE;
  auto* pEntry = static_cast<CPopServerName*>(m_tree.servers.GetHead());
  if (UsesProviderServer()) {
    m_strHost = g_PopHost;
    CDialer* pDialer = NetGetDialer();
    // Every dial-up object with a user carries the provider login.
    if (pDialer && !pDialer->m_strUser.IsEmpty()) {
      m_strUser = pDialer->m_strUser;
      m_strPassword = pDialer->m_strPassword;
    }
  } else {
    m_strHost = pEntry->host;
    m_strUser = pEntry->user;
    // The folder tree file never holds a password: the mailbox's own one
    // logs in to its server, as for a retrieval.
    m_strPassword = pEntry->password.IsEmpty() ? g_MailboxPassword : pEntry->password;
  }
  m_pNotifyWnd = pNotifyWnd;
  return TRUE;
}

BOOL CMailCheckClient::Start() {
  m_bReportErrors = FALSE;
  return Connect(m_strHost, m_nPort);
}

LRESULT CMailCheckClient::OnClientEvent(int nEvent, LPARAM /*lParam*/) {
  switch (nEvent) {
    case CE_RECEIVED:
      OnData();
      break;
    case CE_SEND_DONE:
      m_nState = m_nNextState;
      OnSendComplete();
      break;
    default:
      // Errors, the peer's close and a failed connection leave no result: the
      // next check tries again.
      break;
  }
  return 0;
}

void CMailCheckClient::OnData() {
  std::string bytes(m_recvStream.GetBuffer(), static_cast<size_t>(m_recvStream.GetPosition()));
  m_recvStream.Reset();
  if (m_bReported || m_nState == stDone) return;
  // A reply is examined only once its whole line is in: a server's line may
  // come in pieces.
  std::string unused;
  m_reply.Feed(bytes.data(), bytes.size(), unused);
  if (m_reply.IsMalformed()) return Report(FALSE, 0);
  if (!m_reply.IsDone()) return;
  // The server speaks only when spoken to: anything after the reply is noise.
  OnReply();
}

void CMailCheckClient::OnReply() {
  std::string status = m_reply.Status();
  m_reply.Start(CPop3Reply::Kind::SingleLine);
  // The reply may arrive before the send completion is seen.
  m_nState = m_nNextState;
  bool ok = status.rfind("+OK", 0) == 0;
  switch (m_nState) {
    case stGreeting:
      SendCommand("USER " + m_strUser + "\r\n", stUser);
      break;
    case stUser:
      if (!ok) return Report(FALSE, 0);
      {
        CString command = "PASS " + m_strPassword + "\r\n";
        SendCommand(command, stPass);
        Wipe(command);
      }
      break;
    case stPass:
      if (!ok) return Report(FALSE, 0);
      SendCommand("STAT \r\n", stStat);
      break;
    case stStat: {
      m_nNextState = m_nState = stDone;
      if (status.size() > kMaxStatLine) status.resize(kMaxStatLine);
      long count = 0, size = 0;
      const char* p = status.c_str() + (ok ? 3 : 0);
      if (!ok || (*p != ' ' && *p != '\t') || !ReadCount(p, count) || !ReadCount(p, size))
        return Report(FALSE, 0);
      return Report(TRUE, static_cast<int>(count));
    }
    default:
      break;
  }
}

void CMailCheckClient::SendCommand(const CString& command, int nNextState) {
  m_sendStream.Reset();
  m_sendStream.Write(command.c_str(), command.GetLength());
  m_nNextState = nNextState;
  Send();
  // The stream held the command (the password, once): clear its bytes.
  std::memset(m_sendStream.GetBuffer(), 0, static_cast<size_t>(command.GetLength()));
  m_sendStream.Reset();
}

void CMailCheckClient::Report(BOOL bOk, int nCount) {
  if (m_bReported) return;
  m_bReported = TRUE;
  m_nNextState = m_nState = stDone;
  if (m_pNotifyWnd && m_pNotifyWnd->GetSafeHwnd())
    m_pNotifyWnd->PostMessage(WM_MAILCHECK_RESULT, bOk ? 1 : 0, bOk ? nCount : 0);
}

// ---------------------------------------------------------------------------
// CNotifyWnd

BEGIN_MESSAGE_MAP(CNotifyWnd, CWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_MAILCHECK_RESULT, OnCheckResultMessage)
END_MESSAGE_MAP()

CNotifyWnd::CNotifyWnd() {
  m_nInterval = ReadNotifierMinutes();
  m_bBeep = static_cast<int>(GetPrivateProfileInt(kNotifierSection, kNotifierBeepKey, 0, g_ProfileFile));
  SetAppNotifier(this);
  SetStatusText(kNoNewMailText, 1);
  SetMainStatusIcon(IDB_NO_NEW_MAIL, 1);
}

CNotifyWnd::~CNotifyWnd() {
  DeleteClient();
  if (m_nTimer && GetSafeHwnd()) KillTimer(m_nTimer);
  m_nTimer = 0;
  if (s_pRunning == this) SetAppNotifier(nullptr);
  SetStatusText(kNoNewMailText, 1);
  SetMainStatusIcon(0, 1);
  if (GetSafeHwnd()) DestroyWindow();
}

CNotifyWnd* CNotifyWnd::GetRunning() { return s_pRunning; }

BOOL CNotifyWnd::Create() {
  if (!CreateEx(0, nullptr, "NotifyWnd", kNotifyStyle, 0, 0, 0, 0, HWND_MESSAGE, nullptr)) return FALSE;
  m_nTimer = SetTimer(kTimerId, kTimerMs);
  if (!m_nTimer) return FALSE;
  m_nCountdown = m_nInterval;
  StartCheck();
  return TRUE;
}

void CNotifyWnd::SetSettings(int nMinutes, int bBeep) {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nInterval = nMinutes;
  m_bBeep = bBeep;
  m_nTimer = SetTimer(kTimerId, kTimerMs);
  if (m_nTimer) m_nCountdown = m_nInterval;
}

void CNotifyWnd::OnTimer(UINT_PTR /*nIDEvent*/) {
  if (--m_nCountdown <= 0) {
    m_nCountdown = m_nInterval;
    StartCheck();
  }
}

void CNotifyWnd::DeleteClient() {
  delete m_pClient;
  m_pClient = nullptr;
}

void CNotifyWnd::StartCheck() {
  DeleteClient();
  m_pClient = new CMailCheckClient;
  if (!m_pClient->Setup(this)) return;
  // The connection may wait for the login to end, running the message loop:
  // a disconnect meanwhile stops the notifier, and its client must outlive
  // the call.
  CWndHandlerScope keep(this);
  m_pClient->Start();
}

LRESULT CNotifyWnd::OnCheckResultMessage(WPARAM wParam, LPARAM lParam) {
  return OnCheckResult(wParam, lParam);
}

LRESULT CNotifyWnd::OnCheckResult(WPARAM wParam, LPARAM lParam) {
  if (wParam) {
    long long newMessages = static_cast<long long>(lParam) - g_nMsgRetrievedUndeleted;
    if (newMessages > 0) {
      SetStatusText(kNewMailText, 1);
      if (m_bBeep) MessageBeep(MB_ICONHAND);
      SetMainStatusIcon(IDB_NEW_MAIL, 1);
    } else {
      SetStatusText(kNoNewMailText, 1);
      SetMainStatusIcon(IDB_NO_NEW_MAIL, 1);
    }
  }
  // A result that a replaced client posted before it went must not end the
  // check that runs now.
  if (m_pClient && m_pClient->HasReported()) DeleteClient();
  return 0;
}

// ---------------------------------------------------------------------------
// Starting and stopping

namespace {

void CreateNotifier() {
  delete s_pRunning;
  auto* pWnd = new CNotifyWnd;
  if (!pWnd->Create()) delete pWnd;
}

}  // namespace

void StartMailNotifier() {
  if (GetPrivateProfileInt(kNotifierSection, kNotifierStartKey, 1, g_ProfileFile) == 0) return;
  CreateNotifier();
}

void StopMailNotifier() { delete s_pRunning; }

void ToggleMailNotifier() {
  if (s_pRunning) {
    delete s_pRunning;
    return;
  }
  CreateNotifier();
}
