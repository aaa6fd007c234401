// Feeds hostile IRC network lists (the provider's "ircnets", as read back
// from the program directory) to the reader and to the building of the
// networks the IRC Connection dialog offers: never more than twenty
// networks, "Other" last, every server with a host and a port in 1-65535.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "irc/IrcNetworks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();
  CString networks;
  CStringArray blocks;
  BOOL bValid = IrcParseNetworks(CString(text.c_str()), "4.0", networks, blocks);
  if (!bValid) {
    // The fetched form: the text is the network lines, every block the rest.
    networks = text.c_str();
    blocks.RemoveAll();
    blocks.Add(text.c_str());
  }
  std::vector<CIrcNetwork> offered;
  IrcBuildNetworks(networks, blocks, FALSE, "irc.example.test", "Other", offered);
  if (offered.empty() || offered.size() > static_cast<size_t>(kMaxIrcNetworks)) std::abort();
  if (offered.back().strLabel != "Other" || !offered.back().pServers->IsEmpty()) std::abort();
  for (const CIrcNetwork& network : offered) {
    for (const IRC_NAME_NUMBER* p = network.pServers->Next(nullptr); p; p = network.pServers->Next(p))
      if (p->strName.IsEmpty() || p->nNumber < 1 || p->nNumber > 65535) std::abort();
  }
  return 0;
}
