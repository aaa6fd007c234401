// The FTP window's session: starting and stopping it, the control client's
// reports, listings and directory changes.

#include <algorithm>
#include <new>

#include "ftp/FtpDoc.h"
#include "ftp/FtpHostComboBox.h"
#include "ftp/FtpMDIChildWnd.h"
#include "ftp/FtpStrings.h"
#include "ftp/FtpViews.h"
#include "net/FtpDataClient.h"
#include "net/NetHooks.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace {

// Titles and messages longer than this are cut to 250 characters and "...".
constexpr int kMaxShownText = 255;

CString CutLongText(const CString& text, int nMax) {
  // The cut is always at 250 characters, whatever nMax is: with nMax 255 a 300-character title
  // becomes 253 characters.
  return text.GetLength() > nMax ? text.Left(250) + "..." : text;
}

}  // namespace

// Reports of the control client ---------------------------------------------------

void CFtpMDIChildWnd::SetStatusText(const char* pszText, int nPane) {
  // Reports that come while the status bar has no window are dropped.
  if (!m_wndStatusBar.GetSafeHwnd()) return;
  m_wndStatusBar.SetPaneText(nPane, pszText, TRUE);
  // UpdateWindow repaints at once, so the text shows without waiting for the next paint message.
  m_wndStatusBar.UpdateWindow();
}

void CFtpMDIChildWnd::ShowStatusId(UINT nId) { SetStatusText(AfxLoadString(nId), 0); }

void CFtpMDIChildWnd::UpdateProgress(long long nBytes) {
  // Only Unix-mode jobs carry sizes to measure against; a by-name job has no listed size, so its
  // gauge is left alone.
  if (m_listing.nMode != FTP_LISTING_UNIX || m_nAction == FTP_ACTION_BY_NAME) return;
  long long nTotal = 0;
  if (m_listing.nCommandKind == FTP_CMD_RETR) {
    // The size text as a decimal number: leading blanks and a sign, then
    // digits up to the first other character.
    const CString size = m_pEntryInProgress ? m_pEntryInProgress->m_strSize : CString();
    const char* p = size.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    bool bNegative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // Digits stop counting once the total reaches 2^50, which keeps nTotal * 10 from overflowing;
    // "  2048 " gives 2048, "-7" gives -7, "abc" gives 0.
    for (; *p >= '0' && *p <= '9' && nTotal < (1LL << 50); ++p) nTotal = nTotal * 10 + (*p - '0');
    if (bNegative) nTotal = -nTotal;
  } else if (m_pClient) {
    nTotal = m_pClient->GetFileSize();
  }
  if (!m_wndStatusBar.GetSafeHwnd()) return;
  // A zero total (no size, or an unreadable one) would divide by zero, so it only resets the
  // gauge; 512 of 2048 bytes gives 25, and the result is clamped to 0..100.
  if (nTotal != 0 && nBytes != 0) {
    long long nPercent = std::min<long long>(100, nBytes * 100 / nTotal);
    m_wndStatusBar.SetPercent(static_cast<int>(std::max<long long>(0, nPercent)));
    m_wndStatusBar.UpdateWindow();
  } else {
    m_wndStatusBar.SetPercent(0);
  }
}

LRESULT CFtpMDIChildWnd::SendNlst() {
  ShowStatusId(IDS_FTP_GETTING_LIST);
  // Busy and kind 9 make the completion of this NLST go to UpdateListing, which pairs it with the
  // LIST lines.
  m_bBusy = TRUE;
  DoCommand("nlst", FTP_CMD_NLST);
  return 0;
}

// Starting, stopping, resetting ------------------------------------------------------

void CFtpMDIChildWnd::DoCommand(const CString& strCommand, int nKind) {
  // OnCommandComplete picks its next step from this kind, so it is recorded before the client gets
  // the command, and even when there is no client.
  m_listing.nCommandKind = nKind;
  if (!m_pClient) return;
  m_bCommandPending = TRUE;
  m_pClient->DoCommand(strCommand, nKind);
}

void CFtpMDIChildWnd::CreateClient() {
  try {
    // A failed allocation leaves m_pClient null; each caller checks it before going on.
    m_pClient = std::make_unique<CFtpClient>(this, m_strHost, m_strUser, m_strPassword);
  } catch (const std::bad_alloc&) {
    m_pClient.reset();
  }
}

