#pragma once
// Stands in for the web stores not built yet, behind the names the web
// settings hold them by: the page cache index, the history and the bookmark
// list hold nothing and write nothing; the helper-application table keeps
// what is set during the run in memory and writes nothing. The built-in
// images and the colour quantiser are the HTML engine's (html/WebImage.h,
// html/Ditherer.h).

#include "html/Ditherer.h"
#include "html/WebImage.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"

// The page cache index: empty; it loads and saves nothing.
class CMapDiskCache {
 public:
  void SetDirectory(const char* /*pszDir*/) {}
  BOOL Load() { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
};

// The history: empty; it loads and saves nothing.
class CHistoryTable {
 public:
  void SetDirectory(const char* /*pszDir*/) {}
  BOOL Load() { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
};

// The bookmark tree: empty; it reads and writes no file.
class CBookmarkList {
 public:
  BOOL Load(const char* /*pszPath*/) { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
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
