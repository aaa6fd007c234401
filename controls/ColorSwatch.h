#pragma once
// The colour swatch that colour settings show: a rectangle filled with the
// colour and framed with a black line one pixel wide. The preference pages
// of the mail, news and Telnet windows draw it (on a button or beside one).

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

class CDC;

void DrawColorSwatch(CDC* pDC, const RECT& rect, COLORREF color);
