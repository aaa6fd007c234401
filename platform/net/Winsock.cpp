/*
 * Implements Winsock-style calls on top of the wsimpl socket table. Each call checks startup,
 * converts sockaddr and buffer arguments, and calls wsimpl, turning false or -1 into SOCKET_ERROR
 * or INVALID_SOCKET with the error left in wsimpl's shared state. Host and service answers are
 * packed into caller buffers in hostent and servent layout, and asynchronous replies are posted to
 * the caller's window from the event loop. An export table behind a fixed library handle lets
 * these calls be found by name.
 */
#include "platform/net/Winsock.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/net/SocketTable.h"

namespace {

using wsimpl::Endpoint;

// Lays a host entry out in buf as the platform does: the record, the alias
// and address lists, the addresses, then the name. Returns the bytes needed;
// nothing is written when that is more than nBufLen.
int PackHostEntry(const std::string& name, const std::vector<uint32_t>& addrs, char* buf, int nBufLen) {
  size_t nAddrs = addrs.size();
  // Example: two addresses and the name "a.b" need the record, one alias slot, three list slots, 8
  // address bytes and 4 name bytes. The size is returned even for a null buf, so a caller can size
  // the buffer first.
  size_t need = sizeof(hostent) + sizeof(char*) + (nAddrs + 1) * sizeof(char*) + nAddrs * 4 + name.size() + 1;
  if (need > static_cast<size_t>(nBufLen) || !buf) return static_cast<int>(need);
  auto* h = reinterpret_cast<hostent*>(buf);
  char** aliases = reinterpret_cast<char**>(buf + sizeof(hostent));
  char** list = aliases + 1;
  char* bytes = reinterpret_cast<char*>(list + nAddrs + 1);
  char* text = bytes + nAddrs * 4;
  // Every pointer written points back into buf, so the entry is valid only while that buffer is.
  aliases[0] = nullptr;
  for (size_t i = 0; i < nAddrs; ++i) {
    std::memcpy(bytes + i * 4, &addrs[i], 4);
    list[i] = bytes + i * 4;
  }
  list[nAddrs] = nullptr;
  std::memcpy(text, name.c_str(), name.size() + 1);
  h->h_name = text;
  h->h_aliases = aliases;
  h->h_addrtype = AF_INET;
  h->h_length = 4;
  h->h_addr_list = list;
  return static_cast<int>(need);
}

// Same layout for a service: the record, an empty alias list, then the name and protocol strings
// back to back. Returns the size needed and writes nothing when it does not fit.
int PackServEntry(const std::string& name, const std::string& proto, u_short port, char* buf, int nBufLen) {
  size_t need = sizeof(servent) + sizeof(char*) + name.size() + 1 + proto.size() + 1;
  if (need > static_cast<size_t>(nBufLen) || !buf) return static_cast<int>(need);
  auto* s = reinterpret_cast<servent*>(buf);
  char** aliases = reinterpret_cast<char**>(buf + sizeof(servent));
  char* text = reinterpret_cast<char*>(aliases + 1);
  aliases[0] = nullptr;
  std::memcpy(text, name.c_str(), name.size() + 1);
  std::memcpy(text + name.size() + 1, proto.c_str(), proto.size() + 1);
  s->s_name = text;
  s->s_aliases = aliases;
  s->s_port = static_cast<short>(port);
  s->s_proto = text + name.size() + 1;
  return static_cast<int>(need);
}

// Accepts only a buffer at least a sockaddr_in long with family AF_INET; address and port stay in
// network order.
bool ReadEndpoint(const sockaddr* name, int namelen, Endpoint& ep) {
  if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) {
    wsimpl::SetError(WSAEFAULT);
    return false;
  }
  const auto* in = reinterpret_cast<const sockaddr_in*>(name);
  if (in->sin_family != AF_INET) {
    wsimpl::SetError(WSAEAFNOSUPPORT);
    return false;
  }
  ep.addr = in->sin_addr.S_un.S_addr;
  ep.port = in->sin_port;
  return true;
}

// Needs room for a full sockaddr_in and reports that length back through namelen.
bool WriteEndpoint(const Endpoint& ep, sockaddr* name, int* namelen) {
  if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) {
    wsimpl::SetError(WSAEFAULT);
    return false;
  }
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = ep.port;
  in.sin_addr.S_un.S_addr = ep.addr;
  std::memcpy(name, &in, sizeof in);
  *namelen = sizeof in;
  return true;
}

