/*
 * Emulates a Win32 list-view control on top of a QTreeWidget. ListFactory builds a CListViewWidget
 * for each window of the class and sends owner-data lists elsewhere; ListProc turns LVM_ messages
 * into calls on that widget and its rows. Rows are CListItem objects that keep their texts,
 * parameter, image and state in plain members, and CListDelegate adds the image-list picture and
 * the column alignment when cells are painted. Selection and focus exist twice, live in Qt and
 * stored in each row's state role, and SyncStates compares the two to send LVN_ITEMCHANGING and
 * LVN_ITEMCHANGED to the parent. The CListCtrl methods pack their arguments into LVITEM, LVCOLUMN
 * and similar structures and send the matching message.
 */
#include "platform/ui/ListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/ListCtrlPrivate.h"
#include "platform/ui/WndClasses.h"

namespace {

// Private roles above Qt::UserRole. CListItem keeps these three roles in its own members, and for
// column 0 only.
constexpr int kParamRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;
// The two states that Qt holds live, through the selection model and the current item. Every other
// state bit exists only in the stored kStateRole value.
constexpr UINT kTrackedStates = LVIS_SELECTED | LVIS_FOCUSED;

// COLORREF packs only red, green and blue, so FromColor drops a QColor's alpha.
QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

class CListViewWidget;

// Puts the image list's pictures in front of the first column.
class CListDelegate : public QStyledItemDelegate {
 public:
  CListDelegate(CListViewWidget* owner);
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The list whose column formats, image lists and row height the delegate reads. It is also the
  // delegate's Qt parent.
  CListViewWidget* m_owner;
};

// One row: its texts, parameter, image and state in plain members, read
// and written through QTreeWidgetItem's virtual data calls. The base class
// keeps a list of variants for each column and role; for a list of many
// rows, allocating those cost more than the rows themselves.
class CListItem : public QTreeWidgetItem {
 public:
  // The constructor only reserves room. setData grows m_texts when a column past its end is
  // written, and a column never written reads as an invalid variant.
  explicit CListItem(int nColumns) : QTreeWidgetItem(UserType) {
    m_texts.reserve(static_cast<size_t>(nColumns));
  }
  QVariant data(int column, int role) const override;
  void setData(int column, int role, const QVariant& value) override;

 private:
  std::vector<QString> m_texts;
  qlonglong m_param = 0;
  int m_image = 0;
  UINT m_state = 0;
  // These flags tell a stored zero apart from no value: data returns an invalid variant for the
  // parameter or image while its flag is false.
  bool m_bParam = false;
  bool m_bImage = false;
};

// The widget behind one list-view window. It holds the window handle and style, the per-column
// formats and the image lists, and the bookkeeping SyncStates needs to turn Qt's selection and
// current-item changes into parent notifications.
class CListViewWidget : public QTreeWidget {
 public:
  struct Column {
    int fmt;
  };

  // Tells the views that a cell of an item changed.
  void ItemChanged(QTreeWidgetItem* it, int column) {
    // Reached from CListItem::setData, whose storage bypasses the base class. An item that is not
    // in this tree yields an invalid index, so no signal is sent.
    const QModelIndex at = indexFromItem(it, column);
    if (at.isValid()) emit model()->dataChanged(at, at);
  }

