/*
 * Keeps the address book in memory and reads and writes its file. CAddrBook owns every entry in a
 * map by key and also indexes each entry by folded user name through an identity number. That
 * index gives name-order iteration and a cheap test of whether a pointer is still held. Groups
 * look their members up through their book, and each recursive walk carries a Walk so that cycles
 * end. Removal and replacement first update every group, then unindex the entry and delete it.
 */
#include "mail/ui/AddrBook.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <set>
#include <vector>

#include "mail/store/StoreFiles.h"
#include "mail/ui/MailUiStrings.h"
#include "net/Dialer.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StoreFile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProviderConfig.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_SERIAL(CAddrEntry, CObject, 0)
// A group's run-time class names CObject, not CAddrEntry, as its base.
IMPLEMENT_SERIAL(CAliasEntry, CObject, 0)

namespace {

// The stored kinds of an entry.
constexpr WORD kKindGroup = 0;
constexpr WORD kKindPerson = 1;

// The file holds its entry count in a WORD.
constexpr int kMaxEntries = 0xFFFF;

// Only ASCII A-Z is folded; other bytes keep their raw value and sort by it.
std::string FoldName(const CString& name) {
  std::string s = name.str();
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

void SetFileError(CFileException* pError, int nErrno, const char* pszPath) {
  if (!pError) return;
  pError->m_cause = nErrno ? CFileException::OsErrorToException(nErrno) : CFileException::generic;
  pError->m_lOsError = nErrno ? nErrno : -1;
  pError->m_strFileName = pszPath;
}

}  // namespace

CString GetAddrBookPath() {
  if (CSuiteAppBase* pApp = GetSuiteApp(); pApp && !pApp->m_strAddrBookFile.IsEmpty())
    return pApp->m_strAddrBookFile;
  return (g_bMailboxInProgramDir ? g_ExeDir : g_MailboxDir) + "addrbook.bin";
}

BOOL IsGroupEntry(const CObject* pEntry) {
  // The exact run-time class is compared, so a group is never taken for a person, nor a person for
  // a group.
  return pEntry && pEntry->GetRuntimeClass() == RUNTIME_CLASS(CAliasEntry);
}

BOOL IsPersonEntry(const CObject* pEntry) {
  return pEntry && pEntry->GetRuntimeClass() == RUNTIME_CLASS(CAddrEntry);
}

// ---------------------------------------------------------------------------
// Persons

CAddrEntry::CAddrEntry(const char* pszUserName, const char* pszAddress, const char* pszComment)
    : m_strUserName(pszUserName), m_strAddress(pszAddress), m_strComment(pszComment) {}

void CAddrEntry::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strAddress << m_strUserName << m_strComment << m_strReserved1 << m_strReserved2;
  else
    ar >> m_strAddress >> m_strUserName >> m_strComment >> m_strReserved1 >> m_strReserved2;
}

// ---------------------------------------------------------------------------
// Groups

// One walk through the groups: the groups seen so far, and whether a
// missing member is to be reported (once for the whole operation).
struct CAliasEntry::Walk {
  // Groups entered by this walk; Enter is FALSE for one already there, which ends cycles.
  std::set<const CAliasEntry*> visited;
  BOOL bShowMessage = FALSE;
  bool* pReported = nullptr;

  bool Enter(const CAliasEntry* pGroup) { return visited.insert(pGroup).second; }
  void ReportMissing() const {
    // pReported is shared by the searches of one operation, so the message shows at most once for
    // it.
    if (!bShowMessage || *pReported) return;
    *pReported = true;
    AfxMessageBox(IDS_ADDR_GROUP_MEMBER_MISSING);
  }
};

void CAliasEntry::Serialize(CArchive& ar) {
  CAddrEntry::Serialize(ar);
  if (ar.IsLoading()) m_members.RemoveAll();
  m_members.Serialize(ar);
}

