/*
 * Implements the document side of a document/view framework: documents that own views, load and
 * save through an archive, and ask before discarding changes, plus templates that create a
 * document, its frame and its view and keep track of open documents. A template's OpenDocumentFile
 * creates the document, registers it through AddDocument, builds a frame from the template's
 * resource id, then runs OnNewDocument or OnOpenDocument before the frame's initial update. Views
 * link to their document through AddView and RemoveView, and an auto-deleting document closes
 * itself once its last view leaves. Prompts come from the string table, with built-in English text
 * as a fallback.
 */
#include "platform/ui/Doc.h"

#include <QFileDialog>

#include <cerrno>
#include <cstdio>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClasses.h"

// Framework prompts (string table, resources/strings/ui.txt).
#define AFX_IDP_ASK_TO_SAVE 0xF11A
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF103
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF104

namespace {

// Looks nID up in the string table and falls back to the built-in text when there is no entry, so
// a prompt is never empty.
CString Prompt(UINT nID, const char* fallback) {
  const char* text = AfxLookupString(nID);
  return CString(text ? text : fallback);
}

// Puts value in place of the "%1" marker; "Save changes to %1?" with "a.txt" gives "Save changes
// to a.txt?".
CString Substitute(CString text, const char* value) {
  text.Replace("%1", value);
  return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocument::CDocument() = default;

// Views that outlive the document have their back pointer cleared, and the template drops the
// document from its list so it holds no pointer to freed memory.
CDocument::~CDocument() {
  // Views that are still there forget the document.
  POSITION pos = m_viewList.GetHeadPosition();
  while (pos) static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
  m_viewList.RemoveAll();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

// The title becomes the base name of the path, and SetTitle in turn refreshes every frame's
// caption.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = lpszPathName;
  SetTitle(AfxPathBaseName(m_strPathName));
  if (bAddToMRU) {
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
  }
}

// A view belongs to at most one document; the assert catches a view that is still attached
// elsewhere.
void CDocument::AddView(CView* pView) {
  ASSERT(pView->m_pDocument == nullptr);
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// OnChangedViewList runs after the unlink, so removing the last view of an auto-deleting document
// closes and deletes it.
void CDocument::RemoveView(CView* pView) {
  ASSERT(pView->m_pDocument == this);
  POSITION pos = m_viewList.Find(pView);
  if (pos) m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
  return static_cast<CView*>(const_cast<CPtrList&>(m_viewList).GetNext(rPosition));
}

// pSender is skipped because that view already shows the change it reports.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* pView = GetNextView(pos);
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
  }
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The file is opened before DeleteContents, so a path that cannot be opened leaves the current
// contents untouched.
BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
  CFile file;
  CFileException fe;
  if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  DeleteContents();
  // The document is marked modified while loading; if Serialize throws, the flag stays set and the
  // partly read contents are discarded.
  SetModifiedFlag(TRUE);
  try {
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
    file.Close();
  } catch (CException* e) {
    file.Abort();
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
  // Written beside the old file and renamed over it in one step, so a
  // failed save keeps the old one whole.
  CAtomicFileWriter writer(lpszPathName);
  CFile file;
  CFileException fe;
  if (!writer.Open()) {
    // errno is read straight after the failed Open, before any later call can change it, and
    // turned into a file exception for the report.
    const int nErrno = errno;
    CFileException error(CFileException::OsErrorToException(nErrno), nErrno, lpszPathName);
    ReportSaveLoadException(lpszPathName, &error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  // The archive writes to the writer's temporary path; the real path is only reached through
  // Commit.
  if (!file.Open(writer.GetTempPath(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &fe)) {
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  try {
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
    file.Close();
  } catch (CException* e) {
    file.Abort();
    ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  // A failed rename gets a message without detail text, and the old file remains where it was.
  if (!writer.Commit()) {
    AfxMessageBox(Substitute(Prompt(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."), lpszPathName),
                  MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The fallback text follows the prompt id, and the exception's message, when it has one, is added
// on its own line below the prompt.
void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL, UINT nIDPDefault) {
  char detail[512] = "";
  if (e) e->GetErrorMessage(detail, sizeof detail);
  CString text = Substitute(Prompt(nIDPDefault, nIDPDefault == AFX_IDP_FAILED_TO_SAVE_DOC ? "Failed to save document."
                                                                                          : "Failed to open document."),
                            lpszPathName);
  if (detail[0]) text += CString("\n") + detail;
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// Auto-delete is held off while the frames are destroyed, because each view removed on the way
// would otherwise reach OnChangedViewList, close the document again and delete it in the middle of
// this loop. The loop ends only as views leave m_viewList, and views without a frame are removed
// here directly.
void CDocument::OnCloseDocument() {
  BOOL bAutoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the frames' destruction must not delete us yet
  while (!m_viewList.IsEmpty()) {
    auto* pView = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (!pFrame) {
      RemoveView(pView);
      continue;
    }
    PreCloseFrame(pFrame);
    pFrame->DestroyWindow();
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

// Yes saves and returns the result of that save. Cancel returns FALSE and stops the close, and any
// other answer discards the changes and returns TRUE.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  // An untitled document has no path, so the prompt uses its title, such as "Untitled".
  CString name = m_strPathName.IsEmpty() ? m_strTitle : AfxPathBaseName(m_strPathName);
  CString prompt = Substitute(Prompt(AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"), name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

// When another frame still shows this document, closing pFrameArg loses nothing, so the user is
// asked only when the last frame closes.
BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg) {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* pView = GetNextView(pos);
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame && pFrame != pFrameArg) return TRUE;
  }
  return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

// When the last view of an auto-deleting document leaves, the document closes; otherwise the frame
// captions are numbered again.
void CDocument::OnChangedViewList() {
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

// Each frame is counted once, even when it holds several views, and only views that have a window
// count. With two frames, m_nWindow becomes 1 and 2 so the titles can tell them apart; with one
// frame it is -1.
void CDocument::UpdateFrameCounts() {
  std::vector<CFrameWnd*> frames;
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* pView = GetNextView(pos);
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame && pView->m_hWnd && std::find(frames.begin(), frames.end(), pFrame) == frames.end()) {
      frames.push_back(pFrame);
    }
  }
  int n = static_cast<int>(frames.size());
  for (int i = 0; i < n; ++i) {
    frames[i]->m_nWindow = n > 1 ? i + 1 : -1;
    frames[i]->OnUpdateFrameTitle(TRUE);
  }
}

// An empty path opens a save dialog over the main window, offering the title as the file name;
// without widgets, or when the dialog is cancelled, nothing is saved and the result is FALSE.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
  CString path = lpszPathName ? lpszPathName : "";
  if (path.IsEmpty()) {
    if (!AfxHaveWidgets()) return FALSE;
    CWnd* main = AfxGetMainWnd();
    QString chosen = QFileDialog::getSaveFileName(main ? AfxWidgetFromHandle(main->m_hWnd) : nullptr, QString(),
                                                  AfxUiText(m_strTitle));
    if (chosen.isEmpty()) return FALSE;
    path = AfxUiTextBack(chosen);
  }
  if (!OnSaveDocument(path)) return FALSE;
  // Save As with bReplace FALSE writes a copy and keeps the current path and title.
  if (bReplace) SetPathName(path);
  return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.c_str()); }

void CDocument::Serialize(CArchive&) {}

// The document's own handlers are tried first, then the template's, so a document can override a
// template command.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
  if (m_hMenuShared) DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

// Only the parts not yet loaded are loaded, so a second call changes nothing.
void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty()) {
    if (const char* s = AfxLookupString(m_nIDResource)) m_strDocStrings = s;
  }
  if (!m_hMenuShared) m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(m_nIDResource));
  if (!m_hAccelTable) m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(m_nIDResource));
}

// The document strings are fields separated by '\n'. For "Text\nText Files\n.txt", index 2 yields
// ".txt". An index past the last field returns FALSE with an empty string, and an empty string
// still has one empty field at index 0.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  rString.Empty();
  int field = 0;
  int start = 0;
  const CString& s = m_strDocStrings;
  for (int i = 0; i <= s.GetLength(); ++i) {
    if (i == s.GetLength() || s[i] == '\n') {
      if (field == index) {
        rString = s.Mid(start, i - start);
        return TRUE;
      }
      ++field;
      start = i + 1;
    }
  }
  return FALSE;
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
  ASSERT(pDoc->m_pDocTemplate == nullptr);
  pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  ASSERT(pDoc->m_pDocTemplate == this);
  pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  auto* pDocument = static_cast<CDocument*>(m_pDocClass->CreateObject());
  if (!pDocument) {
    AfxTrace("Document class %s cannot be created dynamically\n", m_pDocClass->m_lpszClassName);
    return nullptr;
  }
  AddDocument(pDocument);
  return pDocument;
}

// The creation context tells the new frame which view class to create and which document to attach
// it to.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (!m_pFrameClass) return nullptr;
  auto* pFrame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
  if (!pFrame) {
    AfxTrace("Frame class %s cannot be created dynamically\n", m_pFrameClass->m_lpszClassName);
    return nullptr;
  }
  // A frame that fails to load deletes itself (PostNcDestroy).
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  }
  return TRUE;
}

// GetNextDoc has already moved pos on before OnCloseDocument can unlink pDoc from the list.
void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* pDoc = GetNextDoc(pos);
    pDoc->OnCloseDocument();
  }
}

// An open document with exactly the same path is matched first. Otherwise the path's extension
// from its last dot is compared, ignoring case, with the template's filter extension, so "b.TXT"
// matches ".txt". Anything else is foreign.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    CDocument* pDoc = GetNextDoc(pos);
    if (lpszPathName && pDoc->GetPathName() == lpszPathName) {
      rpDocMatch = pDoc;
      return yesAlreadyOpen;
    }
  }
  CString ext;
  if (lpszPathName && GetDocString(ext, filterExt) && !ext.IsEmpty()) {
    CString path(lpszPathName);
    int dot = path.ReverseFind('.');
    if (dot >= 0 && path.Mid(dot).CompareNoCase(ext) == 0) return yesAttemptNative;
  }
  return yesAttemptForeign;
}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

