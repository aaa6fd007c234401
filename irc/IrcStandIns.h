#pragma once
// Stands in for the IRC windows until they are built: the server (6),
// channel (263) and channel list (6) classes open empty windows.

#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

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
