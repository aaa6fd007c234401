// Plays hostile replies to the account-login client from the greeting on,
// cut into pieces the input chooses (a length byte, then that many bytes):
// whatever the service sends, the client must neither crash nor keep more
// than one reply's worth of bytes, and it never blocks on a message box.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "net/AuthClient.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string tmpl = (std::filesystem::temp_directory_path() / "wendaro-fuzz-auth-XXXXXX").string();
  const char* dir = mkdtemp(tmpl.data());
  if (!dir) std::abort();
  static std::string made = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  std::string home = made + "/";
  g_ExeDir = home.c_str();
  g_DataDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  g_AuthHost = "auth.example";
  g_ClientVersion = "4.0";
  g_ClientId = "6";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  CMessageBoxScript script;
  auto client = std::make_unique<AuthClient>(nullptr);
  size_t pos = 0;
  while (pos < size) {
    size_t len = data[pos++];
    if (len > size - pos) len = size - pos;
    client->m_recvStream.Write(reinterpret_cast<const char*>(data) + pos, static_cast<int>(len));
    pos += len;
    client->ProcessReply();
    // What stays is an incomplete reply, never more than the client keeps.
    if (client->m_recvStream.GetPosition() > AuthClient::kMaxReply + 256) std::abort();
  }
  client.reset();
  AfxFlushProfileCache();
  return 0;
}
