#include "mail/store/MailFolder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "mail/store/Attachm.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/RecordFormat.h"
#include "mail/store/StoreFiles.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StoreFile.h"
#include "platform/core/String.h"

IMPLEMENT_DYNCREATE(CMailFolder, CObject)
IMPLEMENT_DYNCREATE(CFolder, CMailFolder)
IMPLEMENT_DYNCREATE(CPopServer, CMailFolder)

namespace {

// Reads a folder file line by line (LF ends a line; a CR before it is cut)
// or as raw bytes, through a buffer.
class CFolderFileReader {
 public:
  explicit CFolderFileReader(CFile& file) : m_file(file), m_remaining(file.GetLength()) {}

  bool ReadLine(std::string_view& line) {
    for (;;) {
      size_t lf = m_buf.find('\n', m_scan);
      if (lf != std::string::npos) {
        line = std::string_view(m_buf).substr(m_pos, lf - m_pos);
        Consume(lf + 1 - m_pos);
        break;
      }
      m_scan = m_buf.size();
      if (!Fill()) {
        if (m_pos == m_buf.size()) return false;
        line = std::string_view(m_buf).substr(m_pos);
        Consume(m_buf.size() - m_pos);
        break;
      }
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

  // Up to n bytes into dest; fewer at the end of the file.
  size_t ReadBytes(char* dest, size_t n) {
    size_t got = 0;
    while (got < n) {
      if (m_pos == m_buf.size() && !Fill()) break;
      size_t take = std::min(n - got, m_buf.size() - m_pos);
      std::memcpy(dest + got, m_buf.data() + m_pos, take);
      Consume(take);
      got += take;
    }
    return got;
  }

  // Bytes not read yet.
  uint64_t Remaining() const { return m_remaining; }

  // The next n bytes without taking them; fewer at the end of the file. Valid
  // until the next call.
  std::string_view Peek(size_t n) {
    while (m_buf.size() - m_pos < n && Fill()) {
    }
    return std::string_view(m_buf).substr(m_pos, n);
  }

  // How many bytes come before the next line that starts with prefix (the
  // next byte starts a line); all that remain when no line does.
  size_t OffsetOfLineStarting(std::string_view prefix) {
    size_t lineStart = 0;
    for (;;) {
      std::string_view ahead = Peek(lineStart + prefix.size());
      if (ahead.size() < lineStart + prefix.size()) return m_buf.size() - m_pos;
      if (ahead.substr(lineStart) == prefix) return lineStart;
      size_t lf;
      while ((lf = m_buf.find('\n', m_pos + lineStart)) == std::string::npos)
        if (!Fill()) return m_buf.size() - m_pos;
      lineStart = lf + 1 - m_pos;
    }
  }

 private:
  void Consume(size_t n) {
    m_pos += n;
    m_scan = m_pos;
    m_remaining -= std::min<uint64_t>(n, m_remaining);
  }

  bool Fill() {
    m_buf.erase(0, m_pos);
    m_scan -= m_pos;
    m_pos = 0;
    size_t old = m_buf.size();
    m_buf.resize(old + kChunk);
    UINT got = m_file.Read(m_buf.data() + old, kChunk);
    m_buf.resize(old + got);
    return got > 0;
  }

  static constexpr UINT kChunk = 1 << 20;
  CFile& m_file;
  std::string m_buf;
  size_t m_pos = 0;
  size_t m_scan = 0;
  uint64_t m_remaining;
};

// Whether a body of size bytes ends its record: behind it come at most a few
// line ends and then the next record's marker or the end of the file. A
// damaged size makes the body run into the next record or stop short of its
// end.
bool BodyEndsItsRecord(CFolderFileReader& reader, uint64_t size) {
  constexpr size_t kLineEnds = 16;
  if (size > reader.Remaining()) return false;
  size_t want = static_cast<size_t>(size) + kLineEnds + recordformat::kMarker.size();
  std::string_view ahead = reader.Peek(want);
  size_t at = static_cast<size_t>(size);
  while (at < ahead.size() && at < size + kLineEnds && (ahead[at] == '\r' || ahead[at] == '\n')) ++at;
  if (at == ahead.size()) return ahead.size() < want;
  return recordformat::IsMarkerLine(ahead.substr(at));
}

bool IsDigits(const CString& s, int first, int n) {
  if (s.GetLength() < first + n) return false;
  for (int i = first; i < first + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// MM/DD/YY HH:MM:SS as YYYY/MM/DD HH:MM:SS, so that the text sorts by time.
// RFC 5322 section 4.3: a two-digit year below 50 is 20xx, else 19xx. A date
// already holding four year digits keeps them; any other text is rearranged
// by position as the two-digit form would be.
CString DateSortText(const CString& date) {
  if (IsDigits(date, 0, 2) && date[2] == '/' && IsDigits(date, 3, 2) && date[5] == '/') {
    if (IsDigits(date, 6, 4)) return date.Mid(6, 4) + "/" + date.Left(5) + date.Mid(10);
    if (IsDigits(date, 6, 2)) {
      int yy = (date[6] - '0') * 10 + (date[7] - '0');
      return CString(yy < 50 ? "20" : "19") + date.Mid(6, 2) + "/" + date.Left(5) + date.Mid(8);
    }
  }
  return date.Mid(6, 2) + "/" + date.Left(5) + date.Mid(8);
}

}  // namespace

CMailFolder::CMailFolder() = default;

CMailFolder::CMailFolder(const char* name_, const char* file_) : name(name_), file(file_) {}

CMailFolder::~CMailFolder() { FreeMessages(); }

CPopServer::CPopServer(const CPopServerName& node)
    : CMailFolder(node.tag, node.file),
      user(node.user),
      host(node.host),
      password(node.password),
      port(node.port) {}

CPopServer::~CPopServer() = default;

CString CMailFolder::GetFolderFilePath() const {
  if (file.Find(".bin") < 0) return file;
  return file.Left(file.ReverseFind('.'));
}

int CMailFolder::GetMessageCount() {
  LoadIfNeeded();
  return count;
}

CMailMsg* CMailFolder::FindMessage(const char* id) const {
  auto it = messages.find(id ? std::string_view(id) : std::string_view());
  return it == messages.end() ? nullptr : it->second.msg;
}

void CMailFolder::SetIdEntry(CMailMsg* pMsg) {
  auto [it, added] = messages.try_emplace(pMsg->id.view(), IdEntry{pMsg, m_nNextIdOrder});
  if (added) {
    ++m_nNextIdOrder;
    return;
  }
  // The key becomes the new record's id: the old record may go first.
  auto node = messages.extract(it);
  node.key() = pMsg->id.view();
  node.mapped().msg = pMsg;
  messages.insert(std::move(node));
}

void CMailFolder::RemoveIdEntry(CMailMsg* pMsg) {
  auto it = messages.find(pMsg->id.view());
  if (it != messages.end() && it->second.msg == pMsg) messages.erase(it);
}

// ---------------------------------------------------------------------------
// Loading and saving

void CMailFolder::LoadIfNeeded() {
  if (!loaded) Load();
}

BOOL CMailFolder::Load() {
  MailStoreResult result;
  ReadFolderFile(result);
  StoreTellWindows(result);
  return TRUE;
}

void CMailFolder::ReadFolderFile(MailStoreResult& result) {
  if (file.IsEmpty()) return;
  CFile in;
  CFileException error;
  if (!in.Open(GetFolderFilePath(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone, &error)) {
    // A new folder whose file is not written yet holds nothing to read: it
    // counts as read, so adding messages does not try the file each time.
    if (error.m_cause == CFileException::fileNotFound) loaded = 1;
    return;
  }
  // A large folder takes a while to read.
  CStoreWait wait;
  FreeMessages();
  bool lossy = false;
  bool damaged = false;  // records dropped or cut: lossy, and the user is told
  std::vector<SortEntry> entries;
  try {
    CFolderFileReader reader(in);
    std::string_view line;
    while (reader.ReadLine(line)) {
      if (!recordformat::IsMarkerLine(line)) continue;
      std::unique_ptr<CMailMsg> msg(new (std::nothrow) CMailMsg);
      if (!msg) {
        SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_OUT_OF_MEMORY);
        lossy = true;
        break;
      }
      bool hasDatabaseLine = false;
      while (reader.ReadLine(line) && !line.empty()) {
        std::string_view value;
        recordformat::LineKind kind = recordformat::ClassifyLine(line, value);
        std::string text(line);
        switch (kind) {
          case recordformat::LineKind::Message:
            msg->ReadMessageLine(text.c_str());
            break;
          case recordformat::LineKind::Database:
            msg->ReadDatabaseLine(text.c_str());
            hasDatabaseLine = true;
            break;
          case recordformat::LineKind::To:
            msg->ReadToLine(text.c_str());
            break;
          case recordformat::LineKind::Cc:
            msg->ReadCcLine(text.c_str());
            break;
          case recordformat::LineKind::Attachm:
            msg->ReadAttachmLine(text.c_str());
            break;
          case recordformat::LineKind::Header:
            msg->headerLines.AddTail(CString(recordformat::UnquoteHeaderLine(line)));
            break;
        }
      }
      if (msg->msgFile.IsEmpty()) {
        uint64_t size = msg->bodySize > 1 ? static_cast<uint64_t>(msg->bodySize - 1) : 0;
        size_t want = static_cast<size_t>(size);
        bool sizeDamaged = !BodyEndsItsRecord(reader, size);
        if (sizeDamaged) {
          // The body ends where the next record begins, whatever its size
          // said; the line end that closes the record is not part of it.
          want = reader.OffsetOfLineStarting(recordformat::kMarker);
          damaged = true;
        }
        if (want == 0) {
          if (sizeDamaged) msg->bodySize = 0;
        } else {
          std::unique_ptr<char[]> block(new (std::nothrow) char[want + 1]);
          if (!block) {
            SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_OUT_OF_MEMORY);
            lossy = true;
            break;
          }
          size_t got = reader.ReadBytes(block.get(), want);
          if (sizeDamaged && got > 0 && block[got - 1] == '\n') --got;
          if (sizeDamaged && got > 0 && block[got - 1] == '\r') --got;
          block[got] = '\0';
          if (got > 0) {
            msg->body = std::move(block);
            msg->bodySize = static_cast<LONG>(got + 1);
          } else {
            msg->bodySize = 0;
          }
        }
      }
      if (!hasDatabaseLine) {
        msg->SetDefaultFolderRefs();
        msg->MakeIdFromHeaders();
      }
      if (msg->id.IsEmpty()) {
        damaged = true;
        continue;
      }
      CMailMsg* rec = msg.release();
      entries.push_back({rec->GetSerial(), rec, MakeSortText(*rec, sortColumn)});
    }
  } catch (CFileException* e) {
    e->Delete();
    damaged = true;
  } catch (std::bad_alloc&) {
    SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_OUT_OF_MEMORY);
    lossy = true;
  }
  in.Abort();
  if (damaged) {
    lossy = true;
    if (result.Ok())
      SetMailStoreResult(&result, MailStoreStatus::Damaged, IDS_MAIL_FOLDER_DAMAGED, GetFolderFilePath());
  }
  // The ids stored in file order, with room for all of them at once.
  messages.reserve(entries.size());
  for (const SortEntry& e : entries) SetIdEntry(e.msg);
  SortEntries(entries);
  sortKeys = std::move(entries);
  UpdateCount();
  loaded = 1;
  // A load is written back at the next save: records read without database
  // lines got their defaults. One that ran out of memory holds less than its
  // file and is not marked; it keeps the file aside before a rewrite.
  if (lossy) m_bLoadLossy = true;
  if (result.status != MailStoreStatus::OutOfMemory) modified = 1;
  if (damaged && result.status == MailStoreStatus::Damaged) {
    // The damaged file goes aside now and what was read takes its place, so
    // the user is told which copy keeps it, and once. Without a copy the
    // file stays, and the next save tries again.
    const CString path = GetFolderFilePath();
    MailStoreResult written;
    const AfxMendedFile mended = AfxMendDamagedFile(path, [&] {
      m_bLoadLossy = false;
      return WriteFolderFile(written);
    });
    result.strArg2 = mended.Named(path);
  }
}

BOOL CMailFolder::WriteFolderFile() {
  MailStoreResult result;
  BOOL bWritten = WriteFolderFile(result);
  StoreTellWindows(result);
  return bWritten;
}

BOOL CMailFolder::WriteFolderFile(MailStoreResult& result) {
  CString path = GetFolderFilePath();
  if (path.IsEmpty()) return FALSE;
  if (!loaded && StoreFileExists(path)) {
    // The file exists but was never read: writing would replace messages
    // this object does not hold.
    if (sortKeys.empty()) return TRUE;
    SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_WRITE_FOLDER, path);
    return FALSE;
  }
  if (m_bLoadLossy && StoreFileExists(path) && AfxSetFileAside(path, AfxAside::Copy).IsEmpty()) {
    SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_WRITE_FOLDER, path);
    return FALSE;
  }
  CAtomicFileWriter writer(path);
  bool ok = writer.Open();
  std::string chunk;
  // Oldest first under the default order: the reverse of the display order.
  // Messages marked deleted are purged by this save and not written.
  for (auto it = sortKeys.rbegin(); ok && it != sortKeys.rend(); ++it) {
    if (it->msg->deleted) continue;
    it->msg->AppendRecord(chunk);
    if (chunk.size() >= (1u << 20)) {
      ok = writer.Write(chunk.data(), chunk.size());
      chunk.clear();
    }
  }
  if (ok) ok = writer.Write(chunk.data(), chunk.size()) && writer.Commit();
  if (!ok) {
    writer.Abort();
    SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_WRITE_FOLDER, path);
    return FALSE;
  }
  m_bLoadLossy = false;
  // The file now holds exactly what is in memory.
  loaded = 1;
  return TRUE;
}

