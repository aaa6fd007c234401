/*
 * Runs the Address Book dialog over a book that it creates, loads and saves. Each button handler
 * checks that the book exists, runs a modal Address Entry or Group dialog and checks the result
 * against the book. It then changes the book and calls Fill, because the tree's rows hold entry
 * pointers that the change may have removed. The tree reports selection and activation back
 * through EnableEditButtons and OnModify. Edits stay in memory until OnOK saves them to
 * GetAddrBookPath.
 */
#include "mail/ui/AddrBookDlg.h"

#include <new>
#include <vector>

#include "mail/ui/AddrBook.h"
#include "mail/ui/AddrEntryDlg.h"
#include "mail/ui/AddrGroupDlg.h"
#include "mail/ui/MailUiStrings.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kTree = 1002;
constexpr int kAdd = 1006;
constexpr int kDelete = 1007;
constexpr int kModify = 1009;
constexpr int kGroups = 1055;

}  // namespace

CAddrBookDlg::CAddrBookDlg(CWnd* pParent) : CDialog(IDD_ADDR_BOOK, pParent) {}

CAddrBookDlg::~CAddrBookDlg() = default;

BEGIN_MESSAGE_MAP(CAddrBookDlg, CDialog)
ON_BN_CLICKED(kAdd, OnAdd)
ON_BN_CLICKED(kModify, OnModify)
ON_BN_CLICKED(kDelete, OnDelete)
ON_BN_CLICKED(kGroups, OnGroups)
END_MESSAGE_MAP()

BOOL CAddrBookDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  m_tree.AttachDlgItem(this, kTree);
  m_tree.SetOwnerDlg(this);
  // With nothrow, a failed new gives null instead of throwing. The dialog then opens with an empty
  // tree, and every handler returns at its m_pBook check.
  m_pBook.reset(new (std::nothrow) CAddrBook);
  if (!m_pBook) {
    AfxMessageBox(IDS_ADDR_CANNOT_CREATE_BOOK);
    return TRUE;
  }
  m_pBook->Load(GetAddrBookPath());
  m_tree.Fill(m_pBook.get());
  return TRUE;
}

