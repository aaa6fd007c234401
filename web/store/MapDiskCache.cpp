#include "web/store/MapDiskCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "net/HttpDate.h"
#include "net/WebStoreFile.h"
#include "net/WholeFile.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"

IMPLEMENT_SERIAL(CDiskCacheItem, CObject, 0)

namespace {

constexpr const char kIndexFile[] = "QVCACHE";
// Room made in advance for the entries a file announces, at most.
constexpr DWORD kReserveLimit = 1 << 20;

// "QV", six hexadecimal digits, and nothing or "." and an extension.
bool IsCacheFileName(std::string_view name) {
  if (name.size() < 8 || name[0] != 'Q' || name[1] != 'V') return false;
  for (size_t i = 2; i < 8; ++i) {
    const char ch = name[i];
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) return false;
  }
  return name.size() == 8 || name[8] == '.';
}

// The name after the last '/'.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The cache file names taken while an index is read. A bit per file number
// answers at once for a name whose number no name had before; only when two
// names share a number are the names themselves compared (a set of them is
// made then), so a large index costs no set of its names. The names must
// outlive the set.
class CTakenNames {
 public:
  CTakenNames() : m_bits((CMapDiskCache::kFileNumberEnd >> 6) + 1) {}
  void Reserve(size_t n) { m_names.reserve(n); }
  // name is a cache file name (IsCacheFileName).
  bool Contains(std::string_view name) {
    const DWORD n = Number(name);
    if (!(m_bits[n >> 6] & (uint64_t{1} << (n & 63)))) return false;
    if (!m_pExact) {
      m_pExact = std::make_unique<std::unordered_set<std::string_view>>(m_names.begin(), m_names.end());
      m_names = {};
    }
    return m_pExact->count(name) != 0;
  }
  void Add(std::string_view name) {
    const DWORD n = Number(name);
    m_bits[n >> 6] |= uint64_t{1} << (n & 63);
    if (m_pExact)
      m_pExact->insert(name);
    else
      m_names.push_back(name);
  }

 private:
  static DWORD Number(std::string_view name) {
    DWORD n = 0;
    for (size_t i = 2; i < 8; ++i) {
      const char ch = name[i];
      n = n << 4 | static_cast<DWORD>(ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10);
    }
    return n;
  }

  std::vector<uint64_t> m_bits;
  std::vector<std::string_view> m_names;
  std::unique_ptr<std::unordered_set<std::string_view>> m_pExact;
};

// An extension that can stand in a file name as it is.
bool IsPlainExtension(const char* psz) {
  if (!psz || !*psz) return false;
  for (; *psz; ++psz)
    if (*psz == '/' || *psz == '\\' || static_cast<unsigned char>(*psz) < 0x20) return false;
  return true;
}

}  // namespace

void CDiskCacheItem::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << file << serverTime << size << mimeType;
  else
    ar >> file >> serverTime >> size >> mimeType;
}

CString CDiskCacheItem::GetType() const { return CString(mimeType.c_str()); }

CString CDiskCacheItem::GetCharset() const {
  const size_t nul = mimeType.str().find('\0');
  return nul == std::string::npos ? CString() : CString(mimeType.str().substr(nul + 1));
}

void CDiskCacheItem::SetType(const char* pszType, const char* pszCharset) {
  mimeType = pszType;
  if (pszCharset && *pszCharset) mimeType = CString(mimeType.str() + '\0' + pszCharset);
}

CMapDiskCache::CMapDiskCache() = default;

CMapDiskCache::~CMapDiskCache() = default;

void CMapDiskCache::BindSettings(const int& nEnabled, const int& nLimitBytes, const int& nModificationCheck) {
  m_pEnabled = &nEnabled;
  m_pLimit = &nLimitBytes;
  m_pModificationCheck = &nModificationCheck;
}

void CMapDiskCache::SetDirectory(const char* pszDir) {
  m_strDir = pszDir ? pszDir : "";
  m_strDirPrefix = m_strDir.IsEmpty() ? CString() : AfxPathAddSeparator(m_strDir);
}

CString CMapDiskCache::GetFilePath() const { return AfxPathJoin(m_strDir, kIndexFile); }

CString CMapDiskCache::TakeSetAside() {
  CString aside = std::move(m_strSetAside);
  m_strSetAside.Empty();
  return aside;
}

// The file ----------------------------------------------------------------------