// Documents still listed lose their template pointer, so their own destructors do not call back
// into this destroyed template.
CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents still open outlive nothing: they are closed with their frames.
  POSITION pos = m_docList.GetHeadPosition();
  while (pos) static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
  return static_cast<CDocument*>(const_cast<CPtrList&>(m_docList).GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  POSITION pos = m_docList.Find(pDoc);
  if (pos) m_docList.RemoveAt(pos);
}

// Auto-delete is held off while the frame is built, so a frame that fails and deletes itself does
// not take the document with it; the document is then deleted here.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = CreateNewDocument();
  if (!pDocument) return nullptr;
  BOOL bAutoDelete = pDocument->m_bAutoDelete;
  pDocument->m_bAutoDelete = FALSE;  // a frame that fails must not delete it
  CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
  pDocument->m_bAutoDelete = bAutoDelete;
  if (!pFrame) {
    delete pDocument;
    return nullptr;
  }
  if (!lpszPathName) {
    SetDefaultTitle(pDocument);
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      pFrame->DestroyWindow();
      return nullptr;
    }
    // The untitled count rises only after OnNewDocument succeeds, so a failed new document does
    // not use up a number.
    ++m_nUntitledCount;
  } else {
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      pFrame->DestroyWindow();
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName);
  }
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// The title is the document name plus the next untitled number: "Text" with a count of 0 gives
// "Text1".
void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) {
    const char* untitled = AfxLookupString(AFX_IDS_UNTITLED);
    name = untitled ? untitled : "Untitled";
  }
  CString title;
  title.Format("%s%u", name.c_str(), m_nUntitledCount + 1);
  pDocument->SetTitle(title);
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

