/*
 * Turns DdeFrame values into length-prefixed byte frames and back. DdeEncodeFrame writes a kind
 * byte and then that kind's fields with the Put helpers, and puts the body's length in front.
 * DdeDecodeFrame checks the length and kind from the first five bytes and waits until the whole
 * body is there. It then reads the same fields in the same order through a CFieldReader, whose bad
 * flag is checked once at the end. The two switches must stay in step: a field written by one and
 * not read by the other makes every frame of that kind decode as Bad.
 */
#include "platform/dde/DdeWire.h"

#include <cstring>

namespace {

// The largest frame: a poke with the longest item and the most data.
constexpr size_t kMaxFrame = 1 + 4 + 4 + 2 + kDdeMaxName + 4 + kDdeMaxData;

// Low byte first, so 0x1234 becomes 0x34, 0x12.
void PutU16(std::string& out, WORD n) {
  out += char(n & 0xFF);
  out += char(n >> 8);
}
void PutU32(std::string& out, DWORD n) {
  for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
}
void PutName(std::string& out, const std::string& s) {
  // The size is cut to 16 bits, which is why names stay within kDdeMaxName.
  PutU16(out, WORD(s.size()));
  out += s;
}
void PutData(std::string& out, const std::string& s) {
  PutU32(out, DWORD(s.size()));
  out += s;
}

// Reads fields from one frame's body; any read past its end, or a field out
// of bounds, marks the reader bad.
class CFieldReader {
 public:
  CFieldReader(const unsigned char* p, size_t n) : m_p(p), m_n(n) {}
  bool Bad() const { return m_bad; }
  bool AtEnd() const { return m_at == m_n; }

  DWORD U(int nBytes) {
    // m_n - m_at cannot underflow, because m_at never passes m_n. Once bad, every later read
    // returns 0 or empty.
    if (m_bad || m_n - m_at < size_t(nBytes)) {
      m_bad = true;
      return 0;
    }
    DWORD v = 0;
    // Assembles from the last byte down, so the bytes 01 02 read as 0x0201.
    for (int i = nBytes - 1; i >= 0; --i) v = (v << 8) | m_p[m_at + i];
    m_at += nBytes;
    return v;
  }
  std::string Name() {
    size_t len = U(2);
    std::string s = Bytes(len);
    // A zero byte anywhere in the name makes the whole frame bad.
    if (s.find('\0') != std::string::npos) m_bad = true;
    return s;
  }
  std::string Data() {
    size_t len = U(4);
    // Rejects a length over the cap before Bytes checks what remains.
    if (len > kDdeMaxData) m_bad = true;
    return Bytes(len);
  }

 private:
  std::string Bytes(size_t len) {
    if (m_bad || m_n - m_at < len) {
      m_bad = true;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(m_p + m_at), len);
    m_at += len;
    return s;
  }

  const unsigned char* m_p;
  size_t m_n;
  size_t m_at = 0;
  bool m_bad = false;
};

}  // namespace

std::string DdeEncodeFrame(const DdeFrame& f) {
  std::string body(1, char(f.kind));
  switch (f.kind) {
    case DdeFrameKind::Connect:
      body += char(f.version);
      PutU32(body, f.clientInstance);
      PutName(body, f.service);
      PutName(body, f.topic);
      break;
    case DdeFrameKind::Connected:
      PutName(body, f.service);
      PutName(body, f.topic);
      break;
    case DdeFrameKind::Refused:
      break;
    case DdeFrameKind::Request:
    case DdeFrameKind::Poke:
      PutU32(body, f.transaction);
      PutU32(body, f.format);
      PutName(body, f.item);
      if (f.kind == DdeFrameKind::Poke) PutData(body, f.data);
      break;
    case DdeFrameKind::Data:
      PutU32(body, f.transaction);
      PutU32(body, f.format);
      PutData(body, f.data);
      break;
    case DdeFrameKind::Ack:
      PutU32(body, f.transaction);
      PutU16(body, f.flags);
      break;
  }
  std::string out;
  PutU32(out, DWORD(body.size()));
  return out + body;
}

DdeParse DdeDecodeFrame(const char* p, size_t n, DdeFrame* pFrame, size_t* pUsed) {
  if (n < 4) return DdeParse::Incomplete;
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // The length counts the kind byte and fields, not these four bytes.
  size_t len = size_t(u[0]) | size_t(u[1]) << 8 | size_t(u[2]) << 16 | size_t(u[3]) << 24;
  // Zero is bad because the kind byte is required. The cap rejects an oversized length before its
  // body is waited for.
  if (len < 1 || len > kMaxFrame) return DdeParse::Bad;
  // A kind we do not know is refused before its body arrives.
  if (n == 4) return DdeParse::Incomplete;
  BYTE kind = u[4];
  if (kind < BYTE(DdeFrameKind::Connect) || kind > BYTE(DdeFrameKind::Ack)) return DdeParse::Bad;
  // A frame with len 9 is complete only once n reaches 13.
  if (n - 4 < len) return DdeParse::Incomplete;

  DdeFrame f;
  f.kind = DdeFrameKind(kind);
  // The reader sees only the fields: the len - 1 bytes after the kind byte.
  CFieldReader r(u + 5, len - 1);
  switch (f.kind) {
    case DdeFrameKind::Connect:
      f.version = BYTE(r.U(1));
      f.clientInstance = r.U(4);
      f.service = r.Name();
      f.topic = r.Name();
      break;
    case DdeFrameKind::Connected:
      f.service = r.Name();
      f.topic = r.Name();
      break;
    case DdeFrameKind::Refused:
      break;
    case DdeFrameKind::Request:
    case DdeFrameKind::Poke:
      f.transaction = r.U(4);
      f.format = r.U(4);
      f.item = r.Name();
      if (f.kind == DdeFrameKind::Poke) f.data = r.Data();
      break;
    case DdeFrameKind::Data:
      f.transaction = r.U(4);
      f.format = r.U(4);
      f.data = r.Data();
      break;
    case DdeFrameKind::Ack:
      f.transaction = r.U(4);
      f.flags = WORD(r.U(2));
      break;
  }
  // Bytes left over after the last field make the frame bad, just as a short read does.
  if (r.Bad() || !r.AtEnd()) return DdeParse::Bad;
  *pFrame = std::move(f);
  *pUsed = 4 + len;
  return DdeParse::Done;
}
