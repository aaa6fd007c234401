#pragma once
// Stand in for the chat pieces not built yet: the list-results window
// (template 6: document, frame, view) opens an empty window, and the IRC
// List dialog has no template, so a list session finds no dialog and its
// lines show in the server window. The dialog openers of irc/IrcDialogs.h
// other than Join a Channel do nothing yet (IrcStandIns.cpp).

#include "platform/ui/Dialog.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

class CIRCDoc;

WENDARO_STANDIN_CLASS(CIrcListDoc, CDocument)
WENDARO_STANDIN_CLASS(CIrcListView, CView)

// The list window's frame: its menu is the server window's, and its
// commands act on the server window (Close Window closes the list window).
class CIrcListMdiWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CIrcListMdiWnd)

 public:
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};

// The IRC List dialog (template 106, modeless over the server window): its
// constructor makes the window; without the template there is none.
class CIrcListDlg : public CDialog {
 public:
  explicit CIrcListDlg(CWnd* pParent);
  // The list's kind (0 channels, 1 nicknames, 2 WHO) and its session.
  void SetKind(int nKind, CIRCDoc* pDoc);

 private:
  int m_nKind = 0;
  CIRCDoc* m_pDoc = nullptr;
};
