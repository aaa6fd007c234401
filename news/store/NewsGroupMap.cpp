#include "news/store/NewsGroupMap.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "news/store/NewsFiles.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStore.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"

namespace {

constexpr UINT kReservedSize = 1024;
constexpr const char kFileName[] = "NEWSGRPS.DAT";
constexpr size_t kHeaderSize = 8 + kReservedSize;
// The record's own fields: id (4), subscribed (1), first, last and count
// (4 each), the reserved DWORD (4) and 32 reserved bytes.
constexpr size_t kRecordFields = 53;
// Where the reserved DWORD begins among them.
constexpr size_t kReservedAt = 17;
constexpr char kClassName[] = "CNewsGroupItem";
// The class tag of the file's first record: the class introduced by name.
const std::string& IntroducedTag() {
  static const std::string tag =
      std::string("\xFF\xFF\x00\x00", 4) + static_cast<char>(sizeof kClassName - 1) + '\0' + kClassName;
  return tag;
}
// The later records' tag, 0x8001: the first class the archive met.
constexpr std::string_view kLaterTag("\x01\x80", 2);

DWORD DwordAt(const std::string& bytes, size_t at) {
  return static_cast<DWORD>(static_cast<unsigned char>(bytes[at])) |
         static_cast<DWORD>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<DWORD>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<DWORD>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

bool IsGroupName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), CNewsGroupMap::IsGroupNameByte);
}

constexpr size_t npos = std::string::npos;

// The class tag at bytes[p]: the position after it, or npos.
size_t AfterClassTag(const std::string& bytes, size_t p) {
  if (bytes.compare(p, kLaterTag.size(), kLaterTag) == 0) return p + kLaterTag.size();
  if (bytes.compare(p, IntroducedTag().size(), IntroducedTag()) == 0) return p + IntroducedTag().size();
  return npos;
}

// How much a record's fields at bytes[p] are checked.
enum class Check {
  Whole,  // as every writer leaves them: the reserved bytes zero too
  Used,   // the fields the store uses: an id it can give, subscribed 0 or 1
};

// The record's fields at bytes[p], or null when a check fails. The held
// mark may stand in the reserved DWORD.
std::unique_ptr<CNewsGroupItem> FieldsAt(const std::string& bytes, size_t p, Check check) {
  if (p + kRecordFields > bytes.size()) return nullptr;
  const DWORD id = DwordAt(bytes, p);
  const auto subscribed = static_cast<unsigned char>(bytes[p + 4]);
  if (id > CNewsStore::kMaxGroupId || subscribed > 1) return nullptr;
  const DWORD reserved = DwordAt(bytes, p + kReservedAt);
  if (check == Check::Whole) {
    if (reserved != 0 && reserved != CNewsGroupItem::kHeldMark) return nullptr;
    // The name check, then zeros.
    for (size_t i = p + kReservedAt + 8; i < p + kRecordFields; ++i)
      if (bytes[i] != 0) return nullptr;
  }
  auto pItem = std::make_unique<CNewsGroupItem>();
  pItem->m_nGroupId = id;
  pItem->m_bSubscribed = subscribed;
  pItem->m_nFirstArticle = DwordAt(bytes, p + 5);
  pItem->m_nLastArticle = DwordAt(bytes, p + 9);
  pItem->m_nHeaderCount = DwordAt(bytes, p + 13);
  pItem->m_nReserved = reserved == CNewsGroupItem::kHeldMark ? reserved : 0;
  pItem->m_nNameCheck = DwordAt(bytes, p + kReservedAt + 4);
  return pItem;
}

// One group record as the map's writer stores it, at bytes[at]: the name
// (a one-byte length and up to 254 bytes of a group name), the class tag
// and the fields. The record and its length, or null when anything fails a
// check.
std::unique_ptr<CNewsGroupItem> RecordAt(const std::string& bytes, size_t at, Check check, CString& name,
                                         size_t& length) {
  const size_t n = bytes.size();
  if (at >= n) return nullptr;
  const size_t nameLength = static_cast<unsigned char>(bytes[at]);
  if (nameLength == 0xFF || at + 1 + nameLength > n ||
      !IsGroupName(std::string_view(bytes).substr(at + 1, nameLength)))
    return nullptr;
  const size_t p = AfterClassTag(bytes, at + 1 + nameLength);
  if (p == npos) return nullptr;
  auto pItem = FieldsAt(bytes, p, check);
  if (!pItem) return nullptr;
  name = CString(bytes.substr(at + 1, nameLength));
  length = p + kRecordFields - at;
  return pItem;
}

