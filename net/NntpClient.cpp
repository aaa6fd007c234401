#include "net/NntpClient.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "net/NetStrings.h"
#include "net/SortedStringList.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"

namespace {

// Replies arrive in big reads: a long listing should not cost a message per
// 4 KB.
constexpr int kRecvBufferSize = 64 * 1024;

// RFC 2980 §2.6: the headers asked with XHDR when XOVER is not known, in
// order, with the marker line each gets in the spool.
struct XhdrStep {
  const char* header;
  const char* marker;
};
constexpr XhdrStep kXhdrSteps[] = {
    {"Message-ID", "MESSAGE-ID"}, {"Subject", "SUBJECT"}, {"From", "FROM"},
    {"Lines", "LINES"},           {"Date", "DATE"},       {"References", "REFERENCES"},
};
constexpr int kXhdrLastState = CNntpClient::fStateNotXHDR + 5;

CString LoadText(UINT nId) {
  CString text;
  text.LoadString(nId);
  return text;
}

bool IsXhdrState(int nState) { return nState >= CNntpClient::fStateNotXHDR && nState <= kXhdrLastState; }

// A command argument that could end the command line early, or be cut at a
// NUL, would make the server see another command than the one meant.
bool IsSafeArgument(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

CString Range(long nFirst, long nLast) {
  CString text;
  text.Format("%ld-%ld", nFirst, nLast);
  return text;
}

}  // namespace

CNntpClient::CNntpClient(CWnd* pOwner) : m_pOwner(pOwner) { m_nState = fStateNotConnect; }

CNntpClient::~CNntpClient() {
  DiscardSpool();
  delete m_pGroupList;
}

// Reporting -----------------------------------------------------------------

void CNntpClient::Report(UINT nMessage, void* pData) {
  // A reply that is complete ends the wait before the owner acts on it: the
  // owner may ask the user something first, and an idle connection owes
  // nothing however long that takes.
  if (m_nState == fStateIdle || m_nState == fStateNotConnect) ReplyArrived();
  m_report.pClient = this;
  m_report.pData = pData;
  if (m_pOwner && m_pOwner->GetSafeHwnd())
    m_pOwner->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(&m_report));
}

void CNntpClient::Status(const CString& strText, int nPane) {
  if (m_pOwner && m_pOwner->GetSafeHwnd())
    m_pOwner->SendMessage(WM_NEWS_STATUS, static_cast<WPARAM>(nPane),
                          reinterpret_cast<LPARAM>(strText.c_str()));
}

void CNntpClient::StatusId(UINT nId, int nPane) { Status(LoadText(nId), nPane); }

// Connecting and commands ---------------------------------------------------

BOOL CNntpClient::Connect(const CString& host, int port) {
  StatusId(IDS_NNTP_CONNECTING);
  SetRecvBufferSize(kRecvBufferSize);
  m_bDisconnected = false;
  m_bGoneReported = false;
  ResetReceive();
  if (!CClient::Connect(host, port)) return FALSE;
  // The connection and the greeting are one wait.
  WaitForReply();
  return TRUE;
}

bool CNntpClient::CommandAllowed(const CString& strArgument, int nState) {
  if (m_bAborted) return false;
  if (m_bDisconnected) {
    // The connection is gone: the command ends as it would had the
    // connection broken while it ran.
    m_nState = nState;
    m_bDisconnected = false;
    OnTransportFailure();
    return false;
  }
  if (IsSafeArgument(strArgument)) return true;
  TRACE("nntp: an argument with a line break was not sent\n");
  m_nState = fStateIdle;
  switch (nState) {
    case fStateNewGroups:
      StatusId(IDS_NNTP_NEWGROUPS_FAILED);
      Report(WM_NEWS_LIST_FAILED);
      break;
    case fStateGroup:
      Report(WM_NEWS_GROUP_FAILED);
      break;
    case fStateSelectGroup:
      m_strReplyLine.Empty();
      Report(WM_NEWS_SELECT_FAILED, const_cast<char*>(m_strReplyLine.c_str()));
      break;
    case fStateArticle:
      Report(WM_NEWS_ARTICLE_FAILED);
      break;
    default:
      break;
  }
  return false;
}

