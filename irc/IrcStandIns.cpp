#include "irc/IrcStandIns.h"

#include "irc/IrcDialogs.h"

IMPLEMENT_DYNCREATE(CIrcListDoc, CDocument)
IMPLEMENT_DYNCREATE(CIrcListMdiWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CIrcListView, CView)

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
