/*
 * Implements the channel and conversation document and the single global through which a session
 * hands over the window to open. OnNewDocument reads that global, finds its frame through its
 * first view, and links frame, session and slot both ways. OnCloseDocument tells the session the
 * slot is closing before the base class closes the document. OnOpenDocument and SaveModified only
 * return TRUE, so nothing is loaded or saved.
 */
#include "irc/IrcChanDoc.h"

#include "irc/IrcDoc.h"
#include "irc/IrcEvents.h"
#include "irc/IrcMDIChildWnd.h"
#include "platform/ui/View.h"

namespace {

CIrcWindowToOpen* g_pWindowBeingOpened = nullptr;

}  // namespace

CIrcWindowToOpen* IrcWindowBeingOpened() { return g_pWindowBeingOpened; }

void SetIrcWindowBeingOpened(CIrcWindowToOpen* pWindow) { g_pWindowBeingOpened = pWindow; }

IMPLEMENT_DYNCREATE(CIrcChanDoc, CDocument)

CIrcChanDoc::CIrcChanDoc() = default;

CIrcChanDoc::~CIrcChanDoc() = default;

BOOL CIrcChanDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  // The values come from the session document that opens the window; a
  // window opened any other way belongs to no session.
  CIrcWindowToOpen* pWindow = IrcWindowBeingOpened();
  // Slot 0, slots at or beyond kSlots and a missing session are refused; returning FALSE makes the
  // framework drop the new document.
  if (!pWindow || !pWindow->pSession || pWindow->nSlot < 1 || pWindow->nSlot >= CIRCDoc::kSlots) return FALSE;
  POSITION pos = GetFirstViewPosition();
  CView* pView = pos ? GetNextView(pos) : nullptr;
  m_pOwnFrame = pView ? dynamic_cast<CIrcChanWnd*>(pView->GetParentFrame()) : nullptr;
  if (!m_pOwnFrame) return FALSE;
  m_pSessionDoc = pWindow->pSession;
  m_pServerFrame = m_pSessionDoc->GetServerFrame();
  m_pOwnFrame->SetSessionDoc(m_pSessionDoc);
  m_pOwnFrame->m_pChanDoc = this;
  m_nWindowSlot = static_cast<WORD>(pWindow->nSlot);
  m_strName = pWindow->strName;
  m_strTitle = pWindow->strTitle;
  SetTitle(m_strTitle);
  m_pSessionDoc->AttachSlotWindow(m_nWindowSlot, m_pOwnFrame);
  m_pOwnFrame->SetWindowSlot(m_nWindowSlot);
  // Fonts are posted so they apply after creation finishes; the nick is sent so the status bar is
  // set before this returns.
  m_pOwnFrame->PostMessage(WM_IRC_EVENT, IRC_EVENT_FONTS, 0);
  // The status bar names the user from the start, in a conversation too.
  m_pOwnFrame->SendMessage(WM_IRC_EVENT, IRC_EVENT_YOUR_NICK, 0);
  return TRUE;
}

BOOL CIrcChanDoc::OnOpenDocument(LPCTSTR) { return TRUE; }

BOOL CIrcChanDoc::SaveModified() { return TRUE; }

void CIrcChanDoc::OnCloseDocument() {
  if (m_pSessionDoc) m_pSessionDoc->OnWindowClosing(m_nWindowSlot);
  // Cleared after the notice so that DeleteContents or a later close never reaches the session
  // again.
  m_pSessionDoc = nullptr;
  CDocument::OnCloseDocument();
}

void CIrcChanDoc::DeleteContents() {
  m_pSessionDoc = nullptr;
  m_strName.Empty();
  m_pServerFrame = nullptr;
  m_pOwnFrame = nullptr;
  CDocument::DeleteContents();
}
