/*
 * Implements the static control class on a QLabel. A factory builds a CStaticWidget from the
 * creation style and text, and StaticProc maps text, image, dialog-code and enable messages onto
 * it. The type bits of the style decide once at creation whether the widget shows text, a picture,
 * a frame, a filled rectangle or asks the parent to draw it. A text static keeps its raw text, so
 * that mnemonic marks can be shown or stripped when AfxSetStaticBuddy later gives it a buddy or
 * takes it away. Image handles set by message are kept as widget properties, so that the get
 * messages can hand them back.
 */
#include "platform/ui/Static.h"

#include <QLabel>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/ui/Button.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/MenuPrivate.h"

namespace {

class CStaticWidget : public QLabel {
 public:
  CStaticWidget(QWidget* parent, HWND hWnd, DWORD style) : QLabel(parent), m_hWnd(hWnd), m_style(style) {
    DWORD type = style & SS_TYPEMASK;
    setTextFormat(Qt::PlainText);
    Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    // Pictures sit top left whatever alignment bits the style carries, overriding the text
    // alignment set just above.
    if (type == SS_ICON || type == SS_BITMAP) setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (style & SS_SUNKEN) setFrameStyle(QFrame::Panel | QFrame::Sunken);
    switch (type) {
      case SS_ETCHEDHORZ:
        setFrameStyle(QFrame::HLine | QFrame::Sunken);
        break;
      case SS_ETCHEDVERT:
        setFrameStyle(QFrame::VLine | QFrame::Sunken);
        break;
      case SS_ETCHEDFRAME:
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        break;
      case SS_BLACKFRAME:
      case SS_GRAYFRAME:
      case SS_WHITEFRAME:
        setFrameStyle(QFrame::Box | QFrame::Plain);
        break;
      default:
        break;
    }
    // Without SS_NOTIFY, clicks pass through to what lies beneath, so the mouse handlers below
    // never fire.
    if (!(style & SS_NOTIFY)) setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void SetPlatformText(const QString& text) {
    DWORD type = m_style & SS_TYPEMASK;
    // For an icon or bitmap static the text names a resource. If it cannot be loaded, the current
    // picture stays.
    if (type == SS_ICON || type == SS_BITMAP) {
      QPixmap p;
      if (AfxLoadResourceImage(AfxTextFromQt(text), &p)) SetPicture(p);
      return;
    }
    // Frames, rectangles and owner-drawn statics ignore text, and m_text is left unchanged.
    if (!IsText()) return;
    // A label shows its mnemonic only with a buddy; without one the marks
    // are taken out.
    setText((m_style & SS_NOPREFIX) ? text : (buddy() ? text : StripMnemonics(text)));
    // m_text keeps the '&' marks so that ResolveBuddy can restore or strip them later.
    m_text = text;
    UpdateWrap();
  }
  // Text statics wrap at their right edge, as the platform's do; a text
  // that fits is left on one line.
  void UpdateWrap() {
    DWORD type = m_style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return;
    int widest = 0;
    for (const QString& line : StripMnemonics(m_text).split(QLatin1Char('\n')))
      widest = std::max(widest, fontMetrics().horizontalAdvance(line));
    setWordWrap(widest > contentsRect().width());
  }
  void ResolveBuddy(QWidget* buddy) {
    if (!IsText() || (m_style & SS_NOPREFIX)) return;
    setBuddy(buddy);
    // A null buddy strips the marks again.
    setText(buddy ? m_text : StripMnemonics(m_text));
  }
  void SetPicture(const QPixmap& p) {
    setPixmap(p);
    // An icon static without SS_REALSIZEIMAGE takes the picture's size; a bitmap static keeps its
    // own size.
    if (!(m_style & SS_REALSIZEIMAGE) && !p.isNull() && (m_style & SS_TYPEMASK) == SS_ICON) resize(p.size());
  }
  bool IsText() const {
    DWORD type = m_style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
  }

  static QString StripMnemonics(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
      // Each '&' is dropped and the character after it kept, so "Save &As" gives "Save As" and
      // "&&" gives "&". A final '&' with nothing after it stays.
      if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
      out += s[i];
    }
    return out;
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    // A new width can change whether the text needs wrapping.
    UpdateWrap();
  }
  void paintEvent(QPaintEvent* e) override {
    DWORD type = m_style & SS_TYPEMASK;
    if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
      QPainter p(this);
      // The palette stands in for the three colours: window text for black, mid for gray, base for
      // white.
      p.fillRect(rect(), type == SS_BLACKRECT ? palette().windowText() : type == SS_GRAYRECT ? palette().mid() : palette().base());
      return;
    }
    if (type != SS_OWNERDRAW) {
      QLabel::paintEvent(e);
      return;
    }
    QPainter painter(this);
    CWnd* pWnd = CWnd::FromHandle(m_hWnd);
    HWND parent = ::GetParent(m_hWnd);
    if (!pWnd || !parent) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(pWnd->GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    if (!isEnabled()) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = m_hWnd;
    // The parent draws through an HDC tied to this painter, which is valid only while the scope
    // lives, so the message below must be sent inside it.
    CControlPaintScope scope(m_hWnd, this, &painter);
    dis.hDC = scope.DC();
    dis.rcItem = RECT{0, 0, width(), height()};
    ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    // Only a left-button release notifies a click; a double-click notifies with any button.
    if ((m_style & SS_NOTIFY) && e->button() == Qt::LeftButton) AfxNotifyParent(m_hWnd, STN_CLICKED);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLabel::mouseDoubleClickEvent(e);
    if (m_style & SS_NOTIFY) AfxNotifyParent(m_hWnd, STN_DBLCLK);
  }

