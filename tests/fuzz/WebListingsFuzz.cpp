// Writes hostile server replies as the browser's generated pages: a gopher
// menu, or an FTP listing (one entry a line: kind, name and listing line
// apart by tabs). The first byte picks which. Whatever the server sends, the
// page has exactly the markup it has when every "<" of the reply is an "x":
// no "<" of the reply reaches the page unescaped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/FtpLinkSession.h"
#include "web/WebListings.h"

namespace {

std::vector<CFtpApiListEntry> Entries(const std::string& text) {
  std::vector<CFtpApiListEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t tab = line.find('\t');
    CFtpApiListEntry e;
    e.m_nKind = !line.empty() && line[0] == 'd' ? 0 : 1;
    e.m_strName = line.empty()
                      ? CString()
                      : CString(line.substr(1, tab == std::string::npos ? std::string::npos : tab - 1));
    e.m_strLine = CString(tab == std::string::npos ? std::string() : line.substr(tab + 1));
    entries.push_back(e);
    start = end + 1;
  }
  return entries;
}

std::string Page(bool bGopher, const std::string& text) {
  // The directory or host is the first line, the rest the reply.
  const size_t nl = text.find('\n');
  const std::string head = text.substr(0, nl);
  const std::string body = nl == std::string::npos ? std::string() : text.substr(nl + 1);
  if (bGopher) return MakeGopherMenuPage(head.c_str(), head.c_str(), body.data(), body.size()).str();
  const std::vector<CFtpApiListEntry> entries = Entries(body);
  return MakeFtpListingPage(CString(head), static_cast<int>(entries.size()),
                            [&](int i) -> const CFtpApiListEntry& { return entries[size_t(i)]; })
      .str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool bGopher = data[0] & 1;
  // NUL ends a C string: the names a session or a client hands on have none.
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::replace(text.begin(), text.end(), '\0', ' ');
  std::string tame = text;
  std::replace(tame.begin(), tame.end(), '<', 'x');
  const std::string page = Page(bGopher, text), tamePage = Page(bGopher, tame);
  if (std::count(page.begin(), page.end(), '<') != std::count(tamePage.begin(), tamePage.end(), '<'))
    std::abort();
  return 0;
}
