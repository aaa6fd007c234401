/*
 * Shows the control's nodes in a Qt tree view used as a flat list. CTreeCtlModel exposes each row
 * of the CTreeStore as one item, the delegate only sets the row height, and drawRow hands every
 * row to PaintRow, which draws the indent, lines, image, text and highlight itself. Insert, Remove
 * and RemoveAll make the structural changes: they refuse to run inside the display callback and
 * wrap the store's change in the model's begin and end calls, so the view's rows stay in step. The
 * view keeps raw node pointers for the caret, anchor, event node, drop target and pressed node,
 * and Forget and RemoveAll clear them before their nodes go. Input arrives either as window
 * messages in OnInputMessage or as Qt events, and both paths lead to ButtonDown, DoubleClick,
 * PointerMove, KeyDown and Char, which change the store's selection and the caret and report
 * through Notify.
 */
#include "platform/treectl/TreeCtlView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/core/MessageQueue.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/DialogStyles.h"
#include "platform/ui/Wnd.h"

namespace {

constexpr int kMargin = 2;    // left of the indent
constexpr int kLabelPad = 2;  // around a text inside its highlight

// Takes the red, green and blue bytes of a COLORREF; its top byte is dropped.
QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Rows are all as high as the view says; the view draws them itself.
class CTreeCtlDelegate : public QAbstractItemDelegate {
 public:
  // m_pHeight points at the view's m_nRowHeight, so the size hint follows UpdateMetrics once the
  // view lays its items out again.
  CTreeCtlDelegate(QObject* parent, const int* pHeight) : QAbstractItemDelegate(parent), m_pHeight(pHeight) {}
  void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(1, *m_pHeight);
  }

 private:
  const int* m_pHeight;
};

}  // namespace

CTreeCtlModel::CTreeCtlModel(CTreeCtlView* view, CTreeStore* store)
    : QAbstractListModel(view), m_store(store) {}

int CTreeCtlModel::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has rows, and each store row is one top-level item, so the QTreeView
  // never nests anything.
  return parent.isValid() ? 0 : m_store->Count();
}

QVariant CTreeCtlModel::data(const QModelIndex& index, int role) const {
  PCTNODE n = index.isValid() ? m_store->At(index.row()) : nullptr;
  // Only the display text is given; fonts, colours and images come from the node in PaintRow.
  if (!n || role != Qt::DisplayRole) return QVariant();
  return AfxTextToQt(n->text.c_str(), static_cast<int>(n->text.size()));
}

Qt::ItemFlags CTreeCtlModel::flags(const QModelIndex& index) const {
  // Items are enabled but not selectable: the selection lives in the store's nodes, not in Qt's
  // selection model.
  return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

CTreeCtlView::CTreeCtlView(QWidget* parent, HWND hWnd, DWORD dwStyle)
    : QTreeView(parent), m_hWnd(hWnd), m_dwStyle(dwStyle) {
  m_model = new CTreeCtlModel(this, &m_store);
  setItemDelegate(new CTreeCtlDelegate(this, &m_nRowHeight));
  setModel(m_model);
  setHeaderHidden(true);
  header()->setStretchLastSection(false);
  // Qt's expansion, indentation and selection are off; indentation by level, the pair pictures and
  // the highlight are drawn by PaintRow from the store.
  setRootIsDecorated(false);
  setIndentation(0);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAutoScroll(false);
  // ScrollPerItem makes the vertical scroll bar's value the top row, which TopIndex, SetTopIndex
  // and ScrollToRow rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy((dwStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (dwStyle & WS_BORDER) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
  } else {
    setFrameShape(QFrame::NoFrame);
  }
  // Sets the first row height from the control font before any node exists.
  UpdateMetrics();
}

CTreeCtlView::~CTreeCtlView() {
  // The object CreateTreeWindow made, left without a window by subclassing.
  if (m_pCreator && !m_pCreator->m_hWnd) delete m_pCreator;
}

// NULL when the handle has no widget or its widget is of another kind.
CTreeCtlView* CTreeCtlView::Of(HWND hWnd) { return dynamic_cast<CTreeCtlView*>(AfxWidgetFromHandle(hWnd)); }

bool CTreeCtlView::Multi() const { return (m_dwStyle & PCTS_MULTISELECT) != 0; }

// Structure.

