#pragma once
// CTelnetProtocol: the Telnet command layer of a connection (RFC 854), reduced
// to what a VT100 terminal needs. It splits the received bytes into data for
// the terminal and commands, and answers the option negotiation. The options
// it takes part in:
//
//   the host may perform ECHO (1), SUPPRESS-GO-AHEAD (3) and BINARY (0):
//     IAC WILL x -> IAC DO x; any other IAC WILL x -> IAC DONT x
//   we perform TERMINAL-TYPE (24), NAWS (31) and BINARY (0):
//     IAC DO x -> IAC WILL x; any other IAC DO x -> IAC WONT x
//   IAC DO NAWS is followed by our window size, IAC SB 31 <width> <height>
//     IAC SE (16 bits each), and the size is sent again when it changes
//   IAC SB 24 1 IAC SE -> IAC SB 24 0 "VT100" IAC SE
//   IAC WONT x / IAC DONT x for an option that was on -> IAC DONT x / IAC
//     WONT x; for one that was off, nothing
//   other subnegotiations and the two-byte commands (NOP, BRK, IP, AO, AYT,
//     EC, EL, GA): no reply; IAC IAC is the data byte 255
//
// We never open a negotiation, so a host that only answers gets nothing
// unless it asks. Each side of each option keeps its state (RFC 1143), and a
// request that would not change the state is not answered: a host that
// answers our answers gets no answer back, so the two sides cannot keep each
// other looping. A refused request is refused again each time it is made.
//
// Synch (RFC 854): the host's urgent data marks a Synch. The client calls
// BeginSynch when the socket has urgent data waiting; from then on data bytes
// are dropped (commands still count) until IAC DM (data mark) arrives, so the
// output the host has flushed (after an interrupt, for instance) does not
// reach the screen.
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
    DM = 242,
    SE = 240,
    OPT_BINARY = 0,
    OPT_ECHO = 1,
    OPT_SGA = 3,
    OPT_TERMINAL_TYPE = 24,
    OPT_NAWS = 31,
    TTYPE_IS = 0,
    TTYPE_SEND = 1,
  };
  enum : int { maxSubnegotiation = 4096 };

  // Scans nCount received bytes: appends their data bytes to data and the
  // negotiation replies to replies, both in order.
  void Receive(const BYTE* pBytes, int nCount, std::string& data, std::string& replies);

  // The window size NAWS reports (80 x 24 until set). When NAWS is on and the
  // size changed, the new size is appended to replies.
  void SetWindowSize(int nColumns, int nRows, std::string& replies);
  // Data is dropped from now until the next IAC DM (see above).
  void BeginSynch() { m_bSynch = TRUE; }
  void EndSynch() { m_bSynch = FALSE; }
  BOOL InSynch() const { return m_bSynch; }
  // Whether we perform an option (us) or the host does (him).
  BOOL IsOn(BYTE option) const { return m_us[option] == Option::Yes; }
  BOOL IsHostOn(BYTE option) const { return m_him[option] == Option::Yes; }

  // Appends data bytes for the wire: IAC doubled.
  static void AppendData(std::string& out, const BYTE* pBytes, int nCount);

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  // RFC 1143's states for an option we never ask for ourselves.
  enum class Option : BYTE { No, Yes };

  void OnCommand(BYTE ch, std::string& data);
  void OnOption(BYTE verb, BYTE option, std::string& replies);
  void EndSubnegotiation(std::string& replies);
  void AppendWindowSize(std::string& replies) const;

  State m_state = State::Data;
  BYTE m_verb = 0;
  // The first bytes of the subnegotiation being read and its length so far.
  std::array<BYTE, 4> m_sub{};
  int m_nSubLength = 0;
  std::array<Option, 256> m_us{};   // options we perform
  std::array<Option, 256> m_him{};  // options the host performs
  int m_nColumns = 80;
  int m_nRows = 24;
  BOOL m_bSynch = FALSE;
};
