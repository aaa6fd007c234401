#pragma once
// Stands in for the web browser until it is built: the classes of the web
// template (9), which open empty windows whose view loads nothing; the
// browser's DDE server and the web settings with their stores, which have
// nothing to register, load or save; the helper-application table, kept in
// memory for the run only; and the "Association" dialog, which answers that
// no application was chosen.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

WENDARO_STANDIN_CLASS(CWebDoc, CDocument)
WENDARO_STANDIN_CLASS(CWWWMDIChildWnd, CQVMDIChildWnd)

class CWebView : public CView {
  DECLARE_DYNCREATE(CWebView)

 public:
  // Starts loading the URL in this view; TRUE once loading has started. The
  // stand-in keeps the URL and loads nothing, so it answers FALSE.
  BOOL NavigateTo(const char* pszUrl);
  // A new view goes to the home page unless the blank-page preference is on.
  void OnInitialUpdate() override;
  // The URL last asked for.
  CString m_strRequestedUrl;
};

class CDdeServer {
 public:
  void Register() {}
};
class CWebSettings {
 public:
  void Load() {}
  void CreatePens() {}
  // The page new web windows start with.
  CString m_strHomePage;
  // A new web view loads the home page only while this is 0.
  static int m_bBlankPage;
};
extern CDdeServer g_DdeServer;
extern CWebSettings g_WebSettings;

// The browser's helper applications: records of an extension list, an
// action and an application path. Extensions are compared exactly (callers
// pass them in lower case).
class CWebHelperTable {
 public:
  enum Action { ActionView = 0, ActionAsk = 1, ActionLaunch = 2 };

  // The application of the first record that holds the extension, launches
  // an application and has a path: TRUE with the path in strApplication;
  // FALSE with strApplication untouched.
  static BOOL FindHelperForExtension(const char* pszExtension, CString& strApplication);
  // Makes the application the extension's helper (action: launch), in the
  // record that holds the extension or in a new one.
  static void SetHelperForExtension(const char* pszExtension, const char* pszApplication);
  // Takes the application choice away from the records that hold the
  // extension (their action becomes asking).
  static void ClearHelperForExtension(const char* pszExtension);
  // Walks the records that launch an application with a path and have at
  // least one extension: the first position (0 when there is none), then
  // each record's extensions (comma-joined) and path with the next position
  // (0 at the end).
  static POSITION FindFirstHelper();
  static POSITION GetNextHelper(POSITION pos, CString& strExtensions, CString& strApplication);
  // Forgets every record (tests).
  static void RemoveAll();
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
