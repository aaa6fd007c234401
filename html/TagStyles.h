#pragma once
// The tag style table: how each inline style tag changes the builder's
// font-style entry (the web settings' table, and the dump tool's).

#include <iterator>

#include "html/HtmlElement.h"
#include "html/HtmlTokens.h"

// One row of the tag style table.
struct CTagStyle {
  WORD startToken;
  WORD closingToken;
  BYTE face;       // face bits; 0 keeps the entry's
  BYTE sizeIndex;  // index of the point-size table; 0 keeps the entry's size
  BYTE flags;      // ORed into the entry's
};

// The face bit of the user's fixed font.
constexpr BYTE TAG_STYLE_FIXED_FACE = 0x02;

// Every inline style tag, in the table's stored order. S stands for STRIKE
// too, which shares its token.
inline constexpr CTagStyle kTagStyles[] = {
    {TAG_B, TAG_B_END, 0, 0, FONT_BOLD},
    {TAG_U, TAG_U_END, 0, 0, FONT_UNDERLINE},
    {TAG_I, TAG_I_END, 0, 0, FONT_ITALIC},
    {TAG_EM, TAG_EM_END, 0, 0, FONT_ITALIC},
    {TAG_STRONG, TAG_STRONG_END, 0, 0, FONT_EXTRA_BOLD},
    {TAG_S, TAG_S_END, 0, 0, FONT_STRIKEOUT},
    {TAG_LH, TAG_LH_END, 0, 0, FONT_BOLD},
    {TAG_TT, TAG_TT_END, TAG_STYLE_FIXED_FACE, 0, 0},
    {TAG_BIG, TAG_BIG_END, 0, 8, 0},
    {TAG_SMALL, TAG_SMALL_END, 0, 7, 0},
    {TAG_H1, TAG_H_END, 0, 1, FONT_EXTRA_BOLD},
    {TAG_H2, TAG_H_END, 0, 2, FONT_EXTRA_BOLD},
    {TAG_H3, TAG_H_END, 0, 3, FONT_BOLD},
    {TAG_H4, TAG_H_END, 0, 4, FONT_BOLD},
    {TAG_H5, TAG_H_END, 0, 5, FONT_BOLD},
    {TAG_H6, TAG_H_END, 0, 6, FONT_BOLD},
    {TAG_CODE, TAG_CODE_END, TAG_STYLE_FIXED_FACE, 0, 0},
    {TAG_KBD, TAG_KBD_END, TAG_STYLE_FIXED_FACE, 0, FONT_BOLD},
    {TAG_VAR, TAG_VAR_END, 0, 0, FONT_BOLD | FONT_ITALIC},
    {TAG_SAMP, TAG_SAMP_END, TAG_STYLE_FIXED_FACE, 0, FONT_ITALIC},
    {TAG_DFN, TAG_DFN_END, 0, 0, FONT_BOLD | FONT_ITALIC},
    {TAG_CITE, TAG_CITE_END, 0, 0, FONT_ITALIC},
    {TAG_DEL, TAG_DEL_END, 0, 0, FONT_STRIKEOUT},
    {TAG_INS, TAG_INS_END, 0, 0, FONT_ITALIC},
    {TAG_PERSON, TAG_PERSON_END, 0, 0, FONT_ITALIC},
    {TAG_ABBREV, TAG_ABBREV_END, 0, 0, FONT_BOLD | FONT_ITALIC},
    {TAG_ACRONYM, TAG_ACRONYM_END, 0, 0, FONT_BOLD},
    {TAG_AU, TAG_AU_END, 0, 0, FONT_ITALIC},
    {TAG_ADDRESS, TAG_ADDRESS_END, 0, 0, FONT_ITALIC},
    {TAG_PRE, TAG_PRE_END, TAG_STYLE_FIXED_FACE, 0, 0},
};
static_assert(std::size(kTagStyles) == 30);
