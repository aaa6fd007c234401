#pragma once
// Stands in for the launch-bar configuration dialogs until they are built:
// each returns at once as its Cancel button would, so nothing changes. The
// bar calls them where the real dialogs run.

#include "platform/core/WinTypes.h"

class CApplicationInfo;
class CLaunchBar;

// The "Manually Update Application" dialog's Remove button.
#define IDC_UPDATE_APP_REMOVE 25005

// The "Toolbar Configuration" dialog on the bar (modeless with its Auto
// Detect step when bAutoDetect). It sets the bar's changed-by-dialog flag
// when it changed the entries; the stand-in changes nothing.
void RunToolbarConfigDialog(CLaunchBar* pBar, BOOL bAutoDetect);

// The "Manually Update Application" dialog for an entry whose program is
// missing; IDC_UPDATE_APP_REMOVE when the user chose to remove the entry.
// The stand-in answers IDCANCEL: the entry stays as it is.
INT_PTR RunUpdateAppDialog(CLaunchBar* pBar, CApplicationInfo* pEntry);
