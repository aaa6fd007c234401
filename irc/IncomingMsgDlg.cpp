/*
 * Implements the modeless incoming list. The session document creates it with Create, feeds it
 * rows through AddEntry and holds it in m_pIncomingDlg. Each row's item data is its index in
 * m_entries. Selecting a row enables Join for an invitation or Reply otherwise, and acting on it
 * calls the document's JoinChannel or OpenQuery. Close and Escape destroy the window,
 * PostNcDestroy deletes the object, and the destructor clears the document's pointer only while it
 * still points here.
 */
#include "irc/IncomingMsgDlg.h"

#include "irc/IrcDoc.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"

BEGIN_MESSAGE_MAP(CIncomingMsgDlg, CDialog)
ON_LBN_SELCHANGE(IDC_IRC_INCOMING_LIST, OnSelChange)
ON_LBN_DBLCLK(IDC_IRC_INCOMING_LIST, ActOnSelection)
ON_BN_CLICKED(IDC_IRC_INCOMING_JOIN, ActOnSelection)
ON_BN_CLICKED(IDC_IRC_INCOMING_REPLY, ActOnSelection)
END_MESSAGE_MAP()

CIncomingMsgDlg::CIncomingMsgDlg(CIRCDoc* pDoc) : m_pDoc(pDoc) {}

CIncomingMsgDlg::~CIncomingMsgDlg() {
  if (m_pDoc && m_pDoc->m_pIncomingDlg == this) m_pDoc->m_pIncomingDlg = nullptr;
}

BOOL CIncomingMsgDlg::Create(CWnd* pParent) {
  if (!CDialog::Create(IDD_IRC_INCOMING, pParent)) return FALSE;
  // It comes while the user may be typing: the keys stay where they are
  // typed (an Enter here would close the box).
  ShowWindow(SW_SHOWNOACTIVATE);
  return TRUE;
}

BOOL CIncomingMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The window has no system menu: "Close" is the way out.
  ModifyStyle(WS_SYSMENU, 0);
  return TRUE;
}

void CIncomingMsgDlg::AddEntry(const char* pszName, const char* pszText, int nKind) {
  if (GetEntryCount() > kMaxEntries) return;
  auto entry = std::make_unique<Entry>();
  entry->strName = pszName ? pszName : "";
  entry->strText = pszText ? pszText : "";
  entry->nKind = nKind;
  auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_IRC_INCOMING_LIST));
  if (!pList) return;
  // The entry is stored only once its row exists, so item data n always indexes m_entries[n].
  int nRow = pList->AddString(entry->strText);
  if (nRow < 0) return;
  pList->SetItemData(nRow, static_cast<DWORD_PTR>(m_entries.size()));
  m_entries.push_back(std::move(entry));
}

void CIncomingMsgDlg::OnSelChange() {
  auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_IRC_INCOMING_LIST));
  int nRow = pList ? pList->GetCurSel() : -1;
  if (nRow < 0) return;
  auto i = static_cast<size_t>(pList->GetItemData(nRow));
  if (i >= m_entries.size()) return;
  // Join is enabled only for an invitation, Reply only for any other kind.
  BOOL bInvitation = m_entries[i]->nKind == KIND_INVITATION;
  if (CWnd* pJoin = GetDlgItem(IDC_IRC_INCOMING_JOIN)) pJoin->EnableWindow(bInvitation);
  if (CWnd* pReply = GetDlgItem(IDC_IRC_INCOMING_REPLY)) pReply->EnableWindow(!bInvitation);
}

void CIncomingMsgDlg::ActOnSelection() {
  auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_IRC_INCOMING_LIST));
  int nRow = pList ? pList->GetCurSel() : -1;
  if (nRow < 0 || !m_pDoc) return;
  auto i = static_cast<size_t>(pList->GetItemData(nRow));
  if (i >= m_entries.size()) return;
  // A copy: the session may add entries meanwhile.
  const Entry entry = *m_entries[i];
  if (entry.nKind == KIND_INVITATION)
    m_pDoc->JoinChannel(entry.strName, "", 0);
  else
    m_pDoc->OpenQuery(entry.strName, 0);
}

// The dialog is modeless, so OK and Cancel destroy the window instead of ending a modal loop;
// PostNcDestroy then frees the object.
void CIncomingMsgDlg::OnOK() { DestroyWindow(); }

void CIncomingMsgDlg::OnCancel() { DestroyWindow(); }

void CIncomingMsgDlg::PostNcDestroy() { delete this; }
