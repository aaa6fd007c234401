#pragma once
// The geometry of image-map areas.

#include <cstddef>

#include "platform/core/WinTypes.h"

// The point lies inside the circle or on its edge.
BOOL PointInCircle(int x, int y, int cx, int cy, int radius);

// The point lies inside the polygon of nPoints corners (pCoords holds x, y
// pairs), filled alternately (even-odd), with the pixel rule of a region
// made from the polygon: a pixel belongs to an edge's scanlines from its
// upper end to just above its lower one, a row's spans take their left end
// and leave their right one, and horizontal edges count for nothing. The
// cost is linear in the points, however large the polygon is.
BOOL PointInPolygon(int x, int y, const short* pCoords, size_t nPoints);
