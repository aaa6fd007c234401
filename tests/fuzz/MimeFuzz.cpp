// Feeds the MIME parser hostile messages, from memory or from a spool file
// (the first byte chooses), into a server folder in a scratch mailbox, then
// checks that every file the record names exists with the size it claims,
// and removes the record with its files again.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeParser.h"
#include "platform/core/Home.h"
#include "shell/Globals.h"

namespace {

std::string Setup() {
  // Memory-backed when there is such a place: the store flushes every file.
  struct stat st;
  std::string tmpl =
      ::stat("/dev/shm", &st) == 0 ? "/dev/shm/wendaro-fuzz-mime-XXXXXX" : "/tmp/wendaro-fuzz-mime-XXXXXX";
  const char* dir = mkdtemp(tmpl.data());
  if (!dir) std::abort();
  static std::string made = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  std::string home = made + "/";
  g_ExeDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  g_MailboxDir = (home + "mail/").c_str();
  g_ScratchPath = (home + "mail/scratch.tmp").c_str();
  AfxCreateDirectory(g_MailboxDir);
  AfxCreateDirectory(g_MailboxDir + "msg");
  AfxCreateDirectory(g_MailboxDir + "attachm");
  return home;
}

long FileSize(const CString& path) {
  struct stat st;
  return ::stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void Check(const CMailMsg& msg) {
  if (msg.id.IsEmpty()) std::abort();
  if (!msg.msgFile.IsEmpty() && FileSize(msg.msgFile) != msg.bodySize - 1) std::abort();
  if (msg.msgFile.IsEmpty() && msg.bodySize > 0 && (!msg.body || msg.body[msg.bodySize - 1] != '\0'))
    std::abort();
  for (POSITION pos = msg.attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    msg.attachments.GetNextAssoc(pos, key, ob);
    auto* att = static_cast<CAttachm*>(ob);
    if (att->name != key || FileSize(att->file) != att->size) std::abort();
    if (att->file.Find("/attachm/") < 0 || att->file.Find("/..") >= 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string home = Setup();
  if (size < 1) return 0;
  const bool bFromFile = data[0] & 1;
  std::string_view message(reinterpret_cast<const char*>(data) + 1, size - 1);
  CPopServer folder;
  CMimeParser parser(&folder);
  CMimeParser::Result result;
  if (bFromFile) {
    std::string spool = home + "mail/readmail.tmp";
    FILE* f = std::fopen(spool.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(message.data(), 1, message.size(), f);
    std::fclose(f);
    result = parser.ParseMessage(spool.c_str(), "UIDL:1@fuzz");
  } else {
    result = parser.ParseMessageBytes(message, "UIDL:1@fuzz");
  }
  if (result == CMimeParser::Result::Stored) {
    if (!parser.GetLastRecord()) std::abort();
    Check(*parser.GetLastRecord());
  }
  // The header lines of a TOP reply take the same road into a record.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < message.size() && lines.size() < 200) {
    size_t end = message.find('\n', start);
    if (end == std::string_view::npos) end = message.size();
    lines.emplace_back(message.substr(start, end - start));
    start = end + 1;
  }
  parser.ParseHeaders(lines, "UIDL:2@fuzz");
  folder.DeleteAll();
  return 0;
}
