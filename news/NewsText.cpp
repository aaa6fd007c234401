#include "news/NewsText.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "mail/store/MimeHeaders.h"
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

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The leading decimal digits of a word (at most 9 of them), or -1 when it
// starts with none.
long LeadingNumber(std::string_view word, size_t* pDigits = nullptr) {
  size_t n = 0;
  long value = 0;
  while (n < word.size() && n < 9 && std::isdigit(static_cast<unsigned char>(word[n]))) {
    value = value * 10 + (word[n] - '0');
    ++n;
  }
  if (pDigits) *pDigits = n;
  return n ? value : -1;
}

int MonthOf(std::string_view word) {
  if (word.size() < 3) return 0;
  for (int i = 0; i < 12; ++i)
    if (std::tolower(static_cast<unsigned char>(word[0])) == std::tolower(kMonths[i][0]) &&
        std::tolower(static_cast<unsigned char>(word[1])) == kMonths[i][1] &&
        std::tolower(static_cast<unsigned char>(word[2])) == kMonths[i][2])
      return i + 1;
  return 0;
}

bool IsLeap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long DayOfYear(long y, int m, int d) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long n = d;
  for (int i = 0; i < m - 1 && i < 12; ++i) n += kLengths[i];
  if (IsLeap(y) && m > 2) ++n;
  return n;
}

}  // namespace

void FormatRfc822Date(char* pszOut) {
  std::time_t now = static_cast<std::time_t>(CTime::GetCurrentTime().GetTime());
  std::tm t{};
  gmtime_r(&now, &t);
  std::snprintf(pszOut, 32, "%s, %.2d %s %.2d %.2d:%.2d:%.2d GMT", kWeekdays[t.tm_wday % 7], t.tm_mday,
                kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

int ParseArticleDate(const char* pszValue, int& nYear, int& nMonth, int& nDay) {
  if (!pszValue) return 0;
  std::string_view text(pszValue);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::vector<std::string_view> words = Words(text);
  std::string_view dayWord, monthWord, yearWord;
  if (text.size() > 3 && text[3] == ',') {
    // "Tue, 03 Feb 1998 12:00:00 GMT"
    if (words.size() < 4) return 0;
    dayWord = words[1], monthWord = words[2], yearWord = words[3];
  } else if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
    // "3 Feb 1998 12:00 GMT"
    if (words.size() < 3) return 0;
    dayWord = words[0], monthWord = words[1], yearWord = words[2];
  } else {
    // "Wed Jan 07 12:00:00 1998"
    if (words.size() < 5) return 0;
    monthWord = words[1], dayWord = words[2], yearWord = words[4];
  }
  size_t yearDigits = 0;
  long year = LeadingNumber(yearWord, &yearDigits);
  long day = LeadingNumber(dayWord);
  int month = MonthOf(monthWord);
  if (year < 0 || day < 1 || day > 31 || month == 0) return 0;
  // RFC 5322 §4.3: two-digit years below 50 are this century's, the others
  // and three-digit years the last one's.
  if (yearDigits <= 2)
    year += year < 50 ? 2000 : 1900;
  else if (yearDigits == 3)
    year += 1900;
  nYear = static_cast<int>(year);
  nMonth = month;
  nDay = static_cast<int>(day);
  return nDay;
}

void GetToday(int& nYear, int& nMonth, int& nDay) {
  CTime now = CTime::GetCurrentTime();
  nYear = now.GetYear();
  nMonth = now.GetMonth();
  nDay = now.GetDay();
}

long DaysBetween(int nYear1, int nMonth1, int nDay1, int nYear2, int nMonth2, int nDay2) {
  long days = (static_cast<long>(nYear1) - nYear2) * 365 + DayOfYear(nYear1, nMonth1, nDay1) -
              DayOfYear(nYear2, nMonth2, nDay2);
  // Leap days of the whole years between (counted back when the first date
  // is the earlier one).
  for (long y = nYear2; y < nYear1; ++y)
    if (IsLeap(y)) ++days;
  for (long y = nYear1; y < nYear2; ++y)
    if (IsLeap(y)) --days;
  return days;
}

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void CopyOut(std::string_view s, char* pszOut) {
  std::memcpy(pszOut, s.data(), s.size());
  pszOut[s.size()] = '\0';
}

}  // namespace

