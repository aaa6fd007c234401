// Feeds the POP3 reply reader hostile server data in chunks of the size the
// first byte gives, and checks that it reads the same reply as when the data
// comes in one piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/Pop3Reply.h"

namespace {

struct Outcome {
  std::string data;
  size_t used = 0;
  bool done = false, positive = false, malformed = false;
  bool operator==(const Outcome&) const = default;
};

Outcome Read(const char* p, size_t n, size_t chunk, CPop3Reply::Kind kind) {
  CPop3Reply reply;
  reply.Start(kind);
  Outcome out;
  while (out.used < n && !reply.IsDone()) {
    size_t take = n - out.used < chunk ? n - out.used : chunk;
    size_t used = reply.Feed(p + out.used, take, out.data);
    if (used > take) std::abort();
    out.used += used;
    if (used < take && !reply.IsDone()) std::abort();
  }
  out.done = reply.IsDone();
  out.positive = reply.IsPositive();
  out.malformed = reply.IsMalformed();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t chunk = (data[0] >> 1) + 1;
  const auto kind = data[0] & 1 ? CPop3Reply::Kind::MultiLine : CPop3Reply::Kind::SingleLine;
  const char* p = reinterpret_cast<const char*>(data) + 1;
  if (!(Read(p, size - 1, chunk, kind) == Read(p, size - 1, size, kind))) std::abort();
  return 0;
}
