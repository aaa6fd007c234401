/*
 * Implements the frames of the chat windows: a base MDI child that builds the splitter panes,
 * toolbar and status bar, turns WM_IRC_EVENT codes into pane updates, and hands each typed line to
 * the session document under the window's slot number. The server-window subclass handles the
 * connection's events first (the connect dialog, the ident server, the status panes) and then
 * passes every code it does not return early on to the base handler. The channel subclass decides
 * at creation whether a members pane exists, keeps that pane at a fixed width on resize, and greys
 * the channel-only commands without it. The session document pointer, the slot number,
 * m_bPanesCreated and the three view pointers are shared by all handlers; the view pointers are
 * valid only between CreatePanes and OnDestroy.
 */
#include "irc/IrcMDIChildWnd.h"

#include <algorithm>
#include <cstring>

#include "irc/IrcChanDoc.h"
#include "irc/IrcConnectDlg.h"
#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEvents.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "irc/IrcViews.h"
#include "net/Dialer.h"
#include "net/Identd.h"
#include "net/IrcClient.h"
#include "platform/core/File.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Menu.h"
#include "shell/Globals.h"
#include "shell/ServiceToolbar.h"
#include "shell/SuiteAppBase.h"

namespace {

// The width of a nickname, as the panes and the status bar measure it.
constexpr char kNickSample[] = "NNNNNNNNN";

// Buttons alternate with separators, giving eleven entries and six buttons; the last entry, Close
// Window, gets its picture reassigned in CIrcMainWnd::LoadToolbar.
constexpr UINT kServerButtons[] = {ID_IRC_JOIN,        ID_SEPARATOR, ID_IRC_QUERY,       ID_SEPARATOR,
                                   ID_IRC_IGNORE,      ID_SEPARATOR, ID_IRC_USER_MODE,   ID_SEPARATOR,
                                   ID_IRC_PREFERENCES, ID_SEPARATOR, ID_IRC_CLOSE_WINDOW};
// The server list plus Channel Properties before Close Window: thirteen entries and seven buttons,
// in the same order as the pictures in the strip.
constexpr UINT kChannelButtons[] = {ID_IRC_JOIN,
                                    ID_SEPARATOR,
                                    ID_IRC_QUERY,
                                    ID_SEPARATOR,
                                    ID_IRC_IGNORE,
                                    ID_SEPARATOR,
                                    ID_IRC_USER_MODE,
                                    ID_SEPARATOR,
                                    ID_IRC_PREFERENCES,
                                    ID_SEPARATOR,
                                    ID_IRC_CHANNEL_PROPERTIES,
                                    ID_SEPARATOR,
                                    ID_IRC_CLOSE_WINDOW};
// Every strip holds the seven pictures in the channel window's order; the
// server window's Close Window takes the seventh.
constexpr int kCloseWindowImage = 6;

// Pane 0 shows status text from OnStatusText, pane 1 the user's nick and pane 2 the server and
// port; CreateStatusBar uses the first two or all three.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

// Measures with the window's own font selected into a client DC, or with the DC's default font
// when the window has none, and puts the old font back before the DC is released.
CSize TextExtent(CWnd& wnd, const char* pszText) {
  CClientDC dc(&wnd);
  CFont* pOld = wnd.GetFont() ? dc.SelectObject(wnd.GetFont()) : nullptr;
  CSize size = dc.GetTextExtent(pszText, static_cast<int>(std::strlen(pszText)));
  if (pOld) dc.SelectObject(pOld);
  return size;
}

// What an edit pane adds to its text's height: border and margins.
constexpr int kInputFrame = 12;

}  // namespace

// CIrcSplitterWnd -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CIrcSplitterWnd, CSplitterWnd)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CIrcSplitterWnd::CIrcSplitterWnd() : m_hWhiteBrush(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))) {}

CIrcSplitterWnd::~CIrcSplitterWnd() = default;

// Every child's colour request gets the stock white brush, whatever the DC or control; a stock
// object is never deleted, so the default destructor is enough.
HBRUSH CIrcSplitterWnd::OnCtlColor(CDC*, CWnd*, UINT) { return m_hWhiteBrush; }

