#include "app/AppLaunchBar.h"

BOOL CAppLaunchBar::CreateBar(CFrameWnd* pFrame) { return Create(pFrame, WS_CHILD | WS_VISIBLE | CBRS_TOP); }

BOOL CAppLaunchBar::ConfigureToolbar(BOOL*, BOOL*) { return FALSE; }
