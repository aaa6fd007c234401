#include "platform/core/Launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Looks the program up in PATH before forking, so that the child has nothing
// to allocate. Returns an empty string when it is not found.
std::string ResolveProgram(const char* pszProgram) {
  std::string name(pszProgram);
  if (name.find('/') != std::string::npos) return name;
  const char* pszPath = std::getenv("PATH");
  std::string path = pszPath ? pszPath : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = path.find(':', start);
    std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string();
}

void WriteError(int fd, int error) {
  ssize_t n;
  do {
    n = ::write(fd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
}

// Runs in the grandchild: only async-signal-safe calls from here on.
[[noreturn]] void ExecChild(int errorFd, const char* pszPath, char* const* argv, const char* pszDirectory) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  // Descriptors the caller left inheritable (sockets, files) must not leak
  // into the program; the error pipe is already close-on-exec.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (pszDirectory && *pszDirectory && ::chdir(pszDirectory) != 0) {
    WriteError(errorFd, errno);
    ::_exit(127);
  }
  ::execve(pszPath, argv, environ);
  WriteError(errorFd, errno);
  ::_exit(127);
}

}  // namespace

BOOL AfxLaunchProgram(const char* pszProgram, const std::vector<CString>& args, const char* pszDirectory,
                      int* pnError) {
  auto fail = [pnError](int error) {
    if (pnError) *pnError = error;
    return FALSE;
  };
  if (!pszProgram || !*pszProgram) return fail(ENOENT);
  std::string path = ResolveProgram(pszProgram);
  if (path.empty()) return fail(ENOENT);

  // Everything the child needs is built before the fork.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(pszProgram));
  for (const CString& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string directory = pszDirectory ? pszDirectory : "";

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errno);

  // Fork twice: the middle process ends at once, so the program is adopted
  // by init and never lingers as our zombie.
  pid_t middle = ::fork();
  if (middle < 0) {
    int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return fail(error);
  }
  if (middle == 0) {
    ::close(fds[0]);
    ::setsid();
    pid_t child = ::fork();
    if (child < 0) {
      WriteError(fds[1], errno);
      ::_exit(1);
    }
    if (child == 0) ExecChild(fds[1], path.c_str(), argv.data(), directory.c_str());
    ::_exit(0);
  }

  ::close(fds[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without data when exec succeeded.
  int error = 0;
  ssize_t n;
  do {
    n = ::read(fds[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  if (n == static_cast<ssize_t>(sizeof error)) return fail(error ? error : ECHILD);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail(ECHILD);
  return TRUE;
}

CString AfxFindProgram(const char* pszProgram) {
  if (!pszProgram || !*pszProgram) return CString();
  std::string path = ResolveProgram(pszProgram);
  return !path.empty() && IsExecutableFile(path) ? CString(path) : CString();
}

CString AfxJoinCommandLine(const std::vector<CString>& args) {
  std::string out;
  for (const CString& arg : args) {
    if (!out.empty()) out += ' ';
    const std::string& s = arg.str();
    if (!s.empty() && s.find_first_of(" \t\"") == std::string::npos) {
      out += s;
      continue;
    }
    // Inside quotes, backslashes are literal except before a quote, where
    // they are doubled and the quote escaped; the closing quote doubles
    // the backslashes before it too.
    out += '"';
    size_t backslashes = 0;
    for (char ch : s) {
      if (ch == '\\') {
        ++backslashes;
        continue;
      }
      if (ch == '"') {
        out.append(backslashes * 2 + 1, '\\');
        out += '"';
      } else {
        out.append(backslashes, '\\');
        out += ch;
      }
      backslashes = 0;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
  }
  return CString(out);
}

std::vector<CString> AfxSplitCommandLine(const char* pszParams) {
  std::vector<CString> out;
  if (!pszParams) return out;
  const char* p = pszParams;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t count = 0;
        while (*p == '\\') {
          ++count;
          ++p;
        }
        if (*p == '"') {
          arg.append(count / 2, '\\');
          if (count % 2) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(count, '\\');
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    out.emplace_back(std::move(arg));
  }
  return out;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
