// The mail reader's frame: panes, bars, placement, keys and the commands of
// its menu.

#include "mail/ui/GetMailMDIChildWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStrings.h"
#include "mail/ui/AddrBookDlg.h"
#include "mail/ui/FilterListDlg.h"
#include "mail/ui/FindMailDlg.h"
#include "mail/ui/FolderSetupDlg.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/MailDropView.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailListCtrl.h"
#include "mail/ui/MailMsgView.h"
#include "mail/ui/MailProperties.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/NotifyWnd.h"
#include "mail/ui/ReplyDlg.h"
#include "mail/ui/SendMailView.h"
#include "net/MailMessages.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Window.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ColorText.h"
#include "shell/ExternalBrowser.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/ServiceToolbar.h"
#include "shell/Services.h"
#include "shell/SuiteAppBase.h"

// The map below sends ID_MAIL_FOLDER_SETUP_FROM_FILTER to OnFolderSetup as well. Both sort ranges
// go to OnSort, which acts only on the four ids listed in kSortIds. OnUpdateSort must keep
// m_nSortColumn within 0..3, because it uses that value to index kSortIds.
IMPLEMENT_DYNCREATE(CGetMailMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CGetMailMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_WININICHANGE()
ON_MESSAGE(WM_MAIL_STATUSTEXT, OnMailStatusText)
ON_MESSAGE(WM_MAIL_PROGRESS, OnMailProgress)
ON_MESSAGE(WM_MAIL_OUTBOXCHANGED, OnOutboxChanged)
ON_MESSAGE(WM_MAIL_SENTMSGCHANGED, OnSentMsgChanged)
ON_COMMAND(ID_MAIL_GET_NEW, OnGetNewMail)
ON_COMMAND(ID_MAIL_FOLDER_SETUP, OnFolderSetup)
ON_COMMAND(ID_MAIL_FOLDER_SETUP_FROM_FILTER, OnFolderSetup)
ON_COMMAND(ID_MAIL_FILTER_SETUP, OnFilterSetup)
ON_COMMAND(ID_MAIL_FORWARD_SETUP, OnForwardSetup)
ON_COMMAND_RANGE(ID_MAIL_SORT_SENDER, ID_MAIL_SORT_DATE, OnSort)
ON_COMMAND_RANGE(ID_MAIL_SORT_SUBJECT, ID_MAIL_SORT_SIZE, OnSort)
ON_COMMAND(ID_MAIL_SEND_OUTBOX, OnSendOutbox)
ON_COMMAND(ID_MAIL_EMPTY_SENTMSG, OnEmptySentMsg)
ON_COMMAND(ID_MAIL_EMPTY_TRASH, OnEmptyTrash)
ON_COMMAND(ID_MAIL_STOP, OnStop)
ON_COMMAND(ID_MAIL_COMPOSE, OnCompose)
ON_COMMAND(ID_MAIL_FORWARD, OnForward)
ON_COMMAND(ID_MAIL_DELETE_LOCAL, OnDeleteLocal)
ON_COMMAND(ID_MAIL_COPY, OnCopy)
ON_COMMAND(ID_MAIL_MOVE, OnMove)
ON_COMMAND(ID_MAIL_DELETE_REMOTE, OnDeleteRemote)
ON_COMMAND(ID_MAIL_FULL_HEADER, OnFullHeader)
ON_COMMAND(ID_MAIL_SAVE_TEXT, OnSaveText)
ON_COMMAND(ID_MAIL_SAVE_ATTACHMENT, OnSaveAttachment)
ON_COMMAND(ID_MAIL_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_MAIL_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_MAIL_ADDRESS_BOOK, OnAddressBook)
ON_COMMAND(ID_MAIL_CLOSE_WINDOW, OnCloseWindow)
ON_COMMAND(ID_MAIL_EXIT, OnExit)
ON_COMMAND(ID_MAIL_GET_SELECTED, OnGetSelected)
ON_COMMAND(ID_MAIL_REPLY, OnReply)
ON_COMMAND(ID_MAIL_PRINT, OnPrint)
ON_COMMAND(ID_MAIL_FIND, OnFind)
ON_COMMAND(ID_MAIL_PREFERENCES, OnMailPreferences)
ON_UPDATE_COMMAND_UI(ID_MAIL_GET_NEW, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_FOLDER_SETUP, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_FILTER_SETUP, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_FORWARD_SETUP, OnUpdateAlways)
ON_UPDATE_COMMAND_UI_RANGE(ID_MAIL_SORT_SENDER, ID_MAIL_SORT_DATE, OnUpdateSort)
ON_UPDATE_COMMAND_UI_RANGE(ID_MAIL_SORT_SUBJECT, ID_MAIL_SORT_SIZE, OnUpdateSort)
ON_UPDATE_COMMAND_UI(ID_MAIL_SEND_OUTBOX, OnUpdateSendOutbox)
ON_UPDATE_COMMAND_UI(ID_MAIL_EMPTY_SENTMSG, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_EMPTY_TRASH, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_STOP, OnUpdateStop)
ON_UPDATE_COMMAND_UI(ID_MAIL_COMPOSE, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_REPLY, OnUpdateReply)
ON_UPDATE_COMMAND_UI(ID_MAIL_FORWARD, OnUpdateForward)
ON_UPDATE_COMMAND_UI(ID_MAIL_DELETE_LOCAL, OnUpdateMessageRow)
ON_UPDATE_COMMAND_UI(ID_MAIL_COPY, OnUpdateMessageRow)
ON_UPDATE_COMMAND_UI(ID_MAIL_MOVE, OnUpdateMessageRow)
ON_UPDATE_COMMAND_UI(ID_MAIL_DELETE_REMOTE, OnUpdateDeleteRemote)
ON_UPDATE_COMMAND_UI(ID_MAIL_FULL_HEADER, OnUpdateFullHeader)
ON_UPDATE_COMMAND_UI(ID_MAIL_SAVE_TEXT, OnUpdateMessageRow)
ON_UPDATE_COMMAND_UI(ID_MAIL_SAVE_ATTACHMENT, OnUpdateAttachmentRow)
ON_UPDATE_COMMAND_UI(ID_MAIL_PRINT, OnUpdateMessageRow)
ON_UPDATE_COMMAND_UI(ID_MAIL_EDIT_COPY, OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_MAIL_SELECT_ALL, OnUpdateSelectAll)
ON_UPDATE_COMMAND_UI(ID_MAIL_FIND, OnUpdateMessageRow)
ON_UPDATE_COMMAND_UI(ID_MAIL_ADDRESS_BOOK, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_PREFERENCES, OnUpdateNotBusy)
ON_UPDATE_COMMAND_UI(ID_MAIL_CLOSE_WINDOW, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_MAIL_EXIT, OnUpdateAlways)
END_MESSAGE_MAP()

namespace {

// This is the profile section for the frame's placement and pane sizes. The keys used here must
// match between the reads in PreCreateWindow, ActivateFrame and OnCreateClient and the writes in
// SavePlacement.
constexpr char kSection[] = "Mail";
// OnForwardSetup reads the [Location] MBox value from this private profile file in g_ExeDir.
constexpr char kProviderFile[] = "vizevoro.ved";

// Get Mail, Compose, Reply, Forward, Send Outbox, Setup Filters, Save
// attachments, Delete, Stop.
const UINT kToolbarButtons[] = {
    ID_MAIL_GET_NEW,      ID_SEPARATOR,        ID_MAIL_COMPOSE, ID_MAIL_REPLY,        ID_MAIL_FORWARD,
    ID_SEPARATOR,         ID_MAIL_SEND_OUTBOX, ID_SEPARATOR,    ID_MAIL_FILTER_SETUP, ID_MAIL_SAVE_ATTACHMENT,
    ID_MAIL_DELETE_LOCAL, ID_SEPARATOR,        ID_MAIL_STOP};
// These are the four bitmap resources that LoadToolbar passes in the order its initializer list
// takes them: large colour, large grey, small colour, small grey.
constexpr UINT kLargeColourBitmap = 129;
constexpr UINT kLargeGreyBitmap = 141;
constexpr UINT kSmallColourBitmap = 3;
constexpr UINT kSmallGreyBitmap = 135;

// The status bar has three panes. Pane 0 takes text, OnCreate turns pane 1 into the progress
// gauge, and OnCreate sizes pane 2 to the mailbox label. OnMailStatusText accepts pane numbers
// below 3 to match this array.
const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

// The sort commands by sort column: subject, sender, date, size.
const UINT kSortIds[] = {ID_MAIL_SORT_SUBJECT, ID_MAIL_SORT_SENDER, ID_MAIL_SORT_DATE, ID_MAIL_SORT_SIZE};

}  // namespace

CGetMailMDIChildWnd::CGetMailMDIChildWnd() = default;

// The pointer is set to null before DestroyWindow runs. Anything that reads m_pFindDlg while the
// dialog's window is being torn down then finds no dialog.
CGetMailMDIChildWnd::~CGetMailMDIChildWnd() {
  // The dialog deletes itself as its window goes; it must not call back.
  if (CFindMailDlg* pDlg = std::exchange(m_pFindDlg, nullptr)) pDlg->DestroyWindow();
}

// The document is reached through the message text view. The result is null until OnCreateClient
// has set m_pMsgView, or when that view's document is not a CGetMailDoc, so every caller tests it.
CGetMailDoc* CGetMailMDIChildWnd::GetMailDoc() const {
  return m_pMsgView ? dynamic_cast<CGetMailDoc*>(m_pMsgView->GetDocument()) : nullptr;
}

// The list control lives inside the header view, so this is null until the panes exist.
CMailListCtrl* CGetMailMDIChildWnd::GetList() const {
  return m_pHeaderView ? &m_pHeaderView->GetListCtrl() : nullptr;
}

// The folder pane's current folder; null when the pane is missing or reports none.
CMailFolder* CGetMailMDIChildWnd::SelectedFolder() const {
  return m_pDropView ? m_pDropView->GetSelectedFolder(2, FALSE) : nullptr;
}

// Creation and placement ----------------------------------------------------------------------

BOOL CGetMailMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The saved size is applied before the window exists, under the same keys that SavePlacement
  // writes.
  ApplySavedPlacement(cs, kSection, "ReadMailWindowSize", "MaximizeReadmailWin");
  return CQVMDIChildWnd::PreCreateWindow(cs);
}

