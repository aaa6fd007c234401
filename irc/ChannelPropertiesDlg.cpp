/*
 * Two modal dialogs for viewing and changing an IRC channel's properties. CChannelPropertiesDlg
 * reads the channel's state from the document when it opens and shows the topic, limit, key,
 * attributes and bans; an operator can press Change to open CChangeChannelDlg. That dialog loads
 * the same state, records bans added and removed, builds command text from the old and edited
 * settings, and hands settings, bans and commands back through ReturnChanges. Nothing is sent
 * until the properties dialog's OK runs the pending commands in its window slot.
 */
#include "irc/ChannelPropertiesDlg.h"

#include <algorithm>

#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "platform/core/List.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/ListBox.h"

namespace {

constexpr char kNotSet[] = "NOT SET";
constexpr char kNeedOperator[] = "Note: You need to be a channel operator to make changes.";
constexpr char kNotOperator[] = "You are not a channel operator!";
constexpr char kDiscardPending[] =
    "Your previous changes have not been submitted yet and will be erased. Do you want to continue?";
constexpr char kChangedNote[] =
    "Note: Channel properties have been changed. You need to select Submit to submit your changes.";
constexpr char kEnterBan[] = "Please enter a new ban mask.";
constexpr char kSelectBan[] = "Please select an item from the list.";
constexpr char kBadLimit[] = "Invalid input for User Limit. To remove user limit, just keep the field empty.";

// An empty topic, limit or key is shown as kNotSet; any other value is shown unchanged.
CString OrNotSet(const CString& text) { return text.IsEmpty() ? CString(kNotSet) : text; }

// Copies the document's ban list for the channel into a vector, keeping the list's head-to-tail
// order.
std::vector<CString> ChannelBans(CIRCDoc& doc, const CString& channel) {
  CStringList list;
  doc.GetChannelBans(channel, list);
  std::vector<CString> bans;
  for (POSITION pos = list.GetHeadPosition(); pos;) bans.push_back(list.GetNext(pos));
  return bans;
}

// A case-insensitive lookup that returns end() when the mask is absent; it keeps m_added and
// m_removed free of masks that differ only in case.
std::vector<CString>::iterator FindNoCase(std::vector<CString>& masks, const CString& mask) {
  return std::find_if(masks.begin(), masks.end(),
                      [&](const CString& m) { return m.CompareNoCase(mask) == 0; });
}

// The settings a channel's record stands for.
CIrcChannelSettings SettingsOf(const CIrcChannelState& state) {
  CIrcChannelSettings settings;
  settings.strTopic = state.strTopic;
  IrcFlagsFromModes(state.strModes, settings);
  // A limit of 0 stays an empty string, so it reads as not set; a limit of 25 becomes "25".
  if (state.nLimit != 0) settings.strLimit.Format("%d", state.nLimit);
  settings.strKey = state.strKey;
  return settings;
}

}  // namespace

// Channel Properties ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChannelPropertiesDlg, CDialog)
ON_BN_CLICKED(IDC_IRC_PROPS_CHANGE, OnChange)
END_MESSAGE_MAP()

CChannelPropertiesDlg::CChannelPropertiesDlg(CWnd* pParent, CIRCDoc* pDoc, int t)
    : CDialog(IDD_IRC_CHANNEL_PROPERTIES, pParent), m_pDoc(pDoc), m_nWindow(t) {
  // The channel name comes from the document's slot t; without a document it stays empty.
  if (m_pDoc) m_strChannel = m_pDoc->GetSlotName(t);
}

void RunChannelPropertiesDialog(CIRCMDIChildWnd* pFrame) {
  CIRCDoc* pDoc = pFrame ? pFrame->GetSessionDoc() : nullptr;
  if (!pDoc) return;
  const int t = pFrame->GetWindowSlot();
  if (pDoc->IsSlotLeft(t)) {
    // The channel was taken from us: it has no properties of ours to show.
    CString text;
    text.Format(AfxLoadString(IDS_IRC_NO_LONGER_IN), IrcShown(pDoc->GetSlotName(t)).c_str());
    pDoc->ShowMessage(pFrame, text, MB_OK | MB_ICONINFORMATION);
    return;
  }
  CChannelPropertiesDlg dlg(pFrame, pDoc, t);
  dlg.DoModal();
}

// Rebuilds the displayed settings from m_state and refetches the bans, so m_state must already be
// filled by GetModeOther.
void CChannelPropertiesDlg::DeriveDisplay() {
  m_settings = SettingsOf(m_state);
  m_bans = ChannelBans(*m_pDoc, m_strChannel);
}

