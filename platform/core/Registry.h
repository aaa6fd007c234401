#pragma once
// The registry functions over a per-user file store.
//
// Each predefined root is one INI file in the home directory
// ("registry-HKCU.ini", "registry-HKLM.ini", ...). Keys created with
// REG_OPTION_VOLATILE (and everything below them) live in
// "registry-volatile.ini" in the runtime directory (Home.h), so they are gone
// after the login session ends. Key and value names match without regard to
// ASCII case; subkeys enumerate in name order, values in the order they were
// first set. The files are read again when another process changed them, so
// two instances of the program see each other's values.
//
// Handles name a key by its path; a handle whose key was deleted fails with
// ERROR_KEY_DELETED. Sizes count bytes, and string data counts its
// terminating NUL as the platform does. Functions return ERROR_SUCCESS or an
// error code from WinError.h; out-parameters are untouched on failure unless
// said otherwise.

#include "platform/core/WinError.h"
#include "platform/core/WinTypes.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
// Passed through for signature compatibility; never read.
struct _SECURITY_ATTRIBUTES;
struct _FILETIME;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(uintptr_t)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(uintptr_t)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(uintptr_t)0x80000005u)
#define HKEY_DYN_DATA ((HKEY)(uintptr_t)0x80000006u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

// Creates the key and missing keys on its path, or opens it when it exists
// (*lpdwDisposition tells which). New keys are volatile with
// REG_OPTION_VOLATILE; a non-volatile key cannot be created below a volatile
// one (ERROR_CHILD_MUST_BE_VOLATILE). The handle must be closed.
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                    _SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// Opens an existing key; a null or empty lpSubKey opens hKey again.
// ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);

// Sets a value (a null or empty name is the key's default value). String
// data without a terminating NUL gets one.
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
// Reads a value. With lpData null, *lpcbData receives the size. When the
// buffer is too small the result is ERROR_MORE_DATA, *lpcbData is the size
// needed and the buffer is left alone.
LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);

// The index-th subkey name. *lpcchName is the buffer size in characters on
// entry and the name's length without the NUL on return; ERROR_MORE_DATA
// when the name and its NUL do not fit; ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                  LPDWORD lpcchClass, _FILETIME* lpftLastWriteTime);
// The index-th value: name as for RegEnumKeyEx, type and data as for
// RegQueryValueEx.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName);

// Counts and longest lengths (names without NUL, data in bytes) of a key's
// subkeys and values. The class is empty; the write time is zero.
LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     _FILETIME* lpftLastWriteTime);

// Every change is written at once; this only exists for callers that ask.
LONG RegFlushKey(HKEY hKey);

// Drops the in-memory store: the next call reads the files again from the
// home and runtime directories as the environment names them now (tests use
// it as a restart of the store).
void AfxReloadRegistry();
