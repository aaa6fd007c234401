// The library's calls: each finds the control of its window and checks its
// arguments, then asks the view.

#include "platform/treectl/TreeCtl.h"

#include <QImage>
#include <QPixmap>

#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/treectl/TreeCtlView.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/DialogStyles.h"
#include "platform/ui/WndClasses.h"

namespace {

// The most entries one list may have.
constexpr int kMaxListEntries = 1 << 24;

// The window object of a window that CreateTreeWindow made: it lives as
// long as its window, or as long as the control once another object has
// subclassed the window.
class CTreeWindowObject : public CWnd {
 public:
  // A guarded Qt pointer that goes null when the view is deleted, so PostNcDestroy can still test
  // it after the control is gone.
  QPointer<CTreeCtlView> m_view;
  // Clears the view's back pointer only while it still names this object, so the view never keeps
  // a pointer to freed memory; then frees the object, which CreateTreeWindow allocated with new.
  void PostNcDestroy() override {
    if (m_view && m_view->m_pCreator == this) m_view->m_pCreator = nullptr;
    delete this;
  }
};

// Class procedure of the tree windows. The messages the view deals with are marked handled in
// *pHandled. Every other message returns 0 with *pHandled left as it was. A window whose view is
// gone answers 0 to everything.
LRESULT TreeClassProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  CTreeCtlView* v = CTreeCtlView::Of(pWnd->m_hWnd);
  if (!v) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      *pHandled = TRUE;
      // The view picks its dialog code from the message that lParam points to, read as a MSG.
      return v->DialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SIZE:
    case WM_SYSCOLORCHANGE:
      // The view lays itself out and takes its colours from the palette.
      *pHandled = TRUE;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_CHAR:
      // At once, so that a subclass's handler sees the new selection after
      // Default().
      *pHandled = v->OnInputMessage(message, wParam, lParam) ? TRUE : FALSE;
      return 0;
    default:
      return 0;
  }
}

// Builds the view while the window is being created. Its parent widget comes from the create
// structure, it keeps the window handle and style, and it is passed as both widgets of the window.
void TreeFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  auto* view = new CTreeCtlView(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style));
  AfxSetWindowWidgets(pWnd, view, view);
  // The rows are in the viewport; its clicks are the window's mouse
  // messages, in the window's client coordinates.
  AfxForwardMouseFrom(view->viewport(), pWnd->m_hWnd, Qt::ArrowCursor, true);
  // Installed last, so it runs first: the key event's modifiers, for the
  // key messages made from it.
  view->installEventFilter(view);
}

// Every call looks up the view by the window handle; the result is null when the handle has no
// tree view.
CTreeCtlView* View(HWND hWnd) { return CTreeCtlView::Of(hWnd); }

// The view when node belongs to it, else null.
CTreeCtlView* ViewOf(HWND hWnd, PCTNODE node) {
  // Each call that takes a node goes through this, so a node that the view's store does not own is
  // refused with that call's failure value.
  CTreeCtlView* v = View(hWnd);
  return v && v->Store().Owns(node) ? v : nullptr;
}

// Range-checked access to one entry. The result is null for a null list or an index outside
// 0..size-1; for example, entry 3 of a 3-entry list is refused.
PCTNODELIST__::Entry* EntryOf(PCTNODELIST list, int nEntry) {
  if (!list || nEntry < 0 || static_cast<size_t>(nEntry) >= list->entries.size()) return nullptr;
  return &list->entries[static_cast<size_t>(nEntry)];
}

// Copies nLength bytes, or the whole string when nLength is negative, and stops early at a NUL.
// For example, ("abcd", 2) gives "ab", ("ab\0cd", 5) gives "ab", and a null pointer gives an empty
// string.
std::string TextOf(const char* psz, int nLength) {
  if (!psz) return std::string();
  size_t n = nLength < 0 ? std::strlen(psz) : static_cast<size_t>(nLength);
  const void* nul = std::memchr(psz, '\0', n);
  if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - psz);
  return std::string(psz, n);
}

