#pragma once
// Running the message loop in tests until something has happened.

#include <functional>

namespace testsupport {

// How long a test waits for what the window system does in its own time
// (activation, the keyboard focus, showing, painting). A loaded machine can
// take seconds; a wait whose event comes returns at once.
constexpr int kWindowWaitMs = 20000;

// How long a test waits for a server, a peer or its own posted messages by
// default: long enough for the sanitizer build on a loaded machine; only a
// failing test waits it out.
constexpr int kDefaultWaitMs = 20000;

// Handles messages and events until done() is true or nTimeoutMs have
// passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int nTimeoutMs = kDefaultWaitMs);

// The same with the window system's bound.
inline bool PumpUntilWindow(const std::function<bool()>& done) { return PumpUntil(done, kWindowWaitMs); }

// Handles messages and events for nMs milliseconds.
void PumpFor(int nMs);

}  // namespace testsupport
