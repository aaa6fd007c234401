#include "news/NewsDoc.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "net/MemStream.h"
#include "news/NewsDialogs.h"
#include "news/NewsText.h"
#include "news/NewsWindowLinks.h"
#include "news/StoreMessages.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStoreResult.h"
#include "news/store/NewsStrings.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"

IMPLEMENT_DYNCREATE(CNewsDoc, CDocument)

namespace {

// Messages handled between two groups of a long marking, at most.
constexpr int kPumpLimit = 256;

}  // namespace

CNewsDoc::CNewsDoc() { SetNewsDir(g_DataDir + "NEWS"); }

CNewsDoc::~CNewsDoc() { m_pAlive.reset(); }

// All-groups list and group records -------------------------------------------------

int CNewsDoc::LoadGroups() {
  NewsStoreResult loaded;
  ReadGroupRecords(&loaded);
  int nResult = LoadGroupList(&loaded);
  // Told once the list has named the records a damaged file holds under
  // damaged names, and the file holds them again.
  if (!loaded.Ok()) TellGroupNotes({loaded});
  if (nResult == kListOk) BuildSubscribedList();
  return nResult;
}

// Headers -------------------------------------------------------------------------

int CNewsDoc::ReleaseGroup(CGroupEntry* pEntry) {
  if (!pEntry) return 0;
  if (pEntry->m_nUseCount > 0) --pEntry->m_nUseCount;
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (pEntry->m_nUseCount > 0 || !pItem) return pEntry->m_nUseCount;
  pItem->Flush();
  pItem->FreeAll();
  return 0;
}

void CNewsDoc::MarkArticleFailed(CGroupEntry* pEntry, DWORD nArticle, const char* pszMessageId,
                                 DWORD* pMarked) {
  if (pMarked) *pMarked = 0;
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem || !pItem->ResolveArticle(nArticle, pszMessageId ? pszMessageId : "")) return;
  if (pMarked) *pMarked = nArticle;
  if (pItem->IsLoaded())
    pItem->MarkExpired(nArticle);
  else
    pItem->MarkExpiredInFile(nArticle);
}

void CNewsDoc::MarkGroupsRead(const std::vector<CGroupEntry*>& entries) {
  static bool s_bRunning = false;
  if (s_bRunning) return;
  s_bRunning = true;
  // By name: a message handled meanwhile may remove groups, or close the
  // document.
  std::vector<CString> names;
  for (CGroupEntry* pEntry : entries)
    if (pEntry) names.emplace_back(pEntry->GetName());
  std::weak_ptr<bool> alive = m_pAlive;
  for (const CString& name : names) {
    if (CNewsGroupItem* pItem = m_groupMap.FindItem(name)) {
      if (pItem->IsLoaded()) {
        CNewsGroupItem::MarkAllRead(pItem->m_headers);
        pItem->SetModified(TRUE);
      } else {
        CArticleHeaderList temp;
        NewsStoreNotes notes;
        const BOOL bRead = pItem->LoadHeaders(&temp, &notes);
        TellGroupNotes(notes);
        if (bRead && !temp.empty()) {
          CNewsGroupItem::MarkAllRead(temp);
          pItem->WriteHeaderFile(temp, pItem->m_nGroupId);
        }
      }
    }
    MSG msg{};
    for (int i = 0; i < kPumpLimit && PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++i)
      if (!AfxPumpMessage()) break;
    if (alive.expired() || AfxIsQuitPending()) break;
  }
  s_bRunning = false;
}

void CNewsDoc::SetGroupFlags(CGroupEntry* pEntry, DWORD dwMask, BOOL bSet) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) return;
  NewsStoreNotes notes;
  pItem->SetFlags(dwMask, bSet, &notes);
  TellGroupNotes(notes);
}

