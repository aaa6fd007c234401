#pragma once
// The pairing of a non-Unix LIST reply with its NLST names in its plain
// quadratic form: names sorted longest first by an exchange sort, each taken
// by the first unpaired line that holds it, the pairs then sorted by name with
// an exchange sort. The FTP window's fast pairing is held to it (the listing
// test) and timed against it (the listing benchmark). Header only: the
// benchmark does not link the test support library.

#include <cstddef>
#include <utility>
#include <vector>

#include "ftp/FtpNodeData.h"
#include "platform/core/String.h"

namespace testsupport {

inline void FtpReferencePairing(CFtpListingState& state) {
  std::vector<CString> a, b;
  for (const CString& l : state.rawLines) a.push_back(FtpStripLineEnd(l));
  for (const CString& n : state.names) b.push_back(FtpStripLineEnd(n));
  for (size_t i = 0; i < b.size(); ++i)
    for (size_t j = i + 1; j < b.size(); ++j)
      if (b[j].GetLength() > b[i].GetLength()) std::swap(b[i], b[j]);
  std::vector<CString> lines{".."}, names{".."};
  for (const CString& name : b) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].Find(name) >= 0) {
        lines.push_back(a[i]);
        names.push_back(name);
        a.erase(a.begin() + static_cast<long>(i));
        break;
      }
    }
  }
  for (size_t i = 1; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      if (names[i].Compare(names[j]) > 0) {
        std::swap(names[i], names[j]);
        std::swap(lines[i], lines[j]);
      }
  state.rawLines = lines;
  state.names = names;
}

}  // namespace testsupport
