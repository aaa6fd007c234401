// Header download: the spool files of the NNTP client, their merge into the
// group's header file, article maintenance and the kill list.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

#include "news/store/ArticleDate.h"
#include "news/store/GroupEntry.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStore.h"
#include "news/store/SpoolReader.h"
#include "platform/core/Exceptions.h"

namespace {

// The XHDR block names the client writes, by field index.
constexpr const char* kFieldNames[HDR_FIELD_COUNT] = {"MESSAGE-ID", "FROM",       "SUBJECT",
                                                      "LINES",      "REFERENCES", "DATE"};
// The same fields as header names of a HEAD reply.
constexpr const char* kHeaderNames[HDR_FIELD_COUNT] = {"Message-ID", "From",       "Subject",
                                                       "Lines",      "References", "Date"};
// The Message-ID of an article whose server gave none.
constexpr std::string_view kNoMessageId = "<0>";

bool ParseNumber(std::string_view text, DWORD& n) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  n = static_cast<DWORD>(v);
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One article's fields while a spool is read.
struct PendingHeader {
  DWORD nArticle = 0;
  std::array<std::string, HDR_FIELD_COUNT> fields;
};

// The header of the pending fields; null (counted as bad) when they do not
// fit a record.
std::unique_ptr<CArticleHeader> MakeHeader(DWORD nArticle,
                                           const std::string_view (&fields)[HDR_FIELD_COUNT]) {
  auto header = std::make_unique<CArticleHeader>();
  header->m_nArticle = nArticle;
  std::string_view f[HDR_FIELD_COUNT];
  std::copy(std::begin(fields), std::end(fields), f);
  if (f[HDR_FIELD_MESSAGE_ID].empty()) f[HDR_FIELD_MESSAGE_ID] = kNoMessageId;
  if (!header->SetFields(f)) return nullptr;
  return header;
}

std::unique_ptr<CArticleHeader> MakeHeader(const PendingHeader& pending) {
  std::string_view f[HDR_FIELD_COUNT];
  for (int i = 0; i < HDR_FIELD_COUNT; ++i) f[i] = pending.fields[static_cast<size_t>(i)];
  return MakeHeader(pending.nArticle, f);
}

// Servers send the overview in article order, but nothing says they must:
// the merge relies on it, and on one header per article.
void SortByArticle(CArticleHeaderList& headers) {
  auto less = [](const std::unique_ptr<CArticleHeader>& a, const std::unique_ptr<CArticleHeader>& b) {
    return a->m_nArticle < b->m_nArticle;
  };
  if (!std::is_sorted(headers.begin(), headers.end(), less))
    std::stable_sort(headers.begin(), headers.end(), less);
  auto same = [](const std::unique_ptr<CArticleHeader>& a, const std::unique_ptr<CArticleHeader>& b) {
    return a->m_nArticle == b->m_nArticle;
  };
  headers.erase(std::unique(headers.begin(), headers.end(), same), headers.end());
}

}  // namespace

int CNewsGroupItem::GetFieldIndex(std::string_view line) {
  for (int i = 0; i < HDR_FIELD_COUNT; ++i)
    if (line == kFieldNames[i]) return i;
  return HDR_FIELD_COUNT;
}

// Overview lines (RFC 2980 §2.8): number, Subject, From, Date, Message-ID,
// References, byte count and line count, separated by tabs.
void CNewsGroupItem::ParseXoverSpool(CArticleHeaderList& result, CSpoolReader& spool) {
  std::string_view line;
  bool bEnd = false;
  while (spool.ReadLine(line, bEnd) && !bEnd) {
    std::string_view parts[8];
    size_t pos = 0;
    int n = 0;
    for (; n < 7; ++n) {
      size_t tab = line.find('\t', pos);
      if (tab == std::string_view::npos) break;
      parts[n] = line.substr(pos, tab - pos);
      pos = tab + 1;
    }
    DWORD nArticle = 0;
    if (n < 7 || !ParseNumber(parts[0], nArticle)) {
      ++m_nBadSpoolLines;
      continue;
    }
    std::string_view lines = line.substr(pos);
    lines = lines.substr(0, lines.find('\t'));
    const std::string_view fields[HDR_FIELD_COUNT] = {parts[4], parts[2], parts[1],
                                                      lines,    parts[5], parts[3]};
    if (auto header = MakeHeader(nArticle, fields))
      result.push_back(std::move(header));
    else
      ++m_nBadSpoolLines;
  }
  SortByArticle(result);
}