void CNewsDoc::RetrieveMarked(CNewsWindowLinks* pWindow, CGroupEntry* pEntry) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  CArticleHeaderRefs out;
  if (pItem->IsLoaded()) {
    pItem->CollectMarkedLoaded(out);
    if (!out.empty() && pWindow) pWindow->GetArticles(out, pEntry, FALSE);
    return;
  }
  CArticleHeaderList temp;
  NewsStoreNotes notes;
  const BOOL bRead = pItem->LoadHeaders(&temp, &notes);
  TellGroupNotes(notes);
  if (!bRead) return;
  if (CNewsGroupItem::CollectMarked(temp, out)) {
    if (pWindow) pWindow->GetArticles(out, pEntry, FALSE);
    // HDR_RETRIEVING is kept in the file while the requests run.
    pItem->WriteHeaderFile(temp, pItem->m_nGroupId);
  }
}

void CNewsDoc::SetGroupModified(CGroupEntry* pEntry, BOOL bModified) {
  if (CNewsGroupItem* pItem = GetGroupItem(pEntry)) pItem->SetModified(bModified);
}

CArticleHeader* CNewsDoc::FindArticle(CGroupEntry* pEntry, DWORD nArticle) const {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem ? pItem->FindArticle(nArticle) : nullptr;
}

// Header download ----------------------------------------------------------------

BOOL CNewsDoc::GetNumberingCheckRange(CGroupEntry* pEntry, DWORD nServerFirst, DWORD nServerLast,
                                      DWORD* pFirst, DWORD* pLast) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem || !pFirst || !pLast || pItem->m_nGroupId == 0) return FALSE;
  NewsStoreNotes notes;
  const BOOL bRange = pItem->GetNumberingCheckRange(nServerFirst, nServerLast, *pFirst, *pLast, &notes);
  TellGroupNotes(notes);
  return bRange;
}

void CNewsDoc::CheckNumbering(CGroupEntry* pEntry, const char* pszSpoolPath) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) return;
  NewsStoreNotes notes;
  pItem->CheckNumbering(pszSpoolPath, &notes);
  TellGroupNotes(notes);
}

BOOL CNewsDoc::GetNumberingProbe(CGroupEntry* pEntry, DWORD* pFirst, DWORD* pLast) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem && pFirst && pLast && pItem->GetNumberingProbe(*pFirst, *pLast);
}

