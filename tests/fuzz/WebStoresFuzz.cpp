// Reads hostile bytes as each web store file: the disk cache index, the
// history or the helper associations (the first byte picks which). What the
// store kept is asked about, saved and read back; the copy must hold as
// many entries. Nothing here deletes a file the bytes name.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "web/store/HistoryTable.h"
#include "web/store/MapDiskCache.h"
#include "web/store/WebHelperTable.h"

namespace {

// In memory when it can be: every save is flushed to disk.
std::string Directory() {
  struct stat st;
  std::string pattern =
      (::stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp") + std::string("/webstores-fuzz-XXXXXX");
  const char* dir = mkdtemp(pattern.data());
  if (!dir) std::abort();
  static std::string made = dir;
  std::atexit([] { std::filesystem::remove_all(made); });
  return dir;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = Directory();
  static const std::string copyDir = dir + "/copy";
  static const int made = mkdir(copyDir.c_str(), 0700);
  (void)made;
  if (size < 1) return 0;
  for (const char* name : {"/QVCACHE", "/QVHIST", "/QVASSOC"}) std::remove((copyDir + name).c_str());
  const uint8_t* bytes = data + 1;
  const size_t length = size - 1;
  switch (data[0] % 3) {
    case 0: {
      Write(dir + "/QVCACHE", bytes, length);
      CMapDiskCache cache;
      cache.SetDirectory(dir.c_str());
      cache.Load();
      CString url;
      // A key with a NUL in it cannot be asked for as a C string.
      if (cache.FindOldest(url) && url.GetLength() == static_cast<int>(std::strlen(url)) && !cache.Find(url))
        std::abort();
      cache.FindUrlByFile("/tmp/QV000001.htm", url);
      cache.SetDirectory(copyDir.c_str());
      if (cache.Save() == cache.IsEmpty()) std::abort();
      CMapDiskCache copy;
      copy.SetDirectory(copyDir.c_str());
      copy.Load();
      if (copy.GetCount() != cache.GetCount() || copy.GetTotalBytes() != cache.GetTotalBytes()) std::abort();
      break;
    }
    case 1: {
      Write(dir + "/QVHIST", bytes, length);
      CHistoryTable history;
      history.SetDirectory(dir.c_str());
      history.Load(data[0] & 4 ? 1 : 0, 60);
      history.Visit("http://h/");
      history.SetDirectory(copyDir.c_str());
      if (!history.Save()) std::abort();
      CHistoryTable copy;
      copy.SetDirectory(copyDir.c_str());
      copy.Load(0, 0);
      if (copy.GetCount() != history.GetCount()) std::abort();
      break;
    }
    default: {
      Write(dir + "/QVASSOC", bytes, length);
      CWebHelperTable table;
      table.SetDirectory(dir.c_str());
      table.Load();
      CString text, path;
      table.FindMimeForExtension("gif", text);
      table.FindForDocument("application/x-fuzz", "xyz");
      table.SetAssociation("image/png", HELPER_INVOKE_APPLICATION, " .png, xyz ,", "/usr/bin/viewer");
      table.SetHelperForExtension("abc", "/usr/bin/abc");
      table.ClearHelperForExtension("gif");
      for (POSITION pos = table.FindFirstHelper(); pos;) pos = table.GetNextHelper(pos, text, path);
      table.SetDirectory(copyDir.c_str());
      if (!table.Save()) std::abort();
      CWebHelperTable copy;
      copy.SetDirectory(copyDir.c_str());
      copy.Load();
      if (copy.GetCount() != table.GetCount()) std::abort();
      break;
    }
  }
  return 0;
}
