/*
 * Builds and updates the FTP window's directory tree from the document's entries, each node
 * holding its entry as data. ShowPathChain rebuilds the tree as one chain of nodes and records the
 * current directory node, and ShowListedPath adds that entry's subdirectories under it.
 * AddDirectories and InsertChildren add nodes under an existing node. Activating a node either
 * toggles an entry that is already listed or drops its children and asks the frame to fetch the
 * directory. One node at a time carries the current picture, tracked by m_markedNode.
 */
#include "ftp/FtpDirTreeCtrl.h"

#include "ftp/FtpDoc.h"
#include "ftp/FtpMDIChildWnd.h"
#include "ftp/FtpNodeBatch.h"
#include "ftp/FtpNodeData.h"
#include "ftp/FtpStrings.h"
#include "ftp/FtpViews.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace {

// Bitmaps of the tree: the directory being shown and every other directory.
constexpr UINT kCurrentBitmap = 106;
constexpr UINT kDirectoryBitmap = 322;
constexpr int kCurrentImageTag = 3;
constexpr int kDirectoryImageTag = 4;

// "." and ".." entries never get nodes of their own.
bool IsDotName(const CString& name) { return name == "." || name == ".."; }

CFtpDoc* DocOf(CFtpMDIChildWnd* pFrame) { return pFrame ? pFrame->GetFtpDocument() : nullptr; }

}  // namespace

CFtpDirTreeCtrl::CFtpDirTreeCtrl() = default;

CFtpDirTreeCtrl::~CFtpDirTreeCtrl() = default;

BOOL CFtpDirTreeCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, 18, 18, 0);
  SetTreeMode(1);
  SetSpacingA(4);
  SetSpacingB(4);
  int nIndent = GetLayoutMetric(PCTLM_INDENT);
  SetLayoutMetrics(nIndent, nIndent);
  SetTimeoutMs(500);
  // Bitmaps and font are made only when not yet held, so a repeated initialisation reuses them.
  if (!m_bmpCurrent.GetSafeHandle()) m_bmpCurrent.LoadBitmap(kCurrentBitmap);
  if (!m_bmpDirectory.GetSafeHandle()) m_bmpDirectory.LoadBitmap(kDirectoryBitmap);
  m_nCurrentImage = AddImage(-1, kCurrentImageTag, m_bmpCurrent, nullptr, 1);
  m_nDirectoryImage = AddImage(-1, kDirectoryImageTag, m_bmpDirectory, nullptr, 1);
  if (!m_font.GetSafeHandle()) m_font.Attach(FtpCreateListFont());
  SetControlFont(m_font);
  return TRUE;
}

void CFtpDirTreeCtrl::Clear() {
  DeleteAllNodes();
  m_currentDirNode = nullptr;
  m_markedNode = nullptr;
}

void CFtpDirTreeCtrl::MarkCurrent(PCTNODE node) {
  if (!node || node == m_markedNode) return;
  if (m_markedNode) SetNodeImage(m_markedNode, m_nDirectoryImage);
  SetNodeImage(node, m_nCurrentImage);
  m_markedNode = node;
}

void CFtpDirTreeCtrl::UnmarkCurrent() {
  if (m_markedNode) SetNodeImage(m_markedNode, m_nDirectoryImage);
  m_markedNode = nullptr;
}