void CGetMailMDIChildWnd::ActivateFrame(int nCmdShow) {
  // A frame saved while maximized reopens maximized, whatever show command the caller asked for.
  if (IsSavedMaximized(kSection, "MaximizeReadmailWin")) nCmdShow = SW_SHOWMAXIMIZED;
  CQVMDIChildWnd::ActivateFrame(nCmdShow);
}

void CGetMailMDIChildWnd::KeepPanesUsable() {
  KeepSplitUsable(m_wndOuter);
  KeepSplitUsable(m_wndInner);
}

// Returning -1 aborts creation of the frame. The toolbar, its bitmaps and the status bar must all
// succeed before the panes are sized.
int CGetMailMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                           AFX_IDW_TOOLBAR) ||
      !LoadToolbar())
    return -1;
  ApplyToolTips();
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 3))
    return -1;
  // The last pane is as wide as "Mailbox " and four more characters.
  int cxMailbox = 0;
  {
    // The text is measured with the status bar's own font. Otherwise the width would follow the
    // DC's default font and fit the label badly.
    CClientDC dc(&m_wndStatusBar);
    CFont* pOld = m_wndStatusBar.GetFont() ? dc.SelectObject(m_wndStatusBar.GetFont()) : nullptr;
    CString sample = AfxLoadString(IDS_MAIL_MAILBOX_PANE) + "    ";
    cxMailbox = dc.GetTextExtent(sample).cx;
    if (pOld) dc.SelectObject(pOld);
  }
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  m_wndStatusBar.GetPaneInfo(2, nID, nStyle, cx);
  // Pane 2 gets the measured width of the label plus four spaces.
  m_wndStatusBar.SetPaneInfo(2, nID, nStyle, cxMailbox);
  m_wndStatusBar.GetPaneInfo(1, nID, nStyle, cx);
  // Pane 1 becomes a gauge at half its default width. For example, a default width of 100 becomes
  // 50.
  m_wndStatusBar.SetPaneInfo(1, nID, nStyle | SBPS_GAUGE, cx / 2);
  // This value is kept so that OnWinIniChange can tell when the screen went into or out of high
  // contrast.
  m_bHighContrast = GetSuiteApp() && GetSuiteApp()->IsHighContrast();
  return 0;
}

