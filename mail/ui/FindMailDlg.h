#pragma once
// CFindMailDlg: the mail reader's modeless "Find Mail Message" dialog. It
// keeps a header text and a body text and asks the frame to find the first
// or next message that matches one of them; it stays open across searches
// and deletes itself when its window goes.

#include "mail/store/MailMsg.h"
#include "platform/ui/Dialog.h"

class CMailReaderLinks;

class CFindMailDlg : public CDialog {
 public:
  enum { IDD = 207 };

  // Creates the window at once over pParent (the reader's frame), whose
  // find operations pLinks carries. When the window cannot be made the
  // caller deletes the object.
  CFindMailDlg(CWnd* pParent, CMailReaderLinks* pLinks);

  CMsgSearch m_search;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  void OnCancel() override;
  void OnOK() override;

 protected:
  afx_msg void OnHeaderFocus();
  afx_msg void OnBodyFocus();
  afx_msg void OnHeaderFindFirst();
  afx_msg void OnHeaderFindNext();
  afx_msg void OnBodyFindFirst();
  afx_msg void OnBodyFindNext();
  DECLARE_MESSAGE_MAP()

 private:
  void Search(int nSearchHeaders, bool bFirst);

  CMailReaderLinks* m_pLinks;
};
