/*
 * Keeps cookies in a map from lower-cased domain to a list of CCookieObject ordered deepest path
 * first. SetCookie adds, updates or removes one cookie, and GetCookieHeader walks the host and its
 * parent domains to build the request header. Load reads the file through ReadWebStore and
 * ReadStore, and every cookie Serialize creates is logged in g_pLoading so that Load can free
 * whatever did not end up in the map. Save prunes session and expired cookies, then writes through
 * WriteStore. Load works only on an empty store, and an unreadable file sets a flag that stops
 * every later Save.
 */
#include "net/Cookies.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "net/HttpDate.h"
#include "net/WebStoreFile.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"

IMPLEMENT_SERIAL(CCookieObject, CObject, 0)

namespace {

// The first DWORD of the file; WriteStore writes it first and ReadStore throws on any other value.
constexpr DWORD kMagic = 30001;

// A null pointer gives 0; "/a/b" gives 2, which ranks it deeper than "/a" with 1.
WORD CountSlashes(const char* psz) {
  WORD n = 0;
  for (; psz && *psz; ++psz) n += *psz == '/';
  return n;
}

// Domain keys are stored lower-cased, so every lookup must pass through this first.
CString Lowered(const char* psz) {
  CString s(psz);
  s.MakeLower();
  return s;
}

// Frees each cookie before the list itself; a null list is ignored.
void DeleteList(CObList* pList) {
  if (!pList) return;
  POSITION pos = pList->GetHeadPosition();
  while (pos) delete pList->GetNext(pos);
  delete pList;
}

// Cookies made while a file is read, so that those of a list that was
// dropped half-read can be freed.
std::vector<CCookieObject*>* g_pLoading = nullptr;

}  // namespace

// The archive has no field tags, so the load order must match the store order. Loaded cookies are
// logged only while Load has g_pLoading set.
void CCookieObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << name << value << path << secure << expires << depth;
  } else {
    ar >> name >> value >> path >> secure >> expires >> depth;
    if (g_pLoading) g_pLoading->push_back(this);
  }
}

// CMapCookie -------------------------------------------------------------------

CMapCookie::~CMapCookie() { RemoveAll(); }

// Map entries are removed only after the walk, so the iteration positions stay valid.
void CMapCookie::RemoveAll() {
  POSITION pos = m_map.GetStartPosition();
  while (pos) {
    CString domain;
    CObject* pList = nullptr;
    m_map.GetNextAssoc(pos, domain, pList);
    DeleteList(static_cast<CObList*>(pList));
  }
  m_map.RemoveAll();
}

void CMapCookie::GetFilePath(CString& out) const { out = AfxPathJoin(m_strDir, "QVCOOKIE"); }

// Compares exactly, so the caller must pass a lower-case domain; a null domain gives null.
CObList* CMapCookie::Lookup(const char* pszDomain) const {
  CObject* pList = nullptr;
  return pszDomain && m_map.Lookup(pszDomain, pList) ? static_cast<CObList*>(pList) : nullptr;
}

void CMapCookie::GetNextAssoc(POSITION& pos, CString& domain, CObList*& pList) const {
  CObject* p = nullptr;
  m_map.GetNextAssoc(pos, domain, p);
  pList = static_cast<CObList*>(p);
}

void CMapCookie::SetCookie(const char* pszName, const char* pszValue, DWORD dwExpires, const char* pszDomain,
                           const char* pszPath, int nSecure) {
  if (!pszName || !pszDomain || !pszPath) return;
  CString domain = Lowered(pszDomain);
  // Only a persistent expiry at or before now counts as expired; COOKIE_SESSION never does.
  bool bExpired = dwExpires != COOKIE_SESSION && dwExpires <= GetTimeNow();
  CObList* pList = Lookup(domain);
  if (!pList) {
    // Removing a cookie from an unknown domain creates no empty list.
    if (bExpired) return;
    pList = new CObList;
    m_map.SetAt(domain, pList);
  }
  for (POSITION pos = pList->GetHeadPosition(); pos;) {
    POSITION at = pos;
    auto* pCookie = static_cast<CCookieObject*>(pList->GetNext(pos));
    // Name and path must match exactly, with case; the domain is already matched by the list.
    if (pCookie->path != pszPath || pCookie->name != pszName) continue;
    if (bExpired) {
      pList->RemoveAt(at);
      delete pCookie;
    } else {
      pCookie->value = pszValue;
      pCookie->expires = dwExpires;
      pCookie->secure = nSecure ? 1 : 0;
    }
    return;
  }
  if (bExpired) return;
  auto* pCookie = new CCookieObject;
  pCookie->name = pszName;
  pCookie->value = pszValue;
  pCookie->path = pszPath;
  pCookie->expires = dwExpires;
  pCookie->secure = nSecure ? 1 : 0;
  pCookie->depth = CountSlashes(pszPath);
  // Example: with depths 3,2,1, a new cookie of depth 2 goes before the old one, giving
  // 3,2(new),2,1. The newest of equal depth comes first.
  for (POSITION pos = pList->GetHeadPosition(); pos;) {
    POSITION at = pos;
    if (static_cast<CCookieObject*>(pList->GetNext(pos))->depth <= pCookie->depth) {
      pList->InsertBefore(at, pCookie);
      return;
    }
  }
  pList->AddTail(pCookie);
}

