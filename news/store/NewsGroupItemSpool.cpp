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
#include "platform/core/Home.h"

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
                                                           const CArticleHeaderList& stored, bool bLookIds,
                                                           NumberPairs* pMoved) {
  if (server.empty() || stored.empty()) return Numbering::Unknown;
  // The stored headers by number, without copying them when they are in
  // order (as the header file keeps them).
  std::vector<const CArticleHeader*> index;
  const bool bSorted = std::is_sorted(stored.begin(), stored.end(), [](const auto& a, const auto& b) {
    return a->m_nArticle < b->m_nArticle;
  });
  if (!bSorted) {
    index.reserve(stored.size());
    for (const auto& h : stored) index.push_back(h.get());
    std::sort(index.begin(), index.end(),
              [](const CArticleHeader* a, const CArticleHeader* b) { return a->m_nArticle < b->m_nArticle; });
  }
  const size_t nStored = stored.size();
  auto at = [&](size_t i) { return bSorted ? stored[i].get() : index[i]; };
  const DWORD sFirst = at(0)->m_nArticle, sLast = at(nStored - 1)->m_nArticle;
  auto find = [&](DWORD n) -> const CArticleHeader* {
    size_t lo = 0, hi = nStored;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (at(mid)->m_nArticle < n)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < nStored && at(lo)->m_nArticle == n ? at(lo) : nullptr;
  };
  bool bShared = false, bNew = false;
  // The server's articles no stored header of their number confirmed, by
  // their IDs: only these are looked for under other numbers.
  std::unordered_map<std::string, DWORD> unconfirmed;
  std::string key, storedKey;
  for (const auto& h : server) {
    const bool bInStored = h->m_nArticle >= sFirst && h->m_nArticle <= sLast;
    if (!bInStored && !bLookIds) continue;
    MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID), key);
    if (key.empty()) continue;
    if (bInStored) {
      if (const CArticleHeader* s = find(h->m_nArticle)) {
        MessageIdKey(s->GetFieldView(HDR_FIELD_MESSAGE_ID), storedKey);
        if (storedKey == key) {
          bShared = true;
          if (pMoved) pMoved->emplace_back(h->m_nArticle, h->m_nArticle);
          continue;
        }
        if (!storedKey.empty()) {
          bNew = true;
          if (!pMoved) return Numbering::New;
        }
      }
    }
    if (bLookIds) unconfirmed.emplace(key, h->m_nArticle);
  }
  if (!unconfirmed.empty()) {
    for (const auto& s : stored) {
      MessageIdKey(s->GetFieldView(HDR_FIELD_MESSAGE_ID), storedKey);
      if (storedKey.empty()) continue;
      auto it = unconfirmed.find(storedKey);
      if (it == unconfirmed.end() || it->second == s->m_nArticle) continue;
      bNew = true;
      if (!pMoved) return Numbering::New;
      pMoved->emplace_back(s->m_nArticle, it->second);
    }
  }
  if (bNew) return Numbering::New;
  return bShared ? Numbering::Same : Numbering::Unknown;
}

BOOL CNewsGroupItem::GetNumberingCheckRange(DWORD nServerFirst, DWORD nServerLast, DWORD& nFirst,
                                            DWORD& nLast, NewsStoreNotes* pNotes) {
  m_checkStored.clear();
  // A verdict left by a check or a fetch that went no further is stale.
  m_bChecked = false;
  m_checkedNumbering = Numbering::Unknown;
  m_nCheckedFirst = m_nCheckedLast = 0;
  m_bCheckedLastKnown = false;
  m_nAskedFirst = m_nAskedLast = 0;
  m_probe = {};
  m_look = {};
  if (nServerLast < nServerFirst || nServerLast == 0) return FALSE;
  // Headers not in memory are read once for the check and its compare.
  const CArticleHeaderList* pStored = &m_headers;
  if (!m_bHeadersLoaded && m_headers.empty()) {
    if (!LoadHeaders(&m_checkStored, pNotes)) return FALSE;
    pStored = &m_checkStored;
  }
  // Below every stored number the group was made again: nothing to ask
  // (TakeNumberingCheck). The record's first may lie below the oldest
  // stored header, at headers deleted since.
  const DWORD nLowest = LowestStoredArticle(pStored);
  if (m_nLastArticle != 0 && nServerLast < (nLowest != 0 ? nLowest : m_nFirstArticle)) {
    m_checkStored.clear();
    return FALSE;
  }
  // The newest stored numbers the server's range holds (kNumberingSamples
  // at most), from the top down.
  std::vector<DWORD> numbers;
  bool bAnyId = false;
  std::string key;
  for (const auto& h : *pStored) {
    MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID), key);
    if (key.empty()) continue;
    bAnyId = true;
    if (h->m_nArticle < nServerFirst || h->m_nArticle > nServerLast) continue;
    if (numbers.size() == kNumberingSamples && h->m_nArticle <= numbers.back()) continue;
    if (numbers.size() == kNumberingSamples) numbers.pop_back();
    numbers.insert(std::upper_bound(numbers.begin(), numbers.end(), h->m_nArticle, std::greater<DWORD>()),
                   h->m_nArticle);
  }
  m_nServerFirst = nServerFirst;
  m_nServerLast = nServerLast;
  if (numbers.empty()) {
    // Stored numbers outside the server's range tell nothing; its own
    // articles next to the stored range, with a Message-ID the store holds
    // under another number, can show a new numbering. After a dip of the
    // high mark (the offer then starts past the stored last) its newest.
    if (!bAnyId) {
      m_checkStored.clear();
      return FALSE;
    }
    if (nServerLast < m_nLastArticle) {
      nLast = nServerLast;
      nFirst = std::max(nServerFirst, nServerLast - std::min(nServerLast, kNumberingSpan - 1));
      return TRUE;
    }
    // Every stored article lies below the server's first: expired there, or
    // the group numbered up, its oldest articles then the stored ones.
    nFirst = nServerFirst;
    nLast = nServerLast - nServerFirst < kNumberingSpan ? nServerLast : nServerFirst + kNumberingSpan - 1;
    // Without a row the next looks go up from there.
    m_look.next = nLast < nServerLast ? nLast + 1 : 0;
    m_look.width = 2 * kNumberingSpan;
    return TRUE;
  }
  nLast = numbers.front();
  nFirst = nLast;
  for (size_t i = 1; i < numbers.size() && i < kNumberingSamples; ++i) {
    if (nLast - numbers[i] >= kNumberingSpan) break;
    nFirst = numbers[i];
  }
  m_nAskedFirst = nFirst;
  m_nAskedLast = nLast;
  return TRUE;
}