void CChannelPropertiesDlg::ShowAttributes() {
  SetDlgItemText(IDC_IRC_PROPS_CHANNEL, m_strChannel);
  SetDlgItemText(IDC_IRC_PROPS_TOPIC, OrNotSet(m_settings.strTopic));
  SetDlgItemText(IDC_IRC_PROPS_LIMIT, OrNotSet(m_settings.strLimit));
  SetDlgItemText(IDC_IRC_PROPS_PASSWORD, OrNotSet(m_settings.strKey));
  SetDlgItemText(IDC_IRC_PROPS_ATTRIBUTES, IrcChannelAttributes(m_settings));
  // Refills the box from m_bans, so after ReturnChanges it shows the edited list rather than the
  // channel's current one.
  if (auto* pBans = static_cast<CListBox*>(GetDlgItem(IDC_IRC_PROPS_BANS))) {
    pBans->ResetContent();
    for (const CString& mask : m_bans) pBans->AddString(mask);
  }
}

BOOL CChannelPropertiesDlg::OnInitDialog() {
  if (m_pDoc) {
    m_pDoc->GetModeOther(m_strChannel, m_state);
    DeriveDisplay();
  }
  ShowAttributes();
  // A non-operator gets a read-only view: Cancel is hidden, Change is disabled and the note
  // explains why.
  if (!m_state.bOp) {
    if (CWnd* pCancel = GetDlgItem(IDCANCEL)) pCancel->ShowWindow(SW_HIDE);
    if (CWnd* pChange = GetDlgItem(IDC_IRC_PROPS_CHANGE)) pChange->EnableWindow(FALSE);
    SetDlgItemText(IDC_IRC_PROPS_NOTE, kNeedOperator);
  }
  CDialog::OnInitDialog();
  return TRUE;
}