int CTreeCtlView::Insert(PCTNODE parent, size_t k, const PCTNODELIST__& list, int count) {
  // Refused inside the display callback. Prepare may throw std::bad_alloc; it runs before
  // BeginInsert, so that a failure returns -2 before the model is told of any rows.
  if (m_bInDisplay) return -1;
  if (count <= 0) return 0;
  int row = m_store.InsertRow(parent, k);
  CTreeStore::Prepared prepared;
  try {
    prepared = m_store.Prepare(parent, list.entries.data(), count);
  } catch (const std::bad_alloc&) {
    return -2;
  }
  // The model is told of exactly the count rows that Commit adds, starting at the row InsertRow
  // gave.
  m_model->BeginInsert(row, count);
  m_store.Commit(prepared, k, row);
  m_model->EndInsert();
  // A parent with children shows the second picture of its pair.
  if (parent) Changed();
  return 0;
}

int CTreeCtlView::Remove(PCTNODE node, bool withSelf) {
  if (m_bInDisplay) return -1;
  int first = 0, count = 0;
  // A subtree's rows are contiguous, children following their parent depth first: for a node at
  // row 3 with two children, withSelf gives first 3 and count 3, without it first 4 and count 2.
  m_store.SubtreeRows(node, withSelf, &first, &count);
  if (count <= 0) return 0;
  // Forget runs first, while the nodes still exist and their parent links can be walked.
  Forget(node, withSelf);
  m_model->BeginRemove(first, count);
  m_store.Remove(node, withSelf, first, count);
  m_model->EndRemove();
  Changed();
  return 0;
}

int CTreeCtlView::RemoveAll() {
  if (m_bInDisplay) return -1;
  m_caret = m_anchor = m_eventNode = m_dropTarget = m_pressNode = nullptr;
  m_model->BeginReset();
  m_store.Clear();
  m_model->EndReset();
  // m_nWidest restarts at 0, so the column shrinks back to the viewport width.
  m_nWidest = 0;
  UpdateColumnWidth();
  Changed();
  return 0;
}

void CTreeCtlView::Forget(PCTNODE node, bool withSelf) {
  // True for a node in the removed part: the node itself only with withSelf, and any node that has
  // it as an ancestor.
  auto inside = [node, withSelf](PCTNODE r) {
    if (!r) return false;
    if (r == node) return withSelf;
    for (PCTNODE a = r->parent; a; a = a->parent)
      if (a == node) return true;
    return false;
  };
  for (PCTNODE* ref : {&m_caret, &m_anchor, &m_eventNode, &m_dropTarget, &m_pressNode})
    if (inside(*ref)) *ref = nullptr;
}

void CTreeCtlView::Changed() {
  // The display callback runs while a row is painted and may set texts and images; PaintRow draws
  // them in that same paint, so no further update is asked for.
  if (!m_bInDisplay) viewport()->update();
}

// Looks.

void CTreeCtlView::SetImageCell(int cx, int cy) {
  m_nImageCx = cx;
  m_nImageCy = cy;
  UpdateMetrics();
}

void CTreeCtlView::SetTreeLines(bool bLines) {
  m_bLines = bLines;
  Changed();
}

void CTreeCtlView::SetSpacingA(int n) {
  // Negative spacings count as 0.
  m_nSpacingA = std::max(0, n);
  Changed();
}

void CTreeCtlView::SetSpacingB(int n) {
  m_nSpacingB = std::max(0, n);
  UpdateMetrics();
}

int CTreeCtlView::Indent() const {
  // A negative m_nIndent leaves the indent to the image cell: 2 pixels wider than the cell (a
  // 16-pixel cell gives 18), or 16 without a cell. SetIndents clamps at 0, so once it has been
  // called this default no longer applies.
  if (m_nIndent >= 0) return m_nIndent;
  return m_nImageCx > 0 ? m_nImageCx + 2 : 16;
}

void CTreeCtlView::SetIndents(int nIndent, int nRootIndent) {
  m_nIndent = std::max(0, nIndent);
  m_nRootIndent = std::max(0, nRootIndent);
  Changed();
}

void CTreeCtlView::SetDefaultTextColor(COLORREF cr) {
  m_crDefault = cr;
  Changed();
}

int CTreeCtlView::AddImage(int index, int tag, const QPixmap& first, const QPixmap& second) {
  Image image{first, second, tag};
  // Without a cell of its own, the first picture sets it.
  if (m_nImageCx == 0 && m_nImageCy == 0) SetImageCell(first.width(), first.height());
  // Any other index, -1 or past the end, appends: with 3 images, index 7 becomes image 3 and 3 is
  // returned.
  if (index >= 0 && index < ImageCount()) {
    m_images[static_cast<size_t>(index)] = image;
  } else {
    m_images.push_back(image);
    index = ImageCount() - 1;
  }
  Changed();
  return index;
}

int CTreeCtlView::AddFont(const QFont& font) {
  m_fonts.push_back(font);
  UpdateMetrics();
  return FontCount() - 1;
}

void CTreeCtlView::SetControlFont(const QFont& font) {
  setFont(font);  // the font change updates the metrics
}

