/*
 * Strips the line end and the dot doubling from one reply line, and takes a LIST or NEWGROUPS
 * line's first word as its group name.
 */
#include "net/NntpLines.h"

std::string_view CNntpLines::Text(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Only the first dot goes: "..abc\r\n" gives ".abc", and a lone "." stays as it is.
  if (line.size() >= 2 && line[0] == '.' && line[1] == '.') line.remove_prefix(1);
  return line;
}

std::string_view CNntpLines::GroupName(std::string_view line) {
  std::string_view text = Text(line);
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {};
  std::string_view name = text.substr(0, blank);
  size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  return name;
}