void CFtpMDIChildWnd::StartSession(const CString& strHost, const CString& strUser,
                                   const CString& strPassword) {
  // A client whose connection never came about is not a session.
  if (m_pClient && !m_pClient->m_bConnected && !m_bBusy) ResetSession();
  // A session that is running or still logging in keeps this window: the credentials open a new
  // FTP window, and this window's host and user stay as they are.
  if (m_pClient) {
    CFtpHostEntry entry;
    entry.m_strHost = strHost;
    entry.m_strUser = strUser;
    entry.m_strPassword = strPassword;
    OpenFtpWindow(&entry);
    return;
  }
  m_strHost = strHost;
  m_strUser = strUser;
  m_strPassword = strPassword;
  // The new host's first listing line decides the listing mode again.
  m_listing.nMode = FTP_LISTING_UNKNOWN;
  m_listing.nCommandKind = 0;
  CreateClient();
  if (!m_pClient) return;
  m_bBusy = TRUE;
  m_bReconnecting = FALSE;
  CLoginWait wait(*this);
  // After a failed Connect, busy is cleared only when the window was not closed meanwhile, so no
  // member is written after that.
  if (!m_pClient->Connect() && !wait.WindowClosed()) m_bBusy = FALSE;
}

void CFtpMDIChildWnd::ConnectToHost(const CFtpHostEntry& entry) {
  m_strHost = entry.m_strHost;
  m_strUser = entry.m_strUser;
  m_strPassword = entry.m_strPassword;
  m_listing.nCommandKind = 0;
  CreateClient();
  if (!m_pClient) return;
  m_bBusy = TRUE;
  m_bReconnecting = FALSE;
  CLoginWait wait(*this);
  if (!m_pClient->Connect() && !wait.WindowClosed()) m_bBusy = FALSE;
}

void CFtpMDIChildWnd::ClearJob() {
  // Only the job's pointers go; the entries themselves stay in the document's tree.
  m_queue.clear();
  m_pEntryInProgress = nullptr;
}

void CFtpMDIChildWnd::Stop() {
  if (!m_pClient) return;
  m_bBusy = FALSE;
  int nLogin = m_pClient->GetLoginState();
  // During the greeting, USER or PASS there is nothing to resume, so the session simply ends;
  // later, the connection is replaced by a fresh login.
  if (nLogin == CFtpClient::stGreeting || nLogin == CFtpClient::stUser || nLogin == CFtpClient::stPass) {
    ResetSession();
  } else {
    UpdateProgress(0);
    // Kept so that OnLoggedIn can bring back the non-Unix arrays when a LIST or NLST was cut
    // short.
    m_nKindAtStop = m_listing.nCommandKind;
    // The old connection goes with its transfer; the new one starts in the
    // server's default type.
    m_pClient.reset();
    ClearJob();
    m_bCommandPending = FALSE;
    m_bTransferPending = FALSE;
    m_bTypeAOnServer = TRUE;
    m_listing.nCommandKind = 0;
    CreateClient();
    if (m_pClient) {
      m_bBusy = TRUE;
      // The CWD that the next login sends back to the old directory is then swallowed by
      // OnCommandComplete instead of starting a listing.
      m_bReconnecting = TRUE;
      CLoginWait wait(*this);
      const BOOL bStarted = m_pClient->Connect();
      // The status text is not set once the window has been closed during Connect.
      if (wait.WindowClosed()) return;
      if (!bStarted) m_bBusy = FALSE;
    }
  }
  ShowStatusId(IDS_FTP_STOPPED);
}

void CFtpMDIChildWnd::ResetSession() {
  if (CFtpDoc* pDoc = GetFtpDocument()) pDoc->DeleteTree();
  ClearJob();
  if (m_pDirView) m_pDirView->GetTreeCtrl().Clear();
  if (m_pFileView) m_pFileView->GetListCtrl().Clear();
  m_listing.ClearArrays();
  m_bBusy = FALSE;
  m_bCommandPending = FALSE;
  m_bTransferPending = FALSE;
  m_bTypeAOnServer = TRUE;
  // The client goes last; the listing mode is kept, and only StartSession resets it.
  m_pClient.reset();
}

void CFtpMDIChildWnd::UpdateTitle() {
  CString title = AfxLoadString(IDS_FTP_TITLE);
  // Connected, the title reads "host: /pub"; otherwise it is the plain FTP title.
  if (IsClientConnected()) title = CutLongText(m_strHost + ": " + m_strCurrentDir, kMaxShownText);
  if (CFtpDoc* pDoc = GetFtpDocument()) pDoc->SetTitle(title);
}