// Fails with WSANOTINITIALISED while successful WSAStartup calls do not outnumber WSACleanup
// calls.
bool Started() {
  if (wsimpl::IsStarted()) return true;
  wsimpl::SetError(WSANOTINITIALISED);
  return false;
}

// Packs the buffer length and the error into one lParam; on an error the length is 0.
LPARAM AsyncReply(int nBufLen, int nError) {
  return static_cast<LPARAM>(static_cast<DWORD>(WSAMAKEASYNCREPLY(nBufLen, nError)));
}

}  // namespace

namespace wsock {

// The data block is filled in even when the version is refused, and only a requested major version
// below 1 is refused. Each success adds one to the count that WSACleanup undoes.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  if (!lpWSAData) return WSAEFAULT;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  lpWSAData->wVersion = 0x0101;
  lpWSAData->wHighVersion = 0x0101;
  std::strcpy(lpWSAData->szDescription, "Wendaro sockets over POSIX");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  lpWSAData->iMaxSockets = 1024;
  if (LOBYTE(wVersionRequested) < 1) return WSAVERNOTSUPPORTED;
  wsimpl::Startup();
  return 0;
}

int WSACleanup() {
  if (!Started()) return SOCKET_ERROR;
  wsimpl::Cleanup();
  return 0;
}

int WSAGetLastError() { return wsimpl::GetError(); }

u_short htons(u_short v) {
  // Swaps bytes on little-endian hosts only, for example 0x1234 becomes 0x3412. Each conversion is
  // its own inverse, so ntohs and ntohl reuse these.
  if constexpr (std::endian::native == std::endian::little) return static_cast<u_short>((v >> 8) | (v << 8));
  return v;
}
u_short ntohs(u_short v) { return htons(v); }
ULONG htonl(ULONG v) {
  if constexpr (std::endian::native == std::endian::little) {
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
  }
  return v;
}
ULONG ntohl(ULONG v) { return htonl(v); }

HANDLE WSAAsyncGetHostByName(HWND hWnd, u_int wMsg, const char* name, char* buf, int buflen) {
  if (!Started()) return nullptr;
  if (!name || !buf || buflen <= 0) {
    wsimpl::SetError(WSAEFAULT);
    return nullptr;
  }
  std::string host = name;
  // The reply handle is only known once the request exists.
  auto handle = std::make_shared<UINT_PTR>(0);
  // The callback runs only from the event loop, after *handle has been set below, so the posted
  // wParam is the real request handle.
  UINT_PTR h = wsimpl::StartLookup(
      name, [hWnd, wMsg, host, buf, buflen, handle](int err, const std::vector<uint32_t>& addrs) {
        int need = 0;
        if (err == 0) {
          need = PackHostEntry(host, addrs, buf, buflen);
          // A buffer that is too small still reports the size needed, so the caller can retry with
          // that size.
          if (need > buflen) err = WSAENOBUFS;
        }
        PostMessage(hWnd, wMsg, *handle, AsyncReply(need, err));
      });
  *handle = h;
  if (!h) return nullptr;
  return reinterpret_cast<HANDLE>(h);
}

// Answers into one static buffer that every call overwrites; a result that does not fit becomes
// WSANO_RECOVERY.
hostent* gethostbyname(const char* name) {
  static char entry[MAXGETHOSTSTRUCT];
  if (!Started()) return nullptr;
  if (!name) {
    wsimpl::SetError(WSAEFAULT);
    return nullptr;
  }
  std::vector<uint32_t> addrs;
  int err = wsimpl::LookupNow(name, addrs);
  if (err == 0 && PackHostEntry(name, addrs, entry, sizeof entry) > static_cast<int>(sizeof entry))
    err = WSANO_RECOVERY;
  if (err != 0) {
    wsimpl::SetError(err);
    return nullptr;
  }
  return reinterpret_cast<hostent*>(entry);
}

int gethostname(char* name, int namelen) {
  if (!Started()) return SOCKET_ERROR;
  std::string host;
  if (!wsimpl::GetHostName(host)) return SOCKET_ERROR;
  // namelen must exceed the name length so the terminator fits; for example, "host" needs a
  // namelen of 5 or more.
  if (!name || namelen <= static_cast<int>(host.size())) {
    wsimpl::SetError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::memcpy(name, host.c_str(), host.size() + 1);
  return 0;
}

// Only host lookups are in the lookup table, so CancelLookup refuses a service request handle or
// an already delivered reply with WSAEINVAL.
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle) {
  if (!Started()) return SOCKET_ERROR;
  return wsimpl::CancelLookup(reinterpret_cast<UINT_PTR>(hAsyncTaskHandle)) ? 0 : SOCKET_ERROR;
}

