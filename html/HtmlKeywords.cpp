// The scanner's keyword and entity tables, sorted when the program is
// compiled and searched by binary search.

#include <algorithm>
#include <array>
#include <string_view>

#include "html/HtmlLexer.h"
#include "html/HtmlTokens.h"

namespace {

// One table entry: a name, and either a token code or a character value.
struct Keyword {
  std::string_view name;
  int code;
};

// Upper-cases a to z only; every other byte passes unchanged, so case is ignored only for ASCII
// letters.
constexpr unsigned char Fold(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<unsigned char>(ch - 'a' + 'A') : static_cast<unsigned char>(ch);
}

// Case-insensitive (ASCII letters only), then by length.
constexpr int CompareNoCase(std::string_view a, std::string_view b) {
  // Compares only the common prefix first. For example, "td" and "TD" are equal, and "B" comes
  // before "BASE" because it is shorter.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal prefixes the shorter name sorts first. "B>" still comes before "BASE", because '>'
  // is below 'A'.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Byte order, so uppercase letters come before lowercase and "AElig" sorts before "Aacute".
constexpr int CompareExact(std::string_view a, std::string_view b) { return a.compare(b); }

// As function objects, so the searches inline them.
constexpr auto kNoCase = [](std::string_view a, std::string_view b) { return CompareNoCase(a, b); };
constexpr auto kExact = [](std::string_view a, std::string_view b) { return CompareExact(a, b); };

// Sorted by name, and among equal names by code, so the search always finds
// the same entry of a name the table holds more than once (BORDER: 405).
template <size_t N>
constexpr std::array<Keyword, N> SortedNoCase(std::array<Keyword, N> table) {
  // The sort runs in a constant expression, which needs a constexpr std::sort. The name order it
  // gives must be the one Find's lower_bound assumes, or the binary search skips entries.
  std::sort(table.begin(), table.end(), [](const Keyword& a, const Keyword& b) {
    int c = CompareNoCase(a.name, b.name);
    return c != 0 ? c < 0 : a.code < b.code;
  });
  return table;
}

template <size_t N>
constexpr std::array<Keyword, N> SortedExact(std::array<Keyword, N> table) {
  // Plain byte order, the same order CompareExact gives, which keeps the exact search in step with
  // the table.
  std::sort(table.begin(), table.end(), [](const Keyword& a, const Keyword& b) { return a.name < b.name; });
  return table;
}

template <size_t N, class Compare>
int Find(const std::array<Keyword, N>& table, std::string_view name, Compare compare) {
  // Lands on the first entry whose name is not below the key. For a name the table holds more than
  // once, that entry has the lowest code, since the sort put codes in ascending order.
  auto it = std::lower_bound(
      table.begin(), table.end(), name,
      [&](const Keyword& entry, std::string_view key) { return compare(entry.name, key) < 0; });
  // -1 when the search runs past the end or lands on another name. For example, "BLINK" in the
  // start tags lands on "BLOCKQUOTE", which does not match.
  return it != table.end() && compare(it->name, name) == 0 ? it->code : -1;
}

// Several spellings share a code: BQ gives BLOCKQUOTE, DIR and MENU give UL, DIVISION gives DIV,
// and STRIKE gives S.
constexpr auto kStartTags = SortedNoCase(std::array<Keyword, 76>{{
    {"A", TAG_A},
    {"ABBREV", TAG_ABBREV},
    {"ACRONYM", TAG_ACRONYM},
    {"ADDRESS", TAG_ADDRESS},
    {"AREA", TAG_AREA},
    {"AU", TAG_AU},
    {"B", TAG_B},
    {"BASE", TAG_BASE},
    {"BASEFONT", TAG_BASEFONT},
    {"BIG", TAG_BIG},
    {"BLOCKQUOTE", TAG_BLOCKQUOTE},
    {"BODY", TAG_BODY},
    {"BQ", TAG_BLOCKQUOTE},
    {"BR", TAG_BR},
    {"CAPTION", TAG_CAPTION},
    {"CENTER", TAG_CENTER},
    {"CITE", TAG_CITE},
    {"CODE", TAG_CODE},
    {"DD", TAG_DD},
    {"DEL", TAG_DEL},
    {"DFN", TAG_DFN},
    {"DIR", TAG_UL},
    {"DIV", TAG_DIV},
    {"DIVISION", TAG_DIV},
    {"DL", TAG_DL},
    {"DT", TAG_DT},
    {"EM", TAG_EM},
    {"FIG", TAG_FIG},
    {"FONT", TAG_FONT},
    {"FORM", TAG_FORM},
    {"H1", TAG_H1},
    {"H2", TAG_H2},
    {"H3", TAG_H3},
    {"H4", TAG_H4},
    {"H5", TAG_H5},
    {"H6", TAG_H6},
    {"HEAD", TAG_HEAD},
    {"HR", TAG_HR},
    {"HTML", TAG_HTML},
    {"I", TAG_I},
    {"IMG", TAG_IMG},
    {"INPUT", TAG_INPUT},
    {"INS", TAG_INS},
    {"ISINDEX", TAG_ISINDEX},
    {"KBD", TAG_KBD},
    {"LH", TAG_LH},
    {"LI", TAG_LI},
    {"LINK", TAG_LINK},
    {"MAP", TAG_MAP},
    {"MATH", TAG_MATH},
    {"MENU", TAG_UL},
    {"NOBR", TAG_NOBR},
    {"OL", TAG_OL},
    {"OPTION", TAG_OPTION},
    {"P", TAG_P},
    {"PERSON", TAG_PERSON},
    {"PRE", TAG_PRE},
    {"Q", TAG_Q},
    {"S", TAG_S},
    {"SAMP", TAG_SAMP},
    {"SELECT", TAG_SELECT},
    {"SMALL", TAG_SMALL},
    {"STRIKE", TAG_S},
    {"STRONG", TAG_STRONG},
    {"SUB", TAG_SUB},
    {"SUP", TAG_SUP},
    {"TABLE", TAG_TABLE},
    {"TD", TAG_TD},
    {"TEXTAREA", TAG_TEXTAREA},
    {"TH", TAG_TH},
    {"TITLE", TAG_TITLE},
    {"TR", TAG_TR},
    {"TT", TAG_TT},
    {"U", TAG_U},
    {"UL", TAG_UL},
    {"VAR", TAG_VAR},
}});

// Each name with the ">" that ends the tag. AREA, BASE, BR, DD, DT, HR, IMG,
// INPUT, ISINDEX, LI, LINK, OPTION, TD and TH have no end tag.
constexpr auto kEndTags = SortedNoCase(std::array<Keyword, 62>{{
    {"A>", TAG_A_END},
    {"ABBREV>", TAG_ABBREV_END},
    {"ACRONYM>", TAG_ACRONYM_END},
    {"ADDRESS>", TAG_ADDRESS_END},
    {"AU>", TAG_AU_END},
    {"B>", TAG_B_END},
    {"BASEFONT>", TAG_BASEFONT_END},
    {"BIG>", TAG_BIG_END},
    {"BLOCKQUOTE>", TAG_BLOCKQUOTE_END},
    {"BODY>", TAG_BODY_END},
    {"BQ>", TAG_BLOCKQUOTE_END},
    {"CAPTION>", TAG_CAPTION_END},
    {"CENTER>", TAG_CENTER_END},
    {"CITE>", TAG_CITE_END},
    {"CODE>", TAG_CODE_END},
    {"DEL>", TAG_DEL_END},
    {"DFN>", TAG_DFN_END},
    {"DIR>", TAG_UL_END},
    {"DIV>", TAG_DIV_END},
    {"DIVISION>", TAG_DIV_END},
    {"DL>", TAG_DL_END},
    {"EM>", TAG_EM_END},
    {"FIG>", TAG_FIG_END},
    {"FONT>", TAG_FONT_END},
    {"FORM>", TAG_FORM_END},
    {"H1>", TAG_H_END},
    {"H2>", TAG_H_END},
    {"H3>", TAG_H_END},
    {"H4>", TAG_H_END},
    {"H5>", TAG_H_END},
    {"H6>", TAG_H_END},
    {"HEAD>", TAG_HEAD_END},
    {"HTML>", TAG_HTML_END},
    {"I>", TAG_I_END},
    {"INS>", TAG_INS_END},
    {"KBD>", TAG_KBD_END},
    {"LH>", TAG_LH_END},
    {"MAP>", TAG_MAP_END},
    {"MATH>", TAG_MATH_END},
    {"MENU>", TAG_UL_END},
    {"NOBR>", TAG_NOBR_END},
    {"OL>", TAG_OL_END},
    {"P>", TAG_P_END},
    {"PERSON>", TAG_PERSON_END},
    {"PRE>", TAG_PRE_END},
    {"Q>", TAG_Q_END},
    {"S>", TAG_S_END},
    {"SAMP>", TAG_SAMP_END},
    {"SELECT>", TAG_SELECT_END},
    {"SMALL>", TAG_SMALL_END},
    {"STRIKE>", TAG_S_END},
    {"STRONG>", TAG_STRONG_END},
    {"SUB>", TAG_SUB_END},
    {"SUP>", TAG_SUP_END},
    {"TABLE>", TAG_TABLE_END},
    {"TEXTAREA>", TAG_TEXTAREA_END},
    {"TITLE>", TAG_TITLE_END},
    {"TR>", TAG_TR_END},
    {"TT>", TAG_TT_END},
    {"U>", TAG_U_END},
    {"UL>", TAG_UL_END},
    {"VAR>", TAG_VAR_END},
}});

// The three border colours carry BORDER's spelling; sorted after it, they are
// never found.
constexpr auto kAttributes = SortedNoCase(std::array<Keyword, 62>{{
    {"$TYPE", ATTR_GOPHER_TYPE},
    {"ACTION", ATTR_ACTION},
    {"ALIGN", ATTR_ALIGN},
    {"ALT", ATTR_ALT},
    {"BACKGROUND", ATTR_BACKGROUND},
    {"BGCOLOR", ATTR_BGCOLOR},
    {"BORDER", ATTR_BORDER},
    {"BORDER", ATTR_BORDER_COLOR},
    {"BORDER", ATTR_BORDER_COLOR_LIGHT},
    {"BORDER", ATTR_BORDER_COLOR_DARK},
    {"CELLPADDING", ATTR_CELLPADDING},
    {"CELLSPACING", ATTR_CELLSPACING},
    {"CHECKED", ATTR_CHECKED},
    {"CLEAR", ATTR_CLEAR},
    {"COLOR", ATTR_COLOR},
    {"COLS", ATTR_COLS},
    {"COLSPAN", ATTR_COLSPAN},
    {"COLSPEC", ATTR_COLSPEC},
    {"COMPACT", ATTR_COMPACT},
    {"COORDS", ATTR_COORDS},
    {"DP", ATTR_DP},
    {"ENCTYPE", ATTR_ENCTYPE},
    {"HEIGHT", ATTR_HEIGHT},
    {"HREF", ATTR_HREF},
    {"HSPACE", ATTR_HSPACE},
    {"ID", ATTR_ID},
    {"ISMAP", ATTR_ISMAP},
    {"LANG", ATTR_LANG},
    {"LINK", ATTR_LINK},
    {"MAXLENGTH", ATTR_MAXLENGTH},
    {"METHOD", ATTR_METHOD},
    {"METHODS", ATTR_METHODS},
    {"MULTIPLE", ATTR_MULTIPLE},
    {"N", ATTR_N},
    {"NAME", ATTR_NAME},
    {"NOFLOW", ATTR_NOFLOW},
    {"NOHREF", ATTR_NOHREF},
    {"NOSHADE", ATTR_NOSHADE},
    {"NOWRAP", ATTR_NOWRAP},
    {"PLAIN", ATTR_PLAIN},
    {"PROMPT", ATTR_PROMPT},
    {"REF", ATTR_REF},
    {"REL", ATTR_REL},
    {"REV", ATTR_REV},
    {"ROWS", ATTR_ROWS},
    {"ROWSPAN", ATTR_ROWSPAN},
    {"SELECTED", ATTR_SELECTED},
    {"SHAPE", ATTR_SHAPE},
    {"SIZE", ATTR_SIZE},
    {"SRC", ATTR_SRC},
    {"TEXT", ATTR_TEXT},
    {"TITLE", TAG_TITLE},
    {"TYPE", ATTR_TYPE},
    {"UNITS", ATTR_UNITS},
    {"URN", ATTR_URN},
    {"USEMAP", ATTR_USEMAP},
    {"VALIGN", ATTR_VALIGN},
    {"VALUE", ATTR_VALUE},
    {"VLINK", ATTR_VLINK},
    {"VSPACE", ATTR_VSPACE},
    {"WIDTH", ATTR_WIDTH},
    {"WRAP", ATTR_WRAP},
}});

// Words accepted as attribute values, such as alignments, input types and form methods.
constexpr auto kValueWords = SortedNoCase(std::array<Keyword, 23>{{
    {"ABSBOTTOM", VAL_ABSBOTTOM},
    {"ABSMIDDLE", VAL_ABSMIDDLE},
    {"BASELINE", VAL_BASELINE},
    {"BOTTOM", VAL_BOTTOM},
    {"CENTER", VAL_CENTER},
    {"CHECKBOX", VAL_CHECKBOX},
    {"GET", VAL_GET},
    {"HIDDEN", VAL_HIDDEN},
    {"HORIZ", VAL_HORIZ},
    {"IMAGE", VAL_IMAGE},
    {"JUSTIFY", VAL_JUSTIFY},
    {"LEFT", VAL_LEFT},
    {"MIDDLE", VAL_MIDDLE},
    {"PASSWORD", VAL_PASSWORD},
    {"POST", VAL_POST},
    {"RADIO", VAL_RADIO},
    {"RESET", VAL_RESET},
    {"RIGHT", VAL_RIGHT},
    {"SUBMIT", VAL_SUBMIT},
    {"TEXT", VAL_TEXT},
    {"TEXTTOP", VAL_TEXTTOP},
    {"TOP", VAL_TOP},
    {"VERT", VAL_VERT},
}});

// Matched in any case. The trade mark is the Windows code-page byte.
constexpr auto kEntities = SortedNoCase(std::array<Keyword, 7>{{
    {"amp", 38},
    {"copy", 169},
    {"gt", 62},
    {"lt", 60},
    {"quot", 34},
    {"reg", 174},
    {"trade", 153},
}});

// The HTML 2.0 Latin-1 letters, matched exactly, each its ISO 8859-1 code.
constexpr auto kLatin1 = SortedExact(std::array<Keyword, 62>{{
    {"AElig", 198},  {"Aacute", 193}, {"Acirc", 194},  {"Agrave", 192}, {"Aring", 197},  {"Atilde", 195},
    {"Auml", 196},   {"Ccedil", 199}, {"ETH", 208},    {"Eacute", 201}, {"Ecirc", 202},  {"Egrave", 200},
    {"Euml", 203},   {"Iacute", 205}, {"Icirc", 206},  {"Igrave", 204}, {"Iuml", 207},   {"Ntilde", 209},
    {"Oacute", 211}, {"Ocirc", 212},  {"Ograve", 210}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214},
    {"THORN", 222},  {"Uacute", 218}, {"Ucirc", 219},  {"Ugrave", 217}, {"Uuml", 220},   {"Yacute", 221},
    {"aacute", 225}, {"acirc", 226},  {"aelig", 230},  {"agrave", 224}, {"aring", 229},  {"atilde", 227},
    {"auml", 228},   {"ccedil", 231}, {"eacute", 233}, {"ecirc", 234},  {"egrave", 232}, {"eth", 240},
    {"euml", 235},   {"iacute", 237}, {"icirc", 238},  {"igrave", 236}, {"iuml", 239},   {"ntilde", 241},
    {"oacute", 243}, {"ocirc", 244},  {"ograve", 242}, {"oslash", 248}, {"otilde", 245}, {"ouml", 246},
    {"szlig", 223},  {"thorn", 254},  {"uacute", 250}, {"ucirc", 251},  {"ugrave", 249}, {"uuml", 252},
    {"yacute", 253}, {"yuml", 255},
}});

// True when every entry has a non-empty name and a code above 0.
template <size_t N>
constexpr bool AllFilled(const std::array<Keyword, N>& table) {
  for (const Keyword& entry : table)
    if (entry.name.empty() || entry.code <= 0) return false;
  return true;
}
// An initializer list shorter than the declared array size leaves the trailing entries
// value-initialized, with an empty name and code 0; this check rejects that at compile time. It
// also keeps every real code above 0, so the lookups can use 0 and -1 to mean not found.
static_assert(AllFilled(kStartTags) && AllFilled(kEndTags) && AllFilled(kAttributes) &&
              AllFilled(kValueWords) && AllFilled(kEntities) && AllFilled(kLatin1));

// Unicode code points of the printable Windows-1252 bytes 128-159, sorted by
// code point.
constexpr auto kWindows1252 = [] {
  // 27 entries: the 32 bytes 0x80 to 0x9F minus the five that IsUnassigned1252 names. Each byte
  // appears once.
  std::array<std::pair<int, int>, 27> table{{
      {8364, 0x80}, {8218, 0x82}, {402, 0x83},  {8222, 0x84}, {8230, 0x85}, {8224, 0x86}, {8225, 0x87},
      {710, 0x88},  {8240, 0x89}, {352, 0x8A},  {8249, 0x8B}, {338, 0x8C},  {381, 0x8E},  {8216, 0x91},
      {8217, 0x92}, {8220, 0x93}, {8221, 0x94}, {8226, 0x95}, {8211, 0x96}, {8212, 0x97}, {732, 0x98},
      {8482, 0x99}, {353, 0x9A},  {8250, 0x9B}, {339, 0x9C},  {382, 0x9E},  {376, 0x9F},
  }};
  // Pairs compare by code point first, which is the order the binary search in Windows1252Byte
  // needs.
  std::sort(table.begin(), table.end());
  return table;
}();

}  // namespace

