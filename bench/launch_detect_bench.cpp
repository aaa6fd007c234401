// The automatic detection's walk beside find(1) over the same generated tree
// in the same run, round by round: 100,100 directories (100 top ones of
// 1,000 each), a small file in every tenth, the detection list's programs
// planted here and there, a hidden directory and a symbolic link loop.
//   ours: CAppTreeScanner with the shipped detection list, and the progress
//         function the progress window uses (a clock check per directory).
//   find: find ROOT -name '.*' -prune -o ( -name A -o -name B ... ) -type f
//         -print, the same search (hidden directories skipped, links not
//         followed), its output to a file.
// Who goes first alternates round by round. Prints every round, then for
// each order the first, best and median round with the ratio ours/find.
// find is another program: with WENDARO_BENCH_CLOCK=cpu both sides are read
// from the processor time of this process and its children (find's own),
// else from the wall clock.
//
//   launch_detect_bench [rounds] [detection list]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/AppDetection.h"

#include "bench/Rounds.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kTop = 100;
constexpr int kEach = 1000;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MakeTree(const fs::path& root, const std::vector<std::string>& names) {
  for (int t = 0; t < kTop; ++t) {
    fs::path top = root / ("d" + std::to_string(t));
    for (int e = 0; e < kEach; ++e) {
      fs::path dir = top / ("s" + std::to_string(e));
      fs::create_directories(dir);
      if (e % 10 == 0) std::ofstream(dir / "readme.txt") << "x";
    }
  }
  for (size_t i = 0; i < names.size(); ++i)
    std::ofstream(root / ("d" + std::to_string(i * 3 % kTop)) / ("s" + std::to_string(i * 37 % kEach)) /
                  names[i])
        << "#!/bin/sh\n";
  fs::create_directories(root / ".cache/s1");
  std::ofstream(root / ".cache/s1" / names[0]) << "#!/bin/sh\n";
  fs::create_directory_symlink(root, root / "d0/s0/loop");
}

// Runs argv with its output in pszOut; the exit status.
int Run(const std::vector<std::string>& args, const char* pszOut) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, pszOut, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long CountLines(const char* pszPath) {
  std::ifstream file(pszPath);
  long n = 0;
  std::string line;
  while (std::getline(file, line)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string listPath =
      argc > 2 ? argv[2] : std::string(WENDARO_SOURCE_DIR) + "/resources/defaults/autodtct.dat";
  CStringList names, descriptions;
  if (!ReadDetectionList(listPath.c_str(), names, descriptions)) {
    std::fprintf(stderr, "cannot read %s\n", listPath.c_str());
    return 1;
  }
  std::vector<std::string> nameList;
  POSITION pos = names.GetHeadPosition();
  while (pos) nameList.push_back(names.GetNext(pos).str());

  fs::path work = fs::temp_directory_path() / ("wendaro-detect-bench-" + std::to_string(getpid()));
  fs::path root = work / "tree";
  std::string out = (work / "find.out").string();
  auto made = std::chrono::steady_clock::now();
  MakeTree(root, nameList);
  std::printf("tree: %d directories, %zu names to look for, made in %.1f s\n", kTop * kEach + kTop + 3,
              nameList.size(), Seconds(made));

  std::vector<std::string> findArgs{"find", root.string(), "-name", ".*", "-prune", "-o", "("};
  for (size_t i = 0; i < nameList.size(); ++i) {
    if (i) findArgs.push_back("-o");
    findArgs.push_back("-name");
    findArgs.push_back(nameList[i]);
  }
  for (const char* a : {")", "-type", "f", "-print"}) findArgs.push_back(a);

  constexpr bench::Timing kTiming = bench::Timing::WithChildren;
  std::printf("%d rounds, who goes first alternating; %s\n", nRounds, bench::ClockName(kTiming));
  bench::Table table("launch_detect_bench");
  table.AddRow("detection walk", "find(1) over the same tree", "s", bench::Better::Lower, 0, 0, kTiming);
  for (int r = 0; r < nRounds; ++r) {
    CAppTreeScanner scanner(names, descriptions);
    long long nChecks = 0;
    auto lastShown = std::chrono::steady_clock::now();
    scanner.SetProgress([&](const CString&) {
      auto now = std::chrono::steady_clock::now();
      if (now - lastShown >= std::chrono::milliseconds(40)) lastShown = now;
      ++nChecks;
      return true;
    });
    CStringList found, foundDescriptions;
    double ours = 0, theirs = 0;
    int rc = 0;
    bench::InOrder(
        r,
        [&] {
          bench::Stopwatch watch(kTiming);
          scanner.Scan(root.c_str(), found, foundDescriptions);
          ours = watch.Seconds();
        },
        [&] {
          bench::Stopwatch watch(kTiming);
          rc = Run(findArgs, out.c_str());
          theirs = watch.Seconds();
        });
    long nFind = CountLines(out.c_str());
    std::printf(
        "round %d (%s first): ours %.3f s (%ld directories, %d found)  find %.3f s (exit %d, %ld found)  "
        "ratio "
        "%.2f\n",
        r + 1, bench::OursFirst(r) ? "ours" : "find", ours, scanner.GetDirectoryCount(), found.GetCount(),
        theirs, rc, nFind, ours / theirs);
    table.Add("detection walk", r, ours, theirs);
  }
  table.Print();
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