int WSAAsyncSelect(SOCKET s, HWND hWnd, u_int wMsg, LONG lEvent) {
  if (!Started()) return SOCKET_ERROR;
  return wsimpl::AsyncSelect(s, hWnd, wMsg, lEvent) ? 0 : SOCKET_ERROR;
}

HANDLE WSAAsyncGetServByName(HWND hWnd, u_int wMsg, const char* name, const char* proto, char* buf,
                             int buflen) {
  if (!Started()) return nullptr;
  if (!name || !buf || buflen <= 0) {
    wsimpl::SetError(WSAEFAULT);
    return nullptr;
  }
  std::string service = name;
  // A null protocol is looked up as "tcp".
  std::string protocol = proto ? proto : "tcp";
  // Services come from a local file: answer at once, but deliver the reply
  // from the event loop as the platform does.
  UINT_PTR h = wsimpl::NewRequestHandle();
  // buf is captured as a pointer, so the caller's buffer must stay valid until the reply message
  // arrives.
  wsimpl::Later([=] {
    std::string official;
    uint16_t port = 0;
    int err = wsimpl::LookupService(service.c_str(), protocol.c_str(), official, port);
    int need = 0;
    if (err == 0) {
      need = PackServEntry(official, protocol, port, buf, buflen);
      if (need > buflen) err = WSAENOBUFS;
    }
    PostMessage(hWnd, wMsg, h, AsyncReply(need, err));
  });
  return reinterpret_cast<HANDLE>(h);
}

ULONG inet_addr(const char* cp) { return wsimpl::ParseAddress(cp); }

// No Started check here; NewSocket makes its own.
SOCKET socket(int af, int type, int protocol) {
  UINT_PTR s = wsimpl::NewSocket(af, type, protocol);
  return s ? s : INVALID_SOCKET;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  if (!Started()) return SOCKET_ERROR;
  // Every supported option is an int flag read from the first sizeof(int) bytes; anything but the
  // three SOL_SOCKET options fails with WSAENOPROTOOPT.
  if (!optval || optlen < static_cast<int>(sizeof(int))) {
    wsimpl::SetError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  int value;
  std::memcpy(&value, optval, sizeof value);
  if (level == SOL_SOCKET && optname == SO_REUSEADDR)
    return wsimpl::SetReuseAddr(s, value != 0) ? 0 : SOCKET_ERROR;
  if (level == SOL_SOCKET && optname == SO_KEEPALIVE)
    return wsimpl::SetKeepAlive(s, value != 0) ? 0 : SOCKET_ERROR;
  if (level == SOL_SOCKET && optname == SO_OOBINLINE)
    return wsimpl::SetOobInline(s, value != 0) ? 0 : SOCKET_ERROR;
  wsimpl::SetError(WSAENOPROTOOPT);
  return SOCKET_ERROR;
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  if (!Started()) return SOCKET_ERROR;
  Endpoint ep;
  if (!ReadEndpoint(name, namelen, ep)) return SOCKET_ERROR;
  return wsimpl::Bind(s, ep) ? 0 : SOCKET_ERROR;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
  if (!Started()) return SOCKET_ERROR;
  Endpoint ep;
  if (!wsimpl::GetSockName(s, ep)) return SOCKET_ERROR;
  return WriteEndpoint(ep, name, namelen) ? 0 : SOCKET_ERROR;
}

int listen(SOCKET s, int backlog) {
  if (!Started()) return SOCKET_ERROR;
  return wsimpl::Listen(s, backlog) ? 0 : SOCKET_ERROR;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  if (!Started()) return INVALID_SOCKET;
  // The address buffer is checked before accepting, so a bad buffer does not take a connection off
  // the queue.
  if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(sockaddr_in)))) {
    wsimpl::SetError(WSAEFAULT);
    return INVALID_SOCKET;
  }
  Endpoint peer;
  UINT_PTR a = wsimpl::Accept(s, &peer);
  if (!a) return INVALID_SOCKET;
  if (addr) WriteEndpoint(peer, addr, addrlen);
  return a;
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
  if (!Started()) return SOCKET_ERROR;
  Endpoint ep;
  if (!ReadEndpoint(name, namelen, ep)) return SOCKET_ERROR;
  return wsimpl::Connect(s, ep) ? 0 : SOCKET_ERROR;
}

