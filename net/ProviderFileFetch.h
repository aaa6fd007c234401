#pragma once
// Downloading current data from the provider's account service without
// logging in: the access-number list ("phone.lst") for the access-number
// dialog, and the IRC network list ("ircnets") with the servers of each
// network for the IRC connection dialog. Same host and port as the account
// login (g_AuthHost, 1001), same CR LF text protocol:
//
//   phone list:  greeting, FILE phone.lst, QUIT
//   IRC list:    greeting, FILE ircnets, IRCN <network> (one per line of the
//                list, an empty last line included), QUIT
//
// File and server-list replies are "+OK +DATA", the text, and a full stop on
// a line of its own.
//
// The creating dialog constructs the object, keeps it, calls Connect and
// waits for its completion message; it deletes the object after reading the
// results, when Connect fails, or when it closes. The object never deletes
// itself. The completion message carries its outcome in wParam: FETCH_OK
// once the text is there, FETCH_FAILED when the fetch ended without it (the
// service refused a step, the connection failed, dropped or fell silent, or
// a reply was too long); the user has been told why in every failed case.
// Exactly one completion message is posted.

#include "net/Client.h"
#include "platform/core/Array.h"
#include "shell/FieldString.h"

// Completion messages (the number is given by the creator).
#define WM_FETCH_PHONE_LIST_DONE 0x401
#define WM_FETCH_IRCNETS_DONE 0x402

// What is fetched.
enum { FETCH_KIND_IRCNETS = 0, FETCH_KIND_PHONE_LIST = 1 };

// The completion message's wParam.
enum { FETCH_OK = 0, FETCH_FAILED = 1 };

// Protocol states (m_nFetchState).
enum {
  FETCH_GREETING = 0,  // connected; waiting for the greeting
  FETCH_READY = 1,     // the file request is sent at once
  FETCH_DONE = 2,      // QUIT sent
  FETCH_IRCNETS_SENT = 6,
  FETCH_IRCN_SENT = 7,
  FETCH_PHONE_LIST_SENT = 8,
  FETCH_REFUSED = 11,
};

// The general part: reply gathering and refusals.
class CProviderClient : public CClient {
 public:
  // pNotifyWnd receives nNotifyMsg; not owned.
  CProviderClient(CWnd* pNotifyWnd, UINT nNotifyMsg);
  ~CProviderClient() override;

  // Connects to g_AuthHost on the account port (with no dial-up object the
  // login dialog runs first). FALSE when the connection cannot be started;
  // the caller then deletes the object and no completion message comes.
  BOOL Connect();
  // Only when connected: rewinds the receive stream, sends text and CR LF.
  BOOL SendLine(const CString& text);

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  // Appends what has arrived to m_strReply; TRUE when the reply is whole.
  BOOL GatherReply();
  // Handles one whole reply: a reply that does not begin with "+OK" is a
  // refusal (its text is shown, the fetch stops); the greeting readies the
  // request.
  virtual void OnReply();

  // How long the service may stay silent while an answer is awaited.
  void SetSilenceLimit(UINT nMs) { m_nSilenceMs = nMs; }

  // The longest reply kept; a longer one ends the fetch as a failure.
  static constexpr int kMaxReply = 1 << 20;

  UINT m_nNotifyMsg = 0;
  int m_nFetchState = FETCH_GREETING;
  // A refusal is not shown: the owner has a fallback the user loses nothing
  // by (the IRC networks' defaults).
  BOOL m_bQuietRefusal = FALSE;
  CWnd* m_pNotifyWnd = nullptr;
  CFieldString m_strReply;

 protected:
  // Posts the completion message once.
  void Report(WPARAM nOutcome);
  // Tells the user (string id, 0 when already told) and reports the failure.
  void Fail(UINT nIDText);
  BOOL HasReported() const { return m_bReported; }
  void RestartSilenceTimer();

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bReported = FALSE;
  UINT m_nSilenceMs = 60000;
};

class CProviderFileFetch : public CProviderClient {
 public:
  // nKind: FETCH_KIND_IRCNETS or FETCH_KIND_PHONE_LIST.
  CProviderFileFetch(CWnd* pNotifyWnd, int nKind, UINT nNotifyMsg);
  ~CProviderFileFetch() override;

  void OnReply() override;
  // Sends "FILE ircnets" or "FILE phone.lst" by m_nKind.
  void RequestFile();
  // The IRC network list.
  void GetNetworks(CString& strOut) const { strOut = m_strNetworks; }
  // The fetched text of this kind: the network list or the phone list.
  void GetText(CString& strOut) const {
    strOut = m_nKind == FETCH_KIND_IRCNETS ? m_strNetworks : m_strPhoneList;
  }
  // The name asked for with IRCN for line nLine of the network list: the
  // line's second comma-separated field without blanks around it.
  CString NetworkName(int nLine) const;

  CFieldString m_strNetworks;
  CStringArray m_arrServers;  // one server text per network line, in order
  CString m_strPhoneList;
  int m_nKind = FETCH_KIND_PHONE_LIST;
  int m_nNetworks = 0;
};

// The name of network line nLine of an IRC network list (CR LF separated
// lines): the line's second comma-separated field without blanks around it;
// empty when the list has no such line or field.
CString IrcNetworkName(const CFieldString& strNetworks, int nLine);

// The network line being asked for, shared by all fetches: one IRC list
// fetch runs at a time.
extern int g_nIrcnLine;
