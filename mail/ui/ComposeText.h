#pragma once
// The texts of the compose window that need no window: recipient lines from
// a field, the subjects and recipients of a reply or forward, the quoted
// body of a reply, and the date and id of an outgoing message.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/String.h"

class CMailMsg;
class CRecipientNames;
class CTime;

// What the recipients of a message hold that the user is asked about
// before anything is sent or stored, each once (case not counted), in the
// order of the fields.
struct CRecipientQuestions {
  // Recipients without "@" that are no name of the address book, as typed.
  CStringList unknown;
  // Names that several persons of the address book have, as typed, each
  // with those persons' addresses (", " between).
  std::vector<std::pair<CString, CString>> shared;
};

// The recipients of a field's text (an address list: "John Smith <j@x>" is
// one recipient, empties are skipped), each cleaned for a header line and
// appended to out as prefix + recipient. With names, a recipient without
// "@" that they know (a name of several words too) is replaced by the
// addresses it stands for, each once in out. One they do not know, and a
// name of several persons, stays as typed in out and is told in
// *pQuestions when given.
void SplitRecipients(const CString& text, const char* prefix, CStringList& out,
                     const CRecipientNames* pNames = nullptr, CRecipientQuestions* pQuestions = nullptr);

// Each mailbox once over the lines of a message's fields ("To: a",
// "Cc: a", "Bcc: a"): a line whose address an earlier line of toLines or
// ccLines has is dropped, so that nobody gets the message twice. Addresses
// are compared bare ("Ann <a@x>" is a@x) and without regard to case, in
// the local part too: "Ann@x" and "ann@x" are one person to the user, as
// to nearly every mail system. A word without "@" is compared as a word.
void DropRepeatedRecipients(CStringList& toLines, CStringList& ccLines);

// Where recipient stands in a field's text as a recipient of its own, the
// field split as an address list (SplitAddressList): not a word of a
// display name, of another recipient or of an address. Its first such
// index, or -1.
int FindRecipient(const CString& text, const CString& recipient);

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
