/*
 * Keeps INI-style profile files as parsed documents that reproduce every untouched line, cached
 * per resolved path under one mutex. Each public call resolves the path, takes g_lock and calls
 * Load, which returns the cached Doc or rereads it when the file's stat stamp changed. Writes edit
 * that cached Doc in place and then call Store, which serializes the whole document and replaces
 * the file, or only records the path while a CProfileWriteBatch is open. Commit writes the
 * recorded paths once the outermost batch finishes.
 */
#include "platform/core/Profile.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Home.h"

namespace {

// One physical line; text is what Serialize writes back, so lines that are never edited come out
// byte for byte as read, apart from the line end.
struct Line {
  bool isKey = false;
  std::string text;   // the line as in the file, without its line end
  std::string key;    // trimmed, for key lines
  std::string value;  // trimmed, quotes kept, for key lines
};

// Holds its header line as lines[0] when hasHeader is set; FirstBodyLine and InsertPoint depend on
// that.
struct Section {
  bool hasHeader = false;  // false only for the lines before the first header
  std::string name;
  std::vector<Line> lines;
};

struct Doc {
  bool bom = false;
  std::vector<Section> sections;  // sections[0] is the part before any header
};

// Compares device, inode, size and both times, so a file replaced by rename is seen through its
// new inode even when its size and times match the old one.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

struct CacheEntry {
  FileStamp stamp;
  Doc doc;
};

// Guards g_cache, g_nBatches and g_batched; Doc references returned by Load are only used while it
// is held.
std::mutex g_lock;
std::map<std::string, CacheEntry> g_cache;
// Open write batches, and the files changed while one is open.
int g_nBatches = 0;
std::set<std::string> g_batched;

// The longest line read from a profile file.
constexpr size_t kMaxProfileLine = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Strips only a matching pair: "'a'" gives a, "'a\"" is returned as is, and a lone quote character
// stays.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Lines before the first header are never keys; a line whose key trims to empty, such as "=x", is
// kept as plain text.
Line ParseLine(std::string text, bool inSection) {
  Line line;
  line.text = std::move(text);
  if (!inSection) return line;
  std::string t = Trim(line.text);
  if (t.empty() || t[0] == ';') return line;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return line;
  std::string key = Trim(std::string_view(t).substr(0, eq));
  if (key.empty()) return line;
  line.isKey = true;
  line.key = std::move(key);
  line.value = Trim(std::string_view(t).substr(eq + 1));
  return line;
}

// One line of the file (its LF removed) into the document.
void AddLine(Doc& doc, std::string text) {
  // The line end is split on LF only, so a CR LF file leaves one CR here.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '[') {
    Section s;
    s.hasHeader = true;
    size_t close = t.find(']');
    // Takes what lies between '[' and the first ']': "[ Main ] ;x" names the section Main. Without
    // a ']' the rest of the trimmed line is the name.
    s.name = Trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    s.lines.push_back(Line{false, std::move(text), {}, {}});  // the header line itself
    doc.sections.push_back(std::move(s));
    return;
  }
  // The size test is true once any header exists; sections[0] always exists because ReadDoc and
  // Load create it first.
  doc.sections.back().lines.push_back(ParseLine(std::move(text), doc.sections.size() > 1));
}

// Reads the file a block at a time, so that memory follows the lines kept,
// not the file: a line longer than kMaxProfileLine is no setting the
// program wrote and is left out.
Doc ReadDoc(const std::string& path) {
  Doc doc;
  doc.sections.emplace_back();
  std::ifstream in(path, std::ios::binary);
  std::string line;
  bool overlong = false;
  bool first = true;
  std::vector<char> buf(64 * 1024);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    size_t n = static_cast<size_t>(in.gcount());
    if (n == 0) break;
    std::string_view chunk(buf.data(), n);
    // The BOM is looked for only at the start of the first block.
    if (first && chunk.substr(0, 3) == "\xEF\xBB\xBF") {
      doc.bom = true;
      chunk.remove_prefix(3);
    }
    first = false;
    while (!chunk.empty()) {
      size_t nl = chunk.find('\n');
      std::string_view piece = chunk.substr(0, nl);
      // Once a line overflows, the characters read so far are dropped and the rest of that line is
      // skipped, across blocks, until the next LF resets overlong.
      if (!overlong && line.size() + piece.size() > kMaxProfileLine) {
        overlong = true;
        line.clear();
        line.shrink_to_fit();
      }
      if (!overlong) line.append(piece);
      if (nl == std::string_view::npos) break;
      chunk.remove_prefix(nl + 1);
      if (!overlong) AddLine(doc, std::move(line));
      line.clear();
      overlong = false;
    }
  }
  // Last line when the file does not end in LF.
  if (!overlong && !line.empty()) AddLine(doc, std::move(line));
  return doc;
}

