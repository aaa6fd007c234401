#pragma once
// The calling thread's own processor time, for tests that bound what work
// costs: what other threads and programs on a busy machine run is not
// counted, nor the time the thread waits.

#include <sys/resource.h>
#include <time.h>

namespace testsupport {

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The part of it spent in the thread's own code. What the system spends for
// the thread, such as giving it fresh pages of memory, varies many times
// over between machines and with their load; a test that bounds the work
// done on a large block reads this clock.
inline double ThreadUserSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
}

}  // namespace testsupport
