// The news window's header pane.

#include "news/ArticleHeaderView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsText.h"
#include "news/NewsView.h"
#include "news/NewsViewStrings.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"

namespace {

// The pictures' resources: the thread pair (closed, open), then one per
// article state in the order of the image indexes after the thread.
constexpr UINT kThreadClosed = 255;
constexpr UINT kThreadOpen = 265;
// The loops in OnInitialUpdate read entries 0 through imgCount - 2 of this array, so it must hold
// at least imgCount - 1 resources; entry i goes into m_bitmaps[i + 2] and becomes image index i +
// 1.
const UINT kArticleBitmaps[] = {220, 716, 271, 272, 273, 274};
// OnContextMenu loads this menu resource and tracks its second submenu (index 1), not the menu
// itself.
constexpr UINT kContextMenu = 178;
// The control's style: the group pane's with the tree lines bit, which the
// control takes as SetTreeMode.
constexpr DWORD kHeaderPaneStyle = 0x56332431;
// PreCreateWindow strips this bit from the window style, and OnInitialUpdate tests it in
// kHeaderPaneStyle to call SetTreeMode(1), so the tree lines reach the control through its own
// call rather than through the style.
constexpr DWORD kTreeLinesBit = 0x2000;

// Subjects and names are shown with their encoded words decoded.
const char* SubjectOrStandIn(const CArticleHeader* pHeader, CString& storage) {
  if (pHeader->GetFieldLength(HDR_FIELD_SUBJECT)) {
    const char* pszSubject = pHeader->GetField(HDR_FIELD_SUBJECT);
    if (!std::strstr(pszSubject, "=?")) return pszSubject;
    storage = DecodeHeaderText(pszSubject);
    return storage;
  }
  storage = AfxLoadString(pHeader->GetFieldLength(HDR_FIELD_FROM) ? IDS_NEWS_NO_SUBJECT_TEXT
                                                                  : IDS_NEWS_BOGUS_ARTICLE);
  return storage;
}

// "%5s" right-aligns the Lines field in five columns, e.g. "42" becomes "   42"; a longer value is
// not cut. A header without the field gets "    0", which keeps the same width, so the subjects
// after it line up.
CString LinesText(const CArticleHeader* pHeader) {
  CString text;
  if (pHeader->GetFieldLength(HDR_FIELD_LINES))
    text.Format("%5s", pHeader->GetField(HDR_FIELD_LINES));
  else
    text = "    0";
  return text;
}

// A null From field gives an empty name. The buffer holds the From field's length plus a
// terminator, so ExtractDisplayName must write no more than that; unique_ptr frees it once the
// decoded copy has been made.
CString DisplayName(const CArticleHeader* pHeader) {
  const char* pszFrom = pHeader->GetField(HDR_FIELD_FROM);
  if (!pszFrom) return CString();
  std::unique_ptr<char[]> buffer(new char[pHeader->GetFieldLength(HDR_FIELD_FROM) + 1]);
  ExtractDisplayName(pszFrom, buffer.get());
  return DecodeHeaderText(buffer.get());
}

// Lower case of ASCII letters, for the subject search.
std::string Lowered(const char* psz) {
  // A null pointer is treated as an empty string, so FindTopic can pass a header without a
  // subject.
  std::string s(psz ? psz : "");
  // Each char is cast to unsigned char before std::tolower, because passing a negative char value
  // other than EOF to it is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

IMPLEMENT_DYNCREATE(CArticleHeaderView, CPCTreeView)

BEGIN_MESSAGE_MAP(CArticleHeaderView, CPCTreeView)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_CONTEXTMENU()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CArticleHeaderView::CArticleHeaderView() = default;
CArticleHeaderView::~CArticleHeaderView() = default;

BOOL CArticleHeaderView::PreCreateWindow(CREATESTRUCT& cs) {
  // When the base class refuses the creation, FALSE is passed on so the window is not created.
  if (!CPCTreeView::PreCreateWindow(cs)) return FALSE;
  // The style is assigned, not OR-ed, so any bits the base class set in cs.style are replaced by
  // the pane's own style.
  cs.style = kHeaderPaneStyle & ~kTreeLinesBit;
  return TRUE;
}

CNewsMDIChildWnd* CArticleHeaderView::GetNewsFrame() const {
  // m_pFrame is cached by OnInitialUpdate; before that each call looks the parent frame up again,
  // and the result is null when the parent is not a CNewsMDIChildWnd.
  return m_pFrame ? m_pFrame : dynamic_cast<CNewsMDIChildWnd*>(GetParentFrame());
}

CGroupEntry* CArticleHeaderView::CurrentGroup() const {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  return pFrame ? pFrame->GetCurrentGroup() : nullptr;
}

void CArticleHeaderView::OnInitialUpdate() {
  CPCTreeView::OnInitialUpdate();
  m_pDoc = dynamic_cast<CNewsDoc*>(GetDocument());
  m_pFrame = dynamic_cast<CNewsMDIChildWnd*>(GetParentFrame());
  // When the control cannot be set up, no images or fonts are added and the view stays without
  // them.
  if (!InitControl()) return;
  if (kHeaderPaneStyle & kTreeLinesBit) SetTreeMode(1);
  SetImageSize(0, 18, 18, 0);
  SetSpacingA(4);
  SetSpacingB(4);
  // The bitmaps are loaded once, guarded by the first one's handle, so a second initial update
  // reuses them; the images are still added to the control each time.
  if (!m_bitmaps[0].GetSafeHandle()) {
    m_bitmaps[0].LoadBitmap(kThreadClosed);
    m_bitmaps[1].LoadBitmap(kThreadOpen);
    for (int i = 0; i < imgCount - 1; ++i) m_bitmaps[i + 2].LoadBitmap(kArticleBitmaps[i]);
  }
  // The thread image is a pair: the closed bitmap and the open one. A negative result from
  // AddImagePair or AddImage is stored as 0, so m_nImages never holds a negative index.
  m_nImages[imgThread] =
      std::max(0, AddImagePair(-1, kThreadClosed, m_bitmaps[0], nullptr, m_bitmaps[1], nullptr, 1));
  // Index i uses resource kArticleBitmaps[i - 1] and bitmap m_bitmaps[i + 1]: for i = 1 that is
  // the first array entry and m_bitmaps[2], right after the two thread bitmaps.
  for (int i = 1; i < imgCount; ++i)
    m_nImages[i] =
        std::max(0, AddImage(-1, static_cast<int>(kArticleBitmaps[i - 1]), m_bitmaps[i + 1], nullptr, 1));
  SetFonts();
}

void CArticleHeaderView::SetFonts() {
  // Fonts need both the document's header font and a live control; before OnInitialUpdate this
  // returns without change.
  if (!m_pDoc || !m_hWnd) return;
  LOGFONT lf{};
  m_pDoc->m_fontHeaders.ToLogFont(lf);
  // The old fonts are deleted before new ones are made from the document's current header font, so
  // a font change does not leave the previous GDI objects behind.
  m_font.DeleteObject();
  m_fontBold.DeleteObject();
  if (m_font.CreateFontIndirect(&lf)) {
    SetControlFont(static_cast<HFONT>(m_font.GetSafeHandle()));
    // m_nFont becomes -1 once the control font is set; -1 is the value FillList and this loop pass
    // for ordinary rows.
    m_nFont = -1;
  }
  lf.lfWeight = FW_BOLD;
  if (m_fontBold.CreateFontIndirect(&lf))
    m_nBoldFont = AddFont(static_cast<HFONT>(m_fontBold.GetSafeHandle()));
  // Existing rows are reassigned so a font change reaches rows built earlier: rows of threads with
  // more than one article get the bold font, all others m_nFont.
  for (int i = 0, n = GetNodeCount(); i < n; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    SetNodeFont(node, IsThreadRow(node) ? m_nBoldFont : m_nFont);
  }
}

void CArticleHeaderView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (!m_hWnd) return;
  // Only two hints are handled here: a font change rebuilds the fonts and repaints, and a colour
  // change recolours each row without rebuilding them. Any other hint is ignored.
  if (lHint == CNewsDoc::hintHeaderFont) {
    SetFonts();
    Invalidate();
  } else if (lHint == CNewsDoc::hintHeaderColors) {
    RedrawAll();
  }
}

// Texts, pictures, colours ---------------------------------------------------------

CString CArticleHeaderView::FormatThreadText(const CArticleThread* pThread) {
  // storage lives for the whole function, so the pointer SubjectOrStandIn returns stays valid
  // while it is appended. For example, a thread of 3 articles on "Hi" gives "    3 Hi", and a
  // thread of one 12-line article gives "   12 Hi (Name)".
  CString text, storage;
  if (!pThread || pThread->GetArticleCount() == 0) return text;
  const CArticleHeader* pFirst = pThread->GetArticle(0);
  if (pThread->GetArticleCount() > 1) {
    text.Format("%5d ", pThread->GetArticleCount());
    text += SubjectOrStandIn(pFirst, storage);
    return text;
  }
  text = LinesText(pFirst) + " ";
  text += SubjectOrStandIn(pFirst, storage);
  if (pFirst->GetFieldLength(HDR_FIELD_FROM)) text += " (" + DisplayName(pFirst) + ")";
  return text;
}

CString CArticleHeaderView::FormatChildText(const CArticleHeader* pHeader) {
  CString text = LinesText(pHeader) + " ";
  if (pHeader->GetFieldLength(HDR_FIELD_FROM))
    text += " " + DisplayName(pHeader);
  else if (pHeader->GetFieldLength(HDR_FIELD_SUBJECT))
    text += DecodeHeaderText(pHeader->GetField(HDR_FIELD_SUBJECT));
  else
    text += AfxLoadString(IDS_NEWS_BOGUS_ARTICLE);
  return text;
}

CString CArticleHeaderView::FormatShortThreadText(const CArticleThread* pThread) {
  CString text;
  if (!pThread || pThread->GetArticleCount() == 0) return text;
  const CArticleHeader* pFirst = pThread->GetArticle(0);
  if (pThread->GetArticleCount() > 1)
    text.Format("%5d ", pThread->GetArticleCount());
  else
    text = LinesText(pFirst) + " ";
  if (pFirst->GetFieldLength(HDR_FIELD_SUBJECT))
    text += DecodeHeaderText(pFirst->GetField(HDR_FIELD_SUBJECT));
  else if (pFirst->GetFieldLength(HDR_FIELD_FROM))
    text += DecodeHeaderText(pFirst->GetField(HDR_FIELD_FROM));
  else
    text += AfxLoadString(IDS_NEWS_BOGUS_ARTICLE);
  return text;
}

int CArticleHeaderView::ArticleImage(const CArticleHeader* pHeader, BOOL bRefresh) {
  // bRefresh changes the priority. For a header with both HDR_HASBODY and HDR_ATTACHMENT, building
  // rows (FALSE) gives imgBody, while refreshing a row (TRUE) gives imgAttachment. The refresh
  // order also puts expired before retrieving. The result indexes m_nImages, not the control's
  // image list.
  if (bRefresh) {
    if (pHeader->TestFlag(HDR_ATTACHMENT)) return imgAttachment;
    if (pHeader->TestFlag(HDR_HASBODY)) return imgBody;
    if (pHeader->TestFlag(HDR_EXPIRED)) return imgExpired;
    if (pHeader->TestFlag(HDR_RETRIEVING)) return imgRetrieving;
  } else {
    if (pHeader->TestFlag(HDR_HASBODY)) return imgBody;
    if (pHeader->TestFlag(HDR_ATTACHMENT)) return imgAttachment;
    if (pHeader->TestFlag(HDR_RETRIEVING)) return imgRetrieving;
    if (pHeader->TestFlag(HDR_EXPIRED)) return imgExpired;
  }
  if (pHeader->TestFlag(HDR_MARKED)) return imgMarked;
  return imgPlain;
}

COLORREF CArticleHeaderView::ArticleColor(const CArticleHeader* pHeader) const {
  // HDR_EXPIRED is tested together with HDR_READ, so an expired article can take the read colour
  // as well; without a document the colour is 0.
  const BOOL bRead = pHeader->TestFlag(HDR_READ | HDR_EXPIRED);
  return m_pDoc ? m_pDoc->m_colors[bRead ? CNewsDoc::colorHeaderRead : CNewsDoc::colorHeaderUnread] : 0;
}

COLORREF CArticleHeaderView::ThreadColor(const CArticleThread* pThread) const {
  // A thread takes the unread colour while any of its articles is unread, as its HasUnread
  // reports.
  return m_pDoc
             ? m_pDoc
                   ->m_colors[pThread->HasUnread() ? CNewsDoc::colorHeaderUnread : CNewsDoc::colorHeaderRead]
             : 0;
}

// Rows ----------------------------------------------------------------------------

CArticleHeader* CArticleHeaderView::RowHeader(PCTNODE node) {
  // A thread of one article is treated as that article, so a root row holding a single-article
  // thread behaves as an article row. A thread of several articles, or a node without data, gives
  // null.
  auto* pItem = node ? static_cast<CArticleItem*>(GetNodeData(node)) : nullptr;
  if (!pItem) return nullptr;
  if (pItem->IsArticle()) return static_cast<CArticleHeader*>(pItem);
  auto* pThread = static_cast<CArticleThread*>(pItem);
  return pThread->GetArticleCount() == 1 ? pThread->GetArticle(0) : nullptr;
}

BOOL CArticleHeaderView::IsThreadRow(PCTNODE node) {
  auto* pItem = node ? static_cast<CArticleItem*>(GetNodeData(node)) : nullptr;
  // Only threads with more than one article count as thread rows; a thread of one is shown and
  // handled as an article.
  return pItem && !pItem->IsArticle() && pItem->GetArticleCount() > 1;
}

void CArticleHeaderView::FillList(PCTNODELIST pList, int nEntry, CArticleItem* pItem) {
  CString text;
  // Each entry's data is the item itself, a header or a thread, and GetNodeData hands that pointer
  // back later. A single-article thread gets the article's image, colour and normal font, but the
  // thread's text, which includes the subject and the sender.
  if (pItem->IsArticle()) {
    auto* pHeader = static_cast<CArticleHeader*>(pItem);
    text = FormatChildText(pHeader);
    SetListImage(pList, nEntry, 0, m_nImages[ArticleImage(pHeader, FALSE)], 0);
    SetListTextColor(pList, nEntry, ArticleColor(pHeader));
    SetListFont(pList, nEntry, m_nFont);
  } else {
    auto* pThread = static_cast<CArticleThread*>(pItem);
    text = FormatThreadText(pThread);
    if (pThread->GetArticleCount() > 1) {
      SetListImage(pList, nEntry, 0, m_nImages[imgThread], 0);
      SetListTextColor(pList, nEntry, ThreadColor(pThread));
      SetListFont(pList, nEntry, m_nBoldFont);
    } else {
      SetListImage(pList, nEntry, 0, m_nImages[ArticleImage(pThread->GetArticle(0), FALSE)], 0);
      SetListTextColor(pList, nEntry, ArticleColor(pThread->GetArticle(0)));
      SetListFont(pList, nEntry, m_nFont);
    }
  }
  SetListText(pList, nEntry, text.GetLength(), text, 0);
  SetListData(pList, nEntry, 0, pItem);
}

void CArticleHeaderView::ClearHeaders() {
  // Rows of another group, or none, take the place of any held selection.
  m_held = HeldSelection{};
  if (m_hWnd) DeleteAllNodes();
}

void CArticleHeaderView::RebuildHeaders() {
  // RebuildHeaders drops any held selection; RebuildKeepingSelection copies it before calling here
  // for that reason.
  m_held = HeldSelection{};
  if (!m_hWnd) return;
  DeleteAllNodes();
  CGroupEntry* pEntry = CurrentGroup();
  if (!m_pDoc || !pEntry) return;
  const int nThreads = m_pDoc->GetThreadCount(pEntry);
  if (nThreads <= 0) return;
  // One node list of kInsertBlock entries is reused: after each full block is inserted, nFill goes
  // back to 0 and the next threads overwrite the same entries. For example, with 2 × kInsertBlock
  // + 3 non-empty threads, two full blocks and then a final block of 3 are inserted.
  PCTNODELIST pList = AllocNodeList(kInsertBlock);
  if (!pList) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_HEADERS);
    return;
  }
  int nFill = 0;
  for (int i = 0; i < nThreads; ++i) {
    CArticleThread* pThread = m_pDoc->GetThread(i, pEntry);
    // Empty threads are skipped, so nFill counts only filled entries and can lag behind i.
    if (!pThread || pThread->GetArticleCount() == 0) continue;
    FillList(pList, nFill, pThread);
    if (++nFill == kInsertBlock) {
      if (InsertRootNodes(nFill, pList) != 0) {
        AfxMessageBox(IDS_NEWS_CANNOT_CREATE_HEADERS);
        // After a failed insert, nFill is set to 0 so the final partial insert below is skipped
        // and only one message appears.
        nFill = 0;
        break;
      }
      nFill = 0;
    }
  }
  if (nFill > 0 && InsertRootNodes(nFill, pList) != 0) AfxMessageBox(IDS_NEWS_CANNOT_CREATE_HEADERS);
  FreeNodeList(pList);
  // Only root rows are built here; child rows appear when a thread is expanded, here for all
  // threads when the document asks for expanded threads.
  if (m_pDoc->m_bExpandThreads) ExpandAll();
}

