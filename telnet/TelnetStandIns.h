#pragma once
// Stands in for the Telnet window (template 4) until it is built: its
// classes open an empty window.

#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

WENDARO_STANDIN_CLASS(CTelnetDoc, CDocument)
WENDARO_STANDIN_CLASS(CTelnetMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CTelnetView, CView)
