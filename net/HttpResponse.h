#pragma once
// Reading an HTTP/1.0 response (RFC 1945) as it arrives: the status line and
// header block at its start, and the values of the header fields the HTTP
// client acts on. Nothing here touches a socket or a window, so hostile
// replies can be fed to it directly.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// A header line or status line longer than this is cut to it.
inline constexpr int kHttpLineMax = 2047;
// A head that has not ended within this many bytes is refused.
inline constexpr size_t kHttpHeadMax = 256 * 1024;

struct CHttpField {
  CString name;      // as sent, blanks around it removed
  CString value;     // after the ':' without leading blanks; CR removed
  bool cut = false;  // the line was longer than kHttpLineMax and was cut
};

struct CHttpHead {
  int status = 0;           // 0 without a status line; set as soon as it is read
  bool headerless = false;  // no status line: everything is body
  size_t length = 0;        // bytes of the status line, the fields and the empty line
  CString statusLine;       // cut to kHttpLineMax
  std::vector<CHttpField> fields;
};

enum class HttpHeadResult {
  NeedMore,    // the head is not complete yet
  Complete,    // status line, fields and the empty line were read
  Headerless,  // the reply has no status line: all of it is body
  CutShort,    // the data ended (bAtEnd) inside the head
  TooLong,     // no end within kHttpHeadMax bytes
};

// Reads the head at the start of data (n bytes so far). bAtEnd: the
// connection closed and no more data will come. head is filled for Complete
// and Headerless. Whether the reply has a status line is decided on its
// first kHttpLineMax bytes, so the answer never depends on how the bytes
// were split.
HttpHeadResult ParseHttpHead(const char* data, size_t n, bool bAtEnd, CHttpHead& head);

// Whether data[nFrom, n) holds the empty line that ends a head (LF LF or
// LF CR LF, starting at or after nFrom).
bool HasHttpHeadEnd(const char* data, size_t nFrom, size_t n);

// ParseHttpHead for bytes that accumulate: once the status line is known,
// the head is read again only when the new bytes hold its end, so a head
// that arrives a byte at a time costs no more than one read of it.
class CHttpHeadReader {
 public:
  // data: everything received so far.
  HttpHeadResult Read(const char* data, size_t n, bool bAtEnd, CHttpHead& head);

 private:
  bool m_bStatusSeen = false;
  size_t m_nScanned = 0;
};

// RFC 7230 §4.1: a body sent as chunks, each a hexadecimal size line (an
// extension after ';' ignored), that many bytes and CR LF; a chunk of size 0
// and the trailer lines up to an empty line end it. Bare LF line ends are
// taken too. The bytes may be fed in pieces of any size.
class CChunkedDecoder {
 public:
  enum class State { Going, Done, Bad };
  // Appends the body bytes of data[0, n) to out. Bytes after the end of the
  // body are ignored.
  State Feed(const char* data, size_t n, std::string& out);
  State GetState() const { return m_state; }

 private:
  enum class Part { Size, Data, DataEnd, Trailer };
  // One line of the size or trailer part is complete in m_line.
  void TakeLine();

  State m_state = State::Going;
  Part m_part = Part::Size;
  unsigned long long m_nLeft = 0;
  bool m_bDataCr = false;  // the CR after a chunk's bytes was read
  std::string m_line;
};

// Whether a Transfer-Encoding value ends in "chunked" (the coding applied
// last, RFC 7230 §3.3.3).
bool IsChunkedEncoding(const char* pszValue);

// The first field of that name (without regard to case), or null.
const CHttpField* FindHttpField(const CHttpHead& head, const char* pszName);

// A Content-Length value: decimal digits only (blanks around them allowed).
// FALSE for anything else or a number above 2^53.
BOOL ParseContentLength(const char* pszValue, long long& nLength);

// A WWW-Authenticate value that holds a Basic challenge: the value of its
// realm parameter, unquoted (empty when it names none). FALSE when no
// challenge of the value is Basic.
BOOL ParseBasicChallenge(const char* pszValue, CString& realm);

// A Location value: leading blanks dropped, cut at the first ';'.
void HttpLocationText(const char* pszValue, CString& out);

// One Set-Cookie value.
struct CSetCookie {
  CString name, value;
  CString domain;  // as given (leading '.' kept); empty when none
  CString path;    // empty when none
  bool hasDomain = false, hasPath = false;
  DWORD expires = 1;  // 1: a session cookie
  int secure = 0;
};
// Splits a Set-Cookie value at ';': name=value first, then the expires,
// path and domain attributes and the secure flag. FALSE for a first part
// without '=', an empty name, or a name or value holding control
// characters.
BOOL ParseSetCookie(const char* pszValue, CSetCookie& cookie);
// Whether a server at host may set a cookie for domain (its Domain
// attribute): 1 to 7 dots (a leading dot counted; one is supplied when
// absent), the last two labels (com, edu, net, org, gov, mil, int) or
// three (others) equal to the host's registrable domain, and the host
// inside the domain. An IP address may only name itself.
BOOL CookieDomainAllowed(const char* pszDomain, const char* pszHost);
