/*
 * Splits the stored command text into a program and its arguments, appends the downloaded file's
 * name as the last argument and launches the program, in the file's directory when its path has
 * one; a failed start shows a message naming the command text.
 */
#include "net/HelperLaunch.h"

#include <vector>

#include "net/NetStrings.h"
#include "platform/core/Home.h"
#include "platform/core/Launch.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

BOOL LaunchHelper(const char* pszApplication, const char* pszFile) {
  std::vector<CString> args = AfxSplitCommandLine(pszApplication ? pszApplication : "");
  BOOL started = FALSE;
  if (!args.empty() && pszFile) {
    CString program = args.front();
    args.erase(args.begin());
    // The helper starts in the file's directory with the file's name.
    CString file = AfxPathFromStored(pszFile);
    CString dir;
    // A bare name has no directory part, so the program starts with no directory given.
    if (file.Find('/') >= 0) {
      dir = AfxPathDirectory(file);
      file = AfxPathBaseName(file);
    }
    args.push_back(file);
    started = AfxLaunchProgram(program, args, dir.IsEmpty() ? nullptr : dir.c_str());
  }
  if (!started) {
    CString text;
    text.Format(IDS_WEB_CANNOT_LAUNCH, pszApplication ? pszApplication : "");
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
  }
  return started;
}
