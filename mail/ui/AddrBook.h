#pragma once
// The address book of the current mailbox: persons (CAddrEntry) and groups
// of them (CAliasEntry), kept in addrbook.bin. Each dialog that shows the
// book makes its own CAddrBook, loads the file and, for the Address Book
// dialog's OK only, saves it again.
//
// addrbook.bin (the framework's archive encoding, little-endian): a WORD
// count; per entry a WORD kind (1 person, 0 group; on reading anything but
// 0 is a person), then five archive strings: address (a group's name),
// user name, comment and two reserved ones, always empty; a group then has
// an archive count and its member keys as archive strings. Entries are
// written in the order they were added to the book, so equal books give
// equal bytes.
//
// Every entry has a key: a person's address, a group's name. A group's
// members are keys of other entries, persons and groups alike. The book
// lists its entries by user name, ignoring case, equal names in the order
// they were added; groups have no user name and come first.
//
// A group may hold another group, and a file may hold a group that reaches
// itself or a member the book does not have: every walk through the groups
// visits each group once and skips missing members.

#include <map>
#include <string>
#include <unordered_map>

#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CAddrBook;
class CArchive;
class CFileException;

// A person.
class CAddrEntry : public CObject {
  DECLARE_SERIAL(CAddrEntry)

 public:
  CAddrEntry() = default;
  CAddrEntry(const char* pszUserName, const char* pszAddress, const char* pszComment);

  void Serialize(CArchive& ar) override;
  // The key: the address, or a group's name.
  const CString& GetKey() const { return m_strAddress; }

  CString m_strUserName;
  CString m_strAddress;
  CString m_strComment;
  CString m_strReserved1;
  CString m_strReserved2;

 private:
  friend class CAddrBook;
  // The book's number for the entry while it is in a book, else 0.
  long m_nIdentity = 0;
};

// A group. It keeps the five strings of a person (only the address, its
// name, is used), but its run-time class names CObject as its base, so
// IsKindOf(RUNTIME_CLASS(CAddrEntry)) is FALSE for a group: the stored kind
// and every test of an entry's kind rely on that.
class CAliasEntry : public CAddrEntry {
  DECLARE_SERIAL(CAliasEntry)

 public:
  CAliasEntry() = default;
  // pBook: the book that looks the members up; not owned.
  explicit CAliasEntry(CAddrBook* pBook) : m_pBook(pBook) {}

  void Serialize(CArchive& ar) override;

  // TRUE when pEntry's key is a member of this group or of a group reached
  // through its members; strFoundName then receives the user name of the
  // member found. With bShowMessage a missing member is reported once per
  // search ("Cannot find an entry for the group."); an operation made of
  // several searches passes pReported, so that it is reported once in all.
  BOOL FindMember(const CAddrEntry* pEntry, CString& strFoundName, BOOL bShowMessage,
                  bool* pReported = nullptr);
  // Removes pEntry's key from this group (every time it stands there) and
  // from every group reached through the members that holds it. FALSE when
  // it is not a direct member.
  BOOL RemoveMember(const CAddrEntry* pEntry, bool* pReported = nullptr);
  // Replaces pOld's key by pNew's key in this group and in every group
  // reached through the members that holds it. FALSE when pOld is not a
  // direct member.
  BOOL RenameMember(const CAddrEntry* pOld, const CAddrEntry* pNew);
  // Appends the address of every person reached through the members, depth
  // first in member order, each once (an address already in the list is
  // not added again).
  void ExpandMembers(CStringList& addresses);

  // Member keys in order.
  CStringList m_members;
  // The book that holds the group; not stored.
  CAddrBook* m_pBook = nullptr;

 private:
  struct Walk;
  BOOL FindMember(const CAddrEntry* pEntry, CString& strFoundName, Walk& walk);
  BOOL RemoveMember(const CAddrEntry* pEntry, Walk& walk);
  BOOL RenameMember(const CAddrEntry* pOld, const CAddrEntry* pNew, Walk& walk);
  void ExpandMembers(CStringList& addresses, Walk& walk);
  // The member at key as a group of the book, or null.
  CAliasEntry* FindGroup(const CString& key) const;
};

