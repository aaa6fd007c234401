/*
 * Builds a tabbed property sheet out of its pages. CreateSheet sizes the page area to the largest
 * template and adds a tab bar, a frame and the buttons, and LayoutPages places them. Every change
 * of page goes through ActivatePage, which makes pages lazily and lets the current page refuse to
 * be left. Pages report back through PSM_* messages that keep the modified flags and the Apply
 * button current. EndDialog either ends DoModal's loop or destroys a sheet made by Create.
 */
#include "platform/ui/PropertySheet.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/WinApp.h"

namespace {

// These are pixel spacings: kMargin around the sheet's edges, and kGap between the frame and the
// button row and between buttons.
constexpr int kMargin = 7;
constexpr int kGap = 6;

}  // namespace

struct CPropertySheet::Parts {
  QPointer<QTabBar> tabs;
  QPointer<QFrame> frame;
};

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_WM_CLOSE()
  ON_MESSAGE(PSM_SETCURSEL, OnSetCurSel)
  ON_MESSAGE(PSM_CHANGED, OnChanged)
  ON_MESSAGE(PSM_UNCHANGED, OnUnchanged)
  ON_MESSAGE(PSM_CANCELTOCLOSE, OnCancelToClose)
  ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuerySiblings)
  ON_MESSAGE(PSM_APPLY, OnApplyMessage)
  ON_MESSAGE(PSM_PRESSBUTTON, OnPressButton)
  ON_MESSAGE(PSM_SETTITLE, OnSetTitle)
  ON_MESSAGE(PSM_GETCURRENTPAGEHWND, OnGetCurrentPage)
  ON_MESSAGE(DM_GETDEFID, OnGetDefID)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() : m_pParts(std::make_unique<Parts>()) {}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(pszCaption, pParentWnd, iSelectPage);
}

// The page back pointers are cleared so that a page destroyed later does not call RemovePage on
// this sheet.
CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
  for (CPropertyPage* p : m_pages) p->m_pSheet = nullptr;
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CString caption;
  caption.LoadString(nIDCaption);
  Construct(caption, pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption = pszCaption ? pszCaption : "";
  m_pParentWnd = pParentWnd;
  m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  // Null pages and pages already added are ignored. On a shown sheet the page gets a tab at once,
  // but its window is made only when it is first activated.
  if (!pPage || GetPageIndex(pPage) >= 0) return;
  m_pages.push_back(pPage);
  pPage->m_pSheet = this;
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  if (m_hWnd && m_pParts->tabs) {
    m_pParts->tabs->addTab(AfxTextToQt(pPage->GetTabText()));
    LayoutPages();
  }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
  int n = GetPageIndex(pPage);
  if (n >= 0) RemovePage(n);
}

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* pPage = m_pages[nPage];
  if (m_hWnd && nPage == m_nActive) {
    // Another page takes its place first.
    int other = nPage + 1 < GetPageCount() ? nPage + 1 : nPage - 1;
    if (other >= 0) ActivatePage(other);
  }
  if (pPage->m_hWnd) pPage->DestroyWindow();
  pPage->m_pSheet = nullptr;
  m_pages.erase(m_pages.begin() + nPage);
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  // Indices after the removed page shift down by one: with active 2, removing page 1 makes active
  // 1. If the active page was removed and its replacement was activated, the replacement ends at
  // nPage or nPage - 1. Removing the only page leaves -1.
  if (m_nActive > nPage) --m_nActive;
  if (m_nActive >= GetPageCount()) m_nActive = GetPageCount() - 1;
  if (m_pParts->tabs) {
    // m_bSwitching stops the tab bar's currentChanged from sending PSM_SETCURSEL back while code
    // moves the tabs.
    m_bSwitching = TRUE;
    m_pParts->tabs->removeTab(nPage);
    if (m_nActive >= 0) m_pParts->tabs->setCurrentIndex(m_nActive);
    m_bSwitching = FALSE;
  }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[nPage] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[i] == pPage) return i;
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  return m_hWnd ? GetPage(m_nActive) : GetPage(static_cast<int>(m_psh.nStartPage));
}

