#include "ftp/FtpNodeData.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "ftp/FtpStrings.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/MessageBox.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CFtpNodeData, CObject)

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The length a line has with a CR LF line end: a line that ends in LF alone
// counts as if its CR were there.
int LengthWithCrLf(const CString& line) {
  int n = line.GetLength();
  if (n > 0 && line[n - 1] == '\n' && (n < 2 || line[n - 2] != '\r')) ++n;
  return n;
}

}  // namespace

CString FtpStripLineEnd(const CString& strLine) {
  int n = strLine.GetLength();
  if (n > 0 && strLine[n - 1] == '\n') --n;
  if (n > 0 && strLine[n - 1] == '\r') --n;
  return strLine.Left(n);
}

BOOL FtpIsUnixPermissions(const CString& strLine) {
  if (strLine.GetLength() < 10) return FALSE;
  for (int i = 1; i <= 9; ++i) {
    char c = strLine[i];
    bool ok = false;
    switch ((i - 1) % 3) {
      case 0:
        ok = c == 'r' || c == '-';
        break;
      case 1:
        ok = c == 'w' || c == '-';
        break;
      default:
        // Execute, or a set-id bit (s, S) in the owner's and group's place,
        // or the sticky bit (t, T) in the others' place.
        ok = c == 'x' || c == '-' || ((i == 3 || i == 6) && (c == 's' || c == 'S')) ||
             (i == 9 && (c == 't' || c == 'T' || c == 's'));
        break;
    }
    if (!ok) return FALSE;
  }
  return TRUE;
}

// Entries ------------------------------------------------------------------------

CFtpNodeData::CFtpNodeData() = default;

CFtpNodeData::CFtpNodeData(const CString& strBase, const CString& strRelative) {
  int i = strRelative.Find('/');
  if (i < 0 || i == strRelative.GetLength() - 1) {
    m_strName = strRelative;
    m_strPath = strBase + strRelative;
    return;
  }
  m_bDirectory = TRUE;
  m_strName = i == 0 ? CString("/") : strRelative.Left(i);
  m_strPath = strBase + m_strName;
  CString strChildBase = i == 0 ? m_strPath : m_strPath + "/";
  m_children.push_back(std::make_unique<CFtpNodeData>(strChildBase, strRelative.Mid(i + 1)));
}

CFtpNodeData::CFtpNodeData(const CString& strPath, const CString& strPermissions, const CString& strSize,
                           const CString& strDate, const CString& strName, BOOL bDirectory)
    : m_strPath(strPath),
      m_strName(strName),
      m_strDate(strDate),
      m_strPermissions(strPermissions),
      m_strSize(strSize),
      m_bDirectory(bDirectory) {}

CFtpNodeData::~CFtpNodeData() = default;

BOOL CFtpNodeData::DeleteChildren() {
  m_children.clear();
  return TRUE;
}

CFtpNodeData* CFtpNodeData::AddChild(std::unique_ptr<CFtpNodeData> pChild) {
  m_children.push_back(std::move(pChild));
  return m_children.back().get();
}

COLORREF CFtpNodeData::GetTextColor() const {
  if (GetSuiteApp() && GetSuiteApp()->IsHighContrast()) return ::GetSysColor(COLOR_WINDOWTEXT);
  return m_bListed ? RGB(0, 0, 255) : RGB(0, 0, 0);
}

// Parsing ----------------------------------------------------------------------------

BOOL CFtpNodeData::ParseListing(const CFtpLineReader& readLine, std::vector<CFtpNodeData*>& newEntries,
                                CFtpListingState& state) {
  bool bWarned = false;
  CString line;
  while (readLine(line)) {
    if (state.nMode == FTP_LISTING_NONUNIX && state.nCommandKind == 9) {
      CString name = FtpStripLineEnd(line);
      if (name != "." && name != "..") state.names.push_back(line);
      continue;
    }
    if (LengthWithCrLf(line) < kFtpMinListLine) continue;
    if (state.nMode == FTP_LISTING_UNKNOWN)
      state.nMode = FtpIsUnixPermissions(line) ? FTP_LISTING_UNIX : FTP_LISTING_NONUNIX;
    if (state.nMode == FTP_LISTING_UNIX) {
      if (!ParseListLine(line, newEntries, bWarned)) return FALSE;
    } else {
      state.rawLines.push_back(line);
    }
  }
  m_bListed = TRUE;
  return TRUE;
}