void CFtpDirTreeCtrl::ShowPathChain(CFtpNodeData* pEntry) {
  // While a current directory node is set, the tree is left as it is; ShowListedPath clears the
  // node when it is done.
  if (m_currentDirNode) return;
  // Clear also resets both node pointers, so none of them refers to a deleted node.
  Clear();
  PCTNODE parent = nullptr;
  for (CFtpNodeData* p = pEntry; p;) {
    PCTNODELIST pList = AllocNodeList(1);
    if (!pList) {
      AfxMessageBox(IDS_FTP_CANNOT_CREATE_FTP_DIRECTORY);
      return;
    }
    // Each setter returns 0 on success; the && chain stops at the first failure, and the list is
    // freed in both cases.
    BOOL bOk = SetListText(pList, 0, p->m_strName.GetLength(), p->m_strName, 0) == 0 &&
               SetListData(pList, 0, 0, p) == 0 && SetListImage(pList, 0, 0, m_nDirectoryImage, 0) == 0 &&
               SetListTextColor(pList, 0, p->GetTextColor()) == 0 &&
               (parent ? InsertChildNodes(parent, 1, pList) : InsertRootNodes(1, pList)) == 0;
    FreeNodeList(pList);
    if (!bOk) {
      AfxMessageBox(IDS_FTP_CANNOT_CREATE_FTP_DIRECTORY);
      return;
    }
    // The fresh node: the only child of a parent made one step earlier, or, after Clear, the last
    // and only root.
    PCTNODE node = parent ? GetFirstChildNode(parent) : GetRootNode(GetRootCount() - 1);
    // The first entry not flagged as a directory ends the chain and becomes the document's current
    // entry and the current directory node.
    if (!p->m_bDirectory) {
      if (CFtpDoc* pDoc = DocOf(m_pFrame)) pDoc->SetCurrent(p);
      m_currentDirNode = node;
      return;
    }
    // An entry without children ends the chain with no current directory node.
    if (p->m_children.empty()) return;
    parent = node;
    // Only the first child is followed, so the tree shows a single path, not whole directories.
    p = p->m_children.front().get();
  }
}

void CFtpDirTreeCtrl::ShowListedPath(CFtpNodeData* pEntry) {
  try {
    ShowPathChain(pEntry);
    // Without a current directory node the children go under the first root.
    PCTNODE under = m_currentDirNode ? m_currentDirNode : GetRootNode(0);
    CFtpNodeData* pCurrent = DocOf(m_pFrame) ? DocOf(m_pFrame)->GetCurrent() : pEntry;
    int nInserted = under && pCurrent ? InsertChildren(under, pCurrent) : 0;
    // The current picture is set here only when no subdirectory was inserted.
    if (nInserted == 0) MarkCurrent(m_currentDirNode);
    if (m_currentDirNode) {
      if (auto* p = static_cast<CFtpNodeData*>(GetNodeData(m_currentDirNode)))
        SetNodeTextColor(m_currentDirNode, p->GetTextColor());
      // Cleared so that the next ShowPathChain may rebuild the tree.
      m_currentDirNode = nullptr;
    }
  } catch (...) {
    // Any exception while building is reported in a message box instead of leaving the handler.
    AfxMessageBox(IDS_FTP_TREE_EXCEPTION);
  }
}

int CFtpDirTreeCtrl::InsertDirectories(PCTNODE parent, const std::vector<CFtpNodeData*>& entries) {
  std::vector<CFtpNodeData*> dirs;
  for (CFtpNodeData* p : entries)
    if (p->m_bDirectory && !IsDotName(p->m_strName)) dirs.push_back(p);
  if (dirs.empty()) return 0;
  // The first callback fills element e of a batch list from row row of dirs; the second inserts a
  // batch of nBatch elements under the parent, or as roots.
  BOOL bOk = FtpInsertInBatches(
      *this, static_cast<int>(dirs.size()),
      [&](PCTNODELIST pList, int e, int row) {
        CFtpNodeData* p = dirs[static_cast<size_t>(row)];
        return SetListText(pList, e, p->m_strName.GetLength(), p->m_strName, 0) == 0 &&
               SetListData(pList, e, 0, p) == 0 && SetListImage(pList, e, 0, m_nDirectoryImage, 0) == 0 &&
               SetListTextColor(pList, e, p->GetTextColor()) == 0;
      },
      [&](int nBatch, PCTNODELIST pList) {
        return parent ? InsertChildNodes(parent, nBatch, pList) : InsertRootNodes(nBatch, pList);
      });
  if (!bOk) {
    AfxMessageBox(IDS_FTP_CANNOT_CREATE_FTP_DIRECTORY);
    return 0;
  }
  return static_cast<int>(dirs.size());
}

