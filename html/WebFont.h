#pragma once
// CWebFont: one font the web settings made for a font key, with the metrics
// the layout reads. The settings cache one per key for the screen and one per
// key for the device being printed on, and own them; the engine only borrows
// the pointers, which stay valid until the settings free that cache (the
// screen's at exit or when the font preferences change, a device's when
// printing ends).

#include <unordered_map>

#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiTypes.h"

struct CWebFont {
  CFont m_font;
  DWORD m_dwKey = 0;  // the low 24 bits of the key it was made for
  // In device pixels of the device the font was made for.
  int m_nAveCharWidth = 0;
  int m_nMaxCharWidth = 0;
  int m_nHeight = 0;
  int m_nLineHeight = 0;  // height + external leading
  int m_nAscent = 0;
  int m_nDescent = 0;
  int m_nHalfDescent = 0;  // descent / 2, rounded down
  int m_nExternalLeading = 0;
  int m_nInternalLeading = 0;
  // The unrounded advances of the font's characters on that device, which
  // text runs add up rather than measuring every word, filled on first use:
  // every byte as the drawing layer reads a byte alone (ASCII, and
  // Windows-1252 above it), and the characters of UTF-8 text that Latin,
  // Greek and Cyrillic pages are made of as they come. When the font sets
  // ASCII text glyph after glyph (no ligatures), a sum of these, rounded, is
  // the width the text is drawn with; otherwise only an estimate, and drawn
  // widths are measured whole.
  float m_byteAdvances[256] = {};
  std::unordered_map<int, float> m_charAdvances;
  bool m_bAdvancesMeasured = false;
  bool m_bAdvancesExact = false;

  // Takes the metrics the layout reads from the font's text metrics.
  void SetMetrics(const TEXTMETRIC& tm) {
    m_nAveCharWidth = tm.tmAveCharWidth;
    m_nMaxCharWidth = tm.tmMaxCharWidth;
    m_nHeight = tm.tmHeight;
    m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
    m_nAscent = tm.tmAscent;
    m_nDescent = tm.tmDescent;
    m_nHalfDescent = tm.tmDescent / 2;
    m_nExternalLeading = tm.tmExternalLeading;
    m_nInternalLeading = tm.tmInternalLeading;
  }
};
