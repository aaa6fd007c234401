#pragma once
// The Winsock 1.1 shaped socket library: the types, constants, error codes and
// the 25 functions the system calls through its entry-point table, over
// non-blocking POSIX sockets.
//
// Urgent data: with SO_OOBINLINE on, a peer's urgent byte stays in the data
// (a recv never reads across the urgent mark), and ioctlsocket's SIOCATMARK
// answers whether no urgent data is waiting (zero while some is), as Winsock
// does for an in-line socket. Without it the urgent byte is left out of the
// data. FD_OOB is not raised.
//
// Notifications (WSAAsyncSelect) are posted to a window following Winsock's
// rules: FD_READ is raised again after each recv while data remains; FD_WRITE
// comes once the connection is up and afterwards only when a send failed with
// WSAEWOULDBLOCK and the socket can take data again; FD_CLOSE comes once, after
// the received data has been read; FD_CONNECT carries the connect's error
// code; FD_ACCEPT is raised again after each accept; an accepted socket
// inherits the listening socket's window, message and event mask.
// Host lookups (WSAAsyncGetHostByName) run asynchronously and are posted too.
//
// WENDARO_PORTMAP ("110=18110,25=18025") maps the ports given to connect and
// bind onto others, so tests can stand servers on unprivileged loopback ports.
//
// Everything runs on the thread of the message queue.

#include "platform/core/WinTypes.h"

typedef UINT_PTR SOCKET;
typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
// IPv4 addresses are ULONG (32 bits): the C library's u_long is 64 bits wide.

#define INVALID_SOCKET ((SOCKET)(~(SOCKET)0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_TCP 6
#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_OOBINLINE 0x0100
#define SIOCATMARK 0x40047307L
#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_NONE ((ULONG)0xffffffff)
#define MAXGETHOSTSTRUCT 1024

// Event bits of WSAAsyncSelect.
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20

// The lParam of a posted notification.
#define WSAMAKEASYNCREPLY(buflen, error) MAKELONG(buflen, error)
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)
#define WSAGETASYNCBUFLEN(lParam) LOWORD(lParam)
#define WSAGETASYNCERROR(lParam) HIWORD(lParam)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// Error codes.
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAENOTEMPTY 10066
#define WSAEPROCLIM 10067
#define WSAEUSERS 10068
#define WSAEDQUOT 10069
#define WSAESTALE 10070
#define WSAEREMOTE 10071
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEDISCON 10101
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

struct in_addr {
  union {
    struct {
      u_char s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      u_short s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
};

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  short sin_family;
  u_short sin_port;  // network order
  struct in_addr sin_addr;
  char sin_zero[8];
};

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

struct servent {
  char* s_name;
  char** s_aliases;
  short s_port;  // network order
  char* s_proto;
};

struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
typedef WSAData WSADATA;
typedef WSADATA* LPWSADATA;

// The library's functions, under the names the entry-point table looks up.
namespace wsock {

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
u_short ntohs(u_short netshort);
ULONG ntohl(ULONG netlong);
ULONG htonl(ULONG hostlong);
u_short htons(u_short hostshort);
HANDLE WSAAsyncGetHostByName(HWND hWnd, u_int wMsg, const char* name, char* buf, int buflen);
hostent* gethostbyname(const char* name);
int gethostname(char* name, int namelen);
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle);
int WSAAsyncSelect(SOCKET s, HWND hWnd, u_int wMsg, LONG lEvent);
HANDLE WSAAsyncGetServByName(HWND hWnd, u_int wMsg, const char* name, const char* proto, char* buf,
                             int buflen);
ULONG inet_addr(const char* cp);
SOCKET socket(int af, int type, int protocol);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int bind(SOCKET s, const sockaddr* name, int namelen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int connect(SOCKET s, const sockaddr* name, int namelen);
int recv(SOCKET s, char* buf, int len, int flags);
int closesocket(SOCKET s);
int send(SOCKET s, const char* buf, int len, int flags);
int ioctlsocket(SOCKET s, long cmd, ULONG* argp);

}  // namespace wsock

// Loading the library by name stands for loading the platform's DLL: only
// "wsock32.dll" (any case) is known. A null result stores the platform's
// error (126, module not found) in *pdwError when it is not null.
HINSTANCE WinsockLoadLibrary(LPCSTR pszName, DWORD* pdwError);
// The function of that name, null when the library has none.
FARPROC WinsockGetProcAddress(HINSTANCE hLib, LPCSTR pszProcName);
void WinsockFreeLibrary(HINSTANCE hLib);
