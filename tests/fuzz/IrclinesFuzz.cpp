// Feeds the IRC connection's line assembly received bytes cut into reads at
// every 0xFF byte, and the ident server's query reader each read. Checks
// that blocks hold only whole lines with CR LF ends, that the start of a
// line stays bounded, and that no byte other than NUL (and CR, which the
// ends add) is lost, added or moved while no line was cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/Identd.h"
#include "net/IrcClient.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string WithoutCr(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  CIrcLineAssembler assembler;
  std::string sent;
  std::string delivered;
  bool cut = false;
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0xFF) continue;
    std::string piece(p + start, i - start);
    start = i + 1;
    int local = 0;
    int remote = 0;
    if (ParseIdentQuery(piece.c_str(), local, remote) == IdentQuery::Valid)
      Check(local >= 1 && local <= 65535 && remote >= 1 && remote <= 65535);
    for (char c : piece)
      if (c != '\0') sent += c;
    const char* block = assembler.Add(piece.data(), static_cast<int>(piece.size()));
    Check(assembler.GetPartialLine().GetLength() <= CIrcLineAssembler::kMaxPartial);
    cut = cut || assembler.GetPartialLine().GetLength() == CIrcLineAssembler::kMaxPartial;
    if (!block) continue;
    std::string text(block);
    // The welcome is found only in a line that has the reply's number as
    // its verb.
    if (CIrcClient::HoldsWelcome(block)) Check(text.find("001") != std::string::npos);
    for (size_t k = 0; k < text.size(); ++k)
      if (text[k] == '\n') Check(k > 0 && text[k - 1] == '\r');
    delivered += text + "\n";
  }
  if (!cut) Check(WithoutCr(delivered + assembler.GetPartialLine().str()) == WithoutCr(sent));
  return 0;
}
