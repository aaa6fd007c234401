#include "net/Pop3Client.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/MailMessages.h"
#include "net/NetStrings.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/ProfileValue.h"

namespace {

constexpr UINT_PTR kQuitTimer = 1;
// A client event of its own: the next connection of a job whose connection
// was cut. Posted, so that what the old connection had queued comes first.
constexpr int kResumeEvent = 100;
// A job goes on over a new connection at most this often, each time after
// another message was given up; the rest waits for the next job, which
// fetches those messages after the others.
constexpr int kMaxResumes = 8;
// Profile values are read with room to spare: a login or password is never
// cut short.
constexpr int kMaxSetting = 1024;
// A TOP, LIST or UIDL reply larger than this is not a header block or a
// listing a server sends.
constexpr size_t kMaxReplyData = 16 << 20;
// A retrieval's progress is shown at most this often.
constexpr DWORD kProgressIntervalMs = 250;
// Sizes from LIST are taken up to this (a petabyte), so that sums of them
// cannot overflow.
constexpr int64_t kMaxSize = int64_t{1} << 50;
// A message may arrive larger than listed (a server that counted bare line
// ends), but not by more than its size again and this.
constexpr int64_t kListSlack = int64_t{1} << 20;

int64_t SaturatedSum(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

// The lines of a reply's data, line ends removed.
std::vector<std::string> SplitLines(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t lf = data.find('\n', start);
    size_t end = lf == std::string::npos ? data.size() : lf;
    size_t len = end - start;
    if (len > 0 && data[end - 1] == '\r') --len;
    lines.push_back(data.substr(start, len));
    start = end + 1;
  }
  return lines;
}

// The header block of the message spooled at path, as TOP would give it.
std::vector<std::string> SpooledHeaderLines(const CString& path) {
  std::string data;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    size_t n = 0;
    while (data.size() < kMaxReplyData && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      size_t from = data.size() < 2 ? 0 : data.size() - 2;
      data.append(buffer, n);
      if (data.find("\n\r\n", from) != std::string::npos || data.find("\n\n", from) != std::string::npos)
        break;
    }
    std::fclose(file);
  }
  std::vector<std::string> lines = SplitLines(data);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].empty()) {
      lines.resize(i);
      break;
    }
  return lines;
}

// "n rest" lines of a LIST or UIDL reply; false for a line that is not one.
bool ParseNumbered(const std::string& line, int& number, std::string& rest) {
  const char* p = line.c_str();
  char* end = nullptr;
  long n = std::strtol(p, &end, 10);
  if (end == p || n <= 0 || n > 0x7FFFFFFF || (*end != ' ' && *end != '\t')) return false;
  while (*end == ' ' || *end == '\t') ++end;
  number = static_cast<int>(n);
  rest = end;
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  return true;
}

// RFC 3206 codes of a refused USER or PASS that are not about the login:
// the mailbox is in use, or the server has a problem of its own.
bool RefusedForAnotherReason(const std::string& status) {
  for (const char* code : {"[IN-USE]", "[SYS/", "[LOGIN-DELAY]"})
    if (status.find(code) != std::string::npos) return true;
  return false;
}

uint64_t Fnv1a(const std::vector<std::string>& lines) {
  uint64_t h = 14695981039346656037ull;
  for (const auto& line : lines) {
    for (unsigned char ch : line) h = (h ^ ch) * 1099511628211ull;
    h = (h ^ '\n') * 1099511628211ull;
  }
  return h;
}

// The settings that remember messages, in the mailbox's section: entries
// separated by blanks, the longest remembered first. An entry goes when its
// message comes whole or is deleted, or is no longer listed, so the bound is
// only against a server that lists ever more such messages; an entry that
// goes for it costs a fetch, never a message, and its message holds back
// none after it all the same.
constexpr int kMaxEntryLength = 64;
// After a cut-off entry's hash: why it was cut off (none: it ran on).
constexpr char kStalledMark = '~';
constexpr char kRefusedMark = '!';
constexpr char kStoppedMark = '^';
constexpr size_t kHashLength = 16;

// "@" and the server, as the setting holds it: nothing of the name can run
// into the next entry.
std::string CutOffServerPart(const CString& server) {
  std::string part = "@" + server.str().substr(0, 40);
  for (char& ch : part)
    if (static_cast<unsigned char>(ch) <= 0x20 || static_cast<unsigned char>(ch) >= 0x7F) ch = '_';
  return part;
}

std::vector<std::string> SplitEntries(const std::string& value) {
  std::vector<std::string> entries;
  size_t start = 0;
  while ((start = value.find_first_not_of(' ', start)) != std::string::npos) {
    size_t end = std::min(value.find(' ', start), value.size());
    entries.push_back(value.substr(start, end - start));
    start = end;
  }
  return entries;
}

// A message's entry: its key (which a server's UIDL makes as long and as
// odd as the server likes) hashed, then the server, for forgetting; a
// stalled one has its mark after the hash.
std::string CutOffEntry(const CString& key, const CString& server) {
  char hash[kHashLength + 1];
  std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(Fnv1a({key.str()})));
  return hash + CutOffServerPart(server);
}

char EntryMark(const std::string& entry) {
  return entry.size() > kHashLength && entry[kHashLength] != '@' ? entry[kHashLength] : 0;
}

// An entry as CutOffEntry makes it, without the mark.
std::string UnmarkedEntry(const std::string& entry) {
  return EntryMark(entry) ? entry.substr(0, kHashLength) + entry.substr(kHashLength + 1) : entry;
}

using Why = CPop3Client::LeftOnServer::Why;

char MarkFor(Why why) {
  switch (why) {
    case Why::Stalled:
    case Why::HeaderStalled:
      return kStalledMark;
    case Why::Refused:
      return kRefusedMark;
    case Why::Stopped:
      return kStoppedMark;
    default:
      return 0;
  }
}

// What a retry is told as while it waits.
Why BeforeFor(char mark) {
  switch (mark) {
    case kStalledMark:
      return Why::StalledBefore;
    case kRefusedMark:
      return Why::RefusedBefore;
    case kStoppedMark:
      return Why::StoppedBefore;
    default:
      return Why::RunOnBefore;
  }
}

// The reasons that leave the connection as it was.
bool KeepsConnection(Why why) { return why == Why::Refused; }

}  // namespace

