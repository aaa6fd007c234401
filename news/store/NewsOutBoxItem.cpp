/*
 * Keeps the outbox: each item is one posting, made of an optional text body file and any number of
 * attachment part files, and counts as one article per file (or one when it has neither). The item
 * list is stored in OUTBOX.LST; stored paths are cut to their file name and joined to the outbox
 * folder when the list is read back. When the list is damaged, LoadOutboxList sets it aside, saves
 * the items read before the damage as the new list, and names the posting files no listed item
 * claims. How many of an item's articles the server accepted is kept per item in memory, keyed by
 * the item's first file.
 */
#include "news/store/NewsOutBoxItem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"
#include "shell/Globals.h"

IMPLEMENT_SERIAL(CNewsOutBoxItem, CObject, 0)

namespace {

// Accepted articles per item, by the item's first file (its names are
// unique while it waits in the outbox).
std::map<std::string, int>& AcceptedCounts() {
  // Only held in memory: Serialize never writes these counts, so they start empty at each run.
  static std::map<std::string, int> counts;
  return counts;
}

}  // namespace

CNewsOutBoxItem::CNewsOutBoxItem(const CNewsOutBoxItem& other) : CObject() { CopyFrom(other); }

// Parts are appended, not replaced; the copy constructor relies on the new item's array starting
// empty.
void CNewsOutBoxItem::CopyFrom(const CNewsOutBoxItem& other) {
  m_strNewsgroups = other.m_strNewsgroups;
  m_strSubject = other.m_strSubject;
  m_strUnused = other.m_strUnused;
  m_strReferences = other.m_strReferences;
  m_strBodyFile = other.m_strBodyFile;
  m_strControl = other.m_strControl;
  for (int i = 0; i < other.m_partFiles.GetSize(); ++i) m_partFiles.Add(other.m_partFiles[i]);
}

// The load order must match the store order field by field. Paths loaded here stay in their stored
// form until ReadOutboxItems resolves them against the folder.
void CNewsOutBoxItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << AfxPathToStored(m_strBodyFile) << m_strSubject << m_strUnused << m_strReferences << m_strNewsgroups
       << m_strControl;
    CStringArray stored;
    for (int i = 0; i < m_partFiles.GetSize(); ++i) stored.Add(AfxPathToStored(m_partFiles[i]));
    stored.Serialize(ar);
  } else {
    ar >> m_strBodyFile >> m_strSubject >> m_strUnused >> m_strReferences >> m_strNewsgroups >> m_strControl;
    m_partFiles.Serialize(ar);
  }
}

// With a body and 3 parts there are 4 articles; with no body, 3 parts give 3; with neither, 1.
int CNewsOutBoxItem::GetArticleCount() const {
  const int nParts = static_cast<int>(m_partFiles.GetSize());
  if (!m_strBodyFile.IsEmpty()) return nParts + 1;
  return nParts > 0 ? nParts : 1;
}

// The body, when there is one, is article 0 and part n is article n; without a body article 0 is
// part 1. With no body and 2 parts, k = 1 gives nPart 2, so m_partFiles[1] is returned. Any k out
// of range gives an empty string.
CString CNewsOutBoxItem::GetArticleFile(int k) const {
  const int nParts = static_cast<int>(m_partFiles.GetSize());
  const bool bBody = !m_strBodyFile.IsEmpty();
  if (bBody && k == 0) return m_strBodyFile;
  const int nPart = bBody ? k : k + 1;  // 1-based
  if (nPart < 1 || nPart > nParts) return CString();
  return m_partFiles[nPart - 1];
}

// With a body and 3 parts, k = 0 (the body) gives " [0/3]" and k = 2 gives " [2/3]"; with no body,
// k = 0 gives " [1/3]". An item without parts gets no suffix.
CString CNewsOutBoxItem::GetSubjectSuffix(int k) const {
  const int nParts = static_cast<int>(m_partFiles.GetSize());
  if (nParts == 0) return CString();
  const int nPart = m_strBodyFile.IsEmpty() ? k + 1 : k;
  CString suffix;
  suffix.Format(" [%d/%d]", nPart, nParts);
  return suffix;
}

// The body file, else the first part; empty for an item with neither, which then keeps no accepted
// count.
CString CNewsOutBoxItem::ResumeKey() const {
  if (!m_strBodyFile.IsEmpty()) return m_strBodyFile;
  return m_partFiles.GetSize() > 0 ? m_partFiles[0] : CString();
}

int CNewsOutBoxItem::GetAcceptedCount() const {
  const CString key = ResumeKey();
  if (key.IsEmpty()) return 0;
  auto it = AcceptedCounts().find(key.str());
  return it == AcceptedCounts().end() ? 0 : it->second;
}

// Changes the shared map, not the item, which is why it can be const. A count of 0 or less erases
// the entry.
void CNewsOutBoxItem::SetAcceptedCount(int nAccepted) const {
  const CString key = ResumeKey();
  if (key.IsEmpty()) return;
  if (nAccepted <= 0)
    AcceptedCounts().erase(key.str());
  else
    AcceptedCounts()[key.str()] = nAccepted;
}

// The list file ---------------------------------------------------------------------------------

CString GetOutboxFolder() { return AfxPathJoin(g_DataDir, "NEWS/OUTBOX"); }

CString GetOutboxListPath() { return AfxPathJoin(GetOutboxFolder(), "OUTBOX.LST"); }

