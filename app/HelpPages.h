#pragma once
// The program's help: its own HTML pages, installed with the program
// (AfxGetHelpDir, platform/core/Home.h), shown in the user's web browser.
//
// The pages: "index.html" (the contents), "using.html" (how the help works)
// and one page for each service window ("mail.html", "news.html",
// "web.html", "ftp.html", "telnet.html", "irc.html"), with "connect.html" and
// "files.html" for connecting and opening files.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

inline constexpr const char kHelpIndexPage[] = "index.html";
inline constexpr const char kHelpUsingPage[] = "using.html";

// The help page of the service window whose template has the resource id
// (the mail reader, compose, FTP, web, Telnet, IRC and news windows); the
// contents page for any other id, and for 0 (no service window).
const char* HelpPageForTemplate(UINT nIDResource);

// The full path of the installed page, or an empty text when the help pages
// or that page are not installed.
CString GetHelpPagePath(const char* pszPage);

// Shows the page: in the desktop's default web browser, else in the browser
// that $BROWSER names, else in the program's own web window. When the page
// is not installed the user is told so ("The help pages of Wendaro are not
// installed."); when no browser takes it, where the pages are. TRUE when a
// browser or the web window took the page.
BOOL ShowHelpPage(const char* pszPage);
