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
