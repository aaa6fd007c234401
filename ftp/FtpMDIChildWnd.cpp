// The FTP window's frame: toolbar, status bar, the two panes, the geometry
// kept in the profile, and the command table.

#include "ftp/FtpMDIChildWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ftp/FtpConnectDlg.h"
#include "ftp/FtpDialogs.h"
#include "ftp/FtpDoc.h"
#include "ftp/FtpStrings.h"
#include "ftp/FtpViews.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ProfileValue.h"
#include "shell/ServiceToolbar.h"
#include "shell/SuiteAppBase.h"

namespace {

// The profile section for every setting the window keeps: placement, pane sizes, and the last
// remote file and directory typed.
constexpr char kSection[] = "FTP";
// The smallest client size OnSize passes on; a smaller request is raised to these.
constexpr int kMinWidth = 80;
constexpr int kMinHeight = 100;
// With ten FTP documents open, OpenFtpWindow refuses another.
constexpr int kMaxFtpWindows = 10;
// Edit commands the frame answers itself: copy and cut do nothing, paste goes to the focused
// window, and all three stay enabled.
constexpr UINT ID_EDIT_COPY_CMD = 57634;
constexpr UINT ID_EDIT_CUT_CMD = 57635;
constexpr UINT ID_EDIT_PASTE_CMD = 57637;

// The toolbar's buttons: Connect, View File, Download, Upload, Binary,
// Ascii, Stop.
const UINT kToolbarButtons[] = {ID_FTP_CONNECT,  ID_SEPARATOR,  ID_FTP_VIEW_FILE, ID_SEPARATOR,
                                ID_FTP_DOWNLOAD, ID_FTP_UPLOAD, ID_SEPARATOR,     ID_FTP_BINARY,
                                ID_FTP_ASCII,    ID_SEPARATOR,  ID_FTP_STOP};
// Toolbar pictures: large and small, in colour and grey.
constexpr UINT kLargeColourBitmap = 132;
constexpr UINT kLargeGreyBitmap = 144;
constexpr UINT kSmallColourBitmap = 113;
constexpr UINT kSmallGreyBitmap = 138;

// Three panes: pane 1 becomes the transfer gauge and pane 2 shows the transfer type, both sized in
// OnCreate.
const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

}  // namespace

