/*
 * Implements CUrl's copy, print and compare operations, URL parsing, relative path resolution and
 * the percent and form encoders. ParseUrl takes a scheme from before the first colon, reads a
 * mailto: address whole as the host, takes host and port after "//", then the anchor and the path,
 * and decodes a gopher path. GetText prints those parts back and re-escapes that path, and
 * defaultPort records the scheme's port so that GetText can leave it out.
 */
#include "net/Url.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/Charset.h"

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool EqualNoCase(const char* a, const char* b) { return CString(a).CompareNoCase(b) == 0; }

bool IsMailto(const CUrl& url) { return url.scheme && EqualNoCase(url.scheme, "mailto"); }

// Both absent, or both present and equal.
bool SameText(const CUrlText& a, const CUrlText& b, bool bNoCase) {
  if (a.IsSet() != b.IsSet()) return false;
  if (!a.IsSet()) return true;
  return bNoCase ? a.Str().CompareNoCase(b.Str()) == 0 : a.Str() == b.Str();
}

// Splits "host:port" at a colon followed by a digit. FALSE for a port that
// does not fit 16 bits.
bool TakeHostAndPort(const std::string& text, CUrl* pUrl) {
  // Only the first colon counts, and only before a digit: "h:8080" gives host "h" and port 8080,
  // while "h:x" keeps "h:x" as the host and leaves the port alone.
  size_t colon = text.find(':');
  if (colon != std::string::npos && colon + 1 < text.size() && IsDigit(text[colon + 1])) {
    long port = 0;
    for (size_t i = colon + 1; i < text.size() && IsDigit(text[i]); ++i) {
      port = port * 10 + (text[i] - '0');
      // Checking after each digit keeps the value small: "h:99999" fails on its fifth digit.
      if (port > 65535) return false;
    }
    pUrl->port = static_cast<int>(port);
    pUrl->host = text.substr(0, colon).c_str();
  } else {
    pUrl->host = text.c_str();
  }
  return true;
}

// A gopher path holds its selector decoded (ParseUrl decodes it). What the
// address text reads specially goes back as %XX, so that the text parses to
// the same selector: a "%" would be decoded again, a "#" would start an
// anchor, and blanks at the ends would be trimmed from a link.
void AppendEscapedPath(CString& out, const CString& path) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < path.GetLength(); ++i) {
    const auto ch = static_cast<unsigned char>(path[i]);
    // Example: "a b%" becomes "a%20b%25".
    if (ch == '%' || ch == '#' || ch <= ' ' || ch == 0x7F) {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
}

}  // namespace

// CUrl ----------------------------------------------------------------------

CUrl::CUrl(const CUrl& other) { *this = other; }

CUrl& CUrl::operator=(const CUrl& other) {
  // Set recomputes the default port from the scheme, and a port of 0 becomes that default: copying
  // an http URL with port 0 gives port 80.
  if (this != &other) Set(other.scheme, other.host, other.path, other.anchor, other.port, other.extra);
  return *this;
}

void CUrl::Clear() {
  scheme.Reset();
  path.Reset();
  host.Reset();
  anchor.Reset();
  port = 0;
  defaultPort = 0;
}

void CUrl::Free() {
  scheme.Reset();
  path.Reset();
  host.Reset();
  anchor.Reset();
  extra.Empty();
}

void CUrl::Set(const char* pszScheme, const char* pszHost, const char* pszPath, const char* pszAnchor,
               int nPort, const char* pszExtra) {
  // The arguments may be this URL's own texts: copy them first.
  CUrlText newScheme(pszScheme), newHost(pszHost), newPath(pszPath), newAnchor(pszAnchor);
  CString newExtra(pszExtra);
  Free();
  Clear();
  scheme = newScheme;
  host = newHost;
  path = newPath;
  anchor = newAnchor;
  extra = newExtra;
  // Example: Set("http", ..., 0, ...) gives defaultPort 80 and port 80; with 8080 the port is
  // 8080. Without a scheme both stay 0 unless nPort is given.
  if (scheme) defaultPort = DefaultPortOfScheme(scheme);
  port = nPort != 0 ? nPort : defaultPort;
}

void CUrl::GetText(CString& out) const {
  out = scheme.Str();
  if (IsMailto(*this)) {
    // RFC 6068: the address follows the colon; it has no host part, and a
    // "/" in it is text.
    out += ':';
    out += host.Str();
    return;
  }
  out += "://";
  out += host.Str();
  if (port != defaultPort) {
    CString number;
    number.Format(":%d", port);
    out += number;
  }
  if (path.Str()[0] != '/') out += '/';
  // ParseUrl decoded the gopher path, so it is escaped again here; other paths are printed as
  // stored.
  if (EqualNoCase(scheme.Str(), "gopher"))
    AppendEscapedPath(out, path.Str());
  else
    out += path.Str();
}

