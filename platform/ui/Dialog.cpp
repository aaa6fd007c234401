/*
 * Builds dialog windows and their controls from a loaded template and gives them the platform's
 * dialog-manager behaviour. CreateFromTemplate loads the template, makes the window through the
 * WC_DIALOG factory registered here, creates the controls, picks the default button and sends
 * WM_INITDIALOG. DoModal then hands the window to AfxRunModalWindow until EndDialog sets m_bEnded.
 * Keys reach AfxDialogKeys through PreTranslateMessage and IsDialogMessage, and it moves the focus
 * using the anonymous helpers. Those helpers walk children in sibling order and open child dialogs
 * into the outermost window's Tab cycle. The free functions on handles at the end find the CDialog
 * behind a handle and forward to it, returning FALSE, null or 0 when there is none.
 */
#include "platform/ui/Dialog.h"

#include <QFontMetrics>
#include <QPixmap>

#include "platform/core/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DDX.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClasses.h"

namespace {

// Window factory for WC_DIALOG. A WS_CHILD dialog is placed inside its parent's client widget with
// no window flags. Any other dialog is parented to the parent's top-level window with Qt::Dialog,
// so it stays a separate window. The new widget is passed as both widgets to AfxSetWindowWidgets.
void DialogFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  QWidget* parent = nullptr;
  Qt::WindowFlags flags;
  if (cs.style & WS_CHILD) {
    parent = cs.hwndParent ? AfxClientWidgetFromHandle(cs.hwndParent) : nullptr;
  } else {
    parent = cs.hwndParent ? AfxWidgetFromHandle(cs.hwndParent) : nullptr;
    if (parent) parent = parent->window();
    flags = Qt::Dialog;
  }
  auto* w = new CWndWidget(parent, flags);
  // The controls take the focus, never the dialog itself.
  w->setFocusPolicy(Qt::NoFocus);
  AfxSetWindowWidgets(pWnd, w, w);
}


bool IsDialogWindow(CWnd* p) { return dynamic_cast<CDialog*>(p) != nullptr; }

// Child dialogs (property pages) take part in their parent's navigation.
bool IsControlParent(CWnd* p) { return IsDialogWindow(p) && (p->GetStyle() & WS_CHILD); }

// Only the window's own style bits are read; a hidden or disabled parent is not consulted here.
bool CanTakeFocus(CWnd* p) {
  DWORD style = p->GetStyle();
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The controls of a dialog in tab order, child dialogs opened up. A
// property sheet's page comes before the sheet's own buttons.
void CollectControls(CWnd* pDlg, std::vector<CWnd*>& out) {
  // A sheet takes two passes. Pass 0 only opens child dialogs (its pages), and pass 1 adds the
  // ordinary children. A plain dialog runs pass 1 alone and opens child dialogs in place. Child
  // dialogs are never added themselves, and a hidden or disabled one (an inactive page) drops all
  // its controls. Example: a sheet with page P holding edit E, plus OK and Cancel, gives [E, OK,
  // Cancel].
  bool sheet = dynamic_cast<CPropertySheet*>(pDlg) != nullptr;
  for (int pass = sheet ? 0 : 1; pass < 2; ++pass) {
    for (CWnd* p = pDlg->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
      if (IsControlParent(p)) {
        if (pass == 0 || !sheet) {
          if (CanTakeFocus(p)) CollectControls(p, out);
        }
        continue;
      }
      if (pass == 1) out.push_back(p);
    }
  }
}

// The window whose controls one Tab cycle visits: the outermost window
// around pWnd's child dialogs.
CWnd* NavigationRoot(const CWnd* pWnd) {
  // Climbs only while the window is a child dialog that has a parent, so a top-level dialog or a
  // non-dialog window is returned as it is.
  CWnd* root = const_cast<CWnd*>(pWnd);
  while (IsControlParent(root) && root->GetParent()) root = root->GetParent();
  return root;
}

// The key message's wParam and pointer are passed when there is one, so a control can claim
// particular keys. Without a message, both are 0.
UINT DlgCode(CWnd* pCtrl, const MSG* pMsg) {
  return static_cast<UINT>(::SendMessage(pCtrl->m_hWnd, WM_GETDLGCODE, pMsg ? pMsg->wParam : 0,
                                         reinterpret_cast<LPARAM>(pMsg)));
}

bool IsRadio(CWnd* p) { return (DlgCode(p, nullptr) & DLGC_RADIOBUTTON) != 0; }

// The run of controls from the one with WS_GROUP that starts pCtl's group.
std::vector<CWnd*> GroupOf(CWnd* pCtl) {
  // Walks back to the first sibling with WS_GROUP, or to the first child, then forward to just
  // before the next WS_GROUP. Example: A(WS_GROUP), B, C, D(WS_GROUP) gives GroupOf(C) = [A, B,
  // C]. A null control gives an empty group.
  std::vector<CWnd*> group;
  if (!pCtl) return group;
  CWnd* pStart = pCtl;
  while (!(pStart->GetStyle() & WS_GROUP)) {
    CWnd* prev = pStart->GetWindow(GW_HWNDPREV);
    if (!prev) break;
    pStart = prev;
  }
  for (CWnd* p = pStart; p; p = p->GetWindow(GW_HWNDNEXT)) {
    if (p != pStart && (p->GetStyle() & WS_GROUP)) break;
    group.push_back(p);
  }
  return group;
}

// Null when the handle has no window object or it is not a CDialog.
CDialog* DialogOf(HWND hDlg) { return dynamic_cast<CDialog*>(CWnd::FromHandle(hDlg)); }

}  // namespace