// Only the last path component is kept, so "C:\x\PN00a1f3" becomes PN00a1f3 in pszFolder. An empty
// name, "." or ".." gives an empty path.
CString ResolveOutboxFile(const char* pszFolder, const CString& strStored) {
  const std::string stored = strStored.str();
  const size_t cut = stored.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return CString();
  return AfxPathJoin(pszFolder, name.c_str());
}

// A null object read from the list is skipped, so fewer items than the stored count can come back.
// An empty body path stays empty.
void ReadOutboxItems(CArchive& ar, CObList& items, const char* pszFolder) {
  DWORD nCount = ar.ReadCount();
  while (nCount-- > 0) {
    auto* pItem = static_cast<CNewsOutBoxItem*>(ar.ReadObject(RUNTIME_CLASS(CNewsOutBoxItem)));
    if (!pItem) continue;
    if (!pItem->m_strBodyFile.IsEmpty())
      pItem->m_strBodyFile = ResolveOutboxFile(pszFolder, AfxPathFromStored(pItem->m_strBodyFile));
    for (int i = 0; i < pItem->m_partFiles.GetSize(); ++i)
      pItem->m_partFiles[i] = ResolveOutboxFile(pszFolder, AfxPathFromStored(pItem->m_partFiles[i]));
    items.AddTail(pItem);
  }
}

void WriteOutboxItems(CArchive& ar, const CObList& items) {
  ar.WriteCount(static_cast<DWORD>(items.GetCount()));
  for (POSITION pos = items.GetHeadPosition(); pos;) ar.WriteObject(items.GetNext(pos));
}

// Accepts names such as "PN00a1f3" (lowercase hex only) and "at3Fk9x2.12"; the length check of at
// least 10 ensures at least one digit after the dot.
bool IsPostingFileName(const std::string& name) {
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // A text body, "PN" and six hexadecimal digits.
  if (name.size() == 8 && name.starts_with("PN") && std::all_of(name.begin() + 2, name.end(), isHex))
    return true;
  // A part of an attachment, "at", six letters or digits, "." and its number.
  if (name.size() < 10 || !name.starts_with("at") || name[8] != '.') return false;
  const auto isAlnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  return std::all_of(name.begin() + 2, name.begin() + 8, isAlnum) &&
         std::all_of(name.begin() + 9, name.end(), isDigit);
}

// The pending item's files count as listed as well. An error opening or stepping through the
// folder ends the scan with what was found so far. The paths come back sorted by name.
std::vector<CString> FindOrphanedPostingFiles(const char* pszFolder, const CObList& items,
                                              const CNewsOutBoxItem* pPending) {
  std::set<std::string> listed;
  const auto list = [&](const CNewsOutBoxItem& item) {
    listed.insert(AfxPathBaseName(item.m_strBodyFile).str());
    for (int i = 0; i < item.m_partFiles.GetSize(); ++i)
      listed.insert(AfxPathBaseName(item.m_partFiles[i]).str());
  };
  for (POSITION pos = items.GetHeadPosition(); pos;)
    list(*static_cast<const CNewsOutBoxItem*>(items.GetNext(pos)));
  if (pPending) list(*pPending);
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(pszFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsPostingFileName(name) && !listed.count(name) && it->is_regular_file(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::vector<CString> paths;
  for (const std::string& name : names) paths.push_back(AfxPathJoin(pszFolder, name.c_str()));
  return paths;
}

NewsArchiveRead LoadOutboxList(const char* pszPath, CObList& items, const char* pszFolder,
                               const CNewsOutBoxItem* pPending, COutboxListDamage* pDamage) {
  NewsArchiveRead result =
      LoadNewsArchive(pszPath, 4096, [&](CArchive& ar) { ReadOutboxItems(ar, items, pszFolder); });
  if (result != NewsArchiveRead::Damaged) return result;
  // The damaged list is kept, and the items read before the damage become
  // the list, so whoever reads it next finds them; the postings whose
  // records were lost are still in the folder and are named.
  const CString aside = SetNewsFileAside(pszPath);
  // The list is rewritten only when the damaged file was set aside, so the damaged bytes are never
  // overwritten without a copy.
  if (!aside.IsEmpty()) SaveOutboxList(pszPath, items);
  std::vector<CString> orphans = FindOrphanedPostingFiles(pszFolder, items, pPending);
  TRACE("news: %s is damaged; %d items kept, %d posting files not on the list\n", pszPath,
        static_cast<int>(items.GetCount()), static_cast<int>(orphans.size()));
  if (pDamage) {
    // Without a set-aside copy, strFile names the damaged list itself.
    pDamage->strFile = aside.IsEmpty() ? CString(pszPath) : aside;
    pDamage->orphans = std::move(orphans);
  }
  return result;
}

BOOL SaveOutboxList(const char* pszPath, const CObList& items) {
  // The folder is created first, so the first save works before any posting has made it.
  AfxCreateDirectory(AfxPathDirectory(pszPath));
  return SaveNewsArchive(pszPath, [&](CArchive& ar) { WriteOutboxItems(ar, items); });
}

void DeleteOutboxItems(CObList& items) {
  while (!items.IsEmpty()) delete static_cast<CNewsOutBoxItem*>(items.RemoveHead());
}

// A CR, LF or NUL would end the header line early, so such a value cannot be written as one
// header.
BOOL HeaderValueStaysOnLine(const CString& strValue) {
  for (char c : strValue.view())
    if (c == '\r' || c == '\n' || c == '\0') return FALSE;
  return TRUE;
}
