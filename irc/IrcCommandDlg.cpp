/*
 * One modal dialog serves nine command kinds, each a row of kKinds that gives its caption and the
 * string id of its note. RunIrcCommandDialog builds the dialog for a frame's document and window
 * slot. Only after DoModal returns IDOK does it call Run, which opens a conversation or runs the
 * built command line for that slot. Inside the dialog, OnInitDialog shows the boxes the kind needs
 * and DoDataExchange reads them within their byte and character limits. OnOK then resolves the
 * channel box, validates the input and ends the dialog.
 */
#include "irc/IrcCommandDlg.h"

#include "irc/IrcDialogCommands.h"
#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "platform/core/StringTable.h"
#include "platform/ui/DDX.h"

namespace {

constexpr char kNoNick[] = "Please input a nickname first.";
constexpr char kNoChannel[] = "Please input a channel name first.";

// Ties a command kind to its dialog caption and the string id of the note shown above the boxes.
struct KindRow {
  int nKind;
  const char* pszCaption;
  UINT nNote;
};

constexpr KindRow kKinds[] = {
    {IRC_COMMAND_QUERY, "Private Conversation", IDS_IRC_NOTE_QUERY},
    {IRC_COMMAND_INVITE, "IRC Command - INVITE", IDS_IRC_NOTE_INVITE},
    {IRC_COMMAND_KICK, "IRC Command - KICK", IDS_IRC_NOTE_KICK},
    {IRC_COMMAND_WHOIS, "IRC Command - WHOIS", IDS_IRC_NOTE_WHOIS},
    {IRC_COMMAND_WHOWAS, "IRC Command - WHOWAS", IDS_IRC_NOTE_WHOWAS},
    {IRC_COMMAND_GIVE_OP, "IRC Command - MODE +o", IDS_IRC_NOTE_GIVE_OP},
    {IRC_COMMAND_TAKE_OP, "IRC Command - MODE -o", IDS_IRC_NOTE_TAKE_OP},
    {IRC_COMMAND_GIVE_VOICE, "IRC Command - MODE +v", IDS_IRC_NOTE_GIVE_VOICE},
    {IRC_COMMAND_TAKE_VOICE, "IRC Command - MODE -v", IDS_IRC_NOTE_TAKE_VOICE},
};

// Linear search; a kind not in kKinds gives null, so RunIrcCommandDialog returns without a dialog
// and SetupKind leaves the template as it is.
const KindRow* FindKind(int nKind) {
  for (const KindRow& row : kKinds)
    if (row.nKind == nKind) return &row;
  return nullptr;
}

}  // namespace

CIrcCommandDlg::CIrcCommandDlg(CWnd* pParent, CIRCDoc* pDoc, int t, int nKind)
    : CDialog(IDD_IRC_COMMAND, pParent), m_pDoc(pDoc), m_nWindow(t), m_nKind(nKind) {}

// The dialog object stays on the stack after DoModal returns, so Run can still read the fields
// that OK stored.
void RunIrcCommandDialog(CIRCMDIChildWnd* pFrame, int nKind) {
  if (!pFrame || !pFrame->GetSessionDoc() || !FindKind(nKind)) return;
  CIRCDoc* pDoc = pFrame->GetSessionDoc();
  CIrcCommandDlg dlg(pFrame, pDoc, pFrame->GetWindowSlot(), nKind);
  if (dlg.DoModal() != IDOK) return;
  // The dialog is gone and has given the keyboard back to the frame: only
  // now may a conversation window open, or it would lose the keyboard to
  // the frame behind it and the first line typed would go there.
  dlg.Run();
}

// A query opens from the nick alone; every other kind goes through IrcBuildCommandLine and runs
// for the window slot the dialog was opened from.
void CIrcCommandDlg::Run() {
  if (!m_pDoc) return;
  if (m_nKind == IRC_COMMAND_QUERY)
    m_pDoc->OpenQuery(m_strNick, 0);
  else
    m_pDoc->RunCommand(IrcBuildCommandLine(m_nKind, m_strNick, m_strChannel, m_strComment), m_nWindow);
}

