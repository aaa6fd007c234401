// Hostile bytes as DEFAULT.BMK (first byte even) or as the item of a DDE
// request (odd). A bookmark file that was read is written and read back: the
// copy must hold the same tree. DDE items go through the topics that answer
// from the item alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/FuzzFiles.h"
#include "web/store/Bookmarks.h"
#include "web/DdeServer.h"

namespace {

// The tree as text: titles, URLs and types, folders bracketed.
std::string Shape(const CBookmarkList& list) {
  std::string s;
  for (int i = 0; i < list.GetCount(); ++i) {
    const CWebMarkItem* p = list.GetAt(i);
    s += p->m_strTitle.str() + "\x01" + p->m_strUrl.str() + "\x01" + std::to_string(p->m_nType) + "[" +
         Shape(p->m_children) + "]";
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    const std::string path = FuzzScratchDir("bookmarks") + "DEFAULT.BMK";
    std::remove((path + ".bad").c_str());
    FuzzWriteAll(path, data + 1, size - 1);
    CBookmarkList list;
    list.Load(path.c_str());
    if (list.IsEmpty()) return 0;
    // What was read is written whole and reads back the same.
    std::remove(path.c_str());
    if (!list.Save()) std::abort();
    CBookmarkList back;
    if (!back.Load(path.c_str()) || Shape(back) != Shape(list)) std::abort();
    return 0;
  }
  const CString item(rest.data(), static_cast<int>(rest.size()));
  CString fields[8];
  const int n = SplitDdeItem(item, fields, 8);
  if (n < 1 || n > 8) std::abort();
  ParseDdeHex(fields[0]);
  CDdeServer server;
  CString reply;
  server.OnParseAnchor(item, reply);
  server.OnRegisterProtocol(item, reply);
  server.OnUnRegisterProtocol(item, reply);
  server.OnRegisterViewer(item, reply);
  server.OnUnRegisterViewer(item, reply);
  server.OnRegisterURLEcho(item, reply);
  server.OnShowFile(item);
  return 0;
}
