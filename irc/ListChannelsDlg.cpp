/*
 * Runs the modal request dialog for a channel list, the nicknames on channels or a WHO search.
 * OnInitDialog picks the caption by mode and, for a WHO search, swaps the channel and size rows
 * for the matching text and the operators check box. DoDataExchange reads the boxes back. OnOK has
 * BuildRequest turn them into a command line, which it hands to the session document's
 * RunListCommand unless a list is already bound to the connection.
 */
#include "irc/ListChannelsDlg.h"

#include "irc/IrcDialogCommands.h"
#include "irc/IrcDialogHelpers.h"
#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"

namespace {

constexpr char kRemoveSpaces[] = "Please remove space(s).";

}  // namespace

CListChannelsDlg::CListChannelsDlg(CWnd* pParent, CIRCDoc* pDoc, int nMode, const char* pszMatching)
    : CDialog(IDD_IRC_LIST_CHANNELS, pParent),
      m_nMode(nMode),
      m_pDoc(pDoc),
      m_strInitialMatching(pszMatching ? pszMatching : "") {}

// Without a frame, or without the frame's session, no dialog opens.
void RunListChannelsDialog(CIRCMDIChildWnd* pFrame, int nMode, const char* pszMatching) {
  if (!pFrame || !pFrame->GetSessionDoc()) return;
  CListChannelsDlg dlg(pFrame, pFrame->GetSessionDoc(), nMode, pszMatching);
  dlg.DoModal();
}

BOOL CListChannelsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  IrcCenterWindow(this);
  static const UINT kCaptions[] = {IDS_IRC_LIST_CHANNELS, IDS_IRC_LIST_NICKNAMES, IDS_IRC_LIST_WHO};
  // A mode outside 0 to 2 gets the channel list caption.
  SetWindowText(AfxLoadString(kCaptions[m_nMode >= 0 && m_nMode <= 2 ? m_nMode : 0]));
  // Three characters, the same limit DoDataExchange checks for both size boxes.
  if (auto* pMax = static_cast<CEdit*>(GetDlgItem(IDC_IRC_LIST_MAX))) pMax->SetLimitText(3);
  if (auto* pMin = static_cast<CEdit*>(GetDlgItem(IDC_IRC_LIST_MIN))) pMin->SetLimitText(3);
  // Channel lists and nickname lists keep the template's layout; only the WHO search rearranges
  // it.
  if (m_nMode != MODE_WHO) {
    GotoDlgCtrl(GetDlgItem(IDC_IRC_LIST_CHANNEL));
    return FALSE;
  }
  for (UINT nID : {IDC_IRC_LIST_CHANNEL, IDC_IRC_LIST_CHANNEL_LABEL, IDC_IRC_LIST_MAX, IDC_IRC_LIST_MAX_LABEL,
                   IDC_IRC_LIST_MIN, IDC_IRC_LIST_MIN_LABEL})
    if (CWnd* pWnd = GetDlgItem(static_cast<int>(nID))) pWnd->ShowWindow(SW_HIDE);
  for (UINT nID : {IDC_IRC_LIST_MATCHING, IDC_IRC_LIST_MATCHING_LABEL, IDC_IRC_LIST_OPERATORS})
    if (CWnd* pWnd = GetDlgItem(static_cast<int>(nID))) pWnd->ShowWindow(SW_SHOW);
  // The options box holds two rows now: the matching text and the check box.
  if (CWnd* pOptions = GetDlgItem(IDC_IRC_LIST_OPTIONS); pOptions && GetDlgItem(IDC_IRC_LIST_MAX)) {
    CRect box, lastRow;
    pOptions->GetWindowRect(&box);
    GetDlgItem(IDC_IRC_LIST_MAX)->GetWindowRect(&lastRow);
    ScreenToClient(&box);
    // The box keeps its place and width and loses one row's height plus 10; a box 100 high with a
    // row 20 high becomes 70 high.
    pOptions->SetWindowPos(nullptr, 0, 0, box.Width(), box.Height() - (lastRow.bottom - lastRow.top) - 10,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The WHO search opens with the matching text given to the constructor, or an empty box when
  // that was null.
  m_strMatching = m_strInitialMatching;
  SetDlgItemText(IDC_IRC_LIST_MATCHING, m_strMatching);
  GotoDlgCtrl(GetDlgItem(IDC_IRC_LIST_MATCHING));
  return FALSE;
}

void CListChannelsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_LIST_CHANNEL, m_strChannel);
  DDV_MaxBytes(pDX, m_strChannel, kIrcChannelBytes);
  DDX_Text(pDX, IDC_IRC_LIST_MATCHING, m_strMatching);
  DDV_MaxChars(pDX, m_strMatching, 100);
  DDX_Text(pDX, IDC_IRC_LIST_MAX, m_strMaximum);
  DDV_MaxChars(pDX, m_strMaximum, 3);
  DDX_Text(pDX, IDC_IRC_LIST_MIN, m_strMinimum);
  DDV_MaxChars(pDX, m_strMinimum, 3);
  DDX_Check(pDX, IDC_IRC_LIST_OPERATORS, m_bOperatorsOnly);
}

CString CListChannelsDlg::BuildRequest() {
  // For a list, answering No returns empty, so OnOK returns and the dialog stays open.
  if (m_nMode != MODE_WHO) {
    if (m_pDoc->ShowMessageId(this, IDS_IRC_DOWNLOAD_LIST, MB_YESNO | MB_ICONQUESTION,
                              AfxLoadString(IDS_IRC_CONFIRMATION)) != IDYES)
      return CString();
    return IrcBuildListCommand(m_nMode, m_strChannel, m_strMaximum, m_strMinimum);
  }
  // Each failed check explains itself, moves the focus to the matching box and returns empty, so
  // the dialog stays open for a correction.
  switch (IrcCheckWhoText(m_strMatching)) {
    case IrcWhoCheck::Incomplete:
      AfxMessageBox(IDS_IRC_COMMAND_INCOMPLETE, MB_OK | MB_ICONINFORMATION);
      break;
    case IrcWhoCheck::Spaces:
      AfxMessageBox(kRemoveSpaces, MB_OK | MB_ICONINFORMATION);
      break;
    case IrcWhoCheck::Empty:
      AfxMessageBox(IDS_IRC_ENTER_INFORMATION, MB_OK | MB_ICONINFORMATION);
      break;
    case IrcWhoCheck::Ok:
      return IrcBuildWhoCommand(m_strMatching, m_bOperatorsOnly != 0);
  }
  GotoDlgCtrl(GetDlgItem(IDC_IRC_LIST_MATCHING));
  return CString();
}

void CListChannelsDlg::OnOK() {
  if (!m_pDoc || !UpdateData(TRUE)) return;
  const CString command = BuildRequest();
  if (command.IsEmpty()) return;
  // A busy connection gets a notice instead of the command, and the dialog closes either way.
  if (m_pDoc->m_bListBound)
    AfxMessageBox(IDS_IRC_CONNECTION_BUSY, MB_OK | MB_ICONINFORMATION);
  else
    m_pDoc->RunListCommand(command);
  EndDialog(IDOK);
}
