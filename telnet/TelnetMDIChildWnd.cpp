/*
 * Implements the Telnet frame. OnCreate builds the toolbar through LoadToolbar, with the label and
 * host field placed over separators, and then the one-pane status bar. ConnectToHost parses the
 * host field's text and makes a new CTelnetClient that the frame owns, and OnTelnetState reacts to
 * the client's WM_TELNET_STATE messages. The view joins through RegisterView and leaves through
 * DetachView, which also drops the client, so each use of m_pView checks it for null first. Edit
 * commands go to the host field when the focus is in it, else to the terminal view, and
 * OpenTelnetSession opens a new window for a telnet: link.
 */
#include "telnet/TelnetMDIChildWnd.h"

#include <new>

#include "net/NetHooks.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBox.h"
#include "shell/SuiteAppBase.h"
#include "telnet/TelnetDialogs.h"
#include "telnet/TelnetStrings.h"
#include "telnet/TelnetView.h"

namespace {

// Toolbar bitmaps: large and small buttons.
constexpr UINT kLargeBitmap = 259;
constexpr UINT kSmallBitmap = 166;
// Separator 0 holds the label, separator 2 the host field.
constexpr UINT kButtons[] = {ID_SEPARATOR,         ID_SEPARATOR, ID_SEPARATOR,   ID_SEPARATOR,
                             ID_TELNET_DISCONNECT, ID_SEPARATOR, ID_TELNET_PRINT};
// Indexes into kButtons. LoadToolbar gives these separators the widths below, in pixels, to make
// room for the label and the host field.
constexpr int kLabelIndex = 0;
constexpr int kLabelWidth = 40;
constexpr int kComboIndex = 2;
constexpr int kComboWidth = 200;
// The host field with its list open.
constexpr int kComboDropHeight = 100;

// The only pane, whose text SetStatusText sets.
constexpr UINT kIndicators[] = {ID_SEPARATOR};

// Uses the string resource nID as a format and fills it with arg's text.
CString FormatText(UINT nID, const CString& arg) {
  CString text;
  text.Format(AfxLoadString(nID), arg.c_str());
  return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTelnetMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CTelnetMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_MESSAGE(WM_TELNET_STATE, OnTelnetState)
ON_MESSAGE(WM_TOOLBAR_CHANGED, OnToolbarChanged)
ON_COMMAND(ID_TELNET_DISCONNECT, OnDisconnect)
ON_UPDATE_COMMAND_UI(ID_TELNET_DISCONNECT, OnUpdateNeedsClient)
ON_UPDATE_COMMAND_UI(ID_TELNET_PRINT, OnUpdateNeedsClient)
ON_COMMAND(ID_TELNET_PREFERENCES, OnPreferences)
ON_COMMAND(ID_WINDOW_CLOSE, OnCloseWindow)
ON_COMMAND(ID_APP_EXIT_SUITE, OnExitSuite)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditSelectAll)
END_MESSAGE_MAP()

CTelnetMDIChildWnd::CTelnetMDIChildWnd() = default;

CTelnetMDIChildWnd::~CTelnetMDIChildWnd() = default;

// Creation and the toolbar ----------------------------------------------------------

int CTelnetMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // A toolbar or status bar that fails also fails the window's creation, so the frame never exists
  // without them.
  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
      !LoadToolbar()) {
    TRACE("Failed to create toolbar\n");
    return -1;
  }
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 1)) {
    TRACE("Failed to create status bar\n");
    return -1;
  }
  GetHostCombo().Load();
  return 0;
}