BOOL CMapCookie::GetCookieHeader(const char* pszHost, const char* pszPath, CString& out) const {
  // Returns FALSE without touching out on an empty store, a null or empty host, or a null path.
  if (m_map.IsEmpty() || !pszHost || !*pszHost || !pszPath) return FALSE;
  // The host, then each parent domain down to the registrable one.
  std::vector<CString> domains{Lowered(pszHost)};
  CString registrable;
  if (!IsNumericHost(pszHost) && CookieRegistrableDomain(domains[0], registrable)) {
    registrable.MakeLower();
    CString d = domains[0];
    // The length guard ends the trim if the registrable domain is not a suffix of the host.
    while (d != registrable && d.GetLength() > registrable.GetLength()) {
      int dot = d.Find('.');
      if (dot < 0) break;
      d = d.Mid(dot + 1);
      domains.push_back(d);
    }
  }
  DWORD now = GetTimeNow();
  CString text;
  for (const CString& domain : domains) {
    const CObList* pList = Lookup(domain);
    if (!pList) continue;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
      auto* pCookie = static_cast<const CCookieObject*>(pList->GetNext(pos));
      if (pCookie->IsExpired(now)) continue;
      // This is a byte-prefix test, so a cookie path "/a" matches "/a/b" and also "/abc".
      if (std::strncmp(pCookie->path, pszPath, static_cast<size_t>(pCookie->path.GetLength())) != 0) continue;
      if (!text.IsEmpty()) text += "; ";
      text += pCookie->name + "=" + pCookie->value;
    }
  }
  if (text.IsEmpty()) return FALSE;
  out = text;
  return TRUE;
}

// The file -------------------------------------------------------------------

BOOL CMapCookie::Load() {
  // Refusing a non-empty store keeps cookies set during this run from merging with the file.
  if (!m_map.IsEmpty()) return FALSE;
  CString path;
  GetFilePath(path);
  std::vector<CCookieObject*> loading;
  CLoadState state;
  // Serialize runs inside the archive and gets no context, so the log is reached through this
  // global and is set only for the length of the read.
  g_pLoading = &loading;
  const WebStoreRead result = ReadWebStore(path, [&](CArchive& ar) { ReadStore(ar, state); });
  g_pLoading = nullptr;
  if (result == WebStoreRead::Missing) return FALSE;
  if (result == WebStoreRead::Unreadable) {
    // The flag stops Save, so a file that could not be opened is never overwritten.
    m_bUnreadable = TRUE;
    return FALSE;
  }
  // Free what the store did not keep: lists dropped whole or half-read and
  // their cookies.
  for (CObList* pList : state.dropped) {
    // This only unlinks the cookies; they are freed below through the loading log.
    pList->RemoveAll();
    delete pList;
  }
  // Collects every cookie the map now owns. Any logged cookie not in this set is deleted exactly
  // once.
  std::set<const CObject*> kept;
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString domain;
    CObList* pList = nullptr;
    GetNextAssoc(pos, domain, pList);
    for (POSITION at = pList->GetHeadPosition(); at;) kept.insert(pList->GetNext(at));
  }
  for (CCookieObject* pCookie : loading)
    if (!kept.count(pCookie)) delete pCookie;
  // Any result other than Whole returns FALSE but keeps the domains already taken in.
  return result == WebStoreRead::Whole;
}

