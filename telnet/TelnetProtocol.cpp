#include "telnet/TelnetProtocol.h"

#include <cstring>

namespace {

void Reply(std::string& replies, BYTE verb, BYTE option) {
  const char bytes[3] = {static_cast<char>(CTelnetProtocol::IAC), static_cast<char>(verb),
                         static_cast<char>(option)};
  replies.append(bytes, 3);
}

}  // namespace

void CTelnetProtocol::Receive(const BYTE* pBytes, int nCount, std::string& data, std::string& replies) {
  const BYTE* p = pBytes;
  const BYTE* pEnd = pBytes + nCount;
  while (p < pEnd) {
    switch (m_state) {
      case State::Data: {
        // Runs of data go over whole.
        const void* pIac = std::memchr(p, IAC, static_cast<size_t>(pEnd - p));
        const BYTE* pStop = pIac ? static_cast<const BYTE*>(pIac) : pEnd;
        data.append(reinterpret_cast<const char*>(p), static_cast<size_t>(pStop - p));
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
      data.push_back(static_cast<char>(IAC));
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
      // NOP, DM, BRK, IP, AO, AYT, EC, EL, GA and anything else: dropped.
      m_state = State::Data;
      break;
  }
}

void CTelnetProtocol::OnOption(BYTE verb, BYTE option, std::string& replies) {
  Option& us = m_us[option];
  Option& him = m_him[option];
  switch (verb) {
    case WILL:
      if (option == OPT_TERMINAL_TYPE) {
        // The host's offer is answered with ours, once.
        if (us == Option::No) {
          us = Option::WantYes;
          Reply(replies, WILL, option);
        }
      } else if (him == Option::No) {
        him = Option::Yes;
        Reply(replies, DO, option);
      }
      break;
    case WONT:
      him = Option::No;
      break;
    case DO:
      if (option != OPT_TERMINAL_TYPE) {
        Reply(replies, WONT, option);
      } else if (us == Option::No) {
        us = Option::Yes;
        Reply(replies, WILL, option);
      } else {
        // The answer to our own offer, or a repeat: nothing to say.
        us = Option::Yes;
      }
      break;
    case DONT:
      us = Option::No;
      break;
    default:
      break;
  }
}

// RFC 1091: SEND asks for our terminal type.
void CTelnetProtocol::EndSubnegotiation(std::string& replies) {
  if (m_nSubLength >= 2 && m_sub[0] == OPT_TERMINAL_TYPE && m_sub[1] == TTYPE_SEND) {
    static const BYTE kIsVt100[] = {IAC, SB, OPT_TERMINAL_TYPE, TTYPE_IS, 'V', 'T', '1', '0', '0', IAC, SE};
    replies.append(reinterpret_cast<const char*>(kIsVt100), sizeof kIsVt100);
  }
}
