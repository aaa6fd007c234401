#include "net/AuthClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "net/AuthText.h"
#include "net/Dialer.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "net/ServerText.h"
#include "net/SplitLine.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/ProfileValue.h"

namespace {

constexpr char kProviderTextTitle[] = "Message from Tarvix...";
constexpr char kDialLogName[] = "DIAL.LOG";
// The whole upload may take this long from the opening of the log.
constexpr DWORD kLogUploadLimit = 40000;
// Records this close to the one before, with the same key, code and text,
// are counted, not sent one by one.
constexpr double kRepeatWindow = 60.0;
constexpr int kMaxLogLine = 255;

bool StartsWith(const CString& text, const char* prefix) { return text.view().starts_with(prefix); }

// Field n (from 1) of fields, empty when the reply had fewer.
CString Field(const CStringArray& fields, int n) { return n <= fields.GetSize() ? fields[n - 1] : CString(); }

// The blank-separated fields of a reply after its "+OK ".
void ReplyFields(const CString& reply, CStringArray& fields) { SplitLine(reply.Mid(4), fields, ' '); }

void CopyCut(char* dst, size_t size, const CString& src) {
  size_t n = std::min(static_cast<size_t>(src.GetLength()), size - 1);
  std::memcpy(dst, src.c_str(), n);
  dst[n] = '\0';
}

CString Dashed(const char* text) {
  CString s(text);
  ReplaceChar(s, ' ', '-');
  return s;
}

long long AgeOf(time_t t) { return static_cast<long long>(CTime::GetCurrentTime().GetTime() - t); }

// The service's own refusal: one line "-ERR" and a text, without control
// characters. Only such a reply may end the program (a refused password or
// client); anything else is a protocol error.
bool IsWellFormedRefusal(std::string_view reply) {
  if (!reply.starts_with("-ERR") || !reply.ends_with('\n')) return false;
  if (reply.size() > 4 && reply[4] != ' ' && reply[4] != '\r' && reply[4] != '\n') return false;
  std::string_view line = reply.substr(0, reply.size() - 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  for (char ch : line) {
    unsigned char u = static_cast<unsigned char>(ch);
    if ((u < 0x20 && ch != '\t') || u == 0x7F) return false;
  }
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(AuthClient, CClient)
ON_MESSAGE(WM_CLIENT_EVENT, OnClientEventMessage)
END_MESSAGE_MAP()

AuthClient::AuthClient(CWnd* pOwner) : m_pOwner(pOwner) { m_nState = AUTH_GREETING; }

AuthClient::~AuthClient() {
  // The log is kept when the upload did not finish; it goes with the next
  // login.
  if (m_logFile) std::fclose(m_logFile);
}

BOOL AuthClient::Connect() {
  if (g_pNetApi) {
    g_pNetApi->m_hostRetryList.RemoveAll();
    g_pNetApi->m_hostRetryList.Add(g_AuthHost);
  }
  if (!CClient::Connect(g_AuthHost, kAuthPort)) return FALSE;
  // The connection and the greeting are one wait.
  WaitForReply();
  return TRUE;
}

LRESULT AuthClient::OnClientEvent(int nEvent, LPARAM) {
  switch (nEvent) {
    case CE_RECEIVED:
      ProcessReply();
      break;
    case CE_CONNECTED:
      if (g_pNetApi && g_pNetApi->m_bRasInUse) NetActivateMainWindow();
      SetStatusString(IDS_STARTING_SESSION);
      break;
    case CE_CONNECT_FAILED:
      Report(WM_AUTH_FAILED);
      break;
    case CE_CLOSED:
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      OnConnectionLost();
      break;
    case CE_TIMED_OUT:
      OnTimedOut();
      break;
    default:
      break;
  }
  return 0;
}

// Once the owner has ended the client (its deletion waits for a handler
// still running, such as one showing a box), it says and sends nothing.
void AuthClient::SetStatus(const CString& text) {
  if (!IsDeletePending()) NetSetStatusText(text);
}

void AuthClient::SetStatusString(UINT nID) { SetStatus(AfxLoadString(nID)); }

void AuthClient::SendCommand(const CString& command) {
  if (IsDeletePending()) return;
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << command.c_str() << "\r\n";
  Send();
  WaitForReply();
}

void AuthClient::Report(UINT nMsg) {
  if (m_bReported || IsDeletePending()) return;
  m_bReported = TRUE;
  ReplyArrived();
  if (m_pOwner) m_pOwner->PostMessage(nMsg);
}

// Replies ---------------------------------------------------------------------

void AuthClient::ProcessReply() {
  int n = m_recvStream.GetPosition();
  if (n <= 0) return;
  if (m_bReported) {
    m_recvStream.Seek(0, CByteStream::seekBegin);
    return;
  }
  std::string_view bytes(m_recvStream.GetBuffer(), static_cast<size_t>(n));
  if (n > kMaxReply) {
    m_recvStream.Seek(0, CByteStream::seekBegin);
    SetStatusString(IDS_AUTH_REPLY_TOO_LONG);
    m_nState = AUTH_FAILED;
    Report(WM_AUTH_FAILED);
    return;
  }
  // A multi-line reply ends with a full stop on a line of its own; any other
  // reply with its line end. Until then the bytes stay and more are added.
  if (bytes.starts_with("+OK +DATA") ? !bytes.ends_with("\r\n.\r\n") : bytes.back() != '\n') return;
  ReplyArrived();
  if (!bytes.starts_with("+OK") && (m_nState == AUTH_PASS || m_nState == AUTH_CLID) &&
      !IsWellFormedRefusal(bytes)) {
    // Garbage where a refusal would end the program: a protocol error.
    m_recvStream.Seek(0, CByteStream::seekBegin);
    SetStatusString(IDS_AUTH_REPLY_NOT_UNDERSTOOD);
    m_nState = AUTH_FAILED;
    Report(WM_AUTH_FAILED);
    return;
  }
  // Handled as text: a NUL in a reply ends it.
  CString reply(std::string(bytes.data(), ::strnlen(bytes.data(), bytes.size())));
  m_recvStream.Seek(0, CByteStream::seekBegin);
  if (!StartsWith(reply, "+OK")) {
    OnRefusal(reply);
    if (m_nState == AUTH_REFUSED || IsDeletePending()) return;
  }
  OnReply(reply);
}

void AuthClient::OnRefusal(const CString& reply) {
  switch (m_nState) {
    case AUTH_CLID: {
      // The server names the file that tells the user why (an upgrade).
      CString name = reply.Mid(5);
      name = name.Left(std::max(0, name.GetLength() - 2));
      SendCommand("FILE " + name);
      m_nState = AUTH_REFUSED;
      break;
    }
    case AUTH_USER:
      m_nState = AUTH_FAILED;
      break;
    case AUTH_PASS:
      m_bPasswordRefused = TRUE;
      NetExitNow();
      AfxMessageBox(ServerTextForDisplay(reply.Mid(4).view()), MB_OK);
      SendCommand("QUIT");
      m_nState = AUTH_QUIT;
      break;
    case AUTH_MOTD:
      m_nState = AUTH_SEND_QUIT;
      break;
    default: {
      SetStatus(ServerLineForDisplay(reply.Mid(4).view()));
      m_nState = AUTH_FAILED;
      break;
    }
  }
}

void AuthClient::OnReply(const CString& reply) {
  switch (m_nState) {
    case AUTH_GREETING:
      SendCommand("VERS " + g_ClientVersion + " 1");
      m_nState = AUTH_VERS;
      break;
    case AUTH_VERS:
      SendCommand("CLID " + g_ClientId);
      m_nState = AUTH_CLID;
      break;
    case AUTH_CLID:
      if (reply.GetLength() >= 7) {
        // "+OK name": the provider has a notice for this client first.
        SendCommand("FILE " + reply.Mid(4, reply.GetLength() - 6));
        m_nState = AUTH_FILE;
      } else {
        CDialer* dialer = NetGetDialer();
        SendCommand("USER " + (dialer ? dialer->m_strUser : CString()));
        m_nState = AUTH_USER;
      }
      break;
    case AUTH_FILE: {
      ShowProviderText(reply);
      CDialer* dialer = NetGetDialer();
      SendCommand("USER " + (dialer ? dialer->m_strUser : CString()));
      m_nState = AUTH_USER;
      break;
    }
    case AUTH_USER: {
      CDialer* dialer = NetGetDialer();
      SendCommand("PASS " + (dialer ? dialer->m_strPassword : CString()));
      m_nState = AUTH_PASS;
      break;
    }
    case AUTH_PASS:
      OnPasswordReply(reply);
      break;
    case AUTH_HOST:
      OnHostReply(reply);
      SendCommand("SMTP");
      m_nState = AUTH_SMTP;
      break;
    case AUTH_SMTP: {
      // The mail hosts stand for the provider's for the session; a mailbox
      // with servers of its own keeps them.
      CString host;
      if (OnServerReply(reply, host, g_SmtpPort)) NoteLearnedMailHost(MailHostKind::Smtp, host);
      SendCommand("NNTP");
      m_nState = AUTH_NNTP;
      break;
    }
    case AUTH_NNTP:
      OnServerReply(reply, g_NntpHost, g_NntpPort);
      SendCommand("POPD");
      m_nState = AUTH_POPD;
      break;
    case AUTH_POPD: {
      CString host;
      if (OnServerReply(reply, host, g_PopPort)) NoteLearnedMailHost(MailHostKind::Pop, host);
      SendCommand("HPAGE");
      m_nState = AUTH_HPAGE;
      break;
    }
    case AUTH_HPAGE:
      OnHomePageReply(reply);
      SendCommand("DOMN");
      m_nState = AUTH_DOMN;
      break;
    case AUTH_DOMN: {
      CStringArray fields;
      ReplyFields(reply, fields);
      if (fields.GetSize() >= 1) g_MailDomain = fields[0];
      if (OpenDialLog() && UploadDialLog()) {
        m_nState = AUTH_LOGD;
      } else {
        SendCommand("FILE motd");
        m_nState = AUTH_MOTD;
      }
      break;
    }
    case AUTH_LOGD:
      if (!UploadDialLog()) {
        SendCommand("FILE motd");
        m_nState = AUTH_MOTD;
      }
      break;
    case AUTH_MOTD:
      ShowProviderText(reply);
      SendCommand("QUIT");
      m_nState = AUTH_QUIT;
      break;
    case AUTH_SEND_QUIT:
      SendCommand("QUIT");
      m_nState = AUTH_QUIT;
      break;
    case AUTH_REFUSED:
      // This client may no longer log in: the notice says why, and the
      // program ends.
      ShowProviderText(reply);
      m_bReported = TRUE;
      NetDestroyMainWindow();
      break;
    case AUTH_QUIT:
      if (!m_bPasswordRefused) SetStatus(m_strStatus);
      Report(WM_AUTH_DONE);
      break;
    case AUTH_FAILED:
      Report(WM_AUTH_FAILED);
      break;
    default:
      break;
  }
}

void AuthClient::ShowLoginNotice(const CString& text) {
  // A connection asked for meanwhile (a web page, a send) goes ahead: the
  // login is good, and the exchange cannot go on until the box returns.
  m_bWaitingForUser = TRUE;
  AfxMessageBox(ServerTextForDisplay(text.view()), MB_OK);
  m_bWaitingForUser = FALSE;
}

void AuthClient::OnPasswordReply(const CString& reply) {
  CDialer* dialer = NetGetDialer();
  if (StartsWith(reply, "+OK +DATA")) {
    ShowLoginNotice(reply.Mid(10));
  } else if (StartsWith(reply, "+OK CreditCardExpired: ")) {
    NetAccountExpired(GetTickCount());
    int lf = reply.Find('\n');
    CString first = lf >= 0 ? reply.Left(lf) : reply;
    if (dialer) dialer->m_strFullName = first.Mid(4);
    if (lf >= 0 && lf + 1 < reply.GetLength()) ShowLoginNotice(reply.Mid(lf + 1));
    SendCommand("QUIT");
    m_nState = AUTH_QUIT;
    return;
  } else if (dialer) {
    // "+OK Full Name": the subscriber's name for the address book.
    CString name = reply;
    if (name.GetLength() >= 7) {
      CutAtCR(name);
      dialer->m_strFullName = name.Mid(4);
    } else {
      dialer->m_strFullName.Empty();
    }
  }
  SendCommand("HOST");
  m_nState = AUTH_HOST;
}

void AuthClient::OnHostReply(const CString& reply) {
  CStringArray fields;
  ReplyFields(reply, fields);
  if (fields.GetSize() >= 1) {
    if (CDialer* dialer = NetGetDialer()) dialer->m_strHostName = fields[0];
    WritePrivateProfileString("Winsock", "hostname", fields[0], g_ProfileFile);
  }
  // Field 5 names the access point in use; the dialing software keeps its
  // name and a sealed record of which number reached it.
  CString pop = Field(fields, 5);
  if (pop.IsEmpty() || pop.CompareNoCase("unknown") == 0) {
    m_strStatus = "Connected to Tarvix";
  } else {
    CString name = ServerLineForDisplay(pop.view());
    ReplaceChar(name, '-', ' ');
    WritePrivateProfileString("SLIP Driver", "POPName", name, g_ProfileFile);
    m_strStatus = "Connected to Tarvix, " + name;
    CString telno = ReadProfileString("SLIP Driver", "Telno", "", 127, g_ProfileFile);
    char tag1[5];
    MakeCheckTag(telno, tag1, sizeof tag1);
    WritePrivateProfileString("SLIP Driver", "POPTag", tag1, g_ProfileFile);
    char tag2[5];
    MakeCheckTag(CString(tag1) + name, tag2, sizeof tag2);
    WritePrivateProfileString("POPTag", tag1, CString(tag2) + name, g_ProfileFile);
  }
  SetStatus(m_strStatus);
}

bool AuthClient::OnServerReply(const CString& reply, CString& host, int& port) {
  CStringArray fields;
  ReplyFields(reply, fields);
  // A reply without both fields keeps the configured server.
  if (fields.GetSize() < 2 || fields[0].IsEmpty()) return false;
  host = fields[0];
  port = std::atoi(fields[1]);
  if (g_pNetApi) g_pNetApi->m_hostRetryList.Add(fields[0]);
  return true;
}

void AuthClient::OnHomePageReply(const CString& reply) {
  CString value;
  CStringArray fields;
  if (StartsWith(reply, "+OK http")) {
    ReplyFields(reply, fields);
    value = Field(fields, 1);
    g_HomePage = value;
  } else {
    SplitLine(ReadProfileString("StartSearch", "HomePage", "", 127, g_ProfileFile), fields, ' ');
    value = Field(fields, 1);
    if (value.IsEmpty()) return;
  }
  // Only a home page the user has not chosen follows the provider's.
  if (GetPrivateProfileInt("StartSearch", "HomeModified", 0, g_ProfileFile) == 0) {
    NetSetBrowserHomePage(value);
    WritePrivateProfileString("StartSearch", "HomePage", value, g_ProfileFile);
  }
}

void AuthClient::OnTimedOut() {
  if (m_bReported) return;
  Close();
  m_recvStream.Seek(0, CByteStream::seekBegin);
  if (m_nState == AUTH_QUIT) {
    // Everything was learned; only the farewell is missing.
    SetStatus(m_strStatus);
    Report(WM_AUTH_DONE);
    return;
  }
  CString text;
  AfxFormatString1(text, IDS_AUTH_NO_REPLY, std::to_string(GetReplyTimeout() / 1000).c_str());
  SetStatus(text);
  m_nState = AUTH_FAILED;
  Report(WM_AUTH_FAILED);
}

void AuthClient::OnConnectionLost() {
  if (m_bReported) return;
  // A reply cut off by the close is not acted on.
  m_recvStream.Seek(0, CByteStream::seekBegin);
  if (m_nState == AUTH_QUIT) {
    // Everything was learned; only the farewell is missing.
    SetStatus(m_strStatus);
    Report(WM_AUTH_DONE);
    return;
  }
  SetStatusString(IDS_AUTH_CONNECTION_LOST);
  m_nState = AUTH_FAILED;
  Report(WM_AUTH_FAILED);
}

void AuthClient::ShowProviderText(const CString& reply) {
  int lf = reply.Find('\n');
  if (lf < 0 || lf + 1 >= reply.GetLength()) return;
  NetShowProviderText(kProviderTextTitle, reply.Mid(lf + 1));
}

// The dial log ----------------------------------------------------------------

BOOL AuthClient::OpenDialLog() {
  m_nRepeats = 0;
  m_nLogLine = 0;
  m_bRecordPending = FALSE;
  m_bLogOpen = TRUE;
  m_szLastText[0] = m_szLastKey[0] = m_szLastCode[0] = '\0';
  m_tLastRecord = 0;
  m_dwLogStart = GetTickCount();
  if (m_logFile) std::fclose(m_logFile);
  m_logFile = std::fopen(g_DataDir + kDialLogName, "rb");
  if (!m_logFile) m_bLogOpen = FALSE;
  return m_logFile != nullptr;
}

BOOL AuthClient::UploadDialLog() {
  if (m_bRecordPending) {
    SendLogRecord();
    return TRUE;
  }
  if (!m_bLogOpen) return FALSE;
  if (GetTickCount() - m_dwLogStart > kLogUploadLimit) {
    SendLogTimeout();
    return TRUE;
  }
  CString line;
  while (ReadLogLine(line)) {
    ReadLogRecord(line);
    if (std::difftime(m_tLogRecord, m_tLastRecord) < kRepeatWindow &&
        std::strcmp(m_szLogCode, m_szLastCode) == 0 && std::strcmp(m_szLogKey, m_szLastKey) == 0 &&
        std::strcmp(m_szLogText, m_szLastText) == 0) {
      ++m_nRepeats;
      m_tLastRecord = m_tLogRecord;
      continue;
    }
    if (m_nRepeats > 0) {
      SendLogRepeat();
    } else {
      SendLogRecord();
    }
    return TRUE;
  }
  CloseDialLog();
  if (m_nRepeats == 0) return FALSE;
  SendLogRepeat();
  m_bRecordPending = FALSE;
  return TRUE;
}

BOOL AuthClient::ReadLogLine(CString& line) {
  if (!m_logFile) return FALSE;
  std::string text;
  for (;;) {
    int c = std::fgetc(m_logFile);
    if (c == EOF) return FALSE;
    if (c == '\n') break;
    text += static_cast<char>(c);
    if (text.size() > kMaxLogLine + 1) return FALSE;
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.size() > kMaxLogLine) return FALSE;
  line = CString(std::move(text));
  return TRUE;
}

void AuthClient::ReadLogRecord(const CString& line) {
  CStringArray fields;
  SplitLine(line, fields, ',');
  CString timeField = Field(fields, 1);
  ParseLogTime(m_tLogRecord, timeField);
  CopyCut(m_szLogKey, sizeof m_szLogKey, Field(fields, 2));
  CopyCut(m_szLogText, sizeof m_szLogText, Field(fields, 3));
  CopyCut(m_szLogCode, sizeof m_szLogCode, Field(fields, 4));
  CopyCut(m_szLogExtra, sizeof m_szLogExtra, Field(fields, 5));
  if (m_szLogKey[0] == '\0') CopyCut(m_szLogKey, sizeof m_szLogKey, "unknown");
  ++m_nLogLine;
  CString sealed;
  sealed.Format("%d%s,%s,%s,%s,%s,", m_nLogLine, timeField.c_str(), m_szLogKey, m_szLogText, m_szLogCode,
                m_szLogExtra);
  CString tag = Field(fields, 6);
  if (tag.GetLength() < 4 || std::strncmp(ComputeCheckTag(sealed), tag, 4) != 0) {
    CopyCut(m_szLogCode, sizeof m_szLogCode, "4");
  }
}

void AuthClient::SendLogRecord() {
  CString line;
  line.Format("LOGD %s %s %lld %s", m_szLogKey, m_szLogCode, AgeOf(m_tLogRecord),
              Dashed(m_szLogText).c_str());
  SendCommand(line);
  CopyCut(m_szLastKey, sizeof m_szLastKey, m_szLogKey);
  CopyCut(m_szLastCode, sizeof m_szLastCode, m_szLogCode);
  CopyCut(m_szLastText, sizeof m_szLastText, m_szLogText);
  m_tLastRecord = m_tLogRecord;
  m_bRecordPending = FALSE;
}

void AuthClient::SendLogRepeat() {
  CString line;
  line.Format("LOGD %s -%d %lld %s", m_szLastKey, m_nRepeats, AgeOf(m_tLastRecord),
              Dashed(m_szLastText).c_str());
  SendCommand(line);
  m_bRecordPending = TRUE;
  m_nRepeats = 0;
}

void AuthClient::SendLogTimeout() {
  CString line;
  line.Format("LOGD %s 5 0 %s", m_szLastKey, Dashed(m_szLogText).c_str());
  SendCommand(line);
  CloseDialLog();
}

void AuthClient::CloseDialLog() {
  if (m_logFile) {
    std::fclose(m_logFile);
    m_logFile = nullptr;
  }
  DeleteDialLog();
  m_bRecordPending = FALSE;
  m_bLogOpen = FALSE;
}

void AuthClient::DeleteDialLog() { std::remove(g_DataDir + kDialLogName); }
