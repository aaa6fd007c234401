// Reads hostile bytes as a stream of DDE frames, as a conversation's socket
// delivers them; every frame read must encode back to its own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dde/DdeWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  while (size > 0) {
    DdeFrame f;
    size_t used = 0;
    if (DdeDecodeFrame(p, size, &f, &used) != DdeParse::Done) break;
    if (DdeEncodeFrame(f) != std::string(p, used)) std::abort();
    p += used;
    size -= used;
  }
  return 0;
}