BOOL CFtpMDIChildWnd::IsClientConnected() const { return m_pClient && m_pClient->m_bConnected; }

// WM_FTP_STATUS ------------------------------------------------------------------------

LRESULT CFtpMDIChildWnd::OnFtpStatus(WPARAM wParam, LPARAM) {
  // Whatever the code, the command given last is over, except when only a
  // send completed.
  if (wParam != FTP_STATUS_SENT) m_bCommandPending = FALSE;
  // Codes not handled here, FTP_STATUS_SENT among them, change nothing else.
  switch (static_cast<int>(wParam)) {
    case FTP_STATUS_LOGGED_IN:
      OnLoggedIn();
      break;
    case FTP_STATUS_LOGIN_FAILED:
      m_bBusy = FALSE;
      ResetSession();
      ShowStatusId(IDS_FTP_LOGIN_REFUSED);
      break;
    case FTP_STATUS_DATA_PORT_FAILED:
      OnDataPortRefused();
      break;
    case FTP_STATUS_COMPLETE:
      OnCommandComplete();
      break;
    case FTP_STATUS_CLOSED:
      ResetSession();
      break;
    case FTP_STATUS_CONNECTION_LOST:
      m_bBusy = FALSE;
      ShowStatusId(IDS_FTP_CONNECTION_LOST);
      ResetSession();
      UpdateTitle();
      break;
    default:
      break;
  }
  return 0;
}

void CFtpMDIChildWnd::OnLoggedIn() {
  m_bBusy = FALSE;
  CFtpDoc* pDoc = GetFtpDocument();
  if (!pDoc || !pDoc->GetRoot()) {
    ShowStatusId(IDS_FTP_LOGIN_SUCCESSFUL);
    // A first login (no tree yet) asks for the working directory; its reply starts the first
    // listing.
    if (m_listing.nCommandKind == 0) DoCommand("pwd", FTP_CMD_PWD);
    return;
  }
  // Back after Stop: to the directory the window was in.
  if (m_listing.nMode == FTP_LISTING_NONUNIX &&
      (m_nKindAtStop == FTP_CMD_LIST || m_nKindAtStop == FTP_CMD_NLST)) {
    // OnDirectoryChanged backed these up and cleared them before its PWD, so a Stop in between
    // restores the old directory's lines, names and name.
    m_listing.rawLines = m_listing.rawLinesBackup;
    m_listing.names = m_listing.namesBackup;
    m_strCurrentDir = m_strSavedDir;
  }
  m_strTarget = m_strCurrentDir;
  // With no directory known there is nothing to go back to; the reconnect flag is cleared here
  // since no CWD will complete.
  if (m_strTarget.IsEmpty()) {
    m_bReconnecting = FALSE;
    return;
  }
  ChangeDir();
}

// The listing or transfer never started: the job ends and the window is
// free again, its directory as it was. A server that takes passive mode only
// refuses every PORT, so the user is told why.
void CFtpMDIChildWnd::OnDataPortRefused() {
  m_bBusy = FALSE;
  ClearJob();
  m_bTransferPending = FALSE;
  m_nPendingTransfer = 0;
  UpdateProgress(0);
  CString text;
  AfxFormatString1(text, IDS_FTP_DATA_PORT_REFUSED, m_pClient ? m_pClient->GetReply() : CString());
  SetStatusText(text, 0);
  // TYPE A is restored only on a live connection.
  if (IsClientConnected()) RestoreTypeA();
}

