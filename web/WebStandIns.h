#pragma once
// Stands in for the parts of the web browser not built yet, behind the names
// the web view calls them by. None pretends to succeed:
// - the web document (CWebDoc) holds nothing;
// - the gopher client cannot connect, and the gopher search box answers
//   Cancel;
// - the "User Authentication" dialog answers Cancel, and the "Association"
//   dialog answers that no application was chosen;
// - the view's listing pages (FTP directories) are not made: the session is
//   closed with "Cannot execute command on FTP server.";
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
#include "web/SaveFileDlg.h"
#include "web/StoreStandIns.h"
#include "web/ViewerSetupDlg.h"
#include "web/WebHelperTable.h"

class CWnd;

WENDARO_STANDIN_CLASS(CWebDoc, CDocument)

// The gopher client of the browser: it cannot connect.
class CGopherClient {
 public:
  CGopherClient(CWnd* /*pOwner*/, CWnd* /*pStatusWindow*/) {}
  BOOL Connect(const char* /*pszHost*/, int /*nPort*/) { return FALSE; }
  // The reply so far: none.
  const char* GetData() const { return nullptr; }
  long GetSize() const { return 0; }
  CWebRequest request;
};

// The "Gopher Searchable Index" box: Cancel, with no words.
class CGopherSearchDialog {
 public:
  explicit CGopherSearchDialog(CWnd* /*pParent*/ = nullptr) {}
  int DoModal();
  CString m_strText;
};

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