// A bitmap of the drawing library as a picture with transparency: white in
// the mask, and with bTransparent the colour of the lower left pixel.
bool PixmapOf(HBITMAP hBitmap, HBITMAP hMask, bool bTransparent, QPixmap* pOut) {
  // Reads a bitmap as 32-bit top-down pixels into the image. It fails on a null handle, a handle
  // GetObject cannot describe, an empty size, or when no lines are copied.
  auto read = [](HBITMAP h, QImage* pImage) {
    BITMAP bm{};
    if (!h || !GetObject(h, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    bmi.bmiHeader.biHeight = -bm.bmHeight;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // ARGB32 stores blue, green, red, alpha per pixel with 4-byte-aligned rows, like a 32-bit
    // BI_RGB DIB, so GetDIBits can write straight into image.bits().
    QImage image(bm.bmWidth, bm.bmHeight, QImage::Format_ARGB32);
    HDC hdc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(hdc, h, 0, static_cast<UINT>(bm.bmHeight), image.bits(), &bmi, DIB_RGB_COLORS);
    DeleteDC(hdc);
    if (lines <= 0) return false;
    // A DIB's fourth byte is unused: every pixel is opaque.
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
    }
    *pImage = image;
    return true;
  };
  QImage image;
  if (!read(hBitmap, &image)) return false;
  QImage mask;
  // A mask pixel lighter than mid-grey (gray above 127) makes the image pixel fully transparent.
  // Only the area the two bitmaps share is visited.
  if (hMask && read(hMask, &mask)) {
    for (int y = 0; y < std::min(image.height(), mask.height()); ++y) {
      for (int x = 0; x < std::min(image.width(), mask.width()); ++x)
        if (qGray(mask.pixel(x, y)) > 127) image.setPixel(x, y, 0);
    }
  }
  if (bTransparent) {
    // The key is taken after masking and compared as a whole ARGB value. If the mask cleared the
    // lower-left pixel, the key is 0 and only masked pixels match.
    QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (line[x] == key) line[x] = 0;
    }
  }
  *pOut = QPixmap::fromImage(image);
  return true;
}

// Inserts the first nCount entries of the list at child position k under parent (null for the top
// level). It returns -1 for a missing view or list, or a count outside 0..list size; otherwise the
// result is the view's.
int InsertEntries(CTreeCtlView* v, PCTNODE parent, size_t k, int nCount, PCTNODELIST pList) {
  if (!v || !pList || nCount < 0 || static_cast<size_t>(nCount) > pList->entries.size()) return -1;
  return v->Insert(parent, k, *pList, nCount);
}

}  // namespace

// Registers the window class once per process; every later call returns at once.
void PctRegisterClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AfxRegisterWindowClass(PCTREE_CLASS, TreeFactory, TreeClassProc);
}