void CFtpMDIChildWnd::OnCommandComplete() {
  m_bBusy = FALSE;
  if (!m_pClient) return;
  const CString reply = m_pClient->GetReply();
  const BOOL bOk = m_pClient->GetReplyClass() == FTP_REPLY_OK;
  switch (m_listing.nCommandKind) {
    case FTP_CMD_PWD: {
      int first = reply.Find('"');
      int second = first < 0 ? -1 : reply.Find('"', first + 1);
      // The directory is the text between the first two quotes: the reply 257 "/pub/docs" gives
      // /pub/docs; without a pair it is empty and the listing asks for plain "list".
      m_strCurrentDir = second < 0 ? CString() : reply.Mid(first + 1, second - first - 1);
      RequestListing();
      break;
    }
    case FTP_CMD_RETR:
      CompleteRetr();
      break;
    case FTP_CMD_STOR:
      if (bOk) {
        ShowStatusId(IDS_FTP_TRANSFER_COMPLETE);
      } else {
        // The listing that follows would hide the status pane's error.
        CString text;
        AfxFormatString2(text, IDS_FTP_UPLOAD_REFUSED, AfxPathBaseName(m_strLocalFile), reply);
        AfxShowMessageBox(m_hWnd, text, nullptr, MB_OK | MB_ICONEXCLAMATION, IDS_FTP_UPLOAD_REFUSED);
        // The client is checked again after the message box, since it can be reset while the box
        // is up.
        if (!m_pClient) return;
      }
      if (!m_bTypeAOnServer)
        RestoreTypeA();
      else
        Refresh();
      break;
    case FTP_CMD_TYPE:
      OnTypeDone();
      break;
    case FTP_CMD_LIST:
    case FTP_CMD_NLST:
      ShowStatusId(IDS_FTP_TRANSFER_COMPLETE);
      UpdateListing(m_strCurrentDir, m_pClient->GetDataClient());
      m_bUploadDisabled = FALSE;
      break;
    case FTP_CMD_DELE:
      // The delete job goes on with its next file through a posted message, one file per message.
      PostMessage(WM_FTP_DELETE_STEP, 0, 0);
      break;
    case FTP_CMD_CWD:
      // The CWD that a reconnect sends only restores the old directory, which is already shown.
      if (m_bReconnecting)
        m_bReconnecting = FALSE;
      else
        OnDirectoryChanged();
      break;
    case FTP_CMD_MKD:
    case FTP_CMD_RMD:
      // A refused MKD or RMD leaves the listing as it is.
      if (bOk) Refresh();
      break;
    default:
      break;
  }
}

// Listing --------------------------------------------------------------------------------

void CFtpMDIChildWnd::RequestListing() {
  CString command = "list";
  // The path is added only in Unix mode and only without blanks: "/pub" gives "list /pub", "/my
  // files" gives "list".
  if (m_listing.nMode == FTP_LISTING_UNIX && !m_strCurrentDir.IsEmpty() && m_strCurrentDir.Find(' ') < 0)
    command += " " + m_strCurrentDir;
  if (m_listing.nMode == FTP_LISTING_NONUNIX) {
    // Without this the new LIST lines would mix with the last directory's.
    m_listing.rawLines.clear();
    m_listing.names.clear();
  }
  ShowStatusId(IDS_FTP_GETTING_LIST);
  m_strTarget.Empty();
  m_bBusy = TRUE;
  DoCommand(command, FTP_CMD_LIST);
}

void CFtpMDIChildWnd::UpdateListing(const CString& strDirectory, CFtpDataClient* pData) {
  ShowStatusId(IDS_FTP_UPDATING_LIST);
  CFtpDoc* pDoc = GetFtpDocument();
  if (pDoc && !pDoc->GetRoot() && m_pDirView) m_pDirView->ShowPath(strDirectory, m_pFileView);
  // A refused listing leaves the directory as not listed.
  const BOOL bListed = m_pClient && m_pClient->GetReplyClass() == FTP_REPLY_OK;
  if (pDoc && pDoc->GetCurrent() && bListed) {
    std::vector<CFtpNodeData*> newEntries;
    // Lines come from the data client; with none, the parser sees an empty listing.
    pDoc->ParseIntoCurrent([pData](CString& line) { return pData && pData->ReadLine(line); }, newEntries,
                           m_listing);
    if (m_listing.nMode == FTP_LISTING_UNIX) {
      if (m_pDirView) m_pDirView->GetTreeCtrl().AddDirectories(newEntries);
      if (m_pFileView) m_pFileView->GetListCtrl().AddEntries(newEntries);
      if (m_pDirView) m_pDirView->GetTreeCtrl().RecolourCurrent();
    } else if (m_listing.nCommandKind == FTP_CMD_NLST && m_pDirView) {
      m_pDirView->GetTreeCtrl().ShowNonUnixPath();
    }
  }
  // The data client is told the transfer is done before a second request on it starts.
  if (m_pClient) m_pClient->SendMessage(WM_FTP_TRANSFER_DONE, 0, 0);
  if (m_listing.nMode == FTP_LISTING_NONUNIX) {
    // A non-Unix listing takes two commands: after a good LIST the kind becomes NLST and the names
    // are asked for; when they arrive, lines and names are paired and the paired lines shown.
    if (m_listing.nCommandKind == FTP_CMD_LIST) {
      if (bListed && m_pClient) {
        m_listing.nCommandKind = FTP_CMD_NLST;
        m_pClient->RequestList();
      }
    } else if (m_listing.nCommandKind == FTP_CMD_NLST) {
      PairNonUnixListing();
      if (m_pFileView) m_pFileView->GetListCtrl().ShowRawLines(m_listing.rawLines);
    }
  }
  UpdateTitle();
  ShowStatusId(IDS_FTP_DONE);
}

