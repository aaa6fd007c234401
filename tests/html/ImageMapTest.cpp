#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "html/ImageMap.h"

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
