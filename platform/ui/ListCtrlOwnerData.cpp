// Model-backed list views (LVS_OWNERDATA): a QTreeView over a table model
// whose rows are only a count. Cells are asked of the parent as they are
// shown; selection and focus live in the view's selection model as ranges,
// so that selecting, filling and scrolling cost the same at any size.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/ListCtrlPrivate.h"
#include "platform/ui/WndClasses.h"

namespace {

// What the parent may write into the buffer a cell's text is asked with.
constexpr int kCellText = 260;
// The only item states this list keeps. LVM_SETITEMSTATE masks the caller's stateMask with it, so
// cut, drop-highlight, overlay and state-image bits are dropped.
constexpr UINT kTracked = LVIS_SELECTED | LVIS_FOCUSED;

// Disjoint, sorted row intervals [first, last].
using Intervals = std::vector<std::pair<int, int>>;

// Sorts by first row, then joins intervals that overlap or touch. Example: {(5,7),(1,2),(3,4)}
// sorts to (1,2),(3,4),(5,7); 3 <= 2+1 gives (1,4), and 5 <= 4+1 gives (1,7). An empty input gives
// an empty output.
Intervals Merge(Intervals v) {
  std::sort(v.begin(), v.end());
  Intervals out;
  for (const auto& iv : v) {
    // The +1 joins neighbours as well as overlaps, so a set of rows has only one form. Report
    // relies on this when it compares selections.
    if (!out.empty() && iv.first <= out.back().second + 1)
      out.back().second = std::max(out.back().second, iv.second);
    else
      out.push_back(iv);
  }
  return out;
}

// The rows of a that b lacks.
Intervals Minus(const Intervals& a, const Intervals& b) {
  // Both inputs must be merged (sorted and disjoint). Example: a={(2,9)}, b={(4,5),(7,7)}. (4,5)
  // starts after 2, so (2,3) is emitted and first becomes 6. (7,7) then gives (6,6) and first
  // becomes 8. With b used up, (8,9) is emitted.
  Intervals out;
  // j carries over from one interval of a to the next. Since both lists are sorted, a b interval
  // that ends before one a interval also ends before every later one.
  size_t j = 0;
  for (auto [first, last] : a) {
    while (j < b.size() && b[j].second < first) ++j;
    // k restarts at j for each interval of a, so a b interval that spans two a intervals is cut
    // from both.
    size_t k = j;
    while (first <= last) {
      if (k >= b.size() || b[k].first > last) {
        out.emplace_back(first, last);
        break;
      }
      if (b[k].first > first) out.emplace_back(first, b[k].first - 1);
      // When b[k] reaches past last, first moves beyond last and the loop ends with nothing more
      // emitted.
      first = std::max(first, b[k].second + 1);
      ++k;
    }
  }
  return out;
}

bool Contains(const Intervals& v, int row) {
  // upper_bound with (row, INT_MAX) finds the first interval that starts after row, so only the
  // one before it can hold row. Example: v={(1,4),(8,9)}. Row 3 gets (8,9) back, its predecessor
  // (1,4) ends at 4 >= 3, so the answer is true. Row 6 finds 4 < 6, so it is false.
  auto it = std::upper_bound(v.begin(), v.end(), std::make_pair(row, INT_MAX));
  return it != v.begin() && std::prev(it)->second >= row;
}

// Null and LPSTR_TEXTCALLBACK both become an empty string; the callback value is a sentinel
// pointer and is never read through.
QString TextOf(LPCSTR psz) { return psz && psz != LPSTR_TEXTCALLBACK ? AfxTextToQt(psz) : QString(); }

// Copies at most cch-1 bytes plus a terminator and returns the bytes copied without the
// terminator. Example: cch 4 and "hello" store "hel" and return 3. A null buffer or cch <= 0
// writes nothing and returns 0.
int CopyText(const QString& s, LPSTR buf, int cch) {
  if (!buf || cch <= 0) return 0;
  CString text = AfxTextFromQt(s);
  int n = std::min(cch - 1, text.GetLength());
  std::memcpy(buf, text.c_str(), static_cast<size_t>(n));
  buf[n] = '\0';
  return n;
}

// Only the red, green and blue channels cross over; alpha is dropped.
QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

class COwnerDataList;

// Holds no cells. The row count, column formats and header texts are read from COwnerDataList's
// fields through friend access, and each cell's text is asked of the parent whenever the view
// requests it.
class COwnerDataModel : public QAbstractTableModel {
 public:
  explicit COwnerDataModel(COwnerDataList* list);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Every cell is enabled and selectable, and none is editable.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

  // These wrappers expose the protected begin/end calls to the list. The caller must change
  // m_nItems or m_columns between a begin and its end, because the view queries the counts again
  // at the end.
  void BeginInsertRows(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
  void EndInsertRows() { endInsertRows(); }
  void BeginRemoveRows(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
  void EndRemoveRows() { endRemoveRows(); }
  void BeginInsertColumn(int c) { beginInsertColumns(QModelIndex(), c, c); }
  void EndInsertColumn() { endInsertColumns(); }
  void BeginRemoveColumn(int c) { beginRemoveColumns(QModelIndex(), c, c); }
  void EndRemoveColumn() { endRemoveColumns(); }
  // Makes the header reread text and alignment for column c.
  void HeaderChanged(int c) { emit headerDataChanged(Qt::Horizontal, c, c); }

 private:
  COwnerDataList* m_list;
};

// Adds the row's image to column 0 and gives owner-drawn rows their measured height.
class COwnerDataDelegate : public QStyledItemDelegate {
 public:
  explicit COwnerDataDelegate(COwnerDataList* list);
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  COwnerDataList* m_list;
};

class COwnerDataList : public QTreeView {
 public:
  // A column's format and header text; its width is kept only by the header view.
  struct Column {
    int fmt;
    QString text;
  };

  COwnerDataList(QWidget* parent, HWND hWnd, DWORD style) : QTreeView(parent), m_hWnd(hWnd), m_style(style) {
    // The model is parented to the view and lives as long as the view does.
    m_model = new COwnerDataModel(this);
    setItemDelegate(new COwnerDataDelegate(this));
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // LVS_SINGLESEL lets the user select one row at a time; without it shift and ctrl extend the
    // selection.
    setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (!(style & WS_BORDER)) setFrameShape(QFrame::NoFrame);
    // The header is shown only in report mode and only without LVS_NOCOLUMNHEADER.
    bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
    setHeaderHidden(!report || (style & LVS_NOCOLUMNHEADER));
    header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Non-report modes get one implicit column. InsertColumn refuses them, so it stays the only
    // one.
    if (!report) m_columns.push_back(Column{LVCFMT_LEFT, QString()});
    // A selection or focus change is reported at once unless a CBatch is open, whose end reports
    // instead. It is also not reported while rows are inserted or removed, because ShiftReported
    // moves the reported baseline along with Qt's own shifted selection.
    auto changed = [this] {
      if (!m_nBatch && !m_bStructural) Report();
    };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
    // A header click becomes LVN_COLUMNCLICK with iItem -1 and the clicked column. With
    // LVS_NOSORTHEADER the sections are not clickable, so nothing is sent.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      nm.iSubItem = section;
      AfxNotifyParentNM(m_hWnd, &nm.hdr, LVN_COLUMNCLICK);
    });
  }

