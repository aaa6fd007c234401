#pragma once
// CString: the framework's 8-bit string. It holds bytes (the system's "ANSI"
// text); embedded NULs survive when the length is given explicitly.

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/core/WinTypes.h"

class CString {
 public:
  CString() = default;
  CString(const char* psz) : m_s(psz ? psz : "") {}
  CString(const char* pch, int nLength) : m_s(pch ? std::string(pch, nLength > 0 ? nLength : 0) : std::string()) {}
  CString(char ch, int nRepeat = 1) : m_s(nRepeat > 0 ? nRepeat : 0, ch) {}
  CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}
  explicit CString(std::string s) : m_s(std::move(s)) {}
  explicit CString(std::string_view s) : m_s(s) {}

  int GetLength() const { return static_cast<int>(m_s.size()); }
  BOOL IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int nIndex) const;
  void SetAt(int nIndex, char ch);
  char operator[](int nIndex) const { return GetAt(nIndex); }
  operator const char*() const { return m_s.c_str(); }
  const char* c_str() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }
  std::string_view view() const { return m_s; }

  CString& operator=(const char* psz);
  CString& operator=(char ch);
  CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
  CString& operator+=(const char* psz) { if (psz) m_s += psz; return *this; }
  CString& operator+=(char ch) { m_s += ch; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
  friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
  friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

  // Byte-wise comparison as strcmp does; CompareNoCase folds ASCII letters only.
  int Compare(const char* psz) const;
  int CompareNoCase(const char* psz) const;
  int Collate(const char* psz) const { return Compare(psz); }
  int CollateNoCase(const char* psz) const { return CompareNoCase(psz); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_s <=> b.m_s; }
  friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(const char* pszCharSet) const;
  CString SpanExcluding(const char* pszCharSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  int Replace(char chOld, char chNew);
  int Replace(const char* pszOld, const char* pszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, const char* psz);
  int Delete(int nIndex, int nCount = 1);

  // Without an argument these trim white space (blank, tab, CR, LF, VT, FF).
  CString& TrimLeft();
  CString& TrimLeft(char chTarget);
  CString& TrimLeft(const char* pszTargets);
  CString& TrimRight();
  CString& TrimRight(char chTarget);
  CString& TrimRight(const char* pszTargets);
  CString& Trim() { TrimRight(); return TrimLeft(); }
  CString& Trim(char ch) { TrimRight(ch); return TrimLeft(ch); }
  CString& Trim(const char* psz) { TrimRight(psz); return TrimLeft(psz); }

  // Searches return -1 when nothing is found; a start past the end finds nothing.
  int Find(char ch) const { return Find(ch, 0); }
  int Find(char ch, int nStart) const;
  int Find(const char* pszSub) const { return Find(pszSub, 0); }
  int Find(const char* pszSub, int nStart) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* pszCharSet) const;

  void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* pszFormat, va_list args);
  // Formats string table entry nFormatID as a printf format.
  void Format(UINT nFormatID, ...);
  BOOL LoadString(UINT nID);

  // Direct access for C-style filling. GetBuffer keeps the contents and makes
  // room for nMinBufLength characters plus a terminator; ReleaseBuffer(-1)
  // takes the length up to the first NUL.
  char* GetBuffer(int nMinBufLength = 0);
  char* GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);
  char* LockBuffer() { return GetBuffer(0); }
  void UnlockBuffer() {}
  void FreeExtra() { m_s.shrink_to_fit(); }

 private:
  std::string m_s;
};

// The length of the well-formed UTF-8 sequence at p (of n bytes at most):
// 1 for ASCII, 0 when a byte of 0x80 or above begins none.
size_t AfxUtf8SequenceAt(const char* p, size_t n);

// Where text in UTF-8 may be cut without splitting a character. A byte that
// begins no well-formed sequence counts as a character of its own, so text
// in another code is cut anywhere.
//   AfxUtf8CharCount: the characters of text, as a box shows them.
//   AfxUtf8CharsEnd:  the bytes of its first nChars characters.
//   AfxUtf8CutAt:     the last boundary at or before nBytes (the whole
//                     length when text is no longer than that).
size_t AfxUtf8CharCount(std::string_view text);
size_t AfxUtf8CharsEnd(std::string_view text, size_t nChars);
size_t AfxUtf8CutAt(std::string_view text, size_t nBytes);
