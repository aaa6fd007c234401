#include "news/store/NewsGroupItem.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "news/store/GroupEntry.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsStore.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"

IMPLEMENT_SERIAL(CNewsGroupItem, CObject, 0)

namespace {

constexpr size_t kFileHeaderSize = 12;
// Article number, record length, flags, attachment name.
constexpr size_t kRecordPrefix = 4 + 2 + 4 + CArticleHeader::kAttachmentNameSize;

DWORD GetDword(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
         static_cast<DWORD>(b[3]) << 24;
}

WORD GetWord(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<WORD>(b[0] | b[1] << 8);
}

void PutDword(std::string& out, DWORD v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
               static_cast<char>(v >> 24)};
  out.append(b, 4);
}

void PutWord(std::string& out, WORD v) {
  char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out.append(b, 2);
}

bool ReadDword(std::FILE* f, DWORD& v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = GetDword(reinterpret_cast<const char*>(b));
  return true;
}

}  // namespace

CNewsGroupItem::CNewsGroupItem(CNewsStore* pStore, CGroupEntry* pEntry)
    : m_pStore(pStore), m_pEntry(pEntry) {}

CNewsGroupItem::~CNewsGroupItem() { FreeAll(); }

void CNewsGroupItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nGroupId << m_bSubscribed << m_nFirstArticle << m_nLastArticle << m_nHeaderCount << m_nReserved
       << m_nNameCheck;
    ar.Write(m_reserved, sizeof m_reserved);
    return;
  }
  ar >> m_nGroupId >> m_bSubscribed >> m_nFirstArticle >> m_nLastArticle >> m_nHeaderCount >> m_nReserved >>
      m_nNameCheck;
  if (ar.Read(m_reserved, sizeof m_reserved) != sizeof m_reserved)
    AfxThrowArchiveException(CArchiveException::endOfFile);
}

DWORD CNewsGroupItem::NameCheck(std::string_view name) {
  // FNV-1a: enough to tell same-length siblings apart.
  DWORD h = 2166136261u;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h != 0 ? h : 1;
}

BOOL CNewsGroupItem::IsEmpty() const {
  return m_nGroupId == 0 && !m_bSubscribed && m_nFirstArticle == 0 && m_nLastArticle == 0;
}

BOOL CNewsGroupItem::IsLoaded() const { return m_pEntry && m_pEntry->m_nUseCount != 0; }

CString CNewsGroupItem::FilePath(const char* pszSuffix) const {
  if (!m_pStore) return CString();
  CString name;
  name.Format("a%lu%s", static_cast<unsigned long>(m_nGroupId), pszSuffix);
  return m_pStore->GetNewsPath(name);
}

void CNewsGroupItem::Flush() {
  if (!m_bModified) return;
  // A record whose headers were never read holds nothing to write; one whose
  // last headers were deleted in memory keeps a file of none.
  if (m_headers.empty() && !m_bHeadersLoaded) return;
  if (m_nGroupId == 0) {
    if (m_headers.empty() || !m_pStore) return;
    m_nGroupId = m_pStore->NewGroupId();
    m_pStore->SetGroupsModified();
    if (m_nGroupId == 0) return;
  }
  if (WriteHeaderFile(m_headers, m_nGroupId)) m_bModified = FALSE;
}

void CNewsGroupItem::DeleteFiles() {
  FreeAll();
  if (m_nGroupId == 0 || !m_pStore) return;
  RemoveNewsFile(GetHeaderPath());
  RemoveNewsFile(GetArticlePath());
  RemoveNewsFile(GetSkipPath());
}

// Header file ------------------------------------------------------------------

