#include "web/WebStandIns.h"

IMPLEMENT_DYNCREATE(CWebDoc, CDocument)
IMPLEMENT_DYNCREATE(CWWWMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CWebView, CView)

CDdeServer g_DdeServer;
CWebSettings g_WebSettings;
