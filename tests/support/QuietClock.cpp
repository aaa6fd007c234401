#include "tests/support/QuietClock.h"

#include "platform/core/Time.h"

namespace testsupport {

namespace {

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void QuietClock::MarkQuiet(State& state) {
  state.quietSince = NowMs();
  state.quiet = true;
}

QuietClock::QuietClock(unsigned long nJumpMs) {
  auto state = m_state;
  AfxSetTickCountSource([state, nJumpMs] {
    if (!state->quiet) return static_cast<DWORD>(1000);
    return static_cast<DWORD>(1000 + nJumpMs + 1000 * (NowMs() - state->quietSince));
  });
}

QuietClock::~QuietClock() { AfxSetTickCountSource({}); }

void QuietClock::Quiet() { MarkQuiet(*m_state); }

bool QuietClock::IsQuiet() const { return m_state->quiet; }

ScriptedServer::Step QuietClock::QuietStep() const {
  auto state = m_state;
  return [state](ScriptedServer::Session&) {
    MarkQuiet(*state);
    return true;
  };
}

}  // namespace testsupport
