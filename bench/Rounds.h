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
//   RESULT|bench|row|peer|first|best|median|target|met
// (first, best and median of the ratio ours / peer over all rounds).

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

inline const char* ClockName() { return CpuClock() ? "thread processor time" : "wall clock"; }

// Seconds on the chosen clock from an arbitrary start.
inline double Now() {
  timespec ts{};
  clock_gettime(CpuClock() ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Times steps one after another: each Ms() or Seconds() is the time since
// the last one (or the start).
class Stopwatch {
 public:
  Stopwatch() : m_start(Now()) {}
  double Seconds() {
    const double now = Now();
    const double s = now - m_start;
    m_start = now;
    return s;
  }
  double Ms() { return Seconds() * 1000; }
  void Restart() { m_start = Now(); }

 private:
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
RoundMs TimeInOrder(int round, Ours&& ours, Peer&& peer) {
  RoundMs ms;
  InOrder(
      round,
      [&] {
        Stopwatch watch;
        ours();
        ms.ours = watch.Ms();
      },
      [&] {
        Stopwatch watch;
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
  // least it for a rate).
  void AddRow(const std::string& name, const std::string& peer, const char* unit, Better better,
              double target = 0, double oursLimit = 0) {
    m_rows.push_back(Row{name, peer, unit, better, target, oursLimit, {}});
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

  // Whether every row with a goal met it in every round.
  bool AllMet() const {
    for (const Row& r : m_rows)
      if (HasGoal(r) && !r.rounds.empty() && !Met(r)) return false;
    return true;
  }

  void Print() const {
    for (const Row& r : m_rows) {
      if (r.rounds.empty()) continue;
      std::printf("\n%s (%s; peer: %s", r.name.c_str(), r.unit.c_str(), r.peer.c_str());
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
      if (r.rounds.empty()) continue;
      const Summary s = Summarize(r, r.rounds, Ratio);
      std::printf("RESULT|%s|%s|%s|%.2f|%.2f|%.2f|%s|%s\n", m_bench.c_str(), r.name.c_str(), r.peer.c_str(),
                  s.first, s.best, s.median, Goal(r).c_str(), HasGoal(r) ? (Met(r) ? "yes" : "no") : "-");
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
    std::vector<Round> rounds;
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
