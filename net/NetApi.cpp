/*
 * Fills CNetApi's table of function pointers from socket and remote-access libraries loaded at run
 * time. LoadWinsock and LoadRas each load a library and fetch every entry point by name through
 * Fetch; on success they keep the handle and set the loaded flag, otherwise they null all
 * pointers, free the library and report the failure. The destructor undoes this, calling
 * WSACleanup only when g_bWinsockStarted records a startup and before the socket library is freed,
 * since that pointer leads into it.
 */
#include "net/NetApi.h"

#include "net/Dialer.h"
#include "platform/ui/MessageBox.h"

CNetApi* g_pNetApi = nullptr;
BOOL g_bWinsockStarted = FALSE;

namespace {

// 1 when found. An int, so that joining results with '&' fetches every
// entry point rather than stopping at the first missing one.
template <typename F>
int Fetch(F& slot, FARPROC (*getProc)(HINSTANCE, LPCSTR), HINSTANCE h, const char* name) {
  // Back through void(*)(), the type that converts to any function type quietly.
  slot = reinterpret_cast<F>(reinterpret_cast<void (*)()>(getProc(h, name)));
  return slot != nullptr ? 1 : 0;
}

}  // namespace

CNetApi::CNetApi() = default;

CNetApi::~CNetApi() {
  // The loaded flag guards both calls: without a loaded library WSACleanup would be a null
  // pointer.
  if (m_bWinsockLoaded) {
    if (g_bWinsockStarted) {
      WSACleanup();
      // Cleared so that no later code takes the socket library for started once this table is
      // gone.
      g_bWinsockStarted = FALSE;
    }
    WinsockFreeLibrary(m_hWinsock);
  }
  if (m_bRasLoaded) RasFreeLibrary(m_hRas);
}

BOOL CNetApi::LoadWinsock(const char* pszDll) {
  DWORD error = 0;
  HINSTANCE h = WinsockLoadLibrary(pszDll, &error);
  if (!h) {
    CString code;
    code.Format("%ld", static_cast<long>(error));
    // The loader's error code goes to the report as decimal text.
    CDialer::ReportLoadError(pszDll, code);
    return FALSE;
  }
  auto get = &WinsockGetProcAddress;
  // A library without one of the entry points is refused: no call may go
  // through a null pointer.
  bool all = Fetch(WSAStartup, get, h, "WSAStartup") & Fetch(WSACleanup, get, h, "WSACleanup") &
             Fetch(WSAGetLastError, get, h, "WSAGetLastError") & Fetch(ntohs, get, h, "ntohs") &
             Fetch(ntohl, get, h, "ntohl") & Fetch(htonl, get, h, "htonl") & Fetch(htons, get, h, "htons") &
             Fetch(WSAAsyncGetHostByName, get, h, "WSAAsyncGetHostByName") &
             Fetch(gethostbyname, get, h, "gethostbyname") & Fetch(gethostname, get, h, "gethostname") &
             Fetch(WSACancelAsyncRequest, get, h, "WSACancelAsyncRequest") &
             Fetch(WSAAsyncSelect, get, h, "WSAAsyncSelect") &
             Fetch(WSAAsyncGetServByName, get, h, "WSAAsyncGetServByName") &
             Fetch(inet_addr, get, h, "inet_addr") & Fetch(socket, get, h, "socket") &
             Fetch(setsockopt, get, h, "setsockopt") & Fetch(bind, get, h, "bind") &
             Fetch(getsockname, get, h, "getsockname") & Fetch(listen, get, h, "listen") &
             Fetch(accept, get, h, "accept") & Fetch(connect, get, h, "connect") &
             Fetch(recv, get, h, "recv") & Fetch(closesocket, get, h, "closesocket") &
             Fetch(send, get, h, "send") & Fetch(ioctlsocket, get, h, "ioctlsocket");
  if (!all) {
    // Pointers fetched before the failure are nulled before the library is freed, so none points
    // into freed code.
    ClearWinsock();
    WinsockFreeLibrary(h);
    // Reported with code 127, the same code LoadRas gives a missing entry point.
    CDialer::ReportLoadError(pszDll, "127");
    return FALSE;
  }
  // The handle is kept only once every entry point was found, so the destructor frees only the
  // library of a complete table.
  m_hWinsock = h;
  m_bWinsockLoaded = 1;
  return TRUE;
}

