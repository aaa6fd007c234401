#pragma once
// CIncomingMsgDlg: "Incoming Message(s)" (template 295), the modeless list of
// invitations and private messages that found no window of their own. The
// session document makes it on first use and keeps it until the user closes
// it; it deletes itself when destroyed and the session forgets it (the
// server window shows every text it lists, so nothing is lost with it).
// "Join" joins an invitation's channel, "Reply" begins a conversation with a
// message's sender (so does a double click); the row stays listed.

#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"

class CIRCDoc;

enum : UINT {
  IDD_IRC_INCOMING = 295,
  IDC_IRC_INCOMING_LIST = 1002,
  IDC_IRC_INCOMING_JOIN = 1252,
  IDC_IRC_INCOMING_REPLY = 1253,
};

class CIncomingMsgDlg : public CDialog {
 public:
  // Entries beyond this many are dropped.
  static constexpr int kMaxEntries = 100;
  enum : int { KIND_INVITATION = 0, KIND_MESSAGE = 1 };

  struct Entry {
    CString strName;  // the channel of an invitation, the sender of a message
    CString strText;
    int nKind = KIND_MESSAGE;
  };

  explicit CIncomingMsgDlg(CIRCDoc* pDoc);
  ~CIncomingMsgDlg() override;

  // Makes the window over pParent and shows it without taking the keyboard.
  BOOL Create(CWnd* pParent);
  // Lists one more entry (its text as the row); dropped beyond kMaxEntries.
  void AddEntry(const char* pszName, const char* pszText, int nKind);
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  const Entry& GetEntry(int i) const { return *m_entries[static_cast<size_t>(i)]; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

 protected:
  afx_msg void OnSelChange();
  afx_msg void ActOnSelection();
  DECLARE_MESSAGE_MAP()

 private:
  CIRCDoc* m_pDoc;
  std::vector<std::unique_ptr<Entry>> m_entries;  // owned; row i shows entry i
};
