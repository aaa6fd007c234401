#pragma once
// Client-side image maps: the per-view table of maps written with MAP and
// AREA, from the MAP name (as written, without "#") to its areas in document
// order. The builder adds areas, an image element with USEMAP tests its
// point against the areas, and the view owns the table and clears it with
// the page.

#include <map>
#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

enum AreaShape : int { AREA_RECT = 0, AREA_CIRCLE = 1, AREA_POLYGON = 2 };

// One AREA.
struct CAreaRecord {
  int m_nShape = AREA_RECT;
  std::vector<short> m_coords;  // COORDS in order
  CString m_strUrl;             // HREF as written; empty: the area has no link
  CString m_strAlt;             // ALT as written

  // SHAPE without regard to case: "CIRCLE"/"CIRC" a circle, "POLYGON"/"POLY"
  // a polygon, anything else (or null) a rectangle.
  static int ParseShape(const char* pszShape);
  // COORDS split at commas (empty pieces skipped); each piece is a signed
  // decimal number after leading blanks, read up to the first non-digit (0
  // when it does not begin with one).
  static void ParseCoords(const char* pszCoords, std::vector<short>& out);

  // Whether the point lies in the area. An area with too few coordinates
  // (rectangle 4, circle 3, polygon 6) is never hit. Rectangles include
  // their left and top edges but not their right and bottom ones; circles
  // include their edge; polygons are filled alternately (even-odd).
  BOOL Contains(int x, int y) const;
};

using CAreaList = std::vector<std::unique_ptr<CAreaRecord>>;

class CImageMapTable {
 public:
  // Appends the area to the list of the map name, made on first use.
  void AddArea(const char* pszMapName, std::unique_ptr<CAreaRecord> pArea);
  // The areas of a USEMAP text: it must begin with "#"; the rest is compared
  // exactly (case matters). Null when there is no such map.
  const CAreaList* Lookup(const char* pszUseMap) const;
  // The first area of the list that contains the point (relative to the
  // image box's top-left corner, inside HSPACE and BORDER), or null. The
  // caller treats a first area without URL as a miss: later areas are not
  // tried.
  static const CAreaRecord* HitTest(const CAreaList& areas, int x, int y);
  void RemoveAll() { m_maps.clear(); }
  // Every map by name, for listing.
  const std::map<CString, CAreaList>& GetMaps() const { return m_maps; }
  BOOL IsEmpty() const { return m_maps.empty(); }

 private:
  std::map<CString, CAreaList> m_maps;
};
