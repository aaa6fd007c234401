#pragma once
// The process's peak resident memory over a step, for tests that bound what
// the step costs in memory: Linux keeps the peak (VmHWM) and lets a process
// set it back to what it holds now (/proc/self/clear_refs), so a peak left
// by an earlier test does not hide the step's own; memory the allocator
// holds free is given back first, so that the step cannot reuse it unseen.
//
//   testsupport::PeakMemory peak;   // the peak starts from here
//   ... the step ...
//   EXPECT_LT(peak.Growth(), 64 << 20);

#include <cstdint>

namespace testsupport {

class PeakMemory {
 public:
  PeakMemory();
  // How far the peak rose above what the process held at construction, in
  // bytes; -1 when the system does not tell.
  int64_t Growth() const;

 private:
  int64_t m_nStart = -1;
};

}  // namespace testsupport
