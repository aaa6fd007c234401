#pragma once
// The closing table of a benchmark that times named steps of ours and of
// Qt's widgets round by round: each step's first round and best round, with
// the ratio ours / Qt (below 1.0: ours is faster).

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using StepTimes = std::map<std::string, double>;  // milliseconds per step

inline void PrintFirstAndBest(const std::vector<const char*>& steps, const std::vector<StepTimes>& ours,
                              const std::vector<StepTimes>& qt, int decimals) {
  if (ours.empty() || qt.empty()) return;
  std::printf("\n%-20s %12s %12s %8s   %12s %12s %8s\n", "step", "ours first", "Qt first", "ratio",
              "ours best", "Qt best", "ratio");
  for (const char* s : steps) {
    double bestOurs = 1e300, bestQt = 1e300;
    for (size_t r = 0; r < ours.size() && r < qt.size(); ++r) {
      bestOurs = std::min(bestOurs, ours[r].at(s));
      bestQt = std::min(bestQt, qt[r].at(s));
    }
    const double firstOurs = ours[0].at(s), firstQt = qt[0].at(s);
    std::printf("%-20s %9.*f ms %9.*f ms %8.2f   %9.*f ms %9.*f ms %8.2f\n", s, decimals, firstOurs, decimals,
                firstQt, firstOurs / firstQt, decimals, bestOurs, decimals, bestQt, bestOurs / bestQt);
  }
}