// XHDR blocks (RFC 2980 §2.6): a block name line, then "number value" lines
// and "."; a header the server did not answer has its name line alone. The
// values go to their articles by number, so an article missing from one
// block never shifts the values of the others.
void CNewsGroupItem::ParseXhdrSpool(CArticleHeaderList& result, CSpoolReader& spool) {
  std::vector<PendingHeader> pending;
  std::unordered_map<DWORD, size_t> byNumber;
  std::string_view line;
  bool bEnd = false;
  if (!spool.ReadLine(line, bEnd)) return;
  int nField = GetFieldIndex(line);
  if (nField == HDR_FIELD_COUNT) {
    ++m_nBadSpoolLines;
    return;
  }
  bool bInBlock = true;
  while (spool.ReadLine(line, bEnd)) {
    if (bEnd) {
      bInBlock = false;
      continue;
    }
    int nName = GetFieldIndex(line);
    if (nName != HDR_FIELD_COUNT) {
      nField = nName;
      bInBlock = true;
      continue;
    }
    size_t blank = line.find(' ');
    DWORD nArticle = 0;
    if (!bInBlock || nField == HDR_FIELD_COUNT || blank == std::string_view::npos ||
        !ParseNumber(line.substr(0, blank), nArticle)) {
      ++m_nBadSpoolLines;
      continue;
    }
    std::string_view value = line.substr(blank + 1);
    auto [it, bNew] = byNumber.try_emplace(nArticle, pending.size());
    if (bNew) {
      pending.emplace_back();
      pending.back().nArticle = nArticle;
    }
    if (value.empty() || EqualsNoCase(value, "(none)")) continue;
    pending[it->second].fields[static_cast<size_t>(nField)] = value;
  }
  result.reserve(result.size() + pending.size());
  for (const PendingHeader& p : pending) {
    if (auto header = MakeHeader(p))
      result.push_back(std::move(header));
    else
      ++m_nBadSpoolLines;
  }
  SortByArticle(result);
}

// Articles' HEAD replies: each begins after a "." line with its number, then
// its header lines (RFC 5322 §2.2.3: a line that begins with a blank
// continues the one before).
void CNewsGroupItem::ParseHeadSpool(CArticleHeaderList& result, CSpoolReader& spool) {
  PendingHeader current;
  bool bExpectNumber = false, bInArticle = false;
  int nLastField = -1;
  auto finish = [&] {
    if (!bInArticle) return;
    for (std::string& f : current.fields) {
      size_t start = 0;
      while (start < f.size() && IsBlank(f[start])) ++start;
      f.erase(0, start);
    }
    if (auto header = MakeHeader(current))
      result.push_back(std::move(header));
    else
      ++m_nBadSpoolLines;
    bInArticle = false;
  };
  std::string_view line;
  bool bEnd = false;
  while (spool.ReadLine(line, bEnd)) {
    if (bEnd) {
      finish();
      bExpectNumber = true;
      continue;
    }
    if (bExpectNumber) {
      bExpectNumber = false;
      current = PendingHeader();
      nLastField = -1;
      bInArticle = ParseNumber(line, current.nArticle);
      if (!bInArticle) ++m_nBadSpoolLines;
      continue;
    }
    if (!bInArticle) continue;
    if (!line.empty() && IsBlank(line[0])) {
      if (nLastField >= 0) current.fields[static_cast<size_t>(nLastField)].append(line);
      continue;
    }
    nLastField = -1;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      ++m_nBadSpoolLines;
      continue;
    }
    std::string_view name = line.substr(0, colon);
    for (int i = 0; i < HDR_FIELD_COUNT; ++i) {
      if (!EqualsNoCase(name, kHeaderNames[i])) continue;
      // The first of a repeated header counts.
      if (current.fields[static_cast<size_t>(i)].empty()) {
        current.fields[static_cast<size_t>(i)] = line.substr(colon + 1);
        nLastField = i;
      }
      break;
    }
  }
  finish();
  SortByArticle(result);
}

