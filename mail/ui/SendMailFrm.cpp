// The compose window's frame: creation, placement, the header bar's
// fields, the discard question, key handling and Edit routing.

#include "mail/ui/SendMailFrm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "mail/ui/AddrBook.h"
#include "mail/ui/AddrBookDlg.h"
#include "mail/ui/ComposeText.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/RecipientNames.h"
#include "mail/ui/RecipientsDlg.h"
#include "mail/ui/SendMailView.h"
#include "net/MailMessages.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ProfileValue.h"
#include "shell/ServiceToolbar.h"
#include "shell/SuiteAppBase.h"

namespace {

// Profile section holding the window size and maximised flag; PreCreateWindow, ActivateFrame and
// OnClose all use it.
constexpr char kSection[] = "Mail";
// Caps, in characters, for GetSubject and for GetToText and GetCcText; CollectRecipients reads To
// and Cc without a cap.
constexpr int kMaxSubject = 199;
constexpr int kMaxRecipients = 799;
// Pixels left between a header field's right edge and the frame's right edge in OnSize.
constexpr int kFieldMargin = 20;

// Toolbar buttons in display order, with ID_SEPARATOR entries as gaps.
const UINT kToolbarButtons[] = {ID_SEND_NOW,        ID_SEND_LATER,  ID_SEND_ADDRESS_BOOK,
                                ID_SEPARATOR,       ID_SEND_INSERT, ID_SEND_SAVE_AS,
                                ID_SEND_ATTACHMENT, ID_SEPARATOR,   ID_SEND_STOP};
// Bitmap resource ids; LoadToolbar passes them as large colour, large grey, small colour, small
// grey, which is not their numeric order.
constexpr UINT kLargeColourBitmap = 182;
constexpr UINT kSmallColourBitmap = 183;
constexpr UINT kSmallGreyBitmap = 184;
constexpr UINT kLargeGreyBitmap = 185;
// Two status panes: pane 0 for text, and pane 1, which OnCreate turns into a progress gauge.
const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR};
// The header bar controls that OnSize stretches to the frame's width.
const UINT kHeaderFields[] = {IDC_SEND_TO, IDC_SEND_CC, IDC_SEND_SUBJECT, IDC_SEND_ATTACHMENTS};

// The size kind of the last WM_SIZE, shared by all compose frames (there is
// never more than one).
UINT g_nLastSizeType = SIZE_RESTORED;

// Gives an empty text for a control not yet created. A negative nMax means no cap; otherwise, for
// example, 250 characters with nMax 199 give the first 199.
CString WindowText(const CWnd& wnd, int nMax = -1) {
  if (!wnd.m_hWnd) return CString();
  CString text;
  wnd.GetWindowText(text);
  return nMax < 0 ? text : text.Left(nMax);
}

}  // namespace

