#include <gtest/gtest.h>

#include <string>

#include "bench/HtmlParsePeers.h"

namespace {

// html_parse_bench's counting pair parses the same markup: on a page with
// every element written out (nothing for libxml2 to imply), both sides
// count the same start tags and attributes.
TEST(HtmlParsePeers, BothSidesCountTheSameTagsAndAttributes) {
  const std::string page =
      "<html><head><title>T</title></head><body><h1 align=center>Head</h1>"
      "<p>One <b>two</b> <a href=\"x.html\" name=a>three</a></p>"
      "<table border=1><tr><td>c</td></tr></table><ul><li>item</li></ul>"
      "<form action=q><input type=text name=n size=3></form></body></html>\n";
  const bench::ParseCounts ours = bench::CountOurs(page);
  const bench::ParseCounts theirs = bench::CountLibxml2(page);
  EXPECT_EQ(ours.tags, 15u);
  EXPECT_EQ(ours.attributes, 8u);
  EXPECT_EQ(theirs.tags, ours.tags);
  EXPECT_EQ(theirs.attributes, ours.attributes);
  EXPECT_GT(ours.elements, 0u);
  EXPECT_TRUE(bench::TreeLibxml2(page));
}

}  // namespace
