#pragma once
// Inside the UI layer only: what the edit messages need of an edit widget
// (a single-line QLineEdit or a multi-line QPlainTextEdit). Positions here
// are Qt's; the window procedure converts them.

#include <QFrame>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>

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
  virtual int LineCount() const = 0;
  // Start of line nLine, or -1.
  virtual int LineStart(int nLine) const = 0;
  // Length of the line holding position nIndex, without its break.
  virtual int LineLength(int nIndex) const = 0;
  virtual int LineOf(int nIndex) const = 0;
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
  int LineCount() const override { return this->document()->blockCount(); }
  int LineStart(int line) const override {
    QTextBlock b = this->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
  }
  int LineLength(int index) const override {
    QTextBlock b = this->document()->findBlock(index);
    return b.isValid() ? b.length() - 1 : 0;
  }
  int LineOf(int index) const override {
    QTextBlock b = this->document()->findBlock(index);
    return b.isValid() ? b.blockNumber() : LineCount() - 1;
  }
  int FirstVisibleLine() const override {
    QTextCursor c = this->cursorForPosition(QPoint(1, 1));
    return c.block().blockNumber();
  }
  void ScrollLines(int dx, int dy) override {
    this->verticalScrollBar()->setValue(this->verticalScrollBar()->value() + dy);
    this->horizontalScrollBar()->setValue(this->horizontalScrollBar()->value() + dx * this->fontMetrics().averageCharWidth());
  }
  void EnsureCaretVisible() override { this->ensureCursorVisible(); }
  void SetPasswordChar(char) override {}
  char PasswordChar() const override { return 0; }
  void SetTabStopWidth(int px) override { this->setTabStopDistance(px); }
  void SetMargins(int left, int right) override { this->setViewportMargins(left, 0, right, 0); }
  QWidget* Widget() override { return this; }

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