// Also runs when the toolbar is reloaded, so the label and the combo are destroyed and made again
// each time.
BOOL CTelnetMDIChildWnd::LoadToolbar() {
  CSuiteAppBase* pApp = GetSuiteApp();
  // With no application object, the small buttons are used.
  BOOL bLarge = pApp && pApp->m_bLargeButtons;
  if (bLarge) {
    // Button size first, then image size: 40x40 buttons with 32x32 images, or 24x24 with 16x16.
    m_wndToolBar.SetSizes(CSize(40, 40), CSize(32, 32));
  } else {
    m_wndToolBar.SetSizes(CSize(24, 24), CSize(16, 16));
  }
  // Only the bitmap and the buttons decide the result; the label and combo below are built even
  // when bDone is FALSE.
  BOOL bDone = m_wndToolBar.LoadBitmap(bLarge ? kLargeBitmap : kSmallBitmap) &&
               m_wndToolBar.SetButtons(kButtons, static_cast<int>(std::size(kButtons)));

  // The host field's separator takes ID_TELNET_HOST, the same ID the combo is created with.
  m_wndToolBar.SetButtonInfo(kLabelIndex, ID_SEPARATOR, TBBS_SEPARATOR, kLabelWidth);
  m_wndToolBar.SetButtonInfo(kComboIndex, ID_TELNET_HOST, TBBS_SEPARATOR, kComboWidth);
  CRect bar;
  // The label's slot. Its height serves as the height of the button row for centring both
  // controls.
  m_wndToolBar.GetItemRect(kLabelIndex, &bar);

  // The label, as high as the text, centred on the buttons.
  CStatic& label = m_wndToolBar.m_label;
  if (label.m_hWnd) label.DestroyWindow();
  CString text = AfxLoadString(IDS_TELNET_HOST_LABEL);
  int nTextHeight = 0;
  {
    CClientDC dc(&m_wndToolBar);
    // The height of one character in the toolbar's DC gives the label's height; the block releases
    // the DC at once.
    nTextHeight = dc.GetTextExtent("W", 1).cy;
  }
  CRect labelRect = bar;
  // For example, a 22-pixel bar and 16-pixel text give top = bar.top + 3 and bottom = top + 16.
  labelRect.top = bar.top + (bar.Height() - nTextHeight) / 2;
  labelRect.bottom = labelRect.top + nTextHeight;
  label.Create(text, WS_CHILD | WS_VISIBLE | SS_LEFT, labelRect, &m_wndToolBar);

  CHostComboBox& combo = m_wndToolBar.m_combo;
  if (combo.m_hWnd) combo.DestroyWindow();
  CRect comboRect;
  m_wndToolBar.GetItemRect(kComboIndex, &comboRect);
  // A drop-down combo's window height includes its open list, so 100 pixels is the list's room,
  // not the field's.
  comboRect.bottom = comboRect.top + kComboDropHeight;
  if (combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                   comboRect, &m_wndToolBar, ID_TELNET_HOST)) {
    CRect shown;
    combo.GetWindowRect(&shown);
    // Centres the closed field on the button row: a 22-pixel bar and a 20-pixel field move it down
    // by 1 pixel.
    int nTop = comboRect.top + (bar.Height() - shown.Height()) / 2;
    combo.SetWindowPos(nullptr, comboRect.left, nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame becomes the combo's owner for notifications, and its m_pOwner as well.
    combo.SetOwner(this);
    combo.m_pOwner = this;
    combo.Load();
  }
  return bDone;
}

// Runs after a toolbar change. The host text that OnToolbarChanged saved goes back into the new
// combo; when none was saved, the list is loaded instead.
void CTelnetMDIChildWnd::ApplyToolTips() {
  CHostComboBox& combo = GetHostCombo();
  if (!m_strSavedHost.IsEmpty()) {
    combo.SetWindowText(m_strSavedHost);
  } else {
    combo.Load();
  }
  CSuiteAppBase* pApp = GetSuiteApp();
  DWORD dwStyle = m_wndToolBar.GetBarStyle();
  // Tool tips are removed when there is no application object.
  if (pApp && pApp->m_bToolTips) {
    dwStyle |= CBRS_TOOLTIPS;
  } else {
    dwStyle &= ~CBRS_TOOLTIPS;
  }
  m_wndToolBar.SetBarStyle(dwStyle);
}