BOOL CMailFolder::Save() {
  MailStoreResult result;
  BOOL bSaved = Save(result);
  StoreTellWindows(result);
  return bSaved;
}

BOOL CMailFolder::Save(MailStoreResult& result) {
  if (!WriteFolderFile(result)) return FALSE;
  Purge();
  return TRUE;
}

void CMailFolder::Purge() {
  LoadIfNeeded();
  std::vector<CMailMsg*> marked;
  for (const SortEntry& e : sortKeys) {
    if (e.msg->deleted)
      marked.push_back(e.msg);
    else
      e.msg->DropRemovedAttachments();
  }
  // The save left them out of the file, so they are deleted for good.
  for (CMailMsg* msg : marked) DeleteMessage(msg);
  UpdateCount();
}

// ---------------------------------------------------------------------------
// Iteration, adding and removing

int CMailFolder::GetFirstMsgPos() {
  LoadIfNeeded();
  return sortKeys.empty() ? -1 : 0;
}

CMailMsg* CMailFolder::GetNextMsg(int& pos) const {
  if (pos < 0 || static_cast<size_t>(pos) >= sortKeys.size()) return nullptr;
  CMailMsg* msg = sortKeys[pos].msg;
  ++pos;
  if (static_cast<size_t>(pos) >= sortKeys.size()) pos = -1;
  return msg;
}

