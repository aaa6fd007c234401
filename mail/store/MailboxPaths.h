#pragma once
// Where the current mailbox keeps its folder tree and its filters: the paths
// the application object set when it loaded the mailbox's settings, or,
// without an application (tests, tools), the files beside the mailbox's
// folder files.

#include "platform/core/String.h"

CString GetMailFoldPath();
CString GetCriteriaPath();

// The path a folder file is read and written at: its stored path without a
// ".bin" extension.
CString GetFolderFilePath(const char* file);
