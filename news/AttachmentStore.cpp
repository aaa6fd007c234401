// Binary attachments of a group's articles: decoding the stored bodies of
// the parts into the attachment folder, opening the decoded file, and saving
// a copy of it elsewhere.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "net/WholeFile.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupItem.h"
#include "news/NewsText.h"
#include "news/StoreMessages.h"
#include "news/store/NewsStrings.h"
#include "news/store/UUCodec.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/MessageBox.h"

namespace {

// The article files of one decode's parts, in the attachment folder;
// element 0 is not used, as UUDecodeParts expects. Removed when the decode
// ends, whatever its outcome.
class CPartArticles {
 public:
  // Element 0 is an empty placeholder, so the first real part file sits at index 1; the destructor
  // starts at 1 for the same reason.
  explicit CPartArticles(const CString& strDir) : m_strDir(strDir) { m_files.Add(CString()); }
  // Runs on every return path of DecodeSinglePart and DecodeMultiPart, so part files already
  // extracted are removed even when a later step fails.
  ~CPartArticles() {
    for (int i = 1; i < m_files.GetSize(); ++i) std::remove(m_files[i]);
  }
  CPartArticles(const CPartArticles&) = delete;
  CPartArticles& operator=(const CPartArticles&) = delete;

  // A new, empty file of a name of its own; FALSE when none can be made.
  BOOL Add() {
    CString path;
    if (!AfxCreateTempFile(m_strDir, "uu", nullptr, path)) return FALSE;
    m_files.Add(path);
    return TRUE;
  }
  // Assumes Add succeeded at least once; otherwise it returns the empty placeholder.
  CString Last() const { return m_files[m_files.GetSize() - 1]; }
  const CStringArray& Files() const { return m_files; }

 private:
  CString m_strDir;
  CStringArray m_files;
};

// A directory of the attachment's name does not count; OpenAttachment and SaveAttachment test this
// before opening or copying.
bool IsRegularFile(const CString& path) { return AfxFileExists(path) && !AfxDirectoryExists(path); }

}  // namespace

// Only the base name is stored on the header; the folder comes from the document each time, and is
// empty when the item has no document.
CString CNewsGroupItem::AttachmentPath(const CArticleHeader* pHeader) const {
  return AfxPathJoin(m_pDoc ? m_pDoc->m_strAttachmentDir : CString(), pHeader->GetAttachmentName());
}

// Called when the decoded file has gone; marking the group modified lets the cleared flag and name
// be saved.
void CNewsGroupItem::ForgetAttachment(CArticleHeader* pHeader) {
  pHeader->ClearFlag(HDR_ATTACHMENT);
  pHeader->SetAttachmentName("");
  m_bModified = TRUE;
}

// Returns a decode code and appends to out the headers whose rows the caller should refresh: those
// decoded, those whose file was gone, or those whose bodies must be fetched first.
int CNewsGroupItem::DecodeAttachment(CArticleHeader* pHeader, CArticleHeaderRefs& out) {
  if (!pHeader || !m_pDoc) return decodeFailed;
  const CString& dir = m_pDoc->m_strAttachmentDir;
  if (!AfxDirectoryExists(dir) && !AfxCreateDirectory(dir)) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_ATTACHMENT_DIR, MB_OK | MB_ICONSTOP);
    return decodeFailed;
  }
  // Already decoded: the existing file is reopened. If it has gone, OpenAttachment has already
  // forgotten it, so the caller only needs to refresh the row.
  if (pHeader->TestFlag(HDR_ATTACHMENT)) {
    if (OpenAttachment(pHeader)) return decodeOpenedEarlier;
    out.push_back(pHeader);
    return decodeFileGone;
  }
  const char* pszSubject = pHeader->GetField(HDR_FIELD_SUBJECT);
  if (!pszSubject) {
    AfxMessageBox(IDS_NEWS_NO_SUBJECT, MB_OK | MB_ICONSTOP);
    return decodeFailed;
  }
  int nPart = 0, nTotal = 0;
  CString prefix;
  // A subject without part numbers, or one parsed as 0 of 0 or 1 of 1, is decoded alone; one
  // parsed as part 2 of 5 leads to a search for all five parts with nTotal 5.
  if (!ParsePartNumbers(pszSubject, nPart, nTotal, &prefix) || (nPart == 0 && nTotal == 0) ||
      (nPart == 1 && nTotal == 1))
    return DecodeSinglePart(pHeader, out);
  return DecodeMultiPart(pHeader, nTotal, prefix, out);
}

