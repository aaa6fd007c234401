#pragma once
// The DDE management library's calls over per-user local sockets.
//
// A server registers a service name; each name is a socket in the private
// runtime directory, so only one server per name can run, and only programs
// of the same user can reach it (the peer's user id is checked on both ends).
// A conversation is one connection: the client names a service and a topic
// (either may be null for a wild connect), the server's callback accepts it,
// and the client then sends requests and pokes, one at a time, each waiting
// for its answer up to a time-out.
//
// Everything runs on the thread of the event loop. Callbacks are delivered
// through the message queue, one at a time per conversation, never from
// inside a socket's notification. A client transaction waits in a nested
// loop: windows keep being served (and so are callbacks of other
// conversations), and a quit request ends the wait and stays pending.
//
// Names (service, topic, item) compare without regard to the case of ASCII
// letters, as the platform's atoms do.

#include "platform/core/WinTypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef CF_TEXT
#define CF_TEXT 1
#endif

typedef uintptr_t ULONG_PTR;

struct HSZ__;
typedef HSZ__* HSZ;
struct HCONV__;
typedef HCONV__* HCONV;
struct HDDEDATA__;
typedef HDDEDATA__* HDDEDATA;

// Conversation contexts (language, security) are not carried; pass null.
struct CONVCONTEXT;
typedef CONVCONTEXT* PCONVCONTEXT;

// A service and topic pair, as a wild connect's answer lists them (an array
// ended by a pair of null handles, in a data handle).
struct HSZPAIR {
  HSZ hszSvc;
  HSZ hszTopic;
};
typedef HSZPAIR* PHSZPAIR;

// What DdeQueryConvInfo tells of a conversation.
struct CONVINFO {
  DWORD cb;           // set to sizeof(CONVINFO) by the caller
  HSZ hszSvcPartner;  // the service of the partner (the server's name)
  HSZ hszServiceReq;  // the service the client asked for (null: wild)
  HSZ hszTopic;       // the topic of the conversation
  UINT wStatus;       // ST_ flags
};
typedef CONVINFO* PCONVINFO;

typedef HDDEDATA(CALLBACK* PFNCALLBACK)(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2,
                                        HDDEDATA hdata, ULONG_PTR dwData1, ULONG_PTR dwData2);

// Transaction types and their classes.
#define XCLASS_MASK 0xFC00
#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XCLASS_NOTIFICATION 0x8000
#define XTYPF_NOBLOCK 0x0002
#define XTYP_CONNECT (0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK)
#define XTYP_CONNECT_CONFIRM (0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_POKE (0x0090 | XCLASS_FLAGS)
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_DISCONNECT (0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_WILDCONNECT (0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK)

// Acknowledgement flags of a poke, answered by the server's callback (cast
// to HDDEDATA) and given to the client in *pdwResult.
#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
#define DDE_FNOTPROCESSED 0x0000

// A callback's answer that holds the transaction: the conversation takes no
// more until DdeEnableCallback lets it go on, and the callback is then
// called again with the same transaction.
#define CBR_BLOCK ((HDDEDATA)(intptr_t)-1)

// DdeInitialize flags. Others are refused.
#define APPCLASS_STANDARD 0x00000000L
#define APPCMD_CLIENTONLY 0x00000010L
#define CBF_SKIP_CONNECT_CONFIRMS 0x00040000L
#define CBF_SKIP_DISCONNECTS 0x00200000L

// DdeNameService.
#define DNS_REGISTER 0x0001
#define DNS_UNREGISTER 0x0002

// DdeEnableCallback.
#define EC_ENABLEALL 0
#define EC_ENABLEONE 0x0080

// Conversation status (CONVINFO::wStatus).
#define ST_CONNECTED 0x0001
#define ST_BLOCKED 0x0008
#define ST_CLIENT 0x0010

#define CP_WINANSI 1004
#define HDATA_APPOWNED 0x0001
#define QID_SYNC 0xFFFFFFFF
#define TIMEOUT_ASYNC 0xFFFFFFFF

// Error codes (DdeGetLastError).
#define DMLERR_NO_ERROR 0
#define DMLERR_FIRST 0x4000
#define DMLERR_BUSY 0x4001
#define DMLERR_DATAACKTIMEOUT 0x4002
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
// Server calls of a client-only instance; a name another server holds.
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_MEMORY_ERROR 0x4008
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400a
#define DMLERR_POKEACKTIMEOUT 0x400b
// A synchronous transaction started while the same instance waits for one.
#define DMLERR_REENTRANCY 0x400d
// The partner ended the conversation while a transaction waited.
#define DMLERR_SERVER_DIED 0x400e
// No runtime directory, or the socket could not be made.
#define DMLERR_SYS_ERROR 0x400f
#define DMLERR_LAST 0x4011

// Starts an instance with its callback (required, also for clients: it
// hears disconnections). *pidInst must be 0; it receives the instance id.
// afCmd: APPCLASS_STANDARD or the flags above. Returns DMLERR_NO_ERROR or
// DMLERR_INVALIDPARAMETER.
UINT DdeInitialize(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
// Ends the instance: its names are unregistered, its conversations closed
// (their partners hear XTYP_DISCONNECT), its string and data handles freed.
// Safe from inside one of its callbacks; a transaction waiting then fails.
BOOL DdeUninitialize(DWORD idInst);
// The instance's last error, which is then cleared.
UINT DdeGetLastError(DWORD idInst);

// String handles. The same text, in any case, gives the same handle (spelled
// as first created); each create counts once and is undone by one free. Texts
// up to 65535 bytes; iCodePage CP_WINANSI or 0. Handles given to a callback
// are valid during the call only.
HSZ DdeCreateStringHandle(DWORD idInst, LPCSTR psz, int iCodePage);
BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);
// Copies the text (cut to cchMax - 1 bytes and a terminating zero) and
// returns its length without the zero; with psz null, only the length.
// 0 for an unknown handle.
DWORD DdeQueryString(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage);
// 0 when both name the same text without regard to case; otherwise -1 or 1
// by that text (a null handle sorts first).
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);