int CPropertySheet::GetActiveIndex() const { return m_hWnd ? m_nActive : static_cast<int>(m_psh.nStartPage); }

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (!m_hWnd) {
    // Before creation, only the start page is recorded, with negatives stored as 0. After
    // creation, the result is FALSE when the index is out of range, the current page refuses to be
    // left, or the new page cannot be made.
    m_psh.nStartPage = static_cast<UINT>(std::max(nPage, 0));
    return TRUE;
  }
  return SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(nPage)) != 0;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
  m_strCaption = lpszText ? lpszText : "";
  if (nStyle & PSH_PROPTITLE)
    m_psh.dwFlags |= PSH_PROPTITLE;
  else
    m_psh.dwFlags &= ~PSH_PROPTITLE;
  if (m_hWnd) SetWindowText((m_psh.dwFlags & PSH_PROPTITLE) ? "Properties for " + m_strCaption : m_strCaption);
}

BOOL CPropertySheet::CreateSheet(CWnd* pParentWnd, BOOL bModal) {
  AfxRegisterControlClasses();
  AfxRegisterDialogClass();
  // The page area fits the largest page.
  CSize page(0, 0);
  for (CPropertyPage* p : m_pages) {
    CDlgTemplate tmpl;
    // Every template is loaded up front. One missing template fails the sheet before any window
    // exists, and each title is kept so the tabs read right before the pages are made. Pages of
    // 200x120 and 180x150 give a 200x150 area.
    if (!AfxLoadDialogTemplate(p->m_lpszTemplateName, tmpl)) {
      TRACE("Property page %s has no template\n", p->m_lpszTemplateName);
      return FALSE;
    }
    p->m_strTemplateTitle = tmpl.strTitle;
    page.cx = std::max(page.cx, tmpl.size.cx);
    page.cy = std::max(page.cy, tmpl.size.cy);
  }
  CWnd* pOwner = pParentWnd ? pParentWnd : AfxGetMainWnd();
  // An owner without a window is dropped, and a child window's top-level parent owns the sheet
  // instead.
  if (pOwner && (!pOwner->m_hWnd || !bModal)) pOwner = pOwner && pOwner->m_hWnd ? pOwner : nullptr;
  if (pOwner && (pOwner->GetStyle() & WS_CHILD)) pOwner = pOwner->GetTopLevelParent();
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  CString title = (m_psh.dwFlags & PSH_PROPTITLE) ? "Properties for " + m_strCaption : m_strCaption;
  if (!CreateEx(0, WC_DIALOG, title, style, 0, 0, 100, 100, pOwner ? pOwner->m_hWnd : nullptr, nullptr)) return FALSE;
  QWidget* client = AfxClientWidgetFromHandle(m_hWnd);
  m_pParts->frame = new QFrame(client);
  m_pParts->frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  m_pParts->tabs = new QTabBar(client);
  // The tab bar never takes focus. A tab click by the user becomes PSM_SETCURSEL, so it passes
  // through ActivatePage like any other change.
  m_pParts->tabs->setFocusPolicy(Qt::NoFocus);
  m_pParts->tabs->setDrawBase(false);
  for (CPropertyPage* p : m_pages) m_pParts->tabs->addTab(AfxTextToQt(p->GetTabText()));
  QObject::connect(m_pParts->tabs.data(), &QTabBar::currentChanged, m_pParts->tabs.data(), [this](int index) {
    if (!m_bSwitching && m_hWnd) SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index));
  });
  struct ButtonSpec {
    UINT nID;
    const char* pszText;
    bool bShow;
  };
  // OK is the default button. Apply is shown unless PSH_NOAPPLYNOW is set, and starts disabled
  // until a page reports a change. Help is shown only with PSH_HASHELP. A button whose window
  // cannot be made is left out.
  const ButtonSpec specs[] = {{IDOK, "OK", true},
                              {IDCANCEL, "Cancel", true},
                              {ID_APPLY_NOW, "&Apply", !(m_psh.dwFlags & PSH_NOAPPLYNOW)},
                              {ID_HELP, "Help", (m_psh.dwFlags & PSH_HASHELP) != 0}};
  m_buttons.clear();
  for (const ButtonSpec& b : specs) {
    if (!b.bShow) continue;
    auto pButton = std::make_unique<CButton>();
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.nID == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (b.nID == ID_APPLY_NOW) bs |= WS_DISABLED;
    if (pButton->CreateEx(0, WC_BUTTON, b.pszText, bs, 0, 0, 75, 23, m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b.nID))))
      m_buttons.push_back(std::move(pButton));
  }
  if (m_buttons.size() > 0) m_buttons.front()->ModifyStyle(0, WS_GROUP);
  m_rcPage = CRect(0, 0, page.cx, page.cy);
  LayoutPages();
  return TRUE;
}

