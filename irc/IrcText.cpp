/*
 * Text helpers for the IRC code work on C strings in place and on CStrings by copy. They split and
 * take words and fields, and make bounded copies and cuts that avoid splitting a UTF-8 character.
 * They check nick and channel names and run a case-insensitive wildcard match with a step budget.
 * They remove formatting codes and convert names and words to UTF-8 for display one piece at a
 * time. They also keep list helpers and parse numbers with clamping. The only state shared between
 * calls is NextWord's static empty buffer.
 */
#include "irc/IrcText.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/LineUtil.h"
#include "platform/core/Charset.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"

namespace {

// Folds ASCII only; bytes from 0x80 up compare unchanged.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A filler of '\0' disables the skip.
const char* SkipFiller(const char* p, char filler) {
  if (filler)
    while (*p == filler) ++p;
  return p;
}

}  // namespace

// Fields count from 0, and filler is skipped before each one. When split_at returns null, the
// field just written stays only if it is the one asked for, so an index past the last field leaves
// dest empty.
void IrcGetField(const char* source, int index, const char* separator, char* dest, int size, char filler) {
  assert(dest && size > 0);
  dest[0] = '\0';
  if (!source) return;
  source = SkipFiller(source, filler);
  if (!*source) return;
  for (int field = 0; field <= index; ++field) {
    dest[0] = '\0';
    const char* next = split_at(source, separator, dest, size);
    if (!next) {
      if (field != index) dest[0] = '\0';
      return;
    }
    source = SkipFiller(next, filler);
  }
}

// Returns the new last character, or '\0' once the text is empty: "ab  " trimmed of ' ' gives "ab"
// and returns 'b'.
char IrcTrimTrailing(char* text, char ch) {
  if (!text) return '\0';
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ch) text[--n] = '\0';
  return n ? text[n - 1] : '\0';
}

// Moves the pointer only; the text itself is unchanged.
char* IrcSkipLeading(char* text, char ch) {
  while (ch && *text == ch) ++text;
  return text;
}

char* IrcTrimBoth(char* text, char ch) {
  // Trims the end in place, then returns a pointer into the same buffer.
  IrcTrimTrailing(text, ch);
  return IrcSkipLeading(text, ch);
}

void IrcBoundedCopy(char* dest, const char* source, int size) {
  assert(dest && source && size > 0);
  // strncpy leaves dest unterminated when source fills it. The terminator then goes where
  // AfxUtf8CutAt puts a cut at size - 1 bytes, so a multi-byte character is not split.
  std::strncpy(dest, source, static_cast<size_t>(size));
  const std::string_view text(source);
  if (text.size() >= static_cast<size_t>(size))
    dest[AfxUtf8CutAt(text, static_cast<size_t>(size - 1))] = '\0';
}

size_t IrcLineCut(std::string_view line, size_t n) {
  // Returns where to cut a line to at most about n bytes.
  if (n >= line.size()) return line.size();
  if (n == 0) return 0;
  // The trailing text starts after the first " :" past the prefix.
  const size_t prefixEnd = !line.empty() && line[0] == ':' ? line.find(' ') : 0;
  size_t start = prefixEnd == std::string_view::npos ? line.size() : line.find(" :", prefixEnd);
  size_t end = line.size();
  // With no trailing text, or one starting past the cut, the word holding the cut is the region
  // that is checked.
  if (start == std::string_view::npos || start + 2 > n) {
    const size_t blank = line.rfind(' ', n - 1);
    start = blank == std::string_view::npos ? 0 : blank + 1;
    end = std::min(line.find(' ', n), line.size());
  } else {
    start += 2;
  }
  // What is kept decides: a text that reads as UTF-8 up to the cut keeps
  // reading so, whatever comes after it.
  const size_t cut = AfxUtf8CutAt(line.substr(0, end), n);
  // The cut is moved back to a character start only if the region up to it reads as UTF-8;
  // otherwise the raw n is used.
  return cut >= start && AfxIsUtf8(line.substr(start, cut - start)) ? cut : n;
}

// In "AB\r\nCDEF" with n 6, the last CRLF before the cut starts the line at 4, so the result is 4
// plus IrcLineCut("CDEF", 2).
size_t IrcCommandCut(std::string_view text, size_t n) {
  if (n >= text.size()) return text.size();
  const size_t crlf = text.substr(0, n).rfind("\r\n");
  const size_t start = crlf == std::string_view::npos ? 0 : crlf + 2;
  std::string_view line = text.substr(start);
  line = line.substr(0, std::min(line.find("\r\n"), line.size()));
  return start + IrcLineCut(line, n - start);
}

