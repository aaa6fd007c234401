// File transfers over loopback, ours beside Python's standard library on the
// same files in the same run:
//   ftp get:   a RETR from pyftpdlib (active mode, binary) into a local file,
//              by the FTP window's client (CFtpClient) and by ftplib;
//   ftp put:   a STOR of the same file to pyftpdlib, by CFtpClient and by
//              ftplib;
//   http get:  the file from "python3 -m http.server" into a local file, by
//              the browser's client saving a download (CHttpClient) and by
//              urllib with shutil.copyfileobj;
//   http read: the same body read and dropped, by the client's receiver
//              interface and by urllib: the clients alone, without the disk.
// Every transfer is timed from its command to its end (the login is not),
// on the wall clock always (Python times its own side);
// ours includes writing the file safely (fsync before the rename), Python's
// does not. Each round runs every transfer both ways, alternating who goes
// first round by round; every copy is compared with the original. Prints
// each round, then the first round, the best and the median, with the ratio
// ours / Python (below 1.0: ours is faster; the target is at most 1.0), and
// a RESULT line per transfer.
//
//   transfer_bench [MiB] [rounds] [transfer]   (default 200, 5, all three)
//
// Needs /usr/bin/python3 with pyftpdlib (Debian python3-pyftpdlib).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "net/FtpClient.h"
#include "net/HttpClient.h"
#include "net/NetApi.h"
#include "net/Url.h"
#include "net/WebMessages.h"
#include "platform/core/CoreApp.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Wnd.h"
#include "tests/net/http/PythonHttpServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FtpServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/ScriptedServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using httptest::kPython;
constexpr int kWaitMs = 600000;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Deterministic bytes that do not compress or repeat.
bool WriteTestFile(const std::string& path, size_t nBytes) {
  std::ofstream out(path, std::ios::binary);
  std::vector<uint64_t> block(1 << 17);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (size_t done = 0; done < nBytes;) {
    for (uint64_t& v : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      v = x;
    }
    size_t n = std::min(nBytes - done, block.size() * sizeof(uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    done += n;
  }
  return static_cast<bool>(out);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb || fs::file_size(a) != fs::file_size(b)) return false;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
      return false;
  }
  return true;
}

// Runs until done() or the wait ends; done()'s last answer.
bool RunUntil(const std::function<bool()>& done) {
  Clock::time_point start = Clock::now();
  AfxRunNestedLoop([&] { return !done() && Seconds(start) * 1000 < kWaitMs; });
  return done();
}

// A program's standard output, or "" when it failed (run without a shell).
std::string Output(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return "";
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "";
  return out;
}

// The FTP window's part: what the client reports, kept.
class FtpOwner : public CWnd, public CFtpClientOwner {
 public:
  FtpOwner() { CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr); }
  ~FtpOwner() override { DestroyWindow(); }
  CWnd* GetFtpStatusWindow() override { return this; }
  void SetStatusText(const char* pszText, int) override { m_strStatus = pszText; }
  void UpdateProgress(long long nBytes) override { m_nProgress = nBytes; }
  LRESULT SendNlst() override { return 0; }
  void ClearBusy() override {}
  int GetListingMode() override { return 1; }
  void SetRefreshAfterDelete() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FTP_STATUS) m_statuses.push_back(static_cast<int>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int Count(int nStatus) const {
    return static_cast<int>(std::count(m_statuses.begin(), m_statuses.end(), nStatus));
  }

  std::vector<int> m_statuses;
  CString m_strStatus;
  long long m_nProgress = 0;
};

// The web view's part: the final report of a transfer.
class WebOwner : public CWnd {
 public:
  WebOwner() { CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr); }
  ~WebOwner() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_WEB_LOAD_DONE || message == WM_WEB_CONNECT_FAILED || message == WM_WEB_ERROR ||
        message == WM_WEB_UNKNOWN_TYPE)
      m_nFinal = message;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  UINT m_nFinal = 0;
};

struct Setup {
  std::string root, local, original;
  int ftpPort = 0, httpPort = 0;
};

// Our client, logged in; one command at a time. -1 when it failed.
double OursFtp(const char* pszCommand, int nKind, const std::string& localFile) {
  FtpOwner owner;
  CFtpClient client(&owner, "127.0.0.1", "joe", "secret");
  if (!client.Connect() || !RunUntil([&] {
        return owner.Count(FTP_STATUS_LOGGED_IN) + owner.Count(FTP_STATUS_LOGIN_FAILED) > 0;
      }) ||
      owner.Count(FTP_STATUS_LOGGED_IN) == 0)
    return -1;
  client.DoCommand("type I", FTP_CMD_TYPE);
  if (!RunUntil([&] { return owner.Count(FTP_STATUS_COMPLETE) == 1; })) return -1;
  client.SetLocalFile(localFile.c_str());
  Clock::time_point start = Clock::now();
  client.DoCommand(pszCommand, nKind);
  if (!RunUntil(
          [&] { return owner.Count(FTP_STATUS_COMPLETE) == 2 || owner.Count(FTP_STATUS_CONNECTION_LOST); }))
    return -1;
  double t = Seconds(start);
  return client.GetReplyClass() == FTP_REPLY_OK ? t : -1;
}

