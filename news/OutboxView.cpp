/*
 * Shows the outbox document's items as rows of a node list control that fills the view. The view
 * creates the control, keeps it sized to its client area and hands it the focus. OnInitialUpdate
 * fills the control from the document, and OnUpdate follows the document's hints: an added item
 * gets a row at the end, a removed item loses its row, and hint 0 refills everything. Each row
 * stores its item pointer as node data, which is how RemoveItem and GetSelectedItem get from a row
 * back to an item.
 */
#include "news/OutboxView.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "news/OutboxDoc.h"
#include "news/PostNewsStrings.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Window.h"
#include "platform/ui/MessageBox.h"

namespace {

// The row pictures; every row shows the first.
constexpr UINT kBitmaps[] = {220, 274, 273};
// Scroll bars in both directions; the control has no border of its own.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL;

}  // namespace

BOOL COutboxListCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  // Row pictures are 18 by 18 pixels.
  SetImageSize(0, 18, 18, 0);
  SetSpacingA(4);
  SetSpacingB(4);
  for (int i = 0; i < 3; ++i) {
    // Bitmaps are loaded only once, so a second InitControl reuses them.
    if (!m_bitmaps[i].GetSafeHandle()) m_bitmaps[i].LoadBitmap(kBitmaps[i]);
    // AddImagePair's result is the image index. A bitmap that failed to load counts as index 0.
    const int nImage = m_bitmaps[i].GetSafeHandle()
                           ? AddImagePair(-1, i + 1, m_bitmaps[i], nullptr, m_bitmaps[i], nullptr, 1)
                           : 0;
    // Only the first bitmap's index is kept for the rows, and a negative result is clamped to 0.
    if (i == 0) m_nImage = std::max(nImage, 0);
  }
  LOGFONT lf{};
  lf.lfWeight = FW_BOLD;
  {
    CClientDC dc(this);
    // Converts 8 points to pixels for this screen. At 96 dpi, MulDiv(8, 96, 72) rounds 10.67 to
    // 11, giving a height of -11; the negative value asks for character height.
    lf.lfHeight = -MulDiv(8, dc.GetDeviceCaps(LOGPIXELSY), 72);
  }
  std::strcpy(lf.lfFaceName, "Courier New");
  // Frees any font from an earlier InitControl so it can be made again.
  m_font.DeleteObject();
  if (m_font.CreateFontIndirect(&lf)) SetControlFont(m_font);
  return TRUE;
}

CString COutboxListCtrl::RowText(const CNewsOutBoxItem* pItem) {
  return pItem->m_strSubject.IsEmpty() ? CString("<<No Subject>>") : pItem->m_strSubject;
}

void COutboxListCtrl::Fill(COutboxDoc* pDoc) {
  // Old rows are removed first. A null document leaves the list empty.
  DeleteAllNodes();
  if (!pDoc) return;
  const CObList& items = pDoc->GetItems();
  POSITION pos = items.GetHeadPosition();
  while (pos) {
    // Rows are inserted in blocks of kInsertBlock. For example, 1200 items go in as 512, 512 and
    // 176.
    PCTNODELIST pList = AllocNodeList(kInsertBlock);
    if (!pList) {
      AfxMessageBox(IDS_OUTBOX_CANNOT_CREATE_ITEMS);
      break;
    }
    int n = 0;
    bool bOk = true;
    for (; pos && n < kInsertBlock; ++n) {
      auto* pItem = static_cast<CNewsOutBoxItem*>(items.GetNext(pos));
      const CString text = RowText(pItem);
      // Each setter returns 0 on success; the first failure ends the block.
      bOk = SetListText(pList, n, text.GetLength(), text, 0) == 0 && SetListData(pList, n, 0, pItem) == 0 &&
            SetListImage(pList, n, 0, m_nImage, 0) == 0;
      if (!bOk) break;
    }
    // The block is inserted only if every row in it was set; n is the number of rows filled.
    if (bOk) bOk = InsertRootNodes(n, pList) == 0;
    // The node list is freed whether or not the insert worked.
    FreeNodeList(pList);
    // Filling stops at the first failure; rows from earlier blocks stay.
    if (!bOk) {
      AfxMessageBox(IDS_OUTBOX_CANNOT_CREATE_ITEMS);
      break;
    }
  }
  // The top row gets both the caret and the selection.
  if (GetNodeCount() > 0) {
    SetCaretIndex(0);
    SelectIndex(0, TRUE);
  }
}

void COutboxListCtrl::AddItem(CNewsOutBoxItem* pItem) {
  PCTNODELIST pList = AllocNodeList(1);
  if (!pList) return;
  const CString text = RowText(pItem);
  SetListText(pList, 0, text.GetLength(), text, 0);
  SetListData(pList, 0, 0, pItem);
  SetListImage(pList, 0, 0, m_nImage, 0);
  InsertRootNodes(1, pList);
  FreeNodeList(pList);
  // Clears the old selection so the new last row is the only one selected.
  SelectAll(FALSE);
  const int nLast = GetNodeCount() - 1;
  if (nLast >= 0) {
    SetCaretIndex(nLast);
    SelectIndex(nLast, TRUE);
  }
}

void COutboxListCtrl::RemoveItem(CNewsOutBoxItem* pItem) {
  // A linear scan by node data; only the first matching row is deleted.
  for (int i = 0; i < GetNodeCount(); ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    if (GetNodeData(node) == pItem) {
      DeleteNode(node);
      return;
    }
  }
}

void COutboxListCtrl::GetSelectedItem(CObList& list) {
  PCTNODE node = GetFirstSelectedNode();
  // Only the first selected node counts, and a row without data adds nothing.
  if (node && GetNodeData(node)) list.AddTail(static_cast<CObject*>(GetNodeData(node)));
}

// The view ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(COutboxView, CView)

BEGIN_MESSAGE_MAP(COutboxView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

COutboxDoc* COutboxView::GetOutboxDoc() const { return dynamic_cast<COutboxDoc*>(m_pDocument); }

int COutboxView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // The control starts at 2 by 2 pixels; OnSize then sizes it to the view.
  if (!m_list.Create(m_hWnd, 0, 0, 2, 2, kListStyle, 0, 1)) return -1;
  m_list.InitControl();
  m_list.SetFocus();
  return 0;
}

void COutboxView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // Never smaller than 2 by 2 pixels, even when the view collapses.
  if (m_list.m_hWnd) m_list.MoveWindow(0, 0, std::max(cx, 2), std::max(cy, 2));
}

void COutboxView::OnSetFocus(CWnd*) {
  // The view passes its focus on, so keys reach the list.
  if (m_list.m_hWnd) m_list.SetFocus();
}

void COutboxView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_list.Fill(GetOutboxDoc());
}

void COutboxView::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  auto* pItem = static_cast<CNewsOutBoxItem*>(pHint);
  if (lHint == COutboxDoc::hintItemAdded && pItem)
    m_list.AddItem(pItem);
  else if (lHint == COutboxDoc::hintItemRemoved && pItem)
    m_list.RemoveItem(pItem);
  else if (lHint == 0)
    m_list.Fill(GetOutboxDoc());
}

// Nothing is painted here because the list control covers the whole client area.
void COutboxView::OnDraw(CDC*) {}
