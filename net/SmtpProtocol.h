#pragma once
// The text rules of SMTP (RFC 5321) that the SMTP client applies: reading a
// reply, reducing an address field to the address the envelope carries, and
// putting a message's text into its DATA form.

#include <cstddef>
#include <string>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// Reply classes: what the first character of a reply's first word says.
enum : int {
  SMTP_REPLY_OTHER = 0,     // '1', '3' and anything else (354 after DATA)
  SMTP_REPLY_NEGATIVE = 1,  // '4' and '5'
  SMTP_REPLY_POSITIVE = 2,  // '2'
};
int SmtpReplyClass(const char* pReply, int nLength);

// Length of the first whole reply at the start of the data: a multi-line
// reply ("250-...") runs to its last line, which has no '-' after the code
// (RFC 5321 §4.2.1). 0 while the reply is incomplete. A reply longer than
// kMaxSmtpReply bytes, complete or not, gives kSmtpReplyTooLong: the client
// cannot tell where it ends, so the conversation cannot go on.
inline constexpr int kMaxSmtpReply = 16384;
inline constexpr int kSmtpReplyTooLong = -1;
int SmtpReplyLength(const char* pData, int nLength);

// The reply's first line from its fourth character on (the text after the
// three-digit code), without the line end, cut to a length a message box
// can show and without control characters; what the user is shown.
CString SmtpReplyText(const char* pReply, int nLength);

// Reduces one address entry ("John Smith <john@example.com>",
// "john@example.com (John)", "<john@example.com>" or a bare address) to the
// address that goes between the angle brackets of MAIL FROM and RCPT TO.
// FALSE, address untouched, when no single usable address is found: empty,
// several addresses, a control character (CR, LF, NUL ...), or a blank, ',',
// '<' or '>' outside a quoted local part.
BOOL ParseEnvelopeAddress(const char* pszEntry, CString& address);

// Puts message text into its DATA form, chunk by chunk: every line ends in
// CR LF (a bare CR or LF becomes CR LF, RFC 5321 §2.3.8) and a line that
// begins with '.' gets a second one (§4.5.2). The line position carries over
// from one chunk to the next, so a dot at the start of a chunk is handled the
// same as anywhere else.
class CSmtpTextWriter {
 public:
  void Write(const char* pData, size_t nCount, std::string& out);
  // Ends the text: the last line's CR LF when it has none, then ".\r\n".
  void Finish(std::string& out);

 private:
  bool m_bLineStart = true;
  bool m_bPendingCR = false;
};