// CIRCMDIChildWnd -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIRCMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CIRCMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_MDIACTIVATE()
ON_MESSAGE(WM_IRC_EVENT, OnIrcEvent)
ON_COMMAND(ID_IRC_JOIN, OnJoinChannel)
ON_COMMAND(ID_IRC_QUERY, OnPrivateConversation)
ON_COMMAND(ID_IRC_LIST_CHANNELS, OnListChannels)
ON_COMMAND(ID_IRC_LIST_NICKS, OnListNicks)
ON_COMMAND(ID_IRC_LIST_WHO, OnListWho)
ON_COMMAND(ID_IRC_USER_MODE, OnUserMode)
ON_COMMAND(ID_IRC_NICK, OnChangeNick)
ON_COMMAND(ID_IRC_AWAY, OnAway)
ON_COMMAND(ID_IRC_IGNORE, OnIgnore)
ON_COMMAND(ID_IRC_WHOIS, OnWhois)
ON_COMMAND(ID_IRC_WHOWAS, OnWhowas)
ON_COMMAND(ID_IRC_CHANNEL_PROPERTIES, OnChannelProperties)
ON_COMMAND(ID_IRC_INVITE, OnInvite)
ON_COMMAND(ID_IRC_KICK, OnKick)
ON_COMMAND(ID_IRC_GIVE_OP, OnGiveOp)
ON_COMMAND(ID_IRC_TAKE_OP, OnTakeOp)
ON_COMMAND(ID_IRC_GIVE_VOICE, OnGiveVoice)
ON_COMMAND(ID_IRC_TAKE_VOICE, OnTakeVoice)
ON_COMMAND(ID_IRC_PREFERENCES, OnPreferences)
ON_COMMAND(ID_IRC_CLOSE_WINDOW, OnCloseWindow)
ON_COMMAND(ID_IRC_EXIT, OnExitSuite)
ON_UPDATE_COMMAND_UI_RANGE(ID_IRC_JOIN, ID_IRC_PREFERENCES, OnUpdateChatCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_IRC_GIVE_VOICE, ID_IRC_GIVE_VOICE, OnUpdateChatCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_IRC_WHOIS, ID_IRC_NICK, OnUpdateChatCommand)
END_MESSAGE_MAP()

CIRCMDIChildWnd::CIRCMDIChildWnd() = default;

CIRCMDIChildWnd::~CIRCMDIChildWnd() = default;

// A failure in the base class, in the toolbar creation or in the subclass's LoadToolbar aborts the
// window's creation; tooltips are applied only once the buttons exist.
int CIRCMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                           AFX_IDW_TOOLBAR) ||
      !LoadToolbar()) {
    TRACE("Failed to create stylebar\n");
    return -1;
  }
  ApplyToolTips();
  return 0;
}

void CIRCMDIChildWnd::OnDestroy() {
  // Destroyed without its document closing: the session forgets the window.
  if (m_pSessionDoc && m_nWindowSlot > 0 && m_pSessionDoc->GetSlotWindow(m_nWindowSlot) == this)
    m_pSessionDoc->ForgetSlotWindow(m_nWindowSlot);
  // The panes go after this; a size or text arriving meanwhile (another
  // window shown as this one closes) must not reach them.
  m_bPanesCreated = FALSE;
  // With these null, ShowLine, RefreshNicks and the event handlers' guards skip the panes.
  m_pDisplayView = nullptr;
  m_pNickView = nullptr;
  m_pInputView = nullptr;
  CQVMDIChildWnd::OnDestroy();
}

// SetIndicators takes the first nPanes entries of kIndicators, so nPanes can be at most three.
// Pane 1 is as wide as the your-nick label plus nine N's; pane 2 fits a sample host name and a
// five-digit port. Pane 0 keeps the width the status bar gives it.
BOOL CIRCMDIChildWnd::CreateStatusBar(int nPanes) {
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, nPanes)) {
    TRACE("Failed to create status bar\n");
    return FALSE;
  }
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  m_wndStatusBar.GetPaneInfo(1, nID, nStyle, cx);
  m_wndStatusBar.SetPaneInfo(1, nID, nStyle,
                             TextExtent(m_wndStatusBar, AfxLoadString(IDS_IRC_YOUR_NICK) + kNickSample).cx);
  if (nPanes > 2) {
    m_wndStatusBar.GetPaneInfo(2, nID, nStyle, cx);
    m_wndStatusBar.SetPaneInfo(2, nID, nStyle, TextExtent(m_wndStatusBar, "irc.server.name.here  65535").cx);
  }
  return TRUE;
}

void CIRCMDIChildWnd::ApplyToolTips() { ApplyServiceToolTips(m_wndToolBar); }

