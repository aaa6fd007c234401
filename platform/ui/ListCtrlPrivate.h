#pragma once
// Inside the UI layer only: the model-backed list views (LVS_OWNERDATA),
// whose rows the parent serves on demand (ListCtrl.h).

#include <Qt>

#include "platform/ui/ListCtrl.h"

class QTreeView;

// A column's LVCFMT_ alignment as Qt's.
inline Qt::Alignment AlignmentOf(int fmt) {
  switch (fmt & 3) {
    case LVCFMT_RIGHT:
      return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Makes the widgets of a model-backed list being created.
void AfxCreateOwnerDataList(CWnd* pWnd, const CREATESTRUCT& cs);

// The list messages of a model-backed list; *pHandled stays FALSE when the
// window is no such list or the message is not a list message.
LRESULT AfxOwnerDataListProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled);

// LVSCW_AUTOSIZE_USEHEADER on the last column (nColumn) of either kind of
// list: it fills the rest of the width, at least its header's. Measured from
// the widget, whose viewport follows its size only after a resize has been
// handled (WM_SIZE comes first).
void AfxFillLastColumn(QTreeView* view, int nColumn);
