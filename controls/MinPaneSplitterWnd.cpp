/*
 * Keeps every splitter row and column at least a fixed minimum size after the base layout.
 * RecalcLayout lets the base class lay out first. RaiseToMinimum then runs over the rows and then
 * the columns, reaching them through getter and setter lambdas; it raises each short one and cuts
 * the others. A second layout follows when a pass changed something and neither pass stopped
 * early.
 */
#include "controls/MinPaneSplitterWnd.h"

#include "platform/gdi/Gdi.h"

namespace {

// Raises the rows (or columns) below the minimum; false when another one
// has nothing left to give, which ends the whole adjustment.
template <class Get, class Set>
bool RaiseToMinimum(int nCount, int nMinimum, Get get, Set set, bool* pChanged) {
  // Example: three rows, minimum 34, row 0 at 10. The deficit of 24 is split as 24 / 2 = 12, taken
  // off rows 1 and 2, and row 0 is set to 34. The division truncates, so a deficit of 25 also
  // takes 12 from each.
  for (int i = 0; i < nCount; ++i) {
    int cur = 0, min = 0;
    get(i, cur, min);
    if (cur >= nMinimum) continue;
    if (nCount > 1) {
      int share = (nMinimum - cur) / (nCount - 1);
      for (int j = 0; j < nCount; ++j) {
        if (j == i) continue;
        int curOther = 0, minOther = 0;
        get(j, curOther, minOther);
        if (curOther <= 0) return false;
        set(j, curOther - share, minOther);
      }
    }
    set(i, nMinimum, min);
    *pChanged = true;
  }
  return true;
}

}  // namespace

int CMinPaneSplitterWnd::RowMinimum() {
  // The value is computed once, at the first call, so a later change of the system metrics is not
  // picked up.
  static const int nMinimum = 2 * GetSystemMetrics(SM_CYVSCROLL);
  return nMinimum;
}

int CMinPaneSplitterWnd::ColumnMinimum() {
  static const int nMinimum = 2 * GetSystemMetrics(SM_CXHSCROLL);
  return nMinimum;
}

void CMinPaneSplitterWnd::RecalcLayout() {
  CSplitterWnd::RecalcLayout();
  bool changed = false;
  auto getRow = [this](int i, int& cur, int& min) { GetRowInfo(i, cur, min); };
  auto setRow = [this](int i, int ideal, int min) { SetRowInfo(i, ideal, min); };
  auto getCol = [this](int i, int& cur, int& min) { GetColumnInfo(i, cur, min); };
  auto setCol = [this](int i, int ideal, int min) { SetColumnInfo(i, ideal, min); };
  if (!RaiseToMinimum(GetRowCount(), RowMinimum(), getRow, setRow, &changed)) return;
  if (!RaiseToMinimum(GetColumnCount(), ColumnMinimum(), getCol, setCol, &changed)) return;
  if (changed) CSplitterWnd::RecalcLayout();
}