BEGIN_MESSAGE_MAP(CPop3Client, CClient)
ON_WM_TIMER()
END_MESSAGE_MAP()

CPop3Client::CPop3Client() {
  m_reply.Start(CPop3Reply::Kind::SingleLine);
  // What failed is told once, by the job's window, with the socket's words.
  m_bReportErrors = FALSE;
}

CPop3Client::~CPop3Client() {
  if (m_bQuitting && GetSafeHwnd()) KillTimer(kQuitTimer);
  DiscardSpool();
}

void CPop3Client::LoadSettings(CPopRequest* pRequest, int nJob, const CStringList* pIds,
                               std::unique_ptr<CPop3Store> store) {
  m_pRequest.reset(pRequest);
  m_pWindow = pRequest ? pRequest->window : nullptr;
  m_nJob = nJob;
  m_store = std::move(store);
  CString mailbox = ReadProfileString("ZO3Duvod", "Current User", "My Mailbox", kMaxSetting, g_ProfileFile);
  CString section = ReadProfileString("Mailbox", mailbox, "Mail", kMaxSetting, g_ProfileFile);
  m_strSection = section;
  m_strLogin = ReadProfileString(section, "LoginName", "", kMaxSetting, g_ProfileFile);
  m_strPassword = ScramblePassword(ReadProfileString(section, "PWD", "", kMaxSetting, g_ProfileFile));
  BOOL bUseServerFolder = GetPrivateProfileInt(section, "RurUZAruzIvadev", 0, g_ProfileFile) != 0;
  m_bLeaveOnServer = GetPrivateProfileInt(section, "AfterDownload", 0, g_ProfileFile) == 1;
  if (m_store) {
    m_strServer = bUseServerFolder ? m_store->GetHost()
                                   : ReadProfileString(section, "PopServer", "", kMaxSetting, g_ProfileFile);
    m_nPort = m_store->GetPort();
    m_store->SetLeaveOnServer(m_bLeaveOnServer);
  }
  m_ids.RemoveAll();
  if (pIds) m_ids.AddTail(const_cast<CStringList*>(pIds));
  const int nMaxSetting = static_cast<int>(s_nMaxRemembered) * kMaxEntryLength;
  for (Remembered* list : {&m_cutOff, &m_stored})
    list->entries =
        SplitEntries(ReadProfileString(section, list->setting, "", nMaxSetting, g_ProfileFile).str());
}

BOOL CPop3Client::Connect() {
  StatusId(IDS_CONNECTING);
  if (!CClient::Connect(m_strServer, m_nPort)) return FALSE;
  // The connection and the greeting are one wait.
  WaitForReply();
  return TRUE;
}

void CPop3Client::Stop() {
  if (m_bReported) return;
  // The server may be sending nothing more of it: hanging up costs the
  // message in hand nothing, as it is tried after the others next time.
  if (m_nState == stRetr && m_nIndex < m_chosen.size()) return GiveUpMessage(LeftOnServer::Why::Stopped);
  if (m_nState == stTop || m_nState == stResume || !m_bConnected) {
    Close();
    m_nState = stResume;
    return Report(m_bSuccess);
  }
  Quit(1);
}

BOOL CPop3Client::IsInSession() const { return !m_bReported && (m_bConnected || m_nResumes > 0); }

bool CPop3Client::IsRetrieving() const {
  return m_nJob == jobNewMail || m_nJob == jobSelected || m_nJob == jobNewMail2;
}

// ---------------------------------------------------------------------------
// Events

LRESULT CPop3Client::OnClientEvent(int nEvent, LPARAM) {
  // Between the connections of a job only the next connection counts.
  if (m_nState == stResume) {
    if (nEvent == kResumeEvent && !m_bReported) OnResume();
    return 0;
  }
  switch (nEvent) {
    case CE_RECEIVED:
      OnData();
      break;
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      if (m_nSocketError == 0 && m_nState != stQuit) m_nSocketError = m_nLastError;
      OnConnectionLost();
      break;
    case CE_SEND_DONE:
      if (m_nState == stQuit && !m_bReported) SetTimer(kQuitTimer, m_nQuitTimeoutMs);
      break;
    case CE_CLOSED:
      OnConnectionLost();
      break;
    case CE_CONNECTED:
      // The greeting's reader is set from construction: a second
      // notification of the connection must not drop a greeting half read.
      if (m_nState == stGreeting && !m_reply.HaveStatus()) StatusId(IDS_POP_CONNECTED);
      break;
    case CE_CONNECT_FAILED:
      StatusId(IDS_POP_CANNOT_CONNECT);
      if (m_failure == Failure::None) {
        m_failure = Failure::CannotConnect;
        m_nSocketError = m_nLastError;
      }
      m_bSuccess = false;
      Report(false);
      break;
    case CE_TIMED_OUT:
      OnTimedOut();
      break;
    default:
      break;
  }
  return 0;
}

void CPop3Client::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kQuitTimer) return;
  KillTimer(kQuitTimer);
  // No reply to QUIT: deletions are not known to have been made.
  Report(m_bSuccess && !(m_nJob == jobDelete && m_bDeleSent));
}

void CPop3Client::OnConnectionLost() {
  if (m_bReported) return;
  bool bAfterQuit = m_nState == stQuit;
  DiscardSpool();
  Close();
  if (!bAfterQuit && m_failure == Failure::None) m_failure = Failure::ConnectionClosed;
  if (m_pWindow && !bAfterQuit) m_pWindow->SendMessage(WM_MAIL_CONNLOST, 0, 0);
  // After QUIT the work is done; deletions are only sure with the reply.
  Report(bAfterQuit && m_bSuccess && !(m_nJob == jobDelete && m_bDeleSent));
}

void CPop3Client::OnTimedOut() {
  if (m_bReported) return;
  // The server stopped sending the message or header block in hand: it is
  // given up for this job, and the messages after it come all the same.
  if (m_nState == stRetr && m_nIndex < m_chosen.size()) return GiveUpMessage(LeftOnServer::Why::Stalled);
  if (m_nState == stTop && m_nScan < m_list.size()) return GiveUpHeader(LeftOnServer::Why::HeaderStalled);
  bool bAfterQuit = m_nState == stQuit;
  DiscardSpool();
  Close();
  if (!bAfterQuit && m_failure == Failure::None) m_failure = Failure::NoReply;
  CString text;
  AfxFormatString1(text, IDS_NET_NO_REPLY, std::to_string(GetReplyTimeout() / 1000).c_str());
  Status(text);
  // After QUIT the job's work was done; deletions are only sure with the
  // reply.
  Report(bAfterQuit && m_bSuccess && !(m_nJob == jobDelete && m_bDeleSent));
}

