#pragma once
// CDialer: the subscriber's connection. The login dialog creates it and
// calls Dial; the application keeps it while the connection exists; deleting
// it hangs up. Dial either dials a phone-book entry through RAS (the table's
// RAS-in-use flag) or takes the network as up at once. The end of dialing
// reaches the hidden CLoginWnd as WM_DIAL_PROGRESS, which starts the socket
// library and tells the owner WM_DIAL_CONNECTED, or WM_DIAL_FAILED.
//
// Also here: the RAS routines of the login dialog and the settings pages
// (listing the phone book, finding an open connection, checking the
// configured entry, watching the connection) and the user name as the
// provider's dial-in servers expect it.

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/dialup/Ras.h"
#include "platform/ui/Wnd.h"

class CNetApi;
class CLoginWnd;

#define WM_DIAL_CONNECTED 0x4D0
#define WM_DIAL_FAILED 0x4D1
#define WM_DIAL_PROGRESS 0x4D7
#define WM_RAS_DIAL_EVENT 0x4ED

// WM_DIAL_PROGRESS codes.
enum { DIAL_UP = 0, DIAL_FAILED = 1001 };

class CDialer {
 public:
  // pOwner receives WM_DIAL_CONNECTED, WM_DIAL_FAILED and WM_RAS_DIAL_EVENT;
  // not owned.
  explicit CDialer(CWnd* pOwner);
  // Hangs up a connection dialled through RAS (waiting a bounded time for it
  // to end) and destroys the notification window.
  virtual ~CDialer();
  CDialer(const CDialer&) = delete;
  CDialer& operator=(const CDialer&) = delete;

  virtual void Dial(const CString& user, const CString& password);

  // The owner's caption and the main window's status pane.
  void SetProgressText(const CString& text);
  // Dials [Phonebook] Phonebook through RAS; FALSE (after telling the user)
  // when it could not start.
  BOOL RasDialEntry();
  // The RAS notifier: posts WM_RAS_DIAL_EVENT to g_hwndRasNotify, nothing
  // else (on the platform it runs on a RAS thread).
  static void RasDialCallback(UINT unMsg, RASCONNSTATE state, DWORD dwError);

  // The provider's dial-in form of a user name: "#name" as is, otherwise by
  // its comma fields: one field country,ppp,user; two country,user; three as
  // is; any other count empty. The country is the provider configuration's
  // [Location] Country (two characters, default "us").
  static CString RoutingUserName(const CString& user);
  // The plain user name of a phone-book user name: after the last comma, or
  // without a leading '#' or '$'.
  static CString StripRoutingPrefix(const CString& name);
  // Appends the phone book's entry names; FALSE when it cannot be listed.
  static BOOL ListRasEntries(CNetApi& api, CStringArray& entries);
  // Some open RAS connection has an IP link.
  static BOOL FindRasConnection();
  // [Phonebook] Phonebook names an entry of the phone book (else the user is
  // told why not).
  static BOOL ChooseRasEntry();
  // FALSE only when RAS says the connection dialled here is gone.
  static BOOL IsRasConnectionOpen();
  // Message 61285 for a library that could not be loaded.
  static void ReportLoadError(const char* pszDll, const char* pszCode);

  // Called by the notification window.
  void OnDialProgress(int nCode);

  CString m_strUser;
  CString m_strPassword;
  CString m_strHostName;
  CString m_strFullName;
  CWnd* m_pOwner = nullptr;
  CLoginWnd* m_pNotifyWnd = nullptr;
};

// The hidden window that receives WM_DIAL_PROGRESS for a dial object.
class CLoginWnd : public CWnd {
 public:
  explicit CLoginWnd(CDialer* pDialer);
  ~CLoginWnd() override = default;

  CDialer* m_pDialer = nullptr;

 protected:
  afx_msg LRESULT OnDialProgress(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The connection dialled here, and the window the RAS notifier posts to.
extern HRASCONN g_hRasConn;
extern HWND g_hwndRasNotify;