  // Owner drawing applies in report mode only, even when LVS_OWNERDRAWFIXED is set.
  bool OwnerDraw() const { return (m_style & LVS_OWNERDRAWFIXED) && (m_style & LVS_TYPEMASK) == LVS_REPORT; }
  int Count() const { return m_nItems; }
  int ColumnCount() const { return static_cast<int>(m_columns.size()); }
  QModelIndex Index(int row, int col = 0) const { return m_model->index(row, col); }
  // The current index's row, or -1 when no row has focus.
  int Focused() const {
    QModelIndex c = currentIndex();
    return c.isValid() ? c.row() : -1;
  }
  // Rebuilds and merges the whole selection on every call, so its cost grows with the number of
  // selection ranges, not with the number of rows.
  bool IsSelected(int row) const { return Contains(SelectedRows(), row); }
  // Offset of the viewport's top-left inside the list widget (frame plus header). Adding it turns
  // viewport positions into client coordinates.
  QPoint ViewportOffset() const { return viewport()->mapTo(this, QPoint(0, 0)); }

  Intervals SelectedRows() const {
    Intervals v;
    // The selection model may hold overlapping or adjacent ranges, so Merge turns them into one
    // disjoint list.
    for (const QItemSelectionRange& r : selectionModel()->selection()) v.emplace_back(r.top(), r.bottom());
    return Merge(std::move(v));
  }
  UINT State(int row) const {
    return (IsSelected(row) ? LVIS_SELECTED : 0) | (Focused() == row ? LVIS_FOCUSED : 0);
  }

  // The parent's text of a cell (LVN_GETDISPINFO).
  QString Text(int row, int col) const {
    // The buffer starts empty, so a parent that does not answer yields an empty string.
    char buf[kCellText] = "";
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = row;
    di.item.iSubItem = col;
    di.item.pszText = buf;
    di.item.cchTextMax = kCellText;
    AfxNotifyParentNM(m_hWnd, &di.hdr, LVN_GETDISPINFO);
    // Even if the parent fills every byte, the last one is forced to a terminator.
    buf[kCellText - 1] = '\0';
    // The parent may point pszText at its own text instead of filling buf. A null or callback
    // pointer falls back to buf.
    const char* p = di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK ? di.item.pszText : buf;
    return AfxTextToQt(p);
  }
  int Image(int row) const {
    NMLVDISPINFO di{};
    di.item.mask = LVIF_IMAGE;
    di.item.iItem = row;
    // Preset to -1, so a parent that does not answer sets no image index.
    di.item.iImage = -1;
    AfxNotifyParentNM(m_hWnd, &di.hdr, LVN_GETDISPINFO);
    return di.item.iImage;
  }
  HIMAGELIST RowImages() const {
    // The small-image list is preferred; the normal list is used only when no small list is set.
    // The state list is never drawn.
    return m_images[LVSIL_SMALL] ? m_images[LVSIL_SMALL] : m_images[LVSIL_NORMAL];
  }

