/*
 * Three modal dialogs for the user's own server settings, each opened through a Run function that
 * takes the session and window slot from a frame and does nothing without them. Each dialog reads
 * the session's state before the base OnInitDialog runs its data exchange, so the boxes open
 * filled. On OK it builds command lines that RunCommand runs for the window the dialog came from.
 * The user mode dialog sends only what changed and asks first; the away dialog posts or removes
 * the away mark; the nick dialog sends a NICK line.
 */
#include "irc/UserModeDlg.h"

#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "net/RectString.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"

namespace {

constexpr char kDefaultAway[] = "I will be back soon";
constexpr char kEnterAway[] = "Please enter your away message.";
constexpr char kNoNick[] = "Please input a nickname first.";
constexpr char kConfirmModes[] =
    "You have changed one or more user modes. Do you really want to make the change(s)?";

}  // namespace

// User Information --------------------------------------------------------------

CUserModeDlg::CUserModeDlg(CWnd* pParent, CIRCDoc* pDoc, int t)
    : CDialog(IDD_IRC_USER_MODE, pParent), m_pDoc(pDoc), m_nWindow(t) {}

void RunUserModeDialog(CIRCMDIChildWnd* pFrame) {
  if (!pFrame || !pFrame->GetSessionDoc()) return;
  CUserModeDlg dlg(pFrame, pFrame->GetSessionDoc(), pFrame->GetWindowSlot());
  dlg.DoModal();
}

// The session's modes come as a rectangle of flags: left is invisible, top server notices, right
// wallops and bottom operator, and any nonzero field counts as set. m_old keeps the first three so
// OnOK can send only the changes.
void CUserModeDlg::LoadModes() {
  m_strNick = m_strOldNick = m_pDoc->m_strNick;
  CRectString modes;
  m_pDoc->GetServerModes(modes);
  m_old.bInvisible = modes.m_rect.left != 0;
  m_old.bServerNotices = modes.m_rect.top != 0;
  m_old.bWallops = modes.m_rect.right != 0;
  m_bOperator = modes.m_rect.bottom != 0;
  m_bInvisible = m_old.bInvisible;
  m_bServerNotices = m_old.bServerNotices;
  m_bWallops = m_old.bWallops;
}

BOOL CUserModeDlg::OnInitDialog() {
  // Loading before the base call lets its data exchange fill the nick box and the check boxes.
  if (m_pDoc) LoadModes();
  CDialog::OnInitDialog();
  // The operator box is outside the data exchange: it is checked and enabled only when the session
  // reports operator mode, and OnOK never reads it.
  CheckDlgButton(IDC_IRC_USER_OPERATOR, m_bOperator ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* pOperator = GetDlgItem(IDC_IRC_USER_OPERATOR)) pOperator->EnableWindow(m_bOperator);
  return TRUE;
}

void CUserModeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_USER_NICK, m_strNick);
  DDV_MaxChars(pDX, m_strNick, 9);
  DDX_Check(pDX, IDC_IRC_USER_INVISIBLE, m_bInvisible);
  DDX_Check(pDX, IDC_IRC_USER_NOTICES, m_bServerNotices);
  DDX_Check(pDX, IDC_IRC_USER_WALLOPS, m_bWallops);
}