// Hidden boxes are also disabled, so they cannot take the focus while out of sight.
void CIrcCommandDlg::SetupKind() {
  const KindRow* pRow = FindKind(m_nKind);
  if (!pRow) return;
  SetWindowText(pRow->pszCaption);
  SetDlgItemText(IDC_IRC_COMMAND_NOTE, AfxLoadString(pRow->nNote));
  const bool bChannel = IrcCommandNeedsChannel(m_nKind);
  const bool bComment = m_nKind == IRC_COMMAND_KICK;
  const struct {
    UINT nID;
    bool bShown;
  } boxes[] = {{IDC_IRC_COMMAND_CHANNEL_LABEL, bChannel},
               {IDC_IRC_COMMAND_CHANNEL, bChannel},
               {IDC_IRC_COMMAND_COMMENT_LABEL, bComment},
               {IDC_IRC_COMMAND_COMMENT, bComment}};
  for (const auto& box : boxes) {
    CWnd* pWnd = GetDlgItem(static_cast<int>(box.nID));
    if (!pWnd) continue;
    pWnd->ShowWindow(box.bShown ? SW_SHOW : SW_HIDE);
    pWnd->EnableWindow(box.bShown);
  }
  // The comment is the last row: without it the dialog ends above it.
  CWnd* pComment = GetDlgItem(IDC_IRC_COMMAND_COMMENT);
  CWnd* pChannel = GetDlgItem(IDC_IRC_COMMAND_CHANNEL);
  if (!bComment && pComment && pChannel) {
    CRect comment, channel, window;
    pComment->GetWindowRect(&comment);
    pChannel->GetWindowRect(&channel);
    GetWindowRect(&window);
    // The height drops by the distance between the tops of the comment and channel boxes, which is
    // one row: with tops at 150 and 120, the window shrinks by 30 pixels.
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - (comment.top - channel.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // For channel kinds, the box starts with the slot's channel name; the same text is kept in
  // m_strWindowChannel so that OnOK can pass both to IrcNameFromBox.
  if (bChannel && m_pDoc) m_strChannel = m_strWindowChannel = m_pDoc->GetSlotName(m_nWindow);
}

BOOL CIrcCommandDlg::OnInitDialog() {
  // SetupKind runs before the base initialization, so m_strChannel already holds the window's
  // channel by then.
  SetupKind();
  CDialog::OnInitDialog();
  GotoDlgCtrl(GetDlgItem(IDC_IRC_COMMAND_NICK));
  // Focus is put on the nick box by hand, and FALSE is returned, as a dialog does when it sets the
  // focus itself.
  return FALSE;
}

void CIrcCommandDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_COMMAND_CHANNEL, m_strChannel);
  // A channel name and a kick comment go to the server in bytes: together
  // with the nick they always fit one line.
  DDV_MaxBytes(pDX, m_strChannel, kIrcChannelBytes);
  DDX_Text(pDX, IDC_IRC_COMMAND_NICK, m_strNick);
  // Nicks are limited to nine characters, the length RFC 1459 allows.
  DDV_MaxChars(pDX, m_strNick, 9);
  DDX_Text(pDX, IDC_IRC_COMMAND_COMMENT, m_strComment);
  DDV_MaxBytes(pDX, m_strComment, kIrcCommentBytes);
}

// Called only from OnOK, after m_pDoc has been checked. If the first check reports WhoisAll, the
// user is asked: Yes keeps the dialog open, and any other answer checks again with the flag set. A
// WhoisAll still reported after that is shown as an invalid nick.
BOOL CIrcCommandDlg::Validate() {
  IrcCommandCheck check = IrcCheckCommandInput(m_nKind, m_strNick, m_strChannel, false);
  if (check == IrcCommandCheck::WhoisAll) {
    if (m_pDoc->ShowMessageId(this, IDS_IRC_WHOIS_ALL, MB_YESNO | MB_ICONWARNING, "Warning") == IDYES)
      return FALSE;
    check = IrcCheckCommandInput(m_nKind, m_strNick, m_strChannel, true);
  }
  switch (check) {
    case IrcCommandCheck::Ok:
      return TRUE;
    case IrcCommandCheck::NoNick:
      m_pDoc->ShowMessage(this, kNoNick, MB_OK | MB_ICONINFORMATION);
      break;
    case IrcCommandCheck::WhoisAll:
    case IrcCommandCheck::InvalidNick:
      m_pDoc->ShowMessageId(this, IDS_IRC_INVALID_NICK, MB_OK | MB_ICONINFORMATION);
      break;
    case IrcCommandCheck::MultipleNicks:
      m_pDoc->ShowMessageId(this, IDS_IRC_MULTIPLE_NAMES, MB_OK | MB_ICONINFORMATION);
      GotoDlgCtrl(GetDlgItem(IDC_IRC_COMMAND_NICK));
      break;
    case IrcCommandCheck::MultipleChannels:
      m_pDoc->ShowMessageId(this, IDS_IRC_MULTIPLE_NAMES, MB_OK | MB_ICONINFORMATION);
      GotoDlgCtrl(GetDlgItem(IDC_IRC_COMMAND_CHANNEL));
      break;
    case IrcCommandCheck::NoChannel:
      m_pDoc->ShowMessage(this, kNoChannel, MB_OK | MB_ICONINFORMATION);
      break;
  }
  return FALSE;
}

void CIrcCommandDlg::OnOK() {
  // A failed exchange keeps the dialog open. The channel is resolved before Validate, so the
  // checks see the name that will be used.
  if (!m_pDoc || !UpdateData(TRUE)) return;
  m_strChannel = IrcNameFromBox(m_strChannel, m_strWindowChannel);
  if (!Validate()) return;
  EndDialog(IDOK);
}
