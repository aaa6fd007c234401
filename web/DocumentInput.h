#pragma once
// CDocumentInput: the bytes of the page being parsed, as they arrive. The
// web view owns one from the first data of a page to the end of its parse;
// the scanner reads from `position` on while new chunks are appended (the
// block may move as it grows, so readers take `data` afresh each time).

#include <vector>

#include "html/PageCharset.h"
#include "platform/core/String.h"

// The most bytes one page may hold; a page that sends more is cut there.
inline constexpr int kMaxDocumentBytes = 256 << 20;

class CDocumentInput {
 public:
  CDocumentInput(const char* pData, int nLength, const char* pszContentType);

  // The cap in force: kMaxDocumentBytes; tests of endless pages lower it.
  static inline int s_nMaxBytes = kMaxDocumentBytes;

  // Appends a chunk; the block grows geometrically, so a page that trickles
  // in is not copied once per chunk. FALSE, nothing appended, when the page
  // would pass the cap or no memory is had.
  BOOL Append(const char* pData, int nLength);

  const char* GetData() const { return data.data(); }
  int GetLength() const { return static_cast<int>(data.size()); }
  int GetUnread() const { return GetLength() - position; }

  std::vector<char> data;
  int position = 0;     // bytes already handed to the scanner
  CString contentType;  // MIME type of the document
  CString charset;      // the character set the server declared; empty when none
  // How the page's bytes read, once the parse has decided it for the whole
  // page (PageCharset.h); a second reading starts from it. readingDeclared:
  // the page declared it; else its bytes showed it, and a META tag may still
  // declare another.
  PageReading reading = PageReading::Undecided;
  BOOL readingDeclared = FALSE;
  // 1: the builder keeps the text before the first element (a reply without
  // headers, or the second parse of a page that made no element).
  int keepLeadingText = 0;
  // 1: the server's page about an error (a 4xx or 5xx answer): shown, but
  // never kept as the page it stands for.
  int errorAnswer = 0;
};
