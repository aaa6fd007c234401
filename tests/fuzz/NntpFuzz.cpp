// Feeds the NNTP line reader hostile server data in chunks of the size the
// first byte gives, as the client does with a listing or header data, and
// checks that it reads the same lines, group names and end as when the data
// comes in one piece, and that the group list comes out in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/NntpLines.h"
#include "net/SortedStringList.h"

namespace {

struct Outcome {
  std::string data;  // the bytes taken, through the end line
  std::vector<std::string> names;
  bool ended = false;
  bool operator==(const Outcome&) const = default;
};

Outcome Read(const char* p, size_t n, size_t chunk) {
  CNntpLines lines;
  std::string buffer;
  Outcome out;
  CSortedStringList list;
  for (size_t at = 0; at < n && !out.ended; at += chunk) {
    buffer.append(p + at, n - at < chunk ? n - at : chunk);
    size_t used = lines.Scan(buffer.data(), buffer.size(), out.ended, [&](std::string_view line) {
      if (line.empty() || line.back() != '\n') std::abort();
      std::string_view name = CNntpLines::GroupName(line);
      if (name.size() > line.size()) std::abort();
      if (!name.empty()) list.Insert(name);
    });
    if (used > buffer.size()) std::abort();
    out.data.append(buffer, 0, used);
    buffer.erase(0, used);
  }
  for (int i = 1; i < list.GetCount(); ++i)
    if (list.GetAt(i - 1) > list.GetAt(i)) std::abort();
  out.names = list.Names();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t chunk = data[0] + 1;
  const char* p = reinterpret_cast<const char*>(data) + 1;
  if (!(Read(p, size - 1, chunk) == Read(p, size - 1, size))) std::abort();
  return 0;
}