// Creates a child tree window with nID as its control ID, then links the window object and the
// view to each other. It returns null when creation fails or no view was made. The instance and
// the last argument are ignored.
HWND CreateTreeWindow(HINSTANCE, HWND hParent, int x, int y, int cx, int cy, DWORD dwStyle, UINT nID, int) {
  PctRegisterClass();
  auto* pObject = new CTreeWindowObject;
  // A failed creation has already freed the object (PostNcDestroy).
  if (!pObject->CreateEx(0, PCTREE_CLASS, "", dwStyle | WS_CHILD, x, y, cx, cy, hParent,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
    return nullptr;
  CTreeCtlView* v = View(pObject->m_hWnd);
  if (!v) {
    // No widgets (no GUI application): there is no control.
    pObject->DestroyWindow();
    return nullptr;
  }
  // This stays set until the window object's PostNcDestroy clears it.
  v->m_pCreator = pObject;
  pObject->m_view = v;
  return pObject->m_hWnd;
}

// Set-up.

int SetImageSize(HWND hWnd, int nWhich, int cx, int cy, int) {
  CTreeCtlView* v = View(hWnd);
  if (!v || nWhich != 0 || cx < 0 || cy < 0) return -1;
  v->SetImageCell(cx, cy);
  return 0;
}

int SetTreeMode(HWND hWnd, int nMode) {
  CTreeCtlView* v = View(hWnd);
  if (!v) return -1;
  // Any non-zero mode turns the tree lines on.
  v->SetTreeLines(nMode != 0);
  return 0;
}

int SetSpacingA(HWND hWnd, int n) {
  CTreeCtlView* v = View(hWnd);
  if (!v || n < 0) return -1;
  v->SetSpacingA(n);
  return 0;
}

int SetSpacingB(HWND hWnd, int n) {
  CTreeCtlView* v = View(hWnd);
  if (!v || n < 0) return -1;
  v->SetSpacingB(n);
  return 0;
}

// Only the two known metrics are answered; any other value gives -1, as a missing view does.
int GetLayoutMetric(HWND hWnd, int nWhich) {
  CTreeCtlView* v = View(hWnd);
  if (!v) return -1;
  if (nWhich == PCTLM_INDENT) return v->Indent();
  if (nWhich == PCTLM_ROOTINDENT) return v->RootIndent();
  return -1;
}

int SetLayoutMetrics(HWND hWnd, int nIndent, int nRootIndent) {
  CTreeCtlView* v = View(hWnd);
  if (!v || nIndent < 0 || nRootIndent < 0) return -1;
  v->SetIndents(nIndent, nRootIndent);
  return 0;
}

int SetTimeoutMs(HWND hWnd, int nMilliseconds) {
  CTreeCtlView* v = View(hWnd);
  if (!v || nMilliseconds < 0) return -1;
  v->SetTypeAheadTimeout(nMilliseconds);
  return 0;
}

// Same as AddImagePair with no second bitmap, so the second pixmap stays null.
int AddImage(HWND hWnd, int nIndex, int nTag, HBITMAP hBitmap, HBITMAP hMask, int bTransparent) {
  return AddImagePair(hWnd, nIndex, nTag, hBitmap, hMask, nullptr, nullptr, bTransparent);
}

// Both bitmaps are converted before the view is touched, so a failure leaves it unchanged. The
// result is -1 when the first bitmap, or a given second one, cannot be read. When the second
// bitmap is null, its mask is ignored.
int AddImagePair(HWND hWnd, int nIndex, int nTag, HBITMAP hBitmap, HBITMAP hMask, HBITMAP hBitmap2,
                 HBITMAP hMask2, int bTransparent) {
  CTreeCtlView* v = View(hWnd);
  QPixmap first, second;
  if (!v || !PixmapOf(hBitmap, hMask, bTransparent != 0, &first)) return -1;
  if (hBitmap2 && !PixmapOf(hBitmap2, hMask2, bTransparent != 0, &second)) return -1;
  return v->AddImage(nIndex, nTag, first, second);
}

// Fails with -1 when the handle cannot be turned into a Qt font; otherwise the result is the
// view's.
int AddFont(HWND hWnd, HFONT hFont) {
  CTreeCtlView* v = View(hWnd);
  QFont font;
  if (!v || !AfxQtFontOfHandle(hFont, &font)) return -1;
  return v->AddFont(font);
}

int SetControlFont(HWND hWnd, HFONT hFont) {
  CTreeCtlView* v = View(hWnd);
  QFont font;
  if (!v || !AfxQtFontOfHandle(hFont, &font)) return -1;
  v->SetControlFont(font);
  return 0;
}

// Only the text colour option is supported, and the value is taken as a COLORREF.
int SetDisplayOption(HWND hWnd, int nOption, DWORD dwValue) {
  CTreeCtlView* v = View(hWnd);
  if (!v || nOption != PCTDO_TEXTCOLOR) return -1;
  v->SetDefaultTextColor(static_cast<COLORREF>(dwValue));
  return 0;
}

int SetNotifyCallback(HWND hWnd, PCTNOTIFYPROC pfn, void* pUser) {
  CTreeCtlView* v = View(hWnd);
  if (!v) return -1;
  v->SetNotify(pfn, pUser);
  return 0;
}

// The int argument is ignored.
int SetNodeDisplayCallback(HWND hWnd, PCTDISPLAYPROC pfn, int, void* pUser) {
  CTreeCtlView* v = View(hWnd);
  if (!v) return -1;
  v->SetDisplay(pfn, pUser);
  return 0;
}

// Node lists.

PCTNODELIST AllocNodeList(HWND, int nCount) {
  // Caps a list at 1 << 24 (16,777,216) entries. A failure to allocate the list or its entries
  // returns null rather than throwing, and a half-made list is freed.
  if (nCount < 0 || nCount > kMaxListEntries) return nullptr;
  auto* list = new (std::nothrow) PCTNODELIST__;
  if (!list) return nullptr;
  try {
    list->entries.resize(static_cast<size_t>(nCount));
  } catch (const std::bad_alloc&) {
    delete list;
    return nullptr;
  }
  return list;
}

// Returns -1 for a bad list or entry, -2 when copying the text runs out of memory, and 0
// otherwise; the last argument is ignored.
int SetListText(HWND, PCTNODELIST pList, int nEntry, int nLength, const char* pszText, int) {
  PCTNODELIST__::Entry* e = EntryOf(pList, nEntry);
  if (!e) return -1;
  try {
    e->text = TextOf(pszText, nLength);
  } catch (const std::bad_alloc&) {
    return -2;
  }
  return 0;
}

int SetListData(HWND, PCTNODELIST pList, int nEntry, int, void* pData) {
  PCTNODELIST__::Entry* e = EntryOf(pList, nEntry);
  if (!e) return -1;
  e->data = pData;
  return 0;
}

// Only slot 0 exists, and the image index is stored without a check.
int SetListImage(HWND, PCTNODELIST pList, int nEntry, int nSlot, int nImage, int) {
  PCTNODELIST__::Entry* e = EntryOf(pList, nEntry);
  if (!e || nSlot != 0) return -1;
  e->image = nImage;
  return 0;
}

int SetListTextColor(HWND, PCTNODELIST pList, int nEntry, COLORREF crText) {
  PCTNODELIST__::Entry* e = EntryOf(pList, nEntry);
  if (!e) return -1;
  e->color = crText;
  return 0;
}

// The font index is stored without a check here; SetNodeFont checks it against the view's font
// count.
int SetListFont(HWND, PCTNODELIST pList, int nEntry, int nFont) {
  PCTNODELIST__::Entry* e = EntryOf(pList, nEntry);
  if (!e) return -1;
  e->font = nFont;
  return 0;
}

// The list belongs to no window, and deleting a null list does nothing.
int FreeNodeList(HWND, PCTNODELIST pList) {
  delete pList;
  return 0;
}

// Inserting.

int InsertChildNodes(HWND hWnd, PCTNODE parent, int nCount, PCTNODELIST pList) {
  // A null parent appends after the last top-level node; any other parent must belong to this
  // window and gets the entries after its last child.
  CTreeCtlView* v = parent ? ViewOf(hWnd, parent) : View(hWnd);
  if (!v) return -1;
  size_t end = parent ? parent->children.size() : v->Store().Roots().size();
  return InsertEntries(v, parent, end, nCount, pList);
}

int InsertSiblingNodes(HWND hWnd, PCTNODE node, int bBefore, int nCount, PCTNODELIST pList) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  if (!v) return -1;
  // sib is the node's position among its siblings, so for sib 2, inserting before uses position 2
  // and inserting after uses 3.
  return InsertEntries(v, node->parent, static_cast<size_t>(node->sib) + (bBefore ? 0 : 1), nCount, pList);
}

int InsertNodesAtIndex(HWND hWnd, int nRow, int nCount, PCTNODELIST pList) {
  CTreeCtlView* v = View(hWnd);
  // Rows -1 through Count are accepted. When At finds no node for the row, the entries are
  // appended at the top level; otherwise they go before that row's node, among its siblings.
  if (!v || nRow < -1 || nRow > v->Store().Count()) return -1;
  PCTNODE at = v->Store().At(nRow);
  if (!at) return InsertEntries(v, nullptr, v->Store().Roots().size(), nCount, pList);
  return InsertEntries(v, at->parent, static_cast<size_t>(at->sib), nCount, pList);
}

// Changes.

int DeleteNode(HWND hWnd, PCTNODE node) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  // DeleteNode and CollapseNode share the view's Remove and differ only in its flag; the result is
  // the view's.
  return v ? v->Remove(node, true) : -1;
}

