/*
 * Shows and edits text through the view's own rich edit window: GetRichEditCtrl wraps that window,
 * and each format, find, print and file operation goes to it as rich edit messages. Find and Find
 * Next share m_strFind, m_bCase and m_bWord, which every search updates, and m_pFindDialog, the
 * single modeless dialog, which is cleared when the dialog terminates or the view is destroyed.
 * Printing must run OnBeginPrinting, then OnPrepareDC and OnPrint for each page, then
 * OnEndPrinting. Along the way it builds m_aPageStart, the start of each page, by laying out pages
 * in order. Saving streams the text out as plain bytes.
 */
#include "platform/ui/RichEditView.h"

#include <QPaintDevice>

#include <cstring>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/ui/Frame.h"
#include "platform/ui/EditView.h"
#include "platform/ui/FindReplaceDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"

IMPLEMENT_DYNCREATE(CRichEditView, CCtrlView)

namespace {

// Device pixels at dpi as twips.
LONG MulDivTwips(int pixels, int dpi) { return dpi > 0 ? static_cast<LONG>(int64_t(pixels) * 1440 / dpi) : 0; }

// Registered at static initialisation, so the message map's ON_REGISTERED_MESSAGE entry can route
// Find dialog notifications by this id.
const UINT g_nFindMsg = RegisterWindowMessage(FINDMSGSTRING);

// Stream-out callback: writes all cb bytes to the archive in dwCookie; if the archive throws, it
// reports zero bytes written and a nonzero result, which ends the stream as an error.
DWORD CALLBACK_WriteToFile(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb) {
  try {
    reinterpret_cast<CArchive*>(dwCookie)->Write(pbBuff, static_cast<UINT>(cb));
  } catch (CException* e) {
    e->Delete();
    *pcb = 0;
    return 1;
  }
  *pcb = cb;
  return 0;
}

}  // namespace

// The margins are 1800 twips (1.25 inch) left and right and 1440 (1 inch) top and bottom; cbSize
// is filled so the control accepts the cached format structures.
CRichEditView::CRichEditView()
    : CCtrlView(RICHEDIT_CLASS, AFX_WS_DEFAULT_VIEW | WS_HSCROLL | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE |
                                    ES_NOHIDESEL),
      m_rectMargin(1800, 1440, 1800, 1440) {
  m_charformat.cbSize = sizeof m_charformat;
  m_paraformat.cbSize = sizeof m_paraformat;
}

CRichEditView::~CRichEditView() = default;

BOOL CRichEditView::PreCreateWindow(CREATESTRUCT& cs) {
  // Without a horizontal scroll the text wraps at the window's edge.
  if (m_nWordWrap == WrapNone) m_dwDefaultStyle |= WS_HSCROLL | ES_AUTOHSCROLL;
  return CCtrlView::PreCreateWindow(cs);
}

int CRichEditView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CCtrlView::OnCreate(lpcs) == -1) return -1;
  // Without this mask the parent would receive neither EN_CHANGE nor EN_SELCHANGE.
  GetRichEditCtrl().SetEventMask(ENM_SELCHANGE | ENM_CHANGE | ENM_SCROLL);
  return 0;
}

void CRichEditView::OnInitialUpdate() {
  CCtrlView::OnInitialUpdate();
  // Text placed during the initial update does not count as a user modification.
  GetRichEditCtrl().SetModify(FALSE);
}

// The dialog is detached (pointer cleared, owner nulled) before it is destroyed, so nothing it
// sends while closing reaches this view.
void CRichEditView::OnDestroy() {
  if (m_pFindDialog) {
    CFindReplaceDialog* pDlg = m_pFindDialog;
    m_pFindDialog = nullptr;
    pDlg->m_fr.hwndOwner = nullptr;
    pDlg->DestroyWindow();
  }
  CCtrlView::OnDestroy();
}

// The reference is to a member that the next call overwrites.
CHARFORMAT& CRichEditView::GetCharFormatSelection() {
  GetRichEditCtrl().GetSelectionCharFormat(m_charformat);
  return m_charformat;
}

void CRichEditView::SetCharFormat(CHARFORMAT cf) {
  cf.cbSize = sizeof cf;
  GetRichEditCtrl().SetSelectionCharFormat(cf);
}

PARAFORMAT& CRichEditView::GetParaFormatSelection() {
  GetRichEditCtrl().GetParaFormat(m_paraformat);
  return m_paraformat;
}

void CRichEditView::SetParaFormat(PARAFORMAT& pf) {
  pf.cbSize = sizeof pf;
  GetRichEditCtrl().SetParaFormat(pf);
}

