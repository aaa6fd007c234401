#pragma once
// The profile (INI file) functions with the semantics the program relies on:
//
// - Section and key names match without regard to ASCII case; blanks around
//   names and values are trimmed; a value quoted at both ends ("..." or
//   '...') is returned without the quotes. Lines starting with ';' are
//   comments. When a section or key occurs twice, the first one counts.
// - Reads copy at most nSize - 1 characters and a terminator and return the
//   number of characters copied. A null default is "" (trailing blanks of a
//   default are dropped).
// - A null section name lists the section names, a null key name the keys of
//   a section: each name ends with a NUL and the list with a second NUL. When
//   the list does not fit, the last name is cut, two NULs end the buffer and
//   the result is nSize - 2.
// - Writing a null value deletes the key, a null key deletes the section.
//   Comments, blank lines and the order of unrelated lines are kept; new keys
//   go to the end of their section, new sections to the end of the file.
//   Lines end in CR LF when written; either ending is read. A line longer
//   than 64 KB is no setting and is left out (reading such a file costs no
//   more memory than its other lines). A name or value
//   that would break the line structure (a line break, '=' in a key, ']' in
//   a section name) is refused with FALSE rather than written.
// - A relative file name is a file in the home directory (Home.h). Writes
//   replace the file atomically and keep its permission bits. Parsed files are
//   cached by path and checked against the file's modification time, so
//   repeated reads are cheap and changes by other writers are seen.

#include "platform/core/WinTypes.h"

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                              DWORD nSize, LPCSTR lpFileName);

// The value read as an integer: blanks, an optional sign, an optional 0x, 0o
// or 0b base prefix and the digits that follow ("12abc" is 12, "abc" is 0,
// "-1" is 0xFFFFFFFF). nDefault when the key is missing or empty.
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);

// All "key=value" lines of a section, each NUL-terminated, a second NUL at the
// end; the list truncation rule above.
DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);

// All section names, as GetPrivateProfileString with a null section name.
DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);

// Sets (or, with a null lpString, deletes) a key; a null lpKeyName deletes the
// whole section. Creates the file and section as needed. FALSE when the file
// cannot be written (it is then unchanged).
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);

// Replaces the keys of a section with the "key=value" strings of lpString
// (each NUL-terminated, a second NUL at the end). The section keeps its place
// in the file; comments inside it are dropped.
BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);

// Forgets every cached file (tests; normal use never needs it).
void AfxFlushProfileCache();

// While one of these lives, profile writes change the files' contents as
// reads see them, but each changed file is written once, when the outermost
// one ends (or commits): a first start that sets a dozen keys writes its
// INI file once, not a dozen times.
class CProfileWriteBatch {
 public:
  CProfileWriteBatch();
  ~CProfileWriteBatch();
  CProfileWriteBatch(const CProfileWriteBatch&) = delete;
  CProfileWriteBatch& operator=(const CProfileWriteBatch&) = delete;
  // Writes what changed so far (when this is the outermost batch); FALSE
  // when a file could not be written.
  BOOL Commit();
};
