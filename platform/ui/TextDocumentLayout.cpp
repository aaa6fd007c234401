#include "platform/ui/TextDocumentLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTimerEvent>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// The dots per inch that sizes written in a text are meant for: the
// screen's, as the toolkit reads them.
qreal DefaultDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 100;
}

Qt::Alignment VisualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment) {
  if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignLeft;
  if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
    if (direction == Qt::RightToLeft) alignment ^= (Qt::AlignLeft | Qt::AlignRight);
    alignment |= Qt::AlignAbsolute;
  }
  return alignment;
}

// The places in a block's text before which the toolkit's line breaking may
// end a line: a line break opportunity, a blank, the end. Between two Hangul
// letters there is none: the toolkit breaks Korean at blanks only.
class CBreaks {
 public:
  explicit CBreaks(const QString& text) : m_text(text), m_finder(QTextBoundaryFinder::Line, text) {}
  int Length() const { return static_cast<int>(m_text.size()); }
  bool At(int k) {
    if (k >= m_text.size()) return true;
    if (k <= 0) return false;
    const QChar c = m_text.at(k);
    if (c.isSpace() && c.decompositionTag() != QChar::NoBreak) return true;
    m_finder.setPosition(k);
    if (!m_finder.isAtBoundary()) return false;
    return !(c.script() == QChar::Script_Hangul && m_text.at(k - 1).script() == QChar::Script_Hangul);
  }

 private:
  QString m_text;
  QTextBoundaryFinder m_finder;
};

// How far from a line's start a break point is looked for before the line
// is taken to begin inside a run that no line holds whole.
constexpr int kNearBreak = 64;

// A block that costs more than a screenful or so to lay out.
constexpr int kLongBlock = 16384;

// Lays out one line of a block whose text wraps at words, or anywhere in a
// word longer than the line. The toolkit measures the line's first word
// whole before it breaks it at the edge; a line that starts with no break
// point near is broken at the edge at once instead, and laid out again at
// words only when its first word fitted after all: the same lines, at the
// cost of what each holds.
class CLineSetter {
 public:
  CLineSetter(QTextLayout* tl, const QTextOption& option, const QTextBlock& b) : m_tl(tl), m_option(option) {
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere && tl->preeditAreaText().isEmpty())
      m_breaks.emplace(b.text());
  }
  ~CLineSetter() { Wrap(m_option.wrapMode()); }

  void Set(QTextLine& line, qreal width) {
    if (!m_breaks) {
      line.setLineWidth(width);
      return;
    }
    const int from = line.textStart();
    const int near = std::min(m_breaks->Length(), from + kNearBreak);
    bool bBreak = false;
    for (int k = from + 1; k <= near && !bBreak; ++k) bBreak = m_breaks->At(k);
    if (!bBreak) {
      Wrap(QTextOption::WrapAnywhere);
      line.setLineWidth(width);
      const int end = from + line.textLength();
      for (int k = near + 1; k <= end && !bBreak; ++k) bBreak = m_breaks->At(k);
      if (!bBreak) return;
    }
    Wrap(QTextOption::WrapAtWordBoundaryOrAnywhere);
    line.setLineWidth(width);
  }

  // A line wider than its room (one letter wider than the window, or text
  // that does not wrap) is given the room it takes, as the toolkit gives it.
  void Widen(QTextLine& line, qreal width) {
    if (line.naturalTextWidth() <= width) return;
    if (m_option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere) Wrap(QTextOption::WrapAnywhere);
    line.setLineWidth(std::max(line.naturalTextWidth(), width));
  }

 private:
  void Wrap(QTextOption::WrapMode mode) {
    if (m_tl->textOption().wrapMode() == mode) return;
    QTextOption option = m_option;
    option.setWrapMode(mode);
    m_tl->setTextOption(option);
  }

  QTextLayout* m_tl;
  const QTextOption m_option;
  std::optional<CBreaks> m_breaks;
};

}  // namespace

CTextDocumentLayout::CTextDocumentLayout(QTextDocument* doc)
    : QAbstractTextDocumentLayout(doc), m_nBlocks(doc->blockCount()), m_nChars(doc->characterCount()) {
  // What a text edit asks of its layout by name.
  setProperty("cursorWidth", 1);
  setProperty("contentHasAlignment", false);
}

qreal CTextDocumentLayout::Scale() const {
  const QPaintDevice* device = paintDevice();
  return device ? device->logicalDpiY() / DefaultDpi() : 1;
}

