#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "html/ImageMap.h"
#include "tests/html/RegionHitTest.h"

namespace {

std::unique_ptr<CAreaRecord> Area(const char* shape, const char* coords, const char* href) {
  auto p = std::make_unique<CAreaRecord>();
  p->m_nShape = CAreaRecord::ParseShape(shape);
  CAreaRecord::ParseCoords(coords, p->m_coords);
  p->m_strUrl = href;
  return p;
}

TEST(ImageMap, ShapesAndCoordinates) {
  struct Case {
    const char* shape;
    int expected;
  } shapes[] = {{"circle", AREA_CIRCLE},   {"CIRC", AREA_CIRCLE}, {"Poly", AREA_POLYGON},
                {"POLYGON", AREA_POLYGON}, {"rect", AREA_RECT},   {"default", AREA_RECT},
                {"", AREA_RECT},           {nullptr, AREA_RECT},  {"circles", AREA_RECT}};
  for (const Case& c : shapes)
    EXPECT_EQ(CAreaRecord::ParseShape(c.shape), c.expected) << (c.shape ? c.shape : "null");

  struct Coords {
    const char* text;
    std::vector<short> expected;
  } coords[] = {
      {"1,2,3,4", {1, 2, 3, 4}},
      {" 10 , 20,,30", {10, 20, 30}},  // blanks before a number, empty pieces skipped
      {"-5,+7,x,9px", {-5, 7, 0, 9}},  // signs; a piece without a number is 0
      {",,", {}},
      {"99999999999,1", {32767, 1}},  // held in 16 bits without overflow
  };
  for (const Coords& c : coords) {
    std::vector<short> out;
    CAreaRecord::ParseCoords(c.text, out);
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(ImageMap, AreaTests) {
  struct Case {
    const char* shape;
    const char* coords;
    int x, y;
    bool hit;
  } cases[] = {
      {"rect", "10,10,20,20", 10, 10, true},
      {"rect", "10,10,20,20", 19, 19, true},
      {"rect", "10,10,20,20", 20, 15, false},  // the right edge is outside
      {"rect", "10,10,20,20", 15, 20, false},  // so is the bottom edge
      {"rect", "10,10,20", 15, 15, false},     // too few coordinates
      {"circle", "50,50,10", 60, 50, true},    // on the circle
      {"circle", "50,50,10", 58, 58, false},
      {"circle", "50,50", 50, 50, false},
      {"poly", "0,0,40,0,0,40", 5, 5, true},
      {"poly", "0,0,40,0,0,40", 35, 35, false},
      {"poly", "0,0,40,0,0,40,7", 5, 5, true},  // an odd last value is ignored
      {"poly", "0,0,40,0,0", 5, 5, false},      // five coordinates
      {"poly", "0,0,40,0", 5, 0, false},        // two points
      // A star drawn in one stroke: its centre is outside with alternate filling.
      {"poly", "50,0,79,90,2,35,97,35,21,90", 50, 50, false},
      {"poly", "50,0,79,90,2,35,97,35,21,90", 50, 10, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bool(Area(c.shape, c.coords, "u")->Contains(c.x, c.y)), c.hit)
        << c.shape << " " << c.coords << " at " << c.x << "," << c.y;
}

// A star drawn in one stroke (its middle is outside when filled
// alternately) and a zigzag band whose slopes round both ways.
constexpr const char kStar[] = "50,0,79,90,2,35,97,35,21,90";
constexpr const char kZigzag[] = "0,0,10,30,20,0,30,30,40,0,50,30,60,0,60,45,45,38,30,45,15,38,0,45";

TEST(ImageMap, PolygonsAnswerAsTheirRegions) {
  struct Case {
    const char* coords;
    int x, y;
    bool hit;
  } cases[] = {
      {kStar, 50, 10, true},     // the upper point
      {kStar, 50, 50, false},    // the middle
      {kStar, 10, 36, true},     // the left point, on its upper edge
      {kStar, 10, 34, false},    // just above it
      {kStar, 96, 35, true},     // the right point's corner row
      {kStar, 97, 35, false},    // its right end is not
      {kStar, 50, 0, false},     // a tip alone fills no pixel
      {kStar, 78, 88, true},     // the lower right point
      {kStar, 79, 90, false},    // its tip
      {kZigzag, 5, 5, false},    // above the band's upper edge, which falls to 30 at 10
      {kZigzag, 10, 29, false},  // just above the first notch's bottom
      {kZigzag, 10, 30, true},   // the notch's bottom is the band's edge
      {kZigzag, 20, 3, true},    // under a peak
      {kZigzag, 20, 40, true},  {kZigzag, 45, 39, false},  // below the lower edge, which rises to 38 at 45
      {kZigzag, 45, 37, true},  {kZigzag, 30, 45, false},  // the bottom corner
      {kZigzag, 59, 44, true},  {kZigzag, 60, 40, false},  // the right edge is outside
      {kZigzag, -1, 40, false},
  };
  for (const Case& c : cases) {
    auto pArea = Area("poly", c.coords, "u");
    EXPECT_EQ(bool(pArea->Contains(c.x, c.y)), c.hit) << c.coords << " at " << c.x << "," << c.y;
    EXPECT_EQ(RegionContains(*pArea, c.x, c.y), c.hit)
        << "region: " << c.coords << " at " << c.x << "," << c.y;
  }

  // Every point around both, and around polygons of random corners, edges
  // and crossings included.
  std::vector<std::string> polygons{kStar, kZigzag, "0,0,7,3,2,11", "5,0,0,13,13,13,13,6,3,6,9,1"};
  std::mt19937 random(87);
  for (int n = 0; n < 12; ++n) {
    std::string coords;
    for (int i = 0, nPoints = 3 + n % 6; i < nPoints * 2; ++i)
      coords += std::to_string(static_cast<int>(random() % 41) - 5) + ",";
    polygons.push_back(coords);
  }
  for (const std::string& coords : polygons) {
    auto pArea = Area("poly", coords.c_str(), "u");
    int nDiffer = 0;
    for (int y = -8; y <= 100; ++y)
      for (int x = -8; x <= 100; ++x)
        if (bool(pArea->Contains(x, y)) != RegionContains(*pArea, x, y) && ++nDiffer <= 3)
          ADD_FAILURE() << coords << " at " << x << "," << y << ": region " << RegionContains(*pArea, x, y);
    EXPECT_EQ(nDiffer, 0) << coords;
  }
}

// A hostile map: 200 corners whose edges span the whole coordinate range.
// The answer takes no more than a walk over the corners.
TEST(ImageMap, AHugePolygonIsAnsweredFromItsEdges) {
  std::string coords;
  for (int i = 0; i < 200; ++i)
    coords += std::string(i % 2 ? "32767," : "-32767,") + std::to_string(i * 300 - 30000) + ",";
  auto pArea = Area("poly", coords.c_str(), "u");
  ASSERT_EQ(pArea->m_coords.size(), 400u);
  int nHits = 0;
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 7) nHits += pArea->Contains(x, y) ? 1 : 0;
  EXPECT_GT(nHits, 0);
  EXPECT_LT(nHits, 115 * 86);
}

TEST(ImageMap, LookupAndFirstAreaWins) {
  CImageMapTable table;
  EXPECT_EQ(table.Lookup("#nav"), nullptr);  // used before it is defined
  table.AddArea("nav", Area("rect", "0,0,50,50", ""));
  table.AddArea("nav", Area("rect", "0,0,100,100", "http://b/"));
  table.AddArea("nav", Area("circle", "75,75,20", "http://c/"));
  table.AddArea("Other", Area("rect", "0,0,10,10", "http://o/"));
  ASSERT_NE(table.Lookup("#nav"), nullptr);
  EXPECT_EQ(table.Lookup("nav"), nullptr);   // needs "#"
  EXPECT_EQ(table.Lookup("#NAV"), nullptr);  // case matters
  EXPECT_EQ(table.Lookup("#Other")->size(), 1u);

  const CAreaList& nav = *table.Lookup("#nav");
  struct Case {
    int x, y;
    const char* url;  // null: no area
  } cases[] = {
      {10, 10, ""},           // the first area has no link: a miss, although the second would hit
      {75, 75, "http://b/"},  // overlapping areas: the earlier one
      {99, 99, "http://b/"},
      {100, 100, nullptr},
  };
  for (const Case& c : cases) {
    const CAreaRecord* pArea = CImageMapTable::HitTest(nav, c.x, c.y);
    EXPECT_STREQ(pArea ? static_cast<const char*>(pArea->m_strUrl) : nullptr, c.url) << c.x << "," << c.y;
  }
  table.RemoveAll();
  EXPECT_EQ(table.Lookup("#nav"), nullptr);
}

}  // namespace
