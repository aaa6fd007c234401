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
// Each macro is one byte as its own string literal, so adjacent literals join at compile time into
// a wire sequence; keeping them as separate literals also stops a following hex-digit letter from
// joining a hex escape, as in "a\xff" "b", where "\xffb" would be read as one escape.
#define DONT "\xfe"
#define DO "\xfd"
#define WONT "\xfc"
#define WILL "\xfb"
#define SB "\xfa"
#define SE "\xf0"
#define GA "\xf9"
#define NOP "\xf1"
#define DM "\xf2"

using namespace std::string_literals;

// The trailing ""s makes the joined literal a std::string of its full length, so the NUL after the
// option byte stays in instead of ending a C string; the value is the terminal-type IS
// subnegotiation naming VT100.
const std::string kIsVt100 = IAC SB
    "\x18"
    "\x00"
    "VT100" IAC SE ""s;

// NAWS: 80 columns, nRows rows.
std::string WindowSize(int nRows) {
  // Starting from a std::string literal lets the single chars be appended with +; the bytes are
  // IAC SB, option, width high 0 and low 0x50 (80), height high 0 and low nRows, IAC SE, so
  // WindowSize(24) is 9 bytes and only heights below 255 come out without doubling.
  return IAC SB "\x1f"s + '\0' + '\x50' + '\0' + static_cast<char>(nRows) + IAC SE;
}

// data is what the protocol passes on as text, and replies is what it wants sent back to the host.
struct Output {
  std::string data;
  std::string replies;
};

// Feeding into a protocol the caller owns keeps negotiated options and any half-read command
// between calls, which the chunking tests rely on.
Output Scan(CTelnetProtocol& protocol, const std::string& bytes) {
  Output out;
  protocol.Receive(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), out.data,
                   out.replies);
  return out;
}

// A new protocol per call, so table cases never see each other's negotiated state.
Output Scan(const std::string& bytes) {
  CTelnetProtocol protocol;
  return Scan(protocol, bytes);
}

// name labels a failure, input is the wire bytes, and data and replies are the two expected
// outputs.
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
      {"WILL SUPPRESS-GO-AHEAD", IAC WILL "\x03", "", IAC DO "\x03"},
      {"WILL BINARY", IAC WILL "\x00"s, "", IAC DO "\x00"s},
      {"DO BINARY", IAC DO "\x00"s, "", IAC WILL "\x00"s},
      {"WILL TERMINAL-TYPE: we take none", IAC WILL "\x18", "", IAC DONT "\x18"},
      {"WILL STATUS", IAC WILL "\x05", "", IAC DONT "\x05"},
      {"WILL AUTHENTICATION", IAC WILL "\x25", "", IAC DONT "\x25"},
      {"WILL ENCRYPT", IAC WILL "\x26", "", IAC DONT "\x26"},
      {"DO AUTHENTICATION", IAC DO "\x25", "", IAC WONT "\x25"},
      {"DO TIMING-MARK", IAC DO "\x06", "", IAC WONT "\x06"},
      {"DO ECHO", IAC DO "\x01", "", IAC WONT "\x01"},
      {"DO NAWS: the size follows", IAC DO "\x1f", "", IAC WILL "\x1f" + WindowSize(24)},
      {"WONT is silent", IAC WONT "\x01", "", ""},
      {"DONT is silent", IAC DONT "\x18", "", ""},
      {"IAC IAC is 255", "a" IAC IAC "b",
       "a\xff"
       "b",
       ""},
      {"GA is dropped", "abc" IAC GA "def", "abcdef", ""},
      {"DM without a Synch is dropped", "abc" IAC DM "def", "abcdef", ""},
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
      // inetutils-telnetd's opening, as it sends it.
      {"telnetd's offers",
       IAC WILL "%" IAC WILL "&" IAC DO "\x18" IAC DO " " IAC DO "#" IAC DO "'" IAC DO "$" IAC WILL
                "\x03" IAC DO "\x01" IAC DO "\"" IAC DO "\x1f" IAC WILL "\x05" IAC DO "!" IAC WILL
                "\x01" IAC DO "\x06" IAC DO "\x00"s,
       "",
       IAC DONT "%" IAC DONT "&" IAC WILL "\x18" IAC WONT " " IAC WONT "#" IAC WONT "'" IAC WONT "$" IAC DO
                "\x03" IAC WONT "\x01" IAC WONT "\"" IAC WILL "\x1f" +
           WindowSize(24) + IAC DONT "\x05" IAC WONT "!" IAC DO "\x01" IAC WONT "\x06" IAC WILL "\x00"s},
  };
  // Each case runs on its own protocol; the case name is streamed into both expectations so a
  // failure says which row broke.
  for (const Case& c : cases) {
    Output out = Scan(c.input);
    EXPECT_EQ(Printable(out.data), Printable(c.data)) << c.name;
    EXPECT_EQ(Printable(out.replies), Printable(c.replies)) << c.name;
  }
}