// 0 when the name is not a known start tag. Case is ignored, so "menu" gives TAG_UL.
WORD CHtmlLexer::LookupStartTag(const char* pName, int nLength) {
  int code = Find(kStartTags, std::string_view(pName, static_cast<size_t>(nLength)), kNoCase);
  return code < 0 ? 0 : static_cast<WORD>(code);
}

// The name must include its closing '>', as the table's names do. For example, "/TD" has no entry,
// and "h3>" gives TAG_H_END.
WORD CHtmlLexer::LookupEndTag(const char* pName, int nLength) {
  int code = Find(kEndTags, std::string_view(pName, static_cast<size_t>(nLength)), kNoCase);
  return code < 0 ? 0 : static_cast<WORD>(code);
}

// 0 when the name is unknown. Case is ignored.
WORD CHtmlLexer::LookupAttribute(const char* pName, int nLength) {
  int code = Find(kAttributes, std::string_view(pName, static_cast<size_t>(nLength)), kNoCase);
  return code < 0 ? 0 : static_cast<WORD>(code);
}

// 0 when the word is not a known value word. Case is ignored.
WORD CHtmlLexer::LookupValueWord(const char* pName, int nLength) {
  int code = Find(kValueWords, std::string_view(pName, static_cast<size_t>(nLength)), kNoCase);
  return code < 0 ? 0 : static_cast<WORD>(code);
}

