/*
 * Edits a group's name and member keys against a book shown in an address-book tree. OnInitDialog
 * fills the tree from the book given to SetBook and copies m_strGroupName and m_members into the
 * edit box and the list box. OnAdd and OnDeleteMembers then change only the list box. OnOK reads
 * the edit box and the list back into the two members, so nothing reaches the book until the
 * caller acts on IDOK.
 */
#include "mail/ui/AddrGroupDlg.h"

#include <algorithm>

#include "mail/ui/AddrBook.h"
#include "mail/ui/MailUiStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kName = 1062;
constexpr int kTree = 1002;
constexpr int kAdd = 1008;
constexpr int kDelete = 1009;
constexpr int kMembers = 1063;
// The most members taken out at a time.
constexpr int kMaxSelected = 256;

// The list holds this key (case counts, as for keys in the book).
bool ListHoldsKey(const CListBox& list, const CString& key) {
  // Makes a linear scan, comparing each item's text exactly.
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    if (text == key) return true;
  }
  return false;
}

}  // namespace

CAddrGroupDlg::CAddrGroupDlg(CWnd* pParent) : CDialog(IDD_ADDR_GROUP, pParent) {}

BEGIN_MESSAGE_MAP(CAddrGroupDlg, CDialog)
ON_BN_CLICKED(kAdd, OnAdd)
ON_BN_CLICKED(kDelete, OnDeleteMembers)
ON_LBN_DBLCLK(kMembers, OnDeleteMembers)
END_MESSAGE_MAP()

void CAddrGroupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kName, m_editName);
  DDX_Control(pDX, kMembers, m_listMembers);
}

BOOL CAddrGroupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  m_tree.AttachDlgItem(this, kTree);
  m_tree.Fill(m_pBook);
  m_tree.SetGroupDlg(this);
  m_editName.SetWindowText(m_strGroupName);
  for (POSITION pos = m_members.GetHeadPosition(); pos;) m_listMembers.AddString(m_members.GetNext(pos));
  return TRUE;
}

void CAddrGroupDlg::OnAdd() {
  CPtrList selected;
  m_tree.GetSelectedEntries(selected);
  // Only a group the book holds can be reached from another group.
  CAddrEntry* pEdited = m_pBook ? m_pBook->Find(m_strGroupName) : nullptr;
  for (POSITION pos = selected.GetHeadPosition(); pos;) {
    auto* pEntry = static_cast<CAddrEntry*>(selected.GetNext(pos));
    const CString& key = pEntry->GetKey();
    // Skips the group's own key and keys already in the list.
    if (key == m_strGroupName || ListHoldsKey(m_listMembers, key)) continue;
    CString found;
    // A group is refused when its FindMember, called with TRUE, reports the edited group, since
    // adding it would put the group inside itself.
    if (IsGroupEntry(pEdited) && IsGroupEntry(pEntry) &&
        static_cast<CAliasEntry*>(pEntry)->FindMember(pEdited, found, TRUE)) {
      CString text;
      AfxFormatString2(text, IDS_ADDR_GROUP_IN_GROUP, m_strGroupName, key);
      AfxMessageBox(text);
      continue;
    }
    m_listMembers.AddString(key);
  }
}

void CAddrGroupDlg::OnDeleteMembers() {
  int selected[kMaxSelected];
  // At most 256 selected indexes are taken at a time.
  int nCount = m_listMembers.GetSelItems(kMaxSelected, selected);
  if (nCount <= 0) return;
  // From the last, so the indexes still to go stay valid.
  std::sort(selected, selected + nCount);
  // With items 2 and 5 selected, 5 is deleted first, then 2; deleting 2 first would move the item
  // at 5 to 4.
  for (int i = nCount - 1; i >= 0; --i) m_listMembers.DeleteString(static_cast<UINT>(selected[i]));
}

void CAddrGroupDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  CString name;
  m_editName.GetWindowText(name);
  if (name.IsEmpty()) {
    AfxMessageBox(IDS_ADDR_ENTER_GROUP_NAME);
    GotoDlgCtrl(&m_editName);
    return;
  }
  m_strGroupName = name;
  m_members.RemoveAll();
  // Members are read back in list order.
  for (int i = 0; i < m_listMembers.GetCount(); ++i) {
    CString member;
    m_listMembers.GetText(i, member);
    m_members.AddTail(member);
  }
  EndDialog(IDOK);
}
