/*
 * Turns a CVT100Terminal into comparable text and drives it. Each cell's attribute word becomes
 * one letter, and lines are dumped as text and attribute rows numbered from the screen origin. The
 * cursor is reported as "row,col", bytes are fed one at a time through PutByte, and ProfileScope
 * points the global profile file at a temporary INI for its lifetime.
 */
#include "tests/telnet/TelnetTestSupport.h"

#include "platform/core/Profile.h"
#include "shell/Globals.h"

namespace telnettest {

char AttrLetter(WORD attr) {
  if (attr == 0) return '.';
  WORD renditions = attr & VT_ATTR_RENDITIONS;
  bool bColor = (attr & VT_ATTR_COLOR) != 0;
  // A colour with no rendition gives the foreground index as a digit, for example index 3 gives
  // '3'; an attribute with neither gives '*'.
  if (renditions == 0) return bColor ? static_cast<char>('0' + VtForegroundIndex(attr)) : '*';
  const char* letters = nullptr;
  // Only a single rendition bit matches a case; any combination, such as bold with underline,
  // falls to default and gives '*'.
  switch (renditions) {
    case VT_ATTR_BOLD:
      letters = "bB";
      break;
    case VT_ATTR_UNDERLINE:
      letters = "uU";
      break;
    case VT_ATTR_BLINK:
      letters = "kK";
      break;
    case VT_ATTR_INVISIBLE:
      letters = "iI";
      break;
    case VT_ATTR_REVERSE:
      letters = "rR";
      break;
    default:
      return '*';
  }
  return letters[bColor ? 1 : 0];
}

std::string Dump(const CVT100Terminal& term, int nFirst) {
  std::string out;
  for (int line = nFirst; line < CVT100Terminal::bufferLines; ++line) {
    std::string text(reinterpret_cast<const char*>(term.GetLineChars(line)), CVT100Terminal::columns);
    std::string attrs;
    const WORD* pAttrs = term.GetLineAttrs(line);
    for (int c = 0; c < CVT100Terminal::columns; ++c) attrs += AttrLetter(pAttrs[c]);
    // On an all-blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    attrs.erase(attrs.find_last_not_of('.') + 1);
    if (text.empty() && attrs.empty()) continue;
    // Rows count from the screen origin, so history lines above the screen get negative numbers.
    std::string row = std::to_string(line - term.GetScreenOrigin());
    out += row + "|" + text + "\n";
    if (!attrs.empty()) out += row + ":" + attrs + "\n";
  }
  return out;
}

std::string DumpAll(const CVT100Terminal& term) { return Dump(term, 0); }

std::string Cursor(const CVT100Terminal& term) {
  return std::to_string(term.GetCursorRow()) + "," + std::to_string(term.GetCursorColumn());
}

void Feed(CVT100Terminal& term, const std::string& bytes) {
  for (char ch : bytes) term.PutByte(static_cast<BYTE>(ch));
}

// m_dir is declared before m_path, so the directory exists when its File path initialises m_path.
ProfileScope::ProfileScope() : m_path(m_dir.File("pavlune.ini")) { g_ProfileFile = m_path.c_str(); }

ProfileScope::~ProfileScope() { g_ProfileFile.Empty(); }

void ProfileScope::Write(const char* pszKey, const char* pszValue) {
  WritePrivateProfileString("Telnet", pszKey, pszValue, m_path.c_str());
}

std::string ProfileScope::Read(const char* pszKey) const {
  char buffer[256];
  // The "<absent>" default tells a missing key apart from an empty value; values of 256 bytes or
  // more are cut to fit the buffer.
  GetPrivateProfileString("Telnet", pszKey, "<absent>", buffer, sizeof buffer, m_path.c_str());
  return buffer;
}

}  // namespace telnettest