CNewsGroupItem::Numbering CNewsGroupItem::CheckNumbering(const char* pszSpoolPath, NewsStoreNotes* pNotes) {
  // A probe's rows: the verdict and the moved range's first stand. A look's
  // rows: where the stored articles went. Else the check's own.
  const bool bProbe = m_probe.last != 0 && m_checkedNumbering == Numbering::New;
  const bool bLook = !bProbe && m_look.last != 0;
  CArticleHeaderList server;
  // No row is no verdict: the articles asked were cancelled, or the server
  // would not say (RFC 2980's 420; some servers give it for any short
  // range). A probe is asked again twice as wide. The looks go on past
  // numbers that hold nothing; numbers refused are asked again twice as
  // wide from the same first, so that a look's rows without a stored
  // article never stand for the server's oldest while unknown numbers lie
  // below them.
  const bool bRefused = !pszSpoolPath || !ReadSpool(pszSpoolPath, server);
  if (bRefused || server.empty()) {
    if (bProbe) {
      m_probe.first = m_probe.last = 0;
      m_probe.width = std::min<DWORD>(m_probe.width, 0x10000000) * 2;
      NextProbe();
    } else if (bLook || m_look.next != 0) {
      if (bRefused) m_look.next = bLook ? m_look.first : std::max<DWORD>(m_nServerFirst, 1);
      NextLook();
    }
    return m_checkedNumbering;
  }
  m_bChecked = true;
  CArticleHeaderList temp;
  temp.swap(m_checkStored);
  const CArticleHeaderList* pStored = &m_headers;
  if (m_bHeadersLoaded || !m_headers.empty()) {
    // A pane read the group meanwhile: its headers are the store's.
  } else if (!temp.empty()) {
    pStored = &temp;
  } else {
    if (!LoadHeaders(&temp, pNotes)) return m_checkedNumbering;
    pStored = &temp;
  }
  if (bProbe) {
    TakeProbe(server, *pStored);
  } else if (bLook) {
    TakeLook(server, *pStored);
  } else {
    m_probe = {};
    m_look = {};
    NumberPairs pairs;
    m_checkedNumbering = CompareNumbering(server, *pStored, true, &pairs);
    if (m_checkedNumbering == Numbering::New) {
      FindMovedRange(server, *pStored, pairs);
      // Other articles under the stored numbers, none of them stored: where
      // the stored ones went (if anywhere) is looked for before anything is
      // offered.
      if (m_nCheckedLast == 0) StartLook();
    }
  }
  // The probes and looks compare with the same headers.
  if ((m_probe.last != 0 || m_look.last != 0) && pStored == &temp) temp.swap(m_checkStored);
  return m_checkedNumbering;
}

