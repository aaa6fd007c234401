#pragma once
// Stands in for the application launch bar until it is built: an empty bar
// docked at the top of the main frame, with the calls the frame makes. It
// has no applications, so it handles no command and offers no description.

#include "platform/core/String.h"
#include "platform/ui/Bars.h"

// The launch bar's command ranges: applet menu items, then applications.
#define ID_LAUNCH_APPLET_FIRST 57195
#define ID_LAUNCH_APPLET_LAST 57214
#define ID_LAUNCH_APP_FIRST 57215
#define ID_LAUNCH_LAST 57343

class CAppLaunchBar : public CToolBar {
 public:
  // Creates the bar at the top of pFrame.
  BOOL CreateBar(CFrameWnd* pFrame);
  void InitApplications() {}
  void RecalcButtons(BOOL) {}
  void SetButtonOptions(BOOL, BOOL) {}
  void RebuildInternetMenu() {}
  // The toolbar dialog: FALSE, nothing chosen.
  BOOL ConfigureToolbar(BOOL* pbLargeButtons, BOOL* pbToolTips);
  CString GetDescriptionForId(UINT) const { return CString(); }
  CString GetAppletDescription(UINT) const { return CString(); }
};
