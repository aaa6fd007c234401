/*
 * Backs the Edit window class with Qt widgets. EditFactory builds a QLineEdit-based widget, or a
 * multi-line QPlainTextEdit one when ES_MULTILINE is set, and AfxRegisterEditClass ties that
 * factory and AfxEditProc to WC_EDIT. AfxEditProc turns each edit message into a call on the
 * widget's CEditAccess interface. It converts between Qt character indices and byte positions of
 * the text as GetWindowText returns it (PosFromQt, PosToQt, AfxPosFromQt, AfxPosToQt), with CR LF
 * counting two in multi-line edits. Characters a program sends go through TypeSentChar, while
 * typing is checked by CEditValidator. CEdit's members reach all of this only through SendMessage.
 */
#include "platform/ui/Edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QValidator>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/ui/Beep.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/EditPrivate.h"
#include "platform/ui/WndClasses.h"

namespace {

// When both ES_UPPERCASE and ES_LOWERCASE are set, uppercase wins.
QString AdjustCase(QString s, DWORD style) {
  if (style & ES_UPPERCASE) return s.toUpper();
  if (style & ES_LOWERCASE) return s.toLower();
  return s;
}

// What the user may type into a single-line edit: digits only with
// ES_NUMBER, and no more than the limit. Text set by a message is not
// checked, as on the platform.
class CEditValidator : public QValidator {
 public:
  CEditValidator(QObject* parent, HWND hWnd, bool digits)
      : QValidator(parent), m_hWnd(hWnd), m_digits(digits) {}
  // Digits are checked first, then the length is counted in bytes or in characters as m_counts
  // says. For example, with m_nLimit 5 and an input counting 6, the parent gets EN_MAXTEXT and the
  // change is refused, so the old text stays; every refused attempt notifies again.
  State validate(QString& input, int&) const override {
    if (m_digits) {
      for (QChar c : input)
        if (!c.isDigit()) return Invalid;
    }
    const int nCount = m_counts == EditLimit::Bytes
                           ? AfxPosFromQt(input, static_cast<int>(input.size()), false)
                           : AfxCharCount(input);
    if (m_nLimit > 0 && nCount > m_nLimit) {
      AfxNotifyParent(m_hWnd, EN_MAXTEXT);
      return Invalid;
    }
    return Acceptable;
  }
  HWND m_hWnd;
  bool m_digits;
  // Zero means no limit; SetLimit stores nothing below zero.
  int m_nLimit = 0;
  EditLimit m_counts = EditLimit::Characters;
};

// A single-line edit.
class CLineEditWidget : public QLineEdit, public CEditAccess {
 public:
  // The validator is a child of the widget and is reached through m_validator by the limit
  // methods. textEdited fires only for user edits, so case adjustment never touches text set by a
  // message; the caret is restored because setText moves it to the end.
  CLineEditWidget(QWidget* parent, HWND hWnd, DWORD style) : QLineEdit(parent), m_hWnd(hWnd), m_style(style) {
    setFrame((style & WS_BORDER) != 0);
    if (style & ES_PASSWORD) {
      setEchoMode(QLineEdit::Password);
      m_chPassword = '*';
    }
    setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_RIGHT)
      setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (style & ES_CENTER)
      setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_validator = new CEditValidator(this, hWnd, (style & ES_NUMBER) != 0);
    setValidator(m_validator);
    // Fires for programmatic and user changes alike, so every change reaches the parent and clears
    // the undo block.
    connect(this, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(this, &QLineEdit::textEdited, this, [this](const QString& s) {
      QString adjusted = AdjustCase(s, m_style);
      if (adjusted != s) {
        int pos = cursorPosition();
        setText(adjusted);
        setCursorPosition(pos);
      }
    });
  }

