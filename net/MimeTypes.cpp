#include "net/WebUtil.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "net/NetStrings.h"
#include "net/Url.h"
#include "net/WebHooks.h"
#include "platform/core/Home.h"
#include "platform/core/Launch.h"
#include "platform/core/StoreFile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/MessageBox.h"

namespace {

bool EqualNoCase(const char* a, const char* b) { return a && b && CString(a).CompareNoCase(b) == 0; }
bool Equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

struct NamedColour {
  const char* name;
  COLORREF value;
};

// Sorted by name for the binary search.
constexpr NamedColour kColours[] = {
    {"aqua", RGB(0, 255, 255)},     {"black", RGB(0, 0, 0)},      {"blue", RGB(0, 0, 255)},
    {"fuchsia", RGB(255, 0, 255)},  {"gray", RGB(128, 128, 128)}, {"green", RGB(0, 128, 0)},
    {"lime", RGB(0, 255, 0)},       {"maroon", RGB(128, 0, 0)},   {"navy", RGB(0, 0, 128)},
    {"olive", RGB(128, 128, 0)},    {"purple", RGB(128, 0, 128)}, {"red", RGB(255, 0, 0)},
    {"silver", RGB(192, 192, 192)}, {"teal", RGB(0, 128, 128)},   {"white", RGB(255, 255, 255)},
    {"yellow", RGB(255, 255, 0)},
};

bool LookUpColour(const char* pszName, COLORREF& value) {
  int lo = 0, hi = static_cast<int>(std::size(kColours)) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int cmp = CString(pszName).CompareNoCase(kColours[mid].name);
    if (cmp == 0) {
      value = kColours[mid].value;
      return true;
    }
    if (cmp < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

int HexPair(const std::string& digits, size_t end) {
  return static_cast<int>(std::strtol(digits.substr(end - 2, 2).c_str(), nullptr, 16));
}

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1 January 1970 to the given day of the proleptic Gregorian
// calendar.
long long DaysFromCivil(long long y, int m, int d) {
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysInMonth(long long y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// RFC 6265 5.1.1: the characters that separate the tokens of a cookie date.
bool IsDateDelimiter(unsigned char ch) {
  return ch == 0x09 || (ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3B && ch <= 0x40) ||
         (ch >= 0x5B && ch <= 0x60) || (ch >= 0x7B && ch <= 0x7E);
}

// Leading digits of a token (at least nMin, at most nMax) followed by
// nothing or a non-digit.
bool LeadingNumber(const std::string& token, size_t nMin, size_t nMax, int& value, size_t& used) {
  size_t n = 0;
  while (n < token.size() && IsDigit(token[n])) ++n;
  if (n < nMin || n > nMax) return false;
  value = std::atoi(token.substr(0, n).c_str());
  used = n;
  return true;
}

bool ParseTimeToken(const std::string& token, int& h, int& m, int& s) {
  size_t pos = 0, used = 0;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    if (!LeadingNumber(token.substr(pos), 1, 2, parts[i], used)) return false;
    pos += used;
    if (i < 2) {
      if (pos >= token.size() || token[pos] != ':') return false;
      ++pos;
    }
  }
  h = parts[0];
  m = parts[1];
  s = parts[2];
  return true;
}

}  // namespace

// Colours --------------------------------------------------------------------

COLORREF ParseColor(const char* pszText) {
  if (!pszText) return 0;
  while (*pszText == ' ' || *pszText == '\t' || *pszText == '\r' || *pszText == '\n') ++pszText;
  if (!*pszText) return 0;
  COLORREF named;
  if (*pszText != '#' && LookUpColour(pszText, named)) return named;
  const char* p = pszText;
  if (*p == '#') ++p;
  std::string digits;
  for (; *p && digits.size() < 16; ++p) {
    char ch = *p;
    if (IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')) {
      digits += ch;
    } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
      digits += '0';
    }
  }
  if (digits.size() == 16) digits.resize(15);
  int parts[3] = {0, 0, 0};  // blue, green, red
  size_t end = digits.size();
  for (int i = 0; i < 3 && end >= 2; ++i, end -= 2) parts[i] = HexPair(digits, end);
  return RGB(parts[2], parts[1], parts[0]);
}

COLORREF ParseRgbText(const char* pszText) {
  std::string text(pszText ? pszText : "");
  if (text.size() > 31) text.resize(31);
  int parts[3] = {0, 0, 0};
  size_t pos = 0;
  for (int i = 0; i < 3 && pos <= text.size(); ++i) {
    size_t comma = text.find(',', pos);
    std::string field = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    parts[i] = std::atoi(field.c_str()) & 0xFF;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return RGB(parts[0], parts[1], parts[2]);
}

void FormatRgbText(COLORREF colour, CString& out) {
  out.Format("%d,%d,%d", static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
             static_cast<int>((colour >> 16) & 0xFF));
}

BOOL CreateWebPalette(CPalette* pPalette) {
  static const BYTE levels[6] = {0, 51, 102, 153, 204, 255};
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 215 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 216;
  for (int i = 0; i < 216; ++i) {
    pal->palPalEntry[i] = PALETTEENTRY{levels[i / 36], levels[(i / 6) % 6], levels[i % 6], PC_NOCOLLAPSE};
  }
  return pPalette && pPalette->CreatePalette(pal) ? TRUE : FALSE;
}

// Types, extensions, image kinds ---------------------------------------------

BOOL IsInternalType(const char* pszType) {
  static const char* const types[] = {"text/html",       "image/gif",   "image/jpeg",   "text/plain",
                                      "image/x-xbitmap", "audio/basic", "audio/x-aiff", "audio/x-wav"};
  for (const char* t : types)
    if (Equal(pszType, t)) return TRUE;
  return FALSE;
}

BOOL IsInlineImageType(const char* pszType) {
  return Equal(pszType, "image/gif") || Equal(pszType, "image/jpeg") || Equal(pszType, "image/x-xbitmap");
}

BOOL IsTextType(const char* pszType) { return Equal(pszType, "text/html") || Equal(pszType, "text/plain"); }

BOOL IsBuiltInExtension(const char* pszExt) {
  static const char* const exts[] = {"gif", "jpg", "jpeg", "jpe",  "xbm",  "txt", "htm", "html",
                                     "mdl", "wav", "aif",  "aiff", "aifc", "au",  "snd"};
  for (const char* e : exts)
    if (EqualNoCase(pszExt, e)) return TRUE;
  return FALSE;
}

BOOL ExtensionForMime(const char* pszType, CString& out) {
  CWebHelperInfo info;
  if (WebLookupHelper(pszType, &info) && !info.extensions.empty()) {
    out = info.extensions.front();
    return TRUE;
  }
  static const char* const pairs[][2] = {{"image/gif", "gif"},
                                         {"text/html", "htm"},
                                         {"image/jpeg", "jpg"},
                                         {"image/x-xbitmap", "xbm"},
                                         {"text/plain", "txt"}};
  for (const auto& pair : pairs) {
    if (Equal(pszType, pair[0])) {
      out = pair[1];
      return TRUE;
    }
  }
  return FALSE;
}

BOOL MimeForExtension(const char* pszExt, CString& out) {
  if (WebFindMimeForExtension(pszExt, out)) return TRUE;
  if (!IsBuiltInExtension(pszExt)) return FALSE;
  // A built-in extension the user's table no longer lists: the type it has
  // in a fresh table ("mdl" has none).
  static const char* const pairs[][2] = {
      {"gif", "image/gif"},       {"jpg", "image/jpeg"},   {"jpeg", "image/jpeg"},   {"jpe", "image/jpeg"},
      {"xbm", "image/x-xbitmap"}, {"txt", "text/plain"},   {"htm", "text/html"},     {"html", "text/html"},
      {"wav", "audio/x-wav"},     {"aif", "audio/x-aiff"}, {"aiff", "audio/x-aiff"}, {"aifc", "audio/x-aiff"},
      {"au", "audio/basic"},      {"snd", "audio/basic"}};
  for (const auto& pair : pairs) {
    if (EqualNoCase(pszExt, pair[0])) {
      out = pair[1];
      return TRUE;
    }
  }
  return FALSE;
}

int GetHelperAction(const char* pszType) {
  CWebHelperInfo info;
  return WebLookupHelper(pszType, &info) ? info.action : HELPER_NONE;
}

void FileFilterForExtension(const char* pszExt, CString& filter) {
  if (EqualNoCase(pszExt, "gif")) {
    filter = "GIF files (*.gif)|*.gif|";
  } else if (EqualNoCase(pszExt, "jpg")) {
    filter = "JPEG files (*.jpg,*.jpeg)|*.jpg;*.jpeg|";
  } else if (EqualNoCase(pszExt, "htm") || EqualNoCase(pszExt, "html")) {
    filter = "HTML files (*.htm,*.html)|*.htm;*.html|";
  }
}

int ImageKindFromMime(const char* pszType) {
  if (Equal(pszType, "image/gif")) return IMAGE_KIND_GIF;
  if (Equal(pszType, "image/jpeg")) return IMAGE_KIND_JPEG;
  if (Equal(pszType, "image/x-xbitmap")) return IMAGE_KIND_XBM;
  return IMAGE_KIND_UNKNOWN;
}

int ImageKindFromUrl(const char* pszText) {
  if (FindNoCase(pszText, "jpg")) return IMAGE_KIND_JPEG;
  if (FindNoCase(pszText, "xbm")) return IMAGE_KIND_XBM;
  return IMAGE_KIND_GIF;
}

const char* ImageKindToExtension(int nKind) {
  switch (nKind) {
    case IMAGE_KIND_GIF:
      return "gif";
    case IMAGE_KIND_JPEG:
      return "jpg";
    case IMAGE_KIND_XBM:
      return "xbm";
    default:
      return nullptr;
  }
}

void ImageKindToMime(int nKind, CString& out) {
  switch (nKind) {
    case IMAGE_KIND_GIF:
      out = "image/gif";
      break;
    case IMAGE_KIND_JPEG:
      out = "image/jpeg";
      break;
    case IMAGE_KIND_XBM:
      out = "image/x-xbitmap";
      break;
    default:
      out.Empty();
      break;
  }
}

// Time -------------------------------------------------------------------------

DWORD GetTimeNow() { return static_cast<DWORD>(CTime::GetCurrentTime().GetTime()); }

void FormatHttpDate(time_t t, CString& out) {
  long long days = static_cast<long long>(t) / 86400;
  long long secs = static_cast<long long>(t) % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Civil date from the day count (the inverse of DaysFromCivil).
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  long long year = yoe + era * 400 + (month <= 2);
  int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
  out.Format("%s, %.2d %s %.2lld %.2d:%.2d:%.2d GMT", kWeekdays[weekday], day, kMonths[month - 1], year,
             static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
}

DWORD ParseHttpDate(const char* pszText) {
  if (!pszText) return 0;
  // RFC 6265 5.1.1: read the tokens in any order, each kind once.
  std::vector<std::string> tokens;
  std::string token;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);; ++p) {
    if (!*p || IsDateDelimiter(*p)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (!*p) break;
    } else if (token.size() < 64) {
      token += static_cast<char>(*p);
    }
  }
  bool bTime = false, bDay = false, bMonth = false, bYear = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  size_t used;
  for (const std::string& t : tokens) {
    if (!bTime && ParseTimeToken(t, hour, minute, second)) {
      bTime = true;
    } else if (!bDay && LeadingNumber(t, 1, 2, day, used)) {
      bDay = true;
    } else if (!bMonth && t.size() >= 3 && [&] {
                 for (int m = 0; m < 12; ++m) {
                   if (Lower(t[0]) == Lower(kMonths[m][0]) && Lower(t[1]) == Lower(kMonths[m][1]) &&
                       Lower(t[2]) == Lower(kMonths[m][2])) {
                     month = m + 1;
                     return true;
                   }
                 }
                 return false;
               }()) {
      bMonth = true;
    } else if (!bYear && LeadingNumber(t, 2, 4, year, used)) {
      bYear = true;
    }
  }
  if (!bTime || !bDay || !bMonth || !bYear) return 0;
  if (year >= 70 && year <= 99) {
    year += 1900;
  } else if (year >= 0 && year <= 69) {
    year += 2000;
  }
  if (year < 1601 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
    return 0;
  long long t = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  if (t < 2) return 2;
  if (t > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
  return static_cast<DWORD>(t);
}

// Files and programs -----------------------------------------------------------

BOOL ReadWholeFile(const char* pszPath, char** ppBuffer, long* pnSize) {
  std::string data;
  if (!AfxReadWholeFile(pszPath, data) || data.size() > static_cast<size_t>(LONG_MAX)) return FALSE;
  // At least one byte, so an empty file still hands over a buffer to free.
  char* buffer = static_cast<char*>(std::malloc(std::max<size_t>(data.size(), 1)));
  if (!buffer) return FALSE;
  std::memcpy(buffer, data.data(), data.size());
  *ppBuffer = buffer;
  *pnSize = static_cast<long>(data.size());
  return TRUE;
}

BOOL WriteWholeFile(const void* pData, long nSize, const char* pszPath) {
  if (!pszPath || nSize < 0 || (nSize > 0 && !pData)) return FALSE;
  return AfxWriteFileAtomic(pszPath, pData, static_cast<size_t>(nSize));
}

BOOL CopyFileData(const char* pszSource, const char* pszTarget) {
  if (!pszSource || !pszTarget) return FALSE;
  // The library copies inside the kernel where it can: a downloaded file of
  // hundreds of megabytes goes into the disk cache without passing through
  // this process.
  std::error_code error;
  std::filesystem::copy_file(pszSource, pszTarget, std::filesystem::copy_options::overwrite_existing, error);
  return error ? FALSE : TRUE;
}

BOOL IsTextFile(const char* pszPath) {
  std::FILE* f = pszPath ? std::fopen(pszPath, "rb") : nullptr;
  if (!f) return FALSE;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0) {
    std::fclose(f);
    return FALSE;
  }
  long range = std::min<long>(size, 32767);
  long samples = std::min<long>(size, 200);
  std::minstd_rand random(static_cast<unsigned>(GetTimeNow()));
  BOOL text = TRUE;
  for (long i = 0; i < samples && text; ++i) {
    long at = static_cast<long>(random() % static_cast<unsigned long>(range));
    int ch = std::fseek(f, at, SEEK_SET) == 0 ? std::fgetc(f) : EOF;
    if (ch == EOF || !((ch >= 32 && ch <= 126) || ch == '\r' || ch == '\n')) text = FALSE;
  }
  std::fclose(f);
  return text;
}

BOOL LaunchHelper(const char* pszApplication, const char* pszFile) {
  std::vector<CString> args = AfxSplitCommandLine(pszApplication ? pszApplication : "");
  BOOL started = FALSE;
  if (!args.empty() && pszFile) {
    CString program = args.front();
    args.erase(args.begin());
    // The helper starts in the file's directory with the file's name.
    CString file = AfxPathFromStored(pszFile);
    CString dir;
    if (file.Find('/') >= 0) {
      dir = AfxPathDirectory(file);
      file = AfxPathBaseName(file);
    }
    args.push_back(file);
    started = AfxLaunchProgram(program, args, dir.IsEmpty() ? nullptr : dir.c_str());
  }
  if (!started) {
    CString text;
    text.Format(IDS_WEB_CANNOT_LAUNCH, pszApplication ? pszApplication : "");
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
  }
  return started;
}

BOOL PointInCircle(int x, int y, int cx, int cy, int radius) {
  long long dx = x - cx, dy = y - cy;
  double r = radius;
  return static_cast<double>(dx * dx + dy * dy) - r * r <= 0 ? TRUE : FALSE;
}
