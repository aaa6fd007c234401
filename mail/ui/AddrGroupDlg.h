#pragma once
// "Group" (template 220): a group's name and members. The tree shows the
// address book; "Add =>" (or activating a row) adds the selected entries'
// keys to the member list, "<= Delete" (or a double click in the list)
// takes the selected members out. A group never comes to hold itself: an
// entry that is the group, or a group whose members reach it, is not added.
//
// The caller sets the name, the members and the book (SetBook), runs
// DoModal and after IDOK reads the name and the members (in list order,
// alphabetical). The dialog changes nothing in the book itself.

#include "mail/ui/AddrBookCtrl.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"

class CAddrBook;

#define IDD_ADDR_GROUP 220

class CAddrGroupDlg : public CDialog {
 public:
  explicit CAddrGroupDlg(CWnd* pParent = nullptr);

  // The book to choose members from; not owned.
  void SetBook(CAddrBook* pBook) { m_pBook = pBook; }

  BOOL OnInitDialog() override;
  // An empty name keeps the dialog open.
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnAdd();
  afx_msg void OnDeleteMembers();

  CAddrGroupCtrl& GetTree() { return m_tree; }

  // The group's name as given when the dialog opens; the edit's text after
  // OK.
  CString m_strGroupName;
  // Member keys.
  CStringList m_members;

 private:
  CEdit m_editName;
  CListBox m_listMembers;
  CAddrBook* m_pBook = nullptr;
  CAddrGroupCtrl m_tree;

  DECLARE_MESSAGE_MAP()
};
