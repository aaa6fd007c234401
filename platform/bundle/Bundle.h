#pragma once
// The provider's configuration library ("DaDuriva.dll"): Bundle takes the
// program directory and the seven settings of a login, in this order: the
// login name, the mail domain, the SMTP, POP3 and NNTP servers, the home
// page and the search page.
//
// This stand-in keeps them for the provider's tools in "bundle.ini" in the
// given directory (section [Bundle], written in one step), and its trace
// names no value. The file holds no secret: the password is never among the
// settings.

#include "platform/core/String.h"

inline constexpr int kBundleSettingCount = 7;

// ppszSettings points to seven NUL-terminated strings (a null one counts as
// empty).
void Bundle(CString strExeDir, const char* const* ppszSettings);
