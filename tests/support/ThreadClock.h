#pragma once
// The calling thread's own processor time, for tests that bound what work
// costs: what other threads and programs on a busy machine run is not
// counted, nor the time the thread waits.

#include <time.h>

namespace testsupport {

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace testsupport
