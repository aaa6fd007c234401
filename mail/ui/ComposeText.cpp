/*
 * Builds the compose texts that need no window: recipient lines, reply and forward subjects and
 * recipients, quoted reply bodies, and the dates and ids of outgoing messages. SplitRecipients
 * turns a field into prefixed lines through SplitAddressList and CleanHeaderField, resolving names
 * with CRecipientNames and collecting questions, and DropRepeatedRecipients then removes repeats
 * across the To and Cc lines, keyed by RecipientKey. Repeat checks keep lowercased bare addresses
 * in a std::set. The message-id counter and process number are file-level state shared by
 * MakeMessageId and SetMessageIdSource.
 */
#include "mail/ui/ComposeText.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "mail/store/AddressList.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeParser.h"
#include "mail/ui/RecipientNames.h"
#include "platform/core/Collections.h"
#include "platform/core/Launch.h"
#include "platform/core/Time.h"

namespace {

// Process number for ids; while it is 0, MakeMessageId asks the system on each call.
unsigned g_nIdProcess = 0;
// The next counter value; MakeMessageId uses it and then increments it, so a process's first id
// carries 1 unless SetMessageIdSource sets another value.
unsigned g_nIdCount = 1;

// Only the first strlen(prefix) characters are compared; a shorter text cannot match, e.g. Left(3)
// of "Re" is "Re", which differs from "Re:".
bool StartsWithNoCase(const CString& text, const char* prefix) {
  return CString(text.Left(static_cast<int>(std::strlen(prefix)))).CompareNoCase(prefix) == 0;
}

CString Lower(const CString& text) {
  CString lower = text;
  lower.MakeLower();
  return lower;
}

// Linear scan with case ignored, so an unknown name typed in several cases is recorded once.
bool HoldsNoCase(const CStringList& list, const CString& text) {
  for (POSITION pos = list.GetHeadPosition(); pos;)
    if (list.GetNext(pos).CompareNoCase(text) == 0) return true;
  return false;
}

// Appends the bare addresses of list's entries to text (", " between) that
// the set of taken addresses does not hold yet.
void AppendAddresses(const CStringList& list, std::set<std::string>& taken, CString& text) {
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CStringList pieces;
    SplitAddressList(list.GetNext(pos), pieces);
    for (POSITION p = pieces.GetHeadPosition(); p;) {
      CString address = pieces.GetNext(p);
      CMimeParser::ExtractAddress(address);
      address = CleanHeaderField(address);
      // insert().second is false when the lowercased address is already in the set, so the sender
      // and earlier recipients are skipped; an empty extraction is skipped too.
      if (address.IsEmpty() || !taken.insert(Lower(address).str()).second) continue;
      if (!text.IsEmpty()) text += ", ";
      text += address;
    }
  }
}

}  // namespace

void SplitRecipients(const CString& text, const char* prefix, CStringList& out, const CRecipientNames* pNames,
                     CRecipientQuestions* pQuestions) {
  CStringList recipients;
  std::function<bool(const CString&)> isName;
  // With names, the splitter gets a test for names the book knows, so a known name of several
  // words can come back as one piece.
  if (pNames) isName = [pNames](const CString& piece) { return pNames->Knows(piece); };
  SplitAddressList(text, recipients, isName);
  for (POSITION pos = recipients.GetHeadPosition(); pos;) {
    CString recipient = CleanHeaderField(recipients.GetNext(pos));
    recipient.TrimLeft().TrimRight();
    if (recipient.IsEmpty()) continue;
    CStringList addresses;
    CRecipientNames::Match match = CRecipientNames::Match::None;
    // Only a piece without "@" is looked up; any other piece stays None and is written as typed.
    if (recipient.Find('@') < 0 && pNames) match = pNames->Resolve(recipient, addresses);
    if (match == CRecipientNames::Match::One) {
      for (POSITION p = addresses.GetHeadPosition(); p;) {
        CString line = CString(prefix) + CleanHeaderField(addresses.GetNext(p));
        // A resolved name can yield an address already in out, from this name or an earlier one;
        // the Find check keeps each line once.
        if (!out.Find(line)) out.AddTail(line);
      }
      continue;
    }
    // As typed: the send goes no further unless the user says so, and a
    // shared name must not pick one of its persons.
    out.AddTail(CString(prefix) + recipient);
    // Questions are kept only for names looked up in the book: an address, a missing book or a
    // missing question record ends here.
    if (!pQuestions || recipient.Find('@') >= 0 || !pNames) continue;
    if (match == CRecipientNames::Match::None) {
      if (!HoldsNoCase(pQuestions->unknown, recipient)) pQuestions->unknown.AddTail(recipient);
      continue;
    }
    bool bTold = false;
    // Linear check over the shared names with case ignored, so a name typed twice is asked about
    // once.
    for (const auto& told : pQuestions->shared) bTold = bTold || told.first.CompareNoCase(recipient) == 0;
    if (bTold) continue;
    CString list;
    for (POSITION p = addresses.GetHeadPosition(); p;) {
      if (!list.IsEmpty()) list += ", ";
      list += CleanHeaderField(addresses.GetNext(p));
    }
    pQuestions->shared.emplace_back(recipient, list);
  }
}

