#include "platform/core/Home.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/WriteAll.h"

namespace fs = std::filesystem;

namespace {

std::string g_shareOverride;
std::string g_helpOverride;

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string UserHome() {
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid())) {
    if (pw->pw_dir) return pw->pw_dir;
  }
  return "/";
}

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates path and its missing parents; new directories get mode.
bool MakeDirs(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  if (IsDir(path)) return true;
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  size_t slash = parent.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (!MakeDirs(parent.substr(0, slash), mode)) return false;
  }
  if (::mkdir(parent.c_str(), mode) == 0) return true;
  return errno == EEXIST && IsDir(parent);
}

// A directory that only this user can use: ours, not a symbolic link, no
// access for group or others.
bool IsPrivateDir(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool FsyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: a file that cannot be synced
  ::close(fd);
  return ok;
}

}  // namespace

CString AfxGetHomeDir() {
  std::string dir = EnvOrEmpty("WENDARO_HOME");
  if (dir.empty()) {
    std::string data = EnvOrEmpty("XDG_DATA_HOME");
    // The base directory specification ignores relative values.
    if (data.empty() || data[0] != '/') data = UserHome() + "/.local/share";
    dir = data + "/wendaro";
  }
  return CString(WithSlash(dir));
}

BOOL AfxEnsureHomeDir() {
  std::string dir = AfxGetHomeDir().str();
  if (!MakeDirs(dir, 0700)) return FALSE;
  // A directory made by an older version, or by hand, may be open to others.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
      ::fchmod(fd, st.st_mode & 07700);
    ::close(fd);
  }
  return TRUE;
}

CString AfxHomePath(const char* pszName) {
  CString name = AfxPathFromStored(pszName);
  if (AfxPathIsAbsolute(name)) return name;
  return AfxPathJoin(AfxGetHomeDir(), name);
}

CString AfxGetRuntimeDir() {
  std::string base = EnvOrEmpty("XDG_RUNTIME_DIR");
  if (base.empty() || base[0] != '/') {
    std::error_code ec;
    base = fs::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
  }
  std::string dir = WithSlash(base) + "wendaro-" + std::to_string(getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return CString();
  if (!IsPrivateDir(dir)) {
    TRACE("Runtime directory %s is not private; not used\n", dir.c_str());
    return CString();
  }
  return CString(dir + "/");
}

// The first existing folder of: beside the program (exe/../<relative>), the
// installed path, the source tree's path; the override when one is set.
static CString FindDataDir(const std::string& override, const char* pszBesideExe,
                           std::initializer_list<const char*> fixed) {
  if (!override.empty()) return CString(WithSlash(override));
  std::vector<std::string> candidates;
  std::string exe = AfxGetModuleFileName().str();
  size_t slash = exe.rfind('/');
  if (slash != std::string::npos) candidates.push_back(exe.substr(0, slash) + pszBesideExe);
  for (const char* pszDir : fixed)
    if (pszDir) candidates.push_back(pszDir);
  for (const std::string& c : candidates) {
    if (IsDir(c)) {
      std::error_code ec;
      fs::path canon = fs::weakly_canonical(c, ec);
      return CString(WithSlash(ec ? c : canon.string()));
    }
  }
  return CString();
}

CString AfxGetShareDir() {
  return FindDataDir(g_shareOverride, "/../share/wendaro",
                     {
#ifdef WENDARO_INSTALL_SHARE_DIR
                         WENDARO_INSTALL_SHARE_DIR,
#endif
#ifdef WENDARO_SOURCE_SHARE_DIR
                         WENDARO_SOURCE_SHARE_DIR,
#endif
                         nullptr});
}

void AfxSetShareDir(const char* pszDir) { g_shareOverride = pszDir ? pszDir : ""; }

CString AfxGetHelpDir() {
  return FindDataDir(g_helpOverride, "/../share/doc/wendaro/html",
                     {
#ifdef WENDARO_INSTALL_HELP_DIR
                         WENDARO_INSTALL_HELP_DIR,
#endif
#ifdef WENDARO_SOURCE_HELP_DIR
                         WENDARO_SOURCE_HELP_DIR,
#endif
                         nullptr});
}

void AfxSetHelpDir(const char* pszDir) { g_helpOverride = pszDir ? pszDir : ""; }

BOOL AfxInstallDefaults() {
  CString share = AfxGetShareDir();
  if (share.IsEmpty()) return TRUE;
  if (!AfxEnsureHomeDir()) return FALSE;
  const fs::path from(share.str());
  const fs::path to(AfxGetHomeDir().str());
  bool ok = true;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path rel = it->path().lexically_relative(from);
    fs::path target = to / rel;
    if (it->is_directory(ec)) {
      if (!MakeDirs(target.string(), 0700)) ok = false;
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    std::error_code ec2;
    if (fs::exists(fs::symlink_status(target, ec2))) continue;
    if (!MakeDirs(target.parent_path().string(), 0700)) {
      ok = false;
      continue;
    }
    // copy_file with skip_existing refuses to replace a file that appeared
    // in the meantime.
    if (!fs::copy_file(it->path(), target, fs::copy_options::skip_existing, ec2) && ec2) {
      TRACE("Cannot copy default %s: %s\n", it->path().c_str(), ec2.message().c_str());
      ok = false;
    }
  }
  if (ec) ok = false;
  return ok;
}

CString AfxPathJoin(const char* pszDir, const char* pszName) {
  std::string dir = pszDir ? pszDir : "";
  std::string name = pszName ? pszName : "";
  if (dir.empty()) return CString(name);
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  return CString(WithSlash(dir) + name);
}

CString AfxPathAddSeparator(const char* pszPath) {
  std::string p = pszPath ? pszPath : "";
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return CString(WithSlash(p));
}

CString AfxPathFromStored(const char* pszStored) {
  CString s(pszStored);
  s.Replace('\\', '/');
  return s;
}

CString AfxPathToStored(const char* pszPath) {
  CString s(pszPath);
  s.Replace('/', '\\');
  return s;
}

CString AfxPathBaseName(const char* pszPath) {
  CString s(pszPath);
  int slash = s.ReverseFind('/');
  return slash < 0 ? s : s.Mid(slash + 1);
}

CString AfxPathDirectory(const char* pszPath) {
  CString s(pszPath);
  int slash = s.ReverseFind('/');
  return slash < 0 ? s : s.Left(slash + 1);
}

BOOL AfxPathIsAbsolute(const char* pszPath) { return pszPath && pszPath[0] == '/'; }

BOOL AfxDirectoryTakesNewFiles(const char* pszDir) {
  return pszDir && *pszDir && AfxDirectoryExists(pszDir) &&
         ::faccessat(AT_FDCWD, pszDir, W_OK | X_OK, AT_EACCESS) == 0;
}

BOOL AfxFileExists(const char* pszPath) {
  struct stat st;
  return pszPath && ::stat(pszPath, &st) == 0;
}

BOOL AfxDirectoryExists(const char* pszPath) { return pszPath && IsDir(pszPath); }

BOOL AfxCreateDirectory(const char* pszPath) { return pszPath && MakeDirs(pszPath, 0700); }

size_t AfxGetMaxNameLength(const char* pszPath) {
  const std::string path = pszPath ? pszPath : "";
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const long nMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  return nMax > 0 ? static_cast<size_t>(nMax) : NAME_MAX;
}

CString AfxGetModuleFileName() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? CString() : CString(exe.string());
}

