// The news store's groups: the all-groups list and its files NEWSGRPS.LST
// and NG.LST, and the group records with the subscribed list.

#include "news/store/NewsGroupStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <set>
#include <string>
#include <unordered_map>

#include "net/SortedStringList.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsGroupItem.h"
#include "platform/core/Collections.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/Time.h"

namespace {

constexpr const char kListFile[] = "NEWSGRPS.LST";
constexpr const char kBackupFile[] = "NG.LST";
constexpr size_t kReservedSize = 1024;
constexpr size_t kListHeaderSize = 8 + CNewsGroupStore::kListTimeSize + kReservedSize;
constexpr size_t kMaxName = 0xFFFF;

void PutDword(std::string& out, DWORD v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
               static_cast<char>(v >> 24)};
  out.append(b, 4);
}

DWORD GetDword(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
         static_cast<DWORD>(b[3]) << 24;
}

std::string_view NameOf(const std::unique_ptr<CGroupEntry>& e) { return e->GetNameView(); }
std::string_view NameOf(const std::string& s) { return s; }

bool CopyWholeFile(const CString& from, const CString& to) {
  std::string bytes;
  return ReadNewsFile(from, bytes) && AfxWriteFileAtomic(to, bytes);
}

}  // namespace

CNewsGroupStore::CNewsGroupStore() { m_groupMap.SetStore(this); }

CNewsGroupStore::~CNewsGroupStore() {
  m_subscribed.clear();
  m_groupMap.RemoveAllItems();
  FreeGroupList();
}

// Names go in as they come, in order, each once; a name the format cannot
// hold (empty, or longer than a WORD counts) is left out.
template <typename Names>
std::string CNewsGroupStore::ListFileBytes(const Names& names, const char* pszTime) {
  std::string bytes(kListHeaderSize, '\0');
  DWORD count = 0;
  std::string_view previous;
  bool bFirst = true;
  for (const auto& item : names) {
    std::string_view name = NameOf(item);
    if (name.empty() || name.size() > kMaxName || (!bFirst && name == previous)) continue;
    bytes.push_back(static_cast<char>(name.size() & 0xFF));
    bytes.push_back(static_cast<char>(name.size() >> 8));
    bytes.append(name);
    previous = name;
    bFirst = false;
    ++count;
  }
  std::string head;
  PutDword(head, kListMagic);
  PutDword(head, count);
  head.append(pszTime, kListTimeSize);
  bytes.replace(0, head.size(), head);
  return bytes;
}