  QString Text() const override { return text(); }
  void SetText(const QString& s) override {
    setText(s);
    setModified(false);
  }
  bool IsMultiLine() const override { return false; }
  // Without a selection both ends report the caret.
  void GetSelection(int& start, int& end) const override {
    if (hasSelectedText()) {
      start = selectionStart();
      end = selectionEnd();
    } else {
      start = end = cursorPosition();
    }
  }
  void SetSelection(int start, int end) override {
    if (start == end)
      setCursorPosition(start);
    else
      setSelection(start, end - start);
  }
  void ReplaceSelection(const QString& s, bool canUndo) override {
    insert(s);
    // The block is set after insert, because insert's textChanged runs Changed, which would
    // otherwise clear it again.
    if (!canUndo) m_undoBlocked = true;
  }
  bool CanUndo() const override { return !m_undoBlocked && isUndoAvailable(); }
  void DoUndo() override {
    if (!m_undoBlocked) undo();
  }
  // The block lasts only until the next text change, where Changed lifts it.
  void EmptyUndo() override {
    // QLineEdit keeps its history until the text is set again.
    m_undoBlocked = true;
  }
  void DoCut() override { cut(); }
  // In password or other non-Normal echo modes nothing reaches the clipboard.
  void DoCopy() override {
    if (echoMode() == QLineEdit::Normal) copy();
  }
  void DoPaste() override { paste(); }
  void DoClear() override { del(); }
  // EM_LIMITTEXT 0 removes the limit, and EM_GETLIMITTEXT then answers INT_MAX.
  void SetLimit(int n) override { m_validator->m_nLimit = n > 0 ? n : 0; }
  int Limit() const override { return m_validator->m_nLimit > 0 ? m_validator->m_nLimit : INT_MAX; }
  void SetLimitCounts(EditLimit counts) override { m_validator->m_counts = counts; }
  void SetReadOnlyState(bool b) override { setReadOnly(b); }
  bool Modified() const override { return isModified(); }
  void SetModifiedState(bool b) override { setModified(b); }
  int LineCount() const override { return 1; }
  // Any line but 0 gives -1, which EM_LINEINDEX answers as -1 and EM_GETLINE as 0 bytes.
  int LineStart(int line) const override { return line == 0 ? 0 : -1; }
  int LineLength(int) const override { return static_cast<int>(text().size()); }
  int LineOf(int) const override { return 0; }
  QPoint CharPos(int index) const override {
    // QLineEdit tells only the caret's place, so the character's is measured.
    QRect r = contentsRect().marginsRemoved(textMargins());
    // displayText is measured, so a password box measures its mask characters, not the hidden
    // text.
    int x = r.left() + 2 + fontMetrics().horizontalAdvance(displayText().left(index));
    return QPoint(x, r.top() + (r.height() - fontMetrics().height()) / 2);
  }
  int CharAt(const QPoint& pt) const override {
    // cursorPositionAt is not const in QLineEdit, hence the cast.
    return const_cast<CLineEditWidget*>(this)->cursorPositionAt(pt);
  }
  int FirstVisibleLine() const override { return 0; }
  void ScrollLines(int, int) override {}
  void EnsureCaretVisible() override {}
  // The widget draws its own mask glyph; ch is only remembered for PasswordChar, and 0 returns to
  // normal echo.
  void SetPasswordChar(char ch) override {
    m_chPassword = ch;
    setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
  }
  char PasswordChar() const override { return m_chPassword; }
  void SetTabStopWidth(int) override {}
  void SetMargins(int left, int right) override { setTextMargins(left, 0, right, 0); }
  QWidget* Widget() override { return this; }

 private:
  // EN_UPDATE always precedes EN_CHANGE.
  void Changed() {
    m_undoBlocked = false;
    AfxNotifyParent(m_hWnd, EN_UPDATE);
    AfxNotifyParent(m_hWnd, EN_CHANGE);
  }
  HWND m_hWnd;
  DWORD m_style;
  char m_chPassword = 0;
  bool m_undoBlocked = false;
  CEditValidator* m_validator;
};

using CMultiEditWidget = CTextEditWidget<QPlainTextEdit>;

// Multi-line text is converted with its line breaks; the single-line widget is marked unmodified
// after its initial text.
void EditFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  QWidget* parent = AfxControlParentWidget(cs);
  DWORD style = static_cast<DWORD>(cs.style);
  QWidget* w;
  if (style & ES_MULTILINE) {
    auto* e = new CMultiEditWidget(parent, pWnd->m_hWnd, style);
    e->SetText(AfxTextToQtLines(cs.lpszName));
    w = e;
  } else {
    auto* e = new CLineEditWidget(parent, pWnd->m_hWnd, style);
    e->setText(AfxTextToQt(cs.lpszName));
    e->setModified(false);
    w = e;
  }
  AfxSetWindowWidgets(pWnd, w, w);
}

