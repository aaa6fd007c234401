/*
 * CMailMsg holds one stored message: its header lines, metadata, To and Cc lists, attachments and
 * folder references, with a body either inline in memory or in a message file under the mailbox's
 * "msg" directory. AppendRecord and WriteRecord write it as a folder record. The Read*Line methods
 * each parse one metadata line of such a record back into the fields, in the order AppendRecord
 * wrote them. A file-backed body is loaded on demand (LoadBody) and dropped again (UnloadBody),
 * and Search reads it piece by piece through SearchFile when it is not loaded. The message owns
 * its attachments, keyed by name, and its folder references, and frees both when it is destroyed.
 */
#include "mail/store/MailMsg.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/MimeText.h"
#include "mail/store/RecordFormat.h"
#include "mail/store/StoreFiles.h"
#include "platform/core/Charset.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "shell/Globals.h"

IMPLEMENT_SERIAL(CMailMsg, CObject, 0)

using recordformat::AppendField;
using recordformat::FieldEnd;
using recordformat::NextField;

namespace {

// Each constructor takes the current value and advances it, so serials start at 1.
uint64_t g_nextSerial = 1;

// The text of a metadata line from two characters after its first ':'.
std::string_view ValueAfterColon(const char* line) {
  std::string_view s(line ? line : "");
  size_t colon = s.find(':');
  // Skips the colon and the one character after it, whatever that is: "To: ab" gives "ab", and
  // "To:" gives an empty view.
  if (colon == std::string_view::npos || colon + 2 > s.size()) return std::string_view();
  return s.substr(colon + 2);
}

// A decimal number as atol reads it, clamped to 32 bits.
LONG ParseLong(const std::string& text) {
  errno = 0;
  // Reads leading blanks and a sign and stops at the first non-digit, so "12abc" gives 12 and text
  // with no digits gives 0; "5000000000" is clamped to INT32_MAX.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(v);
}

void AppendNumber(std::string& out, long v) {
  char buf[32];
  // Every number is followed by its comma, including the last one on a line.
  std::snprintf(buf, sizeof buf, "%ld,", v);
  out += buf;
}

// Writes one line per entry: the tag, the value escaped to the line end, and CRLF. An empty list
// writes nothing.
void AppendList(std::string& out, std::string_view tag, const CStringList& list) {
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    out += tag;
    AppendField(out, list.GetNext(pos).view(), FieldEnd::LineEnd);
    out += "\r\n";
  }
}

// Only ASCII A–Z change; bytes above 0x7F are left untouched whatever the locale.
void ToLowerAscii(char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
}

CString LowerAscii(const CString& s) {
  std::string t = s.str();
  ToLowerAscii(t.data(), t.size());
  return CString(std::move(t));
}

// A stored message file name, as a path under the mailbox's "msg" directory;
// empty when the stored name is not a plain file name.
CString MsgFileFromStored(const std::string& stored) {
  if (stored.empty()) return CString();
  CString base = StoredBaseName(stored.c_str());
  // Only the base name is kept. A name that fails the check gives an empty path, not a path
  // elsewhere.
  return IsSafeStoreFileName(base) ? GetMsgDir() + base : CString();
}

}  // namespace

// sizeText starts as "0" so a new message has a size to show before UpdateSizeText runs.
CMailMsg::CMailMsg()
    : sizeText("0"),
      headerLines(10),
      toList(10),
      ccList(10),
      attachments(10),
      folderRefs(10),
      m_serial(g_nextSerial++) {}

CMailMsg::~CMailMsg() {
  // Attachment files are kept here (FALSE); only DeleteAttachments removes them from disk.
  ClearAttachments(FALSE);
  RemoveAllFolderRefs();
}