void CNewsGroupItem::ExpireHeaders(CArticleHeaderList& stored) {
  if (!m_pStore) return;
  switch (m_pStore->m_nMaintenanceType) {
    case 0:
      // The article file goes once the new headers are written; headers a
      // pane shows stay until the group is reloaded.
      stored.clear();
      m_bDropArticleFile = true;
      break;
    case 1:
      std::erase_if(stored, [](const std::unique_ptr<CArticleHeader>& h) {
        return !h->TestFlag(HDR_ATTACHMENT) && !h->TestFlag(HDR_HASBODY);
      });
      break;
    case 2: {
      int ty = 0, tm = 0, td = 0;
      GetToday(ty, tm, td);
      const long days = m_pStore->m_nMaintenanceDays;
      std::erase_if(stored, [&](const std::unique_ptr<CArticleHeader>& h) {
        int y = 0, m = 0, d = 0;
        // A header whose date cannot be read is kept, as one without a date.
        if (!h->GetField(HDR_FIELD_DATE) || ParseArticleDate(h->GetField(HDR_FIELD_DATE), y, m, d) == 0)
          return false;
        return DaysBetween(ty, tm, td, y, m, d) > days;
      });
      break;
    }
    default:
      break;
  }
}

void CNewsGroupItem::MergeHeaders(CArticleHeaderList& newHeaders, CArticleHeaderList& stored,
                                  CArticleHeaderList& result) {
  result.clear();
  if (stored.empty()) {
    result.swap(newHeaders);
    return;
  }
  if (newHeaders.empty()) {
    result.swap(stored);
    return;
  }
  SortByArticle(stored);
  SortByArticle(newHeaders);
  const DWORD nFirst = newHeaders.front()->m_nArticle, nLast = newHeaders.back()->m_nArticle;
  const DWORD sFirst = stored.front()->m_nArticle, sLast = stored.back()->m_nArticle;
  result.reserve(newHeaders.size() + stored.size());
  auto take = [&result](CArticleHeaderList& from, auto keep) {
    for (auto& h : from)
      if (keep(h->m_nArticle)) result.push_back(std::move(h));
  };
  if (nFirst <= sFirst && nLast >= sLast) {
    // The new range covers the stored one: the server's list, each article
    // the server still has keeping its stored header; the others go.
    size_t s = 0;
    for (auto& h : newHeaders) {
      while (s < stored.size() && stored[s]->m_nArticle < h->m_nArticle) ++s;
      if (s < stored.size() && stored[s]->m_nArticle == h->m_nArticle)
        result.push_back(std::move(stored[s++]));
      else
        result.push_back(std::move(h));
    }
  } else if (nLast <= sFirst) {
    // Before the stored range; an article in both keeps its stored header.
    take(newHeaders, [&](DWORD n) { return n < sFirst; });
    take(stored, [](DWORD) { return true; });
  } else if (nFirst >= sLast) {
    take(stored, [](DWORD) { return true; });
    take(newHeaders, [&](DWORD n) { return n > sLast; });
  } else if (nFirst <= sFirst) {
    take(newHeaders, [&](DWORD n) { return n < sFirst; });
    take(stored, [](DWORD) { return true; });
  } else {
    take(stored, [](DWORD) { return true; });
    take(newHeaders, [&](DWORD n) { return n > sLast; });
  }
  newHeaders.clear();
  stored.clear();
}

CNewsGroupItem::Numbering CNewsGroupItem::CompareNumbering(const CArticleHeaderList& server,
                                                           const CArticleHeaderList& stored) {
  std::unordered_map<DWORD, std::string> storedById;
  std::unordered_map<std::string, DWORD> storedNumbers;
  storedById.reserve(stored.size());
  storedNumbers.reserve(stored.size());
  for (const auto& h : stored) {
    std::string key = MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID));
    if (key.empty()) continue;
    storedNumbers.emplace(key, h->m_nArticle);
    storedById.emplace(h->m_nArticle, std::move(key));
  }
  bool bShared = false;
  for (const auto& h : server) {
    const std::string key = MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID));
    if (key.empty()) continue;
    if (auto it = storedById.find(h->m_nArticle); it != storedById.end()) {
      if (it->second != key) return Numbering::New;
      bShared = true;
    }
    if (auto it = storedNumbers.find(key); it != storedNumbers.end() && it->second != h->m_nArticle)
      return Numbering::New;
  }
  return bShared ? Numbering::Same : Numbering::Unknown;
}