int DeleteAllNodes(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v ? v->RemoveAll() : -1;
}

int CollapseNode(HWND hWnd, PCTNODE node) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  return v ? v->Remove(node, false) : -1;
}

int SetNodeText(HWND hWnd, PCTNODE node, int nLength, const char* pszText, int) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  if (!v) return -1;
  try {
    // The assignment happens only after the copy succeeds, so on -2 the old text remains and the
    // view is not told of a change.
    node->text = TextOf(pszText, nLength);
  } catch (const std::bad_alloc&) {
    return -2;
  }
  v->Changed();
  return 0;
}

int SetNodeImage(HWND hWnd, PCTNODE node, int nImage) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  if (!v) return -1;
  node->image = nImage;
  v->Changed();
  return 0;
}

int SetImageAtIndex(HWND hWnd, int nRow, int nSlot, int nImage, int) {
  CTreeCtlView* v = View(hWnd);
  // Looks the node up by row, then takes the same path as SetNodeImage; only slot 0 is accepted.
  PCTNODE node = v ? v->Store().At(nRow) : nullptr;
  if (!node || nSlot != 0) return -1;
  return SetNodeImage(hWnd, node, nImage);
}

int SetNodeFont(HWND hWnd, PCTNODE node, int nFont) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  // Accepts -1 and any index below the view's font count. For example, with 2 fonts, -1, 0 and 1
  // pass and 2 fails.
  if (!v || nFont < -1 || nFont >= v->FontCount()) return -1;
  node->font = nFont;
  v->Changed();
  return 0;
}

