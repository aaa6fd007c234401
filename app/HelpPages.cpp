/*
 * Finds and shows the program's installed help pages. HelpPageForTemplate maps a service window's
 * template id to its page, GetHelpPagePath turns a page name into an existing file, and
 * ShowHelpPage turns that file into a file URL and hands it to the first browser that accepts it.
 */
#include "app/HelpPages.h"

#include <cstring>
#include <vector>

#include "app/FileOpener.h"
#include "platform/core/Desktop.h"
#include "platform/core/Home.h"
#include "platform/core/Launch.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"

namespace {

struct TemplatePage {
  UINT nIDResource;
  const char* pszPage;
};
// The service templates' resource ids (the news reader's three share 128).
constexpr TemplatePage kTemplatePages[] = {
    {3, "mail.html"}, {11, "mail.html"}, {7, "ftp.html"},    {9, "web.html"},   {4, "telnet.html"},
    {6, "irc.html"},  {263, "irc.html"}, {128, "news.html"}, {17, "news.html"}, {18, "news.html"},
};

HWND MainWindow() {
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->GetSafeHwnd() : nullptr;
}

// Starts the browser command with the URL as its own last argument.
BOOL LaunchBrowserCommand(const CString& command, const CString& url) {
  std::vector<CString> args = AfxSplitCommandLine(command);
  if (args.empty()) return FALSE;
  CString program = args.front();
  args.erase(args.begin());
  // The URL is added as its own argument after splitting, so characters in it are never parsed as
  // part of the command.
  args.push_back(url);
  int nError = 0;
  if (AfxLaunchProgram(program, args, nullptr, &nError)) return TRUE;
  TRACE("Cannot start the browser %s: %s\n", program.c_str(), std::strerror(nError));
  return FALSE;
}

}  // namespace

const char* HelpPageForTemplate(UINT nIDResource) {
  // The first row with the id wins; any id not in the table, 0 included, gives the index page.
  for (const TemplatePage& row : kTemplatePages)
    if (row.nIDResource == nIDResource) return row.pszPage;
  return kHelpIndexPage;
}

CString GetHelpPagePath(const char* pszPage) {
  CString dir = AfxGetHelpDir();
  // Empty when the help folder is unknown, when no page is named, or when the file is missing.
  if (dir.IsEmpty() || !pszPage || !*pszPage) return CString();
  CString path = AfxPathJoin(dir, pszPage);
  return AfxFileExists(path) ? path : CString();
}

BOOL ShowHelpPage(const char* pszPage) {
  CString path = GetHelpPagePath(pszPage);
  if (path.IsEmpty()) {
    AfxShowMessageBox(MainWindow(), AfxLoadString(IDS_NO_HELP_INSTALLED), nullptr, MB_OK | MB_ICONINFORMATION,
                      IDS_NO_HELP_INSTALLED);
    return FALSE;
  }
  CString url = PathToFileUrl(path);
  CString command;
  // Each step is tried only when the one before cannot start a browser: the default browser, then
  // $BROWSER, then the web window.
  if (AfxGetDefaultBrowserCommand(command) && LaunchBrowserCommand(command, url)) return TRUE;
  if (AfxGetEnvironmentBrowserCommand(command) && LaunchBrowserCommand(command, url)) return TRUE;
  const CShellServices& services = ShellServices();
  if (services.openUrlInWebWindow && services.openUrlInWebWindow(url, FALSE)) return TRUE;
  CString text;
  // The message gives the help folder, so the user can open the pages by hand.
  AfxFormatString1(text, IDS_HELP_NO_BROWSER, AfxPathDirectory(path));
  AfxShowMessageBox(MainWindow(), text, nullptr, MB_OK | MB_ICONEXCLAMATION, IDS_HELP_NO_BROWSER);
  return FALSE;
}