void CFtpMDIChildWnd::PairNonUnixListing() { FtpPairNonUnixListing(m_listing); }

void CFtpMDIChildWnd::Refresh() {
  CFtpDoc* pDoc = GetFtpDocument();
  // The entries of the directory are about to go: no job may hold them.
  ClearJob();
  if (m_listing.nMode == FTP_LISTING_UNIX && pDoc && pDoc->GetCurrent()) {
    CFtpNodeData* pCurrent = pDoc->GetCurrent();
    // In Unix mode the current directory loses its entries and its listed mark, and its node is
    // collapsed and made current, so the new listing fills it again.
    pCurrent->DeleteChildren();
    pCurrent->m_bListed = FALSE;
    if (m_pDirView) {
      CFtpDirTreeCtrl& tree = m_pDirView->GetTreeCtrl();
      PCTNODE node = tree.FindNode(pCurrent);
      if (node) tree.CollapseNode(node);
      tree.SetCurrentDirNode(node);
    }
  }
  if (m_pFileView) m_pFileView->GetListCtrl().Clear();
  RequestListing();
}

// Directory changes -------------------------------------------------------------------------

void CFtpMDIChildWnd::ChangeDir() {
  // ".." goes as CDUP, any other target as CWD with the target as given.
  DoCommand(m_strTarget == ".." ? CString("cdup") : "cwd " + m_strTarget, FTP_CMD_CWD);
}

void CFtpMDIChildWnd::OnDirectoryChanged() {
  const BOOL bOk = m_pClient && m_pClient->GetReplyClass() == FTP_REPLY_OK;
  // Non-Unix: a change saves the old arrays and directory for a Stop to restore, then PWD fetches
  // the new name and lists it; a refused change to anything but ".." treats the target as a file.
  if (m_listing.nMode == FTP_LISTING_NONUNIX) {
    if (bOk) {
      m_listing.rawLinesBackup = m_listing.rawLines;
      m_listing.namesBackup = m_listing.names;
      m_listing.rawLines.clear();
      m_listing.names.clear();
      m_strSavedDir = m_strCurrentDir;
      m_strCurrentDir.Empty();
      DoCommand("pwd", FTP_CMD_PWD);
    } else if (m_strTarget != "..") {
      // Not a directory: fetched as a file.
      m_queue.assign(1, nullptr);
      PostMessage(WM_FTP_DOWNLOAD_STEP, 0, 0);
    }
    return;
  }
  if (!bOk) {
    // A link that is not a directory becomes a by-name download; any other refused change is
    // reported with its target.
    if (m_nAction == FTP_ACTION_LINK) {
      // A link to a file: fetched by name.
      m_queue.assign(1, nullptr);
      m_nAction = FTP_ACTION_BY_NAME;
      PostMessage(WM_FTP_DOWNLOAD_STEP, 0, 0);
      return;
    }
    CString text;
    text.Format(AfxLoadString(IDS_FTP_CANNOT_CHANGE_DIRECTORY), m_strTarget.c_str());
    AfxMessageBox(CutLongText(text, 256));
    return;
  }
  // By-name and link targets may lie outside the known tree, so the tree is dropped and rebuilt
  // from PWD.
  if (m_nAction == FTP_ACTION_BY_NAME || m_nAction == FTP_ACTION_LINK) {
    // Where the directory lies in the tree is not known: the tree starts
    // again from the server's working directory.
    if (CFtpDoc* pDoc = GetFtpDocument()) pDoc->DeleteTree();
    ClearJob();
    if (m_pDirView) m_pDirView->GetTreeCtrl().Clear();
    if (m_pFileView) m_pFileView->GetListCtrl().Clear();
    m_listing.ClearArrays();
    m_listing.nCommandKind = 0;
    DoCommand("pwd", FTP_CMD_PWD);
    return;
  }
  RequestListing();
}
