#pragma once
// Terminal cells as text to draw: one character per cell, whatever the
// bytes. Bytes from 0xA0 are their Latin-1 characters, written as UTF-8 so
// that no run of cells is read as one multi-byte character; the control
// bytes a cell never holds show as blanks.

#include <string>

#include "platform/core/WinTypes.h"

inline void AppendCellText(std::string& text, const BYTE* pChars, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    BYTE ch = pChars[i];
    if (ch >= 0xA0) {
      text += static_cast<char>(0xC0 | (ch >> 6));
      text += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      text += ch < 0x20 || ch >= 0x7F ? ' ' : static_cast<char>(ch);
    }
  }
}

// Text typed or pasted (UTF-8, as the keyboard and the clipboard give it) as
// terminal bytes: a character with a one-byte form (U+0000 to U+00FF) is
// that byte, any other character '?'. Bytes that are not UTF-8 are already
// terminal bytes and go as they are.
inline std::string TerminalBytesFromUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<BYTE>(text[i]);
    size_t nLength = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 1;
    bool bSequence = nLength > 1 && i + nLength <= text.size();
    for (size_t k = 1; bSequence && k < nLength; ++k)
      bSequence = (static_cast<BYTE>(text[i + k]) & 0xC0) == 0x80;
    if (!bSequence) {
      out += text[i++];
      continue;
    }
    unsigned codePoint = lead & (0x7F >> nLength);
    for (size_t k = 1; k < nLength; ++k)
      codePoint = (codePoint << 6) | (static_cast<BYTE>(text[i + k]) & 0x3F);
    out += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
    i += nLength;
  }
  return out;
}
