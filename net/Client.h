#pragma once
// CClient: the asynchronous TCP connection of every protocol client. It is a
// hidden window ("NetClientWnd") to which the socket library posts its
// notifications and to which the client posts its own follow-up messages.
// Nothing blocks: a protocol client reacts to the client events delivered to
// OnClientEvent and keeps its protocol position in m_nState.
//
// Writing: write a message into m_sendStream (after rewinding it) and call
// Send. The message is taken over at once, so the next one may be written
// while it is still going out; messages leave in order, in chunks of at most
// 64 KB, one send each (CE_CHUNK_SENT each, with what the socket took), and
// each Send ends with one CE_SEND_DONE.
// Reading: on CE_RECEIVED, m_recvStream holds what has arrived from its start
// to its position; Reset it once consumed.
//
// The owner creates a client with new, keeps the pointer and deletes it
// (from any handler, the client's own included); a client never deletes
// itself. Winsock failures are shown once, by the client, unless
// m_bReportErrors is FALSE or the application is exiting.
//
// A client that waits for a peer's reply can have that wait timed:
// WaitForReply starts it (after Connect for the greeting, after each command
// sent) and ReplyArrived ends it. While the wait runs, a peer that moves
// fewer than kReplyProgressBytes (in either direction) within the reply
// timeout of the start or of the last such progress gets CE_TIMED_OUT, once:
// a server that accepts and never answers, or drips a byte a second, cannot
// hold a client for ever, while a long transfer that keeps moving goes on.
// The timeout is [Winsock] ReplyTimeout in seconds (default 60); the time is
// GetTickCount's, which tests replace. A client whose reply comes over
// another connection (an FTP control connection during a transfer) counts
// that connection's bytes too (SetProgressPartner).

#include "net/MemStream.h"
#include "platform/core/String.h"
#include "platform/net/Winsock.h"
#include "platform/ui/Wnd.h"

#include <deque>
#include <string>

// Messages to the client's own window.
#define WM_STREAM_SOCKET 0x4C9
#define WM_STREAM_HOSTNAME 0x4CA
#define WM_STREAM_CONNECT 0x4CB
#define WM_CLIENT_EVENT 0x4CC
#define WM_STREAM_SENDNEXT 0x4DA

// Client events: the wParam of WM_CLIENT_EVENT.
enum {
  CE_RECEIVED = 1,        // bytes were appended to m_recvStream
  CE_RECEIVE_ERROR = 2,   // recv failed (already reported)
  CE_SEND_DONE = 3,       // the message of one Send has been handed over
  CE_SEND_ERROR = 4,      // send failed (already reported)
  CE_CLOSED = 5,          // the peer closed and nothing unread is left
  CE_ACCEPTED = 6,        // a listening client accepted its connection
  CE_LISTEN_FAILED = 7,   // bind, listen or accept failed
  CE_CONNECTED = 8,       // the connection is established
  CE_CONNECT_FAILED = 9,  // socket, lookup, bind or connect failed
  CE_CHUNK_SENT = 10,     // one chunk went out; lParam is its length
  CE_TIMED_OUT = 11,      // the peer did not answer within the reply timeout
};

// The profile setting of the reply timeout, and its default.
inline constexpr char kReplyTimeoutSection[] = "Winsock";
inline constexpr char kReplyTimeoutKey[] = "ReplyTimeout";
inline constexpr int kDefaultReplyTimeoutSeconds = 60;

class CClient : public CWnd {
 public:
  CClient();
  ~CClient() override;

  // Starts connecting to host (a name or a dotted address) at port. FALSE
  // when it could not start (an empty host is reported); every later outcome
  // arrives as client events.
  BOOL Connect(const CString& host, int port);
  // Creates the window and the socket: connect mode for an empty port string,
  // otherwise listen mode on a free port (the string's value is not used).
  BOOL Create(const CString& port);
  // Create, and the receive buffer.
  BOOL Open(const CString& port);
  // Create for a listener on the fixed port given.
  BOOL CreateListener(const CString& port);
  void SetRecvBufferSize(int nSize);
  // Takes over what was written to m_sendStream since it was last rewound and
  // sends it after any message still going out; rewinds the stream.
  void Send();
  // Cancels a pending lookup and closes the socket. The window stays.
  void Close();
  // Shows "WinSock error %d: " and the text for the code.
  void ReportError(int nError);
  // The string-table text for a Winsock error code (the host named where
  // the text has a place for it), as ReportError shows it after its prefix.
  CString GetErrorText(int nError) const;
  BOOL OnSendComplete() { return TRUE; }
  void SetPort(int nPort);
  void SetAddress(ULONG nAddr);  // network order

