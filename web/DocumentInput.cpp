/*
 * Holds a page's bytes: the constructor copies the first chunk, and Append adds later ones under
 * s_nMaxBytes, refusing a too-large chunk whole instead of trimming it.
 */
#include "web/DocumentInput.h"

#include <new>

CDocumentInput::CDocumentInput(const char* pData, int nLength, const char* pszContentType)
    : contentType(pszContentType) {
  if (pData && nLength > 0) data.assign(pData, pData + nLength);
}

BOOL CDocumentInput::Append(const char* pData, int nLength) {
  if (!pData || nLength <= 0) return TRUE;
  if (nLength > s_nMaxBytes - GetLength()) return FALSE;
  try {
    data.insert(data.end(), pData, pData + nLength);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}
