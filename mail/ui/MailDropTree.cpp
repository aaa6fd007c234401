/*
 * The folder tree control is tied to the mail document here. Node records are resolved to the
 * document's folders: server names by their tag, folder names by their name. Selecting a node
 * shows that folder in the frame's message list through ShowFolder. m_pShown holds the folder on
 * display, so selecting the same node again does nothing. SetDocument and FillAndSelect rebuild
 * the nodes from the document's folder tree and reset it. A drop from the list finds the folder
 * under the screen point, moves or copies the list's selected messages there and has the frame
 * refresh its panes.
 */
#include "mail/ui/MailDropTree.h"

#include <algorithm>

#include "mail/store/FolderName.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailDropView.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailUiStrings.h"
#include "net/MailMessages.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

IMPLEMENT_DYNAMIC(CMailDropTree, CFolderTreeCtrl)

BEGIN_MESSAGE_MAP(CMailDropTree, CFolderTreeCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// A folder with this many messages or more gets the advice to tidy up.
constexpr int kManyMessages = 100;

// These are the two folders that CanDropAt refuses as drop targets.
BOOL IsOutboxOrSentMsg(const CString& name) { return name == "Outbox" || name == "SentMsg"; }

}  // namespace

CMailDropTree::CMailDropTree() = default;

CMailDropTree::~CMailDropTree() = default;

BOOL CMailDropTree::InitControl() { return CFolderTreeCtrl::InitControl(); }

CMailFolder* CMailDropTree::FolderOfNode(void* pNodeData) const {
  auto* pObject = static_cast<CObject*>(pNodeData);
  if (!pObject || !m_pDoc) return nullptr;
  if (pObject->IsKindOf(RUNTIME_CLASS(CPopServerName)))
    return m_pDoc->FindFolder(static_cast<CPopServerName*>(pObject)->tag);
  if (pObject->IsKindOf(RUNTIME_CLASS(CFolderName)))
    return m_pDoc->FindFolder(static_cast<CFolderName*>(pObject)->name);
  return nullptr;
}

void CMailDropTree::SetDocument(CGetMailDoc* pDoc) {
  DeleteAllNodes();
  m_pDoc = pDoc;
  m_pTree = pDoc ? pDoc->GetFolderTree() : nullptr;
  FillFolders(m_pTree);
  // m_pShown is cleared first so that SelectIndex's OnNodeSelect shows the first folder even if it
  // was the one shown before. It is then set again quietly, so a missing folder shows no second
  // box.
  m_pShown = nullptr;
  SelectIndex(0);
  m_pShown = GetSelectedFolderQuiet();
}

void CMailDropTree::FillAndSelect(CGetMailDoc* pDoc, const char* name) {
  int count = GetNodeCount();
  DeleteAllNodes();
  m_pDoc = pDoc;
  m_pTree = pDoc ? pDoc->GetFolderTree() : nullptr;
  FillFolders(m_pTree);
  // The search covers the larger of the node counts before and after the refill; an index past the
  // new end gives no node and is skipped.
  count = std::max(count, GetNodeCount());
  // When no folder node matches the name, nFound stays 0 and the first node is selected.
  int nFound = 0;
  for (int i = 0; i < count; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    auto* pObject = node ? static_cast<CObject*>(GetNodeData(node)) : nullptr;
    if (pObject && pObject->IsKindOf(RUNTIME_CLASS(CFolderName)) &&
        static_cast<CFolderName*>(pObject)->name.CompareNoCase(name) == 0) {
      nFound = i;
      break;
    }
  }
  SelectAll(0);
  SetCaretIndex(nFound);
  // The base SelectIndex is called, not this class's, so OnNodeSelect does not run again;
  // OnNodeSelect itself calls this method.
  CFolderTreeCtrl::SelectIndex(nFound, 1);
  m_pShown = GetSelectedFolderQuiet();
}

CMailFolder* CMailDropTree::GetSelectedFolderQuiet() {
  if (!GetSafeHwnd()) return nullptr;
  PCTNODE node = GetFirstSelectedNode();
  return node ? FolderOfNode(GetNodeData(node)) : nullptr;
}

CMailFolder* CMailDropTree::GetSelectedFolder() {
  if (!GetSafeHwnd()) return nullptr;
  PCTNODE node = GetFirstSelectedNode();
  if (!node) return nullptr;
  auto* pObject = static_cast<CObject*>(GetNodeData(node));
  if (!pObject) return nullptr;
  // Only server and folder nodes name a document folder. Any other node gives null without the
  // message box.
  if (!pObject->IsKindOf(RUNTIME_CLASS(CPopServerName)) && !pObject->IsKindOf(RUNTIME_CLASS(CFolderName)))
    return nullptr;
  CMailFolder* pFolder = FolderOfNode(pObject);
  if (!pFolder) AfxMessageBox(IDS_MAIL_FOLDER_NOT_FOUND, MB_OK | MB_ICONEXCLAMATION);
  return pFolder;
}

