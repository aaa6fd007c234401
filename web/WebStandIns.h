#pragma once
// Stands in for the parts of the web browser not built yet: the classes of
// the web template (9), which open empty windows whose view loads nothing;
// the browser's DDE server, which has nothing to register; and the
// "Association" dialog, which answers that no application was chosen. The
// stores' stand-ins are in StoreStandIns.h; the web settings are real
// (WebSettings.h).

#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"
#include "web/WebSettings.h"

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
extern CDdeServer g_DdeServer;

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
