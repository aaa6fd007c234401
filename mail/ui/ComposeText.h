#pragma once
// The texts of the compose window that need no window: recipient lines from
// a field, the subjects and recipients of a reply or forward, the quoted
// body of a reply, and the date and id of an outgoing message.

#include <string>

#include "platform/core/String.h"

class CMailMsg;
class CRecipientNames;
class CStringList;
class CTime;

// The recipients of a field's text (an address list: "John Smith <j@x>" is
// one recipient, empties are skipped), each cleaned for a header line and
// appended to out as prefix + recipient. With names, a recipient without
// "@" that they know (a name of several words too) is replaced by the
// addresses it stands for, each once in out; one they do not know is also
// appended, as typed, to *pUnknown when given.
void SplitRecipients(const CString& text, const char* prefix, CStringList& out,
                     const CRecipientNames* pNames = nullptr, CStringList* pUnknown = nullptr);

// "Re: " in front unless the subject begins "Re:" (any case); "Fwd: " in
// front unless it begins "Fwd:".
CString ReplySubject(const CString& subject);
CString ForwardSubject(const CString& subject);

// The To and Cc texts of a reply to msg: its sender's bare address and, for
// a reply to all, the bare addresses of its To and Cc recipients, each once
// (whole addresses compared, case ignored), joined by ", ".
void ReplyRecipients(const CMailMsg& msg, bool bReplyAll, CString& to, CString& cc);

// The quoted lines of a reply body of nLength bytes: ">" in front of every
// line (an empty line becomes ">\r\n"), a line's own end kept, a last line
// without a line feed closed with CR LF.
std::string QuoteBody(const char* pBody, size_t nLength);

// A message's date as the store keeps it, "MM/DD/YY hh:mm:ss" in local time.
CString FormatStoreDate(const CTime& time);
// The same moment for the Date header (RFC 5322 §3.3), with the local zone:
// "Sat, 14 Feb 1998 09:05:07 +0100".
CString FormatWireDate(const CTime& time);
// A new Message-Id (RFC 5322 §3.6.4): the time padded to 14 digits, a
// counter of the ids this process made and the process, at domain:
// "<19980214090507.1.4711@example.net>".
CString MakeMessageId(const CTime& time, const CString& domain);
// Test seam: the process number the ids carry (0: the real one) and the
// counter's next value.
void SetMessageIdSource(unsigned nProcess, unsigned nNextCount);
