#pragma once
// The geometry of image-map areas.

#include "platform/core/WinTypes.h"

// The point lies inside the circle or on its edge.
BOOL PointInCircle(int x, int y, int cx, int cy, int radius);
