#include "shell/RecordSalvage.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/StoreFile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

std::vector<size_t> SalvageRecordRun(size_t nBegin, size_t nEnd, const RecordAtFn& recordAt) {
  if (nBegin > nEnd) return {};
  // reachesEnd[i]: from offset nBegin + i, record after record ends exactly
  // at nEnd.
  const size_t nSpan = nEnd - nBegin;
  std::vector<size_t> length(nSpan + 1, 0);
  std::vector<char> reachesEnd(nSpan + 1, 0);
  reachesEnd[nSpan] = 1;
  for (size_t i = nSpan; i-- > 0;) {
    length[i] = recordAt(nBegin + i);
    reachesEnd[i] = length[i] > 0 && length[i] <= nSpan - i && reachesEnd[i + length[i]];
  }
  std::vector<size_t> kept;
  size_t i = 0;
  // The records before the damage.
  while (i < nSpan && !reachesEnd[i] && length[i] > 0 && length[i] <= nSpan - i) {
    kept.push_back(nBegin + i);
    i += length[i];
  }
  // The run after it.
  while (i < nSpan && !reachesEnd[i]) ++i;
  while (i < nSpan) {
    kept.push_back(nBegin + i);
    i += length[i];
  }
  return kept;
}

BOOL ArchivedStringAt(const std::string& bytes, size_t nEnd, size_t& nPos, CString& text) {
  nEnd = std::min(nEnd, bytes.size());
  size_t at = nPos;
  auto take = [&](size_t n, uint32_t& value) {
    if (nEnd - at < n) return false;
    value = 0;
    for (size_t k = 0; k < n; ++k)
      value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    at += n;
    return true;
  };
  if (at >= nEnd) return FALSE;
  uint32_t n = 0;
  if (!take(1, n)) return FALSE;
  if (n == 0xFF) {
    if (!take(2, n) || n == 0xFFFE) return FALSE;
    if (n == 0xFFFF && !take(4, n)) return FALSE;
  }
  if (nEnd - at < n) return FALSE;
  text = CString(bytes.data() + at, static_cast<int>(n));
  nPos = at + n;
  return TRUE;
}

BOOL SetDamagedListAside(const CString& strPath, UINT nIDPrompt, const std::function<BOOL()>& save) {
  const CString aside = AfxSetFileAside(strPath, AfxAside::Copy);
  if (!aside.IsEmpty()) save();
  CString text;
  text.Format(AfxLoadString(nIDPrompt), (aside.IsEmpty() ? strPath : aside).c_str());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return aside.IsEmpty() ? FALSE : TRUE;
}

BOOL LooksLikeHostName(const CString& text) {
  if (text.IsEmpty() || text.GetLength() > 254) return FALSE;
  for (char c : text.view()) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return FALSE;
  }
  return TRUE;
}