int CMailDropTree::OnNodeSelect() {
  CMailFolder* pFolder = GetSelectedFolder();
  // Clicking the folder already on display does not refill the list.
  if (!pFolder || pFolder == m_pShown) return 0;
  if (m_pTree) {
    CFolderName* pNode = m_pTree->FindFolder(pFolder->GetName());
    // Opening a folder that has the new-mail mark clears the mark and rebuilds the tree, so the
    // node is drawn without it. The same folder is then reselected by name.
    if (pNode && pNode->newMail) {
      pNode->newMail = 0;
      FillAndSelect(m_pDoc, pFolder->GetName());
    }
  }
  m_pShown = pFolder;
  ShowFolder(pFolder);
  return 0;
}

int CMailDropTree::OnNodeActivate() {
  CMailFolder* pFolder = GetSelectedFolder();
  CGetMailMDIChildWnd* pFrame = m_pPane ? m_pPane->GetFrame() : nullptr;
  // The command is posted, so Get New Mail runs after this handler has returned.
  if (pFolder && pFolder->GetName() == "Inbox" && pFrame) pFrame->PostMessage(WM_COMMAND, ID_MAIL_GET_NEW, 0);
  return 0;
}

void CMailDropTree::ShowFolder(CMailFolder* pFolder) {
  if (!pFolder) return;
  CGetMailMDIChildWnd* pFrame = m_pPane ? m_pPane->GetFrame() : nullptr;
  int count = pFolder->GetMessageCount();
  CString text;
  // Example: a folder of 120 messages gets its count followed by the too-many advice. With 99
  // messages the second argument is an empty string.
  text.Format(AfxLoadString(IDS_MAIL_MESSAGE_COUNT), count,
              count >= kManyMessages ? AfxLoadString(IDS_MAIL_TOO_MANY_MESSAGES).c_str() : "");
  if (pFrame) pFrame->SendMessage(WM_MAIL_STATUSTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The folder takes the frame's sort column before the list fills from it.
  if (pFrame && pFolder->GetSortColumn() != pFrame->GetSortColumn())
    pFolder->SetSortColumn(pFrame->GetSortColumn());
  // An empty folder has no message to show, so the text pane is cleared.
  if (pFrame && count == 0) pFrame->ClearTextPane();
  CMailHeaderView* pList = pFrame ? pFrame->GetHeaderView() : nullptr;
  if (!pList) return;
  pList->GetListCtrl().Fill(pFolder);
}

void CMailDropTree::SelectIndex(int i) {
  SelectAll(0);
  SetCaretIndex(i);
  CFolderTreeCtrl::SelectIndex(i, 1);
  // Unlike FillAndSelect, this runs OnNodeSelect, which shows the folder unless it is already on
  // display.
  OnNodeSelect();
}

void CMailDropTree::SelectFirst() {
  SelectIndex(0);
  m_pShown = GetSelectedFolderQuiet();
}

void CMailDropTree::OnLButtonDown(UINT nFlags, CPoint point) {
  CFolderTreeCtrl::OnLButtonDown(nFlags, point);
  // The base handles the click's selection first; OnNodeSelect then shows whatever folder is now
  // selected.
  OnNodeSelect();
}

CMailFolder* CMailDropTree::FolderAtPoint(int x, int y) {
  if (!GetSafeHwnd()) return nullptr;
  POINT pt{x, y};
  ScreenToClient(&pt);
  if (!HitTest(pt.x, pt.y)) return nullptr;
  PCTNODE node = GetEventNode();
  return node ? FolderOfNode(GetNodeData(node)) : nullptr;
}

BOOL CMailDropTree::CanDropAt(int x, int y) {
  CMailFolder* pTarget = FolderAtPoint(x, y);
  CMailFolder* pSelected = GetSelectedFolderQuiet();
  // The drop is refused onto the folder the messages come from (compared by name) and onto Outbox
  // or SentMsg.
  return pTarget && pSelected && pTarget->GetName() != pSelected->GetName() &&
         !IsOutboxOrSentMsg(pTarget->GetName());
}

void CMailDropTree::OnDropMessages(int x, int y) {
  // The high bit of GetKeyState is the Ctrl key's state at the moment of the drop, so holding Ctrl
  // makes the drop a copy.
  DropMessages(x, y, (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
}

void CMailDropTree::DropMessages(int x, int y, BOOL bCopy) {
  if (!CanDropAt(x, y)) return;
  CMailFolder* pTarget = FolderAtPoint(x, y);
  CMailFolder* pSource = GetSelectedFolderQuiet();
  CGetMailMDIChildWnd* pFrame = m_pPane ? m_pPane->GetFrame() : nullptr;
  CMailHeaderView* pList = pFrame ? pFrame->GetHeaderView() : nullptr;
  CStringList ids(10);
  if (!pList || !pList->GetSelectedIds(ids)) return;
  // For a move, the message to select once the rows have left is chosen before they move.
  if (!bCopy && m_pPane) m_pPane->SetNextCurrentMessage(pSource, ids);
  // The last argument is 0 for a copy and 1 for a move.
  pTarget->MoveCopyMessages(pSource, ids, bCopy ? 0 : 1);
  // pFrame is not null here, because pList came from it.
  pFrame->RefreshPanes(bCopy);
}
