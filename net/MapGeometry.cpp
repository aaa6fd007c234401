#include "net/MapGeometry.h"

#include <utility>

BOOL PointInCircle(int x, int y, int cx, int cy, int radius) {
  long long dx = x - cx, dy = y - cy;
  double r = radius;
  return static_cast<double>(dx * dx + dy * dy) - r * r <= 0 ? TRUE : FALSE;
}

namespace {

// a / b rounded up, for b > 0.
long long CeilDiv(long long a, long long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

}  // namespace

BOOL PointInPolygon(int x, int y, const short* pCoords, size_t nPoints) {
  if (!pCoords || nPoints < 3) return FALSE;
  // Every edge that crosses the point's scanline puts the span boundary
  // where scan conversion does: at its upper end's x plus the edge's slope
  // times the rows below it, rounded up. The point is inside when an odd
  // number of those boundaries lie at or left of it.
  bool inside = false;
  for (size_t i = 0; i < nPoints; ++i) {
    const size_t j = i + 1 < nPoints ? i + 1 : 0;
    int x1 = pCoords[2 * i], y1 = pCoords[2 * i + 1];
    int x2 = pCoords[2 * j], y2 = pCoords[2 * j + 1];
    if (y1 == y2) continue;
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    if (y < y1 || y >= y2) continue;
    const long long edgeX =
        x1 + CeilDiv(static_cast<long long>(y - y1) * (x2 - x1), static_cast<long long>(y2 - y1));
    if (edgeX <= x) inside = !inside;
  }
  return inside ? TRUE : FALSE;
}