void CPop3Client::OnData() {
  std::string bytes(m_recvStream.GetBuffer(), static_cast<size_t>(m_recvStream.GetPosition()));
  m_recvStream.Reset();
  if (m_bReported) return;
  size_t pos = 0;
  while (pos < bytes.size() && !m_bReported) {
    size_t before = m_data.size();
    size_t used = m_reply.Feed(bytes.data() + pos, bytes.size() - pos, m_data);
    pos += used;
    if (m_nState == stRetr) {
      OnRetrData(m_data.size() - before);
      if (m_bReported || m_nState != stRetr) return;
    } else if (m_data.size() > kMaxReplyData) {
      // A header block too large to scan: the message is left on the server
      // and the rest of the reply is read and dropped. Any other reply that
      // large cannot be worked with.
      if (m_nState != stTop) return Fail(Failure::ReplyTooLarge);
      m_bTopTooLarge = true;
      m_data.clear();
    }
    if (!m_reply.IsDone()) return;
    ReplyArrived();
    OnReply();
    // The server speaks only when spoken to: anything after a reply is noise.
    return;
  }
}

void CPop3Client::OnReply() {
  if (m_reply.IsMalformed() && m_nState != stGreeting)
    return Fail(m_reply.IsTooLong() ? Failure::ReplyTooLarge : Failure::BadReply);
  switch (m_nState) {
    case stGreeting:
      OnGreeting();
      break;
    case stUser:
      if (!m_reply.IsPositive()) return Refused(Failure::LoginRefused);
      SendCommand("PASS " + m_strPassword + "\r\n", stPass, CPop3Reply::Kind::SingleLine);
      break;
    case stPass:
      StatusId(IDS_POP_GETTING_MESSAGES);
      if (!m_reply.IsPositive()) return Refused(Failure::LoginRefused);
      SendCommand("LIST\r\n", stList, CPop3Reply::Kind::MultiLine);
      break;
    case stList:
      OnList();
      break;
    case stUidl:
      OnUidl();
      break;
    case stTop:
      OnTop();
      break;
    case stRetr:
      OnRetrDone();
      break;
    case stDele:
      OnDele();
      break;
    case stQuit:
      OnQuitReply();
      break;
    default:
      break;
  }
}

void CPop3Client::OnGreeting() {
  // A server that will not serve now ("-ERR [SYS/TEMP] too many
  // connections") says why in its greeting. Other greetings that are not
  // "+OK" are let pass: the login then shows what the server is.
  if (m_reply.HaveStatus() && !m_reply.IsPositive() && !m_reply.IsMalformed())
    return Refused(Failure::ServerError);
  StatusId(IDS_POP_LOGGING_IN);
  SendCommand("USER " + m_strLogin + "\r\n", stUser, CPop3Reply::Kind::SingleLine);
}

void CPop3Client::SendCommand(const CString& command, int nState, CPop3Reply::Kind kind) {
  m_data.clear();
  m_bTopTooLarge = false;
  m_reply.Start(kind);
  m_nState = nState;
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << command.c_str();
  Send();
  WaitForReply();
}

// ---------------------------------------------------------------------------
// Listing and header scan

void CPop3Client::OnList() {
  if (!m_reply.IsPositive()) return Refused(Failure::ServerError);
  m_list.clear();
  int64_t total = 0;
  for (const std::string& line : SplitLines(m_data)) {
    int number = 0;
    std::string rest;
    if (!ParseNumbered(line, number, rest)) continue;
    long long size = std::strtoll(rest.c_str(), nullptr, 10);
    size = std::clamp<long long>(size, 0, kMaxSize);
    m_list.push_back({number, size, {}});
    total = SaturatedSum(total, size);
  }
  CString text;
  text.Format("You have %d messages (size = %lld) (state stat)", static_cast<int>(m_list.size()),
              static_cast<long long>(total));
  Status(text);
  // The baseline of the new-mail notifier is what this listing found: an
  // empty server makes it 0, or mail that arrives later would stay hidden
  // below an old count.
  g_nMsgRetrievedUndeleted = static_cast<int>(m_list.size());
  if (m_list.empty()) {
    m_seenKeys.clear();
    ForgetNotSeen(m_cutOff);
    ForgetNotSeen(m_stored);
    return Quit(1);
  }
  SendCommand("UIDL\r\n", stUidl, CPop3Reply::Kind::MultiLine);
}

void CPop3Client::OnUidl() {
  // A server without UIDL answers -ERR: messages without a Message-ID are
  // then known by their header block.
  if (m_reply.IsPositive()) {
    for (const std::string& line : SplitLines(m_data)) {
      int number = 0;
      std::string uidl;
      if (!ParseNumbered(line, number, uidl)) continue;
      for (ServerMessage& msg : m_list)
        if (msg.number == number) msg.uidl = uidl;
    }
  }
  m_nScan = 0;
  m_chosen.clear();
  m_retries.clear();
  m_nSelectedBytes = 0;
  m_seenKeys.clear();
  m_bSawAll = true;
  ScanNext();
}

void CPop3Client::ScanNext() {
  for (; m_nScan < m_list.size(); ++m_nScan) {
    const ServerMessage& msg = m_list[m_nScan];
    if (msg.uidl.empty()) {
      // Without a UIDL only its number and size name it before its header
      // block: given up earlier in this job, or cut off at an earlier one,
      // it holds back none after it.
      CString numberKey = NumberKey(msg);
      m_seenKeys.push_back(CutOffEntry(numberKey, m_strServer));
      if (!PreScan(msg, numberKey)) return SendTop();
      m_bSawAll = false;
      continue;
    }
    // The server's UIDL names the message before its header block does.
    CString fallbackKey = FallbackKey(msg, {});
    m_seenKeys.push_back(CutOffEntry(fallbackKey, m_strServer));
    if (!PreScan(msg, fallbackKey)) return SendTop();
  }
  EndScan();
}