void CUserModeDlg::OnOK() {
  if (!m_pDoc || !UpdateData(TRUE)) return;
  CIrcUserModes now;
  now.bInvisible = m_bInvisible != 0;
  now.bServerNotices = m_bServerNotices != 0;
  now.bWallops = m_bWallops != 0;
  // The server may have renamed us while the dialog was up: a box left as
  // it was filled asks for no new nick, and the modes go to the nick we
  // have now.
  const CString nick = m_pDoc->m_strNick;
  const bool bNickKept = IrcNameFromBox(m_strNick, m_strOldNick) == m_strOldNick;
  // Only a changed nick is checked; one that IrcNickCutAtNonAscii rejects keeps the dialog open on
  // the nick box.
  if (!bNickKept && IrcNickCutAtNonAscii(m_strNick)) {
    m_pDoc->ShowMessageId(this, IDS_IRC_INVALID_NICK, MB_OK | MB_ICONINFORMATION);
    GotoDlgCtrl(GetDlgItem(IDC_IRC_USER_NICK));
    return;
  }
  const CString modeLine = IrcBuildUserModeLine(nick, m_old, now);
  const CString nickLine = bNickKept ? CString() : IrcBuildNickLine(IrcShown(nick), m_strNick);
  // When neither the modes nor the nick changed, the dialog closes without asking.
  if (modeLine.IsEmpty() && nickLine.IsEmpty()) {
    EndDialog(IDOK);
    return;
  }
  // Cancel keeps the dialog open, No closes it without sending, and Yes sends the lines.
  int nAnswer = m_pDoc->ShowMessage(this, kConfirmModes, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (nAnswer == IDCANCEL) return;
  if (nAnswer == IDYES) {
    // The mode line names the nick held now, so it goes before the nick line that renames it.
    if (!modeLine.IsEmpty()) m_pDoc->RunCommand(modeLine, m_nWindow);
    if (!nickLine.IsEmpty()) m_pDoc->RunCommand(nickLine, m_nWindow);
  }
  EndDialog(IDOK);
}

// Away ---------------------------------------------------------------------------

CAwayDlg::CAwayDlg(CWnd* pParent, CIRCDoc* pDoc, int t)
    : CDialog(IDD_IRC_AWAY, pParent), m_pDoc(pDoc), m_nWindow(t) {}

void RunAwayDialog(CIRCMDIChildWnd* pFrame) {
  if (!pFrame || !pFrame->GetSessionDoc()) return;
  CAwayDlg dlg(pFrame, pFrame->GetSessionDoc(), pFrame->GetWindowSlot());
  dlg.DoModal();
}

void CAwayDlg::LoadState() {
  CRectString modes;
  // Without a session the away text stays empty, and the dialog offers to post.
  if (m_pDoc) m_pDoc->GetServerModes(modes);
  auto* pBox = static_cast<CEdit*>(GetDlgItem(IDC_IRC_AWAY_MESSAGE));
  if (pBox) AfxEditLimitBytes(pBox->m_hWnd, kIrcCommentBytes);
  // A non-empty away text from the session means the mark is set: the text is shown read-only and
  // OK removes it. Otherwise OK posts, starting from kDefaultAway.
  m_bAwaySet = !modes.m_string.IsEmpty();
  if (m_bAwaySet) {
    m_strMessage = modes.m_string;
    SetDlgItemText(IDC_IRC_AWAY_NOTE, AfxLoadString(IDS_IRC_AWAY_SET));
    SetDlgItemText(IDOK, "Rem&ove");
    if (pBox) pBox->SetReadOnly(TRUE);
  } else {
    m_strMessage = kDefaultAway;
    SetDlgItemText(IDC_IRC_AWAY_NOTE, AfxLoadString(IDS_IRC_AWAY_POST));
    SetDlgItemText(IDOK, "P&ost");
  }
}

BOOL CAwayDlg::OnInitDialog() {
  LoadState();
  CDialog::OnInitDialog();
  // When away is set, returning TRUE lets the dialog place the default focus itself.
  if (m_bAwaySet) return TRUE;
  // The default message, ready to be typed over.
  GotoDlgCtrl(GetDlgItem(IDC_IRC_AWAY_MESSAGE));
  return FALSE;
}

void CAwayDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_AWAY_MESSAGE, m_strMessage);
  // The AWAY line counts bytes. Remove sends no text: one set longer
  // elsewhere must not stop it.
  if (!pDX->m_bSaveAndValidate || !m_bAwaySet) DDV_MaxBytes(pDX, m_strMessage, kIrcCommentBytes);
}

void CAwayDlg::OnOK() {
  if (!m_pDoc || !UpdateData(TRUE)) return;
  const CString command = IrcBuildAwayCommand(m_bAwaySet != 0, m_strMessage);
  // An empty command means there is no text to post; the dialog stays open with the message box
  // focused.
  if (command.IsEmpty()) {
    AfxShowMessageBox(m_hWnd, kEnterAway, nullptr, MB_OK, 0);
    GotoDlgCtrl(GetDlgItem(IDC_IRC_AWAY_MESSAGE));
    return;
  }
  m_pDoc->RunCommand(command, m_nWindow);
  EndDialog(IDOK);
}

// Nickname -------------------------------------------------------------------------

CNickDlg::CNickDlg(CWnd* pParent, CIRCDoc* pDoc, int t)
    : CDialog(IDD_IRC_NICK, pParent), m_pDoc(pDoc), m_nWindow(t) {}

void RunNickDialog(CIRCMDIChildWnd* pFrame) {
  if (!pFrame || !pFrame->GetSessionDoc()) return;
  CNickDlg dlg(pFrame, pFrame->GetSessionDoc(), pFrame->GetWindowSlot());
  dlg.DoModal();
}

BOOL CNickDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  GotoDlgCtrl(GetDlgItem(IDC_IRC_NICK_NEW));
  return FALSE;
}

void CNickDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_NICK_NEW, m_strNick);
  DDV_MaxChars(pDX, m_strNick, 9);
}

void CNickDlg::OnOK() {
  if (!m_pDoc || !UpdateData(TRUE)) return;
  // An empty or rejected nick keeps the dialog open with the box focused.
  if (m_strNick.IsEmpty()) {
    m_pDoc->ShowMessage(this, kNoNick, MB_OK | MB_ICONINFORMATION);
    GotoDlgCtrl(GetDlgItem(IDC_IRC_NICK_NEW));
    return;
  }
  if (IrcNickCutAtNonAscii(m_strNick)) {
    m_pDoc->ShowMessageId(this, IDS_IRC_INVALID_NICK, MB_OK | MB_ICONINFORMATION);
    GotoDlgCtrl(GetDlgItem(IDC_IRC_NICK_NEW));
    return;
  }
  m_pDoc->RunCommand("/NICK " + m_strNick, m_nWindow);
  EndDialog(IDOK);
}
