#pragma once
// The frames of the chat windows. CIRCMDIChildWnd is the base of each: it
// builds the panes (messages over the input line, and in channel windows the
// members beside the messages), carries the Chat commands, handles the
// WM_IRC_EVENT codes the session document, the connection and the panes send
// it, and hands every typed line to the session document. CIrcMainWnd is
// the server window (template 6): it also owns the IRC Connection dialog and
// the ident server while a connection is made. CIrcChanWnd is a channel or
// private-conversation window (template 263).
//
// A frame reaches the session's connection and engine through its session
// document, which replaces the connection after a failure.

#include <memory>

#include "platform/gdi/GdiObject.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Splitter.h"
#include "shell/QVMDIChildWnd.h"

class CIdentd;
class CIrcChanDoc;
class CIrcConnectDlg;
class CIrcNickView;
class CIRCCmdView;
class CIRCDisplayView;
class CIRCDoc;

// The commands of the chat windows.
enum : UINT {
  ID_IRC_JOIN = 32793,
  ID_IRC_QUERY = 32794,
  ID_IRC_IGNORE = 32795,
  ID_IRC_LIST_CHANNELS = 32796,
  ID_IRC_LIST_NICKS = 32797,
  ID_IRC_LIST_WHO = 32798,
  ID_IRC_USER_MODE = 32799,
  ID_IRC_INVITE = 32800,
  ID_IRC_KICK = 32801,
  ID_IRC_AWAY = 32803,
  ID_IRC_PREFERENCES = 32804,
  ID_IRC_GIVE_VOICE = 32926,
  ID_IRC_CLOSE_WINDOW = 32933,
  ID_IRC_EXIT = 32899,
  ID_IRC_WHOIS = 33495,
  ID_IRC_WHOWAS = 33498,
  ID_IRC_GIVE_OP = 33502,
  ID_IRC_TAKE_OP = 33503,
  ID_IRC_TAKE_VOICE = 33505,
  ID_IRC_CHANNEL_PROPERTIES = 33508,
  ID_IRC_NICK = 33509,
};

// The kinds of the IRC Command dialog (CIRCMDIChildWnd::OpenCommandDialog).
enum : int {
  IRC_COMMAND_QUERY = 0,
  IRC_COMMAND_INVITE = 1,
  IRC_COMMAND_KICK = 2,
  IRC_COMMAND_WHOIS = 4,
  IRC_COMMAND_WHOWAS = 5,
  IRC_COMMAND_GIVE_OP = 6,
  IRC_COMMAND_TAKE_OP = 7,
  IRC_COMMAND_GIVE_VOICE = 8,
  IRC_COMMAND_TAKE_VOICE = 9,
};

// The splitters of the chat windows: white behind the panes.
class CIrcSplitterWnd : public CSplitterWnd {
 public:
  CIrcSplitterWnd();
  ~CIrcSplitterWnd() override;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH m_hWhiteBrush;
};

class CIRCMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CIRCMDIChildWnd)

 public:
  // The input line's height in pixels.
  static constexpr int kInputHeight = 110;

  CIRCMDIChildWnd();
  ~CIRCMDIChildWnd() override;

  // A line entered in the input pane: trailing blanks removed, an empty line
  // ignored; the session document runs it for this window.
  virtual void ProcessInputLine(const char* pszLine);
  void ApplyToolTips() override;
  // The IRC Command dialog of the kind (IRC_COMMAND_...), for this window.
  void OpenCommandDialog(int nKind);

  CIRCDoc* GetSessionDoc() const { return m_pSessionDoc; }
  void SetSessionDoc(CIRCDoc* pDoc) { m_pSessionDoc = pDoc; }
  int GetWindowSlot() const { return m_nWindowSlot; }
  void SetWindowSlot(int t) { m_nWindowSlot = t; }
  CIRCDisplayView* GetDisplayView() const { return m_pDisplayView; }
  CIRCCmdView* GetInputView() const { return m_pInputView; }
  CIrcNickView* GetNickView() const { return m_pNickView; }
  CToolBar& GetToolBar() { return m_wndToolBar; }
  CStatusBar& GetStatusBar() { return m_wndStatusBar; }
  // The nick pane (when there is one) shows the channel's members again.
  void RefreshNicks();
  // Appends a line to the message pane.
  void ShowLine(const char* pszText);
  // The window becomes the active one of the main window, which becomes
  // active itself, and its input line gets the keyboard.
  void TakeKeyboard();

 protected:
  // The panes: display over input, and with a nick pane the display and the
  // members side by side in row 0. pszTrace names a failure.
  BOOL CreatePanes(CCreateContext* pContext, BOOL bNickPane);
  // The status bar with its panes' texts measured; nPanes 2 or 3.
  BOOL CreateStatusBar(int nPanes);
  void LayoutRows(int cy);
  void ShowYourNick();
  // Whether a Chat command is offered now: while the session is
  // registered (Close Window and Exit always).
  virtual BOOL IsChatCommandEnabled(UINT nID) const;
  afx_msg void OnUpdateChatCommand(CCmdUI* pCmdUI);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnIrcEvent(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  afx_msg void OnJoinChannel();
  afx_msg void OnPrivateConversation();
  afx_msg void OnListChannels();
  afx_msg void OnListNicks();
  afx_msg void OnListWho();
  afx_msg void OnUserMode();
  afx_msg void OnChangeNick();
  afx_msg void OnAway();
  afx_msg void OnIgnore();
  afx_msg void OnWhois();
  afx_msg void OnWhowas();
  afx_msg void OnChannelProperties();
  afx_msg void OnInvite();
  afx_msg void OnKick();
  afx_msg void OnGiveOp();
  afx_msg void OnTakeOp();
  afx_msg void OnGiveVoice();
  afx_msg void OnTakeVoice();
  afx_msg void OnPreferences();
  afx_msg void OnCloseWindow();
  afx_msg void OnExitSuite();
  DECLARE_MESSAGE_MAP()

 protected:
  CIrcSplitterWnd m_wndOuter;
  CIrcSplitterWnd m_wndInner;
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  int m_nInputHeight = kInputHeight;
  int m_nNickWidth = 0;
  CIRCDoc* m_pSessionDoc = nullptr;
  int m_nWindowSlot = 0;
  BOOL m_bPanesCreated = FALSE;
  CIRCDisplayView* m_pDisplayView = nullptr;
  CIrcNickView* m_pNickView = nullptr;
  CIRCCmdView* m_pInputView = nullptr;
};

class CIrcMainWnd : public CIRCMDIChildWnd {
  DECLARE_DYNCREATE(CIrcMainWnd)

 public:
  CIrcMainWnd();
  ~CIrcMainWnd() override;

  BOOL LoadToolbar() override;

  // The session document hands itself over when it starts.
  void SetSession(CIRCDoc* pDoc);
  CIrcConnectDlg* GetConnectDlg() const { return m_pConnectDlg; }
  // The dialog goes: the frame forgets it.
  void ForgetConnectDlg() { m_pConnectDlg = nullptr; }
  // Destroys the connection dialog, when there is one.
  void DestroyConnectDlg();
  CIdentd* GetIdentServer() const { return m_pIdentd.get(); }
  // Takes over a new ident server (the old one is deleted).
  void SetIdentServer(std::unique_ptr<CIdentd> pIdentd);

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg LRESULT OnIrcEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWhoFilter(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void OpenConnectDialog();

  CIrcConnectDlg* m_pConnectDlg = nullptr;
  std::unique_ptr<CIdentd> m_pIdentd;
  // The connection said why it is about to close (no registration in time).
  BOOL m_bClosedWithReason = FALSE;
};

class CIrcChanWnd : public CIRCMDIChildWnd {
  DECLARE_DYNCREATE(CIrcChanWnd)

 public:
  CIrcChanWnd();
  ~CIrcChanWnd() override;

  BOOL LoadToolbar() override;
  // A window opened quietly comes up without taking the keyboard.
  void ActivateFrame(int nCmdShow = -1) override;
  BOOL HasNickPane() const { return m_bHasNickPane; }
  CIrcChanDoc* m_pChanDoc = nullptr;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  BOOL IsChatCommandEnabled(UINT nID) const override;
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bHasNickPane = TRUE;
};