bool CPop3Client::PreScan(const ServerMessage& msg, const CString& fallbackKey) {
  if (IsGivenUp(CutOffEntry(fallbackKey, m_strServer))) return true;
  if (!IsRetrieving()) return false;
  if (Known(m_stored, fallbackKey) || IsStoredNotDeleted(fallbackKey)) {
    if (!m_bLeaveOnServer) {
      m_chosen.push_back({msg.number, msg.size, {}, fallbackKey, true});
      return true;
    }
    // Left on the server now as the user wants: fetched as any other.
    if (Forget(m_stored, fallbackKey)) Write(m_stored);
  }
  const std::string* cutOff = Known(m_cutOff, fallbackKey);
  if (!cutOff) return false;
  if (msg.size > s_nMaxMessage) {
    // Listed too large to fetch now: it stays, as any such message does.
    if (Forget(m_cutOff, fallbackKey)) Write(m_cutOff);
    m_given.push_back(CutOffEntry(fallbackKey, m_strServer));
    NoteLeftOnServer({msg.number, msg.size, 0, LeftOnServer::Why::TooLarge});
    return true;
  }
  // Cut off before: asked for in its turn it could hold back the messages
  // after it once more. It is fetched after them.
  Chosen retry{msg.number, msg.size, {}, fallbackKey};
  retry.retry = true;
  retry.keyFromText = msg.uidl.empty();
  retry.before = BeforeFor(EntryMark(*cutOff));
  m_retries.push_back(retry);
  CString number, text;
  number.Format("%d", msg.number);
  AfxFormatString1(text, IDS_POP_PUT_OFF, number);
  Status(text);
  return true;
}

void CPop3Client::SendTop() {
  CString command;
  command.Format("TOP %d 0\r\n", m_list[m_nScan].number);
  SendCommand(command, stTop, CPop3Reply::Kind::MultiLine);
}

CString CPop3Client::FallbackKey(const ServerMessage& msg,
                                 const std::vector<std::string>& headerLines) const {
  CString key;
  if (!msg.uidl.empty()) {
    key.Format("UIDL:%s@%s", msg.uidl.c_str(), m_strServer.c_str());
  } else {
    // Without UIDL: the header block and the size, which a server keeps for
    // a message as long as it has it.
    key.Format("HDR:%016llX-%lld@%s", static_cast<unsigned long long>(Fnv1a(headerLines)),
               static_cast<long long>(msg.size), m_strServer.c_str());
  }
  return key;
}

void CPop3Client::OnTop() {
  int count = static_cast<int>(m_list.size());
  int position = static_cast<int>(m_nScan) + 1;
  if (position < count) {
    CString text;
    text.Format("Getting headers for message %d of %d", position + 1, count);
    Status(text);
  }
  // One message the server will not show is no reason to leave the others;
  // a message is fetched whole without it.
  if (!m_reply.IsPositive()) {
    if (IsRetrieving()) return ChooseWithoutHeaders();
    return GiveUpHeader(LeftOnServer::Why::Refused);
  }
  if (m_bTopTooLarge) {
    const ServerMessage& msg = m_list[m_nScan];
    ++m_nSkipped;
    // Not read again should the job go on over a new connection.
    if (msg.uidl.empty()) m_bSawAll = false;
    m_given.push_back(CutOffEntry(msg.uidl.empty() ? NumberKey(msg) : FallbackKey(msg, {}), m_strServer));
    CString number, text;
    number.Format("%d", msg.number);
    AfxFormatString1(text, IDS_POP_HEADERS_TOO_LARGE, number);
    Status(text);
    TRACE("pop3: the header block of message %s is too large; it stays on the server\n", number.c_str());
    ++m_nScan;
    return ScanNext();
  }
  std::vector<std::string> lines = SplitLines(m_data);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].empty()) {
      lines.resize(i);
      break;
    }
  const ServerMessage& msg = m_list[m_nScan];
  CString fallbackKey = FallbackKey(msg, lines);
  if (msg.uidl.empty()) m_seenKeys.push_back(CutOffEntry(fallbackKey, m_strServer));
  if (!PreScan(msg, fallbackKey)) {
    if (m_nJob != jobHeaders)
      ScanHeaders(lines, fallbackKey);
    else if (CMailMsg* rec = m_store->AddHeaderRecord(lines, fallbackKey))
      Update(1, rec);
  }
  ++m_nScan;
  ScanNext();
}

void CPop3Client::ChooseWithoutHeaders() {
  const ServerMessage& msg = m_list[m_nScan];
  ++m_nScan;
  // Whether it is new is known once it has come: one the folder holds
  // already is not filed twice.
  if (msg.size > s_nMaxMessage) {
    m_given.push_back(CutOffEntry(msg.uidl.empty() ? NumberKey(msg) : FallbackKey(msg, {}), m_strServer));
    NoteLeftOnServer({msg.number, msg.size, 0, LeftOnServer::Why::TooLarge});
    return ScanNext();
  }
  Chosen chosen{msg.number, msg.size, {}, msg.uidl.empty() ? NumberKey(msg) : FallbackKey(msg, {})};
  chosen.keyFromText = msg.uidl.empty();
  if (chosen.keyFromText) m_bSawAll = false;
  m_chosen.push_back(chosen);
  m_nSelectedBytes = SaturatedSum(m_nSelectedBytes, msg.size);
  ScanNext();
}

void CPop3Client::EndScan() {
  // Forgetting what the listing does not hold needs a key for each message.
  if (m_bSawAll) {
    ForgetNotSeen(m_cutOff);
    ForgetNotSeen(m_stored);
  }
  // After the others, the longest waiting first (those the bound pushed out
  // before all), so that each has its turn.
  std::stable_sort(m_retries.begin(), m_retries.end(), [&](const Chosen& a, const Chosen& b) {
    return Find(m_cutOff, a.fallbackKey) < Find(m_cutOff, b.fallbackKey);
  });
  for (const Chosen& retry : m_retries) {
    m_chosen.push_back(retry);
    m_nSelectedBytes = SaturatedSum(m_nSelectedBytes, retry.size);
  }
  m_retries.clear();
  if (m_nJob == jobHeaders) return Quit(1);
  if (m_nJob == jobDelete)
    StartDelete();
  else
    StartRetrieve();
}

