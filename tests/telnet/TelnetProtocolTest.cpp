// The Telnet command layer: bytes in, data and replies out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telnet/TelnetProtocol.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;

namespace {

// Telnet bytes as text pieces, so a case reads like the wire.
#define IAC "\xff"
#define DONT "\xfe"
#define DO "\xfd"
#define WONT "\xfc"
#define WILL "\xfb"
#define SB "\xfa"
#define SE "\xf0"
#define GA "\xf9"
#define NOP "\xf1"

using namespace std::string_literals;

const std::string kIsVt100 = IAC SB
    "\x18"
    "\x00"
    "VT100" IAC SE ""s;

struct Output {
  std::string data;
  std::string replies;
};

Output Scan(CTelnetProtocol& protocol, const std::string& bytes) {
  Output out;
  protocol.Receive(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), out.data,
                   out.replies);
  return out;
}

Output Scan(const std::string& bytes) {
  CTelnetProtocol protocol;
  return Scan(protocol, bytes);
}

struct Case {
  const char* name;
  std::string input;
  std::string data;
  std::string replies;
};

TEST(TelnetProtocolTest, NegotiationAndData) {
  const Case cases[] = {
      {"DO TERMINAL-TYPE", IAC DO "\x18", "", IAC WILL "\x18"},
      {"SEND TERMINAL-TYPE", IAC SB "\x18\x01" IAC SE, "", kIsVt100},
      {"IS from the host: no reply",
       IAC SB "\x18"
              "\x00"
              "xterm" IAC SE ""s,
       "", ""},
      {"other subnegotiation", IAC SB "\x1f\x01" IAC SE "x", "x", ""},
      {"WILL ECHO", IAC WILL "\x01", "", IAC DO "\x01"},
      {"WILL TERMINAL-TYPE", IAC WILL "\x18", "", IAC WILL "\x18"},
      {"DO ECHO", IAC DO "\x01", "", IAC WONT "\x01"},
      {"DO NAWS", IAC DO "\x1f", "", IAC WONT "\x1f"},
      {"WONT is silent", IAC WONT "\x01", "", ""},
      {"DONT is silent", IAC DONT "\x18", "", ""},
      {"IAC IAC is 255", "a" IAC IAC "b",
       "a\xff"
       "b",
       ""},
      {"GA is dropped", "abc" IAC GA "def", "abcdef", ""},
      {"other two-byte commands",
       "a" IAC NOP "b" IAC "\xc8"
       "c",
       "abc", ""},
      {"a 240 inside a subnegotiation",
       IAC SB "\x1f"
              "\x00\xf0\x00\x18" IAC SE "x"s,
       "x", ""},
      {"IAC IAC inside a subnegotiation", IAC SB "\x18\x01" IAC IAC IAC SE "x", "x", kIsVt100},
      {"a command ends an unterminated subnegotiation",
       IAC SB "\x18\x01" IAC DO "\x01"
              "x",
       "x", IAC WONT "\x01"},
      {"replies in order", IAC DO "\x18" IAC WILL "\x03" IAC DO "\x01", "",
       IAC WILL "\x18" IAC DO "\x03" IAC WONT "\x01"},
  };
  for (const Case& c : cases) {
    Output out = Scan(c.input);
    EXPECT_EQ(Printable(out.data), Printable(c.data)) << c.name;
    EXPECT_EQ(Printable(out.replies), Printable(c.replies)) << c.name;
  }
}

