// Binary attachments of a group's articles: decoding the stored bodies of
// the parts into the attachment folder, finding the decoded file again, and
// copying it elsewhere. Opening it and asking where to save it are the
// window's.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "net/WholeFile.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStore.h"
#include "news/store/UUCodec.h"
#include "platform/core/Home.h"

namespace {

// The article files of one decode's parts, in the attachment folder;
// element 0 is not used, as UUDecodeParts expects. Removed when the decode
// ends, whatever its outcome.
class CPartArticles {
 public:
  // Element 0 is an empty placeholder, so that index k of Files() holds part k. The destructor
  // starts at 1 for the same reason.
  explicit CPartArticles(const CString& strDir) : m_strDir(strDir) { m_files.Add(CString()); }
  ~CPartArticles() {
    // Every part file that Add recorded is deleted when the object goes out of scope, on success,
    // failure or early return alike.
    for (int i = 1; i < m_files.GetSize(); ++i) std::remove(m_files[i]);
  }
  CPartArticles(const CPartArticles&) = delete;
  CPartArticles& operator=(const CPartArticles&) = delete;

  // A new, empty file of a name of its own; FALSE when none can be made.
  BOOL Add() {
    CString path;
    // Only a successfully created file is recorded, so the destructor deletes only files that were
    // made in the attachment folder.
    if (!AfxCreateTempFile(m_strDir, "uu", nullptr, path)) return FALSE;
    m_files.Add(path);
    return TRUE;
  }
  // This is the file of the most recent Add. Callers use it only after Add succeeds; before any
  // Add it would return the empty placeholder.
  CString Last() const { return m_files[m_files.GetSize() - 1]; }
  const CStringArray& Files() const { return m_files; }

 private:
  CString m_strDir;
  CStringArray m_files;
};

// A directory that has the attachment's name does not count as the decoded file.
bool IsRegularFile(const CString& path) { return AfxFileExists(path) && !AfxDirectoryExists(path); }

}  // namespace

CString CNewsGroupItem::AttachmentPath(const CArticleHeader* pHeader) const {
  // Without a store, the name is joined to an empty folder.
  return AfxPathJoin(m_pStore ? m_pStore->m_strAttachmentDir : CString(), pHeader->GetAttachmentName());
}

// This clears both the flag and the stored name. m_bModified makes the group's headers get saved
// without them.
void CNewsGroupItem::ForgetAttachment(CArticleHeader* pHeader) {
  pHeader->ClearFlag(HDR_ATTACHMENT);
  pHeader->SetAttachmentName("");
  m_bModified = TRUE;
}

// If the header is already flagged, it only looks for the earlier file. Otherwise the subject's
// part numbers choose between the single-part and multi-part paths; for example, part 2 of 5 goes
// to DecodeMultiPart with nTotal 5. Headers that need saving or fetching are appended to out.
int CNewsGroupItem::DecodeAttachment(CArticleHeader* pHeader, CArticleHeaderRefs& out,
                                     const NewsAskFn& askReplace, NewsStoreNotes* pNotes, CString* pFile) {
  if (!pHeader || !m_pStore) return decodeFailed;
  const CString& dir = m_pStore->m_strAttachmentDir;
  if (!AfxDirectoryExists(dir) && !AfxCreateDirectory(dir)) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::NoAttachmentFolder, dir);
    return decodeFailed;
  }
  if (pHeader->TestFlag(HDR_ATTACHMENT)) {
    CString path;
    if (FindAttachment(pHeader, path, pNotes)) {
      if (pFile) *pFile = path;
      return decodeOpenedEarlier;
    }
    // FindAttachment has already forgotten the attachment and added a note, so this header is
    // handed back for the caller to refresh.
    out.push_back(pHeader);
    return decodeFileGone;
  }
  const char* pszSubject = pHeader->GetField(HDR_FIELD_SUBJECT);
  if (!pszSubject) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::NoSubject);
    return decodeFailed;
  }
  int nPart = 0, nTotal = 0;
  CString prefix;
  // A subject with no part numbers, or with 0/0 or 1/1, is decoded as a single article.
  if (!ParsePartNumbers(pszSubject, nPart, nTotal, &prefix) || (nPart == 0 && nTotal == 0) ||
      (nPart == 1 && nTotal == 1))
    return DecodeSinglePart(pHeader, out, askReplace, pNotes, pFile);
  return DecodeMultiPart(pHeader, nTotal, prefix, out, askReplace, pNotes, pFile);
}

