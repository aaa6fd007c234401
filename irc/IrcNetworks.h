#pragma once
// The provider's list of IRC networks and their servers, as the IRC
// Connection dialog offers them, and its file "ircnets" in the program
// directory. The file's text, with CR LF line breaks:
//
//   <checksum>                 the checksum of everything after this line
//   <version>                  not lower (as text) than the program's version
//   <label>,<name>[,...]       one line per network; the label is shown
//   ...
//   (an empty line)
//   <host> <port>              the servers of the first network, in trial order
//   ...
//   (an empty line between the blocks of consecutive networks)
//
// The checksum adds, over every byte after the first line's CR LF, the
// byte's value as a signed 8-bit number modulo 10 (keeping its sign, so a
// byte above 127 adds 0 to -9). The file is written without CR characters
// (shell/TextFile.h) and read back with CR LF; the checksum is that of the
// CR LF form.

#include <memory>
#include <vector>

#include "irc/IrcText.h"
#include "platform/core/Array.h"
#include "platform/core/String.h"

// At most this many networks are offered, "Other" included.
inline constexpr int kMaxIrcNetworks = 20;

// One network of the list: its label and its servers {host, port} in trial
// order. "Other" has no servers.
struct CIrcNetwork {
  CString strLabel;
  std::unique_ptr<CNameNumberList> pServers = std::make_unique<CNameNumberList>();
};

// The checksum of a text (see above).
int IrcNetsChecksum(const CString& text);

// The list's text as the file holds it (CR LF line breaks): TRUE when its
// checksum matches and its version is not lower than pszVersion; then
// strNetworks holds the network lines and blocks one server block per
// network line.
BOOL IrcParseNetworks(const CString& text, const char* pszVersion, CString& strNetworks,
                      CStringArray& blocks);

// Reads the list file: TRUE when it exists, is not empty, its checksum
// matches and its version is not lower than pszVersion; then strNetworks
// holds the network lines (CR LF separated) and blocks one server block per
// network line.
BOOL IrcReadNetworks(const CString& path, const char* pszVersion, CString& strNetworks, CStringArray& blocks);

// Writes the list file with the version, the network lines and the blocks;
// FALSE (the user has been told) when it cannot be written.
BOOL IrcWriteNetworks(const CString& path, const char* pszVersion, const CString& strNetworks,
                      const CStringArray& blocks);

// The networks to offer: the list's (a network line's label is its first
// comma field; lines without a label are left out), or, with bDefaults, an
// empty list text or no blocks, the two default networks on strDefaultHost;
// then "Other" with no servers (pszOther), at most kMaxIrcNetworks in all.
// Server lines are "<host> <port>"; a line without a host or a port in
// 1-65535 is left out.
void IrcBuildNetworks(const CString& strNetworks, const CStringArray& blocks, BOOL bDefaults,
                      const CString& strDefaultHost, const char* pszOther,
                      std::vector<CIrcNetwork>& networks);