void CNewsGroupItem::FindMovedRange(const CArticleHeaderList& server, const CArticleHeaderList& stored,
                                    const NumberPairs& pairs) {
  // Only a stored article under another number shows the server still
  // carries the store's articles; without one the group was made anew.
  long long dMin = 0, dMax = 0;
  bool bMoved = false;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const long long d = static_cast<long long>(pairs[i].second) - static_cast<long long>(pairs[i].first);
    if (d != 0) bMoved = true;
    dMin = i == 0 ? d : std::min(dMin, d);
    dMax = i == 0 ? d : std::max(dMax, d);
  }
  if (!bMoved) return;
  // The oldest and newest stored articles with an ID, and their new numbers
  // where the check's rows show them; else as far as the numbers moved, with
  // room for the gaps a renumbering can close or open.
  const CArticleHeader *pFirst = nullptr, *pLast = nullptr;
  std::string key;
  for (const auto& h : stored) {
    MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID), key);
    if (key.empty()) continue;
    if (!pFirst || h->m_nArticle < pFirst->m_nArticle) pFirst = h.get();
    if (!pLast || h->m_nArticle > pLast->m_nArticle) pLast = h.get();
  }
  if (!pFirst) return;
  auto serverNumber = [&](const CArticleHeader* p) -> long long {
    const std::string wanted = MessageIdKey(p->GetFieldView(HDR_FIELD_MESSAGE_ID));
    for (const auto& h : server) {
      MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID), key);
      if (key == wanted) return h->m_nArticle;
    }
    return -1;
  };
  const long long slack = dMax - dMin;
  long long lo = serverNumber(pFirst), hi = serverNumber(pLast);
  if (lo < 0) lo = static_cast<long long>(pFirst->m_nArticle) + dMin - slack;
  // The stored last's new number is not guessed: a renumbering's gaps can
  // widen anywhere. Until probes find it, the moved range runs to the
  // server's last, so that no stored article is left out of the fetch.
  const bool bPinned = hi >= 0;
  if (!bPinned)
    hi = m_nServerLast != 0 ? m_nServerLast : static_cast<long long>(pLast->m_nArticle) + dMax + slack;
  // What the check saw is asked again: a new numbering need not keep the
  // articles' order.
  lo = std::min<long long>(lo, server.front()->m_nArticle);
  lo = std::max<long long>(lo, std::max<DWORD>(m_nServerFirst, 1));
  if (m_nServerLast != 0) hi = std::min<long long>(hi, m_nServerLast);
  if (lo > hi || hi <= 0) return;
  m_nCheckedFirst = static_cast<DWORD>(lo);
  m_nCheckedLast = static_cast<DWORD>(hi);
  m_bCheckedLastKnown = bPinned;
  if (bPinned || m_nServerLast == 0) return;
  // Where to look for it: from the newest stored article the rows showed, at
  // the pace the rows' numbers moved.
  const auto newest = std::max_element(pairs.begin(), pairs.end());
  m_probe = {};
  m_probe.storedLast = pLast->m_nArticle;
  m_probe.lastId = MessageIdKey(pLast->GetFieldView(HDR_FIELD_MESSAGE_ID));
  m_probe.knownStored = newest->first;
  m_probe.knownServer = newest->second;
  m_probe.rate = Pace(pairs, 1.0);
  m_probe.low = std::max<DWORD>(newest->second, server.back()->m_nArticle);
  m_probe.high = m_nServerLast;
  NextProbe();
}

double CNewsGroupItem::Pace(const NumberPairs& pairs, double fallback) {
  if (pairs.size() < 2) return fallback;
  const auto [lo, hi] = std::minmax_element(pairs.begin(), pairs.end());
  if (hi->first <= lo->first || hi->second <= lo->second) return fallback;
  return static_cast<double>(hi->second - lo->second) / static_cast<double>(hi->first - lo->first);
}

void CNewsGroupItem::NextProbe() {
  m_probe.first = m_probe.last = 0;
  if (m_probe.high <= m_probe.low) {
    // Only new articles after the newest stored one seen: the range ends
    // there (the stored last was cancelled).
    if (m_probe.high != 0) {
      m_nCheckedLast = std::max(m_nCheckedFirst, std::min(m_nCheckedLast, m_probe.high));
      m_bCheckedLastKnown = true;
    }
    return;
  }
  if (m_probe.count >= kNumberingProbes) {
    // Not found: the moved range runs to below the probes that showed only
    // new articles.
    m_nCheckedLast = std::max(m_nCheckedFirst, std::min(m_nCheckedLast, m_probe.high));
    return;
  }
  const double ahead =
      static_cast<double>(m_probe.storedLast - std::min(m_probe.storedLast, m_probe.knownStored));
  long long guess =
      static_cast<long long>(m_probe.knownServer) + static_cast<long long>(ahead * m_probe.rate + 0.5);
  guess = std::clamp<long long>(guess, static_cast<long long>(m_probe.low) + 1, m_probe.high);
  const long long width = m_probe.width;
  const long long first = std::max<long long>(
      static_cast<long long>(m_probe.low) + 1,
      std::min<long long>(guess - width / 2, static_cast<long long>(m_probe.high) - width + 1));
  const long long last = std::min<long long>(m_probe.high, first + width - 1);
  if (first > last) return;
  m_probe.first = static_cast<DWORD>(first);
  m_probe.last = static_cast<DWORD>(last);
  ++m_probe.count;
}

BOOL CNewsGroupItem::GetNumberingProbe(DWORD& nFirst, DWORD& nLast) const {
  if (m_probe.last != 0 && m_checkedNumbering == Numbering::New) {
    nFirst = m_probe.first;
    nLast = m_probe.last;
    return TRUE;
  }
  if (m_look.last == 0) return FALSE;
  nFirst = m_look.first;
  nLast = m_look.last;
  return TRUE;
}

