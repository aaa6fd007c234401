// Feeds the chat engine hostile server lines and typed lines, one per input
// line: a first byte with the high bit set makes the rest a line typed in
// window (byte % 10), otherwise it is a server line; the low bits of that
// byte move the clock on. After each line the results are read the way the
// session reads them and the engine's query slots are asked about the line's
// channel. Checks that no result outgrows its buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"
#include "net/LineUtil.h"
#include "platform/core/Time.h"

namespace {

time_t g_now = 1000000;

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadResults(CIrcEngine& engine) {
  char cmd[513], show[1025], id[210], targets[256];
  Check(engine.GetCmdToServer(cmd, 512) <= 511);
  Check(engine.GetDisplayText(show, 1024) <= 1023);
  Check(engine.GetMsgId(id, 210) <= 200);
  engine.GetStatusCode();
  Check(engine.GetTargetWindows(targets, sizeof targets, "|") >= 1);
  char names[1024], flags[512], count[12], text[512];
  engine.GetChanUsers(id, names, sizeof names, flags, sizeof flags, count, " ");
  engine.GetChanTopic(id, text, sizeof text);
  engine.GetChanModeString(id, text, sizeof text);
  engine.GetChanInfo(id, text, sizeof text, "|");
  text[0] = '\0';
  engine.GetChanBans(id, text, sizeof text, count, "|");
  engine.GetIgnoreList(text, sizeof text);
  engine.GetInvitedChannel(text, sizeof text);
  engine.GetServerModes(text, sizeof text, "|");
  for (int w = 0; w < 10; ++w) engine.GetWindowQueryNick(text, w, sizeof text);
  IRC_CHANNEL_RECORD records[5];
  IRC_CHANNEL_RECORD* pointers[5] = {&records[0], &records[1], &records[2], &records[3], &records[4]};
  engine.GetChannelRecords(pointers, 5, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool bClock = [] {
    AfxSetTimeSource([] { return g_now; });
    return true;
  }();
  (void)bClock;
  g_now = 1000000;
  const std::string input(reinterpret_cast<const char*>(data), size);
  CIrcEngine engine;
  engine.SetConnectParams("irc.example.net", 6667, "wendy", "localhost", "wendy");
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const unsigned char kind = static_cast<unsigned char>(line[0]);
    line = line.substr(1);
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    g_now += kind & 3;
    if (kind & 0x80)
      engine.ParseUserLine(line.c_str(), kind % 10, 0);
    else
      engine.ParseServerLine(line.c_str());
    ReadResults(engine);
    if ((kind & 0x7C) == 0x7C) engine.FreeWindow(kind % 10);
  }
  // The text helpers on the same bytes.
  std::string text = input;
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  const size_t half = text.size() / 2;
  WildcardMatch(text.substr(0, half).c_str(), text.substr(half).c_str());
  char dest[64];
  split_at(text.c_str(), "\r\n", dest, sizeof dest);
  IrcGetField(text.c_str(), 3, " ", dest, sizeof dest, ' ');
  std::string nick = text.substr(0, 40);
  IsValidNick(nick.data());
  std::string crlf(2 * text.size() + 1, '\0');
  lf_to_crlf(text.c_str(), crlf.data());
  return 0;
}
