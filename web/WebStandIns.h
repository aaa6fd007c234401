#pragma once
// Stands in for the parts of the web browser not built yet, behind the names
// the web view calls them by. None pretends to succeed:
// - the "User Authentication" and "Viewer Setup" dialogs answer Cancel, and
//   the "Association" dialog answers that no application was chosen;
// - the download window starts no transfer: it says "Cannot save file." and
//   drops the request;
// - the History, Find, Save, Document Source, preferences and printing
//   commands are not there: their menu items stay disabled, and the keys
//   that reach them beep.
// The web settings, the disk cache, history and helper stores, the bookmarks
// (Bookmarks.h) and the DDE server (DdeServer.h) are real.

#include <memory>

#include "net/WebRequest.h"
#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "shell/StandInClass.h"
#include "web/DdeServer.h"
#include "web/GopherClient.h"
#include "web/GopherSearchDialog.h"
#include "web/StoreStandIns.h"
#include "web/WebDoc.h"
#include "web/WebHelperTable.h"

class CWnd;

// The "User Authentication" box: the caller sets the server and the
// document, runs it and on IDOK reads the user name and password. The
// stand-in answers IDCANCEL.
class CUserAuthDialog {
 public:
  explicit CUserAuthDialog(CWnd* /*pParent*/ = nullptr) {}
  int DoModal();
  CString m_strServer;
  CString m_strDocument;
  CString m_strUser;
  CString m_strPassword;
};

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

// The "Association" dialog: the caller presets the extension, runs it
// modally and, on IDOK, reads the application the user chose. The stand-in
// shows nothing and answers IDCANCEL with no application.
class CAssociationDialog {
 public:
  explicit CAssociationDialog(CWnd* /*pParent*/ = nullptr) {}
  int DoModal();

  CString m_strExtension;
  CString m_strApplication;
};