BOOL CMailFolder::AddMessage(CMailMsg* pMsg) {
  if (pMsg == nullptr || pMsg->id.IsEmpty()) return FALSE;
  LoadIfNeeded();
  AddSortKey(pMsg);
  SetIdEntry(pMsg);
  UpdateCount();
  modified = 1;
  return TRUE;
}

// Out of the display order and, when it is the one stored under its id, out
// of the map.
void CMailFolder::TakeOut(CMailMsg* pMsg) {
  RemoveSortKey(pMsg);
  RemoveIdEntry(pMsg);
}

void CMailFolder::RemoveMessage(CMailMsg* pMsg) {
  if (pMsg == nullptr) return;
  LoadIfNeeded();
  TakeOut(pMsg);
  UpdateCount();
  modified = 1;
}

BOOL CMailFolder::DeleteMessage(CMailMsg* pMsg) {
  if (pMsg == nullptr) return FALSE;
  LoadIfNeeded();
  RemoveSortKey(pMsg);
  if (pMsg->serverRef == 1)
    if (CServerMessageSink* sink = GetServerMessageSink()) sink->OnServerMessageDeleted(pMsg, this);
  RemoveIdEntry(pMsg);
  if (!pMsg->msgFile.IsEmpty()) DeleteStoreFile(pMsg->msgFile);
  pMsg->DeleteAttachments();
  delete pMsg;
  UpdateCount();
  modified = 1;
  return TRUE;
}

