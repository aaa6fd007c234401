/*
 * Text helpers for the news windows: the Date line of a posting, the address and display name of a
 * From value, the charset a posting body declares, RFC 2047 decoding of header values and header
 * blocks, handing a file to the shell, and profile writes. The From helpers work on string_views
 * of the input and copy into the caller's buffer only at the end, through CopyOut.
 * DecodeHeaderText and DecodeArticleHeaders both decode through DecodedWords, so a decoded control
 * character becomes a blank in either path.
 */
#include "news/NewsText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "mail/store/MimeHeaders.h"
#include "mail/store/MimeText.h"
#include "platform/core/Charset.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "shell/ProfileValue.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string ArticleAsText(std::string_view article) { return MimeEntityAsText(article); }

const char* PostingCharset(std::string_view body) {
  bool bAscii = true;
  // Once one byte at or above 0x80 turns the flag false, it stays false.
  for (char c : body) bAscii = bAscii && static_cast<unsigned char>(c) < 0x80;
  // An empty result means no charset is declared; an empty body also lands here.
  if (bAscii) return "";
  // Text that is not ASCII and not valid UTF-8 is taken as Windows-1252.
  return AfxIsUtf8(body) ? "utf-8" : "windows-1252";
}

void FormatRfc822Date(char* pszOut) {
  std::time_t now = static_cast<std::time_t>(CTime::GetCurrentTime().GetTime());
  std::tm t{};
  // The time is broken into UTC fields, which matches the "GMT" written after them.
  gmtime_r(&now, &t);
  // The modulo keeps each table index in range. Example: 1998-02-02 10:20:30 UTC gives tm_wday 1,
  // tm_mon 1 and tm_year 98, written as "Mon, 02 Feb 1998 10:20:30 GMT", which is 29 characters
  // plus the NUL, within 32.
  std::snprintf(pszOut, 32, "%s, %.2d %s %.2d %.2d:%.2d:%.2d GMT", kWeekdays[t.tm_wday % 7], t.tm_mday,
                kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void CopyOut(std::string_view s, char* pszOut) {
  // No bound is checked: the buffer must hold s.size() + 1 bytes, and s is always a piece of the
  // From value.
  std::memcpy(pszOut, s.data(), s.size());
  pszOut[s.size()] = '\0';
}

}  // namespace

void ExtractMailAddress(const char* pszFrom, char* pszOut) {
  std::string_view from(pszFrom ? pszFrom : "");
  // A closing parenthesis selects the comment form; only without one is the angle-bracket form
  // tried.
  size_t close = from.find(')');
  if (close != std::string_view::npos) {
    // "jd (Jane Doe)", or "(Jane Doe) jd".
    std::string_view after = Trimmed(from.substr(close + 1));
    if (!after.empty()) return CopyOut(after, pszOut);
    size_t open = from.find('(');
    // With nothing after ")", the address is what precedes "(": "jd (Jane Doe)" gives "jd" once
    // trimmed.
    if (open != std::string_view::npos) return CopyOut(Trimmed(from.substr(0, open)), pszOut);
  } else {
    size_t lt = from.find('<');
    if (lt != std::string_view::npos) {
      size_t gt = from.find('>', lt + 1);
      // For "Jane Doe <jd>", lt is 9 and gt is 12, so 2 bytes are taken from index 10, giving
      // "jd".
      if (gt != std::string_view::npos) return CopyOut(Trimmed(from.substr(lt + 1, gt - lt - 1)), pszOut);
    }
  }
  // This is reached when neither delimiter pair is complete, for example "<" with no ">". The
  // whole value is copied untrimmed.
  CopyOut(from, pszOut);
}

void ExtractDisplayName(const char* pszFrom, char* pszOut) {
  std::string_view from(pszFrom ? pszFrom : "");
  // Whichever of "(" and "<" comes first decides the form.
  size_t first = from.find_first_of("(<");
  if (first != std::string_view::npos && from[first] == '(') {
    size_t close = from.find(')', first + 1);
    // For "jd (Jane Doe)", first is 3 and close is 12, so 8 bytes are taken from index 4, giving
    // "Jane Doe". An empty "()" falls through to the whole value.
    if (close != std::string_view::npos && close > first + 1)
      return CopyOut(from.substr(first + 1, close - first - 1), pszOut);
  } else if (first != std::string_view::npos && first > 0) {
    // The text before "<" without the blank that separates them.
    std::string_view name = from.substr(0, first - 1);
    // For "Jane Doe <jd>", first is 9, so the 8 bytes before index 8 give "Jane Doe".
    if (!name.empty()) return CopyOut(name, pszOut);
  }
  // A value that starts with "<", or has no delimiter, is copied whole.
  CopyOut(from, pszOut);
}

BOOL OpenFileByAssociation(const char* pszPath) {
  CShellServices& services = ShellServices();
  CString path(pszPath ? pszPath : "");
  CString command;
  // A missing getFileKind service counts as an unknown kind. The command it fills in is passed on
  // to openFile.
  int nKind = services.getFileKind ? services.getFileKind(path, command) : -1;
  if (nKind < 0) {
    // The user has been told, once: the caller says nothing more.
    AfxMessageBox(IDS_CANNOT_DETERMINE_FILE_TYPE, MB_OK);
    return TRUE;
  }
  // Without an openFile service the result is FALSE, and nothing is reported to the user.
  return services.openFile ? services.openFile(path, nKind, command) : FALSE;
}

void WriteIniInt(const char* pszSection, const char* pszKey, int nValue) {
  char text[16];
  // 16 bytes hold the "%d" text of any 32-bit int, sign and NUL included.
  std::snprintf(text, sizeof text, "%d", nValue);
  WriteIni(pszSection, pszKey, text);
}

void WriteIniString(const char* pszSection, const char* pszKey, const char* pszText) {
  WriteIni(pszSection, pszKey, pszText);
}

namespace {

std::string DecodedWords(std::string_view value) {
  std::string text = MimeDecodeEncodedWords(value);
  // Control characters that decoding may produce, such as CR or LF, become blanks so the value
  // stays on one line. Tab is kept.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  return text;
}

// Whether a token is an RFC 2047 encoded word: decoding changes it.
bool IsEncodedWord(std::string_view token) {
  return token.starts_with("=?") && token.ends_with("?=") && MimeDecodeEncodedWords(token) != token;
}

// Whether a header line ends with an encoded word and the next one is a
// continuation of it that starts with one: the fold between them is white
// space between two words, which goes.
bool FoldBetweenWords(std::string_view line, std::string_view next) {
  // Only a line that starts with a blank or a tab is a continuation.
  if (next.empty() || (next[0] != ' ' && next[0] != '\t')) return false;
  const size_t end = line.find_last_not_of(" \t");
  if (end == std::string_view::npos) return false;
  line = line.substr(0, end + 1);
  const size_t start = next.find_first_not_of(" \t");
  next = next.substr(start == std::string_view::npos ? next.size() : start);
  // The last blank-separated token of the line and the first token of the continuation must both
  // be encoded words.
  const size_t lineBlank = line.find_last_of(" \t");
  return IsEncodedWord(line.substr(lineBlank == std::string_view::npos ? 0 : lineBlank + 1)) &&
         IsEncodedWord(next.substr(0, next.find_first_of(" \t")));
}

}  // namespace

CString DecodeHeaderText(const char* pszValue) {
  if (!pszValue) return CString();
  // Without "=?" there can be no encoded word, so the value is returned as it is, control
  // characters included.
  if (!std::strstr(pszValue, "=?")) return CString(pszValue);
  return CString(DecodedWords(pszValue));
}

bool DecodeArticleHeaders(std::string_view text, std::string& out) {
  size_t headerEnd = text.find("\r\n\r\n");
  // The +2 keeps the last header line's CRLF inside the block and leaves the empty line's CRLF to
  // the body. With no empty line, all of the text counts as headers.
  headerEnd = headerEnd == std::string_view::npos ? text.size() : headerEnd + 2;
  const std::string_view block = text.substr(0, headerEnd);
  // With no encoded word, out is left untouched.
  if (block.find("=?") == std::string_view::npos) return false;
  std::string result;
  result.reserve(text.size());
  std::string line;  // a line with the folds between two encoded words undone
  for (size_t pos = 0; pos < block.size();) {
    size_t end = block.find("\r\n", pos);
    end = end == std::string_view::npos ? block.size() : end;
    // line gathers physical lines while folds keep joining them. The fold's CRLF is dropped, but
    // the continuation's leading blanks stay.
    line += block.substr(pos, end - pos);
    pos = end + 2;
    if (end < block.size()) {
      // When no further CRLF is found, find returns npos and min caps it at the block's end.
      const size_t nextEnd = std::min(block.find("\r\n", pos), block.size());
      // The joined line is tested again against the line after it, so a chain of such folds
      // becomes one line.
      if (FoldBetweenWords(line, block.substr(pos, nextEnd - pos))) continue;
    }
    result += DecodedWords(line);
    line.clear();
    // When there is no empty line, the block's last line may lack a CRLF, and then none is added.
    if (end < block.size()) result += "\r\n";
  }
  // The body follows unchanged, starting with the empty line's CRLF.
  result.append(text.substr(headerEnd));
  out = std::move(result);
  return true;
}
