/*
 * Provides the rich edit window class as a QTextEdit widget. RichProc takes each EM_ message,
 * converts between the control's positions and Qt indices with AfxPosToQt and AfxPosFromQt, and
 * passes what it does not handle to AfxEditProc. Formats set on selections are queued in the
 * widget and flushed before any message that could see them. ReplaceWithRuns inserts text with
 * formatted runs and uses CByteIndex to map run offsets to Qt indices. FormatRange prints page by
 * page from a cached clone of the document. CRichEditCtrl's methods only send these messages.
 */
#include "platform/ui/RichEditCtrl.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Charset.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/EditPrivate.h"
#include "platform/ui/TextDocumentLayout.h"
#include "platform/ui/WidgetBridge.h"

namespace {

// Adds EN_SELCHANGE notification, queued character formats, reuse of the print layout between
// EM_FORMATRANGE calls, and a record of EM_SETOPTIONS flags to the shared text edit widget.
class CRichWidget : public CTextEditWidget<QTextEdit> {
 public:
  CRichWidget(QWidget* parent, HWND hWnd, DWORD style)
      : CTextEditWidget<QTextEdit>(parent, hWnd, style, true) {
    // A line of one long word lays out in time in proportion to its length.
    document()->setDocumentLayout(new CTextDocumentLayout(document()));
    // Pasted or dropped content is taken as plain text.
    setAcceptRichText(false);
    // A caret move can fire both signals. m_last suppresses the repeat, so only one notification
    // goes out.
    connect(this, &QTextEdit::selectionChanged, this, [this] { NotifySelection(); });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { NotifySelection(); });
  }

  void NotifySelection() {
    if (!(m_dwEventMask & ENM_SELCHANGE)) return;
    int s, e;
    GetSelection(s, e);
    SELCHANGE sc{};
    sc.chrg.cpMin = PosFromQt(s);
    sc.chrg.cpMax = PosFromQt(e);
    if (sc.chrg.cpMin == m_last.cpMin && sc.chrg.cpMax == m_last.cpMax) return;
    m_last = sc.chrg;
    // seltyp is counted in Qt indices: a selection from 3 to 4 is SEL_TEXT, and one from 3 to 6 is
    // SEL_TEXT|SEL_MULTICHAR.
    sc.seltyp = s == e ? SEL_EMPTY : (e - s > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT);
    AfxNotifyParentNM(m_hWnd, &sc.nmhdr, EN_SELCHANGE);
  }

  LRESULT FormatRange(BOOL bDisplay, FORMATRANGE* fr);
  LRESULT ReplaceWithRuns(const REPLACESELRUNS& rs);

  // Character formats set on selections one after another are applied
  // together, as one change of the document, before the control does
  // anything else (or when the event loop next runs): each change alone
  // would lay the text out again.
  void QueueFormat(int start, int end, const QTextCharFormat& f) {
    // The timer is armed only when the queue goes from empty to non-empty, so a burst of formats
    // gets one flush.
    if (m_pendingFormats.empty()) QTimer::singleShot(0, this, [this] { FlushFormats(); });
    m_pendingFormats.push_back(PendingFormat{start, end, f});
  }
  void FlushFormats() {
    if (m_pendingFormats.empty()) return;
    std::vector<PendingFormat> pending;
    // The queue is swapped out first, so anything queued while the flush runs lands in a fresh
    // queue.
    pending.swap(m_pendingFormats);
    ++m_nFormatting;
    QTextCursor c(document());
    // All queued ranges go into one edit block, which makes a single change and a single relayout.
    c.beginEditBlock();
    for (const PendingFormat& p : pending) {
      c.setPosition(p.start);
      c.setPosition(p.end, QTextCursor::KeepAnchor);
      c.mergeCharFormat(p.format);
    }
    c.endEditBlock();
    --m_nFormatting;
  }

  struct PendingFormat {
    int start;
    int end;
    QTextCharFormat format;
  };
  std::vector<PendingFormat> m_pendingFormats;
  DWORD m_dwOptions = 0;
  // Starts as {-1, -1}, so the first real selection always differs from it and is reported.
  CHARRANGE m_last{-1, -1};
  // The text laid out for the printer between EM_FORMATRANGE calls.
  std::unique_ptr<QTextDocument> m_print;
  // The printer device and text width the cached m_print was laid out for. A change in either
  // rebuilds it.
  QPaintDevice* m_printDevice = nullptr;
  int m_printWidth = 0;
};

