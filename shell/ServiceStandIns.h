#pragma once
// Stand in for what the application shell uses of the service windows (mail,
// compose, web, news, IRC, FTP, Telnet) until each service is built: the
// document, frame and view classes of their templates, which open empty
// windows, and the few services the shell calls. Each service replaces its
// part of this file.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"

#define WENDARO_STANDIN_CLASS(name, base) \
  class name : public base {              \
    DECLARE_DYNCREATE(name)               \
  };

// Mail reader (template 3) and compose (template 11).
WENDARO_STANDIN_CLASS(CGetMailDoc, CDocument)
WENDARO_STANDIN_CLASS(CGetMailMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CMailMsgView, CView)
WENDARO_STANDIN_CLASS(CSendMailDoc, CDocument)
WENDARO_STANDIN_CLASS(CSendMailMDIChildWnd, CQVMDIChildWnd)

// The compose view keeps the address and subject it was opened with.
class CSendMailView : public CView {
  DECLARE_DYNCREATE(CSendMailView)

 public:
  CString m_strTo;
  CString m_strSubject;
};

// FTP (7), web (9), Telnet (4).
WENDARO_STANDIN_CLASS(CFtpDoc, CDocument)
WENDARO_STANDIN_CLASS(CFtpMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CFtpFileView, CView)
WENDARO_STANDIN_CLASS(CWebDoc, CDocument)
WENDARO_STANDIN_CLASS(CWWWMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CWebView, CView)
WENDARO_STANDIN_CLASS(CTelnetDoc, CDocument)
WENDARO_STANDIN_CLASS(CTelnetMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CTelnetView, CView)

// IRC server (6), channel (263) and channel list (6).
class CIRCMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CIRCMDIChildWnd)

 public:
  BOOL LoadToolbar() override { return TRUE; }
};
WENDARO_STANDIN_CLASS(CIRCDoc, CDocument)
WENDARO_STANDIN_CLASS(CIrcMainWnd, CIRCMDIChildWnd)
WENDARO_STANDIN_CLASS(CIRCView, CView)
WENDARO_STANDIN_CLASS(CIrcChanDoc, CDocument)
WENDARO_STANDIN_CLASS(CIrcChanWnd, CIRCMDIChildWnd)
WENDARO_STANDIN_CLASS(CIrcListDoc, CDocument)
WENDARO_STANDIN_CLASS(CIrcListMdiWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CIrcListView, CView)

// News reader (128, three views), posting (17), outbox (18).
WENDARO_STANDIN_CLASS(CNewsDoc, CDocument)
WENDARO_STANDIN_CLASS(CNewsMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CNewsView, CView)
WENDARO_STANDIN_CLASS(CNewsGroupView, CView)
WENDARO_STANDIN_CLASS(CArticleHeaderView, CView)
WENDARO_STANDIN_CLASS(CPostNewsDoc, CDocument)
WENDARO_STANDIN_CLASS(CPostNewsMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CPostNewsView, CView)
WENDARO_STANDIN_CLASS(COutboxDoc, CDocument)
WENDARO_STANDIN_CLASS(COutboxMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(COutboxView, CView)

#undef WENDARO_STANDIN_CLASS

// A request for a compose window: the shell fills the address and subject.
struct CComposeRequest {
  CString m_strTo;
  CString m_strSubject;
};

// Opens a compose window for the request. FALSE while another one is being
// opened, when a compose window exists already, or when it cannot be made.
BOOL OpenComposeWindow(const CComposeRequest* pRequest);

// The new-mail notifier; not built, so none is started and there is never
// one to stop.
class CNotifyWnd;
void StartMailNotifier();
void StopMailNotifier();

// The browser's DDE server and the web stores: nothing to register, load or
// save until the browser is built.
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
