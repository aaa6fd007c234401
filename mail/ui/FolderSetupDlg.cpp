#include "mail/ui/FolderSetupDlg.h"

#include <map>
#include <string>

#include "mail/store/FolderName.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailboxPaths.h"
#include "mail/store/StoreFiles.h"
#include "mail/ui/StoreMessages.h"
#include "platform/core/StringTable.h"
#include "platform/ui/DDX.h"
#include "shell/Globals.h"

namespace {

constexpr int IDC_FOLDER_TREE = 1002;
constexpr int IDC_FOLDER_MODIFY = 1005;
constexpr int IDC_FOLDER_DELETE = 1007;
constexpr int IDC_FOLDER_ADD = 1033;
constexpr int IDC_FOLDER_NAME = 1094;

// Another folder node of the tree whose file is at path.
BOOL FileUsedByFolder(const CMailFolderTree& tree, const CString& path) {
  for (POSITION pos = tree.folders.GetHeadPosition(); pos;) {
    const auto* pNode = static_cast<const CFolderName*>(tree.folders.GetNext(pos));
    if (GetFolderFilePath(pNode->file) == path) return TRUE;
  }
  return FALSE;
}

// Moves a folder file, never over another file.
BOOL MoveFolderFile(const CString& from, const CString& to) {
  if (StoreFileExists(to) || !CopyStoreFile(from, to)) return FALSE;
  DeleteStoreFile(from);
  return TRUE;
}

}  // namespace

// Folder name -----------------------------------------------------------------

CFolderNameDlg::CFolderNameDlg(CWnd* pParent) : CDialog(IDD, pParent), m_strPath(g_MailboxDir) {}

BOOL CFolderNameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  GotoDlgCtrl(GetDlgItem(IDC_FOLDER_NAME));
  return FALSE;
}

void CFolderNameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_FOLDER_NAME, m_strName);
}

void CFolderNameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!m_strName.IsEmpty() && !m_strPath.IsEmpty()) {
    EndDialog(IDOK);
    return;
  }
  AfxMessageBox(IDS_MAIL_ENTER_FOLDER_NAME, MB_OK);
}

// Folder setup ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFolderSetupDlg, CDialog)
ON_BN_CLICKED(IDC_FOLDER_ADD, OnAdd)
ON_BN_CLICKED(IDC_FOLDER_DELETE, OnDelete)
ON_BN_CLICKED(IDC_FOLDER_MODIFY, OnModify)
END_MESSAGE_MAP()

CFolderSetupDlg::CFolderSetupDlg(CWnd* pParent) : CDialog(IDD, pParent), m_pParent(pParent) {}

CFolderSetupDlg::~CFolderSetupDlg() = default;

void CFolderSetupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FOLDER_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_FOLDER_MODIFY, m_btnModify);
}

BOOL CFolderSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow(m_pParent);
  m_treeCtrl.SetOwnerWnd(this);
  m_treeCtrl.AttachDlgItem(this, IDC_FOLDER_TREE);
  // A damaged file has been set aside by the tree; what could be read is
  // shown.
  MailStoreResult result;
  m_tree.Load(GetMailFoldPath(), result);
  TellMailStoreResult(result);
  m_treeCtrl.FillFolders(&m_tree);
  DisableChangeButtons();
  return TRUE;
}

void CFolderSetupDlg::Refresh() {
  m_bChanged = TRUE;
  m_treeCtrl.FillFolders(&m_tree);
  m_treeCtrl.Invalidate();
}

void CFolderSetupDlg::DisableChangeButtons() {
  m_btnDelete.EnableWindow(FALSE);
  m_btnModify.EnableWindow(FALSE);
}

void CFolderSetupDlg::OnAdd() {
  CFolderNameDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  CString file = m_tree.MakeFolderFileName(dlg.m_strName);
  // Short names are made into file names without a look at the other
  // folders: "a b" and "a_b" would share one file.
  if (m_tree.FolderExists(dlg.m_strName) || FileUsedByFolder(m_tree, GetFolderFilePath(file))) {
    AfxMessageBox(IDS_MAIL_FOLDER_EXISTS, MB_OK);
    return;
  }
  MailStoreResult result;
  m_tree.AddFolder(dlg.m_strName, file, result);
  TellMailStoreResult(result);
  Refresh();
  DisableChangeButtons();
}

void CFolderSetupDlg::OnDelete() {
  CFolderName* pFolder = m_treeCtrl.GetSelectedFolderName();
  if (!pFolder || CFolderTreeCtrl::IsStandardFolder(pFolder->name)) return;
  CString question;
  question.Format(AfxLoadString(IDS_MAIL_DELETE_FOLDER), pFolder->name.c_str());
  if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CString file = pFolder->file;
  MailStoreResult result;
  BOOL bRemoved = m_tree.RemoveFolder(pFolder, result);
  TellMailStoreResult(result);
  if (bRemoved) {
    // The file goes on OK, after the renames have moved theirs.
    m_filesToDelete.Add(file);
    Refresh();
  }
  DisableChangeButtons();
}