// Reads an end-tag name surrounded by spaces, CR or LF. For example, "  table  " skips two spaces,
// takes "table" (n = 5), and looks up "table>" to give TAG_TABLE_END.
WORD CHtmlLexer::LookupEndTagSpaced(const char* pText, int nLength) {
  auto isSpace = [](char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; };
  const char* p = pText;
  const char* pEnd = pText + nLength;
  while (p < pEnd && isSpace(*p)) ++p;
  const char* q = p;
  while (q < pEnd && !isSpace(*q)) ++q;
  // The name must be followed by a space, CR or LF before the end of the text. A name that runs to
  // the end, or text of nothing but spaces, counts as unknown.
  if (q == pEnd) return UNKNOWN_END_TAG;
  // The name and its ">"; longer names than any in the table are unknown.
  char name[16];
  size_t n = static_cast<size_t>(q - p);
  // The buffer holds names of up to 15 characters plus the '>'. The longest table name,
  // "BLOCKQUOTE>", needs 11.
  if (n + 1 > sizeof name) return UNKNOWN_END_TAG;
  // Text after the first space that ends the name is ignored.
  std::copy(p, q, name);
  name[n] = '>';
  WORD code = LookupEndTag(name, static_cast<int>(n + 1));
  return code ? code : static_cast<WORD>(UNKNOWN_END_TAG);
}

