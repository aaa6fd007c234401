#pragma once
// CGopherClient: fetches one gopher item (RFC 1436). Once connected it sends
// the selector and a CR LF, collects the reply in its receive stream and
// tells its owner when the reply is complete (WM_WEB_GOPHER_DONE) or has
// failed (WM_WEB_GOPHER_FAILED), both sent with lParam = the client; the
// owner reads the reply through GetData and GetSize during the call and
// deletes the client later (never from inside the call). Progress texts go
// to the status window as WM_WEB_STATUS_TEXT.
//
// A menu (type 1), a search (7) and a text file (0) end with a line that
// is a lone "."; any other item ends when the server closes. A close
// before that "." line also counts as the end: the reply is what came;
// but a menu whose last line the close left unfinished was cut, and fails
// (its status text says so) as a broken connection does. A failed reply
// keeps what came for the owner to read.
//
// A selector comes from a link and is sent as one line: one holding CR or
// LF (a link could otherwise send lines of its choosing to any host and
// port) is refused by Connect. A menu or text larger than kMaxGopherReply
// fails; that and a broken connection are named in the status text first.

#include "net/Client.h"
#include "net/WebRequest.h"
#include "platform/core/WinTypes.h"

class CWnd;

inline constexpr int kMaxGopherReply = 64 << 20;

class CGopherClient : public CClient {
 public:
  // Either window may be null; nothing is then sent to it.
  CGopherClient(CWnd* pOwner, CWnd* pStatusWindow);
  ~CGopherClient() override;

  // Shows "Connecting to %s..." and starts connecting; FALSE when it cannot
  // start or the request's selector is refused.
  BOOL Connect(const char* pszHost, int nPort);
  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  // Sends the text (after anything still going out).
  void SendText(const char* pszText);

  // The bytes received so far.
  const char* GetData() const { return m_recvStream.GetBuffer(); }
  long GetSize() const { return m_recvStream.GetPosition(); }

  // The selector the request names: its path without the "/" and the
  // item type.
  CString GetSelector() const;
  // The reply of a menu, search or text is complete: it is the three bytes
  // ". CR LF" or ends with "LF . CR LF".
  static BOOL IsReplyComplete(const char* pData, long nSize);

  int connected = 0;
  CWnd* owner;
  CWnd* statusWindow;
  int done = 0;
  char statusText[256] = {};
  CWebRequest request;

 private:
  // Each returns false when the client was deleted meanwhile.
  bool ShowStatus(const char* pszText);
  bool Notify(UINT message);
  BOOL EndsWithDot() const;
  // A menu or search reply whose last line is unfinished.
  BOOL IsMenuCut() const;
};
