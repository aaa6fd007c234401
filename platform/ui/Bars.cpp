/*
 * Builds a frame's control bars on Qt widgets. The base bar docks into its parent frame and takes
 * its thickness from one edge of the layout rectangle. The status bar lays out and paints its
 * panes itself, the toolbar makes one QToolButton per non-separator entry of its button array, and
 * the dialog bar gets its controls from a dialog template. A bar registers with its frame in
 * OnCreate, and the frame's WM_SIZEPARENT walk reaches OnSizeParent, which sizes the bar through
 * CalcFixedLayout. Idle updates reach OnUpdateCmdUI, where CCmdUI subclasses turn Enable, SetCheck
 * and SetText into pane or button styles.
 */
#include "platform/ui/Bars.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

#include "platform/core/StringTable.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/DialogStyles.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MenuPrivate.h"
#include "platform/ui/ResourceText.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClasses.h"

namespace {


// Falls back to 1024 when there are no widgets or no primary screen. SetIndicators uses this for
// separator panes.
int ScreenWidth() {
  QScreen* screen = AfxHaveWidgets() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->geometry().width() : 1024;
}

// Before the bar has a client widget, text is measured with the application font.
QFontMetrics BarMetrics(QWidget* w) { return w ? w->fontMetrics() : QFontMetrics(QApplication::font()); }

// A missing string yields an empty text, not a null pointer.
CString StringOf(UINT nID) {
  const char* s = AfxLookupString(nID);
  return CString(s ? s : "");
}

}  // namespace

struct CControlBar::Impl {
  // Index-aligned with the toolbar's m_buttons: separators hold a null entry. QPointer becomes
  // null once a button widget is deleted.
  std::vector<QPointer<QToolButton>> buttons;
  std::vector<QIcon> images;
};

// Walks up from the pressed widget. pTaker is the nearest enabled widget, seen through its focus
// proxy, that would take click focus. On reaching a bar's own or client widget, the result is true
// when nothing below would take the keyboard or the taker is a button. Hitting a top-level window
// first means the press was not in a bar.
bool AfxPressOnBar(const QObject* receiver) {
  // The toolkit gives a click's keyboard to the first widget up from the one
  // pressed that takes it. In a bar only a field to type in keeps it: a
  // button of a bar (a launch bar's are windows of their own) does not.
  const QWidget* pTaker = nullptr;
  for (auto* w = qobject_cast<const QWidget*>(receiver); w; w = w->parentWidget()) {
    const HWND hWnd = AfxHandleFromWidget(w);
    if (hWnd && dynamic_cast<CControlBar*>(CWnd::FromHandle(hWnd)) &&
        (w == AfxWidgetFromHandle(hWnd) || w == AfxClientWidgetFromHandle(hWnd)))
      return !pTaker || qobject_cast<const QAbstractButton*>(pTaker);
    const QWidget* f = w->focusProxy() ? w->focusProxy() : w;
    if (!pTaker && w->isEnabled() && (f->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) pTaker = w;
    if (w->isWindow()) return false;
  }
  return false;
}

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CControlBar::CControlBar() : m_pBarImpl(std::make_unique<Impl>()) {}

CControlBar::~CControlBar() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
  DWORD old = m_dwStyle;
  m_dwStyle = dwStyle & CBRS_ALL;
  // Tooltips are set when the buttons are built. SetSizes with zero sizes keeps both sizes and
  // only rebuilds, so a toolbar picks up the new style.
  if ((old ^ m_dwStyle) & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_ALIGN_ANY)) {
    if (auto* toolbar = dynamic_cast<CToolBar*>(this)) toolbar->SetSizes(CSize(0, 0), CSize(0, 0));
  }
}

void CControlBar::DelayShow(BOOL bShow) {
  // SW_SHOWNA shows the bar without activating it. The frame's title update is deferred.
  ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  if (m_pDockSite) m_pDockSite->DelayUpdateFrameTitle();
}

// A stretched bar spans the parent's client area along its long side. The other dimension is left
// 0 for the derived bars to fill.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size;
  CRect client;
  if (CWnd* parent = GetParent()) parent->GetClientRect(&client);
  if (bHorz) size.cx = bStretch ? client.Width() : 0;
  else size.cy = bStretch ? client.Height() : 0;
  return size;
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  // The CBRS_ bits live in m_dwStyle and are stripped from the window style.
  m_dwStyle = static_cast<DWORD>(cs.style) & CBRS_ALL;
  cs.style &= ~CBRS_ALL;
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