void CUrl::GetTextWithAnchor(CString& out) const {
  GetText(out);
  if (anchor) {
    out += '#';
    out += anchor.Str();
  }
}

BOOL CUrl::Compare(const CUrl& other) const {
  // Presence is checked first, so an absent part never equals an empty one; anchors are not
  // compared here.
  if (scheme.IsSet() != other.scheme.IsSet() || host.IsSet() != other.host.IsSet() ||
      path.IsSet() != other.path.IsSet())
    return FALSE;
  if (extra.IsEmpty() != other.extra.IsEmpty()) return FALSE;
  if (port != other.port) return FALSE;
  if (!SameText(path, other.path, false) || !SameText(scheme, other.scheme, true) ||
      !SameText(host, other.host, false))
    return FALSE;
  return extra == other.extra;
}

BOOL CUrl::CompareWithAnchor(const CUrl& other) const {
  return Compare(other) && SameText(anchor, other.anchor, false);
}

// Parsing -------------------------------------------------------------------

int DefaultPortOfScheme(const char* pszScheme) {
  if (!pszScheme) return 0;
  if (EqualNoCase(pszScheme, "http")) return 80;
  if (EqualNoCase(pszScheme, "ftp")) return 21;
  if (EqualNoCase(pszScheme, "gopher")) return 70;
  return 0;
}

BOOL ParseUrl(const char* pszText, CUrl* pUrl) {
  pUrl->Free();
  pUrl->Clear();
  // Null text leaves the URL empty and still succeeds.
  if (!pszText) return TRUE;
  std::string s(pszText);
  size_t pos = 0;
  bool bHost = false;
  size_t colon = s.find(':');
  if (!s.empty() && s[0] != '/' && colon != std::string::npos && s.find_first_of("/?.,%#+=&;") >= colon) {
    pUrl->scheme = s.substr(0, colon).c_str();
    size_t rest = colon + 1;
    // Here "http:" or "http:.x" fails with the scheme already set.
    if (rest == s.size() || s[rest] == '.') return FALSE;
    if (EqualNoCase(pUrl->scheme, "mailto")) {
      // RFC 6068: everything after the colon is the address and its fields.
      std::string address = s.substr(rest);
      // "mailto://address" (the news reader's addresses are written so) and
      // "mailto://address/" (older bookmark files) read as the address.
      if (address.compare(0, 2, "//") == 0) {
        address.erase(0, 2);
        if (!address.empty() && address.back() == '/') address.pop_back();
      }
      pUrl->path = "/";
      pUrl->host = address.c_str();
      return TRUE;
    }
    if (s.compare(rest, 2, "//") == 0) {
      size_t start = rest + 2;
      size_t slash = s.find('/', start);
      std::string hostText = s.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (hostText.empty()) return FALSE;
      if (!TakeHostAndPort(hostText, pUrl)) return FALSE;
      if (slash == std::string::npos) {
        // Everything after "//" is the host, "#" and "?" included.
        pUrl->path = "/";
        if (pUrl->port == 0) pUrl->port = pUrl->defaultPort = DefaultPortOfScheme(pUrl->scheme);
        return TRUE;
      }
      // The '/' after the host is skipped here and put back in front of the path below.
      pos = slash + 1;
      bHost = true;
    } else {
      pos = rest;
    }
  }
  // The anchor starts at the first '#' after the host; a '#' at the very end leaves it absent but
  // is still cut off.
  size_t hash = s.find('#', pos);
  if (hash != std::string::npos) {
    if (hash + 1 < s.size()) pUrl->anchor = s.substr(hash + 1).c_str();
    s.resize(hash);
  }
  if (pos < s.size()) {
    std::string path = s.substr(pos);
    if (bHost && path[0] != '/') path.insert(0, 1, '/');
    pUrl->path = path.c_str();
  } else if (bHost) {
    pUrl->path = "/";
  }
  if (pUrl->path && pUrl->scheme && EqualNoCase(pUrl->scheme, "gopher")) {
    CString decoded;
    PercentDecode(pUrl->path, decoded);
    // No selector holds a NUL: the path would end there and name another
    // item.
    if (decoded.Find('\0') >= 0) return FALSE;
    pUrl->path = decoded;
  }
  if (pUrl->port == 0 && pUrl->scheme) pUrl->port = pUrl->defaultPort = DefaultPortOfScheme(pUrl->scheme);
  return TRUE;
}