  // Reports every change of selection and focus since the last report: the
  // rows that lost a state first, then those that gained one; single rows
  // with LVN_ITEMCHANGING and LVN_ITEMCHANGED, ranges with
  // LVN_ODSTATECHANGED.
  void Report() {
    // The baseline is replaced before any notification is sent. A Report reached again from inside
    // a parent's handler then compares against the new state and sends nothing twice.
    Intervals now = SelectedRows();
    int focusNow = Focused();
    Intervals before = std::move(m_reported);
    int focusBefore = m_nReportedFocus;
    m_reported = now;
    m_nReportedFocus = focusNow;
    // Example: before {(2,5)}, now {(4,8)}. lost is (2,3) and gained is (6,8). Pass 0 sends
    // LVN_ODSTATECHANGED for 2..3 going from selected to 0, and pass 1 sends it for 6..8 going
    // from 0 to selected. Single-row intervals go through the per-row notifications instead.
    Intervals lost = Minus(before, now), gained = Minus(now, before);
    // Only locals are used after each notification. IsWindow on the saved handle tells whether the
    // parent destroyed the control, and in that case the loop returns without touching members.
    HWND hWnd = m_hWnd;
    for (int pass = 0; pass < 2 && IsWindow(hWnd); ++pass) {
      bool losing = pass == 0;
      std::vector<int> rows;
      for (const auto& [first, last] : losing ? lost : gained) {
        if (first == last) {
          rows.push_back(first);
          continue;
        }
        NMLVODSTATECHANGE od{};
        od.iFrom = first;
        od.iTo = last;
        od.uOldState = losing ? LVIS_SELECTED : 0;
        od.uNewState = losing ? 0 : LVIS_SELECTED;
        AfxNotifyParentNM(hWnd, &od.hdr, LVN_ODSTATECHANGED);
        if (!IsWindow(hWnd)) return;
      }
      // The row that lost focus joins the losing pass and the row that gained it joins the gaining
      // pass. sort and unique drop a row listed both for selection and for focus.
      if (focusBefore != focusNow) rows.push_back(losing ? focusBefore : focusNow);
      std::sort(rows.begin(), rows.end());
      rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
      for (int row : rows) {
        // -1 stands for no focus and is not a row.
        if (row < 0) continue;
        NMLISTVIEW nm{};
        nm.iItem = row;
        nm.uOldState = (Contains(before, row) ? LVIS_SELECTED : 0) | (row == focusBefore ? LVIS_FOCUSED : 0);
        nm.uNewState = (Contains(now, row) ? LVIS_SELECTED : 0) | (row == focusNow ? LVIS_FOCUSED : 0);
        nm.uChanged = LVIF_STATE;
        if (nm.uOldState == nm.uNewState) continue;
        // A row that lost any bit is reported once, in the losing pass, with its full old and new
        // states, and is skipped in the gaining pass. Example: a row that was focused and becomes
        // selected-but-unfocused goes out in pass 0 only.
        if (((nm.uOldState & ~nm.uNewState) != 0) != losing) continue;
        // The return value of LVN_ITEMCHANGING is not read: the change has already happened in the
        // selection model.
        AfxNotifyParentNM(hWnd, &nm.hdr, LVN_ITEMCHANGING);
        if (!IsWindow(hWnd)) return;
        AfxNotifyParentNM(hWnd, &nm.hdr, LVN_ITEMCHANGED);
        if (!IsWindow(hWnd)) return;
      }
    }
  }

  // Changes made together are reported together when the outermost ends.
  class CBatch {
   public:
    // Counts nested batches; only the outermost destructor reports. The handle is kept so that, if
    // a handler destroyed the window meanwhile, the destructor returns without touching the list.
    explicit CBatch(COwnerDataList* list) : m_list(list), m_hWnd(list->m_hWnd) { ++list->m_nBatch; }
    ~CBatch() {
      if (!IsWindow(m_hWnd)) return;
      if (--m_list->m_nBatch == 0) m_list->Report();
    }
    CBatch(const CBatch&) = delete;
    CBatch& operator=(const CBatch&) = delete;

   private:
    COwnerDataList* m_list;
    HWND m_hWnd;
  };

  // Rows inserted or deleted move the reported states with them.
  void ShiftReported(int at, int delta) {
    // While rows come or go, Report is suppressed and Qt shifts its own selection. Moving the
    // baseline the same way keeps the next Report from seeing the shifted rows as changes. Example
    // insert at=3, delta=2: (1,6) becomes (1,2),(5,8).
    Intervals moved;
    for (auto [first, last] : m_reported) {
      if (delta < 0) {
        // For a delete, rows at..gone vanish. Example: at=3, delta=-2 gives gone=4, so (1,6)
        // becomes (1,2) and (3,4).
        int gone = at - delta - 1;  // the last row removed
        if (last < at) {
          moved.emplace_back(first, last);
        } else if (first > gone) {
          moved.emplace_back(first + delta, last + delta);
        } else {
          if (first < at) moved.emplace_back(first, at - 1);
          if (last > gone) moved.emplace_back(at, last + delta);
        }
      } else if (last < at) {
        moved.emplace_back(first, last);
      } else if (first >= at) {
        moved.emplace_back(first + delta, last + delta);
      } else {
        moved.emplace_back(first, at - 1);
        moved.emplace_back(at + delta, last + delta);
      }
    }
    m_reported = Merge(std::move(moved));
    // The focus baseline is taken after the model moved the current index, so a focus row that
    // merely moved is not reported.
    m_nReportedFocus = Focused();
  }

  void SetCount(int n, DWORD dwFlags) {
    // A negative count is clamped to 0. An unchanged count only repaints, and not even that when
    // LVSICF_NOINVALIDATEALL is set.
    n = std::max(0, n);
    int old = m_nItems;
    if (n == old) {
      if (!(dwFlags & LVSICF_NOINVALIDATEALL)) viewport()->update();
      return;
    }
    // The scroll position is saved before the change so that LVSICF_NOSCROLL can restore it.
    int top = verticalScrollBar()->value();
    m_bStructural = true;
    // Growth appends rows at the end and shrinking removes the tail; existing row numbers never
    // move here.
    if (n > old) {
      m_model->BeginInsertRows(old, n - 1);
      m_nItems = n;
      m_model->EndInsertRows();
    } else {
      m_model->BeginRemoveRows(n, old - 1);
      m_nItems = n;
      m_model->EndRemoveRows();
    }
    m_bStructural = false;
    // Example: 10 rows shrinking to 5 gives at 5 and delta -5, which drops rows 5..9 from the
    // baseline. Selections in removed rows vanish from both sides without a notification. Growth
    // leaves every interval unchanged, since all lie below old.
    ShiftReported(std::min(n, old), n - old);
    if (dwFlags & LVSICF_NOSCROLL) {
      // The delayed layout runs now, so the scroll bar's range already covers the new count before
      // the old value is set back; otherwise setValue would be clamped to the old range.
      executeDelayedItemsLayout();
      verticalScrollBar()->setValue(top);
    }
    viewport()->update();
  }

  bool InsertRow(int at) {
    // Out-of-range positions are clamped, so the insert always succeeds. The row at 'at' and all
    // rows after it move down by one.
    at = std::clamp(at, 0, m_nItems);
    m_bStructural = true;
    m_model->BeginInsertRows(at, at);
    ++m_nItems;
    m_model->EndInsertRows();
    m_bStructural = false;
    ShiftReported(at, 1);
    return true;
  }

