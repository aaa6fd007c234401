#pragma once
// Inside the UI layer only: what the edit messages need of an edit widget
// (a single-line QLineEdit or a multi-line QPlainTextEdit). Positions here
// are Qt's; the window procedure converts them.

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QMimeData>
#include <QPoint>
#include <QResizeEvent>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/TextDocumentLayout.h"

class QWidget;

class CEditAccess {
 public:
  virtual ~CEditAccess() = default;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& s) = 0;
  virtual bool IsMultiLine() const = 0;
  // The platform's position of a Qt position and the other way round
  // (AfxPosFromQt and AfxPosToQt over Text()); a multi-line edit reads a
  // position near the start of a long text from its first lines only.
  virtual int PosFromQt(int nIndex) const { return AfxPosFromQt(Text(), nIndex, IsMultiLine()); }
  virtual int PosToQt(int nPos) const { return AfxPosToQt(Text(), nPos, IsMultiLine()); }
  // The text's length as GetWindowTextLength answers it when known without
  // converting the whole text, or -1.
  virtual int KnownTextLength() const { return -1; }
  virtual void GetSelection(int& start, int& end) const = 0;
  virtual void SetSelection(int start, int end) = 0;
  virtual void ReplaceSelection(const QString& s, bool canUndo) = 0;
  virtual bool CanUndo() const = 0;
  virtual void DoUndo() = 0;
  virtual void EmptyUndo() = 0;
  virtual void DoCut() = 0;
  virtual void DoCopy() = 0;
  virtual void DoPaste() = 0;
  virtual void DoClear() = 0;
  // The most the user may type: characters (as shown: a pair of
  // surrogates is one), or bytes of the text as GetWindowText returns it.
  virtual void SetLimit(int n) = 0;
  virtual int Limit() const = 0;
  virtual void SetLimitCounts(EditLimit counts) = 0;
  // Whether the limit holds for what is pasted or dropped too (a
  // multi-line edit's; a single-line edit always limits it).
  virtual void SetPasteLimit(EditPaste) {}
  virtual void SetReadOnlyState(bool b) = 0;
  virtual bool Modified() const = 0;
  virtual void SetModifiedState(bool b) = 0;
  // Lines are the rows the window shows: a paragraph that wraps at the
  // window's edge counts a line per row.
  virtual int LineCount() const = 0;
  // Start of line nLine, or -1.
  virtual int LineStart(int nLine) const = 0;
  // Length of the line holding position nIndex, without its break.
  virtual int LineLength(int nIndex) const = 0;
  virtual int LineOf(int nIndex) const = 0;
  // The top left corner of the character at nIndex in client coordinates
  // (the text area's), and the position nearest a client point.
  virtual QPoint CharPos(int nIndex) const = 0;
  virtual int CharAt(const QPoint& pt) const = 0;
  virtual int FirstVisibleLine() const = 0;
  virtual void ScrollLines(int dx, int dy) = 0;
  virtual void EnsureCaretVisible() = 0;
  virtual void SetPasswordChar(char ch) = 0;
  virtual char PasswordChar() const = 0;
  virtual void SetTabStopWidth(int px) = 0;
  virtual void SetMargins(int left, int right) = 0;
  virtual QWidget* Widget() = 0;
};

// The edit behind a window of class "Edit", or null.
CEditAccess* AfxEditAccess(HWND hWnd);
// The edit's text as GetWindowText returns it.
CString AfxEditText(CEditAccess* e);

// The window procedure of edit controls (rich edits pass it what they do
// not handle themselves).
LRESULT AfxEditProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled);