// The outer splitter has two rows. The top row holds the inner splitter, with the folder pane on
// the left and the message list on the right, and the bottom row holds the message text. Defaults:
// for cx 800 and cy 700, the folder width is 200, the upper height is 300 and the text row is 400.
BOOL CGetMailMDIChildWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  // Clamping keeps every MulDiv share positive even when the create struct gives a zero or
  // negative size.
  int cx = std::max(1, lpcs->cx);
  int cy = std::max(1, lpcs->cy);
  int cxFolder = ReadPaneSize(kSection, "FolderViewWidth", MulDiv(cx, 1, 4));
  int cyUpper = ReadPaneSize(kSection, "FolderViewHeight", MulDiv(cy, 3, 7));
  // A failed outer splitter fails creation without a message. The later steps tell the user which
  // pane could not be made.
  if (!m_wndOuter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  auto fail = [](UINT nId) {
    AfxMessageBox(nId, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  };
  // The inner splitter takes the id of the outer pane (0,0), so it fills the top row instead of a
  // view.
  if (!m_wndInner.CreateStatic(&m_wndOuter, 1, 2, WS_CHILD | WS_VISIBLE, m_wndOuter.IdFromRowCol(0, 0)))
    return fail(IDS_MAIL_NO_MAILVIEW);
  if (!m_wndOuter.CreateView(1, 0, RUNTIME_CLASS(CMailMsgView), CSize(cx, MulDiv(cy, 4, 7)), pContext))
    return fail(IDS_MAIL_NO_TEXT_VIEW);
  if (!m_wndInner.CreateView(0, 0, RUNTIME_CLASS(CMailDropView), CSize(cxFolder, cyUpper), pContext))
    return fail(IDS_MAIL_NO_DROP_VIEW);
  if (!m_wndInner.CreateView(0, 1, RUNTIME_CLASS(CMailHeaderView), CSize(MulDiv(cx, 3, 4), MulDiv(cy, 3, 7)),
                             pContext))
    return fail(IDS_MAIL_NO_LIST_VIEW);
  // The saved upper height sets the top row. The text row always starts at 4/7 of the height, and
  // the splitter squeezes whichever row the frame cannot fit.
  m_wndOuter.SetRowInfo(0, cyUpper, 0);
  m_wndOuter.SetRowInfo(1, MulDiv(cy, 4, 7), 0);
  m_wndInner.SetColumnInfo(0, cxFolder, 0);
  m_wndOuter.RecalcLayout();
  // Each pane is looked up by its position and its type is checked. If any one is missing,
  // creation fails, so the other methods may rely on all three being set once the frame is up.
  m_pMsgView = dynamic_cast<CMailMsgView*>(m_wndOuter.GetPane(1, 0));
  m_pDropView = dynamic_cast<CMailDropView*>(m_wndInner.GetPane(0, 0));
  m_pHeaderView = dynamic_cast<CMailHeaderView*>(m_wndInner.GetPane(0, 1));
  if (!m_pMsgView || !m_pDropView || !m_pHeaderView) return FALSE;
  // The list gets this frame for the reader's callbacks and the text view in which to show the
  // current message.
  m_pHeaderView->GetListCtrl().SetReaderLinks(this);
  m_pHeaderView->GetListCtrl().SetMsgView(m_pMsgView);
  // The mail settings are loaded once the panes exist, because the views draw with them.
  GetMailSettings().Load();
  return TRUE;
}

void CGetMailMDIChildWnd::SavePlacement() {
  SaveWindowPlacement(kSection, "ReadMailWindowSize", "MaximizeReadmailWin");
  if (m_wndInner.GetSafeHwnd()) {
    int cur = 0, min = 0;
    m_wndInner.GetColumnInfo(0, cur, min);
    WritePaneSize(kSection, "FolderViewWidth", cur);
    m_wndInner.GetRowInfo(0, cur, min);
    WritePaneSize(kSection, "FolderViewHeight", cur);
  }
}

// Placement is written before the base class closes the frame, while the splitters still exist.
void CGetMailMDIChildWnd::OnClose() {
  SavePlacement();
  CQVMDIChildWnd::OnClose();
}

// Only a restore that follows a maximize triggers the relayout.
void CGetMailMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CQVMDIChildWnd::OnSize(nType, cx, cy);
  // Coming back from maximized, the panes lay themselves out again only
  // after a real change of size.
  if (nType == SIZE_RESTORED && m_bWasMaximized) {
    m_bWasMaximized = FALSE;
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* pParent = GetParent()) pParent->ScreenToClient(&rect);
    // Shrinking by one pixel and then growing back gives two real size changes. Restoring the same
    // size would not make the panes lay themselves out.
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() - 1, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  if (nType == SIZE_MAXIMIZED) m_bWasMaximized = TRUE;
}

