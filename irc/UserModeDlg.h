#pragma once
// The user's own settings on the server, each a modal dialog that runs its
// command for the window it was opened from:
// - CUserModeDlg, "User Information" (template 101): the nickname and the
//   user modes invisible, server notices and wallops (IRC operator is shown,
//   never changed);
// - CAwayDlg, "IRC Command - Away" (template 215): posts an away message,
//   or takes the away mark away when one is set;
// - CNickDlg, "IRC Command - NICK" (template 216): a new nickname.

#include "irc/IrcDialogCommands.h"
#include "platform/ui/Dialog.h"

class CIRCDoc;

enum : UINT {
  IDD_IRC_USER_MODE = 101,
  IDC_IRC_USER_NICK = 1000,
  IDC_IRC_USER_INVISIBLE = 1002,
  IDC_IRC_USER_NOTICES = 1003,
  IDC_IRC_USER_WALLOPS = 1004,
  IDC_IRC_USER_OPERATOR = 1005,
  IDD_IRC_AWAY = 215,
  IDC_IRC_AWAY_LABEL = 1008,
  IDC_IRC_AWAY_MESSAGE = 1121,
  IDC_IRC_AWAY_NOTE = 1122,
  IDD_IRC_NICK = 216,
  IDC_IRC_NICK_NEW = 1126,
};

class CUserModeDlg : public CDialog {
 public:
  CUserModeDlg(CWnd* pParent, CIRCDoc* pDoc, int t);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strNick;
  int m_bInvisible = 0;
  int m_bServerNotices = 0;
  int m_bWallops = 0;

 private:
  // The nickname and the modes as the session knows them.
  void LoadModes();

  CIRCDoc* m_pDoc;
  int m_nWindow;
  CIrcUserModes m_old;
  int m_bOperator = 0;
  CString m_strOldNick;  // the nick the box was filled with, in the server's bytes
};

class CAwayDlg : public CDialog {
 public:
  CAwayDlg(CWnd* pParent, CIRCDoc* pDoc, int t);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strMessage;
  BOOL IsAwaySet() const { return m_bAwaySet; }

 private:
  // Whether the user is marked away, and the box and buttons to match.
  void LoadState();

  CIRCDoc* m_pDoc;
  int m_nWindow;
  BOOL m_bAwaySet = FALSE;
};

class CNickDlg : public CDialog {
 public:
  CNickDlg(CWnd* pParent, CIRCDoc* pDoc, int t);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strNick;

 private:
  CIRCDoc* m_pDoc;
  int m_nWindow;
};