void CNewsGroupStore::FormatListTime(char* pszBuffer) {
  std::time_t now = static_cast<std::time_t>(CTime::GetCurrentTime().GetTime());
  std::tm t{};
  gmtime_r(&now, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%.2d%.2d%.2d %.2d%.2d%.2d GMT", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::copy_n(text, kListTimeSize - 1, pszBuffer);
  pszBuffer[kListTimeSize - 1] = '\0';
}

BOOL CNewsGroupStore::WriteListFiles(const std::string& bytes) {
  if (!AfxWriteFileAtomic(GetNewsPath(kListFile), bytes)) return FALSE;
  const CString backup = GetNewsPath(kBackupFile);
  BOOL bExisted = AfxFileExists(backup);
  if (bExisted) AfxSetFileReadOnly(backup, FALSE);
  if (AfxWriteFileAtomic(backup, bytes)) {
    AfxSetFileReadOnly(backup, TRUE);
    m_bRestoring = FALSE;
  } else if (bExisted) {
    AfxSetFileReadOnly(backup, TRUE);
  }
  return TRUE;
}

BOOL CNewsGroupStore::SaveGroupList() {
  char time[kListTimeSize];
  std::copy(std::begin(m_szListTime), std::end(m_szListTime), time);
  return WriteListFiles(ListFileBytes(m_groups, time));
}

BOOL CNewsGroupStore::WriteGroupList(CSortedStringList* pList) {
  std::unique_ptr<CSortedStringList> list(pList);
  if (!list) return FALSE;
  char time[kListTimeSize];
  FormatListTime(time);
  try {
    // The records of the groups the new list drops are held and written
    // before it: a stop before the next save must not find them unlisted,
    // which reads as damage.
    const std::vector<std::string>& names = list->Names();
    if (m_groupMap.HoldUnlisted([&names](const CString& name) {
          return std::binary_search(names.begin(), names.end(), name.str());
        })) {
      BuildSubscribedList();
      SetGroupsModified();
      SaveGroups();
    }
    if (!WriteListFiles(ListFileBytes(names, time))) return FALSE;
    m_bListReplaced = TRUE;
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL CNewsGroupStore::MergeNewGroups(CSortedStringList* pNew) {
  std::unique_ptr<CSortedStringList> newGroups(pNew);
  if (!newGroups || newGroups->IsEmpty()) return FALSE;
  // Both lists are sorted: one pass, a name in both written once.
  auto merged = std::make_unique<CSortedStringList>();
  const std::vector<std::string>& added = newGroups->Names();
  size_t a = 0, n = 0;
  while (a < m_groups.size() || n < added.size()) {
    std::string_view name;
    if (n >= added.size() || (a < m_groups.size() && m_groups[a]->GetNameView() <= added[n])) {
      name = m_groups[a++]->GetNameView();
    } else {
      name = added[n++];
    }
    if (merged->IsEmpty() || merged->Names().back() != name) merged->Insert(name);
  }
  WriteGroupList(merged.release());
  return TRUE;
}

int CNewsGroupStore::ParseGroupList(std::string_view bytes, NewsStoreResult* pResult) {
  if (bytes.size() < kListHeaderSize || GetDword(bytes.data()) != kListMagic) return kListDamaged;
  const DWORD count = GetDword(bytes.data() + 4);
  char time[kListTimeSize];
  std::copy_n(bytes.data() + 8, kListTimeSize, time);
  time[kListTimeSize - 1] = '\0';
  std::vector<std::unique_ptr<CGroupEntry>> groups;
  // Never more than the file can hold: a hostile count costs nothing.
  groups.reserve(std::min<size_t>(count, (bytes.size() - kListHeaderSize) / 2));
  size_t pos = kListHeaderSize;
  for (DWORD i = 0; i < count; ++i) {
    if (bytes.size() - pos < 2) return kListDamaged;
    size_t length = static_cast<unsigned char>(bytes[pos]) |
                    static_cast<size_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8;
    pos += 2;
    if (bytes.size() - pos < length) return kListDamaged;
    if (length > 0) groups.push_back(std::make_unique<CGroupEntry>(bytes.substr(pos, length)));
    pos += length;
  }
  // The list is searched by halves: it must be in order, each name once.
  auto less = [](const std::unique_ptr<CGroupEntry>& x, const std::unique_ptr<CGroupEntry>& y) {
    return x->GetNameView() < y->GetNameView();
  };
  if (!std::is_sorted(groups.begin(), groups.end(), less))
    std::stable_sort(groups.begin(), groups.end(), less);
  groups.erase(std::unique(groups.begin(), groups.end(),
                           [](const std::unique_ptr<CGroupEntry>& x, const std::unique_ptr<CGroupEntry>& y) {
                             return x->GetNameView() == y->GetNameView();
                           }),
               groups.end());
  FreeGroupList();
  m_groups.swap(groups);
  std::copy(std::begin(time), std::end(time), m_szListTime);
  const bool bDamagedNames = m_groupMap.HasDamagedNames();
  auto link = [this] {
    for (const auto& entry : m_groups)
      if (CNewsGroupItem* pItem = m_groupMap.FindItem(entry->GetName())) pItem->SetEntry(entry.get());
  };
  link();
  // A record the list does not name is held with its files (its name may
  // be damage the file did not show): its articles, or a later list, can
  // give it back its group. Then every held record is tried.
  const BOOL bUnlinked = m_groupMap.DropUnlinked();
  // Written with this very list, every record was one of its groups: a
  // name it lacks is damage that reads as a name.
  const bool bNameDamaged = bUnlinked && !m_bListReplaced;
  m_bListReplaced = FALSE;
  // A listed group's record whose check is another's was damaged there:
  // kept, it would hold the record back from its group for ever once the
  // name is damaged too.
  const bool bCheckDamaged = RenewDamagedChecks();
  if ((bNameDamaged || bCheckDamaged) && (!pResult || pResult->Ok())) {
    const CString aside = m_groupMap.CopyFileAside();
    TRACE("news: a group record's name is not listed or its check is damaged; the file is kept as %s\n",
          aside.c_str());
    SetNewsStoreResult(pResult, NewsStoreStatus::GroupsDamaged, aside);
  }
  const BOOL bRecovered = RecoverDamagedNames();
  link();
  const BOOL bAdopted = AdoptOrphanFiles();
  if (bUnlinked || bRecovered || bAdopted || bCheckDamaged) {
    SetGroupsModified();
    BuildSubscribedList();
  }
  // The records of a file with damaged names are written once those are
  // matched, all at once, before the user is told of the damage.
  if (bDamagedNames || bAdopted || bNameDamaged || bCheckDamaged) SaveGroups();
  return kListOk;
}

bool CNewsGroupStore::RenewDamagedChecks() {
  bool bAny = false;
  std::vector<CString> overwritten;
  for (POSITION pos = m_groupMap.GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    m_groupMap.GetNextAssoc(pos, name, p);
    auto* pItem = static_cast<CNewsGroupItem*>(p);
    const DWORD nCheck = CNewsGroupItem::NameCheck(name.str());
    // 0: a writer that kept no check.
    if (!pItem->GetEntry() || pItem->m_nNameCheck == 0 || pItem->m_nNameCheck == nCheck) continue;
    bAny = true;
    // The check of another listed name: damage wrote this name over that
    // one, and RecoverDamagedNames gives the record back to its group.
    if (OtherGroupOfCheck(name.str(), pItem->m_nNameCheck)) {
      TRACE("news: the record named %s kept the check of another listed group\n", name.c_str());
      overwritten.push_back(name);
      continue;
    }
    TRACE("news: the name check of %s is damaged\n", name.c_str());
    pItem->m_nNameCheck = nCheck;
  }
  for (const CString& name : overwritten) {
    CNewsGroupItem* pItem = m_groupMap.FindItem(name);
    m_groupMap.RemoveKey(name);
    pItem->SetEntry(nullptr);
    m_groupMap.HoldDamagedName(name, std::unique_ptr<CNewsGroupItem>(pItem));
  }
  return bAny;
}

CGroupEntry* CNewsGroupStore::OtherGroupOfCheck(std::string_view name, DWORD nCheck) const {
  if (nCheck == 0 || nCheck == CNewsGroupItem::NameCheck(name)) return nullptr;
  CGroupEntry* pFound = nullptr;
  for (const auto& entry : m_groups) {
    if (CNewsGroupItem::NameCheck(entry->GetNameView()) != nCheck) continue;
    if (pFound) return nullptr;
    pFound = entry.get();
  }
  return pFound;
}

bool CNewsGroupStore::FitsDamagedName(std::string_view damaged, std::string_view listed) {
  if (listed.size() != damaged.size()) return false;
  for (size_t i = 0; i < damaged.size(); ++i)
    if (CNewsGroupMap::IsGroupNameByte(damaged[i]) && damaged[i] != listed[i]) return false;
  return true;
}

BOOL CNewsGroupStore::AdoptOrphanFiles() {
  BOOL bAny = FALSE;
  for (DWORD id : m_groupMap.UnclaimedHeaderFiles()) {
    CNewsGroupItem probe(this, nullptr);
    probe.m_nGroupId = id;
    std::vector<std::string> names = probe.GroupNamesInArticles();
    std::erase_if(names, [&](const std::string& n) {
      return !FindGroup(n.c_str(), nullptr) || m_groupMap.FindItem(n.c_str()) != nullptr;
    });
    if (names.size() != 1) continue;
    CGroupEntry* pEntry = FindGroup(names.front().c_str(), nullptr);
    std::unique_ptr<CNewsGroupItem> pItem(NewRecord(pEntry));
    if (!pItem) continue;
    pItem->m_nGroupId = id;
    // Only a header file that reads as one.
    if (!pItem->TakeHeaderFileRange()) continue;
    pItem->m_bSubscribed = 1;
    TRACE("news: the files a%lu are taken back by %s\n", static_cast<unsigned long>(id),
          names.front().c_str());
    m_groupMap.AddItem(names.front().c_str(), pItem.release());
    if (GetLastGroupId() < id) SetLastGroupId(id);
    bAny = TRUE;
  }
  return bAny;
}

CGroupEntry* CNewsGroupStore::MatchDamagedName(std::string_view name) const {
  const auto intact = CNewsGroupMap::IsGroupNameByte;
  const size_t nPrefix =
      static_cast<size_t>(std::find_if_not(name.begin(), name.end(), intact) - name.begin());
  const std::string_view prefix = name.substr(0, nPrefix);
  auto it = std::lower_bound(
      m_groups.begin(), m_groups.end(), prefix,
      [](const std::unique_ptr<CGroupEntry>& e, std::string_view p) { return e->GetNameView() < p; });
  CGroupEntry* pMatch = nullptr;
  for (; it != m_groups.end() && (*it)->GetNameView().substr(0, nPrefix) == prefix; ++it) {
    if (!FitsDamagedName(name, (*it)->GetNameView())) continue;
    if (pMatch) return nullptr;
    pMatch = it->get();
  }
  return pMatch;
}

CString CNewsGroupStore::NameFromArticles(std::string_view damaged, const CNewsGroupItem& item) const {
  std::vector<std::string> names = item.GroupNamesInArticles();
  std::erase_if(names, [&](const std::string& n) {
    const bool bUsable =
        std::all_of(n.begin(), n.end(), CNewsGroupMap::IsGroupNameByte) && !n.empty() && n.size() <= kMaxName;
    return !bUsable || (!m_groups.empty() && !FindGroup(n.c_str(), nullptr));
  });
  if (names.size() > 1)
    std::erase_if(names, [&](const std::string& n) { return !FitsDamagedName(damaged, n); });
  return names.size() == 1 ? CString(names.front()) : CString();
}

BOOL CNewsGroupStore::RecoverDamagedNames() {
  BOOL bAny = FALSE;
  CNewsGroupMap::DamagedNames held = m_groupMap.TakeDamagedNames();
  std::map<std::string, int> uses;
  for (const auto& h : held) ++uses[h.first.str()];
  for (auto& [name, pItem] : held) {
    CString target;
    // A name two records bear tells neither: only their articles can.
    const bool bShared = uses[name.str()] > 1;
    // A listed name over a record that kept another listed name's check
    // (RenewDamagedChecks): the check names its group.
    CGroupEntry* pByCheck = pItem->m_nGroupId != 0 && !bShared && FindGroup(name.c_str(), nullptr)
                                ? OtherGroupOfCheck(name.str(), pItem->m_nNameCheck)
                                : nullptr;
    if (pByCheck) {
      target = pByCheck->GetName();
    } else if (CGroupEntry* pEntry =
                   pItem->m_nGroupId != 0 && !bShared ? MatchDamagedName(name.str()) : nullptr) {
      std::string bytes;
      CArticleHeaderList headers;
      if (ReadNewsFile(pItem->GetHeaderPath(), bytes) &&
          CNewsGroupItem::ReadHeaders(bytes, pItem->m_nHeaderCount, headers))
        target = pEntry->GetName();
    }
    if (target.IsEmpty() && pItem->m_nGroupId != 0) target = NameFromArticles(name.str(), *pItem);
    // Two records never share an id: the files would be both groups'.
    bool bTaken = target.IsEmpty() || m_groupMap.FindItem(target) != nullptr;
    for (POSITION pos = m_groupMap.GetStartPosition(); pos && !bTaken;) {
      CString other;
      CObject* p = nullptr;
      m_groupMap.GetNextAssoc(pos, other, p);
      bTaken = static_cast<CNewsGroupItem*>(p)->m_nGroupId == pItem->m_nGroupId;
    }
    if (bTaken) {
      // Kept aside, with its id, until a list or its articles name it.
      if (m_groupMap.HoldDamagedName(name, std::move(pItem))) SetGroupsModified();
      continue;
    }
    TRACE("news: the group record named %s is kept as %s\n", name.c_str(), target.c_str());
    pItem->m_nReserved = 0;
    m_groupMap.AddItem(target, pItem.release());
    bAny = TRUE;
  }
  return bAny;
}

int CNewsGroupStore::LoadGroupList(NewsStoreResult* pResult) {
  const int nResult = ReadListFile(pResult);
  // Without a list the held records can still be named by their articles;
  // either way the file holds them, marked, before the user is told.
  if (nResult != kListOk && m_groupMap.HasDamagedNames()) {
    if (RecoverDamagedNames()) SetGroupsModified();
    SaveGroups();
  }
  return nResult;
}

int CNewsGroupStore::ReadListFile(NewsStoreResult* pResult) {
  const CString path = GetNewsPath(kListFile);
  const CString backup = GetNewsPath(kBackupFile);
  if (!AfxFileExists(path)) {
    if (!AfxFileExists(backup) || !CopyWholeFile(backup, path)) return kListMissing;
    AfxSetFileReadOnly(path, FALSE);
  }
  std::string bytes;
  int nResult = kListMissing;
  try {
    if (!ReadNewsFile(path, bytes)) return kListMissing;
    nResult = ParseGroupList(bytes, pResult);
  } catch (const std::bad_alloc&) {
    return kListNoMemory;
  }
  if (nResult != kListDamaged) return nResult;
  // Kept rather than deleted; the backup takes its place once per good save.
  CString aside = SetNewsFileAside(path);
  TRACE("news: %s is damaged; kept as %s\n", path.c_str(), aside.c_str());
  if (m_bRestoring) return kListDamaged;
  return RestoreGroupList(pResult);
}

int CNewsGroupStore::RestoreGroupList(NewsStoreResult* pResult) {
  m_bRestoring = TRUE;
  const CString path = GetNewsPath(kListFile);
  const CString backup = GetNewsPath(kBackupFile);
  if (!AfxFileExists(backup) || !CopyWholeFile(backup, path)) return kListDamaged;
  AfxSetFileReadOnly(path, FALSE);
  return ReadListFile(pResult);
}

void CNewsGroupStore::ReadGroupRecords(NewsStoreResult* pResult) {
  // The records are read again: what their headers in memory hold must
  // reach the files first.
  m_groupMap.FlushAll();
  SaveGroups();
  m_subscribed.clear();
  // A damaged file was set aside: what was read of it must be written.
  m_bGroupsModified = FALSE;
  m_groupMap.Load(pResult);
}

CGroupEntry* CNewsGroupStore::FindGroup(const char* pszName, int* pIndex) const {
  std::string_view name(pszName ? pszName : "");
  auto it = std::lower_bound(
      m_groups.begin(), m_groups.end(), name,
      [](const std::unique_ptr<CGroupEntry>& e, std::string_view n) { return e->GetNameView() < n; });
  if (pIndex) *pIndex = static_cast<int>(it - m_groups.begin());
  return it != m_groups.end() && (*it)->GetNameView() == name ? it->get() : nullptr;
}

CGroupEntry* CNewsGroupStore::AddGroup(const char* pszName) {
  std::string_view name(pszName ? pszName : "");
  if (name.empty() || name.size() > kMaxName) return nullptr;
  int nIndex = 0;
  if (CGroupEntry* pEntry = FindGroup(pszName, &nIndex)) return pEntry;
  auto it = m_groups.insert(m_groups.begin() + nIndex, std::make_unique<CGroupEntry>(name));
  SetListModified();
  return it->get();
}

void CNewsGroupStore::RemoveGroups(const CMapStringToPtr& names) {
  const int nKeys = names.GetCount();
  int nRemoved = 0;
  for (size_t i = m_groups.size(); i-- > 0 && nRemoved < nKeys;) {
    CGroupEntry* pEntry = m_groups[i].get();
    void* unused = nullptr;
    if (!names.Lookup(pEntry->GetName(), unused)) continue;
    if (CNewsGroupItem* pItem = m_groupMap.FindItem(pEntry->GetName())) {
      if (pItem->m_bSubscribed) RemoveSubscribed(pItem);
      CString killPath = pItem->m_nGroupId ? pItem->GetKillPath() : CString();
      pItem->DeleteFiles();
      // The group is gone: its kill list must not pass to a later group
      // that gets the same id.
      if (!killPath.IsEmpty()) RemoveNewsFile(killPath);
      m_groupMap.DeleteItem(pEntry->GetName());
    }
    m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(i));
    ++nRemoved;
  }
  SetGroupsModified();
  SetListModified();
}

void CNewsGroupStore::FreeGroupList() {
  for (POSITION pos = m_groupMap.GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    m_groupMap.GetNextAssoc(pos, name, p);
    static_cast<CNewsGroupItem*>(p)->SetEntry(nullptr);
  }
  m_groups.clear();
}

// Group records -------------------------------------------------------------------

CNewsGroupItem* CNewsGroupStore::NewRecord(CGroupEntry* pEntry) {
  return new (std::nothrow) CNewsGroupItem(this, pEntry);
}

CNewsGroupItem* CNewsGroupStore::GetGroupItem(const CGroupEntry* pEntry) const {
  return pEntry ? m_groupMap.FindItem(pEntry->GetName()) : nullptr;
}

int CNewsGroupStore::ToggleSubscription(CGroupEntry* pEntry) {
  if (!pEntry) return 0;
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) {
    pItem = NewRecord(pEntry);
    if (!pItem) return 0;
    pItem->m_bSubscribed = 1;
    m_groupMap.AddItem(pEntry->GetName(), pItem);
    InsertSubscribed(pItem);
    SetGroupsModified();
    return 1;
  }
  pItem->m_bSubscribed = pItem->m_bSubscribed ? 0 : 1;
  if (pItem->m_bSubscribed)
    InsertSubscribed(pItem);
  else
    RemoveSubscribed(pItem);
  int nResult = pItem->m_bSubscribed;
  if (pItem->IsEmpty()) {
    RemoveSubscribed(pItem);
    m_groupMap.DeleteItem(pEntry->GetName());
    nResult = 0;
  }
  SetGroupsModified();
  return nResult;
}

BOOL CNewsGroupStore::CheckHeaderFile(CNewsGroupItem* pItem) {
  if (!pItem || pItem->m_nGroupId == 0) return FALSE;
  if (AfxFileExists(pItem->GetHeaderPath())) return TRUE;
  pItem->ForgetHeaderRange();
  SetGroupsModified();
  return FALSE;
}

BOOL CNewsGroupStore::TakeNumberingCheck(const CGroupEntry* pEntry, DWORD nServerLast, DWORD nServerFirst) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem && pItem->TakeNumberingCheck(nServerLast, nServerFirst);
}

