#pragma once
// CReplyDlg: the mail reader's modal "Reply" dialog: whether the reply
// quotes the original message and whether it goes to all recipients.

#include "platform/ui/Dialog.h"

// The caller's reply options, which OK fills.
struct CReplyOptions {
  int includeOriginal = 0;
  int replyToAll = 0;
};

class CReplyDlg : public CDialog {
 public:
  enum { IDD = 222 };

  CReplyDlg(CReplyOptions* pOptions, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CReplyOptions* m_pOptions;
};
