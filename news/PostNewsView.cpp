// The post window's body editor: the body file, quoting, Save and Print
// Posting, and the Edit menu over the editor and the header bar's fields.

#include "news/PostNewsView.h"

#include <cstdio>
#include <string>
#include <vector>

#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsStrings.h"
#include "news/PostNewsText.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/QVMDIChildWnd.h"

// The message map sends ID_POST_DELETE to the Cut handler and to its update handler, so Delete
// also puts the selection on the clipboard; every Edit command goes to whichever of the editor or
// a header-bar edit has the focus.
IMPLEMENT_DYNCREATE(CPostNewsView, CRichEditView)

BEGIN_MESSAGE_MAP(CPostNewsView, CRichEditView)
ON_WM_RBUTTONDOWN()
ON_WM_CLOSE()
ON_COMMAND(ID_POST_SAVE, OnSavePosting)
ON_COMMAND(ID_POST_PRINT, OnPrintPosting)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_POST_DELETE, OnEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_POST_SELECT_ALL, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCutCopy)
ON_UPDATE_COMMAND_UI(ID_POST_DELETE, OnUpdateEditCutCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCutCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_UPDATE_COMMAND_UI(ID_POST_SELECT_ALL, OnUpdateEditSelectAll)
END_MESSAGE_MAP()

CPostNewsDoc* CPostNewsView::GetPostDoc() const { return dynamic_cast<CPostNewsDoc*>(m_pDocument); }

// Empty because the rich edit control paints its own text.
void CPostNewsView::OnDraw(CDC*) {}

void CPostNewsView::OnInitialUpdate() {
  CRichEditView::OnInitialUpdate();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  // CFM_BOLD and CFM_ITALIC are in the mask while dwEffects stays zero, so the default text is
  // explicitly neither bold nor italic.
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC;
  // yHeight is in twips: 8 × 20 = 160 twips, an 8-point font.
  cf.yHeight = 8 * 20;
  std::snprintf(cf.szFaceName, sizeof cf.szFaceName, "%s", "Courier New");
  GetRichEditCtrl().SetDefaultCharFormat(cf);
}

// The body file ---------------------------------------------------------------------------

CPostNewsView::BodyResult CPostNewsView::WriteBodyFile(CString& strPath) {
  // An empty editor makes no file, even when a signature is wanted.
  if (GetRichEditCtrl().GetTextLength() <= 0) return BodyResult::Empty;
  CPostNewsDoc* pDoc = GetPostDoc();
  // Without a post document, the global outbox folder is used.
  const CString folder = pDoc ? pDoc->m_strOutboxFolder : GetOutboxFolder();
  std::string text;
  // Display lines are written whole, however long: nothing typed is cut.
  for (const CString& line : AfxEditDisplayLines(m_hWnd)) {
    text += line.str();
    // Lines that already end in '\n' are kept as they are; every other line, including an empty
    // one, gets CR LF.
    if (line.IsEmpty() || line[line.GetLength() - 1] != '\n') text += "\r\n";
  }
  if (pDoc && pDoc->m_bIncludeSignature) {
    std::string signature;
    // An unreadable signature file leaves the body without the CR LF CR LF separator.
    if (ReadNewsFile(AfxPathJoin(g_DataDir, "NEWS/QVSIGN"), signature)) {
      text += "\r\n\r\n";
      text += signature;
    }
  }
  for (;;) {
    CString path = MakeUniqueFileName(folder);
    if (path.IsEmpty()) return BodyResult::Failed;
    // Made exclusively: a name taken meanwhile is skipped, never written over.
    std::FILE* pFile = std::fopen(path, "wbx");
    if (!pFile) {
      // The name was taken after MakeUniqueFileName checked it, so the loop asks for the next
      // name; any other open failure gives Failed.
      if (AfxFileExists(path)) continue;
      return BodyResult::Failed;
    }
    const bool bOk = std::fwrite(text.data(), 1, text.size(), pFile) == text.size();
    // fclose is checked too, because buffered data can fail to reach the disk at close; a partial
    // file is removed so that nothing is left behind.
    if (std::fclose(pFile) != 0 || !bOk) {
      RemoveNewsFile(path);
      return BodyResult::Failed;
    }
    strPath = path;
    return BodyResult::Written;
  }
}

void CPostNewsView::QuoteArticle(const char* pszText, size_t nLength, const char* pszMessageId,
                                 const char* pszAuthor) {
  if (!pszText || nLength == 0) return;
  CRichEditCtrl& edit = GetRichEditCtrl();
  // Redraw is off while the text is replaced and the caret is moved, then the view is repainted
  // once.
  SetRedraw(FALSE);
  SetWindowText(QuoteArticleText(pszText, nLength, pszMessageId, pszAuthor));
  // Clearing the undo buffer keeps Undo from bringing back the text that the quote replaced.
  edit.EmptyUndoBuffer();
  SetFocus();
  const long nEnd = edit.GetTextLength();
  // The caret goes to the end, after the blank line that follows the quote.
  edit.SetSel(nEnd, nEnd);
  SetRedraw(TRUE);
  Invalidate();
}

// Save and Print Posting ---------------------------------------------------------------------

namespace {

// The EDITSTREAM callback receives the CFile through the cookie; a nonzero return with *pcb = 0
// tells StreamOut to stop after a write error.
DWORD WriteToFile(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb) {
  auto* pFile = reinterpret_cast<CFile*>(dwCookie);
  try {
    pFile->Write(pbBuff, static_cast<UINT>(cb));
  } catch (CFileException* e) {
    e->Delete();
    *pcb = 0;
    return 1;
  }
  *pcb = cb;
  return 0;
}

}  // namespace

BOOL CPostNewsView::SavePosting(const char* pszPath) {
  CFile file;
  CFileException error;
  // modeCreate without modeNoTruncate empties an existing file; a failed open is reported to the
  // user here.
  if (!file.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) {
    error.ReportError();
    return FALSE;
  }
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&file), 0, &WriteToFile};
  // SF_TEXT streams plain text, without RTF codes.
  GetRichEditCtrl().StreamOut(SF_TEXT, es);
  try {
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
  }
  return TRUE;
}

