#pragma once
// CPageCharset: how a page's bytes are read, decided once for the whole
// page, and the character set its form data go out in, which is the page's
// own. A page is read in the character set it declares (the HTTP header,
// then a META tag; ISO-8859-1 and US-ASCII read as Windows-1252, as browsers
// read them); a page that declares none is UTF-8 when all its bytes are
// UTF-8, else Windows-1252. The scanner hands every byte of the page through
// Read, which gives the page's text as UTF-8, so everything made of it
// (runs, the title, field values) is in one reading.
//
// An undeclared page that arrives in pieces is read as UTF-8 until a byte
// shows it is not. When that byte comes after characters already read as
// UTF-8, or a META tag declares another set after such characters, the page
// must be read again from its first byte: NeedsReread says so, and the
// reading to use then is GetReading, declared (IsDeclared) or only what the
// bytes showed. A META tag declares wherever it is: one met in the second
// reading of a page whose bytes decided the first makes a third.

#include <string>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

enum class PageReading {
  Undecided,    // no declaration; every byte so far is UTF-8
  Utf8,         // declared UTF-8, or all the bytes were UTF-8
  Windows1252,  // declared Latin-1 or Windows-1252, or some byte is no UTF-8
};

class CPageCharset {
 public:
  // The character set the HTTP header declares; an unknown or empty name
  // declares nothing. Before the first byte.
  void DeclareFromHeader(const char* pszName);
  // A reading known before the first byte, for a second reading of the
  // page: Fix one the page declared; Assume one its bytes showed, which a
  // META tag may still change.
  void Fix(PageReading reading);
  void Assume(PageReading reading);
  // The page's bytes when they are all in before the first is read: an
  // undeclared page is decided at once.
  void Sniff(const char* pBytes, int nLength);
  // A META tag's charset. Ignored after the header or another META
  // declared one, or when the name is unknown.
  void DeclareFromMeta(const char* pszName);

  // Appends the page's next bytes to out, as UTF-8; bEnd after the last
  // byte (a sequence it cut short is then read byte by byte).
  void Read(const char* pBytes, int nLength, BOOL bEnd, std::string& out);
  // The page is read again from its first byte.
  void Restart();

  PageReading GetReading() const { return m_reading; }
  BOOL IsDeclared() const { return m_bDeclared; }
  BOOL NeedsReread() const { return m_bReread; }
  // TRUE when the page's forms speak UTF-8: a UTF-8 page (declared, or
  // undeclared with at least one character beyond ASCII).
  BOOL IsUtf8() const;

  // A value (UTF-8, as the page and the field windows give it) as the
  // page's character set writes it. On a Windows-1252 page a character the
  // set cannot hold goes as "&#N;" (N the decimal code point), as browsers
  // send it.
  CString Encode(const CString& value) const;
  // An address the page wrote (UTF-8, its references replaced) as the
  // page's character set writes it: on a Windows-1252 page each character
  // beyond ASCII that the set holds goes as its byte, %XX-escaped; one it
  // cannot hold stays UTF-8, which the request escapes byte by byte.
  CString EncodeUrl(const CString& value) const;

 private:
  void ReadByte(BYTE b, std::string& out);
  void Stray(BYTE b, std::string& out);
  void Switch(PageReading reading);

  PageReading m_reading = PageReading::Undecided;
  BOOL m_bDeclared = FALSE;     // by the header or a META tag
  BOOL m_bMultiByte = FALSE;    // a character beyond ASCII was read as UTF-8
  BOOL m_bBeyondAscii = FALSE;  // a byte beyond ASCII was read
  BOOL m_bReread = FALSE;
  // What Sniff found of the whole page: all its bytes UTF-8 (ASCII
  // included), all ASCII.
  BOOL m_bWholeUtf8 = FALSE;
  BOOL m_bWholeAscii = FALSE;
  std::string m_pending;  // the start of a UTF-8 sequence the last bytes cut
  std::string m_spill;    // read by a switch, given out with the next bytes
};

// The bytes read as UTF-8 text: in Windows-1252 when bUtf8 is FALSE, else as
// UTF-8 with each byte that is in no sequence read as Windows-1252.
CString ReadAsUtf8(const char* pBytes, int nLength, BOOL bUtf8);
// The reading a character set name stands for; Undecided when unknown.
PageReading ReadingOfCharset(const char* pszName);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, int nCodePoint);
// Writes the UTF-8 form of a code point to pOut (room for four bytes); its
// length.
int EncodeUtf8(int nCodePoint, char* pOut);

// Whether the bytes are UTF-8 (ASCII included).
BOOL IsUtf8Text(const char* pBytes, int nLength);
// The code point of the UTF-8 sequence that starts at p (of nAvailable
// bytes), its length in nLength; -1 when no valid sequence starts there.
int DecodeUtf8(const char* p, int nAvailable, int& nLength);
