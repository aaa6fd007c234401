/*
 * Registers the Telnet document, frame and view classes for MFC dynamic creation.
 */
#include "telnet/TelnetStandIns.h"

IMPLEMENT_DYNCREATE(CTelnetDoc, CDocument)
IMPLEMENT_DYNCREATE(CTelnetMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CTelnetView, CView)
