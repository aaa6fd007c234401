#pragma once
// Inside the UI layer only: the model-backed list views (LVS_OWNERDATA),
// whose rows the parent serves on demand (ListCtrl.h).

#include <Qt>

#include "platform/ui/ListCtrl.h"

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
