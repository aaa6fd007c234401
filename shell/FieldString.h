#pragma once
// A string with the field and token operations used to take apart the lines
// of the host lists, the access-number list and the provider's files.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CStringList;

class CFieldString : public CString {
 public:
  CFieldString() = default;
  CFieldString(const char* psz) : CString(psz) {}
  CFieldString(const CString& s) : CString(s) {}
  CFieldString& operator=(const CString& s) {
    CString::operator=(s);
    return *this;
  }
  CFieldString& operator=(const char* psz) {
    CString::operator=(psz);
    return *this;
  }

  // The text after the first occurrence of pszMarker; the whole text when
  // it does not occur.
  CFieldString StringAfter(const char* pszMarker) const;

  // Non-overlapping occurrences of pszMarker from the left; 0 for an empty
  // marker.
  int CountOccurrences(const char* pszMarker) const;

  // Field n (from 0) between pszSeparator strings: the text after n
  // separators up to the next one or the end; empty when there are fewer
  // than n separators. An empty separator makes the whole text field 0.
  CFieldString GetField(int n, const char* pszSeparator) const;

  // Removes every c at the end (or the start) of the text.
  void StripTrailingChar(char c);
  void TrimLeadingChar(char c);

  // Appends the pieces of the text cut at every separator to the tail of
  // list (which is not emptied). An empty last piece is not appended. With
  // bCollapse, runs of separators (also leading ones) give no empty pieces.
  // Does nothing for an empty text.
  void SplitString(CStringList& list, char separator, BOOL bCollapse) const;
};
