// The FTP window's transfer jobs: download, view and by-name retrieval one
// file per WM_FTP_DOWNLOAD_STEP, upload, delete one file per
// WM_FTP_DELETE_STEP, and making and removing remote directories. Every
// transfer sets the user's type first and type A again afterwards, since
// listings come in ASCII.

#include "ftp/FtpDialogs.h"
#include "ftp/FtpDoc.h"
#include "ftp/FtpLocalName.h"
#include "ftp/FtpMDIChildWnd.h"
#include "ftp/FtpStrings.h"
#include "ftp/FtpViews.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/FileKind.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"

namespace {

// The folder in the program directory that holds files fetched for viewing.
constexpr char kViewFolder[] = "ftp";

enum class Step { Accepted, Skipped, Ended };

// True only for an existing non-directory path with the read-only attribute; a missing file fails
// GetStatus and answers FALSE, so a fresh view file passes.
BOOL IsReadOnlyFile(const CString& path) {
  CFileStatus status;
  return CFile::GetStatus(path, status) && (status.m_attribute & CFile::directory) == 0 &&
         (status.m_attribute & CFile::readOnly) != 0;
}

}  // namespace

// Joins a name to the current remote directory without doubling the root slash: at "/" the name
// "a.txt" gives "/a.txt", at "/pub" it gives "/pub/a.txt".
CString CFtpMDIChildWnd::RemotePathOf(const CString& strName) const {
  return m_strCurrentDir == "/" ? "/" + strName : m_strCurrentDir + "/" + strName;
}

// Type handling --------------------------------------------------------------------------

void CFtpMDIChildWnd::SendType() { DoCommand(m_bTypeAOnServer ? "type A" : "type I", FTP_CMD_TYPE); }

// Nothing is sent when the flag says the server is already in type A. Clearing m_bTransferPending
// first makes OnTypeDone treat the reply as a restore, not as the lead-in to a retr or stor.
void CFtpMDIChildWnd::RestoreTypeA() {
  if (m_bTypeAOnServer) return;
  m_bTransferPending = FALSE;
  m_bTypeAOnServer = TRUE;
  DoCommand("type A", FTP_CMD_TYPE);
}

// While a transfer is pending, an accepted reply sends the queued retr or stor and a refused one
// changes no flags. Otherwise the reply belongs to RestoreTypeA, and an accepted one after an
// upload refreshes the listing.
void CFtpMDIChildWnd::OnTypeDone() {
  // Judged by the reply's code, not by digits anywhere in its text.
  const BOOL bAccepted = m_pClient && m_pClient->GetReplyClass() == FTP_REPLY_OK;
  if (m_bTransferPending) {
    if (!bAccepted) return;
    m_bTransferPending = FALSE;
    if (m_nPendingTransfer == FTP_CMD_RETR)
      SendRetr();
    else if (m_nPendingTransfer == FTP_CMD_STOR)
      SendStor();
    return;
  }
  if (bAccepted && m_nPendingTransfer == FTP_CMD_STOR) Refresh();
}

void CFtpMDIChildWnd::SendRetr() {
  // Only a Unix listing with an entry in progress retrieves by the entry's full path; by-name
  // retrieval and other listings use m_strTarget.
  CString path =
      (m_listing.nMode != FTP_LISTING_UNIX || m_nAction == FTP_ACTION_BY_NAME || !m_pEntryInProgress)
          ? m_strTarget
          : m_pEntryInProgress->m_strPath;
  ShowStatusId(IDS_FTP_GETTING_FILE);
  m_bBusy = TRUE;
  DoCommand("retr " + path, FTP_CMD_RETR);
}

void CFtpMDIChildWnd::SendStor() {
  ShowStatusId(IDS_FTP_SENDING_FILE);
  m_bBusy = TRUE;
  DoCommand("stor " + m_strTarget, FTP_CMD_STOR);
}

// Download, view, by name ------------------------------------------------------------------

