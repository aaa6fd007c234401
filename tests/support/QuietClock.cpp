/*
 * Drives the tick-count source from a shared State. The installed lambda and each QuietStep hold
 * their own shared_ptr to it, so they keep working on the same state from the server thread. While
 * the clock stands still, the tick is base. Once it is quiet, the tick is base plus the jump plus
 * a thousand times the real milliseconds since it went quiet.
 */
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

DWORD QuietClock::State::Now() {
  if (!quiet) return static_cast<DWORD>(base);
  // Example: base 1000, jump 60000 and 5 ms of quiet give 1000 + 60000 + 5000 = 66000.
  return static_cast<DWORD>(base + static_cast<long long>(jump) + 1000 * (NowMs() - quietSince));
}

void QuietClock::MarkQuiet(State& state) {
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.quiet) return;
  state.quietSince = NowMs();
  state.quiet = true;
}

QuietClock::QuietClock(unsigned long nJumpMs) {
  m_state->jump = nJumpMs;
  auto state = m_state;
  AfxSetTickCountSource([state] {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->Now();
  });
}

QuietClock::~QuietClock() { AfxSetTickCountSource({}); }

void QuietClock::Quiet() { MarkQuiet(*m_state); }

void QuietClock::Speak() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Never back: a wait that started while it ran keeps what it has waited.
  m_state->base = m_state->Now();
  m_state->quiet = false;
}

bool QuietClock::IsQuiet() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->quiet;
}

ScriptedServer::Step QuietClock::QuietStep() const {
  auto state = m_state;
  return [state](ScriptedServer::Session&) {
    MarkQuiet(*state);
    return true;
  };
}

}  // namespace testsupport
