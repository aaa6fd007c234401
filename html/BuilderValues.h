#pragma once
// Reading attribute values: what the builder's tag handlers share.

#include <algorithm>
#include <cctype>
#include <cstdlib>

// Whether the value is the word (written in lower case), compared without
// regard to case; false for a missing value.
inline bool EqualsNoCase(const char* psz, const char* pszWord) {
  if (!psz) return false;
  for (; *psz && *pszWord; ++psz, ++pszWord)
    if (std::tolower(static_cast<unsigned char>(*psz)) != *pszWord) return false;
  return *psz == 0 && *pszWord == 0;
}

// A decimal number, clamped to [nMin, nMax]; leading white space and a sign
// are taken, text that is no number gives 0 before clamping. A missing value
// gives 0.
inline int ParseNumber(const char* psz, int nMin, int nMax) {
  if (!psz) return 0;
  const long n = std::strtol(psz, nullptr, 10);
  return static_cast<int>(std::clamp<long>(n, nMin, nMax));
}
