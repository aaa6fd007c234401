#pragma once
// What the user's desktop knows about browsers and files, in place of the
// platform registry's browser registrations and file associations: the
// default web browser (xdg-settings and its desktop entry), the browser the
// environment names ($BROWSER), the types the shared MIME database gives
// file names, and whether a file is a program.
//
// Commands come back as parameter texts that AfxSplitCommandLine
// (Launch.h) splits into the program and its arguments.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The desktop's default web browser: the desktop entry that
// `xdg-settings get default-web-browser` names, found in the applications
// folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, gives its Exec line without
// the field codes (%u, %U, %f ...), so the URL can be added as the last
// argument. FALSE, strCommand untouched, when xdg-settings is missing or
// fails, or the entry or its program cannot be found.
BOOL AfxGetDefaultBrowserCommand(CString& strCommand);

// The first entry of $BROWSER (a colon-separated list of commands) whose
// program is installed, without its "%s" placeholder word. FALSE, strCommand
// untouched, when the variable is unset or names no installed program.
BOOL AfxGetEnvironmentBrowserCommand(CString& strCommand);

// The desktop's open command for files with the extension pszExtension
// (without the dot, lower case): "xdg-open \"%1\"" when the shared MIME
// database knows a type for such file names and xdg-open is installed.
// FALSE, strCommand untouched, otherwise.
BOOL AfxGetAssociatedCommand(const char* pszExtension, CString& strCommand);

// TRUE when the file is a program or a script by its name or its content:
// an executable or shared object, a script (including one that starts with
// "#!"), a desktop entry, a Windows program or shortcut, a Java archive, a
// self-installing image or a software package. A file that cannot be read is
// judged by its name alone.
BOOL AfxIsProgramFile(const char* pszPath);
