#pragma once
// CTelnetClient: the network side of one Telnet window. One TCP connection to
// a host, the Telnet commands and option negotiation (CTelnetProtocol), and
// the hand-over of the data bytes to the window's terminal engine
// (CVT100Terminal).
//
// The window (its frame, through CTelnetOwner) creates one client per
// connection, calls Connect, and deletes the client on disconnect; it owns the
// client, and the client owns neither the window nor the terminal, which must
// outlive it. The window learns the connection's state from WM_TELNET_STATE,
// posted to its window handle, and shows the client's status texts.
//
// Received data: every chunk is scanned once; negotiation replies leave at
// once (SendNow), then the data bytes go to the terminal one by one and the
// caret is placed once. How TCP splits the bytes makes no difference to the
// screen.
//
// Urgent data (the host's Synch, sent after an interrupt) is read in line, so
// its IAC DM reaches the command layer; while the socket still has urgent
// data waiting, the data before the mark is dropped (RFC 854).
//
// Single thread: everything runs inside the client's socket messages.

#include <string>

#include "net/Client.h"
#include "telnet/TelnetProtocol.h"

class CVT100Terminal;

// Posted to the owner's window: wParam TELNET_CONNECTED or TELNET_CLOSED,
// lParam 0.
#define WM_TELNET_STATE 0x4E2
enum : int { TELNET_CONNECTED = 0, TELNET_CLOSED = 1 };

// Gives one chunk's data bytes to the terminal, as the client does with each
// received chunk, and places the caret once at the end.
void FeedTerminalChunk(CVT100Terminal& terminal, const char* pData, size_t nCount);

// What the client needs of the Telnet window that owns it.
class CTelnetOwner {
 public:
  // Shows one of the client's status texts ("Connecting to server...",
  // "Telnet connected.\n", "Telnet connection failed.\n", "Connection
  // closed.") in the window's status bar.
  virtual void SetStatusText(LPCTSTR pszText) = 0;
  // The window that receives WM_TELNET_STATE.
  virtual HWND GetTelnetStateWindow() = 0;

 protected:
  ~CTelnetOwner() = default;
};

class CTelnetClient : public CClient {
 public:
  CTelnetClient();

  // Stores the host, owner and terminal, shows "Connecting to server..." and
  // starts connecting to the host at nPort, or the terminal's port when nPort
  // is 0. The outcome arrives as WM_TELNET_STATE (connected) or the status
  // text "Telnet connection failed.\n"; FALSE (with that text) when the
  // connect could not even start.
  BOOL Connect(const CString& host, CTelnetOwner* pOwner, CVT100Terminal* pTerminal, int nPort = 0);
  // Only while connected: closes the socket, connected = FALSE, status text
  // "Connection closed.".
  void Close();
  // Bytes typed or pasted: they leave after the current message has been
  // handled, a data byte 255 doubled as Telnet wants it.
  void Send(const BYTE* pBytes, int nCount);
  // Telnet commands as they are: they leave before it returns (negotiation
  // replies).
  void SendNow(const BYTE* pBytes, int nCount);
  // The terminal's size changed: the host hears of it when it asked for our
  // window size (NAWS).
  void SendWindowSize();

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  // Takes everything received since the last call out of the receive stream
  // and processes it (see above).
  void OnReceive();

  BOOL IsConnected() const { return m_bTelnetConnected; }
  const CString& GetHost() const { return m_strTelnetHost; }
  int GetPort() const { return m_nTelnetPort; }
  const CTelnetProtocol& GetProtocol() const { return m_protocol; }

  CString m_strTelnetHost;                // as given to Connect
  int m_nTelnetPort = 23;                 // the port connected to
  BOOL m_bTelnetConnected = FALSE;        // from the connected event until Close
  CTelnetOwner* m_pOwner = nullptr;       // not owned
  CVT100Terminal* m_pTerminal = nullptr;  // not owned; its port is the TCP port

 private:
  void SetStatus(UINT nID);
  void PostState(int nState);
  void WriteAndSend(const BYTE* pBytes, int nCount);
  // The socket has urgent data that has not been read yet.
  BOOL UrgentDataWaiting() const;

  CTelnetProtocol m_protocol;
  // Scratch of OnReceive, kept to spare an allocation per chunk.
  std::string m_data;
  std::string m_replies;
  std::string m_out;
};