LRESULT CTelnetMDIChildWnd::OnToolbarChanged(WPARAM wParam, LPARAM lParam) {
  // Saves the typed host before the base handler runs, so that ApplyToolTips can put it back.
  GetHostCombo().GetWindowText(m_strSavedHost);
  return CQVMDIChildWnd::OnToolbarChanged(wParam, lParam);
}

void CTelnetMDIChildWnd::SetStatusText(LPCTSTR pszText) {
  // Texts that come before the status bar exists are dropped.
  if (!m_wndStatusBar.m_hWnd) return;
  // The client's texts end in a line break that a pane does not show.
  CString text = pszText ? pszText : "";
  // For example, "Connected\r\n" shows as "Connected"; a null text clears the pane.
  text.TrimRight("\r\n");
  m_wndStatusBar.SetPaneText(0, text);
}

void CTelnetMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  // The view records the size type before the base handler runs.
  if (m_pView) m_pView->m_nSizeType = nType;
  CQVMDIChildWnd::OnSize(nType, cx, cy);
}

void CTelnetMDIChildWnd::OnClose() {
  // Closing the window disconnects first, so the client is closed while the host field and the
  // terminal still exist.
  OnDisconnect();
  CQVMDIChildWnd::OnClose();
}

void CTelnetMDIChildWnd::DetachView(CTelnetView* pView) {
  // A view that is not the registered one is ignored, so it cannot drop the current connection.
  if (m_pView != pView) return;
  // The connection feeds the view's terminal: it ends with the view.
  m_pClient.reset();
  m_pView = nullptr;
}

// Connecting -------------------------------------------------------------------

void CTelnetMDIChildWnd::SetLinkTarget(const CString& host, int nPort) {
  // Kept until ConnectToHost makes its next attempt, which empties m_strLinkHost.
  m_strLinkHost = host;
  m_nLinkPort = nPort;
}

BOOL CTelnetMDIChildWnd::ConnectToHost(const CString& text) {
  CString host;
  int nNamedPort = 0;
  // A bad port is refused with a message, yet TRUE is returned; FALSE is kept for framework
  // failures.
  if (!SplitHostPort(text, host, nNamedPort)) {
    AfxMessageBox(FormatText(IDS_TELNET_BAD_PORT, text));
    return TRUE;
  }
  // A telnet: link's port serves the connection to its host, once.
  const bool bLink = nNamedPort == 0 && !m_strLinkHost.IsEmpty() && m_strLinkHost == host;
  // Worked out on each call. The terminal's port passes through WORD, so only its low 16 bits
  // count: 65559 gives 23. Without a view, the port is 23.
  auto port = [&] {
    if (nNamedPort != 0) return nNamedPort;
    if (bLink) return m_nLinkPort;
    return m_pView ? static_cast<int>(static_cast<WORD>(m_pView->GetTerminal().m_nPort)) : 23;
  };
  // The same host and port is refused. For another host the user is asked, and No leaves the
  // current connection open.
  if (HasConnectedClient()) {
    if (m_pClient->GetHost() == host && m_pClient->GetPort() == port()) {
      AfxMessageBox(FormatText(IDS_TELNET_ALREADY_CONNECTED, text));
      return TRUE;
    }
    if (AfxMessageBox(FormatText(IDS_TELNET_CLOSE_CURRENT, m_pClient->GetHost()), MB_YESNO) != IDYES)
      return TRUE;
    // Closes the client and moves the focus to the host field before the new attempt.
    OnDisconnect();
  }
  // A client that never connected (or failed) goes.
  m_pClient.reset();
  // Without a view there is no terminal to feed, so nothing connects, and TRUE is still returned.
  if (!m_pView) return TRUE;

  CVT100Terminal& terminal = m_pView->GetTerminal();
  const int nPort = port();
  // The link target is used up by this attempt, whatever port is chosen.
  m_strLinkHost.Empty();
  // Checked after Connect returns: when WindowClosed() is true, the view is no longer touched.
  CLoginWait wait(*this);
  try {
    m_pClient = std::make_unique<CTelnetClient>();
    // The frame serves as owner, for status texts and WM_TELNET_STATE, and the terminal receives
    // the host's data.
    m_pClient->Connect(host, this, &terminal, nPort);
  } catch (CException* e) {
    e->Delete();
    m_pClient.reset();
    return FALSE;
  } catch (const std::bad_alloc&) {
    m_pClient.reset();
    return FALSE;
  }
  if (wait.WindowClosed() || !m_pView) return TRUE;
  // After the attempt, the selection is cleared and the view scrolls to the bottom, where the new
  // output appears.
  m_pView->GetTerminal().ClearSelection(TRUE);
  m_pView->ScrollToBottom();
  return TRUE;
}