IMPLEMENT_DYNAMIC(CFtpToolBar, CToolBar)
IMPLEMENT_DYNCREATE(CFtpMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CFtpMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_WININICHANGE()
ON_MESSAGE(WM_FTP_STATUS, OnFtpStatus)
ON_MESSAGE(WM_FTP_DOWNLOAD_STEP, OnDownloadStep)
ON_MESSAGE(WM_FTP_DELETE_STEP, OnDeleteStep)
ON_COMMAND(ID_FTP_CONNECT, OnConnect)
ON_COMMAND(ID_FTP_EXIT, OnExit)
ON_COMMAND(ID_FTP_CLOSE, OnCloseFtp)
ON_COMMAND(ID_FTP_DOWNLOAD, OnDownload)
ON_COMMAND(ID_FTP_VIEW_FILE, OnViewFile)
ON_COMMAND(ID_FTP_UPLOAD, OnUpload)
ON_COMMAND(ID_FTP_DELETE, OnDelete)
ON_COMMAND(ID_FTP_RETRIEVE_BY_NAME, OnRetrieveByName)
ON_COMMAND(ID_FTP_CHANGE_DIRECTORY, OnChangeRemoteDirectory)
ON_COMMAND(ID_FTP_REFRESH, OnRefresh)
ON_COMMAND(ID_FTP_STOP, OnStop)
ON_COMMAND(ID_FTP_BINARY, OnBinary)
ON_COMMAND(ID_FTP_ASCII, OnAscii)
ON_COMMAND(ID_FTP_MAKE_DIRECTORY, OnMakeDirectory)
ON_COMMAND(ID_FTP_REMOVE_DIRECTORY, OnRemoveDirectory)
ON_COMMAND(ID_EDIT_COPY_CMD, OnEditNothing)
ON_COMMAND(ID_EDIT_CUT_CMD, OnEditNothing)
ON_COMMAND(ID_EDIT_PASTE_CMD, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_FTP_CONNECT, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FTP_EXIT, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FTP_CLOSE, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FTP_DOWNLOAD, OnUpdateDownload)
ON_UPDATE_COMMAND_UI(ID_FTP_VIEW_FILE, OnUpdateDownload)
ON_UPDATE_COMMAND_UI(ID_FTP_DELETE, OnUpdateDownload)
ON_UPDATE_COMMAND_UI(ID_FTP_UPLOAD, OnUpdateUpload)
ON_UPDATE_COMMAND_UI(ID_FTP_RETRIEVE_BY_NAME, OnUpdateConnectedIdle)
ON_UPDATE_COMMAND_UI(ID_FTP_CHANGE_DIRECTORY, OnUpdateConnectedIdle)
ON_UPDATE_COMMAND_UI(ID_FTP_REFRESH, OnUpdateRefresh)
ON_UPDATE_COMMAND_UI(ID_FTP_STOP, OnUpdateStop)
ON_UPDATE_COMMAND_UI(ID_FTP_BINARY, OnUpdateBinary)
ON_UPDATE_COMMAND_UI(ID_FTP_ASCII, OnUpdateAscii)
ON_UPDATE_COMMAND_UI(ID_FTP_MAKE_DIRECTORY, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_FTP_REMOVE_DIRECTORY, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_CMD, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT_CMD, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_CMD, OnUpdateAlways)
END_MESSAGE_MAP()

CFtpMDIChildWnd::CFtpMDIChildWnd() = default;

// The client is released first, before any other member is destroyed.
CFtpMDIChildWnd::~CFtpMDIChildWnd() { m_pClient.reset(); }

// Either view reaches the document; null before the panes exist.
CFtpDoc* CFtpMDIChildWnd::GetFtpDocument() const {
  if (m_pDirView) return dynamic_cast<CFtpDoc*>(m_pDirView->GetDocument());
  if (m_pFileView) return dynamic_cast<CFtpDoc*>(m_pFileView->GetDocument());
  return nullptr;
}

// Creation and geometry -------------------------------------------------------------------

BOOL CFtpMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The keys read here are the ones OnClose writes.
  ApplySavedPlacement(cs, kSection, "FTPWindowSize", "MaximizeWindow");
  return CQVMDIChildWnd::PreCreateWindow(cs);
}

void CFtpMDIChildWnd::ActivateFrame(int nCmdShow) {
  // A saved maximized state wins over the show command asked for.
  if (IsSavedMaximized(kSection, "MaximizeWindow")) nCmdShow = SW_SHOWMAXIMIZED;
  CQVMDIChildWnd::ActivateFrame(nCmdShow);
}

void CFtpMDIChildWnd::KeepPanesUsable() { KeepSplitUsable(m_wndSplitter); }

int CFtpMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Returning -1 makes the window's creation fail; a toolbar whose pictures do not load fails it
  // too.
  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                           AFX_IDW_TOOLBAR) ||
      !LoadToolbar())
    return -1;
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 3))
    return -1;
  // The type pane holds "Binary" padded to 14 characters.
  int cxType = 0;
  {
    CClientDC dc(&m_wndStatusBar);
    // The extent is measured in the status bar's own font, and the old font is restored
    // afterwards.
    CFont* pOld = m_wndStatusBar.GetFont() ? dc.SelectObject(m_wndStatusBar.GetFont()) : nullptr;
    CString sample = AfxLoadString(IDS_FTP_BINARY) + "  ";
    while (sample.GetLength() < 14) sample += ' ';
    cxType = dc.GetTextExtent(sample).cx;
    if (pOld) dc.SelectObject(pOld);
  }
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  m_wndStatusBar.GetPaneInfo(2, nID, nStyle, cx);
  m_wndStatusBar.SetPaneInfo(2, nID, nStyle, cxType);
  m_wndStatusBar.GetPaneInfo(1, nID, nStyle, cx);
  // The gauge takes half of pane 1's default width.
  m_wndStatusBar.SetPaneInfo(1, nID, nStyle | SBPS_GAUGE, cx / 2);
  m_wndStatusBar.SetPaneText(2, AfxLoadString(IDS_FTP_BINARY), TRUE);
  return 0;
}

