#pragma once
// The steps of the application's start-up and idle checks that need no
// window: the command line, the data directory, the disk-space warning, the
// version strings and the forced-exit clock.

#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The name of the per-user lock and request socket of the running instance.
// It is fixed, so that every start of the program by one user finds the
// same instance whatever language file it uses.
inline constexpr const char kInstanceName[] = "wendaro";

// The program's arguments as one command line: joined with blanks, without
// the program's own path.
CString JoinCommandLine(int argc, const char* const* argv);

// The mail address of a "/M" option (either case) that starts an argument:
// the text after it and one blank, up to the next "/" that starts another
// option or the end, without the blanks around it. The address keeps its
// case. FALSE, with an empty address, when there is none.
BOOL GetMailtoArgument(const CString& strCmdLine, CString& strAddress);

// The login password of a command line that begins with "/p" or "/P": the
// rest of the line, unchanged. FALSE when the line does not begin so.
BOOL GetPasswordArgument(const CString& strCmdLine, CString& strPassword);

// The data directory from the [Directories] Data value: the program
// directory when empty, else the value (relative to the program directory
// when not absolute) with exactly one trailing '/'. A directory that does not
// exist is created; when that fails "Cannot create directory %1." is shown
// and FALSE returned.
BOOL ResolveDataDirectory(const CString& strValue, const CString& strExeDir, CString& strDataDir);

// Below this many free bytes the user is warned at start-up.
inline constexpr uint64_t kLowDiskBytes = 10 * 1024 * 1024;

// The question shown when the data directory's file system has fewer than
// kLowDiskBytes free ("... Do you want to continue?"); empty when no warning
// is due (enough space, or the free space is unknown: 0).
CString LowDiskWarningText(const CString& strDataDir, uint64_t nFreeBytes);

// The version strings: g_ClientVersion and g_VersionText from the base
// version, [wendaro] RevNo and [wendaro] ProdNo.
void MakeVersionStrings(const CString& strBase, const CString& strRevNo, const CString& strProdNo,
                        CString& strClientVersion, CString& strVersionText);

// An expired account ends the program this long after the account service
// said so.
inline constexpr DWORD kExpiredAccountGraceMs = 300000;

// TRUE when the login protocol's exit request is due: at once after a
// refused password; more than kExpiredAccountGraceMs after dwExpiredTick
// (32-bit tick counts, wrapping) for an expired account.
BOOL IsForcedExitDue(BOOL bExitNow, BOOL bAccountExpired, DWORD dwExpiredTick, DWORD dwNow);
