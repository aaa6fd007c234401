#pragma once
// Stands in for the web stores not built yet, behind the names the web
// settings hold them by: the page cache index, the history and the bookmark
// list hold nothing, find nothing and write nothing; the helper-application
// table keeps what is set during the run in memory, knows no association
// by MIME type and writes nothing. The built-in
// images and the colour quantiser are the HTML engine's (html/WebImage.h,
// html/Ditherer.h).

#include <memory>

#include "html/Ditherer.h"
#include "html/WebImage.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"

// One document of the page cache: its file, last use (seconds since 1970),
// size in bytes and MIME type; the session count is not stored.
struct CDiskCacheItem {
  CString file;
  DWORD lastUse = 0;
  DWORD size = 0;
  CString mimeType;
  int sessionCount = 0;
};

// The page cache index: empty; it loads and saves nothing, finds nothing and
// keeps nothing that is added (Add answers FALSE, as a failed write does).
class CMapDiskCache {
 public:
  void SetDirectory(const char* /*pszDir*/) {}
  BOOL Load() { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
  // No free name: an empty text.
  void NewFileName(CString& name, const char* /*pszExtension*/) { name.Empty(); }
  BOOL Add(std::unique_ptr<CDiskCacheItem> /*pItem*/, const char* /*pszUrl*/, const void* /*pData*/) {
    return FALSE;
  }
  CDiskCacheItem* Lookup(const char* /*pszUrl*/) { return nullptr; }
  void Touch(const char* /*pszUrl*/) {}
  void Remove(const char* /*pszUrl*/) {}
};

// The history: empty; it loads and saves nothing and remembers no visit.
class CHistoryTable {
 public:
  void SetDirectory(const char* /*pszDir*/) {}
  BOOL Load() { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
  void Visit(const char* /*pszUrl*/) {}
  BOOL IsVisited(const char* /*pszUrl*/) const { return FALSE; }
};

// One bookmark or visited page: its URL, title and type (1 a bookmark).
struct CWebMarkItem {
  CString m_strUrl;
  CString m_strTitle;
  int m_nType = 1;
};

// The bookmark tree: empty; it reads and writes no file, and adds no entry
// to a menu.
class CBookmarkList {
 public:
  BOOL Load(const char* /*pszPath*/) { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
  // The URL and title of the bookmark behind a menu command id (above
  // 50000): none.
  BOOL FindMenuEntry(UINT /*nID*/, CString& /*url*/, CString& /*title*/) const { return FALSE; }
};

// One association of the helper table: what the browser does with a MIME
// type (HELPER_* of net/WebHooks.h), the application and its extensions,
// and for a viewer another program registered, its DDE service and flags.
struct CWebAssociation {
  int action = 2;
  CString helperPath;
  CStringArray extensions;
  CString ddeServer;
  int ddeFlags = 1;
};

// The browser's helper applications: records of an extension list, an
// action and an application path. Extensions are compared exactly (callers
// pass them in lower case).
class CWebHelperTable {
 public:
  // The file of the table: the stand-in neither reads nor writes one.
  void SetDirectory(const char* /*pszDir*/) {}
  BOOL Load() { return FALSE; }
  BOOL Save() { return FALSE; }
  // The association of a MIME type, or of a document by its type and the
  // extension of its address: the stand-in knows none.
  CWebAssociation* Lookup(const char* /*pszType*/) { return nullptr; }
  CWebAssociation* FindForDocument(const char* /*pszType*/, const char* /*pszExtension*/) { return nullptr; }

  enum Action { ActionView = 0, ActionAsk = 1, ActionLaunch = 2 };

  // The application of the first record that holds the extension, launches
  // an application and has a path: TRUE with the path in strApplication;
  // FALSE with strApplication untouched.
  static BOOL FindHelperForExtension(const char* pszExtension, CString& strApplication);
  // Makes the application the extension's helper (action: launch), in the
  // record that holds the extension or in a new one.
  static void SetHelperForExtension(const char* pszExtension, const char* pszApplication);
  // Takes the application choice away from the records that hold the
  // extension (their action becomes asking).
  static void ClearHelperForExtension(const char* pszExtension);
  // Walks the records that launch an application with a path and have at
  // least one extension: the first position (0 when there is none), then
  // each record's extensions (comma-joined) and path with the next position
  // (0 at the end).
  static POSITION FindFirstHelper();
  static POSITION GetNextHelper(POSITION pos, CString& strExtensions, CString& strApplication);
  // Forgets every record (tests).
  static void RemoveAll();
};
