/*
 * Keeps the group items by name, owns each one, and saves and loads them as NEWSGRPS.DAT in the
 * news directory. The file holds a magic number, the document's last group id and 1024 zero bytes,
 * then a count and the name/object pairs written by SerializeGroups. Load empties the map first. A
 * missing file resets the last id to 0. A damaged one keeps whatever pairs were read, is set aside
 * and reported, and Load still returns TRUE.
 */
#include "news/NewsGroupMap.h"

#include <unordered_set>
#include <vector>

#include "news/NewsDoc.h"
#include "news/NewsFiles.h"
#include "news/NewsGroupItem.h"
#include "news/NewsStrings.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr UINT kReservedSize = 1024;
constexpr const char kFileName[] = "NEWSGRPS.DAT";

}  // namespace

CNewsGroupMap::~CNewsGroupMap() { RemoveAllItems(); }

// Empty when the map has no document.
CString CNewsGroupMap::GetPath() const { return m_pDoc ? m_pDoc->GetNewsPath(kFileName) : CString(); }

CNewsGroupItem* CNewsGroupMap::FindItem(const char* pszName) const {
  CObject* p = nullptr;
  // A null name finds nothing.
  return pszName && Lookup(pszName, p) ? static_cast<CNewsGroupItem*>(p) : nullptr;
}

void CNewsGroupMap::AddItem(const char* pszName, CNewsGroupItem* pItem) { SetAt(pszName, pItem); }

void CNewsGroupMap::DeleteItem(const char* pszName) {
  CNewsGroupItem* pItem = FindItem(pszName);
  if (!pItem) return;
  // The key goes before the item is deleted, so the map never holds a freed pointer.
  RemoveKey(pszName);
  delete pItem;
}

BOOL CNewsGroupMap::Save() {
  if (!m_pDoc) return FALSE;
  BOOL bOk = SaveNewsArchive(GetPath(), [this](CArchive& ar) {
    ar << kMagic << m_pDoc->GetLastGroupId();
    static const BYTE zeros[kReservedSize] = {};
    ar.Write(zeros, kReservedSize);
    SerializeGroups(ar, m_pDoc);
  });
  if (!bOk) TRACE("news: cannot write %s\n", GetPath().c_str());
  return bOk;
}

BOOL CNewsGroupMap::Load() {
  RemoveAllItems();
  if (!m_pDoc) return TRUE;
  const CString path = GetPath();
  NewsArchiveRead result = LoadNewsArchive(path, 4096, [this](CArchive& ar) {
    DWORD magic = 0, last = 0;
    ar >> magic >> last;
    BYTE reserved[kReservedSize];
    // A short reserved block throws before the magic is checked, so a truncated file is reported
    // as damaged as well.
    if (ar.Read(reserved, kReservedSize) != kReservedSize)
      AfxThrowArchiveException(CArchiveException::endOfFile);
    if (magic != kMagic) AfxThrowArchiveException(CArchiveException::generic);
    m_pDoc->SetLastGroupId(last);
    SerializeGroups(ar, m_pDoc);
  });
  if (result == NewsArchiveRead::Missing) {
    // A missing file means no groups, and ids restart at 0.
    m_pDoc->SetLastGroupId(0);
  } else if (result == NewsArchiveRead::Damaged) {
    // What could be read stays; the file is kept, so that the next save
    // cannot lose the rest.
    CString aside = SetNewsFileAside(path);
    TRACE("news: %s is damaged; kept as %s\n", path.c_str(), aside.c_str());
    AfxMessageBox(IDS_NEWS_GROUPS_FILE_DAMAGED, MB_OK | MB_ICONSTOP);
  }
  return TRUE;
}

void CNewsGroupMap::SerializeGroups(CArchive& ar, CNewsDoc* pDoc) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(GetCount()));
    for (POSITION pos = GetStartPosition(); pos;) {
      CString name;
      CObject* p = nullptr;
      GetNextAssoc(pos, name, p);
      ar << name;
      ar.WriteObject(p);
    }
    return;
  }
  // A null object is skipped. A duplicate name keeps the first item and deletes the later one. An
  // object met twice throws, which the load reports as damaged.
  DWORD n = ar.ReadCount();
  // Objects this load has made: an archive can name one again by reference,
  // which would give two names one record (or a deleted one).
  std::unordered_set<CObject*> seen;
  while (n-- > 0) {
    CString name;
    ar >> name;
    CObject* p = ar.ReadObject(RUNTIME_CLASS(CNewsGroupItem));
    if (!p) continue;
    if (!seen.insert(p).second) AfxThrowArchiveException(CArchiveException::badIndex);
    if (FindItem(name)) {
      delete p;
      continue;
    }
    auto* pItem = static_cast<CNewsGroupItem*>(p);
    pItem->SetDoc(pDoc);
    SetAt(name, pItem);
  }
}

void CNewsGroupMap::FlushAll() {
  for (POSITION pos = GetStartPosition(); pos;) {
    CString name;
    CObject* p = nullptr;
    GetNextAssoc(pos, name, p);
    // Every value is a CNewsGroupItem, since AddItem and SerializeGroups store only those.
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
}

BOOL CNewsGroupMap::DropUnlinked() {
  // Names are gathered first and deleted after the walk over the map. Returns TRUE when any item
  // had no entry.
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
