#pragma once
// Inside the UI layer only: the model-backed list views (LVS_OWNERDATA),
// whose rows the parent serves on demand (ListCtrl.h).

#include "platform/ui/ListCtrl.h"

// Makes the widgets of a model-backed list being created.
void AfxCreateOwnerDataList(CWnd* pWnd, const CREATESTRUCT& cs);

// The list messages of a model-backed list; *pHandled stays FALSE when the
// window is no such list or the message is not a list message.
LRESULT AfxOwnerDataListProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled);