void CControlBar::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  // A failing base create aborts the bar.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // A bar never takes the keyboard: a click on it, or on a button of it,
  // leaves the keys where they are typed (AfxPressOnBar).
  for (QWidget* w : {AfxWidgetFromHandle(m_hWnd), AfxClientWidgetFromHandle(m_hWnd)})
    if (w) w->setFocusPolicy(Qt::NoFocus);
  // A bar docks only when its parent is a frame window.
  if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent())) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  return 0;
}

void CControlBar::OnDestroy() {
  if (m_pDockSite) {
    m_pDockSite->RemoveControlBar(this);
    // Cleared so the destructor does not remove the bar a second time.
    m_pDockSite = nullptr;
  }
  CWnd::OnDestroy();
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // A hidden bar takes no room.
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CRect r = layout->rect;
  // A bar is horizontal when it says so or has no alignment at all.
  BOOL horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ALIGN_ANY);
  CSize size = CalcFixedLayout(layout->bStretch, horz);
  // A top or bottom bar takes the width it asks for, at most the room left
  // (a bar may leave the frame's end to a window of its own).
  if ((m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) && size.cx > 0)
    r.right = r.left + std::min<int>(size.cx, r.Width());
  // Each aligned bar cuts its thickness from one edge of the remaining rectangle, shrinking the
  // room for later bars and the view. For example, with rect.top at 0 and a top bar 28 high, the
  // bar gets 0 to 28 and rect.top becomes 28.
  if (m_dwStyle & CBRS_ALIGN_TOP) {
    r.bottom = r.top + size.cy;
    layout->rect.top += size.cy;
  } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
    r.top = r.bottom - size.cy;
    layout->rect.bottom -= size.cy;
  } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
    r.right = r.left + size.cx;
    layout->rect.left += size.cx;
  } else if (m_dwStyle & CBRS_ALIGN_RIGHT) {
    r.left = r.right - size.cx;
    layout->rect.right -= size.cx;
  } else {
    // An unaligned bar is neither moved nor given room.
    return 0;
  }
  MoveWindow(&r);
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  // The owner is the update target when it is a frame, else the bar's parent frame. wParam is the
  // disable-if-no-handler flag passed through.
  CFrameWnd* pTarget = dynamic_cast<CFrameWnd*>(GetOwner());
  if (!pTarget) pTarget = GetParentFrame();
  if (pTarget) OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
  return 0;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    // Notifications from the bar's children go first to the bar's own map, then to its owner, so
    // controls in a bar can command the frame. A bar that owns itself is not sent the message
    // again.
    case WM_MEASUREITEM: {
      LRESULT lResult = 0;
      if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
      CWnd* pOwner = GetOwner();
      return pOwner && pOwner != this ? pOwner->SendMessage(message, wParam, lParam) : 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

// Status bar.

CStatusBar::CStatusBar() = default;

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CWnd::CreateEx(0, "msctls_statusbar32", nullptr, dwStyle | WS_CHILD, 0, 0, 0, 0,
                        pParentWnd ? pParentWnd->m_hWnd : nullptr,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  // Replaces every pane. A null ID array gives panes with ID 0, whose strings are looked up like
  // any other.
  m_panes.assign(static_cast<size_t>(std::max(nIDCount, 0)), Pane{});
  m_nCount = nIDCount;
  QFontMetrics fm = BarMetrics(AfxClientWidgetFromHandle(m_hWnd));
  BOOL ok = TRUE;
  for (int i = 0; i < nIDCount; ++i) {
    Pane& p = m_panes[i];
    p.nID = lpIDArray ? lpIDArray[i] : 0;
    if (p.nID != ID_SEPARATOR) {
      const char* s = AfxLookupString(p.nID);
      // A missing string makes the result FALSE, but the remaining panes are still set up.
      if (!s) {
        AfxTrace("Status bar indicator %u has no string\n", p.nID);
        ok = FALSE;
        continue;
      }
      p.strText = s;
      p.cxText = fm.horizontalAdvance(AfxUiText(p.strText));
    } else {
      // A separator pane is a quarter of the screen wide. When it is first, it stretches without
      // borders, which is the usual message pane.
      p.cxText = ScreenWidth() / 4;
      if (i == 0) p.nStyle |= SBPS_STRETCH | SBPS_NOBORDERS;
    }
  }
  Invalidate();
  return ok;
}

// Returns the first pane with that ID, or -1.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    if (m_panes[i].nID == nIDFind) return static_cast<int>(i);
  }
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && static_cast<size_t>(nIndex) < m_panes.size() ? m_panes[nIndex].nID : 0;
}