std::string Serialize(const Doc& doc) {
  std::string out;
  // A BOM read from the file is kept; every line, including the last, gets CR LF.
  if (doc.bom) out += "\xEF\xBB\xBF";
  for (const Section& s : doc.sections) {
    for (const Line& l : s.lines) {
      out += l.text;
      out += "\r\n";
    }
  }
  return out;
}

// Key lines of a section start after its header line.
size_t FirstBodyLine(const Section& s) { return s.hasHeader ? 1 : 0; }

FileStamp StampOf(const std::string& path) {
  FileStamp st;
  struct stat sb;
  // A missing file gives exists false with zero fields; two such stamps compare equal, so a
  // missing file stays cached until it appears.
  if (::stat(path.c_str(), &sb) != 0) return st;
  st.exists = true;
  st.dev = sb.st_dev;
  st.ino = sb.st_ino;
  st.size = sb.st_size;
  st.mtime = sb.st_mtim;
  st.ctime = sb.st_ctim;
  return st;
}

std::string ResolvePath(LPCSTR lpFileName) { return AfxHomePath(lpFileName ? lpFileName : "").str(); }

// The parsed file, read again when it changed on disk. Call with g_lock held.
Doc& Load(const std::string& path) {
  FileStamp stamp = StampOf(path);
  auto it = g_cache.find(path);
  // A hit with an unchanged stamp skips parsing; anything else replaces the entry, discarding
  // earlier in-place edits that were never stored.
  if (it != g_cache.end() && it->second.stamp == stamp) return it->second.doc;
  CacheEntry entry;
  entry.stamp = stamp;
  if (stamp.exists) {
    entry.doc = ReadDoc(path);
  } else {
    entry.doc.sections.emplace_back();
  }
  // A missing file still gets an entry with an empty sections[0], so writes can build it up from
  // nothing.
  return (g_cache[path] = std::move(entry)).doc;
}

// Writes the cached document of path, which the caller changed in place
// (no copy of a large file per write); on failure the cache entry is dropped
// so the next read sees the file as it is on disk. Call with g_lock held.
bool Store(const std::string& path) {
  auto it = g_cache.find(path);
  if (it == g_cache.end()) return false;
  // Inside a batch the path is only noted; the edited Doc stays in the cache until Commit stores
  // it.
  if (g_nBatches > 0) {
    g_batched.insert(path);
    return true;
  }
  if (!AfxPathIsAbsolute(path.c_str()) || !AfxWriteFileAtomic(path.c_str(), Serialize(it->second.doc))) {
    g_cache.erase(it);
    return false;
  }
  // The new stamp is taken after writing so that this process's own write does not force a reread
  // on the next Load.
  it->second.stamp = StampOf(path);
  return true;
}

Section* FindSection(Doc& doc, std::string_view name) {
  std::string n = Trim(name);
  // Index 0 is the headerless part and is skipped; the first matching section wins, so a later
  // duplicate is never read.
  for (size_t i = 1; i < doc.sections.size(); ++i) {
    if (EqualNoCase(doc.sections[i].name, n)) return &doc.sections[i];
  }
  return nullptr;
}

Line* FindKey(Section& s, std::string_view key) {
  std::string k = Trim(key);
  for (Line& l : s.lines) {
    if (l.isKey && EqualNoCase(l.key, k)) return &l;
  }
  return nullptr;
}

DWORD CopyString(const std::string& s, LPSTR buf, DWORD nSize) {
  if (!buf || nSize == 0) return 0;
  // At most nSize - 1 bytes: "hello" into nSize 4 gives "hel" and returns 3.
  DWORD n = s.size() < nSize - 1 ? static_cast<DWORD>(s.size()) : nSize - 1;
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  return n;
}

// Copies NUL-terminated names with a second NUL at the end. When they do not
// fit, the last name is cut and the buffer ends in two NULs (result nSize - 2).
DWORD CopyList(const std::vector<std::string>& names, LPSTR buf, DWORD nSize) {
  if (!buf || nSize == 0) return 0;
  if (nSize == 1) {
    buf[0] = '\0';
    return 0;
  }
  size_t pos = 0;
  for (const std::string& name : names) {
    // Worked example: nSize 10 with "abc" and "defgh": "abc\0" fills pos 0 to 3, then 4 + 5 + 2 >
    // 10, so room is 4, "defg" goes to 4 to 7, bytes 8 and 9 become NUL, and 8 is returned.
    if (pos + name.size() + 2 > nSize) {
      // Names that filled the buffer to its last byte leave no room at all.
      size_t room = pos + 2 <= nSize ? nSize - 2 - pos : 0;
      std::memcpy(buf + pos, name.data(), room);
      buf[nSize - 2] = '\0';
      buf[nSize - 1] = '\0';
      return nSize - 2;
    }
    std::memcpy(buf + pos, name.data(), name.size());
    pos += name.size();
    buf[pos++] = '\0';
  }
  buf[pos] = '\0';
  // An empty list gives two NULs; nSize is at least 2 here because nSize 1 returned above.
  if (pos == 0) buf[1] = '\0';
  return static_cast<DWORD>(pos);
}

