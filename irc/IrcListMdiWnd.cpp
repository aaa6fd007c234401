/*
 * The list window's frame hands the chat commands of its menu to the session's server window.
 * OnCmdMsg looks each id up in kCommands: menu updates are answered by the server frame, or greyed
 * when there is none, and a chosen command goes to RunCommand, which acts by the entry's action.
 * That action is a command dialog on the server frame, the same id re-posted to it, the session's
 * join, or a close of this window or the main one. The frame also makes a one-pane status bar
 * whose idle text the view sets, and AddChannelCommands grafts a popup from a menu resource into
 * the shared Chat popup.
 */
#include "irc/IrcListMdiWnd.h"

#include <iterator>

#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"

namespace {

// What a command of the list window does with the server window.
enum class ListAction {
  Join,       // the session's Join a Channel dialog
  Dialog,     // the server window's IRC Command dialog of the kind
  Post,       // the command, posted to the server window
  CloseSelf,  // WM_CLOSE to the list window
  ExitSuite,  // WM_CLOSE to the main window
};

// One table entry: the command id, what to do with it and, for Dialog only, the kind passed to
// OpenCommandDialog; the other actions leave nKind 0 and never read it.
struct ListCommand {
  UINT nID;
  ListAction action;
  int nKind;
};

constexpr ListCommand kCommands[] = {
    {ID_IRC_JOIN, ListAction::Join, 0},
    {ID_IRC_QUERY, ListAction::Dialog, IRC_COMMAND_QUERY},
    {ID_IRC_IGNORE, ListAction::Post, 0},
    {ID_IRC_LIST_CHANNELS, ListAction::Post, 0},
    {ID_IRC_LIST_NICKS, ListAction::Post, 0},
    {ID_IRC_LIST_WHO, ListAction::Post, 0},
    {ID_IRC_USER_MODE, ListAction::Post, 0},
    {ID_IRC_INVITE, ListAction::Dialog, IRC_COMMAND_INVITE},
    {ID_IRC_KICK, ListAction::Dialog, IRC_COMMAND_KICK},
    {ID_IRC_WHOIS, ListAction::Dialog, IRC_COMMAND_WHOIS},
    {ID_IRC_WHOWAS, ListAction::Dialog, IRC_COMMAND_WHOWAS},
    {ID_IRC_GIVE_OP, ListAction::Dialog, IRC_COMMAND_GIVE_OP},
    {ID_IRC_TAKE_OP, ListAction::Dialog, IRC_COMMAND_TAKE_OP},
    {ID_IRC_GIVE_VOICE, ListAction::Dialog, IRC_COMMAND_GIVE_VOICE},
    {ID_IRC_TAKE_VOICE, ListAction::Dialog, IRC_COMMAND_TAKE_VOICE},
    {ID_IRC_AWAY, ListAction::Post, 0},
    {ID_IRC_PREFERENCES, ListAction::Post, 0},
    {ID_IRC_NICK, ListAction::Post, 0},
    {ID_IRC_CLOSE_WINDOW, ListAction::CloseSelf, 0},
    {ID_IRC_EXIT, ListAction::ExitSuite, 0},
};

const ListCommand* FindCommand(UINT nID) {
  for (const ListCommand& command : kCommands)
    if (command.nID == nID) return &command;
  return nullptr;
}

constexpr UINT kIndicators[] = {ID_SEPARATOR};

}  // namespace

IMPLEMENT_DYNCREATE(CIrcListMdiWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CIrcListMdiWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_UNDO, OnEditCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_UNDO, OnUpdateEditCommand)
END_MESSAGE_MAP()

CIrcListMdiWnd::CIrcListMdiWnd() = default;

CIrcListMdiWnd::~CIrcListMdiWnd() = default;

int CIrcListMdiWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // A status bar that cannot be created or given its pane fails the whole frame's creation with
  // -1.
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
    return -1;
  return 0;
}

namespace {

// The popup of hMenu (or of a popup in it) that holds the command.
HMENU PopupHolding(HMENU hMenu, UINT nID) {
  // Depth first: each submenu is searched before the later items of the same menu, and the popup
  // that directly holds nID is returned.
  for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
    if (HMENU hSub = GetSubMenu(hMenu, i)) {
      if (HMENU hFound = PopupHolding(hSub, nID)) return hFound;
    } else if (GetMenuItemID(hMenu, i) == nID) {
      return hMenu;
    }
  }
  return nullptr;
}

}  // namespace

