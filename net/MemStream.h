#pragma once
// CMemStream: a byte stream over a heap buffer it owns. Reads and writes both
// happen at one cursor. The end of the stream is the end of the buffer, not
// of what was written: a reader records GetPosition before it rewinds and
// stops there by itself. Bytes never written read as NUL.

#include "net/ByteStream.h"

class CMemStream : public CByteStream {
 public:
  enum : int { initialSize = 8192 };

  CMemStream();
  ~CMemStream() override;
  CMemStream(const CMemStream&) = delete;
  CMemStream& operator=(const CMemStream&) = delete;

  int Tell() override { return GetPosition(); }
  // Origin 0 from the start, 1 from the cursor, 2 back from the end of the
  // buffer. A target outside the buffer sets the error bit and leaves the
  // cursor where it was.
  int Seek(int nOffset, int nOrigin) override;
  void Read(void* pBuf, int nCount) override;
  void PutBack(char ch) override;
  // Grows the buffer when the write would reach its end, so one byte always
  // stays spare behind the data.
  void Write(const void* pData, int nCount) override;

  int GetPosition() const { return static_cast<int>(m_pCursor - m_pStart); }
  // Frees the buffer and starts again with a fresh one of initialSize bytes.
  void Reset();
  // Empties the stream for the next data and keeps its buffer, so a transfer
  // that passes every read through the stream does not allocate and clear a
  // buffer per read; a buffer grown past nKeepLimit bytes goes as in Reset.
  // Bytes past the position read as what was there before.
  void Empty(int nKeepLimit = kKeepLimit);
  enum : int { kKeepLimit = 1 << 20 };
  char* GetBuffer() const { return m_pStart; }
  // Size of the buffer, not of what was written.
  int GetLength() const { return m_nLength; }

 private:
  bool Grow(long long nNeeded);

  char* m_pStart = nullptr;
  int m_nLength = 0;
  char* m_pCursor = nullptr;
};