BOOL CAddrBookDlg::PreTranslateMessage(MSG* pMsg) {
  // The dialog handles these keys before the focused control sees them, and returning TRUE keeps
  // them from reaching it. Delete acts only on the caret's row, and only at level 0, while Insert
  // always calls OnAdd.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_INSERT || pMsg->wParam == VK_DELETE)) {
    if (pMsg->wParam == VK_INSERT) {
      OnAdd();
    } else {
      PCTNODE node = m_tree.GetNodeAtIndex(m_tree.GetCaretIndex());
      if (node && m_tree.GetNodeLevel(node) == 0) OnDelete();
    }
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CAddrBookDlg::EnableEditButtons(BOOL bEnable) {
  // Buttons missing from the template are skipped.
  for (int nID : {kAdd, kModify, kDelete})
    if (CWnd* pButton = GetDlgItem(nID)) pButton->EnableWindow(bEnable);
}

BOOL CAddrBookDlg::AddPerson(const CString& strUserName, const CString& strAddress,
                             const CString& strComment) {
  auto* pEntry = new (std::nothrow) CAddrEntry(strUserName, strAddress, strComment);
  if (!pEntry) {
    AfxMessageBox(IDS_ADDR_CANNOT_CREATE_ADDRESS);
    return FALSE;
  }
  m_pBook->AddEntry(pEntry);
  m_tree.Fill(m_pBook.get());
  return TRUE;
}

BOOL CAddrBookDlg::AddGroup(const CString& strName, const CStringList& members) {
  auto* pGroup = new (std::nothrow) CAliasEntry(m_pBook.get());
  if (!pGroup) {
    AfxMessageBox(IDS_ADDR_CANNOT_CREATE_GROUP);
    return FALSE;
  }
  // The name goes into m_strAddress, the field that RowText shows for a group and that ModifyGroup
  // reads back as its name.
  pGroup->m_strAddress = strName;
  for (POSITION pos = members.GetHeadPosition(); pos;) pGroup->m_members.AddTail(members.GetNext(pos));
  m_pBook->AddEntry(pGroup);
  m_tree.Fill(m_pBook.get());
  return TRUE;
}

void CAddrBookDlg::OnAdd() {
  if (!m_pBook) return;
  CAddrEntryDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  // An address that Find already resolves is refused, and nothing is added.
  if (m_pBook->Find(dlg.m_strAddress)) {
    AfxMessageBox(IDS_ADDR_ADDRESS_EXISTS);
    return;
  }
  AddPerson(dlg.m_strUserName, dlg.m_strAddress, dlg.m_strComment);
}

void CAddrBookDlg::OnGroups() {
  if (!m_pBook) return;
  CAddrGroupDlg dlg(this);
  dlg.SetBook(m_pBook.get());
  if (dlg.DoModal() != IDOK) return;
  // A name that Find already resolves is refused, and the new group is not made.
  if (m_pBook->Find(dlg.m_strGroupName)) {
    AfxMessageBox(IDS_ADDR_GROUP_EXISTS);
    return;
  }
  AddGroup(dlg.m_strGroupName, dlg.m_members);
}

void CAddrBookDlg::OnModify() {
  if (!m_pBook) return;
  // With several rows selected, only the first is changed.
  CAddrEntry* pEntry = m_tree.GetFirstSelectedEntry();
  if (!pEntry) {
    AfxMessageBox(IDS_ADDR_SELECT_TO_MODIFY);
    return;
  }
  if (IsGroupEntry(pEntry))
    ModifyGroup(static_cast<CAliasEntry*>(pEntry));
  else
    ModifyPerson(pEntry);
}

void CAddrBookDlg::ModifyPerson(CAddrEntry* pEntry) {
  CAddrEntryDlg dlg(this);
  dlg.m_strAddress = pEntry->m_strAddress;
  dlg.m_strUserName = pEntry->m_strUserName;
  dlg.m_strComment = pEntry->m_strComment;
  if (dlg.DoModal() != IDOK) return;
  // When the name and address are unchanged, only the comment is updated, in place, so the entry
  // keeps its group memberships.
  if (dlg.m_strUserName == pEntry->m_strUserName && dlg.m_strAddress == pEntry->m_strAddress) {
    pEntry->m_strComment = dlg.m_strComment;
    m_tree.Fill(m_pBook.get());
    return;
  }
  // Only a changed address is checked against the book. Keeping the address while renaming
  // therefore does not collide with the entry itself.
  if (dlg.m_strAddress != pEntry->m_strAddress && m_pBook->Find(dlg.m_strAddress)) {
    AfxMessageBox(IDS_ADDR_ADDRESS_EXISTS);
    return;
  }
  // For a person in some group the user is asked first. Yes replaces the entry through
  // ReplaceEntry; No falls through to removal and re-adding.
  if (m_pBook->IsInAnyGroup(pEntry) &&
      AfxMessageBox(IDS_ADDR_MODIFY_ALL, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    auto* pNew = new (std::nothrow) CAddrEntry(dlg.m_strUserName, dlg.m_strAddress, dlg.m_strComment);
    if (!pNew) {
      AfxMessageBox(IDS_ADDR_CANNOT_CREATE_ADDRESS);
      return;
    }
    m_pBook->ReplaceEntry(pEntry, pNew);
    m_tree.Fill(m_pBook.get());
    return;
  }
  // The person leaves every group it was in.
  m_pBook->RemoveEntry(pEntry);
  // Refilling before AddPerson moves the rows off the removed entry, even when the new entry
  // cannot be made.
  m_tree.Fill(m_pBook.get());
  AddPerson(dlg.m_strUserName, dlg.m_strAddress, dlg.m_strComment);
}

void CAddrBookDlg::ModifyGroup(CAliasEntry* pGroup) {
  CAddrGroupDlg dlg(this);
  dlg.m_strGroupName = pGroup->m_strAddress;
  // The dialog starts from a copy of the members; the group itself changes only after IDOK.
  dlg.m_members.AddTail(&pGroup->m_members);
  dlg.SetBook(m_pBook.get());
  if (dlg.DoModal() != IDOK) return;
  // When the name is unchanged, the member list is swapped in place.
  if (dlg.m_strGroupName == pGroup->m_strAddress) {
    pGroup->m_members.RemoveAll();
    pGroup->m_members.AddTail(&dlg.m_members);
    m_tree.Fill(m_pBook.get());
    return;
  }
  if (m_pBook->Find(dlg.m_strGroupName)) {
    AfxMessageBox(IDS_ADDR_GROUP_EXISTS);
    return;
  }
  // Renamed: the group leaves the groups that held it.
  m_pBook->RemoveEntry(pGroup);
  // Refilling here keeps the rows off the removed group even if AddGroup fails.
  m_tree.Fill(m_pBook.get());
  AddGroup(dlg.m_strGroupName, dlg.m_members);
}

void CAddrBookDlg::OnDelete() {
  if (!m_pBook) return;
  CPtrList selected;
  m_tree.GetSelectedEntries(selected);
  // Keys, not entries: each removal may delete an entry another row shows.
  std::vector<CString> keys;
  for (POSITION pos = selected.GetHeadPosition(); pos;)
    keys.push_back(static_cast<CAddrEntry*>(selected.GetNext(pos))->GetKey());
  for (const CString& key : keys) {
    CAddrEntry* pEntry = m_pBook->Find(key);
    // A key that is no longer found is skipped.
    if (!pEntry) continue;
    // Each group asks for confirmation, with No as the default. Refusing stops the loop, so the
    // later keys, persons included, stay in the book.
    if (IsGroupEntry(pEntry) && AfxMessageBox(IDS_ADDR_DELETE_GROUPS, MB_YESNO | MB_DEFBUTTON2) != IDYES)
      break;
    m_pBook->RemoveEntry(pEntry);
  }
  m_tree.Fill(m_pBook.get());
}

void CAddrBookDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_pBook) {
    CFileException error;
    // On failure the error text is shown, and the dialog stays open with the edits still in
    // memory.
    if (!m_pBook->Save(GetAddrBookPath(), &error)) {
      char text[512] = "";
      error.GetErrorMessage(text, sizeof text);
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  EndDialog(IDOK);
}
