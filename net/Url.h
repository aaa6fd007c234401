#pragma once
// CUrl, the parsed address every web request carries, and the text helpers
// that go with addresses: parsing and printing, relative resolution,
// %XX decoding, form encoding, quote stripping and a case-blind search.
//
// A part of a URL may be absent ("none"), which is not the same as empty:
// CUrlText converts to a null pointer when absent, so `if (url.host)` tests
// for a host.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// One text of a URL that may be absent.
class CUrlText {
 public:
  CUrlText() = default;
  CUrlText(const char* psz) { Set(psz); }
  CUrlText& operator=(const char* psz) {
    Set(psz);
    return *this;
  }
  CUrlText& operator=(const CString& s) {
    Set(s.c_str());
    return *this;
  }
  // Null makes the text absent.
  void Set(const char* psz) {
    m_bSet = psz != nullptr;
    m_s = psz ? psz : "";
  }
  void Reset() {
    m_bSet = false;
    m_s.Empty();
  }
  BOOL IsSet() const { return m_bSet; }
  // Null when absent.
  operator const char*() const { return m_bSet ? m_s.c_str() : nullptr; }
  // The text; empty when absent.
  const CString& Str() const { return m_s; }
  int GetLength() const { return m_s.GetLength(); }

 private:
  CString m_s;
  bool m_bSet = false;
};

class CUrl {
 public:
  CUrl() = default;
  // Copies are CUrl::Set with the other's parts and extra text, so the
  // default port is always recorded in a copy.
  CUrl(const CUrl& other);
  CUrl& operator=(const CUrl& other);

  // The four texts absent and both ports 0; the extra text stays.
  void Clear();
  // The four texts absent and the extra text emptied; the ports stay.
  void Free();
  // Frees and clears, then copies each text given (null: absent). A scheme
  // sets the default port to its scheme's; the port is nPort when not 0,
  // else the default port.
  void Set(const char* pszScheme, const char* pszHost, const char* pszPath, const char* pszAnchor, int nPort,
           const char* pszExtra);

  // scheme "://" host [":" port when it differs from the default port]
  // ["/" when the path does not begin with one] path; a mailto: URL is
  // "mailto:" and its address (RFC 6068). A gopher path (which ParseUrl
  // decodes) has "%", "#", blanks and control bytes as %XX, so that the text
  // parses back to the same selector.
  void GetText(CString& out) const;
  CString GetText() const {
    CString s;
    GetText(s);
    return s;
  }
  // GetText, then "#" and the anchor when there is one.
  void GetTextWithAnchor(CString& out) const;

  // Equal scheme (without regard to case), host and path (exact), port and
  // extra text; absent parts must be absent in both.
  BOOL Compare(const CUrl& other) const;
  // Compare, and the anchors too.
  BOOL CompareWithAnchor(const CUrl& other) const;

  CUrlText scheme;  // as written, case kept
  CUrlText path;    // with a host it begins with "/"
  CUrlText host;    // for mailto: the address
  CUrlText anchor;  // the fragment without "#"; absent when empty
  int port = 0;
  int defaultPort = 0;  // the scheme's default port when it was recorded
  CString extra;        // form data of a POST: compared, never printed
};

// 80 for http, 21 for ftp, 70 for gopher (without regard to case), else 0.
int DefaultPortOfScheme(const char* pszScheme);

// Parses text into *pUrl (freed and cleared first). TRUE on success; FALSE
// for a scheme with nothing or a "." after its colon, a "//" without a host,
// a port above 65535, or a gopher path (which is decoded) holding "%00"
// (the URL may then hold the parts found so far).
// For mailto: the whole text after the colon is the address (the host),
// "/" and "#" included; a "//" before it goes, and with it one "/" at its
// end.
BOOL ParseUrl(const char* pszText, CUrl* pUrl);

// A scheme for an address typed without one: "ftp" for a host beginning
// "ftp", "gopher" for "gop", else "http" (case matters); empty for none.
void SchemeForHost(const char* pszHost, CString& out);

// Drops "./" and a final ".", and "../" with the segment before it; a
// leading run of "../" stays for MergeRelativePath. TRUE.
BOOL RemoveDotSegments(const char* pszPath, CString& result);
// Resolves a relative path against the path of the page: FALSE (no result)
// when the relative path is absolute, which the caller then uses as it is.
BOOL MergeRelativePath(const char* pszBase, const char* pszRelative, CString& result);

// %XX decoding: a "%" with two hexadecimal digits becomes that byte; any
// other "%" is copied as it stands.
void PercentDecode(const char* pszText, CString& out);
// The path of the URL %XX-decoded once: the name an ftp: address asks the
// server for (its path is kept as written, as an http: one is).
CString DecodedPath(const CUrl& url);
// A path or an address as the windows show it (a folder's name in a listing,
// a caption, the Location box): each piece between "/" read on its own, as
// UTF-8 when all of it is, else as Windows-1252, for a folder named in
// Latin-1 may hold one named in UTF-8. The address itself keeps the bytes.
CString ShownPath(const char* pszText);
// Whether the name the address asks for can be asked for as it is written:
// a decoded NUL would end the name early, and so would CR or LF a command
// line to an FTP or gopher server; a local file's name may hold those two.
bool CanAskFor(const CUrl& url);
// A local file's path as the path of its file: address: every byte but an
// ASCII letter or digit and "-", ".", "_", "~" and "/" is %XX, so that the
// address decodes to exactly that file ("%41" in a name stays "%41").
CString FilePathToUrlPath(const char* pszPath);
// The fields of a mailto: address that a compose window takes.
struct CMailtoFields {
  CString to;
  CString cc;
  CString subject;
  CString body;
};
// A mailto: address (the host part ParseUrl gives it) as RFC 6068 §2
// reads it: the recipients are the text before "?" and the values of "to"
// fields of the query, joined by ","; the copy recipients are the values of
// "cc" fields, joined the same way; the subject and the body are the first
// "subject" and "body" field's values (empty without one). Field names are
// matched without regard to case, other fields are ignored, and every part
// is percent-decoded ("+" stays "+"; a body's line breaks come as %0D%0A).
void SplitMailtoAddress(const char* pszText, CMailtoFields& fields);
// application/x-www-form-urlencoded: letters and digits stay, a blank is
// "+", the bytes % = & + ? : # / ; and every control and 8-bit byte become
// %xx (lower case); the rest stays.
void UrlEncode(const char* pszText, CString& result);

// For arguments that arrive quoted: the text between the first and the last
// double quote (the text is cut at the last), or the text unchanged when it
// does not begin (after white space) with a quote.
char* StripQuotes(char* pszText);
// The first place where word occurs in text, ASCII letters compared without
// regard to case; null when it does not.
const char* FindNoCase(const char* pszText, const char* pszWord);