void CChannelPropertiesDlg::OnChange() {
  if (!m_pDoc) return;
  if (!m_state.bOp) {
    m_pDoc->ShowMessage(this, kNotOperator, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // A second Change would replace the commands still waiting to be submitted, so the user must
  // answer Yes; No is the default button.
  if (!m_strPending.IsEmpty()) {
    if (m_pDoc->ShowMessage(this, kDiscardPending, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2,
                            "Warning") != IDYES)
      return;
    m_strPending.Empty();
  }
  // The change dialog calls ReturnChanges before it ends with IDOK, so m_strPending is filled only
  // when it produced commands; a change with no differences ends with IDCANCEL.
  CChangeChannelDlg dlg(this);
  const bool bOk = dlg.DoModal() == IDOK;
  if (bOk && !m_strPending.IsEmpty()) {
    SetDlgItemText(IDC_IRC_PROPS_NOTE, kChangedNote);
    SetDlgItemText(IDOK, "&Submit");
    ShowAttributes();
    return;
  }
  // Reaching this point means nothing is pending, so the note is cleared and OK is relabelled
  // Close.
  SetDlgItemText(IDC_IRC_PROPS_NOTE, "");
  SetDlgItemText(IDOK, "&Close");
}

// Called from CChangeChannelDlg::OnOK with the edited settings, the ban box's rows and the command
// text.
void CChannelPropertiesDlg::ReturnChanges(const CIrcChannelSettings& settings,
                                          const std::vector<CString>& bans, const CString& commands) {
  m_settings = settings;
  m_bans = bans;
  m_strPending = commands;
}

void CChannelPropertiesDlg::OnOK() {
  // Pending commands are run through the document in this dialog's window slot only when OK
  // (labelled Submit) is pressed.
  if (m_pDoc && !m_strPending.IsEmpty()) m_pDoc->RunCommand(m_strPending, m_nWindow);
  EndDialog(IDOK);
}

// Change Channel Properties -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CChangeChannelDlg, CDialog)
ON_BN_CLICKED(IDC_IRC_CHANGE_ADD_BAN, OnAddBan)
ON_BN_CLICKED(IDC_IRC_CHANGE_DELETE_BAN, OnDeleteBan)
END_MESSAGE_MAP()

CChangeChannelDlg::CChangeChannelDlg(CChannelPropertiesDlg* pParent)
    : CDialog(IDD_IRC_CHANGE_CHANNEL, pParent),
      m_pProperties(pParent),
      m_pDoc(pParent ? pParent->GetSessionDoc() : nullptr),
      m_strChannel(pParent ? pParent->GetChannel() : CString()) {}

void CChangeChannelDlg::LoadState() {
  // The channel name reported by the state takes precedence; otherwise the name from the parent
  // dialog stays.
  m_strChannel = m_state.strChannel.IsEmpty() ? m_strChannel : m_state.strChannel;
  m_old = SettingsOf(m_state);
  m_nOldLimit = m_state.nLimit;
  m_strTopic = m_old.strTopic;
  m_strLimit = m_old.strLimit;
  m_strKey = m_old.strKey;
  m_bInviteOnly = m_old.bInviteOnly;
  m_bModerated = m_old.bModerated;
  m_bTopicByOps = m_old.bTopicByOps;
  m_bOutsideAllowed = m_old.bOutsideAllowed;
  // Radio index 0 is IRC_VISIBILITY_PUBLIC; for example, IRC_VISIBILITY_PUBLIC + 1 selects the
  // second button.
  m_nVisibilityIndex = m_old.nVisibility - IRC_VISIBILITY_PUBLIC;
  // Each load starts with empty edit lists, so only changes made in this dialog are sent.
  m_added.clear();
  m_removed.clear();
  m_listed = m_pDoc ? ChannelBans(*m_pDoc, m_strChannel) : std::vector<CString>();
  if (auto* pBans = static_cast<CListBox*>(GetDlgItem(IDC_IRC_CHANGE_BANS))) {
    pBans->ResetContent();
    // Each row knows its mask (1 + its place in m_listed): two masks the
    // box shows alike (Latin-1 and UTF-8 of one name) keep their own bytes.
    for (size_t i = 0; i < m_listed.size(); ++i)
      pBans->SetItemData(pBans->AddString(m_listed[i]), static_cast<DWORD_PTR>(i + 1));
  }
}

// Item data from 1 to m_listed.size() maps a row back to its stored mask; a row with data outside
// that range, such as one OnAddBan adds without setting data, falls back to the box's text.
CString CChangeChannelDlg::BanAt(CListBox& bans, int nRow) const {
  const DWORD_PTR nListed = bans.GetItemData(nRow);
  if (nListed > 0 && nListed <= m_listed.size()) return m_listed[nListed - 1];
  CString mask;
  bans.GetText(nRow, mask);
  return mask;
}

// UpdateData(TRUE) runs DoDataExchange and fails when validation fails; the channel and key are
// then passed through IrcNameFromBox together with the values loaded from the state.
BOOL CChangeChannelDlg::ReadBoxes() {
  if (!UpdateData(TRUE)) return FALSE;
  m_strChannel = IrcNameFromBox(m_strChannel, m_state.strChannel);
  m_strKey = IrcNameFromBox(m_strKey, m_old.strKey);
  return TRUE;
}

// Members are filled before CDialog::OnInitDialog so that its data exchange copies them into the
// controls.
BOOL CChangeChannelDlg::OnInitDialog() {
  if (m_pDoc) m_pDoc->GetModeOther(m_strChannel, m_state);
  LoadState();
  CDialog::OnInitDialog();
  // The no-password and no-limit boxes are hidden in this dialog.
  for (UINT nID : {IDC_IRC_CHANGE_NO_PASSWORD, IDC_IRC_CHANGE_NO_LIMIT})
    if (CWnd* pBox = GetDlgItem(static_cast<int>(nID))) pBox->ShowWindow(SW_HIDE);
  GotoDlgCtrl(GetDlgItem(IDC_IRC_CHANGE_TOPIC));
  // Returns FALSE because focus has already been moved to the topic box.
  return FALSE;
}

void CChangeChannelDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_CHANGE_CHANNEL, m_strChannel);
  DDX_Text(pDX, IDC_IRC_CHANGE_TOPIC, m_strTopic);
  // A topic goes to the server in bytes and back to every member; one the
  // server gave longer may be kept as it is or shortened.
  DDV_MaxBytes(pDX, m_strTopic, std::max(kIrcTopicBytes, m_old.strTopic.GetLength()));
  DDX_Check(pDX, IDC_IRC_CHANGE_INVITE, m_bInviteOnly);
  DDX_Check(pDX, IDC_IRC_CHANGE_MODERATED, m_bModerated);
  DDX_Check(pDX, IDC_IRC_CHANGE_TOPIC_BY_OPS, m_bTopicByOps);
  DDX_Check(pDX, IDC_IRC_CHANGE_OUTSIDE, m_bOutsideAllowed);
  DDX_Radio(pDX, IDC_IRC_CHANGE_PUBLIC, m_nVisibilityIndex);
  DDX_Text(pDX, IDC_IRC_CHANGE_LIMIT, m_strLimit);
  // The limit allows at most 4 characters, the key 32 and a new ban mask 64.
  DDV_MaxChars(pDX, m_strLimit, 4);
  DDX_Text(pDX, IDC_IRC_CHANGE_PASSWORD, m_strKey);
  DDV_MaxChars(pDX, m_strKey, 32);
  DDX_Text(pDX, IDC_IRC_CHANGE_NEW_BAN, m_strNewBan);
  DDV_MaxChars(pDX, m_strNewBan, 64);
}

