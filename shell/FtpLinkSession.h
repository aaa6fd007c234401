#pragma once
// The ftp: link service as the web browser sees it: one FTP session that logs
// in, changes directory, lists a directory into entries and retrieves a file
// into a local file, driven step by step by its owner window. The FTP service
// implements it; the browser gets one from ShellServices().createFtpLinkSession
// (shell/Services.h) and never includes the FTP service's headers.
//
// Destroying the session closes its connections. Every call is made on the
// user interface thread.
//
// Notifications. Every outcome is posted to the owner window as the notify
// message given to Open, wParam = one of the FTPLINK codes below and lParam =
// the byte count for FTPLINK_PROGRESS, else 0. The owner starts one operation
// at a time and waits for its FTPLINK_DONE or FTPLINK_FAILED (or
// FTPLINK_CLOSED) before the next.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CWnd;

// The wParam of the owner's notify message.
enum : int {
  FTPLINK_LOGGED_IN = 0,     // the login was accepted; operations may start
  FTPLINK_LOGIN_FAILED = 1,  // no connection, or the greeting, user or password refused
  FTPLINK_DONE = 2,          // the operation is complete (listing ready, file stored, directory decided)
  FTPLINK_FAILED = 3,        // the operation failed (refused by the server, or on this side)
  FTPLINK_PROGRESS = 4,      // lParam = bytes received so far
  FTPLINK_CLOSED = 5,        // the server closed the connection; the session is reset
};

// One line of a directory listing.
struct CFtpApiListEntry {
  int m_nKind = 1;    // 0 a directory (the line begins with 'd'), 1 anything else
  CString m_strLine;  // the whole listing line without its line end
  CString m_strName;  // the name: everything after the date, blanks included
};

class CFtpLinkSession {
 public:
  virtual ~CFtpLinkSession() = default;

  // Connects to host:nPort and logs in with user and password; the outcome
  // arrives as FTPLINK_LOGGED_IN or FTPLINK_LOGIN_FAILED. A session already
  // open is reset first. FALSE, with nothing sent, when the session cannot
  // start, or when the user or password holds CR, LF or NUL.
  virtual BOOL Open(CWnd* pOwner, UINT nNotifyMsg, const CString& strHost, const CString& strUser,
                    const CString& strPassword, int nPort) = 0;

  // The operations. Each returns FALSE, sends nothing and notifies nothing
  // when the session is not open or the path holds CR, LF or NUL (a path
  // from a URL must not add commands of its own).
  //
  // Lists the directory (the current one for an empty path) as ASCII; on
  // FTPLINK_DONE the entries are read with GetListingCount/GetListingEntry.
  virtual BOOL List(const CString& strPath) = 0;
  // Opens a path: when the server accepts it as a directory, the directory
  // flag is set and the directory is listed; otherwise the flag is cleared
  // and the path is retrieved as a file into a new temporary file
  // (GetLocalFile). Either way one FTPLINK_DONE or FTPLINK_FAILED follows.
  // FALSE also for an empty path.
  virtual BOOL ChangeDir(const CString& strPath, BOOL bAscii) = 0;
  // Changes directory only: FTPLINK_DONE whether the server accepted it or
  // not; the directory flag tells which. FALSE also for an empty path.
  virtual BOOL ChangeDirOnly(const CString& strPath) = 0;
  // Retrieves a file into strLocalFile (created or truncated), or into a new
  // temporary file when it is empty; ASCII or binary transfer.
  virtual BOOL Retrieve(const CString& strPath, const CString& strLocalFile, BOOL bAscii) = 0;
  // Closes the connections and forgets the listing and the local file.
  virtual void Reset() = 0;

  // What the owner reads.
  //
  // TRUE from FTPLINK_LOGGED_IN until the session is reset or closed.
  virtual BOOL IsLoggedIn() const = 0;
  // The outcome of the last directory change: TRUE when it was accepted.
  // The owner may also set it.
  virtual BOOL GetDirectoryOk() const = 0;
  virtual void SetDirectoryOk(BOOL bOk) = 0;
  // The entries of the last listing, in server order; valid until the next
  // operation or reset.
  virtual int GetListingCount() const = 0;
  virtual const CFtpApiListEntry& GetListingEntry(int nIndex) const = 0;
  // Why the last operation failed, in words for the user, when the server
  // refused it: a refused data connection (PORT) is named as such, any
  // other refusal is the server's reply line. Empty when it failed on this
  // side, or did not fail.
  virtual CString GetFailureText() const = 0;
  // The file the last retrieval wrote. A temporary file the session made
  // itself lives until the next ChangeDir, Retrieve or Reset (or the
  // session's end), which remove it: the owner copies or moves it away
  // before then.
  virtual const CString& GetLocalFile() const = 0;
};

// The password of anonymous logins for ftp: links without a user:
// [FTP] AnonymousFtpPassword of the program's profile file when set, else the
// subscriber's mail address (the login name, "@" and the provider's mail
// domain), else "anonymous@" and the mail domain (or "localhost" when none is
// known yet).
CString AnonymousFtpPassword();
