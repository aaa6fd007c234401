#pragma once
// "Address Book" (template 103): the current mailbox's address book in a
// tree, where the user adds, changes and deletes persons (through the
// Address Entry dialog) and groups (through the Group dialog). The book is
// read from its file when the dialog opens and written back only by OK;
// Cancel leaves the file as it was. Insert acts as Add and Delete as Delete
// (for a top-level row), wherever the focus is in the dialog.

#include <memory>

#include "mail/ui/AddrBookCtrl.h"
#include "platform/ui/Dialog.h"

class CAddrBook;
class CAliasEntry;

#define IDD_ADDR_BOOK 103

class CAddrBookDlg : public CDialog {
 public:
  explicit CAddrBookDlg(CWnd* pParent = nullptr);
  ~CAddrBookDlg() override;

  BOOL OnInitDialog() override;
  // Writes the book; when that fails the user is told why and the dialog
  // stays open.
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Add, Modify and Delete follow the selected row: enabled for a
  // top-level row, disabled for a group's member row.
  void EnableEditButtons(BOOL bEnable);

  afx_msg void OnAdd();
  afx_msg void OnModify();
  afx_msg void OnDelete();
  afx_msg void OnGroups();

  // The book shown (null when it could not be made) and its tree.
  CAddrBook* GetBook() const { return m_pBook.get(); }
  CAddrBookCtrl& GetTree() { return m_tree; }

 private:
  void ModifyPerson(CAddrEntry* pEntry);
  void ModifyGroup(CAliasEntry* pGroup);
  // A new person or group added to the book and the tree refilled; FALSE
  // (after telling the user) when it cannot be made.
  BOOL AddPerson(const CString& strUserName, const CString& strAddress, const CString& strComment);
  BOOL AddGroup(const CString& strName, const CStringList& members);

  // Owned; deleted with the dialog.
  std::unique_ptr<CAddrBook> m_pBook;
  CAddrBookCtrl m_tree;

  DECLARE_MESSAGE_MAP()
};