BOOL CNewsDoc::GetHeaderRange(CGroupEntry* pEntry, DWORD nCount, DWORD* pFirst, DWORD* pLast,
                              DWORD* pAnswered) {
  if (!pEntry || !pFirst || !pLast) return FALSE;
  const unsigned long long first = *pFirst, last = *pLast, count = nCount;
  if (count == 0 || last < first || (first == 0 && last == 0)) return FALSE;
  const unsigned long long span = last - first + 1;
  const unsigned long long promptCount =
      m_nHeaderPromptCount > 0 ? static_cast<unsigned>(m_nHeaderPromptCount) : 0;
  // The user answered the Header Range box before in this fetch (which its
  // articles then sent back to find the stored ones): that many new
  // articles come, and nothing is asked again.
  const unsigned long long answered = pAnswered ? *pAnswered : 0;
  auto noneNew = [&] {
    if (m_nHeaderPromptType != 0 || answered != 0) return;
    CString text;
    text.Format(AfxLoadString(IDS_NEWS_NO_UNREAD_ARTICLES), pEntry->GetName());
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
  };
  // The box: how many of the available ones, 0 when none.
  auto ask = [&](unsigned long long available) -> unsigned long long {
    CHeaderRangeDlg dlg;
    dlg.m_strGroup = pEntry->GetName();
    dlg.m_nAvailable = static_cast<int>(std::min<unsigned long long>(available, 0x7FFFFFFF));
    dlg.m_nCount = static_cast<int>(std::min(available, promptCount));
    if (dlg.DoModal() != IDOK || dlg.m_nCount <= 0) return 0;
    if (pAnswered) *pAnswered = static_cast<DWORD>(dlg.m_nCount);
    return static_cast<unsigned>(dlg.m_nCount);
  };
  unsigned long long start = first;
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  // Headers deleted by hand are fetched again, not taken as stored.
  if (pItem && pItem->m_nLastArticle != 0) CheckHeaderFile(pItem);
  // A server that numbered the group anew (its articles showed it, or all
  // of them lie below the stored ones): what it has is offered as for a
  // group never fetched. When it still carries the stored articles under
  // new numbers, the fetch asks for them all, to take them over with their
  // marks and bodies, and only the articles after them are offered.
  DWORD nMovedFirst = 0, nMovedLast = 0;
  BOOL bLastKnown = FALSE;
  if (pItem && pItem->TakeNumberingCheck(*pLast, *pFirst) &&
      !pItem->GetMovedRange(nMovedFirst, nMovedLast, &bLastKnown))
    pItem = nullptr;
  if (pItem && nMovedLast != 0) {
    *pFirst = nMovedFirst;
    const unsigned long long movedLast = nMovedLast;
    // Where the stored articles end was not seen: the fetch reaches as far
    // as they can lie, and the new ones after them are offered once the
    // merge has placed them (CNewsGroupItem::TakeFreshHeldBack).
    if (!bLastKnown || last <= movedLast) {
      *pLast = static_cast<DWORD>(std::min(movedLast, last));
      if (bLastKnown) noneNew();
      return TRUE;
    }
    const unsigned long long fresh = last - movedLast;
    unsigned long long take = fresh;
    if (answered != 0) {
      take = std::min(fresh, answered);
    } else if (!(m_nHeaderPromptType == 2 || (m_nHeaderPromptType == 1 && promptCount >= fresh))) {
      // Cancelled, the store keeps the old numbering until the next fetch.
      take = ask(fresh);
      if (take == 0) return FALSE;
    }
    *pLast = static_cast<DWORD>(std::min(movedLast + take, last));
    return TRUE;
  }
  // A check of stored numbers that brought no row: the fetch asks them
  // again, for its own rows to show whether the numbering holds.
  const unsigned long long recheck = pItem ? pItem->GetRecheckFirst() : 0;
  auto from = [&](unsigned long long s) {
    return static_cast<DWORD>(recheck != 0 && recheck < s ? recheck : s);
  };
  if (pItem) {
    // The newest count articles: last - count + 1 up to last.
    if (count < span) start = last - count + 1;
    start = std::max<unsigned long long>(start, static_cast<unsigned long long>(pItem->m_nLastArticle) + 1);
    if (last < start) {
      // The server's last lies below the stored last, and its check brought
      // no row: the group may be numbered down with new articles after the
      // stored ones. The fetch asks the checked numbers again, twice as wide
      // as a check (a server may refuse short ranges), and its rows tell.
      if (recheck != 0 && recheck <= last && last < pItem->m_nLastArticle) {
        const unsigned long long wide = 2ULL * CNewsGroupItem::kNumberingSpan;
        *pFirst = static_cast<DWORD>(std::max(first, std::min(recheck, last + 1 - std::min(last, wide))));
        return TRUE;
      }
      noneNew();
      return FALSE;
    }
    if (answered != 0 || m_nHeaderPromptType == 2 ||
        (m_nHeaderPromptType == 1 && promptCount >= last - start + 1)) {
      *pFirst = from(start);
      if (answered != 0) *pLast = static_cast<DWORD>(std::min(start + answered - 1, last));
      return TRUE;
    }
  } else {
    if (m_nHeaderPromptType == 2 && answered == 0) return TRUE;
    if (m_nHeaderPromptType == 1 || answered != 0) {
      if (count < span) start = std::max(first, last - count + 1);
      if (answered != 0) {
        *pFirst = static_cast<DWORD>(start);
        *pLast = static_cast<DWORD>(std::min(start + answered - 1, last));
        return TRUE;
      }
      if (promptCount >= last - start + 1) return TRUE;
    }
  }
  const unsigned long long n = last - start + 1;
  const unsigned long long c = ask(n);
  if (c == 0) return FALSE;
  *pFirst = from(start);
  *pLast = static_cast<DWORD>(std::min(start + c - 1, last));
  return TRUE;
}