namespace {

// Parses the complete records at the start of [p, p + n) into headers.
// Returns the bytes taken; bDamaged is set when a record is malformed (a
// record cut off at the end is left for the caller: more may follow).
size_t ParseRecords(const char* p, size_t n, CArticleHeaderList& headers, bool& bDamaged) {
  size_t pos = 0;
  std::string_view fields[HDR_FIELD_COUNT];
  while (n - pos >= kRecordPrefix) {
    const char* r = p + pos;
    WORD nLength = GetWord(r + 4);
    if (nLength < CArticleHeader::kFixedRecordLength) {
      bDamaged = true;
      return pos;
    }
    size_t end = pos + 6 + nLength;
    if (end > n) return pos;
    auto header = std::make_unique<CArticleHeader>();
    header->m_nArticle = GetDword(r);
    header->m_dwFlags = GetDword(r + 6);
    std::memcpy(header->m_szAttachment, r + 10, CArticleHeader::kAttachmentNameSize);
    header->m_szAttachment[CArticleHeader::kAttachmentNameSize - 1] = '\0';
    size_t at = pos + kRecordPrefix;
    bool ok = true;
    for (auto& field : fields) {
      if (end - at < 2) {
        ok = false;
        break;
      }
      WORD len = GetWord(p + at);
      at += 2;
      if (end - at < len) {
        ok = false;
        break;
      }
      field = std::string_view(p + at, len);
      at += len;
    }
    // The record's length must be exactly what its fields take.
    if (!ok || at != end || !header->SetFields(fields)) {
      bDamaged = true;
      return pos;
    }
    headers.push_back(std::move(header));
    pos = end;
  }
  return pos;
}

// The records are written and read through a buffer of this size, so a
// large group never needs its whole file in memory at once.
constexpr size_t kFileBuffer = 1 << 20;

}  // namespace

BOOL CNewsGroupItem::ReadHeaders(std::string_view bytes, DWORD nCount, CArticleHeaderList& headers) {
  headers.clear();
  if (bytes.size() < kFileHeaderSize || GetDword(bytes.data()) != kHeaderFileMagic) return FALSE;
  // The records run to the end of the file. The record's count is only a
  // hint: after a crash between writing the file and saving the records it
  // can be behind the file, which still holds every header.
  headers.reserve(std::min<size_t>(nCount, bytes.size() / (kRecordPrefix + 12)));
  bool bDamaged = false;
  size_t used =
      ParseRecords(bytes.data() + kFileHeaderSize, bytes.size() - kFileHeaderSize, headers, bDamaged);
  if (bDamaged || kFileHeaderSize + used != bytes.size()) {
    headers.clear();
    return FALSE;
  }
  return TRUE;
}

CNewsGroupItem::ReadResult CNewsGroupItem::ReadHeaderFile(CArticleHeaderList& headers,
                                                          NewsStoreNotes* pNotes) {
  headers.clear();
  const CString path = GetHeaderPath();
  std::FILE* f = m_nGroupId == 0 || path.IsEmpty() ? nullptr : std::fopen(path, "rb");
  if (!f) return ReadResult::Missing;
  // A small file needs no large buffer.
  long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  std::rewind(f);
  std::vector<char> buffer(
      size >= 0 && static_cast<size_t>(size) < kFileBuffer ? static_cast<size_t>(size) + 1 : kFileBuffer);
  size_t have = std::fread(buffer.data(), 1, buffer.size(), f);
  bool bDamaged = have < kFileHeaderSize || GetDword(buffer.data()) != kHeaderFileMagic;
  size_t pos = kFileHeaderSize;
  if (!bDamaged) headers.reserve(m_nHeaderCount);
  while (!bDamaged) {
    pos += ParseRecords(buffer.data() + pos, have - pos, headers, bDamaged);
    if (bDamaged) break;
    // Keep the part of a record the buffer cut, and read on behind it.
    std::memmove(buffer.data(), buffer.data() + pos, have - pos);
    have -= pos;
    pos = 0;
    size_t got = std::fread(buffer.data() + have, 1, buffer.size() - have, f);
    if (got == 0) {
      bDamaged = have != 0 || std::ferror(f);
      break;
    }
    have += got;
  }
  std::fclose(f);
  if (!bDamaged) return ReadResult::Ok;
  CArticleHeaderList().swap(headers);
  ForgetHeaderRange();
  CString aside = SetNewsFileAside(path);
  TRACE("news: %s is damaged; kept as %s\n", path.c_str(), aside.c_str());
  if (!aside.IsEmpty())
    AddNewsStoreNote(pNotes, NewsStoreStatus::HeadersDamaged, aside, m_pEntry ? m_pEntry->GetName() : "");
  return ReadResult::Damaged;
}