void CPostNewsView::OnSavePosting() {
  CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.*) | *.* ||",
                  this);
  const CString title = AfxLoadString(IDS_POST_SAVE_TITLE);
  // lpstrTitle points into title, which must stay alive until DoModal returns.
  dlg.m_ofn.lpstrTitle = title;
  if (dlg.DoModal() != IDOK) return;
  // The result is not needed because SavePosting has already reported a failed open.
  SavePosting(dlg.GetPathName());
}

void CPostNewsView::OnPrintPosting() { OnFilePrint(); }

// The Edit menu -------------------------------------------------------------------------------

bool CPostNewsView::EditorHasFocus() const {
  CWnd* pFocus = CWnd::GetFocus();
  // Focus is compared by window handle, because GetFocus may return a temporary CWnd object.
  return pFocus && pFocus->m_hWnd == m_hWnd;
}

CEdit* CPostNewsView::FocusedBarEdit() const {
  CWnd* pFocus = CWnd::GetFocus();
  auto* pFrame = dynamic_cast<CPostNewsMDIChildWnd*>(GetParentFrame());
  // Null when the view is not in a post frame or the focus is outside the header bar's edits, and
  // then the Edit commands do nothing.
  return pFocus && pFrame ? pFrame->FindBarEdit(pFocus->m_hWnd) : nullptr;
}

// The editor takes priority; a header-bar edit acts only when the editor lacks the focus, and with
// neither focused the command is ignored.
void CPostNewsView::OnEditUndo() {
  if (EditorHasFocus())
    CRichEditView::OnEditUndo();
  else if (CEdit* pEdit = FocusedBarEdit())
    pEdit->Undo();
}

void CPostNewsView::OnEditCut() {
  if (EditorHasFocus())
    CRichEditView::OnEditCut();
  else if (CEdit* pEdit = FocusedBarEdit())
    pEdit->Cut();
}

void CPostNewsView::OnEditCopy() {
  if (EditorHasFocus())
    CRichEditView::OnEditCopy();
  else if (CEdit* pEdit = FocusedBarEdit())
    pEdit->Copy();
}

void CPostNewsView::OnEditPaste() {
  if (EditorHasFocus())
    CRichEditView::OnEditPaste();
  else if (CEdit* pEdit = FocusedBarEdit())
    pEdit->Paste();
}

void CPostNewsView::OnEditSelectAll() {
  if (EditorHasFocus())
    GetRichEditCtrl().SetSel(0, -1);
  else if (CEdit* pEdit = FocusedBarEdit())
    EditSelectAll(*pEdit);
}

void CPostNewsView::OnUpdateEditUndo(CCmdUI* pCmdUI) {
  // Enabled only for the editor: the header bar's edits never enable Undo here.
  pCmdUI->Enable(EditorHasFocus() && GetRichEditCtrl().CanUndo());
}

void CPostNewsView::OnUpdateEditCutCopy(CCmdUI* pCmdUI) {
  if (EditorHasFocus()) {
    long nStart = 0, nEnd = 0;
    GetRichEditCtrl().GetSel(nStart, nEnd);
    // An empty selection, where start equals end, disables Cut, Copy and Delete.
    pCmdUI->Enable(nStart != nEnd);
  } else if (CEdit* pEdit = FocusedBarEdit()) {
    EditUpdateCutCopy(*pEdit, pCmdUI);
  } else {
    pCmdUI->Enable(FALSE);
  }
}

void CPostNewsView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  // Paste needs both a focused field and CF_TEXT on the clipboard.
  pCmdUI->Enable((EditorHasFocus() || FocusedBarEdit()) && IsClipboardFormatAvailable(CF_TEXT));
}

void CPostNewsView::OnUpdateEditSelectAll(CCmdUI* pCmdUI) {
  pCmdUI->Enable(EditorHasFocus() || FocusedBarEdit());
}

// The empty handler replaces the default right-click handling in the editor.
void CPostNewsView::OnRButtonDown(UINT, CPoint) {}

// The empty handler means WM_CLOSE sent to the view does not close it.
void CPostNewsView::OnClose() {}
