#pragma once
// Starting a helper application on a downloaded file.

#include "platform/core/WinTypes.h"

// Starts the application (a stored command text: the program and any
// arguments) on the file, in the file's directory; shows "Cannot launch
// [...]" when it cannot start. Downloaded files are only ever arguments.
BOOL LaunchHelper(const char* pszApplication, const char* pszFile);