CTextDocumentLayout::Frame CTextDocumentLayout::RootFrame() const {
  const QTextFrameFormat format = document()->rootFrame()->frameFormat();
  const qreal edge = format.border() + format.padding();
  Frame f;
  f.left = format.leftMargin() + edge;
  f.right = format.rightMargin() + edge;
  f.top = format.topMargin() + edge;
  f.bottom = format.bottomMargin() + edge;
  f.contentsWidth = std::max<qreal>(0, document()->pageSize().width()) - f.left - f.right;
  return f;
}

qreal CTextDocumentLayout::FlowEnd(int n) const {
  return n >= 0 && n < static_cast<int>(m_ends.size()) ? m_ends[static_cast<size_t>(n)] : RootFrame().top;
}

bool CTextDocumentLayout::Finished() const {
  return static_cast<int>(m_tops.size()) >= document()->blockCount();
}

qreal CTextDocumentLayout::LayOutBlock(const QTextBlock& b, qreal y, const QTextBlockFormat* prev,
                                       qreal* pWidth) const {
  *pWidth = 0;
  if (!b.isVisible()) return y;
  const QTextBlockFormat format = b.blockFormat();
  if (prev) {
    qreal margin = std::max(format.topMargin(), prev->bottomMargin());
    if (margin > 0) margin *= Scale();
    y += margin;
  }
  const Frame frame = RootFrame();
  const Qt::LayoutDirection dir = b.textDirection();
  qreal indent = format.indent();
  if (const QTextObject* list = document()->objectForFormat(format))
    indent += list->format().toListFormat().indent();
  indent *= Scale() * document()->indentWidth();
  const qreal leftMargin = format.leftMargin() + (dir == Qt::RightToLeft ? 0 : indent);
  const qreal rightMargin = format.rightMargin() + (dir == Qt::RightToLeft ? indent : 0);

  QTextLayout* tl = b.layout();
  // The toolkit reads a block's whole text again for every place asked of
  // it (a click, the caret, a step of the cursor) unless it keeps what its
  // layout read; that is worth its memory for a long block only.
  tl->setCacheEnabled(b.length() > kLongBlock);
  tl->setPosition(QPointF(frame.left, y));
  QTextOption option = document()->defaultTextOption();
  option.setTextDirection(dir);
  option.setTabs(format.tabPositions());
  Qt::Alignment align = option.alignment();
  if (format.hasProperty(QTextFormat::BlockAlignment)) align = format.alignment();
  option.setAlignment(VisualAlignment(dir, align));
  if (format.nonBreakableLines() || document()->pageSize().width() < 0)
    option.setWrapMode(QTextOption::ManualWrap);
  tl->setTextOption(option);
  if (!(option.alignment() & Qt::AlignLeft))
    const_cast<CTextDocumentLayout*>(this)->setProperty("contentHasAlignment", true);

  const qreal top = y;
  const qreal left = frame.left + leftMargin;
  const qreal right = frame.left + frame.contentsWidth - rightMargin;
  const qreal scale = Scale();
  qreal bottom = 0;
  {
    CLineSetter setter(tl, option, b);
    tl->beginLayout();
    for (bool bFirst = true;; bFirst = false) {
      QTextLine line = tl->createLine();
      if (!line.isValid()) break;
      line.setLeadingIncluded(true);
      qreal lineLeft = left, lineRight = right;
      if (bFirst) {
        if (dir == Qt::LeftToRight)
          lineLeft += format.textIndent();
        else
          lineRight -= format.textIndent();
      }
      setter.Set(line, lineRight - lineLeft);
      setter.Widen(line, lineRight - lineLeft);
      const qreal raw = qCeil(line.ascent() + line.descent() + line.leading());
      const qreal lineHeight = format.lineHeight(raw, scale);
      const qreal lineBottom = format.lineHeight(line.height(), scale);
      qreal adjustment = 0;
      if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
        adjustment = line.ascent() + std::max<qreal>(line.leading(), 0) - lineHeight * 4 / 5;
      else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
        adjustment = line.height() - lineHeight;
      line.setPosition(QPointF(lineLeft - frame.left, y - top - adjustment));
      bottom = y + lineBottom;
      y += lineHeight;
      *pWidth = std::max(*pWidth, line.x() + line.naturalTextWidth() + rightMargin);
    }
    tl->endLayout();
  }
  return std::max(y, bottom);
}

