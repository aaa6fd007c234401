#pragma once
// CPostNewsMDIChildWnd: the post window's frame. Its header bar (dialog 717)
// holds Newsgroups, Subject and the attachment's path; Send Now and Send
// Later turn the window's contents into one outbox item (body file, part
// files of the uuencoded attachment, header values) and hand it to the
// outbox. The news window opens it and fills it with the messages below.

#include "controls/GaugeBar.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/core/List.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Edit.h"
#include "shell/QVMDIChildWnd.h"

class COutboxDoc;
class CPostNewsView;

// The messages that fill a post window (wParam 0). lParam: the newsgroups
// text; a FollowUpInfo*; the subject text; the Control value.
#ifndef WM_POST_SET_NEWSGROUPS
#define WM_POST_SET_NEWSGROUPS 0x4D9
#define WM_POST_FOLLOWUP 0x4DA
#define WM_POST_SET_SUBJECT 0x4DE
#define WM_POST_SET_CONTROL 0x4DF
#endif

// What comes with WM_POST_FOLLOWUP, valid while it is sent; every pointer
// may be null.
struct FollowUpInfo {
  const char* pszSubject = nullptr;
  const char* pszFrom = nullptr;
  const char* pszMessageId = nullptr;
  // Headers, an empty line and the body, lines ending in CR LF.
  const char* pszText = nullptr;
  DWORD nTextLength = 0;
  const char* pszReferences = nullptr;
};

// The header bar (dialog 717) and the frame's commands.
enum : UINT {
  IDD_POST_BAR = 717,
  IDC_POST_ATTACH_BUTTON = 1016,
  IDC_POST_NEWSGROUPS = 1032,
  IDC_POST_SUBJECT = 1039,
  IDC_POST_ATTACHMENT = 1040,
  ID_POST_SEND_NOW = 1041,
  ID_POST_SEND_LATER = 1042,
  ID_POST_CANCEL = 1044,
};

class CPostNewsMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CPostNewsMDIChildWnd)

 public:
  CPostNewsMDIChildWnd();
  // Deletes the items of its list.
  ~CPostNewsMDIChildWnd() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Checks the fields and makes the composed item's files: TRUE when it is
  // ready to be stored.
  BOOL PrepareArticle();
  // The attachment at pszPath into the item's part files (news/store/UUCodec.h).
  BOOL EncodeAttachment(CStringArray& partFiles, const char* pszPath);
  // OUTBOX.LST into the window's list (when it exists), and the list back.
  // pPending, when given, is the item about to join the list: its files are
  // no posting lost from a damaged list.
  NewsArchiveRead LoadOutboxList(const CNewsOutBoxItem* pPending = nullptr);
  BOOL SaveOutboxList();

  CPostNewsView* GetView() const;
  // The header bar's edit with this window handle, or null.
  CEdit* FindBarEdit(HWND hWnd);
  CGaugeBar& GetStatusBar() { return m_wndStatusBar; }
  CDialogBar& GetHeaderBar() { return m_wndDlgBar; }
  const CNewsOutBoxItem& GetComposedItem() const { return m_item; }
  BOOL IsConfirmClose() const { return m_bConfirmClose; }
  // The program is about to exit: the posting's question comes before any
  // window closes, with No the default (the exit's own question came just
  // before). A Yes stands while that exit goes on.
  BOOL QueryExit() override;
  void ForgetExitAnswer() override { m_bCancelAgreedForExit = FALSE; }

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg LRESULT OnSetNewsgroups(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFollowUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetSubject(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetControl(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNewsStatus(WPARAM wParam, LPARAM lParam);
  afx_msg void OnAttachment();
  afx_msg void OnSendNow();
  afx_msg void OnSendLater();
  afx_msg void OnCancel();
  afx_msg void OnExit();

  DECLARE_MESSAGE_MAP()

 private:
  CString FieldText(UINT nID) const;
  void FocusField(UINT nID);
  // The composed item's files made by a PrepareArticle whose item was not
  // stored.
  void DiscardPreparedFiles();
  // A copy of the composed item, or null when there is no memory.
  CNewsOutBoxItem* CopyComposedItem() const;
  // Adds the item to OUTBOX.LST (the window's list owns it then); FALSE,
  // the item and its files gone, after a message when the list cannot be
  // written.
  BOOL StoreInOutboxList(CNewsOutBoxItem* pItem);
  // Clears the close question and closes the window.
  void CloseSent();
  // Cancel when the window may close: the posting was handed over, or the
  // user agrees to cancel it; Keep for No. Gone: the window was closed
  // while the question was up, and this object with it. On the way out of
  // the program No is the default button.
  enum class CancelAnswer { Cancel, Keep, Gone };
  CancelAnswer AskCancel(BOOL bExiting);

  CGaugeBar m_wndStatusBar;
  CDialogBar m_wndDlgBar;
  CEdit m_editNewsgroups;
  CEdit m_editSubject;
  CEdit m_editAttachment;
  CNewsOutBoxItem m_item;
  // Items read from and written to OUTBOX.LST; owned.
  CObList m_items;
  BOOL m_bConfirmClose = TRUE;
  // The user agreed to cancel the posting when the exit under way asked.
  BOOL m_bCancelAgreedForExit = FALSE;
};