void CNntpClient::SendCommand(const char* pszVerb, const CString& strArgument, int nState) {
  m_bCollecting = FALSE;
  m_nReplyLines = 0;
  ResetReceive();
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << pszVerb;
  if (!strArgument.IsEmpty()) m_sendStream << " " << strArgument.c_str();
  m_sendStream << "\r\n";
  m_nState = nState;
  Send();
  WaitForReply();
}

void CNntpClient::List() {
  if (CommandAllowed(CString(), fStateList)) SendCommand("LIST", CString(), fStateList);
}

void CNntpClient::NewGroups(const CString& strDate) {
  if (CommandAllowed(strDate, fStateNewGroups)) SendCommand("NEWGROUPS", strDate, fStateNewGroups);
}

void CNntpClient::Group(const CString& strName) {
  if (!CommandAllowed(strName, fStateGroup)) return;
  m_strCurrentGroup = strName;
  SendCommand("GROUP", strName, fStateGroup);
}

void CNntpClient::SelectGroup(const CString& strName) {
  if (m_bAborted) return;
  if (strName == m_strCurrentGroup && !m_strCurrentGroup.IsEmpty() && !m_bDisconnected) {
    m_nState = fStateIdle;
    Report(WM_NEWS_GROUP_SELECTED);
    return;
  }
  if (!CommandAllowed(strName, fStateSelectGroup)) return;
  m_strCurrentGroup = strName;
  SendCommand("GROUP", strName, fStateSelectGroup);
}

void CNntpClient::XOver(long nFirst, long nLast) {
  if (!CommandAllowed(CString(), fStateXOVER)) return;
  DiscardSpool();
  m_nFirst = nFirst;
  m_nLast = nLast;
  m_nCurrent = nFirst;
  SendCommand("XOVER", Range(nFirst, nLast), fStateXOVER);
}

void CNntpClient::Article(const CString& strId) {
  if (!CommandAllowed(strId, fStateArticle)) return;
  m_articleStream.Reset();
  SendCommand("ARTICLE", strId, fStateArticle);
}

void CNntpClient::Post() {
  if (CommandAllowed(CString(), fStatePost)) SendCommand("POST", CString(), fStatePost);
}

// Writing an article --------------------------------------------------------

void CNntpClient::BeginArticle() { m_sendStream.Seek(0, CByteStream::seekBegin); }

void CNntpClient::WriteHeader(const char* pszName, const char* pszValue) {
  CString line = CString(pszName) + pszValue;
  line.Replace('\r', ' ');
  line.Replace('\n', ' ');
  m_sendStream << line.c_str() << "\r\n";
}

void CNntpClient::EndHeaders() { m_sendStream << "\r\n"; }