// Takes a body and drops it, as an inline image loader takes one.
class Discard : public CHttpImageReceiver {
 public:
  void OnData(CHttpClient*, const char*, int nCount) override { m_nBytes += nCount; }
  void OnDone(CHttpClient*, int) override { m_bDone = true; }
  void OnError(CHttpClient*, int) override { m_bFailed = true; }
  void OnRedirect(CHttpClient*) override { m_bFailed = true; }
  void OnNotModified(CHttpClient*) override { m_bFailed = true; }
  void OnAuthRequired(CHttpClient*) override { m_bFailed = true; }
  long long m_nBytes = 0;
  bool m_bDone = false;
  bool m_bFailed = false;
};

// Into the local file, or read and dropped when there is none.
double OursHttp(const Setup& s, const std::string& localFile) {
  WebOwner owner;
  Discard discard;
  CHttpClient client(&owner, nullptr);
  std::string url = "http://127.0.0.1:" + std::to_string(s.httpPort) + "/big.bin";
  if (!ParseUrl(url.c_str(), &client.request.url)) return -1;
  if (localFile.empty())
    client.receiver = &discard;
  else
    client.request.saveFile = localFile.c_str();
  Clock::time_point start = Clock::now();
  if (!client.Connect("127.0.0.1", s.httpPort) ||
      !RunUntil([&] { return owner.m_nFinal != 0 || discard.m_bDone || discard.m_bFailed; }))
    return -1;
  double t = Seconds(start);
  if (localFile.empty())
    return discard.m_bDone && discard.m_nBytes == static_cast<long long>(fs::file_size(s.original)) ? t : -1;
  return owner.m_nFinal == WM_WEB_LOAD_DONE ? t : -1;
}

// Python's side: the script times the transfer itself and prints seconds.
double Python(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> all = {kPython, "-c", script};
  all.insert(all.end(), args.begin(), args.end());
  std::string out = Output(all);
  return out.empty() ? -1 : std::atof(out.c_str());
}

const char kPyFtpGet[] =
    "import ftplib,sys,time\n"
    "f=ftplib.FTP();f.connect('127.0.0.1',int(sys.argv[1]));f.login('joe','secret');f.set_pasv(False)\n"
    "t=time.perf_counter()\n"
    "with open(sys.argv[2],'wb') as o: f.retrbinary('RETR big.bin',o.write)\n"
    "print(time.perf_counter()-t);f.quit()\n";
const char kPyFtpPut[] =
    "import ftplib,sys,time\n"
    "f=ftplib.FTP();f.connect('127.0.0.1',int(sys.argv[1]));f.login('joe','secret');f.set_pasv(False)\n"
    "t=time.perf_counter()\n"
    "with open(sys.argv[2],'rb') as i: f.storbinary('STOR up.bin',i)\n"
    "print(time.perf_counter()-t);f.quit()\n";
const char kPyHttpGet[] =
    "import shutil,sys,time,urllib.request\n"
    "t=time.perf_counter()\n"
    "with urllib.request.urlopen(sys.argv[1]) as r, open(sys.argv[2],'wb') as o: shutil.copyfileobj(r,o)\n"
    "print(time.perf_counter()-t)\n";
const char kPyHttpRead[] =
    "import sys,time,urllib.request\n"
    "t=time.perf_counter();n=0\n"
    "with urllib.request.urlopen(sys.argv[1]) as r:\n"
    "  while True:\n"
    "    b=r.read(65536)\n"
    "    if not b: break\n"
    "    n+=len(b)\n"
    "print(time.perf_counter()-t if n==int(sys.argv[2]) else -1)\n";

using Times = std::map<std::string, double>;
std::vector<const char*> kSteps = {"ftp get", "ftp put", "http get", "http read"};