  CListViewWidget(QWidget* parent, HWND hWnd, DWORD style)
      : QTreeWidget(parent), m_hWnd(hWnd), m_style(style) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (!(style & WS_BORDER)) setFrameShape(QFrame::NoFrame);
    // Only report view shows a header. Other styles get one implicit left-aligned column, so
    // m_columns and columnCount start at 1 there; in report view they start at 0 and InsertColumn
    // adds columns.
    bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
    setHeaderHidden(!report || (style & LVS_NOCOLUMNHEADER));
    header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setColumnCount(report ? 0 : 1);
    if (!report) m_columns.push_back(Column{LVCFMT_LEFT});
    m_delegate = new CListDelegate(this);
    setItemDelegate(m_delegate);
    // While a mouse or key press is being handled, m_nBatch is raised and these signals do
    // nothing. The press handler calls SyncStates once afterwards, so each item is reported once
    // even though selection and current item change in separate signals.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (!m_nBatch) SyncStates();
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
      if (!m_nBatch) SyncStates();
    });
    // A header click goes to the parent as LVN_COLUMNCLICK, with no item and the clicked section
    // as the sub-item.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      nm.iSubItem = section;
      AfxNotifyParentNM(m_hWnd, &nm.hdr, LVN_COLUMNCLICK);
    });
  }

  // Owner-draw applies only in report view; in any other view this style bit is ignored.
  bool OwnerDraw() const { return (m_style & LVS_OWNERDRAWFIXED) && (m_style & LVS_TYPEMASK) == LVS_REPORT; }
  int Count() const { return topLevelItemCount(); }
  QTreeWidgetItem* Item(int i) const { return i >= 0 && i < Count() ? topLevelItem(i) : nullptr; }
  // StoredState is the state last reported to the parent. LiveState replaces its selected and
  // focused bits with what Qt shows now, so the tracked bits of the two differ exactly when a
  // notification is due.
  UINT StoredState(QTreeWidgetItem* it) const { return it->data(0, kStateRole).toUInt(); }
  UINT LiveState(QTreeWidgetItem* it) const {
    UINT s = StoredState(it) & ~kTrackedStates;
    if (it->isSelected()) s |= LVIS_SELECTED;
    if (currentItem() == it) s |= LVIS_FOCUSED;
    return s;
  }
  // The client offset of the rows (the header and the frame above them).
  QPoint ViewportOffset() const { return viewport()->mapTo(this, QPoint(0, 0)); }

  // Stores an item's states; the items holding selection or focus are
  // kept apart, so that a change is looked for among them and the ones
  // selected or focused now, not among all rows.
  void StoreState(QTreeWidgetItem* it, UINT state) {
    it->setData(0, kStateRole, state);
    // m_tracked holds exactly the items whose stored state has a tracked bit. DeleteItem and
    // LVM_DELETEALLITEMS erase items from it before the items are destroyed.
    if (state & kTrackedStates)
      m_tracked.insert(it);
    else
      m_tracked.erase(it);
  }

  // Reports every item whose selection or focus changed since last time:
  // first the ones that lost a state, then the ones that gained one, each
  // pass in row order.
  void SyncStates() {
    // Guards against reentry, because the parent's handlers may change selection, and that fires
    // the signals that call here again.
    if (m_bSyncing) return;
    m_bSyncing = true;
    std::vector<std::pair<int, QTreeWidgetItem*>> changed;
    auto consider = [&](QTreeWidgetItem* it) {
      if (!it || (StoredState(it) & kTrackedStates) == (LiveState(it) & kTrackedStates)) return;
      changed.emplace_back(indexFromItem(it).row(), it);
    };
    // The candidates are tracked items, which may have lost a state, selected items that are not
    // yet tracked, which may have gained selection, and the current item if it is neither, which
    // may have gained focus. Any other row has both stored and live tracked bits at zero.
    for (QTreeWidgetItem* it : m_tracked) consider(it);
    for (QTreeWidgetItem* it : selectedItems())
      if (!m_tracked.count(it)) consider(it);
    if (QTreeWidgetItem* it = currentItem(); it && !m_tracked.count(it) && !it->isSelected()) consider(it);
    // Sorting by row gives row order within each pass: changed rows 7, 2 and 5 are reported as 2,
    // 5, 7.
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Pass 0 reports items that lose a state and pass 1 those that only gain one. Moving the
    // selection from row 4 to row 1 therefore reports row 4's loss before row 1's gain.
    for (int pass = 0; pass < 2; ++pass) {
      for (auto [i, it] : changed) {
        // A handler may have inserted, deleted or moved rows. Once row i no longer holds the same
        // item, the rest of this pass stops, because the gathered indexes no longer match.
        if (Item(i) != it) break;
        // The states are read again here, since an earlier notification in this loop may have
        // changed them.
        UINT oldState = StoredState(it), newState = LiveState(it);
        if ((oldState & kTrackedStates) == (newState & kTrackedStates)) continue;
        bool losing = (oldState & kTrackedStates & ~newState) != 0;
        // An item that loses one tracked bit and gains the other, such as losing focus while
        // gaining selection, is reported once, in pass 0.
        if ((pass == 0) != losing) continue;
        NMLISTVIEW nm{};
        nm.iItem = i;
        nm.uOldState = oldState;
        nm.uNewState = newState;
        nm.uChanged = LVIF_STATE;
        nm.lParam = static_cast<LPARAM>(it->data(0, kParamRole).toLongLong());
        AfxNotifyParentNM(m_hWnd, &nm.hdr, LVN_ITEMCHANGING);
        if (Item(i) != it) break;
        // The state is stored only after LVN_ITEMCHANGING returns. If that handler removed the
        // item, the break above leaves the state unstored.
        StoreState(it, newState);
        AfxNotifyParentNM(m_hWnd, &nm.hdr, LVN_ITEMCHANGED);
        if (Item(i) != it) break;
      }
    }
    m_bSyncing = false;
  }

  // Fills NMLISTVIEW for a mouse notification: the row and column under the point, or -1 and 0 off
  // the rows. logicalIndexAt gives -1 past the last column, and that is clamped to 0. ptAction
  // moves from viewport to client coordinates by adding the header and frame offset.
  void NotifyClick(UINT code, const QPoint& viewportPos) {
    NMLISTVIEW nm{};
    QTreeWidgetItem* it = itemAt(viewportPos);
    nm.iItem = it ? indexOfTopLevelItem(it) : -1;
    nm.iSubItem = it ? std::max(0, header()->logicalIndexAt(viewportPos.x())) : 0;
    QPoint p = viewportPos + ViewportOffset();
    nm.ptAction = POINT{p.x(), p.y()};
    nm.lParam = it ? static_cast<LPARAM>(it->data(0, kParamRole).toLongLong()) : 0;
    AfxNotifyParentNM(m_hWnd, &nm.hdr, code);
  }

 protected:
  // A click or a key changes selection and focus together: one report
  // per item.
  void mousePressEvent(QMouseEvent* e) override {
    // A counter rather than a flag, so nested batches stay suppressed until the outermost one
    // ends.
    ++m_nBatch;
    QTreeWidget::mousePressEvent(e);
    --m_nBatch;
    SyncStates();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint pos = e->position().toPoint();
    QTreeWidget::mouseReleaseEvent(e);
    // A handler of the press or release may have destroyed the window. The base handler has
    // already run, and this check skips the click notification.
    if (!IsWindow(m_hWnd)) return;
    if (e->button() == Qt::LeftButton) NotifyClick(NM_CLICK, pos);
    if (e->button() == Qt::RightButton) NotifyClick(NM_RCLICK, pos);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QPoint pos = e->position().toPoint();
    QTreeWidget::mouseDoubleClickEvent(e);
    if (!IsWindow(m_hWnd)) return;
    if (e->button() == Qt::LeftButton) NotifyClick(NM_DBLCLK, pos);
    if (e->button() == Qt::RightButton) NotifyClick(NM_RDBLCLK, pos);
  }
  void keyPressEvent(QKeyEvent* e) override {
    NMLVKEYDOWN nm{};
    // Starts from the native virtual key, then maps the keys the switch names onto VK codes and
    // letters onto 'A' to 'Z': Qt::Key_C gives 'A' + 2 = 'C'. A key that ends up as 0 sends no
    // LVN_KEYDOWN.
    nm.wVKey = static_cast<WORD>(e->nativeVirtualKey() ? e->nativeVirtualKey() : 0);
    switch (e->key()) {
      case Qt::Key_Up:
        nm.wVKey = VK_UP;
        break;
      case Qt::Key_Down:
        nm.wVKey = VK_DOWN;
        break;
      case Qt::Key_Delete:
        nm.wVKey = VK_DELETE;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        nm.wVKey = VK_RETURN;
        break;
      default:
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
          nm.wVKey = static_cast<WORD>('A' + e->key() - Qt::Key_A);
        break;
    }
    if (nm.wVKey) AfxNotifyParentNM(m_hWnd, &nm.hdr, LVN_KEYDOWN);
    if (!IsWindow(m_hWnd)) return;
    // Return and Enter send NM_RETURN and are not passed on to the base class.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      NMHDR hdr{};
      AfxNotifyParentNM(m_hWnd, &hdr, NM_RETURN);
      return;
    }
    // Same batching as a mouse press: selection and focus moved by the key are reported together
    // afterwards.
    ++m_nBatch;
    QTreeWidget::keyPressEvent(e);
    --m_nBatch;
    SyncStates();
  }
  // Owner-drawn rows: one WM_DRAWITEM per row, in the control's client
  // coordinates.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
    // The row rectangle starts at the first column's left edge, shifted by the horizontal scroll,
    // spans the wider of all columns and the viewport, and is moved into client coordinates. The
    // painter is translated by the opposite offset, so the parent's drawing in client coordinates
    // lands in the viewport.
    if (!OwnerDraw()) {
      QTreeWidget::drawRow(painter, option, index);
      return;
    }
    CWnd* pWnd = CWnd::FromHandle(m_hWnd);
    HWND parent = ::GetParent(m_hWnd);
    QTreeWidgetItem* it = itemFromIndex(index);
    // Without a window object, a parent or an item, the row is left unpainted.
    if (!pWnd || !parent || !it) return;
    QPoint off = ViewportOffset();
    painter->save();
    painter->translate(-off);
    QRect row = option.rect.translated(off);
    row.setLeft(off.x() - horizontalScrollBar()->value());
    row.setWidth(std::max(header()->length(), viewport()->width()));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTVIEW;
    dis.CtlID = static_cast<UINT>(pWnd->GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(index.row());
    dis.itemAction = ODA_DRAWENTIRE;
    if (it->isSelected()) dis.itemState |= ODS_SELECTED;
    // The focus flag is set only while the widget has keyboard focus, not merely for the current
    // item.
    if (currentItem() == it && hasFocus()) dis.itemState |= ODS_FOCUS;
    if (!isEnabled()) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = m_hWnd;
    dis.rcItem = RECT{row.left(), row.top(), row.left() + row.width(), row.top() + row.height()};
    dis.itemData = static_cast<UINT_PTR>(it->data(0, kParamRole).toLongLong());
    {
      // The device context comes from the paint scope and is used only inside this block, around
      // the synchronous WM_DRAWITEM.
      CControlPaintScope scope(m_hWnd, viewport(), painter);
      dis.hDC = scope.DC();
      ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    painter->restore();
  }

 public:
  HWND m_hWnd;
  DWORD m_style;
  DWORD m_dwExStyle = 0;
  std::vector<Column> m_columns;
  // Indexed by the LVSIL_ type, 0 to 2, as LVM_SETIMAGELIST checks.
  HIMAGELIST m_images[3] = {nullptr, nullptr, nullptr};
  // 0 means the delegate's own height hint is used.
  int m_nRowHeight = 0;  // owner-drawn rows: from WM_MEASUREITEM
  // Set by SyncStates itself, and around bulk deletes and sorting, so that SyncStates returns at
  // once during them.
  bool m_bSyncing = false;
  // The items whose stored state holds selection or focus.
  std::unordered_set<QTreeWidgetItem*> m_tracked;
  int m_nBatch = 0;  // changes in progress: report them when done
  CListDelegate* m_delegate;
};

