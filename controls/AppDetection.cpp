/*
 * Reads the detection list of file-name and description pairs, decides from the mount table which
 * file systems are worth searching, and walks a directory tree for the listed files. A caller
 * reads the list and builds a scanner from the two parallel lists. It then passes the other mount
 * points as boundaries and scans each root. Each hit appends a description and a path to two lists
 * kept in step. ParseMountTable works on any text, and ReadMountTable feeds it the live table.
 */
#include "controls/AppDetection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace fs = std::filesystem;

BOOL ParseDetectionLine(const CString& line, CString& rFileName, CString& rDescription) {
  CString text = line;
  // Trimming the line end first also trims the description's right side: "mail = Mail reader \r\n"
  // gives "mail" and "Mail reader".
  text.TrimRight(" \t\r\n");
  int nEquals = text.Find('=');
  // Exactly one '=' is allowed; a line with none or with two is skipped. An empty description
  // still counts.
  if (nEquals < 0 || text.Find('=', nEquals + 1) >= 0) return FALSE;
  rFileName = text.Left(nEquals);
  rFileName.Trim(" \t");
  rDescription = text.Mid(nEquals + 1);
  rDescription.TrimLeft(" \t");
  // A line such as "= x" has an empty file name and is skipped.
  return !rFileName.IsEmpty();
}

BOOL ReadDetectionList(const char* pszPath, CStringList& rFileNames, CStringList& rDescriptions) {
  std::FILE* pFile = std::fopen(pszPath, "rb");
  if (!pFile) return FALSE;
  char buffer[1024];
  // A line longer than 1023 characters reaches this loop in pieces, and each piece is parsed as
  // its own line.
  while (std::fgets(buffer, sizeof buffer, pFile)) {
    CString name, description;
    if (!ParseDetectionLine(CString(buffer), name, description)) continue;
    rFileNames.AddTail(name);
    rDescriptions.AddTail(description);
  }
  std::fclose(pFile);
  // TRUE once the file was opened, even if no pair was found.
  return TRUE;
}

BOOL IsLocalFileSystemType(const char* pszType) {
  // File systems that hold no programs of a disk (kernel views, memory) or
  // that another machine serves: searching them is slow, endless or both.
  static const char* const kNotLocal[] = {
      "proc",       "sysfs",   "devtmpfs",    "devpts",    "tmpfs",  "ramfs",      "cgroup",    "cgroup2",
      "securityfs", "debugfs", "tracefs",     "pstore",    "bpf",    "configfs",   "fusectl",   "mqueue",
      "hugetlbfs",  "autofs",  "binfmt_misc", "efivarfs",  "nsfs",   "rpc_pipefs", "selinuxfs", "rootfs",
      "none",       "nfs",     "nfs4",        "nfsd",      "cifs",   "smb3",       "smbfs",     "ncpfs",
      "afs",        "9p",      "ceph",        "glusterfs", "lustre", "davfs",      "coda",      "gfs2",
      "ocfs2",      "sshfs",   "fuse"};
  CString type(pszType ? pszType : "");
  // A null or empty type counts as not local.
  if (type.IsEmpty()) return FALSE;
  for (const char* pszName : kNotLocal)
    if (type == pszName) return FALSE;
  // Programs in user space behind FUSE are network or virtual file systems,
  // except fuseblk, which serves a local block device.
  if (type.Left(5) == "fuse." && type != "fuseblk") return FALSE;
  return TRUE;
}

namespace {

// The mount table escapes blanks, tabs, new lines and backslashes as
// three octal digits.
CString DecodeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    auto isOctal = [&](size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
    if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
      // Three octal digits give the byte: "\040" is 0*64 + 4*8 + 0 = 32, a blank. The index then
      // skips past the digits.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return CString(out.c_str());
}

bool IsRemovablePlace(const CString& path) {
  return path.Left(7) == "/media/" || path.Left(11) == "/run/media/";
}

}  // namespace