void CMailFolder::DeleteMessages(CStringList& ids) {
  LoadIfNeeded();
  for (POSITION pos = ids.GetHeadPosition(); pos;) {
    if (CMailMsg* msg = FindMessage(ids.GetNext(pos))) DeleteMessage(msg);
  }
}

void CMailFolder::DeleteAll() {
  LoadIfNeeded();
  std::vector<SortEntry> all;
  all.swap(sortKeys);
  messages.clear();
  CServerMessageSink* sink = GetServerMessageSink();
  for (SortEntry& e : all) {
    CMailMsg* msg = e.msg;
    if (msg->serverRef == 1 && sink) sink->OnServerMessageDeleted(msg, this);
    if (!msg->msgFile.IsEmpty()) DeleteStoreFile(msg->msgFile);
    msg->DeleteAttachments();
    delete msg;
  }
  UpdateCount();
  modified = 1;
}

void CMailFolder::FreeMessages() {
  for (SortEntry& e : sortKeys) delete e.msg;
  sortKeys.clear();
  messages.clear();
  count = 0;
}

// ---------------------------------------------------------------------------
// Moving and copying

BOOL CMailFolder::MoveCopyMessages(CMailFolder* pSource, CStringList& ids, int move) {
  if (pSource == this) return TRUE;
  LoadIfNeeded();
  pSource->LoadIfNeeded();
  CServerMessageSink* sink = GetServerMessageSink();
  for (POSITION pos = ids.GetHeadPosition(); pos;) {
    CMailMsg* msg = pSource->FindMessage(ids.GetNext(pos));
    if (msg == nullptr) continue;
    CMailMsg* here = FindMessage(msg->id);
    if (here) {
      here->toList.AddTail(&msg->toList);
      here->ccList.AddTail(&msg->ccList);
    }
    if (!move) {
      if (msg->serverRef == 1 && sink) sink->OnServerMessageCopied(msg, this);
      if (!here)
        if (CMailMsg* copy = msg->Clone()) AddMessage(copy);
    } else {
      if (msg->serverRef == 1 && sink) sink->OnServerMessageMoved(msg, pSource, this);
      if (here) {
        pSource->DeleteMessage(msg);
      } else {
        AddMessage(msg);
        pSource->RemoveMessage(msg);
      }
    }
  }
  return TRUE;
}

