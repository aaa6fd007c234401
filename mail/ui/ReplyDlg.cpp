/*
 * Asks how to reply. Each time it opens, "include original" starts checked and "reply to all"
 * unchecked. OK stores each box as 1 or 0 in the caller's CReplyOptions when one was given.
 */
#include "mail/ui/ReplyDlg.h"

#include "platform/ui/Button.h"

namespace {

constexpr UINT kIncludeOriginal = 1130;
constexpr UINT kReplyToAll = 1131;

}  // namespace

CReplyDlg::CReplyDlg(CReplyOptions* pOptions, CWnd* pParent) : CDialog(IDD, pParent), m_pOptions(pOptions) {}

BOOL CReplyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  CheckDlgButton(kReplyToAll, BST_UNCHECKED);
  CheckDlgButton(kIncludeOriginal, BST_CHECKED);
  return TRUE;
}

void CReplyDlg::OnOK() {
  if (m_pOptions) {
    m_pOptions->includeOriginal = IsDlgButtonChecked(kIncludeOriginal) == BST_CHECKED;
    m_pOptions->replyToAll = IsDlgButtonChecked(kReplyToAll) == BST_CHECKED;
  }
  EndDialog(IDOK);
}