  bool DeleteRow(int row) {
    // An index outside 0..count-1 fails and changes nothing.
    if (row < 0 || row >= m_nItems) return false;
    m_bStructural = true;
    m_model->BeginRemoveRows(row, row);
    --m_nItems;
    m_model->EndRemoveRows();
    m_bStructural = false;
    ShiftReported(row, -1);
    return true;
  }

  void SetState(int row, UINT state, UINT mask) {
    // One batch covers both the selection change and the focus change, so together they produce a
    // single report.
    CBatch batch(this);
    if (mask & LVIS_SELECTED) {
      QItemSelection sel;
      // row -1 applies the selection bit to every row, as LVM_SETITEMSTATE with -1 does; with no
      // rows nothing is selected.
      if (row < 0 && m_nItems > 0)
        sel.select(Index(0), Index(m_nItems - 1, std::max(0, ColumnCount() - 1)));
      else if (row >= 0)
        sel.select(Index(row), Index(row, std::max(0, ColumnCount() - 1)));
      auto how = (state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
      if (!sel.isEmpty()) selectionModel()->select(sel, how | QItemSelectionModel::Rows);
    }
    // Focus has no all-rows form, so row -1 leaves it alone. NoUpdate moves the current index
    // without touching the selection.
    if ((mask & LVIS_FOCUSED) && row >= 0) {
      if (state & LVIS_FOCUSED)
        selectionModel()->setCurrentIndex(Index(row), QItemSelectionModel::NoUpdate);
      else if (Focused() == row)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
  }

  // LVNI_ABOVE and LVNI_BELOW step one row regardless of state. Other searches start after start
  // (0 for -1). LVNI_TOLEFT and LVNI_TORIGHT are ignored.
  int NextItem(int start, UINT flags) const {
    if (flags & LVNI_ABOVE) return start > 0 ? start - 1 : -1;
    if (flags & LVNI_BELOW) return start + 1 < m_nItems ? start + 1 : -1;
    int from = std::max(start + 1, 0);
    if (flags & LVNI_FOCUSED) {
      int f = Focused();
      if (f < from || ((flags & LVNI_SELECTED) && !IsSelected(f))) return -1;
      return f;
    }
    if (flags & LVNI_SELECTED) {
      // Example: selection (2,4),(9,9) and start 3 give from 4, and (2,4) yields 4. Start 4 gives
      // from 5, which skips to (9,9) and yields 9.
      for (const auto& [first, last] : SelectedRows())
        if (last >= from) return std::max(first, from);
      return -1;
    }
    return from < m_nItems ? from : -1;
  }

  int Find(int start, const LVFINDINFO* pInfo) const {
    NMLVFINDITEM fi{};
    fi.iStart = start;
    fi.lvfi = *pInfo;
    // The parent's answer is returned as is; -1 means no match.
    return static_cast<int>(AfxNotifyParentNM(m_hWnd, &fi.hdr, LVN_ODFINDITEM));
  }

  void NotifyClick(UINT code, const QPoint& viewportPos) {
    NMLISTVIEW nm{};
    QModelIndex index = indexAt(viewportPos);
    // Clicking empty space gives iItem -1. iSubItem is the header column under x, or 0 when there
    // is none.
    nm.iItem = index.isValid() ? index.row() : -1;
    nm.iSubItem = index.isValid() ? std::max(0, header()->logicalIndexAt(viewportPos.x())) : 0;
    // ptAction is in the control's client coordinates, header included.
    QPoint p = viewportPos + ViewportOffset();
    nm.ptAction = POINT{p.x(), p.y()};
    AfxNotifyParentNM(m_hWnd, &nm.hdr, code);
  }

  HWND m_hWnd;
  // The creation style bits; they are read but never changed afterwards.
  DWORD m_style;
  // Only stored and returned; nothing here draws by it.
  DWORD m_dwExStyle = 0;
  std::vector<Column> m_columns;
  int m_nItems = 0;
  // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE.
  HIMAGELIST m_images[3] = {nullptr, nullptr, nullptr};
  // Set once at creation and 0 otherwise. A value above 0 fixes every row's height in sizeHint.
  int m_nRowHeight = 0;  // owner-drawn rows: from WM_MEASUREITEM
  COwnerDataModel* m_model;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // A press clears and then selects; the batch turns both into one report.
    CBatch batch(this);
    QTreeView::mousePressEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    CBatch batch(this);
    QTreeView::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The position is read before the base handler runs.
    QPoint pos = e->position().toPoint();
    {
      CBatch batch(this);
      // The batch closes before NM_CLICK, so the parent gets LVN_ITEMCHANGED first. The IsWindow
      // check covers a parent that destroyed the control while handling it.
      QTreeView::mouseReleaseEvent(e);
    }
    if (!IsWindow(m_hWnd)) return;
    if (e->button() == Qt::LeftButton) NotifyClick(NM_CLICK, pos);
    if (e->button() == Qt::RightButton) NotifyClick(NM_RCLICK, pos);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QPoint pos = e->position().toPoint();
    {
      CBatch batch(this);
      QTreeView::mouseDoubleClickEvent(e);
    }
    if (!IsWindow(m_hWnd)) return;
    if (e->button() == Qt::LeftButton) NotifyClick(NM_DBLCLK, pos);
    if (e->button() == Qt::RightButton) NotifyClick(NM_RDBLCLK, pos);
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Unmapped keys send no LVN_KEYDOWN but still reach the list.
    static const std::pair<int, WORD> keys[] = {
        {Qt::Key_Up, VK_UP},         {Qt::Key_Down, VK_DOWN},   {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Home, VK_HOME},   {Qt::Key_End, VK_END},
        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Space, VK_SPACE}, {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN}};
    NMLVKEYDOWN nm{};
    for (const auto& [key, vk] : keys)
      if (e->key() == key) nm.wVKey = vk;
    // Qt's letter keys run in the same order as 'A'..'Z': Key_C gives 'A' + 2, which is 'C'.
    if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
      nm.wVKey = static_cast<WORD>('A' + e->key() - Qt::Key_A);
    if (nm.wVKey) AfxNotifyParentNM(m_hWnd, &nm.hdr, LVN_KEYDOWN);
    if (!IsWindow(m_hWnd)) return;
    // Return and Enter send NM_RETURN and are kept from the tree view.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      NMHDR hdr{};
      AfxNotifyParentNM(m_hWnd, &hdr, NM_RETURN);
      return;
    }
    // Arrows, page keys and space may move focus and selection; the batch reports them once.
    CBatch batch(this);
    QTreeView::keyPressEvent(e);
  }
  // Typing finds a row through the parent.
  void keyboardSearch(const QString& search) override {
    // Type-ahead search is left to the parent: a partial, wrapping string match that starts at the
    // focused row, or at -1 when none has focus.
    if (m_nItems == 0 || search.isEmpty()) return;
    CString text = AfxTextFromQt(search);
    LVFINDINFO info{};
    info.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    info.psz = text.c_str();
    int row = Find(Focused(), &info);
    // A row outside the current count is ignored, and nothing changes.
    if (row < 0 || row >= m_nItems) return;
    CBatch batch(this);
    // ClearAndSelect with Rows leaves only the found row selected and makes it current.
    selectionModel()->setCurrentIndex(Index(row),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(Index(row));
  }
  // Tells the parent which rows are about to be drawn, once per change.
  void paintEvent(QPaintEvent* e) override {
    // The hint is sent before the base paint, so the parent can fill its cache before the
    // LVN_GETDISPINFO calls that follow.
    if (m_nItems > 0) {
      QModelIndex first = indexAt(QPoint(0, 0));
      QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
      // With fewer rows than fit, the bottom point hits nothing and the last row is used. Example:
      // 100 rows, 20 visible, scrolled to row 40 gives (40,59).
      std::pair<int, int> hint(first.isValid() ? first.row() : 0, last.isValid() ? last.row() : m_nItems - 1);
      // Sent only when the range changes, so repainting the same rows sends nothing.
      if (hint != m_lastHint) {
        m_lastHint = hint;
        NMLVCACHEHINT ch{};
        ch.iFrom = hint.first;
        ch.iTo = hint.second;
        AfxNotifyParentNM(m_hWnd, &ch.hdr, LVN_ODCACHEHINT);
      }
    }
    QTreeView::paintEvent(e);
  }
  // Owner-drawn rows: one WM_DRAWITEM per row shown, in the control's
  // client coordinates.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
    // When owner drawing does not apply, rows are drawn from the model and delegate as usual.
    if (!OwnerDraw()) {
      QTreeView::drawRow(painter, option, index);
      return;
    }
    CWnd* pWnd = CWnd::FromHandle(m_hWnd);
    HWND parent = ::GetParent(m_hWnd);
    // Without a window object or a parent, the row is left undrawn.
    if (!pWnd || !parent) return;
    QPoint off = ViewportOffset();
    painter->save();
    // The painter moves by -off, so the parent draws in client coordinates and still lands in the
    // viewport.
    painter->translate(-off);
    QRect row = option.rect.translated(off);
    // The row rectangle starts at the scrolled left edge and spans all columns, or the viewport's
    // width if that is wider.
    row.setLeft(off.x() - horizontalScrollBar()->value());
    row.setWidth(std::max(header()->length(), viewport()->width()));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTVIEW;
    dis.CtlID = static_cast<UINT>(pWnd->GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(index.row());
    // Every row is drawn whole; ODA_SELECT and ODA_FOCUS are never sent.
    dis.itemAction = ODA_DRAWENTIRE;
    if (selectionModel()->isRowSelected(index.row(), QModelIndex())) dis.itemState |= ODS_SELECTED;
    // Focus is marked only while the widget itself has keyboard focus.
    if (Focused() == index.row() && hasFocus()) dis.itemState |= ODS_FOCUS;
    if (!isEnabled()) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = m_hWnd;
    dis.rcItem = RECT{row.left(), row.top(), row.left() + row.width(), row.top() + row.height()};
    {
      // The DC lives only inside this scope, which ends before the painter is restored.
      CControlPaintScope scope(m_hWnd, viewport(), painter);
      dis.hDC = scope.DC();
      ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    painter->restore();
  }

 private:
  friend class COwnerDataModel;
  int m_nBatch = 0;
  // Read by the selection lambda.
  bool m_bStructural = false;  // rows come or go: no state reports
  // The selection last reported, merged.
  Intervals m_reported;
  int m_nReportedFocus = -1;
  // The last LVN_ODCACHEHINT range; (-1,-1) makes the first paint always send one.
  std::pair<int, int> m_lastHint{-1, -1};
};

COwnerDataModel::COwnerDataModel(COwnerDataList* list) : QAbstractTableModel(list), m_list(list) {}

int COwnerDataModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no row has children.
  return parent.isValid() ? 0 : m_list->m_nItems;
}

int COwnerDataModel::columnCount(const QModelIndex& parent) const {
  // At least one column, so rows exist and can be selected before any InsertColumn.
  return parent.isValid() ? 0 : std::max(1, m_list->ColumnCount());
}

QVariant COwnerDataModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  // Each paint of each cell sends LVN_GETDISPINFO; nothing is cached.
  if (role == Qt::DisplayRole) return m_list->Text(index.row(), index.column());
  // Alignment comes from the column's LVCFMT value; the implicit column of a list with no columns
  // has none.
  if (role == Qt::TextAlignmentRole && index.column() < m_list->ColumnCount())
    return QVariant::fromValue(AlignmentOf(m_list->m_columns[static_cast<size_t>(index.column())].fmt));
  return QVariant();
}