void CPropertySheet::LayoutPages() {
  QTabBar* tabs = m_pParts->tabs;
  if (!tabs) return;
  int tabH = tabs->sizeHint().height();
  int pageW = m_rcPage.Width(), pageH = m_rcPage.Height();
  int buttonW = 75, buttonH = 23;
  for (const auto& b : m_buttons) {
    if (QWidget* w = AfxWidgetFromHandle(b->m_hWnd)) {
      buttonW = std::max(buttonW, w->sizeHint().width());
      buttonH = std::max(buttonH, w->sizeHint().height());
    }
  }
  // Four buttons 75 wide make a row of 4 * 81 - 6 = 318. The frame is the page plus 2 pixels each
  // side, at least as wide as the tab bar. With a 200-wide page and 150-wide tabs, the sheet is
  // 318 + 14 = 332 wide.
  int rowW = static_cast<int>(m_buttons.size()) * (buttonW + kGap) - kGap;
  int frameW = std::max(pageW + 4, tabs->sizeHint().width());
  int width = std::max(frameW, rowW) + 2 * kMargin;
  int top = kMargin + tabH;
  tabs->setGeometry(kMargin, kMargin, std::min(tabs->sizeHint().width(), width - 2 * kMargin), tabH);
  // The frame starts one pixel above the bottom of the tabs so that the two join, and it is
  // lowered below its siblings.
  m_pParts->frame->setGeometry(kMargin, top - 1, width - 2 * kMargin, pageH + 4);
  m_pParts->frame->lower();
  // The width and height are read back from m_rcPage, so calling LayoutPages again keeps the page
  // size and only moves the area.
  m_rcPage = CRect(kMargin + 2, top + 1, kMargin + 2 + pageW, top + 1 + pageH);
  int y = top + pageH + 4 + kGap;
  int x = width - kMargin - rowW;
  for (const auto& b : m_buttons) {
    b->SetWindowPos(nullptr, x, y, buttonW, buttonH, SWP_NOZORDER | SWP_NOACTIVATE);
    x += buttonW + kGap;
  }
  SetWindowPos(nullptr, 0, 0, width, y + buttonH + kMargin, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->SetWindowPos(nullptr, m_rcPage.left, m_rcPage.top, pageW, pageH, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::ActivatePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  // Every exit syncs the tab bar to m_nActive, so a tab the user clicked snaps back when the
  // switch is refused or fails.
  auto syncTabs = [this] {
    if (!m_pParts->tabs) return;
    m_bSwitching = TRUE;
    m_pParts->tabs->setCurrentIndex(m_nActive);
    m_bSwitching = FALSE;
  };
  if (nPage == m_nActive) {
    syncTabs();
    return TRUE;
  }
  if (CPropertyPage* cur = GetPage(m_nActive)) {
    if (cur->m_hWnd && !cur->OnKillActive()) {
      syncTabs();
      return FALSE;
    }
    if (cur->m_hWnd) cur->ShowWindow(SW_HIDE);
  }
  CPropertyPage* page = m_pages[nPage];
  page->m_pSheet = this;
  // A page is made on its first activation, as a child dialog placed at the page area.
  if (!page->m_hWnd) {
    if (!page->CreateFromTemplate(this, FALSE)) {
      TRACE("Property page %s could not be made\n", page->m_lpszTemplateName);
      syncTabs();
      return FALSE;
    }
    page->SetWindowPos(nullptr, m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_nActive = nPage;
  syncTabs();
  // OnSetActive runs before the page is shown, so its controls are loaded when it appears; its
  // return value is not used.
  page->OnSetActive();
  page->ShowWindow(SW_SHOW);
  // Focus goes to the first visible, enabled tab-stop control in child order, if there is one.
  for (CWnd* p = page->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
    DWORD s = p->GetStyle();
    if ((s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED)) {
      AfxGotoDlgCtrl(p);
      break;
    }
  }
  return TRUE;
}

BOOL CPropertySheet::ApplyPages() {
  CPropertyPage* active = GetPage(m_nActive);
  // The active page validates first. Then each page made so far applies in index order, and the
  // first page that refuses is brought to the front and stops the rest; earlier pages stay applied
  // and unmodified.
  if (active && active->m_hWnd && !active->OnKillActive()) return FALSE;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = m_pages[i];
    if (!p->m_hWnd) continue;
    if (!p->OnApply()) {
      ActivatePage(i);
      return FALSE;
    }
    p->m_bModified = FALSE;
  }
  UpdateApply();
  return TRUE;
}

void CPropertySheet::UpdateApply() {
  CWnd* pApply = GetDlgItem(ID_APPLY_NOW);
  if (!pApply) return;
  BOOL any = FALSE;
  // Apply stays enabled while any page is marked modified.
  for (CPropertyPage* p : m_pages) any = any || p->m_bModified;
  pApply->EnableWindow(any);
}

INT_PTR CPropertySheet::DoModal() {
  m_bModal = TRUE;
  m_bEnded = FALSE;
  // The result is -1 until EndDialog sets one; while m_bModal is TRUE, EndDialog also sets
  // m_bEnded.
  m_nResult = -1;
  CWnd* pOwner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  if (pOwner && (!pOwner->m_hWnd)) pOwner = nullptr;
  if (pOwner && (pOwner->GetStyle() & WS_CHILD)) pOwner = pOwner->GetTopLevelParent();
  HWND hOwner = pOwner ? pOwner->m_hWnd : nullptr;
  CHandlerScope scope(GetImpl());
  // A failed creation returns -1 and destroys any window that was already made.
  if (!CreateSheet(pOwner, TRUE)) {
    m_bModal = FALSE;
    if (m_hWnd) DestroyWindow();
    return -1;
  }
  CenterWindow();
  // An out-of-range start page is clamped, so 5 with three pages gives 2. m_nActive is set to -1
  // first, so ActivatePage has no current page to leave.
  int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, std::max(GetPageCount() - 1, 0));
  m_nActive = -1;
  if (GetPageCount()) ActivatePage(start);
  OnInitDialog();
  AfxRunModalWindow(this, hOwner, m_bEnded, m_nResult);
  m_bModal = FALSE;
  return m_nResult;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  m_bModal = FALSE;
  m_bEnded = FALSE;
  CHandlerScope scope(GetImpl());
  if (!CreateSheet(m_pParentWnd, FALSE)) return FALSE;
  // WS_VISIBLE is held back so that the sheet appears only after its first page is active. A
  // dwStyle of -1 means the default, which is shown.
  if (dwStyle != static_cast<DWORD>(-1)) ModifyStyle(0, dwStyle & ~WS_VISIBLE);
  if (dwExStyle) ModifyStyleEx(0, dwExStyle);
  CenterWindow();
  int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, std::max(GetPageCount() - 1, 0));
  m_nActive = -1;
  if (GetPageCount()) ActivatePage(start);
  OnInitDialog();
  if (m_hWnd && (dwStyle == static_cast<DWORD>(-1) || (dwStyle & WS_VISIBLE))) {
    ShowWindow(SW_SHOW);
    SetActiveWindow();
  }
  return m_hWnd != nullptr;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

void CPropertySheet::EndDialog(int nEndID) {
  // A modal sheet only sets m_bEnded here; a modeless sheet is destroyed at once.
  m_nResult = nEndID;
  if (m_bModal)
    m_bEnded = TRUE;
  else if (m_hWnd)
    DestroyWindow();
}

// Returns FALSE for an unknown button or a disabled one; otherwise the click is posted and runs
// later.
BOOL CPropertySheet::PressButton(int nButton) { return SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(nButton)) != 0; }

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) { return AfxDialogKeys(this, pMsg); }

