#pragma once
// The message text pane's reading of a message, apart from any window: the
// short selection of header lines, the web addresses marked as links in a
// body, and the link under a point of one displayed line. Every function
// takes arbitrary bytes (sender-controlled text) and keeps to them.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/String.h"

class CMailMsg;

// The most of a body the mail windows lay out: the message pane shows it,
// a reply quotes it. Laying a text out costs time and memory with its
// length (about a second for this much), and it is more than anyone reads
// in a pane.
inline constexpr size_t kMaxShownBody = size_t{4} << 20;

// How much of head, the first bytes of a longer body, is shown: up to its
// last line end when there is one in its second half, else up to a UTF-8
// sequence it would split.
size_t ShownHeadLength(const std::string& head);

// A message's body (or the shown head of one) as the program holds text:
// in the charset its Content-Type declares when the body is one part
// (ISO-8859-1 as the record says), read as MimeBodyAsText reads it; a multipart
// body as UTF-8 (as the store writes its text parts), each byte of one
// stored before that is no UTF-8 as Windows-1252. pGrown as AfxTextToUtf8
// gives it.
std::string MailBodyText(std::string_view bytes, const CMailMsg& msg, std::vector<long>* pGrown = nullptr);

// The header block as the pane shows it: all lines (bFull), or the short
// selection: "Date:", "From:", "Subject:", "Resent-To:", "Apparently-To:"
// (exact case), "To:" and "Cc:" (any case), and lines starting with a blank
// or a tab that follow a taken To or Cc line. A line without a line feed
// gets CR LF; the block ends with an empty line.
CString SelectHeaderLines(const CStringList& lines, BOOL bFull);

// A range of bytes [start, end).
struct CTextSpan {
  size_t start;
  size_t end;
};

// The links of a body as they are marked, in the order they start, found
// in one pass: every "http://", "gopher://" and "ftp://" (in any case), each
// running to the first blank, tab, CR, LF or the end, and then back over
// every trailing character that is not a letter or a digit. A prefix inside
// a link of the same prefix starts no link; inside one of another prefix
// it does. Empty links are left out.
std::vector<CTextSpan> FindDisplayLinks(const char* pText, size_t len);

// The characters that end a link under the pointer.
bool IsLinkEnd(char c);

// The link of one displayed line under a point, for one prefix ("http://",
// "ftp://" or "gopher://"). xOfChar(i) answers the left edge of byte i of
// the line (i may be the line's length: its end). The point must lie at or
// right of an occurrence and left of that link's end; the link runs to the
// first IsLinkEnd character. TRUE with the span found.
BOOL FindLinkInLine(const CString& line, const char* pszPrefix, int x, const std::function<int(int)>& xOfChar,
                    CTextSpan* pSpan);

// The leading part of a line that continues a wrapped link: up to the first
// IsLinkEnd character.
size_t LinkContinuationLength(const CString& line);