// The group files in the news directory, by id: a<id>, a<id>.art, a<id>.KIL.
std::set<DWORD> IdsOfFiles(const CString& newsDir) {
  std::set<DWORD> ids;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(newsDir.c_str(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 2 || name[0] != 'a') continue;
    size_t digits = 1;
    while (digits < name.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(name[digits])))
      ++digits;
    const std::string_view rest = std::string_view(name).substr(digits);
    if (digits == 1 || (!rest.empty() && rest != ".art" && rest != ".KIL")) continue;
    const DWORD id = static_cast<DWORD>(std::stoul(name.substr(1, digits - 1)));
    if (id != 0 && id <= CNewsStore::kMaxGroupId) ids.insert(id);
  }
  return ids;
}

// The first and last article a header file says it holds; false when it
// has no such header.
bool HeaderFileRange(const CString& path, DWORD& first, DWORD& last) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char b[12];
  const bool ok = std::fread(b, 1, sizeof b, f) == sizeof b;
  std::fclose(f);
  if (!ok) return false;
  const std::string bytes(reinterpret_cast<const char*>(b), sizeof b);
  if (DwordAt(bytes, 0) != CNewsGroupItem::kHeaderFileMagic) return false;
  first = DwordAt(bytes, 4);
  last = DwordAt(bytes, 8);
  return true;
}

// Where the first record's name begins: after the map's count, a WORD (or
// 0xFFFF and a DWORD).
size_t FirstRecordAt(const std::string& bytes) {
  return kHeaderSize + (bytes.compare(kHeaderSize, 2, "\xFF\xFF", 2) == 0 ? 6 : 2);
}

}  // namespace

CNewsGroupMap::~CNewsGroupMap() { RemoveAllItems(); }

bool CNewsGroupMap::HasHeaderRange(DWORD nId) const {
  if (nId == 0 || !m_pStore) return false;
  CString name;
  name.Format("a%lu", static_cast<unsigned long>(nId));
  DWORD first = 0, last = 0;
  return HeaderFileRange(m_pStore->GetNewsPath(name), first, last) && last != 0;
}

bool CNewsGroupMap::ReadIsWhole(const std::string& bytes) const {
  std::set<DWORD> ids;
  std::set<std::string> names;
  auto plausible = [&](const CString& name, const CNewsGroupItem& item) {
    names.insert(name.str());
    if (item.m_nGroupId != 0) ids.insert(item.m_nGroupId);
    // No writer leaves a record that says nothing, and a record's range is
    // none only while its header file holds none.
    if (item.IsEmpty()) return false;
    return !(item.m_nFirstArticle == 0 && item.m_nLastArticle == 0 && HasHeaderRange(item.m_nGroupId));
  };
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    if (!plausible(name, *static_cast<const CNewsGroupItem*>(p))) return false;
  }
  for (const auto& [name, pItem] : m_damagedNames)
    if (!plausible(name, *pItem)) return false;
  // A whole record the read did not take, whose header file is there and
  // no record claims: the count before the records was damaged.
  if (bytes.size() < kHeaderSize + 2) return true;
  for (size_t at = FirstRecordAt(bytes); at < bytes.size();) {
    CString name;
    size_t length = 0;
    std::unique_ptr<CNewsGroupItem> pItem = RecordAt(bytes, at, Check::Whole, name, length);
    if (!pItem) {
      ++at;
      continue;
    }
    const DWORD id = pItem->m_nGroupId;
    if (!names.count(name.str()) && id != 0 && !ids.count(id) && m_pStore) {
      CString file;
      file.Format("a%lu", static_cast<unsigned long>(id));
      if (AfxFileExists(m_pStore->GetNewsPath(file))) return false;
    }
    at += length;
  }
  return true;
}

CString CNewsGroupMap::GetPath() const { return m_pStore ? m_pStore->GetNewsPath(kFileName) : CString(); }

