#pragma once
// CFtpClient: the control connection of one FTP session of the FTP window
// (RFC 959). It logs in with USER and PASS, sends the commands the window
// composes, sets up a data connection (CFtpDataClient, active mode: PORT with
// this connection's own local address) for every listing and transfer, reads
// the replies and reports to the window: WM_FTP_STATUS (net/FtpMessages.h)
// posted with a status code, status texts and progress through
// CFtpClientOwner.
//
// A command is complete (FTP_STATUS_COMPLETE, once per command) when its
// final reply has arrived and, for a listing or transfer, its data
// connection has finished too, in whichever order they come; so the next
// command never goes out before the server has answered the last. A
// preliminary reply (1yz) only waits. The outcome is GetReplyClass():
// FTP_REPLY_OK only for a 2yz reply with nothing gone wrong on this side; a
// download that cannot be saved, an upload whose file cannot be read, or a
// data connection that broke completes with FTP_REPLY_ERROR and GetReply()
// holding the local reason.
//
// A download is written beside its target under a temporary name and renamed
// over it only when the server has confirmed the whole transfer; a failed
// download leaves an existing file as it was.
//
// A server that stays silent for the reply timeout (CClient) while a command
// or the login waits ends the session: a message box names the server, and
// FTP_STATUS_CONNECTION_LOST follows. The bytes of a listing or transfer
// keep the wait going, so a transfer that keeps moving never times out,
// while one that stalls after the server's final reply still ends.
//
// The owner creates the client, keeps the pointer and deletes it (which
// closes both connections and abandons a transfer); the client never deletes
// itself.

#include <memory>

#include "net/Client.h"
#include "net/FtpMessages.h"
#include "net/FtpReply.h"
#include "platform/core/String.h"

class CAtomicFileWriter;
class CFtpDataClient;

// What the control client needs of the window it works for. Every call
// comes from the client's own message handlers.
class CFtpClientOwner {
 public:
  virtual ~CFtpClientOwner() = default;
  // The window WM_FTP_STATUS is posted to.
  virtual CWnd* GetFtpStatusWindow() = 0;
  // Shows a text in a pane of the window's status bar (the clients use 0).
  virtual void SetStatusText(const char* pszText, int nPane) = 0;
  // Bytes moved so far by the running retr or stor; 0 clears the gauge.
  virtual void UpdateProgress(long long nBytes) = 0;
  // Gives "nlst" (kind 9) to the client: the name list asked for with
  // RequestList, now that the listing before it has been answered.
  virtual LRESULT SendNlst() = 0;
  // The window's busy flag is cleared: the connection failed or was lost.
  virtual void ClearBusy() = 0;
  // The window's listing mode; in mode 2 (non-Unix) it probes names with cwd,
  // and a failed cwd or cdup is not shown as an error.
  virtual int GetListingMode() = 0;
  // A dele was answered with success.
  virtual void SetRefreshAfterDelete() = 0;
};

class CFtpClient : public CClient {
 public:
  // Login and command states.
  enum State : int {
    stIdle = 0,
    stGreeting = 1,
    stUser = 2,
    stPass = 3,
    stPort = 4,
    stCommand = 5,
    stQuit = 6,
    stClosed = 7,
  };

  // The owner must outlive the client.
  CFtpClient(CFtpClientOwner* pOwner, const CString& strHost, const CString& strUser,
             const CString& strPassword);
  ~CFtpClient() override;

  // Shows "Connecting to server..." and connects to port 21 of the host;
  // FALSE (after "Cannot connect.") when that could not start. The login
  // follows by itself and ends with FTP_STATUS_LOGGED_IN or
  // FTP_STATUS_LOGIN_FAILED.
  BOOL Connect();
  // Sends one command as the window composed it (lower case, the argument
  // after a blank) with CR LF; kinds 5, 6, 8 and 9 go behind a PORT on a new
  // data connection. "quit" in any case sends QUIT. A text that holds a line
  // break is not sent: the command completes as failed.
  void DoCommand(const CString& strCommand, int nKind);
  // The window wants the name list (SendNlst) once the running listing has
  // been answered: at once when it has, else when its reply arrives.
  void RequestList();
  // Sends "QUIT"; bNormal tells whether the user asked for it.
  void SendQuit(BOOL bNormal);
  // Gives up the running transfer (RFC 959 ABOR): ABOR goes out on the
  // control connection before this returns and the data connection is
  // closed (a download's file is left as it was), so the owner may delete
  // the client at once. The aborted command reports nothing more.
  void Abort();

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  // WM_FTP_TRANSFER_DONE: releases the data connection; from the data client
  // it also marks a retr or stor finished on the data side.
  virtual LRESULT OnTransferDone(WPARAM wParam, LPARAM lParam);

