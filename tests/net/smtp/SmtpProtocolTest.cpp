/*
 * Unit tests of the SMTP helpers, all table-driven and using Printable to show control bytes in
 * failures. SmtpReplyLength, SmtpReplyClass and SmtpReplyText measure, classify and extract the
 * text of a reply from a buffer that may be incomplete or may hold several replies.
 * ParseEnvelopeAddress reduces an address entry to one envelope address or refuses it.
 * CSmtpTextWriter turns message text, fed in chunks, into DATA form with CR LF line ends, doubled
 * leading dots and the final dot.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/ServerText.h"
#include "net/SmtpProtocol.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;

namespace {

TEST(SmtpReply, ClassLengthAndText) {
  struct Case {
    std::string data;
    int length;  // of the first whole reply, 0 when incomplete
    int replyClass;
    std::string text;
  };
  // A bare LF ends a line too ("421 closing\n" is 12 bytes). A multiline reply spans all its lines
  // (11 + 12 + 10 = 33) but the text is the first line. Incomplete data gives length 0 while class
  // and text are still read, and "hello" gives text from its fifth character, "o".
  const Case cases[] = {
      {"250 OK\r\n", 8, SMTP_REPLY_POSITIVE, "OK"},
      {"354 End data with <CR><LF>.<CR><LF>\r\n", 37, SMTP_REPLY_OTHER, "End data with <CR><LF>.<CR><LF>"},
      {"550 5.1.1 No such user\r\n", 24, SMTP_REPLY_NEGATIVE, "5.1.1 No such user"},
      {"421 closing\n", 12, SMTP_REPLY_NEGATIVE, "closing"},
      {"220-first\r\n220-second\r\n220 last\r\n", 33, SMTP_REPLY_POSITIVE, "first"},
      {"220-first\r\n220-sec", 0, SMTP_REPLY_POSITIVE, "first"},
      {"250 O", 0, SMTP_REPLY_POSITIVE, "O"},
      {"250\r\n", 5, SMTP_REPLY_POSITIVE, ""},
      {"250 one\r\n250 two\r\n", 9, SMTP_REPLY_POSITIVE, "one"},
      {"hello\r\n", 7, SMTP_REPLY_OTHER, "o"},
      {"", 0, SMTP_REPLY_OTHER, ""},
  };
  for (const Case& c : cases) {
    const char* p = c.data.data();
    int n = static_cast<int>(c.data.size());
    EXPECT_EQ(SmtpReplyLength(p, n), c.length) << Printable(c.data);
    EXPECT_EQ(SmtpReplyClass(p, n), c.replyClass) << Printable(c.data);
    EXPECT_EQ(SmtpReplyText(p, n).str(), c.text) << Printable(c.data);
  }
}

// A reply is whole only at its last line. One that outgrows the cap is an
// error, never a reply: what follows it would answer later commands.
TEST(SmtpReply, OverlongReplyIsAnErrorNotAReply) {
  // Wraps SmtpReplyLength for a std::string.
  auto length = [](const std::string& data) {
    return SmtpReplyLength(data.data(), static_cast<int>(data.size()));
  };
  // Without a line end, cap + 1 bytes is already too long, while exactly the cap is merely
  // incomplete.
  std::string flood(kMaxSmtpReply + 1, 'x');
  EXPECT_EQ(length(flood), kSmtpReplyTooLong);
  EXPECT_EQ(length(flood.substr(0, kMaxSmtpReply)), 0) << "up to the cap it is only incomplete";
  std::string lines;
  while (lines.size() <= static_cast<size_t>(kMaxSmtpReply)) lines += "250-more\r\n";
  EXPECT_EQ(length(lines), kSmtpReplyTooLong);
  // Adding a final line does not help: the reply as a whole exceeds the cap.
  EXPECT_EQ(length(lines + "250 last\r\n"), kSmtpReplyTooLong) << "complete but over the cap";
  std::string fits = "250-a\r\n250 b\r\n";
  // A complete 14-byte reply before the flood is still returned as its length.
  EXPECT_EQ(length(fits + flood), static_cast<int>(fits.size())) << "a whole reply before the flood";
}

TEST(SmtpReply, TextShownIsOneCleanLineOfSaneLength) {
  // Control bytes and DEL are dropped, ESC leaving "[2J" behind, and the tab becomes a space.
  std::string reply = "550 bad\x01\x1b[2J\tname\x7f\r\n";
  EXPECT_EQ(SmtpReplyText(reply.data(), static_cast<int>(reply.size())).str(), "bad[2J name");
  // An embedded NUL is dropped rather than ending the text, giving "ab".
  std::string nul = std::string("554 a\0b\r\n", 9);
  EXPECT_EQ(SmtpReplyText(nul.data(), static_cast<int>(nul.size())).str(), "ab");
  // The text is cut to kMaxShownServerLine characters followed by "...".
  std::string longReply = "554 " + std::string(5000, 'y') + "\r\n";
  CString text = SmtpReplyText(longReply.data(), static_cast<int>(longReply.size()));
  EXPECT_EQ(text.str(), std::string(kMaxShownServerLine, 'y') + "...");
}

TEST(SmtpAddress, EntriesReduceToOneEnvelopeAddress) {
  struct Case {
    const char* entry;
    const char* address;  // null: refused
  };
  const Case cases[] = {
      {"john@example.com", "john@example.com"},
      {"  john@example.com\t", "john@example.com"},
      {"John Smith <john@example.com>", "john@example.com"},
      {"\"Smith, John\" <john@example.com>", "john@example.com"},
      {"\"a <b>\" <john@example.com>", "john@example.com"},
      {"<john@example.com>", "john@example.com"},
      {"john@example.com (John Smith)", "john@example.com"},
      {"John <john@example.com> (work)", "john@example.com"},
      {"\"john smith\"@example.com", "\"john smith\"@example.com"},
      {"postmaster", "postmaster"},
      {"joe@[192.0.2.1]", "joe@[192.0.2.1]"},
      {"John Smith", nullptr},
      {"John Smith john@example.com", nullptr},
      {"a@example.com, b@example.com", nullptr},
      {"a@example.com,b@example.com", nullptr},
      {"John <john@example.com> extra", nullptr},
      {"John <john@example.com", nullptr},
      {"<>", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"a@example.com\r\nRCPT TO:<evil@example.com>", nullptr},
      {"<a@example.com\r\nDATA>", nullptr},
      {"a@example.com\n", nullptr},
      {"a@exa\tmple.com", nullptr},
      {"a\x7f@example.com", nullptr},
      {"\"unclosed@example.com", nullptr},
      {"a@example.com (unclosed", nullptr},
  };
  for (const Case& c : cases) {
    // Preset so a refused entry can be shown to leave the output untouched.
    CString address("unchanged");
    BOOL ok = ParseEnvelopeAddress(c.entry, address);
    if (c.address) {
      EXPECT_TRUE(ok) << Printable(c.entry);
      EXPECT_EQ(address.str(), c.address) << Printable(c.entry);
    } else {
      EXPECT_FALSE(ok) << Printable(c.entry) << " gave " << Printable(address.str());
      EXPECT_EQ(address.str(), "unchanged");
    }
  }
  std::string withNul("a@example.com");
  // The NUL after 'a' cuts the C string to "a", which is accepted as a bare local name like
  // "postmaster".
  withNul.insert(1, 1, '\0');
  CString address;
  EXPECT_TRUE(ParseEnvelopeAddress(withNul.c_str(), address)) << "a C string ends at its NUL";
  EXPECT_EQ(address.str(), "a");
}

// Feeds text to the writer in chunks of nChunk, the last one possibly shorter, then Finish appends
// the closing dot.
std::string DataForm(const std::string& text, size_t nChunk) {
  CSmtpTextWriter writer;
  std::string out;
  for (size_t i = 0; i < text.size(); i += nChunk)
    writer.Write(text.data() + i, std::min(nChunk, text.size() - i), out);
  writer.Finish(out);
  return out;
}

TEST(SmtpText, LinesEndInCrLfAndLeadingDotsAreDoubled) {
  struct Case {
    std::string text;
    std::string wire;
  };
  // Empty text gives just the dot line; CR, LF and CR LF each end one line, so "a\r\r\n" holds two
  // line ends, and a missing last line end is added.
  const Case cases[] = {
      {"", ".\r\n"},
      {"Hi", "Hi\r\n.\r\n"},
      {"Hi\r\n", "Hi\r\n.\r\n"},
      {".", "..\r\n.\r\n"},
      {".\r\n", "..\r\n.\r\n"},
      {"a\r\n.\r\nb", "a\r\n..\r\nb\r\n.\r\n"},
      {"a\n.b\n", "a\r\n..b\r\n.\r\n"},
      {"a\r.b\r", "a\r\n..b\r\n.\r\n"},
      {"a\r\r\n.", "a\r\n\r\n..\r\n.\r\n"},
      {"x.y\r\n..z\r\n", "x.y\r\n...z\r\n.\r\n"},
      {"begin 777 f\n`\nend\n", "begin 777 f\r\n`\r\nend\r\n.\r\n"},
  };
  for (const Case& c : cases) {
    // Chunks of 1, 2 and 3 split CR LF pairs and dots across calls; 8192 passes the text whole.
    for (size_t nChunk : {size_t(1), size_t(2), size_t(3), size_t(8192)}) {
      EXPECT_EQ(Printable(DataForm(c.text, nChunk)), Printable(c.wire))
          << Printable(c.text) << " in chunks of " << nChunk;
    }
  }
}

TEST(SmtpText, ADotLineAtAChunkStartIsDoubledToo) {
  // 8190 x and CR LF fill the first 8192-byte chunk, so the dot is the second chunk's first byte.
  std::string text(8190, 'x');
  text += "\r\n.\r\nQUIT\r\n";
  std::string wire = DataForm(text, 8192);
  EXPECT_EQ(wire.substr(8190), "\r\n..\r\nQUIT\r\n.\r\n");
  // With 8191 x, the CR ends the first chunk and the LF begins the second, just before the dot.
  std::string crAtEnd(8191, 'x');
  crAtEnd += "\r\n.";
  EXPECT_EQ(DataForm(crAtEnd, 8192).substr(8191), "\r\n..\r\n.\r\n");
}

}  // namespace
