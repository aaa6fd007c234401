/*
 * Builds the stream's text operations on the derived class's Read, PutBack and Write. Reading goes
 * one byte at a time through ReadChar, which treats a Read that leaves m_nLastCount other than 1
 * as the end. A byte read ahead and not wanted goes back through PutBack. GetLine then sets
 * m_nLastCount itself.
 */
#include "net/ByteStream.h"

#include <cstring>

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void CByteStream::SetError(int nCause) {
  m_nState |= stateError;
  TRACE("stream error %d\n", nCause);
}

bool CByteStream::ReadChar(char& ch) {
  Read(&ch, 1);
  return m_nLastCount == 1;
}

CByteStream& CByteStream::operator<<(const char* psz) {
  if (psz) Write(psz, static_cast<int>(std::strlen(psz)));
  return *this;
}

void CByteStream::WriteNumber(long long n, bool bNegative) {
  char digits[24];
  int len = 0;
  // Negating in unsigned arithmetic gives the magnitude even for the most negative long long; -5
  // becomes 5, and the digits are gathered least significant first, then reversed into text behind
  // the sign.
  unsigned long long magnitude = bNegative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  do {
    digits[len++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char text[25];
  int pos = 0;
  if (bNegative) text[pos++] = '-';
  while (len > 0) text[pos++] = digits[--len];
  Write(text, pos);
}

// Example with chDelim '\n' on "ab\r\n\ncd": the first call stores "ab", consumes 4 bytes and
// returns '\n'. The next call meets the lone LF, puts 'c' back and returns an empty line. When
// nMax characters are stored first, the return is the last stored character, not '\n'.
char CByteStream::GetLine(char* pBuf, int nMax, char chDelim) {
  int stored = 0;
  int consumed = 0;
  char last = 0;
  char ch = 0;
  while (stored < nMax && ReadChar(ch)) {
    ++consumed;
    last = ch;
    bool lineEnd = chDelim == '\n' ? (ch == '\r' || ch == '\n') : ch == chDelim;
    if (lineEnd) {
      if (chDelim == '\n') {
        // CR LF and LF CR are one line end; a repeated CR or LF starts the
        // next (empty) line.
        char next = 0;
        if (ReadChar(next)) {
          if (next != ch && (next == '\r' || next == '\n')) {
            ++consumed;
          } else {
            PutBack(next);
          }
        }
        last = '\n';
      }
      break;
    }
    pBuf[stored++] = ch;
  }
  pBuf[stored] = '\0';
  // This replaces the count of the last single-byte Read, so GetLastCount tells how many bytes the
  // line took, including its line end.
  m_nLastCount = consumed;
  return last;
}

char CByteStream::SkipWhite() {
  char ch = 0;
  while (ReadChar(ch)) {
    if (!IsWhite(ch)) return ch;
  }
  return 0;
}

void CByteStream::ReadWord(char* pBuf, int nBufSize) {
  ASSERT(nBufSize >= 1);
  int stored = 0;
  char ch = SkipWhite();
  while (ch != 0 && !IsWhite(ch)) {
    if (stored < nBufSize - 1) pBuf[stored++] = ch;
    if (!ReadChar(ch)) {
      ch = 0;
      break;
    }
  }
  // The white byte that ended the word goes back so the caller sees it. At the end of the stream
  // ch is 0 and nothing is put back.
  if (IsWhite(ch)) PutBack(ch);
  pBuf[stored] = '\0';
}
