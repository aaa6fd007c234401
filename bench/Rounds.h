#pragma once
// The rounds of a benchmark that runs ours beside a peer on the same input
// in one process. Who goes first alternates round by round (ours in the
// first round, the peer in the second, ...), so neither side always pays the
// process's warm-up or always finds the caches the other one warmed.
//
// Each row keeps both figures of every round. The closing table gives, for
// the rounds where ours went first and for those where the peer did, the
// first, best and median round of ours, of the peer and of their ratio
// ours / peer; then the same over all rounds, the worst round, and whether
// every round met the row's target. Last comes one line per row starting
// "RESULT|", which scripts/bench gathers into its table:
//   RESULT|bench|row|peer|first|best|median|target|met|clock
// (first, best and median of the ratio ours / peer over all rounds; the
// clock the row's figures were read from; met is "-" for a row without a
// target). A row refused before any clock started, because one side lacked
// what it was to show, has no figures, and met is "no" only when it had a
// target to meet:
//   RESULT|bench|row: not timed, why|peer|-|-|-|target|met|clock

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// The clock the figures are read from: the wall clock, or with
// WENDARO_BENCH_CLOCK=cpu the calling thread's processor time (user and
// system), which leaves out the time other programs on a busy machine take
// from it. Both sides of a row are read from the same clock.
inline bool CpuClock() {
  static const bool cpu = [] {
    const char* v = std::getenv("WENDARO_BENCH_CLOCK");
    return v && std::strcmp(v, "cpu") == 0;
  }();
  return cpu;
}

// What a row's figures are read from.
enum class Timing {
  // Both sides run in this thread: the chosen clock (the wall clock, or the
  // thread's processor time).
  InThread,
  // A side runs another program: the thread's processor time would take it
  // as free, so with WENDARO_BENCH_CLOCK=cpu both sides are read from the
  // processor time of this process (all its threads) and of the programs it
  // ran and waited for meanwhile; else the wall clock.
  WithChildren,
  // The wall clock whatever is chosen.
  Wall,
  // The processor time each program started reports of itself.
  ProgramCpu,
};

// A clock's name, and its short name in RESULT rows.
struct ClockNames {
  const char* name;
  const char* label;
};
inline ClockNames ClockOf(Timing timing) {
  const ClockNames wall{"wall clock", "wall"};
  switch (timing) {
    case Timing::InThread:
      return CpuClock() ? ClockNames{"thread processor time", "cpu thread"} : wall;
    case Timing::WithChildren:
      return CpuClock() ? ClockNames{"processor time of the process and its children", "cpu process+children"}
                        : wall;
    case Timing::Wall:
      return wall;
    case Timing::ProgramCpu:
      return {"the program's own processor time", "cpu program"};
  }
  return wall;
}
inline const char* ClockName(Timing timing = Timing::InThread) { return ClockOf(timing).name; }

inline double ClockSeconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The processor time (user and system) of the children that have ended and
// been waited for, and of theirs.
inline double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds on the row's clock from an arbitrary start.
inline double Now(Timing timing = Timing::InThread) {
  if (timing == Timing::Wall || !CpuClock()) return ClockSeconds(CLOCK_MONOTONIC);
  if (timing == Timing::WithChildren) return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) + ChildrenSeconds();
  return ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Times steps one after another: each Ms() or Seconds() is the time since
// the last one (or the start).
class Stopwatch {
 public:
  explicit Stopwatch(Timing timing = Timing::InThread) : m_timing(timing), m_start(Now(timing)) {}
  double Seconds() {
    const double now = Now(m_timing);
    const double s = now - m_start;
    m_start = now;
    return s;
  }
  double Ms() { return Seconds() * 1000; }
  void Restart() { m_start = Now(m_timing); }

 private:
  Timing m_timing;
  double m_start;
};

// Ours goes first in rounds 0, 2, 4 ...; the peer in rounds 1, 3, 5 ...
inline bool OursFirst(int round) { return round % 2 == 0; }

// Runs the two sides of one round in that round's order.
template <class Ours, class Peer>
void InOrder(int round, Ours&& ours, Peer&& peer) {
  if (OursFirst(round)) {
    ours();
    peer();
  } else {
    peer();
    ours();
  }
}