CString CNewsGroupMap::CopyFileAside() const {
  const CString path = GetPath();
  const CString aside = SetNewsFileAside(path, AfxAside::Copy);
  return aside.IsEmpty() ? path : aside;
}

CNewsGroupItem* CNewsGroupMap::FindItem(const char* pszName) const {
  CObject* p = nullptr;
  return pszName && Lookup(pszName, p) ? static_cast<CNewsGroupItem*>(p) : nullptr;
}

void CNewsGroupMap::AddItem(const char* pszName, CNewsGroupItem* pItem) { SetAt(pszName, pItem); }

void CNewsGroupMap::DeleteItem(const char* pszName) {
  CNewsGroupItem* pItem = FindItem(pszName);
  if (!pItem) return;
  RemoveKey(pszName);
  delete pItem;
}

bool CNewsGroupMap::HoldDamagedName(const CString& name, std::unique_ptr<CNewsGroupItem> pItem) {
  const bool bNew = pItem->m_nReserved != CNewsGroupItem::kHeldMark;
  pItem->m_nReserved = CNewsGroupItem::kHeldMark;
  m_damagedNames.emplace_back(name, std::move(pItem));
  return bNew;
}

BOOL CNewsGroupMap::Save() {
  if (!m_pStore) return FALSE;
  BOOL bOk = SaveNewsArchive(GetPath(), [this](CArchive& ar) {
    ar << kMagic << m_pStore->GetLastGroupId();
    static const BYTE zeros[kReservedSize] = {};
    ar.Write(zeros, kReservedSize);
    SerializeGroups(ar, m_pStore);
  });
  if (!bOk) TRACE("news: cannot write %s\n", GetPath().c_str());
  return bOk;
}

BOOL CNewsGroupMap::Load(NewsStoreResult* pResult) {
  RemoveAllItems();
  m_damagedNames.clear();
  if (!m_pStore) return TRUE;
  const CString path = GetPath();
  NewsArchiveRead result = LoadNewsArchive(path, 4096, [this](CArchive& ar) {
    DWORD magic = 0, last = 0;
    ar >> magic >> last;
    BYTE reserved[kReservedSize];
    if (ar.Read(reserved, kReservedSize) != kReservedSize)
      AfxThrowArchiveException(CArchiveException::endOfFile);
    if (magic != kMagic) AfxThrowArchiveException(CArchiveException::generic);
    m_pStore->SetLastGroupId(last);
    SerializeGroups(ar, m_pStore);
  });
  if (result == NewsArchiveRead::Missing) {
    m_pStore->SetLastGroupId(0);
    return TRUE;
  }
  std::string bytes;
  const bool bBytes = ReadNewsFile(path, bytes) != FALSE;
  // Records held under damaged names before are no new damage. Bytes that
  // read as plausible values can be damage all the same: a count of none,
  // a record without id or subscription (see ReadIsWhole).
  bool bImplausible = false;
  if (result == NewsArchiveRead::Read &&
      std::all_of(m_damagedNames.begin(), m_damagedNames.end(),
                  [](const auto& held) { return held.second->m_nReserved == CNewsGroupItem::kHeldMark; })) {
    bImplausible = bBytes && !ReadIsWhole(bytes);
    if (!bImplausible) {
      TakeHeaderFileRanges();
      return TRUE;
    }
  }
  // What could be read stays, with every later record that is whole.
  int nKept = GetCount() + static_cast<int>(m_damagedNames.size());
  if ((result == NewsArchiveRead::Damaged || bImplausible) && bBytes) nKept = SalvageGroups(bytes);
  TakeHeaderFileRanges();
  // A copy of the damaged file goes aside first; then what survived takes
  // its place in one step, so a crash from now on finds the survivors, and
  // never no file. Records read under damaged names are not in the map yet:
  // the file is written once the store has tried to name them
  // (CNewsGroupStore::RecoverDamagedNames), before the user is told. With
  // nothing kept the file itself goes aside.
  CString aside;
  bool bWritten = false;
  if (!m_damagedNames.empty()) {
    aside = SetNewsFileAside(path, AfxAside::Copy);
  } else if (nKept > 0) {
    const AfxMendedFile mended = AfxMendDamagedFile(path, [this] { return Save(); });
    aside = mended.strAside;
    bWritten = mended.bWritten;
  } else {
    aside = SetNewsFileAside(path);
  }
  TRACE("news: %s is damaged; %d records kept; the file is kept as %s\n", path.c_str(), nKept, aside.c_str());
  if (!bWritten) m_pStore->SetGroupsModified();
  SetNewsStoreResult(pResult, NewsStoreStatus::GroupsDamaged, aside.IsEmpty() ? path : aside);
  return TRUE;
}

