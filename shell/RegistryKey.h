#pragma once
// The program's wrapper of the registry: an object bound to one root key
// whose operations each open the named subkey, do one thing and close it
// again, so no key stays open between calls. Failures are reported by the
// result only (FALSE, an empty string or -1).

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/String.h"

class CStringArray;

class CRegistryKey : public CObject {
 public:
  explicit CRegistryKey(HKEY hRoot) : m_hRoot(hRoot) {}

  // TRUE when the subkey can be opened with full access.
  BOOL KeyExists(const char* pszSubKey);
  // The value's text up to its first zero byte, whatever its type; empty
  // when the key or value is missing or the value needs more than 260 bytes.
  CString QueryValue(const char* pszSubKey, const char* pszValueName);
  // The first four bytes of the value as a number; -1 when the key or value
  // cannot be read (so a stored 0xFFFFFFFF reads as missing).
  LONG QueryDWordValue(const char* pszSubKey, const char* pszValueName);
  // Creates the subkey and missing parents; TRUE when it exists afterwards.
  BOOL CreateKey(const char* pszSubKey);
  // Writes a REG_SZ (with its terminating zero) or a REG_DWORD under an
  // existing subkey; FALSE, creating nothing, when the subkey is missing.
  BOOL SetValue(const char* pszSubKey, const char* pszValueName, const char* pszText);
  BOOL SetValue(const char* pszSubKey, const char* pszValueName, DWORD dwValue);
  // Appends the names of the subkey's subkeys in index order. FALSE when the
  // key cannot be opened or a name cannot be read; names appended before a
  // failure stay.
  BOOL EnumKeys(const char* pszSubKey, CStringArray* pNames);
  BOOL DeleteKey(const char* pszSubKey);
  BOOL DeleteValue(const char* pszSubKey, const char* pszValueName);

  // The predefined root named (without regard to case) "HKEY_CLASSES_ROOT",
  // "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
  // "HKEY_CURRENT_CONFIG" or "HKEY_DYN_DATA"; null for any other name.
  static HKEY ParseRootName(const char* pszName);

 private:
  BOOL Open(const char* pszSubKey, REGSAM samDesired);
  void Close();

  HKEY m_hRoot;
  HKEY m_hKey = nullptr;
};
