#pragma once
// The browser's DDE interface. Other programs of the same user drive the web
// windows through the service "NETSCAPE" and its nineteen WWW_ topics (open a
// URL, list and activate windows, resolve a relative URL, register viewers
// and protocols, ...); in the other direction the browser is a client of the
// programs that registered with it: it asks a viewer where to save a document
// and tells it to show the file, and it tells a progress program when a load
// it asked for begins and ends.
//
// Window ids are the web views' window handles as 32-bit numbers;
// 0xFFFFFFFF in a request means the first web window, 0 a new one where the
// topic allows it. Everything runs on the user-interface thread: callbacks
// come through the message loop.

#include <map>
#include <memory>

#include "platform/core/Map.h"
#include "platform/core/String.h"
#include "platform/dde/Ddeml.h"
#include "web/store/WebHelperTable.h"

class CWebView;
class CWebRequest;
class CWnd;

// The first web window, in a request's window id.
constexpr DWORD kDdeFirstWindow = 0xFFFFFFFF;
// How long a partner may take over a notification, in milliseconds.
constexpr DWORD kDdeClientTimeout = 1000;

class CDdeServer {
 public:
  static constexpr int kTopicCount = 19;
  // The topics, in the order of the topic handles.
  static const char* const kTopics[kTopicCount];

  CDdeServer() = default;
  // Ends the DDE instance when it was registered.
  ~CDdeServer();
  CDdeServer(const CDdeServer&) = delete;
  CDdeServer& operator=(const CDdeServer&) = delete;

  // Starts the DDE instance and serves "NETSCAPE". FALSE when the library
  // cannot be started; a name another program already serves leaves the
  // instance up for the client calls.
  bool Register();
  // Ends the instance and forgets the registrations (the end of a session).
  void Unregister();
  BOOL IsRegistered() const { return m_bRegistered; }
  DWORD GetInstance() const { return m_idInst; }

  static HDDEDATA CALLBACK CallbackProc(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2,
                                        HDDEDATA hdata, ULONG_PTR dwData1, ULONG_PTR dwData2);
  HDDEDATA Callback(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA hdata);

  // The text of a string handle; FALSE for a null handle.
  BOOL GetItemText(HSZ hsz, CString& text) const;
  // A data handle of CF_TEXT bytes tied to the item.
  HDDEDATA MakeData(const void* pData, DWORD cb, HSZ hszItem) const;
  // The handler of the topic; null for an unknown topic.
  HDDEDATA DispatchRequest(HSZ hszTopic, HSZ hszItem);

  // Window lookup.
  CWebView* FindWindowById(DWORD id) const;
  CWebView* GetFirstWebView() const;
  CWebView* OpenNewWebWindow() const;
  CWebView* FindOrOpenWebWindow(DWORD id) const;
  static DWORD WindowIdOf(const CWnd* pWnd);

  // The viewer another program registered for the MIME type (exact text),
  // or null.
  CWebAssociation* FindViewer(const char* pszType) const { return m_viewers.Lookup(pszType); }

  // The progress map: which window loads for a progress transaction. A
  // closed window's entries go with it (ForgetWindow), and an entry is
  // checked before it is used.
  void SetProgressWindow(DWORD idProgress, CWnd* pWnd);
  HWND GetProgressWindow(DWORD idProgress) const;
  BOOL HasProgress(DWORD idProgress) const { return m_progress.count(idProgress) != 0; }
  void ForgetProgress(DWORD idProgress) { m_progress.erase(idProgress); }
  void ForgetWindow(const CWnd* pWnd);

  // The notifications sent as a client (one conversation per call, 1000 ms
  // for the answer). FALSE when the partner is missing, refuses or is
  // silent.
  BOOL QueryViewer(const char* pszServer, const char* pszUrl, const char* pszType, CString& file);
  BOOL BeginProgress(const char* pszServer, DWORD idWindow, const char* pszText, DWORD& idProgress);
  BOOL ViewDocFile(const char* pszServer, const char* pszFile, const char* pszUrl, const char* pszType,
                   DWORD idWindow);
  BOOL EndProgress(const char* pszServer, DWORD idProgress);

  // Topic handlers: the item text in, the reply's bytes out. FALSE: no
  // reply data.
  BOOL OnActivate(const CString& item, CString& reply);
  BOOL OnCancelProgress(const CString& item);
  BOOL OnExit();
  BOOL OnGetWindowInfo(const CString& item, CString& reply);
  BOOL OnListWindows(CString& reply);
  BOOL OnOpenURL(const CString& item, CString& reply);
  BOOL OnParseAnchor(const CString& item, CString& reply);
  BOOL OnQueryURLFile(const CString& item, CString& reply);
  BOOL OnRegisterProtocol(const CString& item, CString& reply);
  BOOL OnRegisterURLEcho(const CString& item, CString& reply);
  BOOL OnRegisterViewer(const CString& item, CString& reply);
  BOOL OnShowFile(const CString& item);
  BOOL OnUnRegisterProtocol(const CString& item, CString& reply);
  BOOL OnUnRegisterURLEcho(const CString& item, CString& reply);
  BOOL OnUnRegisterViewer(const CString& item, CString& reply);
  BOOL OnVersion(CString& reply);

 private:
  int TopicIndex(HSZ hszTopic) const;
  // One client transaction on its own conversation. A request's answer in
  // *pAnswer; a poke sends the bytes of pokeData.
  BOOL Transact(const char* pszServer, const char* pszTopic, const char* pszItem, UINT uType,
                const CString* pPokeData, CString* pAnswer);

  DWORD m_idInst = 0;
  HSZ m_hszService = nullptr;
  HSZ m_hszTopics[kTopicCount] = {};
  BOOL m_bRegistered = FALSE;
  CWebHelperTable m_viewers;
  CMapStringToString m_protocols;
  CMapStringToString m_urlEcho;
  std::map<DWORD, HWND> m_progress;
};

extern CDdeServer g_DdeServer;

// What the web view and the download window call; each answers FALSE when
// the partner cannot be reached.
BOOL WWW_QueryViewer(const char* pszServer, const char* pszUrl, const char* pszType, CString& saveFile);
BOOL WWW_BeginProgress(const char* pszServer, int nWindowId, const char* pszText, int& nProgressId);
BOOL WWW_ViewDocFile(const char* pszServer, const char* pszFile, const char* pszUrl, const char* pszType,
                     int nWindowId);
// Sent only for a progress transaction the map knows (not 0, a server
// named); the transaction leaves the map.
BOOL WWW_EndProgress(const char* pszServer, int nProgressId);

// The item's fields as the topics read them: split at commas (at most
// nMaxFields; the last keeps later commas), each quote-stripped when it
// begins with a double quote after blanks. Also used by the fuzz target.
int SplitDdeItem(const CString& item, CString* pFields, int nMaxFields);
// A field read as a C conversion in base 16 would (blanks, an optional 0x).
DWORD ParseDdeHex(const CString& field);
// A number as the four bytes of a reply or a poke, low byte first.
CString DdeNumberBytes(DWORD n);