bool CTextDocumentLayout::LayOutNext(LongBlocks long_) const {
  const QTextDocument* doc = document();
  if (doc->blockCount() != m_nBlocks || doc->characterCount() != m_nChars) return false;
  const int n = static_cast<int>(m_tops.size());
  const QTextBlock b = doc->findBlockByNumber(n);
  if (!b.isValid() || (long_ == LongBlocks::Defer && b.length() > kLongBlock)) return false;
  const QTextBlockFormat prev = n > 0 ? b.previous().blockFormat() : QTextBlockFormat();
  const qreal start = FlowEnd(n - 1);
  qreal width = 0;
  const qreal end = LayOutBlock(b, start, n > 0 ? &prev : nullptr, &width);
  m_tops.push_back(b.isVisible() ? b.layout()->position().y() : start);
  m_ends.push_back(end);
  m_widths.push_back(width);
  return true;
}

void CTextDocumentLayout::LayOutStep(LongBlocks long_) const {
  if (Finished()) return;
  QTextDocument* doc = document();
  const int target = doc->findBlockByNumber(static_cast<int>(m_tops.size())).position() + m_nStep;
  const qreal from = FlowEnd(static_cast<int>(m_tops.size()) - 1);
  // At least a step's characters and a screenful or two.
  while (LayOutNext(long_) && !Finished() &&
         (doc->findBlockByNumber(static_cast<int>(m_tops.size())).position() <= target ||
          m_ends.back() - from < 2000)) {
  }
  m_nStep = std::min(200000, m_nStep * 2);
}

void CTextDocumentLayout::LayOutUntil(qreal y) const {
  while (!Finished() && FlowEnd(static_cast<int>(m_tops.size()) - 1) <= y && LayOutNext()) {
  }
}

void CTextDocumentLayout::LayOutThrough(int nBlock, LongBlocks long_) const {
  while (!Finished() && static_cast<int>(m_tops.size()) <= nBlock && LayOutNext(long_)) {
  }
}

void CTextDocumentLayout::LayOutWhole() const {
  while (!Finished() && LayOutNext()) {
  }
}

void CTextDocumentLayout::LaidOutLazily() const {
  auto* self = const_cast<CTextDocumentLayout*>(this);
  if (!m_sizeTimer.isActive()) m_sizeTimer.start(0, self);
}

void CTextDocumentLayout::Reset() {
  m_tops.clear();
  m_ends.clear();
  m_widths.clear();
  m_nStep = 1000;
  setProperty("contentHasAlignment", false);
}

QSizeF CTextDocumentLayout::LaidOutSize() const {
  const Frame frame = RootFrame();
  const qreal widest = m_widths.empty() ? 0 : *std::max_element(m_widths.begin(), m_widths.end());
  return QSizeF(std::max(frame.contentsWidth, widest) + frame.left + frame.right,
                FlowEnd(static_cast<int>(m_tops.size()) - 1) + frame.bottom);
}

QSizeF CTextDocumentLayout::documentSize() const {
  QSizeF size = LaidOutSize();
  if (Finished()) return size;
  // The rest as high as the text laid out so far, for its characters, and
  // at least as high as its characters wrapped at the width in the
  // document's font.
  const Frame frame = RootFrame();
  const qreal total = document()->characterCount();
  const qreal done =
      m_tops.empty() ? 0 : document()->findBlockByNumber(static_cast<int>(m_tops.size())).position();
  qreal rest = 0;
  if (done > 0) rest = (size.height() - frame.top - frame.bottom) * (total - done) / done;
  if (frame.contentsWidth > 0) {
    const QFontMetricsF metrics(document()->defaultFont());
    const qreal lines = qCeil((total - done) * metrics.averageCharWidth() / frame.contentsWidth);
    rest = std::max(rest, lines * metrics.lineSpacing());
  }
  size.setHeight(size.height() + rest);
  return size;
}

void CTextDocumentLayout::ReportSize() {
  const QSizeF size = documentSize();
  if (size == m_reported) return;
  m_reported = size;
  emit documentSizeChanged(size);
}

int CTextDocumentLayout::pageCount() const {
  const qreal height = document()->pageSize().height();
  return height > 0 ? std::max(1, qCeil(documentSize().height() / height)) : 1;
}

