// The Save File window beside curl: one large file from nginx on 127.0.0.1,
// saved to disk by each, in the same run.
//
// Ours: a download window for the address with a save file, as the browser
// starts one for a document it does not show (the window shown, the body
// written beside the file and renamed over it, the file entered in the disk
// cache); timed from the start until the window has closed. The peer:
// `curl -s -o file URL` on the same address, timed from its start to its
// exit. Rounds interleave the two, alternating who goes first; the figures
// are megabytes a second, the ratio ours / curl (the target is at least
// 1.0: no slower, though ours also fsyncs the file before it is done). curl
// is another program: with WENDARO_BENCH_CLOCK=cpu both sides are read from
// the processor time of this process and its children (curl's own), else
// from the wall clock; nginx's time is on neither side.
//
//   web_download_bench [megabytes] [rounds]   (defaults 200 and 5)

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "net/NetApi.h"
#include "net/Url.h"
#include "net/WebRequest.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "tests/support/Loopback.h"
#include "web/SaveFileDlg.h"
#include "web/WebSettings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int Run(const std::vector<std::string>& args) {
  const pid_t pid = Spawn(args);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// nginx serving dir on 127.0.0.1:port, in the foreground, as this user.
pid_t StartNginx(const fs::path& run, const fs::path& root, int port) {
  const fs::path conf = run / "nginx.conf";
  std::ofstream(conf) << "worker_processes 1;\n"
                      << "pid " << (run / "nginx.pid").string() << ";\n"
                      << "error_log " << (run / "error.log").string() << ";\n"
                      << "events { worker_connections 64; }\n"
                      << "http {\n  access_log off;\n  sendfile on;\n"
                      << "  client_body_temp_path " << (run / "body").string() << ";\n"
                      << "  proxy_temp_path " << (run / "proxy").string() << ";\n"
                      << "  fastcgi_temp_path " << (run / "fastcgi").string() << ";\n"
                      << "  uwsgi_temp_path " << (run / "uwsgi").string() << ";\n"
                      << "  scgi_temp_path " << (run / "scgi").string() << ";\n"
                      << "  types { application/octet-stream bin; }\n"
                      << "  server { listen 127.0.0.1:" << port << "; root " << root.string() << "; }\n}\n";
  return Spawn({"/usr/sbin/nginx", "-q", "-p", run.string(), "-c", conf.string(), "-g", "daemon off;"});
}

bool Answers(int port) {
  return Run({"/usr/bin/curl", "-s", "-o", "/dev/null", "-r", "0-0",
              "http://127.0.0.1:" + std::to_string(port) + "/big.bin"}) == 0;
}

void Wake(HWND, UINT, UINT_PTR, DWORD) {}

// Runs the program's message loop until the download windows have closed.
void WaitForDownloads() {
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &Wake);
  AfxRunNestedLoop([] { return !CSaveFileDlg::GetOpenWindows().empty(); });
  KillTimer(nullptr, timer);
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (access("/usr/sbin/nginx", X_OK) != 0 || access("/usr/bin/curl", X_OK) != 0) {
    std::printf("nginx-light and curl are needed (scripts/bench installs them)\n");
    return 1;
  }
  static int s_argc = 1;
  AfxInitGuiApp(s_argc, argv);
  CMessageBoxScript boxes;
  const fs::path home = fs::temp_directory_path() / ("web_download_bench." + std::to_string(getpid()));
  const fs::path root = home / "site", run = home / "run", out = home / "out";
  for (const fs::path& dir : {root, run, out, home / "data"}) fs::create_directories(dir);
  g_ExeDir = (home.string() + "/").c_str();
  g_DataDir = (home.string() + "/data/").c_str();
  g_ProfileFile = (home.string() + "/pavlune.ini").c_str();
  g_pNetApi = new CNetApi;
  g_pNetApi->LoadWinsock("wsock32.dll");
  g_WebSettings.SetWebDataDirectory((home.string() + "/WWW").c_str());
  g_WebSettings.GetDataDirectory();
  {
    std::ofstream big(root / "big.bin", std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    for (long i = 0; i < megabytes; ++i) big.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  int port = 0;
  pid_t nginx = -1;
  for (int tries = 0; tries < 20 && nginx < 0; ++tries) {
    port = testsupport::FreeLoopbackPort();
    if (port == 0) continue;
    nginx = StartNginx(run, root, port);
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      usleep(20000);
      up = Answers(port);
    }
    if (!up) {
      if (nginx > 0) kill(nginx, SIGTERM), waitpid(nginx, nullptr, 0);
      nginx = -1;
    }
  }
  if (nginx < 0) {
    std::printf("nginx did not start\n");
    return 1;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
  constexpr bench::Timing kTiming = bench::Timing::WithChildren;
  std::printf("%ld MB from nginx on 127.0.0.1; figures in MB/s, ours / curl (%s)\n", megabytes,
              bench::ClockName(kTiming));

  bench::Table table("web_download_bench");
  const std::string row = std::to_string(megabytes) + " MB saved";
  table.AddRow(row, "curl (ours also fsyncs the file)", "MB/s", bench::Better::Higher, 1.0, 0, kTiming);
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    double ours = 0, peer = 0;
    const fs::path ourFile = out / "ours.bin", peerFile = out / "curl.bin";
    bench::InOrder(
        round,
        [&] {
          auto pRequest = std::make_unique<CWebRequest>();
          ParseUrl(url.c_str(), &pRequest->url);
          pRequest->saveFile = ourFile.string().c_str();
          pRequest->flags = WEBREQ_SAVE;
          bench::Stopwatch watch(kTiming);
          if (!StartDownloadWindow(std::move(pRequest))) ok = false;
          WaitForDownloads();
          ours = static_cast<double>(megabytes) / watch.Seconds();
        },
        [&] {
          bench::Stopwatch watch(kTiming);
          if (Run({"/usr/bin/curl", "-s", "-o", peerFile.string(), url}) != 0) ok = false;
          peer = static_cast<double>(megabytes) / watch.Seconds();
        });
    const auto expected = static_cast<uintmax_t>(megabytes) << 20;
    std::error_code error;
    if (fs::file_size(ourFile, error) != expected || fs::file_size(peerFile, error) != expected) ok = false;
    fs::remove(ourFile, error);
    fs::remove(peerFile, error);
    // Each round starts without the last one's cache entry.
    g_WebSettings.m_diskCache.Clear();
    table.Add(row, round, ours, peer);
    table.PrintRound(round);
  }
  kill(nginx, SIGTERM);
  waitpid(nginx, nullptr, 0);
  if (!ok || !boxes.Shown().empty()) std::printf("a download failed: %s\n", boxes.LastText().c_str());
  table.Print();
  std::error_code error;
  fs::remove_all(home, error);
  delete g_pNetApi;
  return ok ? 0 : 1;
}
