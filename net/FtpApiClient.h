#pragma once
// CFtpApiClient: the FTP control connection of the ftp: link service
// (RFC 959). It logs in with USER and PASS, sends one command at a time,
// puts a TYPE and an active-mode data port (PORT with this connection's own
// local address, CFtpApiDataClient) before every listing or retrieval, reads
// the server's replies and reports to its window with WM_FTPAPI_EVENT.
//
// Reports (wParam, the FTPLINK codes of shell/FtpLinkSession.h; posted, but
// progress is sent): FTPLINK_LOGGED_IN; FTPLINK_LOGIN_FAILED when the
// connection cannot be made, breaks during the login, or the greeting, USER
// or PASS is refused; then exactly one FTPLINK_DONE or FTPLINK_FAILED per
// command; FTPLINK_PROGRESS with the bytes received (lParam);
// FTPLINK_CLOSED when the server closes the connection.
//
// A command is done only on a positive completion reply (2yz); a
// preliminary reply (1yz) waits for the final one, and anything else fails
// it. A listing or retrieval is done when both its final reply and the end
// of its data have arrived, in whichever order they come. A command given
// up on this side (the data port cannot be set up, the file cannot be
// written, the data connection broke) fails at once, and the final reply
// the server still owes for it is skipped when it comes, so the next
// command reads its own reply.
//
// A server that stays silent for the reply timeout (CClient) while the login
// or a command waits ends the connection: a message box names the server,
// the login or the command fails, and FTPLINK_CLOSED follows. The bytes of a
// listing or retrieval keep the wait going.
//
// The window creates the client, keeps the pointer and deletes it (which
// closes both connections); the client never deletes itself.

#include <string>

#include "net/Client.h"
#include "net/FtpMessages.h"
#include "platform/core/String.h"
#include "shell/FtpLinkSession.h"

// From the control client to the link window: wParam an FTPLINK code,
// lParam the byte count for FTPLINK_PROGRESS, else 0.
#define WM_FTPAPI_EVENT 0x464

class CFtpApiDataClient;

// Reads the first whole reply at the start of the received text and removes
// it. Returns 0 when no whole reply is there yet (a reply line cut short by
// the end of the data included; the text stays), 1 for a 1yz or 3yz reply,
// 2 for 2yz, 3 for 4yz and 5yz, 4 when nothing usable came: a whole line
// without a code (one line is removed), or a code that begins with another
// digit. For 1 to 3, and 4 with a code, strReply gets the reply's last line
// without its line end (at most 255 characters) and nCode its code; nCode
// is 0 when no code came.
int FtpApiParseReply(std::string& strReceived, CString& strReply, int& nCode);

class CFtpApiClient : public CClient {
 public:
  enum State : int {
    stIdle = 0,
    stGreeting = 1,
    stUser = 2,
    stPass = 3,
    stPort = 4,
    stCommand = 5,
  };

  // Reports go to pNotifyWnd, which must outlive the client, as nNotifyMsg.
  CFtpApiClient(CWnd* pNotifyWnd, UINT nNotifyMsg, const CString& strHost, const CString& strUser,
                const CString& strPassword, int nPort);
  ~CFtpApiClient() override;

  // Starts connecting to the host and port; the login follows by itself.
  // FALSE when the connection could not start, or when the user or password
  // holds CR, LF or NUL (nothing is sent then).
  BOOL Start();
  // The file the next retrieval writes (created or truncated).
  void SetLocalFile(const CString& strName) { m_strLocalFile = strName; }
  const CString& GetLocalFile() const { return m_strLocalFile; }
  // Sends a command: the text as given (lower case, the argument after a
  // blank) and CR LF. Kinds 5 (retr) and 8 (list) go out as "type A" or
  // "type I" (bAscii), then PORT on a new data connection, then the text.
  // A text that holds CR, LF or NUL is not sent: the command fails.
  void SendCommand(const CString& strText, int nKind, BOOL bAscii);
  // Deletes the data connection (its file is closed).
  void DeleteDataClient();

  // The data connection of the last listing or retrieval; after a listing
  // it holds the listing (CFtpApiDataClient::ReadLine) until
  // WM_FTP_TRANSFER_DONE.
  CFtpApiDataClient* GetDataClient() const { return m_pDataClient; }
  // The last line of the last reply, without its line end.
  const CString& GetReplyText() const { return m_strReply; }
  // The reply that refused the last command given (its last line), and the
  // kind of command it refused: FTP_CMD_PORT when the data port was
  // refused. Empty (kind 0) when that command did not fail by a refusal.
  const CString& GetRefusal() const { return m_strRefusal; }
  int GetRefusedKind() const { return m_nRefusedKind; }
  int GetState() const { return m_nState; }
  int GetCurrentKind() const { return m_nCurrentKind; }
  BOOL IsTypeSent() const { return m_bTypeSent; }

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

  // For the data connection.
  // Bytes received so far (sent to the window at once).
  void OnDataProgress(long long nBytes);
  // The data of the listing or retrieval have arrived whole (a retrieval's
  // file is closed).
  void OnDataEnd(const CFtpApiDataClient* pData);
  // The data connection failed on this side; the command fails.
  void OnDataFailed(const CFtpApiDataClient* pData);

 protected:
  // WM_FTP_TRANSFER_DONE: deletes the data connection. lParam names it (its
  // serial) or is 0 for the current one.
  afx_msg LRESULT OnTransferDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void OnReceived();
  int ParseReply();
  void OnReply(int nResult);
  void OnCommandReply(int nResult);
  void OnConnectionError();
  void OnTimedOut();
  void ReportClosed();
  void IssueCommand(const CString& strText, int nKind, BOOL bAscii);
  void SendLine();
  void SetupDataPort();
  void LoginFailed();
  // The running command failed; bReplyOwed: its final reply has not come
  // yet and is to be skipped when it does.
  void FailCommand(bool bReplyOwed);
  // The server refused the running command (or its data port) with the
  // reply just read.
  void Refused();
  // Reports the running command's outcome, once.
  void Complete(int nCode);
  void Report(int nCode, LPARAM lParam = 0);

  CString m_strReply;
  CString m_strRefusal;
  int m_nRefusedKind = 0;
  CFtpApiDataClient* m_pDataClient = nullptr;  // owned
  HWND m_hNotifyWnd = nullptr;
  UINT m_nNotifyMsg;
  int m_nCurrentKind = 0;
  int m_nPendingKind = 0;
  int m_nSavedKind = 0;
  CString m_strLocalFile;
  BOOL m_bReplyDone = FALSE;
  BOOL m_bDataDone = FALSE;
  CString m_strServer;
  int m_nPort;
  CString m_strUser;
  CString m_strPassword;
  CString m_strCommand;
  CString m_strPendingCommand;
  CString m_strSavedCommand;
  BOOL m_bTypeSent = FALSE;

  std::string m_received;
  int m_nReplyCode = 0;
  bool m_bOutcomeReported = true;
  bool m_bLoginReported = false;
  bool m_bClosedReported = false;
  int m_nStaleReplies = 0;
  int m_nDataSerial = 0;
};