// Registers WC_DIALOG with DialogFactory on the first call only; later calls return at once.
void AfxRegisterDialogClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AfxRegisterWindowClass(WC_DIALOG, DialogFactory, nullptr);
}

void AfxGotoDlgCtrl(CWnd* pWndCtrl) {
  // A null control, or one without a window, is ignored.
  if (!pWndCtrl || !pWndCtrl->m_hWnd) return;
  pWndCtrl->SetFocus();
  // EM_SETSEL 0, -1 selects all the text, and only controls that report DLGC_HASSETSEL receive it.
  if (DlgCode(pWndCtrl, nullptr) & DLGC_HASSETSEL) pWndCtrl->SendMessage(EM_SETSEL, 0, -1);
}

CWnd* AfxNextDlgTabItem(const CWnd* pDlg, CWnd* pWndCtl, BOOL bPrevious) {
  std::vector<CWnd*> all;
  // Controls come from the navigation root, so asking from a property page still cycles through
  // the whole sheet.
  CollectControls(NavigationRoot(pDlg), all);
  std::vector<CWnd*> stops;
  for (CWnd* p : all)
    if (CanTakeFocus(p) && (p->GetStyle() & WS_TABSTOP)) stops.push_back(p);
  if (stops.empty()) return nullptr;
  // A control that is not a tab stop (a radio button inside its group)
  // counts from its place among all the controls.
  auto it = std::find(all.begin(), all.end(), pWndCtl);
  // A null control, or one outside the list, gives the first stop going forward and the last going
  // back.
  if (it == all.end()) return bPrevious ? stops.back() : stops.front();
  size_t pos = static_cast<size_t>(it - all.begin());
  CWnd* pFound = nullptr;
  if (!bPrevious) {
    // The scan is circular and starts one past pos, so the control itself is reached last.
    // Example: all = [A, B, C] with stops A and C. Forward from B, k = 1 gives C. Backward from A,
    // k = 1 gives index (0 + 3 - 1) % 3 = 2, which is C.
    for (size_t k = 1; k <= all.size() && !pFound; ++k) {
      CWnd* p = all[(pos + k) % all.size()];
      if (CanTakeFocus(p) && (p->GetStyle() & WS_TABSTOP)) pFound = p;
    }
  } else {
    for (size_t k = 1; k <= all.size() && !pFound; ++k) {
      CWnd* p = all[(pos + all.size() - k) % all.size()];
      if (CanTakeFocus(p) && (p->GetStyle() & WS_TABSTOP)) pFound = p;
    }
  }
  // Tabbing into a radio group lands on its checked button.
  if (pFound && IsRadio(pFound)) {
    // Only the found button's own group is searched. If none of its buttons is checked, pFound
    // itself is returned.
    for (CWnd* p : GroupOf(pFound))
      if (IsRadio(p) && CanTakeFocus(p) && p->SendMessage(BM_GETCHECK) == BST_CHECKED) return p;
  }
  return pFound;
}

