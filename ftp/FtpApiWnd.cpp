#include "ftp/FtpApiWnd.h"

#include <cstdio>
#include <new>

#include "ftp/FtpStrings.h"
#include "net/FtpApiClient.h"
#include "net/FtpApiDataClient.h"
#include "net/FtpMessages.h"
#include "net/NetHooks.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/StringTable.h"

namespace {

bool IsSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// Where the field after nFields fields of text[from..] begins (separators
// before the first one skipped); -1 when the text ends first.
int SkipFields(const std::string& text, size_t from, int nFields) {
  size_t i = from;
  while (i < text.size() && IsSeparator(text[i])) ++i;
  for (int n = 0; n < nFields; ++n) {
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i == text.size()) return -1;
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i == text.size()) return -1;
  }
  return static_cast<int>(i);
}

// A path or login from a URL goes into a command line: CR or LF would end
// it early and send the rest as a command of its own.
bool HoldsLineBreak(const CString& text) {
  for (char ch : text.view())
    if (ch == '\r' || ch == '\n' || ch == '\0') return true;
  return false;
}

// A listing line of a long-format listing is at least this long, line end
// included; shorter ones ("total 12") are no entries.
constexpr int kMinListLine = 40;
// The permissions that begin a long-format line.
constexpr int kPermissionsLength = 10;
// Link count, owner, group, size, month, day, time or year.
constexpr int kFieldsBeforeName = 7;

}  // namespace

int GetBlankField(const CString& strText, CString& strField, int nField) {
  const std::string& text = strText.str();
  strField.Empty();
  if (text.empty()) return -1;
  if (nField == -1) {
    size_t end = text.size();
    while (end > 0 && IsSeparator(text[end - 1])) --end;
    size_t begin = end;
    while (begin > 0 && !IsSeparator(text[begin - 1])) --begin;
    strField = CString(text.substr(begin, end - begin));
    return 0;
  }
  if (nField < 1) return 0;
  int at = SkipFields(text, 0, nField - 1);
  if (at < 0) return 0;
  size_t end = static_cast<size_t>(at);
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  strField = CString(text.substr(static_cast<size_t>(at), end - static_cast<size_t>(at)));
  return 0;
}

BOOL FtpApiParseListLine(const CString& strLine, CFtpApiListEntry& entry) {
  if (strLine.GetLength() < kMinListLine) return FALSE;
  // The line ends at its first CR or LF, whichever line end the server uses.
  std::string line = strLine.str();
  size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.erase(end);
  if (line.size() <= static_cast<size_t>(kPermissionsLength)) return FALSE;
  int at = SkipFields(line, kPermissionsLength, kFieldsBeforeName);
  if (at < 0) return FALSE;
  std::string name = line.substr(static_cast<size_t>(at));
  // A symbolic link is opened by its own name.
  if (line[0] == 'l') {
    size_t arrow = name.find(" -> ");
    if (arrow != std::string::npos && arrow > 0) name.erase(arrow);
  }
  entry.m_nKind = line[0] == 'd' ? 0 : 1;
  entry.m_strLine = CString(line);
  entry.m_strName = CString(name);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CFtpApiWnd, CWnd)
ON_MESSAGE(WM_FTPAPI_EVENT, OnFtpEvent)
END_MESSAGE_MAP()

CFtpApiWnd::CFtpApiWnd() = default;

CFtpApiWnd::~CFtpApiWnd() { Reset(); }

BOOL CFtpApiWnd::Open(CWnd* pOwner, UINT nNotifyMsg, const CString& strHost, const CString& strUser,
                      const CString& strPassword, int nPort) {
  Reset();
  m_hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  m_nNotifyMsg = nNotifyMsg;
  if (HoldsLineBreak(strUser) || HoldsLineBreak(strPassword)) return FALSE;
  // Never shown: a message target only.
  if (!m_hWnd && !CreateEx(0, nullptr, "FtpApiWnd", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, HWND_MESSAGE, nullptr))
    return FALSE;
  try {
    m_pClient = new CFtpApiClient(this, WM_FTPAPI_EVENT, strHost, strUser, strPassword, nPort);
  } catch (const std::bad_alloc&) {
    m_pClient = nullptr;
    return FALSE;
  }
  CLoginWait wait(*this);
  const BOOL bStarted = m_pClient->Start();
  // Its owner let go of the session meanwhile: the client goes with it.
  if (wait.WindowClosed()) return FALSE;
  // A connection that cannot even start would leave the owner waiting.
  if (!bStarted) {
    DeleteClient();
    return FALSE;
  }
  return TRUE;
}

BOOL CFtpApiWnd::Retrieve(const CString& strPath, const CString& strLocalFile, BOOL bAscii) {
  if (!m_pClient || HoldsLineBreak(strPath)) return FALSE;
  DropLocalFile();
  if (strLocalFile.IsEmpty()) {
    // A name of its own in the home directory's private temporary place:
    // no other file is overwritten and no one else can read it.
    CString path;
    if (!AfxCreateTempFile(nullptr, "ftpapi-", ".tmp", path)) return FALSE;
    m_strOwnTempFile = path;
    m_strLocalFile = path;
  } else {
    m_strLocalFile = strLocalFile;
  }
  m_pClient->SetLocalFile(m_strLocalFile);
  m_nOperation = opRetrieve;
  m_pClient->SendCommand("retr " + strPath, opRetrieve, bAscii);
  return TRUE;
}