int CNewsGroupItem::DecodeSinglePart(CArticleHeader* pHeader, CArticleHeaderRefs& out) {
  CPartArticles articles(m_pDoc->m_strAttachmentDir);
  if (!articles.Add()) {
    AfxMessageBox(IDS_NEWS_TEMP_NAME_FAILED, MB_OK);
    return decodeFailed;
  }
  // The body is not stored, so the header goes back with decodeNeedBodies for the caller to fetch
  // it and call again.
  if (!ExtractArticle(pHeader, articles.Last())) {
    out.push_back(pHeader);
    return decodeNeedBodies;
  }
  CString decoded;
  // On success, decoded holds the path of the decoded file; FinishDecode keeps only its base name.
  if (!UUDecodeParts(articles.Files(), decoded, AskReplaceExistingFile)) {
    AfxMessageBox(IDS_NEWS_NO_ATTACHMENT, MB_OK | MB_ICONSTOP);
    return decodeFailed;
  }
  // Pushed before FinishDecode, so the row is refreshed even if opening the file fails.
  out.push_back(pHeader);
  FinishDecode(pHeader, {pHeader}, decoded);
  return decodeOpened;
}

int CNewsGroupItem::DecodeMultiPart(CArticleHeader* pHeader, int nTotal, const CString& prefix,
                                    CArticleHeaderRefs& out) {
  // A subject may claim up to 99,999,999 parts; no more can be found than
  // the group has headers.
  std::vector<CArticleHeader*> parts;
  // Slots are indexed by part number and slot 0 is unused; with nTotal 5 there are six slots and
  // 1..5 must all be filled. A claimed total above the group's header count leaves parts empty,
  // which fails below.
  if (nTotal <= static_cast<int>(m_headers.size())) {
    parts.assign(static_cast<size_t>(nTotal) + 1, nullptr);
    FindParts(parts, pHeader, nTotal, prefix);
  }
  if (parts.empty() || std::find(parts.begin() + 1, parts.end(), nullptr) != parts.end()) {
    AfxMessageBox(IDS_NEWS_CANNOT_FIND_ALL_PARTS, MB_OK | MB_ICONSTOP);
    return decodeFailed;
  }
  // Holds the parts in order 1..nTotal, the order in which their files are extracted and decoded.
  const CArticleHeaderRefs found(parts.begin() + 1, parts.end());
  // All parts were decoded before. When the file has gone, OpenAttachment forgot only pHeader, so
  // every part is forgotten here.
  if (std::all_of(found.begin(), found.end(),
                  [](CArticleHeader* h) { return h->TestFlag(HDR_ATTACHMENT); })) {
    if (OpenAttachment(pHeader)) return decodeOpenedEarlier;
    for (CArticleHeader* h : found) ForgetAttachment(h);
    out.insert(out.end(), found.begin(), found.end());
    return decodeFileGone;
  }

  CPartArticles articles(m_pDoc->m_strAttachmentDir);
  // One temporary file per part, in part order. The first part without a stored body sends every
  // part back with decodeNeedBodies.
  for (CArticleHeader* h : found) {
    if (!articles.Add()) {
      AfxMessageBox(IDS_NEWS_TEMP_NAME_FAILED, MB_OK);
      return decodeFailed;
    }
    if (!ExtractArticle(h, articles.Last())) {
      out.insert(out.end(), found.begin(), found.end());
      return decodeNeedBodies;
    }
  }
  CString decoded;
  if (!UUDecodeParts(articles.Files(), decoded, AskReplaceExistingFile)) {
    AfxMessageBox(IDS_NEWS_CANNOT_DECODE_ATTACHMENT, MB_OK | MB_ICONSTOP);
    return decodeFailed;
  }
  FinishDecode(pHeader, found, decoded);
  out.insert(out.end(), found.begin(), found.end());
  return decodeOpened;
}

void CNewsGroupItem::FinishDecode(CArticleHeader* pHeader, const CArticleHeaderRefs& parts,
                                  const CString& strDecoded) {
  // Each part records the same base name; AttachmentPath rebuilds the full path from the
  // attachment folder.
  const CString name = AfxPathBaseName(strDecoded);
  CArticleNumberMap bodies;
  for (CArticleHeader* h : parts) {
    h->SetFlag(HDR_ATTACHMENT | HDR_READ);
    h->ClearFlag(HDR_HASBODY);
    h->SetAttachmentName(name);
    // Keyed by article number, so the bodies are removed in a single call after the loop.
    bodies[h->m_nArticle] = h;
  }
  RemoveArticleBodies(bodies);
  m_bModified = TRUE;
  // The article text of pHeader is fetched again after its body flag was cleared and its body
  // removed.
  GetArticleText(pHeader);
  if (!OpenFileByAssociation(strDecoded)) AfxMessageBox(IDS_NEWS_CANNOT_OPEN_ATTACHMENT, MB_OK);
}