LRESULT CRichWidget::FormatRange(BOOL bDisplay, FORMATRANGE* fr) {
  // A null FORMATRANGE releases the cached print document.
  if (!fr) {
    m_print.reset();
    m_printDevice = nullptr;
    return 0;
  }
  QPainter* painter = nullptr;
  QPaintDevice* device = AfxPaintDeviceOfDC(fr->hdc, &painter);
  const QString text = Text();
  const int textLength = AfxPosFromQt(text, static_cast<int>(text.size()), true);
  if (!device) return fr->chrg.cpMin;
  const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
  // The rectangle is in twips, at 1440 per inch. For example, a left of 1440 at 300 dpi becomes
  // pixel 300.
  const QRect rc(QPoint(fr->rc.left * dpiX / 1440, fr->rc.top * dpiY / 1440),
                 QPoint(fr->rc.right * dpiX / 1440 - 1, fr->rc.bottom * dpiY / 1440 - 1));
  // With no device or an empty rectangle nothing fits, so cpMin is returned and the caller's
  // position does not move.
  if (rc.width() <= 0 || rc.height() <= 0) return fr->chrg.cpMin;
  if (!m_print || m_printDevice != device || m_printWidth != rc.width()) {
    m_print.reset(document()->clone());
    m_print->setDocumentLayout(new CTextDocumentLayout(m_print.get()));
    m_print->documentLayout()->setPaintDevice(device);
    m_print->setDocumentMargin(0);
    m_print->setTextWidth(rc.width());
    m_printDevice = device;
    m_printWidth = rc.width();
  }
  // The whole document is laid out so that every block's line positions below are valid.
  static_cast<CTextDocumentLayout*>(m_print->documentLayout())->LayOutWhole();
  const int start = AfxPosToQt(text, std::max<LONG>(0, fr->chrg.cpMin), true);
  // A negative cpMax means print to the end of the text.
  const int stop = fr->chrg.cpMax < 0 ? INT_MAX : AfxPosToQt(text, fr->chrg.cpMax, true);
  // The lines from the one holding start that fit in rc's height; at least
  // one, so a line taller than the page still moves on.
  double top = -1, bottom = 0;
  int next = static_cast<int>(text.size());
  bool full = false;
  std::vector<std::pair<QTextLayout*, int>> lines;
  for (QTextBlock b = m_print->findBlock(start); b.isValid() && !full; b = b.next()) {
    QTextLayout* tl = b.layout();
    const double layoutY = tl->position().y();
    for (int i = 0; i < tl->lineCount(); ++i) {
      const QTextLine line = tl->lineAt(i);
      const int lineStart = b.position() + line.textStart();
      const int lineEnd = lineStart + line.textLength();
      // Lines ending before start are skipped. A line ending exactly at start is skipped too,
      // unless it is its block's last line.
      if (lineEnd < start || (lineEnd == start && i + 1 < tl->lineCount())) continue;
      const double lineTop = layoutY + line.y(), lineBottom = lineTop + line.height();
      if (top >= 0 && (lineStart >= stop || lineBottom - top > rc.height())) {
        next = lineStart;
        full = true;
        break;
      }
      if (top < 0) top = lineTop;
      bottom = lineBottom;
      lines.emplace_back(tl, i);
    }
  }
  // No line at or after start means everything is already printed.
  if (top < 0) return textLength;
  // Only the lines of this page are drawn: text merely clipped away would
  // still be in the printed file.
  if (bDisplay && painter) {
    painter->save();
    painter->resetTransform();
    // The clip is the rectangle's width by the height of the lines taken. The translation puts the
    // first line's top at rc.top.
    painter->setClipRect(QRect(rc.left(), rc.top(), rc.width(), static_cast<int>(bottom - top) + 1));
    painter->translate(rc.left(), rc.top() - top);
    painter->setPen(Qt::black);
    for (const auto& [tl, i] : lines) tl->lineAt(i).draw(painter, tl->position());
    painter->restore();
  }
  // The return value is the position where the next page begins, or the text length once the last
  // page is done.
  return full ? AfxPosFromQt(text, next, true) : textLength;
}

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Face names of the platform's fonts and their metric-compatible stand-ins.
QString FaceOf(const char* face) {
  static const std::pair<const char*, const char*> subs[] = {{"Arial", "Liberation Sans"},
                                                             {"MS Sans Serif", "Liberation Sans"},
                                                             {"Times New Roman", "Liberation Serif"},
                                                             {"Courier New", "Liberation Mono"},
                                                             {"Courier", "Liberation Mono"},
                                                             {"Fixedsys", "Liberation Mono"}};
  for (const auto& s : subs)
    if (strcasecmp(face, s.first) == 0) return QString::fromLatin1(s.second);
  return AfxTextToQt(face);
}