// Record layout: the marker line, the header entries, the message line, the database line, the To
// and Cc lines, the attachment lines, a blank line, then any inline body and a closing CRLF.
void CMailMsg::AppendRecord(std::string& out) const {
  out += recordformat::kMarker;
  out += "\r\n";
  for (POSITION pos = headerLines.GetHeadPosition(); pos;)
    recordformat::AppendHeaderEntry(out, headerLines.GetNext(pos).view());

  // A record without a message file and without a body in memory has no
  // body to write; a body size there would make the reader take the next
  // record's bytes for it. An empty body is no body either, so that a record
  // reads back as it was written.
  LONG storedSize = msgFile.IsEmpty() && !(body && bodySize > 1) ? 0 : bodySize;
  out += recordformat::kMessageTag;
  AppendNumber(out, storedSize);
  // This order is the one ReadMessageLine reads back: size, mime, multipart, attachmentPart,
  // charset, encoding, read, serverRef.
  for (long v : {long(mime), long(multipart), long(attachmentPart), long(charset), long(encoding), long(read),
                 long(serverRef)})
    AppendNumber(out, v);
  AppendField(out, date.view(), FieldEnd::Comma);
  AppendField(out, fromAddress.view(), FieldEnd::Comma);
  AppendField(out, AfxPathToStored(msgFile).view(), FieldEnd::Comma);
  AppendField(out, sizeText.view(), FieldEnd::Comma);
  // These three fields end at a comma, '&' or '|', and ReadMessageLine reads them with the same
  // delimiter.
  AppendField(out, id.view(), FieldEnd::CommaAmpBar);
  AppendField(out, from.view(), FieldEnd::CommaAmpBar);
  AppendField(out, subject.view(), FieldEnd::CommaAmpBar);
  out += "\r\n";

  out += recordformat::kDatabaseTag;
  AppendNumber(out, filtered);
  // The count comes before the name and newMail pairs so that ReadDatabaseLine knows how many
  // pairs to read.
  AppendNumber(out, folderRefs.GetCount());
  for (POSITION pos = folderRefs.GetHeadPosition(); pos;) {
    const CFolderName* ref = static_cast<const CFolderName*>(folderRefs.GetNext(pos));
    AppendField(out, ref->name.view(), FieldEnd::Comma);
    AppendNumber(out, ref->newMail);
  }
  AppendField(out, filteredTo.view(), FieldEnd::Comma);
  out += "\r\n";

  AppendList(out, recordformat::kToTag, toList);
  AppendList(out, recordformat::kCcTag, ccList);

  // Attachments marked removed are dropped at this save; they are not written
  // so that they do not come back when the folder is read again.
  for (POSITION pos = attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    attachments.GetNextAssoc(pos, key, ob);
    const CAttachm* att = static_cast<const CAttachm*>(ob);
    if (att->removed) continue;
    out += recordformat::kAttachmTag;
    AppendField(out, att->name.view(), FieldEnd::Comma);
    // Only the base name is stored; ReadAttachmLine joins it back onto the attachment directory.
    AppendField(out, StoredBaseName(att->file).view(), FieldEnd::Comma);
    AppendNumber(out, att->attachmentPart);
    AppendNumber(out, att->charset);
    AppendNumber(out, att->encoding);
    AppendNumber(out, att->size);
    out += "\r\n";
  }
  // This blank line ends the record's metadata lines.
  out += "\r\n";
  // The message file is authoritative; only an inline body is written.
  if (body && msgFile.IsEmpty() && bodySize > 1) out.append(body.get(), bodySize - 1);
  out += "\r\n";
}

// The whole record is built in memory and handed to the file in one Write.
void CMailMsg::WriteRecord(CFile& file) const {
  std::string out;
  AppendRecord(out);
  file.Write(out.data(), static_cast<UINT>(out.size()));
}