BOOL CNewsGroupItem::GetNumberingCheckRange(DWORD nServerFirst, DWORD nServerLast, DWORD& nFirst,
                                            DWORD& nLast, NewsStoreNotes* pNotes) {
  if (nServerLast < nServerFirst || nServerLast == 0) return FALSE;
  // Below every stored number the group was made again: nothing to ask
  // (TakeNumberingCheck).
  if (m_nLastArticle != 0 && nServerLast < m_nFirstArticle) return FALSE;
  CArticleHeaderList temp;
  const CArticleHeaderList* pStored = &m_headers;
  if (!m_bHeadersLoaded && m_headers.empty()) {
    if (!LoadHeaders(&temp, pNotes)) return FALSE;
    pStored = &temp;
  }
  // The newest stored numbers the server's range holds, from the top down.
  std::vector<DWORD> numbers;
  bool bAnyId = false;
  for (const auto& h : *pStored) {
    if (MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID)).empty()) continue;
    bAnyId = true;
    if (h->m_nArticle >= nServerFirst && h->m_nArticle <= nServerLast) numbers.push_back(h->m_nArticle);
  }
  if (numbers.empty()) {
    // Stored numbers outside the server's range tell nothing. Only a dip of
    // the high mark makes it matter (the offer then starts past the stored
    // last): the server's newest articles, with a Message-ID the store
    // holds under another number, can show a new numbering.
    if (!bAnyId || nServerLast >= m_nLastArticle) return FALSE;
    nLast = nServerLast;
    nFirst = std::max(nServerFirst, nServerLast - std::min(nServerLast, kNumberingSpan - 1));
    return TRUE;
  }
  std::sort(numbers.begin(), numbers.end(), std::greater<DWORD>());
  nLast = numbers.front();
  nFirst = nLast;
  for (size_t i = 1; i < numbers.size() && i < kNumberingSamples; ++i) {
    if (nLast - numbers[i] >= kNumberingSpan) break;
    nFirst = numbers[i];
  }
  return TRUE;
}

CNewsGroupItem::Numbering CNewsGroupItem::CheckNumbering(const char* pszSpoolPath, NewsStoreNotes* pNotes) {
  m_checkedNumbering = Numbering::Unknown;
  CArticleHeaderList server;
  if (!ReadSpool(pszSpoolPath, server) || server.empty()) return m_checkedNumbering;
  if (m_bHeadersLoaded || !m_headers.empty()) {
    m_checkedNumbering = CompareNumbering(server, m_headers);
  } else {
    CArticleHeaderList stored;
    if (LoadHeaders(&stored, pNotes)) m_checkedNumbering = CompareNumbering(server, stored);
  }
  return m_checkedNumbering;
}

void CNewsGroupItem::MergeRenumbered(CArticleHeaderList& newHeaders, CArticleHeaderList& stored,
                                     CArticleHeaderList& result, BodyMoves& bodies) {
  result.clear();
  SortByArticle(stored);
  SortByArticle(newHeaders);
  std::unordered_map<std::string, size_t> byId;
  byId.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    std::string key = MessageIdKey(stored[i]->GetFieldView(HDR_FIELD_MESSAGE_ID));
    if (!key.empty()) byId.emplace(std::move(key), i);
  }
  result.reserve(newHeaders.size());
  size_t s = 0;
  for (auto& h : newHeaders) {
    const std::string key = MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID));
    std::unique_ptr<CArticleHeader>* pSame = nullptr;
    if (!key.empty()) {
      if (auto it = byId.find(key); it != byId.end() && stored[it->second]) pSame = &stored[it->second];
    } else {
      // No ID to know it by: the same only under its own number.
      while (s < stored.size() && (!stored[s] || stored[s]->m_nArticle < h->m_nArticle)) ++s;
      if (s < stored.size() && stored[s] && stored[s]->m_nArticle == h->m_nArticle &&
          MessageIdKey(stored[s]->GetFieldView(HDR_FIELD_MESSAGE_ID)).empty())
        pSame = &stored[s];
    }
    if (!pSame) {
      result.push_back(std::move(h));
      continue;
    }
    std::unique_ptr<CArticleHeader> kept = std::move(*pSame);
    if (kept->TestFlag(HDR_HASBODY))
      bodies[kept->m_nArticle] = {h->m_nArticle, MessageIdKey(kept->GetFieldView(HDR_FIELD_MESSAGE_ID))};
    kept->m_nArticle = h->m_nArticle;
    result.push_back(std::move(kept));
  }
  newHeaders.clear();
  stored.clear();
}