// Only properties whose CFM_ mask bit is set go into the format, so merging the result changes
// just those properties.
QTextCharFormat ToQt(const CHARFORMAT& cf, const QPalette& pal) {
  QTextCharFormat f;
  if (cf.dwMask & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
  if (cf.dwMask & CFM_ITALIC) f.setFontItalic((cf.dwEffects & CFE_ITALIC) != 0);
  if (cf.dwMask & CFM_UNDERLINE) f.setFontUnderline((cf.dwEffects & CFE_UNDERLINE) != 0);
  if (cf.dwMask & CFM_STRIKEOUT) f.setFontStrikeOut((cf.dwEffects & CFE_STRIKEOUT) != 0);
  // yHeight is in twips: 240 gives 12 points.
  if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) f.setFontPointSize(cf.yHeight / 20.0);
  if (cf.dwMask & CFM_COLOR)
    f.setForeground((cf.dwEffects & CFE_AUTOCOLOR) ? pal.text() : QBrush(ToColor(cf.crTextColor)));
  if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0]) {
    // The face is copied into a buffer one byte longer, so a szFaceName that fills LF_FACESIZE
    // still ends in a NUL.
    char face[LF_FACESIZE + 1] = {0};
    std::memcpy(face, cf.szFaceName, LF_FACESIZE);
    f.setFontFamilies(QStringList(FaceOf(face)));
  }
  return f;
}