BOOL CFtpNodeData::ParseListLine(const CString& strLine, std::vector<CFtpNodeData*>& newEntries,
                                 bool& bWarned) {
  if (strLine.GetLength() < 3) return TRUE;
  if (strLine.Left(5).CompareNoCase("total") == 0) return TRUE;
  // The line ends at its first CR (or at a lone LF).
  int end = strLine.FindOneOf("\r\n");
  const CString text = end < 0 ? strLine : strLine.Left(end);
  const char* p = text.c_str();
  const int n = text.GetLength();

  CString permissions = text.Left(10);
  BOOL bDirectory = !permissions.IsEmpty() && permissions[0] == 'd';
  int pos = std::min(10, n);
  while (pos < n && IsBlank(p[pos])) ++pos;
  CString size;
  CString date;
  for (int field = 1; field <= 7; ++field) {
    int start = pos;
    while (pos < n && !IsBlank(p[pos])) ++pos;
    if (pos >= n) return FALSE;  // no blank after the field
    CString value(p + start, pos - start);
    while (pos < n && IsBlank(p[pos])) ++pos;
    if (field == 4) size = value;
    if (field >= 5) date += value + " ";
  }
  CString name = text.Mid(pos);
  if (name.IsEmpty()) {
    // Only blanks followed the date.
    int afterDate = pos;
    while (afterDate > 0 && IsBlank(p[afterDate - 1])) --afterDate;
    CString blanks = text.Mid(afterDate);
    if (!bWarned) {
      bWarned = true;
      CString message;
      message.Format(AfxLoadString(IDS_FTP_NAME_NOT_RECOGNIZABLE), blanks.c_str());
      AfxMessageBox(message);
    }
    name = AfxLoadString(IDS_FTP_UNKNOWN_NAME);
  }
  CString path = m_strPath == "/" ? m_strPath + name : m_strPath + "/" + name;
  CFtpNodeData* pEntry =
      AddChild(std::make_unique<CFtpNodeData>(path, permissions, size, date, name, bDirectory));
  newEntries.push_back(pEntry);
  return TRUE;
}

// Non-Unix pairing ---------------------------------------------------------------------

void FtpPairNonUnixListing(CFtpListingState& state) {
  std::vector<CString> lines;
  std::vector<CString> names;
  lines.reserve(state.rawLines.size());
  names.reserve(state.names.size());
  for (const CString& line : state.rawLines) lines.push_back(FtpStripLineEnd(line));
  for (const CString& name : state.names) names.push_back(FtpStripLineEnd(name));
  state.rawLines.clear();
  state.names.clear();

  // Longest first, so that a short name cannot claim the line of a longer
  // name that contains it; names of one length keep their NLST order.
  std::stable_sort(names.begin(), names.end(),
                   [](const CString& a, const CString& b) { return a.GetLength() > b.GetLength(); });

  state.rawLines.push_back("..");
  state.names.push_back("..");
  // Which lines contain each name, in listing order: every piece of every
  // line as long as some name is looked up once, instead of searching every
  // line for every name.
  std::unordered_map<std::string_view, size_t> nameIds;
  std::vector<size_t> lengths;
  for (const CString& name : names) {
    if (nameIds.emplace(name.view(), nameIds.size()).second) lengths.push_back(name.view().size());
  }
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  std::vector<std::vector<size_t>> linesOf(nameIds.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i].view();
    for (size_t length : lengths) {
      for (size_t at = 0; length == 0 ? at == 0 : at + length <= line.size(); ++at) {
        auto found = nameIds.find(line.substr(at, length));
        if (found == nameIds.end()) continue;
        std::vector<size_t>& list = linesOf[found->second];
        if (list.empty() || list.back() != i) list.push_back(i);
        if (length == 0) break;
      }
    }
  }
  // Each name takes the first line still free that contains it.
  std::vector<bool> taken(lines.size(), false);
  std::vector<size_t> next(nameIds.size(), 0);
  std::vector<std::pair<CString, CString>> pairs;  // name, line
  for (const CString& name : names) {
    size_t id = nameIds[name.view()];
    const std::vector<size_t>& list = linesOf[id];
    size_t& k = next[id];
    while (k < list.size() && taken[list[k]]) ++k;
    if (k == list.size()) continue;
    taken[list[k]] = true;
    pairs.emplace_back(name, lines[list[k]]);
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
  for (auto& pair : pairs) {
    state.names.push_back(std::move(pair.first));
    state.rawLines.push_back(std::move(pair.second));
  }
}
