/*
 * Implements the button window class on Qt widgets. ButtonFactory picks a check box, radio, group
 * box or push button widget from the BS_ type bits, and ButtonProc answers button messages by
 * calling that widget through the CButtonAccess interface. Each widget keeps its HWND and creation
 * style, so clicks, double clicks and focus changes reach the parent as BN_ notifications, and
 * owner-drawn buttons paint by sending WM_DRAWITEM to the parent. CButton wraps creation and
 * images in messages; CBitmapButton keeps four pixmaps and draws one of them when a reflected
 * WM_DRAWITEM arrives, through the painter open on its widget.
 */
#include "platform/ui/Button.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/MenuPrivate.h"

namespace {

// Keeps only the type bits, so a BS_AUTOCHECKBOX with BS_NOTIFY or BS_LEFTTEXT added still
// compares equal to BS_AUTOCHECKBOX.
DWORD TypeOf(DWORD style) { return style & BS_TYPEMASK; }

bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// What every kind of button widget answers.
class CButtonAccess {
 public:
  virtual ~CButtonAccess() = default;
  // Check answers a BST_ value; widgets that cannot be checked answer BST_UNCHECKED.
  virtual int Check() const = 0;
  virtual void SetCheckState(int n) = 0;
  virtual void SetLabel(const QString& s) = 0;
  virtual void SetPicture(const QPixmap& p) = 0;
  virtual void SetPressed(bool b) = 0;
  virtual bool Pressed() const = 0;
  virtual void Click() = 0;
  virtual void SetDefaultLook(bool b) = 0;
};

// Unchecks the other automatic radio buttons of hButton's group.
void UncheckGroupMates(HWND hButton) {
  CWnd* pButton = CWnd::FromHandle(hButton);
  if (!pButton) return;
  // Walks back to the group's first control: the nearest earlier sibling with WS_GROUP, or the
  // first sibling when none has it.
  CWnd* pStart = pButton;
  while (!(pStart->GetStyle() & WS_GROUP)) {
    CWnd* prev = pStart->GetWindow(GW_HWNDPREV);
    if (!prev) break;
    pStart = prev;
  }
  // Walks forward to the next WS_GROUP control, skipping the start, which carries the flag itself,
  // and clears every other BS_AUTORADIOBUTTON; plain BS_RADIOBUTTON mates keep their state.
  // Example: with A(WS_GROUP), B, C and D(WS_GROUP), clicking B clears A and C but not D.
  for (CWnd* p = pStart; p; p = p->GetWindow(GW_HWNDNEXT)) {
    if (p != pStart && (p->GetStyle() & WS_GROUP)) break;
    if (p != pButton && TypeOf(p->GetStyle()) == BS_AUTORADIOBUTTON) ::SendMessage(p->m_hWnd, BM_SETCHECK, 0, 0);
  }
}

template <class Base>
class CButtonWidget : public Base, public CButtonAccess {
 public:
  CButtonWidget(QWidget* parent, HWND hWnd, DWORD style) : Base(parent), m_hWnd(hWnd), m_style(style) {
    // Qt's exclusivity is off because radio groups follow WS_GROUP through UncheckGroupMates, not
    // Qt's parent-based grouping.
    Base::setAutoExclusive(false);
    // The platform's buttons hear the mouse moving over them, pressed or not.
    Base::setMouseTracking(true);
    // Each click, whether from the mouse, the keyboard or Click(), reaches the parent as
    // BN_CLICKED.
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
      HWND h = m_hWnd;
      AfxNotifyParent(h, BN_CLICKED);
    });
    // Repaints on press so an owner-drawn button's ODS_SELECTED state follows isDown() at once.
    QObject::connect(this, &QAbstractButton::pressed, this, [this] { this->update(); });
  }

  int Check() const override {
    if (!Base::isCheckable()) return BST_UNCHECKED;
    // Only a QCheckBox has a third state; radio and checkable push buttons answer checked or
    // unchecked.
    if (auto* box = dynamic_cast<const QCheckBox*>(this))
      return box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
             : box->checkState() == Qt::Checked        ? BST_CHECKED
                                                       : BST_UNCHECKED;
    return Base::isChecked() ? BST_CHECKED : BST_UNCHECKED;
  }
  void SetCheckState(int n) override {
    if (!Base::isCheckable()) return;
    if (auto* box = dynamic_cast<QCheckBox*>(this)) {
      // BST_INDETERMINATE becomes partial only for the 3-state types; any other nonzero value
      // checks, so 2 sent to a BS_AUTOCHECKBOX shows it checked.
      bool three = TypeOf(m_style) == BS_3STATE || TypeOf(m_style) == BS_AUTO3STATE;
      box->setCheckState(n == BST_INDETERMINATE && three ? Qt::PartiallyChecked
                         : n                            ? Qt::Checked
                                                        : Qt::Unchecked);
      return;
    }
    Base::setChecked(n != 0);
  }
  void SetLabel(const QString& s) override { Base::setText(s); }
  // A non-null picture clears the text, so an image button shows only its image; a null pixmap
  // leaves the label.
  void SetPicture(const QPixmap& p) override {
    Base::setIcon(QIcon(p));
    Base::setIconSize(p.size());
    if (!p.isNull()) Base::setText(QString());
  }
  void SetPressed(bool b) override { Base::setDown(b); }
  bool Pressed() const override { return Base::isDown(); }
  void Click() override { Base::click(); }
  void SetDefaultLook(bool b) override {
    if (auto* push = dynamic_cast<QPushButton*>(this)) push->setDefault(b);
  }

 protected:
  // The platform's order of states, and buttons that do not change by
  // themselves.
  void nextCheckState() override {
    // Qt calls this when a checkable button is clicked; only the automatic types change by
    // themselves, so BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON stay as they are until the owner
    // sends BM_SETCHECK.
    switch (TypeOf(m_style)) {
      case BS_AUTORADIOBUTTON:
        Base::setChecked(true);
        UncheckGroupMates(m_hWnd);
        return;
      case BS_AUTOCHECKBOX:
        Base::setChecked(!Base::isChecked());
        return;
      case BS_AUTO3STATE:
        // Cycles unchecked, checked, indeterminate, then back to unchecked.
        SetCheckState(Check() == BST_UNCHECKED ? BST_CHECKED : Check() == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED);
        return;
      default:
        return;
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    Base::mouseDoubleClickEvent(e);
    DWORD type = TypeOf(m_style);
    // Double clicks are reported only for radio, owner-drawn or BS_NOTIFY buttons, after the base
    // handler runs.
    if (IsRadioType(type) || type == BS_OWNERDRAW || (m_style & BS_NOTIFY)) AfxNotifyParent(m_hWnd, BN_DOUBLECLICKED);
  }
  void focusInEvent(QFocusEvent* e) override {
    Base::focusInEvent(e);
    if (m_style & BS_NOTIFY) AfxNotifyParent(m_hWnd, BN_SETFOCUS);
  }
  void focusOutEvent(QFocusEvent* e) override {
    Base::focusOutEvent(e);
    if (m_style & BS_NOTIFY) AfxNotifyParent(m_hWnd, BN_KILLFOCUS);
  }
  void paintEvent(QPaintEvent* e) override {
    // An owner-drawn button paints nothing itself: it fills a DRAWITEMSTRUCT with its pressed,
    // focus and enabled states and its whole client rectangle, and asks the parent to draw.
    if (TypeOf(m_style) != BS_OWNERDRAW) {
      Base::paintEvent(e);
      return;
    }
    QPainter painter(this);
    CWnd* pWnd = CWnd::FromHandle(m_hWnd);
    if (!pWnd) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(pWnd->GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    if (Base::isDown()) dis.itemState |= ODS_SELECTED;
    if (Base::hasFocus()) dis.itemState |= ODS_FOCUS;
    if (!Base::isEnabled()) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = m_hWnd;
    // The scope lives until the function returns, so hDC stays usable during the whole WM_DRAWITEM
    // call.
    CControlPaintScope scope(m_hWnd, this, &painter);
    dis.hDC = scope.DC();
    dis.rcItem = RECT{0, 0, Base::width(), Base::height()};
    HWND parent = ::GetParent(m_hWnd);
    if (parent) ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  }

 public:
  HWND m_hWnd;
  DWORD m_style;
};

// Mouse events pass through the group box and it takes no focus; every button query gets an inert
// answer, and the label becomes its title.
class CGroupBoxWidget : public QGroupBox, public CButtonAccess {
 public:
  CGroupBoxWidget(QWidget* parent) : QGroupBox(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  int Check() const override { return BST_UNCHECKED; }
  void SetCheckState(int) override {}
  void SetLabel(const QString& s) override { setTitle(s); }
  void SetPicture(const QPixmap&) override {}
  void SetPressed(bool) override {}
  bool Pressed() const override { return false; }
  void Click() override {}
  void SetDefaultLook(bool) override {}
};

// Null when the handle has no widget or its widget is not a button widget; callers treat that as
// not a button.
CButtonAccess* AccessOf(HWND hWnd) { return dynamic_cast<CButtonAccess*>(AfxWidgetFromHandle(hWnd)); }

// Check box types become a QCheckBox, or a checkable QPushButton with BS_PUSHLIKE; radio types a
// QRadioButton; BS_GROUPBOX a group box; every other type, BS_OWNERDRAW included, a QPushButton.
QWidget* MakeButtonWidget(QWidget* parent, HWND hWnd, DWORD style) {
  DWORD type = TypeOf(style);
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      if (style & BS_PUSHLIKE) {
        auto* b = new CButtonWidget<QPushButton>(parent, hWnd, style);
        b->setCheckable(true);
        return b;
      }
      auto* b = new CButtonWidget<QCheckBox>(parent, hWnd, style);
      // BS_LEFTTEXT flips the layout so the text sits left of the box.
      b->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      if (style & BS_LEFTTEXT) b->setLayoutDirection(Qt::RightToLeft);
      return b;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      auto* b = new CButtonWidget<QRadioButton>(parent, hWnd, style);
      b->setCheckable(true);
      if (style & BS_LEFTTEXT) b->setLayoutDirection(Qt::RightToLeft);
      return b;
    }
    case BS_GROUPBOX:
      return new CGroupBoxWidget(parent);
    default: {
      auto* b = new CButtonWidget<QPushButton>(parent, hWnd, style);
      // autoDefault is off so focus does not make a button default; only BS_DEFPUSHBUTTON starts
      // as default.
      b->setAutoDefault(false);
      b->setDefault(type == BS_DEFPUSHBUTTON);
      return b;
    }
  }
}

void ButtonFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  // The caption becomes the label, and the widget is passed as both widgets of the window.
  QWidget* w = MakeButtonWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style));
  if (auto* access = dynamic_cast<CButtonAccess*>(w)) access->SetLabel(AfxTextToQt(cs.lpszName));
  AfxSetWindowWidgets(pWnd, w, w);
}

LRESULT ButtonProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  // Without a button widget the message is left to others and *pHandled is untouched; otherwise it
  // is set for answered messages and cleared for the rest.
  CButtonAccess* b = AccessOf(pWnd->m_hWnd);
  if (!b) return 0;
  *pHandled = TRUE;
  DWORD type = TypeOf(pWnd->GetStyle());
  switch (message) {
    case WM_SETTEXT:
      b->SetLabel(AfxTextToQt(reinterpret_cast<LPCSTR>(lParam)));
      *pHandled = FALSE;
      return TRUE;
    case BM_GETCHECK:
      return b->Check();
    case BM_SETCHECK:
      b->SetCheckState(static_cast<int>(wParam));
      return 0;
    case BM_GETSTATE: {
      // The check state, plus BST_PUSHED while held and BST_FOCUS when focused; a held, focused,
      // checked box answers BST_CHECKED | BST_PUSHED | BST_FOCUS.
      LRESULT state = b->Check();
      if (b->Pressed()) state |= BST_PUSHED;
      if (::GetFocus() == pWnd->m_hWnd) state |= BST_FOCUS;
      return state;
    }
    case BM_SETSTATE:
      b->SetPressed(wParam != 0);
      return 0;
    case BM_CLICK:
      // A disabled button ignores BM_CLICK, so no BN_CLICKED is sent.
      if (pWnd->IsWindowEnabled()) b->Click();
      return 0;
    case BM_SETSTYLE: {
      // Only the push button's default look changes after creation.
      DWORD newType = static_cast<DWORD>(wParam) & BS_TYPEMASK;
      // Asking a push button for BS_CHECKBOX changes nothing, and a check box keeps its type
      // whatever is asked.
      if ((type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) &&
          (newType == BS_PUSHBUTTON || newType == BS_DEFPUSHBUTTON)) {
        pWnd->ModifyStyle(BS_TYPEMASK, newType);
        b->SetDefaultLook(newType == BS_DEFPUSHBUTTON);
      }
      return 0;
    }
    case BM_SETIMAGE: {
      QPixmap p;
      // Icons are drawn at 32x32. The previous handle of the same kind comes from a widget
      // property, so icons and bitmaps are tracked apart and a first call returns 0.
      if (wParam == IMAGE_ICON) {
        QIcon icon = AfxQIconOf(reinterpret_cast<HICON>(lParam));
        if (!icon.isNull()) p = icon.pixmap(32, 32);
      } else {
        AfxImageFromHandle(reinterpret_cast<HANDLE>(lParam), IMAGE_BITMAP, &p);
      }
      auto* w = AfxWidgetFromHandle(pWnd->m_hWnd);
      LRESULT old = w->property(wParam == IMAGE_ICON ? "afxIcon" : "afxBitmap").value<qintptr>();
      w->setProperty(wParam == IMAGE_ICON ? "afxIcon" : "afxBitmap", QVariant::fromValue(static_cast<qintptr>(lParam)));
      b->SetPicture(p);
      return old;
    }
    case BM_GETIMAGE:
      return AfxWidgetFromHandle(pWnd->m_hWnd)->property(wParam == IMAGE_ICON ? "afxIcon" : "afxBitmap").value<qintptr>();
    case WM_GETDLGCODE: {
      // Tells dialog navigation the button's kind; owner-drawn counts as a non-default push button
      // and a group box as static.
      if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    default:
      *pHandled = FALSE;
      return 0;
  }
}

}  // namespace