// Each pane gets its text width plus a 2-pixel border on each side, with 2-pixel gaps. Leftover
// width is shared evenly by the stretching panes. For example, in a client 400 wide with texts of
// 50 (stretching) and 100: fixed is 56 + 106 = 162, extra is 236, pane 0 spans 2 to 292 and pane 1
// spans 294 to 398.
std::vector<RECT> CStatusBar::Layout() const {
  CRect client;
  GetClientRect(&client);
  const int border = 2;
  const int gap = 2;
  std::vector<RECT> out(m_panes.size());
  int fixed = 0;
  int stretchers = 0;
  for (const Pane& p : m_panes) {
    fixed += p.cxText + 2 * border + gap;
    if (p.nStyle & SBPS_STRETCH) ++stretchers;
  }
  int extra = std::max(0, client.Width() - fixed - gap);
  int x = gap;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    const Pane& p = m_panes[i];
    int w = p.cxText + 2 * border;
    if ((p.nStyle & SBPS_STRETCH) && stretchers) w += extra / stretchers;
    out[i] = RECT{x, client.top + gap, x + w, client.bottom - 1};
    x += w + gap;
  }
  return out;
}

// Recomputes the whole layout on each call. An index out of range gives an empty rectangle.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  std::vector<RECT> rects = Layout();
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= rects.size()) {
    SetRectEmpty(lpRect);
    return;
  }
  *lpRect = rects[nIndex];
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  // With an index out of range, the outputs are left as the caller had them.
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_panes.size()) return;
  nID = m_panes[nIndex].nID;
  nStyle = m_panes[nIndex].nStyle;
  cxWidth = m_panes[nIndex].cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_panes.size()) return;
  Pane& p = m_panes[nIndex];
  p.nID = nID;
  p.nStyle = nStyle;
  p.cxText = std::max(0, cxWidth);
  Invalidate();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  return nIndex >= 0 && static_cast<size_t>(nIndex) < m_panes.size() ? m_panes[nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_panes.size()) return;
  m_panes[nIndex].nStyle = nStyle;
  Invalidate();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  return nIndex >= 0 && static_cast<size_t>(nIndex) < m_panes.size() ? m_panes[nIndex].strText : CString();
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_panes.size()) return FALSE;
  Pane& p = m_panes[nIndex];
  CString text = lpszNewText ? lpszNewText : "";
  // Text that is unchanged on a text pane returns TRUE without a repaint. Setting text turns
  // owner-draw off.
  if (p.strText == text && !(p.nStyle & SBPS_OWNERDRAW)) return TRUE;
  p.strText = text;
  p.nStyle &= ~SBPS_OWNERDRAW;
  if (bUpdate) {
    CRect r;
    GetItemRect(nIndex, &r);
    InvalidateRect(&r);
  }
  return TRUE;
}

// Draws nothing. Owner-draw panes show only what an override paints.
void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

