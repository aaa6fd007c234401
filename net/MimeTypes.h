#pragma once
// Helpers the web browser and the HTML engine share: colour attributes and
// the INI colour texts, MIME types, extensions and image kinds, HTTP dates,
// whole-file reading, writing and copying, text-file sniffing, starting a
// helper application, the circle test of image maps and the 216-colour
// palette. Types and extensions that depend on the user's helper
// associations are answered through net/WebHooks.h.

#include <ctime>

#include "platform/core/Geometry.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CPalette;

// The kinds of inline image.
enum : int {
  IMAGE_KIND_GIF = 103,     // 'g'
  IMAGE_KIND_JPEG = 106,    // 'j'
  IMAGE_KIND_XBM = 120,     // 'x'
  IMAGE_KIND_UNKNOWN = 94,  // '^'
};

// Colours --------------------------------------------------------------------

// The colour of a colour attribute: one of the 16 names (without regard to
// case, the whole text after leading white space), else hexadecimal digits
// read from the end as blue, green and red. 0 for an empty text.
COLORREF ParseColor(const char* pszText);
// "r,g,b" in decimal, as the INI file keeps colours; missing parts are 0.
COLORREF ParseRgbText(const char* pszText);
void FormatRgbText(COLORREF colour, CString& out);
// The browser's palette: the 6x6x6 colour cube. FALSE when it cannot be made.
BOOL CreateWebPalette(CPalette* pPalette);

// Types, extensions, image kinds ---------------------------------------------

// The eight types the browser shows itself.
BOOL IsInternalType(const char* pszType);
// image/gif, image/jpeg, image/x-xbitmap (exact text).
BOOL IsInlineImageType(const char* pszType);
// text/html, text/plain (exact text).
BOOL IsTextType(const char* pszType);
// The 15 extensions of the browser's own types, without regard to case.
BOOL IsBuiltInExtension(const char* pszExt);
// The first extension of the type's helper association, else the usual one
// of the browser's own types; FALSE when there is none.
BOOL ExtensionForMime(const char* pszType, CString& out);
// The type of the first helper association that lists the extension, else
// the type of a built-in extension; FALSE when none is known.
BOOL MimeForExtension(const char* pszExt, CString& out);
// The action of the type's helper association; HELPER_NONE without one.
int GetHelperAction(const char* pszType);
// The file-dialog filter of gif, jpg, htm and html; out is untouched for
// other extensions.
void FileFilterForExtension(const char* pszExt, CString& filter);
int ImageKindFromMime(const char* pszType);
// JPEG when "jpg" occurs in the text, XBM for "xbm", else GIF.
int ImageKindFromUrl(const char* pszText);
// "gif", "jpg", "xbm", or null.
const char* ImageKindToExtension(int nKind);
void ImageKindToMime(int nKind, CString& out);

// Time -------------------------------------------------------------------------

// Seconds since 1970 (UTC), from the program's clock (CTime's time source).
DWORD GetTimeNow();
// "Mon, 02 Feb 1998 10:05:09 GMT", for If-Modified-Since.
void FormatHttpDate(time_t t, CString& out);
// A cookie's expiry date in any of the forms servers write (RFC 1123,
// RFC 850 with two-digit years, the older cookie form with dashes and
// four-digit years, asctime), as seconds since 1970; at least 2 for a
// date that was read (1 marks a session cookie), 0 for text that is not a
// date. Dates after 2106 read as the last second a DWORD holds.
DWORD ParseHttpDate(const char* pszText);

// Files and programs -----------------------------------------------------------

// Reads a whole file into a new buffer from the C heap (the caller frees it
// with free(); an empty file gives a buffer and size 0). FALSE when it
// cannot be opened or read, or no memory is had; *ppBuffer and *pnSize are
// then untouched.
BOOL ReadWholeFile(const char* pszPath, char** ppBuffer, long* pnSize);
// Replaces the file with these bytes: written beside it and renamed over it,
// so a failure leaves the old file (or none) rather than half a file.
BOOL WriteWholeFile(const void* pData, long nSize, const char* pszPath);
// Copies a file; TRUE when the source was read to its end and every byte
// written.
BOOL CopyFileData(const char* pszSource, const char* pszTarget);
// A rectangle's four integers followed by a text, kept as one record; the
// chat session hands the user's modes over in one (four flags and the away
// text).
struct CRectString {
  RECT m_rect{};
  CString m_string;
};
// Samples up to 200 bytes of the file's first 32 KB: TRUE when each is a
// printable ASCII character, CR or LF (an empty file is text).
BOOL IsTextFile(const char* pszPath);
// Starts the application (a stored command text: the program and any
// arguments) on the file, in the file's directory; shows "Cannot launch
// [...]" when it cannot start. Downloaded files are only ever arguments.
BOOL LaunchHelper(const char* pszApplication, const char* pszFile);
// The point lies inside the circle or on its edge.
BOOL PointInCircle(int x, int y, int cx, int cy, int radius);
