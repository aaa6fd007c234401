#pragma once
// Inside the socket library: the table of sockets over POSIX descriptors and
// the asynchronous name lookups. Addresses and ports are in network order.
// Kept apart from Winsock.h so that the POSIX headers and the Winsock-shaped
// declarations never meet in one file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

namespace wsimpl {

struct Endpoint {
  uint32_t addr = 0;
  uint16_t port = 0;
};

void SetError(int nError);
int GetError();

bool Startup();
void Cleanup();
bool IsStarted();

// Each returns false (or 0 for a socket) with the Winsock error set.
UINT_PTR NewSocket(int af, int type, int protocol);
bool SetReuseAddr(UINT_PTR s, bool bOn);
bool SetKeepAlive(UINT_PTR s, bool bOn);
bool SetOobInline(UINT_PTR s, bool bOn);
// Whether urgent data that has not been read yet waits in the socket.
bool UrgentDataWaiting(UINT_PTR s, bool& bWaiting);
bool Bind(UINT_PTR s, Endpoint local);
bool GetSockName(UINT_PTR s, Endpoint& local);
bool Listen(UINT_PTR s, int nBacklog);
UINT_PTR Accept(UINT_PTR s, Endpoint* pPeer);
bool Connect(UINT_PTR s, Endpoint remote);
// Bytes moved, or -1.
int Recv(UINT_PTR s, char* pBuf, int nLen, int nFlags);
int Send(UINT_PTR s, const char* pBuf, int nLen, int nFlags);
bool Close(UINT_PTR s);
bool AsyncSelect(UINT_PTR s, HWND hWnd, UINT nMsg, LONG lEvents);

// Host names. The callback of a lookup runs from the event loop with 0 and
// the IPv4 addresses, or with a Winsock error; never for a cancelled lookup.
using LookupDone = std::function<void(int nError, const std::vector<uint32_t>& addrs)>;
// A new request handle (never 0 and never reused), or 0.
UINT_PTR StartLookup(const char* pszName, LookupDone done);
bool CancelLookup(UINT_PTR hRequest);
// A request handle for a reply that needs no lookup.
UINT_PTR NewRequestHandle();
// Blocking lookup; 0 or a Winsock error.
int LookupNow(const char* pszName, std::vector<uint32_t>& addrs);
// Runs fn from the event loop soon (for replies that are known at once).
void Later(std::function<void()> fn);

bool GetHostName(std::string& name);
uint32_t ParseAddress(const char* pszText);
// 0 or a Winsock error; the port in network order.
int LookupService(const char* pszName, const char* pszProto, std::string& official, uint16_t& port);

}  // namespace wsimpl