// Only headers within 3·nTotal positions of pHeader are searched. Example: pHeader at index 10
// with nTotal 4 gives a reach of 12, so indexes 0 to 22 are scanned, capped at the last header.
BOOL CNewsGroupItem::FindParts(std::vector<CArticleHeader*>& parts, CArticleHeader* pHeader, int nTotal,
                               const CString& prefix) {
  auto it = std::find_if(m_headers.begin(), m_headers.end(),
                         [pHeader](const std::unique_ptr<CArticleHeader>& h) { return h.get() == pHeader; });
  // A header not in this group leaves every slot null, and DecodeMultiPart then reports the
  // missing parts.
  if (it == m_headers.end() || nTotal < 0) return FALSE;
  const long long i = it - m_headers.begin();
  // Computed in long long so that three times a large claimed total cannot overflow an int.
  const long long reach = 3LL * nTotal;
  const long long last = static_cast<long long>(m_headers.size()) - 1;
  const std::string_view start = prefix.view();
  for (long long j = std::max(0LL, i - reach); j <= std::min(last, i + reach); ++j) {
    CArticleHeader* h = m_headers[static_cast<size_t>(j)].get();
    const char* pszSubject = h->GetField(HDR_FIELD_SUBJECT);
    if (!pszSubject || std::string_view(pszSubject).substr(0, start.size()) != start) continue;
    int nPart = 0, nCount = 0;
    // The subject must start with the prefix, and neither its part number nor its total may exceed
    // nTotal; a later match for the same part number replaces an earlier one.
    if (ParsePartNumbers(pszSubject, nPart, nCount) && nCount <= nTotal && nPart <= nTotal &&
        static_cast<size_t>(nPart) < parts.size())
      parts[static_cast<size_t>(nPart)] = h;
  }
  return TRUE;
}

// Returns TRUE whenever the file exists, even if launching it fails, since the message has then
// been shown. FALSE means the name was empty or no regular file was found, and the attachment has
// been forgotten.
BOOL CNewsGroupItem::OpenAttachment(CArticleHeader* pHeader) {
  if (!pHeader) return FALSE;
  const CString path = AttachmentPath(pHeader);
  if (!*pHeader->GetAttachmentName() || !IsRegularFile(path)) {
    AfxMessageBox(IDS_NEWS_CANNOT_FIND_ATTACHMENT, MB_OK | MB_ICONSTOP);
    ForgetAttachment(pHeader);
    return FALSE;
  }
  if (!OpenFileByAssociation(path)) AfxMessageBox(IDS_NEWS_CANNOT_OPEN_ATTACHMENT, MB_OK);
  return TRUE;
}

BOOL CNewsGroupItem::SaveAttachment(CArticleHeader* pHeader) {
  if (!pHeader || !pHeader->TestFlag(HDR_ATTACHMENT)) return FALSE;
  const CString name = pHeader->GetAttachmentName();
  const CString source = AttachmentPath(pHeader);
  // For "a.gif", ext is "gif", so the filter shows the file-type string with "(*.gif)" and matches
  // "*.gif"; with no dot the pattern is "*" and no default extension is given.
  const int dot = name.ReverseFind('.');
  const CString ext = dot >= 0 ? name.Mid(dot + 1) : CString();
  if (name.IsEmpty() || !IsRegularFile(source)) {
    AfxMessageBox(IDS_NEWS_CANNOT_FIND_ATTACHMENT, MB_OK | MB_ICONSTOP);
    ForgetAttachment(pHeader);
    return FALSE;
  }
  // One file type, shown as "File Type  (*.gif)".
  const CString pattern = ext.IsEmpty() ? CString("*") : "*." + ext;
  CString filter;
  filter.Format("%s  (*.%s)|%s||", AfxLoadString(IDS_NEWS_FILE_TYPE).c_str(), ext.c_str(), pattern.c_str());
  CFileDialog dlg(FALSE, ext.IsEmpty() ? nullptr : ext.c_str(), name,
                  OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, filter);
  const CString title = AfxLoadString(IDS_NEWS_SAVE_ATTACHMENT);
  dlg.m_ofn.lpstrTitle = title;
  // The dialog opens in the attachment folder, where the source file lives.
  dlg.m_ofn.lpstrInitialDir = m_pDoc->m_strAttachmentDir;
  if (dlg.DoModal() != IDOK) return FALSE;
  const CString target = dlg.GetPathName();
  // Copying the file onto itself would empty it.
  std::error_code ec;
  // If the target does not exist yet, equivalent reports false and sets ec, so the copy goes
  // ahead; choosing the source itself counts as success.
  if (std::filesystem::equivalent(source.str(), target.str(), ec)) return TRUE;
  if (CopyFileData(source, target)) return TRUE;
  AfxMessageBox(IDS_NEWS_CANNOT_SAVE_ATTACHMENT, MB_OK | MB_ICONSTOP);
  return FALSE;
}

// The document's entries -----------------------------------------------------------

int CNewsDoc::DecodeAttachment(CGroupEntry* pEntry, CArticleHeader* pHeader, CArticleHeaderRefs& out) {
  // A group without an item gives decodeFailed, and out is left untouched.
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem ? pItem->DecodeAttachment(pHeader, out) : CNewsGroupItem::decodeFailed;
}

BOOL CNewsDoc::SaveAttachment(CGroupEntry* pEntry, CArticleHeader* pHeader) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem ? pItem->SaveAttachment(pHeader) : FALSE;
}
