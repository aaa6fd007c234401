#pragma once
// CPop3Client: one POP3 job (RFC 1939) for one server folder of the mail
// store: get new mail, fetch new headers, fetch chosen messages, or delete
// chosen messages on the server. It logs in, lists the mailbox and the
// servers' unique ids, reads each message's header block with "TOP n 0",
// decides by the message's key whether it is wanted, retrieves the wanted
// messages into the spool file and has the store file each one, then deletes
// on the server what the job asks, and ends with QUIT.
//
// A message is deleted on the server only once the store has it on disk: its
// files written and flushed and the server folder's file written. Every job
// ends with exactly one final report (its done or failed message, posted to
// the job's window with the request in lParam), also when the connection
// cannot be made or is lost, or the server stops answering (the socket
// client's reply timeout); a failed job keeps why (GetFailure). A message
// whose header block is too large to scan is left on the server, and the job
// goes on with the others.
//
// A retrieval is bounded: a message listed larger than kMaxPop3Message is
// not asked for, and one that arrives larger than that, or far larger than
// listed (more than twice its LIST size and a megabyte), is not stored. Its
// spool file goes at once and the rest of it is read and dropped, so the job
// goes on with the others; a server that goes on sending past another
// kMaxPop3Message is cut off (RFC 1939 §6: without QUIT nothing is deleted).
// A message or header block whose server stops sending it half-way (the
// reply timeout) is cut off the same way, and so is the message in hand when
// the job is stopped. Such messages stay on the server and are listed for the
// window to tell (GetLeftOnServer), as is one whose RETR or TOP the server
// refuses; the job goes on without them, after a cut on a new connection
// that finds the messages again by their keys.
//
// No message the server lists holds back the others. One given up for a
// reason of its own is remembered for its server (by its UIDL, or by its
// header block and size where the server has no UIDL, or where its header
// block did not come either, by its number and size, in the mailbox's
// "CutOffMessages" setting), so that later jobs fetch it only after the
// others, and on the same connection: a server that refuses a second login
// soon after QUIT must not keep it waiting. It is kept when it comes whole.
// A retry that is cut off again goes behind the others that wait; those
// after it wait for the next job, so that each has its turn and a job does
// not wait on all of them. A message is forgotten when it comes whole, or
// once a job's listing no longer holds it.
//
// A message on disk whose deletion on the server is not known to be done
// (a job cut or stopped before QUIT was answered) is deleted by the job's
// next connection without a fetch, and once the window has filed it
// (RememberStoredNotDeleted) it is remembered in the "StoredNotDeleted"
// setting for later jobs to do the same: a message the user has since
// deleted does not come back.
//
// A message whose header block the server will not send (TOP is optional in
// POP3) is fetched whole all the same, its key taken from what arrives.
//
// A greeting that refuses ("-ERR") ends the job with the server's words.
// Socket errors are not shown by the client: the job's failure keeps them
// (GetSocketError) for its window's one message.
//
// The client reaches the store only through CPop3Store, which the store
// implements; it owns the request and the store link. Its owner creates it,
// keeps the pointer and deletes it, normally in the handler of the final
// report; it never deletes itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mail/store/PopRequest.h"
#include "net/Client.h"
#include "net/Pop3Reply.h"
#include "platform/core/Collections.h"
#include "platform/core/File.h"

class CMailMsg;

// The largest message a POP3 job retrieves.
inline constexpr int64_t kMaxPop3Message = int64_t{256} << 20;

// What the POP3 client needs of the server folder it fetches for.
class CPop3Store {
 public:
  enum class Result { Stored, AlreadyStored, Failed };

  virtual ~CPop3Store() = default;
  // The server folder's host and port.
  virtual CString GetHost() = 0;
  virtual int GetPort() = 0;
  // New records are marked as still on the server.
  virtual void SetLeaveOnServer(BOOL bLeave) = 0;
  // The key a message with these header lines (line ends removed) is filed
  // under; fallbackKey when the header block has no Message-ID.
  virtual CString MakeKey(const std::vector<std::string>& headerLines, const CString& fallbackKey) = 0;
  // The record filed under key, or null; *pbBodyRetrieved tells whether it
  // holds the whole message, *pId is its id.
  virtual CMailMsg* FindMessage(const CString& key, BOOL* pbBodyRetrieved, CString* pId) = 0;
  // Adds a header-only record unless the key is known; the record added, or
  // null.
  virtual CMailMsg* AddHeaderRecord(const std::vector<std::string>& headerLines,
                                    const CString& fallbackKey) = 0;
  // Files the message spooled at path. Stored: *ppRecord is the new record and
  // *ppReplaced the header-only record it replaced (or null), which the caller
  // hands back to DeleteRecord.
  virtual Result StoreMessage(const CString& path, const CString& fallbackKey, CMailMsg** ppRecord,
                              CMailMsg** ppReplaced) = 0;
  virtual void DeleteRecord(CMailMsg* pMsg) = 0;
  // Writes the server folder's file; TRUE when it is on disk.
  virtual BOOL Commit() = 0;
};

