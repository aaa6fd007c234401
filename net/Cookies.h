#pragma once
// The cookie store: the cookies web servers set, grouped by domain, each
// domain's list ordered from the deepest path to the shallowest so that the
// most specific cookie is met first. The HTTP client stores each Set-Cookie
// header here and asks it for the Cookie header of a request. Session
// cookies (no expiry) live until the program ends; the others are kept in
// the file QVCOOKIE of the web data directory:
//
//   DWORD 30001, then a map of domain text to a CObList of CCookieObject
//   (each cookie: name, value, path, BYTE secure, DWORD expires, WORD depth)
//
// in the framework's archive format. Expiry times are seconds since 1970;
// an expired cookie is never sent and is dropped when the store is saved.

#include <set>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CArchive;

// The expiry of a session cookie.
inline constexpr DWORD COOKIE_SESSION = 1;

class CCookieObject : public CObject {
  DECLARE_SERIAL(CCookieObject)

 public:
  CCookieObject() = default;
  void Serialize(CArchive& ar) override;
  // Persistent and past its expiry at now.
  BOOL IsExpired(DWORD now) const { return expires != COOKIE_SESSION && expires <= now; }

  CString name;  // case matters
  CString value;
  CString path;
  WORD depth = 0;  // the number of "/" in the path
  BYTE secure = 0;
  DWORD expires = COOKIE_SESSION;
};

class CMapCookie {
 public:
  CMapCookie() = default;
  // Frees every list and cookie; saving is the owner's call.
  ~CMapCookie();
  CMapCookie(const CMapCookie&) = delete;
  CMapCookie& operator=(const CMapCookie&) = delete;

  void SetDirectory(const char* pszDir) { m_strDir = pszDir; }
  // The directory, "/" and QVCOOKIE.
  void GetFilePath(CString& out) const;

  // Reads the file unless the store already holds domains or there is no
  // file. A damaged file keeps the domains read before the damage and is set
  // aside as QVCOOKIE.bad; a file that cannot be opened is left alone and
  // never overwritten by Save. TRUE when the file was read whole.
  BOOL Load();
  // Drops the session and expired cookies, then replaces the file (written
  // beside it and renamed over it, readable by its owner only). Nothing is
  // written when the store holds no domains. TRUE when the file was written.
  BOOL Save();

  // Stores a cookie from a Set-Cookie header: the cookie of the same domain,
  // name and path takes the new value, expiry and secure flag; a persistent
  // expiry already past removes it instead. A new cookie goes before the
  // first one of equal or smaller depth.
  void SetCookie(const char* pszName, const char* pszValue, DWORD dwExpires, const char* pszDomain,
                 const char* pszPath, int nSecure);

  // The value of the Cookie header for a request to host and path: the
  // unexpired cookies of the host and of each parent domain down to the
  // registrable one whose path is a prefix of the request path, the host's
  // first, each list in its order, as "name=value" joined by "; ". FALSE
  // (out untouched) when none applies.
  BOOL GetCookieHeader(const char* pszHost, const char* pszPath, CString& out) const;

  // The list of a domain (lower case), or null. It holds CCookieObject.
  CObList* Lookup(const char* pszDomain) const;
  BOOL IsEmpty() const { return m_map.IsEmpty(); }
  int GetCount() const { return m_map.GetCount(); }
  POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
  void GetNextAssoc(POSITION& pos, CString& domain, CObList*& pList) const;
  void RemoveAll();

 private:
  struct CLoadState {
    std::set<const CObject*> seen;
    std::vector<CObList*> dropped;  // lists not taken into the map
  };
  void ReadStore(CArchive& ar, CLoadState& state);
  void WriteStore(CArchive& ar) const;

  CMapStringToOb m_map;  // domain -> CObList of CCookieObject; owns both
  CString m_strDir;
  BOOL m_bUnreadable = FALSE;
};

// The application's cookie store.
CMapCookie& GetCookieStore();

// The registrable domain of a host: its last two labels when its last label
// is com, edu, net, org, gov, mil or int (without regard to case), else its
// last three; FALSE when the host has too few labels.
BOOL CookieRegistrableDomain(const char* pszHost, CString& out);
// The host is a dotted IPv4 address.
BOOL IsNumericHost(const char* pszHost);