BOOL CIRCMDIChildWnd::CreatePanes(CCreateContext* pContext, BOOL bNickPane) {
  CRect client;
  GetClientRect(&client);
  // Clamping to 1 keeps the pane sizes positive when the client area is still empty.
  const int cx = std::max(client.Width(), 1);
  const int cy = std::max(client.Height(), 1);
  // Measured once here; CIrcChanWnd::OnSize reuses it, so the members column keeps this width.
  m_nNickWidth = CIrcNickView::PaneWidth(*this);
  // For example, a client 600 high with the 110-pixel input gives a 490-pixel output row; a client
  // shorter than the input gives 0.
  const CSize rowSize(cx, std::max(cy - m_nInputHeight, 0));
  if (!m_wndOuter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
    TRACE("Failed to create IRC list splitter\n");
    return FALSE;
  }
  // The input view is row 1 of the outer splitter; row 0 holds either the inner splitter or the
  // display view alone.
  if (!m_wndOuter.CreateView(1, 0, RUNTIME_CLASS(CIRCCmdView), CSize(cx, m_nInputHeight), pContext)) {
    TRACE("Failed to create view for IRC list splitter\n");
    return FALSE;
  }
  if (bNickPane) {
    // The inner splitter takes the child ID of the outer splitter's cell (0,0), so the outer
    // splitter treats it as that pane.
    if (!m_wndInner.CreateStatic(&m_wndOuter, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER,
                                 m_wndOuter.IdFromRowCol(0, 0))) {
      TRACE("Failed to create IRC list splitter\n");
      return FALSE;
    }
    if (!m_wndInner.CreateView(0, 0, RUNTIME_CLASS(CIRCDisplayView),
                               CSize(std::max(cx - m_nNickWidth, 0), rowSize.cy), pContext) ||
        !m_wndInner.CreateView(0, 1, RUNTIME_CLASS(CIrcNickView), CSize(m_nNickWidth, rowSize.cy),
                               pContext)) {
      TRACE("Failed to create view for IRC list splitter\n");
      return FALSE;
    }
    // dynamic_cast gives null for a pane of another class; only the display and input pointers are
    // checked below, and a null one makes window creation fail.
    m_pDisplayView = dynamic_cast<CIRCDisplayView*>(m_wndInner.GetPane(0, 0));
    m_pNickView = dynamic_cast<CIrcNickView*>(m_wndInner.GetPane(0, 1));
    // For example, 600 pixels wide with a 120-pixel nick column leaves 480 for the display.
    m_wndInner.SetColumnInfo(0, std::max(cx - m_nNickWidth, 0), 0);
    m_wndInner.SetColumnInfo(1, m_nNickWidth, 0);
  } else {
    if (!m_wndOuter.CreateView(0, 0, RUNTIME_CLASS(CIRCDisplayView), rowSize, pContext)) {
      TRACE("Failed to create view for IRC list splitter\n");
      return FALSE;
    }
    m_pDisplayView = dynamic_cast<CIRCDisplayView*>(m_wndOuter.GetPane(0, 0));
  }
  m_pInputView = dynamic_cast<CIRCCmdView*>(m_wndOuter.GetPane(1, 0));
  if (!m_pDisplayView || !m_pInputView) return FALSE;
  LayoutRows(cy);
  // The keyboard goes to the input line.
  SetActiveView(m_pInputView, FALSE);
  // The window keeps the place new windows get, each below and right of
  // the one before: centred, every window would hide the previous one.
  m_bPanesCreated = TRUE;
  return TRUE;
}

// With a 16-pixel line, nLine is 28. For cy 600: max(200,28)=200, min(110,200)=110, so the input
// gets 110 and the output 490. For cy 150 the input gets 50 and the output 100. For cy 20:
// max(6,28)=28 and min(20,28)=20, so the input takes all 20 and the output 0.
void CIRCMDIChildWnd::LayoutRows(int cy) {
  // The input line's usual height, but no more than a third of a small
  // window (a tiled one) so that the output keeps most of it; never less
  // than a line of the input's font while the window has room for one.
  int nLine = 0;
  // Before the input view's window exists nLine stays 0, so only the third-of-the-window bound
  // applies.
  if (m_pInputView && m_pInputView->m_hWnd) nLine = TextExtent(*m_pInputView, "Hg").cy + kInputFrame;
  const int nInput = std::min(cy, std::min(m_nInputHeight, std::max(cy / 3, nLine)));
  m_wndOuter.SetRowInfo(0, std::max(cy - nInput, 0), 0);
  m_wndOuter.SetRowInfo(1, nInput, 0);
  // SetRowInfo only stores the sizes; RecalcLayout moves the panes.
  m_wndOuter.RecalcLayout();
}

void CIRCMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CQVMDIChildWnd::OnSize(nType, cx, cy);
  // Minimized sizes are skipped so the rows keep their layout for the restore; the flag also stops
  // sizes that arrive before CreatePanes has finished.
  if (nType == SIZE_MINIMIZED || !m_bPanesCreated || !m_wndOuter.GetSafeHwnd()) return;
  // The rows share what the bars leave of the client area.
  CRect panes;
  m_wndOuter.GetClientRect(&panes);
  LayoutRows(panes.Height());
}

// A null lParam becomes an empty string, so no handler gets null text; the result is always 1.
// CIrcMainWnd handles its own codes first and then calls this.
LRESULT CIRCMDIChildWnd::OnIrcEvent(WPARAM wParam, LPARAM lParam) {
  const char* pszText = lParam ? reinterpret_cast<const char*>(lParam) : "";
  switch (static_cast<int>(wParam)) {
    case IRC_EVENT_TEXT:
      ShowLine(pszText);
      break;
    case IRC_EVENT_INPUT:
      ProcessInputLine(pszText);
      break;
    case IRC_EVENT_NICKS:
      RefreshNicks();
      break;
    case IRC_EVENT_YOUR_NICK:
      ShowYourNick();
      break;
    case IRC_EVENT_FONTS:
      if (m_pDisplayView) m_pDisplayView->ApplyFont();
      if (m_pInputView) m_pInputView->ApplyFont();
      // The input line's least height follows its font.
      if (m_bPanesCreated && m_wndOuter.GetSafeHwnd()) {
        CRect panes;
        m_wndOuter.GetClientRect(&panes);
        LayoutRows(panes.Height());
      }
      break;
    case IRC_EVENT_TITLE:
      // The title goes to the document the input view shows, which is this frame's document.
      if (m_pInputView && m_pInputView->GetDocument()) m_pInputView->GetDocument()->SetTitle(pszText);
      break;
    default:
      break;
  }
  return 1;
}

void CIRCMDIChildWnd::ShowLine(const char* pszText) {
  // Nothing is shown before the panes exist or after OnDestroy.
  if (!m_pDisplayView) return;
  // One call for the line and its break: the pane treats them alike.
  m_pDisplayView->AddText(CString(pszText ? pszText : "") + "\r\n");
}

// The top-level window is activated first, then this MDI child, and the focus is set last, after
// both activations.
void CIRCMDIChildWnd::TakeKeyboard() {
  if (!GetSafeHwnd()) return;
  if (CWnd* pTop = GetTopLevelParent()) pTop->SetActiveWindow();
  MDIActivate();
  if (m_pInputView) m_pInputView->SetFocus();
}

// Nothing is shown while the status bar does not exist or no session is attached.
void CIRCMDIChildWnd::ShowYourNick() {
  if (!m_wndStatusBar.GetSafeHwnd() || !m_pSessionDoc) return;
  // The nick comes from the server: no control character of it reaches the
  // status line.
  m_wndStatusBar.SetPaneText(1, AfxLoadString(IDS_IRC_YOUR_NICK) + IrcTitleText(m_pSessionDoc->m_strNick),
                             TRUE);
}

void CIRCMDIChildWnd::RefreshNicks() {
  if (m_pNickView) m_pNickView->RefreshNicks();
}

// Only trailing spaces are removed, so " /x" is not taken as a command. The two document flags are
// set only while RouteInputLine runs, so the document can tell that typed input is being handled
// and whether it is a command; both are cleared afterwards.
void CIRCMDIChildWnd::ProcessInputLine(const char* pszLine) {
  CString line = pszLine ? pszLine : "";
  line.TrimRight(' ');
  if (line.IsEmpty() || !m_pSessionDoc) return;
  CIRCDoc* pDoc = m_pSessionDoc;
  pDoc->m_bInputInProgress = TRUE;
  pDoc->m_bInputIsCommand = line[0] == '/';
  if (pDoc->m_bInputIsCommand) {
    // IrcSplitWords gets a writable buffer of a copy, so line itself reaches RouteInputLine
    // unchanged; the copy's buffer is released only after the call that receives words, with at
    // most five words split.
    CString copy = line;
    char* words[10] = {};
    int nWords = IrcSplitWords(copy.GetBuffer(), words, 5);
    pDoc->RouteInputLine(line, words, nWords, m_nWindowSlot);
    copy.ReleaseBuffer();
  } else {
    pDoc->RouteInputLine(line, nullptr, 0, m_nWindowSlot);
  }
  pDoc->m_bInputIsCommand = FALSE;
  pDoc->m_bInputInProgress = FALSE;
}

void CIRCMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
  CQVMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
  // Activating a window makes its slot the session's active one; the server window's slot is 0.
  if (bActivate && m_pSessionDoc) m_pSessionDoc->SetActiveSlot(m_nWindowSlot);
}

// Each window asks its own session when a menu opens: the menus are shared
// by all windows of a kind, so no window may leave an item greyed for the
// others.
BOOL CIRCMDIChildWnd::IsChatCommandEnabled(UINT nID) const {
  switch (nID) {
    case ID_IRC_CLOSE_WINDOW:
    case ID_IRC_EXIT:
      return TRUE;
    default:
      return m_pSessionDoc && m_pSessionDoc->IsRegistered();
  }
}

// Reached for IDs from ID_IRC_JOIN through ID_IRC_PREFERENCES, for ID_IRC_GIVE_VOICE, and for
// ID_IRC_WHOIS through ID_IRC_NICK, as the message map's three ranges route them.
void CIRCMDIChildWnd::OnUpdateChatCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsChatCommandEnabled(pCmdUI->m_nID));
}

// Commands -----------------------------------------------------------------------

void CIRCMDIChildWnd::OpenCommandDialog(int nKind) { RunIrcCommandDialog(this, nKind); }

void CIRCMDIChildWnd::OnJoinChannel() {
  if (!m_pSessionDoc) return;
  // In the window of a channel taken from us the dialog offers that
  // channel.
  const int t = GetWindowSlot();
  // In any other window the dialog starts with no channel name.
  const CString channel = m_pSessionDoc->IsSlotLeft(t) ? m_pSessionDoc->GetSlotName(t) : CString();
  m_pSessionDoc->JoinChannel(channel, "", 1);
  // The keyboard comes back to the input line it left for the dialog,
  // unless a window the join opened has taken it.
  CMDIFrameWnd* pMain = GetSafeHwnd() && !IsDeletePending() ? GetMDIFrame() : nullptr;
  if (pMain && pMain->MDIGetActive() == this && m_pInputView) m_pInputView->SetFocus();
}

void CIRCMDIChildWnd::OnPrivateConversation() { OpenCommandDialog(IRC_COMMAND_QUERY); }
// The same list dialog in modes 0, 1 and 2; OnWhoFilter opens mode 2 with a filter text.
void CIRCMDIChildWnd::OnListChannels() { RunListChannelsDialog(this, 0, nullptr); }
void CIRCMDIChildWnd::OnListNicks() { RunListChannelsDialog(this, 1, nullptr); }
void CIRCMDIChildWnd::OnListWho() { RunListChannelsDialog(this, 2, nullptr); }
void CIRCMDIChildWnd::OnUserMode() { RunUserModeDialog(this); }
void CIRCMDIChildWnd::OnChangeNick() { RunNickDialog(this); }
void CIRCMDIChildWnd::OnAway() { RunAwayDialog(this); }
void CIRCMDIChildWnd::OnIgnore() { RunIgnoreDialog(this); }
void CIRCMDIChildWnd::OnWhois() { OpenCommandDialog(IRC_COMMAND_WHOIS); }
void CIRCMDIChildWnd::OnWhowas() { OpenCommandDialog(IRC_COMMAND_WHOWAS); }
void CIRCMDIChildWnd::OnInvite() { OpenCommandDialog(IRC_COMMAND_INVITE); }
void CIRCMDIChildWnd::OnKick() { OpenCommandDialog(IRC_COMMAND_KICK); }
void CIRCMDIChildWnd::OnGiveOp() { OpenCommandDialog(IRC_COMMAND_GIVE_OP); }
void CIRCMDIChildWnd::OnTakeOp() { OpenCommandDialog(IRC_COMMAND_TAKE_OP); }
void CIRCMDIChildWnd::OnGiveVoice() { OpenCommandDialog(IRC_COMMAND_GIVE_VOICE); }
void CIRCMDIChildWnd::OnTakeVoice() { OpenCommandDialog(IRC_COMMAND_TAKE_VOICE); }

void CIRCMDIChildWnd::OnChannelProperties() {
  // Needs a channel-kind slot above 0, so the server window (slot 0) always gets the
  // not-in-channel message; without a session nothing happens.
  if (m_pSessionDoc && m_pSessionDoc->GetSlotKind(m_nWindowSlot) == IRC_WINDOW_CHANNEL && m_nWindowSlot > 0)
    RunChannelPropertiesDialog(this);
  else if (m_pSessionDoc)
    m_pSessionDoc->ShowMessageId(this, IDS_IRC_NOT_IN_CHANNEL, MB_OK | MB_ICONINFORMATION);
}

