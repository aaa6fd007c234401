#pragma once
// CPageCharset: the character set a page's form data go out in, which is the
// page's own. Text in this program is 8-bit (Windows-1252) unless its bytes
// are UTF-8, and a page is read the same way: its forms speak UTF-8 when the
// page's bytes hold UTF-8 sequences and nothing that is not UTF-8, else
// Windows-1252. The scanner feeds it every byte of the page as the bytes
// arrive; the builder gives it to the page's form fields, which encode what
// they submit with it. A field window hands back what the user typed as
// UTF-8, so one submission would otherwise mix UTF-8 with the page's own
// bytes.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CPageCharset {
 public:
  // Takes the next bytes of the page.
  void Feed(const char* pBytes, int nLength);
  // The page is read again from its first byte.
  void Restart() { m_nPending = 0; }
  // TRUE when the page's bytes so far are UTF-8 with at least one sequence
  // beyond ASCII.
  BOOL IsUtf8() const { return m_bMultiByte && !m_bInvalid; }

  // A value as the page's character set writes it. Text the user typed
  // (bTyped; UTF-8) goes into Windows-1252 on such a page, a character it
  // cannot hold as "&#N;" (N the decimal code point), as browsers send it.
  // On a UTF-8 page, the bytes of a value that are not UTF-8 (a character
  // reference made them Windows-1252 bytes) go into UTF-8 as the
  // Windows-1252 characters they are. Everything else is already in the
  // page's set and stays as it is.
  CString Encode(const CString& value, BOOL bTyped) const;

 private:
  int m_nPending = 0;  // continuation bytes the current sequence still needs
  BYTE m_lowest = 0;   // the range the next continuation byte must lie in
  BYTE m_highest = 0;
  BOOL m_bMultiByte = FALSE;
  BOOL m_bInvalid = FALSE;
};

// Whether the bytes are UTF-8 (ASCII included).
BOOL IsUtf8Text(const char* pBytes, int nLength);
// The code point of the UTF-8 sequence that starts at p (of nAvailable
// bytes), its length in nLength; -1 when no valid sequence starts there.
int DecodeUtf8(const char* p, int nAvailable, int& nLength);
