#pragma once
// CFileOpener: opens a local file for the user by its kind. Every place that
// opens a file (File/Open, mail and news attachments, downloaded files) asks
// for the kind first, then opens the file by that kind: sounds go to the
// sound player, plain text to a text window, pictures to the graphic viewer,
// HTML pages to the chosen browser, anything else to an outside program
// (the user's helper application for the extension, or the desktop's
// association). The rest of the program reaches it through the services
// table (getFileKind, openFile).
//
// No file is ever run as a program: a program or script is neither run nor
// handed to an outside program, and any other file goes to an outside
// program only after the user has agreed.

#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "shell/FileKind.h"

struct CShellServices;

class CFileOpener {
 public:
  // The kind of the file at pszPath by its extension (shell/FileKind.h):
  // text when the name has no extension (or the last dot lies in a folder
  // name); else, with the extension in lower case, the user's helper
  // application (FILEKIND_HELPER), the built-in table, the desktop's
  // association (FILEKIND_HELPER), or the application the user picks in the
  // "Association" dialog, which is then recorded as the helper. For
  // FILEKIND_HELPER strCommand holds the program or command line. FILEKIND_NONE
  // when none applies; the caller then shows "Cannot determine file type.".
  int GetFileKind(LPCTSTR pszPath, CString& strCommand);

  // Opens the file (an absolute path) by its kind: sounds (0, 1, 2, 3, 5) are
  // played; text is shown in a text window titled with the path when it can
  // be read and is not empty; pictures in the graphic viewer; HTML as a file
  // URL in the chosen browser (shell/ExternalBrowser.h); FILEKIND_HELPER with
  // pszCommand after the user agrees (see BuildHelperArguments). AIFF and
  // unknown kinds do nothing. TRUE when the file was handed on.
  BOOL OpenFile(LPCTSTR pszPath, int nKind, LPCTSTR pszCommand);
};

// The desktop's association for files with the extension (without the dot,
// lower case): TRUE with its command ("xdg-open" with "%1" for the file);
// FALSE when the desktop knows no type for such files or cannot open them.
BOOL FindShellOpenCommand(const char* pszExtension, CString& strCommand);

// "file://localhost" and the absolute path, every byte other than a letter,
// digit, '-', '.', '_', '~' and '/' percent-encoded (blanks, '#', '%', '?',
// backslashes and non-ASCII bytes among them), so the URL names exactly the
// file.
CString PathToFileUrl(const char* pszPath);

// The argument vector that runs a helper command for a file: the command is
// split into arguments (blanks separate, double quotes group); when it holds
// "%1" after its first character, the first "%1" is replaced by the path
// inside the argument it lies in, otherwise the path is added as the last
// argument. The path is always exactly one argument or part of one, however
// it is written. FALSE when the command is empty, holds control characters,
// or would run the file itself as the program.
BOOL BuildHelperArguments(const char* pszCommand, const char* pszPath, std::vector<CString>& argv);

// The browser's helper applications (the web browser's helper table).
// FindHelperApp: the application recorded for the extension; FALSE, and
// strApplication untouched, when none. SetHelperApp records one,
// ClearHelperApp removes the choice. GetFirstHelperAppPosition and
// GetNextHelperApp walk the records that name an application (0 ends).
BOOL FindHelperApp(const char* pszExtension, CString& strApplication);
void SetHelperApp(const char* pszExtension, const char* pszApplication);
void ClearHelperApp(const char* pszExtension);
POSITION GetFirstHelperAppPosition();
POSITION GetNextHelperApp(POSITION pos, CString& strExtensions, CString& strApplication);

// Fills the services table's getFileKind, openFile and the helper
// application entries.
void InstallFileOpenerServices(CShellServices& services);