void CIRCMDIChildWnd::OnPreferences() {
  // The session applies the preferences only when the dialog reports a nonzero result.
  if (RunIrcPreferences(this) && m_pSessionDoc) m_pSessionDoc->ApplyPreferences();
}

// Sent rather than posted, so the close runs through the usual WM_CLOSE handling
// (CIrcMainWnd::OnClose for the server window) before this command returns.
void CIRCMDIChildWnd::OnCloseWindow() { SendMessage(WM_CLOSE); }

void CIRCMDIChildWnd::OnExitSuite() {
  // Posted, so the main window starts closing only after this command handler has returned.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}

// CIrcMainWnd -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIrcMainWnd, CIRCMDIChildWnd)

BEGIN_MESSAGE_MAP(CIrcMainWnd, CIRCMDIChildWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_MESSAGE(WM_IRC_EVENT, OnIrcEvent)
ON_MESSAGE(WM_IRC_STATUS_TEXT, OnStatusText)
ON_MESSAGE(WM_IRC_WHO_FILTER, OnWhoFilter)
END_MESSAGE_MAP()

CIrcMainWnd::CIrcMainWnd() = default;

CIrcMainWnd::~CIrcMainWnd() = default;

int CIrcMainWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CIRCMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The server window has all three status panes.
  return CreateStatusBar(3) ? 0 : -1;
}

void CIrcMainWnd::OnDestroy() {
  // The dialog and the ident server go before the base class clears the panes.
  DestroyConnectDlg();
  m_pIdentd.reset();
  CIRCMDIChildWnd::OnDestroy();
}

BOOL CIrcMainWnd::LoadToolbar() {
  if (!LoadServiceToolbar(m_wndToolBar, {133, 145, 114, 139}, kServerButtons,
                          static_cast<int>(std::size(kServerButtons))))
    return FALSE;
  // The server strip has no Channel Properties button, so the last button (index 10) is pointed at
  // picture 6, where the channel order keeps Close Window.
  m_wndToolBar.SetButtonInfo(static_cast<int>(std::size(kServerButtons)) - 1, ID_IRC_CLOSE_WINDOW,
                             TBBS_BUTTON, kCloseWindowImage);
  return TRUE;
}

BOOL CIrcMainWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // The server window has no members pane.
  return CreatePanes(pContext, FALSE);
}

void CIrcMainWnd::SetSession(CIRCDoc* pDoc) {
  m_pSessionDoc = pDoc;
  // The server window always has slot 0.
  m_nWindowSlot = 0;
}

void CIrcMainWnd::DestroyConnectDlg() {
  // The member is cleared before DestroyWindow, so code reached during the dialog's destruction
  // finds no dialog and cannot destroy it a second time.
  CIrcConnectDlg* pDlg = m_pConnectDlg;
  m_pConnectDlg = nullptr;
  if (pDlg && pDlg->GetSafeHwnd()) pDlg->DestroyWindow();
}

void CIrcMainWnd::SetIdentServer(std::unique_ptr<CIdentd> pIdentd) { m_pIdentd = std::move(pIdentd); }

void CIrcMainWnd::OpenConnectDialog() {
  DestroyConnectDlg();
  // One dialog at a time: any old one is destroyed first. When Create fails the dialog is deleted
  // here and the frame keeps no pointer to it.
  auto* pDlg = new CIrcConnectDlg(this);
  m_pConnectDlg = pDlg;
  if (!pDlg->Create()) {
    m_pConnectDlg = nullptr;
    delete pDlg;
  }
}