void CTreeCtlView::UpdateMetrics() {
  // The tallest of the control font, the added fonts and the image cell, plus SpacingB: fonts 15
  // and 17 high, a cell 16 high and SpacingB 2 give rows 19 high. The height is never below 1.
  int h = QFontMetrics(font()).height();
  for (const QFont& f : m_fonts) h = std::max(h, QFontMetrics(f).height());
  h = std::max(h, m_nImageCy);
  m_nRowHeight = std::max(1, h + m_nSpacingB);
  // The uniform row height is asked again at the next layout.
  scheduleDelayedItemsLayout();
  Changed();
}

void CTreeCtlView::UpdateColumnWidth() {
  // The single column is as wide as the viewport or as the widest row painted, whichever is more;
  // horizontal scrolling follows from that width.
  int w = std::max(viewport()->width(), m_nWidest);
  if (header()->count() > 0 && header()->sectionSize(0) != w) header()->resizeSection(0, w);
}

void CTreeCtlView::SetNotify(PCTNOTIFYPROC pfn, void* pUser) {
  m_pfnNotify = pfn;
  m_pNotifyUser = pUser;
}

void CTreeCtlView::SetDisplay(PCTDISPLAYPROC pfn, void* pUser) {
  m_pfnDisplay = pfn;
  m_pDisplayUser = pUser;
  // Repaints so that the rows go through the new callback.
  Changed();
}

// Selection and caret.

void CTreeCtlView::Select(PCTNODE node, bool bSelect) {
  // Without multi-selection the other nodes are cleared before this one is set. Deselecting
  // touches this node only.
  if (bSelect && !Multi()) m_store.ClearSelection(node);
  m_store.SetSelected(node, bSelect);
  Changed();
}

bool CTreeCtlView::SelectEvery(bool bSelect) {
  // Selecting every node is refused (false) without PCTS_MULTISELECT; clearing every node works in
  // either mode.
  if (bSelect && !Multi()) return false;
  if (bSelect)
    m_store.SelectEvery();
  else
    m_store.ClearSelection();
  Changed();
  return true;
}

void CTreeCtlView::SetCaret(PCTNODE node) {
  // Caret and anchor move together, so a following Shift range starts at this node.
  m_caret = m_anchor = node;
  if (node) ScrollToRow(m_store.RowOf(node));
  Changed();
}

int CTreeCtlView::TopIndex() {
  // -1 for an empty control. Otherwise the layout is brought up to date first, so the scroll bar's
  // range counts the current rows, and its value is clamped to a row.
  if (m_store.Count() == 0) return -1;
  executeDelayedItemsLayout();
  return std::clamp(verticalScrollBar()->value(), 0, m_store.Count() - 1);
}

void CTreeCtlView::SetTopIndex(int row) {
  executeDelayedItemsLayout();
  verticalScrollBar()->setValue(row);
}

void CTreeCtlView::ScrollToRow(int row) {
  if (row < 0 || row >= m_store.Count()) return;
  executeDelayedItemsLayout();
  // Example: top 10 with 5 rows a page: row 8 becomes the top, row 17 sets the top to 13 so it is
  // the last row shown, and rows 10 to 14 leave it.
  int top = verticalScrollBar()->value();
  int page = PageRows();
  // Only the vertical position moves; the text stays where it was scrolled.
  if (row < top)
    verticalScrollBar()->setValue(row);
  else if (row >= top + page)
    verticalScrollBar()->setValue(row - page + 1);
}

// Whole rows only: a viewport 100 high with rows 18 high holds 5; the result is 1 even when the
// viewport is smaller than a row.
int CTreeCtlView::PageRows() const { return std::max(1, viewport()->height() / std::max(1, m_nRowHeight)); }

bool CTreeCtlView::HitTest(const QPoint& pt) {
  executeDelayedItemsLayout();
  // Points outside the viewport, such as on the frame or the scroll bars, miss.
  QModelIndex index = viewport()->rect().contains(pt) ? indexAt(pt) : QModelIndex();
  PCTNODE n = index.isValid() ? m_store.At(index.row()) : nullptr;
  m_eventNode = n;
  // PCTR_NONE marks a hit test, not a user event.
  m_nEventReason = PCTR_NONE;
  m_bEventOnLabel = n && LabelRect(n, index.row()).contains(pt);
  return n != nullptr;
}

void CTreeCtlView::SetDropTarget(PCTNODE node, bool bScroll) {
  m_dropTarget = node;
  if (node && bScroll) ScrollToRow(m_store.RowOf(node));
  Changed();
}

// Geometry and painting.

const QFont& CTreeCtlView::FontOf(PCTNODE node) const {
  // An index out of range, -1 included, falls back to the control's font.
  if (node->font >= 0 && node->font < FontCount()) return m_fonts[static_cast<size_t>(node->font)];
  return font();
}