LRESULT CTelnetMDIChildWnd::OnTelnetState(WPARAM wParam, LPARAM) {
  // TELNET_CONNECTED ends the host field's hold on the focus and hands the focus to the view.
  // TELNET_CLOSED takes the same path as the Disconnect command. Other states are ignored.
  if (wParam == TELNET_CONNECTED) {
    m_bComboFirst = FALSE;
    if (m_pView) m_pView->SetFocus();
  } else if (wParam == TELNET_CLOSED) {
    OnDisconnect();
  }
  return 0;
}

void CTelnetMDIChildWnd::OnDisconnect() {
  // This also runs with no client, so the focus still moves and the terminal still gets its new
  // line.
  if (m_pClient) {
    m_pClient->Close();
    m_pClient.reset();
  }
  if (GetHostCombo().m_hWnd) GetHostCombo().SetFocus();
  if (m_pView) m_pView->GetTerminal().NewLine();
}

// Disconnect and Print are enabled whenever a client exists, even one that has not connected yet.
void CTelnetMDIChildWnd::OnUpdateNeedsClient(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pClient != nullptr); }

// Other commands -------------------------------------------------------------------

void CTelnetMDIChildWnd::OnPreferences() {
  // The dialog starts from the terminal's values and changes them only on OK.
  if (!m_pView) return;
  CVT100Terminal& terminal = m_pView->GetTerminal();
  CTelnetPrefsDlg dlg(this);
  dlg.m_crText = terminal.m_crText;
  dlg.m_crBack = terminal.m_crBack;
  dlg.m_logFont = terminal.m_lfChosen;
  dlg.m_nPort = terminal.m_nPort;
  dlg.m_bAutoWrap = terminal.m_bAutoWrap;
  // m_pView is checked again after the modal loop.
  if (dlg.DoModal() != IDOK || !m_pView) return;
  // The port and auto-wrap are stored in the terminal. The port serves later connections that name
  // none and do not follow a link.
  m_pView->ApplyFont(dlg.m_logFont);
  m_pView->SetColors(dlg.m_crText, dlg.m_crBack);
  terminal.m_nPort = dlg.m_nPort;
  terminal.m_bAutoWrap = dlg.m_bAutoWrap;
}

// Sending WM_CLOSE makes Window Close take the close box's path, through OnClose and its
// disconnect.
void CTelnetMDIChildWnd::OnCloseWindow() { SendMessage(WM_CLOSE); }