void CArticleHeaderView::RefreshArticleRow(PCTNODE node) {
  CArticleHeader* pHeader = RowHeader(node);
  if (!pHeader) return;
  // The refresh image order is used here, so an attachment that has its body shows as an
  // attachment once its state changes.
  SetNodeImage(node, m_nImages[ArticleImage(pHeader, TRUE)]);
  SetNodeTextColor(node, ArticleColor(pHeader));
}

void CArticleHeaderView::RefreshThreadColor(PCTNODE node) {
  auto* pItem = static_cast<CArticleItem*>(GetNodeData(node));
  if (!pItem) return;
  // Article rows and single-article thread rows get their image and colour redone; a row of
  // several articles keeps its thread picture, and only its colour follows its members.
  if (pItem->IsArticle() || pItem->GetArticleCount() == 1)
    RefreshArticleRow(node);
  else
    SetNodeTextColor(node, ThreadColor(static_cast<CArticleThread*>(pItem)));
}

void CArticleHeaderView::RedrawArticles(const CArticleNumberSet& articles) {
  if (!m_hWnd) return;
  // Only existing rows are scanned, so articles inside closed threads, which have no rows yet, are
  // not touched.
  for (int i = 0, n = GetNodeCount(); i < n; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    CArticleHeader* pHeader = RowHeader(node);
    if (pHeader && articles.count(pHeader->m_nArticle)) RefreshArticleRow(node);
  }
}

