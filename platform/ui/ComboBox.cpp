/*
 * Implements the combo box window class on a Qt combo box. ComboFactory builds a CComboWidget for
 * each window and, for every style but a drop-down list, a child Edit window whose line edit
 * becomes the combo's text field; ComboProc turns CB_ and text messages into widget calls. Widget
 * signals become CBN_ notifications to the parent, but a CQuiet guard held across each ComboProc
 * call mutes the selection notifications that the program's own messages cause. Each item carries
 * a 64-bit data word under kDataRole, and AfxFitComboGeometry turns a tall dialog rectangle into a
 * field height plus a visible-row count.
 */
#include "platform/ui/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstring>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/WndClasses.h"

namespace {

// Role of each item's data word; Insert stores 0 there, so CB_GETITEMDATA on a new item returns 0.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr UINT kEditId = 1001;

class CComboWidget : public QComboBox {
 public:
  CComboWidget(QWidget* parent, HWND hWnd, DWORD style) : QComboBox(parent), m_hWnd(hWnd), m_style(style) {
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(10);
    // The keyboard comes by a click or Tab: the toolkit's combo box would
    // also take it from the field being typed in when the wheel turns over
    // it on the way down a page or a dialog.
    setFocusPolicy(Qt::StrongFocus);
    // currentIndexChanged fires for program changes too; m_nQuiet is nonzero throughout ComboProc,
    // so only the user's changes are reported.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
      if (!m_nQuiet) AfxNotifyParent(m_hWnd, CBN_SELCHANGE);
    });
    connect(this, &QComboBox::activated, this, [this] {
      if (!m_nQuiet) AfxNotifyParent(m_hWnd, CBN_SELENDOK);
    });
  }
  // The low two style bits select the kind; every kind except CBS_DROPDOWNLIST gets an edit field.
  bool HasEdit() const { return (m_style & 0x3) != CBS_DROPDOWNLIST; }

  // Not muted by CQuiet, so CB_SHOWDROPDOWN also sends CBN_DROPDOWN before the list opens and
  // CBN_CLOSEUP after it closes.
  void showPopup() override {
    AfxNotifyParent(m_hWnd, CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    AfxNotifyParent(m_hWnd, CBN_CLOSEUP);
  }
  // The extended user interface (CB_SETEXTENDEDUI): the Down arrow opens the
  // list instead of choosing the next item, and F4 does nothing.
  void keyPressEvent(QKeyEvent* e) override {
    if (property("afxExtendedUI").toBool() && !(e->modifiers() & Qt::AltModifier)) {
      if (e->key() == Qt::Key_F4) {
        e->accept();
        return;
      }
      // Down opens the list only while it is closed; with the list open the default handling moves
      // through it.
      if (e->key() == Qt::Key_Down && !(view() && view()->isVisible())) {
        e->accept();
        showPopup();
        return;
      }
    }
    QComboBox::keyPressEvent(e);
  }
  // The selection field keeps the height of its font (AfxFitComboGeometry).
  void changeEvent(QEvent* e) override {
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::FontChange && height() != sizeHint().height())
      resize(width(), sizeHint().height());
  }

  HWND m_hWnd;
  DWORD m_style;
  // A count rather than a flag, so nested guards restore it correctly.
  int m_nQuiet = 0;
};

class CQuiet {
 public:
  explicit CQuiet(CComboWidget* w) : m_w(w) { ++m_w->m_nQuiet; }
  ~CQuiet() { --m_w->m_nQuiet; }

 private:
  CComboWidget* m_w;
};

// Writes the text and its terminator into the caller's buffer, which must hold length + 1 bytes;
// with lParam 0 it only measures. Returns the length without the terminator.
int CopyText(const QString& s, LPARAM lParam) {
  CString text = AfxTextFromQt(s);
  if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.GetLength() + 1);
  return text.GetLength();
}

// With an edit field the typed text is the window text; otherwise it is the selected item's text.
QString CurrentText(CComboWidget* w) {
  return w->HasEdit() && w->lineEdit() ? w->lineEdit()->text() : w->currentText();
}