void CTelnetMDIChildWnd::OnExitSuite() {
  // Posted rather than sent, so the main window closes after this handler returns.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}

// The Edit menu: the host field's edit when it has the focus, else the
// terminal.

// The layer may name the combo itself as the focus when its edit field has
// it.
BOOL CTelnetMDIChildWnd::IsFocusInCombo() const {
  HWND hFocus = ::GetFocus();
  const CHostComboBox& combo = m_wndToolBar.m_combo;
  // For example, with the focus in the combo's edit child, GetParent gives the combo and the
  // result is TRUE.
  return hFocus && combo.m_hWnd && (hFocus == combo.m_hWnd || ::GetParent(hFocus) == combo.m_hWnd);
}

void CTelnetMDIChildWnd::OnEditUndo() {
  // Undo, Cut and Select All do nothing for the terminal, and their update handlers disable them
  // there.
  if (IsFocusInCombo()) ComboUndo(GetHostCombo());
}

void CTelnetMDIChildWnd::OnUpdateEditUndo(CCmdUI* pCmdUI) {
  if (IsFocusInCombo()) {
    ComboUpdateUndo(GetHostCombo(), pCmdUI);
  } else {
    pCmdUI->Enable(FALSE);
  }
}

void CTelnetMDIChildWnd::OnEditCut() {
  if (IsFocusInCombo()) GetHostCombo().Cut();
}

void CTelnetMDIChildWnd::OnUpdateEditCut(CCmdUI* pCmdUI) {
  if (IsFocusInCombo()) {
    ComboUpdateCutCopy(GetHostCombo(), pCmdUI);
  } else {
    pCmdUI->Enable(FALSE);
  }
}

void CTelnetMDIChildWnd::OnEditCopy() {
  if (IsFocusInCombo()) {
    GetHostCombo().Copy();
  } else if (m_pView) {
    // Outside the host field, Copy takes the terminal's selection.
    m_pView->CopySelection();
  }
}

void CTelnetMDIChildWnd::OnUpdateEditCopy(CCmdUI* pCmdUI) {
  if (IsFocusInCombo()) {
    ComboUpdateCutCopy(GetHostCombo(), pCmdUI);
  } else {
    // A selection exists when its start line is not negative.
    pCmdUI->Enable(m_pView && m_pView->GetTerminal().m_nSelStartLine >= 0);
  }
}

void CTelnetMDIChildWnd::OnEditPaste() {
  if (IsFocusInCombo()) {
    GetHostCombo().Paste();
  } else if (m_pView) {
    m_pView->PasteText();
  }
}

void CTelnetMDIChildWnd::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  if (IsFocusInCombo()) {
    ComboUpdatePaste(GetHostCombo(), pCmdUI);
  } else {
    // Terminal paste needs a connected client and text on the clipboard; the view's PasteText does
    // the rest.
    pCmdUI->Enable(HasConnectedClient() && IsClipboardFormatAvailable(CF_TEXT));
  }
}

void CTelnetMDIChildWnd::OnEditSelectAll() {
  if (IsFocusInCombo()) ComboSelectAll(GetHostCombo());
}

void CTelnetMDIChildWnd::OnUpdateEditSelectAll(CCmdUI* pCmdUI) {
  if (IsFocusInCombo()) {
    ComboUpdateSelectAll(GetHostCombo(), pCmdUI);
  } else {
    pCmdUI->Enable(FALSE);
  }
}

// telnet: links ------------------------------------------------------------------

BOOL OpenTelnetSession(const CTelnetTarget& target) {
  CSuiteAppBase* pApp = GetSuiteApp();
  // While another link is opening its window, further calls return FALSE at once.
  if (!pApp || pApp->m_bOpeningTelnet) return FALSE;
  if (!pApp->m_pTelnetTemplate) return FALSE;
  // Set before OpenDocumentFile and cleared on both returns after it.
  pApp->m_bOpeningTelnet = TRUE;
  // A null path asks the template for a new, untitled document with its frame and view.
  CDocument* pDoc = pApp->m_pTelnetTemplate->OpenDocumentFile(nullptr);
  if (!pDoc) {
    pApp->m_bOpeningTelnet = FALSE;
    return FALSE;
  }
  POSITION pos = pDoc->GetFirstViewPosition();
  // Only the document's first view is tried. If it is not a CTelnetView, it gets no target, yet
  // the window stays open and TRUE is returned.
  auto* pView = pos ? dynamic_cast<CTelnetView*>(pDoc->GetNextView(pos)) : nullptr;
  if (pView) pView->ConnectTo(&target);
  pApp->m_bOpeningTelnet = FALSE;
  return TRUE;
}