// Returns 0 when a connect dialog is asked for without a client, and returns 1 early for text
// captured during a connection attempt; every other code also reaches the base handler below.
LRESULT CIrcMainWnd::OnIrcEvent(WPARAM wParam, LPARAM lParam) {
  CIRCDoc* pDoc = m_pSessionDoc;
  switch (static_cast<int>(wParam)) {
    case IRC_EVENT_OPEN_CONNECT: {
      if (!pDoc || !pDoc->GetClient()) return 0;
      CSuiteAppBase* pApp = GetSuiteApp();
      CDialer* pDialer = pApp ? pApp->GetDialer() : nullptr;
      // The login and full names come from the suite app and its dialer, and are empty when either
      // is missing.
      pDoc->m_strLoginName = pApp ? pApp->m_strLoginName : CString();
      pDoc->m_strFullName = pDialer ? pDialer->m_strFullName : CString();
      OpenConnectDialog();
      break;
    }
    case IRC_EVENT_TEXT:
      // While a connection is being set up, what the connection says (no
      // registration in time, a read that failed) is the reason the
      // IRC Connection dialog gives when the attempt fails.
      if (m_pConnectDlg && pDoc && !pDoc->IsRegistered() && lParam) {
        // The text is collected and not shown; the flag keeps the close that follows from being
        // reported as a lost connection.
        pDoc->m_strConnectError += CString(reinterpret_cast<const char*>(lParam)) + "\r\n";
        m_bClosedWithReason = TRUE;
        return 1;
      }
      break;
    case IRC_EVENT_CONNECTED:
      ShowYourNick();
      if (pDoc && m_wndStatusBar.GetSafeHwnd()) {
        CString server;
        // Host and port separated by a space; IrcTitleText also cleans the host name before it
        // reaches the status bar.
        server.Format("%s %d", IrcTitleText(pDoc->m_strServerHost).c_str(), pDoc->m_nPort);
        m_wndStatusBar.SetPaneText(2, server, TRUE);
      }
      if (m_pConnectDlg) m_pConnectDlg->SendMessage(WM_IRC_CONNECT_STEP, IRC_STEP_CONNECTED);
      break;
    case IRC_EVENT_REGISTERED:
      if (m_pConnectDlg) m_pConnectDlg->SendMessage(WM_IRC_CONNECT_STEP, IRC_STEP_REGISTERED);
      // Once registered, the same join as OnJoinChannel with no channel name to offer.
      if (pDoc) pDoc->JoinChannel("", "", 1);
      // The keyboard comes back to this window's input line (the dialogs
      // that had it are gone); a channel joined takes it when it opens.
      if (GetSafeHwnd() && !IsDeletePending()) {
        MDIActivate();
        if (m_pInputView) m_pInputView->SetFocus();
      }
      break;
    case IRC_EVENT_CONNECT_FAILED:
      // A failed connection drops the client and tells the dialog the attempt failed.
      if (pDoc) pDoc->ResetClient();
      if (m_pConnectDlg) m_pConnectDlg->SendMessage(WM_IRC_CONNECT_STEP, IRC_STEP_FAILED);
      break;
    case IRC_EVENT_SEND_FAILED:
    case IRC_EVENT_CLOSED:
      // A dialog still open means the connection is still being made; a send failure then adds no
      // line, and the flag is reset so the next attempt starts clear.
      if (m_pConnectDlg) {
        // A line the connection closed itself, for the reason it gave, is
        // not "lost".
        if (wParam == IRC_EVENT_CLOSED && !m_bClosedWithReason)
          ShowLine(AfxLoadString(IDS_IRC_CONNECTION_LOST));
        m_bClosedWithReason = FALSE;
        if (pDoc) pDoc->ResetClient();
        m_pConnectDlg->SendMessage(WM_IRC_CONNECT_STEP, IRC_STEP_FAILED);
      } else if (pDoc && pDoc->IsRegistered()) {
        // After the registration the session says that the line is gone and
        // stops offering the Chat commands.
        if (wParam == IRC_EVENT_CLOSED) ShowLine(AfxLoadString(IDS_IRC_CONNECTION_LOST));
        // The server pane is emptied. Without a dialog and before registration, a close changes
        // nothing here.
        if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneText(2, "", TRUE);
        pDoc->OnConnectionLost();
      }
      break;
    case IRC_EVENT_DIALOG_FOCUS:
      if (m_pConnectDlg && m_pConnectDlg->GetSafeHwnd()) m_pConnectDlg->SetFocus();
      break;
    case IRC_EVENT_MESSAGE_BOX:
      if (pDoc) pDoc->ShowNextMessageBox();
      break;
    default:
      break;
  }
  // The base handler then treats common codes too: for example, IRC_EVENT_TEXT that was not
  // collected above is shown with ShowLine.
  return CIRCMDIChildWnd::OnIrcEvent(wParam, lParam);
}

LRESULT CIrcMainWnd::OnStatusText(WPARAM, LPARAM lParam) {
  // Null text changes nothing and returns 1; shown text returns 0.
  if (!lParam) return 1;
  if (m_wndStatusBar.GetSafeHwnd())
    m_wndStatusBar.SetPaneText(0, reinterpret_cast<const char*>(lParam), TRUE);
  return 0;
}

LRESULT CIrcMainWnd::OnWhoFilter(WPARAM, LPARAM lParam) {
  // The Who list with the given filter; null gives an empty filter.
  RunListChannelsDialog(this, 2, lParam ? reinterpret_cast<const char*>(lParam) : "");
  return 1;
}

