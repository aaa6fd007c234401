/*
 * Checks the frame encoder and decoder against each other. Every frame kind encodes and decodes
 * back to the same bytes. Any cut-off prefix reads as Incomplete. A buffer holding two frames
 * yields only the first. One request is pinned byte for byte, and a set of malformed inputs must
 * each read as Bad.
 */
#include <gtest/gtest.h>

#include "platform/dde/DdeWire.h"
#include "tests/support/Fixtures.h"

namespace {

// Every field is set to a non-default value, including a zero byte in data and a high flag bit, so
// a field the encoder drops breaks the round trip.
DdeFrame Frame(DdeFrameKind kind) {
  DdeFrame f;
  f.kind = kind;
  f.clientInstance = 7;
  f.service = "NETSCAPE";
  f.topic = "WWW_OpenURL";
  f.transaction = 0x01020304;
  f.format = 1;
  f.item = "http://h/,,FFFFFFFF";
  f.data = std::string("a\0b", 3);
  f.flags = 0x8000;
  return f;
}

TEST(DdeWireTest, FramesReadBackWhole) {
  for (DdeFrameKind kind :
       {DdeFrameKind::Connect, DdeFrameKind::Connected, DdeFrameKind::Refused, DdeFrameKind::Request,
        DdeFrameKind::Poke, DdeFrameKind::Data, DdeFrameKind::Ack}) {
    SCOPED_TRACE(int(kind));
    std::string bytes = DdeEncodeFrame(Frame(kind));
    // Every shorter prefix asks for more.
    for (size_t n = 0; n < bytes.size(); ++n) {
      DdeFrame f;
      size_t used = 0;
      ASSERT_EQ(DdeDecodeFrame(bytes.data(), n, &f, &used), DdeParse::Incomplete) << n;
    }
    std::string two = bytes + bytes;
    DdeFrame f;
    size_t used = 0;
    // Decoding stops after one frame: used equals the size of a single frame, and encoding the
    // result again gives the same bytes.
    ASSERT_EQ(DdeDecodeFrame(two.data(), two.size(), &f, &used), DdeParse::Done);
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(DdeEncodeFrame(f), bytes);
  }
  // A request as it goes on the wire.
  DdeFrame r;
  r.kind = DdeFrameKind::Request;
  r.transaction = 2;
  r.format = 1;
  r.item = "0";
  EXPECT_EQ(testsupport::Printable(DdeEncodeFrame(r)),
            testsupport::Printable(std::string("\x0c\0\0\0\x04\x02\0\0\0\x01\0\0\0\x01\0"
                                               "0",
                                               16)));
}

TEST(DdeWireTest, MalformedFramesAreBad) {
  std::string ack = DdeEncodeFrame(Frame(DdeFrameKind::Ack));
  std::string connect = DdeEncodeFrame(Frame(DdeFrameKind::Connect));
  std::string zeroInName = connect;
  // Puts a zero byte at offset 12 of the encoded connect, a place the case below names as inside a
  // name.
  zeroInName[4 + 1 + 1 + 4 + 2] = '\0';
  std::string longer = ack;
  // Raises the first byte by one and adds one byte, so the extra byte comes after the encoded
  // fields.
  longer[0] = char(ack[0] + 1);
  longer += 'x';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty frame", std::string("\0\0\0\0", 4)},
      {"unknown kind, before its body", std::string("\x05\0\0\0\x09", 5)},
      {"kind zero", std::string("\x01\0\0\0\0", 5)},
      {"longer than any frame", std::string("\xff\xff\xff\x7f\x05", 5)},
      {"a zero byte in a name", zeroInName},
      {"bytes left after the fields", longer},
      {"fields past the frame", std::string("\x03\0\0\0\x07\x01\x02", 7)},
      {"data past the limit", std::string("\x0d\0\0\0\x06\0\0\0\0\0\0\0\0\xff\xff\xff\x7f", 17)},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    DdeFrame f;
    size_t used = 0;
    // Each case must fail outright; none may read as Incomplete.
    EXPECT_EQ(DdeDecodeFrame(tc.bytes.data(), tc.bytes.size(), &f, &used), DdeParse::Bad);
  }
}

}  // namespace
