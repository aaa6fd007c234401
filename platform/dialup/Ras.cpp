/*
 * Provides the ANSI RAS dial-up calls on top of a profile-format phone book, where an entry may
 * name a shell command that stands in for the dialer. RasDialA gives each dial a handle in one
 * process-wide map. With no command it reports the connection up at once; otherwise it starts the
 * command in its own process group and follows its output lines ("authenticate", "connected",
 * "error N") and its exit. Every state change is stored at once and passed to the caller's
 * notifier as a queued call on the Qt event loop, so notifications arrive in order and only after
 * RasDialA returns. Hanging up sends SIGTERM, then SIGKILL after kKillAfterMs, and the handle
 * lasts until the command ends. RasLoadLibrary and RasGetProcAddress hand out these functions by
 * name as though they came from rasapi32.dll.
 */
#include "platform/dialup/Ras.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Home.h"
#include "platform/core/Launch.h"
#include "platform/core/Profile.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

namespace {

// A command that ignores the request to end is killed this long after it.
constexpr DWORD kKillAfterMs = 2000;

// One dial. state and error are the last values reported. up and failed latch, so Connected and
// the failing Disconnected are each reported at most once. process is null when there is no
// command or once it has ended, and output holds a partial line until its newline arrives.
struct Connection {
  std::string entry;
  std::string ipAddress;
  RASCONNSTATE state = RASCS_OpenPort;
  DWORD error = 0;
  RASDIALFUNC notify = nullptr;
  QProcess* process = nullptr;
  std::string output;
  bool up = false;
  bool failed = false;
  bool hangingUp = false;
  // Compared by unsigned subtraction in Poll, which stays correct when the tick count wraps.
  DWORD hangUpAt = 0;  // tick count of the hang-up request
};

// Handles start at 0x10 and only grow, so within one process no handle value is given out twice.
struct State {
  uintptr_t nextHandle = 0x10;
  std::map<uintptr_t, Connection> connections;
  QObject* context = nullptr;
};

State& S() {
  static State state;
  return state;
}

// Processes, timers and queued notifier calls all hang off this object, which is a child of the
// application instance.
QObject* Context() {
  if (!S().context) S().context = new QObject(QCoreApplication::instance());
  return S().context;
}

// The pointer into the map stays valid until that entry is erased, so code that may have erased it
// looks the handle up again.
Connection* Find(HRASCONN h) {
  auto it = S().connections.find(reinterpret_cast<uintptr_t>(h));
  return it == S().connections.end() ? nullptr : &it->second;
}

// A null or empty phone book path means rasphone.pbk under the home path.
CString PhoneBook(LPCSTR lpszPhonebook) {
  return lpszPhonebook && *lpszPhonebook ? CString(lpszPhonebook) : AfxHomePath("rasphone.pbk");
}

// Section names arrive as a zero-separated list ended by an empty name; e.g. "Work\0Home\0\0"
// gives Work and Home.
std::vector<std::string> EntryNames(const CString& book) {
  std::vector<char> buf(65536);
  DWORD n = GetPrivateProfileSectionNames(buf.data(), static_cast<DWORD>(buf.size()), book);
  std::vector<std::string> names;
  for (DWORD i = 0; i < n;) {
    std::string name(buf.data() + i);
    if (name.empty()) break;
    i += static_cast<DWORD>(name.size()) + 1;
    names.push_back(name);
  }
  return names;
}

// Entry names match with case ignored.
bool HasEntry(const CString& book, const char* pszEntry) {
  for (const std::string& name : EntryNames(book)) {
    if (CString(name).CompareNoCase(pszEntry) == 0) return true;
  }
  return false;
}

// A missing key reads as "", and a value is cut to 1023 characters.
CString EntryValue(const CString& book, const char* pszEntry, const char* pszKey) {
  char buf[1024];
  GetPrivateProfileString(pszEntry, pszKey, "", buf, sizeof buf, book);
  return CString(buf);
}

// Always zero-terminates when size is non-zero, cutting src to size-1 characters; a null src
// copies as "".
void CopyText(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }

// The command runs in a process group of its own, so that ending it ends
// whatever it started too (a script's dialer, a stray sleep holding a pipe).
void Signal(QProcess* p, int sig) {
  qint64 pid = p->processId();
  // A negative pid signals the whole group that StartCommand's setpgid created; a process with no
  // pid yet, or no longer one, is skipped.
  if (pid > 0) ::kill(static_cast<pid_t>(-pid), sig);
}

// Records the state and calls the notifier from the event loop, in order.
void Report(uintptr_t h, RASCONNSTATE state, DWORD error) {
  // The state is stored even without a notifier, so RasGetConnectStatusA sees it. The notifier is
  // copied into the queued call, so calls queued before RasHangUpA clears it still run.
  auto it = S().connections.find(h);
  if (it == S().connections.end()) return;
  it->second.state = state;
  it->second.error = error;
  RASDIALFUNC notify = it->second.notify;
  if (!notify) return;
  QMetaObject::invokeMethod(
      Context(), [notify, state, error] { notify(WM_RASDIALEVENT, state, error); }, Qt::QueuedConnection);
}

void ReportUp(uintptr_t h, Connection& c) {
  // Ensures Authenticate comes before Connected; a command that prints only "connected" gives the
  // notifier Authenticate and then Connected.
  if (c.up || c.failed) return;
  if (c.state != RASCS_Authenticate) Report(h, RASCS_Authenticate, 0);
  c.up = true;
  Report(h, RASCS_Connected, 0);
}

void ReportFailure(uintptr_t h, Connection& c, DWORD error) {
  // A failure is reported as RASCS_Disconnected carrying the error, once.
  if (c.failed) return;
  c.failed = true;
  Report(h, RASCS_Disconnected, error);
}

void OnOutputLine(uintptr_t h, Connection& c, std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  CString word(line);
  if (word.CompareNoCase("authenticate") == 0) {
    if (!c.up && !c.failed) Report(h, RASCS_Authenticate, 0);
  } else if (word.CompareNoCase("connected") == 0) {
    ReportUp(h, c);
  } else if (word.Left(6).CompareNoCase("error ") == 0) {
    long code = std::strtol(line.c_str() + 6, nullptr, 10);
    if (!c.up) {
      ReportFailure(h, c, code > 0 ? static_cast<DWORD>(code) : ERROR_FROM_DEVICE);
      // The command is ended after failing; when it exits, OnFinished finds failed already set and
      // reports nothing more, and the entry stays until RasHangUpA.
      Signal(c.process, SIGTERM);
    }
  }
}

void OnFinished(uintptr_t h, int exitCode, QProcess::ExitStatus status) {
  auto it = S().connections.find(h);
  if (it == S().connections.end()) return;
  Connection& c = it->second;
  // Deleted later because this runs from the process's own signal.
  c.process->deleteLater();
  c.process = nullptr;
  // A hang-up that has finished ends the handle silently, since RasHangUpA has already cleared the
  // notifier.
  if (c.hangingUp) {
    S().connections.erase(it);
  } else if (c.up) {
    // The link dropped: the connection is gone, its handle no longer valid.
    RASDIALFUNC notify = c.notify;
    // Erased before notifying, so the handle is already invalid when the notifier runs, using the
    // copy taken above.
    S().connections.erase(it);
    if (notify) {
      QMetaObject::invokeMethod(
          Context(), [notify] { notify(WM_RASDIALEVENT, RASCS_Disconnected, ERROR_PORT_DISCONNECTED); },
          Qt::QueuedConnection);
    }
  } else if (status == QProcess::NormalExit && exitCode == 0) {
    ReportUp(h, c);
  } else {
    ReportFailure(h, c, ERROR_FROM_DEVICE);
  }
}

void StartCommand(uintptr_t h, Connection& c, const CString& command) {
  // The first word of the split command is the program and the rest are its arguments. Its stderr
  // goes to ours, and its stdout is read for status lines.
  std::vector<CString> argv = AfxSplitCommandLine(command);
  QStringList args;
  for (size_t i = 1; i < argv.size(); ++i) args << QString::fromUtf8(argv[i].c_str());
  auto* p = new QProcess(Context());
  c.process = p;
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Runs in the child before the program starts, giving it a process group of its own for Signal.
  p->setChildProcessModifier([] { ::setpgid(0, 0); });
  // Each handler captures the handle rather than the Connection, since the entry may be gone by
  // the time it runs.
  QObject::connect(p, &QProcess::readyReadStandardOutput, Context(), [h] {
    Connection* conn = Find(reinterpret_cast<HRASCONN>(h));
    if (!conn || !conn->process) return;
    conn->output += conn->process->readAllStandardOutput().toStdString();
    size_t lf;
    while (conn && (lf = conn->output.find('\n')) != std::string::npos) {
      std::string line = conn->output.substr(0, lf);
      conn->output.erase(0, lf + 1);
      OnOutputLine(h, *conn, line);
      conn = Find(reinterpret_cast<HRASCONN>(h));
    }
  });
  QObject::connect(p, &QProcess::finished, Context(),
                   [h](int code, QProcess::ExitStatus status) { OnFinished(h, code, status); });
  QObject::connect(p, &QProcess::errorOccurred, Context(), [h](QProcess::ProcessError error) {
    // Only a failure to start is handled here; it is reported as ERROR_PORT_NOT_AVAILABLE, or ends
    // the handle quietly during a hang-up.
    if (error != QProcess::FailedToStart) return;
    auto it = S().connections.find(h);
    if (it == S().connections.end()) return;
    it->second.process->deleteLater();
    it->second.process = nullptr;
    if (it->second.hangingUp) {
      S().connections.erase(it);
    } else {
      ReportFailure(h, it->second, ERROR_PORT_NOT_AVAILABLE);
    }
  });
  p->start(QString::fromUtf8(argv.empty() ? "" : argv[0].c_str()), args);
}

// Notices a command that has ended without the event loop running (the
// hang-up loop polls without handling messages) and kills one that ignores
// the request to end.
void Poll(uintptr_t h) {
  // waitForFinished(0) lets the QProcess notice an exit and emit finished right here, which can
  // erase the entry, so callers look the handle up again after Poll.
  Connection* c = Find(reinterpret_cast<HRASCONN>(h));
  if (!c || !c->process) return;
  if (c->hangingUp && GetTickCount() - c->hangUpAt > kKillAfterMs) Signal(c->process, SIGKILL);
  c->process->waitForFinished(0);
}

struct ErrorText {
  UINT code;
  const char* text;
};

// Only these codes have text; RasGetErrorStringA turns any other code into
// ERROR_INVALID_PARAMETER.
const ErrorText kErrorTexts[] = {
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BUFFER_TOO_SMALL, "The buffer is too small."},
    {ERROR_CANNOT_OPEN_PHONEBOOK, "Cannot open the phone book file."},
    {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "Cannot find the phone book entry."},
    {ERROR_PORT_DISCONNECTED, "The port was disconnected by the remote machine."},
    {ERROR_USER_DISCONNECTION, "The port was disconnected by the user."},
    {ERROR_INVALID_SIZE, "The structure size is incorrect."},
    {ERROR_PORT_NOT_AVAILABLE, "The port is already in use or is not configured for Remote Access dial out."},
    {ERROR_FROM_DEVICE, "The modem (or other connecting device) has reported an error."},
    {ERROR_NO_ANSWER, "The remote computer did not respond."},
    {ERROR_NO_CARRIER, "There is no carrier."},
    {ERROR_AUTHENTICATION_FAILURE,
     "Access denied because username and/or password is invalid on the domain."},
    {ERROR_PROJECTION_NOT_COMPLETE, "The projection information is not available."},
};

}  // namespace

