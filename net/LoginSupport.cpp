/*
 * Backs the login dialog's work that needs no window: reading and writing the saved password file
 * through a rotating exclusive-or over a fixed key table, handing the login's settings to the
 * configuration library through Bundle, matching a dialled number against the provider's toll-free
 * digits, and reading the start-up application from the registry. The password functions share
 * PasswordPath and Scramble, and SavePassword writes exactly the layout LoadPassword checks, so
 * the two must change together.
 */
#include "net/LoginSupport.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "net/NetStrings.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Home.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "shell/ProviderConfig.h"
#include "shell/RegistryKey.h"

namespace {

// The key length; every key position wraps modulo this, so the start position stored in the file
// must lie from 0 to 19.
constexpr int kKeyTableSize = 20;
constexpr unsigned char kKeyTable[kKeyTableSize] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x48, 0xB6,
                                                    0x0D, 0x7F, 0xE3, 0x35, 0xA8, 0x64, 0x1C,
                                                    0xF2, 0x89, 0x27, 0xD4, 0x6B, 0x50};
// Added to the start position so that its byte is printable.
constexpr unsigned char kPrintableOffset = 'A';
// Two count bytes, one start byte and room for kMaxSavedPassword (19) scrambled bytes: 3 + 19 =
// 22, so a full-length password fills the file exactly.
constexpr int kPasswordFileSize = 22;
// The built-in applets of the launch bar: their texts are "description\n
// menu text", and an applet's name is its menu text without the '&'.
constexpr UINT kAppletStrings[] = {61230, 61231, 61232, 61236, 61238, 61235};

CString PasswordPath() { return g_DataDir + kPasswordFileName; }

// Exclusive-or with the key table from position nStart on; its own inverse.
void Scramble(unsigned char* p, int n, int nStart) {
  // Example: nStart 18 and n 4 use key positions 18, 19, 0, 1; running it twice with the same
  // start restores the bytes.
  int pos = nStart;
  for (int i = 0; i < n; ++i) {
    p[i] ^= kKeyTable[pos];
    pos = (pos + 1) % kKeyTableSize;
  }
}

// A learned value wins; only an empty one falls back to the provider's configured value.
CString OrDefault(const CString& value, const CString& configured) {
  return value.IsEmpty() ? configured : value;
}

CString WithoutAmpersand(CString text) {
  int amp = text.Find('&');
  // Only the first '&' is dropped, so "E&xit" becomes "Exit".
  if (amp >= 0) text = text.Left(amp) + text.Mid(amp + 1);
  return text;
}

}  // namespace

// Saved password -----------------------------------------------------------------

void LoadPassword(CString& strPassword) {
  strPassword.Empty();
  CString path = PasswordPath();
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return;
  // Zero-filled so that a short read leaves no stale stack bytes behind the header.
  unsigned char buf[kPasswordFileSize] = {};
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  if (n < 3) return;
  // Little-endian: bytes 0x05 0x00 give count 5, a four-character password.
  int count = buf[0] | (buf[1] << 8);
  int start = buf[2] - kPrintableOffset;
  // count - 1 is at most kMaxSavedPassword, so the copy below fits text; a start outside the table
  // would make Scramble index past kKeyTable.
  if (count < 1 || count > kMaxSavedPassword + 1 || start < 0 || start >= kKeyTableSize) return;
  // The file must hold all count - 1 scrambled bytes behind the three-byte header; a truncated
  // file yields no password.
  if (static_cast<int>(n) < 3 + count - 1) return;
  unsigned char text[kMaxSavedPassword + 1] = {};
  std::memcpy(text, buf + 3, static_cast<size_t>(count - 1));
  Scramble(text, count - 1, start);
  // strnlen stops at a decoded zero byte, which then ends the password early.
  strPassword = CString(
      reinterpret_cast<const char*>(text),
      static_cast<int>(::strnlen(reinterpret_cast<const char*>(text), static_cast<size_t>(count - 1))));
  // Clears the decoded copy from the stack once the string holds it.
  std::memset(text, 0, sizeof text);
}