IMPLEMENT_DYNCREATE(CSMailDialogBar, CDialogBar)
IMPLEMENT_DYNCREATE(CSendMailMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CSendMailMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_MESSAGE(WM_MAIL_STATUSTEXT, OnMailStatusText)
ON_MESSAGE(WM_MAIL_PROGRESS, OnMailProgress)
ON_COMMAND(ID_SEND_CLOSE, OnCloseWindow)
ON_COMMAND(ID_SEND_EXIT, OnExit)
ON_COMMAND(ID_SEND_ATTACHMENT, OnAttachment)
ON_COMMAND(IDC_SEND_ATTACH_BUTTON, OnAttachment)
ON_COMMAND(ID_SEND_RECIPIENTS, OnRecipientList)
ON_COMMAND(IDC_SEND_TO_BUTTON, OnRecipientList)
ON_COMMAND(IDC_SEND_CC_BUTTON, OnRecipientList)
ON_COMMAND(ID_SEND_ADDRESS_BOOK, OnAddressBook)
ON_COMMAND(ID_SEND_UNDO, OnEditUndo)
ON_COMMAND(ID_SEND_CUT, OnEditCut)
ON_COMMAND(ID_SEND_COPY, OnEditCopy)
ON_COMMAND(ID_SEND_PASTE, OnEditPaste)
ON_COMMAND(ID_SEND_SELECT_ALL, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_SEND_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_SEND_CUT, OnUpdateEditCutCopy)
ON_UPDATE_COMMAND_UI(ID_SEND_COPY, OnUpdateEditCutCopy)
ON_UPDATE_COMMAND_UI(ID_SEND_PASTE, OnUpdateEditPaste)
ON_UPDATE_COMMAND_UI(ID_SEND_SELECT_ALL, OnUpdateEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_SEND_STOP, OnUpdateStop)
ON_UPDATE_COMMAND_UI(ID_SEND_INSERT, OnUpdateUnlocked)
ON_UPDATE_COMMAND_UI(ID_SEND_ATTACHMENT, OnUpdateUnlocked)
ON_UPDATE_COMMAND_UI(ID_SEND_RECIPIENTS, OnUpdateUnlocked)
ON_UPDATE_COMMAND_UI(IDC_SEND_TO_BUTTON, OnUpdateUnlocked)
ON_UPDATE_COMMAND_UI(IDC_SEND_CC_BUTTON, OnUpdateUnlocked)
ON_UPDATE_COMMAND_UI(IDC_SEND_ATTACH_BUTTON, OnUpdateUnlocked)
END_MESSAGE_MAP()

CSendMailMDIChildWnd::CSendMailMDIChildWnd() = default;

CSendMailMDIChildWnd::~CSendMailMDIChildWnd() = default;

// Creation and placement -----------------------------------------------------------------------

BOOL CSendMailMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The saved size is applied before creation; the maximised state is a show state and is applied
  // in ActivateFrame.
  ApplySavedPlacement(cs, kSection, "SendMailWindowSize", "MaximizeSendmailWin");
  return CQVMDIChildWnd::PreCreateWindow(cs);
}

void CSendMailMDIChildWnd::ActivateFrame(int nCmdShow) {
  // A saved maximised flag overrides whatever show command the caller passed.
  if (IsSavedMaximized(kSection, "MaximizeSendmailWin")) nCmdShow = SW_SHOWMAXIMIZED;
  CQVMDIChildWnd::ActivateFrame(nCmdShow);
}

int CSendMailMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 aborts the frame's creation; each bar below that fails also returns -1, so the
  // frame never exists with a bar missing.
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_wndToolBar.Create(this,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY,
                           AFX_IDW_TOOLBAR) ||
      !LoadToolbar()) {
    TRACE("Failed to create sendmail toolbar\n");
    return -1;
  }
  // Tooltips are applied after LoadToolbar has put the buttons in place.
  ApplyToolTips();
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) {
    TRACE("Failed to create sendmail status bar\n");
    return -1;
  }
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  // Pane 1 keeps its id and style, gains the gauge style, and gets half its width, e.g. 200
  // becomes 100.
  m_wndStatusBar.GetPaneInfo(1, nID, nStyle, cx);
  m_wndStatusBar.SetPaneInfo(1, nID, nStyle | SBPS_GAUGE, cx / 2);
  if (!m_wndHeaderBar.Create(this, IDD_SENDMAIL_BAR, CBRS_TOP | CBRS_BORDER_BOTTOM | WS_VISIBLE,
                             IDD_SENDMAIL_BAR)) {
    TRACE("Failed to create sendmail dialog bar\n");
    return -1;
  }
  // Subclassing binds the header bar's members to the template's controls; until this succeeds
  // their m_hWnd is null, which the getters and HasText test for.
  if (!m_wndHeaderBar.m_editTo.SubclassDlgItem(IDC_SEND_TO, &m_wndHeaderBar) ||
      !m_wndHeaderBar.m_editCc.SubclassDlgItem(IDC_SEND_CC, &m_wndHeaderBar) ||
      !m_wndHeaderBar.m_editSubject.SubclassDlgItem(IDC_SEND_SUBJECT, &m_wndHeaderBar) ||
      !m_wndHeaderBar.m_listAttach.SubclassDlgItem(IDC_SEND_ATTACHMENTS, &m_wndHeaderBar))
    return -1;
  return 0;
}