// Milliseconds of each side of one round, timed in that round's order.
struct RoundMs {
  double ours = 0;
  double peer = 0;
};
template <class Ours, class Peer>
RoundMs TimeInOrder(int round, Ours&& ours, Peer&& peer, Timing timing = Timing::InThread) {
  RoundMs ms;
  InOrder(
      round,
      [&] {
        Stopwatch watch(timing);
        ours();
        ms.ours = watch.Ms();
      },
      [&] {
        Stopwatch watch(timing);
        peer();
        ms.peer = watch.Ms();
      });
  return ms;
}

enum class Better {
  Lower,   // a time: the ratio ours / peer should be at most the target
  Higher,  // a rate: the ratio ours / peer should be at least the target
};

class Table {
 public:
  explicit Table(std::string bench) : m_bench(std::move(bench)) {}

  // A row: what is measured, the peer beside it, the unit of both figures,
  // and the target for the ratio ours / peer (0: none); or instead a limit
  // our own figure must keep to in every round (at most it for a time, at
  // least it for a rate); and the clock both figures are read from.
  void AddRow(const std::string& name, const std::string& peer, const char* unit, Better better,
              double target = 0, double oursLimit = 0, Timing timing = Timing::InThread) {
    m_rows.push_back(Row{name, peer, unit, better, target, oursLimit, timing, {}, {}});
  }

  // The row is not timed: what one side was to show is missing, as why
  // says. Its closing lines and its RESULT line say so instead of figures.
  void Refuse(const std::string& name, const std::string& why) {
    for (Row& r : m_rows)
      if (r.name == name) r.refused = why;
  }
  bool Refused(const std::string& name) const {
    for (const Row& r : m_rows)
      if (r.name == name) return !r.refused.empty();
    return false;
  }

  // Both figures of one row in round `round` (0-based, in order).
  void Add(const std::string& name, int round, double ours, double peer) {
    for (Row& r : m_rows)
      if (r.name == name) r.rounds.push_back(Round{round, ours, peer});
  }

  // One line per round with every row's figures, ours / peer.
  void PrintRound(int round) const {
    std::printf("round %d (%s first):", round + 1, OursFirst(round) ? "ours" : "peer");
    for (const Row& r : m_rows)
      for (const Round& x : r.rounds)
        if (x.round == round)
          std::printf("  %s %.*f/%.*f", r.name.c_str(), Decimals(x.ours), x.ours, Decimals(x.peer), x.peer);
    std::printf("\n");
    std::fflush(stdout);
  }

  // Whether every row with a goal met it in every round (a row not timed
  // did not).
  bool AllMet() const {
    for (const Row& r : m_rows)
      if (HasGoal(r) && (!r.refused.empty() || (!r.rounds.empty() && !Met(r)))) return false;
    return true;
  }

  void Print() const {
    for (const Row& r : m_rows) {
      if (!r.refused.empty()) {
        std::printf("\n%s (peer: %s): not timed: %s\n", r.name.c_str(), r.peer.c_str(), r.refused.c_str());
        continue;
      }
      if (r.rounds.empty()) continue;
      std::printf("\n%s (%s, %s; peer: %s", r.name.c_str(), r.unit.c_str(), ClockName(r.timing),
                  r.peer.c_str());
      if (r.target > 0) std::printf("; target ours/peer %s", Goal(r).c_str());
      if (r.oursLimit > 0) std::printf("; target %s", Goal(r).c_str());
      std::printf(")\n");
      std::printf("  %-10s %6s  %28s  %28s  %20s\n", "order", "rounds", "ours first / best / median",
                  "peer first / best / median", "ratio first/best/med");
      for (int order = 0; order < 2; ++order) {
        std::vector<Round> part;
        for (const Round& x : r.rounds)
          if (OursFirst(x.round) == (order == 0)) part.push_back(x);
        if (!part.empty()) PrintPart(r, order == 0 ? "ours first" : "peer first", part);
      }
      PrintPart(r, "all", r.rounds);
      const Summary s = Summarize(r, r.rounds, Ratio);
      std::printf("  worst round: ratio %.2f", s.worst);
      if (HasGoal(r)) std::printf("; target %s in every round", Met(r) ? "met" : "NOT met");
      std::printf("\n");
    }
    std::printf("\n");
    for (const Row& r : m_rows) {
      if (!r.refused.empty()) {
        std::printf("RESULT|%s|%s: not timed, %s|%s|-|-|-|%s|%s|%s\n", m_bench.c_str(), r.name.c_str(),
                    r.refused.c_str(), r.peer.c_str(), Goal(r).c_str(), HasGoal(r) ? "no" : "-",
                    ClockOf(r.timing).label);
        continue;
      }
      if (r.rounds.empty()) continue;
      const Summary s = Summarize(r, r.rounds, Ratio);
      std::printf("RESULT|%s|%s|%s|%.2f|%.2f|%.2f|%s|%s|%s\n", m_bench.c_str(), r.name.c_str(),
                  r.peer.c_str(), s.first, s.best, s.median, Goal(r).c_str(),
                  HasGoal(r) ? (Met(r) ? "yes" : "no") : "-", ClockOf(r.timing).label);
    }
    std::fflush(stdout);
  }

