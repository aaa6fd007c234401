#pragma once
// Stands in for the mail windows until they are built: the mail reader
// (template 3) and compose (template 11) classes, which open empty windows,
// the opening of a compose window, and the new-mail notifier, of which none
// is ever started.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/ComposeRequest.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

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

// Opens a compose window for the request. FALSE while another one is being
// opened, when a compose window exists already, or when it cannot be made.
BOOL OpenComposeWindow(const CComposeRequest* pRequest);

// The new-mail notifier: none is started, so there is never one to stop.
class CNotifyWnd;
void StartMailNotifier();
void StopMailNotifier();
