/*
 * Builds the unknown-file-kind message from the extension of the file name and shows it over the
 * main window.
 */
#include "shell/FileKind.h"

#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "shell/ShellStrings.h"

void ShowUnknownFileKind(const CString& strPath) {
  CString name = strPath.Mid(strPath.ReverseFind('/') + 1);
  int nDot = name.ReverseFind('.');
  // The kind is the extension with its dot: "/tmp/a.xyz" gives ".xyz". A name with no dot, or
  // whose only dot comes first (".rc"), is used whole.
  CString kind = nDot > 0 ? name.Mid(nDot) : name;
  CString reason;
  AfxFormatString1(reason, IDS_NO_PROGRAM_FOR_FILE, kind);
  CString text = AfxLoadString(IDS_CANNOT_DETERMINE_FILE_TYPE) + "\n\n" + reason;
  CWnd* pMain = AfxGetMainWnd();
  AfxShowMessageBox(pMain ? pMain->GetSafeHwnd() : nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION,
                    IDS_CANNOT_DETERMINE_FILE_TYPE);
}
