// The message text pane's reading of sender-controlled bytes: the short and
// full header selections, the links marked in a body and the link under a
// pointer on a line. Every span must lie inside the text and start with its
// prefix; the selection keeps each line it takes whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/ui/MailTextScan.h"

namespace {

bool StartsNoCase(const char* p, size_t len, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (len < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  CStringList lines;
  size_t total = 0;
  for (size_t start = 0; start <= size;) {
    const void* nl = std::memchr(text + start, '\n', size - start);
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text) : size;
    CString line(text + start, static_cast<int>(end - start));
    lines.AddTail(line);
    total += static_cast<size_t>(line.GetLength()) + 2;
    start = end + 1;
  }
  for (BOOL full : {FALSE, TRUE}) {
    CString block = SelectHeaderLines(lines, full);
    if (static_cast<size_t>(block.GetLength()) > total + 2) std::abort();
  }

  for (const CTextSpan& span : FindDisplayLinks(text, size)) {
    if (span.start >= span.end || span.end > size) std::abort();
    if (!StartsNoCase(text + span.start, size - span.start, "http") &&
        !StartsNoCase(text + span.start, size - span.start, "gopher") &&
        !StartsNoCase(text + span.start, size - span.start, "ftp"))
      std::abort();
  }

  CString line(text, static_cast<int>(size));
  auto xOfChar = [](int i) { return i * 7; };
  for (const char* prefix : {"http://", "ftp://", "gopher://"}) {
    for (int x : {0, 13, 70, 700, static_cast<int>(size) * 7 / 2}) {
      CTextSpan span{};
      if (!FindLinkInLine(line, prefix, x, xOfChar, &span)) continue;
      if (span.start >= span.end || span.end > size || static_cast<int>(span.start) * 7 > x ||
          static_cast<int>(span.end) * 7 <= x || !StartsNoCase(text + span.start, size - span.start, prefix))
        std::abort();
    }
  }
  if (LinkContinuationLength(line) > size) std::abort();
  return 0;
}
