#pragma once
// CIrcClient: the TCP connection of one chat session to its IRC server
// (RFC 1459 transport). It does not interpret IRC: it cuts the received byte
// stream into blocks of whole lines and hands each block to its receive
// handler (the session document), sends the command lines given to it, and
// reports connection events to its owner window with WM_IRC_EVENT
// (net/IrcMessages.h).
//
// Receiving: every read is assembled into lines at once (CIrcLineAssembler
// below); a block holds only complete lines, and the start of a line that
// has not ended yet waits for the next read. The handler runs in the
// client's socket handler, which runs no nested message loop: each read
// arrives as its own posted event, so the user interface gets its turn
// between reads, and nothing else of this connection runs while a block is
// being handled.
//
// A server that does not complete the registration (its welcome, 001)
// within the reply timeout (CClient) loses the connection: the owner gets
// the text naming the server (IRC_EVENT_TEXT) and IRC_EVENT_CLOSED
// (IRC_EVENT_CONNECT_FAILED when it never connected). A registered
// connection never times out, however quiet.
//
// The owner creates the client, keeps the pointer and deletes it, from any
// handler (the receive handler and a WM_IRC_EVENT handler included: the
// deletion then waits until the client's handler returns, and the client
// touches nothing more); a client never deletes itself.
//
// Every live client is listed for the ident server (HoldsConnection).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/IrcMessages.h"
#include "platform/core/String.h"

class CWnd;

// Turns received bytes into blocks of complete lines. A block is the text
// up to the last LF that has arrived, that LF left off, every other LF that
// has no CR before it preceded by one (so a block that ended in CR LF ends
// in CR). What follows the last LF is kept for the next call.
//
// A NUL byte is dropped (IRC does not allow it, and it would end the block
// early for the receiver). The kept start of a line is held to kMaxPartial
// bytes; the rest of such a line, up to its LF, is dropped.
class CIrcLineAssembler {
 public:
  static constexpr int kMaxPartial = 16384;

  // Adds nCount received bytes; returns the block of lines now complete,
  // zero-terminated, or null when no line has ended. The block stays valid
  // until the next Add or Reset.
  const char* Add(const char* pData, int nCount);
  // The start of a line still waiting for its end.
  const CString& GetPartialLine() const { return m_strPartialLine; }
  void Reset();

 private:
  void KeepPartial(const char* p, size_t n);

  CString m_strPartialLine;
  // The partial line and the new bytes, then the complete lines.
  std::string m_strText;
  // The block with CR LF line ends.
  std::vector<char> m_convBuf = std::vector<char>(15360);
  // The partial line reached kMaxPartial: bytes up to the next LF are dropped.
  bool m_bOverlong = false;
};

class CIrcClient : public CClient {
 public:
  // Called with each block of complete lines (see CIrcLineAssembler),
  // zero-terminated and valid during the call.
  using ReceiveHandler = std::function<void(const char* pszBlock)>;

  // pOwner: the IRC server window, which receives WM_IRC_EVENT; it must
  // outlive the client's reports (null: nothing is reported).
  explicit CIrcClient(CWnd* pOwner);
  ~CIrcClient() override;

  // The session document's receive routine; without one, received lines are
  // counted and dropped.
  void SetReceiveHandler(ReceiveHandler handler) { m_onReceive = std::move(handler); }

  // Starts connecting; FALSE when that could not start, otherwise
  // IRC_EVENT_CONNECTED or IRC_EVENT_CONNECT_FAILED follows.
  BOOL Connect(const CString& host, int port);
  // Sends the line (or lines, CR LF between them) and one CR LF; a line end
  // at the end of the text is not doubled. FALSE, and nothing sent, while
  // not connected. Received lines not yet delivered are kept.
  BOOL SendLine(const CString& line);
  // Connected from IRC_EVENT_CONNECTED until the server closes.
  BOOL IsConnected() const { return m_bIrcConnected; }
  // The server has sent its welcome (001): the registration is complete.
  BOOL IsRegistered() const { return m_bRegistered; }
  // Whether a block of lines (as CIrcLineAssembler gives them) holds the
  // server's welcome reply.
  static bool HoldsWelcome(const char* pszBlock);

  // The bytes received since the last reset.
  void ResetBytesRead() { m_nBytesRead = 0; }
  int GetBytesRead() const { return m_nBytesRead; }

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

  // For the ident server: TRUE when a live IRC connection runs from local
  // port nLocalPort to port nRemotePort at address nRemoteAddr (network
  // order; ports in host order).
  static BOOL HoldsConnection(ULONG nRemoteAddr, int nLocalPort, int nRemotePort);

 private:
  void OnReceived();
  // Sends WM_IRC_EVENT to the owner; FALSE when the client was deleted
  // meanwhile.
  BOOL Notify(int nCode, const char* pszText = "");

  CIrcLineAssembler m_assembler;
  CWnd* m_pOwner;
  BOOL m_bIrcConnected = FALSE;
  BOOL m_bRegistered = FALSE;
  int m_nBytesRead = 0;
  ReceiveHandler m_onReceive;
};