int Insert(CComboWidget* w, const QString& s, int at) {
  // Any out-of-range position appends: -1 with 3 items inserts at 3. Returns the position used.
  if (at < 0 || at > w->count()) at = w->count();
  // Inserting before the current item keeps the edit field's text.
  QString keep = CurrentText(w);
  w->insertItem(at, s);
  w->setItemData(at, QVariant::fromValue<qulonglong>(0), kDataRole);
  if (w->HasEdit() && w->lineEdit() && w->lineEdit()->text() != keep) w->lineEdit()->setText(keep);
  return at;
}

LRESULT ComboProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CComboWidget>(pWnd->m_hWnd);
  if (!w) return 0;
  *pHandled = TRUE;
  CQuiet quiet(w);
  const int count = w->count();
  const int index = static_cast<int>(wParam);
  auto valid = [count](int i) { return i >= 0 && i < count; };
  auto text = [w](int i) { return w->itemText(i); };
  QLineEdit* edit = w->HasEdit() ? w->lineEdit() : nullptr;
  switch (message) {
    case WM_SETTEXT: {
      QString s = AfxTextToQt(reinterpret_cast<LPCSTR>(lParam));
      *pHandled = FALSE;
      if (edit) {
        edit->setText(s);
        return TRUE;
      }
      // Without an edit field the text can only select a matching item; with none the selection
      // stays and CB_ERR is returned.
      int found = AfxFindListString(count, text, -1, s, true);
      if (found < 0) return CB_ERR;
      w->setCurrentIndex(found);
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      return AfxTextFromQt(CurrentText(w)).GetLength();
    case WM_GETTEXT: {
      CString s = AfxTextFromQt(CurrentText(w));
      int nMax = static_cast<int>(wParam);
      auto* buf = reinterpret_cast<char*>(lParam);
      if (nMax <= 0 || !buf) return 0;
      // Truncated to fit with its terminator: nMax 4 and text "hello" copy "hel" and return 3.
      int n = std::min(nMax - 1, s.GetLength());
      std::memcpy(buf, s.c_str(), n);
      buf[n] = '\0';
      return n;
    }
    case WM_COMMAND:
      // The edit field's own notifications stay here; the combo reports
      // the user's typing itself.
      return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      QString s = AfxTextToQt(reinterpret_cast<LPCSTR>(lParam));
      // CB_INSERTSTRING ignores CBS_SORT and rejects positions past the end, while -1 appends
      // through Insert's clamp; CB_ADDSTRING uses the sorted position when CBS_SORT is set.
      if (message == CB_INSERTSTRING) return index > count ? CB_ERR : Insert(w, s, index);
      return Insert(w, s, (w->m_style & CBS_SORT) ? AfxSortedInsertIndex(count, text, s) : count);
    }
    case CB_DELETESTRING:
      if (!valid(index)) return CB_ERR;
      w->removeItem(index);
      // Returns the number of items left.
      return w->count();
    case CB_RESETCONTENT:
      w->clear();
      if (edit) edit->clear();
      return CB_OKAY;
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return w->currentIndex() >= 0 ? w->currentIndex() : CB_ERR;
    case CB_SETCURSEL:
      // Any invalid index, -1 included, clears the selection and the edit field and returns
      // CB_ERR, even when clearing was the intent.
      if (!valid(index)) {
        w->setCurrentIndex(-1);
        if (edit) edit->clear();
        return CB_ERR;
      }
      w->setCurrentIndex(index);
      if (edit) edit->setText(w->itemText(index));
      return index;
    case CB_GETLBTEXT:
      return valid(index) ? CopyText(w->itemText(index), lParam) : CB_ERR;
    case CB_GETLBTEXTLEN:
      return valid(index) ? AfxTextFromQt(w->itemText(index)).GetLength() : CB_ERR;
    case CB_GETITEMDATA:
      return valid(index) ? static_cast<LRESULT>(w->itemData(index, kDataRole).toULongLong()) : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid(index)) return CB_ERR;
      w->setItemData(index, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)), kDataRole);
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      QString s = AfxTextToQt(reinterpret_cast<LPCSTR>(lParam));
      // wParam is passed through as the position the search starts from.
      int found = AfxFindListString(count, text, index, s, message == CB_FINDSTRINGEXACT);
      if (found < 0) return CB_ERR;
      if (message == CB_SELECTSTRING) {
        w->setCurrentIndex(found);
        if (edit) edit->setText(w->itemText(found));
      }
      return found;
    }
    case CB_DIR: {
      int last = CB_ERR;
      // Uses w->count() rather than count because each insert grows the list; returns the last
      // position inserted, or CB_ERR when nothing was added.
      for (const QString& s :
           AfxDirectoryEntries(static_cast<UINT>(wParam), AfxTextToQt(reinterpret_cast<LPCSTR>(lParam))))
        last = Insert(w, s, (w->m_style & CBS_SORT) ? AfxSortedInsertIndex(w->count(), text, s) : w->count());
      return last;
    }
    case CB_GETEDITSEL: {
      if (!edit) return CB_ERR;
      QString t = edit->text();
      // Without a selection both ends are the caret. The ends are converted from Qt positions and
      // packed as start in the low word and end in the high word.
      int s = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      int e = edit->hasSelectedText() ? edit->selectionEnd() : s;
      DWORD ps = static_cast<DWORD>(AfxPosFromQt(t, s, false)),
            pe = static_cast<DWORD>(AfxPosFromQt(t, e, false));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = ps;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = pe;
      return MAKELONG(ps, pe);
    }
    case CB_SETEDITSEL: {
      if (!edit) return CB_ERR;
      // Both halves are signed 16-bit values; a start of -1 removes the selection.
      int s = static_cast<SHORT>(LOWORD(lParam)), e = static_cast<SHORT>(HIWORD(lParam));
      QString t = edit->text();
      if (s < 0) {
        edit->deselect();
        return TRUE;
      }
      int qs = AfxPosToQt(t, s, false), qe = AfxPosToQt(t, e, false);
      edit->setSelection(qs, qe - qs);
      return TRUE;
    }
    case CB_LIMITTEXT:
      if (!edit) return CB_ERR;
      // Zero asks for the large default limit, 32767 * 1024.
      edit->setMaxLength(wParam ? static_cast<int>(wParam) : 32767 * 1024);
      return TRUE;
    case CB_SHOWDROPDOWN:
      if (wParam)
        w->showPopup();
      else
        w->hidePopup();
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return w->view() && w->view()->isVisible();
    case CB_SETEXTENDEDUI:
      w->setProperty("afxExtendedUI", wParam != 0);
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return w->property("afxExtendedUI").toBool();
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      QPoint g = w->mapToGlobal(QPoint(0, 0));
      // A row is the larger of the first row's hint and the font height; rows are the item count
      // clamped to 1..maxVisibleItems. Field 24, row 18 and 3 items give 24 + 54 = 78.
      int rowHeight =
          w->view() ? std::max(w->view()->sizeHintForRow(0), w->fontMetrics().height()) : w->height();
      int h = w->height() + rowHeight * std::min(std::max(count, 1), w->maxVisibleItems());
      *reinterpret_cast<RECT*>(lParam) = RECT{g.x(), g.y(), g.x() + w->width(), g.y() + h};
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      // Index -1 asks for the selection field's height; otherwise the list row height, or the font
      // height + 2 when the list is empty.
      if (index == -1) return w->height();
      return w->view() && count ? w->view()->sizeHintForRow(0) : w->fontMetrics().height() + 2;
    // These are accepted without effect; the top index always reads as 0.
    case CB_SETITEMHEIGHT:
      return CB_OKAY;
    case CB_GETTOPINDEX:
      return 0;
    case CB_SETTOPINDEX:
      return valid(index) ? CB_OKAY : CB_ERR;
    case CB_SETDROPPEDWIDTH:
      // wParam becomes the list's minimum width, and reading it back never gives less than the
      // combo's own width.
      if (w->view()) w->view()->setMinimumWidth(index);
      return index;
    case CB_GETDROPPEDWIDTH:
      return w->view() ? std::max(w->view()->minimumWidth(), w->width()) : w->width();
    case CB_INITSTORAGE:
      return CB_OKAY;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      // Clipboard messages only act on an edit field; a drop-down list ignores them.
      if (edit) {
        if (message == WM_CUT) edit->cut();
        if (message == WM_COPY) edit->copy();
        if (message == WM_PASTE) edit->paste();
        if (message == WM_CLEAR) edit->del();
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (edit ? DLGC_HASSETSEL : 0);
    case WM_SETFOCUS:
      // Reported as unhandled after the notification so the usual focus processing still runs.
      AfxNotifyParent(pWnd->m_hWnd, CBN_SETFOCUS);
      *pHandled = FALSE;
      return 0;
    case WM_KILLFOCUS:
      AfxNotifyParent(pWnd->m_hWnd, CBN_KILLFOCUS);
      *pHandled = FALSE;
      return 0;
    default:
      *pHandled = FALSE;
      return 0;
  }
}

void ComboFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  DWORD style = static_cast<DWORD>(cs.style);
  auto* w = new CComboWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, style);
  AfxSetWindowWidgets(pWnd, w, w);
  // A drop-down list has no edit field and is complete here.
  if (!w->HasEdit()) return;
  // The edit field is a window of its own, a child of the combo box.
  w->setEditable(true);
  auto* pEdit = new CAfxOwned<CEdit>;
  DWORD editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
  // If the Edit window cannot be made, the combo keeps the line edit that setEditable created.
  if (!pEdit->CreateEx(0, WC_EDIT, "", editStyle, 0, 0, 10, 10, pWnd->m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)))) {
    return;
  }
  if (auto* line = qobject_cast<QLineEdit*>(AfxWidgetFromHandle(pEdit->m_hWnd))) {
    w->setLineEdit(line);
    // A drop-down combo box's edit field holds what was typed: the list does
    // not complete it.
    w->setCompleter(nullptr);
    HWND hCombo = pWnd->m_hWnd;
    // textEdited fires only for the user's typing, not for setText, so program changes send no
    // CBN_EDITUPDATE or CBN_EDITCHANGE.
    QObject::connect(line, &QLineEdit::textEdited, w, [hCombo] {
      AfxNotifyParent(hCombo, CBN_EDITUPDATE);
      AfxNotifyParent(hCombo, CBN_EDITCHANGE);
    });
  }
}

}  // namespace

