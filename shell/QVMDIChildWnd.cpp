#include "shell/QVMDIChildWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/Clipboard.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Splitter.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CQVMDIChildWnd, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CQVMDIChildWnd, CMDIChildWnd)
ON_WM_MDIACTIVATE()
ON_WM_ENTERIDLE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_MESSAGE(WM_TOOLBAR_CHANGED, OnToolbarChanged)
END_MESSAGE_MAP()

CQVMDIChildWnd::CQVMDIChildWnd() = default;

CQVMDIChildWnd::~CQVMDIChildWnd() = default;

BOOL CQVMDIChildWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CQVMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // No service window's document is a file: the framework's own Save and
  // Save As (the main window's Ctrl+S) would write its empty contents over
  // a file of the user's. They are off here; each window saves what it
  // shows through its own commands.
  if (nID == ID_FILE_SAVE || nID == ID_FILE_SAVE_AS) {
    if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      if (pExtra) static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
      return TRUE;
    }
    return pHandlerInfo == nullptr;
  }
  return CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CQVMDIChildWnd::ActivateFrame(int nCmdShow) {
  CMDIChildWnd::ActivateFrame(nCmdShow);
  // Laid out for the size it is shown at (maximized, or as it was saved).
  if (m_bPanesKeptUsable || !m_hWnd) return;
  m_bPanesKeptUsable = TRUE;
  KeepPanesUsable();
}

void CQVMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CMDIChildWnd::OnSize(nType, cx, cy);
  // The panes saved in a small window would stay slivers in a large one.
  if (nType == SIZE_MAXIMIZED && m_bPanesKeptUsable) KeepPanesUsable();
}

BOOL CQVMDIChildWnd::LoadToolbar() { return FALSE; }

void CQVMDIChildWnd::ApplyToolTips() {}

LRESULT CQVMDIChildWnd::OnToolbarChanged(WPARAM wParam, LPARAM) {
  LRESULT result = TRUE;
  if (wParam) {
    result = LoadToolbar();
    if (result) RecalcLayout(TRUE);
  }
  ApplyToolTips();
  return result;
}

void CQVMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
  CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
  if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->RebuildInternetMenu();
}

void CQVMDIChildWnd::OnEnterIdle(UINT nWhy, CWnd* pWho) { CFrameWnd::OnEnterIdle(nWhy, pWho); }

void CQVMDIChildWnd::OnClose() {
  CMDIChildWnd::OnClose();
  // Still here: the window (its document's save question) refused.
  if (m_hWnd) {
    if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->OnChildCloseRefused();
  }
}

void CQVMDIChildWnd::OnDestroy() {
  // A question about the window's work means nothing once the window has
  // gone (its send completed, say): it is not left over another window.
  if (IsAsking()) AfxEndMessageBoxesOf(m_hWnd);
  CMDIChildWnd::OnDestroy();
}

int CQVMDIChildWnd::AskAboutWork(LPCTSTR lpszText, UINT nType, UINT nIDPrompt) {
  // Another request may close the window while the box is up; the object
  // then stays until this returns, so that the check below is safe.
  CWndHandlerScope keep(this);
  ++m_nAsking;
  const int nAnswer = AfxShowMessageBox(m_hWnd, lpszText, nullptr, nType, nIDPrompt);
  --m_nAsking;
  if (!m_hWnd || IsDeletePending()) return kClosedWhileAsking;
  return nAnswer;
}

// Edit-menu helpers of a combo box's edit field.

namespace {

CWnd* ComboEdit(CComboBox& combo) { return combo.m_hWnd ? combo.GetWindow(GW_CHILD) : nullptr; }

}  // namespace

void ComboUpdateUndo(CComboBox& combo, CCmdUI* pCmdUI) {
  CWnd* pEdit = ComboEdit(combo);
  pCmdUI->Enable(pEdit && pEdit->SendMessage(EM_CANUNDO) != 0);
}

void ComboUpdateCutCopy(CComboBox& combo, CCmdUI* pCmdUI) {
  DWORD sel = combo.m_hWnd ? combo.GetEditSel() : static_cast<DWORD>(CB_ERR);
  pCmdUI->Enable(sel != static_cast<DWORD>(CB_ERR) && HIWORD(sel) != LOWORD(sel));
}

void ComboUpdatePaste(CComboBox&, CCmdUI* pCmdUI) { pCmdUI->Enable(IsClipboardFormatAvailable(CF_TEXT)); }

void ComboUpdateSelectAll(CComboBox& combo, CCmdUI* pCmdUI) {
  CWnd* pEdit = ComboEdit(combo);
  pCmdUI->Enable(pEdit && pEdit->SendMessage(EM_LINELENGTH, 0) != 0);
}

void ComboUndo(CComboBox& combo) {
  if (CWnd* pEdit = ComboEdit(combo)) pEdit->SendMessage(WM_UNDO);
}

void ComboSelectAll(CComboBox& combo) {
  if (combo.m_hWnd) combo.SetEditSel(0, -1);
}

// Edit-menu helpers of an edit control.

void EditUpdateUndo(CEdit& edit, CCmdUI* pCmdUI) {
  pCmdUI->Enable(edit.m_hWnd && edit.SendMessage(EM_CANUNDO) != 0);
}

void EditUpdateCutCopy(CEdit& edit, CCmdUI* pCmdUI) {
  // The positions in full: the packed result is -1 once a position passes
  // 65535, which would hide a selection far into a long text.
  DWORD start = 0, end = 0;
  if (edit.m_hWnd)
    edit.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  pCmdUI->Enable(start != end);
}

void EditUpdatePaste(CEdit&, CCmdUI* pCmdUI) { pCmdUI->Enable(IsClipboardFormatAvailable(CF_TEXT)); }