// Texts answer for any column they hold. The private roles answer only for column 0, and the
// parameter and image only once set; state always answers, reading 0 until set. Any other role
// falls back to the base class.
QVariant CListItem::data(int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return column >= 0 && column < static_cast<int>(m_texts.size()) ? QVariant(m_texts[column])
                                                                      : QVariant();
    case kParamRole:
      return column == 0 && m_bParam ? QVariant::fromValue<qlonglong>(m_param) : QVariant();
    case kImageRole:
      return column == 0 && m_bImage ? QVariant(m_image) : QVariant();
    case kStateRole:
      return column == 0 ? QVariant(m_state) : QVariant();
    default:
      return QTreeWidgetItem::data(column, role);
  }
}

void CListItem::setData(int column, int role, const QVariant& value) {
  // An unchanged text returns early, so no change signal fires. Writing a column past the end
  // grows m_texts and fills the gap with empty strings. An invalid variant for the parameter or
  // image clears its flag, so data reads invalid again.
  if (column < 0) return;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      QString text = value.toString();
      if (column >= static_cast<int>(m_texts.size()))
        m_texts.resize(static_cast<size_t>(column) + 1);
      else if (m_texts[column] == text)
        return;
      m_texts[column] = std::move(text);
      break;
    }
    case kParamRole:
      if (column != 0) return;
      m_param = value.toLongLong();
      m_bParam = value.isValid();
      break;
    case kImageRole:
      if (column != 0) return;
      m_image = value.toInt();
      m_bImage = value.isValid();
      break;
    case kStateRole:
      if (column != 0) return;
      m_state = value.toUInt();
      break;
    default:
      QTreeWidgetItem::setData(column, role, value);
      return;
  }
  // treeWidget() is null before insertion, so InsertItem's setData calls on a new item send no
  // change signal.
  if (QTreeWidget* tree = treeWidget()) static_cast<CListViewWidget*>(tree)->ItemChanged(this, column);
}