void CFtpDirTreeCtrl::AddDirectories(const std::vector<CFtpNodeData*>& newEntries) {
  if (newEntries.empty()) return;
  // New directories go under the current directory node, else under the first root.
  PCTNODE under = m_currentDirNode ? m_currentDirNode : GetRootNode(0);
  InsertDirectories(under, newEntries);
}

int CFtpDirTreeCtrl::InsertChildren(PCTNODE node, CFtpNodeData* pEntry) {
  std::vector<CFtpNodeData*> children;
  for (auto& child : pEntry->m_children) children.push_back(child.get());
  return InsertDirectories(node, children);
}

void CFtpDirTreeCtrl::ShowNonUnixPath() {
  Clear();
  // For a current directory "/pub" the node reads "NonUnix Path: /pub"; it has no entry as data,
  // so activating it does nothing.
  CString text = "NonUnix Path: " + (m_pFrame ? m_pFrame->m_strCurrentDir : CString());
  PCTNODELIST pList = AllocNodeList(1);
  BOOL bOk = pList && SetListText(pList, 0, text.GetLength(), text, 0) == 0 &&
             SetListImage(pList, 0, 0, m_nDirectoryImage, 0) == 0 && InsertRootNodes(1, pList) == 0;
  if (pList) FreeNodeList(pList);
  if (!bOk) AfxMessageBox(IDS_FTP_CANNOT_CREATE_FTP_DIRECTORY);
}

void CFtpDirTreeCtrl::RecolourCurrent() {
  if (!m_currentDirNode) return;
  if (auto* p = static_cast<CFtpNodeData*>(GetNodeData(m_currentDirNode)))
    SetNodeTextColor(m_currentDirNode, p->GetTextColor());
  // MarkCurrent ignores the node that is already marked, so the picture only moves when the mark
  // changes.
  MarkCurrent(m_currentDirNode);
}

// A linear scan that compares each node's data pointer with the entry.
PCTNODE CFtpDirTreeCtrl::FindNode(const CFtpNodeData* pEntry) {
  if (!pEntry) return nullptr;
  int n = GetNodeCount();
  for (int i = 0; i < n; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    if (GetNodeData(node) == pEntry) return node;
  }
  return nullptr;
}

int CFtpDirTreeCtrl::OnNodeActivate() {
  CFtpMDIChildWnd* pFrame = m_pFrame;
  // Only while the frame is idle and showing a Unix listing; other listings have no entries behind
  // their nodes.
  if (!pFrame || !pFrame->IsIdle() || pFrame->m_listing.nMode != FTP_LISTING_UNIX) return 0;
  PCTNODE node = GetEventNode();
  auto* pEntry = node ? static_cast<CFtpNodeData*>(GetNodeData(node)) : nullptr;
  if (!pEntry) return 0;
  // Read before anything changes the node; it decides between collapsing and expanding.
  BOOL bExpanded = IsEventNodeExpanded();
  MarkCurrent(node);
  m_currentDirNode = node;
  if (CFtpDoc* pDoc = DocOf(pFrame)) pDoc->SetCurrent(pEntry);
  pFrame->SetCurrentDirectory(pEntry->m_strPath);
  pFrame->m_strTarget = pEntry->m_strPath;
  pFrame->UpdateTitle();
  CFtpFileListCtrl* pList = m_pFileView ? &m_pFileView->GetListCtrl() : nullptr;
  // An entry that is already listed is toggled and its files are shown again, with no new fetch.
  if (pEntry->m_bListed) {
    if (bExpanded)
      CollapseNode(node);
    else
      InsertChildren(node, pEntry);
    if (pList) pList->ShowEntries(pEntry);
    return 0;
  }
  // An unlisted entry loses its children, its node is collapsed, the file list is emptied and the
  // mark is removed before ChangeDir asks for the directory.
  pEntry->DeleteChildren();
  CollapseNode(node);
  if (pList) pList->Clear();
  UnmarkCurrent();
  pFrame->m_nAction = FTP_ACTION_DOWNLOAD;
  pFrame->ChangeDir();
  return 0;
}
