/*
 * Splits a spool file into lines through one buffer. ReadLine looks for a line feed in the unread
 * text and calls Fill for the next block when none is there. Fill erases the text already
 * returned, so a view handed out stays valid only until the next call.
 */
#include "news/store/SpoolReader.h"

#include <cstring>

namespace {

constexpr size_t kBlock = 1 << 16;

}  // namespace

// Moves the unread rest to the front and appends the next block.
bool CSpoolReader::Fill() {
  if (m_bEof) return false;
  if (m_nPos > 0) {
    m_buffer.erase(0, m_nPos);
    m_nPos = 0;
  }
  size_t old = m_buffer.size();
  m_buffer.resize(old + kBlock);
  size_t n = std::fread(m_buffer.data() + old, 1, kBlock, m_pFile);
  m_buffer.resize(old + n);
  if (n < kBlock) {
    m_bEof = true;
    if (std::ferror(m_pFile)) m_bFailed = true;
  }
  // A file whose size is a whole number of blocks ends on an extra read of zero bytes.
  return n > 0;
}

bool CSpoolReader::ReadLine(std::string_view& line, bool& bEndLine) {
  size_t searched = m_nPos;
  bool skipping = false;
  for (;;) {
    const char* start = m_buffer.data() + searched;
    const void* lf =
        searched < m_buffer.size() ? std::memchr(start, '\n', m_buffer.size() - searched) : nullptr;
    if (lf) {
      size_t end = static_cast<size_t>(static_cast<const char*>(lf) - m_buffer.data());
      if (skipping) {
        // The end of an overlong line: forget it and read on.
        m_nPos = end + 1;
        searched = m_nPos;
        skipping = false;
        continue;
      }
      line = std::string_view(m_buffer.data() + m_nPos, end - m_nPos);
      m_nPos = end + 1;
      break;
    }
    if (!skipping && m_buffer.size() - m_nPos > kMaxLine) {
      ++m_nOverlong;
      skipping = true;
    }
    if (skipping) {
      // Bytes of the overlong line are dropped as they arrive, so the buffer never grows past
      // about kMaxLine plus one block.
      m_buffer.clear();
      m_nPos = 0;
    }
    size_t before = m_buffer.size() - m_nPos;
    if (!Fill()) {
      if (skipping || m_nPos >= m_buffer.size()) return false;
      // A last line without a line end.
      line = std::string_view(m_buffer.data() + m_nPos, m_buffer.size() - m_nPos);
      m_nPos = m_buffer.size();
      break;
    }
    // Fill has set m_nPos to zero, so the search resumes at the first new byte.
    searched = m_nPos + before;
  }
  // The CR is removed first, so ".\r" also ends the article, and undoubling comes last, so ".." is
  // never taken for the end line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  bEndLine = line == ".";
  if (line.size() >= 2 && line[0] == '.' && line[1] == '.') line.remove_prefix(1);
  return true;
}
