#pragma once
// CNewsGroupStore: the news store's groups, the base of the news document.
// Beside what the records need (news/store/NewsStore.h) it holds
//
//   NEWSGRPS.LST  every group the server offers: DWORD 300000, DWORD count,
//                 the list time "YYMMDD HHMMSS GMT" and a NUL (18 bytes),
//                 1024 zero bytes, then per group a WORD length and the name.
//   NG.LST        a copy of NEWSGRPS.LST made after each good write, kept
//                 read-only between writes; a missing or damaged list is
//                 restored from it.
//   NEWSGRPS.DAT  the group records (news/store/NewsGroupMap.h), and per
//                 group its header, article and kill files
//                 (news/store/NewsGroupItem.h).
//
// The all-groups list is kept sorted by the bytes of the names; its entries'
// addresses identify the groups for the windows, tasks and records. The
// subscribed list holds the subscribed records in name order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "news/store/GroupEntry.h"
#include "news/store/NewsGroupMap.h"
#include "news/store/NewsStore.h"
#include "news/store/NewsStoreResult.h"
#include "platform/core/String.h"

class CMapStringToPtr;
class CNewsGroupItem;
class CSortedStringList;

class CNewsGroupStore : public CNewsStore {
 public:
  static constexpr DWORD kListMagic = 300000;
  static constexpr int kListTimeSize = 18;

  CNewsGroupStore();
  ~CNewsGroupStore() override;

  // All-groups list ---------------------------------------------------------

  // Writes back what the records' headers in memory hold, then reads
  // NEWSGRPS.DAT anew (*pResult says when it was damaged, see
  // CNewsGroupMap::Load). The subscribed list is empty until rebuilt.
  void ReadGroupRecords(NewsStoreResult* pResult);
  // LoadGroupList results.
  enum : int { kListOk = 0, kListMissing = -1, kListNoMemory = -2, kListDamaged = -3 };
  // Replaces the all-groups list with NEWSGRPS.LST's, linking each group
  // record to its entry and dropping the records of groups no longer listed
  // (their files stay). Records ReadGroupRecords found under damaged names
  // are named first (RecoverDamagedNames: by the list, or without one by
  // their stored articles), and the records then written. A missing list
  // is restored from NG.LST; a damaged one is set aside as
  // NEWSGRPS.LST.bad and restored once per good save. A record the file
  // holds under a name that reads whole but that the list does not hold,
  // while the list is the one the records were written with (no list was
  // written since), is damage all the same: a copy of the file is set aside
  // and *pResult says GroupsDamaged, unless it already told of damage.
  int LoadGroupList(NewsStoreResult* pResult = nullptr);
  int RestoreGroupList(NewsStoreResult* pResult = nullptr);
  // Writes the list and its stored time to NEWSGRPS.LST, then NG.LST.
  // FALSE when the list could not be written.
  BOOL SaveGroupList();
  // Writes a server listing with the current time (pList is freed, also on
  // failure). Names are written once each. The record of a group the new
  // list no longer holds is held (see CNewsGroupMap) and NEWSGRPS.DAT
  // written before the list: no damage at the next load, after a kill too.
  BOOL WriteGroupList(CSortedStringList* pList);
  // "YYMMDD HHMMSS GMT" of the current time into a buffer of 18 bytes.
  static void FormatListTime(char* pszBuffer);
  // Adds a NEWGROUPS listing to the list file (pNew is freed; names already
  // listed are not written twice). FALSE when it held no names. The caller
  // reloads the groups.
  BOOL MergeNewGroups(CSortedStringList* pNew);
  // The entry of the name, or null; *pIndex receives its position or the
  // position it would take. A binary search.
  CGroupEntry* FindGroup(const char* pszName, int* pIndex) const;
  // The entry of the name, added in its place when missing (the list then
  // needs saving). Null for an empty name or one longer than 65535 bytes.
  CGroupEntry* AddGroup(const char* pszName);
  // Removes the groups whose names are keys of the map, with their records
  // and files.
  void RemoveGroups(const CMapStringToPtr& names);
  void FreeGroupList();
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  CGroupEntry* GetGroupAt(int nIndex) const { return m_groups[static_cast<size_t>(nIndex)].get(); }
  const char* GetListTime() const { return m_szListTime; }
  void SetListModified(BOOL bModified = TRUE) { m_bListModified = bModified; }
  BOOL IsListModified() const { return m_bListModified; }

  // Group records -----------------------------------------------------------