BOOL CNntpClient::WriteBodyFile(const char* pszPath) {
  CStdioFile file;
  if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::typeText)) return FALSE;
  try {
    CString line;
    bool bAny = false;
    while (file.ReadString(line)) {
      bAny = true;
      // RFC 977 §2.4.1: a line that begins with "." gets one more.
      if (!line.IsEmpty() && line[0] == '.') m_sendStream << '.';
      m_sendStream.Write(line.c_str(), line.GetLength());
      m_sendStream << "\r\n";
    }
    if (!bAny) m_sendStream << "\r\n";
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void CNntpClient::EndArticle() {
  m_sendStream << ".\r\n";
  if (m_bAborted) return;
  Send();
  WaitForReply();
}

// Abort ---------------------------------------------------------------------

void CNntpClient::Abort() {
  if (m_bAborted) return;
  m_bAborted = TRUE;
  ReplyArrived();
  switch (m_nState) {
    case fStateList: {
      CSortedStringList* pList = m_pGroupList;
      m_pGroupList = nullptr;
      if (pList && !pList->IsEmpty() && AfxMessageBox(IDS_NNTP_USE_PARTIAL_LIST, MB_YESNO) == IDYES) {
        Report(WM_NEWS_LIST_DONE, pList);
        if (!m_pOwner || !m_pOwner->GetSafeHwnd()) delete pList;
      } else {
        delete pList;
      }
      break;
    }
    case fStateArticle:
      m_articleStream.Reset();
      break;
    case fStateXOVER:
      // What has come so far, whole lines only, closed as complete data.
      if (m_pHeaderFile) {
        WriteSpool(".\r\n", 3);
        FinishSpool();
      }
      break;
    default:
      if (m_nState == fStateHeadRange || IsXhdrState(m_nState)) DiscardSpool();
      break;
  }
}

// Events --------------------------------------------------------------------

LRESULT CNntpClient::OnClientEvent(int nEvent, LPARAM) {
  if (m_bAborted) return 0;
  switch (nEvent) {
    case CE_RECEIVED:
      if (!m_bDisconnected) OnReceived();
      break;
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      if (!m_bDisconnected) OnTransportFailure();
      break;
    case CE_CLOSED:
      if (m_bDisconnected) break;
      // A close while a reply was coming is said, with the server's name;
      // one while the connection was idle is the server's own time limit.
      if (m_nState != fStateIdle && m_nState != fStateNotConnect) {
        CString text;
        AfxFormatString1(text, IDS_NNTP_CLOSED_MID_REPLY, m_strHost);
        OnTransportFailure(text);
      } else {
        OnTransportFailure();
      }
      break;
    case CE_SEND_DONE:
      if (m_nState == fStateList) StatusId(IDS_NNTP_LISTING);
      if (m_nState == fStateNewGroups) StatusId(IDS_NNTP_LISTING_NEW);
      if (m_nState == fStateGroup) StatusId(IDS_NNTP_WAITING_FOR_RESPONSE);
      break;
    case CE_CONNECTED: {
      const in_addr& addr = m_remoteAddr.sin_addr;
      m_strServerAddress.Format("%d.%d.%d.%d", addr.S_un.S_un_b.s_b1, addr.S_un.S_un_b.s_b2,
                                addr.S_un.S_un_b.s_b3, addr.S_un.S_un_b.s_b4);
      StatusId(IDS_NNTP_CONNECTED);
      break;
    }
    case CE_CONNECT_FAILED:
      StatusId(IDS_NNTP_CANNOT_CONNECT);
      if (!m_bDisconnected) OnTransportFailure();
      break;
    case CE_TIMED_OUT:
      if (!m_bDisconnected) OnTransportFailure(FormatNoReplyText(IDS_NNTP_NO_REPLY));
      break;
    default:
      break;
  }
  return 0;
}

void CNntpClient::OnReceived() {
  if (m_recvStream.IsError()) {
    // More than the receive stream can hold without a line end: a server
    // that cannot be followed. Treated as a broken connection.
    TRACE("nntp: a reply line too long to hold\n");
    OnTransportFailure();
    return;
  }
  switch (m_nState) {
    case fStateNotConnect:
      OnGreeting();
      break;
    case fStateList:
    case fStateNewGroups:
      OnListData();
      break;
    case fStateArticle:
      OnArticleData();
      break;
    case fStateSelectGroup:
      OnSelectReply();
      break;
    case fStateGroup:
      OnGroupReply();
      break;
    case fStateHeadRange:
      OnHeadData();
      break;
    case fStatePost:
    case fStatePostArticle:
      OnPostReply();
      break;
    case fStateXOVER:
      OnXoverData();
      break;
    default:
      if (IsXhdrState(m_nState)) {
        OnXhdrData();
      } else {
        // Nothing was asked: whatever came is dropped.
        ResetReceive();
      }
      break;
  }
  if (m_bAborted || m_bDisconnected) return;
  // What stays unread is the start of a line whose end has not come.
  if (RecvSize() > kMaxLine) {
    TRACE("nntp: a line of more than %zu bytes\n", kMaxLine);
    CString text;
    AfxFormatString2(text, IDS_NNTP_LINE_TOO_LONG, m_strHost, std::to_string(kMaxLine).c_str());
    OnTransportFailure(text);
    return;
  }
  // The command has its whole reply: the server owes nothing until the next.
  if (m_nState == fStateIdle) ReplyArrived();
}

// A broken connection ends the command that was running; it is reported
// once, and the client counts as not connected from then on. The reason,
// when given, is the last status text; then the owner hears that the
// connection is gone.
void CNntpClient::OnTransportFailure(const CString& strReason) {
  const int nState = m_nState;
  m_bDisconnected = true;
  m_nState = fStateNotConnect;
  m_bCollecting = FALSE;
  ResetReceive();
  Close();
  switch (nState) {
    case fStateNotConnect:
      Report(WM_NEWS_CONNECT_FAILED);
      break;
    case fStateList:
      FailList(false);
      break;
    case fStateNewGroups:
      FailList(true);
      break;
    case fStateArticle:
      m_articleStream.Reset();
      break;
    case fStateSelectGroup:
      m_strCurrentGroup.Empty();
      break;
    case fStateGroup:
      m_strCurrentGroup.Empty();
      Report(WM_NEWS_GROUP_FAILED);
      break;
    case fStatePost:
    case fStatePostArticle:
      Report(WM_NEWS_POST_FAILED);
      break;
    default:
      if (nState == fStateHeadRange || nState == fStateXOVER || IsXhdrState(nState)) {
        DiscardSpool();
        Report(WM_NEWS_HEADERS_FAILED);
      }
      break;
  }
  EndConnection(nState, strReason);
}

void CNntpClient::EndConnection(int nStateBefore, const CString& strReason) {
  // The owner may have deleted the client inside a report.
  if (IsDeletePending()) return;
  if (!strReason.IsEmpty()) Status(strReason);
  if (nStateBefore == fStateNotConnect || m_bGoneReported || IsDeletePending()) return;
  m_bGoneReported = true;
  Report(WM_NEWS_DISCONNECTED);
}

// The receive stream --------------------------------------------------------

void CNntpClient::ResetReceive() {
  m_recvStream.Reset();
  m_lines.Reset();
}

void CNntpClient::ConsumeReceived(size_t n) {
  if (n == 0) return;
  const size_t size = RecvSize();
  char* p = m_recvStream.GetBuffer();
  if (n < size) std::memmove(p, p + n, size - n);
  m_recvStream.Seek(static_cast<int>(size - n), CByteStream::seekBegin);
}

bool CNntpClient::TakeStatusLine(CString& strLine) {
  const size_t n = m_lines.FindLineEnd(RecvData(), RecvSize());
  if (n == 0) return false;
  strLine = CString(std::string(CNntpLines::Text(std::string_view(RecvData(), n))));
  // Only the status line is taken; the data that follows it stays.
  ConsumeReceived(n);
  m_lines.Reset();
  return true;
}

int CNntpClient::ReplyCode(const CString& strLine) {
  if (strLine.GetLength() < 3) return -1;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    char c = strLine[i];
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code;
}

// Replies -------------------------------------------------------------------

void CNntpClient::OnGreeting() {
  CString line;
  if (!TakeStatusLine(line)) return;
  ResetReceive();
  if (line.Left(2) == "20") {
    m_nState = fStateIdle;
    const bool bNoPosting = line.GetLength() > 2 && line[2] == '1';
    Report(WM_NEWS_READY);
    if (bNoPosting) AfxMessageBox(IDS_NNTP_POSTING_NOT_ALLOWED);
    return;
  }
  // Refused or not understood: the connection is of no further use, and its
  // close is not reported again.
  m_bDisconnected = true;
  Close();
  Report(ReplyCode(line) == 502 ? WM_NEWS_REFUSED : WM_NEWS_CONNECT_FAILED);
}

void CNntpClient::OnListData() {
  const bool bNewGroups = m_nState == fStateNewGroups;
  if (!m_bCollecting) {
    CString line;
    if (!TakeStatusLine(line)) return;
    if (ReplyCode(line) != (bNewGroups ? 231 : 215)) {
      m_nState = fStateIdle;
      ResetReceive();
      FailList(bNewGroups);
      return;
    }
    delete m_pGroupList;
    m_pGroupList = new (std::nothrow) CSortedStringList;
    if (!m_pGroupList) {
      m_nState = fStateIdle;
      ResetReceive();
      Report(WM_NEWS_LIST_FAILED);
      return;
    }
    m_bCollecting = TRUE;
  }
  const bool bEnd = CollectGroups();
  CString text;
  text.Format(IDS_NNTP_GROUPS_COLLECTED, static_cast<long>(m_pGroupList->GetCount()));
  Status(text, 1);
  if (bEnd) FinishList(bNewGroups);
}

bool CNntpClient::CollectGroups() {
  bool bEnd = false;
  size_t used = m_lines.Scan(RecvData(), RecvSize(), bEnd, [this](std::string_view line) {
    std::string_view name = CNntpLines::GroupName(line);
    if (!name.empty()) m_pGroupList->Insert(name);
  });
  if (bEnd) {
    ResetReceive();
    return true;
  }
  ConsumeReceived(used);
  return false;
}

void CNntpClient::FinishList(bool bNewGroups) {
  m_nState = fStateIdle;
  m_bCollecting = FALSE;
  CSortedStringList* pList = m_pGroupList;
  m_pGroupList = nullptr;
  Report(bNewGroups ? WM_NEWS_NEWGROUPS_DONE : WM_NEWS_LIST_DONE, pList);
  // Nobody took it.
  if (!m_pOwner || !m_pOwner->GetSafeHwnd()) delete pList;
}

void CNntpClient::FailList(bool bNewGroups) {
  delete m_pGroupList;
  m_pGroupList = nullptr;
  m_bCollecting = FALSE;
  StatusId(bNewGroups ? IDS_NNTP_NEWGROUPS_FAILED : IDS_NNTP_LIST_FAILED);
  Report(WM_NEWS_LIST_FAILED);
}

void CNntpClient::OnArticleData() {
  if (!m_bCollecting) {
    CString line;
    if (!TakeStatusLine(line)) return;
    if (ReplyCode(line) != 220) {
      m_nState = fStateIdle;
      ResetReceive();
      Report(WM_NEWS_ARTICLE_FAILED);
      return;
    }
    m_articleStream.Reset();
    m_bCollecting = TRUE;
  }
  bool bEnd = false;
  size_t used = m_lines.Scan(RecvData(), RecvSize(), bEnd, [](std::string_view) {});
  m_articleStream.Write(RecvData(), static_cast<int>(used));
  if (m_articleStream.IsError()) {
    // Larger than a stream can hold.
    m_articleStream.Reset();
    OnTransportFailure();
    return;
  }
  CString text;
  text.Format(IDS_NNTP_BYTES_READ, static_cast<long>(m_articleStream.GetPosition()));
  Status(text);
  if (!bEnd) {
    ConsumeReceived(used);
    return;
  }
  ResetReceive();
  m_nState = fStateIdle;
  m_bCollecting = FALSE;
  Report(WM_NEWS_ARTICLE_DONE, &m_articleStream);
  // Unless the owner has asked for the next article meanwhile.
  if (m_nState == fStateIdle) m_articleStream.Reset();
}

void CNntpClient::OnSelectReply() {
  if (!TakeStatusLine(m_strReplyLine)) return;
  ResetReceive();
  m_nState = fStateIdle;
  if (ReplyCode(m_strReplyLine) == 211) {
    Report(WM_NEWS_GROUP_SELECTED);
    return;
  }
  // The server's current group is still the one before.
  m_strCurrentGroup.Empty();
  Report(WM_NEWS_SELECT_FAILED, const_cast<char*>(m_strReplyLine.c_str()));
}

void CNntpClient::OnGroupReply() {
  if (!TakeStatusLine(m_strReplyLine)) return;
  ResetReceive();
  m_nState = fStateIdle;
  if (ReplyCode(m_strReplyLine) == 211) {
    Report(WM_NEWS_GROUP_OK, const_cast<char*>(m_strReplyLine.c_str()));
    return;
  }
  m_strCurrentGroup.Empty();
  Report(WM_NEWS_GROUP_FAILED);
}

void CNntpClient::OnPostReply() {
  CString& line = m_strReplyLine;
  if (!TakeStatusLine(line)) return;
  ResetReceive();
  const int code = ReplyCode(line);
  char* pszLine = const_cast<char*>(line.c_str());
  if (m_nState == fStatePost) {
    if (code == 340) {
      m_nState = fStatePostArticle;
      // The article comes from the owner now; the wait starts again when it
      // has gone.
      ReplyArrived();
      Report(WM_NEWS_POST_GO);
    } else {
      m_nState = fStateIdle;
      Report(WM_NEWS_POST_REFUSED, pszLine);
    }
    return;
  }
  m_nState = fStateIdle;
  Report(code == 240 ? WM_NEWS_POST_OK : WM_NEWS_POST_FAILED, code == 240 ? nullptr : pszLine);
}

// Header data ---------------------------------------------------------------

void CNntpClient::OnXoverData() {
  if (!m_bCollecting) {
    CString line;
    if (!TakeStatusLine(line)) return;
    const int code = ReplyCode(line);
    if (code == 500) {
      // XOVER is not known: the headers one by one with XHDR.
      ResetReceive();
      if (!OpenHeaderFile("XHDR")) {
        m_nState = fStateIdle;
        Report(WM_NEWS_HEADERS_FAILED);
        return;
      }
      SendXhdr(fStateNotXHDR);
      return;
    }
    if (!line.IsEmpty() && (line[0] == '4' || line[0] == '5')) {
      // A one-line refusal (no group, no permission): no data follows.
      m_nState = fStateIdle;
      ResetReceive();
      Report(WM_NEWS_HEADERS_FAILED);
      return;
    }
    if (!OpenHeaderFile("XOVER")) m_bSpoolFailed = true;
    m_bCollecting = TRUE;
  }
  if (SpoolLines()) FinishSpool();
}

void CNntpClient::OnXhdrData() {
  if (!m_bCollecting) {
    CString line;
    if (!TakeStatusLine(line)) return;
    const int code = ReplyCode(line);
    if (m_nState == fStateNotXHDR && code == 500) {
      // Neither XOVER nor XHDR: each article's HEAD.
      ResetReceive();
      DiscardSpool();
      if (!OpenHeaderFile("HEAD")) {
        m_nState = fStateIdle;
        Report(WM_NEWS_HEADERS_FAILED);
        return;
      }
      WriteSpool(".\r\n", 3);
      m_nCurrent = m_nFirst;
      CString number;
      number.Format("%ld", m_nCurrent);
      SendCommand("HEAD", number, fStateHeadRange);
      return;
    }
    if (code != 221) {
      // Not answered: the header keeps its marker and no values.
      ResetReceive();
      NextHeader();
      return;
    }
    m_bCollecting = TRUE;
  }
  if (SpoolLines()) NextHeader();
}

void CNntpClient::NextHeader() {
  if (m_nState >= kXhdrLastState)
    FinishSpool();
  else
    SendXhdr(m_nState + 1);
}

// Each header's marker goes to the spool before its command, so a header
// that is not answered still has its place.
void CNntpClient::SendXhdr(int nState) {
  const XhdrStep& step = kXhdrSteps[nState - fStateNotXHDR];
  WriteSpool(step.marker, std::strlen(step.marker));
  WriteSpool("\r\n", 2);
  SendCommand("XHDR", CString(step.header) + " " + Range(m_nFirst, m_nLast), nState);
}

void CNntpClient::OnHeadData() {
  if (!m_bCollecting) {
    CString line;
    if (!TakeStatusLine(line)) return;
    if (ReplyCode(line) != 221) {
      ResetReceive();
      NextArticle();
      return;
    }
    CString number;
    number.Format("%ld\r\n", m_nCurrent);
    WriteSpool(number.c_str(), static_cast<size_t>(number.GetLength()));
    m_bCollecting = TRUE;
  }
  if (SpoolLines()) NextArticle();
}

void CNntpClient::NextArticle() {
  m_bCollecting = FALSE;
  if (m_nCurrent >= m_nLast) {
    FinishSpool();
    return;
  }
  ++m_nCurrent;
  CString number;
  number.Format("%ld", m_nCurrent);
  SendCommand("HEAD", number, fStateHeadRange);
}

bool CNntpClient::SpoolLines() {
  bool bEnd = false;
  size_t used = 0;
  if (m_nState == fStateXOVER || IsXhdrState(m_nState)) {
    // Each line starts with its article number: lines outside the range
    // asked for are dropped, and a reply far longer than the range allows
    // is not read to its end.
    bool bTooMany = false;
    used = m_lines.Scan(RecvData(), RecvSize(), bEnd, [&](std::string_view line) {
      if (bTooMany) return;
      if (++m_nReplyLines > MaxReplyLines()) {
        bTooMany = true;
        return;
      }
      if (IsLineInRange(line)) WriteSpool(line.data(), line.size());
    });
    if (bTooMany) {
      CutReply();
      return false;
    }
    if (bEnd) WriteSpool(".\r\n", 3);
  } else {
    used = m_lines.Scan(RecvData(), RecvSize(), bEnd, [](std::string_view) {});
    WriteSpool(RecvData(), used);
  }
  CString text;
  text.Format(IDS_NNTP_BYTES_READ, static_cast<long>(m_nSpoolBytes));
  Status(text);
  if (bEnd) {
    ResetReceive();
    m_bCollecting = FALSE;
    return true;
  }
  ConsumeReceived(used);
  return false;
}

long long CNntpClient::MaxReplyLines() const {
  const long long span = m_nLast >= m_nFirst ? static_cast<long long>(m_nLast) - m_nFirst + 1 : 1;
  return 2 * span + 1000;
}

bool CNntpClient::IsLineInRange(std::string_view line) const {
  // At most 18 digits: more cannot be an article number, nor fit.
  long long number = 0;
  size_t i = 0;
  for (; i < line.size() && i < 18 && line[i] >= '0' && line[i] <= '9'; ++i)
    number = number * 10 + (line[i] - '0');
  if (i == 0 || i >= line.size()) return false;
  const char after = line[i];
  if (after != '\t' && after != ' ' && after != '\r' && after != '\n') return false;
  return number >= m_nFirst && number <= m_nLast;
}

// A reply far beyond the range asked for: the connection goes, and an
// overview keeps the lines in range that came so far.
void CNntpClient::CutReply() {
  CString count;
  count.Format("%lld", m_nLast >= m_nFirst ? static_cast<long long>(m_nLast) - m_nFirst + 1 : 0LL);
  CString text;
  AfxFormatString2(text, IDS_NNTP_TOO_MANY_LINES, m_strHost, count);
  TRACE("nntp: more than %lld lines for a range of %s\n", MaxReplyLines(), count.c_str());
  if (m_nState != fStateXOVER) {
    OnTransportFailure(text);
    return;
  }
  m_bDisconnected = true;
  m_bCollecting = FALSE;
  ResetReceive();
  Close();
  WriteSpool(".\r\n", 3);
  // Not idle: nothing more goes out on this connection.
  FinishSpool(fStateNotConnect);
  EndConnection(fStateXOVER, text);
}

bool CNntpClient::OpenHeaderFile(const char* pszTag) {
  DiscardSpool();
  m_bSpoolFailed = false;
  m_nSpoolBytes = 0;
  CString dir = !m_strSpoolDir.IsEmpty() ? m_strSpoolDir : g_DataDir;
  m_pHeaderFile = AfxOpenTempFile(dir, "he", nullptr, m_strHeaderPath);
  if (!m_pHeaderFile) {
    TRACE("nntp: cannot create a header spool file in %s\n", dir.c_str());
    return false;
  }
  WriteSpool(pszTag, std::strlen(pszTag));
  WriteSpool("\r\n", 2);
  return !m_bSpoolFailed;
}

void CNntpClient::WriteSpool(const char* p, size_t n) {
  m_nSpoolBytes += static_cast<long long>(n);
  if (m_bSpoolFailed || !m_pHeaderFile || n == 0) return;
  if (std::fwrite(p, 1, n, m_pHeaderFile) != n) m_bSpoolFailed = true;
}

// The header data is complete: the spool goes to the owner, and is deleted
// when the report returns. A spool that could not be written whole is not
// handed over.
void CNntpClient::FinishSpool(int nNextState) {
  m_nState = nNextState;
  m_bCollecting = FALSE;
  const CString path = m_strHeaderPath;
  std::FILE* file = m_pHeaderFile;
  m_pHeaderFile = nullptr;
  m_strHeaderPath.Empty();
  bool bOk = file && !m_bSpoolFailed;
  if (file && std::fclose(file) != 0) bOk = false;
  m_bSpoolFailed = false;
  if (bOk)
    Report(WM_NEWS_FILE_DONE, const_cast<char*>(path.c_str()));
  else
    Report(WM_NEWS_HEADERS_FAILED);
  if (!path.IsEmpty()) std::remove(path.c_str());
}

void CNntpClient::DiscardSpool() {
  if (m_pHeaderFile) std::fclose(m_pHeaderFile);
  m_pHeaderFile = nullptr;
  if (!m_strHeaderPath.IsEmpty()) std::remove(m_strHeaderPath.c_str());
  m_strHeaderPath.Empty();
  m_bSpoolFailed = false;
}
