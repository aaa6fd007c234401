/*
 * Writes and reads the text of record metadata fields and header lines. AppendField escapes as %XX
 * only the characters that could end a field early or break the line. NextField splits at the
 * first terminator and decodes only escapes of those characters. AppendHeaderEntry puts a '>'
 * before header lines that look like store lines, UnquoteHeaderLine takes one off, and
 * ClassifyLine sorts lines by their X-QV tag.
 */
#include "mail/store/RecordFormat.h"

namespace recordformat {

namespace {

// Only the low four bits index the table: ',' (0x2C) is written as '2' then 'C'.
char HexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The characters that have an escape; any other %XX stays as written. A NUL
// would end the line for every reader that takes it as text.
bool IsEscapedChar(int c) { return c == '%' || c == ',' || c == '|' || c == '\r' || c == '\n' || c == '\0'; }

// TRUE only for '%' followed by two hex digits that name an escaped character: "%2C" is one, while
// "%41" stays literal text.
bool IsEscapeAt(std::string_view s, size_t i) {
  if (i + 2 >= s.size() || s[i] != '%') return false;
  int hi = HexValue(s[i + 1]);
  int lo = HexValue(s[i + 2]);
  return hi >= 0 && lo >= 0 && IsEscapedChar(hi * 16 + lo);
}

void AppendEscape(std::string& out, char c) {
  out += '%';
  out += HexDigit(static_cast<unsigned char>(c) >> 4);
  out += HexDigit(static_cast<unsigned char>(c));
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i];
    char b = prefix[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

bool LooksLikeStoreLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == '>') ++i;
  std::string_view rest = line.substr(i);
  return StartsWithNoCase(rest, "X-QV") || rest.substr(0, kMarker.size()) == kMarker;
}

}  // namespace

void AppendField(std::string& out, std::string_view field, FieldEnd end) {
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    // A '%' is escaped only where it would otherwise be read back as an escape: "50%" is written
    // as it is, but a literal "%2C" becomes "%252C".
    bool escape = c == '\r' || c == '\n' || c == '\0' || (c == '%' && IsEscapeAt(field, i));
    if (end == FieldEnd::Comma && c == ',') escape = true;
    // In a ",&|"-ended field only a '|' that completes ",&|" is escaped, and plain commas stay:
    // "a,&|b" is written "a,&%7Cb,&|".
    if (end == FieldEnd::CommaAmpBar && c == '|' && i >= 2 && field[i - 2] == ',' && field[i - 1] == '&')
      escape = true;
    if (escape)
      AppendEscape(out, c);
    else
      out += c;
  }
  if (end == FieldEnd::Comma) out += ',';
  if (end == FieldEnd::CommaAmpBar) out += ",&|";
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsEscapeAt(text, i)) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool NextField(std::string_view& rest, FieldEnd end, std::string& field) {
  std::string_view term = end == FieldEnd::Comma ? std::string_view(",") : std::string_view(",&|");
  if (end == FieldEnd::LineEnd) {
    field = Unescape(rest);
    rest = std::string_view();
    return true;
  }
  size_t at = rest.find(term);
  if (at == std::string_view::npos) return false;
  field = Unescape(rest.substr(0, at));
  rest.remove_prefix(at + term.size());
  return true;
}

void AppendHeaderEntry(std::string& out, std::string_view entry) {
  while (!entry.empty()) {
    size_t lf = entry.find('\n');
    std::string_view line = entry.substr(0, lf);
    entry = lf == std::string_view::npos ? std::string_view() : entry.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Lines are split at LF and lose a trailing CR, and empty ones are dropped; "X-QVTo: a" is
    // written as ">X-QVTo: a".
    if (LooksLikeStoreLine(line)) out += '>';
    out.append(line);
    out += "\r\n";
  }
}

std::string_view UnquoteHeaderLine(std::string_view line) {
  // ">>X-QVTo: a" reads as ">X-QVTo: a"; ">Subject: a" keeps its '>', since only look-alikes were
  // given one.
  if (!line.empty() && line[0] == '>' && LooksLikeStoreLine(line)) line.remove_prefix(1);
  return line;
}

LineKind ClassifyLine(std::string_view line, std::string_view& value) {
  struct Tag {
    std::string_view text;
    LineKind kind;
  };
  static constexpr Tag kTags[] = {{kMessageTag, LineKind::Message},
                                  {kDatabaseTag, LineKind::Database},
                                  {kToTag, LineKind::To},
                                  {kCcTag, LineKind::Cc},
                                  {kAttachmTag, LineKind::Attachm}};
  // This "X-QV" test counts letter case, unlike the quoting test; no tag is a prefix of another,
  // so their order does not matter.
  if (line.size() >= 4 && line.substr(0, 4) == "X-QV") {
    for (const Tag& tag : kTags) {
      // The tag's name and colon must match; the value starts two characters
      // after the colon, as the store writes it.
      std::string_view name = tag.text.substr(0, tag.text.size() - 1);
      if (line.substr(0, name.size()) == name) {
        value = line.size() > name.size() + 1 ? line.substr(name.size() + 1) : std::string_view();
        return tag.kind;
      }
    }
  }
  value = line;
  return LineKind::Header;
}

}  // namespace recordformat
