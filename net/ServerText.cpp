/*
 * Both display functions run one filter, Clean, and differ only in the length cap and in whether a
 * CR or LF ends the text or is kept.
 */
#include "net/ServerText.h"

#include <string>

namespace {

CString Clean(std::string_view text, size_t nMax, bool bKeepBreaks) {
  std::string out;
  out.reserve(std::min(text.size(), nMax + 3));
  for (char ch : text) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '\r' || ch == '\n') {
      if (!bKeepBreaks) break;
    } else if (ch == '\t') {
      ch = ' ';
    } else if (u < 0x20 || u == 0x7F) {
      continue;
    }
    // The cut and its "..." come only when a byte follows a full nMax, so a text of exactly nMax
    // bytes is shown whole; with nMax 200 and a two-byte character at bytes 199 and 200, 198 bytes
    // and "..." remain.
    if (out.size() == nMax) {
      // A multi-byte character is not split: its lead byte goes with it.
      while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
      if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
      out += "...";
      break;
    }
    out += ch;
  }
  return CString(std::move(out));
}

}  // namespace

CString ServerLineForDisplay(std::string_view text) { return Clean(text, kMaxShownServerLine, false); }

CString ServerTextForDisplay(std::string_view text) { return Clean(text, kMaxShownServerText, true); }
