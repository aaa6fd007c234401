#include "web/WebListings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "net/Url.h"
#include "platform/core/Charset.h"
#include "shell/FtpLinkSession.h"

namespace {

constexpr int kFtpNameColumn = 24;
constexpr int kDefaultGopherPort = 70;

// A name or text from the server, read on its own (UTF-8 when all of it is,
// else Windows-1252) before it joins the page: the page is UTF-8 whatever
// each name is written in, so that a Latin-1 name garbles no UTF-8 one.
void AppendText(CString& out, std::string_view text) {
  const std::string shown = AfxTextToUtf8(text);
  AppendHtmlText(out, shown.data(), shown.size());
}

// A folder's path, each of its names read on its own.
void AppendPath(CString& out, const CString& path) {
  const CString shown = ShownPath(path);
  AppendHtmlText(out, shown.c_str(), static_cast<size_t>(shown.GetLength()));
}

// A listing line's details: each field read on its own (an owner or a month
// in Latin-1 beside a name in UTF-8), the name at its end as the name is.
void AppendDetails(CString& out, const CString& line, const CString& name) {
  const std::string_view bytes = line.view();
  const size_t nameAt =
      !name.IsEmpty() && bytes.ends_with(name.view()) ? bytes.size() - name.view().size() : bytes.size();
  for (size_t start = 0; start < nameAt;) {
    const size_t blank = std::min(bytes.find_first_of(" \t", start), nameAt);
    AppendText(out, bytes.substr(start, blank - start));
    if (blank < nameAt) out += bytes[blank];
    start = blank + 1;
  }
  AppendText(out, bytes.substr(nameAt));
}

// The characters the name shows as, as the listing's column counts them.
int ShownLength(const CString& name) {
  int n = 0;
  for (const char c : AfxTextToUtf8(name.view()))
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void AppendPercent(CString& out, unsigned char ch) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[ch >> 4];
  out += kHex[ch & 15];
}

void AppendTypeAttribute(CString& out, int nType) {
  CString text;
  text.Format("\" $TYPE=\"%d\">", nType);
  out += text;
}

// The name text of a listing line padded to the name column, as "%-24s"
// pads it; the column counts the characters shown (nShown), not their
// character references.
void AppendPadded(CString& out, const CString& text, int nShown) {
  out += text;
  for (int n = nShown; n < kFtpNameColumn; ++n) out += ' ';
}

// The next tab-separated field of [p, end): the field, and p after its tab.
CString NextField(const char*& p, const char* end) {
  const char* start = p;
  while (p < end && *p != '\t') ++p;
  CString field(start, int(p - start));
  if (p < end) ++p;
  return field;
}

// A menu line the page shows: a known type and a display text.
bool IsShownGopherItem(const char* pLine, const char* pEnd) {
  return pEnd - pLine > 1 && GopherIconForType(*pLine) && pLine[1] != '\t';
}

// Says, at the end of a page's list, how many items it leaves out.
void AppendLeftOut(CString& out, long long nLeftOut) {
  if (nLeftOut <= 0) return;
  CString text;
  text.Format("\n<I>%lld more items are not listed here.</I>\n", nLeftOut);
  out += text;
}

void AppendGopherItem(CString& out, char type, const char* pLine, const char* pEnd) {
  if (!IsShownGopherItem(pLine, pEnd)) return;
  const char* pszIcon = GopherIconForType(type);
  const char* p = pLine + 1;
  CString display = NextField(p, pEnd);
  const CString selector = NextField(p, pEnd);
  CString host = NextField(p, pEnd);
  const CString portText = NextField(p, pEnd);
  display.TrimLeft();
  display.TrimRight();
  host.TrimLeft();
  host.TrimRight();
  long nPort = std::strtol(portText.c_str(), nullptr, 10);
  if (nPort <= 0) nPort = kDefaultGopherPort;

  CString link = "gopher://";
  AppendLinkText(link, host.c_str(), host.GetLength(), false);
  CString port;
  port.Format(":%ld/", nPort);
  link += port;
  link += type;
  AppendLinkText(link, selector.c_str(), selector.GetLength(), true);

  out += "<B><A HREF=\"";
  out += link;
  AppendTypeAttribute(out, static_cast<unsigned char>(type));
  out += "<IMG ALIGN=absbottom HSPACE=4 VSPACE=2 BORDER=0 SRC=\"";
  out += pszIcon;
  out += "\">";
  AppendText(out, display.view());
  out += "</A></B>\n";
}

}  // namespace

