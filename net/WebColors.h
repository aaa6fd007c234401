#pragma once
// The colours of HTML attributes and of the INI file, and the browser's
// 216-colour palette.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CPalette;

// The colour of a colour attribute: one of the 16 names (without regard to
// case, the whole text after leading white space), else hexadecimal digits
// read from the end as blue, green and red. 0 for an empty text.
COLORREF ParseColor(const char* pszText);
// "r,g,b" in decimal, as the INI file keeps colours; missing parts are 0.
COLORREF ParseRgbText(const char* pszText);
void FormatRgbText(COLORREF colour, CString& out);
// The browser's palette: the 6x6x6 colour cube. FALSE when it cannot be made.
BOOL CreateWebPalette(CPalette* pPalette);
