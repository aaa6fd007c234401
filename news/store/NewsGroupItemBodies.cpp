// The group's article bodies (a<id>.art), the text the article pane shows,
// and the kill list (a<id>.KIL).

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "news/store/GroupEntry.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsGroupItem.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"

namespace {

constexpr size_t kCopyPiece = 2048;

bool ReadDword(std::FILE* f, DWORD& v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
      static_cast<DWORD>(b[3]) << 24;
  return true;
}

bool WriteDword(std::FILE* f, DWORD v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}

long long Remaining(std::FILE* f) {
  long pos = std::ftell(f);
  long long size = AfxGetFileSize(f);
  if (pos < 0 || size < 0) return 0;
  return size > pos ? size - pos : 0;
}

// Reads the record's text (the file is at its length field): at most what
// the file still holds. bComplete is cleared when the file ended early.
bool ReadRecordText(std::FILE* f, std::string& text, bool& bComplete) {
  DWORD length = 0;
  if (!ReadDword(f, length)) return false;
  long long have = Remaining(f);
  size_t n = static_cast<size_t>(std::min<long long>(length, have));
  text.resize(n);
  size_t got = 0;
  while (got < n) {
    size_t piece = std::fread(text.data() + got, 1, std::min(kCopyPiece, n - got), f);
    if (piece == 0) break;
    got += piece;
  }
  text.resize(got);
  bComplete = got == length;
  return true;
}

// The article as it was written: RFC 977 §2.4.1, a line that begins with "."
// came with a second "." in front, and the line "." alone ended it.
std::string Unstuffed(std::string_view stored) {
  std::string text;
  text.reserve(stored.size());
  size_t pos = 0;
  while (pos < stored.size()) {
    size_t nl = stored.find('\n', pos);
    size_t end = nl == std::string_view::npos ? stored.size() : nl + 1;
    std::string_view line = stored.substr(pos, end - pos);
    if (line == ".\r\n" || line == ".\n" || (end == stored.size() && line == ".")) break;
    if (line.size() >= 2 && line[0] == '.' && line[1] == '.') line.remove_prefix(1);
    text.append(line);
    pos = end;
  }
  return text;
}

// Header bytes of a stored article read for its Message-ID, at most.
constexpr size_t kHeadBytes = 16 * 1024;

bool StartsNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The header line that begins at pos, without its line end, and pos moved
// past it; false at the blank line that ends the block or at the text's end.
bool NextHeaderLine(std::string_view text, size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(pos, end - pos);
  pos = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return !line.empty();
}

// The Message-ID an article's header block gives (RFC 5536 §3.1.3), as
// MessageIdKey has it; empty without one.
std::string ArticleIdKey(std::string_view text) {
  size_t pos = 0;
  std::string_view line;
  while (NextHeaderLine(text, pos, line)) {
    if (!StartsNoCase(line, "Message-ID:")) continue;
    std::string value(line.substr(11));
    // A folded value goes on in the lines that begin with a blank.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      value.append(text.substr(pos, end - pos));
      pos = end + 1;
    }
    return MessageIdKey(value);
  }
  return std::string();
}

// The Message-ID of the record whose text begins at the file's position
// (nLength bytes); the position stays.
std::string RecordIdKey(std::FILE* f, DWORD nLength) {
  const long at = std::ftell(f);
  std::string head(std::min<size_t>(nLength, kHeadBytes), '\0');
  head.resize(std::fread(head.data(), 1, head.size(), f));
  if (at < 0 || std::fseek(f, at, SEEK_SET) != 0) return std::string();
  return ArticleIdKey(head);
}

// The record and the header stand for one article: their Message-IDs agree,
// or one of them has none to tell.
bool SameArticle(const std::string& recordKey, const std::string& headerKey) {
  return recordKey.empty() || headerKey.empty() || recordKey == headerKey;
}

}  // namespace

void CNewsGroupItem::SetArticleText(std::string_view text) {
  FreeArticleText();
  m_pArticleText.reset(new char[text.size() + 1]);
  std::memcpy(m_pArticleText.get(), text.data(), text.size());
  m_pArticleText[text.size()] = '\0';
  m_nArticleTextSize = static_cast<DWORD>(text.size() + 1);
}

