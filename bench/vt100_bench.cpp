// VT100 throughput on a generated stream of about 50 MB (text lines, SGR
// colours and renditions, cursor addressing, scrolling regions, erasing,
// inserted and deleted lines, scrolling into the history), through the
// Telnet window's engine as the client feeds it (4 KB chunks, a view that
// takes every invalidation), side by side with libvterm's screen layer on the
// same bytes in the same chunks, round by round (who goes first alternating),
// and their ratio: for each order the first, best and median round. libvterm
// comes from Debian's libvterm-dev; without it only our figure is printed.
//
// Then the Telnet command layer's pass over a chunk of IAC bytes (0xFF), at
// 16, 64 and 256 KB: the time per byte stays flat when the pass is linear.
//
//   vt100_bench [megabytes]   (default 50)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "telnet/TelnetClient.h"
#include "telnet/TelnetProtocol.h"
#include "telnet/TerminalDisplay.h"
#include "telnet/VT100Terminal.h"

#include "bench/Rounds.h"

#ifdef WENDARO_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

double Now() { return bench::Now(); }

constexpr size_t kChunk = 4096;
constexpr int kRounds = 6;

// A live 24-row view that only counts what it is asked.
class CountingDisplay : public CTerminalDisplay {
 public:
  int GetVisibleRows() override { return 24; }
  int GetFirstLine() override { return 176; }
  void InvalidateLine(int) override { ++invalidations; }
  void InvalidateAll() override { ++invalidations; }
  void ShowCaret() override {}
  void HideCaret() override {}
  void SetCaretPos(int, int) override { ++carets; }
  long invalidations = 0;
  long carets = 0;
};

std::string Text(std::mt19937& rng, int n) {
  static const char* kWords[] = {"drwxr-xr-x", "root",    "4096",  "Jan",      "12:01",    "README",
                                 "src",        "include", "total", "make[1]:", "Entering", "directory",
                                 "gcc",        "-O2",     "-c",    "main.c"};
  std::string s;
  while (static_cast<int>(s.size()) < n) {
    s += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    s += ' ';
  }
  s.resize(static_cast<size_t>(n));
  return s;
}

std::string Csi(const std::string& body) { return "\x1b[" + body; }

// One screenful of a kind picked at random: a listing scrolling by, a coloured
// listing, a full-screen program redrawing with a scrolling region, or an
// editor inserting and deleting lines.
std::string Screenful(std::mt19937& rng) {
  std::string s;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  switch (pick(4)) {
    case 0:
      for (int i = 0; i < 24; ++i) s += Text(rng, 20 + pick(59)) + "\r\n";
      break;
    case 1:
      for (int i = 0; i < 24; ++i) {
        s += Csi(std::to_string(30 + pick(8)) + (pick(2) ? ";1m" : "m")) + Text(rng, 10 + pick(20));
        s += Csi("0m ") + Text(rng, 10 + pick(30)) + "\r\n";
      }
      break;
    case 2:
      s += Csi("H") + Csi("2J") + Csi("7m") + Text(rng, 79) + Csi("0m");
      s += Csi("2;23r");
      for (int i = 0; i < 30; ++i) {
        s += Csi(std::to_string(2 + pick(22)) + ";" + std::to_string(1 + pick(40)) + "H");
        s += Csi(pick(2) ? "K" : "1K") + Text(rng, 10 + pick(30));
        if (pick(3) == 0) s += Csi("23;1H") + "\n" + Text(rng, 40);
        if (pick(5) == 0) s += Csi("2;1H") + "\x1bM";
      }
      s += Csi("r") + Csi("24;1H") + Csi("J");
      break;
    default:
      for (int i = 0; i < 20; ++i) {
        s += Csi(std::to_string(1 + pick(24)) + ";1H");
        s += pick(2) ? Csi(std::to_string(1 + pick(3)) + "L") : Csi(std::to_string(1 + pick(3)) + "M");
        s += Csi(std::to_string(32 + pick(4)) + "m") + Text(rng, 30 + pick(40)) + Csi("m");
        s += "\x1b"
             "7" +
             Csi("24;70H") + Text(rng, 8) +
             "\x1b"
             "8\t" +
             Text(rng, 5);
      }
      break;
  }
  return s;
}

