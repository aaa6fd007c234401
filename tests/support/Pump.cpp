#include "tests/support/Pump.h"

#include <chrono>

#include "platform/core/MessageQueue.h"

namespace testsupport {

namespace {

void Wake(HWND, UINT, UINT_PTR, DWORD) {}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int nTimeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
  // A timer wakes the loop so the deadline is seen even when nothing happens.
  UINT_PTR timer = SetTimer(nullptr, 0, 10, &Wake);
  AfxRunNestedLoop([&] { return !done() && std::chrono::steady_clock::now() < deadline; });
  KillTimer(nullptr, timer);
  return done();
}

void PumpFor(int nMs) {
  PumpUntil([] { return false; }, nMs);
}

}  // namespace testsupport
