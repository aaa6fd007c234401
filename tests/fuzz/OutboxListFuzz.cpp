// Reads hostile bytes as the outbox list (OUTBOX.LST): every file name of
// an item read must lie inside the outbox folder, and what was read is
// written and read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "news/NewsOutBoxItem.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "tests/support/ArchiveBytes.h"

namespace {

// Both the folder handed to the reader and the prefix every read name is checked against.
constexpr char kFolder[] = "/outbox";

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Empty names pass; sizeof kFolder is 8, seven characters and the NUL, so substr(8) takes what
// follows "/outbox/".
void CheckInside(const CString& path) {
  if (path.IsEmpty()) return;
  const std::string p = path.str();
  Check(p.rfind(std::string(kFolder) + "/", 0) == 0, "a name outside the folder");
  const std::string name = p.substr(sizeof kFolder);
  Check(!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..",
        "a name that leaves the folder");
}

// On an exception the archive is aborted and false returned; items is not cleared, so the caller
// checks and deletes whatever it holds.
bool Read(const std::string& bytes, CObList& items) {
  CMemFile mem(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
  CArchive ar(&mem, CArchive::load);
  try {
    ReadOutboxItems(ar, items, kFolder);
    return true;
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    return false;
  }
}

std::string Write(const CObList& items) {
  return testsupport::ArchiveBytes([&](CArchive& ar) { WriteOutboxItems(ar, items); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CObList items;
  const bool ok = Read(std::string(reinterpret_cast<const char*>(data), size), items);
  // Names are checked even after a failed read.
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    auto* item = static_cast<CNewsOutBoxItem*>(items.GetNext(pos));
    CheckInside(item->m_strBodyFile);
    for (int i = 0; i < item->m_partFiles.GetSize(); ++i) CheckInside(item->m_partFiles[i]);
  }
  // Only a list that read without an exception is written, read again and written a second time.
  if (ok) {
    const std::string first = Write(items);
    CObList again;
    Check(Read(first, again), "a written list does not read");
    Check(Write(again) == first, "the list changed on the second writing");
    DeleteOutboxItems(again);
  }
  DeleteOutboxItems(items);
  return 0;
}
