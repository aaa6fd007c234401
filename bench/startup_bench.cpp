// Start-up: the time from exec to the first mapped, visible main window of
// Wendaro (a fresh home directory each time, the network taken as up) and of
// a minimal Qt MDI program (bench/minimal_mdi), started alternately, ten
// pairs by default, who goes first alternating. The X server is polled every
// millisecond over Xlib for a viewable top-level window of the started
// process (by its _NET_WM_PID) of main-window size. Without a display an
// Xvfb of its own is started. Prints every pair, both medians and their
// ratio, and for each order the first, best and median pair (the target is
// at most 1.2). The wall clock decides; beside it the processor time the
// started program's threads had had by then (from /proc), which a busy
// machine disturbs less.
//
//   startup_bench [pairs] [wendaro] [minimal_mdi]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/Rounds.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

long PidOf(Display* d, Window w) {
  static Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && items == 1)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

// A viewable window of the process at least of main-window size, at the
// top level or one level down (under a window manager's frame).
bool HasMainWindow(Display* d, Window parentWindow, pid_t pid, int depth) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, parentWindow, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (a.width >= 300 && a.height >= 200 && PidOf(d, children[i]) == pid)
      found = true;
    else if (depth > 0)
      found = HasMainWindow(d, children[i], pid, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

struct Start {
  double ms = -1;     // wall clock, exec to the window
  double cpuMs = -1;  // processor time of all its threads by then
  bool ok = false;
};

// The processor time a process's threads have had so far (the scheduler's
// own count, in nanoseconds, from /proc).
double CpuMsOf(pid_t pid) {
  double ns = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    if (FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r")) {
      unsigned long long run = 0;
      if (std::fscanf(f, "%llu", &run) == 1) ns += static_cast<double>(run);
      std::fclose(f);
    }
  }
  return ns / 1e6;
}

// Starts the program with a fresh home and runtime directory and waits for
// its main window; then ends it.
Start TimeStart(Display* d, const std::string& program) {
  char home[] = "/tmp/wendaro-startup-home.XXXXXX";
  char runtime[] = "/tmp/wendaro-startup-run.XXXXXX";
  Start result;
  if (!mkdtemp(home) || !mkdtemp(runtime)) return result;
  chmod(runtime, 0700);
  // The network counts as up: no dialling.
  std::string ini = home;
  ini += "/pavlune.ini";
  if (FILE* f = std::fopen(ini.c_str(), "wb")) {
    std::fputs("[Winsock]\r\nInitType=None\r\n", f);
    std::fclose(f);
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (!std::strncmp(*e, "WENDARO_HOME=", 13) || !std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) ||
        !std::strncmp(*e, "QT_QPA_PLATFORM=", 16))
      continue;
    env.push_back(*e);
  }
  std::string homeVar = "WENDARO_HOME=", runtimeVar = "XDG_RUNTIME_DIR=";
  homeVar += home;
  runtimeVar += runtime;
  env.push_back(homeVar);
  env.push_back(runtimeVar);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    const Window root = DefaultRootWindow(d);
    while (Clock::now() - start < std::chrono::seconds(30)) {
      if (HasMainWindow(d, root, pid, 2)) {
        result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        result.cpuMs = CpuMsOf(pid);
        result.ok = true;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (pid > 0) {
      kill(pid, SIGTERM);
      for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  fs::remove_all(runtime, ec);
  return result;
}

// An X server of our own when there is no display: its number comes back
// through -displayfd.
pid_t StartXvfb(std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  std::string fd = std::to_string(fds[1]);
  char arg0[] = "Xvfb";
  char displayfd[] = "-displayfd";
  char screen[] = "-screen";
  char zero[] = "0";
  char size[] = "1280x1024x24";
  char nolisten[] = "-nolisten";
  char tcp[] = "tcp";
  char* argv[] = {arg0, displayfd, fd.data(), screen, zero, size, nolisten, tcp, nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv, environ) != 0) return 0;
  close(fds[1]);
  char buf[32] = {0};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  if (n <= 0) return pid;
  display = ":";
  display.append(buf, static_cast<size_t>(n));
  while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
  return pid;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string wendaro = argc > 2 ? argv[2] : WENDARO_PROGRAM;
  const std::string minimal = argc > 3 ? argv[3] : MINIMAL_MDI_PROGRAM;
  pid_t xvfb = 0;
  const char* display = std::getenv("DISPLAY");
  std::string own;
  if (!display || !*display) {
    xvfb = StartXvfb(own);
    if (own.empty()) {
      std::fprintf(stderr, "startup_bench: no display and no Xvfb\n");
      return 1;
    }
    setenv("DISPLAY", own.c_str(), 1);
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "startup_bench: cannot open the display %s\n", std::getenv("DISPLAY"));
    if (xvfb > 0) kill(xvfb, SIGTERM);
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  std::printf("startup_bench: %d pairs on %s%s, who goes first alternating; wall clock\n  %s\n  %s\n", pairs,
              std::getenv("DISPLAY"), xvfb > 0 ? " (Xvfb of its own)" : "", wendaro.c_str(), minimal.c_str());
  bench::Table table("startup_bench");
  const char* kRow = "start-up, exec to main window";
  const char* kCpuRow = "processor time to main window";
  table.AddRow(kRow, "a minimal Qt MDI program", "ms", bench::Better::Lower, 1.2, 0, bench::Timing::Wall);
  table.AddRow(kCpuRow, "a minimal Qt MDI program", "ms", bench::Better::Lower, 0, 0,
               bench::Timing::ProgramCpu);
  std::vector<double> ours, peer;
  bool ok = true;
  for (int r = 0; r < pairs; ++r) {
    Start o, p;
    bench::InOrder(
        r, [&] { o = TimeStart(d, wendaro); }, [&] { p = TimeStart(d, minimal); });
    if (!o.ok || !p.ok) {
      std::printf("pair %d: %s showed no main window\n", r + 1, !o.ok ? "Wendaro" : "the minimal program");
      ok = false;
      continue;
    }
    ours.push_back(o.ms);
    peer.push_back(p.ms);
    table.Add(kRow, r, o.ms, p.ms);
    table.Add(kCpuRow, r, o.cpuMs, p.cpuMs);
    table.PrintRound(r);
  }
  if (!ours.empty())
    std::printf("\nmedians: Wendaro %.1f ms, minimal Qt MDI program %.1f ms, ratio %.2f\n", Median(ours),
                Median(peer), Median(ours) / Median(peer));
  table.Print();
  XCloseDisplay(d);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return ok ? 0 : 1;
}