// Parsing stops at the first missing field. Fields already read keep their new values, and the
// rest keep what they held before.
void CMailMsg::ReadMessageLine(const char* line) {
  std::string_view rest = ValueAfterColon(line);
  std::string f;
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  bodySize = ParseLong(f);
  int* ints[] = {&mime, &multipart};
  for (int* p : ints) {
    if (!NextField(rest, FieldEnd::Comma, f)) return;
    *p = ParseLong(f);
  }
  WORD* words[] = {&attachmentPart, &charset, &encoding};
  for (WORD* p : words) {
    if (!NextField(rest, FieldEnd::Comma, f)) return;
    *p = static_cast<WORD>(ParseLong(f) & 0xFFFF);
  }
  int* flags[] = {&read, &serverRef};
  for (int* p : flags) {
    if (!NextField(rest, FieldEnd::Comma, f)) return;
    *p = ParseLong(f);
  }
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  date = CString(f);
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  fromAddress = CString(f);
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  msgFile = MsgFileFromStored(f);
  // A stored message file that cannot be used leaves the record without a
  // body rather than pointing anywhere else.
  if (!f.empty() && msgFile.IsEmpty()) bodySize = 0;
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  sizeText = CString(f);
  CString* strings[] = {&id, &from, &subject};
  for (CString* p : strings) {
    if (!NextField(rest, FieldEnd::CommaAmpBar, f)) return;
    *p = CString(f);
  }
}

void CMailMsg::ReadDatabaseLine(const char* line) {
  // Existing references are cleared first, so reading the line again does not duplicate them.
  RemoveAllFolderRefs();
  std::string_view rest = ValueAfterColon(line);
  std::string f;
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  filtered = ParseLong(f);
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  // The count is bounded by the fields actually present: a negative count reads no pairs, and a
  // count that is too large stops when the fields run out.
  LONG n = ParseLong(f);
  for (LONG i = 0; i < n; ++i) {
    std::string name;
    if (!NextField(rest, FieldEnd::Comma, name) || !NextField(rest, FieldEnd::Comma, f)) return;
    CFolderName* ref = new (std::nothrow) CFolderName(name.c_str(), "", ParseLong(f));
    // If the allocation fails, the references read so far stay and filteredTo is left unchanged.
    if (!ref) return;
    folderRefs.AddTail(ref);
  }
  if (!NextField(rest, FieldEnd::Comma, f)) return;
  filteredTo = CString(f);
}

void CMailMsg::ReadToLine(const char* line) {
  // TrimRight drops the line's trailing CR and LF before the escaped value is unescaped.
  CString value(ValueAfterColon(line));
  value.TrimRight();
  toList.AddTail(CString(recordformat::Unescape(value.view())));
}

void CMailMsg::ReadCcLine(const char* line) {
  CString value(ValueAfterColon(line));
  value.TrimRight();
  ccList.AddTail(CString(recordformat::Unescape(value.view())));
}

void CMailMsg::ReadAttachmLine(const char* line) {
  // The flag is set even when the allocation below fails.
  hasAttachments = 1;
  std::unique_ptr<CAttachm> att(new (std::nothrow) CAttachm);
  if (!att) return;
  std::string_view rest = ValueAfterColon(line);
  std::string f;
  if (NextField(rest, FieldEnd::Comma, f)) {
    att->name = CString(f);
    if (NextField(rest, FieldEnd::Comma, f)) {
      // Only a plain name inside the mailbox's attachment directory is used.
      CString base = StoredBaseName(f.c_str());
      // An unusable file name leaves att->file empty; the attachment is still added under its
      // name.
      if (IsSafeStoreFileName(base)) att->file = GetAttachmDir() + base;
      WORD* words[] = {&att->attachmentPart, &att->charset, &att->encoding};
      bool ok = true;
      for (WORD* p : words) {
        if (!(ok = NextField(rest, FieldEnd::Comma, f))) break;
        *p = static_cast<WORD>(ParseLong(f) & 0xFFFF);
      }
      if (ok && NextField(rest, FieldEnd::Comma, f)) att->size = ParseLong(f);
    }
  }
  // A second attachment with the same name replaces the first one, which SetAttachment deletes.
  SetAttachment(att.release());
}