void IrcCopyTerminated(char* dest, const char* source, int n) {
  assert(dest && source && n >= 0);
  size_t length = strnlen(source, static_cast<size_t>(n));
  std::memcpy(dest, source, length);
  // Zero-fills through dest[n], so dest needs n + 1 bytes.
  std::memset(dest + length, 0, static_cast<size_t>(n) - length + 1);
}

void IrcBoundedAppend(char* dest, const char* source, int limit) {
  assert(dest && source);
  size_t have = std::strlen(dest);
  // limit is the longest result, not counting the terminator: dest "abc" with limit 5 and source
  // "xyz" gives "abcxy".
  if (limit < 0 || have >= static_cast<size_t>(limit)) return;
  size_t room = static_cast<size_t>(limit) - have;
  size_t length = strnlen(source, room);
  std::memcpy(dest + have, source, length);
  dest[have + length] = '\0';
}

// Blanks become terminators in place, and words needs count + 1 slots for the closing null. The
// last allowed word is not terminated: "a b c d" with count 2 gives "a" and "b c d".
int IrcSplitWords(char* text, char** words, int count) {
  int n = 0;
  char* p = text;
  while (p && *p && n < count) {
    while (*p == ' ') *p++ = '\0';
    if (!*p) break;
    words[n++] = p;
    if (n == count) break;
    while (*p && *p != ' ') ++p;
  }
  words[n] = nullptr;
  return n;
}

// Writes a terminator into text. rest points past it, or at the end, or at a static empty string
// for null text.
char* NextWord(char* text, char** rest) {
  static char empty[1] = {'\0'};
  if (!text) {
    *rest = empty;
    return nullptr;
  }
  while (*text == ' ') ++text;
  if (!*text) {
    *rest = text;
    return nullptr;
  }
  char* end = std::strchr(text, ' ');
  if (end) {
    *end = '\0';
    *rest = end + 1;
  } else {
    *rest = text + std::strlen(text);
  }
  return text;
}

const char* IrcFindAny(const char* text, const char* set) {
  if (!text || !set) return nullptr;
  // A leading '^' inverts the set, so the first character not in it is found.
  bool bNot = *set == '^';
  if (bNot) ++set;
  for (const char* p = text; *p; ++p)
    if ((std::strchr(set, *p) != nullptr) != bNot) return p;
  return nullptr;
}

