/*
 * Keeps the outbox's waiting postings in memory and moves them to and from the list file through
 * the news store's OpenOutboxList, SaveOutboxList, ReadOutboxItems and WriteOutboxItems helpers.
 * m_strFolder is read from GetOutboxFolder on construction and again on New and Open, and item
 * file names are resolved against it. AddItem and DeleteItem change m_items, set the modified flag
 * and pass the item to the views with a hint, so the view changes one row instead of refilling.
 * FindOutboxDoc and OpenOutboxWindow find the outbox document through the app's outbox template,
 * or open one on the list file.
 */
#include "news/OutboxDoc.h"

#include "news/PostNewsStrings.h"
#include "news/StoreMessages.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/core/Archive.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(COutboxDoc, CDocument)

COutboxDoc::COutboxDoc() : m_strFolder(GetOutboxFolder()) {}

// The list owns its items, so they are freed along with the document.
COutboxDoc::~COutboxDoc() { DeleteOutboxItems(m_items); }

BOOL COutboxDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  m_strFolder = GetOutboxFolder();
  // The NEWS folder is checked before the outbox folder, so a missing data tree reports that
  // first. Either failure stops the document from being created.
  if (!AfxDirectoryExists(AfxPathJoin(g_DataDir, "NEWS"))) {
    AfxMessageBox(IDS_OUTBOX_NO_NEWS_DIR, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  if (!AfxDirectoryExists(m_strFolder)) {
    AfxMessageBox(IDS_OUTBOX_NO_OUTBOX_DIR, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  return TRUE;
}

BOOL COutboxDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  // Clears items from an earlier open so they do not mix with the ones read now.
  DeleteContents();
  m_strFolder = GetOutboxFolder();
  // A damaged list shows the items read before the damage (the list file
  // holds just those now).
  if (OpenOutboxList(lpszPathName, m_items, m_strFolder) == NewsArchiveRead::Missing) {
    // Only a missing file fails the open, and anything read so far is dropped. Other results, such
    // as a damaged list, fall through and keep what was read.
    DeleteContents();
    return FALSE;
  }
  // What is now in memory matches the list file, even after damage, so the document starts
  // unmodified.
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL COutboxDoc::OnSaveDocument(LPCTSTR lpszPathName) {
  if (!SaveOutboxList(lpszPathName, m_items)) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

void COutboxDoc::DeleteContents() { DeleteOutboxItems(m_items); }

BOOL COutboxDoc::SaveModified() {
  if (!IsModified()) return TRUE;
  // An outbox made with New has no path yet, so it is written to the standard list path. Returning
  // FALSE when the save fails keeps the document open.
  const CString path = GetPathName().IsEmpty() ? GetOutboxListPath() : GetPathName();
  return OnSaveDocument(path);
}

void COutboxDoc::Serialize(CArchive& ar) {
  // Loading resolves each item's file names against m_strFolder, so the folder must be set before
  // the archive is read.
  if (ar.IsStoring())
    WriteOutboxItems(ar, m_items);
  else
    ReadOutboxItems(ar, m_items, m_strFolder);
}

void COutboxDoc::AddItem(CNewsOutBoxItem* pItem) {
  m_items.AddTail(pItem);
  SetModifiedFlag(TRUE);
  // The item travels as pHint, so the views can append one row for it.
  UpdateAllViews(nullptr, hintItemAdded, pItem);
}

void COutboxDoc::DeleteItem(CNewsOutBoxItem* pItem) {
  POSITION pos = m_items.Find(pItem);
  if (!pos) return;
  m_items.RemoveAt(pos);
  // The views hear of the removal while the pointer is still valid, so they can compare it against
  // their rows before the item is deleted below.
  UpdateAllViews(nullptr, hintItemRemoved, pItem);
  // The names were put inside the outbox folder when the list was read;
  // resolving them again keeps it so for items made meanwhile.
  if (!pItem->m_strBodyFile.IsEmpty()) RemoveNewsFile(ResolveOutboxFile(m_strFolder, pItem->m_strBodyFile));
  for (int i = 0; i < pItem->m_partFiles.GetSize(); ++i)
    RemoveNewsFile(ResolveOutboxFile(m_strFolder, pItem->m_partFiles[i]));
  pItem->SetAcceptedCount(0);
  delete pItem;
  SetModifiedFlag(TRUE);
}

BOOL COutboxDoc::HasItem(const CNewsOutBoxItem* pItem) const {
  // Find compares pointers. The const_cast is there only because CObList::Find takes a non-const
  // pointer.
  return m_items.Find(const_cast<CNewsOutBoxItem*>(pItem)) != nullptr;
}

CNewsOutBoxItem* COutboxDoc::GetItemAt(int nIndex) const {
  // A negative index gives null without calling FindIndex, and an index past the end gives null
  // from FindIndex. For example, with 3 items, nIndex 3 yields null.
  POSITION pos = nIndex >= 0 ? m_items.FindIndex(nIndex) : nullptr;
  return pos ? static_cast<CNewsOutBoxItem*>(m_items.GetAt(pos)) : nullptr;
}

void COutboxDoc::CopyItems(CObList& list) const {
  // Only the pointers are appended, so the document still owns every item.
  for (POSITION pos = m_items.GetHeadPosition(); pos;) list.AddTail(m_items.GetNext(pos));
}

// Opening ----------------------------------------------------------------------------------------

COutboxDoc* FindOutboxDoc() {
  CSuiteAppBase* pApp = GetSuiteApp();
  // Without an app or an outbox template there can be no outbox document.
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pOutboxTemplate : nullptr;
  if (!pTemplate) return nullptr;
  // Returns the first document of the template that is a COutboxDoc.
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
    if (auto* pDoc = dynamic_cast<COutboxDoc*>(pTemplate->GetNextDoc(pos))) return pDoc;
  return nullptr;
}

COutboxDoc* OpenOutboxWindow() {
  const CString path = GetOutboxListPath();
  // The file is checked before any open document is looked for. If the list file is gone, null is
  // returned even when an outbox is already open.
  if (!AfxFileExists(path)) return nullptr;
  if (COutboxDoc* pDoc = FindOutboxDoc()) {
    POSITION pos = pDoc->GetFirstViewPosition();
    CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
    // Brings the frame of the document's first view to the front.
    if (CFrameWnd* pFrame = pView ? pView->GetParentFrame() : nullptr) pFrame->ActivateFrame();
    return pDoc;
  }
  CSuiteAppBase* pApp = GetSuiteApp();
  if (!pApp || !pApp->m_pOutboxTemplate) return nullptr;
  // OpenDocumentFile runs OnOpenDocument, so a list file that cannot be read yields null here.
  auto* pDoc = dynamic_cast<COutboxDoc*>(pApp->m_pOutboxTemplate->OpenDocumentFile(path));
  // Replaces the title taken from the file name.
  if (pDoc) pDoc->SetTitle(AfxLoadString(IDS_OUTBOX_TITLE));
  return pDoc;
}
