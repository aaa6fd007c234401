/*
 * Loads, saves and extends the visited-links list through the web store file helpers. A missing or
 * unreadable file leaves the caller's list untouched. Otherwise the caller's list is replaced by
 * what was read, cut to the newest kVisitedLinksLimit links.
 */
#include "web/store/VisitedLinks.h"

#include "net/WebStoreFile.h"
#include "platform/core/Archive.h"

BOOL LoadVisitedLinks(const CString& path, CStringArray& visited) {
  CStringArray links;
  const WebStoreRead result = ReadWebStore(path, [&](CArchive& ar) { links.Serialize(ar); });
  if (result == WebStoreRead::Missing) return FALSE;
  if (result == WebStoreRead::Unreadable) {
    SetWebStoreAside(path);
    return FALSE;
  }
  // What was read before any damage stays, newest last, at most the limit.
  const int extra = links.GetSize() - kVisitedLinksLimit;
  // With 130 links read, extra is 30: RemoveAt(0, 30) keeps the last 100.
  if (extra > 0) links.RemoveAt(0, extra);
  visited.RemoveAll();
  for (int i = 0; i < links.GetSize(); ++i) visited.Add(links[i]);
  return result == WebStoreRead::Whole;
}

BOOL SaveVisitedLinks(const CString& path, CStringArray& links) {
  if (links.GetSize() == 0) return FALSE;
  return WriteWebStore(path, [&links](CArchive& ar) { links.Serialize(ar); });
}

void AddVisitedLink(CStringArray& links, const char* pszUrl) {
  // Index 0 is the oldest link, so a full list loses that one.
  if (links.GetSize() >= kVisitedLinksLimit) links.RemoveAt(0);
  links.Add(pszUrl ? pszUrl : "");
}