BOOL CFtpApiWnd::List(const CString& strPath) {
  if (!m_pClient || HoldsLineBreak(strPath)) return FALSE;
  DeleteListing();
  m_nOperation = opList;
  // Listings always come as ASCII.
  m_pClient->SendCommand(strPath.IsEmpty() ? CString("list") : "list " + strPath, opList, TRUE);
  return TRUE;
}

BOOL CFtpApiWnd::ChangeDir(const CString& strPath, BOOL bAscii) {
  if (!m_pClient || strPath.IsEmpty() || HoldsLineBreak(strPath)) return FALSE;
  DropLocalFile();
  DeleteListing();
  m_strRetryPath = strPath;
  m_bRetryAscii = bAscii;
  m_bDirOnly = FALSE;
  m_nOperation = opChangeDir;
  m_pClient->SendCommand("cwd " + strPath, opChangeDir, FALSE);
  return TRUE;
}

BOOL CFtpApiWnd::ChangeDirOnly(const CString& strPath) {
  if (!m_pClient || strPath.IsEmpty() || HoldsLineBreak(strPath)) return FALSE;
  m_bDirOnly = TRUE;
  m_nOperation = opChangeDir;
  m_pClient->SendCommand("cwd " + strPath, opChangeDir, FALSE);
  return TRUE;
}

void CFtpApiWnd::Reset() {
  DeleteClient();
  m_bLoggedIn = FALSE;
  DropLocalFile();
  DeleteListing();
}

void CFtpApiWnd::DeleteClient() {
  delete m_pClient;
  m_pClient = nullptr;
  // Reports the old connection left in the queue belong to no one now.
  if (m_hWnd) {
    MSG msg;
    while (::PeekMessage(&msg, m_hWnd, WM_FTPAPI_EVENT, WM_FTPAPI_EVENT, PM_REMOVE)) {
    }
  }
}

void CFtpApiWnd::DeleteListing() { m_listing.clear(); }

CString CFtpApiWnd::GetFailureText() const {
  if (!m_pClient || m_pClient->GetRefusal().IsEmpty()) return CString();
  // A server that takes passive mode only refuses every PORT: that is said
  // plainly, as the FTP window says it.
  if (m_pClient->GetRefusedKind() != FTP_CMD_PORT) return m_pClient->GetRefusal();
  CString text;
  AfxFormatString1(text, IDS_FTP_DATA_PORT_REFUSED, m_pClient->GetRefusal());
  return text;
}

void CFtpApiWnd::DropLocalFile() {
  if (!m_strOwnTempFile.IsEmpty()) {
    std::remove(m_strOwnTempFile);
    m_strOwnTempFile.Empty();
  }
  m_strLocalFile.Empty();
}

void CFtpApiWnd::Notify(int nCode, LPARAM lParam) {
  if (m_hOwner) ::PostMessage(m_hOwner, m_nNotifyMsg, static_cast<WPARAM>(nCode), lParam);
}

// Reports ------------------------------------------------------------------------

LRESULT CFtpApiWnd::OnFtpEvent(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case FTPLINK_LOGGED_IN:
      m_bLoggedIn = TRUE;
      Notify(FTPLINK_LOGGED_IN);
      break;
    case FTPLINK_LOGIN_FAILED:
      Notify(FTPLINK_LOGIN_FAILED);
      break;
    case FTPLINK_DONE:
      if (m_nOperation == opList) {
        ParseListing();
        Notify(FTPLINK_DONE);
      } else if (m_nOperation == opChangeDir) {
        m_bDirOk = TRUE;
        if (m_bDirOnly)
          Notify(FTPLINK_DONE);
        else if (!List(CString()))  // a directory: its listing is what the owner waits for
          Notify(FTPLINK_FAILED);
      } else {
        Notify(FTPLINK_DONE);
      }
      break;
    case FTPLINK_FAILED:
      if (m_nOperation == opChangeDir) {
        m_bDirOk = FALSE;
        // Not a directory: the path is taken for a file.
        if (m_bDirOnly)
          Notify(FTPLINK_DONE);
        else if (!Retrieve(m_strRetryPath, CString(), m_bRetryAscii))
          Notify(FTPLINK_FAILED);
      } else {
        Notify(FTPLINK_FAILED);
      }
      break;
    case FTPLINK_PROGRESS:
      Notify(FTPLINK_PROGRESS, lParam);
      break;
    case FTPLINK_CLOSED:
      m_bLoggedIn = FALSE;
      Reset();
      Notify(FTPLINK_CLOSED);
      break;
    default:
      break;
  }
  return 0;
}

void CFtpApiWnd::ParseListing() {
  CFtpApiDataClient* pData = m_pClient ? m_pClient->GetDataClient() : nullptr;
  if (!pData) return;
  CString line;
  while (pData->ReadLine(line)) {
    auto entry = std::make_unique<CFtpApiListEntry>();
    if (FtpApiParseListLine(line, *entry)) m_listing.push_back(std::move(entry));
  }
  m_pClient->SendMessage(WM_FTP_TRANSFER_DONE, 0, 0);
}