CListDelegate::CListDelegate(CListViewWidget* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

void CListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // A column's alignment is the column's, not each item's: an item holds
  // only its texts, parameter, image and state.
  const int c = index.column();
  if (c >= 0 && c < static_cast<int>(m_owner->m_columns.size()))
    option->displayAlignment = AlignmentOf(m_owner->m_columns[c].fmt);
  if (index.column() != 0) return;
  // The small image list is preferred; the normal list is used only when no small list is set.
  HIMAGELIST images =
      m_owner->m_images[LVSIL_SMALL] ? m_owner->m_images[LVSIL_SMALL] : m_owner->m_images[LVSIL_NORMAL];
  QVariant image = index.data(kImageRole);
  QPixmap pixmap;
  // The picture appears only in column 0, and only when a list is set, the row has an image index
  // and AfxImageListPixmap succeeds. InsertItem always stores an index, 0 when none is given, so
  // with a list set its rows show picture 0 unless told otherwise.
  if (images && image.isValid() && AfxImageListPixmap(images, image.toInt(), &pixmap)) {
    option->icon = QIcon(pixmap);
    option->decorationSize = pixmap.size();
    option->features |= QStyleOptionViewItem::HasDecoration;
  }
}

QSize CListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // The WM_MEASUREITEM height overrides the hint; with uniform row heights it applies to every
  // row.
  if (m_owner->m_nRowHeight > 0) s.setHeight(m_owner->m_nRowHeight);
  return s;
}

// Copies at most cch - 1 bytes of the converted text, terminates the buffer and returns the bytes
// copied. A 10-byte text into cch 8 copies 7 and returns 7. A null buffer or cch of 0 or less
// copies nothing and returns 0.
int CopyText(const QString& s, LPSTR buf, int cch) {
  if (!buf || cch <= 0) return 0;
  CString text = AfxTextFromQt(s);
  int n = std::min(cch - 1, text.GetLength());
  std::memcpy(buf, text.c_str(), n);
  buf[n] = '\0';
  return n;
}

// A null pointer and LPSTR_TEXTCALLBACK both give an empty string; callback text is never
// requested.
QString TextOf(LPCSTR psz) { return psz && psz != LPSTR_TEXTCALLBACK ? AfxTextToQt(psz) : QString(); }

// Bits named by the mask other than selection and focus are stored directly. Selection and focus
// go to Qt and reach the stored state only through a later SyncStates, which every caller runs.
// With state LVIS_SELECTED and mask LVIS_SELECTED | LVIS_CUT, stored LVIS_CUT is cleared and the
// row is selected in Qt.
void ApplyState(CListViewWidget* w, QTreeWidgetItem* it, UINT state, UINT mask) {
  ++w->m_nBatch;
  UINT kept = it->data(0, kStateRole).toUInt();
  UINT others = mask & ~kTrackedStates;
  it->setData(0, kStateRole, (kept & ~others) | (state & others));
  if (mask & LVIS_SELECTED) it->setSelected((state & LVIS_SELECTED) != 0);
  if (mask & LVIS_FOCUSED) {
    if (state & LVIS_FOCUSED)
      w->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    else if (w->currentItem() == it)
      w->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
  }
  --w->m_nBatch;
}

BOOL SetItem(CListViewWidget* w, const LVITEM* p) {
  QTreeWidgetItem* it = p ? w->Item(p->iItem) : nullptr;
  // The sub-item must be below the column count, and at least one column is always allowed.
  if (!it || p->iSubItem < 0 || p->iSubItem >= std::max(1, w->columnCount())) return FALSE;
  if (p->mask & LVIF_TEXT) it->setText(p->iSubItem, TextOf(p->pszText));
  // Image, parameter and state belong to the row as a whole and apply only when iSubItem is 0.
  if (p->iSubItem == 0) {
    if (p->mask & LVIF_IMAGE) it->setData(0, kImageRole, p->iImage);
    if (p->mask & LVIF_PARAM) it->setData(0, kParamRole, QVariant::fromValue<qlonglong>(p->lParam));
    if (p->mask & LVIF_STATE) ApplyState(w, it, p->state, p->stateMask);
  }
  // Runs even when no state was given; the candidate set is only the tracked, selected and current
  // items.
  w->SyncStates();
  return TRUE;
}

int InsertItem(CListViewWidget* w, const LVITEM* p) {
  if (!p || p->iSubItem != 0) return -1;
  // iItem below 0 inserts at the top, and past the end appends.
  int at = std::clamp(p->iItem, 0, w->Count());
  QString text = (p->mask & LVIF_TEXT) ? TextOf(p->pszText) : QString();
  // In a sorted style the given index is ignored. The row goes before the first row that sorts
  // after it, compared case-insensitively, so equal texts keep insertion order. Inserting "b"
  // among a, B, c in ascending order gives index 2.
  if (w->m_style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    bool desc = (w->m_style & LVS_SORTDESCENDING) != 0;
    at = 0;
    while (at < w->Count()) {
      int c = QString::compare(w->Item(at)->text(0), text, Qt::CaseInsensitive);
      if (desc ? c < 0 : c > 0) break;
      ++at;
    }
  }
  // No stored state reads as 0, no parameter as 0.
  auto* it = new CListItem(std::max(1, w->columnCount()));
  if ((p->mask & LVIF_PARAM) && p->lParam)
    it->setData(0, kParamRole, QVariant::fromValue<qlonglong>(p->lParam));
  it->setData(0, kImageRole, (p->mask & LVIF_IMAGE) ? p->iImage : 0);
  it->setText(0, text);
  w->insertTopLevelItem(at, it);
  // States are applied only after insertion, because Qt can select or focus only an item that is
  // in the tree.
  if (p->mask & LVIF_STATE) ApplyState(w, it, p->state, p->stateMask);
  NMLISTVIEW nm{};
  nm.iItem = at;
  // LVN_INSERTITEM carries only the new index.
  AfxNotifyParentNM(w->m_hWnd, &nm.hdr, LVN_INSERTITEM);
  // A new item without states changes no other item's: filling stays
  // linear.
  if (p->mask & LVIF_STATE) w->SyncStates();
  return at;
}

