#pragma once
// The channel properties dialogs of a channel window:
// - CChannelPropertiesDlg, "Channel Properties" (template 218): the
//   channel's name, topic, user limit, password, attributes and bans as the
//   engine knows them. A channel operator presses Change... to edit them;
//   the edits come back as TOPIC and MODE lines that wait here until Submit
//   sends them (Cancel drops them).
// - CChangeChannelDlg, "Change Channel Properties" (template 802): the
//   editor; OK turns every difference from the values it started with into
//   a command line.
// Both modal.

#include <vector>

#include "irc/IrcDialogCommands.h"
#include "irc/IrcDoc.h"
#include "platform/ui/Dialog.h"

class CListBox;

enum : UINT {
  IDD_IRC_CHANNEL_PROPERTIES = 218,
  IDC_IRC_PROPS_NOTE = 1007,
  IDC_IRC_PROPS_TOPIC = 1012,
  IDC_IRC_PROPS_LIMIT = 1022,
  IDC_IRC_PROPS_PASSWORD = 1023,
  IDC_IRC_PROPS_CHANNEL = 1099,
  IDC_IRC_PROPS_ATTRIBUTES = 1130,
  IDC_IRC_PROPS_BANS = 1132,
  IDC_IRC_PROPS_CHANGE = 1133,
  IDD_IRC_CHANGE_CHANNEL = 802,
  IDC_IRC_CHANGE_CHANNEL = 1011,
  IDC_IRC_CHANGE_TOPIC = 1013,
  IDC_IRC_CHANGE_INVITE = 1014,
  IDC_IRC_CHANGE_MODERATED = 1015,
  IDC_IRC_CHANGE_OUTSIDE = 1017,
  IDC_IRC_CHANGE_PUBLIC = 1018,
  IDC_IRC_CHANGE_PRIVATE = 1019,
  IDC_IRC_CHANGE_SECRET = 1020,
  IDC_IRC_CHANGE_BANS = 1026,
  IDC_IRC_CHANGE_PASSWORD = 1134,
  IDC_IRC_CHANGE_NEW_BAN = 1138,
  IDC_IRC_CHANGE_ADD_BAN = 1139,
  IDC_IRC_CHANGE_DELETE_BAN = 1140,
  IDC_IRC_CHANGE_LIMIT = 1141,
  IDC_IRC_CHANGE_TOPIC_BY_OPS = 1142,
  IDC_IRC_CHANGE_NO_LIMIT = 1143,
  IDC_IRC_CHANGE_NO_PASSWORD = 1221,
};

class CChannelPropertiesDlg : public CDialog {
 public:
  // t: the channel window's slot; its channel is shown.
  CChannelPropertiesDlg(CWnd* pParent, CIRCDoc* pDoc, int t);

  BOOL OnInitDialog() override;
  // Sends the waiting lines, if any, and closes.
  void OnOK() override;

  // What the change dialog hands back: the edited values, the bans as they
  // now stand and the lines that make them so.
  void ReturnChanges(const CIrcChannelSettings& settings, const std::vector<CString>& bans,
                     const CString& commands);

  CIRCDoc* GetSessionDoc() const { return m_pDoc; }
  int GetWindowIndex() const { return m_nWindow; }
  const CString& GetChannel() const { return m_strChannel; }
  const CString& GetPendingCommands() const { return m_strPending; }

 protected:
  afx_msg void OnChange();
  DECLARE_MESSAGE_MAP()

 private:
  // The values from the session's record of the channel.
  void DeriveDisplay();
  // The values into the controls.
  void ShowAttributes();

  CIRCDoc* m_pDoc;
  int m_nWindow;
  CString m_strChannel;
  CIrcChannelState m_state;
  CIrcChannelSettings m_settings;
  std::vector<CString> m_bans;
  CString m_strPending;
};

class CChangeChannelDlg : public CDialog {
 public:
  explicit CChangeChannelDlg(CChannelPropertiesDlg* pParent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The lines of the changes to the parent and OK; nothing changed: Cancel.
  void OnOK() override;

  CString m_strTopic;
  int m_bInviteOnly = 0;
  int m_bModerated = 0;
  int m_bTopicByOps = 0;
  int m_bOutsideAllowed = 0;
  int m_nVisibilityIndex = 0;  // the radio buttons: 0 public, 1 private, 2 secret
  CString m_strLimit;
  CString m_strKey;
  CString m_strNewBan;

 protected:
  afx_msg void OnAddBan();
  afx_msg void OnDeleteBan();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadState();
  // UpdateData(TRUE), the channel and the key it was filled with back in
  // the server's bytes while their boxes still show them.
  BOOL ReadBoxes();
  // The mask of row nRow of the ban list, in the server's bytes when the
  // server listed it.
  CString BanAt(CListBox& bans, int nRow) const;
  CIrcChannelSettings EditedSettings() const;

  CChannelPropertiesDlg* m_pProperties;
  CIRCDoc* m_pDoc;
  CString m_strChannel;
  CIrcChannelState m_state;
  CIrcChannelSettings m_old;
  int m_nOldLimit = 0;
  std::vector<CString> m_listed;  // the channel's bans as the server sent them
  std::vector<CString> m_added;
  std::vector<CString> m_removed;
};
