/*
 * Field and token helpers for CFieldString, each built only from CString's Find, Mid, Left and
 * GetAt. None of them keeps state between calls.
 */
#include "shell/FieldString.h"

#include <cstring>

#include "platform/core/Collections.h"

CFieldString CFieldString::StringAfter(const char* pszMarker) const {
  int nPos = Find(pszMarker);
  if (nPos < 0) return *this;
  return Mid(nPos + static_cast<int>(std::strlen(pszMarker)));
}

int CFieldString::CountOccurrences(const char* pszMarker) const {
  int nMarker = pszMarker ? static_cast<int>(std::strlen(pszMarker)) : 0;
  if (nMarker == 0) return 0;
  int nCount = 0;
  // Each search resumes after the whole marker, so "aaaa" with the marker "aa" counts 2, not 3.
  for (int nPos = Find(pszMarker); nPos >= 0; nPos = Find(pszMarker, nPos + nMarker)) ++nCount;
  return nCount;
}

CFieldString CFieldString::GetField(int n, const char* pszSeparator) const {
  int nSep = pszSeparator ? static_cast<int>(std::strlen(pszSeparator)) : 0;
  if (nSep == 0) return n == 0 ? *this : CFieldString();
  int nStart = 0;
  // Each pass skips one separator. For "a, b, c" with ", " and n = 1, nStart becomes 3, the next
  // separator is found at 4, and the result is Mid(3, 1) = "b".
  for (int i = 0; i < n; ++i) {
    int nPos = Find(pszSeparator, nStart);
    if (nPos < 0) return CFieldString();
    nStart = nPos + nSep;
  }
  int nEnd = Find(pszSeparator, nStart);
  return nEnd < 0 ? Mid(nStart) : Mid(nStart, nEnd - nStart);
}

void CFieldString::StripTrailingChar(char c) {
  int n = GetLength();
  while (n > 0 && GetAt(n - 1) == c) --n;
  // The string is reassigned only when at least one character was removed.
  if (n < GetLength()) *this = Left(n);
}

void CFieldString::TrimLeadingChar(char c) {
  // The leading run becomes a trailing run, is stripped there, and the order is then restored.
  MakeReverse();
  StripTrailingChar(c);
  MakeReverse();
}

void CFieldString::SplitString(CStringList& list, char separator, BOOL bCollapse) const {
  int nLength = GetLength();
  int nPos = 0;
  auto skipSeparators = [&] {
    if (bCollapse)
      while (nPos < nLength && GetAt(nPos) == separator) ++nPos;
  };
  skipSeparators();
  // "a,,b," split at ',' gives "a", "", "b" without collapsing and "a", "b" with it. In both cases
  // the loop ends exactly at the end of the text, so no trailing empty piece is added.
  while (nPos < nLength) {
    int nNext = Find(separator, nPos);
    if (nNext < 0) {
      list.AddTail(Mid(nPos));
      break;
    }
    list.AddTail(Mid(nPos, nNext - nPos));
    nPos = nNext + 1;
    skipSeparators();
  }
}
