/*
 * Seeds the home URL from the HomePage setting at construction. ParseHomeUrl is static and writes
 * only to the URL it is given.
 */
#include "web/WebDoc.h"

#include <cstring>

#include "web/WebSettings.h"

IMPLEMENT_SERIAL(CWebDoc, CDocument, 0)

CWebDoc::CWebDoc() { SetHomeUrl(g_WebSettings.m_strHomePage); }

void CWebDoc::Serialize(CArchive&) {}

void CWebDoc::ParseHomeUrl(const char* pszText, CUrl& url) {
  // The URL is cleared first, so every early return leaves it empty.
  url.Clear();
  if (!pszText || !*pszText) return;
  CString text = pszText;
  if (!std::strchr(pszText, ':')) {
    CString scheme;
    SchemeForHost(pszText, scheme);
    if (scheme.IsEmpty()) return;
    text = scheme + "://" + pszText;
  }
  if (!ParseUrl(text, &url)) url.Clear();
}