BOOL CNewsGroupItem::FindArticleInStore(DWORD nArticle, std::FILE* pFile) {
  if (std::fseek(pFile, 0, SEEK_SET) != 0) return FALSE;
  for (;;) {
    DWORD number = 0, length = 0;
    if (!ReadDword(pFile, number)) return FALSE;
    if (number == nArticle) return TRUE;
    if (!ReadDword(pFile, length)) return FALSE;
    if (std::fseek(pFile, static_cast<long>(length), SEEK_CUR) != 0) return FALSE;
  }
}

BOOL CNewsGroupItem::FindArticleBody(const CArticleHeader& header, std::FILE* pFile) {
  const std::string headerKey = MessageIdKey(header.GetFieldView(HDR_FIELD_MESSAGE_ID));
  // Its number first, then (a new numbering the file could not follow) its
  // Message-ID under any number.
  for (bool bByNumber : {true, false}) {
    if (!bByNumber && headerKey.empty()) break;
    if (std::fseek(pFile, 0, SEEK_SET) != 0) return FALSE;
    for (;;) {
      DWORD number = 0, length = 0;
      if (!ReadDword(pFile, number)) break;
      const long at = std::ftell(pFile);
      if (!ReadDword(pFile, length)) break;
      if (!bByNumber || number == header.m_nArticle) {
        const std::string key = RecordIdKey(pFile, length);
        if (bByNumber ? SameArticle(key, headerKey) : key == headerKey)
          return std::fseek(pFile, at, SEEK_SET) == 0;
      }
      if (std::fseek(pFile, static_cast<long>(length), SEEK_CUR) != 0) break;
    }
  }
  return FALSE;
}

BOOL CNewsGroupItem::ResolveArticle(DWORD& nArticle, std::string_view messageId) {
  const std::string key = MessageIdKey(messageId);
  if (key.empty()) return TRUE;
  auto same = [&](const CArticleHeader& h) {
    return MessageIdKey(h.GetFieldView(HDR_FIELD_MESSAGE_ID)) == key;
  };
  auto byId = [&](const CArticleHeaderList& headers) {
    for (const auto& h : headers)
      if (same(*h)) {
        nArticle = h->m_nArticle;
        return TRUE;
      }
    return FALSE;
  };
  if (IsLoaded()) {
    if (const CArticleHeader* h = FindArticle(nArticle); h && same(*h)) return TRUE;
    return byId(m_headers);
  }
  // The record of the number, its Message-ID read in place; only when it
  // is another article's are all the headers read.
  if (m_nGroupId == 0 || !m_pStore) return FALSE;
  if (std::FILE* f = std::fopen(GetHeaderPath(), "rb")) {
    unsigned char b[2];
    std::string id;
    if (FindRecordInFile(nArticle, f) &&
        std::fseek(f, 2 + 4 + CArticleHeader::kAttachmentNameSize, SEEK_CUR) == 0 &&
        std::fread(b, 1, 2, f) == 2) {
      id.resize(static_cast<size_t>(b[0] | b[1] << 8));
      id.resize(std::fread(id.data(), 1, id.size(), f));
    }
    std::fclose(f);
    if (MessageIdKey(id) == key) return TRUE;
  }
  CArticleHeaderList headers;
  return LoadHeaders(&headers) && byId(headers);
}

NewsStoreStatus CNewsGroupItem::AppendArticleBody(DWORD nArticle, std::string_view text,
                                                  std::string_view messageId, DWORD* pFiled) {
  if (m_nGroupId == 0 || text.size() > 0xFFFFFFFFu) return NewsStoreStatus::Failed;
  // By its Message-ID: the group may have been numbered anew since the body
  // was asked for, and its number be another article's now.
  if (!ResolveArticle(nArticle, messageId)) return NewsStoreStatus::Failed;
  if (pFiled) *pFiled = nArticle;
  if (!(IsLoaded() ? MarkBodyStored(nArticle) : MarkBodyStoredInFile(nArticle)))
    return NewsStoreStatus::Failed;

  // Appended whole or not at all: a record cut short would hide every
  // record after it.
  std::FILE* f = std::fopen(GetArticlePath(), "ab");
  bool ok = f != nullptr;
  if (ok) {
    std::fseek(f, 0, SEEK_END);
    const long before = std::ftell(f);
    ok = before >= 0 && WriteDword(f, nArticle) && WriteDword(f, static_cast<DWORD>(text.size())) &&
         std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fflush(f) != 0) ok = false;
    if (!ok && before >= 0) AfxTruncateFile(f, before);
    std::fclose(f);
  }
  if (!ok) {
    UnmarkBodyStored(nArticle);
    return NewsStoreStatus::CannotWrite;
  }
  return NewsStoreStatus::Ok;
}

