#pragma once
// Inside the UI layer only: the layout of a rich edit's text, blocks stacked
// in one flow as the toolkit's own layout stacks them (the same margins,
// lines and heights), with one difference: a line inside a long run of text
// that has no break point is broken where the window's edge falls at once.
// The toolkit's layout looks for the run's end before every such line, so a
// line of one long word cost the square of its length; here every line
// costs what it holds. Plain text with character and paragraph formats
// only: no frames, tables, lists or floats.
//
// Blocks are laid out lazily, from the start, as far as a caller asks (a
// paint, a hit test, a block's place) and in steps on a timer; the size
// reported meanwhile is extrapolated, as the toolkit's is.

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QPlainTextDocumentLayout>
#include <QSizeF>
#include <QTextBlock>

#include <vector>

class QTextDocument;

class CTextDocumentLayout : public QAbstractTextDocumentLayout {
 public:
  explicit CTextDocumentLayout(QTextDocument* doc);

  void draw(QPainter* painter, const PaintContext& context) override;
  int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
  int pageCount() const override;
  QSizeF documentSize() const override;
  QRectF frameBoundingRect(QTextFrame* frame) const override;
  QRectF blockBoundingRect(const QTextBlock& block) const override;

  // Lays the rest of the text out now (a printer's copy is drawn whole).
  void LayOutWhole() const;

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  // The root frame's margins (with its border and padding) and the width
  // its text has.
  struct Frame {
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    qreal contentsWidth = 0;
  };
  Frame RootFrame() const;
  // Where block n's flow ends, or the frame's top before the first block.
  qreal FlowEnd(int n) const;
  bool Finished() const;
  // A change lays out the short blocks it reaches at once and leaves a long
  // one to the paint, the caller or the timer that asks for it: a change
  // seldom comes alone (a new text, its formats, the scroll bar it brings
  // and the width that takes), and each would lay the long one out again.
  enum class LongBlocks { LayOut, Defer };
  // Lays block number m_tops.size() out after those before it; false when
  // it is long and deferred.
  bool LayOutNext(LongBlocks long_ = LongBlocks::LayOut) const;
  // Lays b out with its top after the flow end y (and the spacing after the
  // block format prev, if any); returns where its flow ends and sets
  // *pWidth to the widest line's extent.
  qreal LayOutBlock(const QTextBlock& b, qreal y, const QTextBlockFormat* prev, qreal* pWidth) const;
  void LayOutStep(LongBlocks long_ = LongBlocks::LayOut) const;
  void LayOutUntil(qreal y) const;
  void LayOutThrough(int nBlock, LongBlocks long_ = LongBlocks::LayOut) const;
  // After laying out outside a change: the size goes to the view once the
  // event loop runs, and the rest follows on the timer.
  void LaidOutLazily() const;
  void Reset();
  QSizeF LaidOutSize() const;
  void ReportSize();
  void DrawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& b,
                 const QRectF& clip) const;
  qreal Scale() const;

  // Per block laid out, by number from the first: the top of its layout,
  // where its flow ends (the next block's spacing follows) and the widest
  // extent of its lines.
  mutable std::vector<qreal> m_tops;
  mutable std::vector<qreal> m_ends;
  mutable std::vector<qreal> m_widths;
  // The document's blocks and characters at the last change: the blocks
  // after a change map to those before it, and while an edit goes on (the
  // document differs, and the change is told when the edit ends) nothing is
  // laid out, as lines laid out then would be thrown away.
  int m_nBlocks = 0;
  int m_nChars = 0;
  mutable int m_nStep = 1000;  // characters a timed step goes on by
  mutable QBasicTimer m_stepTimer;
  mutable QBasicTimer m_sizeTimer;
  QSizeF m_reported;
};

// The layout of a plain multi-line edit's text: the toolkit's own plain
// text layout (the view counts rows, blocks are laid out as they are asked
// for), whose lines, where the text wraps at the window's edge, are set as
// the rich edit's are: a line inside a run with no break point is broken at
// the edge at once. So a line of one long word costs its length to lay
// out, not the square of it, when shown and again at every key typed into
// it. Text that does not wrap is left to the toolkit.
class CPlainTextLayout : public QPlainTextDocumentLayout {
 public:
  explicit CPlainTextLayout(QTextDocument* doc);

  QRectF blockBoundingRect(const QTextBlock& block) const override;
  QSizeF documentSize() const override;

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override;

 private:
  // The width the view lays the text out at.
  qreal Width() const;
  bool Wraps() const;
  // Lays b out at the width the view gave, and tells the view of a change
  // in the rows or the width the text takes.
  void LayOut(const QTextBlock& b) const;
  // Tells the view the size; a view that lays more blocks out while it
  // hears of it is told again once it is done.
  void ReportSize() const;

  // The blocks as the toolkit's layout last counted them: a change within
  // one block of a text with as many blocks is this layout's to handle.
  int m_nBlocks = 1;
  // The widest line laid out here, at the width it was laid out at.
  mutable qreal m_widest = 0;
  mutable qreal m_widestAt = -1;
  mutable bool m_bReporting = false;
  mutable bool m_bReportAgain = false;
};