BOOL CNetApi::LoadRas(const char* pszDll) {
  DWORD error = 0;
  HINSTANCE h = RasLoadLibrary(pszDll, &error);
  auto get = &RasGetProcAddress;
  // && binds looser than &, so a null h skips every Fetch, leaving all pointers null and error as
  // the loader set it.
  bool all = h && Fetch(RasGetErrorStringA, get, h, "RasGetErrorStringA") &
                      Fetch(RasHangUpA, get, h, "RasHangUpA") & Fetch(RasDialA, get, h, "RasDialA") &
                      Fetch(RasEnumConnectionsA, get, h, "RasEnumConnectionsA") &
                      Fetch(RasGetProjectionInfoA, get, h, "RasGetProjectionInfoA") &
                      Fetch(RasEnumEntriesA, get, h, "RasEnumEntriesA") &
                      Fetch(RasGetConnectStatusA, get, h, "RasGetConnectStatusA") &
                      Fetch(RasGetEntryDialParamsA, get, h, "RasGetEntryDialParamsA") &
                      Fetch(RasSetEntryDialParamsA, get, h, "RasSetEntryDialParamsA");
  if (!all) {
    // Only a loaded library needs clearing and freeing; its code is replaced because the load
    // itself worked.
    if (h) {
      ClearRas();
      RasFreeLibrary(h);
      error = 127;  // the platform's "procedure not found"
    }
    CString text;
    // Unlike LoadWinsock, the failure is shown here directly in a message box naming the library
    // and the code.
    text.Format("Failed to load library %s failed! (%ld)\n  Please install Microsoft Dialer.",
                pszDll ? pszDll : "", static_cast<long>(error));
    AfxMessageBox(text, MB_OK);
    return FALSE;
  }
  m_hRas = h;
  m_bRasLoaded = 1;
  return TRUE;
}

BOOL CNetApi::IsRetryHost(const CString& host) const {
  // Linear, exact comparison; an empty list matches nothing.
  for (int i = 0; i < m_hostRetryList.GetSize(); ++i) {
    if (m_hostRetryList[i] == host) return TRUE;
  }
  return FALSE;
}

// Nulls the socket pointers only; the handle and loaded flag are left to the caller.
void CNetApi::ClearWinsock() {
  WSAStartup = nullptr;
  WSACleanup = nullptr;
  WSAGetLastError = nullptr;
  ntohs = nullptr;
  ntohl = nullptr;
  htonl = nullptr;
  htons = nullptr;
  WSAAsyncGetHostByName = nullptr;
  gethostbyname = nullptr;
  gethostname = nullptr;
  WSACancelAsyncRequest = nullptr;
  WSAAsyncSelect = nullptr;
  WSAAsyncGetServByName = nullptr;
  inet_addr = nullptr;
  socket = nullptr;
  setsockopt = nullptr;
  bind = nullptr;
  getsockname = nullptr;
  listen = nullptr;
  accept = nullptr;
  connect = nullptr;
  recv = nullptr;
  closesocket = nullptr;
  send = nullptr;
  ioctlsocket = nullptr;
}

// The remote-access counterpart of ClearWinsock, for the nine pointers LoadRas fetches.
void CNetApi::ClearRas() {
  RasGetErrorStringA = nullptr;
  RasHangUpA = nullptr;
  RasDialA = nullptr;
  RasEnumConnectionsA = nullptr;
  RasGetProjectionInfoA = nullptr;
  RasEnumEntriesA = nullptr;
  RasGetConnectStatusA = nullptr;
  RasGetEntryDialParamsA = nullptr;
  RasSetEntryDialParamsA = nullptr;
}