int CNewsGroupMap::SalvageGroups(const std::string& bytes) {
  if (bytes.size() < kHeaderSize + 2) return GetCount();
  // The records the archive read before the damage are found again here,
  // and one it took from damaged bytes is not. A damaged magic is no reason
  // to lose them: only records that read whole are found.
  RemoveAllItems();
  const bool bMagic = DwordAt(bytes, 0) == kMagic;
  DWORD nHighest = bMagic && DwordAt(bytes, 4) <= CNewsStore::kMaxGroupId ? DwordAt(bytes, 4) : 0;
  // Records that read as written, and those taken from damaged bytes.
  struct Found {
    CString name;
    std::unique_ptr<CNewsGroupItem> pItem;
    bool bNamed;     // its name is its own (and it is no damaged one)
    bool bFieldsOk;  // its id and range read as written
    // As the damaged bytes give them.
    DWORD rawFirst = 0, rawLast = 0;
  };
  std::vector<Found> found;
  const size_t start = FirstRecordAt(bytes);
  for (size_t at = start; at < bytes.size();) {
    CString name;
    size_t length = 0;
    // Garbage in the reserved bytes alone harms nothing the store uses.
    if (std::unique_ptr<CNewsGroupItem> pItem = RecordAt(bytes, at, Check::Used, name, length)) {
      const bool bHeld = pItem->m_nReserved == CNewsGroupItem::kHeldMark;
      at += length;
      // Zeros read as a record that says nothing, which no writer leaves:
      // its id and subscription were damaged. Its files are found as for a
      // damaged record's.
      if (pItem->IsEmpty()) {
        pItem->m_bSubscribed = 1;
        found.push_back({name, std::move(pItem), !bHeld, false});
        continue;
      }
      // A range of none while its header file holds one: the bytes after
      // its id were damaged, its subscription with them.
      if (pItem->m_nFirstArticle == 0 && pItem->m_nLastArticle == 0 && HasHeaderRange(pItem->m_nGroupId))
        pItem->m_bSubscribed = 1;
      found.push_back({name, std::move(pItem), !bHeld, true});
      continue;
    }
    // A damaged record runs to the next record that reads whole; it ends
    // with its fields, after its class tag and a name.
    size_t next = at + 1;
    while (next < bytes.size() && !RecordAt(bytes, next, Check::Whole, name, length)) ++next;
    const size_t tagLength = at == start ? IntroducedTag().size() : kLaterTag.size();
    if (next - at >= 2 + tagLength + kRecordFields) {
      const size_t fields = next - kRecordFields, tag = fields - tagLength;
      auto pItem = std::make_unique<CNewsGroupItem>();
      const DWORD id = DwordAt(bytes, fields);
      const auto subscribed = static_cast<unsigned char>(bytes[fields + 4]);
      // Damage over its class tag may reach into the fields behind it.
      const bool bTagOk = AfterClassTag(bytes, tag) == fields;
      pItem->m_nGroupId = id <= CNewsStore::kMaxGroupId ? id : 0;
      // A subscription byte that may be damaged counts as subscribed: the
      // group then shows, and the user can leave it.
      pItem->m_bSubscribed = subscribed <= 1 && bTagOk ? subscribed : 1;
      // Its range is what its header file says, if the id finds one.
      const std::string_view nameBytes = std::string_view(bytes).substr(at + 1, tag - at - 1);
      const bool bNamed =
          static_cast<unsigned char>(bytes[at]) == nameBytes.size() && IsGroupName(nameBytes) && bTagOk;
      // A record that never had files (no id, no range) needs none.
      const bool bNoFiles =
          bTagOk && id == 0 && DwordAt(bytes, fields + 5) == 0 && DwordAt(bytes, fields + 9) == 0;
      found.push_back({CString(nameBytes.substr(0, std::min<size_t>(nameBytes.size(), 0xFE))),
                       std::move(pItem), bNamed, bNoFiles, DwordAt(bytes, fields + 5),
                       DwordAt(bytes, fields + 9)});
    }
    at = next;
  }

  // Ids: each record keeps its own when its files bear it out; one whose id
  // is damaged takes the files nothing else claims that fit it.
  std::set<DWORD> claimed;
  for (const Found& f : found)
    if (f.bFieldsOk && f.pItem->m_nGroupId != 0) claimed.insert(f.pItem->m_nGroupId);
  std::set<DWORD> orphans = m_pStore ? IdsOfFiles(m_pStore->GetNewsDir()) : std::set<DWORD>();
  for (Found& f : found) {
    const DWORD id = f.pItem->m_nGroupId;
    if (f.bFieldsOk || id == 0 || claimed.count(id) || !orphans.count(id)) continue;
    claimed.insert(id);
    f.bFieldsOk = true;
  }
  for (DWORD id : claimed) orphans.erase(id);
  for (Found& f : found) {
    if (f.bFieldsOk) continue;
    f.pItem->m_nGroupId = 0;
    // The files that fit: by the range their header file holds, else by
    // the group their articles name, else the only ones nothing claims.
    std::vector<DWORD> fit;
    if (f.rawLast != 0 && f.rawFirst <= f.rawLast && m_pStore) {
      for (DWORD id : orphans) {
        DWORD first = 0, last = 0;
        CString name;
        name.Format("a%lu", static_cast<unsigned long>(id));
        if (HeaderFileRange(m_pStore->GetNewsPath(name), first, last) && first == f.rawFirst &&
            last == f.rawLast)
          fit.push_back(id);
      }
    }
    if (fit.size() != 1 && f.bNamed && m_pStore) {
      fit.clear();
      for (DWORD id : orphans) {
        CNewsGroupItem probe(m_pStore, nullptr);
        probe.m_nGroupId = id;
        const std::vector<std::string> names = probe.GroupNamesInArticles();
        if (std::find(names.begin(), names.end(), f.name.str()) != names.end()) fit.push_back(id);
      }
    }
    if (fit.size() != 1 && orphans.size() == 1) fit.assign(orphans.begin(), orphans.end());
    if (fit.size() != 1) continue;
    f.pItem->m_nGroupId = fit.front();
    orphans.erase(fit.front());
  }

  std::unordered_set<DWORD> ids;
  int nFound = 0;
  for (Found& f : found) {
    std::unique_ptr<CNewsGroupItem>& pItem = f.pItem;
    // A name found before, or an id whose files another record owns.
    if ((f.bNamed && FindItem(f.name)) || (pItem->m_nGroupId != 0 && !ids.insert(pItem->m_nGroupId).second))
      continue;
    // Nothing names a damaged record without files: nothing to keep.
    if (!f.bNamed && pItem->m_nGroupId == 0) continue;
    nHighest = std::max(nHighest, pItem->m_nGroupId);
    pItem->SetStore(m_pStore);
    if (f.bNamed) {
      pItem->m_nReserved = 0;
      SetAt(f.name, pItem.release());
    } else {
      pItem->m_nReserved = CNewsGroupItem::kHeldMark;
      m_damagedNames.emplace_back(f.name, std::move(pItem));
    }
    ++nFound;
  }
  // Ids handed out before stay taken.
  m_pStore->SetLastGroupId(nHighest);
  return nFound;
}