// A multi-line edit over QPlainTextEdit, or the text side of a rich edit
// over QTextEdit. A rich edit reports changes only when its event mask
// asks for them.
template <class Base>
class CTextEditWidget : public Base, public CEditAccess {
 public:
  CTextEditWidget(QWidget* parent, HWND hWnd, DWORD style, bool bRich = false)
      : Base(parent), m_hWnd(hWnd), m_style(style), m_bRich(bRich) {
    if constexpr (!std::is_base_of_v<QTextEdit, Base>) {
      // A line of one long word lays out in time in proportion to its length.
      auto* doc = new QTextDocument(this);
      doc->setDocumentLayout(new CPlainTextLayout(doc));
      doc->setDefaultFont(this->font());
      this->setDocument(doc);
      doc->documentLayout()->setPaintDevice(this->viewport());
    }
    if (!(style & WS_BORDER)) this->setFrameShape(QFrame::NoFrame);
    this->setReadOnly((style & ES_READONLY) != 0);
    // Without ES_AUTOHSCROLL the text wraps at the window's edge.
    this->setLineWrapMode((style & ES_AUTOHSCROLL) ? Base::NoWrap : Base::WidgetWidth);
    this->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    this->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    this->setTabChangesFocus(false);
    QObject::connect(this->document(), &QTextDocument::contentsChange, this,
                     [this](int pos, int removed, int added) {
                       // A change of format alone leaves the text as it was.
                       if (!m_nFormatting) {
                         m_bTextValid = false;
                         TrackLength(pos, removed, added);
                       }
                       m_bRowsValid = false;
                       OnContentsChange(pos, removed, added);
                     });
    QObject::connect(this, &Base::textChanged, this, [this] {
      if (m_nSetting) return;
      if (m_bRich && !(m_dwEventMask & 0x1)) return;
      AfxNotifyParent(m_hWnd, EN_UPDATE);
      AfxNotifyParent(m_hWnd, EN_CHANGE);
    });
    // The user's scrolling (the scroll bar, the wheel) is told to the parent
    // once the view has moved, as the platform's edit tells it; the edit's
    // own moves (an append, a change of size) are not.
    QScrollBar* vbar = this->verticalScrollBar();
    QObject::connect(vbar, &QAbstractSlider::actionTriggered, this,
                     [this, vbar](int) { m_bUserScroll = vbar->sliderPosition() != vbar->value(); });
    QObject::connect(vbar, &QScrollBar::valueChanged, this, [this] {
      if (std::exchange(m_bUserScroll, false)) AfxNotifyParent(m_hWnd, EN_VSCROLL);
    });
  }

