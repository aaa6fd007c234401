/*
 * Implements CMemStream over one calloc'd buffer with a cursor pointer into it: reads copy from
 * the cursor and stop at the buffer's end, writes grow the buffer by doubling through realloc, and
 * Seek, Empty and Reset move the cursor or replace the buffer. m_nLength is the buffer's size, so
 * bytes never written read as zero, and each failure goes through SetError while the cursor stays
 * put.
 */
#include "net/MemStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

char* Allocate(int nSize) { return static_cast<char*>(std::calloc(static_cast<size_t>(nSize), 1)); }

}  // namespace

CMemStream::CMemStream() {
  m_pStart = Allocate(initialSize);
  // A failed allocation leaves a zero-length stream, so the first write has to go through Grow.
  m_nLength = m_pStart ? initialSize : 0;
  m_pCursor = m_pStart;
}

CMemStream::~CMemStream() { std::free(m_pStart); }

int CMemStream::Seek(int nOffset, int nOrigin) {
  long long target;
  switch (nOrigin) {
    case seekBegin:
      target = nOffset;
      break;
    case seekCurrent:
      target = static_cast<long long>(GetPosition()) + nOffset;
      break;
    case seekEnd:
      // The offset counts back from the buffer's end; 0 puts the cursor at m_nLength itself.
      if (nOffset < 0 || nOffset > m_nLength) {
        SetError(errBadPosition);
        return GetPosition();
      }
      m_pCursor = m_pStart + (m_nLength - nOffset);
      return GetPosition();
    default:
      return GetPosition();
  }
  if (target < 0 || target >= m_nLength) {
    SetError(errBadPosition);
    return GetPosition();
  }
  m_pCursor = m_pStart + target;
  return GetPosition();
}

void CMemStream::Read(void* pBuf, int nCount) {
  // Cleared first, so stateEnd reports only this call's short read.
  m_nState = 0;
  if (nCount < 0) {
    SetError(errNotAllowed);
    m_nLastCount = 0;
    return;
  }
  int available = m_nLength - GetPosition();
  int n = nCount;
  // Example: 8192-byte buffer, cursor 8190, nCount 5 copies 2 bytes, sets stateEnd and records 2
  // in m_nLastCount.
  if (n > available) {
    n = available;
    m_nState |= stateEnd;
  }
  if (n > 0) std::memcpy(pBuf, m_pCursor, static_cast<size_t>(n));
  m_pCursor += n;
  m_nLastCount = n;
}

void CMemStream::PutBack(char ch) {
  if (GetPosition() == 0) {
    SetError(errBadPosition);
    return;
  }
  *--m_pCursor = ch;
}

void CMemStream::Write(const void* pData, int nCount) {
  m_nState = 0;
  if (nCount < 0) {
    SetError(errNotAllowed);
    return;
  }
  long long end = static_cast<long long>(GetPosition()) + nCount;
  // The >= keeps a spare byte behind the data: a write ending at 8192 in an 8192-byte buffer grows
  // it.
  if (end >= m_nLength && !Grow(end + 1)) {
    SetError(errNotAllowed);
    return;
  }
  if (nCount > 0) std::memcpy(m_pCursor, pData, static_cast<size_t>(nCount));
  m_pCursor += nCount;
}

// Grows at least to nNeeded bytes, doubling, so that a long transfer copies
// each byte only a few times.
bool CMemStream::Grow(long long nNeeded) {
  long long size = static_cast<long long>(m_nLength) * 2;
  // Example: length 8192, needed 20001: doubling gives 16384, too small, so the size becomes 20001
  // + 8192 = 28193.
  if (size < nNeeded + initialSize) size = nNeeded + initialSize;
  if (size > INT_MAX) size = INT_MAX;
  if (size < nNeeded) return false;
  // Kept as an offset because realloc may move the buffer.
  int offset = GetPosition();
  char* grown = static_cast<char*>(std::realloc(m_pStart, static_cast<size_t>(size)));
  if (!grown) return false;
  // The new tail is zeroed so it reads as NUL like the calloc'd start.
  std::memset(grown + m_nLength, 0, static_cast<size_t>(size - m_nLength));
  m_pStart = grown;
  m_nLength = static_cast<int>(size);
  m_pCursor = m_pStart + offset;
  return true;
}

void CMemStream::Empty(int nKeepLimit) {
  // A null buffer also goes to Reset, which retries the allocation.
  if (m_nLength > nKeepLimit || !m_pStart) {
    Reset();
    return;
  }
  m_pCursor = m_pStart;
  m_nState = 0;
}

void CMemStream::Reset() {
  std::free(m_pStart);
  m_pStart = Allocate(initialSize);
  m_nLength = m_pStart ? initialSize : 0;
  m_pCursor = m_pStart;
  m_nState = 0;
}
