#pragma once
// "Recipients List" (template 280): the To, Cc and Bcc recipients of the
// message being composed, picked from the address book. The caller sets the
// three texts, runs DoModal and after IDOK reads them back; each comes back
// as its list's entries joined by ", " from the last to the first (the
// lists are sorted, so in reverse alphabetical order). Nothing is written to
// the address book file here.
//
// A text is split into recipients as an address list (SplitAddressList):
// "John Smith <j@x>" stays one recipient. A recipient stands in the three
// lists at most once: an entry equal to it (case ignored), or one with the
// same bare address, keeps it out.

#include <memory>

#include "mail/ui/AddrBookCtrl.h"
#include "platform/core/String.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"

class CAddrBook;
class CRecipientsDlg;

#define IDD_RECIPIENTS 280

// The dialog's tree: activating a row adds the selection to To; a change of
// the selection enables the => buttons.
class CRecipientsCtrl : public CAddrBookCtrl {
 public:
  void SetRecipientsDlg(CRecipientsDlg* pDlg) { m_pDlg = pDlg; }
  int OnNodeActivate() override;
  int OnNodeSelect() override;

 private:
  CRecipientsDlg* m_pDlg = nullptr;
};

class CRecipientsDlg : public CDialog {
 public:
  enum ActiveList { listTo = 0, listCc = 1, listBcc = 2 };

  explicit CRecipientsDlg(CWnd* pParent = nullptr);
  ~CRecipientsDlg() override;

  BOOL OnInitDialog() override;
  // Rebuilds the three texts from the lists.
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Adds the addresses of the selected tree entries (a group's reachable
  // persons) to target, each unless one of the lists holds it already.
  void AddSelected(CListBox& target);
  // Adds the recipients of text to list, each unless list holds it.
  void FillList(CListBox& list, const CString& text);
  // The tree's selection changed to the entry of node.
  void OnTreeSelect(PCTNODE node);

  afx_msg void OnTo();
  afx_msg void OnCc();
  afx_msg void OnBcc();
  afx_msg void OnRemove();
  afx_msg void OnAddressBook();
  afx_msg void OnToFocus();
  afx_msg void OnCcFocus();
  afx_msg void OnBccFocus();

  CListBox& GetList(int nList);
  CRecipientsCtrl& GetTree() { return m_tree; }
  int GetActiveList() const { return m_nActiveList; }

  CString m_strTo;
  CString m_strCc;
  CString m_strBcc;

 private:
  void OnListFocus(int nList);
  void EnableAddButtons(BOOL bEnable);
  // Some list holds the recipient.
  bool InAnyList(const CString& text);

  CButton m_btnTo;
  CButton m_btnCc;
  CButton m_btnBcc;
  CButton m_btnRemove;
  CListBox m_listTo;
  CListBox m_listCc;
  CListBox m_listBcc;
  // Owned; replaced when the Address Book dialog closes with OK.
  std::unique_ptr<CAddrBook> m_pBook;
  CRecipientsCtrl m_tree;
  int m_nActiveList = listTo;

  DECLARE_MESSAGE_MAP()
};