void IrcUpperCase(char* text) {
  for (; text && *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

char* IsValidNick(char* text) {
  // Cuts text in place at the first disallowed byte or at 9 bytes. 'A' to '}' covers letters and
  // []\`^_{|}. "nick.name" becomes "nick". A leading '-' or digit, or nothing kept, gives null.
  if (!text || *text == '-' || IsDigit(*text)) return nullptr;
  int n = 0;
  while (n < 9 &&
         ((text[n] >= 'A' && text[n] <= '}') || IsDigit(text[n]) || text[n] == '-' || text[n] == '_'))
    ++n;
  text[n] = '\0';
  return n ? text : nullptr;
}

bool IrcNickCutAtNonAscii(const char* text) {
  if (!text) return false;
  std::string nick(text);
  const char* pszNick = IsValidNick(nick.data());
  const size_t n = pszNick ? std::strlen(pszNick) : 0;
  // Works on a copy. "ab" followed by 0xC3 yields true, because the valid prefix ended at a
  // non-ASCII byte.
  return pszNick && n < std::strlen(text) && static_cast<unsigned char>(text[n]) >= 0x80;
}

bool IsChannelName(const char* name, int nVersionClass) {
  if (!name) return false;
  char c = name[0];
  // Classes 0 and 1 accept a leading digit, '+' or '-'. Classes from 1 up accept '#'. Only class 3
  // also accepts '&'.
  if (nVersionClass <= 1 && (IsDigit(c) || c == '+' || c == '-')) return true;
  if (nVersionClass >= 1 && c == '#') return true;
  return nVersionClass == 3 && c == '&';
}

namespace {

// Backtracking matcher; the step budget keeps patterns such as "*a*a*a*a*b"
// against long texts from taking exponential time.
struct MatchState {
  // Counts each literal character matched; wildcards and '?' add nothing.
  int nCount = 0;
  long nSteps = 0;
};
constexpr long kMaxMatchSteps = 100000;

// '*' matches any run of bytes and '%' any run without a blank. '?' matches one byte, and '\'
// makes the next byte literal. Running past the step budget counts as no match.
bool MatchFrom(const char* p, const char* t, MatchState& s) {
  while (*p) {
    if (++s.nSteps > kMaxMatchSteps) return false;
    if (*p == '*' || *p == '%') {
      bool bNoBlank = *p == '%';
      ++p;
      for (const char* u = t;; ++u) {
        if (MatchFrom(p, u, s)) return true;
        if (!*u || (bNoBlank && *u == ' ') || s.nSteps > kMaxMatchSteps) return false;
      }
    }
    if (*p == '?') {
      if (!*t) return false;
      ++p;
      ++t;
      continue;
    }
    if (*p == '\\' && p[1]) ++p;
    if (!*t || Fold(*p) != Fold(*t)) return false;
    ++s.nCount;
    ++p;
    ++t;
  }
  return *t == '\0';
}

}  // namespace

int WildcardMatch(const char* pattern, const char* text) {
  if (!pattern || !text) return 0;
  MatchState s;
  // 0 means no match; otherwise 1 plus the literal count, so "a*" against "abc" gives 2 and "*"
  // gives 1.
  return MatchFrom(pattern, text, s) ? 1 + s.nCount : 0;
}

void IrcStripChars(char* text, const char* set) {
  if (!text || !set) return;
  char* out = text;
  // Filters in place, keeping the order of the remaining bytes.
  for (char* p = text; *p; ++p)
    if (!std::strchr(set, *p)) *out++ = *p;
  *out = '\0';
}

void IrcCleanText(char* text) {
  for (; text && *text; ++text) {
    unsigned char c = static_cast<unsigned char>(*text);
    // Replaces each control byte and DEL with a blank, so the length is unchanged.
    if (c < 0x20 || c == 0x7F) *text = ' ';
  }
}

namespace {

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Skips up to nMax characters that pass the test; the position after them.
template <typename Test>
const char* SkipUpTo(const char* p, int nMax, Test test) {
  for (int i = 0; i < nMax && test(*p); ++i) ++p;
  return p;
}

// After a colour code: its foreground, and a background only after a
// foreground ("\x03,5" keeps its comma).
const char* SkipColour(const char* p, int nDigits, bool (*test)(char)) {
  // "\x03" followed by "12,4x" skips to "x". A comma with no foreground before it stays, as does
  // one not followed by a digit.
  const char* after = SkipUpTo(p, nDigits, test);
  if (after == p) return p;
  if (after[0] == ',' && test(after[1])) after = SkipUpTo(after + 1, nDigits, test);
  return after;
}

}  // namespace

void IrcStripFormatting(char* text) {
  if (!text) return;
  char* out = text;
  for (const char* p = text; *p;) {
    switch (*p) {
      case '\x02':  // bold
      case '\x0F':  // plain again
      case '\x11':  // fixed pitch
      case '\x16':  // reverse
      case '\x1D':  // italic
      case '\x1E':  // struck out
      case '\x1F':  // underlined
        ++p;
        break;
      case '\x03':  // colour: up to two decimal digits, then ",bg"
        // At most two digits are taken, so "\x03" followed by "123" leaves "3" in the text.
        p = SkipColour(p + 1, 2, IsDigit);
        break;
      case '\x04':  // colour as six hexadecimal digits
        p = SkipColour(p + 1, 6, IsHexDigit);
        break;
      default:
        *out++ = *p++;
        break;
    }
  }
  *out = '\0';
}

CString IrcStripFormatting(const CString& text) {
  // Works on a copy; the argument is untouched.
  std::string copy = text.str();
  IrcStripFormatting(copy.data());
  return CString(copy.c_str());
}

CString IrcShown(const CString& piece) { return CString(AfxTextToUtf8(piece.view())); }

CString IrcShownWords(const CString& words) {
  const std::string_view bytes = words.view();
  std::string out;
  out.reserve(bytes.size());
  size_t start = 0;
  while (start < bytes.size()) {
    // Each piece between blank, tab or comma is converted on its own and the separator is kept.
    // One Latin-1 name in "café,bob" does not change how "bob" reads.
    size_t end = bytes.find_first_of(" \t,", start);
    if (end == std::string_view::npos) end = bytes.size();
    out += AfxTextToUtf8(bytes.substr(start, end - start));
    if (end < bytes.size()) out += bytes[end];
    start = end + 1;
  }
  return CString(out.c_str());
}

CString IrcCutText(const CString& text, int nMax) {
  const std::string_view bytes = text.view();
  // nMax is counted in characters through AfxUtf8CharsEnd; zero or less gives an empty text.
  return CString(
      std::string(bytes.substr(0, AfxUtf8CharsEnd(bytes, nMax > 0 ? static_cast<size_t>(nMax) : 0))).c_str());
}

CString IrcNameFromBox(const CString& text, const CString& name) {
  // Maps text typed or chosen in a box back to the stored name bytes when it equals that name's
  // displayed form.
  return !name.IsEmpty() && text == IrcShown(name) ? name : text;
}

CString IrcNameFromBox(const CString& text, const std::vector<CString>& names) {
  for (const CString& name : names)
    if (IrcNameFromBox(text, name) == name) return name;
  return text;
}

CString IrcTitleText(const CString& text) {
  // Read as the pane reads the text (UTF-8 when all of it is, else
  // Windows-1252), then C0, DEL and C1 controls each become '?'.
  const std::string bytes = AfxTextToUtf8(IrcStripFormatting(text).view());
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) {
      out += '?';
      ++i;
    } else {
      out += bytes[i];
    }
  }
  return CString(out.c_str());
}

