#pragma once
// The window system's answer for an image map's polygon, which the polygon
// hit test must give too: whether a region made from the area's points
// (filled alternately) contains the point. Building the region costs with
// the polygon's area.

#include <vector>

#include "html/ImageMap.h"
#include "platform/gdi/GdiObject.h"

inline bool RegionContains(const CAreaRecord& area, int x, int y) {
  std::vector<POINT> points;
  for (size_t i = 0; i + 1 < area.m_coords.size(); i += 2)
    points.push_back(POINT{area.m_coords[i], area.m_coords[i + 1]});
  CRgn region;
  return region.CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE) &&
         region.PtInRegion(x, y);
}
