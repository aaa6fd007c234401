// Reads hostile bytes as addrbook.bin, then walks the groups the way the
// dialogs do: a cycle, a missing member or a key given twice must neither
// hang nor crash. The name order always lists every entry once, and
// whatever was read must store and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mail/ui/AddrBook.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"

namespace {

// Group walks cost members times entries; a few dozen entries show every
// shape a walk can take.
constexpr int kWalkedEntries = 48;

std::string Store(CAddrBook& book) {
  CMemFile mem;
  CArchive ar(&mem, CArchive::store);
  book.Serialize(ar);
  ar.Close();
  DWORD len = mem.GetLength();
  BYTE* data = mem.Detach();
  std::string bytes(reinterpret_cast<const char*>(data), len);
  std::free(data);
  return bytes;
}

bool Load(CAddrBook& book, const uint8_t* data, size_t size) {
  CMemFile mem(const_cast<BYTE*>(data), static_cast<UINT>(size));
  CArchive ar(&mem, CArchive::load);
  try {
    book.Serialize(ar);
    return true;
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    return false;
  }
}

std::vector<CAddrEntry*> InNameOrder(CAddrBook& book) {
  std::vector<CAddrEntry*> entries;
  POSITION pos = book.GetFirstPosition();
  while (CAddrEntry* p = book.GetNext(pos)) entries.push_back(p);
  if (static_cast<int>(entries.size()) != book.GetCount()) std::abort();
  return entries;
}

void WalkGroups(CAddrBook& book) {
  std::vector<CAddrEntry*> entries = InNameOrder(book);
  if (entries.size() > kWalkedEntries) entries.resize(kWalkedEntries);
  for (CAddrEntry* p : entries) {
    if (!IsGroupEntry(p)) continue;
    auto* pGroup = static_cast<CAliasEntry*>(p);
    CStringList addresses;
    pGroup->ExpandMembers(addresses);
    for (CAddrEntry* q : entries) {
      CString name;
      pGroup->FindMember(q, name, TRUE);
    }
  }
  for (CAddrEntry* p : entries) book.IsInAnyGroup(p);
  if (!entries.empty() && !book.RemoveEntry(entries[0])) std::abort();
  if (entries.size() >= 2 && !book.Find(entries[1]->m_strAddress + "+")) {
    CAddrEntry* pNew = IsGroupEntry(entries[1]) ? new CAliasEntry(&book) : new CAddrEntry;
    pNew->m_strAddress = entries[1]->m_strAddress + "+";
    if (!book.ReplaceEntry(entries[1], pNew)) std::abort();
  }
  InNameOrder(book);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CAddrBook book;
  Load(book, data, size);
  std::string once = Store(book);
  CAddrBook back;
  if (!Load(back, reinterpret_cast<const uint8_t*>(once.data()), once.size())) std::abort();
  if (Store(back) != once) std::abort();
  WalkGroups(back);
  Store(back);
  return 0;
}
