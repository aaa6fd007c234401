#include "irc/JoinChannelDlg.h"

#include "irc/IrcDialogHelpers.h"
#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"

BEGIN_MESSAGE_MAP(CJoinChannelDlg, CDialog)
ON_BN_CLICKED(IDC_IRC_JOIN_DOWNLOAD, OnDownloadList)
END_MESSAGE_MAP()

CJoinChannelDlg::CJoinChannelDlg(CWnd* pParent, CIRCDoc* pDoc)
    : CDialog(IDD_IRC_JOIN, pParent), m_pDoc(pDoc) {
  if (m_pDoc) {
    m_strChannel = m_pDoc->m_joinRequest.strChannel;
    m_strPassword = m_pDoc->m_joinRequest.strKey;
  }
}

int RunJoinChannelDialog(CWnd* pParent, CIRCDoc* pDoc) {
  CJoinChannelDlg dlg(pParent, pDoc);
  return static_cast<int>(dlg.DoModal());
}

void CJoinChannelDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_JOIN_CHANNEL, m_strChannel);
  DDV_MaxBytes(pDX, m_strChannel, kIrcChannelBytes);
  DDX_Text(pDX, IDC_IRC_JOIN_PASSWORD, m_strPassword);
  DDV_MaxChars(pDX, m_strPassword, 36);
}

BOOL CJoinChannelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  IrcCenterWindow(this);
  if (CWnd* pChannel = GetDlgItem(IDC_IRC_JOIN_CHANNEL)) pChannel->SetFocus();
  return FALSE;
}

void CJoinChannelDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_pDoc) {
    // The channel offered (the window's, one taken from us) is asked for in
    // its own bytes while the box still shows it.
    m_strChannel = IrcNameFromBox(m_strChannel, m_pDoc->m_joinRequest.strChannel);
    m_strPassword = IrcNameFromBox(m_strPassword, m_pDoc->m_joinRequest.strKey);
  }
  if (m_strChannel.IsEmpty()) {
    AfxMessageBox(IDS_IRC_ENTER_CHANNEL, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* pChannel = GetDlgItem(IDC_IRC_JOIN_CHANNEL)) pChannel->SetFocus();
    return;
  }
  // What is not a channel name would go out as a JOIN of anything (a line
  // meant for another window, typed before the dialog came up).
  if (m_pDoc && !m_pDoc->IsJoinableChannel(m_strChannel)) {
    AfxMessageBox(IDS_IRC_NOT_A_CHANNEL, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* pChannel = GetDlgItem(IDC_IRC_JOIN_CHANNEL)) {
      pChannel->SetFocus();
      pChannel->SendMessage(EM_SETSEL, 0, -1);
    }
    return;
  }
  if (m_pDoc) {
    m_pDoc->ClearJoinRequest();
    // The blank goes in also without a password.
    m_pDoc->m_joinRequest.strCommand = "/JOIN " + m_strChannel + " " + m_strPassword;
    m_pDoc->m_joinRequest.strChannel = m_strChannel;
    m_pDoc->m_joinRequest.strKey = m_strPassword;
  }
  EndDialog(IDOK);
}

void CJoinChannelDlg::OnDownloadList() {
  if (!m_pDoc) return;
  if (m_pDoc->ShowMessageId(this, IDS_IRC_DOWNLOAD_LIST, MB_YESNO | MB_ICONQUESTION,
                            AfxLoadString(IDS_IRC_CONFIRMATION)) != IDYES)
    return;
  if (m_pDoc->m_bListBound)
    AfxMessageBox(IDS_IRC_CONNECTION_BUSY, MB_OK | MB_ICONINFORMATION);
  else
    m_pDoc->RunListCommand("/LIST");
  // The join request stays empty: no JOIN follows.
  m_pDoc->ClearJoinRequest();
  EndDialog(IDOK);
}