BOOL DeleteItem(CListViewWidget* w, int i) {
  QTreeWidgetItem* it = w->Item(i);
  if (!it) return FALSE;
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.lParam = static_cast<LPARAM>(it->data(0, kParamRole).toLongLong());
  // The parent hears LVN_DELETEITEM while the row still exists, so its parameter can be read. If
  // the handler already removed or moved the row, the deletion counts as done.
  AfxNotifyParentNM(w->m_hWnd, &nm.hdr, LVN_DELETEITEM);
  if (w->Item(i) != it) return TRUE;
  // The item leaves without reporting its own state changes.
  w->m_bSyncing = true;
  w->m_tracked.erase(it);
  delete w->takeTopLevelItem(i);
  w->m_bSyncing = false;
  // If Qt moved the current item or the selection to another row during the removal, that row's
  // gain is reported here.
  w->SyncStates();
  return TRUE;
}

// Only in report view. Header labels and widths are saved before the count changes and are put
// back around the new column, and every row's texts move right from at. With count 2 and at 1,
// labels [A, B] become [A, new, B], and the old widths go to columns 0 and 2.
int InsertColumn(CListViewWidget* w, int nCol, const LVCOLUMN* p) {
  if (!p || (w->m_style & LVS_TYPEMASK) != LVS_REPORT) return -1;
  int count = static_cast<int>(w->m_columns.size());
  int at = std::clamp(nCol, 0, count);
  int fmt = (p->mask & LVCF_FMT) ? p->fmt : LVCFMT_LEFT;
  w->m_columns.insert(w->m_columns.begin() + at, CListViewWidget::Column{fmt});
  QStringList labels;
  QTreeWidgetItem* header = w->headerItem();
  for (int c = 0; c < count; ++c) labels << header->text(c);
  labels.insert(at, (p->mask & LVCF_TEXT) ? TextOf(p->pszText) : QString());
  std::vector<int> widths;
  for (int c = 0; c < count; ++c) widths.push_back(w->columnWidth(c));
  w->setColumnCount(count + 1);
  w->setHeaderLabels(labels);
  // The sub-items to the right move one column along.
  if (count > 0) {
    for (int i = 0; i < w->Count(); ++i) {
      QTreeWidgetItem* it = w->Item(i);
      QStringList texts;
      for (int c = 0; c < count; ++c) texts << it->text(c);
      texts.insert(at, QString());
      for (int c = 0; c <= count; ++c) it->setText(c, texts[c]);
    }
  }
  for (int c = 0, k = 0; c <= count; ++c) {
    if (c == at) continue;
    w->setColumnWidth(c, widths[k++]);
  }
  // Without a width given, the column is as wide as its label plus 15 pixels.
  int width =
      (p->mask & LVCF_WIDTH) && p->cx >= 0 ? p->cx : w->fontMetrics().horizontalAdvance(labels[at]) + 15;
  w->setColumnWidth(at, width);
  header->setTextAlignment(at, AlignmentOf(fmt));
  return at;
}

