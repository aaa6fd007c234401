#pragma once
// What CNodeCtrl (a child control) and CPCTreeView (a view) share over the
// tree/list control library: one member per library call, passing the
// window first and the other arguments unchanged and returning the
// library's result; the virtual operations that subclasses override; and
// the dispatch of the control's notifications to them.
//
// The notification function is installed once per object, by InitControl.
// Handlers learn what happened from GetEventNode, GetEventIndex,
// IsEventOnLabel, IsEventNodeExpanded and GetEventReason.

#include "platform/treectl/TreeCtl.h"

template <class Base>
class CTreeCtlOps : public Base {
 public:
  // New virtual operations, in this order.
  // Installs the notification function when it is not yet installed; FALSE
  // when the window is not a tree control. Subclasses call it first, then
  // set their images and fonts.
  virtual BOOL InitControl() {
    if (!m_pfnNotify) {
      if (::SetNotifyCallback(this->m_hWnd, &CTreeCtlOps::NotifyCallback, this) != 0) return FALSE;
      m_pfnNotify = &CTreeCtlOps::NotifyCallback;
    }
    return TRUE;
  }
  // Inserts a list's first nCount entries at the end of the top level; 0 on
  // success.
  virtual int InsertRootNodes(int nCount, PCTNODELIST pList) {
    return ::InsertChildNodes(this->m_hWnd, nullptr, nCount, pList);
  }
  virtual int InsertNodesAtIndex(int nRow, int nCount, PCTNODELIST pList) {
    return ::InsertNodesAtIndex(this->m_hWnd, nRow, nCount, pList);
  }
  // Double click or Enter (PCTN_ACTIVATE), a change of the selection
  // (PCTN_SELECT), and the two other notifications; each result goes back
  // to the control.
  virtual int OnNodeActivate() { return 0; }
  virtual int OnNodeSelect() { return 0; }
  virtual int OnTreeNotify1214() { return 0; }
  virtual int OnTreeNotify1224() { return 0; }

  // The function handed to the library, with the object as user value.
  // The row and reason between code and object are not used.
  static int NotifyCallback(HWND, int nCode, int, int, void* pObject) {
    auto* p = static_cast<CTreeCtlOps*>(pObject);
    switch (nCode) {
      case PCTN_SELECT:
        return p->OnNodeSelect();
      case PCTN_ACTIVATE:
        return p->OnNodeActivate();
      case PCTN_RCLICK:
        return p->OnTreeNotify1214();
      case PCTN_BEGINDRAG:
        return p->OnTreeNotify1224();
      default:
        return 0;
    }
  }

  // Set-up.
  int SetImageSize(int nWhich, int cx, int cy, int nRedraw) {
    return ::SetImageSize(this->m_hWnd, nWhich, cx, cy, nRedraw);
  }
  int SetTreeMode(int nMode = 1) { return ::SetTreeMode(this->m_hWnd, nMode); }
  int SetSpacingA(int n) { return ::SetSpacingA(this->m_hWnd, n); }
  int SetSpacingB(int n) { return ::SetSpacingB(this->m_hWnd, n); }
  int GetLayoutMetric(int nWhich = PCTLM_INDENT) { return ::GetLayoutMetric(this->m_hWnd, nWhich); }
  int SetLayoutMetrics(int nIndent, int nRootIndent) {
    return ::SetLayoutMetrics(this->m_hWnd, nIndent, nRootIndent);
  }
  int SetTimeoutMs(int nMilliseconds) { return ::SetTimeoutMs(this->m_hWnd, nMilliseconds); }
  int AddImage(int nIndex, int nTag, HBITMAP hBitmap, HBITMAP hMask, int bTransparent) {
    return ::AddImage(this->m_hWnd, nIndex, nTag, hBitmap, hMask, bTransparent);
  }
  int AddImagePair(int nIndex, int nTag, HBITMAP hBitmap, HBITMAP hMask, HBITMAP hBitmap2, HBITMAP hMask2,
                   int bTransparent) {
    return ::AddImagePair(this->m_hWnd, nIndex, nTag, hBitmap, hMask, hBitmap2, hMask2, bTransparent);
  }
  int AddFont(HFONT hFont) { return ::AddFont(this->m_hWnd, hFont); }
  int SetControlFont(HFONT hFont) { return ::SetControlFont(this->m_hWnd, hFont); }
  int SetDisplayOption(int nOption, DWORD dwValue) {
    return ::SetDisplayOption(this->m_hWnd, nOption, dwValue);
  }

  // Node lists (they belong to no window; any object may make them, even
  // before its window exists).
  PCTNODELIST AllocNodeList(int nCount) { return ::AllocNodeList(this->m_hWnd, nCount); }
  int SetListText(PCTNODELIST pList, int nEntry, int nLength, const char* pszText, int nReserved) {
    return ::SetListText(this->m_hWnd, pList, nEntry, nLength, pszText, nReserved);
  }
  int SetListData(PCTNODELIST pList, int nEntry, int nReserved, void* pData) {
    return ::SetListData(this->m_hWnd, pList, nEntry, nReserved, pData);
  }
  int SetListImage(PCTNODELIST pList, int nEntry, int nSlot, int nImage, int nReserved) {
    return ::SetListImage(this->m_hWnd, pList, nEntry, nSlot, nImage, nReserved);
  }
  int SetListTextColor(PCTNODELIST pList, int nEntry, COLORREF crText) {
    return ::SetListTextColor(this->m_hWnd, pList, nEntry, crText);
  }
  int SetListFont(PCTNODELIST pList, int nEntry, int nFont) {
    return ::SetListFont(this->m_hWnd, pList, nEntry, nFont);
  }
  int FreeNodeList(PCTNODELIST pList) { return ::FreeNodeList(this->m_hWnd, pList); }