// A session's worth of commands cut at every byte gives what it gives whole.
TEST(TelnetProtocolTest, ACommandCutByTheEndOfAChunkIsFinishedByTheNext) {
  const std::string session = "login:" IAC DO "\x18" IAC WILL
                              "\x01"
                              "a" IAC IAC "b" IAC SB "\x18\x01" IAC SE "c" IAC GA IAC WONT "\x05" IAC SB
                              "\x1f" IAC IAC "\xf0" IAC SE "end" IAC;
  Output whole = Scan(session);
  EXPECT_EQ(Printable(whole.data), Printable("login:a\xff"
                                             "bcend"));
  EXPECT_EQ(Printable(whole.replies), Printable(IAC WILL "\x18" IAC DO "\x01" + kIsVt100));
  for (size_t cut = 0; cut <= session.size(); ++cut) {
    CTelnetProtocol protocol;
    Output first = Scan(protocol, session.substr(0, cut));
    Output second = Scan(protocol, session.substr(cut));
    EXPECT_EQ(Printable(first.data + second.data), Printable(whole.data)) << "cut at " << cut;
    EXPECT_EQ(Printable(first.replies + second.replies), Printable(whole.replies)) << "cut at " << cut;
  }
  CTelnetProtocol protocol;
  Output bytes;
  for (char ch : session) {
    Output one = Scan(protocol, std::string(1, ch));
    bytes.data += one.data;
    bytes.replies += one.replies;
  }
  EXPECT_EQ(Printable(bytes.data), Printable(whole.data));
  EXPECT_EQ(Printable(bytes.replies), Printable(whole.replies));
}

TEST(TelnetProtocolTest, OnlyRequestsThatChangeTheStateAreAnswered) {
  const Case cases[] = {
      {"a repeated WILL", IAC WILL "\x01" IAC WILL "\x01", "", IAC DO "\x01"},
      {"WILL again after WONT", IAC WILL "\x01" IAC WONT "\x01" IAC WILL "\x01", "",
       IAC DO "\x01" IAC DO "\x01"},
      {"a repeated DO TERMINAL-TYPE", IAC DO "\x18" IAC DO "\x18", "", IAC WILL "\x18"},
      {"the host's DO confirms our offer", IAC WILL "\x18" IAC DO "\x18" IAC WILL "\x18", "",
       IAC WILL "\x18"},
      {"DO again after DONT", IAC DO "\x18" IAC DONT "\x18" IAC DO "\x18", "",
       IAC WILL "\x18" IAC WILL "\x18"},
      {"a refused DO is refused each time", IAC DO "\x01" IAC DO "\x01", "", IAC WONT "\x01" IAC WONT "\x01"},
  };
  for (const Case& c : cases) {
    Output out = Scan(c.input);
    EXPECT_EQ(Printable(out.replies), Printable(c.replies)) << c.name;
  }
}

// A host that answers every WILL with DO and every DO with WILL, and offers
// the same again: the exchange must die down.
TEST(TelnetProtocolTest, AHostThatAnswersOurAnswersDoesNotKeepUsLooping) {
  auto naiveHost = [](const std::string& fromUs) {
    std::string answer;
    for (size_t i = 0; i + 2 < fromUs.size(); ++i) {
      if (fromUs[i] != '\xff') continue;
      char verb = fromUs[i + 1];
      char option = fromUs[i + 2];
      if (verb == '\xfb') answer += std::string(IAC DO) + option;
      if (verb == '\xfd') answer += std::string(IAC WILL) + option;
      i += 2;
    }
    return answer;
  };
  CTelnetProtocol protocol;
  std::string toUs = IAC WILL "\x01" IAC WILL "\x03" IAC DO "\x18" IAC WILL "\x18";
  int rounds = 0;
  while (!toUs.empty() && rounds < 50) {
    toUs = naiveHost(Scan(protocol, toUs).replies);
    ++rounds;
  }
  EXPECT_LE(rounds, 3);
}

TEST(TelnetProtocolTest, ASubnegotiationWithoutItsEndIsBounded) {
  std::string endless = "a" IAC SB "\x18\x01" + std::string(CTelnetProtocol::maxSubnegotiation + 500, 'z');
  CTelnetProtocol protocol;
  Output out = Scan(protocol, endless);
  Output after = Scan(protocol, "shown");
  EXPECT_EQ(out.replies, "");
  EXPECT_EQ(out.data.substr(0, 1), "a");
  EXPECT_LT(out.data.size(), 600u) << "the subnegotiation's own bytes stay hidden";
  EXPECT_EQ(after.data, "shown");
}

TEST(TelnetProtocolTest, AChunkOfIacBytesIsHalvedInOnePass) {
  std::string chunk(64 * 1024, '\xff');
  Output out = Scan(chunk);
  EXPECT_EQ(out.data, std::string(32 * 1024, '\xff'));
  EXPECT_EQ(out.replies, "");
}

}  // namespace