// Any widget not of this class is an owner-data list and goes to that list's procedure. Unless a
// case clears *pHandled, the message counts as handled and the return value is its result.
LRESULT ListProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CListViewWidget>(pWnd->m_hWnd);
  if (!w) return AfxOwnerDataListProc(pWnd, message, wParam, lParam, pHandled);
  *pHandled = TRUE;
  // For most item and column messages wParam is the row or column index.
  const int index = static_cast<int>(wParam);
  switch (message) {
    case LVM_GETITEMCOUNT:
      return w->Count();
    case LVM_INSERTITEM:
      return InsertItem(w, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM:
      return DeleteItem(w, index);
    case LVM_DELETEALLITEMS: {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      // A nonzero reply to LVN_DELETEALLITEMS suppresses the LVN_DELETEITEM for each row.
      BOOL bQuiet = static_cast<BOOL>(AfxNotifyParentNM(w->m_hWnd, &nm.hdr, LVN_DELETEALLITEMS));
      if (!bQuiet) {
        for (int i = 0; i < w->Count(); ++i) {
          NMLISTVIEW one{};
          one.iItem = i;
          one.lParam = static_cast<LPARAM>(w->Item(i)->data(0, kParamRole).toLongLong());
          AfxNotifyParentNM(w->m_hWnd, &one.hdr, LVN_DELETEITEM);
        }
      }
      // Tracking is emptied before the rows are destroyed, and SyncStates does not run, so the
      // removed rows report no state changes.
      w->m_bSyncing = true;
      w->m_tracked.clear();
      w->clear();
      w->m_bSyncing = false;
      return TRUE;
    }
    case LVM_SETITEM:
      return SetItem(w, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEM: {
      auto* p = reinterpret_cast<LVITEM*>(lParam);
      QTreeWidgetItem* it = p ? w->Item(p->iItem) : nullptr;
      if (!it) return FALSE;
      if (p->mask & LVIF_TEXT) CopyText(it->text(p->iSubItem), p->pszText, p->cchTextMax);
      if (p->mask & LVIF_IMAGE) p->iImage = it->data(0, kImageRole).toInt();
      if (p->mask & LVIF_PARAM) p->lParam = static_cast<LPARAM>(it->data(0, kParamRole).toLongLong());
      // State comes from LiveState, so a selection not yet reported already reads as set.
      if (p->mask & LVIF_STATE) p->state = w->LiveState(it) & p->stateMask;
      return TRUE;
    }
    case LVM_SETITEMTEXT: {
      auto* p = reinterpret_cast<const LVITEM*>(lParam);
      QTreeWidgetItem* it = w->Item(index);
      if (!it || !p || p->iSubItem < 0 || p->iSubItem >= std::max(1, w->columnCount())) return FALSE;
      it->setText(p->iSubItem, TextOf(p->pszText));
      return TRUE;
    }
    case LVM_GETITEMTEXT: {
      auto* p = reinterpret_cast<LVITEM*>(lParam);
      QTreeWidgetItem* it = w->Item(index);
      if (!it || !p) return 0;
      // Returns the number of bytes copied.
      return CopyText(it->text(p->iSubItem), p->pszText, p->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      auto* p = reinterpret_cast<const LVITEM*>(lParam);
      if (!p) return FALSE;
      // Index -1 applies the state to every row, and SyncStates then runs once for all of them.
      if (index == -1) {
        for (int i = 0; i < w->Count(); ++i) ApplyState(w, w->Item(i), p->state, p->stateMask);
      } else if (QTreeWidgetItem* it = w->Item(index)) {
        ApplyState(w, it, p->state, p->stateMask);
      } else {
        return FALSE;
      }
      w->SyncStates();
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      QTreeWidgetItem* it = w->Item(index);
      // lParam is the state mask here.
      return it ? (w->LiveState(it) & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETSELECTEDCOUNT:
      return static_cast<LRESULT>(w->selectedItems().size());
    case LVM_GETNEXTITEM: {
      UINT flags = LOWORD(lParam);
      // ABOVE and BELOW step one row whatever its state. Otherwise the search starts after index,
      // so -1 starts at row 0, and with neither SELECTED nor FOCUSED the next row is returned.
      if (flags & LVNI_ABOVE) return index > 0 ? index - 1 : -1;
      if (flags & LVNI_BELOW) return index + 1 < w->Count() ? index + 1 : -1;
      for (int i = std::max(index + 1, 0); i < w->Count(); ++i) {
        UINT s = w->LiveState(w->Item(i));
        if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
        return i;
      }
      return -1;
    }
    case LVM_FINDITEM: {
      auto* f = reinterpret_cast<const LVFINDINFO*>(lParam);
      if (!f) return -1;
      int n = w->Count();
      // The search begins after index and, with LVFI_WRAP, continues from row 0 up to and
      // including index. With 5 rows and index 3 that checks rows 4, 0, 1, 2, 3; without wrap it
      // stops after the last row.
      int start = index + 1;
      for (int k = 0; k < n; ++k) {
        int i = start + k;
        if (i >= n) {
          if (!(f->flags & LVFI_WRAP)) break;
          i -= n;
        }
        QTreeWidgetItem* it = w->Item(i);
        // A parameter match is tried before the text flags, so a row can match on either.
        if ((f->flags & LVFI_PARAM) && it->data(0, kParamRole).toLongLong() == f->lParam) return i;
        if (f->flags & (LVFI_STRING | LVFI_PARTIAL)) {
          QString s = TextOf(f->psz);
          bool match = (f->flags & LVFI_PARTIAL) ? it->text(0).startsWith(s, Qt::CaseInsensitive)
                                                 : QString::compare(it->text(0), s, Qt::CaseInsensitive) == 0;
          if (match) return i;
        }
      }
      return -1;
    }
    case LVM_INSERTCOLUMN:
      return InsertColumn(w, index, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN: {
      int count = static_cast<int>(w->m_columns.size());
      // Labels and widths of the remaining columns are saved first and put back after the count
      // shrinks. Each row's texts move one column left from the deleted one.
      if (index < 0 || index >= count) return FALSE;
      QStringList labels;
      std::vector<int> widths;
      for (int c = 0; c < count; ++c) {
        if (c == index) continue;
        labels << w->headerItem()->text(c);
        widths.push_back(w->columnWidth(c));
      }
      for (int i = 0; i < w->Count(); ++i) {
        QTreeWidgetItem* it = w->Item(i);
        for (int c = index; c + 1 < count; ++c) it->setText(c, it->text(c + 1));
      }
      w->m_columns.erase(w->m_columns.begin() + index);
      w->setColumnCount(count - 1);
      w->setHeaderLabels(labels);
      for (int c = 0; c < static_cast<int>(widths.size()); ++c) w->setColumnWidth(c, widths[c]);
      return TRUE;
    }
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
      auto* p = reinterpret_cast<LVCOLUMN*>(lParam);
      if (!p || index < 0 || index >= static_cast<int>(w->m_columns.size())) return FALSE;
      if (message == LVM_GETCOLUMN) {
        if (p->mask & LVCF_FMT) p->fmt = w->m_columns[index].fmt;
        if (p->mask & LVCF_WIDTH) p->cx = w->columnWidth(index);
        if (p->mask & LVCF_TEXT) CopyText(w->headerItem()->text(index), p->pszText, p->cchTextMax);
        if (p->mask & LVCF_SUBITEM) p->iSubItem = index;
        return TRUE;
      }
      // The format is stored in m_columns for the delegate's cell alignment and also set on the
      // header.
      if (p->mask & LVCF_FMT) {
        w->m_columns[index].fmt = p->fmt;
        w->headerItem()->setTextAlignment(index, AlignmentOf(p->fmt));
      }
      if (p->mask & LVCF_WIDTH) w->setColumnWidth(index, p->cx);
      if (p->mask & LVCF_TEXT) w->headerItem()->setText(index, TextOf(p->pszText));
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && index < w->columnCount() ? w->columnWidth(index) : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (index < 0 || index >= w->columnCount()) return FALSE;
      // The width is read as a signed 16-bit value, so the negative LVSCW_ codes survive LOWORD.
      int cx = static_cast<SHORT>(LOWORD(lParam));
      // Autosizing with the header on the last column fills the remaining width instead.
      if (cx == LVSCW_AUTOSIZE_USEHEADER && index == w->columnCount() - 1) {
        AfxFillLastColumn(w, index);
      } else if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        w->resizeColumnToContents(index);
        if (cx == LVSCW_AUTOSIZE_USEHEADER)
          w->setColumnWidth(index, std::max(w->columnWidth(index), w->header()->sectionSizeHint(index)));
      } else {
        w->setColumnWidth(index, cx);
      }
      return TRUE;
    }
    case LVM_SETIMAGELIST: {
      // Types 0 to 2 index m_images. The previous handle is returned, and the view's icon size
      // follows the new list.
      if (index < 0 || index > 2) return 0;
      HIMAGELIST old = w->m_images[index];
      w->m_images[index] = reinterpret_cast<HIMAGELIST>(lParam);
      int cx = 0, cy = 0;
      if (ImageList_GetIconSize(w->m_images[index], &cx, &cy)) w->setIconSize(QSize(cx, cy));
      w->viewport()->update();
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return index >= 0 && index <= 2 ? reinterpret_cast<LRESULT>(w->m_images[index]) : 0;
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* h = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!h) return -1;
      // Client point to viewport point. Points outside the viewport hit nothing, and those above
      // it, over the header, are flagged LVHT_ABOVE.
      QPoint vp = QPoint(h->pt.x, h->pt.y) - w->ViewportOffset();
      QTreeWidgetItem* it = w->viewport()->rect().contains(vp) ? w->itemAt(vp) : nullptr;
      h->iItem = it ? w->indexOfTopLevelItem(it) : -1;
      h->iSubItem = it ? std::max(0, w->header()->logicalIndexAt(vp.x())) : 0;
      if (!it) {
        h->flags = vp.y() < 0 ? LVHT_ABOVE : LVHT_NOWHERE;
        return -1;
      }
      QRect r = w->visualItemRect(it);
      int icon = w->iconSize().width();
      // A point within the icon width plus 4 pixels of the row's left edge counts as on the icon.
      h->flags = (icon > 0 && vp.x() < r.left() + icon + 4) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
      return h->iItem;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      QTreeWidgetItem* it = w->Item(index);
      if (!r || !it) return FALSE;
      QRect q = w->visualItemRect(it).translated(w->ViewportOffset());
      // The RECT carries input: left is the LVIR_ code and, for sub-item requests, top is the
      // sub-item. Top 2 gives column 2's position and width on the item's row. Top 0 uses the
      // item-wide codes, and any other code returns the full row.
      int code = r->left;
      if (message == LVM_GETSUBITEMRECT && r->top > 0) {
        int sub = r->top;
        if (sub >= w->columnCount()) return FALSE;
        q.setLeft(w->header()->sectionViewportPosition(sub) + w->ViewportOffset().x());
        q.setWidth(w->columnWidth(sub));
      } else if (code == LVIR_ICON) {
        q.setWidth(w->iconSize().width() + 4);
      } else if (code == LVIR_LABEL) {
        q.setLeft(q.left() + (w->m_images[LVSIL_SMALL] ? w->iconSize().width() + 4 : 0));
        q.setWidth(w->columnWidth(0) - (w->m_images[LVSIL_SMALL] ? w->iconSize().width() + 4 : 0));
      }
      *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
      return TRUE;
    }
    case LVM_ENSUREVISIBLE:
      if (QTreeWidgetItem* it = w->Item(index)) {
        w->scrollToItem(it);
        return TRUE;
      }
      return FALSE;
    case LVM_GETTOPINDEX: {
      // The item at viewport point (1, 1) is the first visible row; a point with no row answers 0.
      QTreeWidgetItem* it = w->itemAt(QPoint(1, 1));
      return it ? w->indexOfTopLevelItem(it) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
      // Row height comes from row 0, or the font height plus 4 when there are no rows. A 200-pixel
      // viewport with 18-pixel rows gives 11.
      int rowH = w->Count() ? w->visualItemRect(w->Item(0)).height() : w->fontMetrics().height() + 4;
      return rowH > 0 ? w->viewport()->height() / rowH : 0;
    }
    case LVM_SCROLL:
      // wParam and lParam are added to the horizontal and vertical scroll bar values.
      w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->value() + static_cast<int>(wParam));
      w->verticalScrollBar()->setValue(w->verticalScrollBar()->value() + static_cast<int>(lParam));
      return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
      w->viewport()->update();
      return TRUE;
    case LVM_SORTITEMS: {
      // Rows are ordered by the caller's comparison of their parameters, with wParam passed
      // through; stable_sort keeps rows that compare equal in their old order.
      auto pfn = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!pfn) return FALSE;
      std::vector<std::pair<QTreeWidgetItem*, UINT>> items;
      // Keeps the signals fired while rows leave and return from reporting anything; live states
      // are recorded first and given back below.
      w->m_bSyncing = true;
      const int n = w->Count();
      items.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) items.emplace_back(w->Item(i), w->LiveState(w->Item(i)));
      // The rows go out and come back in one step each: the view hears of
      // two changes, not two a row.
      QList<QTreeWidgetItem*> taken = w->invisibleRootItem()->takeChildren();
      std::stable_sort(items.begin(), items.end(), [pfn, wParam](const auto& a, const auto& b) {
        return pfn(static_cast<LPARAM>(a.first->data(0, kParamRole).toLongLong()),
                   static_cast<LPARAM>(b.first->data(0, kParamRole).toLongLong()),
                   static_cast<LPARAM>(wParam)) < 0;
      });
      taken.clear();
      for (auto& [it, state] : items) taken.append(it);
      w->addTopLevelItems(taken);
      // Only what changed is stored again: each store looks the item's new
      // row up, which after the move costs a walk over the rows.
      for (auto& [it, state] : items) {
        // Selection and focus are reapplied only where they were held or Qt still shows them. The
        // stored state is then set to the recorded live state, so no notification follows for the
        // sort itself.
        if ((state & kTrackedStates) || it->isSelected() || w->currentItem() == it)
          ApplyState(w, it, state, kTrackedStates);
        if (w->StoredState(it) != state) w->StoreState(it, state);
      }
      w->m_bSyncing = false;
      return TRUE;
    }
    case LVM_GETSTRINGWIDTH:
      return w->fontMetrics().horizontalAdvance(TextOf(reinterpret_cast<LPCSTR>(lParam)));
    case LVM_SETITEMCOUNT:
      // Accepted and ignored; rows exist only through InsertItem.
      return TRUE;
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTBKCOLOR:
    case LVM_SETTEXTCOLOR: {
      QPalette pal = w->palette();
      COLORREF c = static_cast<COLORREF>(lParam);
      // CLR_NONE leaves the palette unchanged. Background and text background both map to the Base
      // role.
      if (c != CLR_NONE)
        pal.setColor(message == LVM_SETTEXTCOLOR ? QPalette::Text : QPalette::Base, ToColor(c));
      w->setPalette(pal);
      return TRUE;
    }
    case LVM_GETBKCOLOR:
    case LVM_GETTEXTBKCOLOR:
      return FromColor(w->palette().color(QPalette::Base));
    case LVM_GETTEXTCOLOR:
      return FromColor(w->palette().color(QPalette::Text));
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = w->m_dwExStyle;
      // A zero mask means all bits. Old 0x5 with mask 0x4 and value 0 gives 0x1. The styles are
      // only stored and returned.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      w->m_dwExStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return w->m_dwExStyle;
    case WM_GETDLGCODE:
      // Asks for arrow keys and characters, so dialog navigation leaves them to the list.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMHDR hdr{};
      AfxNotifyParentNM(pWnd->m_hWnd, &hdr, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      *pHandled = FALSE;
      return 0;
    }
    default:
      *pHandled = FALSE;
      return 0;
  }
}

void ListFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  // Owner-data lists get their own widget and procedure.
  if (cs.style & LVS_OWNERDATA) {
    AfxCreateOwnerDataList(pWnd, cs);
    return;
  }
  auto* w = new CListViewWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style));
  AfxSetWindowWidgets(pWnd, w, w);
  if (w->OwnerDraw() && cs.hwndParent) {
    // The parent chooses the height of owner-drawn rows once.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    // For a child window, hMenu carries the control id.
    mis.CtlID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu));
    // Font height plus 2 is the default; the parent may overwrite itemHeight in WM_MEASUREITEM.
    mis.itemHeight = static_cast<UINT>(w->fontMetrics().height() + 2);
    ::SendMessage(cs.hwndParent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    w->m_nRowHeight = static_cast<int>(mis.itemHeight);
    // The rows' mouse input reaches the window object first, so that a
    // subclass can start a drag.
    AfxForwardMouseFrom(w->viewport(), pWnd->m_hWnd, Qt::ArrowCursor, true);
  }
}

}  // namespace

// Ties the list-view class name to this factory and message procedure.
void AfxRegisterListViewClass() { AfxRegisterWindowClass(WC_LISTVIEW, ListFactory, ListProc); }

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
ON_MESSAGE(WM_REFLECT_BASE + WM_DRAWITEM, OnReflectedDrawItem)
END_MESSAGE_MAP()

