/*
 * Implements the list box window class on top of a QListWidget. ListBoxFactory builds a
 * CListBoxWidget from the creation style, and ListBoxProc turns each LB_ message into operations
 * on that widget and returns the list box result codes. Each item keeps its text plus a 64-bit
 * value under kDataRole for item data. While a message is handled, a CQuiet guard raises the
 * widget's quiet count, so selection changes it causes send no LBN_SELCHANGE; user changes do send
 * it when LBS_NOTIFY is set. With LBS_USETABSTOPS, a CTabStopDelegate paints item text against the
 * stops set by LB_SETTABSTOPS.
 */
#include "platform/ui/ListBox.h"

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <cstring>

#include "platform/ui/DialogPrivate.h"

namespace {

// This role holds the item data; Add stores 0 in it, so a new item reads back as 0.
constexpr int kDataRole = Qt::UserRole + 1;

// Draws texts with tab stops (LBS_USETABSTOPS).
class CTabStopDelegate : public QStyledItemDelegate {
 public:
  explicit CTabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  // One value is a repeating distance; several values are absolute positions. The constructor
  // starts it at 8 average character widths.
  QList<qreal> m_stops;  // pixels; one value repeats

  // Lets the style draw the item background, selection and focus with the text cleared. It then
  // draws the text itself, so tabs follow the stops, inset 2 pixels at each side, vertically
  // centred and unwrapped.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QString text = opt.text;
    opt.text.clear();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
    if (m_stops.size() == 1)
      to.setTabStopDistance(m_stops.front());
    else if (!m_stops.isEmpty())
      to.setTabArray(m_stops);
    to.setWrapMode(QTextOption::NoWrap);
    painter->save();
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRectF(opt.rect.adjusted(2, 0, -2, 0)), text, to);
    painter->restore();
  }
};