CAliasEntry* CAliasEntry::FindGroup(const CString& key) const {
  CAddrEntry* p = m_pBook ? m_pBook->Find(key) : nullptr;
  return IsGroupEntry(p) ? static_cast<CAliasEntry*>(p) : nullptr;
}

BOOL CAliasEntry::FindMember(const CAddrEntry* pEntry, CString& strFoundName, BOOL bShowMessage,
                             bool* pReported) {
  bool reported = false;
  Walk walk;
  walk.bShowMessage = bShowMessage;
  walk.pReported = pReported ? pReported : &reported;
  return FindMember(pEntry, strFoundName, walk);
}

BOOL CAliasEntry::FindMember(const CAddrEntry* pEntry, CString& strFoundName, Walk& walk) {
  // A group already entered yields FALSE, so a search from A, which holds B, which holds A, stops
  // at the second A and goes on with B's other members.
  if (!pEntry || !walk.Enter(this)) return FALSE;
  for (POSITION pos = m_members.GetHeadPosition(); pos;) {
    const CString& key = m_members.GetNext(pos);
    CAddrEntry* p = m_pBook ? m_pBook->Find(key) : nullptr;
    if (!p) {
      walk.ReportMissing();
      continue;
    }
    // Keys are compared with case counting; strFoundName gets the user name of the book's entry
    // with that key, not pEntry's.
    if (p->GetKey() == pEntry->GetKey()) {
      strFoundName = p->m_strUserName;
      return TRUE;
    }
    if (IsGroupEntry(p) && static_cast<CAliasEntry*>(p)->FindMember(pEntry, strFoundName, walk)) return TRUE;
  }
  return FALSE;
}

BOOL CAliasEntry::RemoveMember(const CAddrEntry* pEntry, bool* pReported) {
  bool reported = false;
  Walk walk;
  walk.bShowMessage = TRUE;
  walk.pReported = pReported ? pReported : &reported;
  return RemoveMember(pEntry, walk);
}

BOOL CAliasEntry::RemoveMember(const CAddrEntry* pEntry, Walk& walk) {
  if (!pEntry) return FALSE;
  // The result of Enter is not checked, because callers skip groups already visited before
  // calling.
  walk.Enter(this);
  BOOL bDirect = FALSE;
  for (POSITION pos = m_members.GetHeadPosition(); pos;) {
    POSITION at = pos;
    if (m_members.GetNext(pos) == pEntry->GetKey()) {
      m_members.RemoveAt(at);
      bDirect = TRUE;
    }
  }
  // When the key is not a direct member, nothing below this group is touched.
  if (!bDirect) return FALSE;
  std::vector<CString> keys;
  for (POSITION pos = m_members.GetHeadPosition(); pos;) keys.push_back(m_members.GetNext(pos));
  for (const CString& key : keys) {
    CAliasEntry* pGroup = FindGroup(key);
    if (!pGroup || walk.visited.count(pGroup)) continue;
    CString name;
    // A nested group is searched first, with the shared report flag, and only one in which the key
    // is found goes on to RemoveMember; the shared walk keeps it from being entered twice.
    if (pGroup->FindMember(pEntry, name, TRUE, walk.pReported)) pGroup->RemoveMember(pEntry, walk);
  }
  return TRUE;
}

BOOL CAliasEntry::RenameMember(const CAddrEntry* pOld, const CAddrEntry* pNew) {
  bool reported = false;
  Walk walk;
  walk.pReported = &reported;
  return RenameMember(pOld, pNew, walk);
}

