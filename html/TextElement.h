#pragma once
// Text runs: one element per stretch of text collected between two tags,
// with one font, one colour and one block format. A run lays itself out with
// word wrap at blanks, records where each piece went, repaints those pieces,
// and takes part in hit testing, mouse selection, find and copy.
// CTextLinkElement is a run inside an A element and points at the anchor's
// shared record.

#include <memory>
#include <vector>

#include "html/HtmlElement.h"

class CDC;
class CEngineView;
struct CWebFont;

// Where one line's share of a run went on the last layout pass.
struct CTextPiece {
  int left;      // document x of the left edge
  int right;     // document x of the right edge
  int top;       // document y of the top
  int baseline;  // the line's baseline plus half the descent: link underlines go here
  int first;     // offset of the first character
  int last;      // offset of the last character (inclusive)
};

class CTextElement : public CHtmlElement {
 public:
  // Copies nLength characters of pText (which need not be terminated).
  explicit CTextElement(const char* pText = nullptr, int nLength = 0);
  // Frees the text and the pieces.
  ~CTextElement() override;
  CHtmlElement* Clone() override;

  int GetHeight() override;
  // Layout pass: word wrap (or one unbroken item for PRE and NOBR runs);
  // paint pass: repaints the recorded pieces, 0 when never laid out.
  int Format(CLayoutContext* pContext) override;
  // Records and paints one piece; drops the blank a wrapped line would
  // start with.
  int PlaceOnLine(CLayoutContext* pContext, int nItem) override;
  // pt in document coordinates: inside a piece.
  int HitTest(POINT pt) override;
  // Minimum: the widest blank-separated word (the whole text for PRE and
  // NOBR runs); maximum: the whole text.
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  int SelectInRect(CSelectionRecord* pSelection) override;
  int SelectAll(CSelectionRecord* pSelection, int bRepaint) override;
  int ClearSelection(CSelectionRecord* pSelection, int bRepaint) override;
  int IsSelectable() override;
  int HasSelection() override;
  void DiscardLayout() override;
  // Appends the selected characters.
  int AppendText(HGLOBAL* phText, int* pnLength) override;
  int FindText(CFindState* pFind) override;

  // The colour to draw the run in: its own colour, or the page's text colour
  // when it has none; always with the palette-relative flag 0x02000000.
  virtual COLORREF GetTextColor(CEngineView* pView);

  int LayoutWrapped(CLayoutContext* pContext);
  int LayoutUnbroken(CLayoutContext* pContext);
  void PaintPieces(CLayoutContext* pContext);
  // Draws nCount characters from nFirst at the window position, the
  // selected ones highlighted.
  void PaintPiece(CDC* pDC, int x, int y, int nFirst, int nCount);
  // Draws nCount characters from nFirst at the window position; of a long
  // stretch only those that can fall inside the clip box.
  void DrawStretch(CDC* pDC, int x, int y, int nFirst, int nCount) const;
  // Underlines a link with a URL when links are underlined, in the link or
  // visited-link colour.
  void DrawLinkUnderline(CDC* pDC, CEngineView* pView, CAnchorRecord* pAnchor, int xFrom, int xTo, int y);
  // The selected part of a piece; FALSE when none of it is selected.
  BOOL GetSelectedRange(const CTextPiece& piece, int& nFrom, int& nTo) const;
  // The offset in the piece at document x (measured with the run's font).
  int CharIndexAtX(CDC* pDC, const CTextPiece& piece, int x);
  void FreePieces();
  // Selects the match the find state just completed across its spanned runs.
  void HighlightMatch(CFindState* pFind);

  const char* GetText() const { return m_pText.get(); }
  int GetLength() const { return m_nLength; }
  const std::vector<CTextPiece>& GetPieces() const { return m_pieces; }

  COLORREF m_color = NO_COLOR;
  // Distance from the top of the run's first line to the pen after it; -1
  // until laid out.
  int m_nHeight = -1;
  int m_nSelStart = 0;
  int m_nSelLength = 0;  // 0: nothing selected

 protected:
  void CopyRun(const CTextElement& from);

 private:
  // A stretch of the run as far as a scan has measured it: the sum of its
  // characters' advances, and whether that sum, rounded, is the width the
  // stretch is drawn with (else an estimate).
  struct CScan {
    double sum = 0;
    bool exact = true;
  };
  // Adds nCount characters from nFirst to the scan, in the run's font (pFont
  // when the caller has it at hand; text other than ASCII is measured whole,
  // with the font selected).
  void Scan(CDC* pDC, CWebFont* pFont, CScan& scan, int nFirst, int nCount) const;
  // The drawn width of nCount characters from nFirst, whose scan is given.
  int DrawnWidth(CDC* pDC, const CScan& scan, int nFirst, int nCount) const;
  // The drawn width of nCount characters from nFirst in the run's font.
  int Extent(CDC* pDC, int nFirst, int nCount, CWebFont* pFont = nullptr) const;
  BOOL IsUnbroken() const;
  int LineHeight(CDC* pDC) const;
  CWebFont* SelectFont(CDC* pDC) const;
  // Adds the characters nFirst..nLast, scanned as given, as a line item at
  // the pen.
  void AddRunItem(CLayoutContext* pContext, int nFirst, int nLast, const CScan& scan, int nLineHeight);

  std::unique_ptr<char[]> m_pText;  // not terminated
  int m_nLength = 0;
  std::vector<CTextPiece> m_pieces;
};

class CTextLinkElement : public CTextElement {
 public:
  // pAnchor is borrowed: the view owns the anchor records of its page and
  // deletes them after the elements.
  explicit CTextLinkElement(CAnchorRecord* pAnchor, const char* pText = nullptr, int nLength = 0);
  // Leaves the anchor record alone.
  ~CTextLinkElement() override;
  CHtmlElement* Clone() override;
  CAnchorRecord* GetAnchor() override;
  // Only a link with a URL is hit.
  int HitTest(POINT pt) override;
  // Its own colour; else the page's text colour for an anchor without a URL,
  // the visited-link colour for a visited one, the link colour otherwise.
  COLORREF GetTextColor(CEngineView* pView) override;

  CAnchorRecord* m_pAnchor;
};