void CNewsGroupItem::NextLook() {
  m_look.first = m_look.last = 0;
  DWORD first = m_look.next;
  // The stored numbers a check asked are not asked again.
  if (m_nAskedLast != 0 && first >= m_nAskedFirst && first <= m_nAskedLast) first = m_nAskedLast + 1;
  if (first == 0 || first > m_nServerLast || m_look.count >= kNumberingProbes) {
    m_look.next = 0;
    return;
  }
  const DWORD width = std::max(m_look.width, kNumberingSpan);
  const DWORD last = m_nServerLast - first < width ? m_nServerLast : first + width - 1;
  m_look.first = first;
  m_look.last = last;
  m_look.next = last < m_nServerLast ? last + 1 : 0;
  m_look.width = std::min<DWORD>(width, 0x10000000) * 2;
  ++m_look.count;
}

void CNewsGroupItem::StartLook() {
  m_look = {};
  m_look.next = std::max<DWORD>(m_nServerFirst, 1);
  m_look.width = kNumberingSpan;
  m_look.bAfterNew = true;
  NextLook();
}

bool CNewsGroupItem::TakeLook(const CArticleHeaderList& server, const CArticleHeaderList& stored) {
  m_look.first = m_look.last = 0;
  NumberPairs pairs;
  const Numbering found = CompareNumbering(server, stored, true, &pairs);
  if (std::any_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.first != p.second; })) {
    m_checkedNumbering = Numbering::New;
    m_nCheckedFirst = m_nCheckedLast = 0;
    m_bCheckedLastKnown = false;
    FindMovedRange(server, stored, pairs);
    if (m_nCheckedLast != 0) {
      m_look = {};
      return true;
    }
  }
  if (!m_look.bAfterNew) {
    // The server's oldest articles, none of them stored: the stored ones
    // expired there.
    m_checkedNumbering = found;
    m_look = {};
    return false;
  }
  // After a new numbering the stored ones may lie further up.
  m_checkedNumbering = Numbering::New;
  NextLook();
  return false;
}

void CNewsGroupItem::TakeProbe(const CArticleHeaderList& server, const CArticleHeaderList& stored) {
  const DWORD probeFirst = m_probe.first, probeLast = m_probe.last;
  m_probe.first = m_probe.last = 0;
  std::string key;
  for (const auto& h : server) {
    MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID), key);
    if (key != m_probe.lastId) continue;
    // Found: the moved range ends here, and only what follows is new.
    m_nCheckedLast = std::max(h->m_nArticle, m_nCheckedFirst);
    m_bCheckedLastKnown = true;
    return;
  }
  NumberPairs pairs;
  CompareNumbering(server, stored, true, &pairs);
  std::erase_if(pairs, [&](const auto& p) { return p.second < probeFirst || p.second > probeLast; });
  if (pairs.empty()) {
    // None of the store's: new articles past the stored last (or the
    // server's own gap), so it lies below.
    m_probe.high = probeFirst > 0 ? probeFirst - 1 : 0;
  } else {
    const auto newest = std::max_element(pairs.begin(), pairs.end());
    if (newest->first > m_probe.knownStored) {
      m_probe.rate = Pace(pairs, Pace({{m_probe.knownStored, m_probe.knownServer}, *newest}, m_probe.rate));
      m_probe.knownStored = newest->first;
      m_probe.knownServer = newest->second;
    }
    m_probe.low = std::max(m_probe.low, newest->second);
  }
  NextProbe();
}