// The defaults are recomputed on every settings change. The user's colours are replaced only on a
// high-contrast change; the views repaint and the settings are saved either way.
void CGetMailMDIChildWnd::OnWinIniChange(LPCTSTR) {
  CMailSettings& settings = GetMailSettings();
  settings.SetDefaultColors();
  // The user's colours give way to the defaults only when the screen went
  // into or out of high contrast; any other setting leaves them alone.
  BOOL bHighContrast = GetSuiteApp() && GetSuiteApp()->IsHighContrast();
  if (bHighContrast != m_bHighContrast) {
    m_bHighContrast = bHighContrast;
    for (int i = 0; i < CMailSettings::styleCount; ++i)
      settings.m_colors[i] = ColorFromString(settings.m_defaultColors[i]);
  }
  if (CGetMailDoc* pDoc = GetMailDoc()) pDoc->UpdateAllViews(nullptr);
  settings.Save();
  // The mailbox is reloaded only while no mail client runs. ReloadMailbox would otherwise show its
  // busy message on a system change the user did not make here.
  if (m_pDropView && !m_pDropView->HasClient()) ReloadMailbox();
}

// Bars -----------------------------------------------------------------------------------------

BOOL CGetMailMDIChildWnd::LoadToolbar() {
  return LoadServiceToolbar(m_wndToolBar,
                            {kLargeColourBitmap, kLargeGreyBitmap, kSmallColourBitmap, kSmallGreyBitmap},
                            kToolbarButtons, static_cast<int>(std::size(kToolbarButtons)));
}

void CGetMailMDIChildWnd::ApplyToolTips() { ApplyServiceToolTips(m_wndToolBar); }

// lParam is the text and wParam the pane. A null text returns 1 and changes nothing. When the bar
// is missing, pane 0 goes to the frame's own status text, and any other pane number is dropped.
LRESULT CGetMailMDIChildWnd::OnMailStatusText(WPARAM wParam, LPARAM lParam) {
  auto* pszText = reinterpret_cast<const char*>(lParam);
  if (!pszText) return 1;
  int nPane = static_cast<int>(wParam);
  if (m_wndStatusBar.GetSafeHwnd() && nPane >= 0 && nPane < 3) {
    m_wndStatusBar.SetPaneText(nPane, pszText, TRUE);
    m_wndStatusBar.UpdateWindow();
  } else if (nPane == 0) {
    SetStatusText(pszText, 0);
  }
  return 0;
}

// wParam is the gauge's percentage in pane 1; nothing is shown without a status bar.
LRESULT CGetMailMDIChildWnd::OnMailProgress(WPARAM wParam, LPARAM) {
  if (m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.SetPercent(static_cast<int>(wParam));
    m_wndStatusBar.UpdateWindow();
  }
  return 0;
}

// wParam is the tree index of the folder to select. The selection is followed by a refresh of the
// list, so the changed Outbox is shown.
LRESULT CGetMailMDIChildWnd::OnOutboxChanged(WPARAM wParam, LPARAM) {
  if (!m_pDropView) return 0;
  m_pDropView->GetTree().SelectIndex(static_cast<int>(wParam));
  m_pDropView->RefreshMessageList(TRUE);
  return 0;
}

// The list is refilled only when SentMsg is the folder on display. A null selection already
// implies that there is no folder pane, so m_pDropView is set wherever it is used.
LRESULT CGetMailMDIChildWnd::OnSentMsgChanged(WPARAM, LPARAM) {
  CMailFolder* pFolder = SelectedFolder();
  if (pFolder && pFolder->GetName() == "SentMsg") m_pDropView->RefreshMessageList(TRUE);
  return 0;
}

// Panes ----------------------------------------------------------------------------------------

