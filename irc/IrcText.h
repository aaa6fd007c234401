#pragma once
// Small text operations of the chat engine, the chat session and its
// dialogs. They work on zero-terminated 8-bit texts, in place or into caller
// buffers, and allocate nothing unless stated. Nick and channel comparisons
// ignore ASCII case only. The line helpers split_at and lf_to_crlf live in
// net/LineUtil.h, since the network clients use them too.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/List.h"
#include "platform/core/String.h"

// Strings of the chat subsystem's string table used here.
#define IDS_IRC_TOO_MANY_WINDOWS 2084
#define IDS_IRC_MULTIPLE_NAMES 2527

// Field number index (from 0) of source, fields cut at separator with
// split_at into dest (size bytes). Leading filler characters are skipped
// before the first field and between fields; filler 0 skips nothing. A
// missing field leaves dest empty.
void IrcGetField(const char* source, int index, const char* separator, char* dest, int size, char filler);

// Removes every trailing ch; returns the last remaining character, or 0 when
// the text is empty or null.
char IrcTrimTrailing(char* text, char ch);
// The first character of text that is not ch.
char* IrcSkipLeading(char* text, char ch);
// Trims trailing ch in place and returns the position after the leading ones.
char* IrcTrimBoth(char* text, char ch);

// Copies at most size bytes; when source has size or more characters, dest's
// byte size - 1 becomes the terminator, or an earlier byte where that one
// would cut a UTF-8 character in two.
void IrcBoundedCopy(char* dest, const char* source, int size);
// The longest length up to n at which a server line can be cut without
// cutting in two a character of the piece the cut falls in, as the part of
// that piece before the cut reads (UTF-8 when all of it is): the trailing
// text, or else a word.
size_t IrcLineCut(std::string_view line, size_t n);
// IrcLineCut for a command text of one or more lines separated by CR LF:
// the cut falls in the line it reaches, and never between its CR and LF.
size_t IrcCommandCut(std::string_view text, size_t n);
// Copies at most n bytes and always writes a terminator at dest[n] (dest holds
// n + 1 bytes).
void IrcCopyTerminated(char* dest, const char* source, int n);
// Appends source to dest, cut so that dest holds at most limit characters.
void IrcBoundedAppend(char* dest, const char* source, int limit);

// Cuts text into blank-separated words in place: blanks become terminators,
// words[i] the start of word i. The count-th word keeps the rest of the text
// with its blanks. words must hold count + 1 entries; the entry after the last
// word is null. Returns the number of words.
int IrcSplitWords(char* text, char** words, int count);

// The next word of text: leading blanks are skipped, the blank after the word
// becomes a terminator and *rest points after it (an empty text when no blank
// follows). At the end of the text: null, and *rest an empty text.
char* NextWord(char* text, char** rest);

// The first character of text that is in set; a set starting with '^' finds
// the first character not in the rest of it. Null when there is none.
const char* IrcFindAny(const char* text, const char* set);

// ASCII letters to upper case, in place.
void IrcUpperCase(char* text);

// Cuts text in place to a nick and returns it, or null: null for a null text
// or one starting with '-' or a digit; otherwise the text ends at the first
// character outside 'A'..'}', digits, '-' and '_', and after 9 characters; an
// empty result is null.
char* IsValidNick(char* text);

// Whether IsValidNick would cut text at a letter beyond ASCII (a nick
// typed with accents): such a cut asks for another nick than the one meant.
bool IrcNickCutAtNonAscii(const char* text);

// Whether name is a channel name for a server of the given version class
// (0 "2.5", 1 "2.6", 2 "2.7", 3 any other): classes 0 and 1 take a digit, '+'
// or '-' first, classes 1 to 3 take '#', class 3 also '&'.
bool IsChannelName(const char* name, int nVersionClass);

// Matches text against a pattern: '?' any one character, '*' any sequence,
// '%' any sequence without a blank, '\' makes the next character literal,
// ASCII letters without regard to case. Returns 0 for no match, else 1 plus
// the number of successful literal comparisons made on the way (also those of
// attempts later abandoned), so the more literal pattern scores higher. A
// pattern that would take too long on a text counts as no match.
int WildcardMatch(const char* pattern, const char* text);