BOOL CMapDiskCache::Load() {
  if (!m_index.empty()) return FALSE;
  int nForeign = 0;
  // The names of the files taken (every one is in the cache folder), held
  // by the entries, or by the names of entries dropped as a URL's second.
  CTakenNames files;
  std::deque<CString> droppedFiles;
  CString aside;
  const auto read = [&](CArchive& ar) {
    DWORD magic = 0;
    ar >> magic;
    if (magic != kMagic) AfxThrowArchiveException(CArchiveException::badIndex);
    DWORD dwTotal = 0;
    ar >> m_nNextFileNumber >> dwTotal;
    DWORD nCount = ar.ReadCount();
    m_index.reserve(std::min<DWORD>(nCount, kReserveLimit));
    files.Reserve(std::min<DWORD>(nCount, kReserveLimit));
    while (nCount-- > 0) {
      CString url;
      ar >> url;
      CDiskCacheItem item;
      ReadWebStoreObject(ar, item);
      // Used before anything of this session, in the order saved.
      item.lastUse = 0;
      // The cache writes, replaces and deletes the file an entry names: one
      // outside the cache folder is never taken in. Nor is a second entry
      // for one file, whose body could be either URL's.
      if (!IsOwnFile(item.file)) {
        ++nForeign;
        continue;
      }
      if (files.Contains(BaseName(item.file.view()))) continue;
      // A URL stored twice keeps its first entry. The total is what the
      // entries hold, whatever the file says.
      if (CDiskCacheItem* pEntry = Insert(std::move(url), item)) {
        AddSize(pEntry->size);
        files.Add(BaseName(pEntry->file.view()));
      } else {
        files.Add(BaseName(droppedFiles.emplace_back(std::move(item.file)).view()));
      }
    }
  };
  const WebStoreRead result = ReadWebStore(GetFilePath(), read, &aside);
  if (result == WebStoreRead::Unreadable) m_bUnreadable = TRUE;
  if (nForeign > 0 && result == WebStoreRead::Whole) {
    // Kept for the user to see, as a damaged index is; the next save
    // writes the entries that stay.
    aside = SetWebStoreAside(GetFilePath());
    TRACE(
        "disk cache: %d entries of %s named files that are not the cache's; they are dropped and the index "
        "is kept as %s\n",
        nForeign, GetFilePath().c_str(), aside.c_str());
  } else if (nForeign > 0) {
    TRACE("disk cache: %d entries of %s named files that are not the cache's; they are dropped\n", nForeign,
          GetFilePath().c_str());
  }
  if (result == WebStoreRead::Damaged || nForeign > 0) {
    // The files of the entries lost with the index: nothing names them, so
    // nothing would ever evict them or count their bytes.
    RemoveUnnamedFiles();
    if (!aside.IsEmpty()) m_strSetAside = aside;
  }
  return result == WebStoreRead::Whole && nForeign == 0;
}