// Other widgets are left untouched. The height beyond the field becomes list rows: height 200,
// field 24 and row 16 give 176 / 16 = 11 visible items, and the rectangle shrinks to the field.
void AfxFitComboGeometry(QWidget* w, QRect& g) {
  auto* combo = dynamic_cast<CComboWidget*>(w);
  if (!combo) return;
  const int field = combo->sizeHint().height();
  if (g.height() > field) {
    // Rows counted as CB_GETDROPPEDCONTROLRECT counts them.
    const QFontMetrics metrics = combo->fontMetrics();
    const int row = std::max(
        1, combo->view() ? std::max(combo->view()->sizeHintForRow(0), metrics.height()) : metrics.height());
    combo->setMaxVisibleItems(std::max(1, (g.height() - field) / row));
  }
  g.setHeight(field);
}

void AfxRegisterComboBoxClass() { AfxRegisterWindowClass(WC_COMBOBOX, ComboFactory, ComboProc); }

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The control classes are registered before the window is created so that the class name
  // resolves.
  AfxRegisterControlClasses();
  return CWnd::Create(WC_COMBOBOX, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  // The length comes first; a negative result (CB_ERR for a bad index) leaves the string empty.
  int n = GetLBTextLen(nIndex);
  if (n < 0) {
    rString.Empty();
    return;
  }
  char* buf = rString.GetBufferSetLength(n);
  GetLBText(nIndex, buf);
  rString.ReleaseBuffer(n);
}
