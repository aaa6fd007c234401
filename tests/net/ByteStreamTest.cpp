/*
 * Exercises the memory-backed byte stream: how its buffer grows, is emptied and reset, how lines
 * and words are read back, and how put-back, seeking, bounded reads and `operator<<` behave. Every
 * test builds a fresh `CMemStream`, writes into it and seeks back to 0 before reading, because
 * writing leaves the position just past the written bytes. The helpers `Put` and `Lines` write a
 * `std::string` and read what was written back as lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/MemStream.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;

namespace {

// Writes exactly the string's bytes, with no terminator, so the position advances by
// `bytes.size()`.
void Put(CMemStream& s, const std::string& bytes) { s.Write(bytes.data(), static_cast<int>(bytes.size())); }

// Reads every line GetLine yields from the written part of the stream.
std::vector<std::string> Lines(CMemStream& s, int nMax = 100) {
  // The position, not `GetLength`, marks the end of the written data: the buffer starts at 8192
  // bytes, so reading up to its length would also read bytes that were never written.
  int end = s.GetPosition();
  s.Seek(0, CByteStream::seekBegin);
  std::vector<std::string> lines;
  // One byte more than `nMax` leaves room for the terminator `GetLine` writes; a 3-character line
  // needs a 4-byte buffer.
  std::vector<char> buf(static_cast<size_t>(nMax) + 1);
  while (s.GetPosition() < end) {
    s.GetLine(buf.data(), nMax);
    lines.emplace_back(buf.data());
  }
  return lines;
}

}  // namespace

TEST(MemStream, StartsAtEightKilobytesAndGrowsBeforeItFills) {
  CMemStream s;
  EXPECT_EQ(s.GetLength(), 8192);
  Put(s, std::string(8191, 'x'));
  EXPECT_EQ(s.GetLength(), 8192);
  Put(s, "y");
  // Growth happens when a write makes the data reach the buffer's length: 8191 bytes still fit in
  // 8192, but the 8192nd byte takes the length to at least 8194, and the data survives the move.
  EXPECT_GT(s.GetLength(), 8193);
  EXPECT_EQ(s.GetPosition(), 8192);
  EXPECT_EQ(s.GetBuffer()[8190], 'x');
  EXPECT_EQ(s.GetBuffer()[8191], 'y');
}

// 4096 writes of 2048 bytes make 8 MiB. Doubling from 8 KiB needs ten steps to reach 8 MiB and one
// more because growth comes as the buffer fills, so at most 12 growth steps shows the length grows
// by a factor, not by a fixed amount.
TEST(MemStream, GrowsGeometricallyOnLongTransfers) {
  CMemStream s;
  std::string chunk(2048, 'a');
  int grows = 0;
  int last = s.GetLength();
  for (int i = 0; i < 4096; ++i) {  // 8 MB in receive-sized pieces
    Put(s, chunk);
    if (s.GetLength() != last) ++grows;
    last = s.GetLength();
  }
  EXPECT_EQ(s.GetPosition(), 4096 * 2048);
  EXPECT_LE(grows, 12);
  // The last chunk, at offset 4095 * 2048, is compared to show the data was carried across every
  // reallocation.
  EXPECT_EQ(std::memcmp(s.GetBuffer() + 4095 * 2048, chunk.data(), chunk.size()), 0);
}

TEST(MemStream, ResetReturnsToAFreshBuffer) {
  CMemStream s;
  // 20000 bytes force growth past the initial 8192, so the `Reset` checks below see the length
  // fall back.
  Put(s, std::string(20000, 'z'));
  s.Reset();
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.GetLength(), 8192);
  EXPECT_EQ(s.GetBuffer()[0], '\0');
}

// A transfer passes each read through the stream: Empty keeps the grown
// buffer for the next read instead of freeing it, but not one grown past
// its limit.
TEST(MemStream, EmptyKeepsABufferUpToItsLimit) {
  // After `Empty` with no limit, the grown length and the buffer address stay the same, so the
  // second 300000-byte write needs no new allocation.
  CMemStream s;
  const std::string block(300000, 'b');
  s.Write(block.data(), static_cast<int>(block.size()));
  const int grown = s.GetLength();
  ASSERT_GT(grown, 300000);
  const char* buffer = s.GetBuffer();
  s.Empty();
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.GetLength(), grown);
  s.Write(block.data(), static_cast<int>(block.size()));
  EXPECT_EQ(s.GetBuffer(), buffer) << "no new buffer for the next read";
  EXPECT_EQ(s.GetLength(), grown);
  // With a limit of 100000, the buffer of more than 300000 bytes is over it and drops back to
  // `initialSize`, with the position at 0.
  s.Empty(100000);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.GetLength(), static_cast<int>(CMemStream::initialSize));
}

// CRLF, LF and CR each end a line, and an LF followed by CR also counts as one end. In "\r\r", the
// second CR ends an empty line. With a maximum of 3, "ABCDE" yields "ABC" and then "DE". A final
// line with no end is still returned.
TEST(MemStream, GetLineSplitsAtEveryKindOfLineEnd) {
  struct Case {
    std::string input;
    int max;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB\n\nC\r\n", 100, {"A", "B", "", "C"}},
      {"A\n\rB\r\rC", 100, {"A", "B", "", "C"}},
      {"ABCDE\r\n", 3, {"ABC", "DE"}},
      {"no end", 100, {"no end"}},
  };
  for (const Case& c : cases) {
    CMemStream s;
    Put(s, c.input);
    EXPECT_EQ(Lines(s, c.max), c.lines) << "input \"" << Printable(c.input) << "\"";
  }
}

TEST(MemStream, GetLineReportsTheLineEndAndTheBytesConsumed) {
  CMemStream s;
  Put(s, "ABCDE\r\nF");
  s.Seek(0, CByteStream::seekBegin);
  char buf[4];
  // When the line is cut at the maximum, `GetLine` returns the last character it stored ('C') and
  // consumes only those 3 bytes.
  EXPECT_EQ(s.GetLine(buf, 3), 'C');
  EXPECT_STREQ(buf, "ABC");
  EXPECT_EQ(s.GetLastCount(), 3);
  EXPECT_EQ(s.GetPosition(), 3);
  char rest[10];
  // The second call returns the '\n' that ended the line, stores "DE" without the line end, and
  // counts all 4 bytes consumed, "DE\r\n".
  EXPECT_EQ(s.GetLine(rest, 9), '\n');
  EXPECT_STREQ(rest, "DE");
  EXPECT_EQ(s.GetLastCount(), 4);
}

TEST(MemStream, ReadWordSkipsWhiteAndPutsBackTheEnd) {
  CMemStream s;
  Put(s, "  250 OK");
  s.Seek(0, CByteStream::seekBegin);
  char word[16];
  // Leading spaces are skipped and the space after "250" is put back, so the position is 2 + 3 = 5
  // and the next call starts at that space.
  s.ReadWord(word, sizeof word);
  EXPECT_STREQ(word, "250");
  EXPECT_EQ(s.GetPosition(), 5);
  s.ReadWord(word, sizeof word);
  EXPECT_STREQ(word, "OK");
}

TEST(MemStream, ReadWordCutsALongWordButConsumesIt) {
  CMemStream s;
  Put(s, "+OKAYISH next");
  s.Seek(0, CByteStream::seekBegin);
  char word[4];
  // The 4-byte buffer holds 3 characters plus the terminator; the rest of "+OKAYISH" is still
  // consumed, so the next word is "next", cut to "nex".
  s.ReadWord(word, sizeof word);
  EXPECT_STREQ(word, "+OK");
  s.ReadWord(word, sizeof word);
  EXPECT_STREQ(word, "nex");
}

TEST(MemStream, PutBackAtTheStartIsAnError) {
  CMemStream s;
  // There is nothing before position 0 to put back: the call only sets the error flag and leaves
  // the position and byte 0 unchanged.
  s.PutBack('x');
  EXPECT_TRUE(s.IsError());
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.GetBuffer()[0], '\0');
}

TEST(MemStream, SeekOutsideTheBufferFailsUntilTheNextWrite) {
  struct Case {
    int offset, origin;
  } bad[] = {{-1, 0}, {8192, 0}, {-5, 1}, {8192, 1}, {-1, 2}, {8193, 2}};
  for (const Case& c : bad) {
    CMemStream s;
    Put(s, "abc");
    EXPECT_EQ(s.Seek(c.offset, c.origin), 3) << c.offset << " from " << c.origin;
    EXPECT_TRUE(s.IsError()) << c.offset << " from " << c.origin;
    Put(s, "d");
    EXPECT_FALSE(s.IsError());
    EXPECT_EQ(s.GetPosition(), 4);
  }
  CMemStream s;
  // A positive offset from `seekEnd` counts back from the length: 8192 - 2 = 8190. From there, -10
  // from the current position is 8180.
  EXPECT_EQ(s.Seek(2, CByteStream::seekEnd), 8190);
  EXPECT_EQ(s.Seek(-10, CByteStream::seekCurrent), 8180);
  EXPECT_FALSE(s.IsError());
}

TEST(MemStream, ReadStopsAtTheEndOfTheBuffer) {
  CMemStream s;
  s.Seek(8190, CByteStream::seekBegin);
  char buf[8];
  // From 8190, only 2 of the 8 requested bytes remain before 8192. `GetLastCount` reports 2 and
  // `IsEnd` is set, and a full read from 0 clears `IsEnd` again.
  s.Read(buf, 8);
  EXPECT_EQ(s.GetLastCount(), 2);
  EXPECT_TRUE(s.IsEnd());
  s.Seek(0, CByteStream::seekBegin);
  s.Read(buf, 8);
  EXPECT_FALSE(s.IsEnd());
  EXPECT_EQ(s.GetLastCount(), 8);
}

TEST(ByteStream, WritesStringsCharactersAndNumbers) {
  CMemStream s;
  // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int;
  // the test checks that its digits are formatted correctly. Characters go out as single bytes,
  // and no terminator is written, so the position equals the text length.
  s << "RETR " << 42 << ' ' << -7 << ' ' << 0 << ' ' << -2147483647 - 1 << "\r\n";
  EXPECT_EQ(std::string(s.GetBuffer(), static_cast<size_t>(s.GetPosition())), "RETR 42 -7 0 -2147483648\r\n");
}
