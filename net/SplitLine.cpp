/*
 * Walks the line once, appending the built field at each separator and emptying it for the next.
 */
#include "net/SplitLine.h"

#include <string_view>

void SplitLine(const CString& text, CStringArray& fields, char chSep) {
  std::string_view line = text.view();
  line = line.substr(0, line.find_first_of("\r\n"));
  CString field;
  for (char c : line) {
    if (c == chSep) {
      fields.Add(field);
      field.Empty();
    } else {
      field += c;
    }
  }
  // Example: "a,,b," with ',' gives "a", "" and "b"; the trailing ',' already appended "b".
  if (!line.empty() && line.back() != chSep) fields.Add(field);
}