BOOL CAliasEntry::RenameMember(const CAddrEntry* pOld, const CAddrEntry* pNew, Walk& walk) {
  if (!pOld || !pNew) return FALSE;
  walk.Enter(this);
  BOOL bDirect = FALSE;
  for (POSITION pos = m_members.GetHeadPosition(); pos;) {
    POSITION at = pos;
    if (m_members.GetNext(pos) == pOld->GetKey()) {
      m_members.SetAt(at, pNew->GetKey());
      bDirect = TRUE;
    }
  }
  if (!bDirect) return FALSE;
  std::vector<CString> keys;
  for (POSITION pos = m_members.GetHeadPosition(); pos;) keys.push_back(m_members.GetNext(pos));
  for (const CString& key : keys) {
    CAliasEntry* pGroup = FindGroup(key);
    if (!pGroup || walk.visited.count(pGroup)) continue;
    CString name;
    if (pGroup->FindMember(pOld, name, FALSE)) pGroup->RenameMember(pOld, pNew, walk);
  }
  return TRUE;
}

void CAliasEntry::ExpandMembers(CStringList& addresses) {
  Walk walk;
  ExpandMembers(addresses, walk);
}

void CAliasEntry::ExpandMembers(CStringList& addresses, Walk& walk) {
  if (!walk.Enter(this)) return;
  for (POSITION pos = m_members.GetHeadPosition(); pos;) {
    CAddrEntry* p = m_pBook ? m_pBook->Find(m_members.GetNext(pos)) : nullptr;
    if (IsPersonEntry(p)) {
      // Example: G = [a@x, H] and H = [b@x, a@x, G] expand to a@x, b@x, because the repeated
      // address is not added and G is not entered again. Members the book lacks are skipped
      // without a message.
      if (!addresses.Find(p->m_strAddress)) addresses.AddTail(p->m_strAddress);
    } else if (IsGroupEntry(p)) {
      static_cast<CAliasEntry*>(p)->ExpandMembers(addresses, walk);
    }
  }
}

// ---------------------------------------------------------------------------
// The book

CAddrBook::CAddrBook() = default;

CAddrBook::~CAddrBook() {
  for (POSITION pos = m_entries.GetStartPosition(); pos;) delete GetNextEntry(pos);
  m_entries.RemoveAll();
  m_nameIndex.clear();
  m_identities.clear();
  m_snapshot.RemoveAll();
}

CAddrEntry* CAddrBook::GetNextEntry(POSITION& rPosition) const {
  CString key;
  CObject* p = nullptr;
  m_entries.GetNextAssoc(rPosition, key, p);
  return static_cast<CAddrEntry*>(p);
}

CAddrEntry* CAddrBook::Find(const char* pszKey) const {
  CObject* p = nullptr;
  return m_entries.Lookup(pszKey, p) ? static_cast<CAddrEntry*>(p) : nullptr;
}

BOOL CAddrBook::Holds(const CAddrEntry* pEntry) const {
  if (!pEntry) return FALSE;
  // Both the identity and the pointer must match. An entry outside any book has identity 0, which
  // is never given out because the first identity is 1.
  auto it = m_identities.find(pEntry->m_nIdentity);
  return it != m_identities.end() && it->second.pEntry == pEntry;
}

BOOL CAddrBook::Unindex(CAddrEntry* pEntry) {
  if (!Holds(pEntry)) return FALSE;
  auto it = m_identities.find(pEntry->m_nIdentity);
  m_nameIndex.erase(it->second.index);
  m_identities.erase(it);
  pEntry->m_nIdentity = 0;
  return TRUE;
}

BOOL CAddrBook::AddEntry(CAddrEntry* pEntry) {
  if (!pEntry) return FALSE;
  CAddrEntry* pOld = Find(pEntry->GetKey());
  if (pOld == pEntry) return TRUE;
  // One entry per key: the map and the index always hold the same entries.
  if (pOld) {
    Unindex(pOld);
    delete pOld;
  }
  // Identities only grow, so the identity of a removed entry is never reused and a snapshot never
  // finds a later entry under it.
  long nIdentity = ++m_nLastIdentity;
  pEntry->m_nIdentity = nIdentity;
  // A multimap inserts after the entries with an equal name.
  auto index = m_nameIndex.emplace(FoldName(pEntry->m_strUserName), nIdentity);
  m_identities[nIdentity] = Slot{pEntry, index};
  m_entries.SetAt(pEntry->GetKey(), pEntry);
  if (IsGroupEntry(pEntry)) static_cast<CAliasEntry*>(pEntry)->m_pBook = this;
  return TRUE;
}

