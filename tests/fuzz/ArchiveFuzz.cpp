// Reads hostile bytes through the archive: records with class tags and
// back-references nested inside records, strings, counts, collections and
// text lines. The first byte picks what is read.
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "platform/core/Archive.h"
#include "platform/core/Collections.h"
#include "platform/core/File.h"

namespace {
// Every record alive: the archive deletes half-read ones itself; the rest
// are freed after each input, however they point at each other.
std::unordered_set<CObject*> g_alive;
}  // namespace

// A record with text, a number, further records and a reference to any
// record (often one read before).
class CFuzzNode : public CObject {
  DECLARE_SERIAL(CFuzzNode)

 public:
  CFuzzNode() { g_alive.insert(this); }
  ~CFuzzNode() override { g_alive.erase(this); }
  void Serialize(CArchive& ar) override {
    ar >> m_name >> m_value;
    DWORD nCount = ar.ReadCount();
    while (nCount-- > 0) {
      CFuzzNode* pChild;
      ar >> pChild;
      m_children.AddTail(pChild);
    }
    ar >> m_pOther;
  }
  CString m_name;
  DWORD m_value = 0;
  CObList m_children;
  CFuzzNode* m_pOther = nullptr;
};

IMPLEMENT_SERIAL(CFuzzNode, CObject, 0)

namespace {

void ReadAll(CArchive& ar, int what) {
  switch (what % 5) {
    case 0: {
      DWORD nCount = ar.ReadCount();
      while (nCount-- > 0) {
        CFuzzNode* p;
        ar >> p;
      }
      break;
    }
    case 1: {
      CStringArray strings;
      strings.Serialize(ar);
      CStringList list;
      list.Serialize(ar);
      CMapStringToString map;
      map.Serialize(ar);
      break;
    }
    case 2: {
      CByteArray bytes;
      bytes.Serialize(ar);
      CWordArray words;
      words.Serialize(ar);
      CDWordArray dwords;
      dwords.Serialize(ar);
      break;
    }
    case 3: {
      CString s;
      for (int i = 0; i < 64; ++i) ar >> s;
      break;
    }
    default: {
      char line[260];
      CString text;
      while (ar.ReadString(line, 259) != nullptr && ar.ReadString(text)) {
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CMemFile file;
  file.Write(data + 1, static_cast<UINT>(size - 1));
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    try {
      ReadAll(ar, data[0]);
    } catch (CException* e) {
      e->Delete();
    }
    ar.Abort();
  }
  while (!g_alive.empty()) delete *g_alive.begin();
  return 0;
}
