#pragma once
// The values an element's text style is made of, shared by the engine and
// the settings that turn them into fonts: the font key and the colour that
// means "none given".

#include "platform/core/WinTypes.h"

// The colour value that means "no colour given": the page's own colour.
constexpr COLORREF NO_COLOR = 0x010101;

// The font key: the text style every element carries, 32 bits. Bits 0-7 are
// the face selector (bit 0 chooses between the two faces of the settings, the
// document's base entry has 1; 4 and 8 keep the fonts of form controls and
// buttons apart in the font cache), bits 8-15 the size in points, bits 16-23
// the style flags below, bits 24-31 zero. The web settings turn a key into a
// font.
enum FontStyleFlag : BYTE {
  FONT_BOLD = 0x02,
  FONT_ITALIC = 0x04,
  FONT_UNDERLINE = 0x08,
  FONT_STRIKEOUT = 0x10,
  FONT_EXTRA_BOLD = 0x20,
};

constexpr DWORD MakeFontKey(BYTE nFace, BYTE nPoints, BYTE nFlags) {
  return static_cast<DWORD>(nFace) | static_cast<DWORD>(nPoints) << 8 | static_cast<DWORD>(nFlags) << 16;
}
constexpr BYTE FontKeyFace(DWORD dwKey) { return static_cast<BYTE>(dwKey); }
constexpr BYTE FontKeyPoints(DWORD dwKey) { return static_cast<BYTE>(dwKey >> 8); }
constexpr BYTE FontKeyFlags(DWORD dwKey) { return static_cast<BYTE>(dwKey >> 16); }
