#pragma once
// Splitting an address list as the user types it into a To or Cc field, or
// as a header line carries it, into one text per recipient.
//
// Commas and semicolons separate recipients, except inside a quoted string,
// an angle-bracket address or a comment (RFC 5322 §3.2 and §3.4). A piece
// made only of bare words is also split at its blanks, so "a;b c,,d" gives
// a, b, c and d; a piece that holds a quoted string, an angle-bracket address
// or a comment is one recipient, so "John Smith <j@x>" and "j@x (John)" stay
// whole. Each text keeps its display name and comments and loses only its
// surrounding blanks; empty pieces are skipped.
//
// CMimeParser::SplitAddresses reduces a list to bare addresses instead.

#include <functional>
#include <vector>

#include "platform/core/String.h"

class CStringList;

// Appends the recipient texts of text to out, in order. A piece of bare
// words that keepWhole accepts (a name the caller knows, "Ann Example")
// stays one recipient.
void SplitAddressList(const CString& text, CStringList& out,
                      const std::function<bool(const CString&)>& keepWhole = nullptr);

// Where one of those recipients stands in the text: its first byte and its
// length in bytes.
struct CRecipientSpan {
  int nStart = 0;
  int nLength = 0;
};
// The same split, as the places of the recipients in text, in order.
void SplitAddressListSpans(const CString& text, std::vector<CRecipientSpan>& out,
                           const std::function<bool(const CString&)>& keepWhole = nullptr);

// A field's text made fit for one header line: CR, LF, NUL and the other
// control characters are dropped, a tab becomes a blank. Texts from outside
// (a mailto link, another program, a news article) reach header lines, where
// a line break would let them add header lines of their own.
CString CleanHeaderField(const CString& text);