bool IrcWordInList(const char* list, const char* word) {
  if (!list || !word) return false;
  CString target(word);
  const char* p = list;
  while (*p) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    // Words are blank-separated and compared without case.
    if (end > p && CString(p, static_cast<int>(end - p)).CompareNoCase(target) == 0) return true;
    p = end;
  }
  return false;
}

bool IrcIsValidTarget(const char* name) {
  if (!name) return false;
  // An empty name passes; only a leading ',', '.' or ':' or exactly "*" fails.
  if (*name == ',' || *name == '.' || *name == ':') return false;
  return std::strcmp(name, "*") != 0;
}

int IrcCheckMultipleNames(const char* name, CString& message) {
  if (!name || !*name) return 0;
  CString trimmed(name);
  trimmed.Trim(' ');
  // A comma or inner blank after trimming means more than one name. message is set only when 1 is
  // returned.
  if (trimmed.FindOneOf(", ") < 0) return 0;
  const char* text = AfxLookupString(IDS_IRC_MULTIPLE_NAMES);
  message = text ? text : "";
  return 1;
}

int IrcDigitCheckSum(const char* text, int length) {
  int sum = 0;
  // Bytes are summed as signed and % keeps the sign, so the result lies in -9 to 9.
  for (int i = 0; i < length; ++i) sum += static_cast<signed char>(text[i]);
  return sum % 10;
}

void IrcStringListAdd(CStringList& list, const char* name, bool bUnique) {
  if (bUnique) {
    // Duplicates are judged without case, by a linear scan.
    for (POSITION pos = list.GetHeadPosition(); pos;)
      if (list.GetNext(pos).CompareNoCase(name) == 0) return;
  }
  list.AddTail(CString(name));
}

bool IrcStringListRemove(CStringList& list, const char* name) {
  // Removes only the first match.
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    POSITION current = pos;
    if (list.GetNext(pos).CompareNoCase(name) == 0) {
      list.RemoveAt(current);
      return true;
    }
  }
  return false;
}

void CNameNumberList::Append(const char* pszName, int nNumber) {
  auto node = std::make_unique<IRC_NAME_NUMBER>();
  node->strName = pszName;
  node->nNumber = nNumber;
  // The vector owns the nodes. Moving a unique_ptr does not move its node, so the pNext links stay
  // valid as the vector grows.
  if (!m_nodes.empty()) m_nodes.back()->pNext = node.get();
  m_nodes.push_back(std::move(node));
}

const IRC_NAME_NUMBER* CNameNumberList::Next(const IRC_NAME_NUMBER* pNode) const {
  // Passing null starts at the first node.
  if (!pNode) return m_nodes.empty() ? nullptr : m_nodes.front().get();
  return pNode->pNext;
}

CString IrcTakeWord(CString& rest) {
  int start = 0;
  while (start < rest.GetLength() && rest[start] == ' ') ++start;
  int end = rest.Find(' ', start);
  CString word;
  if (end < 0) {
    word = rest.Mid(start);
    rest.Empty();
  } else {
    word = rest.Mid(start, end - start);
    // Only the one blank after the word is consumed; further blanks stay at the front of rest.
    rest = rest.Mid(end + 1);
  }
  return word;
}

long long IrcToLong(const char* text) {
  constexpr long long kLimit = 1LL << 40;
  if (!text) return 0;
  // Text that is not a number gives 0, and the value is clamped to plus or minus 2 to the 40th.
  long long value = std::strtoll(text, nullptr, 10);
  return value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
}

int IrcToInt(const char* text) {
  long long value = IrcToLong(text);
  // Clamps to the int range.
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

CString IrcDateText(long long nSeconds) {
  return CTime(static_cast<time_t>(nSeconds)).Format("%a %b %e %H:%M:%S %Y");
}
