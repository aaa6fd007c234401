#pragma once
// The folder dialogs of the mail window: "Folder Setup" (CFolderSetupDlg,
// template 152) adds, deletes and renames the user folders of the current
// mailbox, and "Folder" (CFolderNameDlg, template 154) asks for a folder's
// name.
//
// The setup dialog works on a copy of mailfold.bin's tree: nothing on disk
// or in the open mail document changes before OK. Then the renamed folders'
// files move to their new names, the tree is written, the open document's
// folders take their new names and files, and the deleted folders' files
// go. Cancel leaves everything as it was.

#include <vector>

#include "mail/store/MailFolderTree.h"
#include "mail/ui/FolderTreeCtrl.h"
#include "platform/core/Collections.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

class CMailFilterDocument;

class CFolderNameDlg : public CDialog {
 public:
  enum { IDD = 154 };

  explicit CFolderNameDlg(CWnd* pParent = nullptr);

  // Centred over the parent, the focus on the name.
  BOOL OnInitDialog() override;
  // Closes with IDOK when the name and the second text are both filled;
  // else "Please enter folder name." and the dialog stays.
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strName;  // edit 1094
  // Must not be empty: the current mailbox's directory, or the file of the
  // folder being renamed.
  CString m_strPath;
};

class CFolderSetupDlg : public CDialog {
 public:
  enum { IDD = 152 };

  // pParent: the mail window's frame (the dialog is centred over it).
  explicit CFolderSetupDlg(CWnd* pParent = nullptr);
  ~CFolderSetupDlg() override;

  BOOL OnInitDialog() override;
  // With changes: renames the moved folders' files, writes mailfold.bin,
  // updates the open mail document and deletes the deleted folders' files;
  // closes with IDOK in any case.
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The dialog's copy of the tree and its control (for the mail window's
  // tests and for a look at them).
  CMailFolderTree& GetFolderTree() { return m_tree; }
  CFolderTreeCtrl& GetTreeCtrl() { return m_treeCtrl; }
  BOOL IsChanged() const { return m_bChanged; }

 protected:
  // A rename waiting for OK: the folder's file moves from oldFile to
  // newFile, and the open document's folder oldName becomes newName.
  struct CPendingRename {
    CString oldName;
    CString newName;
    CString oldFile;
    CString newFile;
  };

  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnModify();
  DECLARE_MESSAGE_MAP()

  // changed := 1, the control is refilled and repainted.
  void Refresh();
  // Until a row is selected again.
  void DisableChangeButtons();
  // Whether a folder file will be at path once the renames waiting for OK
  // have moved their files.
  BOOL FileWillExist(const CString& path) const;
  // Moves the renamed folders' files; a file that cannot be moved keeps its
  // place and its folder keeps pointing to it. Returns what was moved, in
  // order, for UndoMoves.
  std::vector<CPendingRename> MoveRenamedFiles();
  void UndoMoves(const std::vector<CPendingRename>& moved);
  // The open mail document's folders take their new names and files.
  void RenameDocumentFolders(CMailFilterDocument* pDoc);

  CButton m_btnDelete;  // 1007
  CButton m_btnModify;  // 1005
  CMailFolderTree m_tree;
  CFolderTreeCtrl m_treeCtrl;  // control 1002
  BOOL m_bChanged = FALSE;
  CWnd* m_pParent = nullptr;
  CStringArray m_filesToDelete;
  std::vector<CPendingRename> m_renames;
};