void CIrcMainWnd::OnSize(UINT nType, int cx, int cy) {
  // Minimizing the server window also minimizes the session's list window, before the base sizing
  // runs.
  if (nType == SIZE_MINIMIZED && m_pSessionDoc && m_pSessionDoc->m_pListWindow &&
      m_pSessionDoc->m_pListWindow->GetSafeHwnd())
    m_pSessionDoc->m_pListWindow->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  CIRCMDIChildWnd::OnSize(nType, cx, cy);
}

void CIrcMainWnd::OnClose() {
  CSuiteAppBase* pApp = GetSuiteApp();
  // The login to the provider runs: the session stays.
  if (pApp && pApp->IsLoginDialogOpen()) return;
  // The next session fetches the network list again.
  CFileStatus status;
  // A failure to delete the file is ignored; the CFile exception is deleted so the close goes on.
  if (CFile::GetStatus(g_ExeDir + "ircnets", status)) {
    try {
      CFile::Remove(g_ExeDir + "ircnets");
    } catch (CException* e) {
      e->Delete();
    }
  }
  // The session quits only when it has a client.
  if (m_pSessionDoc && m_pSessionDoc->GetClient()) m_pSessionDoc->Quit();
  m_pIdentd.reset();
  DestroyConnectDlg();
  CIRCMDIChildWnd::OnClose();
}

// CIrcChanWnd ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIrcChanWnd, CIRCMDIChildWnd)

BEGIN_MESSAGE_MAP(CIrcChanWnd, CIRCMDIChildWnd)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CIrcChanWnd::CIrcChanWnd() = default;

CIrcChanWnd::~CIrcChanWnd() = default;

int CIrcChanWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CIRCMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // A channel window has no server pane.
  return CreateStatusBar(2) ? 0 : -1;
}

BOOL CIrcChanWnd::LoadToolbar() {
  return LoadServiceToolbar(m_wndToolBar, {267, 145, 280, 139}, kChannelButtons,
                            static_cast<int>(std::size(kChannelButtons)));
}

void CIrcChanWnd::ActivateFrame(int nCmdShow) {
  CIrcWindowToOpen* pWindow = IrcWindowBeingOpened();
  // Only the default request (-1) is changed: a window opened quietly and not yet visible is shown
  // without activation; explicit show commands pass through unchanged.
  if (nCmdShow == -1 && pWindow && pWindow->eOpening == IrcOpening::Quietly && !IsWindowVisible())
    nCmdShow = SW_SHOWNOACTIVATE;
  CIRCMDIChildWnd::ActivateFrame(nCmdShow);
}

BOOL CIrcChanWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // A private conversation has no members pane.
  CIrcWindowToOpen* pWindow = IrcWindowBeingOpened();
  // With no window being opened, the members pane is created.
  m_bHasNickPane = !pWindow || pWindow->nKind != IRC_WINDOW_QUERY;
  return CreatePanes(pContext, m_bHasNickPane);
}

void CIrcChanWnd::OnSize(UINT nType, int cx, int cy) {
  CIRCMDIChildWnd::OnSize(nType, cx, cy);
  // The base class has laid out the rows already; the columns follow only in windows with a
  // members pane.
  if (nType == SIZE_MINIMIZED || !m_bPanesCreated || !m_bHasNickPane || !m_wndInner.GetSafeHwnd()) return;
  CRect panes;
  m_wndOuter.GetClientRect(&panes);
  // The members column keeps its measured width and the display takes the rest: 700 wide with a
  // 120 nick column gives 580.
  m_wndInner.SetColumnInfo(0, std::max(panes.Width() - m_nNickWidth, 0), 0);
  m_wndInner.SetColumnInfo(1, m_nNickWidth, 0);
  m_wndInner.RecalcLayout();
}

// Channel Properties and the Channel Command items need a channel: a
// conversation window has none.
BOOL CIrcChanWnd::IsChatCommandEnabled(UINT nID) const {
  // These commands are greyed in a conversation window; every other ID falls through to the base
  // test of the session's registration.
  switch (nID) {
    case ID_IRC_CHANNEL_PROPERTIES:
    case ID_IRC_INVITE:
    case ID_IRC_KICK:
    case ID_IRC_GIVE_OP:
    case ID_IRC_TAKE_OP:
    case ID_IRC_GIVE_VOICE:
    case ID_IRC_TAKE_VOICE:
      if (!m_bHasNickPane) return FALSE;
      break;
    default:
      break;
  }
  return CIRCMDIChildWnd::IsChatCommandEnabled(nID);
}