// BEFORE_START_POSITION stands for the one document; a single GetNextDoc returns it and sets the
// position to null.
POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  return m_pOnlyDoc ? BEFORE_START_POSITION : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* doc = rPos == BEFORE_START_POSITION ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

// The single document must be saved or discarded first; if the user cancels, nothing is opened and
// the current document stays.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  if (m_pOnlyDoc) {
    if (!m_pOnlyDoc->SaveModified()) return nullptr;
    m_pOnlyDoc->OnCloseDocument();
  }
  CDocument* pDocument = CreateNewDocument();
  if (!pDocument) return nullptr;
  BOOL bAutoDelete = pDocument->m_bAutoDelete;
  pDocument->m_bAutoDelete = FALSE;
  CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
  pDocument->m_bAutoDelete = bAutoDelete;
  if (!pFrame) {
    delete pDocument;
    return nullptr;
  }
  BOOL ok = lpszPathName ? pDocument->OnOpenDocument(lpszPathName) : pDocument->OnNewDocument();
  if (!ok) {
    pFrame->DestroyWindow();
    return nullptr;
  }
  if (lpszPathName) pDocument->SetPathName(lpszPathName);
  else SetDefaultTitle(pDocument);
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// A single-document template has one untitled document at a time, so its title carries no number.
void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  const char* untitled = AfxLookupString(AFX_IDS_UNTITLED);
  pDocument->SetTitle(untitled ? untitled : "Untitled");
}
