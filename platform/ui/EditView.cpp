/*
 * Implements the view's edit-control side: the window style, the text's byte length, the selected
 * text, raw reading and writing of the text, and routing the edit commands to the control. A
 * change the control reports marks the document modified before the notification goes on to the
 * parent.
 */
#include "platform/ui/EditView.h"

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClasses.h"

IMPLEMENT_DYNCREATE(CEditView, CCtrlView)

const DWORD CEditView::dwStyleDefault =
    AFX_WS_DEFAULT_VIEW | WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE | ES_NOHIDESEL;

CEditView::CEditView() : CCtrlView(WC_EDIT, dwStyleDefault) {}

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs) {
  // The default style is set again before the base class fills cs.
  m_dwDefaultStyle = dwStyleDefault;
  return CCtrlView::PreCreateWindow(cs);
}

UINT CEditView::GetBufferLength() const { return static_cast<UINT>(GetWindowTextLength()); }

void CEditView::GetSelectedText(CString& strResult) const {
  int nStart = 0, nEnd = 0;
  GetEditCtrl().GetSel(nStart, nEnd);
  CString text;
  GetWindowText(text);
  // GetSel's positions index the text as GetWindowText returns it, so a selection from 3 to 7
  // gives the four characters starting at 3, and an empty selection gives an empty string.
  strResult = text.Mid(nStart, nEnd - nStart);
}

void CEditView::SerializeRaw(CArchive& ar) {
  if (ar.IsStoring()) {
    CString text;
    GetWindowText(text);
    // Only the text's bytes are written, without a length or a terminating zero.
    ar.Write(text.c_str(), static_cast<UINT>(text.GetLength()));
    return;
  }
  ReadText(ar);
}

void CEditView::Serialize(CArchive& ar) { SerializeRaw(ar); }

BOOL CEditView::OnEditChange() {
  if (CDocument* pDoc = GetDocument()) pDoc->SetModifiedFlag();
  return FALSE;  // the parent may want it too
}

// EN_CHANGE comes back to the view itself. Cut and clear need a selection in a writable edit, copy
// needs a selection, paste needs something on the clipboard, and select all needs text.
BEGIN_MESSAGE_MAP(CEditView, CCtrlView)
  ON_CONTROL_REFLECT_EX(EN_CHANGE, OnEditChange)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
  ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
  ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedSelWritable)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedSel)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateNeedSelWritable)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateNeedClip)
  ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateNeedText)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
END_MESSAGE_MAP()