size_t CNewsGroupItem::MergeRenumbered(CArticleHeaderList& newHeaders, CArticleHeaderList& stored,
                                       CArticleHeaderList& result, BodyMoves& bodies, bool bMoved,
                                       bool bMarkRead, bool bKeepUnreached, DWORD nOldLast, bool bStoredOnly,
                                       size_t* pHeldBack, DWORD* pReached, DWORD nOldFirst) {
  result.clear();
  SortByArticle(stored);
  SortByArticle(newHeaders);
  std::unordered_map<std::string, size_t> byId;
  byId.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    std::string key = MessageIdKey(stored[i]->GetFieldView(HDR_FIELD_MESSAGE_ID));
    if (!key.empty()) byId.emplace(std::move(key), i);
  }
  // Each new header's stored partner, and the numbers the oldest and the
  // newest of them take.
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<size_t> partner(newHeaders.size(), kNone);
  std::vector<bool> taken(stored.size());
  DWORD nOldestKept = 0, nNewestKept = 0;
  size_t s = 0;
  std::string key;
  for (size_t i = 0; i < newHeaders.size(); ++i) {
    const CArticleHeader& h = *newHeaders[i];
    MessageIdKey(h.GetFieldView(HDR_FIELD_MESSAGE_ID), key);
    size_t found = kNone;
    if (!key.empty()) {
      if (auto it = byId.find(key); it != byId.end()) found = it->second;
    } else {
      // No ID to know it by: the same only under its own number.
      while (s < stored.size() && stored[s]->m_nArticle < h.m_nArticle) ++s;
      if (s < stored.size() && stored[s]->m_nArticle == h.m_nArticle &&
          MessageIdKey(stored[s]->GetFieldView(HDR_FIELD_MESSAGE_ID)).empty())
        found = s;
    }
    if (found == kNone || taken[found]) continue;
    taken[found] = true;
    partner[i] = found;
    if (nOldestKept == 0) nOldestKept = h.m_nArticle;
    nNewestKept = h.m_nArticle;
  }
  result.reserve(newHeaders.size());
  std::vector<CArticleHeader*> kept;
  size_t nNew = 0;
  // The stored number of the partner before each row, and of the one after.
  std::vector<DWORD> after(newHeaders.size(), 0);
  for (size_t i = newHeaders.size(), next = 0; i-- > 0;) {
    after[i] = static_cast<DWORD>(next);
    if (partner[i] != kNone) next = stored[partner[i]]->m_nArticle;
  }
  // After the newest stored article the fetch showed, the old numbers up to
  // the next stored one (or the old last) held articles deleted or killed
  // here: as many rows after it are those and stay out; only the rest are
  // new.
  size_t nGone = 0, lastKept = newHeaders.size();
  if (bMoved) {
    while (lastKept > 0 && partner[lastKept - 1] == kNone) --lastKept;
    if (lastKept > 0) {
      const size_t p = partner[lastKept - 1];
      const DWORD oldNumber = stored[p]->m_nArticle;
      const DWORD oldNext = p + 1 < stored.size()   ? stored[p + 1]->m_nArticle
                            : nOldLast < 0xFFFFFFFF ? nOldLast + 1
                                                    : nOldLast;
      if (oldNext > oldNumber + 1) nGone = oldNext - oldNumber - 1;
    }
  }
  // Before the oldest stored article, when the fetch shows it, the old
  // numbers from the stored range's first up to it held articles deleted
  // here: as many rows right before it stay out.
  size_t firstKept = 0, nGoneBefore = 0;
  while (firstKept < newHeaders.size() && partner[firstKept] == kNone) ++firstKept;
  if (bMoved && firstKept < newHeaders.size() && partner[firstKept] == 0 && nOldFirst != 0 &&
      nOldFirst < stored[0]->m_nArticle)
    nGoneBefore = std::min<size_t>(stored[0]->m_nArticle - nOldFirst, firstKept);
  DWORD nBefore = 0, nReached = nNewestKept;
  size_t nHeldBack = 0;
  for (size_t i = 0; i < newHeaders.size(); ++i) {
    std::unique_ptr<CArticleHeader>& h = newHeaders[i];
    if (i < firstKept && i + nGoneBefore >= firstKept) continue;
    if (i >= lastKept && nGone > 0) {
      --nGone;
      nReached = h->m_nArticle;
      continue;
    }
    if (bStoredOnly && i >= lastKept) {
      ++nHeldBack;
      continue;
    }
    if (partner[i] == kNone) {
      // Between the stored articles the range is the store's: one it does
      // not hold was deleted or killed here, where the old numbers left a
      // gap; between two stored articles the old numbers had next to each
      // other it is new.
      if (bMoved && h->m_nArticle > nOldestKept && h->m_nArticle < nNewestKept && after[i] > nBefore + 1)
        continue;
      result.push_back(std::move(h));
      ++nNew;
      continue;
    }
    nBefore = stored[partner[i]]->m_nArticle;
    std::unique_ptr<CArticleHeader> same = std::move(stored[partner[i]]);
    if (same->TestFlag(HDR_HASBODY))
      bodies[same->m_nArticle] = {h->m_nArticle, MessageIdKey(same->GetFieldView(HDR_FIELD_MESSAGE_ID))};
    same->m_nArticle = h->m_nArticle;
    kept.push_back(same.get());
    result.push_back(std::move(same));
  }
  if (bKeepUnreached) KeepUnreached(stored, taken, result, bodies);
  if (bMarkRead && nNew > 0)
    for (CArticleHeader* p : kept) p->SetFlag(HDR_READ);
  newHeaders.clear();
  stored.clear();
  if (pHeldBack) *pHeldBack = nHeldBack;
  if (pReached) *pReached = nReached;
  return nNew;
}

void CNewsGroupItem::KeepUnreached(CArticleHeaderList& stored, const std::vector<bool>& taken,
                                   CArticleHeaderList& result, BodyMoves& bodies) {
  // The stored articles after the newest one the fetch showed (both in
  // number order) lie past where it ended.
  size_t from = stored.size();
  while (from > 0 && !taken[from - 1]) --from;
  if (from == stored.size()) return;
  std::vector<DWORD> used;
  used.reserve(result.size());
  for (const auto& h : result) used.push_back(h->m_nArticle);
  std::sort(used.begin(), used.end());
  auto isUsed = [&](DWORD n) { return std::binary_search(used.begin(), used.end(), n); };
  const DWORD firstFetched = used.empty() ? 0xFFFFFFFF : used.front();
  DWORD below = used.empty() ? 0xFFFFFFFF : used.front();
  // From the newest down, so that those numbered below keep their order.
  for (size_t j = stored.size(); j-- > from;) {
    std::unique_ptr<CArticleHeader>& h = stored[j];
    if (!h) continue;
    // Its new number is not known: its old one where the new numbering left
    // it free below the fetched articles, else one free below them (never
    // above: the next fetch of new headers starts after the stored last).
    DWORD n = h->m_nArticle;
    if (n == 0 || n >= firstFetched || isUsed(n)) {
      while (below > 1 && isUsed(below - 1)) --below;
      if (below <= 1) {
        TRACE("news: no number is left for stored article %lu\n", static_cast<unsigned long>(h->m_nArticle));
        continue;
      }
      n = --below;
    }
    if (h->TestFlag(HDR_HASBODY))
      bodies[h->m_nArticle] = {n, MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID))};
    h->m_nArticle = n;
    used.insert(std::upper_bound(used.begin(), used.end(), n), n);
    result.push_back(std::move(h));
  }
  SortByArticle(result);
}