LRESULT CStatusBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case SB_SETTEXT: {
      // The low byte of wParam is the pane index and the higher bits are flags.
      int nIndex = static_cast<int>(wParam & 0xFF);
      if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_panes.size()) return FALSE;
      Pane& p = m_panes[nIndex];
      if (wParam & SBT_OWNERDRAW) {
        p.nStyle |= SBPS_OWNERDRAW;
        // An owner-draw pane keeps lParam as item data for DrawItem, not as text.
        p.itemData = static_cast<UINT_PTR>(lParam);
      } else {
        p.nStyle &= ~SBPS_OWNERDRAW;
        p.strText = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      }
      CRect r;
      GetItemRect(nIndex, &r);
      InvalidateRect(&r);
      return TRUE;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
      int nIndex = static_cast<int>(wParam);
      if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_panes.size()) return 0;
      const CString& text = m_panes[nIndex].strText;
      // The caller's buffer receives the text and its terminator. Both messages return the length
      // without the terminator.
      if (message == SB_GETTEXT && lParam) std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.GetLength() + 1);
      return text.GetLength();
    }
    case SB_GETRECT: {
      GetItemRect(static_cast<int>(wParam), reinterpret_cast<LPRECT>(lParam));
      return TRUE;
    }
    case WM_SETTEXT:
      // The window text goes to pane 0 as well as to the default handling.
      if (!m_panes.empty()) SetPaneText(0, reinterpret_cast<LPCSTR>(lParam));
      return CControlBar::DefWindowProc(message, wParam, lParam);
    default:
      return CControlBar::DefWindowProc(message, wParam, lParam);
  }
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  QFontMetrics fm = BarMetrics(AfxClientWidgetFromHandle(m_hWnd));
  // The height is one line of the bar's font plus 8.
  size.cy = fm.height() + 8;
  return size;
}

namespace {

// The status bar's own drawing of its panes, through the paint context.
class CStatusCmdUI : public CCmdUI {
 public:
  CStatusBar* bar = nullptr;
  // Enable maps to SBPS_DISABLED and SetCheck maps to SBPS_POPOUT. The style is only written when
  // it changes, so idle updates do not repaint every pane. m_bEnableChanged records that Enable
  // was called.
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    UINT next = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
    if (next != style) bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
  }
  void SetCheck(int nCheck) override {
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    UINT next = nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
    if (next != style) bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
  }
  void SetText(LPCTSTR lpszText) override { bar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }
};

}  // namespace

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(m_panes.size());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = m_panes[state.m_nIndex].nID;
    // Separator panes have no command, so they get no update.
    if (state.m_nID == ID_SEPARATOR) continue;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

void CStatusBar::OnPaint() {
  AFX_PAINTCONTEXT* ctx = AfxGetPaintContext(m_hWnd);
  if (!ctx) return;
  QPainter& p = *ctx->pPainter;
  QWidget* w = ctx->pWidget;
  // The whole bar is filled first, so setting fErase to FALSE at the end is correct.
  p.fillRect(w->rect(), w->palette().window());
  std::vector<RECT> rects = Layout();
  for (size_t i = 0; i < m_panes.size(); ++i) {
    const Pane& pane = m_panes[i];
    QRect r(rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top);
    // Dark top and left edges with light bottom and right edges make the pane look sunken.
    if (!(pane.nStyle & SBPS_NOBORDERS)) {
      p.setPen(w->palette().color(QPalette::Mid));
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(w->palette().color(QPalette::Light));
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
    if (pane.nStyle & SBPS_OWNERDRAW) {
      // DrawItem gets a device context over the painter. save and restore keep its pen and state
      // changes from reaching the other panes.
      HDC hdc = AfxCreatePainterDC(m_hWnd);
      if (hdc) {
        DRAWITEMSTRUCT dis{0, static_cast<UINT>(GetDlgCtrlID()), static_cast<UINT>(i), ODA_DRAWENTIRE, 0, m_hWnd,
                           hdc, rects[i], pane.itemData};
        p.save();
        DrawItem(&dis);
        p.restore();
        AfxReleasePainterDC(hdc);
      }
      continue;
    }
    // A disabled pane keeps its border but shows no text.
    if (pane.nStyle & SBPS_DISABLED) continue;
    p.setPen(w->palette().color(QPalette::WindowText));
    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               AfxUiText(pane.strText));
  }
  ctx->fErase = FALSE;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  // Stretching pane widths depend on the client width, so everything is repainted.
  Invalidate();
}

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

// Toolbar.

namespace {

// A toolbar button: shows the command's prompt in the status bar while the
// mouse is over it (fly-by help).
class CBarButton : public QToolButton {
 public:
  CBarButton(QWidget* parent, HWND hWndBar, UINT nID) : QToolButton(parent), m_hWndBar(hWndBar), m_nID(nID) {}

