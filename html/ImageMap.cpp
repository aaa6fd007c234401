/*
 * Parses AREA attributes into records and keeps them by map name for hit testing. ParseShape and
 * ParseCoords fill a CAreaRecord, and AddArea files it under its MAP name. Lookup turns a USEMAP
 * text into that list, and HitTest walks the list in the order the areas were added, asking each
 * record's Contains. Circle and polygon tests go to the shared geometry helpers.
 */
#include "html/ImageMap.h"

#include <cctype>
#include <climits>

#include "net/MapGeometry.h"

int CAreaRecord::ParseShape(const char* pszShape) {
  if (!pszShape) return AREA_RECT;
  const CString shape(pszShape);
  if (shape.CompareNoCase("CIRCLE") == 0 || shape.CompareNoCase("CIRC") == 0) return AREA_CIRCLE;
  if (shape.CompareNoCase("POLYGON") == 0 || shape.CompareNoCase("POLY") == 0) return AREA_POLYGON;
  return AREA_RECT;
}

void CAreaRecord::ParseCoords(const char* pszCoords, std::vector<short>& out) {
  out.clear();
  if (!pszCoords) return;
  const char* p = pszCoords;
  // Each pass reads one piece: p stays at the piece start while q reads the number, then p skips
  // ahead to the next comma.
  while (*p) {
    if (*p == ',') {
      ++p;
      continue;
    }
    const char* q = p;
    while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') ++q;
    bool negative = false;
    if (*q == '-' || *q == '+') negative = *q++ == '-';
    long value = 0;
    // Held within the 16 bits a coordinate keeps, so a long digit run
    // cannot overflow.
    for (; std::isdigit(static_cast<unsigned char>(*q)); ++q)
      if (value <= SHRT_MAX) value = value * 10 + (*q - '0');
    // Example: "10,-5,300000" gives 10, -5 and 32767; a clamped negative gives -32767.
    if (value > SHRT_MAX) value = SHRT_MAX;
    out.push_back(static_cast<short>(negative ? -value : value));
    while (*p && *p != ',') ++p;
  }
}

BOOL CAreaRecord::Contains(int x, int y) const {
  const std::vector<short>& c = m_coords;
  switch (m_nShape) {
    case AREA_CIRCLE:
      return c.size() >= 3 && PointInCircle(x, y, c[0], c[1], c[2]);
    case AREA_POLYGON:
      // An odd last value is left out.
      return c.size() >= 6 && PointInPolygon(x, y, c.data(), c.size() / 2);
    default:
      // Example: with coordinates 0,0,10,10, x from 0 to 9 hits and x 10 misses.
      return c.size() >= 4 && c[0] <= x && x < c[2] && c[1] <= y && y < c[3];
  }
}

void CImageMapTable::AddArea(const char* pszMapName, std::unique_ptr<CAreaRecord> pArea) {
  // A null name is filed under the empty name.
  if (pArea) m_maps[CString(pszMapName ? pszMapName : "")].push_back(std::move(pArea));
}

const CAreaList* CImageMapTable::Lookup(const char* pszUseMap) const {
  if (!pszUseMap || pszUseMap[0] != '#') return nullptr;
  auto it = m_maps.find(CString(pszUseMap + 1));
  return it == m_maps.end() ? nullptr : &it->second;
}

const CAreaRecord* CImageMapTable::HitTest(const CAreaList& areas, int x, int y) {
  for (const auto& pArea : areas)
    if (pArea->Contains(x, y)) return pArea.get();
  return nullptr;
}