DWORD RasGetErrorStringA(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize) {
  if (!lpszErrorString || cBufSize == 0) return ERROR_INVALID_PARAMETER;
  for (const ErrorText& e : kErrorTexts) {
    if (e.code != uErrorValue) continue;
    // The buffer must also hold the terminator, so a cBufSize equal to the text's length is too
    // small.
    if (std::strlen(e.text) >= cBufSize) return ERROR_BUFFER_TOO_SMALL;
    std::strcpy(lpszErrorString, e.text);
    return 0;
  }
  return ERROR_INVALID_PARAMETER;
}

DWORD RasDialA(LPRASDIALEXTENSIONS, LPCSTR lpszPhonebook, LPRASDIALPARAMSA lpRasDialParams,
               DWORD dwNotifierType, LPVOID lpvNotifier, LPHRASCONN lphRasConn) {
  // Only notifier type 0, a RASDIALFUNC, is supported; dialing without a notifier is refused.
  if (!lpRasDialParams || !lphRasConn || dwNotifierType != 0 || !lpvNotifier) return ERROR_INVALID_PARAMETER;
  if (lpRasDialParams->dwSize != sizeof(RASDIALPARAMSA)) return ERROR_INVALID_SIZE;
  CString book = PhoneBook(lpszPhonebook);
  const char* entry = lpRasDialParams->szEntryName;
  if (!HasEntry(book, entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  // The handle is stored for the caller before the first Report, and RasDialA returns 0 before any
  // notification has run.
  uintptr_t h = S().nextHandle++;
  Connection& c = S().connections[h];
  c.entry = entry;
  c.notify = reinterpret_cast<RASDIALFUNC>(lpvNotifier);
  // The address is read once at dial time, for RasGetProjectionInfoA.
  c.ipAddress = EntryValue(book, entry, "IpAddress").str();
  *lphRasConn = reinterpret_cast<HRASCONN>(h);
  Report(h, RASCS_ConnectDevice, 0);
  CString command = EntryValue(book, entry, "Command");
  command.Trim();
  // With no command, ConnectDevice, Authenticate and Connected are queued one after another.
  if (command.IsEmpty()) {
    ReportUp(h, c);
  } else {
    StartCommand(h, c, command);
  }
  return 0;
}

DWORD RasHangUpA(HRASCONN hrasconn) {
  auto it = S().connections.find(reinterpret_cast<uintptr_t>(hrasconn));
  if (it == S().connections.end()) return ERROR_INVALID_HANDLE;
  Connection& c = it->second;
  // Clearing the notifier stops later reports, though calls already queued still arrive.
  c.notify = nullptr;
  if (!c.process) {
    S().connections.erase(it);
    return 0;
  }
  // A repeated hang-up sends nothing more and starts no second timer. The entry is erased in
  // OnFinished, or by the errorOccurred handler when the command fails to start, so the handle
  // stays valid until then.
  if (!c.hangingUp) {
    c.hangingUp = true;
    c.hangUpAt = GetTickCount();
    Signal(c.process, SIGTERM);
    uintptr_t h = reinterpret_cast<uintptr_t>(hrasconn);
    QTimer::singleShot(std::chrono::milliseconds(kKillAfterMs), Context(), [h] {
      Connection* conn = Find(reinterpret_cast<HRASCONN>(h));
      if (conn && conn->process) Signal(conn->process, SIGKILL);
    });
  }
  return 0;
}

DWORD RasGetConnectStatusA(HRASCONN hrasconn, LPRASCONNSTATUSA lprasconnstatus) {
  // Polling first means an ended command is noticed even when the caller loops without running
  // events. Once a hang-up completes, the result becomes ERROR_INVALID_HANDLE.
  Poll(reinterpret_cast<uintptr_t>(hrasconn));
  Connection* c = Find(hrasconn);
  if (!c) return ERROR_INVALID_HANDLE;
  if (!lprasconnstatus) return ERROR_INVALID_PARAMETER;
  if (lprasconnstatus->dwSize != sizeof(RASCONNSTATUSA)) return ERROR_INVALID_SIZE;
  lprasconnstatus->rasconnstate = c->state;
  lprasconnstatus->dwError = c->error;
  CopyText(lprasconnstatus->szDeviceType, sizeof lprasconnstatus->szDeviceType,
           c->process ? "command" : "network");
  CopyText(lprasconnstatus->szDeviceName, sizeof lprasconnstatus->szDeviceName, c->entry.c_str());
  return 0;
}

DWORD RasEnumConnectionsA(LPRASCONNA lprasconn, LPDWORD lpcb, LPDWORD lpcConnections) {
  if (!lprasconn || !lpcb || !lpcConnections) return ERROR_INVALID_PARAMETER;
  // Only the first element's dwSize is checked. Failed and hanging-up connections are left out,
  // while dialing and connected ones are listed.
  if (lprasconn->dwSize != sizeof(RASCONNA)) return ERROR_INVALID_SIZE;
  std::vector<std::pair<uintptr_t, const Connection*>> open;
  for (const auto& [h, c] : S().connections) {
    if (!c.failed && !c.hangingUp) open.emplace_back(h, &c);
  }
  DWORD need = static_cast<DWORD>(open.size() * sizeof(RASCONNA));
  // *lpcb counts bytes. When it is too small, the needed size goes back with a count of 0; with no
  // connections the need is 0 and the call succeeds.
  if (*lpcb < need) {
    *lpcb = need;
    *lpcConnections = 0;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (size_t i = 0; i < open.size(); ++i) {
    RASCONNA& out = lprasconn[i];
    std::memset(&out, 0, sizeof out);
    out.dwSize = sizeof out;
    out.hrasconn = reinterpret_cast<HRASCONN>(open[i].first);
    CopyText(out.szEntryName, sizeof out.szEntryName, open[i].second->entry.c_str());
    CopyText(out.szDeviceType, sizeof out.szDeviceType, open[i].second->process ? "command" : "network");
  }
  *lpcb = need;
  *lpcConnections = static_cast<DWORD>(open.size());
  return 0;
}

DWORD RasGetProjectionInfoA(HRASCONN hrasconn, RASPROJECTION rasprojection, LPVOID lpprojection,
                            LPDWORD lpcb) {
  Connection* c = Find(hrasconn);
  if (!c) return ERROR_INVALID_HANDLE;
  if (!lpprojection || !lpcb) return ERROR_INVALID_PARAMETER;
  // Only PPP IP is answered, and only once the link is up. The size check comes before the dwSize
  // check, and an entry without IpAddress gives an empty address.
  if (rasprojection != RASP_PppIp || !c->up) return ERROR_PROJECTION_NOT_COMPLETE;
  if (*lpcb < sizeof(RASPPPIPA)) {
    *lpcb = sizeof(RASPPPIPA);
    return ERROR_BUFFER_TOO_SMALL;
  }
  auto* ip = static_cast<RASPPPIPA*>(lpprojection);
  if (ip->dwSize != sizeof(RASPPPIPA)) return ERROR_INVALID_SIZE;
  ip->dwError = 0;
  CopyText(ip->szIpAddress, sizeof ip->szIpAddress, c->ipAddress.c_str());
  return 0;
}

DWORD RasEnumEntriesA(LPCSTR, LPCSTR lpszPhonebook, LPRASENTRYNAMEA lprasentryname, LPDWORD lpcb,
                      LPDWORD lpcEntries) {
  if (!lprasentryname || !lpcb || !lpcEntries) return ERROR_INVALID_PARAMETER;
  if (lprasentryname->dwSize != sizeof(RASENTRYNAMEA)) return ERROR_INVALID_SIZE;
  std::vector<std::string> names = EntryNames(PhoneBook(lpszPhonebook));
  DWORD need = static_cast<DWORD>(names.size() * sizeof(RASENTRYNAMEA));
  // Uses the same byte-count convention as RasEnumConnectionsA; names longer than szEntryName are
  // cut.
  if (*lpcb < need) {
    *lpcb = need;
    *lpcEntries = 0;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    lprasentryname[i].dwSize = sizeof(RASENTRYNAMEA);
    CopyText(lprasentryname[i].szEntryName, sizeof lprasentryname[i].szEntryName, names[i].c_str());
  }
  *lpcb = need;
  *lpcEntries = static_cast<DWORD>(names.size());
  return 0;
}

DWORD RasGetEntryDialParamsA(LPCSTR lpszPhonebook, LPRASDIALPARAMSA lprasdialparams, BOOL* lpfPassword) {
  if (!lprasdialparams || !lpfPassword) return ERROR_INVALID_PARAMETER;
  if (lprasdialparams->dwSize != sizeof(RASDIALPARAMSA)) return ERROR_INVALID_SIZE;
  CString book = PhoneBook(lpszPhonebook);
  const char* entry = lprasdialparams->szEntryName;
  if (!HasEntry(book, entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  CString password = EntryValue(book, entry, "Password");
  RASDIALPARAMSA& p = *lprasdialparams;
  // The phone number is always returned empty. *lpfPassword is TRUE exactly when a non-empty
  // password is stored.
  CopyText(p.szPhoneNumber, sizeof p.szPhoneNumber, "");
  CopyText(p.szCallbackNumber, sizeof p.szCallbackNumber, EntryValue(book, entry, "CallbackNumber"));
  CopyText(p.szUserName, sizeof p.szUserName, EntryValue(book, entry, "UserName"));
  CopyText(p.szPassword, sizeof p.szPassword, password);
  CopyText(p.szDomain, sizeof p.szDomain, EntryValue(book, entry, "Domain"));
  *lpfPassword = password.IsEmpty() ? FALSE : TRUE;
  return 0;
}

DWORD RasSetEntryDialParamsA(LPCSTR lpszPhonebook, LPRASDIALPARAMSA lprasdialparams, BOOL fRemovePassword) {
  if (!lprasdialparams) return ERROR_INVALID_PARAMETER;
  if (lprasdialparams->dwSize != sizeof(RASDIALPARAMSA)) return ERROR_INVALID_SIZE;
  CString book = PhoneBook(lpszPhonebook);
  const char* entry = lprasdialparams->szEntryName;
  if (!HasEntry(book, entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  // UserName and Domain are written, but the password never is; with fRemovePassword the Password
  // key is deleted. Any failed write gives ERROR_CANNOT_OPEN_PHONEBOOK, and the writes before it
  // stay.
  bool ok = WritePrivateProfileString(entry, "UserName", lprasdialparams->szUserName, book) &&
            WritePrivateProfileString(entry, "Domain", lprasdialparams->szDomain, book) &&
            (!fRemovePassword || WritePrivateProfileString(entry, "Password", nullptr, book));
  return ok ? 0 : ERROR_CANNOT_OPEN_PHONEBOOK;
}

// Loading by name -----------------------------------------------------------

namespace {

// Whoever looks a function up must cast it back to its exact signature.
template <typename F>
FARPROC Proc(F f) {
  // Through void(*)(), the type that converts to any function type quietly.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

struct Export {
  const char* name;
  FARPROC proc;
};

// Names match exactly, with case, through strcmp in RasGetProcAddress.
const Export kExports[] = {
    {"RasGetErrorStringA", Proc(&RasGetErrorStringA)},
    {"RasHangUpA", Proc(&RasHangUpA)},
    {"RasDialA", Proc(&RasDialA)},
    {"RasEnumConnectionsA", Proc(&RasEnumConnectionsA)},
    {"RasGetProjectionInfoA", Proc(&RasGetProjectionInfoA)},
    {"RasEnumEntriesA", Proc(&RasEnumEntriesA)},
    {"RasGetConnectStatusA", Proc(&RasGetConnectStatusA)},
    {"RasGetEntryDialParamsA", Proc(&RasGetEntryDialParamsA)},
    {"RasSetEntryDialParamsA", Proc(&RasSetEntryDialParamsA)},
};

// Only the address matters: it serves as the library handle.
const char kLibraryTag = 0;

}  // namespace

HINSTANCE RasLoadLibrary(LPCSTR pszName, DWORD* pdwError) {
  // The name matches with case ignored, and every load returns the same handle, so there is no
  // count for RasFreeLibrary to undo.
  if (pszName && CString(pszName).CompareNoCase("rasapi32.dll") == 0) {
    return reinterpret_cast<HINSTANCE>(const_cast<char*>(&kLibraryTag));
  }
  // Any other name fails; pdwError may be null.
  if (pdwError) *pdwError = 126;  // the platform's "module not found"
  return nullptr;
}

FARPROC RasGetProcAddress(HINSTANCE hLib, LPCSTR pszProcName) {
  // A handle other than the one RasLoadLibrary returns finds nothing.
  if (hLib != reinterpret_cast<HINSTANCE>(const_cast<char*>(&kLibraryTag)) || !pszProcName) return nullptr;
  for (const Export& e : kExports) {
    if (std::strcmp(e.name, pszProcName) == 0) return e.proc;
  }
  return nullptr;
}

// Nothing is released, since loading allocated nothing.
void RasFreeLibrary(HINSTANCE) {}
