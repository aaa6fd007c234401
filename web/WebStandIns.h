#pragma once
// Stands in for the parts of the web browser not built yet, behind the names
// the web view calls them by. None pretends to succeed:
// - the "Viewer Setup" dialog answers Cancel;
// - the download window starts no transfer: it says "Cannot save file." and
//   drops the request;
// The web settings, the disk cache, history and helper stores, the bookmarks
// (Bookmarks.h), the DDE server (DdeServer.h) and the web dialogs
// (WebDialogs.h) are real.

#include <memory>

#include "net/WebRequest.h"
#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "shell/StandInClass.h"
#include "web/DdeServer.h"
#include "web/GopherClient.h"
#include "web/GopherSearchDialog.h"
#include "web/StoreStandIns.h"
#include "web/WebDialogs.h"
#include "web/WebDoc.h"
#include "web/WebHelperTable.h"

class CWnd;

// The "Viewer Setup" box for a document the browser does not show: on IDOK
// the file to save to or the application chosen. The stand-in answers
// IDCANCEL.
class CViewerSetupDlg {
 public:
  CViewerSetupDlg(const char* /*pszUrlPath*/, CWnd* /*pParent*/) {}
  int DoModal();
  CString m_strMimeType;
  CString m_strFileName;
  CString m_strApplication;
};

// Starts a download window for the request, which it takes over. The
// stand-in fetches nothing: it says "Cannot save file." and answers FALSE.
BOOL StartDownloadWindow(std::unique_ptr<CWebRequest> pRequest);