BOOL CGetMailMDIChildWnd::ReloadMailbox() {
  if (!m_pDropView) return FALSE;
  if (m_pDropView->HasClient()) {
    AfxMessageBox(IDS_MAIL_NO_RELOAD_WHILE_BUSY, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  m_pDropView->ReloadMailbox();
  // A running notifier starts again with the new settings and checks at
  // once, whatever [Notifier] Start says.
  if (CNotifyWnd::GetRunning()) {
    // The first toggle stops the running notifier and the second starts it again. One toggle alone
    // would leave it stopped.
    ToggleMailNotifier();
    ToggleMailNotifier();
  }
  return TRUE;
}

void CGetMailMDIChildWnd::ClearTextPane() {
  if (m_pMsgView) m_pMsgView->Clear();
}

void CGetMailMDIChildWnd::RefreshPanes(BOOL bCopy) {
  if (m_pDropView) m_pDropView->RefreshMessageList(bCopy);
}

void CGetMailMDIChildWnd::FocusList() {
  if (m_pHeaderView) m_pHeaderView->SetFocus();
}

// Keys -----------------------------------------------------------------------------------------

BOOL CGetMailMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  // The base class gets the message first, for accelerators. Only key-downs that it leaves alone
  // reach HandleKey, with Shift and Ctrl taken as currently held when their high bit is set.
  if (CQVMDIChildWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message != WM_KEYDOWN) return FALSE;
  return HandleKey(static_cast<UINT>(pMsg->wParam), (::GetKeyState(VK_SHIFT) & 0x8000) != 0,
                   (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
}

// Tab cycles the focus from tree to list to text and back to the tree; Shift+Tab goes the other
// way. With the focus outside all three panes, FALSE lets the key take its default route.
BOOL CGetMailMDIChildWnd::HandleKey(UINT nKey, BOOL bShift, BOOL bCtrl) {
  if (nKey == VK_TAB && m_pDropView && m_pHeaderView && m_pMsgView) {
    CWnd* pFocus = CWnd::GetFocus();
    HWND hFocus = pFocus ? pFocus->GetSafeHwnd() : nullptr;
    auto within = [hFocus](CWnd* pView) {
      // IsChild is needed because the focus usually sits in a child control, such as the folder
      // tree inside the folder pane, rather than in the view itself.
      return hFocus && (hFocus == pView->GetSafeHwnd() || ::IsChild(pView->GetSafeHwnd(), hFocus));
    };
    CWnd* pTree = &m_pDropView->GetTree();
    CWnd* pNext = nullptr;
    if (within(m_pMsgView))
      pNext = bShift ? static_cast<CWnd*>(m_pHeaderView) : pTree;
    else if (within(m_pDropView))
      pNext = bShift ? static_cast<CWnd*>(m_pMsgView) : m_pHeaderView;
    else if (within(m_pHeaderView))
      pNext = bShift ? pTree : static_cast<CWnd*>(m_pMsgView);
    if (!pNext) return FALSE;
    pNext->SetFocus();
    return TRUE;
  }
  // Delete is handled here from any pane. OnDeleteLocal does nothing when no row is selected.
  if (nKey == VK_DELETE) {
    OnDeleteLocal();
    return TRUE;
  }
  // Ctrl+D passes on (FALSE) while busy, without a dialer, or with no row selected. Otherwise the
  // key is consumed, and it deletes on the server only when the row's message has a server
  // reference.
  if (bCtrl && nKey == 'D') {
    CMailListCtrl* pList = GetList();
    CSuiteAppBase* pApp = GetSuiteApp();
    if (m_nBusy || !pApp || !pApp->GetDialer() || !pList || pList->GetSelectedIndex() < 0) return FALSE;
    CMailMsg* pMsg = pList->GetRowMessage(pList->GetSelectedIndex());
    if (pMsg && pMsg->GetServerRef()) OnDeleteRemote();
    return TRUE;
  }
  return FALSE;
}

// Commands -------------------------------------------------------------------------------------

void CGetMailMDIChildWnd::OnGetNewMail() {
  // Ignored while a job runs or waits for the login. The folder pane's new-mail marks are cleared
  // before the new job starts.
  if (m_nBusy || !m_pDropView) return;
  m_pDropView->ClearNewMessagesFlag();
  m_pDropView->GetNewMail();
}

void CGetMailMDIChildWnd::OnFolderSetup() {
  CFolderSetupDlg dlg(this);
  // The mailbox is reloaded only after OK. ReloadMailbox refuses, with a message, while a client
  // runs.
  if (dlg.DoModal() == IDOK) ReloadMailbox();
}

void CGetMailMDIChildWnd::OnFilterSetup() {
  CFilterListDlg dlg(this, GetMailDoc());
  dlg.DoModal();
}

// The URL comes from the provider file, with a string resource as the default. The IE flag wins
// over NS. When the chosen launch fails, or neither flag is set, the URL opens in the suite's web
// window if that service exists; after a failed IE launch, Netscape is not tried.
void CGetMailMDIChildWnd::OnForwardSetup() {
  char buffer[261] = {};
  GetPrivateProfileString("Location", "MBox", AfxLoadString(IDS_MAIL_MBOX_PAGE), buffer, sizeof buffer,
                          g_ExeDir + kProviderFile);
  CString url(buffer);
  if (std::atoi(ReadIni("Toolbar", "IE", "0")) != 0) {
    if (LaunchInternetExplorer(url)) return;
  } else if (std::atoi(ReadIni("Toolbar", "NS", "0")) != 0) {
    if (LaunchNetscape(url)) return;
  }
  if (ShellServices().openUrlInWebWindow) ShellServices().openUrlInWebWindow(url, FALSE);
}

// The command id becomes a column index. For example, ID_MAIL_SORT_DATE is element 2, so column 2
// is sorted and OnUpdateSort checks that item. An id of the ranges that is not in kSortIds changes
// nothing.
void CGetMailMDIChildWnd::OnSort(UINT nID) {
  for (int column = 0; column < 4; ++column) {
    if (kSortIds[column] != nID) continue;
    m_nSortColumn = column;
    // The same re-sort as a click on the column's header.
    if (CMailListCtrl* pList = GetList()) pList->SortBy(column);
  }
}

void CGetMailMDIChildWnd::OnSendOutbox() {
  if (m_pDropView) m_pDropView->SendOutbox();
}

// The folder is selected and shown first, so the user sees what would be deleted when asked. The
// callers pass its fixed tree index: 2 for SentMsg, 3 for Trash. The list is refilled after
// DeleteAll so that no deleted rows remain.
void CGetMailMDIChildWnd::EmptyFolder(int nNode, UINT nAsk, CMailFolder* pFolder) {
  if (!m_pDropView || !pFolder) return;
  m_pDropView->GetTree().SelectIndex(nNode);
  m_pDropView->RefreshMessageList(FALSE);
  if (AfxMessageBox(nAsk, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
  pFolder->DeleteAll();
  m_pDropView->RefreshMessageList(FALSE);
}

void CGetMailMDIChildWnd::OnEmptySentMsg() {
  CGetMailDoc* pDoc = GetMailDoc();
  EmptyFolder(2, IDS_MAIL_EMPTY_SENTMSG_ASK, pDoc ? pDoc->GetSentMsg() : nullptr);
}

void CGetMailMDIChildWnd::OnEmptyTrash() {
  CGetMailDoc* pDoc = GetMailDoc();
  EmptyFolder(3, IDS_MAIL_EMPTY_TRASH_ASK, pDoc ? pDoc->GetTrash() : nullptr);
}

// The busy flag is cleared whether or not a client was running. This also ends a delete command
// that is waiting for its login.
void CGetMailMDIChildWnd::OnStop() {
  if (m_pDropView) m_pDropView->Stop();
  m_nBusy = 0;
}

// The reply record is dropped and the mode set to 0, so the compose window opens as a new message.
void CGetMailMDIChildWnd::OnCompose() {
  m_pReplyInfo.reset();
  m_nReplyMode = 0;
  if (GetSuiteApp()) GetSuiteApp()->ActivateSendMailWindow();
}

// Callers pass mode 1 for reply and 2 for forward. The mode is stored even when no record results.
// m_pReplyInfo stays null when there is no current message or the allocation failed, and callers
// test it. The record points at the list's current message.
void CGetMailMDIChildWnd::BuildReplyInfo(int nMode) {
  m_pReplyInfo.reset();
  m_nReplyMode = nMode;
  CMailListCtrl* pList = GetList();
  CMailMsg* pMsg = pList ? pList->GetCurrentMessage() : nullptr;
  if (!pMsg) {
    AfxMessageBox(IDS_MAIL_NO_ORIGINAL, MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_pReplyInfo.reset(new (std::nothrow) CReplyForwardInfo);
  if (!m_pReplyInfo) {
    AfxMessageBox(IDS_MAIL_NO_REPLY_INFO, MB_OK | MB_ICONSTOP);
    return;
  }
  m_pReplyInfo->m_pSourceMsg = pMsg;
}

// TRUE stops reply and forward before anything is built.
BOOL CGetMailMDIChildWnd::ComposeWindowOpen() {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp && pApp->ShowOpenComposeWindow();
}

void CGetMailMDIChildWnd::OnReply() {
  if (ComposeWindowOpen()) return;
  BuildReplyInfo(1);
  if (!m_pReplyInfo) return;
  CReplyOptions options;
  CReplyDlg dlg(&options, this);
  // On cancel, the options are not copied and no compose window opens.
  if (dlg.DoModal() != IDOK) return;
  m_pReplyInfo->m_nIncludeOriginal = options.includeOriginal;
  m_pReplyInfo->m_nReplyToAll = options.replyToAll;
  // Not through OpenComposeWindow: that tells the new view a request fills
  // it, and the view would leave the reply record unread.
  if (GetSuiteApp()) GetSuiteApp()->ActivateSendMailWindow();
}

void CGetMailMDIChildWnd::OnForward() {
  if (ComposeWindowOpen()) return;
  BuildReplyInfo(2);
  if (m_pReplyInfo && GetSuiteApp()) GetSuiteApp()->ActivateSendMailWindow();
}

// The selected ids go to the folder pane. The focus returns to the list so that keys keep working
// on the rows that remain.
void CGetMailMDIChildWnd::OnDeleteLocal() {
  CStringList ids(10);
  if (!m_pDropView || !m_pHeaderView || !m_pHeaderView->GetSelectedIds(ids)) return;
  m_pDropView->DeleteLocal(ids);
  FocusList();
}

// Copy and Move differ only in the flag: FALSE copies and TRUE moves.
void CGetMailMDIChildWnd::OnCopy() {
  CStringList ids(10);
  if (m_pDropView && m_pHeaderView && m_pHeaderView->GetSelectedIds(ids))
    m_pDropView->CopyMoveMessages(ids, FALSE);
}

void CGetMailMDIChildWnd::OnMove() {
  CStringList ids(10);
  if (m_pDropView && m_pHeaderView && m_pHeaderView->GetSelectedIds(ids))
    m_pDropView->CopyMoveMessages(ids, TRUE);
}

void CGetMailMDIChildWnd::OnDeleteRemote() {
  // A job that runs, or waits for the login, would lose its connection to
  // this one's.
  if (m_nBusy) return;
  CGetMailDoc* pDoc = GetMailDoc();
  CMailFolder* pFolder = SelectedFolder();
  if (!pDoc || !pFolder || pFolder->GetMessageCount() == 0 || !m_pHeaderView) return;
  CStringList ids(10);
  if (!m_pHeaderView->GetSelectedIds(ids)) return;
  // The job's connect may wait for the login, and this window close
  // meanwhile.
  CLoginWait wait(*this);
  // The setting is read once, so the question and the action that follows agree even if the
  // setting changes during the wait.
  const BOOL bLocalToo = GetMailSettings().m_nDeleteLocalToo;
  if (bLocalToo) {
    if (AfxMessageBox(IDS_MAIL_DELETE_SERVER_AND_LOCAL_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The question is modal: the window can close while it is up.
    if (wait.WindowClosed()) return;
  }
  // Busy is set before the connect. OnGetNewMail, Ctrl+D, CanDeleteRemote and the preferences
  // command then refuse while the login is awaited.
  m_nBusy = 1;
  // Nothing changes in the folders before the delete can run on the
  // server: the login is awaited first.
  const CString folderName = pFolder->GetName();
  // The wait may be long: the window says it has the command in hand.
  pDoc->SetStatusText(AfxLoadString(IDS_CONNECTING), 0);
  const BOOL bConnected = NetEnsureConnected();
  if (wait.WindowClosed()) return;
  pDoc = GetMailDoc();
  pFolder = pDoc ? pDoc->FindFolder(folderName) : nullptr;
  // Either failure clears busy and puts the idle text back. Only a failed connection is reported;
  // a folder that disappeared during the wait ends the command silently.
  if (!bConnected || !pFolder) {
    m_nBusy = 0;
    if (pDoc) pDoc->SetStatusText(AfxLoadString(AFX_IDS_IDLEMESSAGE), 0);
    if (!bConnected) AfxMessageBox(IDS_MAIL_CANNOT_CONNECT_POP);
    return;
  }
  // On this path busy stays set. The header says the document clears it when the job cannot start.
  if (bLocalToo)
    pDoc->DeleteFromServerAndFolders(ids, pFolder);
  else
    pDoc->DeleteFromServer(ids, pFolder);
  // Starting the job may also wait, and the window may have closed.
  if (wait.WindowClosed()) return;
  FocusList();
}

// The flag is toggled even when nothing is redisplayed, for example with no row selected (index
// -1).
void CGetMailMDIChildWnd::OnFullHeader() {
  CMailListCtrl* pList = GetList();
  if (!m_pMsgView || !pList) return;
  m_pMsgView->m_nFullHeaders = !m_pMsgView->m_nFullHeaders;
  // The walk goes up from the selected row to the first row that has a message. If row 5 gives
  // none and row 4 does, row 4 is shown with the new header setting.
  for (int row = pList->GetSelectedIndex(); row >= 0; --row)
    if (CMailMsg* pMsg = pList->GetRowMessage(row)) {
      m_pMsgView->DisplayMessage(pMsg);
      break;
    }
}

// The selected messages are copied from the list into an array for the folder's export. The
// callers pass 1 for the text and 0 for the attachments.
void CGetMailMDIChildWnd::ExportSelected(int nSaveMessages) {
  CObList selected;
  CMailFolder* pFolder = SelectedFolder();
  if (!pFolder || !m_pHeaderView || !m_pHeaderView->GetSelectedMessages(selected)) return;
  CObArray items;
  for (POSITION pos = selected.GetHeadPosition(); pos;) items.Add(selected.GetNext(pos));
  pFolder->ExportMessages(items, nSaveMessages);
}

void CGetMailMDIChildWnd::OnSaveText() { ExportSelected(1); }

void CGetMailMDIChildWnd::OnSaveAttachment() { ExportSelected(0); }

void CGetMailMDIChildWnd::OnEditCopy() {
  // Copy, Select All and Print are sent straight to the text view and handled there before
  // SendMessage returns.
  if (m_pMsgView) m_pMsgView->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
}

void CGetMailMDIChildWnd::OnSelectAll() {
  if (m_pMsgView) m_pMsgView->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
}

void CGetMailMDIChildWnd::OnPrint() {
  if (m_pMsgView) m_pMsgView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CGetMailMDIChildWnd::OnFind() {
  // Only one Find dialog exists at a time, and it needs a folder to search.
  if (m_pFindDlg || !SelectedFolder()) return;
  m_pFindDlg = new CFindMailDlg(this, this);
  // A dialog that got no window cannot delete itself, so it is deleted here and the pointer
  // cleared.
  if (!m_pFindDlg->GetSafeHwnd()) {
    delete m_pFindDlg;
    m_pFindDlg = nullptr;
  }
}

void CGetMailMDIChildWnd::OnAddressBook() {
  CAddrBookDlg dlg(this);
  dlg.DoModal();
}

void CGetMailMDIChildWnd::OnCloseWindow() {
  // Running jobs are stopped before the close. The close is posted, so it runs after this command
  // has returned.
  OnStop();
  PostMessage(WM_CLOSE);
}

void CGetMailMDIChildWnd::OnExit() {
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}

void CGetMailMDIChildWnd::OnMailPreferences() {
  // A changed inbox database means the mailbox's account changed: the
  // reload then rebuilds the server references.
  CString inbox = CDatabaseFileMapping().GetInboxFile();
  CMailProperties sheet(this);
  sheet.m_pFrame = this;
  sheet.LoadFromSettings();
  CGetMailDoc* pDoc = GetMailDoc();
  CMailSettings& settings = GetMailSettings();
  // On cancel, the stored settings are loaded again and the views repaint. This drops any
  // in-memory change made while the sheet was open.
  if (sheet.DoModal() != IDOK) {
    settings.Load();
    sheet.LoadFromSettings();
    if (pDoc) pDoc->UpdateAllViews(nullptr);
    return;
  }
  // The comparison ignores case, so a file name that differs only in case does not count as a new
  // account. An unchanged file sets the flag back to 0.
  if (pDoc) pDoc->SetNewDBFileUsed(CDatabaseFileMapping().GetInboxFile().CompareNoCase(inbox) != 0 ? 1 : 0);
  sheet.ApplyToSettings();
  if (pDoc) pDoc->UpdateAllViews(nullptr);
  settings.Save();
  // The notifier starts again with the new settings even when the reload
  // has to wait for a running job.
  if (!ReloadMailbox() && CNotifyWnd::GetRunning()) {
    ToggleMailNotifier();
    ToggleMailNotifier();
  }
}

void CGetMailMDIChildWnd::OnGetSelected() {
  CStringList ids(10);
  if (m_pDropView && m_pHeaderView && m_pHeaderView->GetSelectedIds(ids))
    m_pDropView->GetSelectedMessages(ids);
}

// Command states -------------------------------------------------------------------------------

BOOL CGetMailMDIChildWnd::IsMessageRowSelected() const {
  CMailListCtrl* pList = GetList();
  // Attachment rows count as no message row, so commands that need a whole message stay disabled
  // on them.
  return pList && pList->GetSelectedIndex() >= 0 && !pList->IsAttachmentRow(pList->GetSelectedIndex());
}

// This covers the same checks as Ctrl+D plus a non-empty folder. The list is non-null here,
// because IsMessageRowSelected would otherwise have returned FALSE.
BOOL CGetMailMDIChildWnd::CanDeleteRemote() const {
  CMailFolder* pFolder = SelectedFolder();
  CMailListCtrl* pList = GetList();
  if (!IsMessageRowSelected() || !pFolder || pFolder->GetMessageCount() == 0) return FALSE;
  if (!GetSuiteApp() || !GetSuiteApp()->GetDialer()) return FALSE;
  // Not while a job runs or waits for the login.
  if (m_nBusy) return FALSE;
  CMailMsg* pMsg = pList->GetRowMessage(pList->GetSelectedIndex());
  return pMsg && pMsg->GetServerRef();
}

void CGetMailMDIChildWnd::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CGetMailMDIChildWnd::OnUpdateNotBusy(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_nBusy); }

void CGetMailMDIChildWnd::OnUpdateSort(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(pCmdUI->m_nID == kSortIds[m_nSortColumn] ? 1 : 0);
}

void CGetMailMDIChildWnd::OnUpdateSendOutbox(CCmdUI* pCmdUI) {
  CGetMailDoc* pDoc = GetMailDoc();
  CFolder* pOutbox = pDoc ? pDoc->GetOutbox() : nullptr;
  // Send Outbox is enabled only when the Outbox holds at least one message.
  pCmdUI->Enable(pOutbox && pOutbox->GetMessageCount() > 0);
}

void CGetMailMDIChildWnd::OnUpdateStop(CCmdUI* pCmdUI) {
  // Stop is enabled only while the folder pane has a mail client.
  pCmdUI->Enable(m_pDropView && m_pDropView->HasClient());
}

void CGetMailMDIChildWnd::OnUpdateReply(CCmdUI* pCmdUI) {
  // Reply looks at the folder, not at the row: any non-empty folder other than Outbox and SentMsg
  // enables it.
  CMailFolder* pFolder = SelectedFolder();
  pCmdUI->Enable(pFolder && pFolder->GetMessageCount() > 0 && pFolder->GetName() != "Outbox" &&
                 pFolder->GetName() != "SentMsg");
}

void CGetMailMDIChildWnd::OnUpdateForward(CCmdUI* pCmdUI) { pCmdUI->Enable(IsMessageRowSelected()); }

void CGetMailMDIChildWnd::OnUpdateMessageRow(CCmdUI* pCmdUI) { pCmdUI->Enable(IsMessageRowSelected()); }

void CGetMailMDIChildWnd::OnUpdateAttachmentRow(CCmdUI* pCmdUI) {
  CMailListCtrl* pList = GetList();
  pCmdUI->Enable(pList && pList->GetSelectedIndex() >= 0 &&
                 pList->IsAttachmentRow(pList->GetSelectedIndex()));
}

void CGetMailMDIChildWnd::OnUpdateDeleteRemote(CCmdUI* pCmdUI) {
  // The menu label follows the setting that OnDeleteRemote reads, so the item names what a click
  // will do.
  pCmdUI->SetText(AfxLoadString(GetMailSettings().m_nDeleteLocalToo ? IDS_MAIL_DELETE_SERVER_AND_LOCAL_MENU
                                                                    : IDS_MAIL_DELETE_FROM_SERVER_MENU));
  pCmdUI->Enable(CanDeleteRemote());
}

void CGetMailMDIChildWnd::OnUpdateFullHeader(CCmdUI* pCmdUI) {
  pCmdUI->SetText(
      AfxLoadString(m_pMsgView && m_pMsgView->m_nFullHeaders ? IDS_MAIL_SHORT_HEADER : IDS_MAIL_FULL_HEADER));
  pCmdUI->Enable(IsMessageRowSelected());
}

// Copy is enabled only when the focus is in the text view or one of its children and the selection
// is not empty (end after start).
void CGetMailMDIChildWnd::OnUpdateEditCopy(CCmdUI* pCmdUI) {
  CWnd* pFocus = CWnd::GetFocus();
  BOOL bInText = m_pMsgView && pFocus &&
                 (pFocus == m_pMsgView || ::IsChild(m_pMsgView->GetSafeHwnd(), pFocus->GetSafeHwnd()));
  long nStart = 0, nEnd = 0;
  if (bInText) m_pMsgView->GetRichEditCtrl().GetSel(nStart, nEnd);
  pCmdUI->Enable(bInText && nEnd > nStart);
}

void CGetMailMDIChildWnd::OnUpdateSelectAll(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pMsgView && m_pMsgView->GetRichEditCtrl().GetTextLength() > 0);
}

// What the message list and the Find dialog ask of the reader ---------------------------------

CMailMsg* CGetMailMDIChildWnd::GetNextCurrentMessage() {
  return m_pDropView ? m_pDropView->GetNextCurrentMessage() : nullptr;
}

void CGetMailMDIChildWnd::ClearNextCurrentMessage() {
  // The pane's pending message is taken and discarded.
  if (m_pDropView) m_pDropView->TakeNextCurrentMessage();
}

HWND CGetMailMDIChildWnd::GetFolderTreeWnd() {
  return m_pDropView ? m_pDropView->GetTree().GetSafeHwnd() : nullptr;
}

CString CGetMailMDIChildWnd::FolderNameAt(POINT ptScreen) {
  // Returns an empty name when no folder lies under the screen point or the folder pane is
  // missing.
  CMailFolder* pFolder = m_pDropView ? m_pDropView->GetTree().FolderAtPoint(ptScreen.x, ptScreen.y) : nullptr;
  return pFolder ? CString(pFolder->GetName()) : CString();
}

BOOL CGetMailMDIChildWnd::CanDropAt(POINT ptScreen) {
  return m_pDropView && m_pDropView->GetTree().CanDropAt(ptScreen.x, ptScreen.y);
}

void CGetMailMDIChildWnd::DropMessagesAt(POINT ptScreen) {
  if (m_pDropView) m_pDropView->GetTree().OnDropMessages(ptScreen.x, ptScreen.y);
}

void CGetMailMDIChildWnd::FindFirst(const CMsgSearch& search) {
  if (m_pDropView) m_pDropView->FindFirst(search);
}

void CGetMailMDIChildWnd::FindNext(const CMsgSearch& search) {
  if (m_pDropView) m_pDropView->FindNext(search);
}
