#pragma once
// Stands in for the "Application Association" property sheet (the helper
// applications page) until the connection settings pages are built: it
// shows nothing and changes nothing.

#include "platform/core/WinTypes.h"
#include "platform/ui/MessageBox.h"

class CWnd;

class CSettingsGeneric {
 public:
  CSettingsGeneric(LPCTSTR, CWnd*) {}
  INT_PTR DoModal() { return IDCANCEL; }
};