void SchemeForHost(const char* pszHost, CString& out) {
  // Prefixes are compared with case, so "FTP.h" gives "http".
  if (!pszHost) {
    out.Empty();
  } else if (std::strncmp(pszHost, "ftp", 3) == 0) {
    out = "ftp";
  } else if (std::strncmp(pszHost, "gop", 3) == 0) {
    out = "gopher";
  } else {
    out = "http";
  }
}

// Relative paths ------------------------------------------------------------

BOOL RemoveDotSegments(const char* pszPath, CString& result) {
  std::string in(pszPath ? pszPath : "");
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    if (in.compare(i, 3, "../") == 0) {
      // out normally ends in '/', so its second-last byte belongs to the last segment; when that
      // byte is '.', the segment is a kept "..". Example: at "a/b/../c" out is "a/b/", is cut to
      // "a", gets its "/" back and ends "a/c".
      if (out.size() >= 2 && out[out.size() - 2] != '.') {
        // Back to the "/" before the last segment. Without one the segment
        // was the first: it goes, with the "/" that would follow it.
        size_t cut = out.rfind('/', out.size() - 2);
        if (cut == std::string::npos) {
          out.clear();
          i += 3;
          continue;
        }
        out.resize(cut);
      } else {
        // Nothing to drop: "../../x" keeps both "../" in front.
        out += "..";
      }
      out += '/';
      i += 3;
    } else if (in.compare(i, 2, "./") == 0) {
      i += 2;
    } else if (in[i] == '.' && i + 1 == in.size()) {
      ++i;
    } else {
      out += in[i++];
    }
  }
  result = out.c_str();
  return TRUE;
}