int CNewsGroupItem::DecodeSinglePart(CArticleHeader* pHeader, CArticleHeaderRefs& out,
                                     const NewsAskFn& askReplace, NewsStoreNotes* pNotes, CString* pFile) {
  CPartArticles articles(m_pStore->m_strAttachmentDir);
  if (!articles.Add()) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::NoTempName, m_pStore->m_strAttachmentDir);
    return decodeFailed;
  }
  // The body is not in the article file, so the header goes to out and the caller is told bodies
  // are needed.
  if (!ExtractArticle(pHeader, articles.Last(), pNotes)) {
    out.push_back(pHeader);
    return decodeNeedBodies;
  }
  CString decoded;
  if (!UUDecodeParts(articles.Files(), decoded, askReplace)) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::NoAttachment);
    return decodeFailed;
  }
  out.push_back(pHeader);
  FinishDecode(pHeader, {pHeader}, decoded, pNotes);
  if (pFile) *pFile = decoded;
  return decodeOpened;
}

int CNewsGroupItem::DecodeMultiPart(CArticleHeader* pHeader, int nTotal, const CString& prefix,
                                    CArticleHeaderRefs& out, const NewsAskFn& askReplace,
                                    NewsStoreNotes* pNotes, CString* pFile) {
  // A subject may claim up to 99,999,999 parts; no more can be found than
  // the group has headers.
  std::vector<CArticleHeader*> parts;
  // This guard keeps a huge claimed count from allocating: parts stays empty and the decode fails
  // with PartsMissing.
  if (nTotal <= static_cast<int>(m_headers.size())) {
    // Slot 0 is unused, so part k goes in slot k; nTotal 3 gives 4 slots.
    parts.assign(static_cast<size_t>(nTotal) + 1, nullptr);
    FindParts(parts, pHeader, nTotal, prefix);
  }
  // The decode proceeds only if every slot from 1 to nTotal found a header.
  if (parts.empty() || std::find(parts.begin() + 1, parts.end(), nullptr) != parts.end()) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::PartsMissing);
    return decodeFailed;
  }
  const CArticleHeaderRefs found(parts.begin() + 1, parts.end());
  // When every part is flagged, the set was decoded before, and its file is looked up by the
  // clicked header's stored name.
  if (std::all_of(found.begin(), found.end(),
                  [](CArticleHeader* h) { return h->TestFlag(HDR_ATTACHMENT); })) {
    CString path;
    if (FindAttachment(pHeader, path, pNotes)) {
      if (pFile) *pFile = path;
      return decodeOpenedEarlier;
    }
    // If the file is gone, every part forgets its name, not just the clicked one.
    for (CArticleHeader* h : found) ForgetAttachment(h);
    out.insert(out.end(), found.begin(), found.end());
    return decodeFileGone;
  }

  CPartArticles articles(m_pStore->m_strAttachmentDir);
  // Parts are extracted in part order, so UUDecodeParts reads them as 1..n.
  for (CArticleHeader* h : found) {
    if (!articles.Add()) {
      AddNewsStoreNote(pNotes, NewsStoreStatus::NoTempName, m_pStore->m_strAttachmentDir);
      return decodeFailed;
    }
    // If any part lacks its body, the whole set is returned so all the bodies can be fetched
    // together.
    if (!ExtractArticle(h, articles.Last(), pNotes)) {
      out.insert(out.end(), found.begin(), found.end());
      return decodeNeedBodies;
    }
  }
  CString decoded;
  if (!UUDecodeParts(articles.Files(), decoded, askReplace)) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::CannotDecode);
    return decodeFailed;
  }
  FinishDecode(pHeader, found, decoded, pNotes);
  out.insert(out.end(), found.begin(), found.end());
  if (pFile) *pFile = decoded;
  return decodeOpened;
}