// The undo history is emptied after the text is cleared, so the clearing itself cannot be undone.
void CRichEditView::DeleteContents() {
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  SetWindowText("");
  ctrl.EmptyUndoBuffer();
  ctrl.SetModify(FALSE);
}

// A null device with line width 1 turns wrapping off, and 0 wraps at the window;
// WrapToTargetDevice takes the window branch here.
void CRichEditView::WrapChanged() {
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  if (m_nWordWrap == WrapNone) ctrl.SetTargetDevice(nullptr, 1);
  else ctrl.SetTargetDevice(nullptr, 0);
}

BOOL CRichEditView::FindText(LPCTSTR lpszFind, BOOL bCase, BOOL bWord, BOOL bNext) {
  if (!lpszFind || !*lpszFind) return FALSE;
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  DWORD dwFlags = FR_DOWN | (bCase ? FR_MATCHCASE : 0) | (bWord ? FR_WHOLEWORD : 0);
  CHARRANGE sel{0, 0};
  ctrl.GetSel(sel);
  LONG nLength = ctrl.GetTextLength();
  // Every match from position from to position to, in order.
  auto matches = [&](LONG from, LONG to) {
    std::vector<CHARRANGE> found;
    FINDTEXTEX ft{{from, to}, lpszFind, {0, 0}};
    while (ft.chrg.cpMin <= to && ctrl.FindText(dwFlags, &ft) >= 0) {
      found.push_back(ft.chrgText);
      ft.chrg.cpMin = ft.chrgText.cpMin + 1;
    }
    return found;
  };
  CHARRANGE hit{-1, -1};
  if (bNext) {
    // Starting one past a non-empty selection's start skips the match already selected: with
    // 10..13 selected the search begins at 11, while a caret at 5 searches from 5.
    LONG start = sel.cpMin != sel.cpMax ? sel.cpMin + 1 : sel.cpMin;
    FINDTEXTEX ft{{start, nLength}, lpszFind, {0, 0}};
    if (ctrl.FindText(dwFlags, &ft) >= 0) {
      hit = ft.chrgText;
    } else {
      // Wrap-around: a second search over the whole text, from 0.
      ft.chrg = CHARRANGE{0, nLength};
      if (ctrl.FindText(dwFlags, &ft) >= 0) hit = ft.chrgText;
    }
  } else {
    // Searching up: with matches at 2, 8 and 15 and a selection starting at 8, the last one before
    // it (2) wins; with the selection at 1 none precedes it, so the last match (15) is taken.
    std::vector<CHARRANGE> all = matches(0, nLength);
    for (const CHARRANGE& m : all) {
      if (m.cpMin < sel.cpMin) hit = m;
    }
    if (hit.cpMin < 0 && !all.empty()) hit = all.back();
  }
  if (hit.cpMin < 0) return FALSE;
  ctrl.SetSel(hit);
  return TRUE;
}

void CRichEditView::OnFindNext(LPCTSTR lpszFind, BOOL bNext, BOOL bCase, BOOL bWord) {
  // The search is remembered even when it fails, for Find Next and the dialog's next opening.
  m_strFind = lpszFind ? lpszFind : "";
  m_bCase = bCase;
  m_bWord = bWord;
  if (!FindText(lpszFind, bCase, bWord, bNext)) OnTextNotFound(lpszFind);
}

void CRichEditView::OnTextNotFound(LPCTSTR) { MessageBeep(MB_ICONHAND); }

void CRichEditView::OnEditFind() {
  if (m_pFindDialog) {
    m_pFindDialog->SetActiveWindow();
    return;
  }
  CString strFind = GetRichEditCtrl().GetSelText();
  // A selection over several lines is not a useful search text.
  if (strFind.IsEmpty() || strFind.Find('\n') >= 0 || strFind.Find('\r') >= 0) strFind = m_strFind;
  // Stored only once Create succeeds; on failure the dialog is deleted and no dialog is recorded.
  auto* pDlg = new CFindReplaceDialog;
  DWORD dwFlags = FR_DOWN | (m_bCase ? FR_MATCHCASE : 0) | (m_bWord ? FR_WHOLEWORD : 0);
  if (!pDlg->Create(TRUE, strFind, nullptr, dwFlags, this)) {
    delete pDlg;
    return;
  }
  m_pFindDialog = pDlg;
}

void CRichEditView::OnEditRepeat() {
  if (m_strFind.IsEmpty()) {
    OnEditFind();
    return;
  }
  // Find Next always searches down.
  OnFindNext(m_strFind, TRUE, m_bCase, m_bWord);
}

