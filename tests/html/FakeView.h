#pragma once
// A web view stand-in for the scanner: it hands out a fixed document in
// chunks of a given size, and can report a failed read.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "html/EngineView.h"

class CFakeView : public CEngineView {
 public:
  explicit CFakeView(std::string bytes, int nChunk = 1 << 30) : m_bytes(std::move(bytes)), m_nChunk(nChunk) {}

  int ReadParserInput(char* pBuffer, int nMaximum) override {
    if (m_nFailAt >= 0 && m_nPosition >= m_nFailAt) return -1;
    int n = std::min({m_nChunk, nMaximum, static_cast<int>(m_bytes.size()) - m_nPosition});
    if (m_nFailAt >= 0) n = std::min(n, m_nFailAt - m_nPosition);
    std::memcpy(pBuffer, m_bytes.data() + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    m_nLargestRequest = std::max(m_nLargestRequest, nMaximum);
    return n;
  }
  BOOL PeekWholeInput(const char** ppData, int* pnLength) override {
    *ppData = m_bytes.data();
    *pnLength = static_cast<int>(m_bytes.size());
    return TRUE;
  }
  COLORREF GetTextColor() override { return 0x000000; }
  COLORREF GetLinkColor() override { return 0xFF0000; }
  COLORREF GetVisitedLinkColor() override { return 0x800080; }

  // Reads at or after this offset fail (a negative answer).
  void FailAt(int nOffset) { m_nFailAt = nOffset; }
  void Rewind() { m_nPosition = 0; }
  int GetLargestRequest() const { return m_nLargestRequest; }

 private:
  std::string m_bytes;
  int m_nChunk;
  int m_nPosition = 0;
  int m_nFailAt = -1;
  int m_nLargestRequest = 0;
};

// Hands out a document it does not own (no copy for a fuzz input or a
// benchmark's page), in the chunk sizes given, in turn; with none, as much as
// the scanner asks for.
class CBorrowedView : public CEngineView {
 public:
  explicit CBorrowedView(const std::string& bytes, std::vector<int> chunks = {})
      : m_bytes(bytes), m_chunks(std::move(chunks)) {}

  int ReadParserInput(char* pBuffer, int nMaximum) override {
    size_t n = std::min(m_bytes.size() - m_nPosition, static_cast<size_t>(std::max(nMaximum, 0)));
    if (!m_chunks.empty()) n = std::min(n, static_cast<size_t>(m_chunks[m_nNext++ % m_chunks.size()]));
    std::memcpy(pBuffer, m_bytes.data() + m_nPosition, n);
    m_nPosition += n;
    return static_cast<int>(n);
  }
  BOOL PeekWholeInput(const char** ppData, int* pnLength) override {
    *ppData = m_bytes.data();
    *pnLength = static_cast<int>(m_bytes.size());
    return TRUE;
  }
  COLORREF GetTextColor() override { return 0; }
  COLORREF GetLinkColor() override { return 0; }
  COLORREF GetVisitedLinkColor() override { return 0; }

 private:
  const std::string& m_bytes;
  std::vector<int> m_chunks;
  size_t m_nPosition = 0;
  size_t m_nNext = 0;
};