// A one-element set lets a single article go through the same scan.
void CArticleHeaderView::RedrawArticle(DWORD nArticle) { RedrawArticles(CArticleNumberSet{nArticle}); }

void CArticleHeaderView::RedrawSelected() {
  // Only the selected row's image and colour are refreshed, and nothing happens before the window
  // exists.
  if (PCTNODE node = m_hWnd ? GetSelectedNode() : nullptr) RefreshArticleRow(node);
}

void CArticleHeaderView::RedrawAll() {
  if (!m_hWnd) return;
  // Every row is recoloured, and article rows also get their images redone.
  for (int i = 0, n = GetNodeCount(); i < n; ++i) RefreshThreadColor(GetNodeAtIndex(i));
}

void CArticleHeaderView::ExpandThread(PCTNODE node) {
  // Children are created lazily and only once: a thread row that already has a first child is left
  // as it is.
  if (!IsThreadRow(node) || GetFirstChildNode(node)) return;
  auto* pThread = static_cast<CArticleThread*>(static_cast<CArticleItem*>(GetNodeData(node)));
  const int nCount = pThread->GetArticleCount();
  PCTNODELIST pList = AllocNodeList(nCount);
  if (!pList) return;
  for (int i = 0; i < nCount; ++i) FillList(pList, i, pThread->GetArticle(i));
  // All children go in with one insert, in the thread's article order, using a list sized to the
  // article count.
  InsertChildNodes(node, nCount, pList);
  FreeNodeList(pList);
}

void CArticleHeaderView::ExpandAll() {
  if (!m_hWnd) return;
  // The root count is read once; inserting children does not change the number of roots.
  for (int i = 0, n = GetRootCount(); i < n; ++i) {
    PCTNODE node = GetRootNode(i);
    if (IsThreadRow(node)) ExpandThread(node);
  }
}

void CArticleHeaderView::CollapseAll() {
  if (!m_hWnd) return;
  for (int i = 0, n = GetRootCount(); i < n; ++i) {
    PCTNODE node = GetRootNode(i);
    // Only threads whose children were created are collapsed; closed threads with no child rows
    // are skipped.
    if (IsThreadRow(node) && GetFirstChildNode(node)) CollapseNode(node);
  }
}

