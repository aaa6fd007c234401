/*
 * Keeps the message list as a vector of message pointers plus a vector of selection flags kept the
 * same size. Fill reads the rows from a folder, then either makes the requested message current
 * through ShowMessage, which hands it to the text pane and marks it read, or empties the text
 * pane.
 */
#include "mail/ui/MailPaneStandIns.h"

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"

IMPLEMENT_DYNCREATE(CMailMsgView, CView)
IMPLEMENT_DYNCREATE(CMailHeaderView, CView)

void CMailListCtrl::Fill(CMailFolder* pFolder, CMailMsg* pNextCurrent) {
  // Reset before the folder is read, so a null folder leaves an empty list with no current
  // message.
  m_rows.clear();
  m_pFolder = pFolder;
  m_pCurrent = nullptr;
  if (pFolder) {
    int pos = pFolder->GetFirstMsgPos();
    while (CMailMsg* pMsg = pFolder->GetNextMsg(pos)) m_rows.push_back(pMsg);
  }
  // One flag per row, all off, so Fill leaves at most one row selected.
  m_selected.assign(m_rows.size(), false);
  // FindRow gives -1 for a null message or one not among the rows. The pane is then emptied rather
  // than left showing the previous message.
  int nRow = FindRow(pNextCurrent);
  if (nRow >= 0) {
    m_selected[nRow] = true;
    ShowMessage(pNextCurrent);
  } else if (m_pTextPane) {
    m_pTextPane->Clear();
  }
}

BOOL CMailListCtrl::GetSelectedIds(CStringList& ids) const {
  ids.RemoveAll();
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_selected[i]) ids.AddTail(m_rows[i]->id);
  return !ids.IsEmpty();
}

BOOL CMailListCtrl::GetSelectedObjects(CObArray& list) const {
  list.RemoveAll();
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_selected[i]) list.Add(m_rows[i]);
  return list.GetSize() > 0;
}

int CMailListCtrl::GetSelectedIndex() const {
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_selected[i]) return static_cast<int>(i);
  return -1;
}

// Matches by pointer identity.
int CMailListCtrl::FindRow(const CMailMsg* pMsg) const {
  for (size_t i = 0; pMsg && i < m_rows.size(); ++i)
    if (m_rows[i] == pMsg) return static_cast<int>(i);
  return -1;
}

// Out-of-range rows are ignored, including the -1 that SelectMessage passes for an unknown
// message.
void CMailListCtrl::SelectRow(int nRow, BOOL bSelect) {
  if (nRow < 0 || nRow >= GetRowCount()) return;
  m_selected[nRow] = bSelect != FALSE;
}

void CMailListCtrl::ClearSelection() { m_selected.assign(m_rows.size(), false); }

void CMailListCtrl::ShowMessage(CMailMsg* pMsg) {
  if (m_pTextPane) m_pTextPane->DisplayMessage(pMsg);
  // Marked read even when no text pane is attached.
  if (pMsg) pMsg->read = 1;
  m_pCurrent = pMsg;
}

CMailMsg* CMailListCtrl::GetRowMessage(int nRow) const {
  return nRow >= 0 && nRow < GetRowCount() ? m_rows[nRow] : nullptr;
}
