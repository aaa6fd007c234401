#pragma once
// CMailGeneralPage: the "General" page of the mail preferences: what
// happens to messages on the server after downloading, local copies when
// deleting on the server, sent-message copies and attachments in the
// message list. The members are exchanged with the controls when the page
// is left and on OK.

#include "platform/ui/PropertyPage.h"

#define IDD_MAIL_GENERAL_PAGE 196
#define IDC_MAIL_LEAVE_ON_SERVER 1101
#define IDC_MAIL_DELETE_FROM_SERVER 1102
#define IDC_MAIL_SAVE_SENT 1143
#define IDC_MAIL_EXPAND_ATTACH 1144
#define IDC_MAIL_DELETE_LOCAL_TOO 1220
#define IDC_MAIL_DELETE_LOCAL_NOTE 1316

class CMailGeneralPage : public CPropertyPage {
 public:
  CMailGeneralPage();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // AfterDownload: 0 the radio 1102 (delete from the server), 1 the radio
  // 1101 (leave on the server).
  int m_nAfterDownload = 0;
  int m_nSaveSentMsg = 1;
  int m_nDeleteLocalToo = 1;
  int m_nExpandAttach = 1;

 protected:
  afx_msg void OnDeleteFromServer();
  afx_msg void OnLeaveOnServer();
  DECLARE_MESSAGE_MAP()

 private:
  // The local-delete box and its note mean something only while messages
  // stay on the server.
  void EnableDeleteLocal(BOOL bEnable);
};
