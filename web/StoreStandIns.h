#pragma once
// Stands in for the bookmark list, not built yet, behind the name the web
// settings hold it by: it holds nothing, writes nothing and adds no entry to
// a menu. The built-in images and the colour quantiser are the HTML engine's
// (html/WebImage.h, html/Ditherer.h).

#include "html/Ditherer.h"
#include "html/WebImage.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"

// One bookmark or visited page: its URL, title and type (1 a bookmark).
struct CWebMarkItem {
  CString m_strUrl;
  CString m_strTitle;
  int m_nType = 1;
};

// The bookmark tree: empty; it reads and writes no file.
class CBookmarkList {
 public:
  BOOL Load(const char* /*pszPath*/) { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
  // The URL and title of the bookmark behind a menu command id (above
  // 50000): none.
  BOOL FindMenuEntry(UINT /*nID*/, CString& /*url*/, CString& /*title*/) const { return FALSE; }
};