POSITION CAddrBook::GetFirstPosition() {
  // Each call rebuilds the snapshot, so positions from an earlier iteration are no longer valid.
  m_snapshot.RemoveAll();
  if (m_nSortMode == 1) {
    for (const auto& [name, nIdentity] : m_nameIndex) {
      CString text;
      // Identity 42 and name Ann give "        42Ann": the fixed ten-character identity leads and
      // the name follows. Any other sort mode leaves the snapshot empty.
      text.Format("%10ld", nIdentity);
      m_snapshot.AddTail(text + m_identities.at(nIdentity).pEntry->m_strUserName);
    }
  }
  return m_snapshot.GetHeadPosition();
}

CAddrEntry* CAddrBook::GetNext(POSITION& rPosition) {
  while (rPosition) {
    const CString& text = m_snapshot.GetNext(rPosition);
    long nIdentity = std::strtol(text.Left(10).c_str(), nullptr, 10);
    auto it = m_identities.find(nIdentity);
    // An identity that is no longer held, because its entry was removed or replaced since the
    // snapshot, is passed over.
    if (it != m_identities.end()) return it->second.pEntry;
  }
  return nullptr;
}

BOOL CAddrBook::IsInAnyGroup(const CAddrEntry* pEntry) {
  bool reported = false;
  for (POSITION pos = m_entries.GetStartPosition(); pos;) {
    CAddrEntry* p = GetNextEntry(pos);
    CString name;
    if (IsGroupEntry(p) && static_cast<CAliasEntry*>(p)->FindMember(pEntry, name, TRUE, &reported))
      return TRUE;
  }
  return FALSE;
}

BOOL CAddrBook::RemoveEntry(CAddrEntry* pEntry) {
  if (!Holds(pEntry)) return FALSE;
  bool reported = false;
  for (POSITION pos = m_entries.GetStartPosition(); pos;) {
    CAddrEntry* p = GetNextEntry(pos);
    if (!IsGroupEntry(p)) continue;
    auto* pGroup = static_cast<CAliasEntry*>(p);
    CString name;
    if (pGroup->FindMember(pEntry, name, TRUE, &reported)) pGroup->RemoveMember(pEntry, &reported);
  }
  // The groups are updated and the entry is unindexed while it still exists; the delete comes last
  // because RemoveKey still reads its key.
  Unindex(pEntry);
  m_entries.RemoveKey(pEntry->GetKey());
  delete pEntry;
  return TRUE;
}

BOOL CAddrBook::ReplaceEntry(CAddrEntry* pOld, CAddrEntry* pNew) {
  if (!Holds(pOld) || !pNew) return FALSE;
  for (POSITION pos = m_entries.GetStartPosition(); pos;) {
    CAddrEntry* p = GetNextEntry(pos);
    if (!IsGroupEntry(p)) continue;
    auto* pGroup = static_cast<CAliasEntry*>(p);
    CString name;
    if (pGroup->FindMember(pOld, name, FALSE)) pGroup->RenameMember(pOld, pNew);
  }
  Unindex(pOld);
  m_entries.RemoveKey(pOld->GetKey());
  // pNew goes in with a fresh identity; if another entry already has pNew's key, AddEntry replaces
  // that entry and deletes it.
  AddEntry(pNew);
  delete pOld;
  return TRUE;
}

