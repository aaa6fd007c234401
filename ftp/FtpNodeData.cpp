#include "ftp/FtpNodeData.h"

#include <algorithm>
#include <cstdint>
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

// Finds every one of a set of names inside a text in one pass (the
// Aho-Corasick automaton): a trie of the names with, for each state, the
// longest proper suffix that is also in the trie.
class CFtpNameMatcher {
 public:
  CFtpNameMatcher() : m_nodes(1) {}

  void Add(std::string_view name, size_t id) {
    size_t node = 0;
    for (unsigned char c : name) {
      auto [it, added] = m_edges.emplace(Key(node, c), m_nodes.size());
      if (added) m_nodes.emplace_back();
      node = it->second;
    }
    m_nodes[node].ids.push_back(id);
  }

  void Build() {
    // Breadth first, so that a state's suffix is done before the state.
    std::vector<std::vector<std::pair<unsigned char, size_t>>> children(m_nodes.size());
    for (const auto& [key, child] : m_edges)
      children[key >> 8].emplace_back(static_cast<unsigned char>(key & 0xFF), child);
    std::vector<size_t> queue{0};
    for (size_t at = 0; at < queue.size(); ++at) {
      size_t node = queue[at];
      for (const auto& [c, child] : children[node]) {
        size_t fail = 0;
        if (node != 0) {
          fail = m_nodes[node].fail;
          while (fail != 0 && !Next(fail, c)) fail = m_nodes[fail].fail;
          if (const size_t* next = Next(fail, c)) fail = *next;
        }
        m_nodes[child].fail = fail;
        // The nearest suffix that ends a name.
        m_nodes[child].output = m_nodes[fail].ids.empty() ? m_nodes[fail].output : fail;
        queue.push_back(child);
      }
    }
  }

  // Calls found(id) for every name at every place it occurs in the text;
  // the empty name, when there is one, once.
  template <class F>
  void Scan(std::string_view text, F&& found) const {
    for (size_t id : m_nodes[0].ids) found(id);
    size_t node = 0;
    for (unsigned char c : text) {
      const size_t* next = Next(node, c);
      while (!next && node != 0) {
        node = m_nodes[node].fail;
        next = Next(node, c);
      }
      node = next ? *next : 0;
      for (size_t out = m_nodes[node].ids.empty() ? m_nodes[node].output : node; out != 0;
           out = m_nodes[out].output)
        for (size_t id : m_nodes[out].ids) found(id);
    }
  }

 private:
  struct Node {
    size_t fail = 0;
    size_t output = 0;  // 0: none (the root ends no name but the empty one)
    std::vector<size_t> ids;
  };
  static uint64_t Key(size_t node, unsigned char c) { return static_cast<uint64_t>(node) << 8 | c; }
  const size_t* Next(size_t node, unsigned char c) const {
    auto it = m_edges.find(Key(node, c));
    return it == m_edges.end() ? nullptr : &it->second;
  }

  std::vector<Node> m_nodes;
  std::unordered_map<uint64_t, size_t> m_edges;
};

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
    if (name.IsEmpty()) name = "Unknown";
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
  // Which lines contain each name, in listing order, found in one pass over
  // each line instead of a search of every line for every name.
  std::unordered_map<std::string_view, size_t> nameIds;
  for (const CString& name : names) nameIds.emplace(name.view(), nameIds.size());
  CFtpNameMatcher matcher;
  for (const auto& [text, id] : nameIds) matcher.Add(text, id);
  matcher.Build();
  std::vector<std::vector<size_t>> linesOf(nameIds.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    matcher.Scan(lines[i].view(), [&](size_t id) {
      std::vector<size_t>& list = linesOf[id];
      if (list.empty() || list.back() != i) list.push_back(i);
    });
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
