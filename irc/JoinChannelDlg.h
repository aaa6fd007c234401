#pragma once
// CJoinChannelDlg: "Join a Channel" (template 181). It shows the session's
// join request (channel and password), and on OK leaves the JOIN command it
// built there for the session document to run; "Download List..." asks for
// the full channel list instead and joins nothing.

#include "platform/ui/Dialog.h"

class CIRCDoc;

enum : UINT {
  IDD_IRC_JOIN = 181,
  IDC_IRC_JOIN_CHANNEL = 1072,
  IDC_IRC_JOIN_PASSWORD = 1073,
  IDC_IRC_JOIN_DOWNLOAD = 1146,
};

class CJoinChannelDlg : public CDialog {
 public:
  CJoinChannelDlg(CWnd* pParent, CIRCDoc* pDoc);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strChannel;
  CString m_strPassword;

 protected:
  afx_msg void OnDownloadList();
  DECLARE_MESSAGE_MAP()

 private:
  CIRCDoc* m_pDoc;
};
