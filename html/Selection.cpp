/*
 * Runs one case-folding text search across text runs. BuildTable runs lazily on the first Advance
 * or FindIn: it folds the pattern, builds its failure table and lists the bytes that fold to its
 * first byte. Advance steps one character at a time and trims the runs recorded by SpanRun to
 * those still under the partial match. FindIn looks for a whole match in one buffer in bulk, and
 * ResetMatch empties both parallel lists.
 */
#include "html/Selection.h"

#include <cctype>
#include <cstring>
#include <string_view>

void CFindState::ResetMatch() {
  matched = 0;
  spanned.clear();
  m_spannedScanned.clear();
}

// The cast keeps bytes above 0x7F in the range std::tolower accepts.
char CFindState::Fold(char ch) const {
  return matchCase ? ch : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

void CFindState::BuildTable() {
  for (int b = 0; b < 256; ++b) m_fold[b] = static_cast<unsigned char>(Fold(static_cast<char>(b)));
  m_strFolded.Empty();
  for (int i = 0; i < pattern.GetLength(); ++i) m_strFolded += Fold(pattern[i]);
  const int n = m_strFolded.GetLength();
  m_failure.assign(static_cast<size_t>(n), 0);
  // m_failure[i] is the length of the longest proper prefix of the folded pattern that also ends
  // at i; for "aab" the table is 0, 1, 0.
  for (int i = 1, k = 0; i < n; ++i) {
    while (k > 0 && m_strFolded[i] != m_strFolded[k]) k = m_failure[static_cast<size_t>(k - 1)];
    if (m_strFolded[i] == m_strFolded[k]) ++k;
    m_failure[static_cast<size_t>(i)] = k;
  }
  // Collects at most two bytes whose fold equals the folded first byte; a third sets the count to
  // 3 and stops, so m_first is never written past its two slots. Lower-casing gives "A" and "a"
  // for "a".
  m_nFirst = 0;
  if (n > 0) {
    for (int b = 0; b < 256; ++b) {
      if (m_fold[b] != static_cast<unsigned char>(m_strFolded[0])) continue;
      if (m_nFirst == 2) {
        m_nFirst = 3;
        break;
      }
      m_first[m_nFirst++] = static_cast<unsigned char>(b);
    }
  }
  m_bTableBuilt = TRUE;
}

BOOL CFindState::Advance(char ch, int nScannedInRun) {
  if (!m_bTableBuilt) BuildTable();
  const int n = m_strFolded.GetLength();
  if (n == 0) return FALSE;
  const char c = Fold(ch);
  // After a whole match `matched` equals n, which would index past the folded pattern, so it first
  // falls back as on a mismatch: for "aa" in "aaa" it drops to 1 and the third "a" completes a
  // second match.
  if (matched >= n) matched = m_failure[static_cast<size_t>(n - 1)];
  while (matched > 0 && m_strFolded[matched] != c) matched = m_failure[static_cast<size_t>(matched - 1)];
  if (m_strFolded[matched] == c) ++matched;
  // The earlier runs still under the match: drop those its start has left.
  int before = matched - nScannedInRun;
  if (before <= 0) {
    spanned.clear();
    m_spannedScanned.clear();
  } else {
    size_t keep = 0;
    // Newest run first, each run's scanned count is taken off until no earlier characters remain;
    // with before 3 and counts 1, 2, 2 the last two runs are kept and the first is dropped.
    for (size_t i = m_spannedScanned.size(); i-- > 0 && before > 0;) {
      before -= m_spannedScanned[i];
      ++keep;
    }
    const size_t drop = spanned.size() - keep;
    spanned.erase(spanned.begin(), spanned.begin() + static_cast<std::ptrdiff_t>(drop));
    m_spannedScanned.erase(m_spannedScanned.begin(),
                           m_spannedScanned.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return matched == n;
}

void CFindState::SpanRun(CTextElement* pRun, int nScanned) {
  spanned.push_back(pRun);
  m_spannedScanned.push_back(nScanned);
}

int CFindState::FindIn(const char* p, int n) {
  if (!m_bTableBuilt) BuildTable();
  const int m = m_strFolded.GetLength();
  if (m == 0 || n < m) return -1;
  const std::string_view pat = m_strFolded.view();
  if (matchCase) {
    const size_t at = std::string_view(p, static_cast<size_t>(n)).find(pat);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  }
  auto matchesAt = [&](const char* q) {
    for (int k = 1; k < m; ++k)
      if (m_fold[static_cast<unsigned char>(q[k])] != static_cast<unsigned char>(pat[static_cast<size_t>(k)]))
        return false;
    return true;
  };
  // The bytes that fold to the pattern's first one: memchr finds each.
  const unsigned char* first = m_first;
  const int nFirst = m_nFirst;
  // For n 10 and a pattern of 3, a match can start at offsets 0 to 7, so end is p + 8.
  const char* end = p + (n - m + 1);  // past the last place a match can start
  if (nFirst > 2) {
    for (const char* q = p; q < end; ++q)
      if (m_fold[static_cast<unsigned char>(*q)] == static_cast<unsigned char>(pat[0]) && matchesAt(q))
        return static_cast<int>(q - p);
    return -1;
  }
  auto next = [end](const char* from, unsigned char b) {
    return from < end ? static_cast<const char*>(std::memchr(from, b, static_cast<size_t>(end - from))) : nullptr;
  };
  const char* a = nFirst > 0 ? next(p, first[0]) : nullptr;
  const char* b = nFirst > 1 ? next(p, first[1]) : nullptr;
  // One candidate stream per first byte; the nearer one is always tested, so candidates are tried
  // in increasing order and the leftmost match is returned.
  while (a || b) {
    const bool useA = a && (!b || a < b);
    const char* q = useA ? a : b;
    if (matchesAt(q)) return static_cast<int>(q - p);
    if (useA)
      a = next(q + 1, first[0]);
    else
      b = next(q + 1, first[1]);
  }
  return -1;
}
