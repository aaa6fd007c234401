#pragma once
// One running program per user. The first start takes a per-user lock in the
// runtime directory and listens on a local socket beside it; a later start
// finds the lock held, hands its request to the first instance over the
// socket and ends. The lock goes with the process, so a crashed instance never
// blocks the next start.
//
// The runtime directory is private to the user, and the listener also checks
// the connecting peer's user id, so only the same user's programs are heard.

#include <functional>
#include <memory>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// What a later start, or another program of the same user, asks of the
// running instance.
struct CInstanceRequest {
  enum Kind : BYTE {
    // Bring the main window forward; with an address, open a compose
    // window to it with the subject.
    Activate = 1,
    // Post a window message (nMessage, wParam, lParam 0) to the main window.
    // The receiver decides which messages it takes from outside.
    PostToMain = 2,
  };
  Kind nKind = Activate;
  CString strMailto;
  CString strSubject;
  UINT nMessage = 0;
  WPARAM wParam = 0;
};

class CSingleInstanceImpl;

class CSingleInstance {
 public:
  enum class Claim {
    First,    // this process holds the lock and listens for requests
    Running,  // another instance of the same user holds the lock
    Failed,   // no lock could be made (no runtime directory): run unguarded
  };

  // pszName names the lock and the socket; one name per program, the same
  // for every start of it.
  explicit CSingleInstance(const char* pszName);
  // Releases the lock and stops listening.
  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // Takes the lock; when it is ours, starts listening.
  Claim Acquire();
  // The handler of requests, called from the event loop (never from inside
  // the socket's own notification) with each complete request from the same
  // user. Requests that arrive before a handler is set are kept for it.
  void SetRequestHandler(std::function<void(const CInstanceRequest&)> fn);
  // Lets the lock go and stops listening (also done by the destructor).
  void Release();

  // From a later start: hands the request to the instance holding the lock
  // of pszName and waits until it has taken it. FALSE when it cannot be
  // reached or did not answer within nTimeoutMs.
  static BOOL SendRequest(const char* pszName, const CInstanceRequest& request, int nTimeoutMs = 5000);

 private:
  std::unique_ptr<CSingleInstanceImpl> m_pImpl;
};
