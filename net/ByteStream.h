#pragma once
// CByteStream: the abstract byte stream the protocol clients compose
// commands in and collect replies in, with the text operations they use
// (writing strings and numbers, reading lines and words).
//
// Errors never throw and never show anything: they set the error bit of the
// state. The end bit records that a read ran into the end of the stream.

#include <type_traits>

#include "platform/core/WinTypes.h"

class CByteStream {
 public:
  // State bits.
  enum : int { stateEnd = 1, stateError = 2 };
  // Causes of an error; the stream does not keep them, they name the reason
  // in traces.
  enum : int {
    errDigitExpected = 17001,
    errBadPosition = 17002,
    errReadPastEnd = 17003,
    errNotAllowed = 17004,
  };
  // Seek origins.
  enum : int { seekBegin = 0, seekCurrent = 1, seekEnd = 2 };

  virtual ~CByteStream() = default;
  virtual int Tell() = 0;
  // Moves the position; returns the new one.
  virtual int Seek(int nOffset, int nOrigin) = 0;
  // Copies up to nCount bytes from the current position into pBuf.
  virtual void Read(void* pBuf, int nCount) = 0;
  // Steps back one byte and stores ch there.
  virtual void PutBack(char ch) = 0;
  // Stores nCount bytes at the current position.
  virtual void Write(const void* pData, int nCount) = 0;

  int GetState() const { return m_nState; }
  BOOL IsEnd() const { return (m_nState & stateEnd) != 0; }
  BOOL IsError() const { return (m_nState & stateError) != 0; }
  void ClearState() { m_nState = 0; }
  // Bytes consumed by the last Read or GetLine.
  int GetLastCount() const { return m_nLastCount; }

  // Writes the string without its terminator; null writes nothing.
  CByteStream& operator<<(const char* psz);
  CByteStream& operator<<(char ch) {
    Write(&ch, 1);
    return *this;
  }
  // An integer in decimal, "-" before a negative one, no leading zeros.
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
  CByteStream& operator<<(T n) {
    WriteNumber(static_cast<long long>(n), n < 0);
    return *this;
  }

  // Reads one line of at most nMax characters into pBuf, which must hold
  // nMax + 1 bytes; the line end is not stored and the text is terminated.
  // With chDelim '\n', CR, LF, CR LF and LF CR each end one line. Returns the
  // last character read: '\n' when a line end was consumed.
  char GetLine(char* pBuf, int nMax, char chDelim = '\n');
  // Skips blanks, tabs, CRs and LFs; returns (and consumes) the first other
  // character, 0 at the end.
  char SkipWhite();
  // Reads one word after white space into pBuf (nBufSize bytes, at least 1).
  // A word longer than the buffer is consumed whole and stored cut to fit.
  // The white space that ended the word is put back.
  void ReadWord(char* pBuf, int nBufSize);

 protected:
  void SetError(int nCause);
  void WriteNumber(long long n, bool bNegative);

  int m_nState = 0;
  int m_nLastCount = 0;

 private:
  // Reads one byte; false at the end.
  bool ReadChar(char& ch);
};