BOOL CFtpMDIChildWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  // A client size of 0 is taken as 1. Unless the profile says otherwise, the tree takes a third of
  // the width and the whole height: with 900 pixels, 300 go to the tree and 600 to the file list.
  int cxClient = std::max(1, lpcs->cx);
  int cyClient = std::max(1, lpcs->cy);
  int cxTree = ReadPaneSize(kSection, "FTPTreeWidth", cxClient / 3);
  int cyTree = ReadPaneSize(kSection, "FTPTreeHeight", cyClient);
  if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CFtpDirectoryView), CSize(cxTree, cyTree), pContext) ||
      !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CFtpFileView), CSize(cxClient * 2 / 3, cyTree), pContext))
    return FALSE;
  m_pDirView = dynamic_cast<CFtpDirectoryView*>(m_wndSplitter.GetPane(0, 0));
  m_pFileView = dynamic_cast<CFtpFileView*>(m_wndSplitter.GetPane(0, 1));
  // A pane of another class makes the client's creation fail.
  if (!m_pDirView || !m_pFileView) return FALSE;
  // The tree and the list get the frame, and the tree also gets the file view, so their own code
  // can reach them.
  m_pDirView->GetTreeCtrl().m_pFrame = this;
  m_pDirView->GetTreeCtrl().m_pFileView = m_pFileView;
  m_pFileView->GetListCtrl().m_pFrame = this;
  // A window opened for a given host does not ask for one.
  if (!GetSuiteApp() || !GetSuiteApp()->m_bOpeningFtp) PostMessage(WM_COMMAND, ID_FTP_CONNECT, 0);
  return TRUE;
}

void CFtpMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  // Example: a size of 50 by 40 is passed on as 80 by 100.
  CQVMDIChildWnd::OnSize(nType, std::max(cx, kMinWidth), std::max(cy, kMinHeight));
}

BOOL CFtpMDIChildWnd::IsTransferring() const {
  // Only a busy session running a RETR or STOR counts; listings and other commands do not.
  return m_pClient && m_bBusy &&
         (m_listing.nCommandKind == FTP_CMD_RETR || m_listing.nCommandKind == FTP_CMD_STOR);
}

CFtpMDIChildWnd::StopAnswer CFtpMDIChildWnd::AskStopTransfer() {
  const BOOL bUpload = m_listing.nCommandKind == FTP_CMD_STOR;
  const UINT nID = bUpload ? IDS_FTP_CLOSE_DURING_UPLOAD : IDS_FTP_CLOSE_DURING_DOWNLOAD;
  CString question;
  // The question names the local file by its base name; No is the default button.
  AfxFormatString1(question, nID, AfxPathBaseName(m_strLocalFile));
  const int nAnswer = AskAboutWork(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, nID);
  // kClosedWhileAsking means the window went away during the question, so nothing of it may be
  // touched after.
  if (nAnswer == kClosedWhileAsking) return StopAnswer::Gone;
  // The transfer may have ended while the question was up: a No then has
  // nothing left to keep.
  if (!IsTransferring()) return StopAnswer::Ended;
  return nAnswer == IDYES ? StopAnswer::Stop : StopAnswer::Keep;
}

