#pragma once
// CEngineView: what the HTML engine asks of the web view that shows its
// document. The engine does not link the browser; the web view derives from
// this class and answers each entry, and tests answer with fakes. Every entry
// is called on the one user-interface thread.

#include "platform/core/WinTypes.h"

class CEngineView {
 public:
  virtual ~CEngineView() = default;

  // The next bytes of the document for the scanner: copies at most nMaximum
  // bytes into pBuffer and returns how many it copied. 0 means the document
  // has ended (or the load was stopped); the scanner then asks no more. While
  // no byte has arrived yet the view runs a nested message loop, so painting,
  // commands and the network go on; the scanner cannot stop inside a token,
  // which is why it pulls its input rather than being handed chunks.
  virtual int ReadParserInput(char* pBuffer, int nMaximum) = 0;

  // The page colours a text run falls back on: the document's text colour,
  // and the colours of links and of visited links.
  virtual COLORREF GetTextColor() = 0;
  virtual COLORREF GetLinkColor() = 0;
  virtual COLORREF GetVisitedLinkColor() = 0;
};
