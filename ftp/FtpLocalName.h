#pragma once
// The local name proposed for a remote file: a short base and extension
// (the 8.3 form the window has always proposed), made safe to use as one
// name inside a folder whatever the server sent.

#include "platform/core/String.h"

// Leading '.', '#', '_' and '-' are dropped; the base is the text up to the
// first '.', at most 8 characters; the extension the 3 characters after that
// '.' (characters as FtpCharsPrefix counts them: a cut never splits one).
// Only the last part of a name that holds '/' or '\' counts, and control
// characters are dropped, so base + "." + extension is one plain name: never
// empty (then "file"), never "." or "..", without '/'.
void FtpMakeLocalName(const CString& strRemote, CString& strBase, CString& strExt);
