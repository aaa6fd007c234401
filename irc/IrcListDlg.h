#pragma once
// CIrcListDlg: "IRC List" (template 106), the modeless progress of a LIST,
// NAMES or WHO request. The session document makes it when such a request
// starts and sends it every line of list output (WM_IRC_LIST_LINE). It keeps
// up to 8,000 lines, packed into 32 KB blocks, pings the server while the
// list is long in coming, and shows the bytes received and the lines kept.
// At "End of /..." it sorts the lines and opens the list window (the
// application's IRC list template, irc/IrcListDoc.h), which reads them from
// here, and then ends: storage freed, the session's list binding released,
// window destroyed and object deleted (PostNcDestroy).
//
// Cancel (or Esc) ends a collection early in the same way, without a list
// window; the rest of the list then shows in the server window. The session
// ends it too when the connection drops.

#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"

class CIRCDoc;

enum : UINT {
  IDD_IRC_LIST = 106,
  IDC_IRC_LIST_STATUS = 1007,
  IDC_IRC_LIST_BYTES = 1009,
  IDC_IRC_LIST_ENTRIES = 1233,
  IDC_IRC_LIST_TOO_MANY = 1247,
};

class CIrcListDlg : public CDialog {
 public:
  static constexpr int kMaxLines = 8000;
  static constexpr int kBlockSize = 32768;
  static constexpr int kMaxBlocks = 512;
  enum : int { KIND_CHANNELS = 0, KIND_NICKNAMES = 1, KIND_WHO = 2 };
  // The timers: the keep-alive ping and the byte counter.
  enum : UINT_PTR { TIMER_KEEP_ALIVE = 1, TIMER_BYTES = 2 };

  // Makes and shows the modeless window over pParent (the server window).
  explicit CIrcListDlg(CWnd* pParent);
  // Lets the session forget the dialog (and the list binding, when it is
  // still bound to it).
  ~CIrcListDlg() override;

  // The list's kind (KIND_...) and its session.
  void SetKind(int nKind, CIRCDoc* pDoc);
  int GetKind() const { return m_nKind; }

  // The lines kept, in the order received and, once the list has ended, in
  // sorted order (until the dialog frees them).
  int GetLineCount() const { return m_nLineCount; }
  // The lines dropped after the list was full (or memory ran out).
  int GetDroppedCount() const { return m_nDropped; }
  const char* GetLine(int i) const { return m_pLines[static_cast<size_t>(i)]; }
  int GetBlockCount() const { return static_cast<int>(m_blocks.size()); }
  // The header line a channel list began with ("Channel Users Topic").
  const CString& GetHeaderLine() const { return m_strHeader; }

  // The list order: whole lines compared byte by byte, with only A-Z folded
  // to lower case. Negative, 0 or positive, as strcmp.
  static int CompareLines(const char* a, const char* b);

  BOOL OnInitDialog() override;
  // Ends the collection: storage freed, timers stopped, the session's list
  // unbound, the window destroyed.
  void OnCancel() override;
  void PostNcDestroy() override;

 protected:
  afx_msg LRESULT OnListLine(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  // Stores a line; FALSE when it was refused.
  BOOL StoreLine(const char* pszLine);
  BOOL NewBlock();
  void FinishList();
  void FreeStorage();
  void KillTimers();
  void ShowNotice(const char* pszText);

  int m_nKind = KIND_CHANNELS;
  CIRCDoc* m_pDoc = nullptr;
  std::unique_ptr<const char*[]> m_pLines;  // kMaxLines entries
  int m_nLineCount = 0;
  std::vector<std::unique_ptr<char[]>> m_blocks;  // the newest last
  int m_nUsed = 0;                                // bytes used in the newest block
  UINT_PTR m_nKeepAliveTimer = 0;
  UINT_PTR m_nBytesTimer = 0;
  BOOL m_bTooMany = FALSE;
  int m_nDropped = 0;
  BOOL m_bFirstLine = TRUE;
  BOOL m_bNoticeShown = FALSE;
  CString m_strHeader;
};