QVariant COwnerDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_list->ColumnCount()) return QVariant();
  const COwnerDataList::Column& c = m_list->m_columns[static_cast<size_t>(section)];
  if (role == Qt::DisplayRole) return c.text;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(c.fmt));
  return QVariant();
}

COwnerDataDelegate::COwnerDataDelegate(COwnerDataList* list) : QStyledItemDelegate(list), m_list(list) {}

void COwnerDataDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  HIMAGELIST images = m_list->RowImages();
  // Only column 0 gets an image, and only when an image list is set. The parent is asked for the
  // index of every row drawn.
  if (index.column() != 0 || !images) return;
  QPixmap pixmap;
  if (AfxImageListPixmap(images, m_list->Image(index.row()), &pixmap)) {
    option->icon = QIcon(pixmap);
    // The decoration takes the pixmap's own size.
    option->decorationSize = pixmap.size();
    option->features |= QStyleOptionViewItem::HasDecoration;
  }
}

QSize COwnerDataDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Owner-drawn rows have the parent's height and need no cell text.
  if (m_list->m_nRowHeight > 0) return QSize(1, m_list->m_nRowHeight);
  return QStyledItemDelegate::sizeHint(option, index);
}

int InsertColumn(COwnerDataList* w, int nCol, const LVCOLUMN* p) {
  // Only report-mode lists take columns; others and a null pointer get -1. nCol is clamped, so a
  // large index appends.
  if (!p || (w->m_style & LVS_TYPEMASK) != LVS_REPORT) return -1;
  int count = w->ColumnCount();
  int at = std::clamp(nCol, 0, count);
  std::vector<int> widths;
  // Widths are saved first because inserting a section shifts and resets the header's widths.
  // Example: count 2, at 1 saves [w0,w1]; the loop then sets column 0 to w0, skips column 1 and
  // sets column 2 to w1.
  for (int c = 0; c < count; ++c) widths.push_back(w->columnWidth(c));
  COwnerDataList::Column col{(p->mask & LVCF_FMT) ? p->fmt : LVCFMT_LEFT,
                             (p->mask & LVCF_TEXT) ? TextOf(p->pszText) : QString()};
  // The model has one column while the list has none.
  if (count > 0) w->m_model->BeginInsertColumn(at);
  w->m_columns.insert(w->m_columns.begin() + at, col);
  if (count > 0) w->m_model->EndInsertColumn();
  // For the first column, only the header text and alignment change; the model already had one
  // column.
  w->m_model->HeaderChanged(at);
  for (int c = 0, k = 0; c <= count; ++c) {
    if (c != at) w->setColumnWidth(c, widths[static_cast<size_t>(k++)]);
  }
  int width =
      (p->mask & LVCF_WIDTH) && p->cx >= 0 ? p->cx : w->fontMetrics().horizontalAdvance(col.text) + 15;
  w->setColumnWidth(at, width);
  return at;
}