int SetNodeTextColor(HWND hWnd, PCTNODE node, COLORREF crText) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  if (!v) return -1;
  node->color = crText;
  v->Changed();
  return 0;
}

// Walking.

int GetRootCount(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  // Without a view this answers 0 rather than -1.
  return v ? static_cast<int>(v->Store().Roots().size()) : 0;
}

PCTNODE GetRootNode(HWND hWnd, int nIndex) {
  CTreeCtlView* v = View(hWnd);
  if (!v || nIndex < 0 || static_cast<size_t>(nIndex) >= v->Store().Roots().size()) return nullptr;
  return v->Store().Roots()[static_cast<size_t>(nIndex)];
}

PCTNODE GetFirstChildNode(HWND hWnd, PCTNODE node) {
  return ViewOf(hWnd, node) && !node->children.empty() ? node->children.front() : nullptr;
}

PCTNODE GetNextSiblingNode(HWND hWnd, PCTNODE node) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  return v ? v->Store().NextSibling(node) : nullptr;
}

PCTNODE GetParentNode(HWND hWnd, PCTNODE node) { return ViewOf(hWnd, node) ? node->parent : nullptr; }

int GetNodeLevel(HWND hWnd, PCTNODE node) { return ViewOf(hWnd, node) ? node->level : -1; }

int GetNodeCount(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v ? v->Store().Count() : 0;
}

PCTNODE GetNodeAtIndex(HWND hWnd, int nRow) {
  CTreeCtlView* v = View(hWnd);
  return v ? v->Store().At(nRow) : nullptr;
}

int GetNodeIndex(HWND hWnd, PCTNODE node) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  return v ? v->Store().RowOf(node) : -1;
}

const char* GetTextAtIndex(HWND hWnd, int nRow) {
  CTreeCtlView* v = View(hWnd);
  PCTNODE node = v ? v->Store().At(nRow) : nullptr;
  // The pointer is into the node's own string and stays valid only until that text is changed or
  // the node is removed.
  return node ? node->text.c_str() : nullptr;
}

void* GetNodeData(HWND hWnd, PCTNODE node) { return ViewOf(hWnd, node) ? node->data : nullptr; }

// Selection and caret.

int SelectNode(HWND hWnd, PCTNODE node, int bSelect) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  if (!v) return -1;
  v->Select(node, bSelect != 0);
  return 0;
}

int SelectIndex(HWND hWnd, int nRow, int bSelect) {
  CTreeCtlView* v = View(hWnd);
  PCTNODE node = v ? v->Store().At(nRow) : nullptr;
  return node ? SelectNode(hWnd, node, bSelect) : -1;
}

int SelectAll(HWND hWnd, int bSelect) {
  CTreeCtlView* v = View(hWnd);
  return v && v->SelectEvery(bSelect != 0) ? 0 : -1;
}

