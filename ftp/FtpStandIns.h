#pragma once
// Stands in for the FTP window (template 7) until it is built: its classes
// open an empty window.

#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

WENDARO_STANDIN_CLASS(CFtpDoc, CDocument)
WENDARO_STANDIN_CLASS(CFtpMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CFtpFileView, CView)
