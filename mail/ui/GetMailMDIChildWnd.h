#pragma once
// CGetMailMDIChildWnd: the mail reader's frame. It lays out the folder pane,
// the message list and the message text pane in two splitters, owns the
// toolbar and the status bar with its progress gauge, carries the reader's
// menu and commands, moves the focus between the panes with Tab, shows the
// mail jobs' status texts and progress, keeps its placement and pane sizes
// in [Mail], and holds the reply record the compose window picks up. It is
// what the message list and the Find dialog reach the rest of the reader
// through (CMailReaderLinks).

#include <memory>
#include <utility>

#include "controls/GaugeBar.h"
#include "controls/MinPaneSplitterWnd.h"
#include "mail/ui/MailReaderLinks.h"
#include "mail/ui/ReplyForwardInfo.h"
#include "platform/ui/Bars.h"
#include "shell/QVMDIChildWnd.h"

class CGetMailDoc;
class CMailDropView;
class CMailFolder;
class CMailHeaderView;
class CMailListCtrl;
class CMailMsg;
class CMailMsgView;
class CFindMailDlg;

// The reader's commands.
enum : UINT {
  ID_MAIL_GET_NEW = 32842,
  ID_MAIL_FOLDER_SETUP = 33415,
  ID_MAIL_FOLDER_SETUP_FROM_FILTER = 32914,
  ID_MAIL_FILTER_SETUP = 32961,
  ID_MAIL_FORWARD_SETUP = 32962,
  ID_MAIL_SORT_DATE = 32882,
  ID_MAIL_SORT_SENDER = 32880,
  ID_MAIL_SORT_SIZE = 33446,
  ID_MAIL_SORT_SUBJECT = 33442,
  ID_MAIL_SEND_OUTBOX = 32908,
  ID_MAIL_EMPTY_SENTMSG = 33311,
  ID_MAIL_EMPTY_TRASH = 33310,
  ID_MAIL_STOP = 33485,
  ID_MAIL_COMPOSE = 32874,
  ID_MAIL_REPLY = 32781,
  ID_MAIL_FORWARD = 32782,
  ID_MAIL_DELETE_LOCAL = 32784,
  ID_MAIL_COPY = 33441,
  ID_MAIL_MOVE = 32876,
  ID_MAIL_DELETE_REMOTE = 32945,
  ID_MAIL_FULL_HEADER = 32956,
  ID_MAIL_SAVE_TEXT = 32783,
  ID_MAIL_SAVE_ATTACHMENT = 32948,
  ID_MAIL_PRINT = 33491,
  ID_MAIL_EDIT_COPY = 57634,
  ID_MAIL_SELECT_ALL = 57642,
  ID_MAIL_FIND = 32920,
  ID_MAIL_ADDRESS_BOOK = 33428,
  ID_MAIL_PREFERENCES = 33490,
  ID_MAIL_CLOSE_WINDOW = 33482,
  ID_MAIL_EXIT = 32899,
  ID_MAIL_GET_SELECTED = 33439,
};

class CGetMailMDIChildWnd : public CQVMDIChildWnd, public CMailReaderLinks {
  DECLARE_DYNCREATE(CGetMailMDIChildWnd)

 public:
  CGetMailMDIChildWnd();
  ~CGetMailMDIChildWnd() override;

  // 1 while a POP3 job that the reader started runs.
  void SetBusy(int nBusy) { m_nBusy = nBusy; }
  int IsBusy() const { return m_nBusy; }
  int GetSortColumn() const { return m_nSortColumn; }
  int GetReplyMode() const { return m_nReplyMode; }
  const CReplyForwardInfo* GetReplyInfo() const { return m_pReplyInfo.get(); }
  // Replaces the mode and the record (null for a new message).
  void SetReply(int nMode, std::unique_ptr<CReplyForwardInfo> pInfo) {
    m_nReplyMode = nMode;
    m_pReplyInfo = std::move(pInfo);
  }

  // The document of the message text pane; null without the pane.
  CGetMailDoc* GetMailDoc() const;
  CMailDropView* GetDropView() const { return m_pDropView; }
  CMailHeaderView* GetHeaderView() const { return m_pHeaderView; }
  CMailMsgView* GetMsgView() const { return m_pMsgView; }
  CGaugeBar& GetStatusBar() { return m_wndStatusBar; }
  CToolBar& GetToolBar() { return m_wndToolBar; }