BOOL CMailFolder::MoveCopyMessage(CMailFolder* pSource, CMailMsg* pMsg, int move) {
  if (pSource == this || pMsg == nullptr) return FALSE;
  LoadIfNeeded();
  CMailMsg* here = FindMessage(pMsg->id);
  if (here && pSource->GetName().CompareNoCase("DB") == 0) here->serverRef = 1;
  if (!move) {
    if (here) return FALSE;
    CMailMsg* copy = pMsg->Clone();
    return copy != nullptr && AddMessage(copy);
  }
  if (here) {
    pSource->DeleteMessage(pMsg);
  } else {
    AddMessage(pMsg);
    pSource->RemoveMessage(pMsg);
  }
  return TRUE;
}

void CMailFolder::MoveDeletedTo(CMailFolder* pDest, CMessageListView* pView) {
  CStringList ids(10);
  if (!GetDeletedIds(ids)) return;
  if (pView) pView->SetNextCurrentMessage(this, ids);
  for (SortEntry& e : sortKeys) e.msg->deleted = 0;
  pDest->MoveCopyMessages(this, ids, 1);
  if (pView) pView->RefreshMessageList(0);
}

// ---------------------------------------------------------------------------
// Marks

BOOL CMailFolder::SetDeletedFlags(CStringList& ids, int flag) {
  LoadIfNeeded();
  BOOL changed = FALSE;
  for (POSITION pos = ids.GetHeadPosition(); pos;) {
    CMailMsg* msg = FindMessage(ids.GetNext(pos));
    if (msg && msg->deleted != flag) {
      msg->deleted = flag;
      changed = TRUE;
    }
  }
  return changed;
}

