#pragma once
// CIdentd: the ident server (RFC 1413) that runs while the program talks to
// an IRC server, which asks the connecting machine who the user is. The IRC
// session creates one before it connects and deletes it when it is done.
//
// It listens on [IRC] IdentPort of the profile (default 113) and keeps
// listening; each query is accepted, answered once from its first read, and
// closed. Only a query about a connection this program holds is answered
// with the user's login name: the asking host must be the far end of a live
// IRC connection (CIrcClient::HoldsConnection) whose local and remote ports
// are the pair asked. The reply repeats the port pair as asked:
//   6193, 23:USERID:MSDOS:user1      (a connection of ours, login user1)
//   6193, 23:ERROR:NO-USER           (none, or no login name known)
//   0, 23:ERROR:INVALID-PORT         (a port outside 1-65535)
// A query that is not a port pair is closed without an answer.
//
// A port that cannot be bound (113 needs privileges here) means no ident
// server: Listen fails quietly and IRC connects without ident answers.

#include "net/Client.h"
#include "platform/core/String.h"
#include "platform/net/Winsock.h"

// What an ident query asks.
enum class IdentQuery {
  Valid,        // both ports are in 1-65535
  InvalidPort,  // two numbers, at least one of them out of range
  Malformed,    // not "<number> , <number>"
};

// Reads "<port on this host> , <port on the asking host>" (blanks and tabs
// allowed around each number, nothing else). nLocalPort and nRemotePort are
// set for Valid only.
IdentQuery ParseIdentQuery(const char* pszRequest, int& nLocalPort, int& nRemotePort);

class CIdentd : public CClient {
 public:
  CIdentd();
  ~CIdentd() override;

  // Starts listening (after the login, when none has been made yet). FALSE,
  // with nothing shown, when no listener could be set up.
  BOOL Listen();
  // Does nothing: the server has no owner to tell.
  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

  // The reply to one query from nPeerAddr (network order), with its CR LF;
  // empty for a query that gets none.
  static CString MakeReply(const CString& request, ULONG nPeerAddr, const CString& login);

  // The current query.
  sockaddr_in m_peerAddr;                  // of the current query's connection
  SOCKET m_acceptSocket = INVALID_SOCKET;  // the current query's connection
  CString m_strRequest;                    // as received, its CR LF removed
  CString m_strReply;                      // as sent

 protected:
  afx_msg LRESULT OnWM_STREAM_SOCKET(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL AcceptQuery();
  void Answer();
  void CloseAccepted();
};
