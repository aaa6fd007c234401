/*
 * The list window's document: OnNewDocument finds the server frame, takes the running session and
 * its IRC List dialog, titles itself by the dialog's kind, adds the channel commands to the shared
 * menu and copies the dialog's sorted lines into the view. Nothing is read from the dialog after
 * that, and the destructor clears the session's m_pListWindow when it still names this document's
 * frame.
 */
#include "irc/IrcListDoc.h"

#include "irc/IrcDoc.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcListMdiWnd.h"
#include "irc/IrcListView.h"
#include "irc/IrcStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CIrcListDoc, CDocument)

CIrcListDoc::CIrcListDoc() = default;

CIrcListDoc::~CIrcListDoc() {
  CIRCDoc* pSession = GetSessionDoc();
  if (!pSession || !pSession->m_pListWindow) return;
  // The session forgets the window only when it is this one.
  POSITION pos = GetFirstViewPosition();
  // With no view left there is no frame to compare, so the session's pointer is cleared
  // regardless.
  CView* pView = pos ? GetNextView(pos) : nullptr;
  if (!pView || pSession->m_pListWindow == pView->GetParentFrame()) pSession->m_pListWindow = nullptr;
}

CFrameWnd* CIrcListDoc::FindSessionFrame() {
  CSuiteAppBase* pApp = GetSuiteApp();
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pIrcTemplate : nullptr;
  POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr;
  CDocument* pDoc = pos ? pTemplate->GetNextDoc(pos) : nullptr;
  POSITION viewPos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  CView* pView = viewPos ? pDoc->GetNextView(viewPos) : nullptr;
  return pView ? pView->GetParentFrame() : nullptr;
}

CIRCDoc* CIrcListDoc::GetSessionDoc() const { return IrcLiveSession(m_pSessionDoc); }

BOOL CIrcListDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  m_pServerFrame = FindSessionFrame();
  // No server frame means no session is looked up, so OnNewDocument returns FALSE and no list
  // window opens.
  m_pSessionDoc = m_pServerFrame ? GetIrcSession() : nullptr;
  if (!m_pSessionDoc || !m_pSessionDoc->m_pListDlg) return FALSE;
  const CIrcListDlg& dlg = *m_pSessionDoc->m_pListDlg;
  m_nKind = dlg.GetKind();
  static const char* const kTitles[] = {"IRC Channel List", "IRC Nickname List", "IRC WHO Search Result"};
  // A kind outside 0 to 2 falls back to the channel-list title; kind 1 gives "IRC Nickname List".
  SetTitle(kTitles[m_nKind >= 0 && m_nKind <= 2 ? m_nKind : 0]);
  if (auto* pTemplate = dynamic_cast<CMultiDocTemplate*>(GetDocTemplate()))
    CIrcListMdiWnd::AddChannelCommands(pTemplate->m_hMenuShared);
  FillView(dlg);
  return TRUE;
}

void CIrcListDoc::FillView(const CIrcListDlg& dlg) {
  m_nRows = 0;
  m_nDropped = dlg.GetDroppedCount();
  POSITION pos = GetFirstViewPosition();
  auto* pView = pos ? dynamic_cast<CIrcListView*>(GetNextView(pos)) : nullptr;
  if (!pView) return;
  CIrcListCtrl& ctrl = pView->GetListCtrl();
  for (int i = 0; i < dlg.GetLineCount(); ++i) {
    if (!ctrl.AddLine(dlg.GetLine(i))) {
      AfxShowMessageBox(nullptr, AfxLoadString(IDS_IRC_LIST_FULL), nullptr, MB_OK, IDS_IRC_LIST_FULL);
      // The refused row and every later one count as dropped: 8,000 lines refused at i = 7,990 add
      // 10.
      m_nDropped += dlg.GetLineCount() - i;
      break;
    }
    ++m_nRows;
  }
}

void CIrcListDoc::Serialize(CArchive&) {}
