/*
 * Emulates the single program-wide caret with one global Caret record and a CaretWidget placed as
 * a child of the owner's client widget. CreateCaret replaces any earlier caret. Each call that
 * changes position, hide count or blink time then calls Update, which moves the widget and either
 * shows it blinking or stops and hides it. The hide counter starts at 1, so a new caret stays
 * hidden until one ShowCaret.
 */
#include "platform/gdi/Caret.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/gdi/GdiPrivate.h"

namespace {

// The caret's picture: a small child widget over the owner's client area.
class CaretWidget : public QWidget {
 public:
  explicit CaretWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Each tick flips m_on and repaints; paintEvent draws nothing while m_on is false, which makes
    // the blink.
    connect(&m_timer, &QTimer::timeout, this, [this] {
      m_on = !m_on;
      update();
    });
  }
  void SetShape(const QImage& shape, bool grey) {
    m_shape = shape;
    m_grey = grey;
  }
  void Blink(int ms) {
    // Starting with m_on true draws the caret at once after a move or show, instead of on the next
    // tick; a blink time of 0 starts no timer.
    m_on = true;
    if (ms > 0) m_timer.start(ms);
    update();
  }
  void Stop() { m_timer.stop(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_on) return;
    QPainter p(this);
    if (!m_shape.isNull()) {
      p.drawImage(0, 0, m_shape);
    } else {
      p.fillRect(rect(), m_grey ? QColor(128, 128, 128) : palette().color(QPalette::Text));
    }
  }

 private:
  QTimer m_timer;
  QImage m_shape;
  bool m_grey = false;
  bool m_on = true;
};

struct Caret {
  HWND owner = nullptr;
  QSize size;
  QPoint pos;
  // The caret is visible only at 0; each HideCaret adds one and each ShowCaret takes one away.
  int hideCount = 1;
  QPointer<CaretWidget> widget;
};

Caret* g_caret = nullptr;
UINT g_blinkTime = 530;

void Update() {
  // The widget is absent when the owner had no client widget, or when it was destroyed with its
  // parent; the QPointer then reads null.
  if (!g_caret || !g_caret->widget) return;
  CaretWidget* w = g_caret->widget;
  w->setGeometry(QRect(g_caret->pos, g_caret->size));
  if (g_caret->hideCount == 0) {
    w->show();
    w->raise();
    w->Blink(int(g_blinkTime));
  } else {
    w->Stop();
    w->hide();
  }
}

}  // namespace

BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight) {
  if (!hWnd) return FALSE;
  DestroyCaret();
  g_caret = new Caret;
  g_caret->owner = hWnd;
  QImage shape;
  // The handle value 1 asks for a grey caret and is not looked up as a bitmap object.
  const bool grey = reinterpret_cast<uintptr_t>(hBitmap) == 1;
  if (hBitmap && !grey)
    if (auto* b = gdi::ObjAs<gdi::BitmapObj>(hBitmap, gdi::ObjKind::Bitmap)) shape = b->image.copy();
  // A bitmap gives its own size; otherwise zero or negative sizes become 1, so CreateCaret(h,
  // NULL, 0, 16) gives a 1x16 caret.
  g_caret->size = !shape.isNull() ? shape.size() : QSize(nWidth > 0 ? nWidth : 1, nHeight > 0 ? nHeight : 1);
  if (QWidget* client = gdi::ClientWidget(hWnd)) {
    g_caret->widget = new CaretWidget(client);
    g_caret->widget->SetShape(shape, grey);
  }
  Update();
  return TRUE;
}

BOOL DestroyCaret() {
  if (!g_caret) return FALSE;
  // data() is null if no widget was made or it is already gone, and deleting null does nothing.
  delete g_caret->widget.data();
  delete g_caret;
  g_caret = nullptr;
  return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
  // Refusing at 0 keeps the counter from going negative, so extra ShowCarets do not pile up.
  if (!g_caret || (hWnd && hWnd != g_caret->owner) || g_caret->hideCount == 0) return FALSE;
  --g_caret->hideCount;
  Update();
  return TRUE;
}

BOOL HideCaret(HWND hWnd) {
  if (!g_caret || (hWnd && hWnd != g_caret->owner)) return FALSE;
  ++g_caret->hideCount;
  Update();
  return TRUE;
}

BOOL SetCaretPos(int X, int Y) {
  if (!g_caret) return FALSE;
  g_caret->pos = QPoint(X, Y);
  Update();
  return TRUE;
}

BOOL GetCaretPos(LPPOINT lpPoint) {
  if (!g_caret || !lpPoint) return FALSE;
  *lpPoint = POINT{g_caret->pos.x(), g_caret->pos.y()};
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_blinkTime; }

BOOL SetCaretBlinkTime(UINT uMSeconds) {
  g_blinkTime = uMSeconds;
  Update();
  return TRUE;
}

BOOL AfxIsCaretVisible() { return g_caret && g_caret->hideCount == 0; }