BOOL CFtpMDIChildWnd::QueryExit() {
  // Cleared on each call, so agreement given for an exit that was later refused does not carry
  // over.
  m_bStopAgreedForExit = FALSE;
  if (!IsTransferring()) return TRUE;
  switch (AskStopTransfer()) {
    case StopAnswer::Keep:
      return FALSE;
    case StopAnswer::Gone:
    case StopAnswer::Ended:
      return TRUE;
    case StopAnswer::Stop:
      break;
  }
  // Remembered so that AbortTransferForClose stops the transfer without asking again.
  m_bStopAgreedForExit = TRUE;
  return TRUE;
}

CFtpMDIChildWnd::StopAnswer CFtpMDIChildWnd::AbortTransferForClose() {
  if (!IsTransferring()) return StopAnswer::Ended;
  const BOOL bUpload = m_listing.nCommandKind == FTP_CMD_STOR;
  const CString name = AfxPathBaseName(m_strLocalFile);
  CSuiteAppBase* pApp = GetSuiteApp();
  // The exit under way asked already (QueryExit); a transfer it did not
  // ask about, or whose answer a refused exit made void, is asked about now.
  if (!(m_bStopAgreedForExit && pApp && pApp->m_bExitPending)) {
    const StopAnswer answer = AskStopTransfer();
    if (answer != StopAnswer::Stop) return answer;
  }
  // After the abort the client is dropped and the busy flag cleared, so IsTransferring is false
  // from here on.
  m_pClient->Abort();
  m_pClient.reset();
  m_bBusy = FALSE;
  // The partial-upload notice is skipped while the application is exiting.
  if (bUpload && !(pApp && pApp->m_bExitPending)) {
    CString text;
    AfxFormatString2(text, IDS_FTP_UPLOAD_PARTIAL, name, m_strTarget);
    // Asked as the questions are: a second close while it is up waits for
    // it, and a window closed under it is not touched afterwards.
    if (AskAboutWork(text, MB_OK | MB_ICONINFORMATION, IDS_FTP_UPLOAD_PARTIAL) == kClosedWhileAsking)
      return StopAnswer::Gone;
  }
  return StopAnswer::Stop;
}

void CFtpMDIChildWnd::OnClose() {
  // Its question is up: the answer to it decides, not a second request.
  if (IsAsking()) return;
  // A running transfer is stopped only when the user agrees.
  switch (AbortTransferForClose()) {
    case StopAnswer::Gone:
      return;
    case StopAnswer::Keep:
      // As any window that stays: an exit under way ends here.
      if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->OnChildCloseRefused();
      return;
    case StopAnswer::Stop:
    case StopAnswer::Ended:
      break;
  }
  // Geometry is saved only once the window really closes: the splitter's first column width and
  // first row height are the tree size OnCreateClient reads back.
  SaveWindowPlacement(kSection, "FTPWindowSize", "MaximizeWindow");
  if (m_wndSplitter.GetSafeHwnd()) {
    int cur = 0, min = 0;
    m_wndSplitter.GetColumnInfo(0, cur, min);
    WritePaneSize(kSection, "FTPTreeWidth", cur);
    m_wndSplitter.GetRowInfo(0, cur, min);
    WritePaneSize(kSection, "FTPTreeHeight", cur);
  }
  CQVMDIChildWnd::OnClose();
}

void CFtpMDIChildWnd::OnDestroy() {
  CQVMDIChildWnd::OnDestroy();
  m_pClient.reset();
  // Each file fetched for viewing is removed from disk, with failures ignored, and the list is
  // emptied.
  for (const CString& path : m_viewFiles) std::remove(path);
  m_viewFiles.clear();
}

void CFtpMDIChildWnd::OnWinIniChange(LPCTSTR) {
  // Only Unix listings are redone, and only with both panes present: the current directory's tree
  // node is collapsed and refilled, its colour reset, and the file list shown again from the data
  // held.
  if (m_listing.nMode != FTP_LISTING_UNIX || !m_pDirView || !m_pFileView) return;
  CFtpDoc* pDoc = GetFtpDocument();
  CFtpNodeData* pCurrent = pDoc ? pDoc->GetCurrent() : nullptr;
  if (!pCurrent) return;
  CFtpDirTreeCtrl& tree = m_pDirView->GetTreeCtrl();
  if (PCTNODE node = tree.FindNode(pCurrent)) {
    tree.CollapseNode(node);
    tree.InsertChildren(node, pCurrent);
    tree.SetNodeTextColor(node, pCurrent->GetTextColor());
  }
  m_pFileView->GetListCtrl().ShowEntries(pCurrent);
}