LRESULT CListCtrl::OnReflectedDrawItem(WPARAM, LPARAM lParam) {
  // The parent reflects WM_DRAWITEM back to the control, and it is handed to DrawItem.
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  return TRUE;
}

// Does nothing here; OnReflectedDrawItem still returns TRUE.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  AfxRegisterControlClasses();
  return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
  return static_cast<int>(Send(LVM_INSERTCOLUMN, nCol, reinterpret_cast<LPARAM>(pColumn)));
}

// A width or sub-item of -1 leaves that field out of the mask, so InsertColumn's label-based width
// applies.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = const_cast<LPSTR>(lpszColumnHeading);
  c.fmt = nFormat;
  if (nWidth != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = nWidth;
  }
  if (nSubItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &c);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEM item{};
  item.mask = nMask;
  item.iItem = nItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.state = nState;
  item.stateMask = nStateMask;
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  LVITEM item{};
  item.mask = nMask;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Grows the buffer until the text fits.
  for (int size = 256;; size *= 2) {
    CString s;
    int n = GetItemText(nItem, nSubItem, s.GetBuffer(size), size);
    s.ReleaseBuffer(n);
    if (n < size - 1) return s;
  }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = lpszText;
  item.cchTextMax = nLen;
  return static_cast<int>(Send(LVM_GETITEMTEXT, nItem, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return Send(LVM_SETITEMTEXT, nItem, reinterpret_cast<LPARAM>(&item)) != 0;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  GetItem(&item);
  return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM item{};
  item.state = nState;
  item.stateMask = nMask;
  return Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)) != 0;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  // A POSITION is the index plus one, so no selection, -1, becomes a null POSITION.
  return reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  // Returns the index pos points at and advances pos; after the last selected row pos becomes
  // null.
  int i = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
  return i;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  int i = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return i;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  // The LVIR_ code travels in left, as LVM_GETITEMRECT reads it.
  lpRect->left = static_cast<LONG>(nCode);
  return Send(LVM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(lpRect)) != 0;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) {
  // nArea goes in left and the sub-item in top, as LVM_GETSUBITEMRECT reads them.
  RECT r{nArea, iSubItem, 0, 0};
  BOOL ok = Send(LVM_GETSUBITEMRECT, iItem, reinterpret_cast<LPARAM>(&r)) != 0;
  if (ok) ref = r;
  return ok;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  Send(LVM_SETIMAGELIST, nImageListType,
       reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr));
  // The previous list's object is not known here.
  return nullptr;
}

// Widens column nColumn to the viewport width left after the columns before it and any visible
// vertical scroll bar, never below the header's size hint. A 400-pixel viewport with columns at
// 120 and 100 and no scroll bar gives 180.
void AfxFillLastColumn(QTreeView* view, int nColumn) {
  int others = 0;
  for (int c = 0; c < nColumn; ++c) others += view->columnWidth(c);
  int width = view->maximumViewportSize().width();
  if (view->verticalScrollBar()->isVisible()) width -= view->verticalScrollBar()->width();
  view->setColumnWidth(nColumn, std::max(width - others, view->header()->sectionSizeHint(nColumn)));
}
