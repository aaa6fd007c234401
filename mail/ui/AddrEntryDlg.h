#pragma once
// "Address Entry" (template 281): one person's user name, e-mail address
// and comments. The caller sets the three members, runs DoModal and reads
// them after IDOK. OK refuses an empty address; its form is not checked.

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define IDD_ADDR_ENTRY 281

class CAddrEntryDlg : public CDialog {
 public:
  explicit CAddrEntryDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strAddress;
  CString m_strUserName;
  CString m_strComment;
};
