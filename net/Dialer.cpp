/*
 * Connects the subscriber. Dial stores the credentials, creates a hidden message window, and then
 * either starts an asynchronous RAS dial of the configured phone-book entry or posts DIAL_UP to
 * that window at once. OnDialProgress then starts Winsock and tells the owner the result. The
 * globals g_hRasConn and g_hwndRasNotify are shared by RasDialEntry, the static RAS callback,
 * IsRasConnectionOpen and the destructor, which hangs up with a bounded wait. Static helpers list
 * the phone book, look for an open IP connection, check the configured entry and rewrite user
 * names.
 */
#include "net/Dialer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "net/SplitLine.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"

// Filled in by RasDialA and cleared by the destructor after hang-up.
HRASCONN g_hRasConn = nullptr;
// The static RAS callback has no object, so it reads its target window from here.
HWND g_hwndRasNotify = nullptr;

namespace {

// How long deleting the dial object waits for RAS to end the connection.
constexpr DWORD kHangUpTimeoutMs = 3000;

CString PhoneBookEntry() { return ReadIni("Phonebook", "Phonebook", "", 127); }

// snprintf truncates to size-1 and always NUL-terminates when size is nonzero.
void CopyField(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src); }

// RasGetErrorStringA returns 0 on success; otherwise the text carries the raw code.
CString RasErrorText(DWORD error) {
  char text[256];
  if (g_pNetApi->RasGetErrorStringA(static_cast<UINT>(error), text, sizeof text) == 0) return CString(text);
  CString undefined;
  undefined.Format("Undefined RAS Dial Error (%ld).", static_cast<long>(error));
  return undefined;
}

}  // namespace

// CLoginWnd -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLoginWnd, CWnd)
ON_MESSAGE(WM_DIAL_PROGRESS, OnDialProgress)
END_MESSAGE_MAP()

CLoginWnd::CLoginWnd(CDialer* pDialer) : m_pDialer(pDialer) {
  // With HWND_MESSAGE as parent this is a message-only window that is never shown.
  CreateEx(0, nullptr, "LoginWnd", WS_OVERLAPPEDWINDOW, -100, -100, 10, 10, HWND_MESSAGE, nullptr);
}

LRESULT CLoginWnd::OnDialProgress(WPARAM wParam, LPARAM) {
  // The dialer's destructor clears m_pDialer before destroying the window, so a late message is
  // dropped.
  if (m_pDialer) m_pDialer->OnDialProgress(static_cast<int>(wParam));
  return 0;
}

// CDialer ---------------------------------------------------------------------

CDialer::CDialer(CWnd* pOwner) : m_pOwner(pOwner) {}

