#pragma once
// The rich-edit character format of a stored mail font and colour, for the
// message text pane and the compose view.

#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/RichEditCtrl.h"

// Fills the bold, italic, face, size and colour of *pFormat: bold when the
// weight is above 400, italic when lfItalic is set, the height in twips
// from nSize in tenths of a point. The caller sets cbSize.
void MakeCharFormat(const LOGFONT& font, int nSize, COLORREF color, CHARFORMAT* pFormat);