BOOL CMailFolder::GetDeletedIds(CStringList& ids) {
  LoadIfNeeded();
  ids.RemoveAll();
  for (const SortEntry& e : sortKeys)
    if (e.msg->deleted) ids.AddTail(e.msg->id);
  return !ids.IsEmpty();
}

void CMailFolder::MarkForServerDelete(CStringList& ids) {
  for (POSITION pos = ids.GetHeadPosition(); pos;)
    if (CMailMsg* msg = FindMessage(ids.GetNext(pos))) msg->deleteOnServer = 1;
}

void CMailFolder::ClearServerDeleteMarks() {
  for (SortEntry& e : sortKeys) e.msg->deleteOnServer = 0;
  modified = 1;
}

BOOL CMailFolder::GetServerDeleteIds(CStringList& ids) {
  ids.RemoveAll();
  for (const SortEntry& e : sortKeys)
    if (e.msg->deleteOnServer) ids.AddTail(e.msg->id);
  return !ids.IsEmpty();
}

void CMailFolder::DeleteMarked() {
  CStringList ids(10);
  if (GetServerDeleteIds(ids)) DeleteMessages(ids);
}

// ---------------------------------------------------------------------------
// Display order

CString CMailFolder::MakeSortText(const CMailMsg& msg, int column) {
  switch (column) {
    case 0: {
      CString s = msg.subject;
      s.MakeLower();
      return s;
    }
    case 1:
      return msg.from;
    case 2:
      return DateSortText(msg.date);
    case 3:
      return msg.sizeText;
    default:
      return CString();
  }
}

// Dates sort newest first, everything else ascending; a new entry goes
// before an equal one.
bool CMailFolder::BelongsBefore(const CString& text, const CString& entryText) const {
  int c = text.view().compare(entryText.view());
  return sortColumn == 2 ? c >= 0 : c <= 0;
}

// The order that inserting the entries one by one gives: sorted, equal
// entries in the reverse of their insertion order.
void CMailFolder::SortEntries(std::vector<SortEntry>& entries) const {
  std::reverse(entries.begin(), entries.end());
  bool descending = sortColumn == 2;
  std::stable_sort(entries.begin(), entries.end(), [descending](const SortEntry& a, const SortEntry& b) {
    int c = a.text.view().compare(b.text.view());
    return descending ? c > 0 : c < 0;
  });
}

void CMailFolder::AddSortKey(CMailMsg* pMsg) {
  SortEntry entry{pMsg->GetSerial(), pMsg, MakeSortText(*pMsg, sortColumn)};
  if (sortKeys.empty() || BelongsBefore(entry.text, sortKeys.front().text)) {
    sortKeys.insert(sortKeys.begin(), std::move(entry));
    return;
  }
  size_t lo = 0;
  size_t hi = sortKeys.size() - 1;
  for (;;) {
    size_t mid = (lo + hi) / 2;
    if (BelongsBefore(entry.text, sortKeys[mid].text)) {
      if (mid == lo) {
        sortKeys.insert(sortKeys.begin() + mid, std::move(entry));
        return;
      }
      hi = mid - 1;
    } else {
      if (mid == hi) {
        sortKeys.insert(sortKeys.begin() + mid + 1, std::move(entry));
        return;
      }
      lo = mid + 1;
    }
  }
}

void CMailFolder::RemoveSortKey(CMailMsg* pMsg) {
  uint64_t serial = pMsg->GetSerial();
  auto it = std::find_if(sortKeys.begin(), sortKeys.end(),
                         [serial](const SortEntry& e) { return e.serial == serial; });
  if (it != sortKeys.end()) sortKeys.erase(it);
}

void CMailFolder::SetSortColumn(int column) {
  if (column == sortColumn) return;
  sortColumn = column;
  // Entered again in the order of the id map, as if added one by one; a
  // record that shares its id with a later one follows.
  std::vector<const IdEntry*> byOrder;
  byOrder.reserve(messages.size());
  for (const auto& [id, entry] : messages) byOrder.push_back(&entry);
  std::sort(byOrder.begin(), byOrder.end(), [](const IdEntry* a, const IdEntry* b) { return a->order < b->order; });
  std::vector<SortEntry> entries;
  entries.reserve(sortKeys.size());
  for (const IdEntry* e : byOrder) entries.push_back({e->msg->GetSerial(), e->msg, MakeSortText(*e->msg, sortColumn)});
  for (const SortEntry& e : sortKeys)
    if (FindMessage(e.msg->id) != e.msg)
      entries.push_back({e.serial, e.msg, MakeSortText(*e.msg, sortColumn)});
  SortEntries(entries);
  sortKeys = std::move(entries);
}

