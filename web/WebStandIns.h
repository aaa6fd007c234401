#pragma once
// Stands in for the parts of the web browser not built yet, behind the names
// the web view calls them by. None pretends to succeed:
// - the "User Authentication" dialog answers Cancel, and the "Association"
//   dialog answers that no application was chosen;
// - the History, Find, Save, Document Source, preferences and printing
//   commands are not there: their menu items stay disabled, and the keys
//   that reach them beep.
// The web settings, the disk cache, history and helper stores, the bookmarks
// (Bookmarks.h) and the DDE server (DdeServer.h) are real, and so are the
// download window and the viewer dialogs (included here for the callers that
// reach them through this header).

#include <memory>

#include "net/WebRequest.h"
#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "shell/StandInClass.h"
#include "web/DdeServer.h"
#include "web/GopherClient.h"
#include "web/GopherSearchDialog.h"
#include "web/SaveFileDlg.h"
#include "web/StoreStandIns.h"
#include "web/ViewerSetupDlg.h"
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
