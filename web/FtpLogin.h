#pragma once
// The login of an ftp: address. The host text may carry a user before an
// "@" (the last one): without one the login is anonymous with the
// configured anonymous password; with one, the password stored for that
// user on that host this session, else the one the "User Authentication"
// box asks for (with "FTP Login:" as the document), which is then stored.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CWnd;

// TRUE with host, user and password set; FALSE when the user cancelled the
// box or left the user or the password empty.
BOOL GetFtpLogin(CWnd* pParent, const CString& hostText, CString& host, CString& user, CString& password);