bool CPop3Client::IdChosen(const CString& id) const {
  for (POSITION pos = m_ids.GetHeadPosition(); pos;)
    if (m_ids.GetNext(pos) == id) return true;
  return false;
}

void CPop3Client::ScanHeaders(const std::vector<std::string>& lines, const CString& fallbackKey) {
  const ServerMessage& msg = m_list[m_nScan];
  CString key = m_store->MakeKey(lines, fallbackKey);
  BOOL bBody = FALSE;
  CString id;
  CMailMsg* known = m_store->FindMessage(key, &bBody, &id);
  bool choose;
  if (!known)
    choose = m_nJob != jobDelete;
  else if (m_nJob == jobSelected)
    choose = !bBody && IdChosen(id);
  else
    choose = m_nJob == jobDelete && IdChosen(id);
  if (!choose) return;
  // Too large to fetch: it stays on the server. Deleting it is still
  // allowed: that is how a user gets rid of it.
  if (m_nJob != jobDelete && msg.size > s_nMaxMessage) {
    m_given.push_back(CutOffEntry(fallbackKey, m_strServer));
    return NoteLeftOnServer({msg.number, msg.size, 0, LeftOnServer::Why::TooLarge});
  }
  m_chosen.push_back({msg.number, msg.size, key, fallbackKey});
  m_nSelectedBytes = SaturatedSum(m_nSelectedBytes, msg.size);
}

// ---------------------------------------------------------------------------
// Retrieval

CString CPop3Client::SpoolPath() const {
  return g_ReadMailPath.IsEmpty() ? g_MailboxDir + "readmail.tmp" : g_ReadMailPath;
}

bool CPop3Client::OpenSpool() {
  DiscardSpool();
  if (!m_spool.Open(SpoolPath(),
                    CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::modeOwnerOnly))
    return false;
  m_bSpoolOpen = true;
  return true;
}

void CPop3Client::DiscardSpool() {
  if (m_bSpoolOpen) m_spool.Abort();
  if (m_bSpoolOpen || m_nState == stRetr) std::remove(SpoolPath());
  m_bSpoolOpen = false;
}

void CPop3Client::StartRetrieve() {
  if (m_chosen.empty()) {
    StatusId(IDS_POP_NO_NEW_MESSAGE);
    return Quit(1);
  }
  m_nToFetch = static_cast<int>(
      std::count_if(m_chosen.begin(), m_chosen.end(), [](const Chosen& chosen) { return !chosen.onDisk; }));
  m_nFetching = 0;
  // Only messages already on disk: they are deleted without a word.
  if (m_nToFetch > 0) {
    CString text;
    text.Format("You have %d messages ", m_nToFetch);
    Status(text);
  }
  m_nIndex = 0;
  FetchFrom();
}

void CPop3Client::FetchFrom() {
  while (m_nIndex < m_chosen.size() && (m_chosen[m_nIndex].onDisk || m_chosen[m_nIndex].tried)) ++m_nIndex;
  // After a message that could not be stored the rest would fail the same
  // way (a full disk); what is stored is still dealt with.
  if (m_nIndex < m_chosen.size() && !m_bStoreFailed) return SendRetr();
  AfterRetrieve();
}

void CPop3Client::SendRetr() {
  if (!OpenSpool()) return Fail(Failure::CannotStore);
  m_bMessageStarted = true;
  m_chosen[m_nIndex].tried = true;
  CString command;
  command.Format("RETR %d\r\n", m_chosen[m_nIndex].number);
  SendCommand(command, stRetr, CPop3Reply::Kind::MultiLine);
  Percent(m_nFetching++, m_nToFetch);
}

void CPop3Client::OnRetrData(size_t nBytes) {
  if (m_bMessageStarted) {
    m_bMessageStarted = false;
    CString text;
    text.Format("Getting new message %d of %d ", m_nFetching, m_nToFetch);
    Status(text);
    m_nBytesRead = 0;
    m_bProgressShown = false;
  }
  if (m_reply.HaveStatus() && !m_reply.IsPositive()) return;
  m_nBytesRead += static_cast<int64_t>(nBytes);
  if (!m_bDropping && m_nBytesRead > RetrLimit()) DropMessage();
  if (m_bDropping) {
    m_data.clear();
    // It does not end: only hanging up stops it.
    if (m_nBytesRead - RetrLimit() > s_nMaxMessage) return GiveUpMessage(LeftOnServer::Why::RunOn);
  } else if (!m_data.empty()) {
    try {
      m_spool.Write(m_data.data(), static_cast<UINT>(m_data.size()));
    } catch (CException* e) {
      e->Delete();
      m_data.clear();
      return Fail(Failure::CannotStore);
    }
    m_data.clear();
  }
  if (!m_reply.IsDone() && nBytes > 0) RetrProgress();
}

int64_t CPop3Client::RetrLimit() const { return LimitFor(m_chosen[m_nIndex].size); }

int64_t CPop3Client::LimitFor(int64_t nListed) {
  return std::min(s_nMaxMessage, SaturatedSum(SaturatedSum(nListed, nListed), kListSlack));
}

// ---------------------------------------------------------------------------
// The messages a mailbox remembers

int CPop3Client::Find(const Remembered& list, const CString& key) const {
  const std::string entry = CutOffEntry(key, m_strServer);
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (UnmarkedEntry(list.entries[i]) == entry) return static_cast<int>(i);
  return -1;
}

const std::string* CPop3Client::Known(const Remembered& list, const CString& key) const {
  if (int at = Find(list, key); at >= 0) return &list.entries[static_cast<size_t>(at)];
  const std::string entry = CutOffEntry(key, m_strServer);
  for (const std::string& evicted : list.evicted)
    if (UnmarkedEntry(evicted) == entry) return &evicted;
  return nullptr;
}

void CPop3Client::Remember(Remembered& list, const CString& key, char mark) {
  // Remembered again: it goes behind the others.
  Forget(list, key);
  std::string entry = CutOffEntry(key, m_strServer);
  if (mark) entry.insert(kHashLength, 1, mark);
  list.entries.push_back(entry);
  if (list.entries.size() <= s_nMaxRemembered) return;
  auto end = list.entries.end() - static_cast<long>(s_nMaxRemembered);
  list.evicted.insert(list.evicted.end(), list.entries.begin(), end);
  list.entries.erase(list.entries.begin(), end);
}