BOOL CFtpMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  if (CQVMDIChildWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Tab moves focus between the panes; once both exist, every Tab key-down is consumed, even with
  // focus elsewhere.
  if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_TAB || !m_pDirView || !m_pFileView) return FALSE;
  CWnd* pFocus = CWnd::GetFocus();
  HWND hFocus = pFocus ? pFocus->GetSafeHwnd() : nullptr;
  // True when focus is on the view or on any window inside it.
  auto within = [hFocus](CWnd* pView) {
    return hFocus && (hFocus == pView->GetSafeHwnd() || ::IsChild(pView->GetSafeHwnd(), hFocus));
  };
  if (within(m_pDirView))
    m_pFileView->GetListCtrl().SetFocus();
  else if (within(m_pFileView))
    m_pDirView->GetTreeCtrl().SetFocus();
  return TRUE;
}

// Toolbar ----------------------------------------------------------------------------------

BOOL CFtpMDIChildWnd::LoadToolbar() {
  // The button count comes from the array, separators included: 11.
  return LoadServiceToolbar(m_wndToolBar,
                            {kLargeColourBitmap, kLargeGreyBitmap, kSmallColourBitmap, kSmallGreyBitmap},
                            kToolbarButtons, static_cast<int>(std::size(kToolbarButtons)));
}

void CFtpMDIChildWnd::ApplyToolTips() { ApplyServiceToolTips(m_wndToolBar); }

// Commands -------------------------------------------------------------------------------------

void CFtpMDIChildWnd::OnConnect() {
  CFtpConnectDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  // A session starts only when the dialog is closed with OK.
  StartSession(dlg.m_strHost, dlg.m_strUser, dlg.m_strPassword);
}

void CFtpMDIChildWnd::OnExit() {
  // Closes the whole application by posting WM_CLOSE to its main window.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}

void CFtpMDIChildWnd::OnCloseFtp() { PostMessage(WM_CLOSE); }

void CFtpMDIChildWnd::OnDownload() { StartDownload(FTP_ACTION_DOWNLOAD); }

void CFtpMDIChildWnd::OnViewFile() { StartDownload(FTP_ACTION_VIEW); }

void CFtpMDIChildWnd::OnRetrieveByName() {
  if (!m_pClient || !IsIdle()) return;
  CFtpRemotePathDlg dlg(TRUE, this);
  // Connection and idleness are checked again after the modal dialog, since the session may change
  // while it is up.
  if (dlg.DoModal() != IDOK || dlg.m_strPath.IsEmpty() || !m_pClient || !IsIdle()) return;
  WriteIni(kSection, "RemoteFile", dlg.m_strPath);
  m_strTarget = dlg.m_strPath;
  // The queue holds a single null item instead of list entries, and the step is posted so it runs
  // from the message loop.
  m_queue.assign(1, nullptr);
  m_nAction = FTP_ACTION_BY_NAME;
  m_bRetrievalRefused = FALSE;
  PostMessage(WM_FTP_DOWNLOAD_STEP, 0, 0);
}

void CFtpMDIChildWnd::OnChangeRemoteDirectory() {
  if (!m_pClient || !IsIdle()) return;
  CFtpRemotePathDlg dlg(FALSE, this);
  // An empty path, or the directory already current, is ignored.
  if (dlg.DoModal() != IDOK || dlg.m_strPath.IsEmpty() || dlg.m_strPath == m_strCurrentDir || !m_pClient ||
      !IsIdle())
    return;
  WriteIni(kSection, "RemoteDir", dlg.m_strPath);
  m_strTarget = dlg.m_strPath;
  m_nAction = FTP_ACTION_BY_NAME;
  ChangeDir();
}

void CFtpMDIChildWnd::OnRefresh() {
  if (m_pClient && IsIdle()) Refresh();
}

void CFtpMDIChildWnd::OnStop() { Stop(); }

void CFtpMDIChildWnd::OnBinary() {
  m_bAsciiSetting = FALSE;
  // Only the setting and status pane 2 change here.
  SetStatusText(AfxLoadString(IDS_FTP_BINARY), 2);
}

void CFtpMDIChildWnd::OnAscii() {
  m_bAsciiSetting = TRUE;
  SetStatusText(AfxLoadString(IDS_FTP_ASCII), 2);
}

void CFtpMDIChildWnd::OnEditNothing() {}

void CFtpMDIChildWnd::OnEditPaste() {
  if (CWnd* pFocus = CWnd::GetFocus()) pFocus->SendMessage(WM_PASTE);
}

void CFtpMDIChildWnd::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CFtpMDIChildWnd::OnUpdateDownload(CCmdUI* pCmdUI) {
  // Download, View File and Delete need a connection, an idle session and a selected row in the
  // file list.
  pCmdUI->Enable(IsClientConnected() && IsIdle() && m_pFileView && m_pFileView->GetListCtrl().HasSelection());
}

void CFtpMDIChildWnd::OnUpdateUpload(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsClientConnected() && IsIdle() && !m_bUploadDisabled);
}