CWnd* AfxNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) {
  // A null control gives an empty group, so nullptr comes back.
  std::vector<CWnd*> group = GroupOf(pWndCtl);
  auto it = std::find(group.begin(), group.end(), pWndCtl);
  if (it == group.end()) return nullptr;
  size_t pos = static_cast<size_t>(it - group.begin());
  // Circular within the group, skipping members that cannot take the focus. Example: [A, B, C]
  // going back from A tries index 2 (C) first. If no other member can take the focus, the loop
  // reaches pWndCtl itself.
  for (size_t k = 1; k <= group.size(); ++k) {
    size_t i = bPrevious ? (pos + group.size() - k) % group.size() : (pos + k) % group.size();
    if (CanTakeFocus(group[i])) return group[i];
  }
  return pWndCtl;
}

BOOL AfxDialogKeys(CWnd* pDlg, LPMSG lpMsg) {
  if (!pDlg || !pDlg->m_hWnd || !lpMsg) return FALSE;
  // Only key-down messages for the dialog or one of its descendants are handled; everything else
  // is left to normal dispatch.
  if (lpMsg->message != WM_KEYDOWN) return FALSE;
  CWnd* pCtrl = CWnd::FromHandle(lpMsg->hwnd);
  if (!pCtrl || (pCtrl != pDlg && !pDlg->IsChild(pCtrl))) return FALSE;
  // Keys inside a child dialog are handled by the window around it.
  if (IsControlParent(pDlg)) return FALSE;
  // The dialog itself is not asked for a code, so all its keys count as unclaimed.
  UINT code = pCtrl == pDlg ? 0 : DlgCode(pCtrl, lpMsg);
  if (code & DLGC_WANTMESSAGE) return FALSE;
  // The high bit of GetKeyState is set while Shift is held, which turns Tab into a backward move.
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (lpMsg->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      if (CWnd* pNext = AfxNextDlgTabItem(pDlg, pCtrl, shift)) AfxGotoDlgCtrl(pNext);
      return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      // Arrows stay inside the focused control's group. They are consumed even when the focus
      // cannot move, so they are not passed on.
      if (code & DLGC_WANTARROWS) return FALSE;
      bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
      CWnd* pNext = AfxNextDlgGroupItem(pCtrl, back);
      if (!pNext || pNext == pCtrl) return TRUE;
      AfxGotoDlgCtrl(pNext);
      // Only auto radio buttons are clicked, so their check follows the focus; other controls just
      // receive the focus.
      if (::SendMessage(pNext->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
        if ((pNext->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) pNext->SendMessage(BM_CLICK);
      }
      return TRUE;
    }
    case VK_RETURN: {
      // A focused push button is clicked itself. Otherwise the dialog's default id is used, and
      // IDOK when that is 0.
      if (code & DLGC_BUTTON && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        pCtrl->SendMessage(BM_CLICK);
        return TRUE;
      }
      UINT nID = LOWORD(pDlg->SendMessage(DM_GETDEFID));
      if (!nID) nID = IDOK;
      CWnd* pDef = pDlg->GetDlgItem(static_cast<int>(nID));
      // A disabled default button beeps and swallows the key. A missing button still sends
      // WM_COMMAND, with a null control handle.
      if (pDef && !pDef->IsWindowEnabled()) {
        MessageBeep(0);
        return TRUE;
      }
      pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(pDef ? pDef->m_hWnd : nullptr));
      return TRUE;
    }
    case VK_ESCAPE: {
      // Esc is handled like Enter, with IDCANCEL as the button: beep if it is disabled, otherwise
      // WM_COMMAND.
      CWnd* pCancel = pDlg->GetDlgItem(IDCANCEL);
      if (pCancel && !pCancel->IsWindowEnabled()) {
        MessageBeep(0);
        return TRUE;
      }
      pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(pCancel ? pCancel->m_hWnd : nullptr));
      return TRUE;
    }
    default:
      return FALSE;
  }
}


BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(DM_GETDEFID, OnGetDefID)
  ON_MESSAGE(DM_SETDEFID, OnSetDefID)
  ON_WM_CLOSE()
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
  // A null name becomes an empty template name.
  m_strTemplateName = lpszTemplateName ? lpszTemplateName : "";
  m_lpszTemplateName = m_strTemplateName;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {
  // A numeric id is looked up by its decimal text (101 becomes "101") and also serves as the help
  // id.
  m_strTemplateName.Format("%u", nIDTemplate);
  m_lpszTemplateName = m_strTemplateName;
}

CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