 protected:
  void enterEvent(QEnterEvent* e) override {
    QToolButton::enterEvent(e);
    // Entering shows the button's command prompt in the frame's message area, and leaving restores
    // the idle message. The bar is looked up by handle each time, so a bar that has gone, or one
    // without CBRS_FLYBY, does nothing.
    Flyby(m_nID);
  }
  void leaveEvent(QEvent* e) override {
    QToolButton::leaveEvent(e);
    Flyby(AFX_IDS_IDLEMESSAGE);
  }

 private:
  void Flyby(UINT nID) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(m_hWndBar));
    if (!bar || !(bar->GetBarStyle() & CBRS_FLYBY)) return;
    if (CFrameWnd* frame = bar->GetParentFrame()) frame->SendMessage(WM_SETMESSAGESTRING, nID);
  }
  HWND m_hWndBar;
  UINT m_nID;
};

QIcon LoadImageEntry(const QByteArray& name, QSize size) {
  QString n = QString::fromUtf8(name);
  // Names with a slash or ".." are rejected, so lookups stay within the icon resources.
  if (n.contains('/') || n.contains("..")) return QIcon();
  // Tries the bare name, then each extension. Failing that, it uses a theme icon rendered at the
  // requested size. If none exists, it returns a null icon.
  for (const char* ext : {"", ".png", ".svg", ".xpm"}) {
    QString path = QStringLiteral(":/icons/") + n + QString::fromUtf8(ext);
    if (QFile::exists(path)) return QIcon(path);
  }
  QIcon icon = QIcon::fromTheme(n);
  if (icon.isNull()) return icon;
  return QIcon(icon.pixmap(size));
}

// The style's pictures for the framework's own commands, used when a
// toolbar has no image for them.
QIcon StandardIcon(UINT nID) {
  QStyle::StandardPixmap sp;
  switch (nID) {
    case ID_FILE_NEW:
      sp = QStyle::SP_FileIcon;
      break;
    case ID_FILE_OPEN:
      sp = QStyle::SP_DialogOpenButton;
      break;
    case ID_FILE_SAVE:
      sp = QStyle::SP_DialogSaveButton;
      break;
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR:
      sp = QStyle::SP_DialogDiscardButton;
      break;
    case ID_EDIT_COPY:
      sp = QStyle::SP_FileDialogContentsView;
      break;
    case ID_EDIT_PASTE:
      sp = QStyle::SP_FileDialogDetailedView;
      break;
    case ID_APP_ABOUT:
    case ID_HELP_INDEX:
    case ID_HELP:
      sp = QStyle::SP_MessageBoxQuestion;
      break;
    default:
      // Commands without a standard picture get a null icon.
      return QIcon();
  }
  return QApplication::style()->standardIcon(sp);
}

}  // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect rcBorders, UINT nID) {
  // Borders are stored before creation, so sizing during creation already sees them. The extended
  // style is ignored.
  m_rectBorders = rcBorders;
  return CWnd::CreateEx(0, "ToolbarWindow32", nullptr, dwStyle | WS_CHILD, 0, 0, 0, 0,
                        pParentWnd ? pParentWnd->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  // A non-positive size keeps the current one, so SetSizes(0, 0) only rebuilds the buttons.
  if (sizeButton.cx > 0 && sizeButton.cy > 0) m_sizeButton = sizeButton;
  if (sizeImage.cx > 0 && sizeImage.cy > 0) m_sizeImage = sizeImage;
  Rebuild();
}

