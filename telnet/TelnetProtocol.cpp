#include "telnet/TelnetProtocol.h"

#include <cstring>

namespace {

void Reply(std::string& replies, BYTE verb, BYTE option) {
  const char bytes[3] = {static_cast<char>(CTelnetProtocol::IAC), static_cast<char>(verb),
                         static_cast<char>(option)};
  replies.append(bytes, 3);
}

// The options we agree to perform, and those we let the host perform.
bool WeDo(BYTE option) {
  return option == CTelnetProtocol::OPT_TERMINAL_TYPE || option == CTelnetProtocol::OPT_NAWS ||
         option == CTelnetProtocol::OPT_BINARY;
}

bool HostMay(BYTE option) {
  return option == CTelnetProtocol::OPT_ECHO || option == CTelnetProtocol::OPT_SGA ||
         option == CTelnetProtocol::OPT_BINARY;
}

}  // namespace

void CTelnetProtocol::Receive(const BYTE* pBytes, int nCount, std::string& data, std::string& replies) {
  const BYTE* p = pBytes;
  const BYTE* pEnd = pBytes + nCount;
  while (p < pEnd) {
    switch (m_state) {
      case State::Data: {
        // Runs of data go over whole (none during a Synch).
        const void* pIac = std::memchr(p, IAC, static_cast<size_t>(pEnd - p));
        const BYTE* pStop = pIac ? static_cast<const BYTE*>(pIac) : pEnd;
        if (!m_bSynch) data.append(reinterpret_cast<const char*>(p), static_cast<size_t>(pStop - p));
        p = pStop;
        if (p < pEnd) {
          m_state = State::Command;
          ++p;
        }
        break;
      }
      case State::Command:
        OnCommand(*p++, data);
        break;
      case State::Option:
        m_state = State::Data;
        OnOption(m_verb, *p++, replies);
        break;
      case State::Sub: {
        BYTE ch = *p++;
        if (ch == IAC) {
          m_state = State::SubCommand;
          break;
        }
        if (m_nSubLength < static_cast<int>(m_sub.size())) m_sub[m_nSubLength] = ch;
        // A subnegotiation that never ends is given up; what follows is data.
        if (++m_nSubLength > maxSubnegotiation) m_state = State::Data;
        break;
      }
      case State::SubCommand: {
        BYTE ch = *p++;
        if (ch == SE) {
          m_state = State::Data;
          EndSubnegotiation(replies);
        } else if (ch == IAC) {
          // A doubled IAC is a data byte of the subnegotiation.
          if (m_nSubLength < static_cast<int>(m_sub.size())) m_sub[m_nSubLength] = ch;
          ++m_nSubLength;
          m_state = m_nSubLength > maxSubnegotiation ? State::Data : State::Sub;
        } else {
          // Any other command ends an unterminated subnegotiation, which is
          // dropped, and counts as a command.
          m_state = State::Command;
          OnCommand(ch, data);
        }
        break;
      }
    }
  }
}

void CTelnetProtocol::OnCommand(BYTE ch, std::string& data) {
  switch (ch) {
    case IAC:
      if (!m_bSynch) data.push_back(static_cast<char>(IAC));
      m_state = State::Data;
      break;
    case DM:
      // The data mark ends a Synch; without one it does nothing.
      m_bSynch = FALSE;
      m_state = State::Data;
      break;
    case WILL:
    case WONT:
    case DO:
    case DONT:
      m_verb = ch;
      m_state = State::Option;
      break;
    case SB:
      m_nSubLength = 0;
      m_state = State::Sub;
      break;
    default:
      // NOP, BRK, IP, AO, AYT, EC, EL, GA and anything else: dropped.
      m_state = State::Data;
      break;
  }
}

// RFC 1143 for a side that never asks first: a request that changes the
// option's state is answered, agreed or refused; one that would leave it as
// it is gets no answer.
void CTelnetProtocol::OnOption(BYTE verb, BYTE option, std::string& replies) {
  Option& us = m_us[option];
  Option& him = m_him[option];
  switch (verb) {
    case WILL:
      if (him == Option::Yes) break;
      if (HostMay(option)) {
        him = Option::Yes;
        Reply(replies, DO, option);
      } else {
        Reply(replies, DONT, option);
      }
      break;
    case WONT:
      if (him == Option::No) break;
      him = Option::No;
      Reply(replies, DONT, option);
      break;
    case DO:
      if (us == Option::Yes) break;
      if (WeDo(option)) {
        us = Option::Yes;
        Reply(replies, WILL, option);
        if (option == OPT_NAWS) AppendWindowSize(replies);
      } else {
        Reply(replies, WONT, option);
      }
      break;
    case DONT:
      if (us == Option::No) break;
      us = Option::No;
      Reply(replies, WONT, option);
      break;
    default:
      break;
  }
}

void CTelnetProtocol::SetWindowSize(int nColumns, int nRows, std::string& replies) {
  if (nColumns == m_nColumns && nRows == m_nRows) return;
  m_nColumns = nColumns;
  m_nRows = nRows;
  if (IsOn(OPT_NAWS)) AppendWindowSize(replies);
}

// RFC 1073: IAC SB NAWS, width and height as 16-bit values, IAC SE.
void CTelnetProtocol::AppendWindowSize(std::string& replies) const {
  const BYTE head[] = {IAC, SB, OPT_NAWS};
  const BYTE size[] = {static_cast<BYTE>(m_nColumns >> 8), static_cast<BYTE>(m_nColumns),
                       static_cast<BYTE>(m_nRows >> 8), static_cast<BYTE>(m_nRows)};
  const BYTE tail[] = {IAC, SE};
  replies.append(reinterpret_cast<const char*>(head), sizeof head);
  AppendData(replies, size, sizeof size);
  replies.append(reinterpret_cast<const char*>(tail), sizeof tail);
}

void CTelnetProtocol::AppendData(std::string& out, const BYTE* pBytes, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    out.push_back(static_cast<char>(pBytes[i]));
    if (pBytes[i] == IAC) out.push_back(static_cast<char>(IAC));
  }
}

// RFC 1091: SEND asks for our terminal type.
void CTelnetProtocol::EndSubnegotiation(std::string& replies) {
  if (m_nSubLength >= 2 && m_sub[0] == OPT_TERMINAL_TYPE && m_sub[1] == TTYPE_SEND) {
    static const BYTE kIsVt100[] = {IAC, SB, OPT_TERMINAL_TYPE, TTYPE_IS, 'V', 'T', '1', '0', '0', IAC, SE};
    replies.append(reinterpret_cast<const char*>(kIsVt100), sizeof kIsVt100);
  }
}
