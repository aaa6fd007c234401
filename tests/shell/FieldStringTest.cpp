/*
 * Table-driven tests of CFieldString's text helpers: picking the n-th field by a separator string,
 * counting markers, taking the text after the first marker, stripping or trimming one repeated
 * character, and splitting into a string list. Each case builds a fresh CFieldString from a
 * literal, so no state carries between cases, and every failure prints its input so the broken row
 * can be found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Collections.h"
#include "shell/FieldString.h"

namespace {

// Flattens a CStringList into a vector, head to tail, so a whole list can be compared with
// EXPECT_EQ.
std::vector<std::string> Items(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos).str());
  return out;
}

}  // namespace

TEST(FieldString, GetField) {
  struct Case {
    const char* text;
    int n;
    const char* sep;
    const char* expected;
  } cases[] = {
      {"irc.example.net:6667", 0, ":", "irc.example.net"},
      {"irc.example.net:6667", 1, ":", "6667"},
      {"irc.example.net:6667", 2, ":", ""},
      {"irc.example.net", 0, ":", "irc.example.net"},
      {"irc.example.net", 1, ":", ""},
      {"a::b", 1, ":", ""},
      {"a::b", 2, ":", "b"},
      {"one, two, three", 2, ", ", "three"},
      {"", 0, ":", ""},
      {"whole", 0, "", "whole"},
      {"whole", 1, "", ""},
  };
  // Fields count from zero. An index past the last field gives an empty string, adjacent
  // separators make an empty field ("a::b" field 1), a multi-character separator matches only as a
  // whole, and an empty separator leaves the text as field 0.
  for (const Case& c : cases)
    EXPECT_STREQ(CFieldString(c.text).GetField(c.n, c.sep), c.expected)
        << "text '" << c.text << "' field " << c.n << " sep '" << c.sep << "'";
}

TEST(FieldString, CountOccurrencesAndStringAfter) {
  struct Count {
    const char* text;
    const char* marker;
    int expected;
  } counts[] = {
      {"aaaa", "aa", 2},  {"aaa", "aa", 1},   {"abc", "", 0},   {"", "a", 0},
      {"x,y,z,", ",", 3}, {"abcab", "ab", 2}, {"none", "x", 0},
  };
  // Matches do not overlap ("aaaa" with "aa" counts 2, "aaa" counts 1), an empty marker counts 0,
  // and a trailing marker is counted.
  for (const Count& c : counts)
    EXPECT_EQ(CFieldString(c.text).CountOccurrences(c.marker), c.expected)
        << "text '" << c.text << "' marker '" << c.marker << "'";

  struct After {
    const char* text;
    const char* marker;
    const char* expected;
  } afters[] = {
      {"Country=uk", "=", "uk"},
      {"a=b=c", "=", "b=c"},
      {"no marker", "=", "no marker"},
      {"end=", "=", ""},
  };
  // Only the first marker splits ("a=b=c" gives "b=c"); without a marker the whole text comes
  // back.
  for (const After& a : afters)
    EXPECT_STREQ(CFieldString(a.text).StringAfter(a.marker), a.expected) << "text '" << a.text << "'";
}

TEST(FieldString, StripAndTrim) {
  struct Case {
    const char* text;
    char c;
    const char* stripped;
    const char* trimmed;
  } cases[] = {
      {"word  ", ' ', "word", "word  "},
      {"  word", ' ', "  word", "word"},
      {"   ", ' ', "", ""},
      {"", ' ', "", ""},
      {"xax", 'x', "xa", "ax"},
      {"a b", ' ', "a b", "a b"},
  };
  // Each call removes every copy of the character at one end only: "xax" with 'x' strips to "xa"
  // and trims to "ax", and all spaces become empty under both.
  for (const Case& c : cases) {
    CFieldString stripped(c.text), trimmed(c.text);
    stripped.StripTrailingChar(c.c);
    trimmed.TrimLeadingChar(c.c);
    EXPECT_STREQ(stripped, c.stripped) << "text '" << c.text << "'";
    EXPECT_STREQ(trimmed, c.trimmed) << "text '" << c.text << "'";
  }
}

TEST(FieldString, SplitString) {
  struct Case {
    const char* text;
    char sep;
    BOOL collapse;
    std::vector<std::string> expected;
  } cases[] = {
      {" one  two ", ' ', TRUE, {"one", "two"}},
      {" one  two ", ' ', FALSE, {"", "one", "", "two"}},
      {"a,b,c", ',', FALSE, {"a", "b", "c"}},
      {"a,b,", ',', FALSE, {"a", "b"}},
      {",,,", ',', TRUE, {}},
      {",,,", ',', FALSE, {"", "", ""}},
      {"solo", ',', TRUE, {"solo"}},
      {"", ',', FALSE, {}},
  };
  // "kept" goes in first to show that SplitString appends to the list instead of clearing it.
  for (const Case& c : cases) {
    CStringList list;
    list.AddTail("kept");
    // Without collapse each separator ends a field, so a leading separator or a run of them gives
    // empty items, while a trailing separator adds none ("a,b," gives a, b); with collapse the
    // empty items are dropped.
    CFieldString(c.text).SplitString(list, c.sep, c.collapse);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Items(list), expected) << "text '" << c.text << "' collapse " << c.collapse;
  }
}