int CTreeCtlView::ImageX(PCTNODE node) const {
  // sectionViewportPosition goes negative as the view scrolls right, so every x moves with it.
  // Unscrolled, with no root indent and an indent of 18, level 2 gives 2 + 0 + 36 = 38.
  return header()->sectionViewportPosition(0) + kMargin + m_nRootIndent + node->level * Indent();
}

int CTreeCtlView::TextX(PCTNODE node) const {
  // The text follows the image cell and SpacingA; with a cell 0 wide it starts where the image
  // would. Image at 38, cell 16, SpacingA 4: text at 58.
  return ImageX(node) + (m_nImageCx > 0 ? m_nImageCx + m_nSpacingA : 0);
}

QRect CTreeCtlView::LabelRect(PCTNODE node, int row) {
  // The text's own width plus a pad on each side, starting at TextX, over the row's height;
  // HitTest and the notifications use it to tell whether a point is on the label.
  QRect r = visualRect(m_model->index(row, 0));
  QString text = AfxTextToQt(node->text.c_str(), static_cast<int>(node->text.size()));
  int w = QFontMetrics(FontOf(node)).horizontalAdvance(text) + 2 * kLabelPad;
  return QRect(TextX(node), r.top(), w, r.height());
}

void CTreeCtlView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  // Drawing may ask the owner for the node's text (the display callback).
  const_cast<CTreeCtlView*>(this)->PaintRow(painter, option.rect, index.row());
}