  QString Text() const override {
    if (!m_bTextValid) {
      // As toPlainText gives it, but a no-break space stays one: it is a
      // character of the text (French puts one before "»" and ":").
      m_text = this->document()->toRawText();
      for (QChar& c : m_text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) ||
            c == QChar(0xFDD1))
          c = QLatin1Char('\n');
      m_bTextValid = true;
    }
    return m_text;
  }
  void SetText(const QString& s) override {
    ++m_nSetting;
    this->setPlainText(s);
    --m_nSetting;
    this->document()->setModified(false);
    // The platform sends EN_CHANGE for a new text of a multi-line edit too.
    if (m_bRich && !(m_dwEventMask & 0x1)) return;
    AfxNotifyParent(m_hWnd, EN_UPDATE);
    AfxNotifyParent(m_hWnd, EN_CHANGE);
  }
  bool IsMultiLine() const override { return true; }
  int PosFromQt(int nIndex) const override {
    if (m_bTextValid || nIndex < 0 || nIndex >= kNearStart) return AfxPosFromQt(Text(), nIndex, true);
    return AfxPosFromQt(TextPrefix(nIndex), nIndex, true);
  }
  int PosToQt(int nPos) const override {
    // At or past the end (where a pane appends): no walk over the text.
    if (nPos >= 0 && m_nLength >= 0 && nPos >= m_nLength) return this->document()->characterCount() - 1;
    if (m_bTextValid || nPos < 0 || nPos >= kNearStart) return AfxPosToQt(Text(), nPos, true);
    return AfxPosToQt(TextPrefix(nPos + 1), nPos, true);
  }
  int KnownTextLength() const override {
    if (m_nLength < 0) m_nLength = AfxTextFromQtLines(Text()).GetLength();
    return m_nLength;
  }
  void GetSelection(int& start, int& end) const override {
    QTextCursor c = this->textCursor();
    start = c.selectionStart();
    end = c.selectionEnd();
  }
  void SetSelection(int start, int end) override {
    QTextCursor c(this->document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    this->setTextCursor(c);
  }
  void ReplaceSelection(const QString& s, bool canUndo) override {
    if (!canUndo) this->document()->setUndoRedoEnabled(false);
    // One change of the document, however many lines: the layout follows
    // once, not once a line.
    QTextCursor c = this->textCursor();
    c.beginEditBlock();
    c.insertText(s);
    c.endEditBlock();
    if (!canUndo) this->document()->setUndoRedoEnabled(true);
    // The caret ends after the new text, scrolled into view, as the
    // platform's edit does: an output pane follows what is added at its
    // end. (A rich edit's long texts would be laid out whole to find it.)
    // When the caret's row after a final line break is all a low pane has
    // room for, the pane shows the newest line instead.
    if constexpr (!std::is_base_of_v<QTextEdit, Base>) {
      this->setTextCursor(c);
      if (this->isReadOnly() && c.atEnd() && !NewestLineInView(this->viewport()->height())) ShowNewestLine();
    }
  }
  bool CanUndo() const override { return this->document()->isUndoAvailable(); }
  void DoUndo() override { this->undo(); }
  void EmptyUndo() override { this->document()->clearUndoRedoStacks(); }
  void DoCut() override { this->cut(); }
  void DoCopy() override { this->copy(); }
  void DoPaste() override { this->paste(); }
  void DoClear() override { this->textCursor().removeSelectedText(); }
  void SetLimit(int n) override { m_nLimit = n > 0 ? n : INT_MAX; }
  int Limit() const override { return m_nLimit; }
  void SetLimitCounts(EditLimit counts) override { m_limitCounts = counts; }
  void SetPasteLimit(EditPaste paste) override { m_paste = paste; }
  void SetReadOnlyState(bool b) override { this->setReadOnly(b); }
  bool Modified() const override { return this->document()->isModified(); }
  void SetModifiedState(bool b) override { this->document()->setModified(b); }
  int LineCount() const override {
    RowsThrough(INT_MAX, INT_MAX);
    return static_cast<int>(m_rows.size());
  }
  int LineStart(int line) const override {
    if (line < 0) return -1;
    RowsThrough(line, INT_MAX);
    return line < static_cast<int>(m_rows.size()) ? m_rows[line] : -1;
  }
  int LineLength(int index) const override {
    int row = RowOf(index);
    const std::vector<int>& rows = m_rows;
    QTextBlock b = this->document()->findBlock(rows[row]);
    int blockEnd = b.isValid() ? b.position() + b.length() - 1 : rows[row];
    int end = row + 1 < static_cast<int>(rows.size()) && rows[row + 1] <= blockEnd ? rows[row + 1] : blockEnd;
    return std::max(0, end - rows[row]);
  }
  int LineOf(int index) const override { return RowOf(index); }
  QPoint CharPos(int index) const override {
    QTextCursor c(this->document());
    c.setPosition(std::clamp(index, 0, std::max(0, this->document()->characterCount() - 1)));
    return this->cursorRect(c).topLeft();
  }
  int CharAt(const QPoint& pt) const override { return this->cursorForPosition(pt).position(); }
  int FirstVisibleLine() const override { return LineOf(this->cursorForPosition(QPoint(1, 1)).position()); }
  void ScrollLines(int dx, int dy) override {
    if constexpr (std::is_base_of_v<QTextEdit, Base>) {
      // A rich edit scrolls by pixels: bring the target line to the top.
      // Only the rows through the target are found: a scroll near the top
      // of a long text does not lay out the rest of it.
      // At the top the first line is the first visible one: no hit test,
      // which would lay the text out.
      int first = this->verticalScrollBar()->value() == 0 ? 0 : FirstVisibleLine();
      int target = std::max(0, first + dy);
      RowsThrough(target, -1);
      target = std::min(target, std::max(0, static_cast<int>(m_rows.size()) - 1));
      int pos = m_rows[static_cast<size_t>(target)];
      if (dy != 0 && pos >= 0) {
        QScrollBar* bar = this->verticalScrollBar();
        bar->setValue(bar->value() + CharPos(pos).y());
      }
    } else {
      this->verticalScrollBar()->setValue(this->verticalScrollBar()->value() + dy);
    }
    this->horizontalScrollBar()->setValue(this->horizontalScrollBar()->value() +
                                          dx * this->fontMetrics().averageCharWidth());
  }
  void EnsureCaretVisible() override { this->ensureCursorVisible(); }
  void SetPasswordChar(char) override {}
  char PasswordChar() const override { return 0; }
  void SetTabStopWidth(int px) override { this->setTabStopDistance(px); }
  void SetMargins(int left, int right) override { this->setViewportMargins(left, 0, right, 0); }
  QWidget* Widget() override { return this; }
  // An output pane that grows at its end (AfxEditFollowEnd): with its view
  // at the top, its whole text in view or its newest line just above the
  // empty row, it was at its end too.
  void SetFollowsEnd(bool b) { m_bFollowsEnd = b; }

 protected:
  // A paste or a drop, which the limit may let in whole.
  void insertFromMimeData(const QMimeData* source) override {
    ++m_nPasting;
    Base::insertFromMimeData(source);
    --m_nPasting;
  }
  // What is copied is what is seen: a fragment's plain text would make each
  // no-break space a space.
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = this->textCursor();
    if (!cursor.hasSelection()) return Base::createMimeDataFromSelection();
    auto* data = new QMimeData;
    if (m_bRich) data->setHtml(cursor.selection().toHtml());
    QString text = cursor.selectedText();
    for (QChar& c : text)
      if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) ||
          c == QChar(0xFDD1))
        c = QLatin1Char('\n');
    data->setText(text);
    return data;
  }
  // A read-only pane whose newest line is in view (output that follows what
  // is added) still shows it after a change of size, a Tile say, at the
  // pane's foot. One with its view at the top (its whole text fitted) keeps
  // its start in view instead, unless it follows its end (SetFollowsEnd).
  void resizeEvent(QResizeEvent* e) override {
    // The event is the viewport's: it already has its new size. A pane
    // sized while hidden (behind a maximized window, which Tile restores
    // before it lays the windows out) hears of it only when shown, without
    // the size it had: the height it was last laid out at stands for it.
    const int nOld = e->oldSize().height() > 0 ? e->oldSize().height() : m_nLaidOutHeight;
    const QScrollBar* bar = this->verticalScrollBar();
    const bool bFollow = this->isReadOnly() && nOld > 0 && (bar->value() > 0 || m_bFollowsEnd) &&
                         (bar->value() == bar->maximum() || NewestLineInView(nOld));
    Base::resizeEvent(e);
    m_nLaidOutHeight = this->viewport()->height();
    if (bFollow && !NewestLineInView(m_nLaidOutHeight)) ShowNewestLine();
  }

 private:
  // The newest line of text: the last row of the last block that holds
  // text (not the empty row a final line break leaves), as the line number
  // the vertical bar counts in, its height and a cursor on it.
  struct NewestLine {
    int nLine = 0;
    int nHeight = 1;
    QTextCursor cursor;
  };
  NewestLine FindNewestLine() const {
    QTextBlock b = this->document()->lastBlock();
    if (b.length() <= 1 && b.previous().isValid()) b = b.previous();
    this->document()->documentLayout()->blockBoundingRect(b);  // lays it out if it waits
    NewestLine n;
    const QTextLayout* l = b.layout();
    const int nLines = l && l->lineCount() > 0 ? l->lineCount() : 1;
    n.nLine = b.firstLineNumber() + nLines - 1;
    n.nHeight = l && l->lineCount() > 0 ? std::max(1, qCeil(l->lineAt(0).height()))
                                        : std::max(1, this->fontMetrics().lineSpacing());
    n.cursor = QTextCursor(b);
    n.cursor.movePosition(QTextCursor::EndOfBlock);
    return n;
  }
  bool NewestLineInView(int nHeight) const {
    const NewestLine n = FindNewestLine();
    // The bar's end in a pane lower than a line lies past the text, where
    // no row has a place.
    if (this->verticalScrollBar()->value() > n.nLine) return false;
    const QRect r = this->cursorRect(n.cursor);
    return r.top() >= 0 && r.bottom() < nHeight;
  }
  // The bar's end leaves the empty row after the last line break in view,
  // in a low pane the only row shown (or none): the view puts the newest
  // line just above that row, as an append leaves it, or at the top when
  // there is room for one line only.
  void ShowNewestLine() {
    QScrollBar* bar = this->verticalScrollBar();
    const NewestLine n = FindNewestLine();
    const int nFit = std::max(1, this->viewport()->height() / n.nHeight);
    bar->setValue(std::clamp(std::min(n.nLine, n.nLine - nFit + 2), 0, bar->maximum()));
  }

  static constexpr int kNearStart = 16384;
  // The text from the start as Text() has it, at least n characters of it
  // (all when it is shorter), taken from the first blocks.
  QString TextPrefix(int n) const {
    QString prefix;
    const QTextBlock first = this->document()->begin();
    for (QTextBlock b = first; b.isValid() && prefix.size() <= n; b = b.next()) {
      if (b != first) prefix += QLatin1Char('\n');
      prefix += b.text();
    }
    // As Text() gives them.
    for (QChar& c : prefix)
      if (c == QChar::LineSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1)) c = QLatin1Char('\n');
    return prefix;
  }
  // Keeps the known length through a change that only added text (an
  // append costs what it adds); any other change makes it unknown.
  void TrackLength(int pos, int removed, int added) {
    if (m_nLength < 0) return;
    if (removed != 0 || added < 0) {
      m_nLength = -1;
      return;
    }
    const QTextDocument* doc = this->document();
    const int end = std::min(pos + added, doc->characterCount() - 1);
    long long n = m_nLength;
    for (int i = pos; i < end; ++i) {
      const char16_t c = doc->characterAt(i).unicode();
      // As Text() and GetWindowText give them: breaks as CR LF, the rest in
      // UTF-8.
      if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == 0xFDD0 || c == 0xFDD1 ||
          c == '\n')
        n += 2;
      else if (c < 0x80)
        n += 1;
      else if (c < 0x800 || QChar::isSurrogate(c))
        n += 2;
      else
        n += 3;
    }
    m_nLength = n <= INT_MAX ? static_cast<int>(n) : -1;
  }
  bool Wraps() const { return this->lineWrapMode() != Base::NoWrap; }
  // Where each row starts (Qt positions), found block by block only as far
  // as a caller asks: a question about the first lines of a long text does
  // not lay out the rest, which Qt lays out lazily. Found again from the
  // start when the text, its formats, the width, the font or the wrapping
  // changed; later layout steps leave the rows found so far as they are.
  void RowsThrough(int line, int position) const {
    const int width = this->viewport()->width();
    const bool wraps = Wraps();
    if (!m_bRowsValid || width != m_nRowsWidth || wraps != m_bRowsWrap ||
        this->document()->defaultFont() != m_rowsFont) {
      m_rows.clear();
      m_rowsNext = this->document()->begin();
      m_bRowsValid = true;
      m_nRowsWidth = width;
      m_bRowsWrap = wraps;
      m_rowsFont = this->document()->defaultFont();
    }
    QAbstractTextDocumentLayout* layout = this->document()->documentLayout();
    while (m_rowsNext.isValid() &&
           (static_cast<int>(m_rows.size()) <= line || m_rowsNext.position() <= position)) {
      const QTextBlock b = m_rowsNext;
      m_rowsNext = b.next();
      QTextLayout* l = nullptr;
      if (wraps) {
        layout->blockBoundingRect(b);  // lays the text out as far as this block
        l = b.layout();
      }
      if (!l || l->lineCount() <= 1) {
        m_rows.push_back(b.position());
        continue;
      }
      for (int i = 0; i < l->lineCount(); ++i) m_rows.push_back(b.position() + l->lineAt(i).textStart());
    }
    if (m_rows.empty()) m_rows.push_back(0);
  }
  // The row that holds position index.
  int RowOf(int index) const {
    RowsThrough(-1, index);
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), index);
    return std::max(0, static_cast<int>(it - m_rows.begin()) - 1);
  }
  mutable QString m_text;
  mutable bool m_bTextValid = false;
  mutable int m_nLength = -1;  // KnownTextLength's answer, -1 until asked
  mutable std::vector<int> m_rows;
  mutable QTextBlock m_rowsNext;  // the first block whose rows are not in m_rows
  mutable bool m_bRowsValid = false;
  mutable int m_nRowsWidth = -1;
  mutable bool m_bRowsWrap = false;
  mutable QFont m_rowsFont;
  // The viewport's height at the last change of size, 0 before the first.
  int m_nLaidOutHeight = 0;
  bool m_bFollowsEnd = false;

 public:
  // Keeps the text within the limit: what was typed beyond it is dropped,
  // whole characters from the end of what was added.
  void OnContentsChange(int pos, int, int added) {
    if (added <= 0 || m_nLimit == INT_MAX || m_bTrimming) return;
    if (m_nPasting && m_paste == EditPaste::Whole) return;
    const QString text = Text();
    int over = (m_limitCounts == EditLimit::Bytes ? KnownTextLength() : AfxCharCount(text)) - m_nLimit;
    if (over <= 0) return;
    int start = std::min(pos + added, static_cast<int>(text.size()));
    while (over > 0 && start > pos) {
      const int nUnits =
          start - 1 > pos && text[start - 1].isLowSurrogate() && text[start - 2].isHighSurrogate() ? 2 : 1;
      start -= nUnits;
      over -= m_limitCounts == EditLimit::Bytes ? AfxPosFromQt(text.mid(start, nUnits), nUnits, true) : 1;
    }
    m_bTrimming = true;
    QTextCursor c(this->document());
    c.setPosition(start);
    c.setPosition(pos + added, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    m_bTrimming = false;
    AfxNotifyParent(m_hWnd, EN_MAXTEXT);
    // Qt does not report a change made while it reports one (this cut, or
    // one the parent made): what is known of the text is known no more.
    m_bTextValid = false;
    m_bRowsValid = false;
    m_nLength = -1;
  }

  HWND m_hWnd;
  DWORD m_style;
  bool m_bRich;
  // Non-zero while only character formats change.
  int m_nFormatting = 0;
  DWORD m_dwEventMask = 0;  // a rich edit's ENM_ flags
  int m_nLimit = INT_MAX;
  EditLimit m_limitCounts = EditLimit::Characters;
  EditPaste m_paste = EditPaste::Limited;
  int m_nPasting = 0;
  int m_nSetting = 0;
  bool m_bTrimming = false;
  // The user's action on the vertical bar is moving the view.
  bool m_bUserScroll = false;
};