  CNewsGroupItem* GetGroupItem(const CGroupEntry* pEntry) const;
  CNewsGroupMap& GetGroupMap() { return m_groupMap; }
  // Subscribes or unsubscribes; the new subscribed flag, or 0.
  int ToggleSubscription(CGroupEntry* pEntry);
  // The record has an id and a<id> exists (else its header count becomes 0).
  BOOL CheckHeaderFile(CNewsGroupItem* pItem);
  // After the group's GROUP reply (nServerLast its last, 0 when unknown;
  // nServerFirst its first): TRUE when the group was numbered anew
  // (CNewsGroupItem::TakeNumberingCheck). FALSE without a record.
  BOOL TakeNumberingCheck(const CGroupEntry* pEntry, DWORD nServerLast = 0, DWORD nServerFirst = 0);
  // TRUE once after a merge that left its fetch to a check's verdict
  // (CNewsGroupItem::MergeSpool): the group's moved range is to be fetched
  // whole, as after a check that found it.
  BOOL TakeMovedFetch(const CGroupEntry* pEntry);
  // TRUE once after a merge that placed the stored articles of a moved
  // range whose end it had to find: the new ones after them are offered
  // next (CNewsGroupItem::TakeFreshHeldBack).
  BOOL TakeFreshHeldBack(const CGroupEntry* pEntry);
  void InsertSubscribed(CNewsGroupItem* pItem);
  void RemoveSubscribed(CNewsGroupItem* pItem);
  CGroupEntry* FindSubscribed(const char* pszName, int* pIndex) const;
  int GetSubscribedCount() const { return static_cast<int>(m_subscribed.size()); }
  CNewsGroupItem* GetSubscribedAt(int nIndex) const { return m_subscribed[static_cast<size_t>(nIndex)]; }
  // Appends the entry of every subscribed record, in the map's order.
  void GetSubscribedEntries(std::vector<CGroupEntry*>& entries) const;
  void BuildSubscribedList();
  // Writes NEWSGRPS.DAT when the records changed.
  void SaveGroups();
  // Merges a group's first headers (pItem has no id yet). A record held
  // aside (see CNewsGroupMap) that kept the check of the group's name is
  // the group's own under a name damage took, whatever articles the fetch
  // carries, unless another listed name has the same check and the fetch
  // shares none of its articles (one that kept another listed group's check
  // never is). A check that names no listed group (damaged), or one shared
  // with no article in common, is no verdict: the record is known by its
  // articles as one from a writer that kept no check. Such a record, under
  // the group's name or one that reads as it with garbage over a run of its
  // bytes, is the group's when its header file holds articles of the spool,
  // by their Message-IDs, under their numbers or under new ones the server
  // gave the group meanwhile (two at
  // least, in the same order, most of the fetched articles between them,
  // and most of its own articles the fetch could show), and no other held
  // record shares as many of them. The group's own: pItem takes its id, each
  // article its read mark, mark for retrieval, attachment and kept body
  // (under its new number), also where maintenance let the merge take the
  // fetched header for the stored one, and the fetched articles among its
  // own that its file no longer holds (also its oldest and newest, under new
  // numbers too) stay deleted, none of them new; no read mark changes. It
  // is held no more. Else the group gets a new id and the record stays
  // held. FALSE when the spool could not be merged (a held record stays
  // held).
  BOOL MergeFirstHeaders(CNewsGroupItem* pItem, const char* pszSpoolPath, NewsStoreNotes* pNotes);

 protected:
  // The list file's bytes for the names, with the given time.
  template <typename Names>
  static std::string ListFileBytes(const Names& names, const char* pszTime);
  // Writes NEWSGRPS.LST and NG.LST; FALSE when the list could not be written.
  BOOL WriteListFiles(const std::string& bytes);
  int ParseGroupList(std::string_view bytes, NewsStoreResult* pResult);
  // NEWSGRPS.LST read and parsed (LoadGroupList without naming the held
  // records when there is no list).
  int ReadListFile(NewsStoreResult* pResult);
  // Gives the records held under damaged names (see CNewsGroupMap::Load)
  // back their groups. A record is kept under the one listed name that
  // agrees with its name at every byte a name can hold and whose header file
  // reads whole; else under the one group its stored articles name
  // (CNewsGroupItem::GroupNamesInArticles), a listed one when there is a
  // list, and among several the one that agrees with its name. The group
  // must have no record yet and the id be no other record's. The others
  // stay held, never dropped: their ids and files stay theirs. TRUE when any
  // was kept.
  BOOL RecoverDamagedNames();
  // A listed group's record whose name check is neither its name's nor 0
  // (a writer that kept none) had the check damaged: it takes its name's
  // again. When the check is another listed group's (that one alone), the
  // name is what was damaged: the record is held, for RecoverDamagedNames
  // to give it to that group. TRUE when any was found.
  bool RenewDamagedChecks();
  // The one listed group, not named name, whose name has the check nCheck;
  // null when none or several, or when nCheck is 0 or name's.
  CGroupEntry* OtherGroupOfCheck(std::string_view name, DWORD nCheck) const;
  // Header files that no record claims (left by a kill after a group's
  // first fetch, before its record was saved) whose stored articles name
  // one listed group without a record: that group takes them, subscribed,
  // with the range its header file holds. TRUE when any did.
  BOOL AdoptOrphanFiles();
  // The one listed group the damaged name can stand for, or null.
  CGroupEntry* MatchDamagedName(std::string_view name) const;
  // The listed name agrees with the damaged one at every byte a name can
  // hold.
  static bool FitsDamagedName(std::string_view damaged, std::string_view listed);
  // The name the record's stored articles give it, or empty.
  CString NameFromArticles(std::string_view damaged, const CNewsGroupItem& item) const;
  CNewsGroupItem* NewRecord(CGroupEntry* pEntry);

  std::vector<std::unique_ptr<CGroupEntry>> m_groups;
  CNewsGroupMap m_groupMap;
  BOOL m_bListModified = FALSE;
  BOOL m_bRestoring = FALSE;
  // A list was written since the last load: the records were written with
  // another, and a name it lacks may be a group the server dropped.
  BOOL m_bListReplaced = FALSE;
  char m_szListTime[kListTimeSize] = {};
  // Subscribed records in name order; not owned.
  std::vector<CNewsGroupItem*> m_subscribed;
};