void CNewsGroupItem::ApplyKillFile(CArticleHeaderList& headers, const CStringArray& subjects,
                                   const CStringArray& authors) {
  if (m_nGroupId == 0) return;
  auto contains = [](std::string_view text, const CStringArray& words) {
    for (int i = 0; i < words.GetSize(); ++i) {
      const CString& w = words[i];
      if (!w.IsEmpty() && text.find(w.view()) != std::string_view::npos) return true;
    }
    return false;
  };
  std::erase_if(headers, [&](const std::unique_ptr<CArticleHeader>& h) {
    if (subjects.GetSize() > 0 && h->GetField(HDR_FIELD_SUBJECT) &&
        contains(h->GetFieldView(HDR_FIELD_SUBJECT), subjects))
      return true;
    return authors.GetSize() > 0 && h->GetField(HDR_FIELD_FROM) &&
           contains(h->GetFieldView(HDR_FIELD_FROM), authors);
  });
}

BOOL CNewsGroupItem::ReadSpool(const char* pszSpoolPath, CArticleHeaderList& parsed) {
  m_nBadSpoolLines = 0;
  parsed.clear();
  std::FILE* f = std::fopen(pszSpoolPath, "rb");
  if (!f) return FALSE;
  CSpoolReader spool(f);
  std::string_view tag;
  bool bEnd = false;
  if (!spool.ReadLine(tag, bEnd)) {
    std::fclose(f);
    return FALSE;
  }
  const std::string layout(tag);
  try {
    if (layout == "XOVER")
      ParseXoverSpool(parsed, spool);
    else if (layout == "XHDR")
      ParseXhdrSpool(parsed, spool);
    else if (layout == "HEAD")
      ParseHeadSpool(parsed, spool);
  } catch (const std::bad_alloc&) {
    parsed.clear();
  }
  const bool bReadFailed = spool.Failed();
  m_nBadSpoolLines += spool.GetOverlongLines();
  std::fclose(f);
  if (bReadFailed) {
    parsed.clear();
    return FALSE;
  }
  if (m_nBadSpoolLines > 0)
    TRACE("news: %d lines of the %s spool could not be read\n", m_nBadSpoolLines, layout.c_str());
  return TRUE;
}

BOOL CNewsGroupItem::MergeSpool(const char* pszSpoolPath, NewsStoreNotes* pNotes) {
  m_bDropArticleFile = false;
  // Flag changes made in memory reach the file first.
  if (m_bModified) Flush();
  CArticleHeaderList stored;
  if (ReadHeaderFile(stored, pNotes) == ReadResult::Ok) ExpireHeaders(stored);
  CArticleHeaderList parsed;
  if (!ReadSpool(pszSpoolPath, parsed)) return FALSE;

  // The articles tell whether the numbering still holds: a number or a
  // Message-ID the fetch and the store share with another partner is a new
  // numbering, and shared ones that agree hold it whatever the server's
  // high mark said.
  const bool bParsed = !parsed.empty();
  const Numbering evidence = bParsed ? CompareNumbering(parsed, stored) : Numbering::Unknown;
  const bool bRenumbered =
      bParsed && (evidence == Numbering::New || (evidence == Numbering::Unknown && m_bNumberedDown));
  if (bParsed && m_pStore && m_pStore->m_bMarkHeadersRead) MarkAllRead(stored);
  CArticleHeaderList result;
  // After the server numbered the group anew, the fetch gives the range:
  // its last article is where the next fetch of new headers starts, also
  // when the kill list leaves none of them.
  const DWORD nFirstBefore = m_nFirstArticle, nLastBefore = m_nLastArticle;
  BodyMoves keptBodies;
  if (bRenumbered) {
    MergeRenumbered(parsed, stored, result, keptBodies);
    m_nFirstArticle = result.front()->m_nArticle;
    m_nLastArticle = result.back()->m_nArticle;
  } else {
    MergeHeaders(parsed, stored, result);
  }
  CStringArray subjects, authors;
  ReadKillFile(subjects, authors, pNotes);
  if (subjects.GetSize() > 0 || authors.GetSize() > 0) ApplyKillFile(result, subjects, authors);
  if (!WriteHeaderFile(result, m_nGroupId)) {
    m_nFirstArticle = nFirstBefore;
    m_nLastArticle = nLastBefore;
    return FALSE;
  }
  if (m_bDropArticleFile) {
    RemoveNewsFile(GetArticlePath());
  } else if (bRenumbered && !KeepArticleBodies(keptBodies)) {
    // The old numbering's bodies stay: each is still known by its
    // Message-ID (FindArticleBody), never taken for a new article of its
    // number.
    TRACE("news: the old articles of %s could not be removed\n", GetArticlePath().c_str());
  }
  m_bDropArticleFile = false;
  if (bParsed) m_bNumberedDown = false;
  std::remove(pszSpoolPath);
  return TRUE;
}
