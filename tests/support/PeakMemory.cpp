#include "tests/support/PeakMemory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace testsupport {
namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes; -1 without it.
int64_t StatusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == name) {
      int64_t kb = -1;
      status >> kb;
      return kb < 0 ? -1 : kb * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

}  // namespace

PeakMemory::PeakMemory() {
  // Memory freed earlier but still held by the allocator would take the
  // step's allocations unseen: it goes back to the system first.
  malloc_trim(0);
  // "5" sets the peak back to the present (Linux 4.0 and later).
  std::ofstream("/proc/self/clear_refs") << "5";
  m_nStart = StatusBytes("VmRSS:");
}

int64_t PeakMemory::Growth() const {
  int64_t peak = StatusBytes("VmHWM:");
  return peak < 0 || m_nStart < 0 ? -1 : peak - m_nStart;
}

}  // namespace testsupport
