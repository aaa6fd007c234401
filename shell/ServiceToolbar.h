#pragma once
// The toolbar of a service window follows the View options of the main
// frame: large or small buttons, in colour or grey, with or without tool tips.

#include "platform/core/WinTypes.h"

class CToolBar;

// The four picture strips of a service window's toolbar.
struct CToolbarBitmaps {
  UINT nLargeColour;
  UINT nLargeGrey;
  UINT nSmallColour;
  UINT nSmallGrey;
};

// Sizes the buttons, loads the strip the options choose and sets the
// buttons (ID_SEPARATOR for a gap). FALSE when the strip or the buttons
// cannot be set.
BOOL LoadServiceToolbar(CToolBar& bar, const CToolbarBitmaps& bitmaps, const UINT* pButtons, int nButtons);

// Turns the bar's tool tips on or off as the options say; nothing before the
// bar exists.
void ApplyServiceToolTips(CToolBar& bar);