bool CPop3Client::Forget(Remembered& list, const CString& key) {
  const std::string entry = CutOffEntry(key, m_strServer);
  std::erase_if(list.evicted, [&](const std::string& evicted) { return UnmarkedEntry(evicted) == entry; });
  int at = Find(list, key);
  if (at < 0) return false;
  list.entries.erase(list.entries.begin() + at);
  return true;
}

void CPop3Client::ForgetNotSeen(Remembered& list) {
  const std::string server = CutOffServerPart(m_strServer);
  auto gone = [&](const std::string& entry) {
    return entry.ends_with(server) &&
           std::find(m_seenKeys.begin(), m_seenKeys.end(), UnmarkedEntry(entry)) == m_seenKeys.end();
  };
  if (std::erase_if(list.entries, gone) > 0) Write(list);
}

void CPop3Client::Write(const Remembered& list) {
  if (m_strSection.IsEmpty()) return;
  std::string value;
  for (const std::string& entry : list.entries) value += (value.empty() ? "" : " ") + entry;
  // None left: the setting goes.
  WritePrivateProfileString(m_strSection, list.setting, value.empty() ? nullptr : value.c_str(),
                            g_ProfileFile);
}

void CPop3Client::RememberCutOff(const CString& key, LeftOnServer::Why why) {
  Remember(m_cutOff, key, MarkFor(why));
  Write(m_cutOff);
}

void CPop3Client::NoteStored() {
  if (!IsRetrieving() || m_bLeaveOnServer) return;
  bool bChanged = false;
  for (const Chosen& chosen : m_chosen) {
    if (!chosen.onDisk) continue;
    if (chosen.deleted && m_bQuitConfirmed) {
      std::erase(m_storedNotDeleted, chosen.fallbackKey);
      bChanged = Forget(m_stored, chosen.fallbackKey) || bChanged;
    } else if (!IsStoredNotDeleted(chosen.fallbackKey)) {
      m_storedNotDeleted.push_back(chosen.fallbackKey);
    }
  }
  if (bChanged) Write(m_stored);
}

bool CPop3Client::IsStoredNotDeleted(const CString& key) const {
  return std::find(m_storedNotDeleted.begin(), m_storedNotDeleted.end(), key) != m_storedNotDeleted.end();
}

void CPop3Client::RememberStoredNotDeleted() {
  if (m_storedNotDeleted.empty()) return;
  for (const CString& key : m_storedNotDeleted)
    if (Find(m_stored, key) < 0) Remember(m_stored, key);
  m_storedNotDeleted.clear();
  Write(m_stored);
}

bool CPop3Client::IsGivenUp(const std::string& entry) const {
  return std::find(m_given.begin(), m_given.end(), entry) != m_given.end();
}

CString CPop3Client::NumberKey(const ServerMessage& msg) const {
  CString key;
  key.Format("NUM:%d-%lld@%s", msg.number, static_cast<long long>(msg.size), m_strServer.c_str());
  return key;
}

// ---------------------------------------------------------------------------
// Messages given up

void CPop3Client::DropMessage() {
  m_bDropping = true;
  DiscardSpool();
  const Chosen& chosen = m_chosen[m_nIndex];
  // Not fetched again should the job go on over a new connection.
  m_given.push_back(CutOffEntry(chosen.fallbackKey, m_strServer));
  NoteLeftOnServer({chosen.number, chosen.size, RetrLimit(), LeftOnServer::Why::Grew});
  TRACE("pop3: message %d passed %lld bytes; it stays on the server\n", chosen.number,
        static_cast<long long>(RetrLimit()));
}

void CPop3Client::GiveUpMessage(LeftOnServer::Why why) {
  const Chosen& chosen = m_chosen[m_nIndex];
  RememberCutOff(chosen.fallbackKey, why);
  m_given.push_back(CutOffEntry(chosen.fallbackKey, m_strServer));
  // Told once, as it was given up.
  std::erase_if(m_leftOnServer, [&](const LeftOnServer& msg) { return msg.number == chosen.number; });
  NoteLeftOnServer({chosen.number, chosen.size, RetrLimit(), why,
                    why == LeftOnServer::Why::Refused ? CString(m_reply.Status().c_str()) : CString()});
  TRACE("pop3: message %d is given up after %lld bytes\n", chosen.number,
        static_cast<long long>(m_nBytesRead));
  m_bDropping = false;
  DiscardSpool();
  if (KeepsConnection(why)) return RetrieveNext();
  // A retry that is cut off again takes the time of the others that wait:
  // they wait for the next job.
  if (chosen.retry) PutOffRetries(m_nIndex + 1);
  Close();
  bool bWorkLeft = std::any_of(m_chosen.begin(), m_chosen.end(), [&](const Chosen& c) {
    return c.onDisk ? !m_bLeaveOnServer && !c.deleted : !c.tried;
  });
  AfterCut(why, bWorkLeft);
}

void CPop3Client::GiveUpHeader(LeftOnServer::Why why) {
  const ServerMessage& msg = m_list[m_nScan];
  // Without a UIDL only its number and size name it before its header
  // block: a wrong match later costs no message, only the order of tries.
  CString key = msg.uidl.empty() ? NumberKey(msg) : FallbackKey(msg, {});
  if (msg.uidl.empty()) m_bSawAll = false;
  if (IsRetrieving()) RememberCutOff(key, why);
  m_given.push_back(CutOffEntry(key, m_strServer));
  NoteLeftOnServer({msg.number, msg.size, 0, why,
                    why == LeftOnServer::Why::Refused ? CString(m_reply.Status().c_str()) : CString()});
  if (KeepsConnection(why)) {
    ++m_nScan;
    return ScanNext();
  }
  Close();
  AfterCut(why, true);
}

void CPop3Client::AfterCut(LeftOnServer::Why why, bool bWorkLeft) {
  m_nState = stResume;
  if (why != LeftOnServer::Why::Stopped && bWorkLeft) {
    if (m_nResumes < kMaxResumes) return Resume();
    // What is left waits for the next job, which fetches the messages given
    // up here after the others.
    if (m_failure == Failure::None)
      m_failure = why == LeftOnServer::Why::RunOn ? Failure::ReplyTooLarge : Failure::NoReply;
    m_bSuccess = false;
  }
  Report(m_bSuccess);
}