void CPropertySheet::OnOK() {
  if (!ApplyPages()) return;
  EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  // The active page may veto Cancel. Otherwise every page made so far gets OnReset before the
  // sheet ends.
  CPropertyPage* active = GetPage(m_nActive);
  if (active && active->m_hWnd && !active->OnQueryCancel()) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnReset();
  EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyNow() { ApplyPages(); }

void CPropertySheet::OnHelp() {
  if (CPropertyPage* active = GetPage(m_nActive)) {
    if (active->m_hWnd) active->SendMessage(WM_COMMAND, ID_HELP);
  }
}

void CPropertySheet::OnClose() {
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  // After CancelToClose has disabled Cancel, the close box does nothing; otherwise it acts as a
  // click on Cancel.
  if (pCancel && !pCancel->IsWindowEnabled()) return;
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(pCancel ? pCancel->m_hWnd : nullptr));
}

LRESULT CPropertySheet::OnSetCurSel(WPARAM wParam, LPARAM) { return ActivatePage(static_cast<int>(wParam)); }

LRESULT CPropertySheet::OnChanged(WPARAM wParam, LPARAM) {
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd && p->m_hWnd == reinterpret_cast<HWND>(wParam)) p->m_bModified = TRUE;
  UpdateApply();
  return 0;
}

