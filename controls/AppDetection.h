#pragma once
// The search behind the automatic detection of installed programs, with no
// window in it: the detection list (autodtct.dat), the local file systems
// that stand for the drives to search, and the walk over one of them.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/List.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The detection list's file, in the launch bar's program directory.
#define AUTODETECT_LIST_FILE "autodtct.dat"

// One line of the detection list: "file name = description". FALSE for a
// line to skip (no '=', more than one, or no file name). Blanks around the
// file name and before the description are dropped, as is the line end.
BOOL ParseDetectionLine(const CString& line, CString& rFileName, CString& rDescription);

// Appends the list's pairs in file order; lines are read 1023 characters at
// a time. FALSE when the file cannot be opened.
BOOL ReadDetectionList(const char* pszPath, CStringList& rFileNames, CStringList& rDescriptions);

// One mounted file system.
struct CMountPoint {
  CString strPath;  // where it is mounted
  CString strType;  // its type, as the mount table names it
  BOOL bLocal;      // a file system on a local disk, worth searching
  BOOL bRemovable;  // mounted where removable media go (not searched unless chosen)
};

// TRUE for a file system type that lives on a local disk: not a pseudo file
// system (proc, sysfs, tmpfs, cgroup, ...) nor a network one (nfs, cifs,
// sshfs, ...).
BOOL IsLocalFileSystemType(const char* pszType);

// The mounts of a table in the /proc/self/mounts form, in table order; a
// point mounted again over an earlier mount is listed once, as the later.
// Octal escapes in the paths (\040 for a blank) are decoded.
std::vector<CMountPoint> ParseMountTable(const std::string& text);

// The mounts of this process (/proc/self/mounts); empty when unreadable.
std::vector<CMountPoint> ReadMountTable();

// Walks the directory tree under a root for the programs of a detection
// list. Paths are absolute, symbolic links are never followed, directories
// whose names begin with '.' are skipped, and so is every other mount point
// named as a boundary (the walk stays on the root's own file system).
// Unreadable directories are passed over.
class CAppTreeScanner {
 public:
  // Called before each directory is searched, with its path; false stops
  // the walk.
  using ProgressFn = std::function<bool(const CString& strDirectory)>;

  CAppTreeScanner(const CStringList& fileNames, const CStringList& descriptions);

  // Directories not to enter (other file systems' mount points).
  void SetBoundaries(const std::vector<CString>& boundaries);
  void SetProgress(ProgressFn fn) { m_fnProgress = std::move(fn); }

  // Searches the tree under strRoot: in each directory every pair of the
  // list, in list order, whose file is there appends its description and
  // the file's full path (case kept). FALSE when the progress function
  // stopped it; what was found until then stays.
  BOOL Scan(const CString& strRoot, CStringList& rFoundPaths, CStringList& rFoundDescriptions);

  // Directories searched by the last Scan.
  long GetDirectoryCount() const { return m_nDirectories; }

 private:
  std::vector<std::string> m_fileNames;
  std::vector<CString> m_descriptions;
  std::vector<std::string> m_boundaries;  // sorted
  ProgressFn m_fnProgress;
  long m_nDirectories = 0;
};