namespace {

// What makes two recipients one: the bare address, its case not counted,
// or, for a word without "@", the word.
CString RecipientKey(const CString& recipient) {
  CString address = recipient;
  CMimeParser::ExtractAddress(address);
  if (address.IsEmpty()) address = CString(recipient).TrimLeft().TrimRight();
  return Lower(address);
}

}  // namespace

void DropRepeatedRecipients(CStringList& toLines, CStringList& ccLines) {
  std::set<std::string> taken;
  // toLines is walked first and then ccLines, both into one set, so when a Cc line repeats a To
  // line, the Cc line is the one removed.
  for (CStringList* pLines : {&toLines, &ccLines}) {
    for (POSITION pos = pLines->GetHeadPosition(); pos;) {
      // GetNext advances pos before the line is judged, so the removal goes through this saved
      // position.
      POSITION at = pos;
      const CString& line = pLines->GetNext(pos);
      const int nColon = line.Find(": ");
      // The text after the first ": " is the recipient, e.g. "Cc: Ann <a@x>" gives "Ann <a@x>"; a
      // line without ": " is taken whole.
      const CString recipient = nColon >= 0 ? CString(line.Mid(nColon + 2)) : line;
      if (!taken.insert(RecipientKey(recipient).str()).second) pLines->RemoveAt(at);
    }
  }
}

int FindRecipient(const CString& text, const CString& recipient) {
  if (recipient.IsEmpty()) return -1;
  // The field split as the send splits it, a run of words that is the
  // recipient (a name of several words) kept whole.
  std::vector<CRecipientSpan> spans;
  // The predicate treats a piece equal to recipient as a name, so a recipient of several words is
  // not split apart.
  SplitAddressListSpans(text, spans, [&recipient](const CString& piece) { return piece == recipient; });
  for (const CRecipientSpan& span : spans)
    if (text.Mid(span.nStart, span.nLength) == recipient) return span.nStart;
  return -1;
}

CString ReplySubject(const CString& subject) {
  return StartsWithNoCase(subject, "Re:") ? subject : CString("Re: ") + subject;
}

CString ForwardSubject(const CString& subject) {
  return StartsWithNoCase(subject, "Fwd:") ? subject : CString("Fwd: ") + subject;
}

void ReplyRecipients(const CMailMsg& msg, bool bReplyAll, CString& to, CString& cc) {
  to = CleanHeaderField(msg.fromAddress);
  to.TrimLeft().TrimRight();
  cc.Empty();
  if (!bReplyAll) return;
  std::set<std::string> taken;
  // The sender is entered first, so a reply to all does not list the sender again in To or Cc.
  if (!to.IsEmpty()) taken.insert(Lower(to).str());
  AppendAddresses(msg.toList, taken, to);
  // One set runs through To and then Cc, so an address present in both lands only in To.
  AppendAddresses(msg.ccList, taken, cc);
}

std::string QuoteBody(const char* pBody, size_t nLength) {
  std::string out;
  // Room for the body plus an eighth more, for the added ">" characters.
  out.reserve(nLength + nLength / 8 + 8);
  size_t start = 0;
  for (size_t i = 0; i < nLength; ++i) {
    if (pBody[i] != '\n') continue;
    size_t end = i;
    // A CR before the LF belongs to the line end, so "\r\n" alone counts as an empty line, while
    // "a\n" keeps its bare LF as ">a\n".
    if (end > start && pBody[end - 1] == '\r') --end;
    // An empty line, with or without its CR, becomes ">" CR LF; any other
    // line keeps its own end.
    if (end == start)
      out += ">\r\n";
    else
      out.append(">").append(pBody + start, i + 1 - start);
    start = i + 1;
  }
  // Text after the last LF is an unended line, quoted and closed with CR LF. For example,
  // "a\r\n\nb" gives ">a\r\n", then ">\r\n", then ">b\r\n".
  if (start < nLength) {
    out += '>';
    out.append(pBody + start, nLength - start);
    out += "\r\n";
  }
  return out;
}

// The year keeps two digits: 1998 prints as 98 and 2005 as 05.
CString FormatStoreDate(const CTime& time) {
  CString text;
  text.Format("%02d/%02d/%02d %02d:%02d:%02d", time.GetMonth(), time.GetDay(), time.GetYear() % 100,
              time.GetHour(), time.GetMinute(), time.GetSecond());
  return text;
}

CString FormatWireDate(const CTime& time) { return time.Format("%a, %d %b %Y %H:%M:%S %z"); }

CString MakeMessageId(const CTime& time, const CString& domain) {
  unsigned nProcess = g_nIdProcess ? g_nIdProcess : static_cast<unsigned>(GetCurrentProcessId());
  CString id;
  // g_nIdCount++ gives each id of the process a new number, so two ids made within one second
  // still differ.
  id.Format("<%04d%02d%02d%02d%02d%02d.%u.%u@%s>", time.GetYear(), time.GetMonth(), time.GetDay(),
            time.GetHour(), time.GetMinute(), time.GetSecond(), g_nIdCount++, nProcess, domain.c_str());
  return id;
}

void SetMessageIdSource(unsigned nProcess, unsigned nNextCount) {
  g_nIdProcess = nProcess;
  g_nIdCount = nNextCount;
}
