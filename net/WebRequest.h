#pragma once
// CWebRequest: one page load or download from the moment it is asked for
// until its transfer ends: the address, how to ask for it (method, form
// data, referrer, credentials), what came back (the content type and the
// server's time for it), where the body goes (the view, a file, a helper
// application) and which windows take part. The web view keeps several,
// every history entry is one, and the HTTP client embeds one. Copies are
// deep; it is never written to a file.
//
// Credentials belong to one server: GetCredentialsKey names the scheme,
// host, port and realm they are stored under, and the HTTP client drops
// them when a redirect leads to another server.

#include "net/Url.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CWnd;

// The handling of a download (flags).
enum : int {
  WEBREQ_SAVE_AND_OPEN = 1,     // save, then open with helperPath
  WEBREQ_DDE_QUERY_VIEWER = 2,  // the DDE viewer names the file
  WEBREQ_DDE_VIEW_FILE = 4,     // the DDE viewer views the saved file
  WEBREQ_SAVE = 16,             // save to saveFile
  WEBREQ_VIEW = 256,            // view in the browser
};

// Redirects one navigation may follow before it fails.
inline constexpr int kMaxRedirects = 10;

class CWebRequest {
 public:
  CWebRequest() = default;
  CWebRequest(const CWebRequest& other) { Assign(other); }
  // Clear, then Assign.
  CWebRequest& operator=(const CWebRequest& other);

  // Empties the address and every text, sets the numbers to their initial
  // values; windowId, targetView and handlerWindow stay.
  void Clear();
  // Copies every field but windowId.
  void Assign(const CWebRequest& other);
  // The address has no scheme, no path and no host.
  BOOL IsEmpty() const;
  // The address with its anchor; FALSE (and an empty text) unless scheme,
  // host and path are all there.
  BOOL GetUrlText(CString& out) const;
  // The key of the page caches and the history: GetUrlText, and for a URL
  // with extra text (a POST's form data) " POST " and the SHA-256 digest of
  // that text in hexadecimal, so two POSTs to one address are told apart
  // while the data itself is never stored. What follows the URL is cut so
  // that the whole fits nSize bytes with its terminator. FALSE when
  // GetUrlText fails.
  BOOL GetKeyText(CString& out, int nSize) const;
  // The key of the disk cache: GetKeyText without the anchor, so that one
  // copy of a document serves every place in it that is shown.
  BOOL GetDocumentKeyText(CString& out, int nSize) const;
  // The key under which credentials for this request's server and realm are
  // kept: "scheme://host:port realm" (scheme and host in lower case).
  // Credentials stored under a realm alone would be sent to any server that
  // names the same realm.
  void GetCredentialsKey(CString& out) const;

  CUrl url;
  CString contentType;  // MIME type of the response
  // The server's own time for the body of the response, in seconds since
  // 1970: its Last-Modified, else its Date (for a 304, its Last-Modified
  // only); 0 when it gave none. A conditional request sends it back.
  DWORD serverTime = 0;
  CStringArray extensions;        // of the helper application chosen for it
  CString saveFile;               // when set, the body is written there
  CString helperPath;             // the application that opens the saved file
  CString postData;               // form data, sent when method is "POST"
  CString postContentType;        // its Content-Type
  CString method;                 // empty means GET
  CString referer;                // empty means none
  CString credentials;            // base64 of "user:password"; empty means none
  CString realm;                  // from the server's WWW-Authenticate header
  int flags = 0;                  // WEBREQ_*
  int showProgress = 1;           // 0 keeps the download window hidden
  int progressId = 0;             // DDE progress transaction
  int windowId = 0;               // DDE window id, or the view's window handle
  CString progressServer;         // DDE service that follows the progress
  CWnd* targetView = nullptr;     // the web view the request belongs to
  CWnd* handlerWindow = nullptr;  // the window carrying out the transfer
  short itemType = 666;           // gopher item type; 666 unknown
  int noCache = 0;                // 1: do not take it from a cache
  int redirectCount = 0;          // redirects followed to reach this address

 private:
  // The form data's part of a key (see GetKeyText) after the address.
  void AppendFormKey(CString& out, int nSize) const;
};

// Standard base64 (RFC 4648) of the bytes, without line breaks.
CString Base64Text(const void* pData, size_t nCount);
// The credentials text of a Basic authorization: base64 of user ":" password.
CString EncodeCredentials(const char* pszUser, const char* pszPassword);
// The user name of such a text: what comes before the first ':' of the
// decoded bytes; empty when there is none.
CString CredentialsUser(const char* pszCredentials);

// What the path given to SaveAsDialog is: an address's path, whose query
// (from the first '?') is no part of the file's name, or the path of a file
// on a server (an ftp: address decoded), where a '?' is part of the name.
enum class SavePath { Address, ServerFile };

// Asks for the file to save the document at the path to: proposes the last
// segment of the path and a filter for its extension. A name chosen without
// a '.' gets the default extension (else the path's own) before the dialog
// checks it, so the file asked about is the file named. TRUE with fileName
// set when the user chose a file.
BOOL SaveAsDialog(const char* pszPath, CString& fileName, const char* pszDefaultExtension,
                  SavePath kind = SavePath::Address);
