#pragma once
// Text runs: one element per stretch of text collected between two tags,
// with one font, one colour and one block format. CTextLinkElement is a run
// inside an A element and points at the anchor's shared record.

#include <memory>

#include "html/HtmlElement.h"

class CEngineView;

class CTextElement : public CHtmlElement {
 public:
  // Copies nLength characters of pText (which need not be terminated).
  explicit CTextElement(const char* pText = nullptr, int nLength = 0);
  // Frees the text.
  ~CTextElement() override;
  CHtmlElement* Clone() override;

  // The colour to draw the run in: its own colour, or the page's text colour
  // when it has none; always with the palette-relative flag 0x02000000.
  virtual COLORREF GetTextColor(CEngineView* pView);

  const char* GetText() const { return m_pText.get(); }
  int GetLength() const { return m_nLength; }

  COLORREF m_color = NO_COLOR;

 protected:
  void CopyRun(const CTextElement& from);

 private:
  std::unique_ptr<char[]> m_pText;  // not terminated
  int m_nLength = 0;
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
  // Its own colour; else the page's text colour for an anchor without a URL,
  // the visited-link colour for a visited one, the link colour otherwise.
  COLORREF GetTextColor(CEngineView* pView) override;

  CAnchorRecord* m_pAnchor;
};