// The default is a single Inbox reference with a newMail of 0, and Inbox as the filter target.
void CMailMsg::SetDefaultFolderRefs() {
  filtered = 0;
  RemoveAllFolderRefs();
  folderRefs.AddTail(new CFolderName("Inbox", "", 0));
  filteredTo = "Inbox";
}

// Phase one scans lowercased header lines up to the first blank line for a "Received" header. It
// then searches the lines after it, in their original case, for "id " and takes the alphanumeric
// run that follows as a token. Phase two looks for a Message-ID from the line after the one the
// token came from.
void CMailMsg::MakeIdFromHeaders() {
  CString token;
  POSITION pos = headerLines.GetHeadPosition();
  POSITION phase2 = nullptr;
  bool foundReceived = false;
  while (pos && !foundReceived) {
    CString line = LowerAscii(headerLines.GetNext(pos));
    phase2 = pos;
    if (line.IsEmpty()) break;
    if (line.Left(8) != "received") continue;
    foundReceived = true;
    while (pos) {
      const CString& next = headerLines.GetNext(pos);
      phase2 = pos;
      int at = next.Find("id ");
      if (at < 0) continue;
      CString rest = next.Mid(at + 2);
      rest.Trim();
      int n = 0;
      while (n < rest.GetLength() && std::isalnum(static_cast<unsigned char>(rest[n]))) ++n;
      token = rest.Left(n);
      break;
    }
  }
  // Without a Received header the Message-ID may stand anywhere.
  if (!foundReceived) phase2 = headerLines.GetHeadPosition();
  for (pos = phase2; pos;) {
    const CString& line = headerLines.GetNext(pos);
    if (LowerAscii(line.Left(10)) != "message-id") continue;
    int lt = line.Find('<');
    int gt = line.ReverseFind('>');
    // "Message-ID: <abc@host>" gives "abc@host"; with the token "AB12cd", id becomes
    // "AB12cdabc@host". If no Message-ID line is found, id is left unchanged.
    CString part = (lt >= 0 && gt >= 0) ? line.Mid(lt + 1, gt - lt - 1) : line;
    id = token + part;
    serverRef = 0;
    return;
  }
}

BOOL CMailMsg::SetMsgFileName() {
  msgFile = NextMsgFilePath();
  // An empty path from NextMsgFilePath means no file name could be had.
  return !msgFile.IsEmpty();
}

BOOL CMailMsg::LoadBody() {
  // An inline body, or no body at all, counts as loaded.
  if (body || msgFile.IsEmpty()) return TRUE;
  std::string bytes;
  // The size limit keeps bodySize, which is the byte count plus one, within a LONG.
  if (!ReadStoreFile(msgFile, bytes) || bytes.size() >= INT32_MAX) {
    bodySize = 0;
    return FALSE;
  }
  char* block = new (std::nothrow) char[bytes.size() + 1];
  // If allocation fails, FALSE is returned with bodySize left as it was.
  if (!block) return FALSE;
  std::memcpy(block, bytes.data(), bytes.size());
  block[bytes.size()] = '\0';
  body.reset(block);
  bodySize = static_cast<LONG>(bytes.size() + 1);
  return TRUE;
}

void CMailMsg::UnloadBody() {
  // Only a body that can be read back from its file is freed; an inline body has no other copy.
  if (!msgFile.IsEmpty()) body.reset();
}

