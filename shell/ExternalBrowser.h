#pragma once
// Handing a web address to an installed outside browser instead of the
// program's own web window.
//
// Two browsers can be chosen in the profile ([Toolbar] IE and NS). Each is
// found through its registration, the default value of the registry key
// HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion\App Paths\"
// + "IEXPLORE.EXE" or "Netscape.EXE": the browser's command, to which the URL
// is added as the last argument. The registrations are seeded from the
// user's environment on first use: IEXPLORE.EXE with the desktop's default
// web browser (else the first browser of $BROWSER), Netscape.EXE with the
// first browser of $BROWSER (else the desktop's default).

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The registry keys of the two browsers, below HKEY_LOCAL_MACHINE.
extern const char kInternetExplorerKey[];
extern const char kNetscapeKey[];

// TRUE for the URLs an outside browser may be given: those whose scheme is
// http, https, ftp, gopher, file or mailto (in any case).
BOOL IsExternalBrowserUrl(const char* pszUrl);

// Starts the browser with the URL as its own last argument, whatever its
// length. 1 once the browser runs. 0 after a message box when the browser is
// not registered ("Error: RegOpenKeyEx(<key>) = <code>"), its registration
// cannot be read ("Error: RegQueryValueEx = <code>") or its program cannot
// start; 0 without a message when the URL is not one for an outside browser.
int LaunchInternetExplorer(const char* url);
int LaunchNetscape(const char* url);

// The choice every place that opens a page follows: when [Toolbar] IE of the
// profile is not 0, Internet Explorer's registration; otherwise when NS is
// not 0, Netscape's; when neither is set or the browser does not start, the
// program's own web window (the services table's openUrlInWebWindow, with
// bNewWindow). The settings are read at every call. TRUE when a browser
// started or the web window took the URL.
BOOL OpenUrlInChosenBrowser(const char* pszUrl, BOOL bNewWindow);

// Writes the two registrations from the environment; a browser the
// environment does not name keeps the registration it has. The launchers do
// it once per run, before their first look at the registry.
void SeedBrowserRegistrations();
