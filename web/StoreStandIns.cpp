/*
 * Keeps one shared list of helper records, each mapping one or more extensions to an action and an
 * application, and implements CWebHelperTable's lookup, set, clear and walk over it. Setting
 * updates the first record that holds the extension, or appends a new record with that one
 * extension. Clearing resets every record that holds it to ActionAsk. The walk hands out positions
 * and passes over records that do not launch. Every CWebHelperTable object reads and writes the
 * same static vector, so RemoveAll empties it for all of them.
 */
#include "web/StoreStandIns.h"

#include <vector>

namespace {

struct HelperRecord {
  std::vector<CString> extensions;
  CWebHelperTable::Action action = CWebHelperTable::ActionAsk;
  CString application;

  bool Holds(const char* pszExtension) const {
    for (const CString& ext : extensions)
      if (ext == pszExtension) return true;
    return false;
  }
  // A record set with a null application stores "", so it fails this test and both lookup and the
  // walk pass over it.
  bool Launches() const { return action == CWebHelperTable::ActionLaunch && !application.IsEmpty(); }
};

std::vector<HelperRecord>& Records() {
  static std::vector<HelperRecord> records;
  return records;
}

// Positions are record indexes plus one, so that 0 ends a walk.
POSITION NextLaunching(size_t from) {
  const std::vector<HelperRecord>& records = Records();
  for (size_t i = from; i < records.size(); ++i)
    if (records[i].Launches() && !records[i].extensions.empty()) return reinterpret_cast<POSITION>(i + 1);
  return nullptr;
}

}  // namespace

BOOL CWebHelperTable::FindHelperForExtension(const char* pszExtension, CString& strApplication) {
  if (!pszExtension) return FALSE;
  for (const HelperRecord& record : Records()) {
    // A record that holds the extension but asks is passed over, and later records are still
    // checked.
    if (record.Holds(pszExtension) && record.Launches()) {
      strApplication = record.application;
      return TRUE;
    }
  }
  return FALSE;
}

void CWebHelperTable::SetHelperForExtension(const char* pszExtension, const char* pszApplication) {
  // A null or empty extension is refused, so no record ever holds "".
  if (!pszExtension || !*pszExtension) return;
  for (HelperRecord& record : Records()) {
    if (record.Holds(pszExtension)) {
      record.action = ActionLaunch;
      record.application = pszApplication ? pszApplication : "";
      return;
    }
  }
  HelperRecord record;
  record.extensions.emplace_back(pszExtension);
  record.action = ActionLaunch;
  record.application = pszApplication ? pszApplication : "";
  Records().push_back(std::move(record));
}

void CWebHelperTable::ClearHelperForExtension(const char* pszExtension) {
  if (!pszExtension) return;
  for (HelperRecord& record : Records()) {
    if (record.Holds(pszExtension)) {
      record.action = ActionAsk;
      record.application.Empty();
    }
  }
}

POSITION CWebHelperTable::FindFirstHelper() { return NextLaunching(0); }

POSITION CWebHelperTable::GetNextHelper(POSITION pos, CString& strExtensions, CString& strApplication) {
  auto index = reinterpret_cast<size_t>(pos);
  // A position past the end, such as one held across RemoveAll, ends the walk.
  if (index == 0 || index > Records().size()) return nullptr;
  const HelperRecord& record = Records()[index - 1];
  strExtensions.Empty();
  for (const CString& ext : record.extensions) {
    if (!strExtensions.IsEmpty()) strExtensions += ',';
    strExtensions += ext;
  }
  strApplication = record.application;
  // The search starts at the record after this one, since index is its index plus one. With
  // records 0 launching, 1 asking and 2 launching: FindFirstHelper gives 1, GetNextHelper(1) fills
  // record 0 and returns 3, and GetNextHelper(3) fills record 2 and returns nullptr.
  return NextLaunching(index);
}

void CWebHelperTable::RemoveAll() { Records().clear(); }