void CMapDiskCache::RemoveUnnamedFiles() const {
  std::unordered_set<std::string_view> named;
  named.reserve(m_index.size());
  for (const auto& [url, item] : m_index) named.insert(BaseName(item.file.view()));
  namespace fs = std::filesystem;
  std::error_code ec;
  int nRemoved = 0;
  for (fs::directory_iterator it(m_strDir.str(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code statError;
    if (!IsCacheFileName(name) || named.count(name) || it->is_directory(statError)) continue;
    const CString path = AfxPathJoin(m_strDir, name.c_str());
    if (IsOwnFile(path) && std::remove(path) == 0) ++nRemoved;
  }
  if (nRemoved > 0)
    TRACE("disk cache: %d files of %s no entry named were removed\n", nRemoved, m_strDir.c_str());
}

BOOL CMapDiskCache::Save() {
  if (m_index.empty() || m_bUnreadable || !AfxDirectoryExists(m_strDir)) return FALSE;
  return WriteWebStore(GetFilePath(), [this](CArchive& ar) { WriteIndex(ar); });
}

void CMapDiskCache::WriteIndex(CArchive& ar) const {
  ar << kMagic << m_nNextFileNumber << m_nTotalBytes;
  ar.WriteCount(static_cast<DWORD>(m_index.size()));
  // In the order of use, so that a later load keeps ties in their order.
  for (const auto& [key, pUrl] : m_order) {
    ar << *pUrl;
    ar.WriteObject(&m_index.find(*pUrl)->second);
  }
}

void CMapDiskCache::Clear() {
  for (const auto& [url, item] : m_index) DeleteCacheFile(item.file);
  m_index.clear();
  m_order.clear();
  m_nNextFileNumber = 0;
  m_nTotalBytes = 0;
  std::remove(GetFilePath());
  m_bUnreadable = FALSE;
}

void CMapDiskCache::RemoveAll() {
  m_index.clear();
  m_order.clear();
  m_nNextFileNumber = 0;
  m_nTotalBytes = 0;
  m_bUnreadable = FALSE;
}

// Entries -----------------------------------------------------------------------

void CMapDiskCache::NewFileName(CString& name, const char* pszExtension) {
  // A number at or past the end (a damaged index, or a search that found
  // nothing free last time) starts again at 1.
  if (++m_nNextFileNumber >= kFileNumberEnd) m_nNextFileNumber = 1;
  const bool bExtension = IsPlainExtension(pszExtension);
  for (; m_nNextFileNumber < kFileNumberEnd; ++m_nNextFileNumber) {
    CString file;
    file.Format("QV%06lx", static_cast<unsigned long>(m_nNextFileNumber));
    if (bExtension) file += CString(".") + pszExtension;
    CString path = AfxPathJoin(m_strDir, file);
    if (!AfxFileExists(path)) {
      name = path;
      return;
    }
  }
  name.Empty();
}

BOOL CMapDiskCache::Add(std::unique_ptr<CDiskCacheItem> pItem, const char* pszUrl, const void* pData) {
  if (!pItem || !pszUrl || (!pData && pItem->size > 0)) return FALSE;
  CDiskCacheItem* pEntry = Enter(std::move(pItem), pszUrl);
  if (!pEntry) return FALSE;
  if (!IsOwnFile(pEntry->file) || !WriteWholeFile(pData, static_cast<long>(pEntry->size), pEntry->file)) {
    TRACE("disk cache: %s could not be written; its entry is dropped\n", pEntry->file.c_str());
    Drop(m_index.find(std::string_view(pszUrl)));
    return FALSE;
  }
  return TRUE;
}

CDiskCacheItem* CMapDiskCache::Enter(std::unique_ptr<CDiskCacheItem> pItem, const char* pszUrl) {
  if (!pItem || !pszUrl) return nullptr;
  auto it = m_index.find(std::string_view(pszUrl));
  CDiskCacheItem* pEntry = nullptr;
  if (it != m_index.end()) {
    // The URL keeps its entry and file; the body's size and type are new.
    pEntry = &it->second;
    SubtractSize(pEntry->size);
    pEntry->size = pItem->size;
    pEntry->mimeType = pItem->mimeType;
    pEntry->lastUse = pItem->lastUse;
    pEntry->serverTime = pItem->serverTime;
    Refile(*pEntry);
  } else {
    if (!IsOwnFile(pItem->file)) return nullptr;
    const long long nLimit = *m_pLimit;
    while (!m_order.empty() && static_cast<long long>(m_nTotalBytes) + pItem->size > nLimit)
      Drop(m_index.find(*m_order.begin()->second));
    pEntry = Insert(CString(pszUrl), *pItem);
  }
  AddSize(pEntry->size);
  if (*m_pModificationCheck == MODCHECK_ONCE_PER_SESSION)
    ++pEntry->sessionCount;
  else
    pEntry->sessionCount = 0;
  return pEntry;
}

CDiskCacheItem* CMapDiskCache::Lookup(const char* pszUrl) {
  if (*m_pEnabled == 0 || !pszUrl) return nullptr;
  auto it = m_index.find(std::string_view(pszUrl));
  if (it == m_index.end()) return nullptr;
  if (!AfxFileExists(it->second.file)) {
    Drop(it);
    return nullptr;
  }
  return &it->second;
}

CDiskCacheItem* CMapDiskCache::Find(const char* pszUrl) const {
  if (!pszUrl) return nullptr;
  auto it = m_index.find(std::string_view(pszUrl));
  return it == m_index.end() ? nullptr : const_cast<CDiskCacheItem*>(&it->second);
}

void CMapDiskCache::Touch(const char* pszUrl, DWORD dwServerTime) {
  if (CDiskCacheItem* pItem = Find(pszUrl)) {
    if (dwServerTime) pItem->serverTime = dwServerTime;
    pItem->lastUse = GetTimeNow();
    Refile(*pItem);
  }
}

void CMapDiskCache::NoteUse(const char* pszUrl) {
  if (CDiskCacheItem* pItem = Find(pszUrl)) {
    pItem->lastUse = GetTimeNow();
    Refile(*pItem);
  }
}

void CMapDiskCache::Remove(const char* pszUrl) {
  if (!pszUrl) return;
  auto it = m_index.find(std::string_view(pszUrl));
  if (it != m_index.end()) Drop(it);
}

CDiskCacheItem* CMapDiskCache::FindOldest(CString& url) const {
  if (m_order.empty()) return nullptr;
  const CString& key = *m_order.begin()->second;
  url = key;
  return const_cast<CDiskCacheItem*>(&m_index.find(key)->second);
}

BOOL CMapDiskCache::FindUrlByFile(const char* pszFile, CString& url) const {
  if (!pszFile) return FALSE;
  for (const auto& [key, pUrl] : m_order) {
    if (m_index.find(*pUrl)->second.file.CompareNoCase(pszFile) == 0) {
      url = *pUrl;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CMapDiskCache::IsOwnFile(const char* pszPath) const {
  if (!pszPath || m_strDirPrefix.IsEmpty()) return FALSE;
  // What comes before the name is the cache folder exactly as the cache
  // names it (no "..", no other folder), and the name is a cache file's.
  const std::string_view path(pszPath);
  const std::string_view dir = m_strDirPrefix.view();
  if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return FALSE;
  const std::string_view name = path.substr(dir.size());
  return name.find('/') == std::string_view::npos && IsCacheFileName(name) ? TRUE : FALSE;
}

void CMapDiskCache::DeleteCacheFile(const CString& path) const {
  if (IsOwnFile(path)) std::remove(path);
}

BOOL CMapDiskCache::IsFresh(const CDiskCacheItem& item) const {
  return item.sessionCount != 0 || *m_pModificationCheck == MODCHECK_NEVER;
}

void CMapDiskCache::ForEach(const std::function<void(const char*, const CDiskCacheItem&)>& fn) const {
  for (const auto& [key, pUrl] : m_order) fn(*pUrl, m_index.find(*pUrl)->second);
}

// The index and the order of use --------------------------------------------

CDiskCacheItem* CMapDiskCache::Insert(CString url, CDiskCacheItem& fields) {
  auto [it, bAdded] = m_index.try_emplace(std::move(url));
  if (!bAdded) return nullptr;
  CDiskCacheItem& item = it->second;
  item.file = std::move(fields.file);
  item.lastUse = fields.lastUse;
  item.serverTime = fields.serverTime;
  item.size = fields.size;
  item.mimeType = std::move(fields.mimeType);
  item.sessionCount = fields.sessionCount;
  item.m_nSequence = m_nNextSequence++;
  item.m_nOrderedUse = item.lastUse;
  const OrderKey key(item.m_nOrderedUse, item.m_nSequence);
  // A saved index comes back in its order of use: each entry goes last.
  const auto hint =
      !m_order.empty() && m_order.rbegin()->first < key ? m_order.end() : m_order.lower_bound(key);
  m_order.emplace_hint(hint, key, &it->first);
  return &item;
}

void CMapDiskCache::Drop(Index::iterator it) {
  if (it == m_index.end()) return;
  CDiskCacheItem& item = it->second;
  DeleteCacheFile(item.file);
  SubtractSize(item.size);
  m_order.erase(OrderKey(item.m_nOrderedUse, item.m_nSequence));
  m_index.erase(it);
}

void CMapDiskCache::Refile(CDiskCacheItem& item) {
  if (item.m_nOrderedUse == item.lastUse) return;
  auto node = m_order.extract(OrderKey(item.m_nOrderedUse, item.m_nSequence));
  item.m_nOrderedUse = item.lastUse;
  node.key() = OrderKey(item.m_nOrderedUse, item.m_nSequence);
  m_order.insert(std::move(node));
}

void CMapDiskCache::AddSize(DWORD dwSize) {
  m_nTotalBytes = m_nTotalBytes > std::numeric_limits<DWORD>::max() - dwSize
                      ? std::numeric_limits<DWORD>::max()
                      : m_nTotalBytes + dwSize;
}

void CMapDiskCache::SubtractSize(DWORD dwSize) {
  m_nTotalBytes = dwSize > m_nTotalBytes ? 0 : m_nTotalBytes - dwSize;
}
