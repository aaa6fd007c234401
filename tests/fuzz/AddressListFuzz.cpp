// Hostile recipient texts (a mailto link, another program, a header line)
// through the address-list splitter, the header-field cleaner and what the
// compose window makes of them: recipient lines, the recipients of a reply
// to all, and the quoted body of a reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "mail/store/AddressList.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/ComposeText.h"
#include "platform/core/Collections.h"

namespace {

bool HasControl(const std::string& text) {
  for (char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return true;
  return false;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  CString text(input);

  CStringList pieces;
  SplitAddressList(text, pieces);
  size_t total = 0;
  for (POSITION pos = pieces.GetHeadPosition(); pos;) {
    const std::string& piece = pieces.GetNext(pos).str();
    Check(!piece.empty());
    Check(piece.front() != ' ' && piece.back() != ' ');
    total += piece.size();
  }
  Check(total <= size);

  CString clean = CleanHeaderField(text);
  Check(!HasControl(clean.str()));
  Check(CleanHeaderField(clean).str() == clean.str());

  CStringList lines;
  SplitRecipients(text, "To: ", lines);
  for (POSITION pos = lines.GetHeadPosition(); pos;) {
    const std::string& line = lines.GetNext(pos).str();
    Check(line.rfind("To: ", 0) == 0 && line.size() > 4);
    Check(!HasControl(line));
  }

  CMailMsg msg;
  msg.fromAddress = text;
  msg.toList.AddTail(text);
  msg.ccList.AddTail(text);
  CString to, cc;
  ReplyRecipients(msg, true, to, cc);
  Check(!HasControl(to.str()) && !HasControl(cc.str()));

  std::string quoted = QuoteBody(input.data(), input.size());
  Check(quoted.size() <= 3 * size + 3);
  Check(quoted.empty() || quoted.front() == '>');
  return 0;
}