// How many bytes the UTF-8 character that starts with lead has; 1 for a
// byte that starts none.
size_t Utf8Length(unsigned char lead) {
  // Bytes 0x80 to 0xC1 and above 0xF4 give 1, so a stray byte is converted on its own.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// A character a program sends the edit (not one typed into it) is typed as
// the keyboard's would be. It comes a byte at a time: the bytes of one UTF-8
// character are gathered first.
void TypeSentChar(CWnd* pWnd, CEditAccess* e, unsigned char ch) {
  // Shared by every edit; a byte for a different window drops the bytes gathered for the previous
  // one.
  static HWND s_hWndPartial = nullptr;
  static std::string s_partial;
  if (s_hWndPartial != pWnd->m_hWnd) s_partial.clear();
  s_hWndPartial = pWnd->m_hWnd;
  // A read-only edit only beeps, before any byte is gathered.
  if (pWnd->GetStyle() & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  QString text;
  if (ch >= 0x80) {
    s_partial += static_cast<char>(ch);
    // For example, 0xC3 then 0xA9: after the first byte the size 1 is below 2, so it waits; the
    // second is a continuation byte and completes 2 bytes, which are converted. A non-continuation
    // byte arriving mid-sequence converts what was gathered as it stands.
    const bool continues = s_partial.size() == 1 || (ch & 0xC0) == 0x80;
    if (continues && s_partial.size() < Utf8Length(static_cast<unsigned char>(s_partial[0]))) return;
    text = AfxUiText(s_partial.c_str(), static_cast<int>(s_partial.size()));
    s_partial.clear();
  } else {
    // Any ASCII byte drops an unfinished sequence.
    s_partial.clear();
    // Backspace selects the character before the caret, which the empty replacement at the end
    // deletes; an existing selection is deleted as it is, and at position 0 nothing changes.
    if (ch == '\b') {
      int start, end;
      e->GetSelection(start, end);
      if (start == end && start > 0) {
        // A character beyond the 16-bit range goes whole, both its halves.
        const QString text = e->Text();
        // For example, with the caret at 5 after a surrogate pair at 3 and 4, the selection
        // becomes 3 to 5.
        const bool bPair = start > 1 && start <= text.size() && text[start - 1].isLowSurrogate() &&
                           text[start - 2].isHighSurrogate();
        e->SetSelection(start - (bPair ? 2 : 1), end);
      }
    } else if (ch == '\r' && e->IsMultiLine()) {
      text = QStringLiteral("\n");
    } else if (ch >= 0x20 || (ch == '\t' && e->IsMultiLine())) {
      text = QChar(ch);
    } else {
      return;
    }
  }
  // Sent characters stay undoable, as typed ones are.
  e->ReplaceSelection(text, true);
}

}  // namespace

// Returns 0 without touching *pHandled when hWnd has no edit widget. Cases that set *pHandled
// FALSE let the window's default handling run after them.
LRESULT AfxEditProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  CEditAccess* e = AfxEditAccess(pWnd->m_hWnd);
  if (!e) return 0;
  *pHandled = TRUE;
  const bool crlf = e->IsMultiLine();
  switch (message) {
    case WM_SETTEXT: {
      auto psz = reinterpret_cast<LPCSTR>(lParam);
      e->SetText(crlf ? AfxTextToQtLines(psz) : AfxTextToQt(psz));
      *pHandled = FALSE;  // the window keeps its text too
      return TRUE;
    }
    case WM_GETTEXTLENGTH: {
      const int n = e->KnownTextLength();
      // A negative KnownTextLength means it is unknown, so the whole text is converted to measure
      // it.
      return n >= 0 ? n : AfxEditText(e).GetLength();
    }
    case WM_GETTEXT: {
      CString s = AfxEditText(e);
      int nMax = static_cast<int>(wParam);
      auto* buf = reinterpret_cast<char*>(lParam);
      if (nMax <= 0 || !buf) return 0;
      // At most nMax - 1 bytes plus a NUL; with nMax 4 and "hello" the buffer gets "hel" and 3 is
      // returned.
      int n = std::min(nMax - 1, s.GetLength());
      std::memcpy(buf, s.c_str(), n);
      buf[n] = '\0';
      return n;
    }
    case WM_CUT:
      e->DoCut();
      return 0;
    case WM_COPY:
      e->DoCopy();
      return 0;
    case WM_PASTE:
      e->DoPaste();
      return 0;
    case WM_CLEAR:
      e->DoClear();
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      // Reports whether undo was possible before undoing.
      BOOL could = e->CanUndo();
      e->DoUndo();
      return could;
    }
    case EM_CANUNDO:
      return e->CanUndo();
    case EM_EMPTYUNDOBUFFER:
      e->EmptyUndo();
      return 0;
    case EM_GETSEL: {
      int s, t;
      e->GetSelection(s, t);
      DWORD start = static_cast<DWORD>(e->PosFromQt(s));
      DWORD end = static_cast<DWORD>(e->PosFromQt(t));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      // The pointers receive full positions, while the return value clamps each half to 0xFFFF; a
      // start of 70000 is written as 70000 but returned as 0xFFFF.
      return static_cast<LRESULT>(MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF)));
    }
    case EM_SETSEL: {
      int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
      // A start of -1 drops the selection and leaves the caret at its end.
      if (start == -1) {
        int s, t;
        e->GetSelection(s, t);
        e->SetSelection(t, t);
        return 0;
      }
      int qs = e->PosToQt(start);
      int qe = e->PosToQt(end);
      e->SetSelection(qs, qe);
      return 0;
    }
    case EM_REPLACESEL: {
      auto psz = reinterpret_cast<LPCSTR>(lParam);
      // wParam is the undo flag.
      e->ReplaceSelection(crlf ? AfxTextToQtLines(psz) : AfxTextToQt(psz), wParam != 0);
      return 0;
    }
    case EM_LIMITTEXT:
      e->SetLimit(static_cast<int>(wParam));
      return 0;
    case EM_GETLIMITTEXT:
      return e->Limit();
    case EM_GETMODIFY:
      return e->Modified();
    case EM_SETMODIFY:
      e->SetModifiedState(wParam != 0);
      return 0;
    case EM_SETREADONLY: {
      e->SetReadOnlyState(wParam != 0);
      // The style follows, so TypeSentChar's ES_READONLY check agrees with the widget.
      if (wParam)
        pWnd->ModifyStyle(0, ES_READONLY);
      else
        pWnd->ModifyStyle(ES_READONLY, 0);
      return TRUE;
    }
    case EM_GETLINECOUNT:
      return e->LineCount();
    case EM_LINEINDEX: {
      QString text = e->Text();
      int line = static_cast<int>(wParam);
      // A negative line means the line holding the selection's end.
      if (line < 0) {
        int s, t;
        e->GetSelection(s, t);
        line = e->LineOf(t);
      }
      const int start = e->LineStart(line);
      if (start < 0) return -1;
      return AfxPosFromQt(text, start, crlf);
    }
    case EM_LINELENGTH: {
      QString text = e->Text();
      int index = static_cast<int>(wParam);
      if (index < 0) {
        // The unselected part of the lines that hold the selection.
        int s, t;
        e->GetSelection(s, t);
        int first = e->LineStart(e->LineOf(s));
        int last = e->LineStart(e->LineOf(t));
        int lastEnd = last + e->LineLength(last);
        // Bytes before the selection on its first line plus bytes after it on its last. In a
        // single-line "abcdef" with selection 2 to 4 this gives 2 - 0 + 6 - 4 = 4.
        return AfxPosFromQt(text, s, crlf) - AfxPosFromQt(text, first, crlf) +
               AfxPosFromQt(text, lastEnd, crlf) - AfxPosFromQt(text, t, crlf);
      }
      int q = AfxPosToQt(text, index, crlf);
      int start = e->LineStart(e->LineOf(q));
      return AfxPosFromQt(text, start + e->LineLength(start), crlf) - AfxPosFromQt(text, start, crlf);
    }
    case EM_LINEFROMCHAR: {
      int index = static_cast<int>(wParam);
      // A negative index means the line holding the selection's start.
      if (index < 0) {
        int s, t;
        e->GetSelection(s, t);
        return e->LineOf(s);
      }
      return e->LineOf(AfxPosToQt(e->Text(), index, crlf));
    }
    case EM_GETLINE: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      WORD nMax;
      // The buffer's first WORD holds its capacity and is overwritten by the text; no NUL is
      // added, and the count of bytes copied is returned.
      std::memcpy(&nMax, buf, sizeof nMax);
      int line = static_cast<int>(wParam);
      const int start = e->LineStart(line);
      if (start < 0) return 0;
      QString text = e->Text();
      CString s = AfxTextFromQt(text.mid(start, e->LineLength(start)));
      int n = std::min<int>(nMax, s.GetLength());
      std::memcpy(buf, s.c_str(), n);
      return n;
    }
    case EM_GETFIRSTVISIBLELINE:
      return e->FirstVisibleLine();
    case EM_POSFROMCHAR: {
      // Past the end of the text: -1, as the platform answers.
      QString text = e->Text();
      int index = static_cast<int>(wParam);
      // The index equal to the text's length is allowed and gives the place after the last
      // character.
      if (index < 0 || index > AfxPosFromQt(text, static_cast<int>(text.size()), crlf)) return -1;
      QPoint p = e->CharPos(AfxPosToQt(text, index, crlf));
      return MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y()));
    }
    case EM_CHARFROMPOS: {
      // The coordinates are sign-extended through SHORT, so points left of or above the client
      // area keep their sign.
      QPoint p(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      int at = e->CharAt(p);
      int line = e->LineOf(at);
      // The byte position and the line are each truncated to 16 bits.
      return MAKELONG(static_cast<WORD>(AfxPosFromQt(e->Text(), at, crlf)), static_cast<WORD>(line));
    }
    case EM_LINESCROLL:
      e->ScrollLines(static_cast<int>(wParam), static_cast<int>(lParam));
      return TRUE;
    case EM_SCROLLCARET:
      e->EnsureCaretVisible();
      return TRUE;
    case EM_SETPASSWORDCHAR:
      e->SetPasswordChar(static_cast<char>(wParam));
      // The style follows the character, so ES_PASSWORD is set only while a character is.
      if (wParam)
        pWnd->ModifyStyle(0, ES_PASSWORD);
      else
        pWnd->ModifyStyle(ES_PASSWORD, 0);
      return 0;
    case EM_GETPASSWORDCHAR:
      // BYTE keeps a character of 0x80 or more from being sign-extended.
      return static_cast<BYTE>(e->PasswordChar());
    case EM_SETTABSTOPS: {
      // Tab stops are in dialog units: a quarter of the average character width.
      int du = wParam >= 1 && lParam ? *reinterpret_cast<const int*>(lParam) : 32;
      e->SetTabStopWidth(du * e->Widget()->fontMetrics().averageCharWidth() / 4);
      return TRUE;
    }
    case EM_SETMARGINS:
      // A side whose flag is missing is set to 0 rather than kept.
      e->SetMargins((wParam & EC_LEFTMARGIN) ? LOWORD(lParam) : 0,
                    (wParam & EC_RIGHTMARGIN) ? HIWORD(lParam) : 0);
      return 0;
    // Line formatting is not done; the flag is only echoed.
    case EM_FMTLINES:
      return wParam;
    case WM_GETDLGCODE: {
      UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      // Return is wanted only by a multi-line edit with ES_WANTRETURN; otherwise the dialog gets
      // Enter for its default button.
      if (crlf && (pWnd->GetStyle() & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN &&
          msg->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    // Characters a program sends take the TypeSentChar path instead.
    case WM_CHAR:
      // Characters typed into the edit are its widget's to handle.
      if (AfxTypingWindow() == pWnd->m_hWnd) {
        *pHandled = FALSE;
        return 0;
      }
      TypeSentChar(pWnd, e, static_cast<unsigned char>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press takes the keyboard, even where the window's focus message
      // handed it on when the click gave it (the press's own handling
      // still runs).
      if (::GetFocus() != pWnd->m_hWnd) pWnd->SetFocus();
      *pHandled = FALSE;
      return 0;
    case WM_SETFOCUS:
      AfxNotifyParent(pWnd->m_hWnd, EN_SETFOCUS);
      *pHandled = FALSE;
      return 0;
    case WM_KILLFOCUS:
      AfxNotifyParent(pWnd->m_hWnd, EN_KILLFOCUS);
      *pHandled = FALSE;
      return 0;
    default:
      *pHandled = FALSE;
      return 0;
  }
}

CEditAccess* AfxEditAccess(HWND hWnd) { return dynamic_cast<CEditAccess*>(AfxWidgetFromHandle(hWnd)); }

void AfxEditFollowEnd(HWND hWnd) {
  // Only multi-line widgets follow their end; other windows are left alone.
  if (auto* e = dynamic_cast<CMultiEditWidget*>(AfxWidgetFromHandle(hWnd))) e->SetFollowsEnd(true);
}

void AfxEditLimitBytes(HWND hWnd, int nBytes, EditPaste paste) {
  if (CEditAccess* e = AfxEditAccess(hWnd)) {
    // The count and paste mode are set before the limit, so the new limit is measured in bytes
    // from the start.
    e->SetLimitCounts(EditLimit::Bytes);
    e->SetPasteLimit(paste);
    e->SetLimit(nBytes);
  }
}

CString AfxEditText(CEditAccess* e) {
  return e->IsMultiLine() ? AfxTextFromQtLines(e->Text()) : AfxTextFromQt(e->Text());
}

std::vector<CString> AfxEditDisplayLines(HWND hWnd) {
  std::vector<CString> lines;
  CEditAccess* e = AfxEditAccess(hWnd);
  if (!e) return lines;
  QString text = e->Text();
  int n = e->LineCount();
  lines.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    int start = e->LineStart(i);
    // The text is read once, and each display row is cut from it by LineStart and LineLength.
    lines.push_back(AfxTextFromQt(text.mid(start, e->LineLength(start))));
  }
  return lines;
}

void AfxRegisterEditClass() { AfxRegisterWindowClass(WC_EDIT, EditFactory, AfxEditProc); }

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  AfxRegisterControlClasses();
  return CWnd::Create(WC_EDIT, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD s = 0, e = 0;
  ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  nStartChar = static_cast<int>(s);
  nEndChar = static_cast<int>(e);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  // EM_GETLINE reads its capacity from the buffer's first WORD, so the buffer must hold at least
  // two bytes.
  WORD n = static_cast<WORD>(std::min(nMaxLength, 0xFFFF));
  std::memcpy(lpszBuffer, &n, sizeof n);
  return static_cast<int>(Send(EM_GETLINE, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer) const {
  WORD n;
  // The caller already stored the capacity in the first WORD; it is read back and written again
  // unchanged.
  std::memcpy(&n, lpszBuffer, sizeof n);
  return GetLine(nIndex, lpszBuffer, n);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  // Null becomes an empty string, so the handler always gets a string to convert.
  Send(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : ""));
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  // Each word is sign-extended, so a low word of 0xFFFF becomes -1, which EM_SETSEL reads as
  // dropping the selection.
  SetSel(static_cast<int>(static_cast<SHORT>(LOWORD(dwSelection))),
         static_cast<int>(static_cast<SHORT>(HIWORD(dwSelection))), bNoScroll);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  Send(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
  // EM_SCROLLCARET is sent unless bNoScroll is set.
  if (!bNoScroll) Send(EM_SCROLLCARET);
}

BOOL CEdit::SetTabStops(int nTabStops, LPINT rgTabStops) {
  return Send(EM_SETTABSTOPS, nTabStops, reinterpret_cast<LPARAM>(rgTabStops)) != 0;
}

// A single stop is passed as a one-element array.
BOOL CEdit::SetTabStops(const int& cxEachStop) { return SetTabStops(1, const_cast<int*>(&cxEachStop)); }