bool CNewsGroupItem::LeaveToCheck(const CArticleHeaderList& parsed, const CArticleHeaderList& stored,
                                  const NumberPairs& pairs) {
  if (m_nServerLast == 0 || pairs.empty() || parsed.empty()) return false;
  std::vector<DWORD> shown;
  shown.reserve(pairs.size());
  for (const auto& p : pairs) shown.push_back(p.first);
  std::sort(shown.begin(), shown.end());
  // The stored articles with an ID the fetch did not show, older than the
  // oldest it showed or newer than the newest: the server may hold them
  // past either end of the fetch.
  bool bOlder = false, bNewer = false;
  std::string key;
  for (const auto& h : stored) {
    if (std::binary_search(shown.begin(), shown.end(), h->m_nArticle)) continue;
    MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID), key);
    if (key.empty()) continue;
    if (h->m_nArticle < shown.front()) bOlder = true;
    if (h->m_nArticle > shown.back()) bNewer = true;
  }
  const bool bOutside = (bOlder && parsed.front()->m_nArticle > m_nServerFirst) ||
                        (bNewer && parsed.back()->m_nArticle < m_nServerLast);
  if (!bOutside) return false;
  m_checkedNumbering = Numbering::New;
  m_nCheckedFirst = m_nCheckedLast = 0;
  m_probe = {};
  m_look = {};
  FindMovedRange(parsed, stored, pairs);
  if (m_nCheckedLast == 0) {
    m_checkedNumbering = Numbering::Unknown;
    m_probe = {};
    return false;
  }
  m_bChecked = true;
  m_bMovedFetch = true;
  return true;
}

bool CNewsGroupItem::LeaveToLooks(const CArticleHeaderList& parsed) {
  // Only without any verdict, and while the server holds more than the
  // fetch brought: the stored articles may lie outside it.
  if (!m_bMayLeave || parsed.empty() || m_nServerLast == 0 ||
      (parsed.front()->m_nArticle <= m_nServerFirst && parsed.back()->m_nArticle >= m_nServerLast))
    return false;
  m_checkedNumbering = Numbering::New;
  m_nCheckedFirst = m_nCheckedLast = 0;
  m_bCheckedLastKnown = false;
  m_probe = {};
  // The fetched numbers are not asked again.
  m_nAskedFirst = parsed.front()->m_nArticle;
  m_nAskedLast = parsed.back()->m_nArticle;
  StartLook();
  if (m_look.last == 0) {
    m_checkedNumbering = Numbering::Unknown;
    m_nAskedFirst = m_nAskedLast = 0;
    return false;
  }
  m_bChecked = true;
  m_bMovedFetch = true;
  return true;
}

BOOL CNewsGroupItem::TakeMovedFetch() {
  const bool bMovedFetch = m_bMovedFetch;
  m_bMovedFetch = false;
  return bMovedFetch ? TRUE : FALSE;
}

BOOL CNewsGroupItem::TakeFreshHeldBack() {
  const bool bHeldBack = m_bFreshHeldBack;
  m_bFreshHeldBack = false;
  return bHeldBack ? TRUE : FALSE;
}

CNewsGroupItem::NumberRanges CNewsGroupItem::GetSkipped(bool* pDamaged) const {
  NumberRanges out;
  std::string bytes;
  if (pDamaged) *pDamaged = false;
  if (m_nGroupId == 0 || !m_pStore || !ReadNewsFile(GetSkipPath(), bytes)) return out;
  auto damaged = [&] {
    if (pDamaged) *pDamaged = true;
    return NumberRanges{};
  };
  // Lines "first-last", ascending and apart; anything else is damage.
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return damaged();
    unsigned long first = 0, last = 0;
    char tail = 0;
    const std::string line = bytes.substr(at, end - at);
    if (std::sscanf(line.c_str(), "%lu-%lu%c", &first, &last, &tail) != 2 || first == 0 || last < first ||
        last > 0xFFFFFFFFUL || (!out.empty() && first <= static_cast<unsigned long>(out.back().second) + 1) ||
        out.size() == kMaxSkipped || line.find_first_not_of("0123456789-") != std::string::npos)
      return damaged();
    out.emplace_back(static_cast<DWORD>(first), static_cast<DWORD>(last));
    at = end + 1;
  }
  return out;
}

BOOL CNewsGroupItem::SetSkipped(const NumberRanges& skipped) const {
  if (m_nGroupId == 0 || !m_pStore) return FALSE;
  if (skipped.empty()) {
    RemoveNewsFile(GetSkipPath());
    return TRUE;
  }
  std::string bytes;
  for (const auto& [first, last] : skipped)
    bytes += std::to_string(first) + "-" + std::to_string(last) + "\n";
  return AfxWriteFileAtomic(GetSkipPath(), bytes);
}

