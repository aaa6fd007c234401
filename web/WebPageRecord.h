#pragma once
// CWebPageRecord: one laid-out page kept whole in a web view's in-memory
// page cache, so that Back, Forward and a link to a page shown recently need
// neither a fetch nor a parse. The view fills it when the page leaves the
// screen and borrows from it when the page is shown again.
//
// The record owns its elements, the anchor records they point at, the
// images of its image map and its client-side image maps; the link and
// form-field arrays only point into the element list.

#include <map>
#include <memory>

#include "html/ElementArray.h"
#include "html/EngineView.h"
#include "html/ImageMap.h"
#include "net/Url.h"
#include "net/WebRequest.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "web/DocumentInput.h"

class CHtmlElement;
class CWebImage;

// A page's inline images by completed URL. Who owns them is said where each
// map is declared.
using CWebImageMap = std::map<CString, CWebImage*>;

class CWebPageRecord {
 public:
  // Every member empty.
  CWebPageRecord();
  // Deletes the elements, the anchor records, every image and every image
  // map; the link and form-field arrays are emptied without deleting.
  ~CWebPageRecord();
  CWebPageRecord(const CWebPageRecord&) = delete;
  CWebPageRecord& operator=(const CWebPageRecord&) = delete;

  CString unusedText[2];  // nothing fills them
  CString title;
  CString backgroundUrl;
  COLORREF backgroundColor = 0;
  COLORREF textColor = 0;
  COLORREF linkColor = 0;
  COLORREF visitedLinkColor = 0;
  DWORD lastUse = 0;  // seconds since 1970
  // Tells records apart that were last used within the same second.
  unsigned long long order = 0;
  CElementArray elements;
  CAnchorList anchors;
  CWebImageMap images;  // owned
  CImageMapTable imageMaps;
  std::vector<CHtmlElement*> links;
  std::vector<CHtmlElement*> formElements;
  CWebRequest request;
  CUrl baseUrl;
  // The page's bytes, shared with the view while it shows the page.
  std::shared_ptr<const CDocumentInput> source;
};
