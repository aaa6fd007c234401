#pragma once
// Starting other programs. A program is always started with an argument
// vector, never through a shell, so no character in a path or parameter can
// change what runs.

#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// Starts pszProgram with the arguments args (after the program's own name)
// in the directory pszDirectory (null or empty: the caller's current
// directory), detached: the program is not the caller's child and outlives
// it. A program name without '/' is searched in PATH. The caller's own
// current directory never changes.
//
// Returns TRUE once the program is running. FALSE when it could not be
// started (not found, not executable, directory missing ...), with the
// system's error number in *pnError when pnError is not null.
BOOL AfxLaunchProgram(const char* pszProgram, const std::vector<CString>& args, const char* pszDirectory,
                      int* pnError = nullptr);

// Splits a parameter text into arguments by the rules the stored command
// lines were written for: blanks and tabs separate; double quotes group
// (a path with blanks stays one argument); a backslash is literal except
// before a double quote, where 2n backslashes give n and the quote groups,
// and 2n+1 give n and a literal quote; "" inside quotes is a literal quote.
std::vector<CString> AfxSplitCommandLine(const char* pszParams);

// The file AfxLaunchProgram would run for pszProgram: a name without '/' is
// searched in PATH. Empty when there is no such executable file.
CString AfxFindProgram(const char* pszProgram);

// The parameter text that AfxSplitCommandLine splits back into exactly
// these arguments (quoted only where an argument needs it).
CString AfxJoinCommandLine(const std::vector<CString>& args);

// The running program's process id.
DWORD GetCurrentProcessId();
