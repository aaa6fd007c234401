#include "mail/ui/MailStandIns.h"

#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CGetMailMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CMailMsgView, CView)

void StartMailNotifier() {}

void StopMailNotifier() {}
