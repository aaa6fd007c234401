#pragma once
// A logical font kept as text in the profile: its 13 numeric fields,
// blank-separated, in the order of LOGFONT (height, width, escapement,
// orientation, weight, italic, underline, strike-out, character set, output
// precision, clip precision, quality, pitch and family); the face name is
// kept under a key of its own.

#include "platform/core/String.h"
#include "platform/gdi/GdiTypes.h"

// Reads the 13 fields into lf (the face name is left alone); FALSE, and lf
// untouched, unless all 13 are there.
BOOL FontLogFromText(const char* pszText, LOGFONT& lf);
// The 13 fields of lf as text.
CString FontLogToText(const LOGFONT& lf);