void CNewsGroupMap::SerializeGroups(CArchive& ar, CNewsStore* pStore) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(GetCount() + m_damagedNames.size()));
    for (POSITION pos = GetStartPosition(); pos;) {
      CString name;
      CObject* p = nullptr;
      GetNextAssoc(pos, name, p);
      // Held records keep the check of the name they were saved under.
      static_cast<CNewsGroupItem*>(p)->m_nNameCheck = CNewsGroupItem::NameCheck(name.str());
      ar << name;
      ar.WriteObject(p);
    }
    for (const auto& [name, pItem] : m_damagedNames) {
      ar << name;
      ar.WriteObject(pItem.get());
    }
    return;
  }
  DWORD n = ar.ReadCount();
  // Objects this load has made: an archive can name one again by reference,
  // which would give two names one record (or a deleted one).
  std::unordered_set<CObject*> seen;
  std::set<std::string> shared;
  while (n-- > 0) {
    CString name;
    ar >> name;
    CObject* p = ar.ReadObject(RUNTIME_CLASS(CNewsGroupItem));
    // The writer stores a record under a name, never a null: either is a
    // sign of damaged bytes read as a record, and the rest would be lost
    // without a word.
    if (!p || name.IsEmpty()) {
      delete p;
      AfxThrowArchiveException(CArchiveException::badIndex);
    }
    if (!seen.insert(p).second) AfxThrowArchiveException(CArchiveException::badIndex);
    auto* pItem = static_cast<CNewsGroupItem*>(p);
    // An id the store never gives, or a subscription byte no writer
    // leaves, is damage: the bytes read on would be taken for a record.
    if (pItem->m_nGroupId > CNewsStore::kMaxGroupId || pItem->m_bSubscribed > 1) {
      delete p;
      AfxThrowArchiveException(CArchiveException::badIndex);
    }
    pItem->SetStore(pStore);
    if (!IsGroupName(name.str()) || pItem->m_nReserved == CNewsGroupItem::kHeldMark) {
      // The rest reads on; this record waits for the list to name it.
      m_damagedNames.emplace_back(name, std::unique_ptr<CNewsGroupItem>(pItem));
      continue;
    }
    // Two records under one name: damage wrote one group's name over
    // another's, and neither tells which it is. Both are held until their
    // articles do (a first fetch, CNewsGroupStore::MergeFirstHeaders).
    pItem->m_nReserved = 0;
    if (CNewsGroupItem* pFirst = FindItem(name)) {
      RemoveKey(name);
      shared.insert(name.str());
      m_damagedNames.emplace_back(name, std::unique_ptr<CNewsGroupItem>(pFirst));
    }
    if (shared.count(name.str())) {
      m_damagedNames.emplace_back(name, std::unique_ptr<CNewsGroupItem>(pItem));
      continue;
    }
    SetAt(name, pItem);
  }
}

