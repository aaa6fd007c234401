#pragma once
// A fake tick count for tests of reply timeouts. It stands still until the
// server goes quiet (a script step, or Quiet()); from then on it jumps by
// the amount given and runs a thousand times faster than real time, so a
// wait that is running, or starts or restarts only now (bytes that were
// already on their way), passes the timeout within milliseconds: the client
// notices at its next check, about a second later, and no test waits a
// minute. Speak() makes it stand still again where it is, for a server that
// goes quiet more than once. The real clock comes back when the object goes.

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/core/WinTypes.h"
#include "tests/support/ScriptedServer.h"

namespace testsupport {

class QuietClock {
 public:
  explicit QuietClock(unsigned long nJumpMs);
  ~QuietClock();
  QuietClock(const QuietClock&) = delete;
  QuietClock& operator=(const QuietClock&) = delete;

  void Quiet();
  // The server speaks again: the clock stands still from its present value.
  void Speak();
  bool IsQuiet() const;
  // A script step that makes the clock jump.
  ScriptedServer::Step QuietStep() const;

 private:
  struct State {
    std::mutex mutex;
    unsigned long jump = 0;
    long long base = 1000;  // the value while standing still
    bool quiet = false;
    long long quietSince = 0;  // steady-clock milliseconds
    DWORD Now();               // under the mutex
  };
  static void MarkQuiet(State& state);
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace testsupport