void CFtpMDIChildWnd::StartDownload(int nAction) {
  // Each selected entry is queued, and the steps run one per posted message, so dialogs and
  // replies are handled between files.
  if (!m_pClient || m_listing.nMode != FTP_LISTING_UNIX || !IsIdle() || !m_pFileView) return;
  std::vector<CFtpNodeData*> entries;
  if (!m_pFileView->GetListCtrl().GetSelectedEntries(entries)) return;
  m_queue.assign(entries.begin(), entries.end());
  m_nAction = nAction;
  m_bRetrievalRefused = FALSE;
  PostMessage(WM_FTP_DOWNLOAD_STEP, 0, 0);
}

void CFtpMDIChildWnd::CompleteRetr() {
  const BOOL bOk = m_pClient && m_pClient->GetReplyClass() == FTP_REPLY_OK;
  if (bOk) ShowStatusId(IDS_FTP_TRANSFER_COMPLETE);
  // A reply beginning with 550 marks the batch as refused; the final step turns that into the
  // permission message when no view file exists.
  if (m_pClient && m_pClient->GetReply().Left(3) == "550") m_bRetrievalRefused = TRUE;
  if (m_nAction == FTP_ACTION_BY_NAME && !bOk) AfxMessageBox(IDS_FTP_CANNOT_RETRIEVE);
  // The next step is posted whatever the outcome, so one failed file does not stop the rest of the
  // queue.
  PostMessage(WM_FTP_DOWNLOAD_STEP, 0, 0);
}

LRESULT CFtpMDIChildWnd::OnDownloadStep(WPARAM, LPARAM) {
  if (!m_pClient) return 0;
  if (m_queue.empty()) {
    // A refused retrieval that left no view file ends the batch with a notice, and the type is not
    // restored on this path.
    if (!AfxFileExists(m_strViewFilePath) && m_bRetrievalRefused) {
      AfxMessageBox(IDS_FTP_PERMISSION_DENIED, MB_ICONINFORMATION);
      m_bRetrievalRefused = FALSE;
      return 0;
    }
    RestoreTypeA();
    if (m_nAction == FTP_ACTION_VIEW) OpenLastViewFile();
    return 0;
  }
  m_pEntryInProgress = nullptr;
  CString name;
  // A null queue head ends the step without popping it.
  if (m_listing.nMode == FTP_LISTING_UNIX && m_nAction != FTP_ACTION_BY_NAME) {
    m_pEntryInProgress = m_queue.front();
    if (!m_pEntryInProgress) return 0;
    name = m_pEntryInProgress->m_strName;
  } else {
    name = m_strTarget;
  }
  CString base, ext;
  // By-name retrieval keeps base and ext empty, so the save dialog offers no name and the
  // all-files filter.
  if (m_nAction != FTP_ACTION_BY_NAME) FtpMakeLocalName(name, base, ext);
  // Only a download works through the whole queue; a view or by-name retrieval fetches one file
  // and drops the rest.
  if (m_nAction == FTP_ACTION_DOWNLOAD)
    m_queue.pop_front();
  else
    m_queue.clear();

  BOOL bAccepted = FALSE;
  if (m_nAction == FTP_ACTION_VIEW) {
    if (!PrepareViewFile(base, ext)) return 0;
    bAccepted = TRUE;
  } else {
    // An extension limits the dialog to that type: "txt" gives the filter "*.txt|*.txt||".
    CString filter =
        ext.IsEmpty() ? AfxLoadString(IDS_FTP_ALL_FILES_FILTER) : "*." + ext + "|*." + ext + "||";
    CFtpFileDialog dlg(FALSE, ext.IsEmpty() ? nullptr : ext.c_str(), base.IsEmpty() ? nullptr : base.c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this, TRUE);
    if (dlg.DoModal() == IDOK) {
      m_strLocalFile = dlg.GetPathName();
      if (m_pClient) m_pClient->SetLocalFile(m_strLocalFile);
      bAccepted = m_pClient != nullptr;
    }
  }
  // A cancelled save dialog skips this file and moves on; a failed view preparation above ends the
  // batch instead.
  if (!bAccepted) {
    PostMessage(WM_FTP_DOWNLOAD_STEP, 0, 0);
    return 0;
  }
  // The retr waits on the type reply: the user's setting picks type A or I, and OnTypeDone then
  // calls SendRetr.
  m_bTransferPending = TRUE;
  m_bBusy = TRUE;
  m_nPendingTransfer = FTP_CMD_RETR;
  m_bTypeAOnServer = m_bAsciiSetting;
  SendType();
  return 0;
}