LRESULT CRichEditView::OnFindReplaceCmd(WPARAM, LPARAM lParam) {
  CFindReplaceDialog* pDlg = CFindReplaceDialog::GetNotifier(lParam);
  if (!pDlg) return 0;
  if (pDlg->IsTerminating()) {
    // Clears the pointer only when the closing dialog is the one this view opened.
    if (pDlg == m_pFindDialog) m_pFindDialog = nullptr;
    return 0;
  }
  if (pDlg->FindNext()) {
    OnFindNext(pDlg->GetFindString(), pDlg->SearchDown(), pDlg->MatchCase(), pDlg->MatchWholeWord());
  }
  return 0;
}

void CRichEditView::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&ar), 0, CALLBACK_WriteToFile};
    GetRichEditCtrl().StreamOut(SF_TEXT, es);
    return;
  }
  ReadText(ar);
}

void CRichEditView::OnUpdateNeedFind(CCmdUI* pCmdUI) {
  pCmdUI->Enable(GetRichEditCtrl().GetTextLength() != 0 && !m_strFind.IsEmpty());
}

// Device pixels become twips through 64-bit arithmetic: 4960 px at 600 dpi gives 11904, so with
// the default margins rc spans 1800..10104. A DC without a paint device returns the text length,
// which ends pagination.
long CRichEditView::PrintPage(CDC* pDC, long nStart, BOOL bDisplay) {
  HDC hdc = AfxHandleOfDC(pDC);
  QPainter* painter = nullptr;
  QPaintDevice* device = AfxPaintDeviceOfDC(hdc, &painter);
  if (!device) return GetRichEditCtrl().GetTextLength();
  const LONG width = MulDivTwips(device->width(), device->logicalDpiX());
  const LONG height = MulDivTwips(device->height(), device->logicalDpiY());
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = hdc;
  fr.rcPage = RECT{0, 0, width, height};
  fr.rc = RECT{m_rectMargin.left, m_rectMargin.top, width - m_rectMargin.right, height - m_rectMargin.bottom};
  // Margins that leave no room print on the whole page.
  if (fr.rc.right - fr.rc.left < 720 || fr.rc.bottom - fr.rc.top < 720) fr.rc = fr.rcPage;
  // cpMax -1 lays out up to the end of the text.
  fr.chrg = CHARRANGE{static_cast<LONG>(nStart), -1};
  return GetRichEditCtrl().FormatRange(&fr, bDisplay);
}

void CRichEditView::OnBeginPrinting(CDC*, CPrintInfo*) { m_aPageStart.assign(1, 0); }

void CRichEditView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CCtrlView::OnPrepareDC(pDC, pInfo);
  if (!pInfo) return;
  if (m_aPageStart.empty()) m_aPageStart.assign(1, 0);
  const long length = GetRichEditCtrl().GetTextLength();
  // Pages before the first one asked for are laid out, not printed.
  while (m_aPageStart.size() < pInfo->m_nCurPage && m_aPageStart.back() < length) {
    const long next = PrintPage(pDC, m_aPageStart.back(), FALSE);
    m_aPageStart.push_back(next > m_aPageStart.back() ? next : length);
  }
  const UINT page = pInfo->m_nCurPage;
  // Page 1 always prints, even for empty text. A later page prints only when its start is known
  // and lies before the end: with starts 0, 3000, 6100 and length 6100, page 3 stops printing.
  pInfo->m_bContinuePrinting = page >= 1 && page <= m_aPageStart.size() && page <= pInfo->GetMaxPage() &&
                               (page == 1 || m_aPageStart[page - 1] < length);
}

void CRichEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  const UINT page = pInfo->m_nCurPage;
  if (page < 1 || page > m_aPageStart.size()) return;
  const long start = m_aPageStart[page - 1];
  const long next = PrintPage(pDC, start, TRUE);
  // Extends the table only when this page was the last known one, so printing pages in order
  // builds it as it goes.
  if (m_aPageStart.size() == page) m_aPageStart.push_back(next > start ? next : GetRichEditCtrl().GetTextLength());
}

void CRichEditView::OnEndPrinting(CDC*, CPrintInfo*) {
  // A null range frees the layout the control kept across the FormatRange calls.
  GetRichEditCtrl().FormatRange(nullptr, FALSE);
  m_aPageStart.clear();
}

BEGIN_MESSAGE_MAP(CRichEditView, CCtrlView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
  ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
  ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
  ON_COMMAND(ID_EDIT_FIND, OnEditFind)
  ON_COMMAND(ID_EDIT_REPEAT, OnEditRepeat)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedSelWritable)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedSel)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateNeedSelWritable)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateNeedClip)
  ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateNeedText)
  ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateNeedText)
  ON_UPDATE_COMMAND_UI(ID_EDIT_REPEAT, OnUpdateNeedFind)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
  ON_REGISTERED_MESSAGE(g_nFindMsg, OnFindReplaceCmd)
END_MESSAGE_MAP()
