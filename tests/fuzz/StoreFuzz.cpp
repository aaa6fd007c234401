// Reads hostile store files: a folder file, mailfold.bin or database.bin (the
// first byte chooses). Whatever is read is written back and read again, and
// must come back the same: the second writing equals the first byte for
// byte, so nothing that was read is lost or changed by a save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

std::string g_home;

void Setup() {
  if (!g_home.empty()) return;
  g_home = FuzzScratchDir("store");
  g_ExeDir = g_home.c_str();
  g_DataDir = g_home.c_str();
  g_ProfileFile = (g_home + "pavlune.ini").c_str();
  g_MailboxDir = (g_home + "mail/").c_str();
  AfxCreateDirectory(g_MailboxDir + "msg");
  AfxCreateDirectory(g_MailboxDir + "attachm");
}

// Reads path into a fresh object and writes it back; the bytes written.
std::string FolderRoundTrip(const std::string& path) {
  CFolder folder("Inbox", path.c_str());
  folder.LoadIfNeeded();
  if (!folder.WriteFolderFile()) return "<not written>";
  return FuzzReadAll(path);
}

std::string TreeRoundTrip(const std::string& path) {
  CMailFolderTree tree;
  MailStoreResult result;
  tree.LoadIfExists(path.c_str(), result);
  if (!tree.Save(path.c_str(), result)) return "<not written>";
  return FuzzReadAll(path);
}

std::string DatabaseRoundTrip(const std::string& path) {
  { CDatabaseFileMapping mapping(path.c_str()); }
  return FuzzReadAll(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Setup();
  CMessageBoxScript script;
  std::error_code ec;
  std::filesystem::remove_all(g_home + "store", ec);
  std::filesystem::create_directories(g_home + "store");
  std::string (*roundTrip)(const std::string&) = nullptr;
  std::string path;
  switch (data[0] % 3) {
    case 0:
      roundTrip = FolderRoundTrip;
      path = g_home + "store/Inbox";
      break;
    case 1:
      roundTrip = TreeRoundTrip;
      path = g_home + "store/mailfold.bin";
      break;
    default:
      roundTrip = DatabaseRoundTrip;
      path = g_home + "store/database.bin";
      break;
  }
  FuzzWriteAll(path, data + 1, size - 1);
  std::string first = roundTrip(path);
  std::string second = roundTrip(path);
  if (first != second) {
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::fprintf(stderr, "the second writing differs at byte %zu of %zu/%zu:\n%s\n----\n%s\n", at,
                 first.size(), second.size(), first.substr(at > 200 ? at - 200 : 0, 400).c_str(),
                 second.substr(at > 200 ? at - 200 : 0, 400).c_str());
    std::abort();
  }
  AfxFlushProfileCache();
  return 0;
}