void CPop3Client::Resume() {
  ++m_nResumes;
  // The next connection deletes what came before without fetching it again.
  NoteStored();
  m_bConnected = FALSE;
  m_recvStream.Reset();
  m_data.clear();
  Percent(0, 0);
  PostEvent(kResumeEvent);
}

void CPop3Client::OnResume() {
  m_reply.Start(CPop3Reply::Kind::SingleLine);
  if (Connect()) return;
  if (m_failure == Failure::None) m_failure = Failure::CannotConnect;
  m_bSuccess = false;
  Report(false);
}

void CPop3Client::PutOffRetries(size_t nFrom) {
  for (size_t i = nFrom; i < m_chosen.size(); ++i) {
    Chosen& chosen = m_chosen[i];
    if (!chosen.retry || chosen.tried) continue;
    chosen.tried = true;
    m_given.push_back(CutOffEntry(chosen.fallbackKey, m_strServer));
    NoteLeftOnServer({chosen.number, chosen.size, LimitFor(chosen.size), chosen.before});
  }
}

int CPop3Client::CountNotReached() const {
  std::vector<int> counted;
  for (const LeftOnServer& msg : m_leftOnServer) counted.push_back(msg.number);
  auto add = [&](int number) {
    if (std::find(counted.begin(), counted.end(), number) != counted.end()) return;
    counted.push_back(number);
  };
  const size_t named = counted.size();
  for (const Chosen& chosen : m_chosen)
    if (!chosen.onDisk && !chosen.tried) add(chosen.number);
  for (size_t i = m_nScan; i < m_list.size(); ++i) add(m_list[i].number);
  return static_cast<int>(counted.size() - named);
}

void CPop3Client::NoteLeftOnServer(const LeftOnServer& msg) {
  m_leftOnServer.push_back(msg);
  UINT nId = IDS_POP_TOO_LARGE;
  switch (msg.why) {
    case LeftOnServer::Why::Stalled:
    case LeftOnServer::Why::HeaderStalled:
      nId = IDS_POP_STALLED;
      break;
    case LeftOnServer::Why::Refused:
      nId = IDS_POP_REFUSED;
      break;
    case LeftOnServer::Why::Stopped:
      nId = IDS_POP_STOPPED;
      break;
    case LeftOnServer::Why::RunOnBefore:
    case LeftOnServer::Why::StalledBefore:
    case LeftOnServer::Why::RefusedBefore:
    case LeftOnServer::Why::StoppedBefore:
      nId = IDS_POP_CUT_OFF_BEFORE;
      break;
    default:
      break;
  }
  CString number, text;
  number.Format("%d", msg.number);
  AfxFormatString1(text, nId, number);
  Status(text);
}

void CPop3Client::RetrProgress() {
  // A large message arrives in thousands of pieces: the window hears of it a
  // few times a second, not once per piece.
  DWORD now = GetTickCount();
  if (m_bProgressShown && now - m_dwLastProgress < kProgressIntervalMs) return;
  m_bProgressShown = true;
  m_dwLastProgress = now;
  CString text;
  text.Format("Getting new message %d of %d (%lld bytes read)", m_nFetching, m_nToFetch,
              static_cast<long long>(m_nBytesRead));
  Status(text);
  Percent(m_nBytesRead, m_nSelectedBytes);
}

void CPop3Client::OnRetrDone() {
  // One message the server will not send is no reason to leave the others.
  if (!m_reply.IsPositive()) return GiveUpMessage(LeftOnServer::Why::Refused);
  if (m_bDropping) {
    // Not stored, so never deleted.
    m_bDropping = false;
    return RetrieveNext();
  }
  try {
    m_spool.Close();
  } catch (CException* e) {
    e->Delete();
    DiscardSpool();
    return Fail(Failure::CannotStore);
  }
  m_bSpoolOpen = false;
  Chosen& chosen = m_chosen[m_nIndex];
  const CString rememberedAs = chosen.fallbackKey;
  // Chosen by its number: its key is the one its header block gives.
  if (chosen.keyFromText) {
    chosen.fallbackKey = FallbackKey({chosen.number, chosen.size, {}}, SpooledHeaderLines(SpoolPath()));
    chosen.keyFromText = false;
  }
  CMailMsg* record = nullptr;
  CMailMsg* replaced = nullptr;
  CPop3Store::Result result = m_store->StoreMessage(SpoolPath(), chosen.fallbackKey, &record, &replaced);
  // A retry that came whole waits no longer.
  if (chosen.retry && result != CPop3Store::Result::Failed && Forget(m_cutOff, rememberedAs)) Write(m_cutOff);
  switch (result) {
    case CPop3Store::Result::Stored:
      chosen.onDisk = true;
      if (replaced) {
        Update(0, replaced);
        m_store->DeleteRecord(replaced);
      }
      if (record) Update(1, record);
      if (CMailJobView* view = dynamic_cast<CMailJobView*>(m_pWindow)) view->SetMailRetrieved();
      break;
    case CPop3Store::Result::AlreadyStored:
      chosen.onDisk = true;
      break;
    case CPop3Store::Result::Failed:
      m_bStoreFailed = true;
      break;
  }
  std::remove(SpoolPath());
  RetrieveNext();
}

void CPop3Client::RetrieveNext() {
  ++m_nIndex;
  FetchFrom();
}

void CPop3Client::AfterRetrieve() {
  if (m_bLeaveOnServer) return m_bStoreFailed ? Fail(Failure::CannotStore) : Quit(1);
  StartDelete();
}

// ---------------------------------------------------------------------------
// Deletion

