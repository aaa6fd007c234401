// Reads hostile bytes as criteria.bin. Whatever was read must store and read
// back to the same filters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mail/store/Criteria.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"

namespace {

std::string Store(CCriteriaList& list) {
  CMemFile mem;
  CArchive ar(&mem, CArchive::store);
  list.Serialize(ar);
  ar.Close();
  DWORD len = mem.GetLength();
  BYTE* data = mem.Detach();
  std::string bytes(reinterpret_cast<const char*>(data), len);
  std::free(data);
  return bytes;
}

// FALSE when the bytes are not a whole file; the filters read stay.
bool Load(CCriteriaList& list, const uint8_t* data, size_t size) {
  CMemFile mem(const_cast<BYTE*>(data), static_cast<UINT>(size));
  CArchive ar(&mem, CArchive::load);
  try {
    list.Serialize(ar);
    return true;
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CCriteriaList list;
  Load(list, data, size);
  std::string once = Store(list);
  CCriteriaList back;
  if (!Load(back, reinterpret_cast<const uint8_t*>(once.data()), once.size())) std::abort();
  if (Store(back) != once) std::abort();
  return 0;
}
