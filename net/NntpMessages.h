#pragma once
// The reports of the NNTP client (net/NntpClient.h) to the window that owns
// it: the news window, or the outbox window while posting. All are sent, not
// posted, so the receiver reads the data before the call returns. Named once
// here for the client and the news windows.
//
// Except for WM_NEWS_STATUS, wParam is 0 and lParam points to a
// CNntpReport, owned by the client and valid only during the call; the data
// it carries is named beside each message.

#include "platform/core/WinTypes.h"

class CNntpClient;

struct CNntpReport {
  CNntpClient* pClient;  // the reporting client (the task queue)
  void* pData;           // by message, below; null where none is named
};

// wParam: the status pane (0, or 1 for the group count of a listing);
// lParam: the text (const char*).
#define WM_NEWS_STATUS 0x4C8
// The server greeted with 20x; the client is idle.
#define WM_NEWS_READY 0x4C9
// LIST has finished (or a partial list was accepted on abort): data is the
// CSortedStringList*, which the receiver now owns and deletes.
#define WM_NEWS_LIST_DONE 0x4CA
// GROUP was answered 211: data is the reply line without its line end
// (const char*: "211 count first last name").
#define WM_NEWS_GROUP_OK 0x4CB
// GROUP was not answered 211, or the connection failed while waiting.
#define WM_NEWS_GROUP_FAILED 0x4CC
// The GROUP of SelectGroup was refused (not answered 211): data is the reply
// line without its line end (const char*). The client is idle.
#define WM_NEWS_SELECT_FAILED 0x4CE
// Header data is complete: data is the spool file's path (const char*); the
// client deletes the file when the call returns. The file begins with the
// line "XOVER", "XHDR" or "HEAD".
#define WM_NEWS_FILE_DONE 0x4CD
// The article has arrived: data is the CMemStream* holding the reply after
// the 220 line, through the final ".\r\n"; the client empties it afterwards.
#define WM_NEWS_ARTICLE_DONE 0x4D0
// ARTICLE was not answered 220.
#define WM_NEWS_ARTICLE_FAILED 0x4D1
// The server greeted with 502.
#define WM_NEWS_REFUSED 0x4D2
// Any other greeting, or the connection failed or broke before the greeting.
#define WM_NEWS_CONNECT_FAILED 0x4D3
// Header data could not be fetched: the spool file could not be made or
// written, the server refused XOVER, or the connection failed meanwhile.
#define WM_NEWS_HEADERS_FAILED 0x4D4
// POST was answered 340: write the article now (BeginArticle ... EndArticle).
#define WM_NEWS_POST_GO 0x4D5
// POST was not answered 340: data is the server's reply line without its
// line end (const char*).
#define WM_NEWS_POST_REFUSED 0x4D6
// The article was answered 240.
#define WM_NEWS_POST_OK 0x4D7
// The article was answered otherwise (data: the reply line without its line
// end, const char*), or the connection failed during the exchange (data
// null).
#define WM_NEWS_POST_FAILED 0x4D8
// NEWGROUPS has finished: data is the CSortedStringList* of the new groups,
// which the receiver now owns and deletes.
#define WM_NEWS_NEWGROUPS_DONE 0x4DD
// LIST or NEWGROUPS was not answered 215 or 231, or the connection failed
// during it; the client has shown its failure text already.
#define WM_NEWS_LIST_FAILED 0x4E0
// The connection is gone (closed by the server, broken, timed out or given
// up by the client) after the greeting: sent once, after the failure report
// of the command that was running, if that command has one. The client sends
// nothing more; the owner ends the queue and frees what its tasks held. No
// data.
#define WM_NEWS_DISCONNECTED 0x4CF
// The group of SelectGroup is current (211, or it already was).
#define WM_NEWS_GROUP_SELECTED 0x4E2
