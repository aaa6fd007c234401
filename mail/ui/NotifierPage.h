#pragma once
// CNotifierPage: the "Mail Notification" page of the mail preferences: start
// the notifier at login, beep on new mail, and the check interval in
// minutes (15 to 1440). OK writes [Notifier] and hands a running notifier
// the new interval and beep flag.

#include "platform/core/String.h"
#include "platform/ui/PropertyPage.h"

#define IDD_NOTIFIER_PAGE 225
#define IDC_NOTIFY_START 1122
#define IDC_NOTIFY_INTERVAL 1123
#define IDC_NOTIFY_INTERVAL_LABEL 1124
#define IDC_NOTIFY_BEEP 1125
#define IDC_NOTIFY_MINUTES 1126
// A start/stop button and its label; template 225 has neither.
#define IDC_NOTIFY_TOGGLE 1127
#define IDC_NOTIFY_STATE 1128

// The interval that the page's text gives: its leading decimal digits (at
// most 8 looked at); 5 or more digits give 1440, none keep nPrevious; then
// held within 15 to 1440.
int ParseNotifierInterval(const char* pszText, int nPrevious);

class CNotifierPage : public CPropertyPage {
 public:
  CNotifierPage();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  int m_bStart = 1;
  int m_bBeep = 0;
  int m_nInterval = 20;
  CString m_strInterval;

 protected:
  afx_msg void OnStartClicked();
  afx_msg void OnToggle();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowNotifierState();
};
