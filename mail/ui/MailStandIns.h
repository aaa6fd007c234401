#pragma once
// Stands in for the compose window until it is built: the compose classes
// (template 11), which open empty windows, the opening of a compose window,
// and the reader's reply record.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/ComposeRequest.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

WENDARO_STANDIN_CLASS(CSendMailDoc, CDocument)
WENDARO_STANDIN_CLASS(CSendMailMDIChildWnd, CQVMDIChildWnd)

// The compose view keeps the address and subject it was opened with.
class CSendMailView : public CView {
  DECLARE_DYNCREATE(CSendMailView)

 public:
  CString m_strTo;
  CString m_strSubject;
};

class CMailMsg;
// The mail reader's reply record, read by the compose view.
struct CReplyForwardInfo {
  int includeOriginal = 1;
  int replyAll = 0;
  CMailMsg* message = nullptr;
};

// Opens a compose window for the request. FALSE while another one is being
// opened, when a compose window exists already, or when it cannot be made.
BOOL OpenComposeWindow(const CComposeRequest* pRequest);
