#pragma once
// The program's places on disk and safe ways to write files there.
//
// The home directory stands for "the directory of the executable": the INI
// files, the provider configuration and the stores live there. Inside the
// program paths use '/'; stored files that hold backslash paths are converted
// with AfxPathFromStored where they are read.

#include <cstdio>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The home directory with a trailing '/': $WENDARO_HOME, else
// $XDG_DATA_HOME/wendaro, else ~/.local/share/wendaro. Resolved from the
// environment on every call. Does not create it.
CString AfxGetHomeDir();

// Creates the home directory (and missing parents) with mode 0700 when it is
// missing. An existing one that is ours and open to group or others is
// closed to them: it holds mail and passwords. FALSE when it does not exist
// afterwards.
BOOL AfxEnsureHomeDir();

// Path of a file in the home directory; an absolute name is returned as is.
// Backslashes in the name are taken as separators.
CString AfxHomePath(const char* pszName);

// The per-user directory for sockets, locks and state that must not outlive
// the login session, with a trailing '/': $XDG_RUNTIME_DIR/wendaro-<uid>/,
// else a private directory under the system's temporary directory. Created
// with mode 0700; a directory that is not ours or is open to others is
// refused (empty result).
CString AfxGetRuntimeDir();

// The directory of shipped defaults with a trailing '/', empty when there is
// none: the one set with AfxSetShareDir, else <program dir>/../share/wendaro,
// else the installation prefix's share/wendaro, else the source tree's
// resources/defaults (when running from a build).
CString AfxGetShareDir();
// Overrides the share directory (tests); null or "" goes back to the search.
void AfxSetShareDir(const char* pszDir);

// The directory of the program's own help pages with a trailing '/', empty
// when none is installed: the one set with AfxSetHelpDir, else
// <program dir>/../share/doc/wendaro/html, else the installation prefix's
// share/doc/wendaro/html, else the source tree's resources/help (when
// running from a build). Unlike the shipped defaults, the pages are read
// where they are installed and never copied.
CString AfxGetHelpDir();
// Overrides the help directory (tests); null or "" goes back to the search.
void AfxSetHelpDir(const char* pszDir);

// Copies every file of the share directory (with its subdirectories) into the
// home directory where no file of that name exists yet; a user's file is
// never overwritten. FALSE when a copy failed (the others are still made).
BOOL AfxInstallDefaults();

// Path helpers. Separators are '/'.
CString AfxPathJoin(const char* pszDir, const char* pszName);  // exactly one '/' between
CString AfxPathAddSeparator(const char* pszPath);              // one trailing '/'
CString AfxPathFromStored(const char* pszStored);              // '\' -> '/'
CString AfxPathToStored(const char* pszPath);                  // '/' -> '\'
CString AfxPathBaseName(const char* pszPath);                  // after the last '/'
// The path up to and including its last '/'; the whole path when it has none
// (the way the program cuts its own file name to get its directory).
CString AfxPathDirectory(const char* pszPath);
BOOL AfxPathIsAbsolute(const char* pszPath);
BOOL AfxFileExists(const char* pszPath);       // any kind of file
BOOL AfxDirectoryExists(const char* pszPath);  // a directory
// TRUE when this process may make a new file in the directory: it exists,
// and its permissions and file system let the process's effective ids and
// privileges write there.
BOOL AfxDirectoryTakesNewFiles(const char* pszDir);
// Creates the directory and missing parents (mode 0700 for new ones). TRUE
// when it exists afterwards.
BOOL AfxCreateDirectory(const char* pszPath);

// The longest name, in bytes, that the folder holding pszPath takes for a
// file (its file system's limit; the usual 255 when it cannot be told).
size_t AfxGetMaxNameLength(const char* pszPath);

// Full path of the running program.
CString AfxGetModuleFileName();

// Free bytes in the file system holding pszPath, for an unprivileged user;
// 0 when it cannot be found out.
uint64_t AfxGetDiskFreeSpace(const char* pszPath);

// Bytes in the file an open stream reads or writes (what a write not yet
// flushed adds is not counted); -1 when it cannot be told.
long long AfxGetFileSize(std::FILE* pFile);
// Cuts the file an open stream writes back to nSize bytes (flush the stream
// first): an append that failed halfway leaves no partial record. FALSE
// when it could not be cut.
BOOL AfxTruncateFile(std::FILE* pFile, long long nSize);

