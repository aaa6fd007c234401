/*
 * Splits the insertion of many rows into node lists of at most kFtpNodeBatch entries, and builds
 * the fixed-pitch font the FTP panes list in. FtpInsertInBatches makes one list per batch, lets
 * the caller fill and insert it, and frees it before the next batch starts.
 */
#include "ftp/FtpNodeBatch.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"

BOOL FtpInsertInBatches(CNodeCtrl& ctrl, int nCount,
                        const std::function<BOOL(PCTNODELIST pList, int nEntry, int nRow)>& fill,
                        const std::function<int(int nBatch, PCTNODELIST pList)>& insert) {
  for (int first = 0; first < nCount; first += kFtpNodeBatch) {
    // With 1200 rows the batches hold 512, 512 and 176 rows, and fill gets rows 0 to 511, 512 to
    // 1023, then 1024 to 1199.
    int nBatch = std::min(kFtpNodeBatch, nCount - first);
    PCTNODELIST pList = ctrl.AllocNodeList(nBatch);
    if (!pList) return FALSE;
    BOOL bOk = TRUE;
    for (int i = 0; i < nBatch && bOk; ++i) bOk = fill(pList, i, first + i);
    if (bOk) bOk = insert(nBatch, pList) == 0;
    // The list is freed before the failure return too, so no batch's list outlives it.
    ctrl.FreeNodeList(pList);
    if (!bOk) return FALSE;
  }
  return TRUE;
}

HFONT FtpCreateListFont() {
  LOGFONT lf{};
  ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  // Two smaller, whether the height is a cell (positive) or a character
  // height (negative).
  lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight + 2 : lf.lfHeight - 2;
  lf.lfWidth = 0;
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strncpy(lf.lfFaceName, "Courier New", sizeof lf.lfFaceName - 1);
  return ::CreateFontIndirect(&lf);
}