// pParentWnd replaces the stored parent only when it is non-null.
BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  m_strTemplateName = lpszTemplateName ? lpszTemplateName : "";
  m_lpszTemplateName = m_strTemplateName;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return CreateFromTemplate(m_pParentWnd, FALSE);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  CString name;
  name.Format("%u", nIDTemplate);
  // The template id becomes the help id only when none was set before.
  if (!m_nIDHelp) m_nIDHelp = nIDTemplate;
  return Create(name, pParentWnd);
}

void CDialog::PreCreateDialog(CDlgTemplate&) {}

// Creates a template's controls as children of pParent, in file order.
void AfxCreateDialogControls(CWnd* pParent, const CDlgTemplate& tmpl, std::vector<std::unique_ptr<CWnd>>& items) {
  // Controls whose creation fails are traced and skipped, so later ids are still created.
  AfxRegisterControlClasses();
  for (const CDlgItemTemplate& item : tmpl.items) {
    std::unique_ptr<CWnd> pItem = AfxNewControlObject(item.strClass);
    if (!pItem->CreateEx(item.dwExStyle, item.strClass, item.strText, item.dwStyle, item.rect.left, item.rect.top,
                         item.rect.Width(), item.rect.Height(), pParent->m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.nID)))) {
      TRACE("Dialog %s: control %u (%s) not created\n", tmpl.strName.c_str(), item.nID, item.strClass.c_str());
      continue;
    }
    HWND hItem = pItem->m_hWnd;
    bool list = item.strClass.CompareNoCase(WC_LISTBOX) == 0;
    bool combo = item.strClass.CompareNoCase(WC_COMBOBOX) == 0;
    // List and combo box items are added in template order.
    for (const CString& s : item.items) {
      if (list) ::SendMessage(hItem, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
      if (combo) ::SendMessage(hItem, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    // Combo boxes take CB_LIMITTEXT; every other class is sent EM_LIMITTEXT.
    if (item.nLimitText > 0) ::SendMessage(hItem, combo ? CB_LIMITTEXT : EM_LIMITTEXT, item.nLimitText, 0);
    if (item.strClass.CompareNoCase(UPDOWN_CLASS) == 0) AfxAlignSpinToBuddy(hItem);
    items.push_back(std::move(pItem));
  }
  // A text static's mnemonic leads to the next control that takes the focus.
  for (CWnd* p = pParent->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
    // Each static is linked to the next sibling that is not a static. The last static gets a null
    // buddy.
    if (!(DlgCode(p, nullptr) & DLGC_STATIC)) continue;
    CWnd* next = p->GetWindow(GW_HWNDNEXT);
    while (next && (DlgCode(next, nullptr) & DLGC_STATIC)) next = next->GetWindow(GW_HWNDNEXT);
    AfxSetStaticBuddy(p->m_hWnd, next ? next->m_hWnd : nullptr);
  }
}

BOOL CDialog::CreateFromTemplate(CWnd* pParentWnd, BOOL bModal) {
  AfxRegisterControlClasses();
  AfxRegisterDialogClass();
  CDlgTemplate tmpl;
  if (!AfxLoadDialogTemplate(m_lpszTemplateName, tmpl)) return FALSE;
  PreCreateDialog(tmpl);
  m_items.clear();
  // WS_VISIBLE is stripped so the window stays hidden through creation and WM_INITDIALOG. A modal
  // run turns WS_CHILD into WS_POPUP.
  const bool visible = (tmpl.dwStyle & WS_VISIBLE) != 0;
  DWORD style = tmpl.dwStyle & ~WS_VISIBLE;
  if (bModal) style = (style & ~WS_CHILD) | WS_POPUP;
  HWND hParent = nullptr;
  if (style & WS_CHILD) {
    hParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  } else {
    // A popup is owned by the main window when no parent is given. An owner that has no window is
    // dropped.
    CWnd* pOwner = pParentWnd ? pParentWnd : AfxGetMainWnd();
    if (pOwner && pOwner->m_hWnd == nullptr) pOwner = nullptr;
    hParent = pOwner ? pOwner->m_hWnd : nullptr;
  }
  // A dialog that deletes itself while initialising goes away only after
  // this function is done with it.
  CHandlerScope scope(GetImpl());
  if (!CreateEx(tmpl.dwExStyle, WC_DIALOG, tmpl.strTitle, style, 0, 0, tmpl.size.cx, tmpl.size.cy, hParent, nullptr))
    return FALSE;
  HWND hWnd = m_hWnd;
  // The default id is IDOK unless the template has a BS_DEFPUSHBUTTON button; the first such
  // button wins.
  m_nDefID = IDOK;
  for (const CDlgItemTemplate& item : tmpl.items) {
    if (item.strClass.CompareNoCase(WC_BUTTON) == 0 && (item.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      m_nDefID = item.nID;
      break;
    }
  }
  AfxCreateDialogControls(this, tmpl, m_items);
  if (!(style & WS_CHILD)) CenterWindow();
  // Cleared before WM_INITDIALOG, so an EndDialog called from OnInitDialog is seen below.
  m_bEnded = FALSE;
  CWnd* pFirst = FirstTabItem();
  ::SendMessage(hWnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(pFirst ? pFirst->m_hWnd : nullptr), 0);
  // A window destroyed during initialisation makes creation fail.
  if (!IsWindow(hWnd)) return FALSE;
  // Modal dialogs are not shown here, and neither is a modeless one that ended during
  // initialisation.
  if (visible && !bModal && !m_bEnded) {
    ShowWindow(SW_SHOW);
    SetActiveWindow();
  }
  return TRUE;
}

CWnd* CDialog::FirstTabItem() const {
  std::vector<CWnd*> all;
  // Unlike Tab navigation, this starts from this dialog, not from the navigation root.
  CollectControls(const_cast<CDialog*>(this), all);
  for (CWnd* p : all)
    if (CanTakeFocus(p) && (p->GetStyle() & WS_TABSTOP)) return p;
  return nullptr;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // The handle is saved first because OnInitDialog may destroy the window. The focus moves only
  // when OnInitDialog returns TRUE and the dialog is still alive and not ended.
  HWND hWnd = m_hWnd;
  BOOL bFocus = OnInitDialog();
  if (bFocus && IsWindow(hWnd) && !m_bEnded) {
    if (CWnd* pFirst = FirstTabItem()) GotoDlgCtrl(pFirst);
  }
  return bFocus;
}

BOOL CDialog::OnInitDialog() {
  // A failed load is only traced; initialisation still returns TRUE.
  if (!UpdateData(FALSE)) TRACE("UpdateData failed while dialog %s initialised\n", m_lpszTemplateName);
  return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

INT_PTR CDialog::DoModal() {
  m_bModal = TRUE;
  m_nModalResult = -1;
  CWnd* pOwner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  // A child owner is replaced by its top-level window, and an owner without a window is dropped.
  if (pOwner && pOwner->m_hWnd && (pOwner->GetStyle() & WS_CHILD)) pOwner = pOwner->GetTopLevelParent();
  if (pOwner && !pOwner->m_hWnd) pOwner = nullptr;
  HWND hOwner = pOwner ? pOwner->m_hWnd : nullptr;
  // On failure any partly made window is destroyed and -1 returned.
  if (!CreateFromTemplate(pOwner, TRUE)) {
    m_bModal = FALSE;
    if (m_hWnd) DestroyWindow();
    return -1;
  }
  AfxRunModalWindow(this, hOwner, m_bEnded, m_nModalResult);
  m_bModal = FALSE;
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  // The result is stored in both modes. A modal dialog is only flagged; a modeless one is hidden,
  // not destroyed.
  m_nModalResult = nResult;
  if (m_bModal) {
    m_bEnded = TRUE;
  } else if (m_hWnd) {
    ShowWindow(SW_HIDE);
  }
}

void CDialog::OnOK() {
  // When validation fails, the dialog stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() {
  // The close box is the Cancel button.
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  // Sending WM_COMMAND, rather than calling OnCancel, lets any IDCANCEL command handler see the
  // close.
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(pCancel ? pCancel->m_hWnd : nullptr));
}

void CDialog::OnHelp() { TRACE("Help for dialog %s is not available\n", m_lpszTemplateName); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  // The lambda calls the virtual DoDataExchange, so a derived class's exchange runs inside
  // AfxUpdateData.
  return AfxUpdateData(this, bSaveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

// Both accessors go through DM_ messages, so a handler for those messages decides the result.
void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }

DWORD CDialog::GetDefID() const {
  return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

// The low word is the id and the high word is DC_HASDEFID.
LRESULT CDialog::OnGetDefID(WPARAM, LPARAM) { return MAKELONG(m_nDefID, DC_HASDEFID); }

LRESULT CDialog::OnSetDefID(WPARAM wParam, LPARAM) {
  UINT nNew = static_cast<UINT>(wParam);
  // The old button is demoted only if it reports itself as the default. The new one is promoted
  // only if it reports as a plain push button. m_nDefID changes even when no control has the id.
  if (CWnd* pOld = GetDlgItem(static_cast<int>(m_nDefID))) {
    if (DlgCode(pOld, nullptr) & DLGC_DEFPUSHBUTTON) pOld->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  m_nDefID = nNew;
  if (CWnd* pNew = GetDlgItem(static_cast<int>(nNew))) {
    if (DlgCode(pNew, nullptr) & DLGC_UNDEFPUSHBUTTON) pNew->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
  return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) { AfxGotoDlgCtrl(pWndCtrl); }

void CDialog::NextDlgCtrl() const {
  // With no focused control the not-found rule applies: forward gives the first stop and backward
  // the last.
  CWnd* pNext = GetNextDlgTabItem(GetFocus(), FALSE);
  if (pNext) const_cast<CDialog*>(this)->GotoDlgCtrl(pNext);
}

void CDialog::PrevDlgCtrl() const {
  CWnd* pPrev = GetNextDlgTabItem(GetFocus(), TRUE);
  if (pPrev) const_cast<CDialog*>(this)->GotoDlgCtrl(pPrev);
}

CWnd* CDialog::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return AfxNextDlgTabItem(this, pWndCtl, bPrevious);
}

CWnd* CDialog::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return AfxNextDlgGroupItem(pWndCtl, bPrevious);
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  // Every id in the inclusive range is set. Missing ids are skipped, and a check id outside the
  // range leaves all of them unchecked.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    if (CWnd* p = GetDlgItem(id)) p->SendMessage(BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
  }
}

int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  // Returns the lowest checked id in the range, or 0 when none is checked.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    CWnd* p = GetDlgItem(id);
    if (p && p->SendMessage(BM_GETCHECK) == BST_CHECKED) return id;
  }
  return 0;
}

BOOL CDialog::IsDialogMessage(LPMSG lpMsg) { return AfxDialogKeys(this, lpMsg); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return IsDialogMessage(pMsg); }

void CDialog::MapDialogRect(LPRECT lpRect) const {
  QWidget* w = AfxWidgetFromHandle(m_hWnd);
  QFontMetrics fm = w ? w->fontMetrics() : QFontMetrics(QFont());
  // A horizontal dialog unit is a quarter of the average character width, and a vertical one is an
  // eighth of the line height. Example: width 7 and height 16 turn left = 10 into 17 (by integer
  // division) and top = 10 into 20.
  int bx = fm.averageCharWidth(), by = fm.height();
  lpRect->left = lpRect->left * bx / 4;
  lpRect->right = lpRect->right * bx / 4;
  lpRect->top = lpRect->top * by / 8;
  lpRect->bottom = lpRect->bottom * by / 8;
}

int CDialog::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption, nType, 0);
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  // These handle wrappers return null or FALSE when hDlg is not a CDialog.
  CDialog* pDlg = DialogOf(hDlg);
  CWnd* p = pDlg ? pDlg->GetNextDlgTabItem(CWnd::FromHandle(hCtl), bPrevious) : nullptr;
  return p ? p->m_hWnd : nullptr;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  CDialog* pDlg = DialogOf(hDlg);
  CWnd* p = pDlg ? pDlg->GetNextDlgGroupItem(CWnd::FromHandle(hCtl), bPrevious) : nullptr;
  return p ? p->m_hWnd : nullptr;
}

BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
  CDialog* pDlg = DialogOf(hDlg);
  return pDlg && pDlg->IsDialogMessage(lpMsg);
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  CDialog* pDlg = DialogOf(hDlg);
  if (!pDlg) return FALSE;
  pDlg->CheckRadioButton(nIDFirstButton, nIDLastButton, nIDCheckButton);
  return TRUE;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  CDialog* pDlg = DialogOf(hDlg);
  if (!pDlg) return FALSE;
  pDlg->EndDialog(static_cast<int>(nResult));
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND hItem = ::GetDlgItem(hDlg, nIDDlgItem);
  // Returns 0 when the dialog has no item with that id.
  return hItem ? ::SendMessage(hItem, Msg, wParam, lParam) : 0;
}

BOOL AfxSaveWindowImage(HWND hWnd, LPCTSTR lpszPath) {
  QWidget* w = AfxWidgetFromHandle(hWnd);
  if (!w || !lpszPath) return FALSE;
  // grab captures the widget with its children; the path is read as UTF-8.
  QPixmap pixmap = w->grab();
  return pixmap.save(QString::fromUtf8(lpszPath), "PNG");
}