void CPop3Client::StartDelete() {
  m_deletions.clear();
  for (size_t i = 0; i < m_chosen.size(); ++i)
    if (m_nJob == jobDelete || m_chosen[i].onDisk) m_deletions.push_back(i);
  if (m_deletions.empty()) {
    StatusId(IDS_POP_NO_MESSAGES_TO_DELETE);
    return m_bStoreFailed ? Fail(Failure::CannotStore) : Quit(1);
  }
  // The messages leave the server only once the folder that now holds them
  // is on disk.
  if (m_nJob != jobDelete && !m_store->Commit()) return Fail(Failure::CannotStore);
  m_nIndex = 0;
  CString command;
  command.Format("DELE %d\r\n", m_chosen[m_deletions[0]].number);
  m_bDeleSent = true;
  SendCommand(command, stDele, CPop3Reply::Kind::SingleLine);
}

void CPop3Client::OnDele() {
  CString text;
  text.Format("Deleting message %d of %d ", static_cast<int>(m_nIndex) + 1,
              static_cast<int>(m_deletions.size()));
  Status(text);
  if (m_reply.IsPositive()) {
    m_chosen[m_deletions[m_nIndex]].deleted = true;
    if (g_nMsgRetrievedUndeleted > 0) --g_nMsgRetrievedUndeleted;
  } else {
    if (!m_bDeleteFailed) m_strServerText = m_reply.Status().c_str();
    m_bDeleteFailed = true;
  }
  DeleteNext();
}

void CPop3Client::DeleteNext() {
  if (++m_nIndex >= m_deletions.size()) {
    if (m_bStoreFailed) return Fail(Failure::CannotStore);
    if (m_nJob == jobDelete && m_bDeleteFailed) return Fail(Failure::ServerError);
    return Quit(1);
  }
  CString command;
  command.Format("DELE %d\r\n", m_chosen[m_deletions[m_nIndex]].number);
  SendCommand(command, stDele, CPop3Reply::Kind::SingleLine);
}

// ---------------------------------------------------------------------------
// The end

void CPop3Client::Quit(int nOk) {
  if (m_bQuitting || m_bReported) return;
  m_bQuitting = true;
  Percent(0, 0);
  DiscardSpool();
  m_bSuccess = nOk != 0;
  if (m_socket == INVALID_SOCKET || !m_bConnected) return Report(m_bSuccess);
  SendCommand("QUIT\r\n", stQuit, CPop3Reply::Kind::SingleLine);
}

void CPop3Client::Fail(Failure failure) {
  if (m_failure == Failure::None) m_failure = failure;
  Quit(0);
}

void CPop3Client::Refused(Failure failure) {
  if (m_failure == Failure::None) {
    m_strServerText = m_reply.Status().c_str();
    bool bLogin = failure == Failure::LoginRefused;
    m_failure = bLogin && RefusedForAnotherReason(m_reply.Status()) ? Failure::ServerError : failure;
  }
  Quit(0);
}

void CPop3Client::OnQuitReply() {
  // RFC 1939 §6: the deletions are made when QUIT is answered +OK.
  m_bQuitConfirmed = m_reply.IsPositive();
  bool ok = m_bSuccess && (m_reply.IsPositive() || !(m_nJob == jobDelete && m_bDeleSent));
  Report(ok);
}

void CPop3Client::Report(bool bOk) {
  if (m_bReported) return;
  m_bReported = true;
  ReplyArrived();
  if (m_bQuitting && GetSafeHwnd()) KillTimer(kQuitTimer);
  // A job that ended without QUIT (a lost or cut connection) leaves no gauge
  // standing either.
  if (!m_bQuitting) Percent(0, 0);
  // The retries this job did not get to wait for the next one, and are told
  // so.
  for (Chosen& retry : m_retries) m_chosen.push_back(retry);
  m_retries.clear();
  PutOffRetries(0);
  NoteStored();
  if (m_failure != Failure::None && IsRetrieving() && !m_leftOnServer.empty())
    m_nNotReached = CountNotReached();
  StatusId(bOk ? IDS_POP_SUCCESSFUL : IDS_POP_FAILED);
  if (m_nSkipped > 0) {
    CString count, text;
    count.Format("%d", m_nSkipped);
    AfxFormatString1(text, IDS_POP_SKIPPED_MESSAGES, count);
    Status(text);
  }
  UINT message;
  switch (m_nJob) {
    case jobHeaders:
      message = bOk ? WM_POP_HEADERS_DONE : WM_POP_HEADERS_FAILED;
      break;
    case jobSelected:
      message = bOk ? WM_POP_SELECTED_DONE : WM_POP_SELECTED_FAILED;
      break;
    case jobDelete:
      message = bOk ? WM_POP_DELETE_DONE : WM_POP_DELETE_FAILED;
      break;
    case jobNewMail2:
      message = bOk ? WM_POP_NEWMAIL2_DONE : WM_POP_NEWMAIL2_FAILED;
      break;
    default:
      message = bOk ? WM_POP_NEWMAIL_DONE : WM_POP_NEWMAIL_FAILED;
      break;
  }
  if (m_pRequest) m_pRequest->message = nullptr;
  if (m_pWindow) m_pWindow->PostMessage(message, 0, reinterpret_cast<LPARAM>(m_pRequest.get()));
}

// ---------------------------------------------------------------------------
// Reports to the window

void CPop3Client::Status(const CString& text) {
  if (!m_pWindow) return;
  if (CMailJobView* view = dynamic_cast<CMailJobView*>(m_pWindow)) {
    view->SetMailFrameStatus(text, 0);
  } else if (CWnd* frame = m_pWindow->GetParent()) {
    frame->SendMessage(WM_MAIL_STATUSTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void CPop3Client::StatusId(UINT nId) {
  CString text;
  text.LoadString(nId);
  Status(text);
}

void CPop3Client::Percent(int64_t nDone, int64_t nTotal) {
  if (!m_pWindow) return;
  int64_t percent = 0;
  if (nDone <= 0)
    percent = 0;
  else if (nDone >= nTotal)
    percent = 100;
  else
    percent = nDone < INT64_MAX / 100 ? nDone * 100 / nTotal : nDone / (nTotal / 100);
  m_pWindow->SendMessage(WM_MAIL_PROGRESS, static_cast<WPARAM>(percent), 0);
}

void CPop3Client::Update(int nWhat, CMailMsg* pMsg) {
  if (!m_pRequest || !m_pWindow) return;
  m_pRequest->message = pMsg;
  m_pWindow->SendMessage(WM_MAILMSG_UPDATE, static_cast<WPARAM>(nWhat),
                         reinterpret_cast<LPARAM>(m_pRequest.get()));
}