BOOL CFtpMDIChildWnd::PrepareViewFile(const CString& strBase, const CString& strExt) {
  CString folder = g_ExeDir + kViewFolder;
  // A folder that cannot be created is reported and nothing is fetched.
  if (!AfxDirectoryExists(folder) && !AfxCreateDirectory(folder)) {
    CString text;
    AfxFormatString1(text, IDS_CANNOT_CREATE_DIRECTORY, folder);
    AfxMessageBox(text);
    return FALSE;
  }
  // A plain name inside the folder, whatever the server called the file.
  CString path = folder + "/" + strBase;
  // A file without extension keeps a bare base name: base "readme" with empty ext gives
  // ".../readme".
  if (!strExt.IsEmpty()) path += "." + strExt;
  // An existing read-only file at the path is refused with a stop message instead of being
  // overwritten.
  if (IsReadOnlyFile(path)) {
    CString text;
    AfxFormatString1(text, IDS_FTP_VIEW_FILE_READ_ONLY, path);
    AfxMessageBox(text, MB_ICONSTOP);
    return FALSE;
  }
  m_strViewFilePath = path;
  m_strLocalFile = path;
  // Relies on m_pClient being set; OnDownloadStep returns before reaching here when it is null.
  m_pClient->SetLocalFile(path);
  // Newest first, since OpenLastViewFile reads the front.
  m_viewFiles.insert(m_viewFiles.begin(), path);
  return TRUE;
}

void CFtpMDIChildWnd::OpenLastViewFile() {
  if (m_viewFiles.empty() || !AfxFileExists(m_viewFiles.front())) return;
  ViewFile(m_viewFiles.front());
}

// Returns FILEKIND_TEXT when every byte is printable ASCII, CR, LF or tab, and 0 on the first
// other byte or when the file cannot be opened; an empty file counts as text.
int CFtpMDIChildWnd::IsTextFile(const CString& strPath) {
  CFile file;
  if (!file.Open(strPath, CFile::modeRead | CFile::typeBinary)) return 0;
  unsigned char block[4096];
  for (;;) {
    UINT n = file.Read(block, sizeof block);
    if (n == 0) break;
    for (UINT i = 0; i < n; ++i) {
      unsigned char c = block[i];
      if ((c < 0x20 || c > 0x7E) && c != '\r' && c != '\n' && c != '\t') return 0;
    }
  }
  return FILEKIND_TEXT;
}

void CFtpMDIChildWnd::ViewFile(const CString& strPath) {
  // Opened only by the file opener's rules: a downloaded program is never
  // run, and an outside program gets a file only when the user agrees.
  CShellServices& services = ShellServices();
  if (!services.openFile) return;
  // Text files open with no command; other files take kind and command from getFileKind, and a
  // negative kind is reported instead of opened.
  if (IsTextFile(strPath) == FILEKIND_TEXT) {
    services.openFile(strPath, FILEKIND_TEXT, CString());
    return;
  }
  CString command;
  int nKind = services.getFileKind ? services.getFileKind(strPath, command) : FILEKIND_NONE;
  if (nKind < 0) {
    ShowUnknownFileKind(strPath);
    return;
  }
  services.openFile(strPath, nKind, command);
}

// Upload ------------------------------------------------------------------------------------

void CFtpMDIChildWnd::OnUpload() {
  CFtpFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     AfxLoadString(IDS_FTP_ALL_FILES_FILTER), this, FALSE);
  if (dlg.DoModal() != IDOK) return;
  m_strLocalFile = dlg.GetPathName();
  // The remote name is the part after the last '/', lower-cased: "/home/x/Report.TXT" becomes
  // "report.txt".
  CString name = m_strLocalFile.Mid(m_strLocalFile.ReverseFind('/') + 1);
  name.MakeLower();
  // Checked after the modal dialog, since the connection can change while it is open.
  if (!IsClientConnected() || !IsIdle()) return;
  m_bTypeAOnServer = m_bAsciiSetting;
  // A Unix listing stores into the current directory by full path; other listings send the bare
  // name.
  m_strTarget = m_listing.nMode == FTP_LISTING_UNIX ? RemotePathOf(name) : name;
  m_pClient->SetLocalFile(m_strLocalFile);
  m_bTransferPending = TRUE;
  m_bBusy = TRUE;
  m_nPendingTransfer = FTP_CMD_STOR;
  SendType();
}