BOOL CNewsGroupStore::TakeMovedFetch(const CGroupEntry* pEntry) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem && pItem->TakeMovedFetch();
}

BOOL CNewsGroupStore::TakeFreshHeldBack(const CGroupEntry* pEntry) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem && pItem->TakeFreshHeldBack();
}

namespace {

std::string_view EntryName(const CNewsGroupItem* pItem) {
  return pItem->GetEntry() ? pItem->GetEntry()->GetNameView() : std::string_view();
}

}  // namespace

void CNewsGroupStore::InsertSubscribed(CNewsGroupItem* pItem) {
  if (std::find(m_subscribed.begin(), m_subscribed.end(), pItem) != m_subscribed.end()) return;
  std::string_view name = EntryName(pItem);
  size_t i = m_subscribed.size();
  while (i > 0 && !(EntryName(m_subscribed[i - 1]) < name)) --i;
  m_subscribed.insert(m_subscribed.begin() + static_cast<std::ptrdiff_t>(i), pItem);
}

void CNewsGroupStore::RemoveSubscribed(CNewsGroupItem* pItem) {
  auto it = std::find(m_subscribed.begin(), m_subscribed.end(), pItem);
  if (it != m_subscribed.end()) m_subscribed.erase(it);
}

CGroupEntry* CNewsGroupStore::FindSubscribed(const char* pszName, int* pIndex) const {
  for (size_t i = 0; i < m_subscribed.size(); ++i) {
    if (EntryName(m_subscribed[i]) == std::string_view(pszName ? pszName : "")) {
      if (pIndex) *pIndex = static_cast<int>(i);
      return m_subscribed[i]->GetEntry();
    }
  }
  if (pIndex) *pIndex = static_cast<int>(m_subscribed.size());
  return nullptr;
}