void CToolBar::SetHeight(int cyHeight) {
  // The fixed height is used as a minimum by CalcFixedLayout, so the frame is laid out again.
  m_cyHeight = cyHeight;
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
  QByteArray text;
  if (!AfxReadResource("toolbars", lpszResourceName, ".txt", &text)) return FALSE;
  std::vector<UINT> ids;
  std::vector<QIcon> images;
  CSize size = m_sizeImage;
  // Each line is a TOOLBAR width and height (used for the BUTTON lines after it), a SEPARATOR, or
  // a BUTTON with an ID and an optional image name. Images are stored in BUTTON order, which
  // matches the numbering in SetButtons.
  for (const CResourceLine& line : AfxTokenizeResource(text)) {
    const QByteArray& kw = line.tokens[0];
    UINT a = 0, b = 0;
    if (kw == "TOOLBAR" && line.tokens.size() == 3 && AfxResourceNumber(line.tokens[1], &a) &&
        AfxResourceNumber(line.tokens[2], &b)) {
      size = CSize(static_cast<int>(a), static_cast<int>(b));
    } else if (kw == "SEPARATOR" && line.tokens.size() == 1) {
      ids.push_back(ID_SEPARATOR);
    } else if (kw == "BUTTON" && line.tokens.size() >= 2 && AfxResourceNumber(line.tokens[1], &a)) {
      ids.push_back(a);
      images.push_back(line.tokens.size() >= 3 ? LoadImageEntry(line.tokens[2], QSize(size.cx, size.cy)) : QIcon());
    } else {
      AfxTrace("Malformed toolbar resource at line %d\n", line.nLine);
      // Any other line fails the whole load, leaving the bar as it was.
      return FALSE;
    }
  }
  m_sizeImage = size;
  // The button is 7 pixels larger than the image each way. For example, a 16×15 image gives a
  // 23×22 button.
  m_sizeButton = CSize(size.cx + 7, size.cy + 7);
  m_pBarImpl->images = std::move(images);
  return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName) {
  QSize size(m_sizeImage.cx, m_sizeImage.cy);
  std::vector<QIcon> images;
  QByteArray text;
  // The resource is either a list of image names, one per line, or a strip image (PNG first, then
  // BMP).
  if (AfxReadResource("bitmaps", lpszResourceName, ".txt", &text)) {
    for (const CResourceLine& line : AfxTokenizeResource(text)) images.push_back(LoadImageEntry(line.tokens[0], size));
  } else {
    QImage strip;
    for (const char* ext : {".png", ".bmp"}) {
      QByteArray bytes;
      if (AfxReadResource("bitmaps", lpszResourceName, ext, &bytes) && AfxImageFromResource(bytes, ext + 1, &strip)) break;
    }
    if (strip.isNull() || size.width() <= 0) return FALSE;
    // The strip is cut into image-wide tiles from the left, and a partial tile at the end is
    // dropped. For example, a strip 100 wide with 16-wide images gives 6 tiles.
    for (int x = 0; x + size.width() <= strip.width(); x += size.width()) {
      images.push_back(QIcon(QPixmap::fromImage(strip.copy(x, 0, size.width(), std::min(size.height(), strip.height())))));
    }
  }
  m_pBarImpl->images = std::move(images);
  Rebuild();
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    Button b;
    b.nID = lpIDArray ? lpIDArray[i] : 0;
    // Only non-separators take image numbers 0, 1, 2 and so on. A separator's iImage is its width
    // in pixels for GetItemRect.
    if (b.nID == ID_SEPARATOR) {
      b.nStyle = TBBS_SEPARATOR;
      b.iImage = 6;
    } else {
      b.iImage = image++;
    }
    m_buttons.push_back(b);
  }
  m_nCount = nIDCount;
  Rebuild();
  return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_buttons[i].nID == nIDFind) return static_cast<int>(i);
  }
  return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && static_cast<size_t>(nIndex) < m_buttons.size() ? m_buttons[nIndex].nID : 0;
}

// Buttons are placed left to right, 2 pixels inside the borders. An index out of range leaves the
// rectangle empty.
void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  SetRectEmpty(lpRect);
  int x = m_rectBorders.left + 2;
  int y = m_rectBorders.top + 2;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const Button& b = m_buttons[i];
    int w = (b.nStyle & TBBS_SEPARATOR) ? b.iImage : m_sizeButton.cx;
    if (static_cast<int>(i) == nIndex) {
      *lpRect = RECT{x, y, x + w, y + m_sizeButton.cy};
      return;
    }
    x += w;
  }
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  return nIndex >= 0 && static_cast<size_t>(nIndex) < m_buttons.size() ? m_buttons[nIndex].nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_buttons.size()) return;
  UINT old = m_buttons[nIndex].nStyle;
  m_buttons[nIndex].nStyle = nStyle;
  // Becoming or ceasing to be a separator adds or drops a widget, so the bar is rebuilt. Other
  // changes update the existing widget in place.
  if ((old ^ nStyle) & TBBS_SEPARATOR) {
    Rebuild();
    return;
  }
  auto& buttons = m_pBarImpl->buttons;
  if (static_cast<size_t>(nIndex) < buttons.size() && buttons[nIndex]) {
    QToolButton* q = buttons[nIndex];
    q->setEnabled(!(nStyle & TBBS_DISABLED));
    q->setCheckable((nStyle & (TBBS_CHECKBOX | TBBS_CHECKED)) != 0);
    q->setChecked((nStyle & TBBS_CHECKED) != 0);
  }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_buttons.size()) return;
  nID = m_buttons[nIndex].nID;
  nStyle = m_buttons[nIndex].nStyle;
  iImage = m_buttons[nIndex].iImage;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_buttons.size()) return;
  Button& b = m_buttons[nIndex];
  b.nID = nID;
  b.nStyle = nStyle;
  b.iImage = iImage;
  Rebuild();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_buttons.size()) return FALSE;
  m_buttons[nIndex].strText = lpszText ? lpszText : "";
  Rebuild();
  return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const {
  return nIndex >= 0 && static_cast<size_t>(nIndex) < m_buttons.size() ? m_buttons[nIndex].strText : CString();
}

