#pragma once
// Splitting a protocol or profile line into fields (the account login's
// replies, the dial log, user names with their routing prefix, lists of file
// extensions).

#include "platform/core/Array.h"
#include "platform/core/String.h"

// Appends to fields the fields of text separated by chSep, up to the text's
// end, its first CR or its first LF. Every separator ends a field (possibly
// empty); the last field is appended unless the text was empty or ended with
// a separator. The array is not emptied first.
void SplitLine(const CString& text, CStringArray& fields, char chSep);