BOOL CSendMailMDIChildWnd::LoadToolbar() {
  return LoadServiceToolbar(m_wndToolBar,
                            {kLargeColourBitmap, kLargeGreyBitmap, kSmallColourBitmap, kSmallGreyBitmap},
                            kToolbarButtons, static_cast<int>(std::size(kToolbarButtons)));
}

void CSendMailMDIChildWnd::ApplyToolTips() { ApplyServiceToolTips(m_wndToolBar); }

void CSendMailMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CQVMDIChildWnd::OnSize(nType, cx, cy);
  // The header bar may not exist yet when WM_SIZE arrives during creation.
  if (m_wndHeaderBar.GetSafeHwnd()) {
    for (UINT nField : kHeaderFields) {
      CWnd* pField = m_wndHeaderBar.GetDlgItem(static_cast<int>(nField));
      if (!pField) continue;
      CRect rect;
      pField->GetWindowRect(&rect);
      m_wndHeaderBar.ScreenToClient(&rect);
      // Stretches each field from its left edge to kFieldMargin short of the frame's right edge,
      // e.g. cx 600 and left 80 give 500; a narrower frame still gives width 1.
      int width = std::max(1, cx - rect.left - kFieldMargin);
      pField->SetWindowPos(nullptr, rect.left, rect.top, width, rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Coming back from maximised, the frame lays itself out again.
  UINT nPrevious = g_nLastSizeType;
  // Updated on every WM_SIZE, so nPrevious is always the kind of the size before this one.
  g_nLastSizeType = nType;
  // After a restore from maximised, the frame is resized one pixel shorter and then back to its
  // true size; a resize to the same size would not make it lay itself out again.
  if (nPrevious == SIZE_MAXIMIZED && nType == SIZE_RESTORED) {
    CRect rect;
    GetWindowRect(&rect);
    // Only the width and height are used, since both calls pass SWP_NOMOVE.
    if (CWnd* pParent = GetParent()) pParent->ScreenToClient(&rect);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() - 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Closing -------------------------------------------------------------------------------------

BOOL CSendMailMDIChildWnd::HasText() const {
  // The three header edits; an edit not yet created counts as empty.
  for (const CEdit* pEdit :
       {&m_wndHeaderBar.m_editTo, &m_wndHeaderBar.m_editCc, &m_wndHeaderBar.m_editSubject})
    if (pEdit->m_hWnd && pEdit->GetWindowTextLength() > 0) return TRUE;
  // A file picked to be sent is work too, even with nothing typed.
  if (m_wndHeaderBar.m_listAttach.m_hWnd && m_wndHeaderBar.m_listAttach.GetCount() > 0) return TRUE;
  // The body counts as work when the view's rich edit holds any text.
  return m_pView && m_pView->m_hWnd && m_pView->GetRichEditCtrl().GetTextLength() > 0;
}

bool CSendMailMDIChildWnd::WouldDiscard() const {
  // Asks only when there is text and the window is either unlocked or has m_nSending equal to 1; a
  // window locked for any other reason closes without asking.
  return (m_nSending == 1 || m_nLocked == 0) && HasText();
}

CSendMailMDIChildWnd::DiscardAnswer CSendMailMDIChildWnd::AskDiscard(Route route) {
  // On the way out the user has just said Yes to the exit: a second Enter
  // must not throw the message away.
  UINT nType = MB_YESNO | MB_ICONQUESTION | (route == Route::Exit ? MB_DEFBUTTON2 : 0);
  // AskAboutWork gives kClosedWhileAsking when the window was closed while the box was up; every
  // other answer than IDYES, such as IDNO, keeps the message.
  const int nAnswer = AskAboutWork(AfxLoadString(IDS_SEND_CANCEL_MESSAGE), nType, IDS_SEND_CANCEL_MESSAGE);
  if (nAnswer == kClosedWhileAsking) return DiscardAnswer::Gone;
  return nAnswer == IDYES ? DiscardAnswer::Discard : DiscardAnswer::Keep;
}

BOOL CSendMailMDIChildWnd::QueryExit() {
  // The user answers the question that is up before the program may end.
  if (IsAsking()) return FALSE;
  // Cleared at every query, so a Yes given for an earlier exit never carries over to a later one.
  m_bDiscardAgreedForExit = FALSE;
  if (!WouldDiscard()) return TRUE;
  DiscardAnswer answer = AskDiscard(Route::Exit);
  // Keep vetoes the exit; Gone and Discard both let it go on.
  if (answer == DiscardAnswer::Keep) return FALSE;
  // Gone: closed from elsewhere meanwhile, nothing of it is left to touch.
  if (answer == DiscardAnswer::Discard) m_bDiscardAgreedForExit = TRUE;
  return TRUE;
}

void CSendMailMDIChildWnd::OnClose() {
  if (IsAsking()) {
    // Closed from elsewhere while the question is up: the window goes, and
    // the question's answer then changes nothing.
    CQVMDIChildWnd::OnClose();
    return;
  }
  // The placement is saved before the question, so it is saved even when the close is refused.
  SaveWindowPlacement(kSection, "SendMailWindowSize", "MaximizeSendmailWin");
  // The exit under way has asked already (QueryExit). A window it did not
  // ask (one opened meanwhile), or one whose answer an exit refused by
  // another window made void, asks now: no exit discards a message unasked.
  CSuiteAppBase* pApp = GetSuiteApp();
  // m_bExitPending marks an exit under way, which decides whether a Yes given in QueryExit still
  // counts.
  const bool bExiting = pApp && pApp->m_bExitPending;
  // The question is skipped only when this window said Yes in QueryExit and that exit is still
  // pending.
  if (!(m_bDiscardAgreedForExit && bExiting) && WouldDiscard()) {
    switch (AskDiscard(bExiting ? Route::Exit : Route::Close)) {
      case DiscardAnswer::Gone:
        return;
      case DiscardAnswer::Keep:
        // Tells the application that this window stayed open.
        if (pApp) pApp->OnChildCloseRefused();
        return;
      case DiscardAnswer::Discard:
        break;
    }
  }
  CQVMDIChildWnd::OnClose();
}

// Sent rather than posted, so the close runs through OnClose and its question before the command
// returns.
void CSendMailMDIChildWnd::OnCloseWindow() { SendMessage(WM_CLOSE); }

void CSendMailMDIChildWnd::OnExit() {
  // Posted, so the main window closes only after this handler has returned.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}

// Status bar -----------------------------------------------------------------------------------

void CSendMailMDIChildWnd::SetStatusText(const char* pszText, int nPane) {
  // Sent rather than posted: the handler uses pszText before SendMessage returns, so a temporary
  // string stays valid long enough.
  SendMessage(WM_MAIL_STATUSTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(pszText));
}

LRESULT CSendMailMDIChildWnd::OnMailStatusText(WPARAM wParam, LPARAM lParam) {
  const char* pszText = reinterpret_cast<const char*>(lParam);
  // A null text returns 1 and shows nothing.
  if (!pszText) return 1;
  if (m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.SetPaneText(static_cast<int>(wParam), pszText, TRUE);
    m_wndStatusBar.UpdateWindow();
  } else if (wParam == 0 && GetSuiteApp()) {
    GetSuiteApp()->SetStatusPaneText(pszText, 0);
  }
  return 0;
}

LRESULT CSendMailMDIChildWnd::OnMailProgress(WPARAM wParam, LPARAM) {
  if (m_wndStatusBar.GetSafeHwnd()) {
    // wParam is the percentage shown in the gauge pane.
    m_wndStatusBar.SetPercent(static_cast<int>(wParam));
    m_wndStatusBar.UpdateWindow();
  }
  return 0;
}

// Fields -----------------------------------------------------------------------------------------

void CSendMailMDIChildWnd::SetToText(const char* pszText) {
  m_wndHeaderBar.SetDlgItemText(IDC_SEND_TO, pszText);
}

void CSendMailMDIChildWnd::SetCcText(const char* pszText) {
  m_wndHeaderBar.SetDlgItemText(IDC_SEND_CC, pszText);
}

void CSendMailMDIChildWnd::SetSubjectText(const char* pszText) {
  m_wndHeaderBar.SetDlgItemText(IDC_SEND_SUBJECT, pszText);
}

CString CSendMailMDIChildWnd::GetSubject() const {
  return WindowText(m_wndHeaderBar.m_editSubject, kMaxSubject);
}

CString CSendMailMDIChildWnd::GetToText() const {
  // At most kMaxRecipients (799) characters of the field are returned.
  return WindowText(m_wndHeaderBar.m_editTo, kMaxRecipients);
}

CString CSendMailMDIChildWnd::GetCcText() const {
  return WindowText(m_wndHeaderBar.m_editCc, kMaxRecipients);
}

void CSendMailMDIChildWnd::CollectRecipients(CRecipientQuestions* pQuestions) {
  // The fields are read as they are: neither the split nor the send
  // changes what the user typed.
  const CRecipientNames names = CRecipientNames::FromFile(GetAddrBookPath());
  // The To lines are rebuilt from the To field. The Cc lines are cleared once, then receive the Cc
  // lines followed by the Bcc lines.
  m_toLines.RemoveAll();
  SplitRecipients(WindowText(m_wndHeaderBar.m_editTo), "To: ", m_toLines, &names, pQuestions);
  m_ccLines.RemoveAll();
  SplitRecipients(WindowText(m_wndHeaderBar.m_editCc), "Cc: ", m_ccLines, &names, pQuestions);
  SplitRecipients(m_strBcc, "Bcc: ", m_ccLines, &names, pQuestions);
  // Runs only after all three texts are split, so it sees every line of both lists.
  DropRepeatedRecipients(m_toLines, m_ccLines);
}

void CSendMailMDIChildWnd::ShowRecipient(const CString& recipient) {
  for (CEdit* pEdit : {&m_wndHeaderBar.m_editTo, &m_wndHeaderBar.m_editCc}) {
    if (!pEdit->m_hWnd) continue;
    // A negative result means the recipient is not in this field's text.
    const int nAt = FindRecipient(WindowText(*pEdit), recipient);
    if (nAt < 0) continue;
    pEdit->SetFocus();
    // Selects the recipient's own text, e.g. found at 10 with length 5 selects 10 to 15.
    pEdit->SetSel(nAt, nAt + recipient.GetLength());
    return;
  }
  // Nowhere to be seen (the Bcc list): nothing is selected that typing
  // would replace.
  CEdit& to = m_wndHeaderBar.m_editTo;
  if (!to.m_hWnd) return;
  to.SetFocus();
  const int nEnd = to.GetWindowTextLength();
  // Puts the caret at the end with an empty selection.
  to.SetSel(nEnd, nEnd);
}

void CSendMailMDIChildWnd::CollectAttachments() {
  // Rebuilt from the combo each time, in the combo's order.
  m_attachPaths.RemoveAll();
  CComboBox& list = m_wndHeaderBar.m_listAttach;
  if (!list.m_hWnd) return;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString path;
    list.GetLBText(i, path);
    m_attachPaths.AddTail(path);
  }
}

void CSendMailMDIChildWnd::AddAttachment(const CString& path) {
  CComboBox& list = m_wndHeaderBar.m_listAttach;
  if (!list.m_hWnd || path.IsEmpty()) return;
  // Paths differ by case here, so only the same text is the same file.
  int nIndex = -1;
  for (int i = 0; i < list.GetCount() && nIndex < 0; ++i) {
    CString entry;
    list.GetLBText(i, entry);
    if (entry == path) nIndex = i;
  }
  if (nIndex < 0) nIndex = list.AddString(path);
  list.SetCurSel(nIndex);
}

void CSendMailMDIChildWnd::RemoveSelectedAttachment() {
  CComboBox& list = m_wndHeaderBar.m_listAttach;
  int nSel = list.GetCurSel();
  // With no selection nothing is removed.
  if (nSel < 0) return;
  list.DeleteString(static_cast<UINT>(nSel));
  // After a removal the first entry is selected, or none when the list is empty.
  list.SetCurSel(list.GetCount() > 0 ? 0 : -1);
  list.Invalidate();
}

void CSendMailMDIChildWnd::OnAttachment() {
  // OFN_FILEMUSTEXIST makes the dialog return only existing files.
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                  "Attachment File (*.*) | *.*||", this);
  if (dlg.DoModal() != IDOK) return;
  AddAttachment(dlg.GetPathName());
}

void CSendMailMDIChildWnd::OnRecipientList() {
  CRecipientsDlg dlg(this);
  // Bcc has no field of its own and comes from m_strBcc; on Cancel none of the three changes.
  dlg.m_strTo = GetToText();
  dlg.m_strCc = GetCcText();
  dlg.m_strBcc = m_strBcc;
  if (dlg.DoModal() != IDOK) return;
  SetToText(dlg.m_strTo);
  SetCcText(dlg.m_strCc);
  m_strBcc = dlg.m_strBcc;
}

void CSendMailMDIChildWnd::OnAddressBook() {
  CAddrBookDlg dlg(this);
  // The result is ignored; CollectRecipients reads the book file again anyway.
  dlg.DoModal();
}

// Keys and the Edit commands ---------------------------------------------------------------

HWND CSendMailMDIChildWnd::FocusHandle() const {
  CWnd* pFocus = CWnd::GetFocus();
  // Null when no window has the focus.
  return pFocus ? pFocus->GetSafeHwnd() : nullptr;
}

bool CSendMailMDIChildWnd::IsFocusIn(const CWnd& wnd) const {
  HWND hFocus = FocusHandle();
  // A window inside wnd also counts, so a control's own child holding the focus still counts as
  // wnd.
  return hFocus && wnd.m_hWnd && (hFocus == wnd.m_hWnd || ::IsChild(wnd.m_hWnd, hFocus));
}

CEdit* CSendMailMDIChildWnd::FocusedField() {
  for (CEdit* pEdit : {&m_wndHeaderBar.m_editTo, &m_wndHeaderBar.m_editCc, &m_wndHeaderBar.m_editSubject})
    if (IsFocusIn(*pEdit)) return pEdit;
  return nullptr;
}

void CSendMailMDIChildWnd::SendToFocus(UINT message) {
  // Sent with both parameters 0; with no focused window nothing is sent.
  if (HWND hFocus = FocusHandle()) ::SendMessage(hFocus, message, 0, 0);
}

BOOL CSendMailMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  UINT message = pMsg->message;
  if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
      message == WM_MBUTTONDOWN) {
    // Every key press or mouse button press resets the view's m_nFocusRedirect.
    if (m_pView) m_pView->m_nFocusRedirect = 0;
  }
  if (message == WM_KEYDOWN) {
    // The high bit of GetKeyState is set while the key is down.
    bool bCtrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool bShift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool bInList = IsFocusIn(m_wndHeaderBar.m_listAttach);
    switch (pMsg->wParam) {
      case VK_TAB:
        // Tab is handled only in the attachment list: Shift+Tab goes to the attach button and Tab
        // goes to the body. Returning TRUE eats the key; elsewhere Tab passes on.
        if (!bInList) break;
        if (bShift) {
          if (CWnd* pAttach = m_wndHeaderBar.GetDlgItem(IDC_SEND_ATTACH_BUTTON)) pAttach->SetFocus();
        } else if (m_pView) {
          m_pView->SetFocus();
        }
        return TRUE;
      case VK_RETURN:
        // Text typed after quoted text has the normal colour.
        if (m_pView && IsFocusIn(*m_pView))
          m_pView->SetTypingColor(GetMailSettings().m_colors[CMailSettings::styleSendMessage]);
        break;
      case VK_INSERT:
        // Ctrl+Ins copies and Shift+Ins pastes only text; Insert is eaten in every case, so plain
        // Insert never reaches the focused control.
        if (bCtrl)
          SendToFocus(WM_COPY);
        else if (bShift && IsClipboardFormatAvailable(CF_TEXT))
          SendToFocus(WM_PASTE);
        return TRUE;
      case VK_DELETE:
        // Shift+Del cuts. Del in the attachment list removes the selected path. Any other Del
        // passes on.
        if (bShift) {
          SendToFocus(WM_CUT);
          return TRUE;
        }
        if (bInList) {
          RemoveSelectedAttachment();
          return TRUE;
        }
        break;
      case 'C':
        if (!bCtrl) break;
        SendToFocus(WM_COPY);
        return TRUE;
      case 'V':
        if (!bCtrl) break;
        // Ctrl+V is eaten even when the clipboard holds no text.
        if (IsClipboardFormatAvailable(CF_TEXT)) SendToFocus(WM_PASTE);
        return TRUE;
      case 'X':
        if (!bCtrl) break;
        SendToFocus(WM_CUT);
        return TRUE;
      default:
        break;
    }
  }
  return CQVMDIChildWnd::PreTranslateMessage(pMsg);
}

void CSendMailMDIChildWnd::OnEditUndo() { SendToFocus(WM_UNDO); }

void CSendMailMDIChildWnd::OnEditCut() { SendToFocus(WM_CUT); }

void CSendMailMDIChildWnd::OnEditCopy() { SendToFocus(WM_COPY); }

void CSendMailMDIChildWnd::OnEditPaste() { SendToFocus(WM_PASTE); }

void CSendMailMDIChildWnd::OnEditSelectAll() {
  if (m_pView && IsFocusIn(*m_pView)) {
    // The body takes Select All as a command; a header edit is handled by EditSelectAll; with the
    // focus elsewhere nothing happens.
    m_pView->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
  } else if (CEdit* pField = FocusedField()) {
    EditSelectAll(*pField);
  }
}

void CSendMailMDIChildWnd::OnUpdateEditUndo(CCmdUI* pCmdUI) {
  // Every Edit command is disabled in the attachment list; otherwise the body is checked first,
  // then the header edits, and with no focused field the command is off.
  if (IsFocusIn(m_wndHeaderBar.m_listAttach))
    pCmdUI->Enable(FALSE);
  else if (m_pView && IsFocusIn(*m_pView))
    pCmdUI->Enable(m_pView->GetRichEditCtrl().CanUndo());
  else if (CEdit* pField = FocusedField())
    EditUpdateUndo(*pField, pCmdUI);
  else
    pCmdUI->Enable(FALSE);
}

void CSendMailMDIChildWnd::OnUpdateEditCutCopy(CCmdUI* pCmdUI) {
  if (IsFocusIn(m_wndHeaderBar.m_listAttach)) {
    pCmdUI->Enable(FALSE);
  } else if (m_pView && IsFocusIn(*m_pView)) {
    long nStart = 0, nEnd = 0;
    m_pView->GetRichEditCtrl().GetSel(nStart, nEnd);
    // Cut and Copy are enabled only for a non-empty selection in the body.
    pCmdUI->Enable(nStart != nEnd);
  } else if (CEdit* pField = FocusedField()) {
    EditUpdateCutCopy(*pField, pCmdUI);
  } else {
    pCmdUI->Enable(FALSE);
  }
}

void CSendMailMDIChildWnd::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  if (IsFocusIn(m_wndHeaderBar.m_listAttach))
    pCmdUI->Enable(FALSE);
  else if (m_pView && IsFocusIn(*m_pView))
    pCmdUI->Enable(IsClipboardFormatAvailable(CF_TEXT));
  else if (CEdit* pField = FocusedField())
    EditUpdatePaste(*pField, pCmdUI);
  else
    pCmdUI->Enable(FALSE);
}

void CSendMailMDIChildWnd::OnUpdateEditSelectAll(CCmdUI* pCmdUI) {
  if (IsFocusIn(m_wndHeaderBar.m_listAttach))
    pCmdUI->Enable(FALSE);
  else if (m_pView && IsFocusIn(*m_pView))
    pCmdUI->Enable(m_pView->GetRichEditCtrl().GetTextLength() > 0);
  else if (CEdit* pField = FocusedField())
    EditUpdateSelectAll(*pField, pCmdUI);
  else
    pCmdUI->Enable(FALSE);
}

// Stop is enabled only while the window is locked, and the commands routed to OnUpdateUnlocked
// only while it is not.
void CSendMailMDIChildWnd::OnUpdateStop(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nLocked != 0); }

void CSendMailMDIChildWnd::OnUpdateUnlocked(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nLocked == 0); }