std::vector<std::string> SectionNames(const Doc& doc) {
  std::vector<std::string> names;
  for (size_t i = 1; i < doc.sections.size(); ++i) names.push_back(doc.sections[i].name);
  return names;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool ValidSectionName(LPCSTR name) {
  return !HasLineBreak(name) && !Trim(name).empty() && std::strchr(name, ']') == nullptr;
}

bool ValidKeyName(LPCSTR name) {
  std::string k = Trim(name);
  return !HasLineBreak(name) && !k.empty() && k.find('=') == std::string::npos && k[0] != '[' && k[0] != ';';
}

Section& AddSection(Doc& doc, LPCSTR name) {
  Section& last = doc.sections.back();
  // A document with nothing in it gets its header on the first line, with no blank line before it.
  bool empty = doc.sections.size() == 1 && last.lines.empty();
  // Puts one blank line between the previous section and the new header unless the file already
  // ends in a blank line.
  if (!empty && !last.lines.empty() && !Trim(last.lines.back().text).empty()) last.lines.push_back(Line{});
  Section s;
  s.hasHeader = true;
  s.name = Trim(name);
  s.lines.push_back(Line{false, "[" + s.name + "]", {}, {}});
  doc.sections.push_back(std::move(s));
  return doc.sections.back();
}

// Where a new key goes: after the last line of the section that is not blank.
size_t InsertPoint(const Section& s) {
  size_t at = s.lines.size();
  while (at > FirstBodyLine(s) && Trim(s.lines[at - 1].text).empty()) --at;
  return at;
}

bool DeleteSection(Doc& doc, LPCSTR name) {
  bool changed = false;
  std::string n = Trim(name);
  // Walks backwards so erasing index i does not shift sections still to be visited; every
  // duplicate is removed.
  for (size_t i = doc.sections.size(); i-- > 1;) {
    if (EqualNoCase(doc.sections[i].name, n)) {
      doc.sections.erase(doc.sections.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
    }
  }
  return changed;
}

bool DeleteKey(Section& s, LPCSTR key) {
  std::string k = Trim(key);
  size_t before = s.lines.size();
  // Removes every line with this key, not only the first one a read would see.
  std::erase_if(s.lines, [&](const Line& l) { return l.isKey && EqualNoCase(l.key, k); });
  return s.lines.size() != before;
}

// Sets a key; returns whether the document changed.
bool SetKey(Doc& doc, LPCSTR app, LPCSTR key, LPCSTR value) {
  Section* s = FindSection(doc, app);
  if (!s) s = &AddSection(doc, app);
  if (Line* l = FindKey(*s, key)) {
    // An equal trimmed value leaves the document untouched, so the caller writes nothing.
    if (l->value == Trim(value)) return false;
    // The line is rebuilt from the stored key spelling and the value as given, so its old
    // indentation is not kept.
    l->text = l->key + "=" + value;
    l->value = Trim(value);
    return true;
  }
  Line line{true, Trim(key) + "=" + value, Trim(key), Trim(value)};
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(InsertPoint(*s)), std::move(line));
  return true;
}

uint32_t ParseInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  // A prefix needs two characters: "0x" gives base 16 and no digits, so 0, while "0" alone stays
  // base 10.
  if (i + 1 < s.size() && s[i] == '0') {
    char p = s[i + 1];
    if (p == 'x' || p == 'X') base = 16;
    if (p == 'o' || p == 'O') base = 8;
    if (p == 'b' || p == 'B') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      break;
    if (d >= base) break;
    // Unsigned arithmetic wraps modulo 2^32 on long digit strings.
    value = value * base + d;
  }
  // "-1" gives 0u - 1, which is 0xFFFFFFFF.
  return negative ? 0u - value : value;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                              DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Doc& doc = Load(ResolvePath(lpFileName));
  if (!lpAppName) return CopyList(SectionNames(doc), lpReturnedString, nSize);
  Section* s = FindSection(doc, lpAppName);
  if (!lpKeyName) {
    std::vector<std::string> keys;
    if (s) {
      for (const Line& l : s->lines)
        if (l.isKey) keys.push_back(l.key);
    }
    return CopyList(keys, lpReturnedString, nSize);
  }
  if (s) {
    if (const Line* l = FindKey(*s, lpKeyName)) return CopyString(Unquote(l->value), lpReturnedString, nSize);
  }
  std::string def = lpDefault ? lpDefault : "";
  while (!def.empty() && def.back() == ' ') def.pop_back();
  return CopyString(def, lpReturnedString, nSize);
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  // Null names return nDefault at once, without reading the file.
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  std::lock_guard<std::mutex> hold(g_lock);
  Doc& doc = Load(ResolvePath(lpFileName));
  Section* s = FindSection(doc, lpAppName);
  const Line* l = s ? FindKey(*s, lpKeyName) : nullptr;
  if (!l) return static_cast<UINT>(nDefault);
  std::string v = Unquote(l->value);
  // An empty or "" value counts as missing, while "abc" parses to 0.
  if (v.empty()) return static_cast<UINT>(nDefault);
  return ParseInt(v);
}

DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Doc& doc = Load(ResolvePath(lpFileName));
  std::vector<std::string> lines;
  if (Section* s = lpAppName ? FindSection(doc, lpAppName) : nullptr) {
    for (const Line& l : s->lines)
      if (l.isKey) lines.push_back(l.key + "=" + l.value);
  }
  return CopyList(lines, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    // All three null is the platform's "flush the cache" call.
    if (!lpKeyName && !lpString) {
      AfxFlushProfileCache();
      return TRUE;
    }
    return FALSE;
  }
  if (!ValidSectionName(lpAppName) || (lpKeyName && !ValidKeyName(lpKeyName)) ||
      (lpString && HasLineBreak(lpString)))
    return FALSE;
  std::string path = ResolvePath(lpFileName);
  // For relative names the home directory is created before the lock is taken, since the file will
  // be written there.
  if (!AfxPathIsAbsolute(lpFileName ? AfxPathFromStored(lpFileName).c_str() : "") && !AfxEnsureHomeDir())
    return FALSE;
  std::lock_guard<std::mutex> hold(g_lock);
  Doc& doc = Load(path);
  bool changed;
  if (!lpKeyName) {
    changed = DeleteSection(doc, lpAppName);
  } else if (!lpString) {
    Section* s = FindSection(doc, lpAppName);
    changed = s && DeleteKey(*s, lpKeyName);
  } else {
    changed = SetKey(doc, lpAppName, lpKeyName, lpString);
  }
  // A write that changes nothing succeeds without touching the file.
  return !changed || Store(path);
}

BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName || !ValidSectionName(lpAppName)) return FALSE;
  if (!lpString) return WritePrivateProfileString(lpAppName, nullptr, nullptr, lpFileName);
  std::vector<Line> body;
  // Walks the double-NUL list; strings without '=' are kept as plain lines.
  for (const char* p = lpString; *p; p += std::strlen(p) + 1) {
    if (HasLineBreak(p)) return FALSE;
    body.push_back(ParseLine(p, true));
  }
  std::string path = ResolvePath(lpFileName);
  if (!AfxPathIsAbsolute(AfxPathFromStored(lpFileName ? lpFileName : "")) && !AfxEnsureHomeDir())
    return FALSE;
  std::lock_guard<std::mutex> hold(g_lock);
  Doc& doc = Load(path);
  Section* s = FindSection(doc, lpAppName);
  if (!s) s = &AddSection(doc, lpAppName);
  // Blank lines that separate the section from the next one stay.
  std::vector<Line> tail(s->lines.begin() + static_cast<std::ptrdiff_t>(InsertPoint(*s)), s->lines.end());
  s->lines.resize(FirstBodyLine(*s));
  s->lines.insert(s->lines.end(), body.begin(), body.end());
  s->lines.insert(s->lines.end(), tail.begin(), tail.end());
  return Store(path);
}

void AfxFlushProfileCache() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_cache.clear();
}

CProfileWriteBatch::CProfileWriteBatch() {
  std::lock_guard<std::mutex> hold(g_lock);
  ++g_nBatches;
}

CProfileWriteBatch::~CProfileWriteBatch() {
  // Commit runs while this batch still counts, so an inner batch's commit returns at once and only
  // the outermost writes.
  Commit();
  std::lock_guard<std::mutex> hold(g_lock);
  --g_nBatches;
}

BOOL CProfileWriteBatch::Commit() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_nBatches > 1) return TRUE;
  std::set<std::string> paths;
  // The set is taken and emptied before writing, so a path that fails here is not written again by
  // a later Commit.
  paths.swap(g_batched);
  // The count is dropped for the duration of the loop because Store only records paths while
  // g_nBatches is above zero.
  --g_nBatches;
  bool ok = true;
  for (const std::string& path : paths) ok = Store(path) && ok;
  ++g_nBatches;
  return ok;
}