template <typename Emit>
void CNewsGroupItem::EmitHeaders(const CArticleHeaderList& headers, Emit emit) {
  // Without headers the record keeps the range they came from, and headers
  // deleted from either end leave its first and last article where they
  // were: they were fetched, and are not fetched again as new. (A merge
  // after the server numbered the group anew sets the range first.)
  if (!headers.empty()) {
    const DWORD nLowest = headers.front()->m_nArticle;
    m_nFirstArticle = m_nFirstArticle != 0 ? std::min(m_nFirstArticle, nLowest) : nLowest;
    m_nLastArticle = std::max(m_nLastArticle, headers.back()->m_nArticle);
  }
  m_nHeaderCount = static_cast<DWORD>(headers.size());
  std::string out;
  out.reserve(kFileHeaderSize);
  PutDword(out, kHeaderFileMagic);
  PutDword(out, m_nFirstArticle);
  PutDword(out, m_nLastArticle);
  emit(out);
  for (const auto& h : headers) {
    out.clear();
    PutDword(out, h->m_nArticle);
    PutWord(out, h->GetRecordLength());
    PutDword(out, h->m_dwFlags);
    out.append(h->m_szAttachment, CArticleHeader::kAttachmentNameSize);
    for (int i = 0; i < HDR_FIELD_COUNT; ++i) {
      std::string_view f = h->GetFieldView(i);
      PutWord(out, static_cast<WORD>(f.size()));
      out.append(f);
    }
    emit(out);
  }
}

void CNewsGroupItem::WriteHeaders(const CArticleHeaderList& headers, std::string& bytes) {
  bytes.clear();
  if (headers.empty()) return;
  EmitHeaders(headers, [&bytes](const std::string& piece) { bytes += piece; });
}

BOOL CNewsGroupItem::WriteHeaderFile(const CArticleHeaderList& headers, DWORD nId) {
  if (!m_pStore) return FALSE;
  CString name;
  name.Format("a%lu", static_cast<unsigned long>(nId));
  CString path = m_pStore->GetNewsPath(name);
  // A group whose headers were all deleted keeps its range in a file of no
  // records, so the articles are not fetched again as new, and a missing
  // file still means lost headers. Only a group with no range has no file.
  if (headers.empty() && m_nFirstArticle == 0 && m_nLastArticle == 0) {
    m_nHeaderCount = 0;
    return RemoveNewsFile(path);
  }
  const DWORD first = m_nFirstArticle, last = m_nLastArticle, count = m_nHeaderCount;
  CAtomicFileWriter writer(path);
  bool ok = writer.Open();
  if (ok) {
    size_t total = kFileHeaderSize;
    for (const auto& h : headers) total += 6 + h->GetRecordLength();
    std::string buffer;
    buffer.reserve(std::min(total, kFileBuffer));
    EmitHeaders(headers, [&](const std::string& piece) {
      buffer += piece;
      if (buffer.size() >= kFileBuffer - 0x10000) {
        ok = ok && writer.Write(buffer.data(), buffer.size());
        buffer.clear();
      }
    });
    ok = ok && writer.Write(buffer.data(), buffer.size()) && writer.Commit();
  }
  if (ok) return TRUE;
  m_nFirstArticle = first, m_nLastArticle = last, m_nHeaderCount = count;
  TRACE("news: cannot write %s\n", path.c_str());
  return FALSE;
}

BOOL CNewsGroupItem::LoadHeaders(CArticleHeaderList* pHeaders, NewsStoreNotes* pNotes) {
  // Headers read before stay, even when every one was deleted since: the
  // file still holds them until the record is flushed.
  if (m_nGroupId == 0 || (!pHeaders && (m_bHeadersLoaded || !m_headers.empty()))) return FALSE;
  CArticleHeaderList& target = pHeaders ? *pHeaders : m_headers;
  if (ReadHeaderFile(target, pNotes) == ReadResult::Missing) {
    ForgetHeaderRange();
    return FALSE;
  }
  if (pHeaders) return TRUE;
  m_bHeadersLoaded = true;
  if (m_headers.size() != m_nHeaderCount) {
    m_nHeaderCount = static_cast<DWORD>(m_headers.size());
    if (m_pStore) m_pStore->SetGroupsModified();
  }
  return TRUE;
}