// The seven named entities are tried first in any case, then the Latin-1 letters with exact case.
// For example, "AMP" gives 38 and "Eacute" gives 201, but "EACUTE" gives -1.
int CHtmlLexer::LookupEntity(const char* pName, int nLength) {
  std::string_view name(pName, static_cast<size_t>(nLength));
  int code = Find(kEntities, name, kNoCase);
  return code >= 0 ? code : Find(kLatin1, name, kExact);
}

// Maps a numeric character value to the code point to use for it.
int CHtmlLexer::MapCodePoint(int nValue) {
  // Values 0x80 to 0x9F are read as Windows-1252 bytes. For example, 0x96 becomes 8211, while the
  // unassigned 0x81 stays 0x81.
  if (nValue >= 0x80 && nValue < 0xA0) return Windows1252CodePoint(static_cast<BYTE>(nValue));
  // Surrogates, negative values and values above 0x10FFFF all become 0xFFFD.
  if ((nValue >= 0xD800 && nValue < 0xE000) || nValue > 0x10FFFF || nValue < 0) return 0xFFFD;
  return nValue;
}

// The five positions Windows-1252 leaves unassigned keep their Latin-1
// control characters, as the drawing layer reads them.
namespace {
// The five byte values Windows-1252 leaves unassigned.
bool IsUnassigned1252(int n) { return n == 0x81 || n == 0x8D || n == 0x8F || n == 0x90 || n == 0x9D; }
}  // namespace