void CNewsGroupItem::AddSkipped(NumberRanges& skipped, DWORD nFirst, DWORD nLast) {
  if (nFirst == 0 || nLast < nFirst) return;
  skipped.emplace_back(nFirst, nLast);
  std::sort(skipped.begin(), skipped.end());
  NumberRanges merged;
  for (const auto& r : skipped) {
    if (!merged.empty() && r.first <= merged.back().second + 1ULL)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  if (merged.size() > kMaxSkipped) merged.erase(merged.begin(), merged.end() - kMaxSkipped);
  skipped = std::move(merged);
}

void CNewsGroupItem::TakeOffSkipped(NumberRanges& skipped, DWORD nFirst, DWORD nLast) {
  if (nLast < nFirst) return;
  NumberRanges out;
  for (const auto& [first, last] : skipped) {
    if (last < nFirst || first > nLast) {
      out.emplace_back(first, last);
      continue;
    }
    if (first < nFirst) out.emplace_back(first, nFirst - 1);
    if (last > nLast) out.emplace_back(nLast + 1, last);
  }
  skipped = std::move(out);
}

void CNewsGroupItem::DropDeleted(CArticleHeaderList& parsed, const std::vector<DWORD>& held, DWORD nFirst,
                                 DWORD nLast, const NumberRanges& skipped) {
  if (nLast == 0 && held.empty()) return;
  if (!held.empty()) {
    nFirst = nFirst == 0 ? held.front() : std::min(nFirst, held.front());
    nLast = std::max(nLast, held.back());
  }
  if (nFirst == 0) nFirst = 1;
  std::erase_if(parsed, [&](const std::unique_ptr<CArticleHeader>& h) {
    const DWORD n = h->m_nArticle;
    return n >= nFirst && n <= nLast && !std::binary_search(held.begin(), held.end(), n) &&
           std::none_of(skipped.begin(), skipped.end(),
                        [n](const auto& r) { return n >= r.first && n <= r.second; });
  });
}

bool CNewsGroupItem::BringsNewArticles(const CArticleHeaderList& newHeaders, const CArticleHeaderList& stored,
                                       DWORD nFirst, DWORD nLast) {
  if (newHeaders.empty()) return false;
  // The range fetched before: the record's, and the stored headers'. A
  // number within it that the store does not hold was deleted or killed
  // here (or held no article then): no new article, even where the merge
  // takes the server's list.
  if (!stored.empty()) {
    nFirst = nLast == 0 ? stored.front()->m_nArticle : std::min(nFirst, stored.front()->m_nArticle);
    nLast = std::max(nLast, stored.back()->m_nArticle);
  }
  if (nLast == 0) return true;
  return newHeaders.front()->m_nArticle < nFirst || newHeaders.back()->m_nArticle > nLast;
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

BOOL CNewsGroupItem::MergeSpool(const char* pszSpoolPath, NewsStoreNotes* pNotes,
                                const std::set<DWORD>* pDeleted) {
  m_bDropArticleFile = false;
  m_bMovedFetch = false;
  m_bFreshHeldBack = false;
  m_checkStored.clear();
  // Flag changes made in memory reach the file first.
  if (m_bModified) Flush();
  CArticleHeaderList stored;
  // The numbers the header file holds, before maintenance drops any (none
  // known when it is missing or damaged: its headers are lost, not deleted).
  std::vector<DWORD> held;
  const bool bRead = ReadHeaderFile(stored, pNotes) == ReadResult::Ok;
  if (bRead) {
    held.reserve(stored.size());
    for (const auto& h : stored) held.push_back(h->m_nArticle);
    std::sort(held.begin(), held.end());
    ExpireHeaders(stored);
  }
  CArticleHeaderList parsed;
  if (!ReadSpool(pszSpoolPath, parsed)) return FALSE;
  if (pDeleted && !pDeleted->empty())
    std::erase_if(parsed, [&](const auto& h) { return pDeleted->count(h->m_nArticle) != 0; });

  // The articles tell whether the numbering still holds: a number the fetch
  // and the store share with another Message-ID is a new numbering. A check
  // before the fetch compared the IDs (and found where the stored range
  // moved); without one the fetch's IDs are looked for in the store.
  const bool bParsed = !parsed.empty();
  bool bMoved = bParsed && m_nMovedLast != 0;
  // Where the moved range ends was not seen: the fetch ran as far as it
  // could reach, and only the stored articles are taken from it; the new
  // ones after them are offered once they are placed.
  const bool bStoredOnly = bMoved && !m_bMovedLastKnown;
  const bool bMarkRead = bParsed && m_pStore && m_pStore->m_bMarkHeadersRead;
  bool bRenumbered = bMoved;
  // The numbers the fetch and the store share carry the same articles.
  bool bSameNumbers = false;
  if (bParsed && !bMoved) {
    // Both in article order: a fetch of new headers past the stored last
    // shares no number with the store and is not compared at all.
    SortByArticle(stored);
    const bool bShares = !stored.empty() && parsed.front()->m_nArticle <= stored.back()->m_nArticle &&
                         parsed.back()->m_nArticle >= stored.front()->m_nArticle;
    NumberPairs pairs;
    const Numbering evidence = bShares || m_bCompareIds ? CompareNumbering(parsed, stored, m_bCompareIds,
                                                                           m_bCompareIds ? &pairs : nullptr)
                                                        : Numbering::Unknown;
    bRenumbered = evidence == Numbering::New || (evidence == Numbering::Unknown && m_bNumberedDown);
    // With nothing to compare (the fetch shows no stored article), a store
    // that still holds articles is merged by number as before: the
    // numbering holds as far as anything shows.
    bSameNumbers = evidence == Numbering::Same ||
                   (evidence == Numbering::Unknown && !m_bNumberedDown && !stored.empty());
    // The fetch's own IDs showed stored articles under new numbers.
    const bool bFoundMoved =
        evidence == Numbering::New &&
        std::any_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.first != p.second; });
    if ((bFoundMoved && LeaveToCheck(parsed, stored, pairs)) ||
        (evidence == Numbering::New && pairs.empty() && LeaveToLooks(parsed))) {
      ForgetNumbering();
      std::remove(pszSpoolPath);
      return TRUE;
    }
    // Else the fetch reached every stored article the server holds, or
    // what it holds is not known: the merge is a moved range's.
    bMoved = bFoundMoved;
  }
  const DWORD nFetchedFirst = bParsed ? parsed.front()->m_nArticle : 0;
  const DWORD nFetchedLast = bParsed ? parsed.back()->m_nArticle : 0;
  CArticleHeaderList result;
  // A damaged note is no note, and goes at this merge.
  bool bNoteDamaged = false;
  const NumberRanges skippedBefore = bParsed ? GetSkipped(&bNoteDamaged) : NumberRanges{};
  NumberRanges skipped = skippedBefore;
  // After the server numbered the group anew, the fetch gives the range:
  // its last article is where the next fetch of new headers starts, also
  // when the kill list leaves none of them.
  const DWORD nFirstBefore = m_nFirstArticle, nLastBefore = m_nLastArticle;
  BodyMoves keptBodies;
  if (bRenumbered) {
    // A moved range's fetch that ended before the server's last did not
    // reach the stored articles after the newest it showed: they stay.
    const bool bKeepUnreached = bMoved && (m_nServerLast == 0 || nFetchedLast < m_nServerLast);
    size_t nHeldBack = 0;
    DWORD nReached = 0;
    MergeRenumbered(parsed, stored, result, keptBodies, bMoved, bMarkRead, bKeepUnreached, nLastBefore,
                    bStoredOnly, &nHeldBack, &nReached, nFirstBefore);
    if (!result.empty()) {
      m_nFirstArticle = result.front()->m_nArticle;
      m_nLastArticle = std::max(result.back()->m_nArticle, bStoredOnly ? nReached : nFetchedLast);
    }
    m_bFreshHeldBack = bStoredOnly && (nHeldBack > 0 || nFetchedLast < m_nServerLast);
  } else {
    // A number within the range fetched before that the header file does
    // not hold was deleted here (by the user, the kill list or
    // maintenance): no fetch brings it back, Get All Headers neither. Only
    // while articles are stored and nothing shows a new numbering: with none
    // left, the server may have made the group anew, and Get All Headers
    // fetches what it has.
    if (bRead && bSameNumbers) DropDeleted(parsed, held, nFirstBefore, nLastBefore, skipped);
    // The numbers this fetch spanned are known now; a fetch of new headers
    // that started past the stored last skipped the ones between (a server
    // count narrower than its range): they are not deleted here.
    if (bParsed) {
      TakeOffSkipped(skipped, nFetchedFirst, nFetchedLast);
      if (nLastBefore != 0 && nFetchedFirst > nLastBefore + 1ULL)
        AddSkipped(skipped, nLastBefore + 1, nFetchedFirst - 1);
    }
    // The stored headers are marked read when new ones come, never by a
    // fetch that brought none.
    if (bMarkRead && BringsNewArticles(parsed, stored, nFirstBefore, nLastBefore)) MarkAllRead(stored);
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
  // A new numbering leaves no skipped number of the old one.
  if (bRenumbered) skipped.clear();
  if ((bNoteDamaged || skipped != skippedBefore) && !SetSkipped(skipped))
    TRACE("news: the skipped numbers of %s could not be noted\n", GetSkipPath().c_str());
  if (m_bDropArticleFile) {
    RemoveNewsFile(GetArticlePath());
  } else if (bRenumbered && !KeepArticleBodies(keptBodies)) {
    // The old numbering's bodies stay: each is still known by its
    // Message-ID (FindArticleBody), never taken for a new article of its
    // number.
    TRACE("news: the old articles of %s could not be removed\n", GetArticlePath().c_str());
  }
  m_bDropArticleFile = false;
  if (bParsed) ForgetNumbering();
  std::remove(pszSpoolPath);
  return TRUE;
}

void CNewsGroupItem::ForgetNumbering() {
  m_bNumberedDown = false;
  m_bCompareIds = false;
  m_bMayLeave = false;
  m_nRecheckFirst = 0;
  m_nMovedFirst = m_nMovedLast = 0;
  m_bMovedLastKnown = false;
}
