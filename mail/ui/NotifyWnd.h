#pragma once
// The new-mail notifier. While the user is connected, a hidden window with a
// one-minute timer (CNotifyWnd) asks the POP3 server every few minutes how
// many messages it holds (CMailCheckClient logs in and asks STAT, nothing
// more) and shows " You have mail" with the new-mail picture in pane 1 of the
// main window's status bar when the count exceeds what the last retrieval
// left on the server (g_nMsgRetrievedUndeleted).
//
// At most one notifier exists; the application holds it (m_pNotifyWnd). A
// login starts it (StartMailNotifier), a disconnect or the main window's end
// stops it (StopMailNotifier), the mail preferences restart it
// (ToggleMailNotifier twice).
//
// The password goes to the server in the clear each interval, as POP3's
// USER/PASS asks; it is never traced, and the client wipes its copies.

#include <cstdint>

#include "mail/store/MailFolderTree.h"
#include "net/Client.h"
#include "net/Pop3Reply.h"
#include "platform/core/String.h"
#include "platform/ui/Wnd.h"

// Posted by the check client to its window: wParam 1 and lParam the server's
// message count, or wParam 0 and lParam 0 when the check failed.
#define WM_MAILCHECK_RESULT 0x590

// Profile section [Notifier] and its keys.
inline constexpr char kNotifierSection[] = "Notifier";
inline constexpr char kNotifierStartKey[] = "Start";
inline constexpr char kNotifierMinutesKey[] = "Minutes";
inline constexpr char kNotifierBeepKey[] = "Beep";
inline constexpr int kNotifierDefaultMinutes = 20;
inline constexpr int kNotifierMinMinutes = 15;
inline constexpr int kNotifierMaxMinutes = 1440;

// [Notifier] Minutes, raised to the least interval.
int ReadNotifierMinutes();

class CMailCheckClient : public CClient {
 public:
  CMailCheckClient();
  ~CMailCheckClient() override;

  // Reads the mailbox's folder tree and takes the first POP server entry;
  // the provider's server and login unless the mailbox's RurUZAruzIvadev is
  // 0. FALSE when there is no folder tree file or no server entry in it.
  BOOL Setup(CWnd* pNotifyWnd);
  // Connects to the host at port 110; FALSE when that cannot start.
  BOOL Start();
  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  // The result has been posted to the window.
  BOOL HasReported() const { return m_bReported; }

  CString m_strUser;
  CString m_strPassword;
  CString m_strHost;
  uint16_t m_nPort = 110;
  int m_nNextState = 0;
  CWnd* m_pNotifyWnd = nullptr;
  CMailFolderTree m_tree;

 private:
  void OnData();
  void OnReply();
  void SendCommand(const CString& command, int nNextState);
  void Report(BOOL bOk, int nCount);

  CPop3Reply m_reply;
  BOOL m_bReported = FALSE;
};

class CNotifyWnd : public CWnd {
 public:
  // Reads the interval and the beep flag, registers the notifier with the
  // application, and shows " " with the no-new-mail picture in pane 1.
  CNotifyWnd();
  // Ends the check, kills the timer, unregisters the notifier, clears pane 1
  // and destroys the window.
  ~CNotifyWnd() override;

  // Makes the hidden window and its minute timer, then checks at once.
  // FALSE when the window or the timer cannot be made.
  BOOL Create();
  using CWnd::Create;
  // A new interval and beep flag, from the mail preferences; the countdown
  // starts again. No check is started.
  void SetSettings(int nMinutes, int bBeep);
  // Ends the previous check and starts a new one.
  void StartCheck();
  virtual LRESULT OnCheckResult(WPARAM wParam, LPARAM lParam);

  int GetInterval() const { return m_nInterval; }
  int GetCountdown() const { return m_nCountdown; }
  int GetBeep() const { return m_bBeep; }
  CMailCheckClient* GetCheckClient() const { return m_pClient; }

  // The running notifier, or null.
  static CNotifyWnd* GetRunning();

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnCheckResultMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteClient();

  CMailCheckClient* m_pClient = nullptr;
  int m_nInterval = kNotifierDefaultMinutes;
  int m_nCountdown = 0;
  UINT_PTR m_nTimer = 0;
  int m_bBeep = 0;
};

// Starts the notifier after a login, unless [Notifier] Start is 0; a running
// one is replaced.
void StartMailNotifier();
// Stops the running notifier, if any.
void StopMailNotifier();
// Stops the running notifier, or starts one whatever Start says.
void ToggleMailNotifier();