std::vector<CMountPoint> ParseMountTable(const std::string& text) {
  std::vector<CMountPoint> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    // Lines with fewer than three fields are skipped; only the mount point and the type are kept.
    if (!(fields >> device >> point >> type)) continue;
    CMountPoint mount{DecodeMountField(point), CString(type.c_str()), FALSE, FALSE};
    // A point that does not start with '/' is left out, so every kept path is absolute.
    if (mount.strPath.IsEmpty() || mount.strPath[0] != '/') continue;
    mount.bLocal = IsLocalFileSystemType(type.c_str());
    mount.bRemovable = IsRemovablePlace(mount.strPath);
    // A later mount on the same point hides the earlier one.
    mounts.erase(std::remove_if(mounts.begin(), mounts.end(),
                                [&](const CMountPoint& m) { return m.strPath == mount.strPath; }),
                 mounts.end());
    // The entry is appended at the end, so the list is ordered by each point's last mount.
    mounts.push_back(mount);
  }
  return mounts;
}

std::vector<CMountPoint> ReadMountTable() {
  std::ifstream file("/proc/self/mounts");
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseMountTable(text.str());
}

CAppTreeScanner::CAppTreeScanner(const CStringList& fileNames, const CStringList& descriptions) {
  POSITION posName = fileNames.GetHeadPosition();
  POSITION posDescription = descriptions.GetHeadPosition();
  while (posName && posDescription) {
    // Pairs are taken while both lists have items; extra items in the longer list are dropped.
    m_fileNames.push_back(fileNames.GetNext(posName).str());
    m_descriptions.push_back(descriptions.GetNext(posDescription));
  }
}

void CAppTreeScanner::SetBoundaries(const std::vector<CString>& boundaries) {
  m_boundaries.clear();
  for (const CString& path : boundaries) m_boundaries.push_back(path.str());
  // Sorted here because Scan looks up boundaries with binary_search.
  std::sort(m_boundaries.begin(), m_boundaries.end());
}

BOOL CAppTreeScanner::Scan(const CString& strRoot, CStringList& rFoundPaths,
                           CStringList& rFoundDescriptions) {
  m_nDirectories = 0;
  // Each file name to the positions of the pairs that look for it.
  std::unordered_map<std::string, std::vector<size_t>> wanted;
  // A file name listed more than once maps to all of its positions, so one file yields one hit for
  // each pair.
  for (size_t i = 0; i < m_fileNames.size(); ++i) wanted[m_fileNames[i]].push_back(i);

  // Depth first, children in name order, with a stack of our own: a deep
  // tree cannot exhaust the call stack, and no current directory changes.
  std::vector<std::string> stack{strRoot.str()};
  std::vector<std::string> children;
  std::vector<size_t> hits;
  while (!stack.empty()) {
    std::string dir = std::move(stack.back());
    stack.pop_back();
    // Called before counting, so a directory at which the walk stops is not counted.
    if (m_fnProgress && !m_fnProgress(CString(dir.c_str()))) return FALSE;
    ++m_nDirectories;
    // The prefix ends in exactly one slash whether or not the root does: for root "/", a child
    // becomes "/usr".
    const std::string prefix = dir.empty() || dir.back() != '/' ? dir + "/" : dir;
    children.clear();
    hits.clear();
    std::error_code ec;
    // A directory that cannot be opened sets ec, so the loop never runs; the directory is still
    // counted.
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      std::string name = entry.path().filename().string();
      std::error_code ecType;
      bool bLink = entry.is_symlink(ecType);
      if (!bLink && entry.is_directory(ecType)) {
        // The leading-dot skip applies only to directories; a file whose name begins with a dot
        // can still match.
        if (name.empty() || name[0] == '.') continue;
        std::string path = prefix + name;
        // Boundaries are compared as whole path strings built the same way, so one given with a
        // trailing slash never matches.
        if (std::binary_search(m_boundaries.begin(), m_boundaries.end(), path)) continue;
        children.push_back(std::move(path));
        continue;
      }
      auto found = wanted.find(name);
      if (found == wanted.end()) continue;
      // A link counts when it leads to something that is not a directory.
      if (bLink && fs::is_directory(entry.path(), ecType)) continue;
      hits.insert(hits.end(), found->second.begin(), found->second.end());
    }
    // Sorting the positions reports hits in list order, not in directory order.
    std::sort(hits.begin(), hits.end());
    for (size_t i : hits) {
      rFoundDescriptions.AddTail(m_descriptions[i]);
      rFoundPaths.AddTail(CString((prefix + m_fileNames[i]).c_str()));
    }
    // Sorted descending and pushed, so the smallest name ends on top and is popped first: children
    // a, b, c are pushed as c, b, a, and a is searched next.
    std::sort(children.begin(), children.end(), std::greater<>());
    for (std::string& child : children) stack.push_back(std::move(child));
  }
  return TRUE;
}