void CNewsGroupStore::GetSubscribedEntries(std::vector<CGroupEntry*>& entries) const {
  for (POSITION pos = m_groupMap.GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    m_groupMap.GetNextAssoc(pos, name, p);
    auto* pItem = static_cast<CNewsGroupItem*>(p);
    if (pItem->m_bSubscribed && pItem->GetEntry()) entries.push_back(pItem->GetEntry());
  }
}

void CNewsGroupStore::BuildSubscribedList() {
  m_subscribed.clear();
  for (POSITION pos = m_groupMap.GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    m_groupMap.GetNextAssoc(pos, name, p);
    auto* pItem = static_cast<CNewsGroupItem*>(p);
    if (pItem->m_bSubscribed) m_subscribed.push_back(pItem);
  }
  std::stable_sort(
      m_subscribed.begin(), m_subscribed.end(),
      [](const CNewsGroupItem* a, const CNewsGroupItem* b) { return EntryName(a) < EntryName(b); });
}

namespace {

bool ByArticle(const std::unique_ptr<CArticleHeader>& a, const std::unique_ptr<CArticleHeader>& b) {
  return a->m_nArticle < b->m_nArticle;
}

// Whether the (held number, fetched number) pairs of the Message-IDs a held
// record (its headers in number order) and a first fetch share show the
// fetch is of the record's group, under its numbers or new ones: two at
// least, in the same order; most of the fetched articles between the first
// and the last of them its own (the others were deleted here); and most of
// the record's articles the fetch could show its own: those within the
// fetched numbers while the numbers hold, else every one. A crossposted
// article shares one, and a few crossposts among a sibling's own articles
// are not most of the record: when the fetch cannot tell, it stays held.
bool TakesBack(const std::vector<std::pair<DWORD, DWORD>>& pairs, const std::map<DWORD, std::string>& fetched,
               const CArticleHeaderList& held) {
  if (pairs.size() < 2) return false;
  for (size_t i = 1; i < pairs.size(); ++i)
    if (pairs[i].second <= pairs[i - 1].second) return false;
  const auto from = fetched.lower_bound(pairs.front().second);
  const auto to = fetched.upper_bound(pairs.back().second);
  const auto inSpan = static_cast<size_t>(std::distance(from, to));
  if (inSpan > 2 * pairs.size()) return false;
  const bool bSameNumbers =
      std::all_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == p.second; });
  const DWORD nFirst = fetched.begin()->first, nLast = fetched.rbegin()->first;
  size_t nReachable = 0;
  for (const auto& h : held) {
    if (bSameNumbers && (h->m_nArticle < nFirst || h->m_nArticle > nLast)) continue;
    if (!MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID)).empty()) ++nReachable;
  }
  return 2 * pairs.size() > nReachable;
}

