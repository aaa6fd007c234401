#include "news/store/NewsGroupMap.h"

#include <algorithm>
#include <memory>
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
// The record's own fields: id, subscribed, first, last, count, reserved
// DWORD and 32 reserved bytes.
constexpr size_t kRecordFields = 49;
constexpr char kClassName[] = "CNewsGroupItem";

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

// The class tag at bytes[p] (the class introduced by name, or its later tag
// 0x8001): the position after it, or npos.
size_t AfterClassTag(const std::string& bytes, size_t p) {
  static const std::string introduced =
      std::string("\xFF\xFF\x00\x00", 4) + static_cast<char>(sizeof kClassName - 1) + '\0' + kClassName;
  if (bytes.compare(p, 2, "\x01\x80", 2) == 0) return p + 2;
  if (bytes.compare(p, introduced.size(), introduced) == 0) return p + introduced.size();
  return npos;
}

// The 49 bytes of a record's fields at bytes[p] as every writer leaves
// them: an id the store can give, subscribed 0 or 1, the reserved bytes
// zero (the held mark allowed with bHeld). Null when a check fails.
std::unique_ptr<CNewsGroupItem> FieldsAt(const std::string& bytes, size_t p, bool bHeld) {
  if (p + kRecordFields > bytes.size()) return nullptr;
  const DWORD id = DwordAt(bytes, p);
  const auto subscribed = static_cast<unsigned char>(bytes[p + 4]);
  if (id > CNewsStore::kMaxGroupId || subscribed > 1) return nullptr;
  const DWORD reserved = DwordAt(bytes, p + 17);
  if (reserved != 0 && !(bHeld && reserved == CNewsGroupItem::kHeldMark)) return nullptr;
  for (size_t i = p + 21; i < p + kRecordFields; ++i)
    if (bytes[i] != 0) return nullptr;
  auto pItem = std::make_unique<CNewsGroupItem>();
  pItem->m_nGroupId = id;
  pItem->m_bSubscribed = subscribed;
  pItem->m_nFirstArticle = DwordAt(bytes, p + 5);
  pItem->m_nLastArticle = DwordAt(bytes, p + 9);
  pItem->m_nHeaderCount = DwordAt(bytes, p + 13);
  pItem->m_nReserved = reserved;
  return pItem;
}

// One group record as the map's writer stores it, at bytes[at]: the name
// (a one-byte length and up to 254 bytes of a group name), the class tag
// and the fields. The record and its length, or null when anything fails a
// check.
std::unique_ptr<CNewsGroupItem> RecordAt(const std::string& bytes, size_t at, CString& name, size_t& length) {
  const size_t n = bytes.size();
  if (at >= n) return nullptr;
  const size_t nameLength = static_cast<unsigned char>(bytes[at]);
  if (nameLength == 0xFF || at + 1 + nameLength > n ||
      !IsGroupName(std::string_view(bytes).substr(at + 1, nameLength)))
    return nullptr;
  const size_t p = AfterClassTag(bytes, at + 1 + nameLength);
  if (p == npos) return nullptr;
  auto pItem = FieldsAt(bytes, p, false);
  if (!pItem) return nullptr;
  name = CString(bytes.substr(at + 1, nameLength));
  length = p + kRecordFields - at;
  return pItem;
}

}  // namespace

CNewsGroupMap::~CNewsGroupMap() { RemoveAllItems(); }

CString CNewsGroupMap::GetPath() const { return m_pStore ? m_pStore->GetNewsPath(kFileName) : CString(); }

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
  // Records held under damaged names before are no new damage.
  if (result == NewsArchiveRead::Read &&
      std::all_of(m_damagedNames.begin(), m_damagedNames.end(),
                  [](const auto& held) { return held.second->m_nReserved == CNewsGroupItem::kHeldMark; })) {
    TakeHeaderFileRanges();
    return TRUE;
  }
  // What could be read stays, with every later record that is whole.
  int nKept = GetCount();
  std::string bytes;
  if (result == NewsArchiveRead::Damaged && ReadNewsFile(path, bytes)) nKept = SalvageGroups(bytes);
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
  // Only a file of this format: a damaged header gives nothing to go on.
  if (bytes.size() < kHeaderSize || DwordAt(bytes, 0) != kMagic) return GetCount();
  // The records the archive read before the damage are found again here,
  // and one it took from damaged bytes is not.
  RemoveAllItems();
  std::unordered_set<DWORD> ids;
  DWORD nHighest = DwordAt(bytes, 4);
  int nFound = 0;
  auto keep = [&](const CString& name, std::unique_ptr<CNewsGroupItem> pItem) {
    // A name found before, or an id whose files another record owns.
    const bool bNamed = IsGroupName(name.str());
    if ((bNamed && FindItem(name)) || (pItem->m_nGroupId != 0 && !ids.insert(pItem->m_nGroupId).second)) return;
    nHighest = std::max(nHighest, pItem->m_nGroupId);
    pItem->SetStore(m_pStore);
    if (bNamed) {
      pItem->m_nReserved = 0;
      SetAt(name, pItem.release());
    } else {
      m_damagedNames.emplace_back(name, std::move(pItem));
    }
    ++nFound;
  };
  // Where the next record's name begins (its length byte): after the map's
  // count, a WORD (or 0xFFFF and a DWORD).
  size_t nameAt = kHeaderSize + 2;
  if (bytes.compare(kHeaderSize, 2, "\xFF\xFF", 2) == 0) nameAt += 4;
  // A record that fails its checks is passed over byte by byte until the
  // next one that passes them.
  for (size_t at = kHeaderSize; at < bytes.size();) {
    CString name;
    size_t length = 0;
    if (std::unique_ptr<CNewsGroupItem> pItem = RecordAt(bytes, at, name, length)) {
      at += length;
      nameAt = at;
      keep(name, std::move(pItem));
      continue;
    }
    // A record whose name is damaged is found by its tag and fields; its
    // name is what lies between the record before it and the tag.
    const size_t fields = at > nameAt + 1 ? AfterClassTag(bytes, at) : npos;
    std::unique_ptr<CNewsGroupItem> pFound = fields != npos ? FieldsAt(bytes, fields, true) : nullptr;
    if (!pFound) {
      ++at;
      continue;
    }
    const size_t nameLength = std::min<size_t>(at - nameAt - 1, 0xFE);
    name = CString(std::string_view(bytes).substr(at - nameLength, nameLength));
    at = fields + kRecordFields;
    nameAt = at;
    keep(name, std::move(pFound));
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
    pItem->SetStore(pStore);
    if (!IsGroupName(name.str())) {
      // The rest reads on; this record waits for the list to name it.
      m_damagedNames.emplace_back(name, std::unique_ptr<CNewsGroupItem>(pItem));
      continue;
    }
    if (FindItem(name)) {
      delete p;
      continue;
    }
    pItem->m_nReserved = 0;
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
  std::vector<CString> unlinked;
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    if (!static_cast<CNewsGroupItem*>(p)->GetEntry()) unlinked.push_back(name);
  }
  for (const CString& name : unlinked) DeleteItem(name);
  return unlinked.empty() ? FALSE : TRUE;
}