void CMapCookie::ReadStore(CArchive& ar, CLoadState& state) {
  DWORD magic = 0;
  ar >> magic;
  if (magic != kMagic) AfxThrowArchiveException(CArchiveException::badIndex);
  // The number of domain and list pairs that follow, as WriteStore wrote them.
  DWORD count = ar.ReadCount();
  for (DWORD i = 0; i < count; ++i) {
    CString domain;
    ar >> domain;
    CObject* p = ar.ReadObject(RUNTIME_CLASS(CObList));
    // A list or cookie met twice (a back-reference) is never taken: each
    // object has one owner.
    if (!p || state.seen.count(p)) AfxThrowArchiveException(CArchiveException::badIndex);
    state.seen.insert(p);
    auto* pList = static_cast<CObList*>(p);
    std::vector<CObject*> cookies;
    bool bGood = true;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
      CObject* pItem = pList->GetNext(pos);
      // A null or repeated item marks the list as damaged. A repeated item is not deleted here,
      // since another list owns it.
      if (!pItem || state.seen.count(pItem)) {
        bGood = false;
        continue;
      }
      state.seen.insert(pItem);
      if (!pItem->IsKindOf(RUNTIME_CLASS(CCookieObject))) {
        bGood = false;
        // Freed here because Serialize logs only cookies, so the sweep in Load would miss it.
        delete pItem;
        continue;
      }
      auto* pCookie = static_cast<CCookieObject*>(pItem);
      // Depth is recomputed from the path rather than taken from the file.
      pCookie->depth = CountSlashes(pCookie->path);
      cookies.push_back(pItem);
    }
    domain.MakeLower();
    if (!bGood || Lookup(domain)) {
      // A damaged list, or a domain stored twice (the first list stands).
      state.dropped.push_back(pList);
      // A damaged list ends the whole read by throwing; a duplicate domain only skips that list.
      if (!bGood) AfxThrowArchiveException(CArchiveException::badClass);
      continue;
    }
    // Deepest paths first, whatever order the file had.
    std::stable_sort(cookies.begin(), cookies.end(), [](CObject* a, CObject* b) {
      return static_cast<CCookieObject*>(a)->depth > static_cast<CCookieObject*>(b)->depth;
    });
    // Rebuilding the list drops the rejected items and applies the sorted order.
    pList->RemoveAll();
    for (CObject* pCookie : cookies) pList->AddTail(pCookie);
    m_map.SetAt(domain, pList);
  }
}

BOOL CMapCookie::Save() {
  // Returns FALSE without writing when the store is empty or the file was unreadable at Load.
  if (m_map.IsEmpty() || m_bUnreadable) return FALSE;
  DWORD now = GetTimeNow();
  POSITION pos = m_map.GetStartPosition();
  while (pos) {
    CString domain;
    CObList* pList = nullptr;
    GetNextAssoc(pos, domain, pList);
    for (POSITION at = pList->GetHeadPosition(); at;) {
      POSITION cur = at;
      auto* pCookie = static_cast<CCookieObject*>(pList->GetNext(at));
      // Session cookies are never written to the file.
      if (pCookie->expires == COOKIE_SESSION || pCookie->IsExpired(now)) {
        pList->RemoveAt(cur);
        delete pCookie;
      }
    }
  }
  CString path;
  GetFilePath(path);
  // Checked before writing, so only a newly created file has its permissions narrowed.
  bool bNew = !AfxFileExists(path);
  const BOOL ok = WriteWebStore(path, [this](CArchive& ar) { WriteStore(ar); });
  if (ok && bNew) AfxRestrictToOwner(path);
  return ok;
}

void CMapCookie::WriteStore(CArchive& ar) const {
  ar << kMagic;
  ar.WriteCount(static_cast<DWORD>(m_map.GetCount()));
  POSITION pos = m_map.GetStartPosition();
  while (pos) {
    CString domain;
    CObList* pList = nullptr;
    GetNextAssoc(pos, domain, pList);
    ar << domain;
    // Writes the list and, through Serialize, each cookie in it.
    ar.WriteObject(pList);
  }
}

// A function-local static, created on the first call.
CMapCookie& GetCookieStore() {
  static CMapCookie store;
  return store;
}

// Domains ------------------------------------------------------------------------

BOOL CookieRegistrableDomain(const char* pszHost, CString& out) {
  std::string host(pszHost ? pszHost : "");
  std::vector<size_t> dots;
  for (size_t i = 0; i < host.size(); ++i)
    if (host[i] == '.') dots.push_back(i);
  size_t lastDot = host.rfind('.');
  std::string last = lastDot == std::string::npos ? host : host.substr(lastDot + 1);
  static const char* const generic[] = {"com", "edu", "net", "org", "gov", "mil", "int"};
  bool bGeneric = false;
  for (const char* g : generic) bGeneric = bGeneric || CString(last.c_str()).CompareNoCase(g) == 0;
  size_t labels = bGeneric ? 2 : 3;
  // "localhost" has 1 label and returns FALSE; "example.com" has exactly 2 and returns TRUE.
  if (dots.size() + 1 < labels) return FALSE;
  // When the host has exactly the needed labels, the whole host is returned.
  size_t start = dots.size() + 1 == labels ? 0 : dots[dots.size() - labels] + 1;
  out = host.substr(start).c_str();
  return TRUE;
}

BOOL IsNumericHost(const char* pszHost) {
  if (!pszHost || !*pszHost) return FALSE;
  int parts = 0, digits = 0;
  for (const char* p = pszHost;; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (++digits > 3) return FALSE;
    } else if (*p == '.' || !*p) {
      if (digits == 0) return FALSE;
      ++parts;
      digits = 0;
      // The terminating NUL closes the last group.
      if (!*p) break;
    } else {
      return FALSE;
    }
  }
  return parts == 4;
}