// Reads up to nMax bytes and sets nTotal to the full body length without the NUL. For example,
// bodySize 11 and nMax 4 give nTotal 10 and 4 bytes in head.
BOOL CMailMsg::ReadBodyHead(size_t nMax, std::string& head, int64_t& nTotal) const {
  head.clear();
  nTotal = 0;
  if (body || msgFile.IsEmpty()) {
    if (body && bodySize > 1) {
      nTotal = bodySize - 1;
      head.assign(body.get(), std::min(nMax, static_cast<size_t>(nTotal)));
    }
    return TRUE;
  }
  CFile file;
  if (!file.Open(msgFile, CFile::modeRead | CFile::typeBinary)) return FALSE;
  try {
    nTotal = file.GetLength();
    head.resize(std::min(nMax, static_cast<size_t>(nTotal)));
    size_t got = 0;
    // Read may return fewer bytes than asked, so it loops until head is full or the file ends;
    // head is cut to what was read.
    while (got < head.size()) {
      UINT n = file.Read(head.data() + got, static_cast<UINT>(head.size() - got));
      if (n == 0) break;
      got += n;
    }
    head.resize(got);
  } catch (CException* e) {
    e->Delete();
    head.clear();
    nTotal = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL CMailMsg::MakeBodyCopy() {
  FreeBodyCopy();
  if (!body || bodySize < 1) return FALSE;
  // The copy has bodySize bytes, so it includes the trailing NUL.
  bodyCopy.reset(new (std::nothrow) char[bodySize]);
  if (!bodyCopy) return FALSE;
  std::memcpy(bodyCopy.get(), body.get(), bodySize);
  return TRUE;
}

void CMailMsg::FreeBodyCopy() { bodyCopy.reset(); }

void CMailMsg::SetBody(const char* pData, int len) {
  // A negative length is read as 0. Either way the body is NUL-terminated, so len 5 gives bodySize
  // 6.
  if (len < 0) len = 0;
  body.reset(new char[len + 1]);
  if (len > 0) std::memcpy(body.get(), pData, len);
  body[len] = '\0';
  bodySize = len + 1;
}

std::string CMailMsg::BodyCharset() const {
  // A multipart body is taken as utf-8 without looking at its headers.
  if (multipart) return "utf-8";
  bool bIn = false;
  std::string type;
  for (POSITION pos = headerLines.GetHeadPosition(); pos;) {
    const CString& line = headerLines.GetNext(pos);
    // Folded continuation lines, which start with a space or tab, are joined to the first
    // Content-Type header; the first line that is not one ends it.
    if (bIn && !line.IsEmpty() && (line[0] == ' ' || line[0] == '\t')) {
      type += line.str();
      continue;
    }
    if (bIn) break;
    if (line.GetLength() > 13 && line.Left(13).CompareNoCase("Content-Type:") == 0) {
      bIn = true;
      type = line.Mid(13).str();
    }
  }
  std::string name = AfxCharsetParameter(type);
  // The charset code 1 falls back to iso-8859-1 only when the header names no charset.
  if (name.empty() && charset == 1) name = "iso-8859-1";
  return name;
}

BOOL CMailMsg::Search(const CMsgSearch& search, int& offset, int* pEnd) {
  const bool bMatchCase = search.matchCase != 0;
  if (search.searchHeaders) {
    // With an empty header text every message matches; otherwise only from, subject and date are
    // searched.
    if (search.headerText.IsEmpty()) return TRUE;
    for (const CString* field : {&from, &subject, &date})
      if (AfxFindText(field->view(), search.headerText.view(), 0, bMatchCase) != std::string_view::npos) return TRUE;
    return FALSE;
  }
  // The whole body is searched, however long: a filter's "doesn't contain"
  // must not hold for a long body that does contain the text. It is
  // searched as it is shown, in its charset: not its stored bytes.
  if (bodySize < 2 || offset < 0) return FALSE;
  // A file-backed body that is not loaded is searched from the file, without loading it whole.
  if (!body && !msgFile.IsEmpty()) return SearchFile(search, offset, pEnd);
  BOOL found = FALSE;
  if (LoadBody() && body && bodySize >= 2) {
    const std::string text =
        MimeBodyAsText(std::string_view(body.get(), static_cast<size_t>(bodySize - 1)), BodyCharset());
    size_t end = 0;
    const size_t at = AfxFindText(text, search.bodyText.view(), static_cast<size_t>(offset), bMatchCase, &end);
    if (at != std::string_view::npos) {
      offset = static_cast<int>(at);
      if (pEnd) *pEnd = static_cast<int>(end);
      found = TRUE;
    }
  }
  // Frees a file-backed body that LoadBody loaded here.
  UnloadBody();
  return found;
}

BOOL CMailMsg::SearchFile(const CMsgSearch& search, int& offset, int* pEnd) const {
  // A piece at a time, each read in the body's charset: a character the
  // piece's end cuts goes on to the next piece, as does the state an
  // ISO-2022 text's escapes set, and the text read is searched with the end
  // of the text before it, long enough for what is searched, so that a
  // match across the seam is found. A long body is never held whole.
  constexpr size_t kPiece = size_t{4} << 20;
  const std::string_view what = search.bodyText.view();
  // An empty search text matches at once, at offset.
  if (what.empty()) {
    if (pEnd) *pEnd = offset;
    return TRUE;
  }
  // The window keeps four times the search text's byte length, so searching "abc" keeps the last
  // 12 bytes for the next piece.
  const size_t nKeep = what.size() * 4;
  CFile file;
  if (!file.Open(msgFile, CFile::modeRead | CFile::typeBinary)) return FALSE;
  try {
    std::string charset = BodyCharset();
    std::string carry;   // bytes of a character the last piece cut, or escapes that set its state
    std::string window;  // the text read, from nWindowStart on
    int64_t nWindowStart = 0;
    std::string bytes;
    bool bFirst = true;
    for (;;) {
      bytes.assign(carry);
      const size_t nCarry = carry.size();
      bytes.resize(nCarry + kPiece);
      const UINT got = file.Read(bytes.data() + nCarry, static_cast<UINT>(kPiece));
      bytes.resize(nCarry + got);
      // A short read marks the last piece. A file that is an exact multiple of kPiece ends with a
      // read of 0 bytes, which is last and holds only the carry.
      const bool bLast = got < kPiece;
      // The charset is settled from the first piece only.
      if (bFirst) charset = AfxCharsetInOrder(charset, bytes);
      bFirst = false;
      size_t nUse = bytes.size();
      carry.clear();
      if (!bLast) {
        // The bytes of a trailing character the piece cut are held back. They go to the next piece
        // after any escape state, so it decodes as it would have in place.
        nUse -= AfxUnfinishedCharacter(bytes, charset);
        carry.assign(AfxEscapeState(std::string_view(bytes).substr(0, nUse), charset));
        carry.append(bytes, nUse, std::string::npos);
      }
      const std::string_view piece(bytes.data(), nUse);
      window += bLast ? MimeBodyAsText(piece, charset) : AfxTextToUtf8(piece, charset);
      // Offsets are positions in the decoded text. nFrom makes offset relative to the window's
      // start, and a position already dropped from the window is searched from 0.
      const int64_t nFrom = std::max<int64_t>(offset - nWindowStart, 0);
      size_t end = 0;
      const size_t at = static_cast<size_t>(nFrom) <= window.size()
                            ? AfxFindText(window, what, static_cast<size_t>(nFrom), search.matchCase != 0, &end)
                            : std::string::npos;
      if (at != std::string::npos) {
        // Window positions are turned back into positions in the whole text.
        offset = static_cast<int>(nWindowStart + static_cast<int64_t>(at));
        if (pEnd) *pEnd = static_cast<int>(nWindowStart + static_cast<int64_t>(end));
        return TRUE;
      }
      if (bLast) return FALSE;
      // Drops the window's front only when it is longer than nKeep, up to the cut AfxUtf8CutAt
      // picks near size minus nKeep; nWindowStart advances by the bytes dropped.
      const size_t nDrop = window.size() > nKeep ? AfxUtf8CutAt(window, window.size() - nKeep) : 0;
      window.erase(0, nDrop);
      nWindowStart += static_cast<int64_t>(nDrop);
    }
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

void CMailMsg::UpdateSizeText() {
  // The total is the body without its NUL plus each attachment's size; "%07ld" makes 1234 into
  // "0001234".
  long total = bodySize > 0 ? bodySize - 1 : 0;
  for (POSITION pos = attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    attachments.GetNextAssoc(pos, key, ob);
    total += static_cast<CAttachm*>(ob)->size;
  }
  sizeText.Format("%07ld", total);
}

CMailMsg* CMailMsg::Clone() const {
  MailStoreResult result;
  // This overload shows any failure in the windows itself.
  CMailMsg* copy = Clone(result);
  StoreTellWindows(result);
  return copy;
}

CMailMsg* CMailMsg::Clone(MailStoreResult& result) const {
  std::unique_ptr<CMailMsg> copy(new (std::nothrow) CMailMsg);
  if (!copy) {
    SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_COPY_MESSAGE);
    return nullptr;
  }
  copy->partName = partName;
  copy->id = id;
  copy->date = date;
  copy->from = from;
  copy->fromAddress = fromAddress;
  copy->subject = subject;
  copy->sizeText = sizeText;
  copy->filtered = filtered;
  copy->deleteOnServer = deleteOnServer;
  copy->bodySize = bodySize;
  // Body cases: no body; an inline body copied in memory; a missing file, which leaves the copy
  // without a body; or a new message file copied from the old one. The copy is not made when that
  // file cannot be named or copied.
  if (bodySize < 2) {
    copy->bodySize = bodySize;
  } else if (msgFile.IsEmpty()) {
    if (body) {
      copy->body.reset(new (std::nothrow) char[bodySize]);
      if (!copy->body) {
        SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_COPY_MESSAGE);
        return nullptr;
      }
      std::memcpy(copy->body.get(), body.get(), bodySize);
    } else {
      copy->bodySize = 0;
    }
  } else if (!StoreFileExists(msgFile)) {
    copy->bodySize = 0;
  } else if (!copy->SetMsgFileName() || !CopyStoreFile(msgFile, copy->msgFile)) {
    // Without its body file the copy would show nothing; it is not made.
    SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_COPY_MESSAGE);
    return nullptr;
  }
  // Each AddTail appends every entry of the source list.
  copy->headerLines.AddTail(const_cast<CStringList*>(&headerLines));
  copy->toList.AddTail(const_cast<CStringList*>(&toList));
  copy->ccList.AddTail(const_cast<CStringList*>(&ccList));
  for (POSITION pos = attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    attachments.GetNextAssoc(pos, key, ob);
    // A copy without one of its attachments is still made; each missing one
    // is told as it fails.
    MailStoreResult attached;
    // A copied attachment goes in under the same key as the original.
    if (CAttachm* att = static_cast<CAttachm*>(ob)->Clone(attached)) copy->attachments.SetAt(key, att);
    StoreTellWindows(attached);
  }
  copy->mime = mime;
  copy->multipart = multipart;
  copy->attachmentPart = attachmentPart;
  copy->charset = charset;
  copy->encoding = encoding;
  copy->boundary = boundary;
  copy->bodyRetrieved = bodyRetrieved;
  copy->read = read;
  copy->deleted = deleted;
  copy->hasAttachments = hasAttachments;
  copy->serverRef = serverRef;
  copy->filteredTo = filteredTo;
  for (POSITION pos = folderRefs.GetHeadPosition(); pos;) {
    const CFolderName* ref = static_cast<const CFolderName*>(folderRefs.GetNext(pos));
    // Folder references are copied into new nodes, so the copy owns its own.
    copy->folderRefs.AddTail(new CFolderName(ref->name, ref->file, ref->newMail));
  }
  return copy.release();
}

BOOL CMailMsg::AppendToSentOrOutbox(const char* folderName) const {
  CString name(folderName);
  CString path;
  // The match is a case-sensitive substring test: any name containing "SentMsg" or "Outbox" goes
  // to that standard folder file, and any other name returns FALSE.
  if (name.Find("SentMsg") >= 0)
    path = g_MailboxDir + "SentMsg";
  else if (name.Find("Outbox") >= 0)
    path = g_MailboxDir + "Outbox";
  else
    return FALSE;
  // The folder file is rewritten in one step with the record at its end, so
  // a failed write leaves the old file whole.
  std::string bytes;
  // A missing folder file starts empty. An existing file that cannot be read returns FALSE rather
  // than be overwritten.
  if (StoreFileExists(path) && !ReadStoreFile(path, bytes)) return FALSE;
  AppendRecord(bytes);
  return WriteStoreFile(path, bytes);
}

void CMailMsg::AddFolderRef(const char* name) {
  // Names are compared ignoring case, so "inbox" is not added beside "Inbox".
  if (!HasFolderRef(name)) folderRefs.AddTail(new CFolderName(name, "", 0));
}

BOOL CMailMsg::HasFolderRef(const char* name) const {
  for (POSITION pos = folderRefs.GetHeadPosition(); pos;) {
    if (static_cast<const CFolderName*>(folderRefs.GetNext(pos))->name.CompareNoCase(name) == 0) return TRUE;
  }
  return FALSE;
}

void CMailMsg::RemoveFolderRef(const char* name) {
  for (POSITION pos = folderRefs.GetHeadPosition(); pos;) {
    // The position is saved before GetNext moves on, so the current node can be removed; every
    // matching reference goes.
    POSITION at = pos;
    CFolderName* ref = static_cast<CFolderName*>(folderRefs.GetNext(pos));
    if (ref->name.CompareNoCase(name) == 0) {
      folderRefs.RemoveAt(at);
      delete ref;
    }
  }
}

void CMailMsg::RemoveAllFolderRefs() {
  for (POSITION pos = folderRefs.GetHeadPosition(); pos;) delete folderRefs.GetNext(pos);
  folderRefs.RemoveAll();
}

CString CMailMsg::GetFolderRefName(int i) const {
  // An index out of range gives an empty name.
  if (i < 0 || i >= folderRefs.GetCount()) return CString();
  POSITION pos = folderRefs.FindIndex(i);
  return pos ? static_cast<const CFolderName*>(folderRefs.GetAt(pos))->name : CString();
}

void CMailMsg::ClearAttachments(BOOL bDeleteFiles) {
  for (POSITION pos = attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    attachments.GetNextAssoc(pos, key, ob);
    CAttachm* att = static_cast<CAttachm*>(ob);
    // Files are deleted only when asked, and never when they are marked keepFile or have no path.
    if (bDeleteFiles && !att->keepFile && !att->file.IsEmpty()) DeleteStoreFile(att->file);
    delete att;
  }
  attachments.RemoveAll();
}

void CMailMsg::DeleteAttachments() { ClearAttachments(TRUE); }

void CMailMsg::DropRemovedAttachments() {
  std::vector<CString> removedKeys;
  for (POSITION pos = attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    attachments.GetNextAssoc(pos, key, ob);
    if (static_cast<CAttachm*>(ob)->removed) removedKeys.push_back(key);
  }
  // Keys are collected first so that the map is not changed while it is being iterated.
  for (const CString& key : removedKeys) {
    CObject* ob = nullptr;
    attachments.Lookup(key, ob);
    attachments.RemoveKey(key);
    delete ob;
  }
}

CAttachm* CMailMsg::FindAttachment(const char* name) const {
  CObject* ob = nullptr;
  return attachments.Lookup(name, ob) ? static_cast<CAttachm*>(ob) : nullptr;
}

void CMailMsg::SetAttachment(CAttachm* pAttachm) {
  CObject* old = nullptr;
  // Setting the same pointer again does not delete it; a different attachment with that name is
  // deleted.
  if (attachments.Lookup(pAttachm->name, old) && old != pAttachm) delete old;
  attachments.SetAt(pAttachm->name, pAttachm);
}
