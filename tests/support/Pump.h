#pragma once
// Running the message loop in tests until something has happened.

#include <functional>

namespace testsupport {

// Handles messages and events until done() is true or nTimeoutMs have
// passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int nTimeoutMs = 5000);

// Handles messages and events for nMs milliseconds.
void PumpFor(int nMs);

}  // namespace testsupport