// One transfer both ways, in the order given; false when a copy differs or
// a transfer failed.
bool RunStep(const Setup& s, const std::string& step, bool bOursFirst, Times& ours, Times& python) {
  const std::string copy = s.local + "/copy.bin";
  const std::string uploaded = s.root + "/up.bin";
  auto runOurs = [&] {
    fs::remove(copy);
    fs::remove(uploaded);
    if (step == "ftp get") {
      ours[step] = OursFtp("retr big.bin", FTP_CMD_RETR, copy);
      return ours[step] >= 0 && SameFile(copy, s.original);
    }
    if (step == "ftp put") {
      ours[step] = OursFtp("stor up.bin", FTP_CMD_STOR, s.original);
      return ours[step] >= 0 && SameFile(uploaded, s.original);
    }
    if (step == "http read") {
      ours[step] = OursHttp(s, "");
      return ours[step] >= 0;
    }
    ours[step] = OursHttp(s, copy);
    return ours[step] >= 0 && SameFile(copy, s.original);
  };
  auto runPython = [&] {
    fs::remove(copy);
    fs::remove(uploaded);
    if (step == "ftp get") {
      python[step] = Python(kPyFtpGet, {std::to_string(s.ftpPort), copy});
      return python[step] >= 0 && SameFile(copy, s.original);
    }
    if (step == "ftp put") {
      python[step] = Python(kPyFtpPut, {std::to_string(s.ftpPort), s.original});
      return python[step] >= 0 && SameFile(uploaded, s.original);
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(s.httpPort) + "/big.bin";
    if (step == "http read") {
      python[step] = Python(kPyHttpRead, {url, std::to_string(fs::file_size(s.original))});
      return python[step] >= 0;
    }
    python[step] = Python(kPyHttpGet, {url, copy});
    return python[step] >= 0 && SameFile(copy, s.original);
  };
  bool ok = bOursFirst ? runOurs() && runPython() : runPython() && runOurs();
  if (!ok) std::fprintf(stderr, "%s: a transfer failed or its copy differs\n", step.c_str());
  return ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t nMiB = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 200;
  const int nRounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (argc > 3) kSteps = {argv[3]};
  AfxInitCoreApp(argc, argv);
  if (!testsupport::PyFtpd::Available()) {
    std::fprintf(stderr, "%s\n", testsupport::PyFtpd::kMissing);
    return 1;
  }
  g_pNetApi = new CNetApi;
  if (!g_pNetApi->LoadWinsock("wsock32.dll")) return 1;

  testsupport::TempDir dir;
  Setup s;
  s.root = dir.File("root");
  s.local = dir.File("local");
  fs::create_directories(s.root);
  fs::create_directories(s.local);
  fs::create_directories(dir.File("run"));
  s.original = s.root + "/big.bin";
  if (!WriteTestFile(s.original, nMiB << 20)) return 1;
  testsupport::PyFtpd ftpd(s.root, dir.File("run"), "joe", "secret");
  httptest::PythonHttpServer httpd(s.root);
  if (!ftpd.Up() || !httpd.Up()) {
    std::fprintf(stderr, "the servers did not start\n%s\n", ftpd.Log().c_str());
    return 1;
  }
  s.ftpPort = ftpd.Port();
  s.httpPort = httpd.Port();
  testsupport::PortMapGuard portMap(std::map<int, int>{{21, s.ftpPort}});

  std::printf("%zu MiB over loopback, %d rounds; seconds per transfer (ours / Python)\n", nMiB, nRounds);
  std::vector<Times> ours(static_cast<size_t>(nRounds)), python(static_cast<size_t>(nRounds));
  // The target: no slower than Python, though ours also fsyncs what it
  // writes (the reads that write nothing have no fsync on either side).
  bench::Table table("transfer_bench");
  for (const char* step : kSteps) {
    const bool bWrites = std::string(step) != "http read";
    table.AddRow(step,
                 std::string(std::string(step).rfind("ftp", 0) == 0 ? "Python ftplib" : "Python urllib") +
                     (bWrites ? " (ours also fsyncs)" : ""),
                 "s", bench::Better::Lower, 1.0, 0, bench::Timing::Wall);
  }
  for (int r = 0; r < nRounds; ++r) {
    std::printf("round %d:", r + 1);
    for (size_t i = 0; i < kSteps.size(); ++i) {
      // Who goes first alternates by round.
      if (!RunStep(s, kSteps[i], bench::OursFirst(r), ours[static_cast<size_t>(r)],
                   python[static_cast<size_t>(r)]))
        return 1;
      table.Add(kSteps[i], r, ours[static_cast<size_t>(r)][kSteps[i]],
                python[static_cast<size_t>(r)][kSteps[i]]);
      std::printf("  %s %.3f / %.3f", kSteps[i], ours[static_cast<size_t>(r)][kSteps[i]],
                  python[static_cast<size_t>(r)][kSteps[i]]);
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  std::printf("\n%-10s %10s %10s %6s   %10s %10s %6s   %10s %10s %6s\n", "transfer", "ours 1st", "Py 1st",
              "ratio", "ours best", "Py best", "ratio", "ours med", "Py med", "ratio");
  for (const char* step : kSteps) {
    std::vector<double> o, p;
    for (int r = 0; r < nRounds; ++r) {
      o.push_back(ours[static_cast<size_t>(r)][step]);
      p.push_back(python[static_cast<size_t>(r)][step]);
    }
    double bo = *std::min_element(o.begin(), o.end()), bp = *std::min_element(p.begin(), p.end());
    double mo = Median(o), mp = Median(p);
    std::printf("%-10s %9.3fs %9.3fs %6.2f   %9.3fs %9.3fs %6.2f   %9.3fs %9.3fs %6.2f\n", step, o[0], p[0],
                o[0] / p[0], bo, bp, bo / bp, mo, mp, mo / mp);
  }
  table.Print();
  delete g_pNetApi;
  g_pNetApi = nullptr;
  return 0;
}