CDialer::~CDialer() {
  // Hangs up only when RAS is in use, the hang-up function is loaded and a handle exists.
  if (g_pNetApi && g_pNetApi->m_bRasInUse && g_pNetApi->RasHangUpA && g_hRasConn) {
    CCmdTarget waiter;
    waiter.BeginWaitCursor();
    g_pNetApi->RasHangUpA(g_hRasConn);
    // RAS ends the connection in its own time; a link that will not go
    // must not hang the program.
    DWORD start = GetTickCount();
    // Polls every 1 ms until RAS reports the handle invalid or 3 s pass; the unsigned tick
    // subtraction stays correct across wraparound.
    while (IsRasConnectionOpen()) {
      if (GetTickCount() - start > kHangUpTimeoutMs) {
        TRACE("dial-up: the connection did not end after hang-up\n");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_hRasConn = nullptr;
    waiter.EndWaitCursor();
  }
  if (m_pNotifyWnd) {
    // Unhooking first keeps messages handled during DestroyWindow from reaching a dialer being
    // destroyed.
    m_pNotifyWnd->m_pDialer = nullptr;
    m_pNotifyWnd->DestroyWindow();
    delete m_pNotifyWnd;
  }
}

void CDialer::Dial(const CString& user, const CString& password) {
  m_strUser = user;
  m_strPassword = password;
  m_strFullName.Empty();
  // Created once and reused when Dial is called again.
  if (!m_pNotifyWnd) m_pNotifyWnd = new CLoginWnd(this);
  if (g_pNetApi && g_pNetApi->m_bRasInUse) {
    if (!RasDialEntry()) {
      SetProgressText("");
      if (m_pOwner) m_pOwner->PostMessage(WM_DIAL_FAILED);
    }
  } else {
    // Posting rather than calling directly makes the owner hear of success only after Dial
    // returns, as with RAS.
    m_pNotifyWnd->PostMessage(WM_DIAL_PROGRESS, DIAL_UP);
  }
}

void CDialer::SetProgressText(const CString& text) {
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->SetWindowText(text);
  NetSetStatusText(text);
}

BOOL CDialer::RasDialEntry() {
  CString entry = PhoneBookEntry();
  if (entry.IsEmpty()) {
    AfxMessageBox(IDS_NO_DIALUP_PROFILE, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  CNetApi& api = *g_pNetApi;
  api.m_strRasEntry = entry;
  RASDIALPARAMSA params{};
  params.dwSize = sizeof params;
  CopyField(params.szEntryName, sizeof params.szEntryName, entry);
  BOOL saved = FALSE;
  // A zero return means the phone book's stored parameters, including the saved-password flag,
  // were read into params.
  if (api.RasGetEntryDialParamsA(nullptr, &params, &saved) == 0) {
    api.m_bPasswordSaved = saved;
    if (!saved) api.RasSetEntryDialParamsA(nullptr, &params, FALSE);
  }
  // The fields set below override what the phone book returned.
  CopyField(params.szPhoneNumber, sizeof params.szPhoneNumber, ReadIni("SLIP Driver", "Telno", "", 127));
  CopyField(params.szCallbackNumber, sizeof params.szCallbackNumber, "*");
  CopyField(params.szUserName, sizeof params.szUserName, RoutingUserName(m_strUser));
  CopyField(params.szPassword, sizeof params.szPassword, m_strPassword);
  CopyField(params.szDomain, sizeof params.szDomain, "*");
  // Set before dialing, because the callback may fire as soon as RasDialA starts.
  g_hwndRasNotify = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  // Always the asynchronous way: progress comes through the notifier.
  DWORD error = api.RasDialA(nullptr, nullptr, &params, 0,
                             reinterpret_cast<LPVOID>(&CDialer::RasDialCallback), &g_hRasConn);
  // Clears the password from the stack copy once RAS has it.
  std::memset(params.szPassword, 0, sizeof params.szPassword);
  if (error != 0) {
    AfxMessageBox(RasErrorText(error), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  return TRUE;
}

void CDialer::RasDialCallback(UINT unMsg, RASCONNSTATE state, DWORD dwError) {
  // Other messages are ignored; the state goes in WPARAM and the error in LPARAM.
  if (unMsg == WM_RASDIALEVENT) ::PostMessage(g_hwndRasNotify, WM_RAS_DIAL_EVENT, state, dwError);
}

void CDialer::OnDialProgress(int nCode) {
  // 0x0101 requests Winsock 1.1.
  if (nCode == DIAL_UP) {
    if (g_pNetApi && g_pNetApi->WSAStartup) {
      WSADATA data;
      g_pNetApi->WSAStartup(0x0101, &data);
      g_bWinsockStarted = TRUE;
    }
    if (m_pOwner) m_pOwner->PostMessage(WM_DIAL_CONNECTED);
  } else if (nCode >= 1000) {
    if (m_pOwner) m_pOwner->PostMessage(WM_DIAL_FAILED);
  }
}

// User names ------------------------------------------------------------------

CString CDialer::RoutingUserName(const CString& user) {
  // Read before the '#' test, so it is read even for names returned as they are.
  CString country = ReadProfileString("Location", "Country", "us", 2, g_ExeDir + g_ProviderFileName);
  if (user.Left(1) == "#") return user;
  CStringArray fields;
  SplitLine(user, fields, ',');
  // Examples: "joe" becomes "us,ppp,joe", "ppp,joe" becomes "us,ppp,joe", three fields pass
  // unchanged, and four give an empty string.
  switch (fields.GetSize()) {
    case 1:
      return country + ",ppp," + user;
    case 2:
      return country + "," + user;
    case 3:
      return user;
    default:
      return CString();
  }
}

// "us,ppp,joe" gives "joe"; "#joe" gives "joe".
CString CDialer::StripRoutingPrefix(const CString& name) {
  int comma = name.ReverseFind(',');
  if (comma >= 0) return name.Mid(comma + 1);
  if (name.Left(1) == "#" || name.Left(1) == "$") return name.Mid(1);
  return name;
}

// The phone book and connections ----------------------------------------------

BOOL CDialer::ListRasEntries(CNetApi& api, CStringArray& entries) {
  if (!api.RasEnumEntriesA) return FALSE;
  // A first call with one entry learns the size needed. On ERROR_BUFFER_TOO_SMALL, cb holds the
  // bytes required, and the buffer is regrown with one entry to spare. Only the first entry's
  // dwSize is set. Names are appended to entries, which is not cleared.
  std::vector<RASENTRYNAMEA> names(1);
  names[0].dwSize = sizeof(RASENTRYNAMEA);
  DWORD cb = sizeof(RASENTRYNAMEA);
  DWORD count = 0;
  DWORD error = api.RasEnumEntriesA(nullptr, nullptr, names.data(), &cb, &count);
  if (error == ERROR_BUFFER_TOO_SMALL) {
    names.assign(cb / sizeof(RASENTRYNAMEA) + 1, RASENTRYNAMEA{});
    names[0].dwSize = sizeof(RASENTRYNAMEA);
    cb = static_cast<DWORD>(names.size() * sizeof(RASENTRYNAMEA));
    error = api.RasEnumEntriesA(nullptr, nullptr, names.data(), &cb, &count);
  }
  if (error != 0) return FALSE;
  for (DWORD i = 0; i < count; ++i) entries.Add(CString(names[i].szEntryName));
  return TRUE;
}

BOOL CDialer::FindRasConnection() {
  if (!g_pNetApi || !g_pNetApi->RasEnumConnectionsA) return FALSE;
  CNetApi& api = *g_pNetApi;
  // Uses the same two-call sizing as ListRasEntries.
  std::vector<RASCONNA> conns(1);
  conns[0].dwSize = sizeof(RASCONNA);
  DWORD cb = sizeof(RASCONNA);
  DWORD count = 0;
  DWORD error = api.RasEnumConnectionsA(conns.data(), &cb, &count);
  if (error == ERROR_BUFFER_TOO_SMALL) {
    conns.assign(cb / sizeof(RASCONNA) + 1, RASCONNA{});
    conns[0].dwSize = sizeof(RASCONNA);
    cb = static_cast<DWORD>(conns.size() * sizeof(RASCONNA));
    error = api.RasEnumConnectionsA(conns.data(), &cb, &count);
  }
  if (error != 0) return FALSE;
  for (DWORD i = 0; i < count; ++i) {
    RASPPPIPA ip{};
    ip.dwSize = sizeof ip;
    DWORD size = sizeof ip;
    // A zero return means this connection has a PPP IP projection, which ends the search.
    if (api.RasGetProjectionInfoA(conns[i].hrasconn, RASP_PppIp, &ip, &size) == 0) return TRUE;
  }
  return FALSE;
}

BOOL CDialer::ChooseRasEntry() {
  CString entry = PhoneBookEntry();
  if (entry.IsEmpty()) {
    AfxMessageBox(IDS_NO_DIALUP_PROFILE, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // Recorded even when the entry turns out to be missing.
  g_pNetApi->m_strRasEntry = entry;
  CStringArray entries;
  if (!ListRasEntries(*g_pNetApi, entries)) {
    CString text;
    AfxFormatString1(text, IDS_NO_PHONEBOOK_ENTRY, entry);
    AfxShowMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONSTOP, IDS_NO_PHONEBOOK_ENTRY);
    return FALSE;
  }
  for (int i = 0; i < entries.GetSize(); ++i) {
    // Entry names are compared exactly, with case.
    if (entries[i] == entry) return TRUE;
  }
  // An empty phone book gets its own message.
  if (entries.GetSize() > 0) {
    AfxMessageBox(IDS_NO_DIALUP_PROFILE, MB_OK | MB_ICONSTOP);
  } else {
    AfxMessageBox("No Dial-Up Networking profile available. Please create one and try again.",
                  MB_OK | MB_ICONSTOP);
  }
  return FALSE;
}

BOOL CDialer::IsRasConnectionOpen() {
  if (!g_pNetApi || !g_pNetApi->RasGetConnectStatusA) return FALSE;
  RASCONNSTATUSA status{};
  status.dwSize = sizeof status;
  // Any status other than ERROR_INVALID_HANDLE counts as open.
  return g_pNetApi->RasGetConnectStatusA(g_hRasConn, &status) != ERROR_INVALID_HANDLE;
}

void CDialer::ReportLoadError(const char* pszDll, const char* pszCode) {
  CString text;
  // A null library name is shown as empty text.
  AfxFormatString2(text, IDS_CANNOT_LOAD_LIBRARY, pszDll ? pszDll : "", pszCode);
  AfxShowMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION, IDS_CANNOT_LOAD_LIBRARY);
}
