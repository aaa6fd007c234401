/*
 * Answers every CImageHost callback by appending a Call to calls, so a test can compare the whole
 * sequence or pick one kind with Only. The test sets the few real answers through public fields
 * beforehand. loadStarts is what LoadInlineImage returns, and palette decides whether GetDitherer
 * hands out tables. cache backs the cache lookups and removals, and credentials backs
 * LookupCredentials. CompleteUrl returns each URL unchanged.
 */
#pragma once
// A web view stand-in for inline images: it records every repaint, report
// and load it is asked for, answers the disk cache from a map and the
// credentials from another, and on request offers the palette screen's
// ditherer.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "html/Ditherer.h"
#include "html/ImageHost.h"
#include "net/WebRequest.h"

class CFakeImageHost : public CImageHost {
 public:
  struct Call {
    std::string what;  // "rows", "element", "view", "finished", "load"
    // first and last hold the row range of a repaint; "store" uses first for the size. Other calls
    // leave both 0.
    int first = 0, last = 0;
    std::string url;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of calls.
    bool operator==(const Call&) const = default;
    // gtest calls PrintTo to show a Call in a failure message; the URL is printed only when there
    // is one.
    friend void PrintTo(const Call& c, std::ostream* os) {
      *os << c.what << "(" << c.first << "," << c.last << (c.url.empty() ? "" : "," + c.url) << ")";
    }
  };

  void RepaintImageRows(CImgElement*, CWebImage*, int nFirst, int nLast, BOOL) override {
    calls.push_back({"rows", nFirst, nLast, ""});
  }
  void RepaintElement(CImgElement*) override { calls.push_back({"element", 0, 0, ""}); }
  void RepaintView() override { calls.push_back({"view", 0, 0, ""}); }
  void ImageLoadFinished(const CWebRequest&) override { calls.push_back({"finished", 0, 0, ""}); }
  BOOL LoadInlineImage(CWebImage*, const char* pszUrl, BOOL) override {
    calls.push_back({"load", 0, 0, pszUrl});
    return loadStarts;
  }
  BOOL CompleteUrl(const char* pszUrl, CString& out) override {
    out = pszUrl;
    return TRUE;
  }
  CDitherer* GetDitherer() override { return palette ? &tables : nullptr; }
  CPalette* GetPalette() override { return nullptr; }
  // A miss answers FALSE and leaves out untouched; a hit copies the map entry.
  BOOL LookupCacheEntry(const char* pszUrl, CImageCacheEntry& out) override {
    auto it = cache.find(pszUrl);
    if (it == cache.end()) return FALSE;
    out = it->second;
    return TRUE;
  }
  // Removal both erases the entry and records an "uncache" call, so later lookups of that URL
  // miss.
  void RemoveCacheEntry(const char* pszUrl) override {
    cache.erase(pszUrl);
    calls.push_back({"uncache", 0, 0, pszUrl});
  }
  void StoreCacheEntry(const char* pszUrl, const void*, long nSize, const char* pszExtension,
                       const char* pszMime, DWORD) override {
    // Storing adds nothing to cache; it only records the size and the URL, extension and MIME type
    // joined by spaces.
    calls.push_back({"store", int(nSize), 0, std::string(pszUrl) + " " + pszExtension + " " + pszMime});
  }
  void MarkCacheEntryChecked(const char* pszUrl) override { calls.push_back({"checked", 0, 0, pszUrl}); }
  void RenewCacheEntry(const char* pszUrl) override { calls.push_back({"renew", 0, 0, pszUrl}); }
  // Every key asked for is recorded, hit or miss, in order.
  BOOL LookupCredentials(const char* pszKey, CString& out) override {
    keysAsked.push_back(pszKey);
    auto it = credentials.find(pszKey);
    if (it == credentials.end()) return FALSE;
    out = it->second.c_str();
    return TRUE;
  }

  // Keeps the matching calls in the order they were made.
  std::vector<Call> Only(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

  std::vector<Call> calls;
  bool palette = false;
  BOOL loadStarts = TRUE;
  CDitherer tables;
  std::map<std::string, CImageCacheEntry> cache;
  std::map<std::string, std::string> credentials;
  std::vector<std::string> keysAsked;
};
