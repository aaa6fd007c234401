#pragma once
// Loopback helpers for tests that start real servers: a free port to give
// them, a plain connection to one, whether something listens there yet, and
// a bounded wait.

#include <sys/types.h>

#include <functional>
#include <string>

namespace testsupport {

// A TCP port on 127.0.0.1 that was free a moment ago (0 when none could be
// found).
int FreeLoopbackPort();

// A plain socket connected to 127.0.0.1:nPort, apart from the program's own
// socket layer. Bound first to strFrom when it is given (another address of
// the loopback network, for servers that tell their peers apart); reads on it
// give up after nReceiveTimeoutSeconds when that is above 0. -1 when it could
// not be made, bound or connected; pError (when given) then says which and why.
int ConnectLoopback(int nPort, const std::string& strFrom = std::string(), int nReceiveTimeoutSeconds = 0,
                    std::string* pError = nullptr);

// Whether a TCP connection to 127.0.0.1:nPort is accepted now.
bool LoopbackAccepts(int nPort);

// Polls done() every 20 ms for up to nMs milliseconds; its last answer.
bool WaitUntil(const std::function<bool()>& done, int nMs);

// Waits for a server process the test started to accept on the port that
// port() names (0 while it is not known yet): generously, since Python
// starts slowly on a loaded machine, but no longer than it takes. False when
// it did not come up; when the process ended, nPid becomes -1.
bool WaitForServer(pid_t& nPid, const std::function<int()>& port);

}  // namespace testsupport