class CListBoxWidget : public QListWidget {
 public:
  CListBoxWidget(QWidget* parent, HWND hWnd, DWORD style) : QListWidget(parent), m_hWnd(hWnd), m_style(style) {
    // LBS_NOSEL wins over LBS_EXTENDEDSEL, which wins over LBS_MULTIPLESEL; with none of these
    // flags the list uses single selection.
    if (style & LBS_NOSEL)
      setSelectionMode(QAbstractItemView::NoSelection);
    else if (style & LBS_EXTENDEDSEL)
      setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (style & LBS_MULTIPLESEL)
      setSelectionMode(QAbstractItemView::MultiSelection);
    else
      setSelectionMode(QAbstractItemView::SingleSelection);
    if (!(style & WS_BORDER)) setFrameShape(QFrame::NoFrame);
    // With WS_VSCROLL, LBS_DISABLENOSCROLL keeps the bar shown even when nothing scrolls.
    setVerticalScrollBarPolicy((style & WS_VSCROLL) ? ((style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                                                    : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    if (style & LBS_USETABSTOPS) {
      m_delegate = new CTabStopDelegate(this);
      // Sets the default stop every 8 average character widths; for example, a 7-pixel average
      // gives 56 pixels.
      m_delegate->m_stops = {static_cast<qreal>(8 * fontMetrics().averageCharWidth())};
      setItemDelegate(m_delegate);
    }
    // Only selection notifications honour the quiet count; double-click notifications need just
    // LBS_NOTIFY.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
      if (!m_nQuiet && (m_style & LBS_NOTIFY)) AfxNotifyParent(m_hWnd, LBN_SELCHANGE);
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
      if (m_style & LBS_NOTIFY) AfxNotifyParent(m_hWnd, LBN_DBLCLK);
    });
  }

  // Both multiple and extended selection count as multi for the selection messages.
  bool Multi() const { return m_style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
  QString TextAt(int i) const { return item(i)->text(); }

  // An index below 0 or past the end appends; with 3 items, for example, both -1 and 5 become 3.
  // Returns the position the item went to.
  int Add(const QString& s, int at) {
    if (at < 0 || at > count()) at = count();
    auto* it = new QListWidgetItem(s);
    it->setData(kDataRole, QVariant::fromValue<qulonglong>(0));
    insertItem(at, it);
    return at;
  }

  HWND m_hWnd;
  DWORD m_style;
  // A count rather than a flag, so nested guards restore the previous state correctly.
  int m_nQuiet = 0;  // programmatic changes send no notification
  CTabStopDelegate* m_delegate = nullptr;
};

// Selection changes made by messages are not the user's.
class CQuiet {
 public:
  // Raises the quiet count for as long as the guard lives.
  explicit CQuiet(CListBoxWidget* w) : m_w(w) { ++m_w->m_nQuiet; }
  ~CQuiet() { --m_w->m_nQuiet; }

 private:
  CListBoxWidget* m_w;
};

// Writes the text and its terminating null into the caller's buffer, which must hold the length
// plus one bytes. With a null buffer only the length is returned. The returned length excludes the
// null.
int CopyText(const QString& s, LPARAM lParam) {
  CString text = AfxTextFromQt(s);
  if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.GetLength() + 1);
  return text.GetLength();
}

// pHandled starts TRUE and is cleared for messages left to default processing; without a widget it
// is left alone and 0 is returned. count is read once before any change, so cases that add items
// read w->count() afresh.
LRESULT ListBoxProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CListBoxWidget>(pWnd->m_hWnd);
  if (!w) return 0;
  *pHandled = TRUE;
  CQuiet quiet(w);
  const int count = w->count();
  const int index = static_cast<int>(wParam);
  auto valid = [count](int i) { return i >= 0 && i < count; };
  auto text = [w](int i) { return w->TextAt(i); };
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      QString s = AfxTextToQt(reinterpret_cast<LPCSTR>(lParam));
      if (message == LB_INSERTSTRING) {
        // -1 appends, because Add treats negatives as the end, and count appends too; any larger
        // index fails.
        if (index > count) return LB_ERR;
        return w->Add(s, index);
      }
      // Sorted lists insert at the place AfxSortedInsertIndex picks from the current texts.
      // LB_INSERTSTRING ignores LBS_SORT.
      int at = (w->m_style & LBS_SORT) ? AfxSortedInsertIndex(count, text, s) : count;
      return w->Add(s, at);
    }
    case LB_DELETESTRING:
      if (!valid(index)) return LB_ERR;
      // takeItem detaches the item and delete frees it; the result is the new count.
      delete w->takeItem(index);
      return w->count();
    case LB_RESETCONTENT:
      w->clear();
      return 0;
    case LB_GETCOUNT:
      return count;
    case LB_GETTEXT:
      return valid(index) ? CopyText(w->TextAt(index), lParam) : LB_ERR;
    case LB_GETTEXTLEN:
      return valid(index) ? AfxTextFromQt(w->TextAt(index)).GetLength() : LB_ERR;
    case LB_GETITEMDATA:
      return valid(index) ? static_cast<LRESULT>(w->item(index)->data(kDataRole).toULongLong()) : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid(index)) return LB_ERR;
      w->item(index)->setData(kDataRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
      return LB_OKAY;
    case LB_GETCURSEL:
      // Multi lists return the caret row, or 0 when there is none. Single lists return the first
      // selected row, or LB_ERR.
      if (w->Multi()) return w->currentRow() >= 0 ? w->currentRow() : 0;
      for (int i = 0; i < count; ++i)
        if (w->item(i)->isSelected()) return i;
      return LB_ERR;
    case LB_SETCURSEL:
      if (w->Multi()) return LB_ERR;
      // The old selection is cleared before the index is checked. So -1 deselects everything and
      // returns LB_OKAY, while any other bad index also deselects but returns LB_ERR. The caret
      // moves without selecting.
      w->clearSelection();
      if (!valid(index)) {
        w->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        return index == -1 ? LB_OKAY : LB_ERR;
      }
      w->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
      w->scrollToItem(w->item(index));
      return index;
    case LB_GETSEL:
      return valid(index) ? (w->item(index)->isSelected() ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
      if (!w->Multi()) return LB_ERR;
      // Here lParam is the index and wParam the select flag; -1 applies the flag to every item.
      int i = static_cast<int>(lParam);
      if (i == -1) {
        for (int k = 0; k < count; ++k) w->item(k)->setSelected(wParam != 0);
        return LB_OKAY;
      }
      if (!valid(i)) return LB_ERR;
      w->item(i)->setSelected(wParam != 0);
      return LB_OKAY;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!w->Multi()) return LB_ERR;
      int first, last;
      bool select = true;
      // LB_SELITEMRANGE packs first and last into 16-bit words. LB_SELITEMRANGEEX passes them
      // whole and uses reversed order to deselect; for example, first 5 and last 2 deselect items
      // 2 through 5.
      if (message == LB_SELITEMRANGE) {
        select = wParam != 0;
        first = LOWORD(lParam);
        last = HIWORD(lParam);
      } else {
        first = static_cast<int>(wParam);
        last = static_cast<int>(lParam);
        if (last < first) {
          select = false;
          std::swap(first, last);
        }
      }
      // The range is clamped to existing rows; a range wholly outside them changes nothing and
      // still returns LB_OKAY.
      for (int k = std::max(first, 0); k <= last && k < count; ++k) w->item(k)->setSelected(select);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT: {
      if (!w->Multi()) return LB_ERR;
      return static_cast<int>(w->selectedItems().size());
    }
    case LB_GETSELITEMS: {
      if (!w->Multi()) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam caps how many indices are written into the caller's array; the result is how many
      // were written.
      for (int k = 0; k < count && n < index; ++k)
        if (w->item(k)->isSelected()) out[n++] = k;
      return n;
    }
    case LB_GETCARETINDEX:
      return w->currentRow();
    case LB_SETCARETINDEX:
      if (!valid(index)) return LB_ERR;
      w->setCurrentRow(index, QItemSelectionModel::NoUpdate);
      return LB_OKAY;
    case LB_GETANCHORINDEX:
      // The anchor is a stored property; until it is set, it reads as the caret row.
      return w->property("afxAnchor").isValid() ? w->property("afxAnchor").toInt() : w->currentRow();
    case LB_SETANCHORINDEX:
      w->setProperty("afxAnchor", index);
      return LB_OKAY;
    case LB_GETTOPINDEX:
      // Returns the row under viewport point (1,1), or 0 when no row is there or the list is
      // empty.
      return count ? std::max(0, w->indexAt(QPoint(1, 1)).row()) : 0;
    case LB_SETTOPINDEX:
      if (!valid(index)) return LB_ERR;
      w->scrollToItem(w->item(index), QAbstractItemView::PositionAtTop);
      return LB_OKAY;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      QString s = AfxTextToQt(reinterpret_cast<LPCSTR>(lParam));
      // index is the start position for the search, and LB_SELECTSTRING uses the same non-exact
      // search as LB_FINDSTRING.
      int found = AfxFindListString(count, text, index, s, message == LB_FINDSTRINGEXACT);
      if (found < 0) return LB_ERR;
      if (message == LB_SELECTSTRING) {
        // Multi lists add the match to the existing selection; single lists replace the selection
        // and scroll to the match.
        if (w->Multi()) {
          w->item(found)->setSelected(true);
        } else {
          w->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
          w->scrollToItem(w->item(found));
        }
      }
      return found;
    }
    case LB_DIR: {
      int last = LB_ERR;
      // The count is re-read for each entry because the list grows. The result is the index of the
      // last entry added, or LB_ERR when no entry came back.
      for (const QString& s : AfxDirectoryEntries(static_cast<UINT>(wParam), AfxTextToQt(reinterpret_cast<LPCSTR>(lParam)))) {
        int at = (w->m_style & LBS_SORT) ? AfxSortedInsertIndex(w->count(), text, s) : w->count();
        last = w->Add(s, at);
      }
      return last;
    }
    case LB_SETTABSTOPS: {
      // Only lists made with LBS_USETABSTOPS have a delegate; others get FALSE. Stops are given in
      // quarters of the average character width, so 16 with a 6-pixel average gives 24 pixels; no
      // stops restore the 8-character default.
      if (!w->m_delegate) return FALSE;
      int avg = w->fontMetrics().averageCharWidth();
      w->m_delegate->m_stops.clear();
      if (wParam == 0 || !lParam) {
        w->m_delegate->m_stops << 8.0 * avg;
      } else {
        auto* stops = reinterpret_cast<const int*>(lParam);
        for (WPARAM k = 0; k < wParam; ++k) w->m_delegate->m_stops << stops[k] * avg / 4.0;
      }
      // Repaints so the new stops show at once.
      w->viewport()->update();
      return TRUE;
    }
    case LB_GETITEMRECT: {
      if (!valid(index) || !lParam) return LB_ERR;
      QRect r = w->visualItemRect(w->item(index));
      // visualItemRect is relative to the viewport; shifting it by the viewport's offset inside
      // the frame gives widget coordinates.
      QPoint o = w->viewport()->mapTo(w, QPoint(0, 0));
      r.translate(o);
      *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
      // Empty lists report the font height plus 2.
      return count ? w->sizeHintForRow(0) : w->fontMetrics().height() + 2;
    case LB_SETITEMHEIGHT:
      // Every existing item gets the height in lParam's low word and keeps its width; items added
      // later keep the default height.
      for (int k = 0; k < count; ++k) w->item(k)->setSizeHint(QSize(w->item(k)->sizeHint().width(), LOWORD(lParam)));
      return LB_OKAY;
    case LB_ITEMFROMPOINT: {
      // Coordinates arrive as signed 16-bit words. A point on no item returns the last row (0 when
      // the list is empty) with 1 in the high word.
      QPoint p(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      QModelIndex mi = w->indexAt(w->viewport()->mapFrom(w, p));
      if (!mi.isValid()) return MAKELONG(count ? count - 1 : 0, 1);
      return MAKELONG(mi.row(), 0);
    }
    case LB_GETHORIZONTALEXTENT:
      // The extent is only stored; an unset value reads as 0.
      return w->property("afxExtent").toInt();
    case LB_SETHORIZONTALEXTENT:
      w->setProperty("afxExtent", index);
      return 0;
    case LB_SETCOLUMNWIDTH:
    // Both messages are accepted without effect.
    case LB_INITSTORAGE:
      return LB_OKAY;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      // Notifies the parent, then clears pHandled so default focus handling still runs.
      if (w->m_style & LBS_NOTIFY) AfxNotifyParent(pWnd->m_hWnd, LBN_SETFOCUS);
      *pHandled = FALSE;
      return 0;
    case WM_KILLFOCUS:
      if (w->m_style & LBS_NOTIFY) AfxNotifyParent(pWnd->m_hWnd, LBN_KILLFOCUS);
      *pHandled = FALSE;
      return 0;
    default:
      *pHandled = FALSE;
      return 0;
  }
}

void ListBoxFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  // The widget's behaviour is fixed from cs.style at creation.
  auto* w = new CListBoxWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style));
  AfxSetWindowWidgets(pWnd, w, w);
}

}  // namespace

void AfxRegisterListBoxClass() { AfxRegisterWindowClass(WC_LISTBOX, ListBoxFactory, ListBoxProc); }

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Registers the control classes so WC_LISTBOX has a factory before the window is created.
  AfxRegisterControlClasses();
  return CWnd::Create(WC_LISTBOX, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const {
  // The length query doubles as an index check: LB_ERR leaves the string empty.
  int n = GetTextLen(nIndex);
  if (n < 0) {
    rString.Empty();
    return;
  }
  char* buf = rString.GetBufferSetLength(n);
  GetText(nIndex, buf);
  rString.ReleaseBuffer(n);
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
  // Indices are packed as 16-bit words, so values above 65535 lose their high bits.
  return static_cast<int>(Send(LB_SELITEMRANGE, bSelect, MAKELONG(nFirstItem, nLastItem)));
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  DWORD r = static_cast<DWORD>(Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
  // A nonzero high word means the point lay on no item.
  bOutside = HIWORD(r) != 0;
  return LOWORD(r);
}
