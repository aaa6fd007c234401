#pragma once
// Inside the UI layer only: what the edit messages need of an edit widget
// (a single-line QLineEdit or a multi-line QPlainTextEdit). Positions here
// are Qt's; the window procedure converts them.

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QPoint>
#include <QTextEdit>
#include <QTextLayout>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>
#include <type_traits>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/Edit.h"

class QWidget;

class CEditAccess {
 public:
  virtual ~CEditAccess() = default;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& s) = 0;
  virtual bool IsMultiLine() const = 0;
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
  virtual void SetLimit(int n) = 0;
  virtual int Limit() const = 0;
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
    if (!(style & WS_BORDER)) this->setFrameShape(QFrame::NoFrame);
    this->setReadOnly((style & ES_READONLY) != 0);
    // Without ES_AUTOHSCROLL the text wraps at the window's edge.
    this->setLineWrapMode((style & ES_AUTOHSCROLL) ? Base::NoWrap : Base::WidgetWidth);
    this->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    this->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    this->setTabChangesFocus(false);
    QObject::connect(this->document(), &QTextDocument::contentsChange, this, [this](int pos, int removed, int added) {
      OnContentsChange(pos, removed, added);
    });
    QObject::connect(this, &Base::textChanged, this, [this] {
      if (m_nSetting) return;
      if (m_bRich && !(m_dwEventMask & 0x1)) return;
      AfxNotifyParent(m_hWnd, EN_UPDATE);
      AfxNotifyParent(m_hWnd, EN_CHANGE);
    });
    QObject::connect(this->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AfxNotifyParent(m_hWnd, EN_VSCROLL); });
  }

  QString Text() const override { return this->toPlainText(); }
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
    this->textCursor().insertText(s);
    if (!canUndo) this->document()->setUndoRedoEnabled(true);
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
  void SetReadOnlyState(bool b) override { this->setReadOnly(b); }
  bool Modified() const override { return this->document()->isModified(); }
  void SetModifiedState(bool b) override { this->document()->setModified(b); }
  int LineCount() const override {
    int n = 0;
    for (QTextBlock b = this->document()->begin(); b.isValid(); b = b.next()) n += RowsOf(b);
    return n;
  }
  int LineStart(int line) const override {
    if (line < 0) return -1;
    for (QTextBlock b = this->document()->begin(); b.isValid(); b = b.next()) {
      int rows = RowsOf(b);
      if (line < rows) {
        QTextLayout* l = b.layout();
        return b.position() + (Wraps() && l && l->lineCount() > line ? l->lineAt(line).textStart() : 0);
      }
      line -= rows;
    }
    return -1;
  }
  int LineLength(int index) const override {
    QTextBlock b = this->document()->findBlock(index);
    if (!b.isValid()) return 0;
    QTextLine row = RowAt(b, index);
    if (!row.isValid()) return b.length() - 1;
    return std::max(0, std::min(row.textLength(), b.length() - 1 - row.textStart()));
  }
  int LineOf(int index) const override {
    QTextBlock target = this->document()->findBlock(index);
    if (!target.isValid()) return LineCount() - 1;
    int n = 0;
    for (QTextBlock b = this->document()->begin(); b.isValid() && b != target; b = b.next()) n += RowsOf(b);
    QTextLine row = RowAt(target, index);
    return n + (row.isValid() ? row.lineNumber() : 0);
  }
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
      int first = FirstVisibleLine();
      int target = std::clamp(first + dy, 0, std::max(0, LineCount() - 1));
      int pos = LineStart(target);
      if (dy != 0 && pos >= 0) {
        QScrollBar* bar = this->verticalScrollBar();
        bar->setValue(bar->value() + CharPos(pos).y());
      }
    } else {
      this->verticalScrollBar()->setValue(this->verticalScrollBar()->value() + dy);
    }
    this->horizontalScrollBar()->setValue(this->horizontalScrollBar()->value() + dx * this->fontMetrics().averageCharWidth());
  }
  void EnsureCaretVisible() override { this->ensureCursorVisible(); }
  void SetPasswordChar(char) override {}
  char PasswordChar() const override { return 0; }
  void SetTabStopWidth(int px) override { this->setTabStopDistance(px); }
  void SetMargins(int left, int right) override { this->setViewportMargins(left, 0, right, 0); }
  QWidget* Widget() override { return this; }

 private:
  bool Wraps() const { return this->lineWrapMode() != Base::NoWrap; }
  // The block laid out (the layouts lay blocks out lazily).
  QTextLayout* LaidOut(const QTextBlock& b) const {
    this->document()->documentLayout()->blockBoundingRect(b);
    return b.layout();
  }
  int RowsOf(const QTextBlock& b) const {
    if (!Wraps()) return 1;
    QTextLayout* l = LaidOut(b);
    return l && l->lineCount() > 0 ? l->lineCount() : 1;
  }
  // The row of block b that holds position index, or an invalid line when
  // the block is one row.
  QTextLine RowAt(const QTextBlock& b, int index) const {
    if (!Wraps()) return QTextLine();
    QTextLayout* l = LaidOut(b);
    if (!l || l->lineCount() == 0) return QTextLine();
    QTextLine row = l->lineForTextPosition(index - b.position());
    return row.isValid() ? row : l->lineAt(l->lineCount() - 1);
  }

 public:
  // Keeps the text within the limit: what was typed beyond it is dropped.
  void OnContentsChange(int pos, int, int added) {
    if (added <= 0 || m_nLimit == INT_MAX || m_bTrimming) return;
    QString text = this->toPlainText();
    int over = AfxPosFromQt(text, static_cast<int>(text.size()), true) - m_nLimit;
    if (over <= 0) return;
    m_bTrimming = true;
    QTextCursor c(this->document());
    int drop = std::min(added, over);
    c.setPosition(pos + added - drop);
    c.setPosition(pos + added, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    m_bTrimming = false;
    AfxNotifyParent(m_hWnd, EN_MAXTEXT);
  }

  HWND m_hWnd;
  DWORD m_style;
  bool m_bRich;
  DWORD m_dwEventMask = 0;  // a rich edit's ENM_ flags
  int m_nLimit = INT_MAX;
  int m_nSetting = 0;
  bool m_bTrimming = false;
};

