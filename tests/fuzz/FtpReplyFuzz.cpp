// Feeds the FTP reply reader hostile server data in chunks of the size the
// first byte gives, as the control client does, and checks that it reads the
// same replies as when the data comes in one piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/FtpReply.h"

namespace {

struct Seen {
  int nClass, nCode;
  std::string lastLine, text;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> ReadAll(const char* p, size_t n, size_t chunk) {
  std::vector<Seen> seen;
  std::string held;
  for (size_t at = 0; at < n; at += chunk) {
    held.append(p + at, n - at < chunk ? n - at : chunk);
    size_t pos = 0;
    while (pos < held.size()) {
      CFtpReply reply;
      size_t used = FtpReadReply(held.data() + pos, held.size() - pos, reply);
      if (used > held.size() - pos) std::abort();
      pos += used;
      if (reply.nClass == FTP_REPLY_INCOMPLETE) break;
      if (reply.nClass < FTP_REPLY_PRELIMINARY || reply.nClass > FTP_REPLY_UNRECOGNISED) std::abort();
      if (reply.strText.size() > used || reply.strLastLine.size() > reply.strText.size()) std::abort();
      seen.push_back({reply.nClass, reply.nCode, reply.strLastLine, reply.strText});
    }
    held.erase(0, pos);
  }
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxFtpReply) return 0;
  size_t chunk = data[0] % 16 + 1;
  const char* p = reinterpret_cast<const char*>(data + 1);
  if (ReadAll(p, size - 1, chunk) != ReadAll(p, size - 1, size)) std::abort();
  return 0;
}