DWORD CNewsGroupItem::LowestStoredArticle(const CArticleHeaderList* pStored) const {
  auto lowest = [](const CArticleHeaderList& headers) {
    DWORD n = 0;
    for (const auto& h : headers) n = n == 0 ? h->m_nArticle : std::min(n, h->m_nArticle);
    return n;
  };
  if (pStored) return lowest(*pStored);
  if (m_bHeadersLoaded || !m_headers.empty()) return lowest(m_headers);
  if (!m_checkStored.empty()) return lowest(m_checkStored);
  if (m_nGroupId == 0 || !m_pStore) return 0;
  // The records' numbers only, their texts skipped by their lengths.
  std::FILE* f = std::fopen(GetHeaderPath(), "rb");
  if (!f) return 0;
  DWORD magic = 0, first = 0, last = 0, n = 0;
  if (ReadDword(f, magic) && magic == kHeaderFileMagic && ReadDword(f, first) && ReadDword(f, last)) {
    for (DWORD number = 0; ReadDword(f, number);) {
      n = n == 0 ? number : std::min(n, number);
      unsigned char b[2];
      if (std::fread(b, 1, 2, f) != 2 ||
          std::fseek(f, GetWord(reinterpret_cast<const char*>(b)), SEEK_CUR) != 0)
        break;
    }
  }
  std::fclose(f);
  return n;
}

BOOL CNewsGroupItem::TakeNumberingCheck(DWORD nServerLast, DWORD nServerFirst) {
  // Below the oldest stored header (the record's first may lie lower, at
  // headers deleted since; with none stored it stands for them).
  const DWORD nLowest = LowestStoredArticle();
  const bool bBelowStored =
      nServerLast != 0 && m_nLastArticle != 0 && nServerLast < (nLowest != 0 ? nLowest : m_nFirstArticle);
  const bool bNew = m_checkedNumbering == Numbering::New;
  const bool bMoved = bNew && m_nCheckedLast != 0;
  m_nMovedFirst = bMoved ? m_nCheckedFirst : 0;
  m_nMovedLast = bMoved ? m_nCheckedLast : 0;
  m_bMovedLastKnown = bMoved && m_bCheckedLastKnown;
  m_bNumberedDown = !bMoved && (bNew || bBelowStored);
  // Without a check that found the stored articles the merge has only the
  // fetch to know a new numbering by, and compares its IDs with the store's;
  // without any verdict it may also leave the fetch to looks for them.
  m_bCompareIds = !m_bChecked || m_bNumberedDown;
  m_bMayLeave = !m_bChecked && !bBelowStored && nServerLast != 0;
  // A check of stored numbers that brought no row: the fetch asks them
  // again, its own rows then show whether the numbering holds.
  m_nRecheckFirst = !m_bChecked && m_nAskedLast != 0 && nServerLast >= m_nAskedFirst ? m_nAskedFirst : 0;
  m_bChecked = false;
  m_checkStored.clear();
  m_checkedNumbering = Numbering::Unknown;
  m_nCheckedFirst = m_nCheckedLast = 0;
  m_bCheckedLastKnown = false;
  m_nAskedFirst = m_nAskedLast = 0;
  m_probe = {};
  m_look = {};
  // The merge that follows knows what the server holds by this reply.
  m_nServerFirst = nServerLast != 0 ? nServerFirst : 0;
  m_nServerLast = nServerLast;
  return m_bNumberedDown || bMoved ? TRUE : FALSE;
}

BOOL CNewsGroupItem::GetMovedRange(DWORD& nFirst, DWORD& nLast, BOOL* pLastKnown) const {
  if (m_nMovedLast == 0) return FALSE;
  nFirst = m_nMovedFirst;
  nLast = m_nMovedLast;
  if (pLastKnown) *pLastKnown = m_bMovedLastKnown ? TRUE : FALSE;
  return TRUE;
}

