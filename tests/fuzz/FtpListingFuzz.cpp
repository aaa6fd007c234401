// Feeds the FTP window's listing parser and the non-Unix pairing hostile
// listings: the input is a LIST reply, then (after a NUL) an NLST reply. It
// checks what the window relies on: Unix entries lie in the directory listed,
// every pair's line holds its name, ".." comes first and the names are in
// order; the local names made from them stay single plain names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ftp/FtpFileListCtrl.h"
#include "ftp/FtpLocalName.h"
#include "ftp/FtpNameChars.h"
#include "ftp/FtpNodeData.h"
#include "platform/core/Charset.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

CFtpLineReader Reader(const std::vector<std::string>& lines, size_t& pos) {
  return [&lines, &pos](CString& line) {
    if (pos >= lines.size()) return FALSE;
    line = CString(lines[pos++].c_str());
    return TRUE;
  };
}

// The pairing written plainly: longest names first (a length's names in
// NLST order), each taking the first free line that holds it; then by name.
void PlainPairing(std::vector<CString> lines, std::vector<CString> names, std::vector<CString>& outLines,
                  std::vector<CString>& outNames) {
  std::stable_sort(names.begin(), names.end(),
                   [](const CString& a, const CString& b) { return a.GetLength() > b.GetLength(); });
  std::vector<std::pair<CString, CString>> pairs;
  std::vector<bool> taken(lines.size(), false);
  for (const CString& name : names) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (taken[i] || lines[i].Find(name) < 0) continue;
      taken[i] = true;
      pairs.emplace_back(name, lines[i]);
      break;
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
  outLines = {".."};
  outNames = {".."};
  for (const auto& [name, line] : pairs) {
    outNames.push_back(name);
    outLines.push_back(line);
  }
}

// The characters of a part of a name, counted as the window counts them: a
// name of 8 characters may take more than 8 bytes.
size_t Chars(const CString& text) {
  size_t nChars = 0;
  FtpCharsPrefix(text.view(), static_cast<size_t>(text.GetLength()), &nChars);
  return nChars;
}

void CheckLocalName(const CString& name) {
  CString base, ext;
  FtpMakeLocalName(name, base, ext);
  if (base.IsEmpty() || base.FindOneOf("/\\.") >= 0 || ext.FindOneOf("/\\") >= 0) std::abort();
  if (Chars(base) > 8 || Chars(ext) > 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::vector<std::string> list = Lines(input.substr(0, nul));
  std::vector<std::string> nlst =
      nul == std::string::npos ? std::vector<std::string>() : Lines(input.substr(nul + 1));

  // The listing of /pub, the mode decided by its first long line.
  CFtpNodeData dir("/pub", "drwxr-xr-x", "0", "", "pub", TRUE);
  CFtpListingState state;
  state.nCommandKind = 8;
  std::vector<CFtpNodeData*> newEntries;
  size_t pos = 0;
  dir.ParseListing(Reader(list, pos), newEntries, state);
  if (newEntries.size() != dir.m_children.size()) std::abort();
  for (const auto& child : dir.m_children) {
    if (state.nMode != FTP_LISTING_UNIX) std::abort();
    if (child->m_strPath != "/pub/" + child->m_strName) std::abort();
    if (child->m_strName.IsEmpty() || child->m_strName.FindOneOf("\r\n") >= 0) std::abort();
    if (child->m_strPermissions.GetLength() > 10) std::abort();
    CheckLocalName(child->m_strName);
    // The row's 65 characters in four columns, whatever the name's bytes:
    // one byte each at the least, four (UTF-8) at the most.
    const CString row = CFtpFileListCtrl::FormatRow(*child);
    if (row.GetLength() < 68 || row.GetLength() > 65 * 4 + 3) std::abort();
    // It starts with the name as shown: read whole, in UTF-8.
    const std::string shown = AfxTextToUtf8(child->m_strName.view());
    if (row.view().substr(0, 1) != std::string_view(shown).substr(0, 1)) std::abort();
  }
  if (state.nMode != FTP_LISTING_NONUNIX) return 0;

  state.nCommandKind = 9;
  pos = 0;
  dir.ParseListing(Reader(nlst, pos), newEntries, state);
  std::vector<CString> nlstNames, listLines;
  for (const CString& n : state.names) nlstNames.push_back(FtpStripLineEnd(n));
  for (const CString& l : state.rawLines) listLines.push_back(FtpStripLineEnd(l));
  size_t nLines = state.rawLines.size();
  FtpPairNonUnixListing(state);
  std::vector<CString> plainLines, plainNames;
  PlainPairing(listLines, nlstNames, plainLines, plainNames);
  if (plainLines != state.rawLines || plainNames != state.names) std::abort();
  if (state.names.size() != state.rawLines.size() || state.names.empty()) std::abort();
  if (state.names[0] != ".." || state.rawLines[0] != "..") std::abort();
  if (state.names.size() > nLines + 1 || state.names.size() > nlstNames.size() + 1) std::abort();
  for (size_t i = 1; i < state.names.size(); ++i) {
    if (state.rawLines[i].Find(state.names[i]) < 0) std::abort();
    if (i > 1 && state.names[i - 1].Compare(state.names[i]) > 0) std::abort();
    CheckLocalName(state.names[i]);
  }
  return 0;
}
