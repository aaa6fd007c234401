// Splitting typed and header address lists into one text per recipient.
#include <gtest/gtest.h>

#include <string>

#include "mail/store/AddressList.h"
#include "platform/core/Collections.h"

namespace {

std::string Split(const char* text) {
  CStringList list;
  SplitAddressList(text, list);
  std::string joined;
  for (POSITION pos = list.GetHeadPosition(); pos;) joined += "[" + list.GetNext(pos).str() + "]";
  return joined;
}

TEST(AddressList, SplitTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {" , ;; ,", ""},
      {"a;b c,,d", "[a][b][c][d]"},
      {"j@x", "[j@x]"},
      {"  j@x ,k@y  ", "[j@x][k@y]"},
      // A display name stays with its address; blanks inside it do not split.
      {"John Smith <j@x>", "[John Smith <j@x>]"},
      {"John Smith <j@x>, k@y", "[John Smith <j@x>][k@y]"},
      {"\"Smith, John\" <j@x>, k@y", "[\"Smith, John\" <j@x>][k@y]"},
      {"\"Smith; John\" <j@x>;k@y", "[\"Smith; John\" <j@x>][k@y]"},
      {"j@x (John)", "[j@x (John)]"},
      {"j@x (Smith, John), k@y", "[j@x (Smith, John)][k@y]"},
      {"j@x (outer (inner, x) still), k@y", "[j@x (outer (inner, x) still)][k@y]"},
      {"<j@x>", "[<j@x>]"},
      {"\"a \\\" b, c\" <j@x>, d", "[\"a \\\" b, c\" <j@x>][d]"},
      // Blanks between bare words split, also after the last comma.
      {"a b, c", "[a][b][c]"},
      {"j@x k@y\tl@z", "[j@x][k@y][l@z]"},
      // Header lines: folded continuation lines are blanks.
      {"John <j@x>,\r\n\tAnn <a@y>", "[John <j@x>][Ann <a@y>]"},
      // Unclosed quotes, brackets and comments run to the end.
      {"\"open, quote <j@x>, k@y", "[\"open, quote <j@x>, k@y]"},
      {"<j@x, k@y", "[<j@x, k@y]"},
      {"j@x (open, k@y", "[j@x (open, k@y]"},
      {"stray> j@x, k@y", "[stray>][j@x][k@y]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.in), c.out) << "input: " << c.in;
}

// Texts from a mailto link or another program reach one header line each.
TEST(AddressList, CleanHeaderFieldTable) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"Quarterly figures", "Quarterly figures"},
      {"Hi\r\nBcc: victim@x", "HiBcc: victim@x"},
      {"a\nb\rc", "abc"},
      {std::string("a\0b", 3), "ab"},
      {"tab\there", "tab here"},
      {"del\x7f\x01\x1f end", "del end"},
      // Bytes of other alphabets are text, not control characters.
      {"Gr\xc3\xbc\xc3\x9f \xe9t\xe9", "Gr\xc3\xbc\xc3\x9f \xe9t\xe9"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanHeaderField(CString(c.in)).str(), c.out) << "input: " << c.in;
}

}  // namespace