// The byte for a code point, or -1 when Windows-1252 has none. For example, 8482 gives 0x99, the
// value the "trade" entity gives.
int CHtmlLexer::Windows1252Byte(int nCodePoint) {
  // ASCII, the Latin-1 range 0xA0 to 0xFF and the five unassigned values map to themselves.
  if (nCodePoint < 0x80 || (nCodePoint >= 0xA0 && nCodePoint <= 0xFF) || IsUnassigned1252(nCodePoint))
    return nCodePoint;
  // Any other code point, including the C1 values 0x80 to 0x9F that are not unassigned, needs an
  // entry in the table. 0x85 has none and gives -1.
  auto it = std::lower_bound(kWindows1252.begin(), kWindows1252.end(), std::pair<int, int>(nCodePoint, 0));
  return it != kWindows1252.end() && it->first == nCodePoint ? it->second : -1;
}

// The reverse mapping, from a byte to its code point.
int CHtmlLexer::Windows1252CodePoint(BYTE b) {
  // Bytes outside 0x80 to 0x9F, and the five unassigned ones, are their own code points.
  if (b < 0x80 || b >= 0xA0 || IsUnassigned1252(b)) return b;
  // A linear scan by byte, since the table is sorted by code point. Every assigned byte from 0x80
  // to 0x9F has an entry.
  for (const auto& [codePoint, byte] : kWindows1252)
    if (byte == b) return codePoint;
  // The byte itself is returned when no entry matches.
  return b;
}
