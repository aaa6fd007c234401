#pragma once
// Test seams of the socket library.

#include <functional>
#include <vector>

#include "platform/core/WinTypes.h"

// Answers host lookups instead of the system's resolver while set: returns 0
// and the IPv4 addresses (network order), or a Winsock error such as
// WSAHOST_NOT_FOUND. Asynchronous lookups still answer from the event loop.
// An empty function goes back to the system's resolver.
using WsTestResolver = std::function<int(const char* pszName, std::vector<DWORD>& addrs)>;
void WsSetTestResolver(WsTestResolver resolver);

// Sockets open in the table.
int WsOpenSocketCount();
