#pragma once
// AuthClient: the login to the provider's account service, one conversation
// with g_AuthHost on port 1001 in CR LF terminated commands and "+OK"
// replies:
//
//   greeting, VERS, CLID, (FILE <notice>), USER, PASS, HOST, SMTP, NNTP,
//   POPD, HPAGE, DOMN, (LOGD ...), FILE motd, QUIT
//
// It learns the subscriber's full name and local host name (into the dial-up
// object), the servers, home page and mail domain (into the process-wide
// globals and the profile), uploads the dial log DIAL.LOG from the data
// directory, shows the provider's notices, and ends by posting WM_AUTH_DONE
// or WM_AUTH_FAILED to its owner, exactly once.
//
// The owner (the main frame) creates it, calls Connect, and deletes it when
// either message arrives; the client never deletes itself. Deleted sooner
// (a disconnect while one of its boxes is up), it sends, says and reports
// nothing more. A refused
// password asks the application to exit at its next idle time; an expired
// account to exit five minutes later; a refused client id ends the program
// after its notice has been shown; only the service's own well-formed
// refusal does either, while a reply that is not one is a protocol error
// (WM_AUTH_FAILED). A service that stops answering ends the exchange after
// the socket client's reply timeout (WM_AUTH_FAILED).

#include <cstdio>
#include <ctime>

#include "net/Client.h"

#define WM_AUTH_DONE 0x4CD
#define WM_AUTH_FAILED 0x4CE

// The account service's port.
inline constexpr int kAuthPort = 1001;

// Protocol states (m_nState), each named after what was sent last.
enum {
  AUTH_GREETING = 0,
  AUTH_FILE = 1,
  AUTH_CLID = 2,
  AUTH_VERS = 3,
  AUTH_USER = 5,
  AUTH_PASS = 6,
  AUTH_HOST = 7,
  AUTH_NNTP = 10,
  AUTH_SMTP = 11,
  AUTH_POPD = 12,
  AUTH_HPAGE = 13,
  AUTH_DOMN = 14,
  AUTH_LOGD = 16,
  AUTH_MOTD = 17,
  AUTH_REFUSED = 19,
  AUTH_SEND_QUIT = 20,  // send QUIT now (never waited in)
  AUTH_QUIT = 21,
  AUTH_FAILED = 22,  // report the failure now (never waited in)
};

class AuthClient : public CClient {
 public:
  // pOwner receives WM_AUTH_DONE and WM_AUTH_FAILED; not owned.
  explicit AuthClient(CWnd* pOwner);
  ~AuthClient() override;

  // Connects to g_AuthHost on the account port, with only that host in the
  // socket table's lookup-retry list. FALSE when it could not start; the
  // caller then reports WM_AUTH_FAILED itself.
  BOOL Connect();

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  // Handles what has been received since the last reply.
  void ProcessReply();
  // Shows what follows the reply's first line in a text window.
  void ShowProviderText(const CString& reply);

  // The dial-log upload.
  BOOL OpenDialLog();
  // Sends at most one LOGD line; TRUE when it sent one.
  BOOL UploadDialLog();
  void CloseDialLog();
  void SendLogRecord();
  void SendLogRepeat();
  void SendLogTimeout();

  void SetStatus(const CString& text);
  void SetStatusString(UINT nID);
  // The service refused the password: the exchange ended without a session.
  BOOL IsPasswordRefused() const { return m_bPasswordRefused; }
  // The password was accepted and one of the service's notices waits for
  // the user: the exchange goes on only after it is answered.
  BOOL IsWaitingForUser() const { return m_bWaitingForUser; }

  // The longest reply kept while a multi-line one is gathered; a longer one
  // ends the exchange as a failure.
  static constexpr int kMaxReply = 1 << 20;

  CString m_strStatus;
  CWnd* m_pOwner = nullptr;
  std::FILE* m_logFile = nullptr;
  DWORD m_dwLogStart = 0;
  BOOL m_bRecordPending = FALSE;
  int m_nLogLine = 0;
  BOOL m_bLogOpen = FALSE;
  char m_szLogText[40] = {};
  char m_szLogKey[10] = {};
  char m_szLogExtra[5] = {};
  time_t m_tLogRecord = 0;
  char m_szLogCode[3] = {};
  char m_szLastText[40] = {};
  char m_szLastKey[15] = {};
  time_t m_tLastRecord = 0;
  char m_szLastCode[3] = {};
  int m_nRepeats = 0;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void SendCommand(const CString& command);
  // Posts nMsg to the owner unless the end was reported already.
  void Report(UINT nMsg);
  void OnRefusal(const CString& reply);
  void OnReply(const CString& reply);
  void OnPasswordReply(const CString& reply);
  void OnHostReply(const CString& reply);
  // Fills host and port from an SMTP, NNTP or POPD reply; false (nothing
  // changed) when it lacks either.
  bool OnServerReply(const CString& reply, CString& host, int& port);
  void OnHomePageReply(const CString& reply);
  // The connection ended or failed before the exchange did.
  void OnConnectionLost();
  // The service did not answer within the reply timeout.
  void OnTimedOut();
  // Reads one line of the log into line; FALSE at its end, on a read error,
  // for a line longer than 255 characters and for a last line without LF.
  BOOL ReadLogLine(CString& line);
  void ReadLogRecord(const CString& line);
  void DeleteDialLog();

  BOOL m_bReported = FALSE;
  // The password was refused: the exchange ends without a session to tell
  // of on the status line.
  BOOL m_bPasswordRefused = FALSE;
  BOOL m_bWaitingForUser = FALSE;
  // Shows a notice of the accepted login's, with the exchange waiting.
  void ShowLoginNotice(const CString& text);
};
