#pragma once
// The results of message boxes and dialogs, which are also the control ids
// of the standard dialog buttons. One definition for every header that
// needs them, so none of them can hide the others.

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