 private:
  struct Round {
    int round;
    double ours;
    double peer;
  };
  struct Row {
    std::string name, peer, unit;
    Better better;
    double target;
    double oursLimit;
    Timing timing;
    std::vector<Round> rounds;
    // Why the row is not timed; empty when it is.
    std::string refused;
  };
  struct Summary {
    double first = 0, best = 0, median = 0, worst = 0;
  };

  static double Ratio(const Round& x) { return x.ours / x.peer; }
  static int Decimals(double v) { return v >= 100 ? 1 : v >= 1 ? 2 : 3; }

  // First, best, median and worst of one figure over some rounds; better
  // means lower for times and higher for rates (ratios included).
  template <class Figure>
  static Summary Summarize(const Row& r, const std::vector<Round>& rounds, Figure figure) {
    Summary s;
    std::vector<double> v;
    for (const Round& x : rounds) v.push_back(figure(x));
    s.first = v.front();
    std::sort(v.begin(), v.end());
    const bool lower = r.better == Better::Lower;
    s.best = lower ? v.front() : v.back();
    s.worst = lower ? v.back() : v.front();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
  }

  static void PrintPart(const Row& r, const char* label, const std::vector<Round>& part) {
    const Summary o = Summarize(r, part, [](const Round& x) { return x.ours; });
    const Summary p = Summarize(r, part, [](const Round& x) { return x.peer; });
    const Summary q = Summarize(r, part, Ratio);
    std::printf("  %-10s %6zu  %8.*f %8.*f %9.*f  %8.*f %8.*f %9.*f  %6.2f %6.2f %6.2f\n", label, part.size(),
                Decimals(o.first), o.first, Decimals(o.best), o.best, Decimals(o.median), o.median,
                Decimals(p.first), p.first, Decimals(p.best), p.best, Decimals(p.median), p.median, q.first,
                q.best, q.median);
  }

  static bool HasGoal(const Row& r) { return r.target > 0 || r.oursLimit > 0; }

  static std::string Goal(const Row& r) {
    char text[64] = "-";
    const char* op = r.better == Better::Lower ? "<=" : ">=";
    if (r.target > 0)
      std::snprintf(text, sizeof text, "%s %.2f", op, r.target);
    else if (r.oursLimit > 0)
      std::snprintf(text, sizeof text, "ours %s %g %s", op, r.oursLimit, r.unit.c_str());
    return text;
  }

  // Every round keeps to the goal.
  static bool Met(const Row& r) {
    const bool lower = r.better == Better::Lower;
    for (const Round& x : r.rounds) {
      const double ratio = Ratio(x);
      if (r.target > 0 && (lower ? ratio > r.target : ratio < r.target)) return false;
      if (r.oursLimit > 0 && (lower ? x.ours > r.oursLimit : x.ours < r.oursLimit)) return false;
    }
    return true;
  }

  std::string m_bench;
  std::vector<Row> m_rows;
};

}  // namespace bench
