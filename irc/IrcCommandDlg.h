#pragma once
// CIrcCommandDlg: "IRC Command" (template 803), one dialog for a private
// conversation, INVITE, KICK, WHOIS, WHOWAS and the four MODE commands that
// give and take operator and speaking rights (IRC_COMMAND_...,
// irc/IrcMDIChildWnd.h). It shows the boxes the kind needs, checks them and
// runs the command for the window it was opened from. Modal.

#include "platform/ui/Dialog.h"

class CIRCDoc;

enum : UINT {
  IDD_IRC_COMMAND = 803,
  IDC_IRC_COMMAND_NICK = 1000,
  IDC_IRC_COMMAND_NOTE = 1007,
  IDC_IRC_COMMAND_CHANNEL_LABEL = 1011,
  IDC_IRC_COMMAND_CHANNEL = 1072,
  IDC_IRC_COMMAND_COMMENT_LABEL = 1119,
  IDC_IRC_COMMAND_COMMENT = 1120,
  IDC_IRC_COMMAND_NICK_LABEL = 1123,
};

class CIrcCommandDlg : public CDialog {
 public:
  // t: the window index of the frame it was opened from.
  CIrcCommandDlg(CWnd* pParent, CIRCDoc* pDoc, int t, int nKind);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  int GetKind() const { return m_nKind; }
  // What OK asked for, run once the dialog has ended: the conversation
  // opened, or the command sent for the window.
  void Run();

  CString m_strChannel;
  CString m_strNick;
  CString m_strComment;

 private:
  // Caption, note and boxes of the kind.
  void SetupKind();
  // The checks; FALSE (the message shown) keeps the dialog open.
  BOOL Validate();

  CIRCDoc* m_pDoc;
  int m_nWindow;
  int m_nKind;
  CString m_strWindowChannel;  // the channel box's first text, in the server's bytes
};
