#pragma once
// The parts of the login dialog that need no window: the saved password
// file, the hand-over of the settings to the provider's configuration
// library, the toll-free number check and the start-up application's entry.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CProviderConfig;

// The saved password file "qvpswd" in the data directory: 22 bytes, the
// 16-bit little-endian count (password length + 1), the start position in
// the scrambler's key table (plus a fixed printable offset), the scrambled
// password, and zero bytes. The scrambling only keeps the password from
// being read at a glance; the file is readable by its owner only and its
// contents are never traced.
inline constexpr char kPasswordFileName[] = "qvpswd";
inline constexpr int kMaxSavedPassword = 19;

// The saved password, or an empty one when the file is missing or invalid
// (a count outside 1 to 20, a start position outside 0 to 19).
void LoadPassword(CString& strPassword);
// Saves the first kMaxSavedPassword characters of the password; the start
// position comes from the clock. FALSE when the file could not be written
// (the old one is then kept).
BOOL SavePassword(const CString& strPassword);
void DeletePasswordFile();

// Hands the seven settings of a login to the provider's configuration
// library (Bundle): the login name, then the mail domain, SMTP, POP3 and
// NNTP servers and home page as learned (the configured ones where nothing
// was learned), then the configured search page.
void PassSettingsToConfigDll(const CString& strLoginName, const CProviderConfig& config);

// Only the digits 0-9 of the text.
CString DigitsOnly(const char* pszText);

// TRUE when the digits of strNumber contain, as one run, the digits of the
// provider's toll-free access number: the dial800 value of the country's
// section in pszProviderFile, or the built-in number (string 61268) when
// that is empty.
BOOL IsTollFreeNumber(const CString& strNumber, const char* pszProviderFile);

// The start-up application of the launch bar's registry list: its menu text
// and program path. A built-in applet gives its menu text and no path; both
// are empty when none is configured or its entry has no MenuItem.
void ReadStartupApp(CString& strMenuText, CString& strPath);

// The launch bar's registry key for the client version given ("4.0"):
// "SOFTWARE\Tarvix\Wendaro\<version>\Toolbar" under HKEY_LOCAL_MACHINE.
CString LaunchBarKey(const CString& strVersion);