void CAddrBook::AddOwnEntry() {
  CSuiteAppBase* pApp = GetSuiteApp();
  CDialer* pDialer = pApp ? pApp->GetDialer() : nullptr;
  if (!pDialer || pDialer->m_strUser.IsEmpty()) return;
  CString domain = g_MailDomain;
  // The domain comes from g_MailDomain, else from the provider's configuration, else
  // kDefaultMailDomain; user x with domain y gives the address x@y.
  if (domain.IsEmpty() && pApp->GetProviderConfig()) domain = pApp->GetProviderConfig()->m_strDomain;
  if (domain.IsEmpty()) domain = kDefaultMailDomain;
  CString name = pDialer->m_strFullName;
  name.TrimRight(' ');
  auto* pEntry = new (std::nothrow) CAddrEntry(name, pDialer->m_strUser + "@" + domain, "");
  if (!pEntry) {
    AfxMessageBox(IDS_ADDR_CANNOT_CREATE_ENTRY);
    return;
  }
  AddEntry(pEntry);
}

// ---------------------------------------------------------------------------
// The file

void CAddrBook::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Save refuses more than 0xFFFF entries, so the count fits the WORD.
    ar << static_cast<WORD>(m_entries.GetCount());
    for (POSITION pos = m_entries.GetStartPosition(); pos;) {
      CAddrEntry* p = GetNextEntry(pos);
      ar << (IsPersonEntry(p) ? kKindPerson : kKindGroup);
      p->Serialize(ar);
    }
    return;
  }
  WORD nCount = 0;
  ar >> nCount;
  for (WORD i = 0; i < nCount; ++i) {
    WORD nKind = 0;
    ar >> nKind;
    CAddrEntry* p =
        nKind != kKindGroup ? new (std::nothrow) CAddrEntry : new (std::nothrow) CAliasEntry(this);
    if (!p) {
      AfxMessageBox(IDS_ADDR_CANNOT_CREATE_ENTRY);
      // A failed allocation stops reading, and the entries already read stay in the book.
      return;
    }
    try {
      p->Serialize(ar);
    } catch (...) {
      // The entry being read is dropped and the exception is passed on to the caller; entries
      // added before it stay.
      delete p;
      throw;
    }
    AddEntry(p);
  }
}

BOOL CAddrBook::Load(const char* pszPath) {
  if (!StoreFileExists(pszPath)) {
    AddOwnEntry();
    return FALSE;
  }
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) {
    m_bLoadLossy = TRUE;
    return FALSE;
  }
  CArchive ar(&file, CArchive::load, 4096);
  try {
    Serialize(ar);
    ar.Close();
    return TRUE;
  } catch (CException* e) {
    // Archive and file errors arrive as CException objects, which are deleted here; a failed
    // allocation ends the load the same way.
    e->Delete();
  } catch (std::bad_alloc&) {
  }
  ar.Abort();
  // The lossy flag makes the next Save keep a copy of this file before it is replaced.
  m_bLoadLossy = TRUE;
  return FALSE;
}

BOOL CAddrBook::Save(const char* pszPath, CFileException* pError) {
  if (GetCount() > kMaxEntries) {
    SetFileError(pError, 0, pszPath);
    return FALSE;
  }
  // The file this book could not read whole is kept before it is replaced
  // (never over an earlier copy), and the user told where.
  if (m_bLoadLossy && StoreFileExists(pszPath)) {
    const CString aside = AfxSetFileAside(pszPath, AfxAside::Copy);
    if (aside.IsEmpty()) {
      // An empty name means no copy was made, and the save stops with errno as the reason.
      SetFileError(pError, errno, pszPath);
      return FALSE;
    }
    CString text;
    AfxFormatString1(text, IDS_ADDR_BOOK_DAMAGED, aside);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  // Cleared so that a failure which sets no errno is reported as generic instead of carrying an
  // older error.
  errno = 0;
  if (!AfxWriteArchiveFile(pszPath, [this](CArchive& ar) { Serialize(ar); })) {
    SetFileError(pError, errno, pszPath);
    return FALSE;
  }
  // The old file has been replaced, so later saves make no further copy.
  m_bLoadLossy = FALSE;
  return TRUE;
}