// A session's worth of commands cut at every byte gives what it gives whole.
TEST(TelnetProtocolTest, ACommandCutByTheEndOfAChunkIsFinishedByTheNext) {
  // The session mixes data, DO and WILL, a doubled IAC, a SEND that needs a reply, GA, a WONT of
  // an option that is off, a NAWS subnegotiation holding IAC IAC and a 0xf0 byte, and a lone IAC
  // at the very end that yields nothing.
  const std::string session = "login:" IAC DO "\x18" IAC WILL
                              "\x01"
                              "a" IAC IAC "b" IAC SB "\x18\x01" IAC SE "c" IAC GA IAC WONT "\x05" IAC SB
                              "\x1f" IAC IAC "\xf0" IAC SE "end" IAC;
  Output whole = Scan(session);
  EXPECT_EQ(Printable(whole.data), Printable("login:a\xff"
                                             "bcend"));
  // WILL TERMINAL-TYPE answers the DO, DO ECHO answers the WILL, and kIsVt100 answers the SEND;
  // the WONT, GA and NAWS subnegotiation add nothing.
  EXPECT_EQ(Printable(whole.replies), Printable(IAC WILL "\x18" IAC DO "\x01" + kIsVt100));
  // cut runs from 0 to size inclusive, so an empty first chunk and an empty second chunk are both
  // tried; the two Scan calls share one protocol.
  for (size_t cut = 0; cut <= session.size(); ++cut) {
    CTelnetProtocol protocol;
    Output first = Scan(protocol, session.substr(0, cut));
    Output second = Scan(protocol, session.substr(cut));
    EXPECT_EQ(Printable(first.data + second.data), Printable(whole.data)) << "cut at " << cut;
    EXPECT_EQ(Printable(first.replies + second.replies), Printable(whole.replies)) << "cut at " << cut;
  }
  CTelnetProtocol protocol;
  Output bytes;
  // One byte per call is the extreme cut: every command, doubled IAC and subnegotiation spans
  // several chunks.
  for (char ch : session) {
    Output one = Scan(protocol, std::string(1, ch));
    bytes.data += one.data;
    bytes.replies += one.replies;
  }
  EXPECT_EQ(Printable(bytes.data), Printable(whole.data));
  EXPECT_EQ(Printable(bytes.replies), Printable(whole.replies));
}

// A request that would put an option into the state it is already in gets no answer, but a refusal
// changes nothing, so the same refused request is refused again.
TEST(TelnetProtocolTest, OnlyRequestsThatChangeTheStateAreAnswered) {
  const Case cases[] = {
      {"a repeated WILL", IAC WILL "\x01" IAC WILL "\x01", "", IAC DO "\x01"},
      {"WONT is acknowledged, then WILL agreed again", IAC WILL "\x01" IAC WONT "\x01" IAC WILL "\x01", "",
       IAC DO "\x01" IAC DONT "\x01" IAC DO "\x01"},
      {"a repeated DO TERMINAL-TYPE", IAC DO "\x18" IAC DO "\x18", "", IAC WILL "\x18"},
      {"a repeated DO NAWS", IAC DO "\x1f" IAC DO "\x1f", "", IAC WILL "\x1f" + WindowSize(24)},
      {"DONT is acknowledged, then DO agreed again", IAC DO "\x18" IAC DONT "\x18" IAC DO "\x18", "",
       IAC WILL "\x18" IAC WONT "\x18" IAC WILL "\x18"},
      {"WONT and DONT of what is off are not answered", IAC WONT "\x01" IAC DONT "\x1f", "", ""},
      {"a refused DO is refused each time", IAC DO "\x01" IAC DO "\x01", "", IAC WONT "\x01" IAC WONT "\x01"},
      {"a refused WILL is refused each time", IAC WILL "\x05" IAC WILL "\x05", "",
       IAC DONT "\x05" IAC DONT "\x05"},
  };
  for (const Case& c : cases) {
    Output out = Scan(c.input);
    EXPECT_EQ(Printable(out.replies), Printable(c.replies)) << c.name;
  }
}

// A host that answers every WILL with DO and every DO with WILL, and offers
// the same again: the exchange must die down.
TEST(TelnetProtocolTest, AHostThatAnswersOurAnswersDoesNotKeepUsLooping) {
  // Reads our replies as IAC, verb and option triples, answers WILL with DO and DO with WILL, and
  // ignores WONT and DONT; after any IAC it skips two bytes, so the SB of a NAWS reply is stepped
  // over and its size bytes are scanned as non-IAC data.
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
  std::string toUs =
      IAC WILL "\x01" IAC WILL "\x03" IAC DO "\x18" IAC WILL "\x18" IAC DO "\x1f" IAC WILL "\x00"s;
  int rounds = 0;
  // The cap of 50 turns a never-ending exchange into a failed expectation instead of a hang;
  // traced, round one answers the six offers, the host then repeats WILL/DO for what we agreed,
  // round two changes no state and gives no replies, and the loop stops after two rounds.
  while (!toUs.empty() && rounds < 50) {
    toUs = naiveHost(Scan(protocol, toUs).replies);
    ++rounds;
  }
  EXPECT_LE(rounds, 3);
}