int recv(SOCKET s, char* buf, int len, int flags) {
  if (!Started()) return SOCKET_ERROR;
  // A null buffer passes only with a length of 0 or less; wsimpl::Recv then refuses a negative
  // length.
  if (!buf && len > 0) {
    wsimpl::SetError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  int n = wsimpl::Recv(s, buf, len, flags);
  return n < 0 ? SOCKET_ERROR : n;
}

int ioctlsocket(SOCKET s, long cmd, ULONG* argp) {
  if (!Started()) return SOCKET_ERROR;
  if (!argp) {
    wsimpl::SetError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  // Only SIOCATMARK is handled. It yields 1 when no urgent byte is waiting and 0 when one is.
  if (cmd != SIOCATMARK) {
    wsimpl::SetError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  bool bWaiting = false;
  if (!wsimpl::UrgentDataWaiting(s, bWaiting)) return SOCKET_ERROR;
  *argp = bWaiting ? 0 : 1;
  return 0;
}

int closesocket(SOCKET s) {
  if (!Started()) return SOCKET_ERROR;
  return wsimpl::Close(s) ? 0 : SOCKET_ERROR;
}

int send(SOCKET s, const char* buf, int len, int flags) {
  if (!Started()) return SOCKET_ERROR;
  if (!buf && len > 0) {
    wsimpl::SetError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  int n = wsimpl::Send(s, buf, len, flags);
  return n < 0 ? SOCKET_ERROR : n;
}

}  // namespace wsock

// Loading by name -----------------------------------------------------------

namespace {

struct Export {
  const char* name;
  FARPROC proc;
};

template <typename F>
FARPROC Proc(F f) {
  // Through void(*)(), the type that converts to any function type quietly.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// Looked up by exact, case-sensitive name in WinsockGetProcAddress; each entry holds its function
// cast to FARPROC.
const Export kExports[] = {
    {"WSAStartup", Proc(&wsock::WSAStartup)},
    {"WSACleanup", Proc(&wsock::WSACleanup)},
    {"WSAGetLastError", Proc(&wsock::WSAGetLastError)},
    {"ntohs", Proc(&wsock::ntohs)},
    {"ntohl", Proc(&wsock::ntohl)},
    {"htonl", Proc(&wsock::htonl)},
    {"htons", Proc(&wsock::htons)},
    {"WSAAsyncGetHostByName", Proc(&wsock::WSAAsyncGetHostByName)},
    {"gethostbyname", Proc(&wsock::gethostbyname)},
    {"gethostname", Proc(&wsock::gethostname)},
    {"WSACancelAsyncRequest", Proc(&wsock::WSACancelAsyncRequest)},
    {"WSAAsyncSelect", Proc(&wsock::WSAAsyncSelect)},
    {"WSAAsyncGetServByName", Proc(&wsock::WSAAsyncGetServByName)},
    {"inet_addr", Proc(&wsock::inet_addr)},
    {"socket", Proc(&wsock::socket)},
    {"setsockopt", Proc(&wsock::setsockopt)},
    {"bind", Proc(&wsock::bind)},
    {"getsockname", Proc(&wsock::getsockname)},
    {"listen", Proc(&wsock::listen)},
    {"accept", Proc(&wsock::accept)},
    {"connect", Proc(&wsock::connect)},
    {"recv", Proc(&wsock::recv)},
    {"closesocket", Proc(&wsock::closesocket)},
    {"send", Proc(&wsock::send)},
    {"ioctlsocket", Proc(&wsock::ioctlsocket)},
};

// The one library this module stands for; its handle is its address.
const char kLibraryTag = 0;

// Compares case-insensitively for ASCII letters only, and lengths must match, so "WSOCK32.DLL"
// matches but "wsock32" does not.
bool SameNameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

// Only wsock32.dll is known, and its handle is the address of kLibraryTag, which is never null.
// Any other name fails with 126 in pdwError.
HINSTANCE WinsockLoadLibrary(LPCSTR pszName, DWORD* pdwError) {
  if (pszName && SameNameNoCase(pszName, "wsock32.dll")) {
    return reinterpret_cast<HINSTANCE>(const_cast<char*>(&kLibraryTag));
  }
  if (pdwError) *pdwError = 126;  // the platform's "module not found"
  return nullptr;
}

FARPROC WinsockGetProcAddress(HINSTANCE hLib, LPCSTR pszProcName) {
  // A foreign handle or a null name gives null, as does a name missing from the table.
  if (hLib != reinterpret_cast<HINSTANCE>(const_cast<char*>(&kLibraryTag)) || !pszProcName) return nullptr;
  for (const Export& e : kExports) {
    if (std::strcmp(e.name, pszProcName) == 0) return e.proc;
  }
  return nullptr;
}

// The handle is a static address, so there is nothing to release.
void WinsockFreeLibrary(HINSTANCE) {}