// What the window that follows a POP3 job offers beyond its messages (the
// mail folder pane). A window without it gets the status texts as
// WM_MAIL_STATUSTEXT at its parent.
class CMailJobView {
 public:
  virtual ~CMailJobView() = default;
  // Shows a status text in the mail frame's status bar.
  virtual void SetMailFrameStatus(const char* pszText, int nFlag) = 0;
  // A message was stored by a new-mail job.
  virtual void SetMailRetrieved() = 0;
};

class CPop3Client : public CClient {
 public:
  enum Job : int { jobNewMail = 0, jobHeaders = 1, jobSelected = 2, jobDelete = 3, jobNewMail2 = 5 };
  // Protocol states (m_nState).
  enum State : int {
    stGreeting = 0,
    stUser = 1,
    stPass = 2,
    stList = 3,
    stTop = 4,
    stRetr = 5,
    stDele = 6,
    stQuit = 8,
    stUidl = 9,
    stResume = 10,  // between the connections of a job whose connection was cut
  };

  // Why a job failed, for its window to tell the user; the first cause
  // counts.
  enum class Failure {
    None,
    CannotConnect,     // the connection could not be made
    LoginRefused,      // USER or PASS refused (the server's text kept)
    ServerError,       // another command refused (the server's text kept)
    NoReply,           // no answer within the reply timeout
    ConnectionClosed,  // the server closed the connection before the end
    ReplyTooLarge,     // a reply ran past what the client takes
    BadReply,          // a reply that is not POP3
    CannotStore,       // the spool file or the folder could not be written
  };
  // A message left on the server, and why.
  struct LeftOnServer {
    enum class Why {
      TooLarge,       // listed larger than a message may be: not asked for
      Grew,           // arrived far larger than listed, and ended: not kept
      RunOn,          // arrived far larger than listed and did not end: cut off
      Stalled,        // the server stopped sending it half-way: cut off
      Refused,        // the server answered its RETR or TOP with -ERR (reply)
      HeaderStalled,  // the server stopped sending its header block half-way
      Stopped,        // the job was stopped while it arrived
      RunOnBefore,    // RunOn at an earlier job; its retry waits for the next job
      StalledBefore,  // Stalled or HeaderStalled at an earlier job, the same
      RefusedBefore,  // Refused at an earlier job, the same
      StoppedBefore,  // Stopped at an earlier job, the same
    };
    int number;      // as this job's listing numbers it
    int64_t listed;  // its LIST size
    int64_t passed;  // the bound it passed as it arrived; 0 when it was not asked for
    Why why;
    CString reply{};  // Refused: the server's status line, as sent
  };

  // The bound in force: kMaxPop3Message; tests of endless messages lower it.
  static inline int64_t s_nMaxMessage = kMaxPop3Message;
  // How many messages a mailbox's settings remember as cut off, and as on
  // disk but not deleted on the server; tests lower it.
  static inline size_t s_nMaxRemembered = 1024;

  CPop3Client();
  ~CPop3Client() override;

  // Takes the request (owned from now on), the job and a copy of the ids of
  // the messages the user chose (jobs 2 and 3), and the store link (owned);
  // reads the login from the current mailbox's settings.
  void LoadSettings(CPopRequest* pRequest, int nJob, const CStringList* pIds,
                    std::unique_ptr<CPop3Store> store);
  // Starts connecting; FALSE when that could not start (nothing is posted).
  BOOL Connect();
  // Ends the job at once, then the job's done message: QUIT, or where the
  // server is sending a message (or the job is between connections), by
  // hanging up, the message in hand put off like one cut off.
  void Stop();
  // Connected, or between the connections of a job: Stop ends it with its
  // report.
  BOOL IsInSession() const;

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  // Once the window has filed what the job stored: the messages on disk that
  // are not known to be deleted on the server are remembered, so that later
  // jobs delete them without fetching them again. Not before: a message
  // stored and never filed (the window went first) is fetched again.
  void RememberStoredNotDeleted();