BOOL CNewsGroupItem::GetArticleText(CArticleHeader* pHeader, NewsStoreNotes* pNotes) {
  if (!pHeader) return FALSE;
  if (pHeader->TestFlag(HDR_HASBODY)) {
    std::FILE* f = std::fopen(GetArticlePath(), "rb");
    // A missing article file is a missing body; other failures leave
    // everything as it is.
    if (!f && errno != ENOENT) return FALSE;
    std::string stored;
    bool bComplete = true;
    bool bFound = f && FindArticleBody(*pHeader, f) && ReadRecordText(f, stored, bComplete);
    if (f) std::fclose(f);
    if (!bFound) {
      AddNewsStoreNote(pNotes, NewsStoreStatus::BodyMissing, GetArticlePath());
      pHeader->ClearFlag(HDR_HASBODY);
      m_bModified = TRUE;
      return FALSE;
    }
    if (!bComplete) AddNewsStoreNote(pNotes, NewsStoreStatus::BodyCutShort, GetArticlePath());
    try {
      SetArticleText(Unstuffed(stored));
    } catch (const std::bad_alloc&) {
      FreeArticleText();
      return FALSE;
    }
    return TRUE;
  }
  std::string text;
  if (pHeader->TestFlag(HDR_EXPIRED))
    text = "<< Article Expired >>\r\n";
  else if (pHeader->TestFlag(HDR_ATTACHMENT))
    text = "<< To launch attachment, double click or hit the Enter key >>\r\n";
  else if (pHeader->TestFlag(HDR_RETRIEVING))
    text = "| Retrieving article... |\r\n";
  else
    text = "<< To download article body, double click or hit the Enter key >>\r\n";
  text += "Subject: ";
  text += pHeader->GetFieldView(HDR_FIELD_SUBJECT);
  text += "\r\n";
  if (pHeader->TestFlag(HDR_ATTACHMENT)) {
    text += "Filename: ";
    text += pHeader->GetAttachmentName();
  } else {
    text += "Lines: ";
    text += pHeader->GetFieldView(HDR_FIELD_LINES);
  }
  text += "\r\n\r\n";
  SetArticleText(text);
  return FALSE;
}

BOOL CNewsGroupItem::ExtractArticle(CArticleHeader* pHeader, const char* pszPath, NewsStoreNotes* pNotes) {
  if (!pHeader || !pHeader->TestFlag(HDR_HASBODY)) return FALSE;
  std::FILE* f = std::fopen(GetArticlePath(), "rb");
  if (!f) return FALSE;
  if (!FindArticleBody(*pHeader, f)) {
    std::fclose(f);
    AddNewsStoreNote(pNotes, NewsStoreStatus::BodyNotInStore, GetArticlePath());
    return FALSE;
  }
  std::string stored;
  bool bComplete = true;
  bool bRead = ReadRecordText(f, stored, bComplete);
  std::fclose(f);
  if (!bRead) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::BodyUnreadable, GetArticlePath());
    return FALSE;
  }
  if (!bComplete) return FALSE;
  std::FILE* out = std::fopen(pszPath, "wb");
  if (!out) return FALSE;
  std::string text = Unstuffed(stored);
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0) ok = false;
  return ok ? TRUE : FALSE;
}

template <typename Drop>
BOOL CNewsGroupItem::RewriteArticleFile(Drop drop) {
  if (m_nGroupId == 0 || !m_pStore) return FALSE;
  const CString path = GetArticlePath();
  std::FILE* in = std::fopen(path, "rb");
  if (!in) return !AfxFileExists(path);
  CAtomicFileWriter writer(path);
  std::FILE* out = writer.Open() ? std::fopen(writer.GetTempPath(), "wb") : nullptr;
  if (!out) {
    std::fclose(in);
    return FALSE;
  }
  bool ok = true;
  char buffer[kCopyPiece];
  for (;;) {
    DWORD number = 0, length = 0;
    if (!ReadDword(in, number)) break;
    if (!ReadDword(in, length) || length > Remaining(in)) {
      ok = false;
      break;
    }
    DWORD written = number;
    if (drop(written, RecordIdKey(in, length))) {
      if (std::fseek(in, static_cast<long>(length), SEEK_CUR) != 0) {
        ok = false;
        break;
      }
      continue;
    }
    if (!WriteDword(out, written) || !WriteDword(out, length)) {
      ok = false;
      break;
    }
    for (DWORD left = length; left > 0 && ok;) {
      size_t piece = std::fread(buffer, 1, std::min<size_t>(left, sizeof buffer), in);
      if (piece == 0 || std::fwrite(buffer, 1, piece, out) != piece) ok = false;
      left -= static_cast<DWORD>(piece);
    }
    if (!ok) break;
  }
  long size = std::ftell(out);
  std::fclose(in);
  if (std::fclose(out) != 0) ok = false;
  // A rewrite that could not read or write everything leaves the file as it
  // was.
  if (!ok) return FALSE;
  if (size > 0) return writer.Commit() ? TRUE : FALSE;
  writer.Abort();
  return RemoveNewsFile(path) ? TRUE : FALSE;
}

