#pragma once
// The bytes a DDE conversation sends over its socket.
//
// Each frame is a 32-bit little-endian length and that many bytes: a kind
// byte and the kind's fields. Numbers are little-endian; a name is a 16-bit
// length and its bytes (no zero byte inside); data is a 32-bit length and
// its bytes.
//
//   Connect    client -> server, first frame: version byte, client instance
//              (u32), service, topic (either empty: wild)
//   Connected  server -> client: service, topic of the conversation made
//   Refused    server -> client: no fields; the server then closes
//   Request    transaction (u32), format (u32), item
//   Poke       transaction, format, item, data
//   Data       transaction, format, data: a request's answer
//   Ack        transaction, flags (u16): a poke's answer, or a request's
//              refusal
//
// The parser takes untrusted bytes: lengths are capped, and a frame whose
// fields do not fill it exactly is bad.

#include <cstddef>
#include <string>

#include "platform/core/WinTypes.h"

enum class DdeFrameKind : BYTE {
  Connect = 1,
  Connected = 2,
  Refused = 3,
  Request = 4,
  Poke = 5,
  Data = 6,
  Ack = 7,
};

constexpr BYTE kDdeWireVersion = 1;
// A name or item longer than this cannot be made into a string handle.
constexpr size_t kDdeMaxName = 0xFFFF;
// The most data one transaction carries.
constexpr size_t kDdeMaxData = 16 * 1024 * 1024;

struct DdeFrame {
  DdeFrameKind kind = DdeFrameKind::Refused;
  BYTE version = kDdeWireVersion;  // Connect
  DWORD clientInstance = 0;        // Connect
  std::string service, topic;      // Connect, Connected
  DWORD transaction = 0;           // Request, Poke, Data, Ack
  DWORD format = 0;                // Request, Poke, Data
  std::string item;                // Request, Poke
  std::string data;                // Poke, Data
  WORD flags = 0;                  // Ack
};

enum class DdeParse { Incomplete, Done, Bad };

// The frame's bytes, length first. The caller keeps names and data within
// the limits above.
std::string DdeEncodeFrame(const DdeFrame& frame);

// Reads the frame at the start of the n bytes at p. Done: *pFrame is set and
// *pUsed is the frame's size. Incomplete: more bytes are needed. Bad: the
// bytes are not a frame (unknown kind, a length out of bounds, a zero byte
// in a name, fields that do not fill the frame), and the connection is to be
// dropped.
DdeParse DdeDecodeFrame(const char* p, size_t n, DdeFrame* pFrame, size_t* pUsed);
