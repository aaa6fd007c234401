/*
 * Wraps registry calls under one root key (m_hRoot). Each method opens the subkey it names, does
 * one query or write, and closes it before returning, so m_hKey holds a handle only during a call.
 * Failures come back as FALSE, an empty string or -1, not as the system's error code.
 */
#include "shell/RegistryKey.h"

#include <cstring>

#include "platform/core/Collections.h"

namespace {

// The size of the buffer a text value is read into and of each subkey name in EnumKeys; a longer
// value or name makes the call fail rather than be cut.
constexpr DWORD kNameBuffer = 260;

}  // namespace

BOOL CRegistryKey::Open(const char* pszSubKey, REGSAM samDesired) {
  HKEY hKey = nullptr;
  if (RegOpenKeyEx(m_hRoot, pszSubKey, 0, samDesired, &hKey) != ERROR_SUCCESS) return FALSE;
  m_hKey = hKey;
  return TRUE;
}

void CRegistryKey::Close() {
  if (m_hKey) RegCloseKey(m_hKey);
  // Cleared even when nothing was open, so calling Close twice does nothing.
  m_hKey = nullptr;
}

BOOL CRegistryKey::KeyExists(const char* pszSubKey) {
  // Full access is asked for, so a key that exists but cannot be opened for writing counts as
  // missing.
  if (!Open(pszSubKey, KEY_ALL_ACCESS)) return FALSE;
  Close();
  return TRUE;
}

CString CRegistryKey::QueryValue(const char* pszSubKey, const char* pszValueName) {
  if (!Open(pszSubKey, KEY_READ)) return CString();
  char buffer[kNameBuffer] = {};
  DWORD dwSize = sizeof buffer;
  LONG lResult =
      RegQueryValueEx(m_hKey, pszValueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &dwSize);
  Close();
  if (lResult != ERROR_SUCCESS) return CString();
  // strnlen keeps the length within the buffer when the stored data has no terminating NUL.
  return CString(buffer, static_cast<int>(strnlen(buffer, sizeof buffer)));
}

LONG CRegistryKey::QueryDWordValue(const char* pszSubKey, const char* pszValueName) {
  if (!Open(pszSubKey, KEY_READ)) return -1;
  // A value longer than four bytes does not fit and reads as missing.
  DWORD dwValue = 0;
  DWORD dwSize = sizeof dwValue;
  LONG lResult =
      RegQueryValueEx(m_hKey, pszValueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&dwValue), &dwSize);
  Close();
  // -1 means failure, and a stored 0xFFFFFFFF also reads back as -1.
  return lResult == ERROR_SUCCESS ? static_cast<LONG>(dwValue) : -1;
}

BOOL CRegistryKey::CreateKey(const char* pszSubKey) {
  HKEY hKey = nullptr;
  DWORD dwDisposition = 0;
  if (RegCreateKeyEx(m_hRoot, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                     &dwDisposition) != ERROR_SUCCESS)
    return FALSE;
  // The key is only created, or found to exist; its handle is closed at once and m_hKey is left as
  // it was.
  RegCloseKey(hKey);
  return TRUE;
}

BOOL CRegistryKey::SetValue(const char* pszSubKey, const char* pszValueName, const char* pszText) {
  if (!Open(pszSubKey, KEY_ALL_ACCESS)) return FALSE;
  const char* psz = pszText ? pszText : "";
  LONG lResult = RegSetValueEx(m_hKey, pszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(psz),
                               static_cast<DWORD>(std::strlen(psz) + 1));
  Close();
  return lResult == ERROR_SUCCESS;
}

BOOL CRegistryKey::SetValue(const char* pszSubKey, const char* pszValueName, DWORD dwValue) {
  if (!Open(pszSubKey, KEY_ALL_ACCESS)) return FALSE;
  LONG lResult = RegSetValueEx(m_hKey, pszValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                               sizeof dwValue);
  Close();
  return lResult == ERROR_SUCCESS;
}

BOOL CRegistryKey::EnumKeys(const char* pszSubKey, CStringArray* pNames) {
  if (!Open(pszSubKey, KEY_READ)) return FALSE;
  DWORD dwSubKeys = 0;
  if (RegQueryInfoKey(m_hKey, nullptr, nullptr, nullptr, &dwSubKeys, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    Close();
    return FALSE;
  }
  // The count is taken once before the walk; a failing index ends it with FALSE, and the names
  // added before it stay in pNames.
  for (DWORD i = 0; i < dwSubKeys; ++i) {
    char name[kNameBuffer] = {};
    DWORD dwName = kNameBuffer;
    if (RegEnumKeyEx(m_hKey, i, name, &dwName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      Close();
      return FALSE;
    }
    pNames->Add(CString(name));
  }
  Close();
  return TRUE;
}

BOOL CRegistryKey::DeleteKey(const char* pszSubKey) {
  return RegDeleteKey(m_hRoot, pszSubKey) == ERROR_SUCCESS;
}

BOOL CRegistryKey::DeleteValue(const char* pszSubKey, const char* pszValueName) {
  if (!Open(pszSubKey, KEY_ALL_ACCESS)) return FALSE;
  LONG lResult = RegDeleteValue(m_hKey, pszValueName);
  Close();
  return lResult == ERROR_SUCCESS;
}

HKEY CRegistryKey::ParseRootName(const char* pszName) {
  static const struct {
    const char* pszName;
    HKEY hKey;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {"HKEY_USERS", HKEY_USERS},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKEY_DYN_DATA", HKEY_DYN_DATA},
  };
  if (!pszName) return nullptr;
  for (const auto& root : kRoots)
    if (CString(pszName).CompareNoCase(root.pszName) == 0) return root.hKey;
  return nullptr;
}