  // A listening client accepts only a connection from this address (network
  // order); others are closed and it keeps listening. 0 accepts any peer.
  void SetAcceptPeer(ULONG nAddr) { m_nAcceptPeer = nAddr; }
  // The address a listening client announces in m_nLocalAddr (network order),
  // normally the local address of the connection that will announce it
  // (GetSocketAddress of the FTP control connection). The listening socket is
  // bound to it.
  void SetLocalAddress(ULONG nAddr) { m_nBindAddr = nAddr; }
  // The local address of this client's socket (network order), 0 when none.
  ULONG GetSocketAddress() const;

  // The client's event handler; the base does nothing.
  virtual LRESULT OnClientEvent(int nEvent, LPARAM lParam);

  // The reply timeout (see the top of this file). WaitForReply starts or
  // restarts the wait; ReplyArrived, Close and the timeout itself end it.
  static constexpr int kReplyProgressBytes = 1024;
  void WaitForReply();
  void ReplyArrived();
  BOOL IsWaitingForReply() const { return m_bWaiting; }
  // The reply timeout in milliseconds, from the profile.
  static DWORD GetReplyTimeout();
  // Bytes this client moves count as progress of pPartner's reply wait too
  // (null: of its own only). The partner must outlive this client.
  void SetProgressPartner(CClient* pPartner) { m_pProgressPartner = pPartner; }
  // The text of a reply timeout: string nFormatId with the server (%1) and
  // the timeout in seconds (%2).
  CString FormatNoReplyText(UINT nFormatId) const;

  // Fields, as the protocol clients use them.
  int m_nLocalAddr[4] = {0, 0, 0, 0};  // local IPv4 address, most significant first
  int m_nLocalPort = 0;                // after BindAnyPort, host order
  int m_nLookupRetries = 0;
  HANDLE m_hLookup = nullptr;
  char m_hostBuf[2048];
  SOCKET m_socket = INVALID_SOCKET;
  sockaddr_in m_remoteAddr;
  int m_nLastError = 0;
  int m_nRecvBufSize = 2048;
  CString m_strHost;
  int m_nState = 0;
  CMemStream m_recvStream;
  CMemStream m_sendStream;
  BOOL m_bConnected = FALSE;
  BOOL m_bReportErrors = TRUE;
  char* m_pRecvBuf = nullptr;
  BOOL m_bListen = FALSE;
  sockaddr_in m_localAddr;
  int m_nSendOffset = 0;
  int m_nSendPending = 0;

 protected:
  // The shared WM_CLIENT_EVENT handler every client's map names.
  afx_msg LRESULT OnClientEventMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStreamSocket(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectNow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendNext(WPARAM wParam, LPARAM lParam);

  BOOL SelectEvents(LONG lEvents);
  BOOL BindAnyPort();
  BOOL BindPort(const CString& port);
  BOOL Listen();
  enum class AcceptResult { Accepted, Failed, Refused };
  // Refused: a peer other than the one allowed; it was closed and the client
  // keeps listening.
  AcceptResult Accept();
  BOOL Receive();
  BOOL SendPending();
  void PostEvent(int nEvent, LPARAM lParam = 0);

  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateSocket(const CString& port, bool bFixedPort);
  BOOL StartWinsock();
  void CloseSocket();
  BOOL StartLookup();

  static void ReplyTimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
  void CheckReplyWait();
  void CountProgress(int nBytes);

  // The reply wait: whether it runs, when it (or the last progress) began,
  // the bytes moved since, and its length.
  bool m_bWaiting = false;
  DWORD m_dwWaitStart = 0;
  int m_nWaitProgress = 0;
  DWORD m_dwReplyTimeout = 0;
  CClient* m_pProgressPartner = nullptr;

  ULONG m_nAcceptPeer = 0;
  ULONG m_nBindAddr = 0;
  // Messages taken over by Send and not yet handed to the socket, and where
  // each ends in it.
  std::string m_outgoing;
  std::deque<int> m_messageEnds;
};