// The permission bits a replaced file gets: KeepMode keeps those of the file
// it replaces (a new file, or one that replaces a symbolic link, is the
// owner's only: the program's files hold mail and settings); OwnerOnly makes
// it the owner's only whatever it replaces (files that hold secrets).
enum class AfxFileMode { KeepMode, OwnerOnly };

// Replaces the file with the bytes in one step: a temporary file in the same
// directory is written, flushed to disk and renamed over the old one, so a
// crash or a full disk leaves either the old or the new file, never half of
// one. A symbolic link at the path is replaced, never followed. FALSE, with
// the old file untouched, on failure.
BOOL AfxWriteFileAtomic(const char* pszPath, const void* pData, size_t nLength,
                        AfxFileMode mode = AfxFileMode::KeepMode);
BOOL AfxWriteFileAtomic(const char* pszPath, std::string_view bytes,
                        AfxFileMode mode = AfxFileMode::KeepMode);

// The home directory's place for temporary files, "tmp/" in it, with a
// trailing '/'; created with mode 0700 when missing. Empty when it cannot be
// made.
CString AfxGetTempDir();

// Creates a new, empty file with a name of its own in pszDir (the home
// directory's temporary place when null or empty): pszPrefix, six random
// characters, then pszExtension (may be null). The file is created
// exclusively, so no existing file or link is ever opened, and only its owner
// may read or write it (0600). FALSE, strPath untouched, when no file could
// be made. The caller removes the file when done with it.
BOOL AfxCreateTempFile(const char* pszDir, const char* pszPrefix, const char* pszExtension, CString& strPath);
// As AfxCreateTempFile, but returns the new file open for reading and writing
// in binary mode (not inherited by child programs); the caller closes it with
// fclose and removes it. Null, strPath emptied and nothing left behind, when
// no file could be made.
std::FILE* AfxOpenTempFile(const char* pszDir, const char* pszPrefix, const char* pszExtension,
                           CString& strPath);

// Makes a file readable and writable by its owner only. Only a regular file
// of this user with no other link to it is changed: a symbolic or hard link
// could make it change a file elsewhere. FALSE when it was not changed.
BOOL AfxRestrictToOwner(const char* pszPath);

// The temporary files CAtomicFileWriter makes ("<name>.tmp-" and six
// letters or digits, the name shortened when the file system's limit leaves
// it no room) that a crash left behind in pszDir and its
// subdirectories down to three levels (symbolic links are not followed;
// files of other users are left): removed. Call at start, once no other
// instance of the program can be writing. Returns the number removed.
int AfxRemoveStaleTempFiles(const char* pszDir);

// The same atomic replacement for writers that need a path to open (CFile
// users): Open creates the temporary file, the caller writes it through
// GetTempPath and closes it, Commit flushes it and renames it over the target.
// Without Commit the temporary file is removed when the writer goes away.
//
//   CAtomicFileWriter w(path);
//   if (w.Open()) { write w.GetTempPath() ...; ok = w.Commit(); }
class CAtomicFileWriter {
 public:
  explicit CAtomicFileWriter(const char* pszPath, AfxFileMode mode = AfxFileMode::KeepMode);
  ~CAtomicFileWriter();
  CAtomicFileWriter(const CAtomicFileWriter&) = delete;
  CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

  // Creates an empty temporary file beside the target. FALSE when the
  // directory is not writable.
  BOOL Open();
  const CString& GetTempPath() const { return m_strTemp; }
  const CString& GetPath() const { return m_strPath; }
  // Writes bytes to the temporary file (for callers without a file object).
  BOOL Write(const void* pData, size_t nLength);
  // Flushes the temporary file and renames it over the target, keeping the
  // target's permission bits. FALSE (target untouched, temp removed) on
  // failure. Only the first call does anything.
  BOOL Commit();
  // Removes the temporary file; the target stays as it was.
  void Abort();

 private:
  CString m_strPath;
  CString m_strTemp;
  AfxFileMode m_mode;
  int m_fd = -1;
  bool m_bFailed = false;
  // Bytes written by Write, and how many of them have been handed to the
  // disk's writeback already.
  static constexpr long long kWritebackStep = 8 << 20;
  long long m_nWritten = 0;
  long long m_nStarted = 0;
};
