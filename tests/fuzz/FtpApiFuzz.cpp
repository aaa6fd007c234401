// Feeds the ftp: link service's reply classifier and listing reader hostile
// server data. Replies are read in chunks of the size the first byte gives,
// as they arrive from the network, and must read the same as in one piece;
// the listing is read line by line into entries whose names come from their
// own lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ftp/FtpApiWnd.h"
#include "net/FtpApiClient.h"
#include "net/FtpApiDataClient.h"
#include "net/FtpReply.h"

namespace {

struct Seen {
  int nResult, nCode;
  std::string reply;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Classify(const char* p, size_t n, size_t chunk) {
  std::vector<Seen> seen;
  std::string received;
  CString reply;
  for (size_t at = 0; at < n; at += chunk) {
    received.append(p + at, n - at < chunk ? n - at : chunk);
    for (;;) {
      size_t before = received.size();
      int nCode = 0;
      int nResult = FtpApiParseReply(received, reply, nCode);
      if (received.size() > before || nResult < 0 || nResult > 4 || reply.GetLength() > 255) std::abort();
      if (nResult == 0) break;
      if (received.size() == before) std::abort();  // a result always takes something
      seen.push_back({nResult, nCode, reply.str()});
    }
  }
  return seen;
}

void ReadListing(const char* p, size_t n) {
  size_t pos = 0;
  CString line;
  while (FtpReadListingLine(p, n, pos, line)) {
    if (line.IsEmpty() || (pos < n && line[line.GetLength() - 1] != '\n')) std::abort();
    if (pos > n) std::abort();
    CFtpApiListEntry entry;
    if (FtpApiParseListLine(line, entry)) {
      if (entry.m_strName.IsEmpty() || entry.m_strLine.Find(entry.m_strName) < 0) std::abort();
      if (entry.m_nKind != (line[0] == 'd' ? 0 : 1)) std::abort();
    }
    for (int nField : {-1, 1, 8, 9}) {
      CString field;
      GetBlankField(line, field, nField);
      if (field.GetLength() > line.GetLength()) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  size_t chunk = data[0] % 16 + 1;
  const char* p = reinterpret_cast<const char*>(data + 1);
  if (Classify(p, size - 1, chunk) != Classify(p, size - 1, size)) std::abort();
  ReadListing(p, size - 1);
  return 0;
}