// The current mailbox's addrbook.bin, as the application keeps it; without
// an application, the file beside the mailbox's folder files.
CString GetAddrBookPath();

// The entry is a group / a person.
BOOL IsGroupEntry(const CObject* pEntry);
BOOL IsPersonEntry(const CObject* pEntry);

class CAddrBook {
 public:
  CAddrBook();
  // Deletes every entry.
  virtual ~CAddrBook();
  CAddrBook(const CAddrBook&) = delete;
  CAddrBook& operator=(const CAddrBook&) = delete;

  // Reads the file. A missing file gives the user's own entry (when a
  // connection exists) and FALSE. A damaged file gives FALSE and keeps the
  // entries read before the damage; so does a file that cannot be opened.
  // Either way the next Save keeps a copy of that file beside it (".bad")
  // before replacing it, and fails rather than replace a file it cannot
  // copy.
  BOOL Load(const char* pszPath);
  // Writes the whole book in one step (a temporary file renamed over the
  // old one), so a failure leaves the old file as it was. FALSE on failure,
  // with the reason in *pError when given.
  BOOL Save(const char* pszPath, CFileException* pError = nullptr);
  void Serialize(CArchive& ar);

  // Adds the user's own entry (the account's name and the login's address)
  // when a dial-up object exists; otherwise nothing.
  void AddOwnEntry();
  // Takes ownership of the entry and files it under its key. An entry of the
  // book with the same key is replaced and deleted. A group is bound to this
  // book. FALSE only for a null entry.
  BOOL AddEntry(CAddrEntry* pEntry);
  // The entry with this key (case counts), or null.
  CAddrEntry* Find(const char* pszKey) const;
  int GetCount() const { return m_entries.GetCount(); }

  // Iteration in name order over the entries the book holds when it
  // starts; an entry removed meanwhile is passed over. GetNext returns null
  // when nothing is left.
  POSITION GetFirstPosition();
  CAddrEntry* GetNext(POSITION& rPosition);

  // TRUE when some group holds the entry, directly or through other groups.
  BOOL IsInAnyGroup(const CAddrEntry* pEntry);
  // Removes the entry from every group and from the book and deletes it.
  // FALSE (nothing deleted) when the book does not hold this entry.
  BOOL RemoveEntry(CAddrEntry* pEntry);
  // Renames pOld's key to pNew's in every group, puts pNew (taking
  // ownership) in pOld's place and deletes pOld. FALSE, and pNew not taken,
  // when the book does not hold pOld.
  BOOL ReplaceEntry(CAddrEntry* pOld, CAddrEntry* pNew);

  // Entries in the order they were added (the order of the file).
  POSITION GetStartPosition() const { return m_entries.GetStartPosition(); }
  CAddrEntry* GetNextEntry(POSITION& rPosition) const;

 private:
  // Takes the entry out of the name index; TRUE when it was there.
  BOOL Unindex(CAddrEntry* pEntry);
  // The book holds this very entry.
  BOOL Holds(const CAddrEntry* pEntry) const;

  // Always 1: an iteration copies the whole name index.
  WORD m_nSortMode = 1;
  // Key to entry; the entries are owned.
  CMapStringToOb m_entries;
  // The name index: user name folded to lower case, to the entry's
  // identity; equal names in the order they were added.
  using NameIndex = std::multimap<std::string, long>;
  NameIndex m_nameIndex;
  // Identity to entry and its place in the name index.
  struct Slot {
    CAddrEntry* pEntry;
    NameIndex::iterator index;
  };
  std::unordered_map<long, Slot> m_identities;
  long m_nLastIdentity = 0;
  // The key texts of an iteration: the identity as "%10ld", then the user
  // name.
  CStringList m_snapshot;
  // The last load did not read the whole file.
  BOOL m_bLoadLossy = FALSE;
};
