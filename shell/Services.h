#pragma once
// The table of services that one part of the program offers another it does
// not link: a service window (mail, news, web, FTP, Telnet, IRC) never
// includes another service's headers; it calls an entry here. The top of the
// program (the application object, which links every service) fills the
// entries in at start-up; tests fill in what they need.
//
// Every entry may be empty (a service not built, a test, a tool): callers
// test it first and treat an empty entry as the service refusing, exactly as
// the entry's own refusal reads below. Entries are called on the user
// interface thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "shell/ComposeRequest.h"
#include "shell/FtpLinkSession.h"

// A Telnet destination from a telnet: link: host and port (23 when the link
// names none).
struct CTelnetTarget {
  CString m_strHost;
  int m_nPort = 23;
};

// One record of the browser's helper applications: its extensions
// (comma-joined) and the application that opens them.
struct CHelperApp {
  CString m_strExtensions;
  CString m_strApplication;
};

struct CShellServices {
  // Opens a compose ("Send Mail") window filled from the request (which may
  // be null: an empty window): its To, Cc and Subject fields, cleaned of
  // line breaks and control characters, and its body in the format the
  // request names (shell/ComposeRequest.h). FALSE when it refused (a compose
  // window is open or being opened) or failed; it shows no message, each
  // caller reacts as it must. Offered by the mail windows.
  std::function<BOOL(const CComposeRequest* pRequest)> openComposeWindow;

  // Shows a URL in the program's own web window: the first one (restored
  // when minimized, else activated) when bNewWindow is FALSE and one exists,
  // else a new one. The result is the window's: TRUE once it loads the URL;
  // FALSE when it does not, and when no window could be found or made (with
  // ten open, the user has been told). Offered by the web browser. Outside
  // browsers are in shell/ExternalBrowser.h, with the choice between them
  // and this window that every caller follows.
  std::function<BOOL(const CString& strUrl, BOOL bNewWindow)> openUrlInWebWindow;

  // The kind of a local file (shell/FileKind.h): plain text (also a name
  // without an extension), a sound, picture or HTML kind, or FILEKIND_HELPER
  // with the command of the outside program in strCommand (a program path or
  // a command line where "%1" stands for the file). It may ask the user to
  // choose a program for an unknown extension. Negative when no kind is known
  // and no program was chosen: the caller then shows "Cannot determine file
  // type." (IDS_CANNOT_DETERMINE_FILE_TYPE, shell/ShellStrings.h). Offered
  // by the file opener, as is openFile.
  std::function<int(const CString& strPath, CString& strCommand)> getFileKind;
  // Opens a local file by its kind and command (from getFileKind). TRUE when
  // the file was handed to a viewer, player, window or program. FALSE when it
  // was not: sound, picture, text and program failures are silent; a program
  // or script file is never run, nor handed to an outside program (the user
  // is told), and any other file goes to an outside program only when the
  // user agrees.
  std::function<BOOL(const CString& strPath, int nKind, const CString& strCommand)> openFile;

  // The browser's helper applications, the table the file opener consults
  // first. listHelperApps appends to the vector, in the table's order, every
  // record that opens its extensions with an application. setHelperApp
  // makes the application the helper of one extension (lower case, without
  // the dot); clearHelperApp takes the choice away from the extension. Both
  // act at once. Offered by the file opener; used by the helper-application
  // settings page.
  std::function<void(std::vector<CHelperApp>& apps)> listHelperApps;
  std::function<void(const CString& strExtension, const CString& strApplication)> setHelperApp;
  std::function<void(const CString& strExtension)> clearHelperApp;

  // Opens a Telnet window connected to the target. FALSE while another
  // opening is under way or when the window cannot be made. Offered by the
  // Telnet window.
  std::function<BOOL(const CTelnetTarget& target)> openTelnetSession;

  // A new, unopened session of the ftp: link service (shell/FtpLinkSession.h
  // says how it is driven); the caller owns it, and destroying it closes its
  // connections. Null when the service cannot make one. Offered by the FTP
  // service; used by the web browser for ftp: addresses and FTP downloads.
  std::function<std::unique_ptr<CFtpLinkSession>()> createFtpLinkSession;

  // Shows a text (plain text, never markup) in a modeless read-only text
  // window over the main window, with the title given; the window deletes
  // itself when closed. Offered by the web browser's text window.
  std::function<void(const CString& strTitle, const CString& strText)> showTextWindow;
};

// The one table of the process.
CShellServices& ShellServices();
