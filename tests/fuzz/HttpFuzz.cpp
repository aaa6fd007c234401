// Feeds the HTTP response reader hostile replies in pieces of the size the
// first byte gives, as the client receives them, and checks that it reads the
// same head as when the reply comes in one piece. Every field the client acts
// on then goes through its parser: cookies into a store and back out as a
// Cookie header, the challenge, the length and the Location as an address
// resolved against the request's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/Cookies.h"
#include "net/HttpDate.h"
#include "net/HttpResponse.h"
#include "net/Url.h"

namespace {

struct Outcome {
  HttpHeadResult result = HttpHeadResult::NeedMore;
  CHttpHead head;
};

bool Same(const Outcome& a, const Outcome& b) {
  if (a.result != b.result || a.head.status != b.head.status || a.head.headerless != b.head.headerless)
    return false;
  if (a.result != HttpHeadResult::Complete) return true;
  if (a.head.length != b.head.length || a.head.statusLine != b.head.statusLine ||
      a.head.fields.size() != b.head.fields.size())
    return false;
  for (size_t i = 0; i < a.head.fields.size(); ++i) {
    const CHttpField &x = a.head.fields[i], &y = b.head.fields[i];
    if (x.name != y.name || x.value != y.value || x.cut != y.cut) return false;
  }
  return true;
}

Outcome InPieces(const char* p, size_t n, size_t piece) {
  CHttpHeadReader reader;
  Outcome out;
  size_t have = 0;
  while (have < n) {
    have = n - have < piece ? n : have + piece;
    out.result = reader.Read(p, have, false, out.head);
    if (out.result != HttpHeadResult::NeedMore) return out;
  }
  out.result = reader.Read(p, n, true, out.head);
  return out;
}

void ActOnFields(const CHttpHead& head) {
  CMapCookie store;
  CUrl request;
  ParseUrl("http://www.example.com:8080/dir/page.html", &request);
  for (const CHttpField& f : head.fields) {
    if (f.value.GetLength() > kHttpLineMax) std::abort();
    CSetCookie cookie;
    if (ParseSetCookie(f.value, cookie)) {
      if (!cookie.hasDomain || CookieDomainAllowed(cookie.domain, request.host)) {
        CString domain = cookie.hasDomain ? cookie.domain : request.host.Str();
        if (!domain.IsEmpty() && domain[0] == '.') domain = domain.Mid(1);
        store.SetCookie(cookie.name, cookie.value, cookie.expires, domain,
                        cookie.hasPath ? cookie.path.c_str() : request.path.Str().c_str(), cookie.secure);
      }
    }
    CString realm;
    ParseBasicChallenge(f.value, realm);
    long long length;
    ParseContentLength(f.value, length);
    ParseHttpDate(f.value);
    CString location, cleaned, merged;
    HttpLocationText(f.value, location);
    CUrl next;
    if (ParseUrl(location, &next) && next.path) {
      RemoveDotSegments(next.path, cleaned);
      MergeRelativePath(request.path, cleaned, merged);
      next.GetText();
    }
  }
  CString header;
  store.GetCookieHeader("www.example.com", "/dir/page.html", header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = static_cast<size_t>(data[0]) * 7 + 1;
  const char* p = reinterpret_cast<const char*>(data) + 1;
  const size_t n = size - 1;
  Outcome whole;
  whole.result = ParseHttpHead(p, n, true, whole.head);
  Outcome pieces = InPieces(p, n, piece);
  if (!Same(whole, pieces)) std::abort();
  if (whole.result == HttpHeadResult::Complete) ActOnFields(whole.head);
  return 0;
}