  // How long to wait for the reply to QUIT before the job is reported anyway.
  void SetQuitTimeout(int nMs) { m_nQuitTimeoutMs = nMs; }
  CPopRequest* GetRequest() const { return m_pRequest.get(); }
  int GetJob() const { return m_nJob; }
  CString GetServerName() const { return m_strServer; }
  Failure GetFailure() const { return m_failure; }
  // The status line of the refusal (LoginRefused, ServerError), as sent.
  const CString& GetServerText() const { return m_strServerText; }
  const std::vector<LeftOnServer>& GetLeftOnServer() const { return m_leftOnServer; }
  // How many more messages stay on the server because a failed job ended
  // before it came to them; counted only where some message is listed.
  int GetNotReached() const { return m_nNotReached; }
  // The Winsock error of a connection that could not be made or broke
  // (CannotConnect, ConnectionClosed); 0 for none.
  int GetSocketError() const { return m_nSocketError; }

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  struct ServerMessage {
    int number;
    int64_t size;
    std::string uidl;
  };
  struct Chosen {
    int number;
    int64_t size;
    CString key;
    CString fallbackKey;
    bool onDisk = false;   // stored (or already held) by the store: not fetched
    bool retry = false;    // cut off at an earlier job: fetched after the others
    bool tried = false;    // asked for, or put off, by this connection
    bool deleted = false;  // DELE answered +OK
    // Chosen without its header block, and without a UIDL: fallbackKey is
    // its number key until the message itself gives its key.
    bool keyFromText = false;
    // A retry's note while it waits.
    LeftOnServer::Why before = LeftOnServer::Why::RunOnBefore;
  };
  // Messages of this mailbox remembered in one of its settings, each by its
  // key hashed and its server, the longest remembered first.
  struct Remembered {
    const char* setting;
    std::vector<std::string> entries;
    // Those the bound pushed out during this job, which this job still
    // knows: asked for in its turn on the next connection, each would push
    // out the next.
    std::vector<std::string> evicted;
  };

  void OnData();
  void OnReply();
  void OnGreeting();
  void OnList();
  void OnUidl();
  void OnTop();
  void OnRetrData(size_t nBytes);
  void OnRetrDone();
  void OnDele();
  void OnQuitReply();
  void OnConnectionLost();
  void OnTimedOut();

  void SendCommand(const CString& command, int nState, CPop3Reply::Kind kind);
  void SendTop();
  // Goes on with the scan at m_nScan: a message whose UIDL decides it needs
  // no TOP.
  void ScanNext();
  // Decides a message by its key alone: given up earlier in this job
  // (skipped), on disk from an earlier connection or job (deleted without a
  // fetch), or cut off at an earlier job (fetched after the others). FALSE
  // when its header block decides.
  bool PreScan(const ServerMessage& msg, const CString& fallbackKey);
  void ScanHeaders(const std::vector<std::string>& lines, const CString& fallbackKey);
  // After the last TOP: retrieve or delete what the scan chose.
  void EndScan();
  void StartRetrieve();
  void SendRetr();
  void RetrieveNext();
  // Retrieves the first chosen message from m_nIndex on that is not on disk.
  void FetchFrom();
  void AfterRetrieve();
  void StartDelete();
  void DeleteNext();
  void Quit(int nOk);
  // Keeps the first cause, then Quit(0).
  void Fail(Failure failure);
  // The refusal of a command: its status line kept, then Fail.
  void Refused(Failure failure);
  void Report(bool bOk);
  // The most of message m_chosen[m_nIndex] that is taken.
  int64_t RetrLimit() const;
  // The same for a message listed at nListed bytes.
  static int64_t LimitFor(int64_t nListed);
  // The message in hand has passed its limit: its spool goes and the rest of
  // it is dropped.
  void DropMessage();
  // The message in hand (m_chosen[m_nIndex]), or the header block in hand
  // (m_list[m_nScan]), is given up for this job: remembered to be fetched
  // after the others next time, told, and the job goes on without it; on a
  // new connection after a cut (no QUIT, so nothing is deleted).
  void GiveUpMessage(LeftOnServer::Why why);
  void GiveUpHeader(LeftOnServer::Why why);
  // After the connection was cut: the job goes on over a new connection when
  // something is left to do, else it ends.
  void AfterCut(LeftOnServer::Why why, bool bWorkLeft);
  void Resume();
  void OnResume();
  // The retries from position nFrom of m_chosen on that were not asked for
  // wait for the next job, and are told so.
  void PutOffRetries(size_t nFrom);
  // The message stays on the server: listed for the window, and said on the
  // status line.
  void NoteLeftOnServer(const LeftOnServer& msg);
  bool IsRetrieving() const;
  // Given up in this job: by its key's entry, or by its number and size
  // where it has no key.
  bool IsGivenUp(const std::string& entry) const;
  // The key of a message without a UIDL before its header block is read:
  // its number and size, which name it until a message before it goes.
  CString NumberKey(const ServerMessage& msg) const;
  // Chooses the message at m_nScan without its header block: fetched whole,
  // as the server will not send the block.
  void ChooseWithoutHeaders();
  // The messages a failed job did not come to.
  int CountNotReached() const;
  // Where the message of this key is in a list (-1: not there); its entry,
  // also when the bound pushed it out during this job (null: not there);
  // remembering one (as the newest, with a mark after its hash: why it was
  // cut off); forgetting one; forgetting those of this server that the scan
  // just ended did not see; writing the list.
  int Find(const Remembered& list, const CString& key) const;
  const std::string* Known(const Remembered& list, const CString& key) const;
  void Remember(Remembered& list, const CString& key, char mark = 0);
  bool Forget(Remembered& list, const CString& key);
  void ForgetNotSeen(Remembered& list);
  void Write(const Remembered& list);
  // Remembers a cut-off message, why in its mark.
  void RememberCutOff(const CString& key, LeftOnServer::Why why);
  // Takes note of the messages on disk that are not known to be deleted on
  // the server (for the job's next connection, and RememberStoredNotDeleted),
  // and forgets those known deleted.
  void NoteStored();
  bool IsStoredNotDeleted(const CString& key) const;