void AppendHtmlText(CString& out, const char* pszText, size_t nLength) {
  for (size_t i = 0; i < nLength; ++i) {
    switch (pszText[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\0':
        break;
      default:
        out += pszText[i];
        break;
    }
  }
}

void AppendLinkText(CString& out, const char* pszText, size_t nLength, bool bPercent) {
  const bool bUtf8 = AfxIsUtf8(std::string_view(pszText, nLength));
  for (size_t i = 0; i < nLength; ++i) {
    const auto ch = static_cast<unsigned char>(pszText[i]);
    const bool bEscape = ch == '"' || ch == '<' || ch == '>' || ch == 0 || (!bUtf8 && ch >= 0x80) ||
                         (bPercent && (ch == '%' || ch == '#' || ch <= ' ' || ch == 0x7F));
    if (bEscape) {
      AppendPercent(out, ch);
    } else if (ch == '&') {
      // The page reads "&" as the start of a character reference.
      out += "&amp;";
    } else {
      out += static_cast<char>(ch);
    }
  }
}

const char* GopherIconForType(char type) {
  switch (type) {
    case 'I':
    case 'M':
    case 'g':
      return kWebImageImage;
    case 's':
      return kWebSoundImage;
    case '0':
      return kWebFileImage;
    case '1':
      return kWebDirImage;
    case '4':
    case '5':
    case '6':
    case '9':
      return kWebBinaryImage;
    case '7':
      return kWebSearchImage;
    default:
      return nullptr;
  }
}

CString MakeFtpListingPage(const CString& directory, int nEntries,
                           const std::function<const CFtpApiListEntry&(int)>& entry) {
  const CString dir = directory.IsEmpty() ? CString("/") : directory;
  CString out;
  out += "<Title>Listing of ";
  AppendPath(out, dir);
  out += "</Title>\n<BODY BGCOLOR=#FFFFFF>\n<H2><FONT color=#0000FF>Current directory is ";
  AppendPath(out, dir);
  out += "</FONT></H2>\n<PRE>";

  const bool bSlash = dir.Right(1) == "/";
  CString parent;
  if (MergeRelativePath(bSlash ? dir : dir + "/", "..", parent) && !parent.IsEmpty() &&
      parent.CompareNoCase(dir) != 0) {
    if (parent.GetLength() > 1 && parent.Right(1) == "/") parent = parent.Left(parent.GetLength() - 1);
    out += "<b><A HREF=\"";
    AppendLinkText(out, parent.c_str(), parent.GetLength(), true);
    AppendTypeAttribute(out, 3);
    out += "</b>Up one directory</A>\n";
  }

  int nFirst = 0;
  if (nEntries >= 2 && entry(0).m_strName == ".") {
    nFirst = 1;
    if (entry(1).m_strName == "..") nFirst = 2;
  }
  const int nLast = std::min(nEntries, nFirst + kMostListedItems);
  for (int i = nFirst; i < nLast; ++i) {
    const CFtpApiListEntry& e = entry(i);
    const bool bFile = e.m_nKind != 0;
    CString nameText;
    AppendText(nameText, e.m_strName.view());
    nameText += "</A>";
    const CString link = bSlash ? dir + e.m_strName : dir + "/" + e.m_strName;
    out += bFile ? "<A HREF=\"" : "<b><A HREF=\"";
    AppendLinkText(out, link.c_str(), link.GetLength(), true);
    AppendTypeAttribute(out, bFile ? 2 : 3);
    out += bFile ? "<IMG HSPACE=3 ALIGN=absbottom BORDER=0 SRC=\""
                 : "<IMG ALIGN=absbottom BORDER=0 HSPACE=3 SRC=\"";
    out += bFile ? kWebFileImage : kWebDirImage;
    out += "\">";
    AppendPadded(out, nameText, ShownLength(e.m_strName) + 4);
    if (bFile) {
      out += "</A>";
      AppendDetails(out, e.m_strLine, e.m_strName);
      out += "\n";
    } else {
      AppendDetails(out, e.m_strLine, e.m_strName);
      out += "</A></b>\n";
    }
  }
  AppendLeftOut(out, nEntries - nLast);
  out += "</PRE></BODY>\n";
  return out;
}

CString MakeGopherMenuPage(const char* pszHost, const char* pszPath, const char* pData, size_t nSize) {
  const CString host = pszHost ? pszHost : "";
  CString out;
  out += "<Title>Gopher Menu (";
  AppendText(out, host.view());
  out += ")</Title>\n<BODY BGCOLOR=#FFFFFF>\n<H3><FONT color=#0000FF>Gopher Menu (";
  AppendText(out, host.view());
  out += ")</FONT></H3>\n<h4><FONT color=#000000>(Directory: \"";
  AppendPath(out, CString(pszPath ? pszPath : ""));
  out += "\")</font></h4>\n<PRE>";

  const char* p = pData ? pData : "";
  const char* const end = p + (pData ? nSize : 0);
  int nShown = 0;
  long long nLeftOut = 0;
  while (p < end) {
    // Runs of CR and LF count as one break.
    while (p < end && (*p == '\r' || *p == '\n')) ++p;
    const char* line = p;
    while (p < end && *p != '\r' && *p != '\n') ++p;
    if (p == line) break;
    if (p - line == 1 && *line == '.') break;
    if (!IsShownGopherItem(line, p)) continue;
    if (nShown == kMostListedItems) {
      ++nLeftOut;
      continue;
    }
    AppendGopherItem(out, *line, line, p);
    ++nShown;
  }
  AppendLeftOut(out, nLeftOut);
  out += "</PRE></BODY>\n";
  return out;
}
