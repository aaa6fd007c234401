/*
 * Registers the list window's document, frame and view for dynamic creation, routes the list
 * frame's commands through the session's server window, and creates the list dialog from template
 * 106. Close Window is the one command the list frame answers itself.
 */
#include "irc/IrcStandIns.h"

#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"

IMPLEMENT_DYNCREATE(CIrcListDoc, CDocument)
IMPLEMENT_DYNCREATE(CIrcListMdiWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CIrcListView, CView)

BOOL CIrcListMdiWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID == ID_IRC_CLOSE_WINDOW) {
    // The close is posted only on the actual command (nCode 0, no handler query). TRUE is returned
    // either way, so the command counts as handled.
    if (nCode == 0 && !pHandlerInfo) PostMessage(WM_CLOSE);
    return TRUE;
  }
  CIRCDoc* pSession = GetIrcSession();
  CIrcMainWnd* pServer = pSession ? pSession->GetServerFrame() : nullptr;
  // Other commands go to the server frame first, and fall to the base class when there is no
  // session or frame or the server frame declines them.
  if (pServer && pServer->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CQVMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CIrcListDlg::CIrcListDlg(CWnd* pParent) { Create(106, pParent); }

void CIrcListDlg::SetKind(int nKind, CIRCDoc* pDoc) {
  m_nKind = nKind;
  m_pDoc = pDoc;
}

void RunIrcCommandDialog(CIRCMDIChildWnd*, int) {}
void RunListChannelsDialog(CIRCMDIChildWnd*, int, const char*) {}
void RunUserModeDialog(CIRCMDIChildWnd*) {}
void RunNickDialog(CIRCMDIChildWnd*) {}
void RunAwayDialog(CIRCMDIChildWnd*) {}
void RunIgnoreDialog(CIRCMDIChildWnd*) {}
void RunChannelPropertiesDialog(CIRCMDIChildWnd*) {}
BOOL RunIrcPreferences(CIRCMDIChildWnd*) { return FALSE; }