void CTextDocumentLayout::documentChanged(int from, int, int charsAdded) {
  QTextDocument* doc = document();
  const int nBlocks = doc->blockCount();
  const int nDiff = nBlocks - m_nBlocks;
  m_nBlocks = nBlocks;
  m_nChars = doc->characterCount();
  QTextBlock first = doc->findBlock(from);
  if (!first.isValid()) first = doc->lastBlock();
  QTextBlock last = doc->findBlock(std::max(0, from + charsAdded - 1));
  if (!last.isValid() || last.blockNumber() < first.blockNumber()) last = first;
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    b.clearLayout();
    if (b == last) break;
  }
  const int k = first.blockNumber();
  const int kEnd = last.blockNumber();
  const int nLaidOut = static_cast<int>(m_tops.size());
  if (doc->pageSize().isNull()) {
    Reset();
  } else if (k == 0 && kEnd == nBlocks - 1) {
    Reset();
    LayOutStep(LongBlocks::Defer);
  } else if (k < nLaidOut) {
    // The blocks after the change keep their lines and move with it.
    const int oldLast = kEnd - nDiff;
    const auto keep = [&](std::vector<qreal>& v) {
      std::vector<qreal> tail;
      if (oldLast + 1 < nLaidOut) tail.assign(v.begin() + oldLast + 1, v.end());
      v.resize(static_cast<size_t>(k));
      return tail;
    };
    const std::vector<qreal> tops = keep(m_tops), ends = keep(m_ends), widths = keep(m_widths);
    if (oldLast < nLaidOut) LayOutThrough(kEnd, LongBlocks::Defer);
    QTextBlock b = last.next();
    for (size_t i = 0; i < tops.size() && b.isValid() && static_cast<int>(m_tops.size()) == b.blockNumber();
         ++i, b = b.next()) {
      QTextLayout* tl = b.layout();
      if (b.isVisible() && tl->lineCount() == 0) {
        if (!LayOutNext(LongBlocks::Defer)) break;
        continue;
      }
      const int n = static_cast<int>(m_tops.size());
      qreal top = FlowEnd(n - 1);
      if (b.isVisible()) {
        const qreal margin = std::max(b.blockFormat().topMargin(), b.previous().blockFormat().bottomMargin());
        if (margin > 0) top += margin * Scale();
        tl->setPosition(QPointF(tl->position().x(), top));
      }
      m_tops.push_back(top);
      m_ends.push_back(ends[i] + top - tops[i]);
      m_widths.push_back(widths[i]);
    }
  }
  if (!Finished() && !m_stepTimer.isActive()) m_stepTimer.start(10, this);
  ReportSize();
  emit update(QRectF(0, 0, INT_MAX, INT_MAX));
}

void CTextDocumentLayout::timerEvent(QTimerEvent* e) {
  if (e->timerId() == m_stepTimer.timerId()) {
    LayOutStep();
    if (Finished()) m_stepTimer.stop();
    ReportSize();
  } else if (e->timerId() == m_sizeTimer.timerId()) {
    m_sizeTimer.stop();
    ReportSize();
    if (!Finished() && !m_stepTimer.isActive()) m_stepTimer.start(10, this);
  } else {
    QAbstractTextDocumentLayout::timerEvent(e);
  }
}

QRectF CTextDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
  if (document()->pageSize().isNull() || !block.isValid() || !block.isVisible()) return QRectF();
  const int n = block.blockNumber();
  if (n >= static_cast<int>(m_tops.size())) {
    LayOutThrough(n);
    LaidOutLazily();
  }
  const QTextLayout* tl = block.layout();
  QRectF rect = tl->boundingRect();
  rect.moveTopLeft(tl->position());
  return rect;
}

QRectF CTextDocumentLayout::frameBoundingRect(QTextFrame* frame) const {
  if (document()->pageSize().isNull() || frame != document()->rootFrame()) return QRectF();
  return QRectF(QPointF(0, 0), LaidOutSize());
}

int CTextDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
  QTextDocument* doc = document();
  if (doc->pageSize().isNull()) return accuracy == Qt::ExactHit ? -1 : 0;
  if (FlowEnd(static_cast<int>(m_tops.size()) - 1) <= point.y() && !Finished()) {
    LayOutUntil(point.y());
    LaidOutLazily();
  }
  if (m_tops.empty()) return accuracy == Qt::ExactHit ? -1 : 0;
  // The last block that starts above the point holds it, or the point lies
  // after it.
  const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), point.y());
  const int n = std::max(0, static_cast<int>(it - m_tops.begin()) - 1);
  const QTextBlock b = doc->findBlockByNumber(n);
  const QTextLayout* tl = b.layout();
  const QRectF rect = tl->boundingRect().translated(tl->position());
  int position = b.position();
  bool bExact = false;
  if (!b.isVisible() || point.y() > rect.bottom()) {
    position += b.length();
  } else if (point.y() >= rect.top()) {
    // The line that holds the point, or the end of the last line above it.
    const QPointF p = point - tl->position();
    int lo = 0, hi = tl->lineCount();
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const QRectF r = tl->lineAt(mid).naturalTextRect();
      if (r.bottom() <= p.y())
        lo = mid + 1;
      else
        hi = mid;
    }
    int offset = lo > 0 ? tl->lineAt(lo - 1).textStart() + tl->lineAt(lo - 1).textLength() : 0;
    if (lo < tl->lineCount() && tl->lineAt(lo).naturalTextRect().top() <= p.y()) {
      const QTextLine line = tl->lineAt(lo);
      const QRectF r = line.naturalTextRect();
      bExact = r.left() <= p.x() && r.right() >= p.x();
      offset = line.xToCursor(p.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                              : QTextLine::CursorBetweenCharacters);
    }
    position += offset;
  }
  if (accuracy == Qt::ExactHit && !bExact) return -1;
  const int last = doc->rootFrame()->lastPosition() + static_cast<int>(tl->preeditAreaText().size());
  return std::clamp(position, 0, std::max(0, last));
}

void CTextDocumentLayout::draw(QPainter* painter, const PaintContext& context) {
  if (document()->pageSize().isNull()) return;
  const QRectF& clip = context.clip;
  const size_t nLaidOut = m_tops.size();
  if (!clip.isValid())
    LayOutWhole();
  else
    LayOutUntil(clip.bottom());
  if (m_tops.size() != nLaidOut) LaidOutLazily();
  if (m_tops.empty()) return;
  const QTextFrameFormat format = document()->rootFrame()->frameFormat();
  const QRectF frame =
      QRectF(QPointF(0, 0), LaidOutSize()).adjusted(format.leftMargin(), 0, -format.rightMargin(), 0);
  const QRectF blockClip = clip.isValid() ? (clip & frame) : frame;
  int n = 0;
  if (clip.isValid())
    n = std::max(
        0, static_cast<int>(std::upper_bound(m_tops.begin(), m_tops.end(), clip.top()) - m_tops.begin()) - 1);
  for (QTextBlock b = document()->findBlockByNumber(n); b.isValid() && n < static_cast<int>(m_tops.size());
       b = b.next(), ++n) {
    if (clip.isValid() && m_tops[static_cast<size_t>(n)] > clip.bottom()) break;
    DrawBlock(painter, context, b, blockClip);
  }
}

void CTextDocumentLayout::DrawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& b,
                                    const QRectF& clip) const {
  const QTextLayout* tl = b.layout();
  const QRectF rect = tl->boundingRect().translated(tl->position());
  if (!b.isVisible() ||
      (context.clip.isValid() && (rect.bottom() < context.clip.y() || rect.top() > context.clip.bottom())))
    return;
  const QBrush background = b.blockFormat().background();
  if (background != Qt::NoBrush) {
    painter->save();
    painter->setBrushOrigin(rect.topLeft());
    painter->fillRect(rect, background);
    painter->restore();
  }
  QList<QTextLayout::FormatRange> selections;
  const int start = b.position();
  const int length = b.length();
  for (const Selection& s : context.selections) {
    const int from = s.cursor.selectionStart() - start;
    const int to = s.cursor.selectionEnd() - start;
    if (from < length && to > 0 && to > from) {
      selections.append(QTextLayout::FormatRange{from, to - from, s.format});
    } else if (!s.cursor.hasSelection() && s.format.hasProperty(QTextFormat::FullWidthSelection) &&
               b.contains(s.cursor.position())) {
      // A whole line marked by a caret alone.
      const QTextLine line = tl->lineForTextPosition(s.cursor.position() - start);
      QTextLayout::FormatRange r{line.textStart(), line.textLength(), s.format};
      if (r.start + r.length == length - 1) ++r.length;
      selections.append(r);
    }
  }
  const QPen pen = painter->pen();
  painter->setPen(context.palette.color(QPalette::Text));
  tl->draw(painter, QPointF(), selections, clip);
  int caret = context.cursorPosition;
  if ((caret >= start && caret < start + length) || (caret < -1 && !tl->preeditAreaText().isEmpty())) {
    caret = caret < -1 ? tl->preeditAreaPosition() - (caret + 2) : caret - start;
    bool ok = false;
    const int width = property("cursorWidth").toInt(&ok);
    tl->drawCursor(painter, QPointF(), caret, ok ? width : 1);
  }
  painter->setPen(pen);
}

