#pragma once
// Stands in for the web browser until it is built: the classes of the web
// template (9), which open empty windows, the browser's DDE server and the
// web settings with their stores, which have nothing to register, load or
// save.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

WENDARO_STANDIN_CLASS(CWebDoc, CDocument)
WENDARO_STANDIN_CLASS(CWWWMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CWebView, CView)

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
};
extern CDdeServer g_DdeServer;
extern CWebSettings g_WebSettings;