  void Status(const CString& text);
  void StatusId(UINT nId);
  void Percent(int64_t nDone, int64_t nTotal);
  // Progress of a retrieval, at most a few times a second.
  void RetrProgress();
  void Update(int nWhat, CMailMsg* pMsg);
  bool OpenSpool();
  void DiscardSpool();
  CString SpoolPath() const;
  CString FallbackKey(const ServerMessage& msg, const std::vector<std::string>& headerLines) const;
  bool IdChosen(const CString& id) const;

  std::unique_ptr<CPopRequest> m_pRequest;
  CWnd* m_pWindow = nullptr;
  std::unique_ptr<CPop3Store> m_store;
  CStringList m_ids;
  CString m_strLogin;
  CString m_strPassword;
  CString m_strServer;
  // The mailbox's profile section.
  CString m_strSection;
  int m_nPort = 110;
  int m_nJob = jobNewMail;
  BOOL m_bLeaveOnServer = FALSE;

  CPop3Reply m_reply;
  std::string m_data;
  std::vector<ServerMessage> m_list;
  size_t m_nScan = 0;
  std::vector<Chosen> m_chosen;
  std::vector<size_t> m_deletions;  // indexes into m_chosen
  size_t m_nIndex = 0;
  int64_t m_nSelectedBytes = 0;
  // The TOP reply in hand outgrew the reply limit: its data is dropped and
  // the message is left on the server.
  bool m_bTopTooLarge = false;
  int m_nSkipped = 0;

  CFile m_spool;
  bool m_bSpoolOpen = false;
  int64_t m_nBytesRead = 0;
  bool m_bProgressShown = false;
  DWORD m_dwLastProgress = 0;
  bool m_bMessageStarted = true;
  // The message in hand is over its limit: the rest of its reply is dropped.
  bool m_bDropping = false;
  std::vector<LeftOnServer> m_leftOnServer;
  // The scan's retries, until they are chosen after the others.
  std::vector<Chosen> m_retries;
  // Chosen messages to fetch, and the one asked for last (from 1).
  int m_nToFetch = 0;
  int m_nFetching = 0;
  Remembered m_cutOff{"CutOffMessages", {}, {}};
  Remembered m_stored{"StoredNotDeleted", {}, {}};
  // The keys of the messages this job found on disk and did not see deleted.
  std::vector<CString> m_storedNotDeleted;
  // The entries of the messages this connection's scan saw, and whether it
  // had a key for each of them.
  std::vector<std::string> m_seenKeys;
  bool m_bSawAll = true;
  // The entries of the messages given up in this job, on any connection.
  std::vector<std::string> m_given;
  int m_nResumes = 0;
  int m_nNotReached = 0;
  // QUIT was answered +OK: the deletions are made.
  bool m_bQuitConfirmed = false;
  Failure m_failure = Failure::None;
  int m_nSocketError = 0;
  CString m_strServerText;

  bool m_bSuccess = true;
  bool m_bQuitting = false;
  bool m_bReported = false;
  bool m_bStoreFailed = false;
  bool m_bDeleteFailed = false;
  bool m_bDeleSent = false;
  int m_nQuitTimeoutMs = 10000;
};