  // Inserting (InsertNodesAtIndex is the virtual operation above).
  int InsertChildNodes(PCTNODE parent, int nCount, PCTNODELIST pList) {
    return ::InsertChildNodes(this->m_hWnd, parent, nCount, pList);
  }
  int InsertSiblingNodes(PCTNODE node, int bBefore, int nCount, PCTNODELIST pList) {
    return ::InsertSiblingNodes(this->m_hWnd, node, bBefore, nCount, pList);
  }

  // Changes.
  int DeleteNode(PCTNODE node) { return ::DeleteNode(this->m_hWnd, node); }
  int DeleteAllNodes() { return ::DeleteAllNodes(this->m_hWnd); }
  int CollapseNode(PCTNODE node) { return ::CollapseNode(this->m_hWnd, node); }
  int SetNodeText(PCTNODE node, int nLength, const char* pszText, int nReserved) {
    return ::SetNodeText(this->m_hWnd, node, nLength, pszText, nReserved);
  }
  int SetNodeImage(PCTNODE node, int nImage) { return ::SetNodeImage(this->m_hWnd, node, nImage); }
  int SetImageAtIndex(int nRow, int nSlot, int nImage, int nReserved) {
    return ::SetImageAtIndex(this->m_hWnd, nRow, nSlot, nImage, nReserved);
  }
  int SetNodeFont(PCTNODE node, int nFont) { return ::SetNodeFont(this->m_hWnd, node, nFont); }
  int SetNodeTextColor(PCTNODE node, COLORREF crText) {
    return ::SetNodeTextColor(this->m_hWnd, node, crText);
  }

  // Walking.
  int GetRootCount() { return ::GetRootCount(this->m_hWnd); }
  PCTNODE GetRootNode(int nIndex = 0) { return ::GetRootNode(this->m_hWnd, nIndex); }
  PCTNODE GetFirstChildNode(PCTNODE node) { return ::GetFirstChildNode(this->m_hWnd, node); }
  PCTNODE GetNextSiblingNode(PCTNODE node) { return ::GetNextSiblingNode(this->m_hWnd, node); }
  PCTNODE GetParentNode(PCTNODE node) { return ::GetParentNode(this->m_hWnd, node); }
  int GetNodeLevel(PCTNODE node) { return ::GetNodeLevel(this->m_hWnd, node); }
  int GetNodeCount() { return ::GetNodeCount(this->m_hWnd); }
  PCTNODE GetNodeAtIndex(int nRow) { return ::GetNodeAtIndex(this->m_hWnd, nRow); }
  int GetNodeIndex(PCTNODE node) { return ::GetNodeIndex(this->m_hWnd, node); }
  const char* GetTextAtIndex(int nRow) { return ::GetTextAtIndex(this->m_hWnd, nRow); }
  void* GetNodeData(PCTNODE node) { return ::GetNodeData(this->m_hWnd, node); }

  // Selection and caret.
  int SelectNode(PCTNODE node, int bSelect) { return ::SelectNode(this->m_hWnd, node, bSelect); }
  int SelectIndex(int nRow, int bSelect) { return ::SelectIndex(this->m_hWnd, nRow, bSelect); }
  int SelectAll(int bSelect) { return ::SelectAll(this->m_hWnd, bSelect); }
  PCTNODE GetSelectedNode() { return ::GetSelectedNode(this->m_hWnd); }
  PCTNODE GetFirstSelectedNode() { return ::GetFirstSelectedNode(this->m_hWnd); }
  PCTNODE GetNextSelectedNode(PCTNODE node) { return ::GetNextSelectedNode(this->m_hWnd, node); }
  int GetSelectedIndex() { return ::GetSelectedIndex(this->m_hWnd); }
  int IsNodeSelected(PCTNODE node) { return ::IsNodeSelected(this->m_hWnd, node); }
  int SetCaretNode(PCTNODE node) { return ::SetCaretNode(this->m_hWnd, node); }
  int SetCaretIndex(int nRow) { return ::SetCaretIndex(this->m_hWnd, nRow); }
  int GetCaretIndex() { return ::GetCaretIndex(this->m_hWnd); }
  int GetTopIndex() { return ::GetTopIndex(this->m_hWnd); }
  int SetTopIndex(int nRow) { return ::SetTopIndex(this->m_hWnd, nRow); }

  // Hit test, drop target, events.
  int HitTest(int x, int y) { return ::HitTest(this->m_hWnd, x, y); }
  int SetDropTargetNode(PCTNODE node, int nFlags) { return ::SetDropTargetNode(this->m_hWnd, node, nFlags); }
  int SetDropTargetIndex(int nRow, int nFlags) { return ::SetDropTargetIndex(this->m_hWnd, nRow, nFlags); }
  PCTNODE GetEventNode() { return ::GetEventNode(this->m_hWnd); }
  int GetEventIndex() { return ::GetEventIndex(this->m_hWnd); }
  int IsEventOnLabel() { return ::IsEventOnLabel(this->m_hWnd); }
  int IsEventNodeExpanded() { return ::IsEventNodeExpanded(this->m_hWnd); }
  int GetEventReason() { return ::GetEventReason(this->m_hWnd); }

 protected:
  // The installed notification function; null until InitControl installs
  // it.
  PCTNOTIFYPROC m_pfnNotify = nullptr;
};