  // Closes and opens the mailbox again and refills the panes; refused
  // (FALSE, with a message) while a mail job of the reader runs, for the
  // job's folders would go with the old mailbox.
  BOOL ReloadMailbox();
  // The message text pane is emptied.
  void ClearTextPane();
  // After a drop on the folder tree.
  void RefreshPanes(BOOL bCopy);

  BOOL LoadToolbar() override;
  void ApplyToolTips() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int nCmdShow = -1) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Keys after the base has declined them; TRUE when handled.
  BOOL HandleKey(UINT nKey, BOOL bShift, BOOL bCtrl);

  // The open Find dialog, or null.
  CFindMailDlg* GetFindDialog() const { return m_pFindDlg; }

  // CMailReaderLinks.
  CMailMsg* GetNextCurrentMessage() override;
  void ClearNextCurrentMessage() override;
  void SetSortColumn(int nColumn) override { m_nSortColumn = nColumn; }
  HWND GetFolderTreeWnd() override;
  CString FolderNameAt(POINT ptScreen) override;
  BOOL CanDropAt(POINT ptScreen) override;
  void DropMessagesAt(POINT ptScreen) override;
  void FindFirst(const CMsgSearch& search) override;
  void FindNext(const CMsgSearch& search) override;
  void OnFindDialogGone() override { m_pFindDlg = nullptr; }

 protected:
  void KeepPanesUsable() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnWinIniChange(LPCTSTR lpszSection);
  afx_msg LRESULT OnMailStatusText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMailProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOutboxChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSentMsgChanged(WPARAM wParam, LPARAM lParam);

  afx_msg void OnGetNewMail();
  afx_msg void OnFolderSetup();
  afx_msg void OnFilterSetup();
  afx_msg void OnForwardSetup();
  afx_msg void OnSort(UINT nID);
  afx_msg void OnSendOutbox();
  afx_msg void OnEmptySentMsg();
  afx_msg void OnEmptyTrash();
  afx_msg void OnStop();
  afx_msg void OnCompose();
  afx_msg void OnReply();
  afx_msg void OnForward();
  afx_msg void OnDeleteLocal();
  afx_msg void OnCopy();
  afx_msg void OnMove();
  afx_msg void OnDeleteRemote();
  afx_msg void OnFullHeader();
  afx_msg void OnSaveText();
  afx_msg void OnSaveAttachment();
  afx_msg void OnEditCopy();
  afx_msg void OnSelectAll();
  afx_msg void OnPrint();
  afx_msg void OnFind();
  afx_msg void OnAddressBook();
  afx_msg void OnCloseWindow();
  afx_msg void OnExit();
  afx_msg void OnGetSelected();
  afx_msg void OnMailPreferences();

  afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNotBusy(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSort(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSendOutbox(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
  afx_msg void OnUpdateReply(CCmdUI* pCmdUI);
  afx_msg void OnUpdateForward(CCmdUI* pCmdUI);
  afx_msg void OnUpdateMessageRow(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAttachmentRow(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDeleteRemote(CCmdUI* pCmdUI);
  afx_msg void OnUpdateFullHeader(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSelectAll(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 public:
  // The states the menu and the keys depend on, for the update handlers.
  BOOL IsMessageRowSelected() const;
  BOOL CanDeleteRemote() const;

 private:
  CMailListCtrl* GetList() const;
  // The selected folder (kind 2, no message) and whether it holds messages.
  CMailFolder* SelectedFolder() const;
  void BuildReplyInfo(int nMode);
  // With a compose window open: says so and brings it to the front.
  BOOL ComposeWindowOpen();
  // The selected rows' messages or attachments exported by the folder.
  void ExportSelected(int nSaveMessages);
  void EmptyFolder(int nNode, UINT nAsk, CMailFolder* pFolder);
  void SavePlacement();
  void FocusList();

  int m_nBusy = 0;
  int m_nSortColumn = 2;
  CFindMailDlg* m_pFindDlg = nullptr;
  int m_nReplyMode = 0;
  std::unique_ptr<CReplyForwardInfo> m_pReplyInfo;
  CMailDropView* m_pDropView = nullptr;
  CMinPaneSplitterWnd m_wndOuter;
  CMinPaneSplitterWnd m_wndInner;
  CGaugeBar m_wndStatusBar;
  CToolBar m_wndToolBar;
  CMailMsgView* m_pMsgView = nullptr;
  CMailHeaderView* m_pHeaderView = nullptr;
  // Whether the screen was in high contrast when the colours were last set.
  BOOL m_bHighContrast = FALSE;
  BOOL m_bWasMaximized = FALSE;
};