// Selection -----------------------------------------------------------------------

CArticleHeader* CArticleHeaderView::GetSelectedHeader() {
  PCTNODE node = m_hWnd ? GetSelectedNode() : nullptr;
  // A thread row of several articles gives null, so callers see no header while such a row is
  // selected.
  return node ? RowHeader(node) : nullptr;
}

PCTNODE CArticleHeaderView::FindArticleRow(DWORD nArticle, const std::string& idKey) {
  // With an empty key, only the number decides. With a key, the first pass needs both the number
  // and the key to match, and the second pass needs the key alone. For example, a held article
  // numbered 1005 whose group was renumbered so that it is now 1002 fails the first pass and is
  // found by its Message-ID in the second.
  auto matches = [&](const CArticleHeader* pHeader, bool bByNumber) {
    if (bByNumber && pHeader->m_nArticle != nArticle) return false;
    return idKey.empty() ? bByNumber : MessageIdKey(pHeader->GetFieldView(HDR_FIELD_MESSAGE_ID)) == idKey;
  };
  for (bool bByNumber : {true, false}) {
    // Without a key there is no second pass, since it would match nothing.
    if (!bByNumber && idKey.empty()) break;
    auto rowOf = [&]() -> PCTNODE {
      // The node count is read on each scan because ExpandThread adds rows between scans.
      for (int i = 0, n = GetNodeCount(); i < n; ++i) {
        PCTNODE node = GetNodeAtIndex(i);
        const CArticleHeader* pHeader = RowHeader(node);
        if (pHeader && matches(pHeader, bByNumber)) return node;
      }
      return nullptr;
    };
    PCTNODE node = rowOf();
    // A child of a closed thread has a row once the thread is open.
    for (int i = 0, n = GetRootCount(); !node && i < n; ++i) {
      PCTNODE root = GetRootNode(i);
      if (!IsThreadRow(root) || GetFirstChildNode(root)) continue;
      auto* pThread = static_cast<CArticleThread*>(static_cast<CArticleItem*>(GetNodeData(root)));
      for (int m = 0; m < pThread->GetArticleCount(); ++m) {
        if (!matches(pThread->GetArticle(m), bByNumber)) continue;
        // Finding a match opens the thread as a side effect, which is how a child of a closed
        // thread gets a row to return.
        ExpandThread(root);
        node = rowOf();
        break;
      }
    }
    if (node) return node;
  }
  return nullptr;
}

BOOL CArticleHeaderView::SelectArticle(DWORD nArticle) {
  if (!m_hWnd) return FALSE;
  // Looking up by number alone runs only the first pass; the row found is selected and shown,
  // which can mark it read in ShowRow.
  PCTNODE node = FindArticleRow(nArticle, std::string());
  if (!node) return FALSE;
  MakeCaret(node);
  ShowRow(node);
  return TRUE;
}

namespace {

// The flags that change what the article pane shows for a header.
constexpr DWORD kTextFlags = HDR_HASBODY | HDR_EXPIRED | HDR_ATTACHMENT | HDR_RETRIEVING;

}  // namespace

// GetSelectedHeader and ShownHeader must run before DeleteAllNodes, since both read the rows or
// the shown article; dwTextFlags keeps only the kTextFlags bits, which RebuildKeepingSelection
// compares later.
void CArticleHeaderView::HoldSelection() {
  // Held already (a second change before the rows came back): the rows
  // are gone, and what was remembered first still holds.
  if (!m_hWnd || m_held.bHeld) return;
  m_held = HeldSelection{};
  m_held.bHeld = true;
  if (const CArticleHeader* pHeader = GetSelectedHeader()) {
    m_held.bArticle = true;
    m_held.nArticle = pHeader->m_nArticle;
    m_held.idKey = MessageIdKey(pHeader->GetFieldView(HDR_FIELD_MESSAGE_ID));
  }
  if (const CArticleHeader* pShown = ShownHeader()) m_held.dwTextFlags = pShown->m_dwFlags & kTextFlags;
  DeleteAllNodes();
}

void CArticleHeaderView::RebuildKeepingSelection() {
  // The held state is copied first because RebuildHeaders resets m_held.
  const HeldSelection held = m_held;
  m_held = HeldSelection{};
  RebuildHeaders();
  if (!m_hWnd) return;
  if (held.bArticle) {
    // The caret is set without ShowRow, so restoring the selection does not mark the article read;
    // FindArticleRow may open a closed thread to reach it.
    if (PCTNODE node = FindArticleRow(held.nArticle, held.idKey); node && RowHeader(node)) MakeCaret(node);
  }
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  CNewsView* pArticle = pFrame ? pFrame->GetArticleView() : nullptr;
  CGroupEntry* pEntry = CurrentGroup();
  if (!pArticle || !pArticle->GetShownArticle().bShown) return;
  CArticleHeader* pShown = ShownHeader();
  if (!pShown || !m_pDoc || !pEntry) {
    // The article on screen is gone: no text stands for it.
    pArticle->ClearArticle();
    return;
  }
  // The pane keeps the text it shows; it is built again only where it
  // changed.
  if ((pShown->m_dwFlags & kTextFlags) != held.dwTextFlags) {
    m_pDoc->GetArticleText(pShown, pEntry);
    pArticle->ShowArticleText(pEntry, pShown);
  }
}

CArticleHeader* CArticleHeaderView::ShowSelectedRow() {
  PCTNODE node = m_hWnd ? GetSelectedNode() : nullptr;
  // A thread row of several articles has no header, so nothing is shown and null is returned.
  if (!node || !RowHeader(node)) return nullptr;
  ShowRow(node);
  return RowHeader(node);
}

CArticleHeader* CArticleHeaderView::ShownHeader() {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  CNewsView* pArticle = pFrame ? pFrame->GetArticleView() : nullptr;
  CGroupEntry* pEntry = CurrentGroup();
  if (!pArticle || !m_pDoc || !pEntry || !pArticle->GetShownArticle().bShown) return nullptr;
  const CNewsView::CShownArticle& shown = pArticle->GetShownArticle();
  // An article without a Message-ID is known by its number only, and only
  // a header without one too can be it: a renumbering may have given that
  // number to another article.
  auto matches = [&shown](const CArticleHeader* pHeader) {
    return MessageIdKey(pHeader->GetFieldView(HDR_FIELD_MESSAGE_ID)) == shown.idKey;
  };
  // The lookup by number comes first; a hit whose key differs is not taken.
  if (CArticleHeader* pHeader = m_pDoc->FindArticle(pEntry, shown.nArticle); pHeader && matches(pHeader))
    return pHeader;
  // A new numbering gave it another number.
  CNewsGroupItem* pItem = shown.idKey.empty() ? nullptr : m_pDoc->GetGroupItem(pEntry);
  if (!pItem) return nullptr;
  for (const auto& pHeader : pItem->m_headers)
    if (matches(pHeader.get())) return pHeader.get();
  return nullptr;
}

