#pragma once
// CMinPaneSplitterWnd: a static splitter that keeps every row and column at
// a minimum size after each layout (twice the scroll bar's size), so that
// no pane can be dragged or resized to nothing. A row below the minimum
// takes the deficit in equal shares from the other rows.

#include "platform/ui/Splitter.h"

class CMinPaneSplitterWnd : public CSplitterWnd {
 public:
  void RecalcLayout() override;

  // The minimums, from the system metrics at first use: twice the height
  // of a vertical scroll bar's arrow for rows, twice the width of a
  // horizontal one's for columns.
  static int RowMinimum();
  static int ColumnMinimum();
};