BOOL CNewsDoc::MergeHeaderFile(CGroupEntry* pEntry, const char* pszSpoolPath) {
  if (!pEntry) return FALSE;
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  const bool bNew = pItem == nullptr;
  if (bNew && !(pItem = NewRecord(pEntry))) return FALSE;
  SetGroupsModified();
  const bool bNewId = pItem->m_nGroupId == 0;
  NewsStoreNotes notes;
  // A first fetch can find the group's record held under a damaged name.
  const BOOL bMerged =
      bNewId ? MergeFirstHeaders(pItem, pszSpoolPath, &notes) : pItem->MergeSpool(pszSpoolPath, &notes);
  TellGroupNotes(notes);
  if (!bMerged) {
    if (bNew) delete pItem;
    return FALSE;
  }
  if (bNew) {
    m_groupMap.AddItem(pEntry->GetName(), pItem);
    if (pItem->m_bSubscribed) InsertSubscribed(pItem);
  }
  // A group's first header file is in NEWSGRPS.DAT at once: a kill before
  // the next save would leave it no record, and its files to no group.
  if (bNew || bNewId) SaveGroups();
  // Panes that show the group get the merged headers: the ones in memory
  // are stale now, and writing them back would undo the merge.
  if (pItem->IsLoaded()) ReloadGroup(pEntry);
  return TRUE;
}

// Threads ------------------------------------------------------------------------

void CNewsDoc::ReloadGroup(CGroupEntry* pEntry) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) return;
  pItem->FreeAll();
  NewsStoreNotes notes;
  pItem->LoadHeaders(nullptr, &notes);
  pItem->BuildThreads(&notes);
  pItem->SetModified(FALSE);
  TellGroupNotes(notes);
}

void CNewsDoc::LoadGroupHeaders(CGroupEntry* pEntry) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) return;
  NewsStoreNotes notes;
  if (pItem->LoadHeaders(nullptr, &notes)) pItem->BuildThreads(&notes);
  TellGroupNotes(notes);
}

int CNewsDoc::GetThreadCount(CGroupEntry* pEntry) const {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem ? static_cast<int>(pItem->m_threads.size()) : 0;
}

CArticleThread* CNewsDoc::GetThread(int nIndex, CGroupEntry* pEntry) const {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem || nIndex < 0 || static_cast<size_t>(nIndex) >= pItem->m_threads.size()) return nullptr;
  return pItem->m_threads[static_cast<size_t>(nIndex)].get();
}

// Bodies and kill lists ----------------------------------------------------------

BOOL CNewsDoc::StoreArticleBody(CGroupEntry* pEntry, DWORD nArticle, CMemStream* pStream,
                                const char* pszMessageId, DWORD* pFiled) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem || pItem->m_nGroupId == 0) return FALSE;
  std::string fileText;
  std::string_view text;
  const CString tmpPath = AfxPathJoin(g_ExeDir, "ARTICLE.TMP");
  if (pStream) {
    if (pStream->GetPosition() <= 0) return FALSE;
    text = std::string_view(pStream->GetBuffer(), static_cast<size_t>(pStream->GetPosition()));
  } else {
    if (!ReadNewsFile(tmpPath, fileText)) return FALSE;
    text = fileText;
  }
  const NewsStoreStatus status =
      pItem->AppendArticleBody(nArticle, text, pszMessageId ? pszMessageId : "", pFiled);
  if (status == NewsStoreStatus::CannotWrite) AfxMessageBox(IDS_NEWS_ARTICLE_FILE_FULL, MB_OK | MB_ICONSTOP);
  if (status != NewsStoreStatus::Ok) return FALSE;
  if (!pStream) std::remove(tmpPath);
  return TRUE;
}

BOOL CNewsDoc::GetArticleText(CArticleHeader* pHeader, CGroupEntry* pEntry) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) return FALSE;
  NewsStoreNotes notes;
  const BOOL bStored = pItem->GetArticleText(pHeader, &notes);
  TellGroupNotes(notes);
  if (!bStored) return FALSE;
  // The header block is shown as the reader reads it: encoded words (a
  // Subject or From in UTF-8) decoded.
  std::string decoded;
  if (const char* pszText = pItem->GetArticleTextBuffer();
      pszText && DecodeArticleHeaders(std::string_view(pszText, pItem->GetArticleTextLength()), decoded))
    pItem->SetArticleText(decoded);
  return TRUE;
}

const char* CNewsDoc::GetArticleTextBuffer(CGroupEntry* pEntry) const {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem ? pItem->GetArticleTextBuffer() : nullptr;
}

