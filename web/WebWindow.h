#pragma once
// The program's own web windows as the rest of the program asks for them,
// made from the application's web template (CSuiteAppBase::m_pWebTemplate).
// Without an application or a template there is no web window to be had.

#include "platform/core/WinTypes.h"

class CWebView;

// The most web windows open at once.
constexpr int kMaxWebWindows = 10;

// The first view of the first open web document, or null.
CWebView* FindWebWindow();

// Opens a new web window and returns its view, or null. With ten web windows
// open it beeps, says "Too many browser windows.  Please use an existing
// window." and makes none. With bSuppressHomePage the window does not load
// the home page (the caller has a page for it).
CWebView* CreateWebWindow(BOOL bSuppressHomePage);

// Shows the URL in a web window: unless bNewWindow, the first one (restored
// when minimized, else activated) when there is one; otherwise a new one
// that skips the home page. Returns the view's navigation result, or 0 when
// no window could be had.
int OpenUrlInWebWindow(const char* pszUrl, BOOL bNewWindow);