BOOL SavePassword(const CString& strPassword) {
  // Cutting to 19 characters keeps count at most 20, the bound LoadPassword accepts.
  CString password = strPassword.Left(kMaxSavedPassword);
  int count = password.GetLength() + 1;
  // Seconds modulo 20: a time of 1000045 gives start 5, stored as 'A' + 5 = 'F'.
  int start = static_cast<int>(CTime::GetCurrentTime().GetTime() % kKeyTableSize);
  unsigned char buf[kPasswordFileSize] = {};
  buf[0] = static_cast<unsigned char>(count & 0xFF);
  buf[1] = static_cast<unsigned char>(count >> 8);
  buf[2] = static_cast<unsigned char>(start + kPrintableOffset);
  // Bytes after the password stay zero, padding the file to its fixed size.
  std::memcpy(buf + 3, password.c_str(), static_cast<size_t>(count - 1));
  Scramble(buf + 3, count - 1, start);
  // A new file, the owner's alone from the start, replaces whatever stood at
  // the path (a link included, which is not followed).
  BOOL ok = AfxWriteFileAtomic(PasswordPath(), buf, sizeof buf, AfxFileMode::OwnerOnly);
  // Wiped whatever the write's outcome.
  std::memset(buf, 0, sizeof buf);
  return ok;
}

void DeletePasswordFile() { std::remove(PasswordPath()); }

// The configuration library --------------------------------------------------------

void PassSettingsToConfigDll(const CString& strLoginName, const CProviderConfig& config) {
  // The entries' order is the order the settings reach Bundle; the search page takes no learned
  // value.
  CString values[kBundleSettingCount] = {
      strLoginName,
      OrDefault(g_MailDomain, config.m_strDomain),
      OrDefault(g_SmtpHost, config.m_strSmtpServer),
      OrDefault(g_PopHost, config.m_strPopServer),
      OrDefault(g_NntpHost, config.m_strNntpServer),
      OrDefault(g_HomePage, config.m_strHomePage),
      config.m_strSearchPage,
  };
  const char* settings[kBundleSettingCount];
  // The pointers borrow from values, so they stay valid only while values lives, which spans the
  // Bundle call.
  for (int i = 0; i < kBundleSettingCount; ++i) settings[i] = values[i];
  Bundle(g_ExeDir, settings);
}

// Numbers ---------------------------------------------------------------------------

CString DigitsOnly(const char* pszText) {
  CString digits;
  // A null text gives an empty result.
  for (const char* p = pszText ? pszText : ""; *p; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  return digits;
}

BOOL IsTollFreeNumber(const CString& strNumber, const char* pszProviderFile) {
  CString country = ReadProviderCountry(pszProviderFile, 127);
  CString tollFree = ReadProviderValue(country, "dial800", "", 127, pszProviderFile);
  if (tollFree.IsEmpty()) {
    // Used only when the provider file's section has no dial800 value.
    const char* builtIn = AfxLookupString(IDS_TOLL_FREE_NUMBER);
    tollFree = builtIn ? builtIn : "";
  }
  // Example: "1-800-555" gives "1800555", found in the digits "918005550100" of "9,1 800 555
  // 0100".
  CString wanted = DigitsOnly(tollFree);
  // A number without digits matches nothing.
  return !wanted.IsEmpty() && DigitsOnly(strNumber).Find(wanted) >= 0;
}

// The start-up application ----------------------------------------------------------

CString LaunchBarKey(const CString& strVersion) {
  return "SOFTWARE\\Tarvix\\Wendaro\\" + strVersion + "\\Toolbar";
}

void ReadStartupApp(CString& strMenuText, CString& strPath) {
  strMenuText.Empty();
  strPath.Empty();
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  CString key = LaunchBarKey(g_ClientVersion);
  CString name = reg.QueryValue(key, "StartupApp");
  if (name.IsEmpty()) return;
  // The registry names a built-in applet by its menu text without '&', compared without case; a
  // match returns the menu text with its '&' and leaves the path empty.
  for (UINT id : kAppletStrings) {
    const char* text = AfxLookupString(id);
    // A missing string, or one without a newline, is passed over.
    const char* lf = text ? std::strchr(text, '\n') : nullptr;
    if (lf && WithoutAmpersand(CString(lf + 1)).CompareNoCase(name) == 0) {
      strMenuText = lf + 1;
      return;
    }
  }
  // Otherwise the name is a subkey of the launch bar key holding the entry's MenuItem and
  // ApplicationPath.
  CString entry = key + "\\" + name;
  strMenuText = reg.QueryValue(entry, "MenuItem");
  // The path is read only when a menu text exists, so an entry without MenuItem gives two empty
  // strings.
  if (!strMenuText.IsEmpty()) strPath = reg.QueryValue(entry, "ApplicationPath");
}