void CNewsGroupMap::TakeHeaderFileRanges() {
  bool bChanged = false;
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    bChanged = static_cast<CNewsGroupItem*>(p)->TakeHeaderFileRange() || bChanged;
  }
  for (const auto& held : m_damagedNames) bChanged = held.second->TakeHeaderFileRange() || bChanged;
  if (bChanged && m_pStore) m_pStore->SetGroupsModified();
}

std::vector<DWORD> CNewsGroupMap::UnclaimedHeaderFiles() const {
  std::vector<DWORD> out;
  if (!m_pStore) return out;
  std::set<DWORD> claimed;
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    claimed.insert(static_cast<CNewsGroupItem*>(p)->m_nGroupId);
  }
  for (const auto& held : m_damagedNames) claimed.insert(held.second->m_nGroupId);
  for (DWORD id : IdsOfFiles(m_pStore->GetNewsDir())) {
    CString name;
    name.Format("a%lu", static_cast<unsigned long>(id));
    if (!claimed.count(id) && AfxFileExists(m_pStore->GetNewsPath(name))) out.push_back(id);
  }
  return out;
}

void CNewsGroupMap::FlushAll() {
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    static_cast<CNewsGroupItem*>(p)->Flush();
  }
}

void CNewsGroupMap::RemoveAllItems() {
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    delete p;
  }
  RemoveAll();
  m_damagedNames.clear();
}

BOOL CNewsGroupMap::DropUnlinked() {
  return HoldUnlisted([this](const CString& name) { return FindItem(name)->GetEntry() != nullptr; });
}

BOOL CNewsGroupMap::HoldUnlisted(const std::function<bool(const CString&)>& listed) {
  std::vector<CString> unlisted;
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    if (!listed(name)) unlisted.push_back(name);
  }
  for (const CString& name : unlisted) {
    CNewsGroupItem* pItem = FindItem(name);
    if (pItem->m_nGroupId == 0) {
      DeleteItem(name);
      continue;
    }
    RemoveKey(name);
    pItem->SetEntry(nullptr);
    HoldDamagedName(name, std::unique_ptr<CNewsGroupItem>(pItem));
  }
  return unlisted.empty() ? FALSE : TRUE;
}
