/*
 * Opens a URL in an outside browser by reading the command stored as the default value of one of
 * two registry keys, splitting it into a program and its arguments, and starting the program with
 * the URL added as the last argument. OpenUrlInChosenBrowser picks the key from the profile and
 * falls back to the web-window service. LaunchBrowser checks the URL's scheme, seeds the
 * registrations once per run through g_bSeeded, reads the command and reports each failure in a
 * message box. SeedBrowserRegistrations fills both keys from the desktop's and the environment's
 * browser commands.
 */
#include "shell/ExternalBrowser.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/Desktop.h"
#include "platform/core/Launch.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"

const char kInternetExplorerKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";
const char kNetscapeKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.EXE";

namespace {

// The registered command is read into a buffer of this size; a longer one
// is an error, never cut.
constexpr DWORD kCommandBufferSize = 260;

// SeedBrowserRegistrations sets this itself. Seeding therefore runs at most once per process, even
// when it writes nothing or is called directly.
bool g_bSeeded = false;

// The box is owned by the main window when there is one, and by no window otherwise. nID is passed
// on as the box's string id.
void ShowError(const CString& text, UINT nID) {
  CWnd* pMain = AfxGetMainWnd();
  AfxShowMessageBox(pMain ? pMain->GetSafeHwnd() : nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION, nID);
}

CString Number(long n) {
  CString text;
  text.Format("%ld", n);
  return text;
}

// Failure is silent: when the key cannot be created or opened, nothing is written and the key
// keeps whatever value it had. The byte count includes the terminating NUL, as REG_SZ expects.
void Register(const char* pszKey, const CString& command) {
  HKEY hKey = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, pszKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &hKey, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueEx(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                static_cast<DWORD>(command.GetLength() + 1));
  RegCloseKey(hKey);
}

// Reads the browser's registered command; FALSE after the message box.
BOOL ReadRegisteredCommand(const char* pszKey, CString& command) {
  HKEY hKey = nullptr;
  LONG result = RegOpenKeyEx(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey);
  if (result != ERROR_SUCCESS) {
    CString text;
    AfxFormatString2(text, IDS_REG_OPEN_FAILED, pszKey, Number(result));
    ShowError(text, IDS_REG_OPEN_FAILED);
    return FALSE;
  }
  // The buffer is one byte longer than cb and zero-filled, so a value that fills all 260 bytes
  // without its own NUL still ends in one. A longer value makes the query fail, and that is
  // reported as a query error.
  char buffer[kCommandBufferSize + 1] = {};
  DWORD cb = kCommandBufferSize, type = 0;
  result = RegQueryValueEx(hKey, "", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &cb);
  RegCloseKey(hKey);
  // A value of any other type is reported through the same query-failed message, with
  // ERROR_FILE_NOT_FOUND as its code. A REG_EXPAND_SZ value is used as it stands, without
  // expanding its variables.
  if (result == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) result = ERROR_FILE_NOT_FOUND;
  if (result != ERROR_SUCCESS) {
    CString text;
    AfxFormatString1(text, IDS_REG_QUERY_FAILED, Number(result));
    ShowError(text, IDS_REG_QUERY_FAILED);
    return FALSE;
  }
  command = buffer;
  return TRUE;
}

int LaunchBrowser(const char* pszKey, const char* url) {
  // This is checked before anything else, so an unsupported scheme neither seeds the registry nor
  // shows a message.
  if (!IsExternalBrowserUrl(url)) return 0;
  if (!g_bSeeded) SeedBrowserRegistrations();
  CString command;
  if (!ReadRegisteredCommand(pszKey, command)) return 0;
  std::vector<CString> args = AfxSplitCommandLine(command);
  CString program = args.empty() ? CString() : args.front();
  if (!args.empty()) args.erase(args.begin());
  // The URL is one argument of its own, however long and whatever it holds.
  args.emplace_back(url);
  // ENOENT is the starting value, so an empty command, which never reaches the launcher, still
  // gets a reason in the message. The launcher is given the address of error and may overwrite it.
  int error = ENOENT;
  if (!program.IsEmpty() && AfxLaunchProgram(program, args, nullptr, &error)) return 1;
  CString text;
  AfxFormatString2(text, IDS_BROWSER_START_FAILED, program, std::strerror(error));
  ShowError(text, IDS_BROWSER_START_FAILED);
  return 0;
}

}  // namespace

BOOL IsExternalBrowserUrl(const char* pszUrl) {
  if (!pszUrl) return FALSE;
  CString url(pszUrl);
  int colon = url.Find(':');
  if (colon <= 0) return FALSE;
  CString scheme = url.Left(colon);
  scheme.MakeLower();
  static const char* const kSchemes[] = {"http", "https", "ftp", "gopher", "file", "mailto"};
  for (const char* allowed : kSchemes)
    if (scheme == allowed) return TRUE;
  return FALSE;
}

int LaunchInternetExplorer(const char* url) { return LaunchBrowser(kInternetExplorerKey, url); }

int LaunchNetscape(const char* url) { return LaunchBrowser(kNetscapeKey, url); }

// When the IE setting is on, NS is never tried, even if IE fails to start. A browser that fails
// has already shown its message box before the web window is asked.
BOOL OpenUrlInChosenBrowser(const char* pszUrl, BOOL bNewWindow) {
  CString section = AfxLoadString(IDS_SECTION_TOOLBAR);
  if (GetPrivateProfileInt(section, "IE", 0, g_ProfileFile) != 0) {
    if (LaunchInternetExplorer(pszUrl)) return TRUE;
  } else if (GetPrivateProfileInt(section, "NS", 0, g_ProfileFile) != 0) {
    if (LaunchNetscape(pszUrl)) return TRUE;
  }
  const CShellServices& services = ShellServices();
  return services.openUrlInWebWindow ? services.openUrlInWebWindow(pszUrl, bNewWindow) : FALSE;
}

// When both commands exist, each key gets its preferred source. When only one exists, both keys
// get it: a $BROWSER command "b" alone writes "b" under both keys.
void SeedBrowserRegistrations() {
  g_bSeeded = true;
  CString desktop, environment;
  BOOL bDesktop = AfxGetDefaultBrowserCommand(desktop);
  BOOL bEnvironment = AfxGetEnvironmentBrowserCommand(environment);
  if (bDesktop || bEnvironment) {
    Register(kInternetExplorerKey, bDesktop ? desktop : environment);
    Register(kNetscapeKey, bEnvironment ? environment : desktop);
  }
}