void CFolderSetupDlg::OnModify() {
  CFolderName* pFolder = m_treeCtrl.GetSelectedFolderName();
  if (!pFolder || CFolderTreeCtrl::IsStandardFolder(pFolder->name)) return;
  CFolderNameDlg dlg(this);
  dlg.m_strName = pFolder->name;
  dlg.m_strPath = pFolder->file;
  if (dlg.DoModal() != IDOK) return;
  CPendingRename rename{pFolder->name, dlg.m_strName, pFolder->file,
                        m_tree.MakeFolderFileName(dlg.m_strName)};
  CString oldPath = GetFolderFilePath(rename.oldFile);
  CString newPath = GetFolderFilePath(rename.newFile);
  if (m_tree.FolderExists(rename.newName) || (newPath != oldPath && FileUsedByFolder(m_tree, newPath))) {
    AfxMessageBox(IDS_MAIL_FOLDER_EXISTS, MB_OK);
    return;
  }
  // The messages move with the name; a file already at the new path is
  // never replaced.
  if (newPath != oldPath && FileWillExist(oldPath) && FileWillExist(newPath)) {
    AfxMessageBox(IDS_MAIL_CANNOT_WRITE_FOLDER, MB_OK);
    DisableChangeButtons();
    return;
  }
  MailStoreResult result;
  BOOL bDone = m_tree.RemoveFolder(pFolder, result) && m_tree.AddFolder(rename.newName, rename.newFile, result);
  TellMailStoreResult(result);
  if (bDone) {
    m_renames.push_back(rename);
    // A deleted folder's file at the new path is gone already, or the check
    // above refused: the path is this folder's now.
    for (INT_PTR i = m_filesToDelete.GetSize() - 1; i >= 0; --i)
      if (GetFolderFilePath(m_filesToDelete[i]) == newPath) m_filesToDelete.RemoveAt(i);
    Refresh();
  } else {
    // The rows must not keep the node that is gone.
    m_treeCtrl.FillFolders(&m_tree);
  }
  DisableChangeButtons();
}

BOOL CFolderSetupDlg::FileWillExist(const CString& path) const {
  std::map<std::string, bool> moved;
  auto exists = [&moved](const CString& p) {
    auto it = moved.find(p.str());
    return it != moved.end() ? it->second : StoreFileExists(p) != FALSE;
  };
  for (const CPendingRename& r : m_renames) {
    CString from = GetFolderFilePath(r.oldFile), to = GetFolderFilePath(r.newFile);
    if (from == to || !exists(from) || exists(to)) continue;
    moved[from.str()] = false;
    moved[to.str()] = true;
  }
  return exists(path);
}

std::vector<CFolderSetupDlg::CPendingRename> CFolderSetupDlg::MoveRenamedFiles() {
  std::vector<CPendingRename> moved;
  // Where the messages of a stored file really are after a move failed.
  std::map<std::string, CString> stayed;
  for (const CPendingRename& r : m_renames) {
    CString source = r.oldFile;
    if (auto it = stayed.find(r.oldFile.str()); it != stayed.end()) {
      source = it->second;
      stayed.erase(it);
    }
    CString from = GetFolderFilePath(source), to = GetFolderFilePath(r.newFile);
    if (from == to || !StoreFileExists(from)) continue;
    if (MoveFolderFile(from, to)) {
      moved.push_back({r.oldName, r.newName, source, r.newFile});
      continue;
    }
    AfxMessageBox(IDS_MAIL_CANNOT_WRITE_FOLDER, MB_OK);
    stayed[r.newFile.str()] = source;
  }
  // A folder whose file could not move keeps pointing to it.
  for (POSITION pos = m_tree.folders.GetHeadPosition(); pos;) {
    auto* pNode = static_cast<CFolderName*>(m_tree.folders.GetNext(pos));
    if (auto it = stayed.find(pNode->file.str()); it != stayed.end()) pNode->file = it->second;
  }
  return moved;
}

void CFolderSetupDlg::UndoMoves(const std::vector<CPendingRename>& moved) {
  for (auto it = moved.rbegin(); it != moved.rend(); ++it)
    MoveFolderFile(GetFolderFilePath(it->newFile), GetFolderFilePath(it->oldFile));
}

void CFolderSetupDlg::RenameDocumentFolders(CMailFilterDocument* pDoc) {
  if (!pDoc || m_renames.empty()) return;
  std::vector<CMailFolder*> folders;
  pDoc->GetFolders(folders);
  for (const CPendingRename& r : m_renames) {
    for (CMailFolder* pFolder : folders) {
      if (!pFolder->IsKindOf(RUNTIME_CLASS(CFolder)) || pFolder->GetName().CompareNoCase(r.oldName) != 0)
        continue;
      // The node's file: where the messages are, even when the move failed.
      CFolderName* pNode = m_tree.FindFolder(r.newName);
      pFolder->SetName(r.newName);
      pFolder->SetFile(pNode ? pNode->file : r.newFile);
      break;
    }
  }
}

void CFolderSetupDlg::OnOK() {
  if (m_bChanged) {
    std::vector<CPendingRename> moved = MoveRenamedFiles();
    MailStoreResult saved;
    BOOL bSaved = m_tree.Save(GetMailFoldPath(), saved);
    TellMailStoreResult(saved);
    if (bSaved) {
      RenameDocumentFolders(GetMailFilterDocument());
      // Failures are left alone: the folder is gone from the tree.
      for (INT_PTR i = 0; i < m_filesToDelete.GetSize(); ++i)
        DeleteStoreFile(GetFolderFilePath(m_filesToDelete[i]));
    } else {
      // mailfold.bin still names the old files: they go back.
      UndoMoves(moved);
    }
  }
  EndDialog(IDOK);
}
