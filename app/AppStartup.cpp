/*
 * Start-up and idle helpers: they read the /M mail address and the /p password from the joined
 * command line, settle the data directory, word the low-disk question, derive the version strings
 * and decide when a forced exit is due. Each takes its inputs as arguments and keeps no state, so
 * they can be called in any order; ResolveDataDirectory also creates folders and can show a
 * message.
 */
#include "app/AppStartup.h"

#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/ShellStrings.h"

CString JoinCommandLine(int argc, const char* const* argv) {
  CString line;
  // Starting at 1 skips the program's path; an argument that held blanks loses its grouping, so "a
  // b" and "a" "b" join alike.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

namespace {

// An option starts the line or follows a blank.
BOOL StartsOption(const CString& line, int nAt) {
  return nAt == 0 || line[nAt - 1] == ' ' || line[nAt - 1] == '\t';
}

}  // namespace

BOOL GetMailtoArgument(const CString& strCmdLine, CString& strAddress) {
  strAddress.Empty();
  int nAt = -1;
  // Example: in "-x /Mbob@host /p" the option is found at 3, the address runs from 5 up to the "/"
  // at 14, and Trim leaves "bob@host"; an "/M" inside a word, as in "a/M", is passed over.
  for (int i = 0; i + 1 < strCmdLine.GetLength(); ++i) {
    if (strCmdLine[i] == '/' && (strCmdLine[i + 1] == 'M' || strCmdLine[i + 1] == 'm') &&
        StartsOption(strCmdLine, i)) {
      nAt = i + 2;
      break;
    }
  }
  if (nAt < 0) return FALSE;
  if (nAt < strCmdLine.GetLength() && strCmdLine[nAt] == ' ') ++nAt;
  int nEnd = nAt;
  while (nEnd < strCmdLine.GetLength() && !(strCmdLine[nEnd] == '/' && StartsOption(strCmdLine, nEnd)))
    ++nEnd;
  strAddress = strCmdLine.Mid(nAt, nEnd - nAt);
  strAddress.Trim();
  return !strAddress.IsEmpty();
}

BOOL GetPasswordArgument(const CString& strCmdLine, CString& strPassword) {
  // Only the very start of the line counts: "-x /pabc" gives FALSE, while "/pabc def" gives "abc
  // def".
  if (strCmdLine.GetLength() < 2 || strCmdLine[0] != '/' || (strCmdLine[1] != 'p' && strCmdLine[1] != 'P'))
    return FALSE;
  strPassword = strCmdLine.Mid(2);
  return TRUE;
}

BOOL ResolveDataDirectory(const CString& strValue, const CString& strExeDir, CString& strDataDir) {
  if (strValue.IsEmpty()) {
    strDataDir = strExeDir;
    return TRUE;
  }
  CString dir = AfxPathFromStored(strValue);
  if (!AfxPathIsAbsolute(dir)) dir = strExeDir + dir;
  while (dir.GetLength() > 1 && dir[dir.GetLength() - 1] == '/') dir = dir.Left(dir.GetLength() - 1);
  if (!AfxDirectoryExists(dir) && !AfxCreateDirectory(dir)) {
    CString text;
    AfxFormatString1(text, IDS_CANNOT_CREATE_DIRECTORY, dir);
    AfxShowMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONSTOP, IDS_CANNOT_CREATE_DIRECTORY);
    return FALSE;
  }
  strDataDir = AfxPathAddSeparator(dir);
  return TRUE;
}

CString LowDiskWarningText(const CString& strDataDir, uint64_t nFreeBytes) {
  // A count of 0 is taken as unknown, not as a full disk. Example: 5242880 bytes are shown as "
  // 5.00" MBytes, padded to width 6.
  if (nFreeBytes == 0 || nFreeBytes >= kLowDiskBytes) return CString();
  CString sentence;
  sentence.Format("Disk Drive %s has %6.2f MBytes free.", strDataDir.c_str(),
                  static_cast<double>(nFreeBytes) / 1024.0 / 1024.0);
  CString text;
  // The "10" is the limit in MBytes shown to the user; it matches kLowDiskBytes, so the two must
  // change together.
  AfxFormatString2(text, IDS_LOW_DISK_SPACE, sentence, "10");
  return text;
}

void MakeVersionStrings(const CString& strBase, const CString& strRevNo, const CString& strProdNo,
                        CString& strClientVersion, CString& strVersionText) {
  strClientVersion = strBase;
  // A three-character version such as "4.0" shows its revision as "4.003".
  strVersionText = strBase.GetLength() == 3 ? strBase + "0" + strRevNo : strBase + strRevNo;
  if (!strProdNo.IsEmpty()) strClientVersion = strVersionText = strProdNo;
}

BOOL IsForcedExitDue(BOOL bExitNow, BOOL bAccountExpired, DWORD dwExpiredTick, DWORD dwNow) {
  if (bExitNow) return TRUE;
  // The unsigned difference stays right across the tick count's wrap: expired at 0xFFFFFF00 and
  // now at 0x100 gives 512 ms.
  return bAccountExpired && static_cast<DWORD>(dwNow - dwExpiredTick) > kExpiredAccountGraceMs;
}