LRESULT CPropertySheet::OnUnchanged(WPARAM wParam, LPARAM) {
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd && p->m_hWnd == reinterpret_cast<HWND>(wParam)) p->m_bModified = FALSE;
  UpdateApply();
  return 0;
}

LRESULT CPropertySheet::OnCancelToClose(WPARAM, LPARAM) {
  if (CWnd* pOK = GetDlgItem(IDOK)) pOK->SetWindowText("Close");
  if (CWnd* pCancel = GetDlgItem(IDCANCEL)) pCancel->EnableWindow(FALSE);
  return 0;
}

LRESULT CPropertySheet::OnQuerySiblings(WPARAM wParam, LPARAM lParam) {
  for (CPropertyPage* p : m_pages) {
    if (!p->m_hWnd) continue;
    // Pages not made yet are skipped, and the first non-zero answer is returned.
    if (LRESULT r = p->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam)) return r;
  }
  return 0;
}

LRESULT CPropertySheet::OnApplyMessage(WPARAM, LPARAM) { return ApplyPages(); }

LRESULT CPropertySheet::OnPressButton(WPARAM wParam, LPARAM) {
  UINT nID;
  switch (wParam) {
    case PSBTN_OK:
      nID = IDOK;
      break;
    case PSBTN_CANCEL:
      nID = IDCANCEL;
      break;
    case PSBTN_APPLYNOW:
      nID = ID_APPLY_NOW;
      break;
    case PSBTN_HELP:
      nID = ID_HELP;
      break;
    default:
      return FALSE;
  }
  CWnd* pButton = GetDlgItem(static_cast<int>(nID));
  if (pButton && !pButton->IsWindowEnabled()) return FALSE;
  // The click is posted rather than sent, so a page can press a button from its own handler and
  // the command runs after that handler returns.
  PostMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(pButton ? pButton->m_hWnd : nullptr));
  return TRUE;
}

LRESULT CPropertySheet::OnSetTitle(WPARAM wParam, LPARAM lParam) {
  SetTitle(reinterpret_cast<LPCTSTR>(lParam), static_cast<UINT>(wParam));
  return 0;
}

LRESULT CPropertySheet::OnGetCurrentPage(WPARAM, LPARAM) {
  CPropertyPage* p = GetPage(m_nActive);
  return reinterpret_cast<LRESULT>(p ? p->m_hWnd : nullptr);
}

// The default button is always OK, tagged with DC_HASDEFID in the high word.
LRESULT CPropertySheet::OnGetDefID(WPARAM, LPARAM) { return MAKELONG(IDOK, DC_HASDEFID); }