CArticleHeader* CArticleHeaderView::TakeSelectedHeader(BOOL bShow) {
  if (!m_hWnd) return nullptr;
  CWnd* pOld = CWnd::GetFocus();
  // Whether a row was chosen is recorded before SetFocus, since taking the focus runs OnSetFocus,
  // which may select a row for the user.
  const BOOL bChosen = GetFirstSelectedNode() != nullptr;
  if (pOld != this) SetFocus();
  // Taking the focus selects the topmost row when none is selected; a pane
  // that cannot take it (a hidden window) does the same here. The command
  // acts on that row's article: it is shown, when the caller asks.
  SelectRowForUser();
  // Only a row selected here on the user's behalf is shown, and only when bShow asks for it; a row
  // the user had chosen is left as it was.
  if (PCTNODE node = bChosen || !bShow ? nullptr : GetSelectedNode()) ShowRow(node);
  CArticleHeader* pHeader = GetSelectedHeader();
  // The focus goes back to the previous window only if that window still exists.
  if (pOld && pOld != this && ::IsWindow(pOld->m_hWnd)) pOld->SetFocus();
  return pHeader;
}

void CArticleHeaderView::MakeCaret(PCTNODE node) {
  // All other rows are deselected first, so the caret row becomes the only selection.
  SelectAll(FALSE);
  SetCaretNode(node);
  SelectNode(node, TRUE);
}

void CArticleHeaderView::SelectCaretRow() {
  if (GetNodeCount() == 0) return;
  int nRow = GetCaretIndex();
  // With no caret the topmost visible row is used, and a negative top index is clamped to 0. The
  // row is selected but not shown.
  if (nRow < 0) nRow = std::max(0, GetTopIndex());
  PCTNODE node = GetNodeAtIndex(nRow);
  if (node) MakeCaret(node);
}

void CArticleHeaderView::SelectRowForUser() {
  if (GetNodeCount() == 0 || GetFirstSelectedNode()) return;
  // Selected, not shown: showing would mark it read, and the user did not
  // choose it.
  SelectCaretRow();
}

int CArticleHeaderView::OnNodeSelect() {
  // The counter lets OnLButtonDown tell whether the base click handler raised a select event.
  ++m_nSelectEvents;
  // Activation events come through this handler too and are passed to OnNodeActivate.
  if (GetEventReason() == PCTR_ACTIVATE) return OnNodeActivate();
  if (GetNodeCount() == 0) return 0;
  PCTNODE node = GetEventNode();
  if (!node) return 0;
  // A row a ctrl-click deselected (or the caret moved alone to) is not the
  // one the commands answer: the pane shows the row they do, or nothing.
  if (!IsNodeSelected(node)) {
    node = GetSelectedNode();
    if (!node) {
      CNewsMDIChildWnd* pFrame = GetNewsFrame();
      if (CNewsView* pArticle = pFrame ? pFrame->GetArticleView() : nullptr) pArticle->ClearArticle();
      return 0;
    }
  }
  ShowRow(node);
  return 0;
}

// A click on the row that is already the only selection changes nothing in
// the control, but the user asks to see that article: it is shown again.
void CArticleHeaderView::OnLButtonDown(UINT nFlags, CPoint point) {
  const int nBefore = m_nSelectEvents;
  CPCTreeView::OnLButtonDown(nFlags, point);
  // Ctrl and shift clicks are skipped because they change the set of selected rows rather than
  // asking to see one article.
  if (!m_hWnd || m_nSelectEvents != nBefore || (nFlags & (MK_CONTROL | MK_SHIFT))) return;
  PCTNODE node = GetSelectedNode();
  // The article is shown again only when the clicked row is the one and only selected row.
  if (node && GetFirstSelectedNode() == node && GetNextSelectedNode(node) == nullptr) ShowRow(node);
}

void CArticleHeaderView::ShowRow(PCTNODE node) {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  CGroupEntry* pEntry = CurrentGroup();
  // Without a frame, a document or a current group nothing happens, and the article pane keeps
  // what it shows.
  if (!pFrame || !m_pDoc || !pEntry) return;
  CNewsView* pArticle = pFrame->GetArticleView();
  CArticleHeader* pHeader = RowHeader(node);
  if (!pHeader) {
    if (pArticle) pArticle->ClearArticle();
    return;
  }
  // The text is fetched before the flags are tested; an article is marked read only when its body
  // is present or it has expired, so one still waiting for its body stays unread.
  m_pDoc->GetArticleText(pHeader, pEntry);
  if (!pHeader->TestFlag(HDR_READ) && pHeader->TestFlag(HDR_HASBODY | HDR_EXPIRED)) {
    pHeader->SetFlag(HDR_READ);
    RefreshArticleRow(node);
    // The parent thread's colour follows its members, so it is refreshed with the child, and other
    // windows get the changed number.
    if (PCTNODE parent = GetParentNode(node)) RefreshThreadColor(parent);
    CArticleNumberSet numbers{pHeader->m_nArticle};
    TellOthers(CNewsUpdate::headersChanged, &numbers);
  }
  if (pArticle) pArticle->ShowArticleText(pEntry, pHeader);
  // The group is flagged modified each time a row is shown, even when no flag changed.
  m_pDoc->SetGroupModified(pEntry, TRUE);
}

int CArticleHeaderView::OnNodeActivate() {
  PCTNODE node = GetEventNode();
  if (!node) node = GetSelectedNode();
  if (!node) return 0;
  // Activating a thread row toggles it: an open thread closes, and a closed one opens at its first
  // article.
  if (IsThreadRow(node)) {
    if (GetFirstChildNode(node)) {
      CollapseNode(node);
    } else {
      ExpandThread(node);
      // The thread opens at its first article, shown as a click shows it.
      if (PCTNODE child = GetFirstChildNode(node)) {
        MakeCaret(child);
        ShowRow(child);
      }
    }
    return 0;
  }
  CArticleHeader* pHeader = RowHeader(node);
  // An attachment article is assembled rather than shown, and no fetch is started.
  if (pHeader && pHeader->TestFlag(HDR_ATTACHMENT)) {
    AssembleAttachment(pHeader);
    return 0;
  }
  // Enter on a row selected for the user chooses it: the pane waits for
  // its body, shown and read when it arrives.
  if (pHeader && ShownHeader() != pHeader) ShowRow(node);
  // Runs for any activated row that is not a thread or an attachment: every article in the
  // selection still lacking a body is requested.
  GetArticlesForSelection();
  return 0;
}

void CArticleHeaderView::TellOthers(int nCode, const CArticleNumberSet* pArticles) {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  if (!pFrame) return;
  // The update carries the code, the current group and the caller's article set, which may be null
  // as it is after deletions.
  CNewsUpdate update;
  update.nCode = nCode;
  update.pEntry = CurrentGroup();
  update.pArticles = pArticles;
  pFrame->UpdateOtherWindows(update);
}

// Fetching and marks --------------------------------------------------------------