CPlainTextLayout::CPlainTextLayout(QTextDocument* doc) : QPlainTextDocumentLayout(doc) {}

qreal CPlainTextLayout::Width() const {
  // The view's width that the toolkit's layout keeps to itself: the frame
  // is as wide, or as wide as the widest line the toolkit laid out there,
  // which is no wider where the text wraps.
  return QPlainTextDocumentLayout::frameBoundingRect(nullptr).width();
}

bool CPlainTextLayout::Wraps() const {
  return Width() > 0 &&
         document()->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
}

void CPlainTextLayout::LayOut(const QTextBlock& b) const {
  QTextDocument* doc = document();
  const qreal margin = doc->documentMargin();
  QTextLayout* tl = b.layout();
  const QTextOption option = doc->defaultTextOption();
  tl->setTextOption(option);
  // As for the rich edit: a long block keeps what the toolkit read of it.
  tl->setCacheEnabled(b.length() > kLongBlock);
  qreal extra = 0;
  if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
    extra = QFontMetricsF(b.charFormat().font()).horizontalAdvance(QChar(0x21B5));
  const qreal width = Width() - 2 * margin - extra;
  qreal height = 0;
  qreal widest = 0;
  {
    CLineSetter setter(tl, option, b);
    tl->beginLayout();
    for (;;) {
      QTextLine line = tl->createLine();
      if (!line.isValid()) break;
      line.setLeadingIncluded(true);
      setter.Set(line, width);
      line.setPosition(QPointF(margin, height));
      height += line.height();
      if (line.leading() < 0) height += qCeil(line.leading());
      widest = std::max(widest, line.naturalTextWidth() + 2 * margin);
    }
    tl->endLayout();
  }
  const int nRows = doc->lineCount();
  QTextBlock(b).setLineCount(b.isVisible() ? tl->lineCount() : 0);
  bool bReport = doc->lineCount() != nRows;
  if (m_widestAt != Width()) {
    m_widestAt = Width();
    m_widest = 0;
  }
  if (widest > std::max(m_widest, Width())) bReport = true;
  m_widest = std::max(m_widest, widest);
  if (bReport) ReportSize();
}

void CPlainTextLayout::ReportSize() const {
  if (m_bReporting) {
    m_bReportAgain = true;
    return;
  }
  m_bReporting = true;
  auto* self = const_cast<CPlainTextLayout*>(this);
  do {
    m_bReportAgain = false;
    emit self->documentSizeChanged(documentSize());
  } while (m_bReportAgain);
  m_bReporting = false;
}

QRectF CPlainTextLayout::blockBoundingRect(const QTextBlock& block) const {
  if (block.isValid() && block.layout()->lineCount() == 0 && Wraps()) LayOut(block);
  return QPlainTextDocumentLayout::blockBoundingRect(block);
}

QSizeF CPlainTextLayout::documentSize() const {
  QSizeF size = QPlainTextDocumentLayout::documentSize();
  if (m_widestAt == Width()) size.setWidth(std::max(size.width(), m_widest));
  return size;
}

void CPlainTextLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
  QTextDocument* doc = document();
  const int nBlocks = doc->blockCount();
  const QTextBlock b = doc->findBlock(from);
  // A change within one block, the others as they were: the toolkit would
  // lay that block out at once at its own cost.
  if (Wraps() && nBlocks == m_nBlocks && b.isValid() && b.length() > 0 &&
      doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1)) == b) {
    if (b.length() > kLongBlock) {
      // A long block waits for the paint or the caller that needs it: a
      // new text seldom comes alone (the scroll bar it brings changes the
      // width), and each would lay it out again.
      QTextBlock(b).clearLayout();
      emit update(QRectF(0, -doc->documentMargin(), 1000000000., 1000000000.));
      return;
    }
    const qreal before = blockBoundingRect(b).height();
    LayOut(b);
    if (blockBoundingRect(b).height() == before)
      emit updateBlock(b);
    else
      emit update(QRectF(0, -doc->documentMargin(), 1000000000., 1000000000.));
    return;
  }
  m_nBlocks = nBlocks;
  QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