// Data handles: bytes with a clipboard format and an item. pSrc may be null
// for zeroed bytes; cbOff skips bytes of pSrc. The creating instance owns the
// handle: a handle returned from a callback is freed by the library once it
// is sent, unless afCmd has HDATA_APPOWNED. A request's answer belongs to the
// client, which frees it.
HDDEDATA DdeCreateDataHandle(DWORD idInst, LPBYTE pSrc, DWORD cb, DWORD cbOff, HSZ hszItem, UINT wFmt,
                             UINT afCmd);
// Copies up to cbMax bytes from offset cbOff and returns how many; with pDst
// null, returns the size of the data.
DWORD DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff);
BOOL DdeFreeDataHandle(HDDEDATA hData);

// DNS_REGISTER: serves hsz1 (hsz2 is unused, 0). Refused (0,
// DMLERR_DLL_USAGE) while another instance, here or in another program,
// serves the name; registering a name again in the same instance succeeds.
// DNS_UNREGISTER: stops serving hsz1, or every name when hsz1 is 0;
// conversations already made go on. Returns nonzero on success.
HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hsz2, UINT afCmd);

// Opens a conversation. A null service asks every server, a null topic every
// topic (the server's callback gets XTYP_WILDCONNECT); the conversation is
// made with the first pair offered. Waits for the server's callback like a
// transaction (five seconds at most). 0 with DMLERR_NO_CONV_ESTABLISHED when
// no server accepts.
HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC);
// Ends the conversation; the partner hears XTYP_DISCONNECT.
BOOL DdeDisconnect(HCONV hConv);
// What is known of the conversation (idTransaction QID_SYNC); its handles
// live as long as the conversation.
UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, PCONVINFO pConvInfo);

// A synchronous XTYP_REQUEST or XTYP_POKE on hConv, waiting up to dwTimeout
// milliseconds (TIMEOUT_ASYNC is not offered). A poke's data is cbData bytes
// at pData, or, with cbData 0xFFFFFFFF, the data handle pData (freed by the
// call unless it is app-owned). A request returns the answer's data handle;
// a poke returns nonzero when acknowledged (DDE_FACK). *pdwResult, when given,
// receives the acknowledgement flags. On failure: 0 and DMLERR_NOTPROCESSED
// (refused), DMLERR_BUSY, DMLERR_DATAACKTIMEOUT or DMLERR_POKEACKTIMEOUT (no
// answer in time, or a quit request came), DMLERR_SERVER_DIED,
// DMLERR_REENTRANCY. A late answer is dropped; the conversation goes on.
HDDEDATA DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                              DWORD dwTimeout, LPDWORD pdwResult);

// Lets conversations held by CBR_BLOCK go on: EC_ENABLEALL every waiting
// transaction, EC_ENABLEONE the next one only. hConv 0: every conversation of
// the instance.
BOOL DdeEnableCallback(DWORD idInst, HCONV hConv, UINT wCmd);