BOOL CNewsGroupItem::TakeHeaderFileRange() {
  if (m_nGroupId == 0 || !m_pStore) return FALSE;
  std::FILE* f = std::fopen(GetHeaderPath(), "rb");
  if (!f) return FALSE;
  DWORD magic = 0, first = 0, last = 0;
  BOOL bChanged = FALSE;
  if (ReadDword(f, magic) && magic == kHeaderFileMagic && ReadDword(f, first) && ReadDword(f, last) &&
      (first != m_nFirstArticle || last != m_nLastArticle)) {
    // The records are counted by their lengths, their texts unread.
    DWORD count = 0;
    bool bWhole = true;
    for (;;) {
      DWORD number = 0;
      if (!ReadDword(f, number)) break;
      unsigned char b[2];
      if (std::fread(b, 1, 2, f) != 2 ||
          std::fseek(f, GetWord(reinterpret_cast<const char*>(b)), SEEK_CUR) != 0) {
        bWhole = false;
        break;
      }
      ++count;
    }
    if (bWhole && std::ftell(f) == AfxGetFileSize(f)) {
      m_nFirstArticle = first;
      m_nLastArticle = last;
      m_nHeaderCount = count;
      bChanged = TRUE;
    }
  }
  std::fclose(f);
  return bChanged;
}

void CNewsGroupItem::ForgetHeaderRange() {
  if (m_nFirstArticle == 0 && m_nLastArticle == 0 && m_nHeaderCount == 0) return;
  m_nFirstArticle = m_nLastArticle = m_nHeaderCount = 0;
  if (m_pStore) m_pStore->SetGroupsModified();
}

BOOL CNewsGroupItem::FindRecordInFile(DWORD nArticle, std::FILE* pFile) {
  if (std::fseek(pFile, static_cast<long>(kFileHeaderSize), SEEK_SET) != 0) return FALSE;
  for (;;) {
    DWORD number = 0;
    if (!ReadDword(pFile, number)) return FALSE;
    if (number == nArticle) return TRUE;
    unsigned char b[2];
    if (std::fread(b, 1, 2, pFile) != 2) return FALSE;
    if (std::fseek(pFile, GetWord(reinterpret_cast<const char*>(b)), SEEK_CUR) != 0) return FALSE;
  }
}

template <typename Change>
BOOL CNewsGroupItem::ChangeFlagsInFile(DWORD nArticle, Change change) {
  if (m_nGroupId == 0 || !m_pStore) return FALSE;
  std::FILE* f = std::fopen(GetHeaderPath(), "r+b");
  if (!f) return FALSE;
  BOOL bResult = FALSE;
  DWORD flags = 0;
  if (FindRecordInFile(nArticle, f) && std::fseek(f, 2, SEEK_CUR) == 0) {
    long pos = std::ftell(f);
    if (pos >= 0 && ReadDword(f, flags)) {
      bResult = change(flags);
      char b[4] = {static_cast<char>(flags), static_cast<char>(flags >> 8), static_cast<char>(flags >> 16),
                   static_cast<char>(flags >> 24)};
      if (std::fseek(f, pos, SEEK_SET) != 0 || std::fwrite(b, 1, 4, f) != 4) bResult = FALSE;
    }
  }
  if (std::fclose(f) != 0) bResult = FALSE;
  return bResult;
}

void CNewsGroupItem::MarkExpiredInFile(DWORD nArticle) {
  ChangeFlagsInFile(nArticle, [](DWORD& flags) {
    flags = (flags | HDR_EXPIRED) & ~static_cast<DWORD>(HDR_RETRIEVING);
    return TRUE;
  });
}

BOOL CNewsGroupItem::MarkBodyStoredInFile(DWORD nArticle) {
  return ChangeFlagsInFile(nArticle, [](DWORD& flags) {
    if (flags & HDR_HASBODY) {
      flags &= ~static_cast<DWORD>(HDR_RETRIEVING | HDR_MARKED | HDR_EXPIRED);
      return FALSE;
    }
    flags = (flags | HDR_HASBODY) & ~static_cast<DWORD>(HDR_RETRIEVING | HDR_MARKED | HDR_READ | HDR_EXPIRED);
    return TRUE;
  });
}

