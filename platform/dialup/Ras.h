#pragma once
// The remote-access (RAS) shaped dial-up stand-in: the nine functions the
// system loads by name, over a phone book in the home directory and an
// optional command per entry.
//
// The phone book is "rasphone.pbk" in the home directory (an INI file; a
// phone-book path given to a function replaces it). Each section is an entry:
//
//   [Provider]
//   Command=/usr/bin/pppd call provider nodetach   (optional)
//   UserName=us,ppp,jdoe
//   Domain=
//   Password=                                      (optional)
//   IpAddress=10.64.64.64                          (optional)
//
// Dialling an entry reports RASCS_ConnectDevice at once. Without a command
// the link counts as up (the network is the machine's own): RASCS_Authenticate
// and RASCS_Connected follow. With a command, it is started with an argument
// vector (quoted words, no shell) and its standard output lines report:
// "authenticate" RASCS_Authenticate, "connected" RASCS_Connected, "error N"
// a failure with RAS error N. A command that exits with status 0 before
// saying "connected" has handed the link over: it counts as connected. A
// command that exits otherwise before that has failed (ERROR_FROM_DEVICE); one
// that exits after the link was up has dropped it (RASCS_Disconnected with
// ERROR_PORT_DISCONNECTED). A failure is reported as RASCS_Disconnected with
// the error.
//
// The notifier is called from the event loop, never from another thread.
// Hanging up ends the command (terminate, then kill after two seconds); the
// handle stays valid until it has exited.
//
// Passwords are never written: RasSetEntryDialParams keeps the user name and
// domain and leaves any stored password alone unless asked to remove it.

#include "platform/core/WinError.h"
#include "platform/core/WinTypes.h"

#define RAS_MaxEntryName 256
#define RAS_MaxPhoneNumber 128
#define RAS_MaxCallbackNumber 128
#define RAS_MaxDeviceType 16
#define RAS_MaxDeviceName 128
#define RAS_MaxIpAddress 15
#define UNLEN 256
#define PWLEN 256
#define DNLEN 15

// The message number a notifier of type 0 receives.
#define WM_RASDIALEVENT 0xCCCD

// Error codes.
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87
#endif
#ifndef ERROR_BUFFER_TOO_SMALL
#define ERROR_BUFFER_TOO_SMALL 603
#endif
#ifndef ERROR_CANNOT_OPEN_PHONEBOOK
#define ERROR_CANNOT_OPEN_PHONEBOOK 621
#endif
#ifndef ERROR_CANNOT_FIND_PHONEBOOK_ENTRY
#define ERROR_CANNOT_FIND_PHONEBOOK_ENTRY 623
#endif
#ifndef ERROR_PORT_DISCONNECTED
#define ERROR_PORT_DISCONNECTED 629
#endif
#ifndef ERROR_USER_DISCONNECTION
#define ERROR_USER_DISCONNECTION 631
#endif
#ifndef ERROR_INVALID_SIZE
#define ERROR_INVALID_SIZE 632
#endif
#ifndef ERROR_PORT_NOT_AVAILABLE
#define ERROR_PORT_NOT_AVAILABLE 633
#endif
#ifndef ERROR_FROM_DEVICE
#define ERROR_FROM_DEVICE 651
#endif
#ifndef ERROR_NO_ANSWER
#define ERROR_NO_ANSWER 678
#endif
#ifndef ERROR_NO_CARRIER
#define ERROR_NO_CARRIER 679
#endif
#ifndef ERROR_AUTHENTICATION_FAILURE
#define ERROR_AUTHENTICATION_FAILURE 691
#endif
#ifndef ERROR_PROJECTION_NOT_COMPLETE
#define ERROR_PROJECTION_NOT_COMPLETE 730
#endif


struct HRASCONN__;
typedef HRASCONN__* HRASCONN;
typedef HRASCONN* LPHRASCONN;

enum RASCONNSTATE {
  RASCS_OpenPort = 0,
  RASCS_PortOpened,
  RASCS_ConnectDevice,
  RASCS_DeviceConnected,
  RASCS_AllDevicesConnected,
  RASCS_Authenticate,
  RASCS_AuthNotify,
  RASCS_AuthRetry,
  RASCS_AuthCallback,
  RASCS_AuthChangePassword,
  RASCS_AuthProject,
  RASCS_AuthLinkSpeed,
  RASCS_AuthAck,
  RASCS_ReAuthenticate,
  RASCS_Authenticated,
  RASCS_PrepareForCallback,
  RASCS_WaitForModemReset,
  RASCS_WaitForCallback,
  RASCS_Projected,
  RASCS_Interactive = 0x1000,
  RASCS_RetryAuthentication,
  RASCS_CallbackSetByCaller,
  RASCS_PasswordExpired,
  RASCS_Connected = 0x2000,
  RASCS_Disconnected,
};