DWORD CNewsDoc::GetArticleTextLength(CGroupEntry* pEntry) const {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  return pItem ? pItem->GetArticleTextLength() : 0;
}

void CNewsDoc::DeleteArticles(CGroupEntry* pEntry, const CArticleNumberMap& articles) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) return;
  pItem->DeleteArticles(articles);
  SetGroupsModified();
}

void CNewsDoc::EditKillFile(CGroupEntry* pEntry) {
  if (!pEntry) return;
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  const bool bNew = pItem == nullptr;
  if (bNew && !(pItem = NewRecord(pEntry))) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_FILTER_FILE, MB_OK | MB_ICONSTOP);
    return;
  }
  auto edit = [&]() -> BOOL {
    CStringArray subjects, authors;
    if (pItem->m_nGroupId != 0) {
      NewsStoreNotes notes;
      pItem->ReadKillFile(subjects, authors, &notes);
      TellGroupNotes(notes);
    } else if ((pItem->m_nGroupId = NewGroupId()) == 0) {
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_FILTER_FILE, MB_OK | MB_ICONSTOP);
      return FALSE;
    }
    CKillFileDlg dlg(subjects, authors, pEntry->GetName());
    if (dlg.DoModal() != IDOK) return FALSE;
    if (!pItem->WriteKillFile(dlg.m_subjects, dlg.m_authors))
      AfxMessageBox(IDS_NEWS_CANNOT_SAVE_FILTER_FILE, MB_OK | MB_ICONSTOP);
    return TRUE;
  };
  if (edit()) {
    if (bNew) m_groupMap.AddItem(pEntry->GetName(), pItem);
    SetGroupsModified();
  } else if (bNew) {
    delete pItem;
  }
}

// Attachments ---------------------------------------------------------------------

int CNewsDoc::DecodeAttachment(CGroupEntry* pEntry, CArticleHeader* pHeader, CArticleHeaderRefs& out) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem) return CNewsGroupItem::decodeFailed;
  NewsStoreNotes notes;
  CString file;
  const int nResult = pItem->DecodeAttachment(pHeader, out, AskReplaceExistingFile, &notes, &file);
  TellGroupNotes(notes);
  if ((nResult == CNewsGroupItem::decodeOpened || nResult == CNewsGroupItem::decodeOpenedEarlier) &&
      !OpenFileByAssociation(file))
    AfxMessageBox(IDS_NEWS_CANNOT_OPEN_ATTACHMENT, MB_OK);
  return nResult;
}

BOOL CNewsDoc::SaveAttachment(CGroupEntry* pEntry, CArticleHeader* pHeader) {
  CNewsGroupItem* pItem = GetGroupItem(pEntry);
  if (!pItem || !pHeader || !pHeader->TestFlag(HDR_ATTACHMENT)) return FALSE;
  NewsStoreNotes notes;
  CString source;
  if (!pItem->FindAttachment(pHeader, source, &notes)) {
    TellGroupNotes(notes);
    return FALSE;
  }
  const CString name = pHeader->GetAttachmentName();
  const int dot = name.ReverseFind('.');
  const CString ext = dot >= 0 ? name.Mid(dot + 1) : CString();
  // One file type, shown as "File Type  (*.gif)".
  const CString pattern = ext.IsEmpty() ? CString("*") : "*." + ext;
  CString filter;
  filter.Format("%s  (*.%s)|%s||", AfxLoadString(IDS_NEWS_FILE_TYPE).c_str(), ext.c_str(), pattern.c_str());
  CFileDialog dlg(FALSE, ext.IsEmpty() ? nullptr : ext.c_str(), name,
                  OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, filter);
  const CString title = AfxLoadString(IDS_NEWS_SAVE_ATTACHMENT);
  dlg.m_ofn.lpstrTitle = title;
  dlg.m_ofn.lpstrInitialDir = m_strAttachmentDir;
  if (dlg.DoModal() != IDOK) return FALSE;
  if (pItem->CopyAttachment(pHeader, dlg.GetPathName())) return TRUE;
  AfxMessageBox(IDS_NEWS_CANNOT_SAVE_ATTACHMENT, MB_OK | MB_ICONSTOP);
  return FALSE;
}
