#pragma once
// CNetApi: the table of entry points through which every socket and dial-up
// call goes. The socket library and the remote-access service are loaded by
// name when the user first connects, so the program runs where dial-up is
// missing. One table serves the process (g_pNetApi); the phone-number
// settings page keeps a private one to list the phone book.

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "platform/dialup/Ras.h"
#include "platform/net/Winsock.h"

class CNetApi {
 public:
  CNetApi();
  // Cleans up the socket library when it was started (and clears
  // g_bWinsockStarted), then frees both libraries.
  ~CNetApi();
  CNetApi(const CNetApi&) = delete;
  CNetApi& operator=(const CNetApi&) = delete;

  // Loads the socket library and its 24 entry points. A library that cannot
  // be loaded, or lacks one of them, is reported (message 61285) and refused.
  BOOL LoadWinsock(const char* pszDll);
  // Loads the remote-access library and its nine entry points; reported and
  // refused like LoadWinsock, with its own message.
  BOOL LoadRas(const char* pszDll);
  BOOL IsWinsockLoaded() const { return m_bWinsockLoaded; }
  BOOL IsRasLoaded() const { return m_bRasLoaded; }

  // The socket entry points, null until LoadWinsock succeeded.
  int (*WSAStartup)(WORD, LPWSADATA) = nullptr;
  int (*WSACleanup)() = nullptr;
  int (*WSAGetLastError)() = nullptr;
  u_short (*ntohs)(u_short) = nullptr;
  ULONG (*ntohl)(ULONG) = nullptr;
  ULONG (*htonl)(ULONG) = nullptr;
  u_short (*htons)(u_short) = nullptr;
  HANDLE (*WSAAsyncGetHostByName)(HWND, u_int, const char*, char*, int) = nullptr;
  hostent* (*gethostbyname)(const char*) = nullptr;
  int (*gethostname)(char*, int) = nullptr;
  int (*WSACancelAsyncRequest)(HANDLE) = nullptr;
  int (*WSAAsyncSelect)(SOCKET, HWND, u_int, LONG) = nullptr;
  HANDLE (*WSAAsyncGetServByName)(HWND, u_int, const char*, const char*, char*, int) = nullptr;
  ULONG (*inet_addr)(const char*) = nullptr;
  SOCKET (*socket)(int, int, int) = nullptr;
  int (*setsockopt)(SOCKET, int, int, const char*, int) = nullptr;
  int (*bind)(SOCKET, const sockaddr*, int) = nullptr;
  int (*getsockname)(SOCKET, sockaddr*, int*) = nullptr;
  int (*listen)(SOCKET, int) = nullptr;
  SOCKET (*accept)(SOCKET, sockaddr*, int*) = nullptr;
  int (*connect)(SOCKET, const sockaddr*, int) = nullptr;
  int (*recv)(SOCKET, char*, int, int) = nullptr;
  int (*closesocket)(SOCKET) = nullptr;
  int (*send)(SOCKET, const char*, int, int) = nullptr;
  int (*ioctlsocket)(SOCKET, long, ULONG*) = nullptr;

  // Set by the connect code when the link is made through RAS: hang-up and
  // the idle check then use RAS.
  int m_bRasInUse = 0;
  // Hosts whose "host not found" answers the socket client retries.
  CStringArray m_hostRetryList;
  // The phone-book entry in use, and whether a password is saved with it.
  CString m_strRasEntry;
  BOOL m_bPasswordSaved = FALSE;

  // The remote-access entry points, null until LoadRas succeeded.
  DWORD (*RasGetErrorStringA)(UINT, LPSTR, DWORD) = nullptr;
  DWORD (*RasHangUpA)(HRASCONN) = nullptr;
  DWORD (*RasDialA)(LPRASDIALEXTENSIONS, LPCSTR, LPRASDIALPARAMSA, DWORD, LPVOID, LPHRASCONN) = nullptr;
  DWORD (*RasEnumConnectionsA)(LPRASCONNA, LPDWORD, LPDWORD) = nullptr;
  DWORD (*RasGetProjectionInfoA)(HRASCONN, RASPROJECTION, LPVOID, LPDWORD) = nullptr;
  DWORD (*RasEnumEntriesA)(LPCSTR, LPCSTR, LPRASENTRYNAMEA, LPDWORD, LPDWORD) = nullptr;
  DWORD (*RasGetConnectStatusA)(HRASCONN, LPRASCONNSTATUSA) = nullptr;
  DWORD (*RasGetEntryDialParamsA)(LPCSTR, LPRASDIALPARAMSA, BOOL*) = nullptr;
  DWORD (*RasSetEntryDialParamsA)(LPCSTR, LPRASDIALPARAMSA, BOOL) = nullptr;

  // TRUE when host is in the retry list (exact, case-sensitive).
  BOOL IsRetryHost(const CString& host) const;

 private:
  void ClearWinsock();
  void ClearRas();

  int m_bWinsockLoaded = 0;
  HINSTANCE m_hWinsock = nullptr;
  HINSTANCE m_hRas = nullptr;
  int m_bRasLoaded = 0;
};

// The process's table: null until the login dialog loads it; deleted by the
// application at exit.
extern CNetApi* g_pNetApi;
// WSAStartup has been called through g_pNetApi.
extern BOOL g_bWinsockStarted;