  // What the window reads.
  // The last line of the last final reply without its line end, or the
  // reason a command failed on this side.
  const CString& GetReply() const { return m_strReply; }
  // The outcome of the last completed command (FTP_REPLY_*): 2 success.
  int GetReplyClass() const { return m_nReplyClass; }
  int GetLoginState() const { return m_nLoginState; }
  int GetCommandKind() const { return m_nCommandKind; }
  // The data connection of the last data command; after a listing it holds
  // the listing (CFtpDataClient::ReadLine) until WM_FTP_TRANSFER_DONE.
  CFtpDataClient* GetDataClient() const { return m_pDataClient; }
  // The local file of the next retr (written) or stor (read).
  void SetLocalFile(const CString& strPath) { m_strLocalFile = strPath; }
  const CString& GetLocalFile() const { return m_strLocalFile; }
  // The size of the file being stored, for the progress gauge.
  long long GetFileSize() const { return m_nFileSize; }

  // For the data client.
  CFtpClientOwner* GetOwner() const { return m_pOwner; }
  void SetFileSize(long long nSize) { m_nFileSize = nSize; }
  // Writes received bytes of the running retr to its temporary file; FALSE
  // when that failed (the transfer is then given up).
  bool WriteDownload(const char* pData, size_t nLength);
  // The data connection of the current list or nlst has ended; nError is 0
  // when the listing arrived whole, else the string id of what went wrong.
  void OnListingEnd(const CFtpDataClient* pData, UINT nError);
  void ShowStatus(const CString& strText);
  void ShowProgress(long long nBytes);

 protected:
  afx_msg LRESULT OnTransferDoneMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void OnReceived();
  void OnTimedOut();
  void OnReply(const CFtpReply& reply);
  void OnGreetingReply(const CFtpReply& reply);
  void OnUserReply(const CFtpReply& reply);
  void OnPassReply(const CFtpReply& reply);
  void OnPortReply(const CFtpReply& reply);
  void OnCommandReply(const CFtpReply& reply);
  void OnIdleReply(const CFtpReply& reply);
  void OnQuitSent();

  void SendLine();
  void SetupDataConnection();
  bool OpenDownload();
  void ReleaseDataClient();
  void FailLocally(UINT nTextId, bool bShowStatus);
  void FinishCommand();
  void PostStatus(int nCode);
  void ShowStatusId(UINT nId);
  // The command has completed as failed on this side; a late reply does not
  // change that.
  bool KeepOutcome() const { return m_bCompletionPosted && m_nLocalError != 0; }

  CFtpClientOwner* m_pOwner;
  CString m_strServer;
  CString m_strUser;
  CString m_strPassword;

  CString m_strReply;
  int m_nReplyClass = FTP_REPLY_INCOMPLETE;
  CFtpDataClient* m_pDataClient = nullptr;  // owned
  int m_nDataSerial = 0;
  int m_nCommandKind = 0;
  int m_nDataKind = 0;
  CString m_strLocalFile;
  long long m_nFileSize = 0;
  int m_nLoginState = stGreeting;
  BOOL m_bAnswered = FALSE;
  BOOL m_bTransferDone = FALSE;
  BOOL m_bClosedNormally = TRUE;
  CString m_strCommand;
  CString m_strDataCommand;
  BOOL m_bListRequested = FALSE;

  bool m_bCompletionPosted = false;
  UINT m_nLocalError = 0;  // string id of what failed on this side, 0 none
  int m_nSendsPending = 0;
  std::unique_ptr<CAtomicFileWriter> m_download;
};