uint64_t AfxGetDiskFreeSpace(const char* pszPath) {
  struct statvfs sv;
  if (!pszPath || ::statvfs(pszPath, &sv) != 0) return 0;
  return static_cast<uint64_t>(sv.f_bavail) * static_cast<uint64_t>(sv.f_frsize);
}

long long AfxGetFileSize(std::FILE* pFile) {
  struct stat st;
  if (!pFile || ::fstat(::fileno(pFile), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

BOOL AfxTruncateFile(std::FILE* pFile, long long nSize) {
  if (!pFile || nSize < 0) return FALSE;
  return ::ftruncate(::fileno(pFile), static_cast<off_t>(nSize)) == 0 ? TRUE : FALSE;
}

BOOL AfxWriteFileAtomic(const char* pszPath, const void* pData, size_t nLength, AfxFileMode mode) {
  CAtomicFileWriter w(pszPath, mode);
  return w.Open() && w.Write(pData, nLength) && w.Commit();
}

BOOL AfxWriteFileAtomic(const char* pszPath, std::string_view bytes, AfxFileMode mode) {
  return AfxWriteFileAtomic(pszPath, bytes.data(), bytes.size(), mode);
}

CString AfxGetTempDir() {
  std::string dir = AfxGetHomeDir().str() + "tmp";
  if (!MakeDirs(dir, 0700)) return CString();
  return CString(dir + "/");
}

namespace {

// A new file under a fresh name, created exclusively (mkostemps opens with
// O_CREAT | O_EXCL and mode 0600), so a file or link planted under the name
// is never opened; the open descriptor, or -1.
int CreateTempFd(const char* pszDir, const char* pszPrefix, const char* pszExtension, std::string& path) {
  // A directory the caller names must exist; the temporary place is made.
  std::string dir = pszDir && *pszDir ? std::string(pszDir) : AfxGetTempDir().str();
  if (dir.empty()) return -1;
  std::string suffix = pszExtension ? pszExtension : "";
  path = WithSlash(dir) + (pszPrefix ? pszPrefix : "") + "XXXXXX" + suffix;
  return ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
}

}  // namespace

BOOL AfxCreateTempFile(const char* pszDir, const char* pszPrefix, const char* pszExtension,
                       CString& strPath) {
  std::string path;
  int fd = CreateTempFd(pszDir, pszPrefix, pszExtension, path);
  if (fd < 0) return FALSE;
  ::close(fd);
  strPath = CString(path);
  return TRUE;
}

std::FILE* AfxOpenTempFile(const char* pszDir, const char* pszPrefix, const char* pszExtension,
                           CString& strPath) {
  strPath.Empty();
  std::string path;
  int fd = CreateTempFd(pszDir, pszPrefix, pszExtension, path);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    ::close(fd);
    ::unlink(path.c_str());
    return nullptr;
  }
  strPath = CString(path);
  return file;
}

BOOL AfxRestrictToOwner(const char* pszPath) {
  if (!pszPath) return FALSE;
  // The file is opened without following a link and changed through that
  // handle, so what is checked is what is changed.
  int fd = ::open(pszPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
            ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

namespace {

// "<name>.tmp-XXXXXX", the names mkostemp gives CAtomicFileWriter.
bool IsAtomicTempName(const std::string& name) {
  size_t at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0 || name.size() - at != 11) return false;
  for (size_t i = at + 5; i < name.size(); ++i) {
    char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

int RemoveTempFiles(const std::string& dir, int nDepth) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string path = it->path().string();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    if (S_ISDIR(st.st_mode)) {
      if (nDepth > 0) removed += RemoveTempFiles(path, nDepth - 1);
    } else if (S_ISREG(st.st_mode) && IsAtomicTempName(it->path().filename().string()) &&
               ::unlink(path.c_str()) == 0) {
      TRACE("Removed %s, left by an interrupted save\n", path.c_str());
      ++removed;
    }
  }
  return removed;
}

}  // namespace

int AfxRemoveStaleTempFiles(const char* pszDir) {
  // The program's stores lie at most "Mailbox/<name>/attachm" deep under
  // the home directory; nothing deeper is searched.
  return pszDir && *pszDir ? RemoveTempFiles(pszDir, 3) : 0;
}

namespace {

// "<name>.tmp-XXXXXX" beside the target, for mkostemp. A name too near the
// file system's limit for the suffix is shortened (between characters), so
// every file that can be named can be replaced this way; the random part
// keeps the temporary file apart from any other.
std::string AtomicTempTemplate(const std::string& path) {
  constexpr char kSuffix[] = ".tmp-XXXXXX";
  constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t nMax = AfxGetMaxNameLength(path.c_str());
  size_t room = nMax > kSuffixLength + 1 ? nMax - kSuffixLength : 1;
  if (name.size() > room) {
    // Not inside a UTF-8 character: back to the start of the one cut.
    while (room > 1 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    name.resize(room);
  }
  return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + name + kSuffix;
}

}  // namespace

CAtomicFileWriter::CAtomicFileWriter(const char* pszPath, AfxFileMode mode)
    : m_strPath(pszPath), m_mode(mode) {}

CAtomicFileWriter::~CAtomicFileWriter() { Abort(); }

BOOL CAtomicFileWriter::Open() {
  Abort();
  m_bFailed = false;
  if (m_strPath.IsEmpty()) return FALSE;
  std::string tmpl = AtomicTempTemplate(m_strPath.str());
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return FALSE;
  m_fd = fd;
  m_strTemp = CString(tmpl);
  m_nWritten = m_nStarted = 0;
  return TRUE;
}

BOOL CAtomicFileWriter::Write(const void* pData, size_t nLength) {
  if (m_fd < 0 || m_bFailed) return FALSE;
  if (!AfxWriteAll(m_fd, pData, nLength)) m_bFailed = true;
  m_nWritten += static_cast<long long>(nLength);
  // A large file starts on its way to the disk while it is still being
  // written, so the fsync of Commit has only the last part left to wait for.
  if (!m_bFailed && m_nWritten - m_nStarted >= kWritebackStep) {
    ::sync_file_range(m_fd, m_nStarted, m_nWritten - m_nStarted, SYNC_FILE_RANGE_WRITE);
    m_nStarted = m_nWritten;
  }
  return !m_bFailed;
}

BOOL CAtomicFileWriter::Commit() {
  if (m_strTemp.IsEmpty()) return FALSE;
  bool ok = !m_bFailed;
  if (m_fd >= 0) {
    if (ok && ::fsync(m_fd) != 0) ok = false;
    if (::close(m_fd) != 0) ok = false;
    m_fd = -1;
  } else if (ok) {
    // The caller wrote the file through its own handle.
    ok = FsyncPath(m_strTemp.str(), O_RDONLY);
  }
  // The replaced file's bits, unless it is a link (which the rename
  // replaces: its target is not ours to copy) or the file is a secret.
  struct stat st;
  mode_t mode = 0600;
  if (m_mode == AfxFileMode::KeepMode && ::lstat(m_strPath, &st) == 0 && S_ISREG(st.st_mode))
    mode = st.st_mode & 07777;
  if (ok && ::chmod(m_strTemp, mode) != 0) ok = false;
  if (ok && ::rename(m_strTemp, m_strPath) != 0) ok = false;
  if (!ok) {
    Abort();
    return FALSE;
  }
  // The directory is not synced: after a crash the rename may be lost, which
  // leaves the old file whole, and syncing it costs several times the write.
  m_strTemp.Empty();
  return TRUE;
}

void CAtomicFileWriter::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_strTemp.IsEmpty()) {
    ::unlink(m_strTemp);
    m_strTemp.Empty();
  }
}
