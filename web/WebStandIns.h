#pragma once
// The web browser's parts, behind the names the web view calls them by.
// Nothing stands in any more: the web settings, the disk cache, history and
// helper stores, the bookmarks (Bookmarks.h), the DDE server (DdeServer.h),
// the web dialogs (WebDialogs.h), the download window and the viewer dialogs
// are real, and included here for the callers that reach them through this
// header.

#include <memory>

#include "net/WebRequest.h"
#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "web/DdeServer.h"
#include "net/GopherClient.h"
#include "web/GopherSearchDialog.h"
#include "web/SaveFileDlg.h"
#include "web/StoreStandIns.h"
#include "web/ViewerSetupDlg.h"
#include "web/WebDialogs.h"
#include "web/WebDoc.h"
#include "web/store/WebHelperTable.h"

class CWnd;

