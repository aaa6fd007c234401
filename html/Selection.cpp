#include "html/Selection.h"

#include <cctype>

void CFindState::ResetMatch() {
  matched = 0;
  spanned.clear();
  m_spannedScanned.clear();
}

char CFindState::Fold(char ch) const {
  return matchCase ? ch : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

void CFindState::BuildTable() {
  m_strFolded.Empty();
  for (int i = 0; i < pattern.GetLength(); ++i) m_strFolded += Fold(pattern[i]);
  const int n = m_strFolded.GetLength();
  m_failure.assign(static_cast<size_t>(n), 0);
  for (int i = 1, k = 0; i < n; ++i) {
    while (k > 0 && m_strFolded[i] != m_strFolded[k]) k = m_failure[static_cast<size_t>(k - 1)];
    if (m_strFolded[i] == m_strFolded[k]) ++k;
    m_failure[static_cast<size_t>(i)] = k;
  }
  m_bTableBuilt = TRUE;
}

BOOL CFindState::Advance(char ch, int nScannedInRun) {
  if (!m_bTableBuilt) BuildTable();
  const int n = m_strFolded.GetLength();
  if (n == 0) return FALSE;
  const char c = Fold(ch);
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