void FromQt(const QTextCharFormat& f, const QFont& base, CHARFORMAT& cf) {
  // Resolving against base fills in every property, which is why every mask bit is reported as
  // set.
  QFont font = f.font().resolve(base);
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
  cf.dwEffects = 0;
  if (font.bold()) cf.dwEffects |= CFE_BOLD;
  if (font.italic()) cf.dwEffects |= CFE_ITALIC;
  if (font.underline()) cf.dwEffects |= CFE_UNDERLINE;
  if (font.strikeOut()) cf.dwEffects |= CFE_STRIKEOUT;
  cf.yHeight = static_cast<LONG>(font.pointSizeF() * 20);
  // A format without its own foreground reports CFE_AUTOCOLOR with a color of 0.
  if (f.hasProperty(QTextFormat::ForegroundBrush)) {
    QColor c = f.foreground().color();
    cf.crTextColor = RGB(c.red(), c.green(), c.blue());
  } else {
    cf.dwEffects |= CFE_AUTOCOLOR;
    cf.crTextColor = 0;
  }
  QByteArray face = font.family().toUtf8();
  std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
  // The face is cut to LF_FACESIZE-1 bytes into the zero-filled array, so it always ends in a NUL.
  std::memcpy(cf.szFaceName, face.constData(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
}

// The Qt index of byte offsets into a text as AfxTextToQtLines reads it:
// a character for each byte of a text that is not UTF-8, for each sequence
// of one that is (two for a sequence of four bytes; none for a leading
// byte order mark), and one for a CR LF pair. One pass over the text for all the offsets,
// whatever their order.
class CByteIndex {
 public:
  // Offsets are sorted and made unique so that one forward walk can assign them all. operator()
  // then finds each one by binary search.
  CByteIndex(const char* p, std::vector<LONG> offsets) : m_offsets(std::move(offsets)) {
    std::sort(m_offsets.begin(), m_offsets.end());
    m_offsets.erase(std::unique(m_offsets.begin(), m_offsets.end()), m_offsets.end());
    m_index.resize(m_offsets.size());
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const size_t n = std::strlen(p);
    unsigned char high = 0;
    // The OR of all the bytes stays below 0x80 only for pure ASCII.
    for (size_t i = 0; i < n; ++i) high |= u[i];
    if (high < 0x80) {
      // Plain ASCII: an offset loses one for each CR LF pair before it.
      MapAscii(p, n);
      return;
    }
    const bool utf8 = AfxIsUtf8(std::string_view(p, n));
    // A byte order mark is skipped only in UTF-8 text, where it gives no character.
    size_t i = utf8 && n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF ? 3 : 0;
    int q = 0;
    size_t k = 0;
    while (k < m_offsets.size() && i < n) {
      size_t len = 1;
      int chars = 1;
      if (u[i] == '\r' && i + 1 < n && u[i + 1] == '\n') {
        len = 2;
      } else if (utf8 && u[i] >= 0x80) {
        len = std::max<size_t>(1, AfxUtf8SequenceAt(p + i, n - i));
        // A four-byte sequence counts as two Qt indices, a surrogate pair.
        if (len == 4) chars = 2;
      }
      // An offset inside a CR LF pair or a sequence falls on its character.
      while (k < m_offsets.size() && m_offsets[k] < static_cast<LONG>(i + len)) m_index[k++] = q;
      i += len;
      q += chars;
    }
    while (k < m_offsets.size()) m_index[k++] = q;
  }
  // Returns the index of the first stored offset not below the one asked for, or 0 past all of
  // them. Callers ask only for offsets they passed in.
  int operator()(LONG offset) const {
    auto it = std::lower_bound(m_offsets.begin(), m_offsets.end(), offset);
    return it == m_offsets.end() ? 0 : m_index[static_cast<size_t>(it - m_offsets.begin())];
  }

 private:
  // Plain ASCII: an offset loses one for each CR LF pair that starts
  // before it (one that it splits included).
  void MapAscii(const char* p, size_t n) {
    int pairs = 0;
    size_t from = 0;
    for (size_t k = 0; k < m_offsets.size(); ++k) {
      // Negative offsets clamp to 0, and offsets past the end clamp to the text length.
      const size_t to = std::min(static_cast<size_t>(std::max<LONG>(m_offsets[k], 0)), n);
      while (from < to) {
        const auto* cr = static_cast<const char*>(std::memchr(p + from, '\r', to - from));
        if (!cr) break;
        const size_t at = static_cast<size_t>(cr - p);
        // Example: in "a\r\nb", offset 3 finds the CR at 1 followed by an LF, so it maps to 3 - 1
        // = 2. Offset 2, inside the pair, maps to 1, the pair's character.
        if (at + 1 < n && p[at + 1] == '\n') ++pairs;
        from = at + 1;
      }
      // The next offset resumes scanning where this one stopped, so the text is scanned once in
      // total.
      from = std::max(from, to);
      m_index[k] = static_cast<int>(to) - pairs;
    }
  }

  std::vector<LONG> m_offsets;
  std::vector<int> m_index;
};

// Into an empty document the text goes as a new text does, which Qt lays
// out lazily beyond what is shown; elsewhere with one edit block, laid out
// once. The formats follow in one edit block: a change of formats beyond
// what is laid out so far is left to the lazy layout too.
LRESULT CRichWidget::ReplaceWithRuns(const REPLACESELRUNS& rs) {
  const QString text = AfxTextToQtLines(rs.lpszText);
  QTextDocument* doc = document();
  const QTextCursor caret = textCursor();
  const QTextCharFormat insertion = caret.charFormat();
  const bool undo = doc->isUndoRedoEnabled();
  int start = 0;
  if (doc->isEmpty()) {
    const bool modified = doc->isModified();
    // The empty-document path keeps the modified flag unless text was added, and turns undo off.
    // The value saved in undo restores it at the end.
    setPlainText(text);  // in the caret's format, the caret at the start
    doc->setModified(modified || !text.isEmpty());
    doc->setUndoRedoEnabled(false);
  } else {
    if (!rs.bCanUndo) doc->setUndoRedoEnabled(false);
    // start is the Qt index where the inserted text begins. Run offsets are relative to it.
    start = caret.selectionStart();
    QTextCursor c(doc);
    c.setPosition(caret.anchor());
    c.setPosition(caret.position(), QTextCursor::KeepAnchor);
    // The inserted text takes the caret's format, the same as `insertion`, on which each run's
    // whole format is built.
    c.insertText(text, insertion);
  }
  std::vector<LONG> offsets;
  offsets.reserve(static_cast<size_t>(rs.nRuns) * 2);
  for (int i = 0; i < rs.nRuns; ++i) {
    offsets.push_back(std::max<LONG>(0, rs.pRuns[i].chrg.cpMin));
    // A negative cpMax is also collected, but 602 reads it as the end of the text.
    offsets.push_back(rs.pRuns[i].chrg.cpMax);
  }
  const CByteIndex index(rs.lpszText, std::move(offsets));
  ++m_nFormatting;
  QTextCursor c(doc);
  c.beginEditBlock();
  // A run that overlaps none before it is given its whole format at once
  // (the text's own merged with the run's, made once for a row of runs
  // alike); one that overlaps is merged over what the earlier ones left.
  const CHARFORMAT* last = nullptr;
  QTextCharFormat runFormat, whole;
  int covered = 0;
  for (int i = 0; i < rs.nRuns; ++i) {
    const RICHTEXTRUN& run = rs.pRuns[i];
    const int s = index(std::max<LONG>(0, run.chrg.cpMin));
    const int e = run.chrg.cpMax < 0 ? static_cast<int>(text.size()) : index(run.chrg.cpMax);
    if (e <= s) continue;
    // The format is rebuilt only when a run's CHARFORMAT bytes differ from the last one, so a row
    // of identical runs converts it once.
    if (!last || std::memcmp(last, &run.cf, sizeof run.cf) != 0) {
      runFormat = ToQt(run.cf, palette());
      whole = insertion;
      whole.merge(runFormat);
      last = &run.cf;
    }
    c.setPosition(start + s);
    c.setPosition(start + e, QTextCursor::KeepAnchor);
    // covered is the furthest end reached so far. For runs [0,5) bold then [3,8) italic, the
    // second run starts at 3, below 5, so italic is merged: 3 to 5 is bold italic and 5 to 8 is
    // italic.
    if (s >= covered)
      c.setCharFormat(whole);
    else
      c.mergeCharFormat(runFormat);
    covered = std::max(covered, e);
  }
  c.endEditBlock();
  --m_nFormatting;
  doc->setUndoRedoEnabled(undo);
  return 0;
}

LRESULT SetCharFormat(CRichWidget* w, WPARAM flags, const CHARFORMAT* cf) {
  if (!cf) return FALSE;
  QTextCharFormat f = ToQt(*cf, w->palette());
  // SCF_ALL merges into the whole document and into the typing format. A plain selection is
  // queued. SCF_WORD selects the word under the caret and merges at once. With no selection, only
  // the typing format changes.
  if (flags & (SCF_ALL | SCF_SELECTION)) {
    ++w->m_nFormatting;
    if (flags & SCF_ALL) {
      QTextCursor c(w->document());
      c.select(QTextCursor::Document);
      c.mergeCharFormat(f);
      w->mergeCurrentCharFormat(f);
    } else {
      QTextCursor c = w->textCursor();
      if (flags & SCF_WORD) c.select(QTextCursor::WordUnderCursor);
      if (c.hasSelection() && !(flags & SCF_WORD))
        w->QueueFormat(c.selectionStart(), c.selectionEnd(), f);
      else if (c.hasSelection())
        c.mergeCharFormat(f);
      else
        w->mergeCurrentCharFormat(f);
    }
    --w->m_nFormatting;
    return TRUE;
  }
  // The default format: what the text has unless formatted otherwise.
  QFont font = w->document()->defaultFont();
  font = f.font().resolve(font);
  w->document()->setDefaultFont(font);
  if (cf->dwMask & CFM_COLOR) {
    QPalette pal = w->palette();
    if (!(cf->dwEffects & CFE_AUTOCOLOR)) pal.setColor(QPalette::Text, ToColor(cf->crTextColor));
    w->setPalette(pal);
  }
  QTextCharFormat current = w->currentCharFormat();
  current.merge(f);
  w->setCurrentCharFormat(current);
  return TRUE;
}

LRESULT StreamIn(CRichWidget* w, WPARAM format, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  if (format & SF_RTF) TRACE("Rich edit: RTF is read as plain text\n");
  QByteArray bytes;
  BYTE buf[4096];
  for (;;) {
    LONG got = 0;
    // Reads in chunks of up to 4096 bytes until the callback reports an error or returns no bytes.
    es->dwError = es->pfnCallback(es->dwCookie, buf, sizeof buf, &got);
    if (es->dwError || got <= 0) break;
    bytes.append(reinterpret_cast<const char*>(buf), got);
  }
  QString text = AfxTextToQtLines(bytes.constData());
  // With SFF_SELECTION only the selection is replaced. Otherwise all the text is.
  if (format & SFF_SELECTION)
    w->ReplaceSelection(text, true);
  else
    w->SetText(text);
  // The result is the length of the text read, in the control's positions.
  return AfxPosFromQt(text, static_cast<int>(text.size()), true);
}

LRESULT StreamOut(CRichWidget* w, WPARAM format, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  QString text = w->Text();
  if (format & SFF_SELECTION) {
    int s, e;
    w->GetSelection(s, e);
    // SFF_SELECTION streams out only the selected text.
    text = text.mid(s, e - s);
  }
  CString out = AfxTextFromQtLines(text);
  LONG done = 0;
  // Writing resumes at `done` until everything is written, the callback reports an error, or it
  // accepts no bytes. The return is the number of bytes accepted.
  while (done < out.GetLength()) {
    LONG wrote = 0;
    es->dwError =
        es->pfnCallback(es->dwCookie, reinterpret_cast<LPBYTE>(const_cast<char*>(out.c_str())) + done,
                        out.GetLength() - done, &wrote);
    if (es->dwError || wrote <= 0) break;
    done += wrote;
  }
  return done;
}

LONG FindText(CRichWidget* w, WPARAM flags, const CHARRANGE& range, LPCSTR what, CHARRANGE* found) {
  if (!what) return -1;
  // Const: a detached copy would miss the position cache on every call, and a
  // search up calls once per match.
  const QString text = w->Text();
  // The needle is converted the same way as the text, so line breaks match.
  QString needle = AfxTextToQtLines(what);
  int from = AfxPosToQt(text, range.cpMin, true);
  // From inside a character (one byte past a match's start, say) the search
  // goes on after it.
  while (from < text.size() && (AfxPosFromQt(text, from, true) < range.cpMin || text[from].isLowSurrogate()))
    ++from;
  // A negative cpMax searches to the end. A match must end at or before `to`.
  int to = range.cpMax < 0 ? static_cast<int>(text.size()) : AfxPosToQt(text, range.cpMax, true);
  Qt::CaseSensitivity cs = (flags & FR_MATCHCASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (int at = text.indexOf(needle, from, cs); at >= 0 && at + needle.size() <= to;
       at = text.indexOf(needle, at + 1, cs)) {
    if (flags & FR_WHOLEWORD) {
      // FR_WHOLEWORD rejects a match with a letter or digit on either side, and the search then
      // resumes one index later.
      bool before = at > 0 && text[at - 1].isLetterOrNumber();
      bool after = at + needle.size() < text.size() && text[at + needle.size()].isLetterOrNumber();
      if (before || after) continue;
    }
    LONG pos = AfxPosFromQt(text, at, true);
    if (found) *found = CHARRANGE{pos, AfxPosFromQt(text, static_cast<int>(at + needle.size()), true)};
    return pos;
  }
  return -1;
}

LRESULT RichProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CRichWidget>(pWnd->m_hWnd);
  if (!w) return 0;
  *pHandled = TRUE;
  // Selection changes, hiding the selection, and queueable selection formats leave the queue
  // pending. Every other message first flushes it, so it sees the formats applied.
  bool queues = message == EM_SETSEL || message == EM_EXSETSEL || message == EM_HIDESELECTION ||
                (message == EM_SETCHARFORMAT && (wParam & SCF_SELECTION) && !(wParam & SCF_WORD));
  if (!queues) w->FlushFormats();
  switch (message) {
    case EM_EXGETSEL: {
      auto* cr = reinterpret_cast<CHARRANGE*>(lParam);
      if (!cr) return 0;
      DWORD s = 0, e = 0;
      // AfxEditProc is handed pHandled, so it is set back to TRUE afterwards.
      AfxEditProc(pWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e), pHandled);
      *pHandled = TRUE;
      *cr = CHARRANGE{static_cast<LONG>(s), static_cast<LONG>(e)};
      return 0;
    }
    case EM_EXSETSEL: {
      auto* cr = reinterpret_cast<const CHARRANGE*>(lParam);
      if (!cr) return 0;
      AfxEditProc(pWnd, EM_SETSEL, static_cast<WPARAM>(cr->cpMin), cr->cpMax, pHandled);
      *pHandled = TRUE;
      int s, e;
      w->GetSelection(s, e);
      // The result is the new selection's end, in the control's positions.
      return w->PosFromQt(e);
    }
    case EM_EXLIMITTEXT:
      w->SetLimit(static_cast<int>(lParam));
      return 0;
    case EM_EXLINEFROMCHAR:
      return AfxEditProc(pWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(lParam), 0, pHandled);
    case EM_GETSELTEXT: {
      int s, e;
      w->GetSelection(s, e);
      CString text = AfxTextFromQtLines(w->Text().mid(s, e - s));
      // The text and its NUL are copied into the caller's buffer, and the length without the NUL
      // is returned.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.GetLength() + 1);
      return text.GetLength();
    }
    case EM_GETTEXTRANGE: {
      auto* tr = reinterpret_cast<TEXTRANGE*>(lParam);
      if (!tr || !tr->lpstrText) return 0;
      QString text = w->Text();
      int s = AfxPosToQt(text, tr->chrg.cpMin, true);
      int e = tr->chrg.cpMax < 0 ? static_cast<int>(text.size()) : AfxPosToQt(text, tr->chrg.cpMax, true);
      // A range whose end comes before its start gives an empty string.
      CString part = AfxTextFromQtLines(text.mid(s, std::max(0, e - s)));
      std::memcpy(tr->lpstrText, part.c_str(), part.GetLength() + 1);
      return part.GetLength();
    }
    case EM_SETCHARFORMAT:
      return SetCharFormat(w, wParam, reinterpret_cast<const CHARFORMAT*>(lParam));
    case EM_GETCHARFORMAT: {
      auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
      if (!cf) return 0;
      // A nonzero wParam reads the caret's format. Zero reads the default: an empty format
      // resolved against the default font, with the palette's text color.
      QTextCharFormat f = wParam ? w->textCursor().charFormat() : QTextCharFormat();
      FromQt(f, w->document()->defaultFont(), *cf);
      if (!wParam) {
        QColor c = w->palette().color(QPalette::Text);
        cf->crTextColor = RGB(c.red(), c.green(), c.blue());
        cf->dwEffects &= ~CFE_AUTOCOLOR;
      }
      return cf->dwMask;
    }
    case EM_SETPARAFORMAT: {
      auto* pf = reinterpret_cast<const PARAFORMAT*>(lParam);
      if (!pf) return FALSE;
      QTextBlockFormat bf;
      if (pf->dwMask & PFM_ALIGNMENT)
        bf.setAlignment(pf->wAlignment == PFA_RIGHT    ? Qt::AlignRight
                        : pf->wAlignment == PFA_CENTER ? Qt::AlignHCenter
                                                       : Qt::AlignLeft);
      // Twips to pixels at the screen's 96 dots an inch.
      if (pf->dwMask & PFM_STARTINDENT) bf.setLeftMargin(pf->dxStartIndent / 15.0);
      if (pf->dwMask & PFM_RIGHTINDENT) bf.setRightMargin(pf->dxRightIndent / 15.0);
      if (pf->dwMask & PFM_OFFSET) bf.setTextIndent(-pf->dxOffset / 15.0);
      w->textCursor().mergeBlockFormat(bf);
      return TRUE;
    }
    case EM_GETPARAFORMAT: {
      auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
      if (!pf) return 0;
      QTextBlockFormat bf = w->textCursor().blockFormat();
      pf->dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET;
      Qt::Alignment a = bf.alignment();
      // Reverses the conversion above, multiplying by 15.
      pf->wAlignment = (a & Qt::AlignRight) ? PFA_RIGHT : (a & Qt::AlignHCenter) ? PFA_CENTER : PFA_LEFT;
      pf->dxStartIndent = static_cast<LONG>(bf.leftMargin() * 15);
      pf->dxRightIndent = static_cast<LONG>(bf.rightMargin() * 15);
      pf->dxOffset = static_cast<LONG>(-bf.textIndent() * 15);
      return pf->dwMask;
    }
    case EM_SETBKGNDCOLOR: {
      QPalette pal = w->palette();
      QColor old = pal.color(QPalette::Base);
      // A nonzero wParam restores the application's base color. The previous color is returned
      // either way.
      pal.setColor(QPalette::Base, wParam ? QApplication::palette().color(QPalette::Base)
                                          : ToColor(static_cast<COLORREF>(lParam)));
      w->setPalette(pal);
      return RGB(old.red(), old.green(), old.blue());
    }
    case EM_SETEVENTMASK: {
      DWORD old = w->m_dwEventMask;
      w->m_dwEventMask = static_cast<DWORD>(lParam);
      return old;
    }
    case EM_GETEVENTMASK:
      return w->m_dwEventMask;
    case EM_SETOPTIONS: {
      DWORD flags = static_cast<DWORD>(lParam);
      DWORD& o = w->m_dwOptions;
      switch (wParam) {
        case ECOOP_SET:
          o = flags;
          break;
        case ECOOP_OR:
          o |= flags;
          break;
        case ECOOP_AND:
          o &= flags;
          break;
        case ECOOP_XOR:
          o ^= flags;
          break;
        default:
          break;
      }
      // Read-only follows the new options even when the operation is unknown and leaves them
      // unchanged.
      w->setReadOnly((o & ECO_READONLY) != 0);
      return o;
    }
    case EM_GETOPTIONS:
      // Read-only is also taken from the widget itself, so a state set without EM_SETOPTIONS still
      // shows.
      return w->m_dwOptions | (w->isReadOnly() ? ECO_READONLY : 0);
    case EM_SETREADONLY:
      if (wParam)
        w->m_dwOptions |= ECO_READONLY;
      else
        w->m_dwOptions &= ~ECO_READONLY;
      *pHandled = FALSE;
      return AfxEditProc(pWnd, message, wParam, lParam, pHandled);
    case EM_STREAMIN:
      return StreamIn(w, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMOUT:
      return StreamOut(w, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_FINDTEXT: {
      auto* ft = reinterpret_cast<const FINDTEXT*>(lParam);
      return ft ? FindText(w, wParam, ft->chrg, ft->lpstrText, nullptr) : -1;
    }
    case EM_FINDTEXTEX: {
      auto* ft = reinterpret_cast<FINDTEXTEX*>(lParam);
      return ft ? FindText(w, wParam, ft->chrg, ft->lpstrText, &ft->chrgText) : -1;
    }
    case EM_POSFROMCHAR: {
      auto* pt = reinterpret_cast<POINTL*>(wParam);
      if (!pt) return 0;
      QString text = w->Text();
      QPoint p = w->CharPos(AfxPosToQt(text, static_cast<int>(lParam), true));
      *pt = POINTL{p.x(), p.y()};
      return 0;
    }
    case EM_CHARFROMPOS: {
      auto* pt = reinterpret_cast<const POINTL*>(lParam);
      if (!pt) return 0;
      return AfxPosFromQt(w->Text(), w->CharAt(QPoint(pt->x, pt->y)), true);
    }
    case EM_HIDESELECTION:
      return 0;
    case EM_SELECTIONTYPE: {
      int s, e;
      w->GetSelection(s, e);
      return s == e ? SEL_EMPTY : (e - s > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT);
    }
    case EM_CANPASTE: {
      const QMimeData* md = QApplication::clipboard()->mimeData();
      return md && md->hasText();
    }
    case EM_REPLACESELRUNS: {
      auto* rs = reinterpret_cast<const REPLACESELRUNS*>(lParam);
      return rs && rs->lpszText ? w->ReplaceWithRuns(*rs) : 0;
    }
    case EM_REDO:
      w->redo();
      return TRUE;
    case EM_CANREDO:
      return w->document()->isRedoAvailable();
    case EM_SETTARGETDEVICE:
      // A line width of 1 (with no device) turns wrapping off.
      w->setLineWrapMode(!wParam && lParam == 1 ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
      return TRUE;
    case EM_FORMATRANGE:
      return w->FormatRange(static_cast<BOOL>(wParam), reinterpret_cast<FORMATRANGE*>(lParam));
    case EM_DISPLAYBAND:
    case EM_REQUESTRESIZE:
    case EM_PASTESPECIAL:
      return 0;
    case EM_GETLIMITTEXT:
      // An unlimited limit (INT_MAX) is reported as 32767.
      return w->Limit() == INT_MAX ? 32767 : w->Limit();
    default:
      *pHandled = FALSE;
      return AfxEditProc(pWnd, message, wParam, lParam, pHandled);
  }
}

void RichFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  auto* w =
      new CRichWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style) | ES_MULTILINE);
  w->SetText(AfxTextToQtLines(cs.lpszName));
  AfxSetWindowWidgets(pWnd, w, w);
}

}  // namespace

