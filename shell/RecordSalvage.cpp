#include "shell/RecordSalvage.h"

#include <algorithm>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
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
  if (nPos >= nEnd) return FALSE;
  // The length prefix as the archive reads it; its longest form is 7 bytes,
  // and the file offered the archive ends there.
  const size_t nAvail = nEnd - nPos;
  CMemFile prefix(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data() + nPos)),
                  static_cast<UINT>(std::min<size_t>(nAvail, 7)));
  UINT nLength = 0;
  size_t nPrefix = 0;
  try {
    CArchive ar(&prefix, CArchive::load);
    nLength = AfxReadStringLength(ar);
    ar.Close();
    nPrefix = prefix.GetPosition();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  // The wide-string escape is not what these lists hold.
  if (nLength == static_cast<UINT>(-1) || nAvail - nPrefix < nLength) return FALSE;
  text = CString(bytes.data() + nPos + nPrefix, static_cast<int>(nLength));
  nPos += nPrefix + nLength;
  return TRUE;
}

BOOL SetDamagedListAside(const CString& strPath, UINT nIDPrompt, const std::function<BOOL()>& save) {
  const AfxMendedFile mended = AfxMendDamagedFile(strPath, save);
  CString text;
  text.Format(AfxLoadString(nIDPrompt), mended.Named(strPath).c_str());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return mended.strAside.IsEmpty() ? FALSE : TRUE;
}

BOOL LooksLikeHostName(const CString& text) {
  if (text.IsEmpty()) return FALSE;
  for (char c : text.view()) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return FALSE;
  }
  return TRUE;
}