void CNewsGroupItem::FinishDecode(CArticleHeader* pHeader, const CArticleHeaderRefs& parts,
                                  const CString& strDecoded, NewsStoreNotes* pNotes) {
  // Each part stores only the base name; AttachmentPath joins it to the attachment folder again.
  const CString name = AfxPathBaseName(strDecoded);
  CArticleNumberMap bodies;
  for (CArticleHeader* h : parts) {
    h->SetFlag(HDR_ATTACHMENT | HDR_READ);
    h->ClearFlag(HDR_HASBODY);
    h->SetAttachmentName(name);
    // The parts are keyed by article number so RemoveArticleBodies can drop their stored bodies
    // from the article file.
    bodies[h->m_nArticle] = h;
  }
  RemoveArticleBodies(bodies);
  m_bModified = TRUE;
  // With HDR_HASBODY now cleared, this builds the pane's placeholder text showing the file name.
  GetArticleText(pHeader, pNotes);
}

BOOL CNewsGroupItem::FindParts(std::vector<CArticleHeader*>& parts, CArticleHeader* pHeader, int nTotal,
                               const CString& prefix) {
  auto it = std::find_if(m_headers.begin(), m_headers.end(),
                         [pHeader](const std::unique_ptr<CArticleHeader>& h) { return h.get() == pHeader; });
  // If the header is not in this group, FALSE is returned and parts is left untouched.
  if (it == m_headers.end() || nTotal < 0) return FALSE;
  const long long i = it - m_headers.begin();
  // Only headers within 3×nTotal positions of the clicked one are searched. For a header at index
  // 10 with nTotal 2, indices 4 to 16 are scanned, clamped to the list.
  const long long reach = 3LL * nTotal;
  const long long last = static_cast<long long>(m_headers.size()) - 1;
  const std::string_view start = prefix.view();
  for (long long j = std::max(0LL, i - reach); j <= std::min(last, i + reach); ++j) {
    CArticleHeader* h = m_headers[static_cast<size_t>(j)].get();
    const char* pszSubject = h->GetField(HDR_FIELD_SUBJECT);
    // A candidate must start with the clicked subject's prefix; subjects that are shorter than the
    // prefix never match.
    if (!pszSubject || std::string_view(pszSubject).substr(0, start.size()) != start) continue;
    int nPart = 0, nCount = 0;
    // The part and count must fit the claimed total. A later header with the same part number
    // replaces an earlier one.
    if (ParsePartNumbers(pszSubject, nPart, nCount) && nCount <= nTotal && nPart <= nTotal &&
        static_cast<size_t>(nPart) < parts.size())
      parts[static_cast<size_t>(nPart)] = h;
  }
  return TRUE;
}

BOOL CNewsGroupItem::FindAttachment(CArticleHeader* pHeader, CString& strPath, NewsStoreNotes* pNotes) {
  if (!pHeader) return FALSE;
  strPath = AttachmentPath(pHeader);
  // An empty name would make the path the folder itself. Either way, the attachment is forgotten
  // and a note records the missing path.
  if (!*pHeader->GetAttachmentName() || !IsRegularFile(strPath)) {
    AddNewsStoreNote(pNotes, NewsStoreStatus::AttachmentGone, strPath);
    ForgetAttachment(pHeader);
    return FALSE;
  }
  return TRUE;
}

BOOL CNewsGroupItem::CopyAttachment(CArticleHeader* pHeader, const char* pszTarget) {
  if (!pHeader || !pszTarget) return FALSE;
  const CString source = AttachmentPath(pHeader);
  // Copying the file onto itself would empty it.
  std::error_code ec;
  // When the target does not exist yet, equivalent reports an error through ec and returns false,
  // so the copy goes ahead.
  if (std::filesystem::equivalent(source.str(), std::string(pszTarget), ec)) return TRUE;
  return CopyFileData(source, pszTarget);
}
