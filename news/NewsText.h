#pragma once
// Small text helpers of the news windows: the Date line of a posting, the
// address and the name in a From value, opening a decoded attachment, and
// the profile writers of the news settings. (Colour settings are read with
// ColorFromString, shell/ColorText.h.)

#include <string>
#include <string_view>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// "Mon, 02 Feb 1998 10:20:30 GMT" of the current time, into a buffer of at
// least 32 bytes.
void FormatRfc822Date(char* pszOut);

// The mail address of a From value: "jd" of "Jane Doe <jd>" and of
// "jd (Jane Doe)"; the whole value when it has neither form. pszOut holds at
// least as many bytes as the value.
void ExtractMailAddress(const char* pszFrom, char* pszOut);
// The display name of a From value: "Jane Doe" of both forms above; the
// whole value when it has no name. pszOut holds at least as many bytes as
// the value.
void ExtractDisplayName(const char* pszFrom, char* pszOut);

// An article (header block, empty line, body) as the program holds text,
// as MimeEntityAsText reads it: the body in the charset its Content-Type
// declares (each part of a multipart body in its own), the header block and
// an undeclared body each read one way for the whole of it (UTF-8 when all
// of it is, else Windows-1252).
std::string ArticleAsText(std::string_view article);

// The charset a posting's body goes out in, to be declared: empty when all
// of it is ASCII, "utf-8" when it is UTF-8, else "windows-1252".
const char* PostingCharset(std::string_view body);

// Opens a local file with the program or viewer its kind calls for
// (ShellServices().getFileKind and openFile). Shows "Cannot determine file
// type." when no kind is known. TRUE when the file was handed on, or when
// the user was told why not; FALSE when opening failed unsaid.
BOOL OpenFileByAssociation(const char* pszPath);

// [pszSection] pszKey of the profile file: the number as "%d", or the text
// as it is.
void WriteIniInt(const char* pszSection, const char* pszKey, int nValue);
void WriteIniString(const char* pszSection, const char* pszKey, const char* pszText);

// A header value as it is shown: RFC 2047 encoded words decoded, and any
// control character they carried shown as a blank.
CString DecodeHeaderText(const char* pszValue);
// An article's text with the encoded words of its header block (the lines
// before the first empty line) decoded as above, a fold between two of them
// undone as the white space between them goes; false, out untouched, when
// the block holds none.
bool DecodeArticleHeaders(std::string_view text, std::string& out);