// Whether a record held under the name can be the group's: the group's own
// name (two records bore it), or the name with garbage over one run of its
// bytes, which leaves the name's length and the bytes around the run. Any
// other group is another's, however many articles it shares.
bool HeldNameFits(std::string_view held, std::string_view group) {
  if (held.size() != group.size() || group.empty()) return false;
  size_t first = 0;
  while (first < held.size() && held[first] == group[first]) ++first;
  if (first == held.size()) return true;
  size_t last = held.size() - 1;
  while (held[last] == group[last]) --last;
  constexpr size_t kLongestRun = 16;
  return last - first < std::max(kLongestRun, group.size() / 2);
}

}  // namespace

BOOL CNewsGroupStore::MergeFirstHeaders(CNewsGroupItem* pItem, const char* pszSpoolPath,
                                        NewsStoreNotes* pNotes) {
  if (!pItem) return FALSE;
  CNewsGroupMap::DamagedNames held = m_groupMap.TakeDamagedNames();
  size_t nFound = held.size();
  // The record found: its headers, and its articles' numbers in the fetch.
  CArticleHeaderList heldHeaders;
  std::vector<std::pair<DWORD, DWORD>> moves;
  std::map<DWORD, std::string> fetched;
  if (!held.empty()) fetched = pItem->SpoolMessageIds(pszSpoolPath);
  size_t nBest = 0;
  bool bTie = false;
  // A record that kept the check of its name is the group's when the check
  // is the group's name's, whatever its articles (they may have expired on
  // the server, or a sibling may carry them crossposted). A check that
  // names no listed group was damaged: no verdict, and the articles decide,
  // as for a record from a writer that kept no check. So they do when
  // another listed group's name has the same check and the fetch shares
  // none of the record's articles: it may be the other's.
  const DWORD nCheck = CNewsGroupItem::NameCheck(EntryName(pItem));
  std::unordered_map<DWORD, int> listedChecks;
  auto listedWith = [&](DWORD check) {
    if (listedChecks.empty())
      for (const auto& entry : m_groups) ++listedChecks[CNewsGroupItem::NameCheck(entry->GetNameView())];
    const auto it = listedChecks.find(check);
    return it == listedChecks.end() ? 0 : it->second;
  };
  bool bByName = false;
  if (!held.empty()) {
    std::unordered_map<std::string, DWORD> fetchedNumbers;
    for (const auto& [number, key] : fetched) fetchedNumbers.emplace(key, number);
    for (size_t i = 0; i < held.size(); ++i) {
      const CNewsGroupItem& record = *held[i].second;
      // A check that is its own stored name's shows that name intact: the
      // record is that group's (one that left the list) and no other's.
      if (record.m_nNameCheck != 0 && held[i].first.str() != EntryName(pItem) &&
          record.m_nNameCheck == CNewsGroupItem::NameCheck(held[i].first.str()))
        continue;
      const bool bOtherCheck = record.m_nNameCheck != 0 && record.m_nNameCheck != nCheck;
      if (bOtherCheck && listedWith(record.m_nNameCheck) > 0) continue;
      bool bNamed = record.m_nNameCheck != 0 && !bOtherCheck;
      const bool bCheckShared = bNamed && listedWith(nCheck) > 1;
      if (fetched.empty() && (!bNamed || bCheckShared)) continue;
      std::string bytes;
      CArticleHeaderList headers;
      if (record.m_nGroupId == 0 || !ReadNewsFile(record.GetHeaderPath(), bytes) ||
          !CNewsGroupItem::ReadHeaders(bytes, record.m_nHeaderCount, headers))
        continue;
      std::sort(headers.begin(), headers.end(), ByArticle);
      std::vector<std::pair<DWORD, DWORD>> pairs;
      for (const auto& h : headers) {
        const auto it = fetchedNumbers.find(MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID)));
        if (it != fetchedNumbers.end()) pairs.emplace_back(h->m_nArticle, it->second);
      }
      if (pairs.empty() && bCheckShared) bNamed = false;
      if (!bNamed && !HeldNameFits(held[i].first.str(), EntryName(pItem))) continue;
      // Numbers that do not keep their order are no move to make.
      for (size_t k = 1; k < pairs.size(); ++k)
        if (pairs[k].second <= pairs[k - 1].second) pairs.clear();
      if (bNamed) {
        // Two records kept the group's check: neither is known.
        bTie = bByName;
        bByName = true;
      } else if (bByName || !TakesBack(pairs, fetched, headers) || pairs.size() < nBest) {
        continue;
      } else {
        // Two held records share as many of the fetched articles: neither
        // is known. Else the one with more is the group's, the other
        // crossposted.
        bTie = pairs.size() == nBest;
        if (bTie) continue;
      }
      nBest = pairs.size();
      nFound = i;
      heldHeaders.swap(headers);
      moves.swap(pairs);
    }
  }
  if (bTie) nFound = held.size();
  CString heldName;
  std::unique_ptr<CNewsGroupItem> pHeld;
  for (size_t i = 0; i < held.size(); ++i) {
    if (i == nFound) {
      heldName = held[i].first;
      pHeld = std::move(held[i].second);
    } else {
      m_groupMap.HoldDamagedName(held[i].first, std::move(held[i].second));
    }
  }
  if (!pHeld) {
    pItem->m_nGroupId = NewGroupId();
    return pItem->m_nGroupId != 0 && pItem->MergeSpool(pszSpoolPath, pNotes);
  }
  const bool bSameNumbers =
      std::all_of(moves.begin(), moves.end(), [](const auto& m) { return m.first == m.second; });
  // The fetched articles its file does not hold, between its own ones (and
  // within its range while the numbers hold), were deleted here.
  std::set<DWORD> gone;
  std::set<DWORD> own;
  for (const auto& m : moves) own.insert(m.second);
  std::set<DWORD> kept;
  for (const auto& h : heldHeaders) kept.insert(h->m_nArticle);
  for (const auto& [number, key] : fetched) {
    if (own.count(number)) continue;
    const bool bBetween = !moves.empty() && number > moves.front().second && number < moves.back().second;
    const bool bInRange = bSameNumbers && number >= pHeld->m_nFirstArticle &&
                          number <= pHeld->m_nLastArticle && !kept.count(number);
    if (bBetween || bInRange) gone.insert(number);
  }
  // Numbered anew: as many fetched articles right before its oldest as its
  // range held numbers below it, and right after its newest as above it,
  // were deleted here too.
  if (!bSameNumbers && !heldHeaders.empty()) {
    if (moves.front().first == heldHeaders.front()->m_nArticle && pHeld->m_nFirstArticle != 0) {
      DWORD n = moves.front().first - std::min(moves.front().first, pHeld->m_nFirstArticle);
      for (auto it = fetched.lower_bound(moves.front().second); n > 0 && it != fetched.begin(); --n) {
        --it;
        if (own.count(it->first)) break;
        gone.insert(it->first);
      }
    }
    if (moves.back().first == heldHeaders.back()->m_nArticle) {
      DWORD n = std::max(moves.back().first, pHeld->m_nLastArticle) - moves.back().first;
      for (auto it = fetched.upper_bound(moves.back().second); n > 0 && it != fetched.end(); ++it, --n) {
        if (own.count(it->first)) break;
        gone.insert(it->first);
      }
    }
  }
  // The state of each held article, by its Message-ID.
  struct State {
    DWORD dwFlags = 0;
    const char* pszAttachment = nullptr;
  };
  std::unordered_map<std::string, State> heldById;
  for (const auto& h : heldHeaders) {
    std::string key = MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID));
    if (!key.empty()) heldById.emplace(std::move(key), State{h->m_dwFlags, h->m_szAttachment});
  }
  pItem->m_nGroupId = pHeld->m_nGroupId;
  pItem->m_nFirstArticle = pHeld->m_nFirstArticle;
  pItem->m_nLastArticle = pHeld->m_nLastArticle;
  pItem->m_nHeaderCount = pHeld->m_nHeaderCount;
  auto giveBack = [&] {
    pItem->m_nGroupId = pItem->m_nFirstArticle = pItem->m_nLastArticle = pItem->m_nHeaderCount = 0;
    m_groupMap.HoldDamagedName(heldName, std::move(pHeld));
    return FALSE;
  };
  // Holds the headers heldById points into.
  CArticleHeaderList renumbered;
  if (!bSameNumbers) {
    // The server numbered the group anew: its articles, with their bodies,
    // go to their new numbers first; the ones the fetch does not carry have
    // no number left.
    CNewsGroupItem::BodyMoves bodies;
    std::map<DWORD, DWORD> to(moves.begin(), moves.end());
    for (auto& h : heldHeaders) {
      const auto it = to.find(h->m_nArticle);
      if (it == to.end()) continue;
      if (h->TestFlag(HDR_HASBODY))
        bodies[h->m_nArticle] = {it->second, MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID))};
      h->m_nArticle = it->second;
      renumbered.push_back(std::move(h));
    }
    std::sort(renumbered.begin(), renumbered.end(), ByArticle);
    pItem->m_nFirstArticle = pItem->m_nLastArticle = 0;
    if (!pItem->WriteHeaderFile(renumbered, pItem->m_nGroupId)) return giveBack();
    if (AfxFileExists(pItem->GetArticlePath()) && !pItem->KeepArticleBodies(bodies))
      TRACE("news: the bodies of %s could not be renumbered\n", pItem->GetArticlePath().c_str());
  }
  // The deleted stay deleted: they are no new articles either.
  if (!pItem->MergeSpool(pszSpoolPath, pNotes, &gone)) return giveBack();
  TRACE("news: the group record held as %s is taken back by its articles\n", heldName.c_str());
  SetGroupsModified();
  // Each article keeps its state, also where maintenance let the merge take
  // the fetched header for the stored one; a take-back changes no read mark
  // or mark for retrieval, whatever new articles the fetch brought.
  std::string bytes;
  CArticleHeaderList headers;
  if (!ReadNewsFile(pItem->GetHeaderPath(), bytes) ||
      !CNewsGroupItem::ReadHeaders(bytes, pItem->m_nHeaderCount, headers))
    return TRUE;
  const bool bBodies = AfxFileExists(pItem->GetArticlePath());
  constexpr DWORD kMarks = HDR_READ | HDR_MARKED;
  bool bChanged = false;
  for (auto& h : headers) {
    const auto it = heldById.find(MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID)));
    if (it == heldById.end()) continue;
    const State& was = it->second;
    DWORD carried = was.dwFlags & (kMarks | (bBodies ? DWORD{HDR_HASBODY} : DWORD{0}));
    if ((was.dwFlags & HDR_ATTACHMENT) && !h->TestFlag(HDR_ATTACHMENT)) {
      std::copy_n(was.pszAttachment, CArticleHeader::kAttachmentNameSize, h->m_szAttachment);
      carried |= HDR_ATTACHMENT;
    }
    const DWORD flags = (h->m_dwFlags & ~kMarks) | carried;
    if (flags == h->m_dwFlags) continue;
    h->m_dwFlags = flags;
    bChanged = true;
  }
  if (bChanged) pItem->WriteHeaderFile(headers, pItem->m_nGroupId);
  return TRUE;
}

void CNewsGroupStore::SaveGroups() {
  if (!m_bGroupsModified) return;
  // A failed write keeps the flag, so the next save tries again.
  if (m_groupMap.Save()) m_bGroupsModified = FALSE;
}
