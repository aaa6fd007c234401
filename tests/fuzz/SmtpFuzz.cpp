// Reads hostile SMTP server data as the SMTP client does, whole and in
// pieces the first byte chooses: the replies found must be the same either
// way, each within the data and the cap, and an over-long reply must be
// found at the same place. The rest of the input also goes through the
// envelope address reader and the DATA text writer, whose output must not
// depend on how the text is cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/SmtpProtocol.h"

namespace {

// The reply lengths, in order, with kSmtpReplyTooLong last when the data
// runs into one.
std::vector<int> Replies(const std::string& data, size_t chunk) {
  std::vector<int> out;
  std::string pending;
  size_t fed = 0;
  while (fed < data.size()) {
    size_t take = std::min(chunk, data.size() - fed);
    pending.append(data, fed, take);
    fed += take;
    for (;;) {
      int n = SmtpReplyLength(pending.data(), static_cast<int>(pending.size()));
      if (n == 0) break;
      if (n == kSmtpReplyTooLong) {
        out.push_back(n);
        return out;
      }
      if (n < 0 || n > static_cast<int>(pending.size()) || n > kMaxSmtpReply) std::abort();
      SmtpReplyClass(pending.data(), n);
      CString text = SmtpReplyText(pending.data(), n);
      for (char ch : text.str())
        if (static_cast<unsigned char>(ch) < 0x20) std::abort();
      out.push_back(n);
      pending.erase(0, static_cast<size_t>(n));
    }
  }
  return out;
}

std::string Written(const std::string& text, size_t chunk) {
  CSmtpTextWriter writer;
  std::string out;
  for (size_t at = 0; at < text.size(); at += chunk)
    writer.Write(text.data() + at, std::min(chunk, text.size() - at), out);
  writer.Finish(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t chunk = data[0] % 64 + 1;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (Replies(bytes, chunk) != Replies(bytes, bytes.size() + 1)) std::abort();

  // An address can never carry a line break (or any control character) into
  // the command it goes into; '<' and '>' may stand inside a quoted local
  // part.
  CString address;
  if (ParseEnvelopeAddress(bytes.c_str(), address)) {
    for (char ch : address.str())
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) std::abort();
  }
  std::string whole = Written(bytes, bytes.size() + 1);
  if (Written(bytes, chunk) != whole) std::abort();
  // The text can never end the DATA phase early: its only "." line is the last.
  if (whole.find("\r\n.\r\n") != whole.size() - 5 && whole != ".\r\n") std::abort();
  return 0;
}