void CNewsGroupItem::MarkExpired(DWORD nArticle) {
  CArticleHeader* h = FindArticle(nArticle);
  if (!h) return;
  h->SetFlag(HDR_EXPIRED);
  h->ClearFlag(HDR_RETRIEVING);
  m_bModified = TRUE;
}

BOOL CNewsGroupItem::MarkBodyStored(DWORD nArticle) {
  CArticleHeader* h = FindArticle(nArticle);
  if (!h) return FALSE;
  BOOL bNew = FALSE;
  if (!h->TestFlag(HDR_HASBODY)) {
    h->SetFlag(HDR_HASBODY);
    h->ClearFlag(HDR_READ);
    m_bModified = TRUE;
    bNew = TRUE;
  }
  h->ClearFlag(HDR_RETRIEVING | HDR_MARKED);
  return bNew;
}

void CNewsGroupItem::UnmarkBodyStored(DWORD nArticle) {
  if (!IsLoaded()) {
    ChangeFlagsInFile(nArticle, [](DWORD& flags) {
      flags &= ~static_cast<DWORD>(HDR_HASBODY);
      return TRUE;
    });
    return;
  }
  if (CArticleHeader* h = FindArticle(nArticle)) {
    h->ClearFlag(HDR_HASBODY);
    m_bModified = TRUE;
  }
}

CArticleHeader* CNewsGroupItem::FindArticle(DWORD nArticle) const {
  // The headers are in article order; a file that is not falls back to a
  // walk.
  auto it =
      std::lower_bound(m_headers.begin(), m_headers.end(), nArticle,
                       [](const std::unique_ptr<CArticleHeader>& h, DWORD n) { return h->m_nArticle < n; });
  if (it != m_headers.end() && (*it)->m_nArticle == nArticle) {
    // The first of equal numbers.
    return it->get();
  }
  for (const auto& h : m_headers)
    if (h->m_nArticle == nArticle) return h.get();
  return nullptr;
}

int CNewsGroupItem::SetFlagsInArray(CArticleHeaderList& headers, DWORD dwMask, BOOL bSet) {
  for (auto& h : headers) {
    if (bSet)
      h->SetFlag(dwMask);
    else
      h->ClearFlag(dwMask);
  }
  return static_cast<int>(headers.size());
}

int CNewsGroupItem::MarkAllRead(CArticleHeaderList& headers) {
  return SetFlagsInArray(headers, HDR_READ, TRUE);
}

void CNewsGroupItem::SetFlags(DWORD dwMask, BOOL bSet, NewsStoreNotes* pNotes) {
  if (IsLoaded()) {
    SetFlagsInArray(m_headers, dwMask, bSet);
    m_bModified = TRUE;
    return;
  }
  CArticleHeaderList temp;
  if (LoadHeaders(&temp, pNotes) && !temp.empty()) {
    SetFlagsInArray(temp, dwMask, bSet);
    WriteHeaderFile(temp, m_nGroupId);
  }
}

BOOL CNewsGroupItem::CollectMarked(CArticleHeaderList& headers, CArticleHeaderRefs& out) {
  BOOL bAny = FALSE;
  for (auto& h : headers) {
    if (h->TestFlag(HDR_RETRIEVING) || !h->TestFlag(HDR_MARKED) || h->TestFlag(HDR_EXPIRED)) continue;
    out.push_back(h.get());
    h->SetFlag(HDR_RETRIEVING);
    bAny = TRUE;
  }
  return bAny;
}

void CNewsGroupItem::CollectMarkedLoaded(CArticleHeaderRefs& out) {
  if (m_nGroupId == 0) return;
  CollectMarked(m_headers, out);
  if (!out.empty()) m_bModified = TRUE;
}

void CNewsGroupItem::FreeHeaders() {
  CArticleHeaderList().swap(m_headers);
  m_bHeadersLoaded = false;
}

void CNewsGroupItem::FreeThreads() {
  for (auto& h : m_headers) h->m_pThread = nullptr;
  CArticleThreadList().swap(m_threads);
}

void CNewsGroupItem::FreeArticleText() {
  m_pArticleText.reset();
  m_nArticleTextSize = 0;
}

void CNewsGroupItem::FreeAll() {
  FreeArticleText();
  FreeThreads();
  FreeHeaders();
}
