#include "shell/ColorText.h"

#include <string_view>

namespace {

// The texts are short settings; anything past this is ignored.
constexpr size_t kMaxText = 31;

// The low 8 bits of the field's decimal value, however many digits it has:
// the digits are accumulated modulo 256, so nothing can overflow.
unsigned LowByte(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  unsigned value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = (value * 10 + (field[i] - '0')) & 0xFF;
  return negative ? (256 - value) & 0xFF : value;
}

}  // namespace

COLORREF ColorFromString(const char* pszText) {
  if (!pszText) return 0;
  size_t len = 0;
  while (len < kMaxText && pszText[len]) ++len;
  std::string_view text(pszText, len);
  unsigned rgb[3] = {0, 0, 0};
  int n = 0;
  size_t pos = 0;
  while (n < 3) {
    pos = text.find_first_not_of(',', pos);
    if (pos == std::string_view::npos) break;
    size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    rgb[n++] = LowByte(text.substr(pos, end - pos));
    pos = end;
  }
  return RGB(rgb[0], rgb[1], rgb[2]);
}
