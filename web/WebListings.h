#pragma once
// The pages the browser makes itself: an FTP directory listing and a gopher
// menu as HTML. The view writes them into the disk cache (or shows them
// straight from memory while the cache is off) and then shows them like any
// fetched page.
//
// Everything taken from the server (names, listing lines, display texts,
// selectors, hosts) is escaped before it goes into the page: text as HTML
// text, links so that no quote or angle bracket can end the attribute they
// stand in. A server can name its files anything; it cannot add markup.
// Each name or text is read on its own (UTF-8 when all of it is, else
// Windows-1252), so that the page is UTF-8 and a folder of Latin-1 and
// UTF-8 names shows each with its own characters.

#include <functional>

#include "platform/core/String.h"

struct CFtpApiListEntry;

// The built-in pictures generated pages show (CWebSettings::FindBuiltinImage).
inline constexpr char kWebFileImage[] = "$$$_WEB_FILE_$$$";
inline constexpr char kWebDirImage[] = "$$$_WEB_DIR_$$$";
inline constexpr char kWebImageImage[] = "$$$_WEB_IMAGE_$$$";
inline constexpr char kWebSoundImage[] = "$$$_WEB_SOUND_$$$";
inline constexpr char kWebBinaryImage[] = "$$$_WEB_BINARY_$$$";
inline constexpr char kWebSearchImage[] = "$$$_WEB_SEARCH_$$$";

// The most items a generated page lists: a page of hundreds of thousands
// of links would take the view seconds and a great deal of memory. The page
// ends by saying how many more there are.
inline constexpr int kMostListedItems = 5000;

// & < > and " as character references.
void AppendHtmlText(CString& out, const char* pszText, size_t nLength);
// A link for an attribute value in double quotes: the quote and < > become
// %XX, and so do the bytes of 0x80 and above of a link that is not UTF-8
// (the page is UTF-8; decoded, they are the server's bytes again); "&"
// becomes "&amp;". bPercent also escapes "%", "#", blanks and control
// bytes, for addresses whose path is %XX-decoded once before it is asked
// for (gopher's and ftp's): the decoded path is then the original, and "#"
// does not start an anchor.
void AppendLinkText(CString& out, const char* pszText, size_t nLength, bool bPercent);

// The listing page of the directory (as the server names it, decoded): a
// title and heading naming it, a link up one directory (except at the root),
// then one line per entry (a leading "." and ".." skipped; at most
// kMostListedItems), directories in bold. Each link carries the $TYPE the
// view fetches it as: 2 a file, 3 a directory.
CString MakeFtpListingPage(const CString& directory, int nEntries,
                           const std::function<const CFtpApiListEntry&(int)>& entry);

// The page of a gopher menu reply from host for the selector path: one
// line per item of a known type, with its icon (at most kMostListedItems);
// a lone "." ends the menu.
CString MakeGopherMenuPage(const char* pszHost, const char* pszPath, const char* pData, size_t nSize);

// The icon key of a gopher item type; null for a type that is not shown.
const char* GopherIconForType(char type);