void AfxRegisterRichEditClass() {
  // Both class names share the same factory and message procedure.
  AfxRegisterWindowClass(RICHEDIT_CLASS, RichFactory, RichProc);
  AfxRegisterWindowClass(RICHEDIT_CLASS20, RichFactory, RichProc);
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The control classes are registered first, so the class name resolves.
  AfxRegisterControlClasses();
  return CWnd::Create(RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  nStartChar = cr.cpMin;
  nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  CHARRANGE cr{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
  SetSel(cr);
}

CString CRichEditCtrl::GetSelText() const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  CString s;
  int n = static_cast<int>(
      Send(EM_GETSELTEXT, 0,
           reinterpret_cast<LPARAM>(s.GetBuffer(std::max<LONG>(cr.cpMax - cr.cpMin, 0) * 2 + 8))));
  s.ReleaseBuffer(n);
  return s;
}

long CRichEditCtrl::GetTextRange(long nFirst, long nLast, CString& refString) const {
  TEXTRANGE tr{{static_cast<LONG>(nFirst), static_cast<LONG>(nLast)}, nullptr};
  long len = GetTextLength();
  // The buffer is sized for the whole text plus a NUL, whatever the range.
  tr.lpstrText = refString.GetBuffer(static_cast<int>(std::max(len, 0L)) + 1);
  long n = static_cast<long>(Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)));
  refString.ReleaseBuffer(static_cast<int>(n));
  return n;
}

int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  // EM_GETLINE expects the buffer's first WORD to hold its capacity, so the capacity is capped at
  // 0xFFFF.
  WORD n = static_cast<WORD>(std::min(nMaxLength, 0xFFFF));
  std::memcpy(lpszBuffer, &n, sizeof n);
  return static_cast<int>(Send(EM_GETLINE, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof cf;
  // wParam 0 asks for the default format. GetSelectionCharFormat passes 1 for the selection's.
  return static_cast<DWORD>(Send(EM_GETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof cf;
  return static_cast<DWORD>(Send(EM_GETCHARFORMAT, 1, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const {
  pf.cbSize = sizeof pf;
  return static_cast<DWORD>(Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}