PCTNODE GetSelectedNode(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  if (!v) return nullptr;
  // The caret is preferred when it is selected; otherwise the first selected node found from row 0
  // is returned.
  if (v->Caret() && v->Caret()->selected) return v->Caret();
  return v->Store().NextSelectedFrom(0);
}

PCTNODE GetFirstSelectedNode(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v ? v->Store().NextSelectedFrom(0) : nullptr;
}

PCTNODE GetNextSelectedNode(HWND hWnd, PCTNODE node) {
  CTreeCtlView* v = ViewOf(hWnd, node);
  // Searching from the row after node, together with GetFirstSelectedNode, walks the selection in
  // row order.
  return v ? v->Store().NextSelectedFrom(v->Store().RowOf(node) + 1) : nullptr;
}

int GetSelectedIndex(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  // When v is null, GetSelectedNode has already returned null, so v is only dereferenced when a
  // view exists.
  PCTNODE node = GetSelectedNode(hWnd);
  return node ? v->Store().RowOf(node) : -1;
}

int IsNodeSelected(HWND hWnd, PCTNODE node) { return ViewOf(hWnd, node) && node->selected ? 1 : 0; }

int SetCaretNode(HWND hWnd, PCTNODE node) {
  // A null node is passed to the view with only the window checked; any other node must belong to
  // this view.
  CTreeCtlView* v = node ? ViewOf(hWnd, node) : View(hWnd);
  if (!v) return -1;
  v->SetCaret(node);
  return 0;
}

int SetCaretIndex(HWND hWnd, int nRow) {
  CTreeCtlView* v = View(hWnd);
  // Unlike SetTopIndex, row -1 is allowed here; the upper limit is Count-1.
  if (!v || nRow < -1 || nRow >= v->Store().Count()) return -1;
  v->SetCaret(v->Store().At(nRow));
  return 0;
}

int GetCaretIndex(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v && v->Caret() ? v->Store().RowOf(v->Caret()) : -1;
}

int GetTopIndex(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v ? v->TopIndex() : -1;
}

int SetTopIndex(HWND hWnd, int nRow) {
  CTreeCtlView* v = View(hWnd);
  if (!v || nRow < 0 || nRow >= v->Store().Count()) return -1;
  v->SetTopIndex(nRow);
  return 0;
}

// Hit test and drop target.

int HitTest(HWND hWnd, int x, int y) {
  CTreeCtlView* v = View(hWnd);
  // x and y are in the control's coordinates. They are mapped into the viewport, which holds the
  // rows, before the test. The result is 1 when a node is hit.
  return v && v->HitTest(v->viewport()->mapFrom(v, QPoint(x, y))) ? 1 : 0;
}

int SetDropTargetNode(HWND hWnd, PCTNODE node, int nFlags) {
  CTreeCtlView* v = node ? ViewOf(hWnd, node) : View(hWnd);
  if (!v) return -1;
  // Any non-zero flag value is passed as true.
  v->SetDropTarget(node, nFlags != 0);
  return 0;
}

int SetDropTargetIndex(HWND hWnd, int nRow, int nFlags) {
  CTreeCtlView* v = View(hWnd);
  if (!v || nRow < -1 || nRow >= v->Store().Count()) return -1;
  v->SetDropTarget(v->Store().At(nRow), nFlags != 0);
  return 0;
}

// Events.

PCTNODE GetEventNode(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  // The event queries read fields the view sets. Each returns its empty value (null, -1, 0 or
  // PCTR_NONE) when there is no view or no event node.
  return v ? v->m_eventNode : nullptr;
}

int GetEventIndex(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v && v->m_eventNode ? v->Store().RowOf(v->m_eventNode) : -1;
}

int IsEventOnLabel(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v && v->m_eventNode && v->m_bEventOnLabel ? 1 : 0;
}

int IsEventNodeExpanded(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  // Returns 1 only when the event node has children in the tree.
  return v && v->m_eventNode && !v->m_eventNode->children.empty() ? 1 : 0;
}

int GetEventReason(HWND hWnd) {
  CTreeCtlView* v = View(hWnd);
  return v ? v->m_nEventReason : PCTR_NONE;
}