BOOL MergeRelativePath(const char* pszBase, const char* pszRelative, CString& result) {
  std::string rel(pszRelative ? pszRelative : "");
  std::string base(pszBase ? pszBase : "");
  // A root-relative "/../x" is treated as "../x".
  if (rel.size() > 2 && rel.compare(0, 3, "/..") == 0) rel.erase(0, 1);
  if (!rel.empty() && rel[0] == '/') return FALSE;
  if (rel.empty()) {
    result = base.c_str();
    return TRUE;
  }
  // Drop the page's own name.
  size_t before = base.size();
  // Cutting at the last '/' drops the page's name and that slash: "/a/b/page.html" becomes "/a/b".
  size_t slash = base.rfind('/');
  base.resize(slash == std::string::npos ? 0 : slash);
  if (base.empty() && before <= 1) base.assign(1, '/');
  // Each leading ".." removes one more segment: with base "/a/b", "../c.html" cuts back to "/a"
  // and gives "/a/c.html".
  while (rel.size() >= 2 && rel[0] == '.' && rel[1] == '.') {
    rel.erase(0, rel.size() >= 3 ? 3 : 2);
    // Shorter bases and bases with no earlier '/' stay as they are, so extra ".." cannot climb
    // above them.
    if (base.size() >= 2) {
      size_t up = base.rfind('/', base.size() - 2);
      if (up != std::string::npos) base.resize(up);
    }
  }
  if (base.empty() || base.back() != '/') base += '/';
  // The base ends in '/', so a leading '/' left in rel would double it.
  if (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  result = (base + rel).c_str();
  return TRUE;
}

// Encodings -----------------------------------------------------------------

void PercentDecode(const char* pszText, CString& out) {
  std::string in(pszText ? pszText : "");
  std::string decoded;
  decoded.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // RFC 3986 2.1: an escape is "%" and two hex digits. Any other "%" is
    // the character itself, as typed: dropping it would ask a server for
    // another name ("50%off.txt" for "50off.txt").
    const int hi = i + 2 < in.size() && in[i] == '%' ? HexValue(in[i + 1]) : -1;
    // lo is read only when hi was valid, which also proved i + 2 in range. Examples: "a%2Fb" gives
    // "a/b", "100%" and "%zz" stay, and "%00" gives a zero byte.
    const int lo = hi >= 0 ? HexValue(in[i + 2]) : -1;
    if (lo < 0) {
      decoded += in[i];
      continue;
    }
    decoded += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  out = CString(decoded);
}

CString DecodedPath(const CUrl& url) {
  CString decoded;
  PercentDecode(url.path ? url.path.Str().c_str() : "", decoded);
  return decoded;
}

CString ShownPath(const char* pszText) {
  const std::string_view bytes(pszText ? pszText : "");
  std::string shown;
  shown.reserve(bytes.size());
  // start may reach the length, so text ending in '/' gets an empty last piece, and the loop stops
  // once start passes the end; each piece goes through AfxTextToUtf8 on its own, so one piece's
  // encoding does not decide another's.
  for (size_t start = 0; start <= bytes.size();) {
    const size_t slash = std::min(bytes.find('/', start), bytes.size());
    shown += AfxTextToUtf8(bytes.substr(start, slash - start));
    if (slash < bytes.size()) shown += '/';
    start = slash + 1;
  }
  return CString(shown);
}

bool CanAskFor(const CUrl& url) {
  const CString scheme = url.scheme ? url.scheme.Str() : CString();
  const bool bFile = scheme.CompareNoCase("file") == 0;
  // A gopher path is already decoded by ParseUrl; ftp and file paths are decoded here; any other
  // scheme is not checked.
  CString name;
  if (scheme.CompareNoCase("gopher") == 0)
    name = url.path.Str();
  else if (bFile || scheme.CompareNoCase("ftp") == 0)
    name = DecodedPath(url);
  else
    return true;
  if (name.Find('\0') >= 0) return false;
  const bool bLocal = bFile && url.host && url.host.Str().CompareNoCase("localhost") == 0;
  return bLocal || (name.Find('\r') < 0 && name.Find('\n') < 0);
}

CString FilePathToUrlPath(const char* pszPath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Example: "a b.txt" becomes "a%20b.txt"; the loop stops at the NUL, so strchr never matches its
  // terminator.
  for (const char* p = pszPath ? pszPath : ""; *p; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    // RFC 3986 2.3: the unreserved characters, and the path's own "/".
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
        std::strchr("-._~/", ch)) {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return CString(std::move(out));
}

void SplitMailtoAddress(const char* pszText, CMailtoFields& fields) {
  const std::string text(pszText ? pszText : "");
  const size_t query = text.find('?');
  // fields is reset first, so nothing from an earlier address survives.
  fields = CMailtoFields();
  PercentDecode(text.substr(0, query).c_str(), fields.to);
  bool bSubject = false, bBody = false;
  // Without '?' there is no query. Example: "a@x?to=b@y&subject=Hi&subject=No" gives to "a@x,b@y"
  // and subject "Hi".
  size_t start = query == std::string::npos ? text.size() : query + 1;
  while (start < text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string field = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = field.find('=');
    if (equals == std::string::npos) continue;
    const CString name(field.substr(0, equals));
    CString value;
    PercentDecode(field.substr(equals + 1).c_str(), value);
    // Empty to and cc values are ignored, but an empty first subject or body still counts and
    // blocks later ones.
    if (name.CompareNoCase("to") == 0 && !value.IsEmpty()) {
      fields.to = fields.to.IsEmpty() ? value : fields.to + "," + value;
    } else if (name.CompareNoCase("cc") == 0 && !value.IsEmpty()) {
      fields.cc = fields.cc.IsEmpty() ? value : fields.cc + "," + value;
    } else if (name.CompareNoCase("subject") == 0 && !bSubject) {
      fields.subject = value;
      bSubject = true;
    } else if (name.CompareNoCase("body") == 0 && !bBody) {
      fields.body = value;
      bBody = true;
    }
  }
}

void UrlEncode(const char* pszText, CString& result) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText ? pszText : ""); *p; ++p) {
    unsigned char ch = *p;
    // Example: "a b&c" becomes "a+b%26c".
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || IsDigit(static_cast<char>(ch))) {
      out += static_cast<char>(ch);
    } else if (ch == ' ') {
      out += '+';
    } else if (ch < 32 || ch >= 128 || std::strchr("%=&+?:#/;", ch)) {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  result = out.c_str();
}

char* StripQuotes(char* pszText) {
  if (!pszText) return pszText;
  char* p = pszText;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  // Without an opening quote the original pointer returns, leading white space included.
  if (*p != '"') return pszText;
  // The last quote is replaced by NUL in the caller's buffer, so what follows it is lost: "
  // \"abc\" x" gives "abc".
  char* last = std::strrchr(p + 1, '"');
  if (last) {
    *last = '\0';
    return p + 1;
  }
  // With a single quote, only one at the very start is skipped: "\"abc" gives "abc".
  return *pszText == '"' ? pszText + 1 : pszText;
}

const char* FindNoCase(const char* pszText, const char* pszWord) {
  if (!pszText || !pszWord) return nullptr;
  size_t n = std::strlen(pszWord);
  // Every start position is tried, the terminator included, so an empty word matches at the start;
  // "cd" in "ABCD" returns the 'C'.
  for (const char* p = pszText;; ++p) {
    size_t i = 0;
    while (i < n && p[i] && Lower(p[i]) == Lower(pszWord[i])) ++i;
    if (i == n) return p;
    if (!*p) return nullptr;
  }
}
