#pragma once
// Test seams of the DDE library.

#include <functional>

#include "platform/core/WinTypes.h"

// Replaces the user id the library reads for a partner: fn gets the side that
// checks (true: a server looking at a client that connects; false: a client
// looking at the server it reached) and the real id, and returns the id to
// use. An empty function ends it.
void DdeSetTestPeerUid(std::function<DWORD(bool bServer, DWORD uid)> fn);

// How long a connect waits for the server's answer (5000 ms unless set), and
// how long a server waits for a new client's first frame.
void DdeSetTestConnectTimeout(DWORD dwMs);
