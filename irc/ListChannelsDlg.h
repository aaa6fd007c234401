#pragma once
// CListChannelsDlg: "List Channels" (template 729), where the user asks for
// a channel list (mode 0), the nicknames on channels (mode 1) or a WHO
// search (mode 2). OK turns the request into a LIST, NAMES or WHO line that
// the session document runs; the lines that come back are collected by the
// IRC List dialog (irc/IrcListDlg.h). Modal.

#include "platform/ui/Dialog.h"

class CIRCDoc;

enum : UINT {
  IDD_IRC_LIST_CHANNELS = 729,
  IDC_IRC_LIST_CHANNEL_LABEL = 1099,
  IDC_IRC_LIST_OPTIONS = 1100,
  IDC_IRC_LIST_CHANNEL = 1101,
  IDC_IRC_LIST_MIN_LABEL = 1102,
  IDC_IRC_LIST_MIN = 1103,
  IDC_IRC_LIST_MAX_LABEL = 1104,
  IDC_IRC_LIST_MAX = 1105,
  IDC_IRC_LIST_MATCHING_LABEL = 1106,
  IDC_IRC_LIST_MATCHING = 1107,
  IDC_IRC_LIST_OPERATORS = 1108,
};

class CListChannelsDlg : public CDialog {
 public:
  enum : int { MODE_CHANNELS = 0, MODE_NICKNAMES = 1, MODE_WHO = 2 };

  // pszMatching: the matching text a WHO search starts with (may be null).
  CListChannelsDlg(CWnd* pParent, CIRCDoc* pDoc, int nMode, const char* pszMatching);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  int m_nMode;
  CString m_strChannel;
  CString m_strMatching;
  CString m_strMaximum;
  CString m_strMinimum;
  int m_bOperatorsOnly = 0;

 private:
  // The command of the request, or empty when the dialog stays open.
  CString BuildRequest();

  CIRCDoc* m_pDoc;
  CString m_strInitialMatching;
};