void ExtractMailAddress(const char* pszFrom, char* pszOut) {
  std::string_view from(pszFrom ? pszFrom : "");
  size_t close = from.find(')');
  if (close != std::string_view::npos) {
    // "jd (Jane Doe)", or "(Jane Doe) jd".
    std::string_view after = Trimmed(from.substr(close + 1));
    if (!after.empty()) return CopyOut(after, pszOut);
    size_t open = from.find('(');
    if (open != std::string_view::npos) return CopyOut(Trimmed(from.substr(0, open)), pszOut);
  } else {
    size_t lt = from.find('<');
    if (lt != std::string_view::npos) {
      size_t gt = from.find('>', lt + 1);
      if (gt != std::string_view::npos) return CopyOut(Trimmed(from.substr(lt + 1, gt - lt - 1)), pszOut);
    }
  }
  CopyOut(from, pszOut);
}

void ExtractDisplayName(const char* pszFrom, char* pszOut) {
  std::string_view from(pszFrom ? pszFrom : "");
  size_t first = from.find_first_of("(<");
  if (first != std::string_view::npos && from[first] == '(') {
    size_t close = from.find(')', first + 1);
    if (close != std::string_view::npos && close > first + 1)
      return CopyOut(from.substr(first + 1, close - first - 1), pszOut);
  } else if (first != std::string_view::npos && first > 0) {
    // The text before "<" without the blank that separates them.
    std::string_view name = from.substr(0, first - 1);
    if (!name.empty()) return CopyOut(name, pszOut);
  }
  CopyOut(from, pszOut);
}

BOOL OpenFileByAssociation(const char* pszPath) {
  CShellServices& services = ShellServices();
  CString path(pszPath ? pszPath : "");
  CString command;
  int nKind = services.getFileKind ? services.getFileKind(path, command) : -1;
  if (nKind < 0) {
    // The user has been told, once: the caller says nothing more.
    AfxMessageBox(IDS_CANNOT_DETERMINE_FILE_TYPE, MB_OK);
    return TRUE;
  }
  return services.openFile ? services.openFile(path, nKind, command) : FALSE;
}

void WriteIniInt(const char* pszSection, const char* pszKey, int nValue) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", nValue);
  WriteIni(pszSection, pszKey, text);
}

void WriteIniString(const char* pszSection, const char* pszKey, const char* pszText) {
  WriteIni(pszSection, pszKey, pszText);
}

namespace {

std::string DecodedWords(std::string_view value) {
  std::string text = MimeDecodeEncodedWords(value);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  return text;
}

}  // namespace

CString DecodeHeaderText(const char* pszValue) {
  if (!pszValue) return CString();
  if (!std::strstr(pszValue, "=?")) return CString(pszValue);
  return CString(DecodedWords(pszValue));
}

bool DecodeArticleHeaders(std::string_view text, std::string& out) {
  size_t headerEnd = text.find("\r\n\r\n");
  headerEnd = headerEnd == std::string_view::npos ? text.size() : headerEnd + 2;
  const std::string_view block = text.substr(0, headerEnd);
  if (block.find("=?") == std::string_view::npos) return false;
  std::string result;
  result.reserve(text.size());
  for (size_t pos = 0; pos < block.size();) {
    size_t end = block.find("\r\n", pos);
    end = end == std::string_view::npos ? block.size() : end;
    result += DecodedWords(block.substr(pos, end - pos));
    if (end < block.size()) result += "\r\n";
    pos = end + 2;
  }
  result.append(text.substr(headerEnd));
  out = std::move(result);
  return true;
}
