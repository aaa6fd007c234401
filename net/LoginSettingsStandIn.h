#pragma once
// Stands in for the "Login Settings" property sheet (connection type, phone
// number, start-up application) until the connection settings pages are
// built: it shows nothing and changes nothing.

#include "platform/core/WinTypes.h"
#include "platform/ui/MessageBox.h"

class CWnd;

class CLoginSettings {
 public:
  CLoginSettings(LPCTSTR, CWnd*) {}
  INT_PTR DoModal() { return IDCANCEL; }
};
