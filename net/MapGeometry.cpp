#include "net/MapGeometry.h"

BOOL PointInCircle(int x, int y, int cx, int cy, int radius) {
  long long dx = x - cx, dy = y - cy;
  double r = radius;
  return static_cast<double>(dx * dx + dy * dy) - r * r <= 0 ? TRUE : FALSE;
}
