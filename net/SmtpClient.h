#pragma once
// CSmtpClient: sends the messages of one mail folder (the Outbox, or the
// compose window's one-message folder) to the provider's SMTP server over one
// connection (RFC 5321), and reports the end of the job to the window that
// started it.
//
// Each message is composed into a spool file of its own (CMimeComposer) and
// streamed from there after DATA. A message leaves the queue folder only once
// the server has accepted its text (250 after the final dot); a refused or
// interrupted message stays in the folder with its recipients as they were,
// and the job ends with WM_SMTP_SEND_FAILED.
//
// Reports to the request's window: WM_MAILMSG_UPDATE (sent, wParam 0) just
// before an accepted message leaves the queue; WM_SMTP_SEND_DONE or
// WM_SMTP_SEND_FAILED (posted, lParam the request) at the end of every job,
// a failed connection included; WM_MAIL_CONNLOST (sent) when the server
// closes the connection in the middle of the job. Status texts
// (WM_MAIL_STATUSTEXT) and percentages (WM_MAIL_PROGRESS) go to the window's
// parent frame.
//
// The owner creates the client, calls Connect and deletes the client after
// the final report (or after Connect failed); the client never deletes
// itself.

#include <memory>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/SmtpProtocol.h"
#include "platform/core/Collections.h"
#include "platform/core/File.h"

class CMailFolder;
class CMailMsg;
class CMimeComposer;
struct CPopRequest;

class CSmtpClient : public CClient {
 public:
  // Protocol states (m_nState): what the client waits for.
  enum : int {
    stateGreeting = 0,   // the server's greeting
    stateHelo = 1,       // the reply to HELO
    stateEnvelope = 2,   // the reply to MAIL FROM or to RCPT TO
    stateData = 3,       // the reply to DATA, then the text is being sent
    stateEndOfText = 4,  // the reply to the text's final dot
    stateQuit = 5,       // QUIT is going out
    stateFinished = 6,   // the job has been reported; nothing more happens
  };

  // Takes ownership of the request: its folder is the queue, its window
  // receives the reports.
  explicit CSmtpClient(CPopRequest* pRequest);
  ~CSmtpClient() override;

  // Shows "Connecting to server - trying..." and connects to the SMTP host
  // learned at login on port 25. FALSE when the connection could not start.
  BOOL Connect();
  // The user's stop command: ends the job with failure. During the text the
  // connection is dropped at once, so that no partial text can be taken for
  // commands; otherwise QUIT is sent.
  void Stop();
  // Sends QUIT and ends the job, with success when bOk is non-zero.
  void Quit(int bOk);

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

  // The messages the server accepted, taken out of the queue folder, in the
  // order sent. The caller takes them over (to file them in SentMsg, or to
  // delete them); those not taken are deleted with the client (their files
  // stay).
  void TakeSentMessages(std::vector<std::unique_ptr<CMailMsg>>& out);

  CPopRequest* GetRequest() const { return request.get(); }
  int GetMessageNumber() const { return messageNumber; }

 private:
  void OnReceived();
  void OnReply(const char* pReply, int nLength);
  void OnEnvelopeReply();
  void StartNextMessage();
  BOOL PrepareText();
  void SendNextChunk();
  void OnMessageAccepted();
  void SendCommand(const CString& command);
  // Shows the reply's text in a message box and quits with failure.
  void RefuseReply(const char* pReply, int nLength);
  // Drops the connection and reports failure (no QUIT can be sent safely).
  void Abort();
  void Finish();
  void ReleaseMessage();
  void SetStatus(const CString& text);
  void SetProgress(long long nCount, long long nTotal);

  CWnd* window;
  std::unique_ptr<CPopRequest> request;
  CMailFolder* queue;
  CMailMsg* current = nullptr;
  std::unique_ptr<CMimeComposer> composer;
  int total = 0;
  CFile spool;
  int spoolLength = 0;
  int spoolRead = 0;
  int messageNumber = 0;
  int success = 1;
  long long bytesSent = 0;
  long long bytesReported = 0;

  // Ids of the queue's messages not yet sent, oldest first.
  CStringList m_pendingIds;
  // The envelope of the current message, parsed from copies of its lists.
  std::vector<CString> m_recipients;
  size_t m_nextRecipient = 0;
  CSmtpTextWriter m_textWriter;
  bool m_bSendingText = false;
  int m_nSendsPending = 0;
  std::vector<std::unique_ptr<CMailMsg>> m_sent;
};