void CToolBar::Rebuild() {
  auto& buttons = m_pBarImpl->buttons;
  for (auto& b : buttons) {
    // deleteLater, because this may run from inside a button's own click handler.
    if (b) b->deleteLater();
  }
  buttons.clear();
  QWidget* client = AfxClientWidgetFromHandle(m_hWnd);
  // Before the window exists, no widgets are made, but the button array is kept for the next
  // Rebuild.
  if (client) {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      const Button& b = m_buttons[i];
      if (b.nStyle & TBBS_SEPARATOR) {
        // A null entry keeps widget indices equal to button indices.
        buttons.emplace_back();
        continue;
      }
      auto* q = new CBarButton(client, m_hWnd, b.nID);
      q->setAutoRaise(true);
      q->setFocusPolicy(Qt::NoFocus);
      q->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
      if (b.iImage >= 0 && static_cast<size_t>(b.iImage) < m_pBarImpl->images.size()) {
        q->setIcon(m_pBarImpl->images[b.iImage]);
      }
      // The order is: button text under the icon, then the style's standard picture when there is
      // no image, then the command's tip text so the button stays usable.
      if (!b.strText.IsEmpty()) {
        q->setText(AfxUiText(b.strText));
        q->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      } else if (q->icon().isNull() && !StandardIcon(b.nID).isNull()) {
        q->setIcon(StandardIcon(b.nID));
      } else if (q->icon().isNull()) {
        // No image: the button shows the command's tip so it stays usable.
        CString tip = StringOf(b.nID);
        int nl = tip.Find('\n');
        // The tip is the part of the command string after the first newline, or the whole string
        // when there is none.
        q->setText(AfxUiText(nl >= 0 ? tip.Mid(nl + 1) : tip));
      }
      if (m_dwStyle & CBRS_TOOLTIPS) {
        CString tip = StringOf(b.nID);
        int nl = tip.Find('\n');
        if (nl >= 0) q->setToolTip(AfxUiText(tip.Mid(nl + 1)));
      }
      q->setEnabled(!(b.nStyle & TBBS_DISABLED));
      q->setCheckable((b.nStyle & (TBBS_CHECKBOX | TBBS_CHECKED)) != 0);
      q->setChecked((b.nStyle & TBBS_CHECKED) != 0);
      HWND hWndBar = m_hWnd;
      UINT id = b.nID;
      // The handler captures the bar's handle and command ID, not the bar, and looks the bar up on
      // each click. A bar that has gone is ignored. The command goes to the owner, or to the
      // parent frame when there is no owner.
      QObject::connect(q, &QToolButton::clicked, q, [hWndBar, id] {
        CWnd* bar = CWnd::FromHandle(hWndBar);
        if (!bar) return;
        CWnd* target = bar->GetOwner();
        if (!target) target = bar->GetParentFrame();
        if (target) target->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
      });
      q->show();
      buttons.emplace_back(q);
    }
  }
  LayoutButtons();
  if (m_pDockSite && m_hWnd) m_pDockSite->RecalcLayout();
}