// ---------------------------------------------------------------------------
// Bodies and export

namespace {

// The default name and extension a save dialog offers for an attachment: the
// name up to its first '.' (at most 8 characters) and up to 3 characters
// after its last '.'.
void AttachmentSaveNames(const CString& name, CString& defaultName, CString& ext) {
  const std::string_view text = name.view();
  const size_t first = text.find('.');
  const std::string_view name8 = text.substr(0, first);
  defaultName = CString(name8.substr(0, AfxUtf8CharsEnd(name8, 8)));
  const size_t last = text.rfind('.');
  if (last != std::string_view::npos && last > 0) {
    const std::string_view tail = text.substr(last + 1);
    ext = CString(tail.substr(0, AfxUtf8CharsEnd(tail, 3)));
  } else {
    ext = CString();
  }
}

// Told at once: the next save dialog may follow.
void TellCannotOpen() {
  MailStoreResult result;
  SetMailStoreResult(&result, MailStoreStatus::CannotOpen, IDS_MAIL_CANNOT_OPEN_FILE);
  StoreTellWindows(result);
}

// One message of Save Message Text: its header lines, an empty line and its
// body, after three line ends when it is not the first. A body that cannot
// be read is left out. FALSE when out cannot be written.
bool WriteMessageText(const CMailMsg& msg, bool bAfterAnother, CAtomicFileWriter& out) {
  std::string head = bAfterAnother ? "\r\n\r\n\r\n" : "";
  for (POSITION pos = msg.headerLines.GetHeadPosition(); pos;) {
    const CString& line = msg.headerLines.GetNext(pos);
    head += line.str();
    if (line.Find('\n') < 0) head += "\r\n";
  }
  head += "\r\n";
  if (!out.Write(head.data(), head.size())) return false;
  if (msg.bodySize <= 1) return true;
  if (msg.body) return out.Write(msg.body.get(), static_cast<size_t>(msg.bodySize - 1));
  if (msg.msgFile.IsEmpty() || !StoreFileExists(msg.msgFile)) return true;
  return AppendStoreFile(msg.msgFile, out);
}

}  // namespace

void CMailFolder::ExportMessages(const CObArray& items, int saveMessages) {
  // The text file is written as it goes and replaces the chosen one at the
  // end: however long the messages, no more than a piece of one is held.
  std::unique_ptr<CAtomicFileWriter> text;
  bool bWritten = true;
  int written = 0;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    CObject* item = items.GetAt(i);
    if (item == nullptr) continue;
    if (saveMessages == 1 && item->IsKindOf(RUNTIME_CLASS(CMailMsg))) {
      if (!text) {
        CString textPath;
        CSaveAsRequest request{CString(), CString(), CString("Text Files (*.*)|*.*||"),
                               CString("Save Messages As")};
        if (!StoreAskSavePath(request, textPath)) return;
        text = std::make_unique<CAtomicFileWriter>(textPath);
        if (!text->Open()) return TellCannotOpen();
      }
      bWritten = bWritten && WriteMessageText(*static_cast<CMailMsg*>(item), written++ > 0, *text);
    } else if (saveMessages == 0 && item->IsKindOf(RUNTIME_CLASS(CAttachm))) {
      CAttachm* att = static_cast<CAttachm*>(item);
      CSaveAsRequest request;
      AttachmentSaveNames(att->name, request.defaultName, request.defaultExt);
      request.filter = "*." + request.defaultExt + "||";
      request.title = "Save Attachment As";
      CString dest;
      if (!StoreAskSavePath(request, dest)) continue;
      if (!CopyStoreFile(att->file, dest)) TellCannotOpen();
    }
  }
  if (!text) return;
  if (!bWritten) text->Abort();
  if (!bWritten || !text->Commit()) TellCannotOpen();
}