void CIrcListMdiWnd::AddChannelCommands(HMENU hMenu) {
  // An Invite item anywhere in the menu means the channel commands were added before, so a second
  // call leaves the menu as it is.
  if (!hMenu || PopupHolding(hMenu, ID_IRC_INVITE)) return;
  // The popup holding Join is taken as the Chat popup; without one nothing is added.
  HMENU hChat = PopupHolding(hMenu, ID_IRC_JOIN);
  CMenu source;
  if (!hChat || !source.LoadMenu("ircchannelcommand") || source.GetMenuItemCount() < 1) return;
  // Only the resource's first popup is moved; its caption becomes the new item's text.
  HMENU hCommands = GetSubMenu(source.m_hMenu, 0);
  CString text;
  source.GetMenuString(0, text, MF_BYPOSITION);
  // The popup moves into the Chat menu, which owns it from now on.
  source.RemoveMenu(0, MF_BYPOSITION);
  ::AppendMenu(hChat, MF_SEPARATOR, 0, nullptr);
  ::AppendMenu(hChat, MF_POPUP, reinterpret_cast<UINT_PTR>(hCommands), text);
}

void CIrcListMdiWnd::OnEditCommand(UINT) {}

void CIrcListMdiWnd::OnUpdateEditCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// A null text stores an empty one, and GetMessageString then falls back to the usual idle message;
// UpdateWindow repaints the pane at once.
void CIrcListMdiWnd::SetIdleText(const char* pszText) {
  m_strIdleText = pszText ? pszText : "";
  if (m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.SetPaneText(0, m_strIdleText, TRUE);
    m_wndStatusBar.UpdateWindow();
  }
}

void CIrcListMdiWnd::GetMessageString(UINT nID, CString& rMessage) const {
  if (nID == AFX_IDS_IDLEMESSAGE && !m_strIdleText.IsEmpty())
    rMessage = m_strIdleText;
  else
    CQVMDIChildWnd::GetMessageString(nID, rMessage);
}

CIRCDoc* CIrcListMdiWnd::GetSessionDoc() const { return IrcLiveSession(m_pSessionDoc); }

BOOL CIrcListMdiWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const ListCommand* pCommand = FindCommand(nID);
  if (!pCommand) return CQVMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  CIRCDoc* pSession = GetSessionDoc();
  CIrcMainWnd* pServer = pSession ? pSession->GetServerFrame() : nullptr;
  // Close Window and Exit act on this application's own windows, so they never depend on the
  // server window.
  const bool bOwn = pCommand->action == ListAction::CloseSelf || pCommand->action == ListAction::ExitSuite;
  if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
    // The chat commands are on and off as in the server window.
    if (bOwn) return CQVMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // Passed without handler info, so the server frame runs its own update handler and sets the
    // item's state.
    if (pServer && pServer->OnCmdMsg(nID, nCode, pExtra, nullptr)) return TRUE;
    if (!pServer && pExtra) {
      static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
      return TRUE;
    }
    return CQVMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  if (nCode != CN_COMMAND) return CQVMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  // A handler query runs nothing: it reports a handler for the two own commands always and for the
  // others only while a server frame is found.
  if (pHandlerInfo) return bOwn || pServer != nullptr;
  return RunCommand(nID);
}

BOOL CIrcListMdiWnd::RunCommand(UINT nID) {
  const ListCommand* pCommand = FindCommand(nID);
  if (!pCommand) return FALSE;
  CIRCDoc* pSession = GetSessionDoc();
  CIrcMainWnd* pServer = pSession ? pSession->GetServerFrame() : nullptr;
  switch (pCommand->action) {
    case ListAction::CloseSelf:
      // Posted, so the frame closes after this command's dispatch has returned.
      PostMessage(WM_CLOSE);
      return TRUE;
    case ListAction::ExitSuite:
      if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
      return TRUE;
    case ListAction::Join:
      if (pSession) pSession->JoinChannel("", "", 1);
      return TRUE;
    case ListAction::Dialog:
      if (pServer) pServer->OpenCommandDialog(pCommand->nKind);
      return TRUE;
    case ListAction::Post:
      // The same id is re-posted as WM_COMMAND, so the server window handles it as if chosen from
      // its own menu.
      if (pServer) pServer->PostMessage(WM_COMMAND, nID, 0);
      // Each case returns TRUE even with no session or server frame, so the command counts as
      // handled and goes no further.
      return TRUE;
  }
  return FALSE;
}