void CFtpMDIChildWnd::OnUpdateConnectedIdle(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsClientConnected() && IsIdle());
}

void CFtpMDIChildWnd::OnUpdateRefresh(CCmdUI* pCmdUI) {
  CFtpDoc* pDoc = GetFtpDocument();
  // Refresh needs a directory tree with a root and an idle session, not a live connection.
  pCmdUI->Enable(pDoc && pDoc->GetRoot() && IsIdle());
}

void CFtpMDIChildWnd::OnUpdateStop(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bBusy); }

void CFtpMDIChildWnd::OnUpdateBinary(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  // Binary and Ascii are always enabled, and each is checked exactly when the other is not.
  pCmdUI->SetCheck(!m_bAsciiSetting);
}

void CFtpMDIChildWnd::OnUpdateAscii(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_bAsciiSetting);
}

// Opening FTP windows ------------------------------------------------------------------------------

BOOL OpenFtpWindow(const CFtpHostEntry* pEntry) {
  CSuiteAppBase* pApp = GetSuiteApp();
  // A call while another window is being opened is refused, so m_bOpeningFtp is not overwritten
  // mid-open.
  if (!pApp || !pApp->m_pFtpTemplate || pApp->m_bOpeningFtp) return FALSE;
  CMultiDocTemplate* pTemplate = pApp->m_pFtpTemplate;
  // Each FTP window is a document of its own.
  int nWindows = 0;
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) {
    pTemplate->GetNextDoc(pos);
    ++nWindows;
  }
  if (nWindows >= kMaxFtpWindows) {
    MessageBeep(MB_ICONHAND);
    AfxMessageBox(IDS_FTP_TOO_MANY_WINDOWS, MB_ICONSTOP);
    return FALSE;
  }
  // Set only when a host is given, which tells OnCreateClient not to post the connect dialog; it
  // is cleared whatever the outcome.
  pApp->m_bOpeningFtp = pEntry != nullptr;
  CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
  if (pDoc && pEntry) {
    POSITION pos = pDoc->GetFirstViewPosition();
    CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
    // The host is handed to the frame of the new document's first view.
    if (auto* pFrame = pView ? dynamic_cast<CFtpMDIChildWnd*>(pView->GetParentFrame()) : nullptr)
      pFrame->ConnectToHost(*pEntry);
  }
  pApp->m_bOpeningFtp = FALSE;
  return pDoc != nullptr;
}