// Delete ------------------------------------------------------------------------------------

void CFtpMDIChildWnd::OnDelete() {
  if (!m_pClient || !IsIdle()) return;
  m_queue.clear();
  if (m_listing.nMode == FTP_LISTING_UNIX) {
    std::vector<CFtpNodeData*> entries;
    if (!m_pFileView || !m_pFileView->GetListCtrl().GetSelectedEntries(entries)) return;
    m_queue.assign(entries.begin(), entries.end());
  } else {
    // Other listings delete m_strTarget alone, queued as one null entry; an empty or ".." target
    // is refused.
    if (m_strTarget.IsEmpty() || m_strTarget == "..") return;
    m_queue.assign(1, nullptr);
  }
  m_bRefreshAfterDelete = FALSE;
  PostMessage(WM_FTP_DELETE_STEP, 0, 0);
}

LRESULT CFtpMDIChildWnd::OnDeleteStep(WPARAM, LPARAM) {
  if (!m_pClient) return 0;
  if (m_queue.empty()) {
    if (m_bRefreshAfterDelete) Refresh();
    return 0;
  }
  CFtpNodeData* pItem = m_queue.front();
  m_queue.pop_front();
  m_pEntryInProgress = pItem;
  // A null item, or any item outside a Unix listing, names m_strTarget.
  const BOOL bEntry = m_listing.nMode == FTP_LISTING_UNIX && pItem;
  const CString name = bEntry ? pItem->m_strName : m_strTarget;
  const CString path = bEntry ? pItem->m_strPath : m_strTarget;
  CString question;
  question.Format(AfxLoadString(IDS_FTP_CONFIRM_DELETE), name.c_str());
  if (AfxMessageBox(question, MB_YESNO) == IDYES) {
    SetStatusText(AfxLoadString(IDS_FTP_DELETING) + name, 0);
    DoCommand("dele " + path, FTP_CMD_DELE);
  } else {
    // A declined file moves straight to the next step; an accepted one is left to the dele reply.
    PostMessage(WM_FTP_DELETE_STEP, 0, 0);
  }
  return 0;
}

// Remote directories ----------------------------------------------------------------------

void CFtpMDIChildWnd::OnMakeDirectory() {
  if (!m_pClient || !IsIdle()) return;
  CFtpDirNameDlg dlg(this);
  // Rechecked because the connection may drop or another command start while the dialog is open.
  if (dlg.DoModal() != IDOK || !m_pClient || !IsIdle()) return;
  // A Unix listing makes the directory under the current one: "new" at "/pub" gives "/pub/new".
  CString path = m_listing.nMode == FTP_LISTING_UNIX ? RemotePathOf(dlg.m_strName) : dlg.m_strName;
  m_bRefreshAfterDelete = FALSE;
  DoCommand("mkd " + path, FTP_CMD_MKD);
}

void CFtpMDIChildWnd::OnRemoveDirectory() {
  if (!m_pClient || !IsIdle()) return;
  CString path;
  // Other listings also need a selected list row, and an empty or ".." target is refused.
  if (m_listing.nMode == FTP_LISTING_NONUNIX) {
    // The listing's selected row names the directory.
    if (!m_pFileView || !m_pFileView->GetListCtrl().HasSelection()) return;
    if (m_strTarget.IsEmpty() || m_strTarget == "..") return;
    path = m_strTarget;
  } else {
    // The directory selected in the tree, by its own full path.
    if (!m_pDirView) return;
    CFtpDirTreeCtrl& tree = m_pDirView->GetTreeCtrl();
    PCTNODE node = tree.GetSelectedNode();
    auto* pEntry = node ? static_cast<CFtpNodeData*>(tree.GetNodeData(node)) : nullptr;
    // Entries without a path and the root itself are never removed.
    if (!pEntry || pEntry->m_strPath.IsEmpty() || pEntry->m_strPath == "/") return;
    path = pEntry->m_strPath;
  }
  m_bRefreshAfterDelete = TRUE;
  DoCommand("rmd " + path, FTP_CMD_RMD);
}