void CNewsGroupItem::RemoveArticleBodies(const CArticleNumberMap& articles) {
  CArticleHeaderRefs removed;
  // A body goes by its number when its Message-ID is the header's, and by
  // its Message-ID under any number (a new numbering the file could not
  // follow); another article's body under one of the numbers stays.
  std::unordered_map<std::string, CArticleHeader*> byId;
  for (const auto& [number, pHeader] : articles)
    if (pHeader)
      if (std::string key = MessageIdKey(pHeader->GetFieldView(HDR_FIELD_MESSAGE_ID)); !key.empty())
        byId.emplace(std::move(key), pHeader);
  const BOOL bDone = RewriteArticleFile([&](DWORD number, const std::string& key) {
    if (!key.empty())
      if (auto it = byId.find(key); it != byId.end()) {
        removed.push_back(it->second);
        return true;
      }
    auto it = articles.find(number);
    if (it == articles.end()) return false;
    if (!it->second) return true;
    if (!SameArticle(key, MessageIdKey(it->second->GetFieldView(HDR_FIELD_MESSAGE_ID)))) return false;
    removed.push_back(it->second);
    return true;
  });
  if (!bDone) return;
  for (CArticleHeader* h : removed) h->ClearFlag(HDR_HASBODY);
  if (!removed.empty()) m_bModified = TRUE;
}

BOOL CNewsGroupItem::KeepArticleBodies(const BodyMoves& bodies) {
  std::unordered_map<std::string, DWORD> byId;
  for (const auto& [number, move] : bodies)
    if (!move.idKey.empty()) byId.emplace(move.idKey, move.nArticle);
  return RewriteArticleFile([&](DWORD& number, const std::string& key) {
    // A body that names its article goes where that article went; one that
    // does not, by its number.
    if (!key.empty())
      if (auto it = byId.find(key); it != byId.end()) {
        number = it->second;
        return false;
      }
    auto it = bodies.find(number);
    if (it == bodies.end() || !SameArticle(key, it->second.idKey)) return true;
    number = it->second.nArticle;
    return false;
  });
}

void CNewsGroupItem::DeleteArticles(const CArticleNumberMap& articles) {
  auto held = [&articles](const CArticleHeader* h) {
    auto it = articles.find(h->m_nArticle);
    return it != articles.end() && it->second == h;
  };
  for (size_t i = m_threads.size(); i-- > 0;) {
    CArticleHeaderRefs& members = m_threads[i]->m_members;
    std::erase_if(members, held);
    if (members.empty()) m_threads.erase(m_threads.begin() + static_cast<std::ptrdiff_t>(i));
  }
  RemoveArticleBodies(articles);
  std::erase_if(m_headers, [&](const std::unique_ptr<CArticleHeader>& h) { return held(h.get()); });
  m_nHeaderCount = static_cast<DWORD>(m_headers.size());
  m_bModified = TRUE;
}