 private:
  HWND m_hWnd;
  DWORD m_style;
  QString m_text;
};

void StaticFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  auto* w = new CStaticWidget(AfxControlParentWidget(cs), pWnd->m_hWnd, static_cast<DWORD>(cs.style));
  w->SetPlatformText(AfxTextToQt(cs.lpszName));
  AfxSetWindowWidgets(pWnd, w, w);
}

LRESULT StaticProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  auto* w = AfxControlWidget<CStaticWidget>(pWnd->m_hWnd);
  if (!w) return 0;
  *pHandled = TRUE;
  switch (message) {
    case WM_SETTEXT:
      w->SetPlatformText(AfxTextToQt(reinterpret_cast<LPCSTR>(lParam)));
      *pHandled = FALSE;
      return TRUE;
    case STM_SETICON:
    case STM_SETIMAGE: {
      // STM_SETIMAGE with IMAGE_ICON is treated like STM_SETICON; any other image type is read as
      // a bitmap.
      bool icon = message == STM_SETICON || wParam == IMAGE_ICON;
      HANDLE h = message == STM_SETICON ? reinterpret_cast<HANDLE>(wParam) : reinterpret_cast<HANDLE>(lParam);
      QPixmap p;
      if (icon) {
        QIcon qi = AfxQIconOf(reinterpret_cast<HICON>(h));
        // An icon is rendered at 32 by 32 pixels.
        if (!qi.isNull()) p = qi.pixmap(32, 32);
      } else {
        AfxImageFromHandle(h, IMAGE_BITMAP, &p);
      }
      const char* key = icon ? "afxIcon" : "afxBitmap";
      // The old handle of the same kind is returned, or 0 if there was none. Icon and bitmap
      // handles are stored apart, so setting one leaves the other's handle stored even though the
      // picture shown is replaced.
      LRESULT old = w->property(key).value<qintptr>();
      w->setProperty(key, QVariant::fromValue(reinterpret_cast<qintptr>(h)));
      w->SetPicture(p);
      return old;
    }
    case STM_GETICON:
      return w->property("afxIcon").value<qintptr>();
    case STM_GETIMAGE:
      return w->property(wParam == IMAGE_ICON ? "afxIcon" : "afxBitmap").value<qintptr>();
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ENABLE:
      // Enable and disable notifications go out only with SS_NOTIFY, and the message still reaches
      // the default processing.
      if (pWnd->GetStyle() & SS_NOTIFY) AfxNotifyParent(pWnd->m_hWnd, wParam ? STN_ENABLE : STN_DISABLE);
      *pHandled = FALSE;
      return 0;
    default:
      *pHandled = FALSE;
      return 0;
  }
}

}  // namespace

void AfxRegisterStaticClass() { AfxRegisterWindowClass(WC_STATIC, StaticFactory, StaticProc); }

void AfxSetStaticBuddy(HWND hStatic, HWND hBuddy) {
  // A handle that is not a static of this class is ignored.
  if (auto* w = AfxControlWidget<CStaticWidget>(hStatic)) w->ResolveBuddy(AfxWidgetFromHandle(hBuddy));
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The control classes must be registered before a window of class WC_STATIC can be created.
  AfxRegisterControlClasses();
  return CWnd::Create(WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
}