void AfxRegisterButtonClass() { AfxRegisterWindowClass(WC_BUTTON, ButtonFactory, ButtonProc); }

BOOL AfxIsRadioButton(HWND hWnd) {
  CWnd* p = CWnd::FromHandle(hWnd);
  return p && AccessOf(hWnd) && IsRadioType(TypeOf(p->GetStyle()));
}

// Owner-drawn buttons count as push buttons, matching their DLGC_UNDEFPUSHBUTTON code.
BOOL AfxIsPushButton(HWND hWnd) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p || !AccessOf(hWnd)) return FALSE;
  DWORD type = TypeOf(p->GetStyle());
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

IMPLEMENT_DYNAMIC(CButton, CWnd)

BEGIN_MESSAGE_MAP(CButton, CWnd)
  ON_MESSAGE(WM_REFLECT_BASE + WM_DRAWITEM, OnReflectedDrawItem)
END_MESSAGE_MAP()

LRESULT CButton::OnReflectedDrawItem(WPARAM, LPARAM lParam) {
  // A reflected WM_DRAWITEM goes to the virtual DrawItem; TRUE marks the item drawn.
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  return TRUE;
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Button classes are registered before the WC_BUTTON window is made.
  AfxRegisterControlClasses();
  return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

HICON CButton::SetIcon(HICON hIcon) {
  // BM_SETIMAGE returns the previous icon handle, 0 on the first call.
  return reinterpret_cast<HICON>(Send(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
  return reinterpret_cast<HBITMAP>(Send(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

// Draws nothing; owner-drawn subclasses override it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// CBitmapButton

struct CBitmapButton::Pictures {
  QPixmap pix[4];  // up, down, focus, disabled
};

CBitmapButton::CBitmapButton() : m_pPictures(new Pictures) {}

CBitmapButton::~CBitmapButton() { delete m_pPictures; }

// Each picture is reloaded, and a null name leaves it empty; only the up picture is required, so
// the result is FALSE when it is absent even if others loaded.
BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszUp, LPCTSTR lpszSel, LPCTSTR lpszFocus, LPCTSTR lpszDisabled) {
  LPCTSTR names[4] = {lpszUp, lpszSel, lpszFocus, lpszDisabled};
  for (int i = 0; i < 4; ++i) {
    m_pPictures->pix[i] = QPixmap();
    if (names[i]) AfxLoadResourceImage(names[i], &m_pPictures->pix[i]);
  }
  if (m_pPictures->pix[0].isNull()) {
    TRACE("CBitmapButton: no picture %s\n", lpszUp ? lpszUp : "");
    return FALSE;
  }
  return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(UINT nUp, UINT nSel, UINT nFocus, UINT nDisabled) {
  CString names[4];
  UINT ids[4] = {nUp, nSel, nFocus, nDisabled};
  // Ids become decimal resource names, so 130 becomes "130"; a zero id for the other three means
  // no picture.
  for (int i = 0; i < 4; ++i)
    if (ids[i]) names[i].Format("%u", ids[i]);
  return LoadBitmaps(names[0], ids[1] ? names[1].c_str() : nullptr, ids[2] ? names[2].c_str() : nullptr,
                     ids[3] ? names[3].c_str() : nullptr);
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  // Takes over control nID, names the four pictures after its caption plus U, D, F and X, switches
  // it to BS_OWNERDRAW and sizes it to the up picture; caption OK loads OKU, OKD, OKF and OKX.
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString caption;
  GetWindowText(caption);
  if (!LoadBitmaps(caption + "U", caption + "D", caption + "F", caption + "X")) return FALSE;
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  // The widget copied the style when it was made, so the new style is copied in; otherwise it
  // would keep painting itself instead of sending WM_DRAWITEM.
  if (auto* w = dynamic_cast<CButtonWidget<QPushButton>*>(AfxWidgetFromHandle(m_hWnd))) w->m_style = GetStyle();
  SizeToContent();
  Invalidate();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  CSize size = GetPictureSize(0);
  // An empty up picture leaves the size unchanged.
  if (size.cx && size.cy) SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CSize CBitmapButton::GetPictureSize(int nIndex) const {
  // Indices outside 0..3 give a zero size.
  if (nIndex < 0 || nIndex > 3) return CSize(0, 0);
  QSize s = m_pPictures->pix[nIndex].size();
  return CSize(s.width(), s.height());
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  QWidget* w = AfxWidgetFromHandle(m_hWnd);
  if (!w) return;
  // Takes the first of selected, focus and disabled whose state bit is set and whose picture
  // loaded, else the up picture; a focused, disabled, unpressed button shows the focus picture.
  const QPixmap* pix = &m_pPictures->pix[0];
  if ((lpDIS->itemState & ODS_SELECTED) && !m_pPictures->pix[1].isNull())
    pix = &m_pPictures->pix[1];
  else if ((lpDIS->itemState & ODS_FOCUS) && !m_pPictures->pix[2].isNull())
    pix = &m_pPictures->pix[2];
  else if ((lpDIS->itemState & ODS_DISABLED) && !m_pPictures->pix[3].isNull())
    pix = &m_pPictures->pix[3];
  // Drawn from the button's own paint event: a painter is open on it.
  AFX_PAINTCONTEXT* ctx = AfxGetPaintContext(m_hWnd);
  // Nothing is drawn unless a paint context with a painter exists for this handle.
  if (ctx && ctx->pPainter) ctx->pPainter->drawPixmap(lpDIS->rcItem.left, lpDIS->rcItem.top, *pix);
}
