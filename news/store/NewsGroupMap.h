#pragma once
// CNewsGroupMap: the group records of the news store by group name, owning
// them, and their file NEWSGRPS.DAT in the news directory:
//
//   DWORD 300000, DWORD the last group id handed out, 1024 zero bytes, then
//   the map in the framework's map format: the count, and per record its
//   name (an archive string) and the record as an archive object (class tag
//   of CNewsGroupItem, schema 0, its 53 bytes).
//
// The records iterate in the order they were added. Beside them the map
// holds the records read under damaged names, which are not in the map
// until a group list or their own stored articles name them
// (CNewsGroupStore::RecoverDamagedNames): each keeps its id, so its files
// stay its own, and is written after the map's records under its damaged
// name, marked held (CNewsGroupItem::kHeldMark), so that no save loses it
// and a later load reads it again without taking it for new damage. It
// keeps the check of the name it was saved under before
// (CNewsGroupItem::m_nNameCheck), so that only that group's first fetch
// takes it back (CNewsGroupStore::MergeFirstHeaders).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStoreResult.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"

class CArchive;
class CNewsStore;

class CNewsGroupMap : public CMapStringToOb {
 public:
  static constexpr DWORD kMagic = 300000;
  // Records read under damaged names, by those names.
  using DamagedNames = std::vector<std::pair<CString, std::unique_ptr<CNewsGroupItem>>>;

  // A byte a group name can hold (RFC 3977 §9.8: no controls, no space);
  // a stored name with any other byte is damaged.
  static bool IsGroupNameByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b != 0x7F && b != 0xFF;
  }

  CNewsGroupMap() = default;
  ~CNewsGroupMap() override;

  // The store whose news directory holds the file and the records' files.
  void SetStore(CNewsStore* pStore) { m_pStore = pStore; }
  CNewsGroupItem* FindItem(const char* pszName) const;
  // Stores the record under the name (the map owns it from now on).
  void AddItem(const char* pszName, CNewsGroupItem* pItem);
  // Removes and deletes the record of the name.
  void DeleteItem(const char* pszName);

  // Replaces NEWSGRPS.DAT with the records (the held ones after them) and
  // the store's last group id.
  // FALSE when it could not be written (the old file stays).
  BOOL Save();
  // Reads NEWSGRPS.DAT in place of the records; a missing file gives none
  // and last id 0. A damaged file (also one whose records read whole but a
  // name holds bytes no group name holds, unless every such record is one
  // held before, or two records bear one name: both wait as under damaged
  // names, since neither is known to be the group's) is reported, and a copy is set aside (NEWSGRPS.DAT.bad,
  // or .bad1 ... after an earlier one); the records read before the damage stay, and so does every later
  // record found whole (SalvageGroups), so a group keeps its id and with it its files. What was kept replaces
  // the file at once, unless records wait under damaged names (TakeDamagedNames): the file is then written
  // when the store has tried to name them. When the write waits or fails, or nothing was kept (the file
  // itself then goes aside), the groups are marked modified. *pResult says GroupsDamaged with where the file
  // was set aside (its own path when it could not be). Always TRUE.
  BOOL Load(NewsStoreResult* pResult = nullptr);
  // A copy of NEWSGRPS.DAT set aside as a damaged file is (see Load): where
  // it went, or the file's own path when it could not.
  CString CopyFileAside() const;
  // The records read under damaged names, by those names; they are not in
  // the map. TakeDamagedNames hands them to the caller, which gives back
  // with HoldDamagedName each one it could not name.
  bool HasDamagedNames() const { return !m_damagedNames.empty(); }
  DamagedNames TakeDamagedNames() {
    DamagedNames out;
    out.swap(m_damagedNames);
    return out;
  }
  // Holds the record under its damaged name, marked held; TRUE when it was
  // not marked before (the file must then be written).
  bool HoldDamagedName(const CString& name, std::unique_ptr<CNewsGroupItem> pItem);
  // The records in the framework's map format; when loading, each record's
  // store is set. A name read twice keeps its first record.
  void SerializeGroups(CArchive& ar, CNewsStore* pStore);
  // Reads the records of a damaged file's bytes anew, one after the other
  // (also when its magic is damaged: only records that read whole count):
  // a record whose name, class tag, id and subscription read as written is
  // kept (garbage in its reserved bytes alone harms nothing). A damaged one
  // runs to the next record that reads whole, and ends with its fields
  // after its tag and name: it is kept under its name when the name, its
  // length byte and the tag read as written, else held under the damaged
  // bytes (CNewsGroupStore::RecoverDamagedNames names it later). Its id
  // stands when group files bear it out and no other record claims them;
  // else it takes the files nothing claims that fit it (the header file of
  // its range, the articles that name it, or the only ones left). A
  // subscription byte that is no 0 or 1 counts as subscribed, and so does a
  // record that reads as one saying nothing (its fields zeros) or whose
  // range is none while its header file holds one. A second
  // record of a name, or of an id another record holds, is left out, and
  // so is a damaged record that neither a name nor files keep. Only with
  // the file's magic in place (else the records read stay as they are).
  // The last group id becomes at least the highest id found. The number of
  // records kept, the held ones too.
  int SalvageGroups(const std::string& bytes);
  // The ids of the header files in the news directory that no record (held
  // ones too) claims, in ascending order.
  std::vector<DWORD> UnclaimedHeaderFiles() const;
  // CNewsGroupItem::Flush on every record.
  void FlushAll();
  // Deletes every record, the held ones too.
  void RemoveAllItems();
  // Records that no group entry links: one with an id is held under its
  // name (as a damaged name is, HoldDamagedName), so that its files stay
  // its own and a list or its articles can give it back its group (the
  // name may be damage the file did not show, or the group may be listed
  // again); one without an id is deleted. TRUE when any was.
  BOOL DropUnlinked();
  // The same for the records whose names listed refuses, linked or not.
  BOOL HoldUnlisted(const std::function<bool(const CString&)>& listed);

 private:
  CString GetPath() const;
  // The records read from the file's bytes stand for all it holds (else it
  // is salvaged as a damaged one): none reads as a record no writer leaves
  // (no id, subscription or range), none has a range of none while its
  // header file holds one (its subscription may be damaged with it), and
  // the file holds no other whole record whose header file is there and
  // that no record read claims (its count was damaged).
  bool ReadIsWhole(const std::string& bytes) const;
  // The header file a<nId> holds a range.
  bool HasHeaderRange(DWORD nId) const;
  // Every record takes the range its header file holds where they differ
  // (CNewsGroupItem::TakeHeaderFileRange); the groups are then modified.
  void TakeHeaderFileRanges();

  CNewsStore* m_pStore = nullptr;
  DamagedNames m_damagedNames;
};