void CChangeChannelDlg::OnAddBan() {
  if (!m_pDoc || !ReadBoxes()) return;
  CString mask = m_strNewBan;
  mask.Trim(' ');
  if (mask.IsEmpty()) {
    m_pDoc->ShowMessage(this, kEnterBan, MB_OK | MB_ICONINFORMATION);
  } else {
    // The mask is recorded once as added, any pending removal of the same mask is dropped, and the
    // mask is shown unless the box already holds that exact text.
    if (FindNoCase(m_added, mask) == m_added.end()) m_added.push_back(mask);
    if (auto it = FindNoCase(m_removed, mask); it != m_removed.end()) m_removed.erase(it);
    auto* pBans = static_cast<CListBox*>(GetDlgItem(IDC_IRC_CHANGE_BANS));
    if (pBans && pBans->FindStringExact(-1, mask) < 0) pBans->AddString(mask);
    m_strNewBan.Empty();
    SetDlgItemText(IDC_IRC_CHANGE_NEW_BAN, "");
  }
  GotoDlgCtrl(GetDlgItem(IDC_IRC_CHANGE_NEW_BAN));
}

void CChangeChannelDlg::OnDeleteBan() {
  auto* pBans = static_cast<CListBox*>(GetDlgItem(IDC_IRC_CHANGE_BANS));
  if (!m_pDoc || !pBans) return;
  const int nRow = pBans->GetCurSel();
  if (nRow < 0) {
    m_pDoc->ShowMessage(this, kSelectBan, MB_OK | MB_ICONINFORMATION);
    GotoDlgCtrl(pBans);
    return;
  }
  const CString mask = BanAt(*pBans, nRow);
  pBans->DeleteString(static_cast<UINT>(nRow));
  // A mask added in this dialog and deleted again was never sent.
  if (auto it = FindNoCase(m_added, mask); it != m_added.end())
    m_added.erase(it);
  else if (FindNoCase(m_removed, mask) == m_removed.end())
    m_removed.push_back(mask);
}

CIrcChannelSettings CChangeChannelDlg::EditedSettings() const {
  CIrcChannelSettings now;
  now.strTopic = m_strTopic;
  now.bInviteOnly = m_bInviteOnly != 0;
  now.bModerated = m_bModerated != 0;
  now.bTopicByOps = m_bTopicByOps != 0;
  now.bOutsideAllowed = m_bOutsideAllowed != 0;
  // The index is clamped to 0..2, so an index of -1 from no checked button maps to public.
  now.nVisibility = std::clamp(m_nVisibilityIndex, 0, 2) + IRC_VISIBILITY_PUBLIC;
  now.strLimit = m_strLimit;
  now.strKey = m_strKey;
  return now;
}

void CChangeChannelDlg::OnOK() {
  if (!ReadBoxes()) return;
  // A refused limit, judged against the limit loaded from the state, keeps the dialog open with
  // focus on the limit box.
  if (IrcIsRefusedLimit(m_strLimit, m_nOldLimit)) {
    if (m_pDoc) m_pDoc->ShowMessage(this, kBadLimit, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_IRC_CHANGE_LIMIT));
    return;
  }
  const CIrcChannelSettings now = EditedSettings();
  const CString commands = IrcBuildChannelChanges(m_strChannel, m_old, now, m_added, m_removed);
  // When there is no difference to send, the dialog ends with IDCANCEL and the properties dialog
  // keeps nothing pending.
  if (commands.IsEmpty()) {
    EndDialog(IDCANCEL);
    return;
  }
  std::vector<CString> bans;
  if (auto* pBans = static_cast<CListBox*>(GetDlgItem(IDC_IRC_CHANGE_BANS))) {
    // The returned ban list holds the box's rows in order, read through BanAt so that listed masks
    // keep their stored bytes.
    for (int i = 0; i < pBans->GetCount(); ++i) bans.push_back(BanAt(*pBans, i));
  }
  if (m_pProperties) m_pProperties->ReturnChanges(now, bans, commands);
  EndDialog(IDOK);
}
