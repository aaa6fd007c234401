#pragma once
// CWebDoc: the document of a web window. The page itself lives in the web
// view; the document keeps only the home page as a parsed address, which
// the view's Home Page command opens.

#include "net/Url.h"
#include "platform/ui/Doc.h"

class CWebDoc : public CDocument {
  DECLARE_SERIAL(CWebDoc)

 public:
  // Parses the HomePage setting into the home URL.
  CWebDoc();

  // Stores and loads nothing.
  void Serialize(CArchive& ar) override;

  // A text with a ":" is parsed as it stands; one without gets the scheme
  // SchemeForHost gives it and "://" in front. An empty text, or one that
  // does not parse, leaves the URL empty.
  void SetHomeUrl(const char* pszText) { ParseHomeUrl(pszText, m_homeUrl); }
  static void ParseHomeUrl(const char* pszText, CUrl& url);
  const CUrl& GetHomeUrl() const { return m_homeUrl; }

 private:
  CUrl m_homeUrl;
};