void CArticleHeaderView::GetArticlesForSelection() {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  if (!m_hWnd || !pFrame) return;
  CArticleHeaderRefs list;
  // taken holds the Message-IDs of articles added through thread rows; a selected article row
  // whose ID is already there is not added again.
  std::set<std::string> taken;
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node)) {
    if (IsThreadRow(node)) {
      auto* pThread = static_cast<CArticleThread*>(static_cast<CArticleItem*>(GetNodeData(node)));
      for (CArticleHeader* pMember : pThread->m_members) {
        // Articles that have a body or are already retrieving are never requested again.
        if (pMember->TestFlag(HDR_HASBODY | HDR_RETRIEVING)) continue;
        list.push_back(pMember);
        if (pMember->GetFieldLength(HDR_FIELD_MESSAGE_ID))
          taken.insert(std::string(pMember->GetFieldView(HDR_FIELD_MESSAGE_ID)));
      }
      continue;
    }
    CArticleHeader* pHeader = RowHeader(node);
    // Single rows without a Message-ID are skipped, unlike thread members.
    if (!pHeader || !pHeader->GetFieldLength(HDR_FIELD_MESSAGE_ID) ||
        pHeader->TestFlag(HDR_HASBODY | HDR_RETRIEVING) ||
        taken.count(std::string(pHeader->GetFieldView(HDR_FIELD_MESSAGE_ID))))
      continue;
    list.push_back(pHeader);
  }
  // Afterwards the selection shrinks to the caret row, and the request goes out only when
  // something is missing.
  SelectAll(FALSE);
  SelectCaretRow();
  if (!list.empty()) pFrame->GetArticles(list, CurrentGroup(), FALSE);
}

void CArticleHeaderView::RetrieveNextUnread() {
  // NextUnread shows the row it lands on; when it finds none, the current selection is still
  // fetched.
  NextUnread();
  GetArticlesForSelection();
}

void CArticleHeaderView::MarkForRetrieval(BOOL bToggle) {
  if (!m_hWnd) return;
  CArticleNumberSet changed;
  auto change = [&](CArticleHeader* pHeader) {
    // Articles that have a body, are retrieving or have expired cannot be marked. With bToggle, as
    // from the 'm' key, a marked article is unmarked; otherwise each one is marked.
    if (pHeader->TestFlag(HDR_HASBODY | HDR_RETRIEVING | HDR_EXPIRED)) return false;
    if (bToggle && pHeader->TestFlag(HDR_MARKED))
      pHeader->ClearFlag(HDR_MARKED);
    else
      pHeader->SetFlag(HDR_MARKED);
    changed.insert(pHeader->m_nArticle);
    return true;
  };
  // The selected rows are copied before any change, so the walk does not depend on the selection
  // while rows are refreshed.
  std::vector<PCTNODE> selected;
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node))
    selected.push_back(node);
  std::set<PCTNODE> doneThreads;
  for (PCTNODE node : selected) {
    // A child row whose thread row was already handled in this pass is skipped, so its article is
    // not toggled twice.
    if (PCTNODE parent = GetParentNode(node); parent && doneThreads.count(parent)) continue;
    if (IsThreadRow(node)) {
      auto* pThread = static_cast<CArticleThread*>(static_cast<CArticleItem*>(GetNodeData(node)));
      for (CArticleHeader* pMember : pThread->m_members) change(pMember);
      // A thread's own row keeps its thread picture; only its open child rows get new images.
      for (PCTNODE child = GetFirstChildNode(node); child; child = GetNextSiblingNode(child))
        RefreshArticleRow(child);
      doneThreads.insert(node);
    } else if (CArticleHeader* pHeader = RowHeader(node); pHeader && change(pHeader)) {
      RefreshArticleRow(node);
    }
  }
  FinishMarking(changed);
}

void CArticleHeaderView::MarkRead(BOOL bRead) {
  if (!m_hWnd) return;
  CArticleNumberSet changed;
  // Unlike marking, this applies to every member of a selected thread, whatever its flags.
  auto change = [&](CArticleHeader* pHeader) {
    if (bRead)
      pHeader->SetFlag(HDR_READ);
    else
      pHeader->ClearFlag(HDR_READ);
    changed.insert(pHeader->m_nArticle);
  };
  std::vector<PCTNODE> selected;
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node))
    selected.push_back(node);
  std::set<PCTNODE> parents;
  for (PCTNODE node : selected) {
    if (IsThreadRow(node)) {
      auto* pThread = static_cast<CArticleThread*>(static_cast<CArticleItem*>(GetNodeData(node)));
      for (CArticleHeader* pMember : pThread->m_members) change(pMember);
      RefreshThreadColor(node);
      for (PCTNODE child = GetFirstChildNode(node); child; child = GetNextSiblingNode(child))
        RefreshArticleRow(child);
    } else if (CArticleHeader* pHeader = RowHeader(node);
               pHeader && !pHeader->TestFlag(HDR_RETRIEVING | HDR_EXPIRED)) {
      change(pHeader);
      RefreshArticleRow(node);
      // The parents are gathered in a set, so each thread is recoloured once after all its
      // children have changed.
      if (PCTNODE parent = GetParentNode(node)) parents.insert(parent);
    }
  }
  // A thread's colour follows its members.
  for (PCTNODE parent : parents) RefreshThreadColor(parent);
  FinishMarking(changed);
}

void CArticleHeaderView::FinishMarking(const CArticleNumberSet& changed) {
  // The selection shrinks to the caret row, and other windows get the set of changed numbers,
  // which may be empty.
  if (m_pDoc && CurrentGroup()) m_pDoc->SetGroupModified(CurrentGroup(), TRUE);
  SelectAll(FALSE);
  SelectCaretRow();
  TellOthers(CNewsUpdate::headersChanged, &changed);
}

// Navigation -----------------------------------------------------------------------

void CArticleHeaderView::NextArticle() {
  if (!m_hWnd) return;
  const int nCaret = GetCaretIndex();
  if (nCaret < 0) return;
  // The index is clamped to the last row, so on the last row the same article is shown again; for
  // example, caret 4 of 6 rows moves to 5.
  PCTNODE node = GetNodeAtIndex(std::min(nCaret + 1, GetNodeCount() - 1));
  if (!node) return;
  // A thread row ahead is opened and the caret goes to its first child rather than stopping on the
  // thread row.
  if (IsThreadRow(node)) {
    ExpandThread(node);
    node = GetFirstChildNode(node);
  }
  if (!node) return;
  MakeCaret(node);
  ShowRow(node);
}

void CArticleHeaderView::PreviousArticle() {
  if (!m_hWnd) return;
  const int nCaret = GetCaretIndex();
  if (nCaret < 0) return;
  int nRow = std::max(nCaret - 1, 0);
  PCTNODE node = GetNodeAtIndex(nRow);
  if (!node) return;
  if (IsThreadRow(node)) {
    // An open thread row just above means the caret was on its first child, so the move skips past
    // the thread to the row before it; at row 0 nothing happens.
    if (GetFirstChildNode(node)) {
      if (nRow == 0) return;
      node = GetNodeAtIndex(nRow - 1);
    } else {
      // A closed thread above is opened, and the caret goes to its last child, the article just
      // before the current one in reading order.
      ExpandThread(node);
      PCTNODE last = GetFirstChildNode(node);
      for (PCTNODE next = last; next; next = GetNextSiblingNode(next)) last = next;
      node = last;
    }
  }
  if (!node) return;
  MakeCaret(node);
  ShowRow(node);
}