std::string Stream(size_t bytes) {
  std::mt19937 rng(1998);
  std::string s;
  s.reserve(bytes + 8192);
  while (s.size() < bytes) s += Screenful(rng);
  return s;
}

double RunOurs(const std::string& stream, long& checksum) {
  CountingDisplay view;
  CVT100Terminal term;
  term.m_pView = &view;
  const double start = Now();
  for (size_t at = 0; at < stream.size(); at += kChunk)
    FeedTerminalChunk(term, stream.data() + at, std::min(kChunk, stream.size() - at));
  double t = Now() - start;
  checksum = view.invalidations + term.GetCursorRow() + term.GetLineChars(199)[0];
  return t;
}

#ifdef WENDARO_HAVE_VTERM
double RunVterm(const std::string& stream, long& checksum) {
  VTerm* vt = vterm_new(24, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  const double start = Now();
  for (size_t at = 0; at < stream.size(); at += kChunk)
    vterm_input_write(vt, stream.data() + at, std::min(kChunk, stream.size() - at));
  vterm_screen_flush_damage(screen);
  double t = Now() - start;
  VTermScreenCell cell;
  vterm_screen_get_cell(screen, VTermPos{23, 0}, &cell);
  checksum = static_cast<long>(cell.chars[0]);
  vterm_free(vt);
  return t;
}
#endif

// Nanoseconds per byte of the command layer over n bytes of 0xFF.
double IacPass(size_t n) {
  std::string chunk(n, '\xff');
  std::string data, replies;
  int reps = static_cast<int>(std::max<size_t>(1, (64u << 20) / n));
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const double start = Now();
    for (int i = 0; i < reps; ++i) {
      CTelnetProtocol protocol;
      data.clear();
      replies.clear();
      protocol.Receive(reinterpret_cast<const BYTE*>(chunk.data()), static_cast<int>(n), data, replies);
    }
    best = std::min(best, (Now() - start) / reps);
    if (data.size() != n / 2) std::abort();
  }
  return best * 1e9 / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 50;
  std::string stream = Stream(mb << 20);
  double size = static_cast<double>(stream.size()) / (1 << 20);
  std::printf("stream: %.1f MB of VT100 output\n", size);
  long checksum = 0;
  std::printf("%d rounds, who goes first alternating; %s\n", kRounds, bench::ClockName());
#ifdef WENDARO_HAVE_VTERM
  bench::Table table("vt100_bench");
  table.AddRow("VT100 stream", "libvterm's screen layer on the same chunks", "MB/s", bench::Better::Higher,
               5.0);
#endif
  for (int round = 0; round < kRounds; ++round) {
    double ours = 0;
#ifdef WENDARO_HAVE_VTERM
    long vtChecksum = 0;
    double theirs = 0;
    bench::InOrder(
        round, [&] { ours = RunOurs(stream, checksum); }, [&] { theirs = RunVterm(stream, vtChecksum); });
    table.Add("VT100 stream", round, size / ours, size / theirs);
    std::printf(
        "round %d (%s first): wendaro CVT100Terminal %8.1f MB/s   libvterm %8.1f MB/s   ratio %.2fx\n",
        round + 1, bench::OursFirst(round) ? "ours" : "libvterm", size / ours, size / theirs, theirs / ours);
#else
    ours = RunOurs(stream, checksum);
    std::printf("round %d: wendaro CVT100Terminal %8.1f MB/s\n", round + 1, size / ours);
#endif
  }
  std::printf("checksum %ld\n", checksum);
#ifdef WENDARO_HAVE_VTERM
  table.Print();
#else
  std::printf("libvterm not found (libvterm-dev): no comparison\n");
#endif
  for (size_t kb : {16, 64, 256}) {
    double ns = IacPass(kb << 10);
    std::printf("IAC pass over %3zu KB of 0xFF: %8.1f us (%.2f ns/byte)\n", kb, ns * (kb << 10) / 1000.0, ns);
  }
  return 0;
}
