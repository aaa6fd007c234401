/*
 * Keeps two id-to-text maps in one function-local instance: the built-in table, filled on the
 * first lookup from every ".txt" entry of the ":/strings" resource directory, and a language table
 * that AfxLoadLanguageFile replaces whole. Both are filled by ParseInto, which splits lines, reads
 * ids with ParseId and undoes escapes with Unescape. A lookup tries the language table before the
 * built-in one, so a language file needs only the ids it changes. The formatting helpers and
 * LoadString all rest on AfxLookupString.
 */
#include "platform/core/StringTable.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cctype>
#include <charconv>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/String.h"

namespace {

// Undoes the C escapes of one text.
std::string Unescape(std::string_view in) {
  // Text without a backslash is copied as it is, with no scan.
  if (in.find('\\') == std::string_view::npos) return std::string(in);
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    // A backslash as the last character has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 >= in.size()) {
      out += c;
      continue;
    }
    char e = in[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\a';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case '\'':
        out += '\'';
        break;
      case 'x': {
        int v = 0, n = 0;
        // At most two hex digits are taken, so "\x414" is the byte 0x41 followed by '4'; with no
        // digit at all a NUL byte is written.
        while (n < 2 && i + 1 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1]))) {
          char h = in[++i];
          // OR-ing 0x20 lowers 'A' to 'F' before 'a' is subtracted.
          v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
          ++n;
        }
        out += static_cast<char>(v);
        break;
      }
      default:
        // Up to three octal digits make one byte, so "\101" is the byte 65; an escape such as "\q"
        // keeps just the character after the backslash.
        if (e >= '0' && e <= '7') {
          int v = e - '0', n = 1;
          while (n < 3 && i + 1 < in.size() && in[i + 1] >= '0' && in[i + 1] <= '7') {
            v = v * 8 + (in[++i] - '0');
            ++n;
          }
          out += static_cast<char>(v);
        } else {
          out += e;
        }
    }
  }
  return out;
}

using Table = std::unordered_map<UINT, std::string>;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// An id as the files write it: decimal, 0x hex or 0 octal, blanks around.
bool ParseId(std::string_view s, UINT* pId) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  int base = 10;
  // "0x" needs a digit after it, and the octal branch needs more than one character, so "0" stays
  // decimal zero while "010" reads as 8.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  UINT v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // Text left after the number, or a value too large for UINT, rejects the line.
  if (error != std::errc() || end != s.data() + s.size()) return false;
  *pId = v;
  return true;
}

// Lines of "id<TAB>text"; '#' starts a comment line. Read in place: the
// whole table is read at the first lookup, on every start.
void ParseInto(const QByteArray& data, Table& table) {
  std::string_view rest(data.constData(), static_cast<size_t>(data.size()));
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // With no newline left, the rest is taken as the last line.
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    size_t tab = line.find('\t');
    // A line without a tab, or beginning with one, carries no id and is skipped.
    if (tab == std::string_view::npos || tab == 0) continue;
    UINT id = 0;
    if (!ParseId(line.substr(0, tab), &id)) continue;
    // A later line with the same id overwrites the earlier text; files are read in name order, so
    // the later file name wins.
    table[id] = Unescape(line.substr(tab + 1));
  }
}

struct StringTable {
  Table builtIn;
  Table language;
  bool loaded = false;

  void EnsureLoaded() {
    if (loaded) return;
    // Set before reading, so a resource that cannot be opened is not tried again on later lookups.
    loaded = true;
    QDir dir(QStringLiteral(":/strings"));
    // Named by hand rather than by a wildcard filter, which would compile a
    // pattern at start.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
      if (!name.endsWith(QLatin1String(".txt"))) continue;
      QFile f(dir.filePath(name));
      if (f.open(QIODevice::ReadOnly)) ParseInto(f.readAll(), builtIn);
    }
  }
};

StringTable& Instance() {
  static StringTable table;
  return table;
}

}  // namespace

const char* AfxLookupString(UINT nID) {
  StringTable& t = Instance();
  t.EnsureLoaded();
  if (auto it = t.language.find(nID); it != t.language.end()) return it->second.c_str();
  if (auto it = t.builtIn.find(nID); it != t.builtIn.end()) return it->second.c_str();
  return nullptr;
}

BOOL AfxLoadLanguageFile(const char* pszPath) {
  QFile f(QString::fromUtf8(pszPath ? pszPath : ""));
  if (!f.open(QIODevice::ReadOnly)) return FALSE;
  Table table;
  ParseInto(f.readAll(), table);
  // The new file is parsed into its own table before the swap, so a file that cannot be opened
  // leaves the language table as it was; after the swap, ids missing from the new file fall back
  // to the built-in texts.
  Instance().language.swap(table);
  return TRUE;
}

void AfxResetStringTable() { Instance().language.clear(); }

void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2) {
  const char* text = AfxLookupString(nIDS);
  rString.Empty();
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    // Only "%1" and "%2" are placeholders; any other '%' is copied, a null argument drops its
    // placeholder, and ++p skips the digit.
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      const char* arg = p[1] == '1' ? lpsz1 : lpsz2;
      if (arg) rString += arg;
      ++p;
    } else {
      rString += *p;
    }
  }
}

void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1) {
  AfxFormatString2(rString, nIDS, lpsz1, nullptr);
}

int LoadString(HANDLE, UINT uID, char* lpBuffer, int nBufferMax) {
  if (!lpBuffer || nBufferMax <= 0) return 0;
  const char* text = AfxLookupString(uID);
  if (!text) {
    lpBuffer[0] = '\0';
    return 0;
  }
  int n = static_cast<int>(std::strlen(text));
  // The cut is in bytes: a 10-byte text with nBufferMax 5 copies 4 bytes and a terminator and
  // returns 4.
  if (n > nBufferMax - 1) n = nBufferMax - 1;
  std::memcpy(lpBuffer, text, n);
  lpBuffer[n] = '\0';
  return n;
}

CString AfxLoadString(UINT nID) {
  const char* text = AfxLookupString(nID);
  return CString(text ? text : "");
}