// Removes every character of set from text, in place.
void IrcStripChars(char* text, const char* set);
// Replaces every control character (below 32, and DEL) by a blank, in place.
void IrcCleanText(char* text);
// Removes the formatting codes people put into their texts (bold 0x02,
// colour 0x03 with its digits, hexadecimal colour 0x04, plain 0x0F, fixed
// pitch 0x11, reverse 0x16, italic 0x1D, struck out 0x1E, underline 0x1F),
// in place.
void IrcStripFormatting(char* text);
CString IrcStripFormatting(const CString& text);
// A piece of a server line (a nick, a channel, a host, a text) as the
// windows show it: read on its own, as UTF-8 when all of it is, else as
// Windows-1252, so that a Latin-1 name joined to a UTF-8 text garbles
// neither. What is sent to the server keeps the piece's own bytes.
CString IrcShown(const CString& piece);
// Names separated by blanks, tabs or commas (a list of nicks or channels, a
// mode change with its nicks, a listing row), each read on its own. A text read whole
// before stays as it is.
CString IrcShownWords(const CString& words);
// The text cut to its first nMax characters (UTF-8), never inside one.
CString IrcCutText(const CString& text, int nMax);
// A name a dialog's box was filled with (a channel, a nick, a key, a ban
// mask), from what the box gives back: the box shows the name read on its
// own and gives back that reading, which is not the name the server knows.
// While the text is still that reading it is the name's own bytes; else it
// is what the user typed.
CString IrcNameFromBox(const CString& text, const CString& name);
CString IrcNameFromBox(const CString& text, const std::vector<CString>& names);
// Outside text made fit for a window title or a status line, read as the
// pane reads it (UTF-8 when all of it is, else Windows-1252): formatting
// codes removed, every other control character (C0, DEL, C1) replaced by
// '?', so that nothing a server sends can steer what shows the title.
CString IrcTitleText(const CString& text);
// Whether a blank-separated word of list equals word (ASCII case ignored).
bool IrcWordInList(const char* list, const char* word);

// Whether name can be the target of a message: not null, not starting with
// ',', '.' or ':', and not "*".
bool IrcIsValidTarget(const char* name);
// 1 when name, without blanks at either end, contains ',' or a blank;
// message then receives string 2527. 0 otherwise and for a null or empty name.
int IrcCheckMultipleNames(const char* name, CString& message);
// The sum of the first length bytes of text, each a signed 8-bit value,
// remainder after division by 10 (negative for a negative sum).
int IrcDigitCheckSum(const char* text, int length);

// Appends name unless bUnique is set and an entry equals it (ASCII case
// ignored).
void IrcStringListAdd(CStringList& list, const char* name, bool bUnique);
// Removes the first entry equal to name (ASCII case ignored); whether one was.
bool IrcStringListRemove(CStringList& list, const char* name);

// A list of {text, number} pairs in insertion order: the connection dialog's
// servers of one network with their ports.
struct IRC_NAME_NUMBER {
  CString strName;
  int nNumber = 0;
  IRC_NAME_NUMBER* pNext = nullptr;
};

class CNameNumberList {
 public:
  CNameNumberList() = default;
  CNameNumberList(const CNameNumberList&) = delete;
  CNameNumberList& operator=(const CNameNumberList&) = delete;

  void Append(const char* pszName, int nNumber);
  // The node after pNode; the first node for null; null after the last.
  const IRC_NAME_NUMBER* Next(const IRC_NAME_NUMBER* pNode) const;
  bool IsEmpty() const { return m_nodes.empty(); }
  void RemoveAll() { m_nodes.clear(); }

 private:
  std::vector<std::unique_ptr<IRC_NAME_NUMBER>> m_nodes;  // owns the nodes
};

// NextWord for a CString: the next blank-separated word of rest (leading
// blanks skipped); rest becomes the text after the blank that ends it. An
// empty word at the end of the text.
CString IrcTakeWord(CString& rest);

// The platform's 24-character date text of a time in seconds since 1970, in
// local time ("Wed Jun  3 21:49:08 1998").
CString IrcDateText(long long nSeconds);

// The decimal number at the start of text (after blanks, with a sign), 0 when
// there is none. Values from outside are brought into range: IrcToInt to
// int, IrcToLong to plus or minus 2^40 (times in seconds), so arithmetic on
// them cannot overflow.
int IrcToInt(const char* text);
long long IrcToLong(const char* text);