void CTreeCtlView::PaintRow(QPainter* p, const QRect& rowRect, int row) {
  PCTNODE n = m_store.At(row);
  if (!n) return;
  // m_bInDisplay makes Insert, Remove and RemoveAll fail and keeps Changed from asking for a
  // repaint while the callback runs; it is reset before drawing goes on.
  if (m_pfnDisplay && !m_bInDisplay) {
    m_bInDisplay = true;
    m_pfnDisplay(m_hWnd, n, 0, m_pDisplayUser);
    m_bInDisplay = false;
    // The row is looked up again after the callback, and nothing is drawn when it then has no
    // node.
    n = m_store.At(row);
    if (!n) return;
  }
  int x0 = header()->sectionViewportPosition(0);
  // The row spans the column or the viewport, whichever is wider, from where the column starts.
  QRect r(x0, rowRect.top(), std::max(header()->sectionSize(0), viewport()->width()), rowRect.height());
  int imageX = ImageX(n);
  if (m_bLines) PaintLines(p, n, r, imageX);
  if (n->image >= 0 && n->image < ImageCount()) {
    const Image& im = m_images[static_cast<size_t>(n->image)];
    // The pair's second picture is shown while the node has children and the pair has one;
    // otherwise the first picture.
    const QPixmap& pm = !n->children.empty() && !im.second.isNull() ? im.second : im.first;
    QRect cell(imageX, r.top(), m_nImageCx, r.height());
    p->save();
    // Clipped to the cell and centred in it: a 20×20 picture in a 16×18 cell is drawn 2 pixels
    // left of the cell and 1 pixel above it, and its edges are cut off.
    p->setClipRect(cell, Qt::IntersectClip);
    p->drawPixmap(cell.left() + (cell.width() - pm.width()) / 2,
                  cell.top() + (cell.height() - pm.height()) / 2, pm);
    p->restore();
  }
  const QFont& f = FontOf(n);
  QString text = AfxTextToQt(n->text.c_str(), static_cast<int>(n->text.size()));
  QFontMetrics fm(f);
  QRect label(TextX(n), r.top(), fm.horizontalAdvance(text) + 2 * kLabelPad, r.height());
  // The inactive colour group is used while the control lacks focus.
  QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
  QColor color;
  // Colour order: the highlight for a selected node or the drop target, then the node's colour,
  // then SetDisplayOption's colour, then the palette's text colour.
  if (n->selected || n == m_dropTarget) {
    p->fillRect(label, palette().brush(group, QPalette::Highlight));
    color = palette().color(group, QPalette::HighlightedText);
  } else if (n->color != kPctDefaultColor) {
    color = ToColor(n->color);
  } else if (m_crDefault != kPctDefaultColor) {
    color = ToColor(m_crDefault);
  } else {
    color = palette().color(group, QPalette::Text);
  }
  p->setFont(f);
  p->setPen(color);
  p->drawText(label.adjusted(kLabelPad, 0, -kLabelPad, 0),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  if (n == m_caret && hasFocus()) {
    p->setPen(QPen(palette().color(group, QPalette::Text), 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(label.adjusted(0, 0, -1, -1));
  }
  // m_nWidest grows while rows are painted, measured from the column's left edge and plus the
  // margin, so rows not yet painted have not added to it; paintEvent widens the column from it.
  m_nWidest = std::max(m_nWidest, label.right() + 1 - x0 + kMargin);
}

// Dotted lines from each node to its parent's line, and on past it while
// later siblings follow; the top level takes part when it is indented.
void CTreeCtlView::PaintLines(QPainter* p, PCTNODE node, const QRect& r, int imageX) {
  int indent = Indent();
  int x0 = header()->sectionViewportPosition(0);
  bool rootLines = m_nRootIndent > 0;
  auto column = [&](int level) {
    // The x of a level's vertical line: half the root indent for the top level, else the middle of
    // the indent before that level's images. With no root indent and an indent of 18, level 1 is
    // at x0 + 11 while its image starts at x0 + 20, so the branch runs from 11 to 19.
    return x0 + kMargin + (level == 0 ? m_nRootIndent / 2 : m_nRootIndent + level * indent - indent / 2);
  };
  int midY = r.top() + r.height() / 2;
  p->save();
  p->setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
  // A node's own branch; the top level gets one only when it is indented.
  if (node->level > 0 || rootLines) {
    int cx = column(node->level);
    p->drawLine(cx, midY, imageX - 1, midY);
    bool firstRoot = node->level == 0 && node->sib == 0;
    // The line runs from the row's top (from its middle for a top-level node whose sib is 0) to
    // the bottom while a next sibling follows, else only down to the middle.
    p->drawLine(cx, firstRoot ? midY : r.top(), cx, m_store.NextSibling(node) ? r.bottom() : midY);
  }
  // Each ancestor that still has later siblings passes its line straight through this row; the top
  // level's line is left out unless it is indented.
  for (PCTNODE a = node->parent; a; a = a->parent) {
    if (a->level == 0 && !rootLines) break;
    if (!m_store.NextSibling(a)) continue;
    int cx = column(a->level);
    p->drawLine(cx, r.top(), cx, r.bottom());
  }
  // A node with children starts their line just below its image, so it meets the first child's
  // branch in the next row.
  if (!node->children.empty()) {
    int cx = column(node->level + 1);
    p->drawLine(cx, std::min(midY + m_nImageCy / 2 + 1, r.bottom()), cx, r.bottom());
  }
  p->restore();
}

void CTreeCtlView::paintEvent(QPaintEvent* e) {
  QTreeView::paintEvent(e);
  // Rows wider than the column widen it, so that they can be scrolled to.
  if (m_nWidest > header()->sectionSize(0) && !m_bWidthPending) {
    // m_bWidthPending allows one queued widening however many paints come first; the header is
    // resized from the event loop after the paint, not inside it.
    m_bWidthPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          m_bWidthPending = false;
          UpdateColumnWidth();
        },
        Qt::QueuedConnection);
  }
}

void CTreeCtlView::resizeEvent(QResizeEvent* e) {
  QTreeView::resizeEvent(e);
  // Keeps the column at least as wide as the viewport.
  UpdateColumnWidth();
}

void CTreeCtlView::changeEvent(QEvent* e) {
  QTreeView::changeEvent(e);
  // Completes SetControlFont: a new font changes the row height.
  if (e->type() == QEvent::FontChange) UpdateMetrics();
}

void CTreeCtlView::focusInEvent(QFocusEvent* e) {
  QTreeView::focusInEvent(e);
  // Repaints because the highlight's colour group and the caret box depend on focus.
  viewport()->update();
}

void CTreeCtlView::focusOutEvent(QFocusEvent* e) {
  QTreeView::focusOutEvent(e);
  viewport()->update();
}

// The user's actions.

bool CTreeCtlView::Notify(int code, PCTNODE node, int reason, bool onLabel) {
  // The event state is set before the call, so the notification function can read it with the
  // event queries.
  m_eventNode = node;
  m_nEventReason = reason;
  m_bEventOnLabel = onLabel;
  if (!m_pfnNotify) return true;
  // The function may destroy the window: self, which Qt nulls when the view is deleted, and
  // IsWindow on a saved handle tell the caller whether it may go on. Without a function the result
  // is true.
  QPointer<CTreeCtlView> self(this);
  HWND hWnd = m_hWnd;
  m_pfnNotify(hWnd, code, m_store.RowOf(node), reason, m_pNotifyUser);
  return self && IsWindow(hWnd);
}

bool CTreeCtlView::SelectOnly(PCTNODE node) {
  // Reports any change, so a click on a node that is already the only selection reports nothing.
  bool changed = m_store.ClearSelection(node);
  changed = m_store.SetSelected(node, true) || changed;
  return changed;
}

bool CTreeCtlView::SelectRange(PCTNODE from, PCTNODE to, bool bKeepOthers) {
  // Example: anchor at row 5 and a Shift-click on row 2 give rows 2 to 5. Without bKeepOthers
  // every row is visited and only rows 2 to 5 stay selected; with it only rows 2 to 5 are visited.
  int a = m_store.RowOf(from), b = m_store.RowOf(to);
  if (a > b) std::swap(a, b);
  bool changed = false;
  int first = bKeepOthers ? a : 0, last = bKeepOthers ? b : m_store.Count() - 1;
  for (int i = first; i <= last; ++i)
    changed = m_store.SetSelected(m_store.At(i), i >= a && i <= b) || changed;
  return changed;
}

bool CTreeCtlView::MoveCaret(PCTNODE node) {
  bool changed = m_caret != node;
  m_caret = node;
  return changed;
}

void CTreeCtlView::ClickSelect(PCTNODE node, bool bCtrl, bool bShift, int reason) {
  // Ctrl and Shift count only with multi-selection; otherwise a click selects the node alone.
  bCtrl = bCtrl && Multi();
  bShift = bShift && Multi();
  bool changed;
  if (bShift) {
    // The range starts at the anchor, or at the node itself when there is none; the anchor stays,
    // so later Shift-clicks extend from the same node.
    changed = SelectRange(m_anchor ? m_anchor : node, node, bCtrl);
  } else if (bCtrl) {
    changed = m_store.SetSelected(node, !node->selected);
    m_anchor = node;
  } else {
    changed = SelectOnly(node);
    m_anchor = node;
  }
  // The caret follows every click, but a notification goes out only when the selection or the
  // caret changed.
  changed = MoveCaret(node) || changed;
  viewport()->update();
  if (changed) {
    int row = m_store.RowOf(node);
    // Whether the press was on the label is judged at m_pressPos, which ButtonDown stores before
    // calling here.
    Notify(PCTN_SELECT, node, reason, LabelRect(node, row).contains(m_pressPos));
  }
}

void CTreeCtlView::KeyMove(int row, bool bCtrl, bool bShift) {
  if (m_store.Count() == 0) return;
  // Rows past either end are clamped: Up on row 0 asks for -1 and stays on row 0.
  row = std::clamp(row, 0, m_store.Count() - 1);
  PCTNODE target = m_store.At(row);
  bool changed;
  if (Multi() && bShift) {
    changed = SelectRange(m_anchor ? m_anchor : target, target, bCtrl);
  } else if (Multi() && bCtrl) {
    changed = false;  // the caret moves alone
    m_anchor = target;
  } else {
    changed = SelectOnly(target);
    m_anchor = target;
  }
  changed = MoveCaret(target) || changed;
  ScrollToRow(row);
  viewport()->update();
  // Keyboard moves always report as on the label.
  if (changed) Notify(PCTN_SELECT, target, PCTR_KEYBOARD, true);
}

bool CTreeCtlView::TypingAhead() const {
  return m_nTypeAheadMs > 0 && !m_typed.empty() && m_typedTimer.isValid() &&
         m_typedTimer.elapsed() <= m_nTypeAheadMs;
}

bool CTreeCtlView::Char(BYTE ch) {
  // With the search off (timeout 0), control characters and DEL return false, so the key is left
  // to others.
  if (m_nTypeAheadMs <= 0 || ch < 0x20 || ch == 0x7F) return false;
  // A pause longer than the timeout starts a new search.
  if (!TypingAhead()) m_typed.clear();
  // A blank starts no search (it selects, as a key).
  if (m_typed.empty() && ch == ' ') return false;
  m_typedTimer.restart();
  m_typed += static_cast<char>(ch);
  int count = m_store.Count();
  if (count == 0) return true;
  int caret = m_caret ? m_store.RowOf(m_caret) : -1;
  // A new search starts below the caret; a longer one may stay on it.
  int start = m_typed.size() == 1 ? caret + 1 : std::max(caret, 0);
  // Case is ignored for ASCII letters only; other bytes, UTF-8 included, must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Rows "apple", "avocado" and "banana" with the caret on row 0: 'a' searches from row 1 and
  // finds "avocado"; a quick 'p' gives "ap", searches from row 1, passes "banana" and wraps round
  // to "apple".
  for (int k = 0; k < count; ++k) {
    int i = (start + k) % count;
    const std::string& t = m_store.At(i)->text;
    if (t.size() < m_typed.size()) continue;
    bool match = true;
    for (size_t j = 0; j < m_typed.size() && match; ++j) match = lower(t[j]) == lower(m_typed[j]);
    if (match) {
      KeyMove(i, false, false);
      return true;
    }
  }
  // With no match the caret stays, but the character is still taken.
  return true;
}

bool CTreeCtlView::ButtonDown(bool bRight, const QPoint& pos, bool bCtrl, bool bShift) {
  executeDelayedItemsLayout();
  QModelIndex index = indexAt(pos);
  PCTNODE n = index.isValid() ? m_store.At(index.row()) : nullptr;
  // Cleared on every press; a press that hits no row does nothing more.
  m_pressNode = nullptr;
  if (!n) return true;
  m_pressPos = pos;
  if (!bRight) {
    // A left press remembers its node, so PointerMove can start a drag from it.
    m_pressNode = n;
    ClickSelect(n, bCtrl, bShift, PCTR_MOUSE);
    return true;
  }
  bool onLabel = LabelRect(n, index.row()).contains(pos);
  // A right press on an unselected node selects it alone first; on a selected node the selection
  // stays as it is.
  if (!n->selected) {
    bool changed = SelectOnly(n);
    changed = MoveCaret(n) || changed;
    m_anchor = n;
    viewport()->update();
    m_pressNode = n;  // cleared if the handler deletes it
    if (changed && !Notify(PCTN_SELECT, n, PCTR_MOUSE, onLabel)) return true;
    // Forget nulls m_pressNode when the SELECT handler deleted the node, and then no RCLICK
    // follows.
    if (!m_pressNode) return true;
    m_pressNode = nullptr;
  }
  Notify(PCTN_RCLICK, n, PCTR_MOUSE, onLabel);
  return true;
}

bool CTreeCtlView::DoubleClick(const QPoint& pos, bool bCtrl, bool bShift) {
  executeDelayedItemsLayout();
  QModelIndex index = indexAt(pos);
  PCTNODE n = index.isValid() ? m_store.At(index.row()) : nullptr;
  if (!n) return true;
  bool onLabel = LabelRect(n, index.row()).contains(pos);
  m_pressPos = pos;
  m_pressNode = n;  // cleared if a handler deletes it
  bool changed = false;
  // With Ctrl or Shift the double click leaves the selection alone and only activates; both
  // notifications give the reason PCTR_ACTIVATE.
  if (!bCtrl && !bShift) {
    changed = SelectOnly(n);
    changed = MoveCaret(n) || changed;
    m_anchor = n;
    viewport()->update();
  }
  if (changed && !Notify(PCTN_SELECT, n, PCTR_ACTIVATE, onLabel)) return true;
  if (!m_pressNode) return true;
  m_pressNode = nullptr;
  Notify(PCTN_ACTIVATE, n, PCTR_ACTIVATE, onLabel);
  return true;
}

void CTreeCtlView::PointerMove(const QPoint& pos, bool bLeftDown) {
  if (!m_pressNode || !bLeftDown) return;
  // A drag starts once the left button has moved Qt's start-drag distance (Manhattan) from the
  // press; clearing m_pressNode allows one BEGINDRAG per press.
  if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return;
  PCTNODE n = m_pressNode;
  m_pressNode = nullptr;
  Notify(PCTN_BEGINDRAG, n, PCTR_MOUSE, LabelRect(n, m_store.RowOf(n)).contains(m_pressPos));
}

bool CTreeCtlView::KeyDown(UINT vk, bool bCtrl, bool bShift) {
  int count = m_store.Count();
  int caret = m_caret ? m_store.RowOf(m_caret) : -1;
  switch (vk) {
    case VK_UP:
      // Without a caret both Up and Down go to row 0 (Down gives -1 + 1).
      KeyMove(caret < 0 ? 0 : caret - 1, bCtrl, bShift);
      return true;
    case VK_DOWN:
      KeyMove(caret + 1, bCtrl, bShift);
      return true;
    case VK_PRIOR:
      // A page less one row: with 5 rows a page, PgUp from row 12 goes to 8 and PgDn from it to
      // 16.
      KeyMove(std::max(caret, 0) - (PageRows() - 1), bCtrl, bShift);
      return true;
    case VK_NEXT:
      KeyMove(std::max(caret, 0) + PageRows() - 1, bCtrl, bShift);
      return true;
    case VK_HOME:
      KeyMove(0, bCtrl, bShift);
      return true;
    case VK_END:
      KeyMove(count - 1, bCtrl, bShift);
      return true;
    case VK_LEFT:
    case VK_RIGHT: {
      QScrollBar* bar = horizontalScrollBar();
      // Left and Right scroll sideways by two average character widths and leave the caret and the
      // selection alone.
      int step = std::max(1, QFontMetrics(font()).averageCharWidth() * 2);
      bar->setValue(bar->value() + (vk == VK_LEFT ? -step : step));
      return true;
    }
    case VK_SPACE: {
      // A blank inside a type-ahead search belongs to the search.
      if (TypingAhead()) return false;
      if (!m_caret) return true;
      bool changed =
          Multi() && bCtrl ? m_store.SetSelected(m_caret, !m_caret->selected) : SelectOnly(m_caret);
      viewport()->update();
      if (changed) Notify(PCTN_SELECT, m_caret, PCTR_KEYBOARD, true);
      return true;
    }
    case VK_RETURN:
      if (m_caret) Notify(PCTN_ACTIVATE, m_caret, PCTR_ACTIVATE, true);
      return true;
    default:
      return false;
  }
}

UINT CTreeCtlView::DialogCode(const MSG* pMsg) const {
  // Always arrows and characters; the Enter key-down is asked for as well, so that it reaches
  // KeyDown's activation.
  UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
  return code;
}

bool CTreeCtlView::OnInputMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Coordinates are the signed 16-bit halves of lParam, relative to the whole widget, and are
  // mapped to the viewport, where the rows lie.
  QPoint client(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
  QPoint pos = viewport()->mapFrom(this, client);
  bool ctrl = (wParam & MK_CONTROL) != 0;
  bool shift = (wParam & MK_SHIFT) != 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return ButtonDown(message == WM_RBUTTONDOWN, pos, ctrl, shift);
    case WM_LBUTTONDBLCLK:
      return DoubleClick(pos, ctrl, shift);
    case WM_LBUTTONUP:
      m_pressNode = nullptr;
      return true;
    case WM_MOUSEMOVE:
      PointerMove(pos, (wParam & MK_LBUTTON) != 0);
      return true;
    case WM_KEYDOWN: {
      // The key event's own modifiers, or the keyboard's when the message
      // was sent by the program.
      bool keyCtrl = (m_keyMods & Qt::ControlModifier) || (GetKeyState(VK_CONTROL) & 0x8000);
      bool keyShift = (m_keyMods & Qt::ShiftModifier) || (GetKeyState(VK_SHIFT) & 0x8000);
      return KeyDown(static_cast<UINT>(wParam), keyCtrl, keyShift);
    }
    case WM_CHAR:
      // Characters typed with Ctrl or Alt are not searched for.
      if ((m_keyMods & (Qt::ControlModifier | Qt::AltModifier))) return false;
      return Char(static_cast<BYTE>(wParam));
    default:
      return false;
  }
}

