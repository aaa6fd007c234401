#pragma once
// CIrcListMdiWnd: the frame of the list window. It has a status bar with one
// pane and no toolbar. Its menu is the server window's, and its Chat and
// Settings commands act on the server window, so that they work the same
// from here; Close Window closes the list window itself.
//
// It derives from the service windows' base rather than from the chat
// frames' base: it has no panes, input line, toolbar or window slot of its
// own, and every chat command it offers is the server window's.

#include "platform/ui/Bars.h"
#include "shell/QVMDIChildWnd.h"

class CIRCDoc;

class CIrcListMdiWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CIrcListMdiWnd)

 public:
  CIrcListMdiWnd();
  ~CIrcListMdiWnd() override;

  // The commands of the table below, and their menu states as the server
  // window gives them.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  CStatusBar& GetStatusBar() { return m_wndStatusBar; }
  // The message pane's text while nothing else is shown there (the number
  // of entries), in place of the usual idle message.
  void SetIdleText(const char* pszText);
  // The list window's menu is the server window's, whose Chat popup has no
  // Channel Command items, though the list window runs them: they are added
  // to the Chat popup of hMenu (once).
  static void AddChannelCommands(HMENU hMenu);
  // Set by the view; GetSessionDoc is null once the session has gone.
  void SetSessionDoc(CIRCDoc* pDoc) { m_pSessionDoc = pDoc; }
  CIRCDoc* GetSessionDoc() const;

 protected:
  void GetMessageString(UINT nID, CString& rMessage) const override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // The Edit menu has nothing to edit here: its items are greyed.
  afx_msg void OnEditCommand(UINT nID);
  afx_msg void OnUpdateEditCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  // Carries out a command of the table; FALSE when nID is not one.
  BOOL RunCommand(UINT nID);

  CStatusBar m_wndStatusBar;
  CString m_strIdleText;
  CIRCDoc* m_pSessionDoc = nullptr;
};
