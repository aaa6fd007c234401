#pragma once
// The web view message family: private window messages 2026-2079 that the
// web transfers (HTTP, gopher, FTP sessions) send to the web view, its frame
// and the download window, and that the view posts to itself. Defined once
// here, below the web windows, because the HTTP client sends them.
//
// Unless noted, wParam is 0 and lParam the client that reports.

#include "platform/core/WinTypes.h"

class CHttpClient;

#define WM_WEB_OPEN_LOCAL_FILE 2026   // view to itself, posted: open the pending local file
#define WM_WEB_PARSE 2027             // view to itself, posted: run the parse loop
#define WM_WEB_STATUS_TEXT 2028       // to the status window, sent; lParam: the text
#define WM_WEB_PROGRESS 2029          // to the status window, sent; wParam: percent 0-100
#define WM_WEB_LOAD_DONE 2030         // the body is complete
#define WM_WEB_CONNECT_FAILED 2031    // connecting or the transfer failed
#define WM_WEB_CONNECTED 2032         // the request went out
#define WM_WEB_DATA 2033              // lParam: CWebDataChunk*; answer 0 to stop taking the body
#define WM_WEB_ERROR 2034             // status 204, an empty Location, a save file that cannot be written
#define WM_WEB_REDIRECT 2035          // the client's request holds the new address
#define WM_WEB_LOAD_FROM_CACHE 2037   // status 304 (lParam the client), or posted by the view (0)
#define WM_WEB_STOPPED 2038           // stop the view
#define WM_WEB_FORM_SUBMIT 2045       // lParam: the form field's control window
#define WM_WEB_FORM_TAB 2046          // wParam: 1 with Shift; lParam: the control window
#define WM_WEB_NAVIGATE 2055          // posted; lParam: bookmark or history item
#define WM_WEB_LINK_DRAG 2056         // lParam: POINT* in the receiver's client coordinates
#define WM_WEB_LINK_DROP 2057         // lParam: the drop record
#define WM_WEB_BOOKMARK_DRAG 2058     // lParam: POINT*
#define WM_WEB_SHOW_CACHED_PAGE 2059  // view to itself, posted
#define WM_WEB_UNKNOWN_TYPE 2060      // the response's type is not one the view shows
#define WM_WEB_CHOOSE_VIEWER 2061     // view to itself, posted; lParam: a new CWebRequest it owns
#define WM_WEB_AUTH_REQUIRED 2062     // 401 with a Basic realm (the client's realm is set)
#define WM_WEB_ASK_CREDENTIALS 2063   // view to itself, posted; lParam: a new CWebRequest it owns
#define WM_WEB_SHOW_IMAGE 2064        // view to itself, posted
#define WM_WEB_FTP_EVENT 2076         // FTP session; wParam: event code, lParam: value
#define WM_WEB_GOPHER_FAILED 2077     // the gopher transfer failed
#define WM_WEB_GOPHER_DONE 2078       // the gopher reply is complete
#define WM_WEB_FIND_NEXT 2079         // lParam: the Find dialog
#define WM_WEB_AFTER_LOGIN 2081       // view to itself, posted: ask for what was asked during the login

// What WM_WEB_DATA points to: one piece of the body, valid during the call.
struct CWebDataChunk {
  const char* data;
  int count;
  CHttpClient* client;
};