// NAWS: the size goes when the host asks for it, and again each time it
// changes, a 255 doubled.
TEST(TelnetProtocolTest, TheWindowSizeIsSentWhenAskedAndWhenItChanges) {
  CTelnetProtocol protocol;
  std::string replies;
  // The size is kept though nothing is sent yet; the reply to the DO below carries these 20 rows.
  protocol.SetWindowSize(80, 20, replies);
  EXPECT_EQ(replies, "") << "not before the host asks";
  EXPECT_EQ(Printable(Scan(protocol, IAC DO "\x1f").replies), Printable(IAC WILL "\x1f" + WindowSize(20)));
  protocol.SetWindowSize(80, 20, replies);
  EXPECT_EQ(replies, "") << "the same size again";
  protocol.SetWindowSize(80, 12, replies);
  EXPECT_EQ(Printable(replies), Printable(WindowSize(12)));
  replies.clear();
  // A width of 255 puts 0xff into the low width byte, which goes out doubled as IAC IAC, making
  // the subnegotiation one byte longer.
  protocol.SetWindowSize(255, 1, replies);
  EXPECT_EQ(Printable(replies), Printable(IAC SB "\x1f"s + '\0' + IAC IAC + '\0' + '\x01' + IAC SE));
  replies.clear();
  // After DONT NAWS the option is off again, so later size changes are stored but not sent.
  Scan(protocol, IAC DONT "\x1f");
  protocol.SetWindowSize(80, 24, replies);
  EXPECT_EQ(replies, "") << "not after the host said DONT";
}

// Synch: after urgent data the data up to IAC DM is dropped; the commands in
// it still count.
TEST(TelnetProtocolTest, ASynchDropsTheDataUpToTheDataMark) {
  CTelnetProtocol protocol;
  protocol.BeginSynch();
  // The doubled IAC is data and is dropped with the rest, but the DO TERMINAL-TYPE inside is still
  // answered.
  Output flushed = Scan(protocol, "lost output" IAC IAC IAC DO
                                  "\x18"
                                  "more");
  EXPECT_EQ(flushed.data, "");
  EXPECT_EQ(Printable(flushed.replies), Printable(IAC WILL "\x18"));
  // No DM has arrived yet, so the synch carries over to the next chunk.
  EXPECT_TRUE(protocol.InSynch());
  // "gone" is still flushed; only the bytes after IAC DM reach the data.
  Output after = Scan(protocol, "gone" IAC DM "^C\r\n$ ");
  EXPECT_EQ(after.data, "^C\r\n$ ");
  EXPECT_FALSE(protocol.InSynch());
}

// Data typed with a byte 255 goes out with the IAC doubled.
TEST(TelnetProtocolTest, DataForTheWireDoublesIac) {
  std::string out;
  const BYTE bytes[] = {'a', 0xFF, 'b', 0xFF};
  // Each of the two 0xFF bytes is doubled, so the 4 input bytes give 6 on the wire.
  CTelnetProtocol::AppendData(out, bytes, 4);
  EXPECT_EQ(Printable(out), Printable("a" IAC IAC "b" IAC IAC));
}

TEST(TelnetProtocolTest, ASubnegotiationWithoutItsEndIsBounded) {
  // The SEND inside is never answered because no IAC SE ever comes; maxSubnegotiation plus 500
  // filler bytes go past the bound.
  std::string endless = "a" IAC SB "\x18\x01" + std::string(CTelnetProtocol::maxSubnegotiation + 500, 'z');
  CTelnetProtocol protocol;
  Output out = Scan(protocol, endless);
  Output after = Scan(protocol, "shown");
  EXPECT_EQ(out.replies, "");
  EXPECT_EQ(out.data.substr(0, 1), "a");
  // Fewer than 600 data bytes shows the filler within the bound was not passed on as text.
  EXPECT_LT(out.data.size(), 600u) << "the subnegotiation's own bytes stay hidden";
  // Plain data in the next chunk comes through, so the protocol has left the subnegotiation state.
  EXPECT_EQ(after.data, "shown");
}

TEST(TelnetProtocolTest, AChunkOfIacBytesIsHalvedInOnePass) {
  // 64 KiB of 0xff is 32 Ki doubled-IAC pairs, each one data byte; the even length leaves no half
  // pair pending.
  std::string chunk(64 * 1024, '\xff');
  Output out = Scan(chunk);
  EXPECT_EQ(out.data, std::string(32 * 1024, '\xff'));
  EXPECT_EQ(out.replies, "");
}

}  // namespace
