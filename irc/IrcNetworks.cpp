/*
 * Reads, writes and expands the network list file laid out in the header. Reading goes from
 * IrcReadNetworks to IrcParseNetworks. The parser checks the first line against IrcNetsChecksum of
 * everything after it, compares the version, and splits the rest at the first empty line into
 * network lines and server blocks. Writing builds the same layout, sums it and puts the checksum
 * in front. IrcBuildNetworks turns the lines and blocks into CIrcNetwork entries, or falls back to
 * the built-in defaults, and ends with the "Other" entry; Split and AddServers serve both parsing
 * and building.
 */
#include "irc/IrcNetworks.h"

#include <cstring>

#include "shell/TextFile.h"

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kBlockBreak[] = "\r\n\r\n";

// The default networks: every server on the provider's IRC server host.
struct DefaultNetwork {
  const char* pszLabel;
  // Up to four ports per default network; a 0 fills an unused slot and adds no server, so the
  // second default gets three servers.
  int ports[4];
};
constexpr DefaultNetwork kDefaults[] = {
    {"TARVIX-EFnet", {6667, 6669, 6671, 6673}},
    {"TARVIX-Private", {6668, 6670, 6672, 0}},
};

// A block or the network text starts and ends without a line break, so that
// the breaks between them stay exactly one empty line.
CString WithoutOuterBreaks(CString text) {
  text.Trim("\r\n");
  return text;
}

// Splits text at separator into parts (an empty text gives one empty part).
void Split(const CString& text, const char* pszSeparator, CStringArray& parts) {
  // Each separator found ends a part, and the text after the last one is the final part:
  // "a\r\n\r\nb" split at CR LF gives "a", "" and "b", and a text ending in the separator gives a
  // trailing empty part.
  const int nSep = static_cast<int>(std::strlen(pszSeparator));
  int start = 0;
  for (;;) {
    int at = text.Find(pszSeparator, start);
    if (at < 0) {
      parts.Add(text.Mid(start));
      return;
    }
    parts.Add(text.Mid(start, at - start));
    start = at + nSep;
  }
}

void AddServers(const CString& block, CNameNumberList& servers) {
  CStringArray lines;
  Split(block, kCrLf, lines);
  for (int i = 0; i < lines.GetSize(); ++i) {
    CString rest = lines[i];
    CString host = IrcTakeWord(rest);
    CString port = IrcTakeWord(rest);
    int nPort = IrcToInt(port);
    if (host.IsEmpty() || nPort < 1 || nPort > 65535) continue;
    servers.Append(host, nPort);
  }
}

}  // namespace

int IrcNetsChecksum(const CString& text) {
  int sum = 0;
  // Example: '1' (49) adds 9, a CR (13) adds 3, and a byte 0xC8 (-56 as signed) adds -6; the cast
  // gives the same sum whether plain char is signed or not.
  for (int i = 0; i < text.GetLength(); ++i) sum += static_cast<signed char>(text[i]) % 10;
  return sum;
}

BOOL IrcParseNetworks(const CString& text, const char* pszVersion, CString& strNetworks,
                      CStringArray& blocks) {
  if (text.IsEmpty()) return FALSE;
  int first = text.Find(kCrLf);
  if (first < 0) return FALSE;
  CString checksum = text.Left(first);
  const CString body = text.Mid(first + 2);
  CString expected;
  expected.Format("%d", IrcNetsChecksum(body));
  if (checksum.Trim() != expected) return FALSE;
  int second = body.Find(kCrLf);
  const CString version = second < 0 ? body : body.Left(second);
  // The comparison is by characters, so a file version "2.1" passes against "2.0", but "10" fails
  // against "9".
  if (std::strcmp(version, pszVersion ? pszVersion : "") < 0) return FALSE;
  const CString rest = second < 0 ? CString() : body.Mid(second + 2);
  int end = rest.Find(kBlockBreak);
  strNetworks = end < 0 ? rest : rest.Left(end);
  CStringArray all;
  if (end >= 0) Split(rest.Mid(end + 4), kBlockBreak, all);
  CStringArray lines;
  Split(strNetworks, kCrLf, lines);
  blocks.RemoveAll();
  // Blocks beyond the number of network lines are dropped, and lines beyond the number of blocks
  // get none, so blocks[i] always belongs to network line i.
  for (int i = 0; i < lines.GetSize() && i < all.GetSize(); ++i) blocks.Add(all[i]);
  return TRUE;
}

BOOL IrcReadNetworks(const CString& path, const char* pszVersion, CString& strNetworks,
                     CStringArray& blocks) {
  CString text;
  CTextFile file(path);
  if (!file.ReadText(text, kCrLf)) return FALSE;
  return IrcParseNetworks(text, pszVersion, strNetworks, blocks);
}

BOOL IrcWriteNetworks(const CString& path, const char* pszVersion, const CString& strNetworks,
                      const CStringArray& blocks) {
  CString text =
      CString(pszVersion ? pszVersion : "") + kCrLf + WithoutOuterBreaks(strNetworks) + kBlockBreak;
  for (int i = 0; i < blocks.GetSize(); ++i) {
    if (i) text += kBlockBreak;
    text += WithoutOuterBreaks(blocks[i]);
  }
  CString file;
  file.Format("%d", IrcNetsChecksum(text));
  file += kCrLf + text;
  CTextFile writer(path);
  return writer.WriteText(file);
}

void IrcBuildNetworks(const CString& strNetworks, const CStringArray& blocks, BOOL bDefaults,
                      const CString& strDefaultHost, const char* pszOther,
                      std::vector<CIrcNetwork>& networks) {
  networks.clear();
  if (bDefaults || strNetworks.IsEmpty() || blocks.GetSize() == 0) {
    for (const DefaultNetwork& def : kDefaults) {
      CIrcNetwork network;
      network.strLabel = def.pszLabel;
      for (int port : def.ports)
        if (port) network.pServers->Append(strDefaultHost, port);
      // CIrcNetwork holds a unique_ptr, so it can only be moved into the vector, never copied.
      networks.push_back(std::move(network));
    }
  } else {
    CStringArray lines;
    Split(strNetworks, kCrLf, lines);
    // The bound is kMaxIrcNetworks - 1 so that "Other", appended after the loop, brings the total
    // to at most kMaxIrcNetworks.
    for (int d = 0; d < lines.GetSize() && static_cast<int>(networks.size()) < kMaxIrcNetworks - 1; ++d) {
      const CString& line = lines[d];
      int comma = line.Find(',');
      CString label = comma < 0 ? line : line.Left(comma);
      label.Trim();
      if (label.IsEmpty()) continue;
      CIrcNetwork network;
      network.strLabel = label;
      // The block is chosen by the line index d, not by the count of networks added, so an
      // unlabelled line that was skipped also skips its block, and the pairing stays intact.
      if (d < blocks.GetSize()) AddServers(blocks[d], *network.pServers);
      networks.push_back(std::move(network));
    }
  }
  CIrcNetwork other;
  other.strLabel = pszOther ? pszOther : "Other";
  networks.push_back(std::move(other));
}
