/*
 * Shows a text read-only in a modeless dialog. DocSourceHead cuts a text down to the part that is
 * shown. The constructor creates the window over the main window, and OnInitDialog fills the rich
 * edit and drops its own copy of the text. OnSize and Layout keep the text filling the client area
 * above a centred OK button. OK and Cancel destroy the window, and PostNcDestroy then deletes the
 * object, so the object must be heap-allocated.
 */
#include "web/DocSourceDialog.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/WinApp.h"

CString DocSourceHead(const char* pData, size_t nLength, size_t* pnShown) {
  // A null pData shows nothing. Otherwise the search covers at most 1 MiB of the text.
  const size_t nMost = pData ? std::min(nLength, kDocSourceMostBytes) : 0;
  const auto* pNul = nMost ? static_cast<const char*>(std::memchr(pData, 0, nMost)) : nullptr;
  size_t nShown = pNul ? size_t(pNul - pData) : nMost;
  // A UTF-8 character that goes on past the cut is left out whole; bytes
  // that are no such character (a page in another code) stay as they are.
  if (!pNul) nShown = AfxUtf8CutAt(std::string_view(pData, nLength), nShown);
  *pnShown = nShown;
  return CString(pData, static_cast<int>(nShown));
}

BEGIN_MESSAGE_MAP(CDocSourceDialog, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDocSourceDialog::CDocSourceDialog(const CString& text) : CDialog(IDD_DOC_SOURCE), m_strText(text) {
  if (!Create(IDD_DOC_SOURCE, AfxGetMainWnd())) TRACE("Document source window could not be made\n");
}

BOOL CDocSourceDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  if (auto* pText = static_cast<CRichEditCtrl*>(GetDlgItem(IDC_DOC_SOURCE_TEXT))) {
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_FACE | CFM_SIZE;
    cf.yHeight = 8 * 20;  // 8 points, in twips
    std::strncpy(cf.szFaceName, "Courier New", LF_FACESIZE - 1);
    pText->SetDefaultCharFormat(cf);
    pText->SetWindowText(m_strText);
  }
  // The control now holds the text, so the dialog's copy is freed.
  m_strText.Empty();
  CRect rc;
  GetClientRect(&rc);
  Layout(rc.Width(), rc.Height());
  // The reader starts at the top with nothing selected.
  if (auto* pText = static_cast<CRichEditCtrl*>(GetDlgItem(IDC_DOC_SOURCE_TEXT))) {
    pText->SetFocus();
    pText->SetSel(0, 0);
    // FALSE keeps the focus that was just set instead of letting the dialog move it to its first
    // control.
    return FALSE;
  }
  return TRUE;
}

void CDocSourceDialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) Layout(cx, cy);
}

void CDocSourceDialog::Layout(int cx, int cy) {
  CWnd* pText = GetDlgItem(IDC_DOC_SOURCE_TEXT);
  CWnd* pOK = GetDlgItem(IDOK);
  if (!pText || !pOK) return;
  CRect rcOK;
  pOK->GetWindowRect(&rcOK);
  int cxButton = rcOK.Width(), cyButton = rcOK.Height();
  // There are 2-pixel margins. For a 400 by 300 client area and a 75 by 23 button, the text is 396
  // by 271 at (2,2) and the button sits at (162,275).
  pText->MoveWindow(2, 2, cx - 4, cy - cyButton - 6);
  pOK->MoveWindow((cx - cxButton) / 2, cy - cyButton - 2, cxButton, cyButton);
}

void CDocSourceDialog::OnOK() { DestroyWindow(); }
void CDocSourceDialog::OnCancel() { DestroyWindow(); }
void CDocSourceDialog::PostNcDestroy() { delete this; }
