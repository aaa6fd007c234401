#pragma once
// Stands in for the mail windows until they are built: the mail reader's
// frame (template 3, whose document is CGetMailDoc; its view is the message
// text pane of MailMsgView.h) and the compose classes (template 11), which
// open empty windows, the opening of a compose window, and the new-mail
// notifier, of which none is ever started.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/ComposeRequest.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

// The mail reader frame keeps only its busy flag.
class CGetMailMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CGetMailMDIChildWnd)

 public:
  // 1 while a POP3 job that the reader started runs.
  void SetBusy(int nBusy) { m_nBusy = nBusy; }
  int IsBusy() const { return m_nBusy; }

 private:
  int m_nBusy = 0;
};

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