bool CTreeCtlView::eventFilter(QObject* obj, QEvent* e) {
  // Keeps the modifiers of each key event reaching the view, for the WM_KEYDOWN and WM_CHAR
  // messages, which carry none.
  if (obj == this && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease))
    m_keyMods = static_cast<QKeyEvent*>(e)->modifiers();
  return QTreeView::eventFilter(obj, e);
}

// Input reaches the control as window messages (OnInputMessage); these
// see only what the window passed on without handling.
void CTreeCtlView::mousePressEvent(QMouseEvent* e) {
  bool ctrl = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier;
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
    ButtonDown(e->button() == Qt::RightButton, e->position().toPoint(), ctrl, shift);
}

void CTreeCtlView::mouseMoveEvent(QMouseEvent* e) {
  PointerMove(e->position().toPoint(), (e->buttons() & Qt::LeftButton) != 0);
}

// A release ends any pending drag.
void CTreeCtlView::mouseReleaseEvent(QMouseEvent*) { m_pressNode = nullptr; }

void CTreeCtlView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    DoubleClick(e->position().toPoint(), e->modifiers() & Qt::ControlModifier,
                e->modifiers() & Qt::ShiftModifier);
}

void CTreeCtlView::keyPressEvent(QKeyEvent* e) {
  static const std::pair<int, UINT> keys[] = {
      {Qt::Key_Up, VK_UP},         {Qt::Key_Down, VK_DOWN},   {Qt::Key_PageUp, VK_PRIOR},
      {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Home, VK_HOME},   {Qt::Key_End, VK_END},
      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Space, VK_SPACE},
      {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}};
  // Keys with a window-key equivalent go to KeyDown; Return and Enter both activate.
  m_keyMods = e->modifiers();
  bool ctrl = m_keyMods & Qt::ControlModifier, shift = m_keyMods & Qt::ShiftModifier;
  bool took = false;
  for (const auto& [key, vk] : keys)
    if (e->key() == key) took = KeyDown(vk, ctrl, shift);
  if (!(m_keyMods & (Qt::ControlModifier | Qt::AltModifier))) {
    QByteArray bytes = e->text().toUtf8();
    // The typed text goes to Char byte by byte: a Space that KeyDown leaves to a running search is
    // appended here, and one it took finds an empty search and is refused.
    for (char ch : bytes) took = Char(static_cast<BYTE>(ch)) || took;
  }
  // An event nothing took is ignored, so Qt passes it on to the parent widget.
  if (!took) e->ignore();
}