BOOL DeleteColumn(COwnerDataList* w, int nCol) {
  int count = w->ColumnCount();
  if (nCol < 0 || nCol >= count) return FALSE;
  std::vector<int> widths;
  for (int c = 0; c < count; ++c)
    if (c != nCol) widths.push_back(w->columnWidth(c));
  // Removing the last column leaves the model's implicit one, so there is no remove signal.
  if (count > 1) w->m_model->BeginRemoveColumn(nCol);
  w->m_columns.erase(w->m_columns.begin() + nCol);
  if (count > 1) w->m_model->EndRemoveColumn();
  // Surviving columns get their old widths back in their new positions.
  for (int c = 0; c < static_cast<int>(widths.size()); ++c)
    w->setColumnWidth(c, widths[static_cast<size_t>(c)]);
  return TRUE;
}

LRESULT ColumnMessage(COwnerDataList* w, UINT message, int index, LPARAM lParam) {
  switch (message) {
    case LVM_INSERTCOLUMN:
      return InsertColumn(w, index, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
      return DeleteColumn(w, index);
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
      auto* p = reinterpret_cast<LVCOLUMN*>(lParam);
      // Getting or setting a column outside 0..count-1 fails.
      if (!p || index < 0 || index >= w->ColumnCount()) return FALSE;
      COwnerDataList::Column& c = w->m_columns[static_cast<size_t>(index)];
      if (message == LVM_GETCOLUMN) {
        if (p->mask & LVCF_FMT) p->fmt = c.fmt;
        if (p->mask & LVCF_WIDTH) p->cx = w->columnWidth(index);
        // The text is truncated to cchTextMax-1 bytes.
        if (p->mask & LVCF_TEXT) CopyText(c.text, p->pszText, p->cchTextMax);
        if (p->mask & LVCF_SUBITEM) p->iSubItem = index;
        return TRUE;
      }
      if (p->mask & LVCF_FMT) c.fmt = p->fmt;
      if (p->mask & LVCF_TEXT) c.text = TextOf(p->pszText);
      // The width is applied as given; the auto-size values are honored only by
      // LVM_SETCOLUMNWIDTH.
      if (p->mask & LVCF_WIDTH) w->setColumnWidth(index, p->cx);
      w->m_model->HeaderChanged(index);
      w->viewport()->update();
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && index < w->ColumnCount() ? w->columnWidth(index) : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (index < 0 || index >= w->ColumnCount()) return FALSE;
      // The low word is read as signed so the negative codes survive. Example: -2 packed by
      // MAKELPARAM arrives as 0xFFFE and comes back as -2.
      int cx = static_cast<SHORT>(LOWORD(lParam));
      // USEHEADER on the last column makes it fill the rest of the width.
      if (cx == LVSCW_AUTOSIZE_USEHEADER && index == w->ColumnCount() - 1) {
        AfxFillLastColumn(w, index);
      } else if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        // The rows shown decide: asking the parent for every row would cost
        // as much as the list is long.
        int widest = 0;
        // At most 200 rows, starting at the top row shown. The widest text plus 12 becomes the
        // width.
        for (int row = std::max(0, w->indexAt(QPoint(0, 0)).row()), n = 0; row < w->Count() && n < 200;
             ++row, ++n)
          widest = std::max(widest, w->fontMetrics().horizontalAdvance(w->Text(row, index)));
        if (cx == LVSCW_AUTOSIZE_USEHEADER) widest = std::max(widest, w->header()->sectionSizeHint(index));
        w->setColumnWidth(index, widest + 12);
      } else {
        w->setColumnWidth(index, cx);
      }
      return TRUE;
    }
    default:
      return 0;
  }
}