void CToolBar::LayoutButtons() {
  auto& buttons = m_pBarImpl->buttons;
  // Only indices present in both arrays are placed, and null separator entries are skipped.
  for (size_t i = 0; i < buttons.size() && i < m_buttons.size(); ++i) {
    if (!buttons[i]) continue;
    CRect r;
    GetItemRect(static_cast<int>(i), &r);
    buttons[i]->setGeometry(r.left, r.top, r.Width(), r.Height());
  }
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  // The thickness is the larger of the fixed height and the button height plus 4 and the borders.
  // For example, 22 + 4 + 0 gives 26 unless SetHeight asked for more.
  int thickness = std::max(m_cyHeight, static_cast<int>(m_sizeButton.cy) + 4 + m_rectBorders.top + m_rectBorders.bottom);
  if (bHorz) size.cy = thickness;
  else size.cx = m_sizeButton.cx + 4;
  return size;
}

namespace {

class CToolCmdUI : public CCmdUI {
 public:
  CToolBar* bar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
    UINT next = bOn ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
    if (next != style) bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
  }
  void SetCheck(int nCheck) override {
    UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
    // SetCheck always makes the button checkable: 1 checks it, 2 makes it indeterminate, and
    // anything else clears it. SetText has no effect on toolbar buttons.
    UINT next = (style & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | TBBS_CHECKBOX;
    if (nCheck == 1) next |= TBBS_CHECKED;
    else if (nCheck == 2) next |= TBBS_INDETERMINATE;
    if (next != style) bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
  }
  void SetText(LPCTSTR) override {}
};

}  // namespace

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(m_buttons.size());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    const Button& b = m_buttons[state.m_nIndex];
    if (b.nStyle & TBBS_SEPARATOR) continue;
    state.m_nID = b.nID;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

void CToolBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  LayoutButtons();
}

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

// Dialog bar.

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
  // The window is created hidden, so the controls exist before it is first shown.
  if (!CWnd::CreateEx(0, nullptr, nullptr, (nStyle & ~WS_VISIBLE) | WS_CHILD, 0, 0, 0, 0,
                      pParentWnd ? pParentWnd->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)))) {
    return FALSE;
  }
  CDlgTemplate tmpl;
  if (!AfxLoadDialogTemplate(lpszTemplateName, tmpl)) {
    AfxTrace("Dialog bar template cannot be loaded\n");
    // A template that cannot be loaded destroys the window just made.
    DestroyWindow();
    return FALSE;
  }
  AfxCreateDialogControls(this, tmpl, m_items);
  m_sizeDefault = tmpl.size;
  // The owner is the parent, so the controls' commands reach it through WindowProc.
  SetOwner(pParentWnd);
  if (nStyle & WS_VISIBLE) ShowWindow(SW_SHOWNA);
  // With the template size now known, the frame lays out its bars again.
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  // The template size gives the bar's thickness. Unstretched, the bar is the template's size in
  // both directions.
  if (bHorz) size.cy = m_sizeDefault.cy;
  else size.cx = m_sizeDefault.cx;
  if (!bStretch) size = m_sizeDefault;
  return size;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // Each control's id is a command whose update handler may enable it.
  // Without a handler only push buttons (and buttons that do not check
  // themselves) go grey, as in the framework: edit fields, lists and
  // automatic check boxes stay usable.
  CCmdUI state;
  for (CWnd* child = GetTopWindow(); child; child = child->GetNextWindow()) {
    state.m_pOther = child;
    state.m_nID = static_cast<UINT>(child->GetDlgCtrlID());
    // Controls with ID 0, -1 or 0xFFFF have no command to update.
    if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1) || state.m_nID == 0xFFFF) continue;
    // Controls with IDs from 0xF000 up are never disabled for lack of a handler.
    BOOL bDisable = bDisableIfNoHndler && child->GetDlgCtrlID() < 0xF000;
    if (bDisable) {
      auto code = static_cast<UINT>(child->SendMessage(WM_GETDLGCODE));
      // The low four bits of a button's style are its type.
      DWORD type = child->GetStyle() & 0x0F;
      if (!(code & DLGC_BUTTON) || type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_GROUPBOX ||
          type == BS_AUTORADIOBUTTON) {
        bDisable = FALSE;
      }
    }
    state.DoUpdate(pTarget, bDisable);
  }
}

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
END_MESSAGE_MAP()
