#pragma once
// CTelnetProtocol: the Telnet command layer of a connection (RFC 854), reduced
// to what a VT100 terminal needs. It splits the received bytes into data for
// the terminal and commands, and answers the option negotiation:
//
//   IAC WILL x  -> IAC DO x        (the host may perform any option)
//   IAC WILL 24 -> IAC WILL 24     (we offer our terminal type instead)
//   IAC DO 24   -> IAC WILL 24     (we send our terminal type)
//   IAC DO x    -> IAC WONT x      (we perform no other option)
//   IAC SB 24 1 IAC SE -> IAC SB 24 0 "VT100" IAC SE
//   IAC WONT x, IAC DONT x, other subnegotiations and the two-byte commands
//   (NOP, DM, BRK, IP, AO, AYT, EC, EL, GA): no reply; IAC IAC is the data
//   byte 255.
//
// Each side of each option keeps its state (RFC 1143), and only a request
// that changes it is answered: a host that answers our answers gets no answer
// back, so the two sides cannot keep each other looping. Agreeing twice to
// the same WILL, or to a DO that confirms our own offer, sends nothing. A
// refused DO changes nothing and is refused again each time it is asked.
//
// The byte machine lives across chunks: a command cut by the end of one chunk
// is finished by the next, and nothing is read past the end of a chunk. A
// subnegotiation ends at IAC SE; its first bytes are kept, the rest skipped;
// one that runs on for more than maxSubnegotiation bytes without IAC SE is
// dropped and what follows is data again. One pass over each chunk.

#include <array>
#include <string>

#include "platform/core/WinTypes.h"

class CTelnetProtocol {
 public:
  // Telnet bytes (decimal).
  enum : BYTE {
    IAC = 255,
    DONT = 254,
    DO = 253,
    WONT = 252,
    WILL = 251,
    SB = 250,
    SE = 240,
    OPT_TERMINAL_TYPE = 24,
    TTYPE_IS = 0,
    TTYPE_SEND = 1,
  };
  enum : int { maxSubnegotiation = 4096 };

  // Scans nCount received bytes: appends their data bytes to data and the
  // negotiation replies to replies, both in order.
  void Receive(const BYTE* pBytes, int nCount, std::string& data, std::string& replies);

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  // RFC 1143: an option is off, on, or offered by us and not yet answered.
  enum class Option : BYTE { No, Yes, WantYes };

  void OnCommand(BYTE ch, std::string& data);
  void OnOption(BYTE verb, BYTE option, std::string& replies);
  void EndSubnegotiation(std::string& replies);

  State m_state = State::Data;
  BYTE m_verb = 0;
  // The first bytes of the subnegotiation being read and its length so far.
  std::array<BYTE, 4> m_sub{};
  int m_nSubLength = 0;
  std::array<Option, 256> m_us{};   // options we perform
  std::array<Option, 256> m_him{};  // options the host performs
};
