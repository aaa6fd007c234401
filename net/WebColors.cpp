/*
 * Turns colour text into COLORREF values and back. ParseColor first tries the sorted name table by
 * binary search, then reads hexadecimal pairs from the end of the text. ParseRgbText and
 * FormatRgbText handle the INI file's decimal triples, and CreateWebPalette fills a 216-entry
 * palette from six levels per channel.
 */
#include "net/WebColors.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/GdiObject.h"

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

struct NamedColour {
  const char* name;
  COLORREF value;
};

// Sorted by name for the binary search.
constexpr NamedColour kColours[] = {
    {"aqua", RGB(0, 255, 255)},     {"black", RGB(0, 0, 0)},      {"blue", RGB(0, 0, 255)},
    {"fuchsia", RGB(255, 0, 255)},  {"gray", RGB(128, 128, 128)}, {"green", RGB(0, 128, 0)},
    {"lime", RGB(0, 255, 0)},       {"maroon", RGB(128, 0, 0)},   {"navy", RGB(0, 0, 128)},
    {"olive", RGB(128, 128, 0)},    {"purple", RGB(128, 0, 128)}, {"red", RGB(255, 0, 0)},
    {"silver", RGB(192, 192, 192)}, {"teal", RGB(0, 128, 128)},   {"white", RGB(255, 255, 255)},
    {"yellow", RGB(255, 255, 0)},
};

// The comparison ignores case, so kColours must stay sorted in lower case. The whole remaining
// text must match, so "red " with a trailing space is not found.
bool LookUpColour(const char* pszName, COLORREF& value) {
  int lo = 0, hi = static_cast<int>(std::size(kColours)) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int cmp = CString(pszName).CompareNoCase(kColours[mid].name);
    if (cmp == 0) {
      value = kColours[mid].value;
      return true;
    }
    if (cmp < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

// Reads the two characters ending before end as one hexadecimal byte; end must be at least 2.
int HexPair(const std::string& digits, size_t end) {
  return static_cast<int>(std::strtol(digits.substr(end - 2, 2).c_str(), nullptr, 16));
}

}  // namespace

COLORREF ParseColor(const char* pszText) {
  if (!pszText) return 0;
  while (*pszText == ' ' || *pszText == '\t' || *pszText == '\r' || *pszText == '\n') ++pszText;
  if (!*pszText) return 0;
  COLORREF named;
  if (*pszText != '#' && LookUpColour(pszText, named)) return named;
  const char* p = pszText;
  if (*p == '#') ++p;
  std::string digits;
  // Letters past f count as the digit 0 and other characters are skipped. At most 16 digits are
  // gathered, and the next lines keep 15 of them.
  for (; *p && digits.size() < 16; ++p) {
    char ch = *p;
    if (IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')) {
      digits += ch;
    } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
      digits += '0';
    }
  }
  if (digits.size() == 16) digits.resize(15);
  int parts[3] = {0, 0, 0};  // blue, green, red
  size_t end = digits.size();
  // Pairs are taken from the end: "#FF8000" gives blue "00", green "80" and red "FF", that is
  // RGB(255,128,0). "#abc" gives only blue 0xBC, and the lone 'a' is dropped.
  for (int i = 0; i < 3 && end >= 2; ++i, end -= 2) parts[i] = HexPair(digits, end);
  return RGB(parts[2], parts[1], parts[0]);
}

COLORREF ParseRgbText(const char* pszText) {
  std::string text(pszText ? pszText : "");
  if (text.size() > 31) text.resize(31);
  int parts[3] = {0, 0, 0};
  size_t pos = 0;
  for (int i = 0; i < 3 && pos <= text.size(); ++i) {
    size_t comma = text.find(',', pos);
    std::string field = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // The mask wraps values out of range, so 256 becomes 0 and -1 becomes 255; a field that is no
    // number reads as 0.
    parts[i] = std::atoi(field.c_str()) & 0xFF;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return RGB(parts[0], parts[1], parts[2]);
}

void FormatRgbText(COLORREF colour, CString& out) {
  out.Format("%d,%d,%d", static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
             static_cast<int>((colour >> 16) & 0xFF));
}

BOOL CreateWebPalette(CPalette* pPalette) {
  static const BYTE levels[6] = {0, 51, 102, 153, 204, 255};
  // LOGPALETTE already holds one entry, so 215 more make room for 216.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 215 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 216;
  for (int i = 0; i < 216; ++i) {
    // Red steps every 36 entries, green every 6 and blue every entry, so entry 7 is red 0, green
    // 51, blue 51.
    pal->palPalEntry[i] = PALETTEENTRY{levels[i / 36], levels[(i / 6) % 6], levels[i % 6], PC_NOCOLLAPSE};
  }
  return pPalette && pPalette->CreatePalette(pal) ? TRUE : FALSE;
}
