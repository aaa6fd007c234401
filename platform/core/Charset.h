#pragma once
// Reading a text's bytes as the program holds text (UTF-8), one reading for
// the whole text: the charset it declares, or where it declares none (or one
// the program cannot read) UTF-8 when all of it is well-formed UTF-8, else
// Windows-1252. ISO-8859-1 reads as Windows-1252, as browsers do; US-ASCII
// reads no byte above 0x7F, so a text declared in it reads as one that
// declares nothing. A declared charset never turns a byte into U+FFFD or a
// control: the bytes it cannot read are read as an undeclared text is, by
// the rule decided over the whole text (a text declared UTF-8 keeps its
// well-formed sequences and each stray byte is one character of
// Windows-1252; a UTF-8 text declared in a 7-bit charset reads as UTF-8).
// UTF-16 and UTF-32 without a byte order mark read in the order their units
// read better in (line breaks and spaces, surrogate pairs, letters of one
// script side by side; no controls or values beyond Unicode), big-endian
// when it cannot be told (RFC 2781 §4.3; mail programs write little-endian
// without a mark all the same). A unit
// of theirs that does not read (a surrogate without its pair, a byte left
// over) is read as those bytes are, less the ones that would be
// controls: they are no characters of the text, and a NUL would cut it
// short. The character after such a unit reads as it is.

#include <string>
#include <string_view>
#include <vector>

// The character a byte stands for in Windows-1252 (Latin-1's, but for
// 0x80..0x9F; the five positions it leaves unassigned keep their Latin-1
// control characters).
char16_t AfxCp1252Char(unsigned char c);

// How the program reads a charset, by any of its names (in any case; blanks
// and quotes are no part of a name): the names of UTF-8, those of Latin-1
// and Windows-1252, which read as Windows-1252, those of US-ASCII, which
// read as if no charset were declared, and those of UTF-16 (UCS-2) and
// UTF-32 that leave the byte order to the text. The one table of these
// names for the whole program; Other is any other name, read by the
// toolkit's converter when it knows the name.
enum class CharsetReading { Other, Utf8, Windows1252, Ascii, Utf16, Utf32 };
CharsetReading AfxCharsetReading(std::string_view name);

// Whether two names name the same charset (utf-8 and UTF8, shift_jis and
// sjis), or charsets the program reads alike (Latin-1 and Windows-1252).
bool AfxSameCharset(std::string_view a, std::string_view b);

// How many bytes at the end of a text in this charset begin a character the
// text does not finish, as a piece cut from a longer text may end (an RFC
// 2047 encoded word); the next piece in the same charset finishes it (a
// UTF-16 surrogate pair too, and a kanji of ISO-2022-JP, which reads on in
// the state AfxEscapeState gives). 0 in a charset of one byte a character.
size_t AfxUnfinishedCharacter(std::string_view bytes, std::string_view charset);

// Whether a piece cut from a text in a charset of ISO 2022 reads on in the
// state the piece before it ended in: it starts without an escape, and the
// first it has goes back to ASCII (ESC ( B, SI), from what it cut.
bool AfxReadsOnInState(std::string_view bytes);

// The escape sequences and shift that set the state a text in a charset of
// ISO 2022 ends in (ESC $ B: kanji), which the next piece cut from the same
// text reads on in when it starts without an escape of its own; empty in a
// charset that keeps no such state.
std::string AfxEscapeState(std::string_view bytes, std::string_view charset);

// Whether all of the bytes are well-formed UTF-8.
bool AfxIsUtf8(std::string_view bytes);

// The text in UTF-8. When pGrown is given, it gets, for each byte the text
// grew by, the offset of the byte that grew (in order), so that an offset in
// the bytes maps to one in the result (a character of a charset of several
// bytes a character that is shorter in UTF-8 cannot be told).
std::string AfxTextToUtf8(std::string_view bytes, std::string_view charset = {},
                          std::vector<long>* pGrown = nullptr);

// Whether the charset reads the bytes of ASCII text as those characters, as
// all but a few do (UTF-16 and UTF-32 do not); true for a name the program
// cannot read, as such a text is read as undeclared.
bool AfxCharsetReadsAscii(std::string_view charset);

// The charset parameter of a Content-Type field's value ("text/plain;
// charset=iso-8859-1"), unquoted; empty when there is none.
std::string AfxCharsetParameter(std::string_view contentType);

// The charset a text's later pieces read in as its first piece (bytes)
// does: a name of UTF-16 or UTF-32 that leaves the order to the text gives
// the order the first piece shows (its mark, else its units), as a piece
// without the mark would guess it anew; any other name as it is.
std::string AfxCharsetInOrder(std::string_view charset, std::string_view bytes);

// Where what is found in a UTF-8 text at or after byte from (from itself
// for an empty what), npos when it is nowhere; *pEnd gets where the match ends in the text. Without bMatchCase
// letters of any script match in either case (each character folded as
// Unicode folds it alone), so a match may be longer or shorter than what.
size_t AfxFindText(std::string_view text, std::string_view what, size_t from, bool bMatchCase,
                   size_t* pEnd = nullptr);