// Unknown messages clear *pHandled so the caller can try the view messages.
LRESULT ItemMessage(COwnerDataList* w, UINT message, int index, LPARAM lParam, BOOL* pHandled) {
  switch (message) {
    case LVM_GETITEMCOUNT:
      return w->Count();
    case LVM_SETITEMCOUNT:
      // wParam is the count and lParam the LVSICF flags. SetItemCount passes no flags, which
      // repaints everything.
      w->SetCount(index, static_cast<DWORD>(lParam));
      return TRUE;
    case LVM_INSERTITEM: {
      auto* p = reinterpret_cast<const LVITEM*>(lParam);
      // Sub-item inserts fail with -1. Text, image and data are ignored: only the row and its
      // states are kept.
      if (!p || p->iSubItem != 0) return -1;
      int at = std::clamp(p->iItem, 0, w->Count());
      w->InsertRow(at);
      if (p->mask & LVIF_STATE) w->SetState(at, p->state, p->stateMask);
      NMLISTVIEW nm{};
      nm.iItem = at;
      // LVN_INSERTITEM comes after the row exists and its states are set.
      AfxNotifyParentNM(w->m_hWnd, &nm.hdr, LVN_INSERTITEM);
      return at;
    }
    case LVM_DELETEITEM: {
      if (index < 0 || index >= w->Count()) return FALSE;
      NMLISTVIEW nm{};
      nm.iItem = index;
      // LVN_DELETEITEM comes before the row goes, while it can still be read. If the parent
      // destroyed the control, TRUE is returned and nothing is removed.
      AfxNotifyParentNM(w->m_hWnd, &nm.hdr, LVN_DELETEITEM);
      if (!IsWindow(w->m_hWnd)) return TRUE;
      return w->DeleteRow(index);
    }
    case LVM_DELETEALLITEMS: {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      AfxNotifyParentNM(w->m_hWnd, &nm.hdr, LVN_DELETEALLITEMS);
      if (!IsWindow(w->m_hWnd)) return TRUE;
      // A count of 0 with no flags repaints the whole view.
      w->SetCount(0, 0);
      return TRUE;
    }
    case LVM_GETITEM: {
      auto* p = reinterpret_cast<LVITEM*>(lParam);
      if (!p || p->iItem < 0 || p->iItem >= w->Count()) return FALSE;
      if (p->mask & LVIF_TEXT) CopyText(w->Text(p->iItem, p->iSubItem), p->pszText, p->cchTextMax);
      if (p->mask & LVIF_IMAGE) p->iImage = w->Image(p->iItem);
      // Item data is not stored, so it always reads as 0.
      if (p->mask & LVIF_PARAM) p->lParam = 0;
      // Only the bits asked for in stateMask come back.
      if (p->mask & LVIF_STATE) p->state = w->State(p->iItem) & p->stateMask;
      return TRUE;
    }
    case LVM_GETITEMTEXT: {
      auto* p = reinterpret_cast<LVITEM*>(lParam);
      if (!p || index < 0 || index >= w->Count()) return 0;
      // Returns the number of bytes copied, not counting the terminator.
      return CopyText(w->Text(index, p->iSubItem), p->pszText, p->cchTextMax);
    }
    case LVM_SETITEM: {
      // Only the states are the list's; the rest is the parent's.
      auto* p = reinterpret_cast<const LVITEM*>(lParam);
      // Only state-only masks are accepted; any other bit fails the whole call.
      if (!p || p->iItem < 0 || p->iItem >= w->Count() || (p->mask & ~LVIF_STATE)) return FALSE;
      w->SetState(p->iItem, p->state, p->stateMask);
      return TRUE;
    }
    case LVM_SETITEMTEXT:
    // Text and order belong to the parent, so these always fail.
    case LVM_SORTITEMS:
      return FALSE;
    case LVM_SETITEMSTATE: {
      auto* p = reinterpret_cast<const LVITEM*>(lParam);
      // Index -1 is accepted and means every row.
      if (!p || index < -1 || index >= w->Count()) return FALSE;
      w->SetState(index, p->state, p->stateMask & kTracked);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      // lParam is the mask of states wanted.
      return index >= 0 && index < w->Count() ? (w->State(index) & static_cast<UINT>(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT: {
      LRESULT n = 0;
      // Counted per interval, not per row. Example: (2,4),(9,9) gives 3 + 1 = 4.
      for (const auto& [first, last] : w->SelectedRows()) n += last - first + 1;
      return n;
    }
    case LVM_GETNEXTITEM:
      // Only the low word carries the LVNI flags.
      return w->NextItem(index, LOWORD(lParam));
    case LVM_FINDITEM: {
      auto* f = reinterpret_cast<const LVFINDINFO*>(lParam);
      return f ? w->Find(index, f) : -1;
    }
    default:
      *pHandled = FALSE;
      return 0;
  }
}

LRESULT ViewMessage(COwnerDataList* w, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  const int index = static_cast<int>(wParam);
  switch (message) {
    case LVM_SETIMAGELIST: {
      // Types 0..2 are accepted. The old handle is returned and is not destroyed here.
      if (index < 0 || index > 2) return 0;
      HIMAGELIST old = w->m_images[index];
      w->m_images[index] = reinterpret_cast<HIMAGELIST>(lParam);
      int cx = 0, cy = 0;
      // Any type, the state list included, sets the view's icon size.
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
      // The point moves from client to viewport coordinates. Example: with a 20-pixel header,
      // client y=10 becomes -10, which is outside the viewport, so the result is LVHT_ABOVE.
      QPoint vp = QPoint(h->pt.x, h->pt.y) - w->ViewportOffset();
      QModelIndex mi = w->viewport()->rect().contains(vp) ? w->indexAt(vp) : QModelIndex();
      h->iItem = mi.isValid() ? mi.row() : -1;
      // Both messages fill iSubItem from the header column under x.
      h->iSubItem = mi.isValid() ? std::max(0, w->header()->logicalIndexAt(vp.x())) : 0;
      if (!mi.isValid()) {
        h->flags = vp.y() < 0 ? LVHT_ABOVE : LVHT_NOWHERE;
        return -1;
      }
      QRect r = w->visualRect(w->Index(mi.row()));
      int icon = w->RowImages() ? w->iconSize().width() : 0;
      // The icon's width plus 4 pixels from the first column's left edge counts as the icon; the
      // rest counts as the label.
      h->flags = (icon > 0 && vp.x() < r.left() + icon + 4) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
      return h->iItem;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || index < 0 || index >= w->Count()) return FALSE;
      // wParam is the row and r->left the LVIR code. LVIR_BOUNDS and LVIR_SELECTBOUNDS give the
      // full row across all columns, in client coordinates.
      QRect q = w->visualRect(w->Index(index)).translated(w->ViewportOffset());
      q.setLeft(w->ViewportOffset().x() - w->horizontalScrollBar()->value());
      q.setWidth(w->header()->length());
      int icon = w->RowImages() ? w->iconSize().width() + 4 : 0;
      // For LVM_GETSUBITEMRECT, r->top names the sub-item. Values above 0 give that column's
      // rectangle; 0 falls back to the row codes.
      if (message == LVM_GETSUBITEMRECT && r->top > 0) {
        if (r->top >= w->ColumnCount()) return FALSE;
        q.setLeft(w->header()->sectionViewportPosition(r->top) + w->ViewportOffset().x());
        q.setWidth(w->columnWidth(r->top));
      } else if (r->left == LVIR_ICON) {
        q.setWidth(icon);
      } else if (r->left == LVIR_LABEL) {
        q.setLeft(q.left() + icon);
        q.setWidth(w->columnWidth(0) - icon);
      }
      *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
      return TRUE;
    }
    case LVM_ENSUREVISIBLE:
      if (index < 0 || index >= w->Count()) return FALSE;
      w->scrollTo(w->Index(index));
      return TRUE;
    case LVM_GETTOPINDEX: {
      // (1,1) lies just inside the viewport's top-left; an empty list gives 0.
      QModelIndex mi = w->indexAt(QPoint(1, 1));
      return mi.isValid() ? mi.row() : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
      // The height comes from row 0, or the font height plus 4 when empty. Example: a 200-pixel
      // viewport with 18-pixel rows gives 11.
      int rowH = w->Count() ? w->visualRect(w->Index(0)).height() : w->fontMetrics().height() + 4;
      return rowH > 0 ? w->viewport()->height() / rowH : 0;
    }
    case LVM_SCROLL:
      // The amounts are added to the scroll bars' values in whatever units the bars use.
      w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->value() + static_cast<int>(wParam));
      w->verticalScrollBar()->setValue(w->verticalScrollBar()->value() + static_cast<int>(lParam));
      return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
      // The whole viewport repaints, whatever range was asked for.
      w->viewport()->update();
      return TRUE;
    case LVM_GETSTRINGWIDTH:
      return w->fontMetrics().horizontalAdvance(TextOf(reinterpret_cast<LPCSTR>(lParam)));
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTBKCOLOR:
    case LVM_SETTEXTCOLOR: {
      QPalette pal = w->palette();
      auto c = static_cast<COLORREF>(lParam);
      // CLR_NONE leaves the palette as it is. Background and text background share QPalette::Base,
      // so setting one sets both.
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
      // wParam is the mask of bits to change, and 0 means all of them. Example: old 0x21, mask
      // 0x20, lParam 0 gives 0x01.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      w->m_dwExStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return w->m_dwExStyle;
    case WM_GETDLGCODE:
      // Inside dialogs, arrow keys and characters go to the list.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMHDR hdr{};
      // After the notification *pHandled is cleared, so the default focus handling still runs.
      AfxNotifyParentNM(w->m_hWnd, &hdr, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      *pHandled = FALSE;
      return 0;
    }
    default:
      *pHandled = FALSE;
      return 0;
  }
}

}  // namespace

void AfxCreateOwnerDataList(CWnd* pWnd, const CREATESTRUCT& cs) {
  // The widget keeps the control's handle and creation style, which decide its selection mode,
  // header and owner drawing.
  auto* w = new COwnerDataList(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style));
  AfxSetWindowWidgets(pWnd, w, w);
  // The rows' clicks reach the window object first (a drag may start
  // there), in the list's client coordinates.
  AfxForwardMouseFrom(w->viewport(), pWnd->m_hWnd, Qt::ArrowCursor, true);
  if (w->OwnerDraw() && cs.hwndParent) {
    // The parent chooses the height of owner-drawn rows once.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    // For child windows, hMenu carries the control ID, as with CreateWindow.
    mis.CtlID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu));
    // The default height is the font's plus 2; the parent may change it, and it stays fixed
    // afterwards.
    mis.itemHeight = static_cast<UINT>(w->fontMetrics().height() + 2);
    ::SendMessage(cs.hwndParent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    w->m_nRowHeight = static_cast<int>(mis.itemHeight);
  }
}

// Dispatches column messages first, then item messages, then view messages. Each step clears
// *pHandled for messages it does not know, and a final FALSE leaves the message to default
// processing.
LRESULT AfxOwnerDataListProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<COwnerDataList>(pWnd->m_hWnd);
  *pHandled = FALSE;
  // A window without this widget is left entirely to default processing.
  if (!w) return 0;
  *pHandled = TRUE;
  switch (message) {
    case LVM_INSERTCOLUMN:
    case LVM_DELETECOLUMN:
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH:
      return ColumnMessage(w, message, static_cast<int>(wParam), lParam);
    default:
      break;
  }
  LRESULT r = ItemMessage(w, message, static_cast<int>(wParam), lParam, pHandled);
  if (*pHandled) return r;
  *pHandled = TRUE;
  return ViewMessage(w, message, wParam, lParam, pHandled);
}