enum RASPROJECTION {
  RASP_Amb = 0x10000,
  RASP_PppNbf = 0x803F,
  RASP_PppIpx = 0x802B,
  RASP_PppIp = 0x8021,
};

struct RASDIALPARAMSA {
  DWORD dwSize;
  CHAR szEntryName[RAS_MaxEntryName + 1];
  CHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
  CHAR szCallbackNumber[RAS_MaxCallbackNumber + 1];
  CHAR szUserName[UNLEN + 1];
  CHAR szPassword[PWLEN + 1];
  CHAR szDomain[DNLEN + 1];
};
typedef RASDIALPARAMSA* LPRASDIALPARAMSA;

struct RASDIALEXTENSIONS {
  DWORD dwSize;
  DWORD dwfOptions;
  HWND hwndParent;
  UINT_PTR reserved;
};
typedef RASDIALEXTENSIONS* LPRASDIALEXTENSIONS;

struct RASCONNA {
  DWORD dwSize;
  HRASCONN hrasconn;
  CHAR szEntryName[RAS_MaxEntryName + 1];
  CHAR szDeviceType[RAS_MaxDeviceType + 1];
  CHAR szDeviceName[RAS_MaxDeviceName + 1];
};
typedef RASCONNA* LPRASCONNA;

struct RASENTRYNAMEA {
  DWORD dwSize;
  CHAR szEntryName[RAS_MaxEntryName + 1];
};
typedef RASENTRYNAMEA* LPRASENTRYNAMEA;

struct RASCONNSTATUSA {
  DWORD dwSize;
  RASCONNSTATE rasconnstate;
  DWORD dwError;
  CHAR szDeviceType[RAS_MaxDeviceType + 1];
  CHAR szDeviceName[RAS_MaxDeviceName + 1];
};
typedef RASCONNSTATUSA* LPRASCONNSTATUSA;

struct RASPPPIPA {
  DWORD dwSize;
  DWORD dwError;
  CHAR szIpAddress[RAS_MaxIpAddress + 1];
};

// Notifier type 0.
typedef void (*RASDIALFUNC)(UINT unMsg, RASCONNSTATE rasconnstate, DWORD dwError);

DWORD RasGetErrorStringA(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize);
DWORD RasHangUpA(HRASCONN hrasconn);
// Only notifier type 0 with a notifier is supported (the dial is always
// asynchronous); anything else answers ERROR_INVALID_PARAMETER.
DWORD RasDialA(LPRASDIALEXTENSIONS lpRasDialExtensions, LPCSTR lpszPhonebook, LPRASDIALPARAMSA lpRasDialParams,
               DWORD dwNotifierType, LPVOID lpvNotifier, LPHRASCONN lphRasConn);
DWORD RasEnumConnectionsA(LPRASCONNA lprasconn, LPDWORD lpcb, LPDWORD lpcConnections);
DWORD RasGetProjectionInfoA(HRASCONN hrasconn, RASPROJECTION rasprojection, LPVOID lpprojection, LPDWORD lpcb);
DWORD RasEnumEntriesA(LPCSTR reserved, LPCSTR lpszPhonebook, LPRASENTRYNAMEA lprasentryname, LPDWORD lpcb,
                      LPDWORD lpcEntries);
DWORD RasGetConnectStatusA(HRASCONN hrasconn, LPRASCONNSTATUSA lprasconnstatus);
DWORD RasGetEntryDialParamsA(LPCSTR lpszPhonebook, LPRASDIALPARAMSA lprasdialparams, BOOL* lpfPassword);
DWORD RasSetEntryDialParamsA(LPCSTR lpszPhonebook, LPRASDIALPARAMSA lprasdialparams, BOOL fRemovePassword);

// Loading by name stands for loading the platform's DLL: only
// "rasapi32.dll" (any case) is known. A null result stores the platform's
// error (126, module not found) in *pdwError when it is not null.
HINSTANCE RasLoadLibrary(LPCSTR pszName, DWORD* pdwError);
FARPROC RasGetProcAddress(HINSTANCE hLib, LPCSTR pszProcName);
void RasFreeLibrary(HINSTANCE hLib);