namespace {

// Articles and header bytes GroupNamesInArticles reads at most.
constexpr int kNamingArticles = 100;
constexpr size_t kNamingHeaderBytes = 16 * 1024;

// The words of a header value, split at blanks and at the separator.
std::vector<std::string_view> Words(std::string_view value, char separator) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < value.size()) {
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t' || value[pos] == separator)) ++pos;
    size_t end = pos;
    while (end < value.size() && value[end] != ' ' && value[end] != '\t' && value[end] != separator) ++end;
    if (end > pos) words.push_back(value.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// What one article's header block says of its groups: the Xref names with
// its number (bXref set when it has an Xref line), and its Newsgroups.
void ArticleGroups(std::string_view text, DWORD nArticle, std::set<std::string>& xref, bool& bXref,
                   std::set<std::string>& newsgroups) {
  size_t pos = 0;
  std::string_view line;
  while (NextHeaderLine(text, pos, line)) {
    if (StartsNoCase(line, "Xref:")) {
      bXref = true;
      std::vector<std::string_view> words = Words(line.substr(5), ' ');
      // The first word names the server.
      for (size_t i = 1; i < words.size(); ++i) {
        const size_t colon = words[i].rfind(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        if (words[i].substr(colon + 1) == std::to_string(nArticle)) xref.emplace(words[i].substr(0, colon));
      }
    } else if (StartsNoCase(line, "Newsgroups:")) {
      for (std::string_view group : Words(line.substr(11), ',')) newsgroups.emplace(group);
    }
  }
}

void KeepCommon(std::set<std::string>& names, const std::set<std::string>& more, bool bFirst) {
  if (bFirst) {
    names = more;
    return;
  }
  std::erase_if(names, [&](const std::string& n) { return more.count(n) == 0; });
}

}  // namespace

std::map<DWORD, std::string> CNewsGroupItem::SpoolMessageIds(const char* pszSpoolPath) {
  std::map<DWORD, std::string> ids;
  CArticleHeaderList parsed;
  if (!pszSpoolPath || !ReadSpool(pszSpoolPath, parsed)) return ids;
  for (const auto& h : parsed) {
    std::string key = MessageIdKey(h->GetFieldView(HDR_FIELD_MESSAGE_ID));
    if (!key.empty()) ids.emplace(h->m_nArticle, std::move(key));
  }
  return ids;
}

std::vector<std::string> CNewsGroupItem::GroupNamesInArticles() const {
  std::vector<std::string> out;
  if (m_nGroupId == 0 || !m_pStore) return out;
  std::FILE* f = std::fopen(GetArticlePath(), "rb");
  if (!f) return out;
  std::set<std::string> byXref, byNewsgroups;
  bool bAnyXref = false;
  std::string text;
  for (int n = 0; n < kNamingArticles; ++n) {
    DWORD number = 0, length = 0;
    if (!ReadDword(f, number) || !ReadDword(f, length) || length > Remaining(f)) break;
    text.resize(std::min<size_t>(length, kNamingHeaderBytes));
    if (std::fread(text.data(), 1, text.size(), f) != text.size()) break;
    if (std::fseek(f, static_cast<long>(length - text.size()), SEEK_CUR) != 0) break;
    std::set<std::string> xref, newsgroups;
    bool bXref = false;
    ArticleGroups(text, number, xref, bXref, newsgroups);
    KeepCommon(byXref, xref, n == 0);
    KeepCommon(byNewsgroups, newsgroups, n == 0);
    bAnyXref = bAnyXref || bXref;
  }
  std::fclose(f);
  const std::set<std::string>& names = bAnyXref ? byXref : byNewsgroups;
  out.assign(names.begin(), names.end());
  return out;
}

void CNewsGroupItem::ReadKillFile(CStringArray& subjects, CStringArray& authors, NewsStoreNotes* pNotes) {
  if (m_nGroupId == 0 || !m_pStore) return;
  const CString path = GetKillPath();
  NewsArchiveRead result = LoadNewsArchive(path, 4096, [&](CArchive& ar) {
    subjects.Serialize(ar);
    authors.Serialize(ar);
  });
  if (result != NewsArchiveRead::Damaged) return;
  subjects.RemoveAll();
  // Kept, so that saving the list again cannot lose what it still holds.
  const CString aside = SetNewsFileAside(path);
  TRACE("news: %s is damaged; kept as %s\n", path.c_str(), aside.c_str());
  AddNewsStoreNote(pNotes, NewsStoreStatus::KillListDamaged, aside, m_pEntry ? m_pEntry->GetName() : "");
}

BOOL CNewsGroupItem::WriteKillFile(const CStringArray& subjects, const CStringArray& authors) {
  if (!m_pStore) return TRUE;
  const CString path = GetKillPath();
  if (subjects.GetSize() == 0 && authors.GetSize() == 0) {
    RemoveNewsFile(path);
    return TRUE;
  }
  return SaveNewsArchive(path, [&](CArchive& ar) {
    const_cast<CStringArray&>(subjects).Serialize(ar);
    const_cast<CStringArray&>(authors).Serialize(ar);
  });
}
