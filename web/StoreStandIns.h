#pragma once
// Stands in for the bookmark list, not built yet, behind the name the web
// settings hold it by: it holds nothing and writes nothing. The built-in
// images and the colour quantiser are the HTML engine's (html/WebImage.h,
// html/Ditherer.h).

#include "html/Ditherer.h"
#include "html/WebImage.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"

// The bookmark tree: empty; it reads and writes no file.
class CBookmarkList {
 public:
  BOOL Load(const char* /*pszPath*/) { return FALSE; }
  BOOL Save() { return FALSE; }
  BOOL IsEmpty() const { return TRUE; }
};