void EditUpdateSelectAll(CEdit& edit, CCmdUI* pCmdUI) {
  pCmdUI->Enable(edit.m_hWnd && edit.SendMessage(EM_LINELENGTH, 0) > 0);
}

void EditSelectAll(CEdit& edit) {
  if (edit.m_hWnd) edit.SetSel(0, -1, FALSE);
}

void CQVMDIChildWnd::ApplySavedPlacement(CREATESTRUCT& cs, const char* pszSection, const char* pszSizeKey,
                                         const char* pszMaximizeKey) {
  if (!IsSavedMaximized(pszSection, pszMaximizeKey))
    ApplySavedWindowRect(cs, ReadIni(pszSection, pszSizeKey, ""));
}

BOOL CQVMDIChildWnd::IsSavedMaximized(const char* pszSection, const char* pszMaximizeKey) {
  return std::atoi(ReadIni(pszSection, pszMaximizeKey, "0")) == 1;
}

void CQVMDIChildWnd::ApplySavedWindowRect(CREATESTRUCT& cs, const char* pszSize) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!pszSize || std::sscanf(pszSize, "%d %d %d %d", &left, &top, &right, &bottom) != 4 ||
      right - left <= 80 || bottom - top <= 80)
    return;
  // Into the MDI client's coordinates: it lies below the launch bar, or
  // beside it when the bar is docked on a side.
  CSuiteAppBase* pApp = GetSuiteApp();
  const int nBarWidth = pApp ? pApp->GetLaunchBarWidth() : 0;
  const int nBarHeight = pApp ? pApp->GetLaunchBarHeight() : 0;
  if (nBarWidth >= nBarHeight) {
    cs.x = left - 2 * ::GetSystemMetrics(SM_CXBORDER);
    cs.y = top - nBarHeight;
  } else {
    cs.x = left - nBarWidth;
    cs.y = top - 2 * ::GetSystemMetrics(SM_CYBORDER);
  }
  cs.cx = std::max(right - left, kMinSavedWidth);
  cs.cy = std::max(bottom - top, kMinSavedHeight);
  // Saved in another arrangement (a larger main window, another screen):
  // all of it inside the MDI client, which otherwise scrolls.
  CRect client;
  if (!cs.hwndParent || !::GetClientRect(cs.hwndParent, &client) || client.IsRectEmpty()) return;
  cs.cx = std::min<int>(cs.cx, client.Width());
  cs.cy = std::min<int>(cs.cy, client.Height());
  cs.x = std::clamp<int>(cs.x, 0, client.Width() - cs.cx);
  cs.y = std::clamp<int>(cs.y, 0, client.Height() - cs.cy);
}

void CQVMDIChildWnd::SaveWindowPlacement(const char* pszSection, const char* pszSizeKey,
                                         const char* pszMaximizeKey) {
  CRect rect;
  GetWindowRect(&rect);
  if (CWnd* pMain = AfxGetMainWnd()) pMain->ScreenToClient(&rect);
  CString size;
  size.Format("%d %d %d %d", static_cast<int>(rect.left), static_cast<int>(rect.top),
              static_cast<int>(rect.left + std::max<int>(rect.Width(), kMinSavedWidth)),
              static_cast<int>(rect.top + std::max<int>(rect.Height(), kMinSavedHeight)));
  WriteIni(pszSection, pszSizeKey, size);
  // A window behind a maximized one belongs to a maximized layout: it comes
  // forward maximized, so it is saved so whichever window closes first.
  BOOL bLayoutMaximized = FALSE;
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->MDIGetActive(&bLayoutMaximized);
  WriteIni(pszSection, pszMaximizeKey, IsZoomed() || IsIconic() || bLayoutMaximized ? "1" : "0");
}

int CQVMDIChildWnd::ReadPaneSize(const char* pszSection, const char* pszKey, int nDefault) {
  int nSize = std::atoi(ReadIni(pszSection, pszKey, ""));
  return nSize < kMinSavedPane ? nDefault : nSize;
}

void CQVMDIChildWnd::WritePaneSize(const char* pszSection, const char* pszKey, int nSize) {
  CString text;
  text.Format("%d", std::max(nSize, kMinSavedPane));
  WriteIni(pszSection, pszKey, text);
}

namespace {

// The size of the first of two panes that share extent pixels: what it has,
// but each of the two at least its share.
int FitFirstPane(int nFirst, int nExtent) {
  if (nExtent <= 0) return nFirst;
  const int nShare = std::min(nExtent / 2, std::max(CQVMDIChildWnd::kMinPaneShare, nExtent / 5));
  return std::clamp(nFirst, nShare, nExtent - nShare);
}

}  // namespace

void CQVMDIChildWnd::KeepSplitUsable(CSplitterWnd& splitter) {
  if (!splitter.GetSafeHwnd()) return;
  CRect client;
  splitter.GetClientRect(&client);
  int cur = 0, min = 0;
  if (splitter.GetRowCount() == 2 && splitter.GetColumnCount() == 1) {
    splitter.GetRowInfo(0, cur, min);
    const int fitted = FitFirstPane(cur, client.Height() - splitter.m_cySplitter);
    if (fitted == cur) return;
    splitter.SetRowInfo(0, fitted, min);
  } else if (splitter.GetRowCount() == 1 && splitter.GetColumnCount() == 2) {
    splitter.GetColumnInfo(0, cur, min);
    const int fitted = FitFirstPane(cur, client.Width() - splitter.m_cxSplitter);
    if (fitted == cur) return;
    splitter.SetColumnInfo(0, fitted, min);
  } else {
    return;
  }
  splitter.RecalcLayout();
}