BOOL CArticleHeaderView::CaretIfUnread(PCTNODE node) {
  // Thread rows have no header and are never chosen; a single-article root row counts as an
  // article.
  CArticleHeader* pHeader = RowHeader(node);
  if (!pHeader || pHeader->TestFlag(HDR_READ)) return FALSE;
  MakeCaret(node);
  ShowRow(node);
  return TRUE;
}

BOOL CArticleHeaderView::NextUnread() {
  if (!m_hWnd) return FALSE;
  const int nCaret = GetCaretIndex();
  if (nCaret < 0) return FALSE;
  // GetNodeCount is read on each step because opening a thread inserts its children right after
  // index i, where the scan reaches them next.
  for (int i = nCaret + 1; i < GetNodeCount(); ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    if (IsThreadRow(node)) {
      // Its children follow it: the scan goes on into them.
      ExpandThread(node);
      continue;
    }
    if (CaretIfUnread(node)) return TRUE;
  }
  // No unread article after the caret gives a beep and FALSE, and the caret stays where it was.
  MessageBeep(MB_ICONASTERISK);
  return FALSE;
}

BOOL CArticleHeaderView::PreviousUnread() {
  if (!m_hWnd) return FALSE;
  const int nCaret = GetCaretIndex();
  if (nCaret < 0) return FALSE;
  for (int i = nCaret - 1; i >= 0; --i) {
    PCTNODE node = GetNodeAtIndex(i);
    if (IsThreadRow(node)) {
      // Open threads are passed over going backwards, because their children sit at higher indexes
      // that were already scanned.
      if (!GetFirstChildNode(node)) {
        ExpandThread(node);
        // Resume at its last child (the loop steps back once).
        int nLast = i;
        for (PCTNODE child = GetFirstChildNode(node); child; child = GetNextSiblingNode(child)) ++nLast;
        // For example, a thread at 7 with 3 children gets them at 8 to 10; nLast is 10 and i
        // becomes 11, which the loop's --i turns into 10.
        i = nLast + 1;
      }
      continue;
    }
    if (CaretIfUnread(node)) return TRUE;
  }
  MessageBeep(MB_ICONASTERISK);
  return FALSE;
}

BOOL CArticleHeaderView::FindTopic(const CString& strText, BOOL bCaseSensitive, BOOL bMark, int nMarking,
                                   BOOL bNext) {
  if (!m_hWnd) return FALSE;
  // With bNext and no caret the index is -1 + 1 = 0, so the search starts at the top, the same as
  // a fresh search.
  const int nStart = bNext ? GetCaretIndex() + 1 : 0;
  const std::string text = bCaseSensitive ? std::string(strText.c_str()) : Lowered(strText);
  // The selection is cleared first, so the marks applied below reach only the row found.
  SelectAll(FALSE);
  for (int i = std::max(0, nStart); i < GetNodeCount(); ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    // Only root rows are searched, by their thread's first subject; the raw field is compared, so
    // encoded words are not decoded first.
    if (GetParentNode(node)) continue;
    auto* pItem = static_cast<CArticleItem*>(GetNodeData(node));
    if (!pItem || pItem->IsArticle() || pItem->GetArticleCount() == 0) continue;
    const char* pszSubject = static_cast<CArticleThread*>(pItem)->GetArticle(0)->GetField(HDR_FIELD_SUBJECT);
    const std::string subject =
        bCaseSensitive ? std::string(pszSubject ? pszSubject : "") : Lowered(pszSubject);
    if (subject.find(text) == std::string::npos) continue;
    // The row found shows as a click shows it, before the marks the user
    // asked for, so that Mark as Unread holds with a retrieval mark too.
    MakeCaret(node);
    ShowRow(node);
    if (bMark) MarkForRetrieval(FALSE);
    // nMarking 0 marks read and 1 marks unread; any other value leaves the read flag as ShowRow
    // set it.
    if (nMarking == 0)
      MarkRead(TRUE);
    else if (nMarking == 1)
      MarkRead(FALSE);
    // The caret is set again after marking, since FinishMarking reselects the caret row.
    MakeCaret(node);
    return TRUE;
  }
  // When nothing matches, the caret row is selected again before the message.
  SelectCaretRow();
  AfxMessageBox(IDS_NEWS_NO_MATCHING_TEXT);
  return FALSE;
}

// Deleting ---------------------------------------------------------------------

void CArticleHeaderView::DeleteSelectedArticleOnly() {
  // The selected row is made the only selection, so only its article (or thread) is deleted.
  PCTNODE node = m_hWnd ? GetSelectedNode() : nullptr;
  if (!node) return;
  MakeCaret(node);
  DeleteSelectedArticles();
}

