#include "ftp/FtpNameChars.h"

namespace {

// The length of the UTF-8 character at the start of v, or 0 when v does not
// start with a valid one (RFC 3629: no overlong form, no surrogate, nothing
// above U+10FFFF).
size_t Utf8CharLength(std::string_view v) {
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  if (v.empty()) return 0;
  if (p[0] < 0x80) return 1;
  size_t n = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 0;
  if (n == 0 || p[0] > 0xF4 || v.size() < n) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0) || (p[0] == 0xF0 && p[1] < 0x90) ||
      (p[0] == 0xF4 && p[1] >= 0x90))
    return 0;
  return n;
}

bool IsUtf8(std::string_view v) {
  for (size_t i = 0; i < v.size();) {
    size_t n = Utf8CharLength(v.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

size_t FtpCharsPrefix(std::string_view text, size_t nChars, size_t* pnCounted) {
  const bool bUtf8 = IsUtf8(text);
  size_t bytes = 0, chars = 0;
  while (bytes < text.size() && chars < nChars) {
    bytes += bUtf8 ? Utf8CharLength(text.substr(bytes)) : 1;
    ++chars;
  }
  if (pnCounted) *pnCounted = chars;
  return bytes;
}