void CArticleHeaderView::DeleteSelectedArticles(BOOL bAsk) {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  CGroupEntry* pEntry = CurrentGroup();
  // Nothing is done without a selection, and when bAsk is set the user must confirm.
  if (!m_hWnd || !m_pDoc || !pEntry || !GetFirstSelectedNode()) return;
  if (bAsk && AfxMessageBox(IDS_NEWS_CONFIRM_DELETE_ARTICLES, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  struct Row {
    PCTNODE node;
    PCTNODE parent;  // of a child row whose thread row is not selected
  };
  std::vector<Row> rows;
  // The map is keyed by article number, so an article reached through both its thread row and its
  // own row is deleted once.
  CArticleNumberMap articles;
  // The row that takes the place of the first one deleted gets the caret.
  const int nFirst = GetNodeIndex(GetFirstSelectedNode());
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node)) {
    PCTNODE parent = GetParentNode(node);
    // A parent is kept only for a child row whose thread row is not selected; that thread row
    // stays and may need relabeling.
    rows.push_back({node, parent && !IsNodeSelected(parent) ? parent : nullptr});
    auto* pItem = static_cast<CArticleItem*>(GetNodeData(node));
    if (!pItem) continue;
    if (pItem->IsArticle()) {
      auto* pHeader = static_cast<CArticleHeader*>(pItem);
      articles[pHeader->m_nArticle] = pHeader;
    } else {
      for (CArticleHeader* pMember : static_cast<CArticleThread*>(pItem)->m_members)
        articles[pMember->m_nArticle] = pMember;
    }
  }
  // The document frees the headers and the threads left empty: the rows
  // are taken out without looking at their data again, and the other
  // windows showing the group let theirs go first.
  if (pFrame) pFrame->HoldReaders(pEntry, TRUE);
  m_pDoc->DeleteArticles(pEntry, articles);
  if (pFrame) {
    if (CNewsView* pArticle = pFrame->GetArticleView()) pArticle->ClearArticle();
    if (CNewsGroupView* pGroups = pFrame->GetGroupView()) pGroups->RedrawGroup(pEntry);
  }
  std::set<PCTNODE> parentsGone;
  // Rows are removed in reverse order of collection; a row that is a thread already removed as an
  // emptied parent is skipped.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (parentsGone.count(it->node)) continue;
    DeleteNode(it->node);
    PCTNODE parent = it->parent;
    if (!parent || parentsGone.count(parent)) continue;
    int nChildren = 0;
    PCTNODE first = GetFirstChildNode(parent);
    for (PCTNODE child = first; child; child = GetNextSiblingNode(child)) ++nChildren;
    // A thread left without child rows loses its row too, and it is remembered so later rows do
    // not touch it.
    if (nChildren == 0) {
      DeleteNode(parent);
      parentsGone.insert(parent);
      continue;
    }
    auto* pThread = static_cast<CArticleThread*>(static_cast<CArticleItem*>(GetNodeData(parent)));
    if (nChildren == 1) {
      // A thread of one shows as an article row again.
      CollapseNode(parent);
      SetNodeFont(parent, m_nFont);
      if (pThread->GetArticleCount() == 1) {
        SetNodeImage(parent, m_nImages[ArticleImage(pThread->GetArticle(0), TRUE)]);
        SetNodeTextColor(parent, ArticleColor(pThread->GetArticle(0)));
      }
    }
    // The remaining thread row is relabeled with the shorter text, which shows the new count.
    CString text = FormatShortThreadText(pThread);
    SetNodeText(parent, text.GetLength(), text, 0);
  }
  TellOthers(CNewsUpdate::headersDeleted, nullptr);
  // It is selected, not shown: showing would mark it read, and the user
  // did not choose it. The commands that answer an article answer none
  // while the pane is empty.
  if (GetNodeCount() > 0) {
    // The caret goes to the row now at the first deleted index, clamped to the last row. For
    // example, deleting rows 3 and 4 of 10 puts the caret on the new row 3.
    if (PCTNODE node = GetNodeAtIndex(std::clamp(nFirst, 0, GetNodeCount() - 1))) MakeCaret(node);
  }
  Invalidate();
}

// Attachments ----------------------------------------------------------------------

void CArticleHeaderView::SaveAttachment() {
  // When no row is selected, the one TakeSelectedHeader selects for the user is used; a thread row
  // of several articles gives null and the message.
  CArticleHeader* pHeader = TakeSelectedHeader();
  if (!pHeader) {
    AfxMessageBox(IDS_NEWS_SELECT_ATTACHMENT, MB_OK | MB_ICONSTOP);
    return;
  }
  if (!pHeader->TestFlag(HDR_ATTACHMENT)) {
    AfxMessageBox(IDS_NEWS_NOT_AN_ATTACHMENT);
    return;
  }
  if (m_pDoc) m_pDoc->SaveAttachment(CurrentGroup(), pHeader);
}

void CArticleHeaderView::LaunchAttachment() {
  // The attachment flag is not checked here; AssembleAttachment and the document decide what
  // happens.
  CArticleHeader* pHeader = TakeSelectedHeader();
  if (!pHeader) {
    AfxMessageBox(IDS_NEWS_SELECT_ATTACHMENT_FIRST, MB_OK | MB_ICONSTOP);
    return;
  }
  AssembleAttachment(pHeader);
}

void CArticleHeaderView::AssembleAttachment(CArticleHeader* pHeader) {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  CGroupEntry* pEntry = CurrentGroup();
  if (!pHeader || !m_pDoc || !pEntry) return;
  CArticleHeaderRefs parts;
  // parts receives the article parts the decode used or needs.
  const int nCode = m_pDoc->DecodeAttachment(pEntry, pHeader, parts);
  // A failed decode, or one opened earlier, ends here without redrawing anything.
  if (nCode == CNewsGroupItem::decodeFailed || nCode == CNewsGroupItem::decodeOpenedEarlier) return;
  // When the file is gone or was just opened, the parts' rows and the other windows are updated,
  // and a new opening also shows the selected article.
  if (nCode == CNewsGroupItem::decodeFileGone || nCode == CNewsGroupItem::decodeOpened) {
    CArticleNumberSet numbers;
    for (CArticleHeader* pPart : parts) numbers.insert(pPart->m_nArticle);
    RedrawArticles(numbers);
    TellOthers(CNewsUpdate::headersChanged, &numbers);
    if (nCode == CNewsGroupItem::decodeOpened && pFrame) pFrame->ShowSelectedArticle();
    return;
  }
  CArticleHeaderRefs missing;
  for (CArticleHeader* pPart : parts)
    if (!pPart->TestFlag(HDR_HASBODY | HDR_RETRIEVING)) missing.push_back(pPart);
  if (missing.empty()) {
    AfxMessageBox(IDS_NEWS_PARTS_DOWNLOADING);
  } else if (pFrame) {
    pFrame->GetArticles(missing, pEntry, TRUE);
    CArticleNumberSet numbers;
    for (CArticleHeader* pPart : missing) numbers.insert(pPart->m_nArticle);
    RedrawArticles(numbers);
  }
  // The assembled-from article's text is shown in each case that gets this far.
  m_pDoc->GetArticleText(pHeader, pEntry);
  if (pFrame && pFrame->GetArticleView()) pFrame->GetArticleView()->ShowArticleText(pEntry, pHeader);
}

// Keys, focus, menu ---------------------------------------------------------------

void CArticleHeaderView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // These keys move by article ('-' and '='), mark for retrieval ('m', toggling), move to the next
  // or previous unread ('n', 'p'), or fetch the next unread ('r'); other characters go to the
  // control.
  switch (nChar) {
    case '-':
      PreviousArticle();
      return;
    case '=':
      NextArticle();
      return;
    case 'M':
    case 'm':
      MarkForRetrieval(TRUE);
      return;
    case 'N':
    case 'n':
      NextUnread();
      return;
    case 'P':
    case 'p':
      PreviousUnread();
      return;
    case 'R':
    case 'r':
      RetrieveNextUnread();
      return;
    default:
      CPCTreeView::OnChar(nChar, nRepCnt, nFlags);
  }
}

void CArticleHeaderView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Delete goes to DeleteSelectedArticles with its default argument; other keys reach the control.
  if (nChar == VK_DELETE) {
    DeleteSelectedArticles();
    return;
  }
  CPCTreeView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CArticleHeaderView::OnSetFocus(CWnd* pOldWnd) {
  CPCTreeView::OnSetFocus(pOldWnd);
  // The status line names this pane, and a row is selected, not shown, when none is selected yet.
  if (CNewsMDIChildWnd* pFrame = GetNewsFrame()) pFrame->SetStatusId(IDS_NEWS_PANE_HEADER, 2);
  SelectRowForUser();
}

void CArticleHeaderView::OnContextMenu(CWnd*, CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) return;
  CMenu* pPopup = menu.GetSubMenu(1);
  // The popup's commands go to the news frame, which is passed as the menu's owner window.
  if (pPopup && GetNewsFrame())
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetNewsFrame());
}
