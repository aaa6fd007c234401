#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "platform/gdi/Caret.h"
#include "platform/gdi/Window.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/Wnd.h"

namespace {

// A window that paints a blue square and a line in its paint handler.
class CPaintedWnd : public CWnd {
 public:
  int paints = 0;
  CRect paintRect;
  CRect clipBox;
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    ++paints;
    paintRect = dc.m_ps.rcPaint;
    dc.GetClipBox(&clipBox);
    CBrush blue(RGB(0, 0, 255));
    CRect square(10, 10, 30, 30);
    dc.FillRect(&square, &blue);
    dc.MoveTo(0, 40);
    dc.LineTo(50, 40);
    // A pattern far taller than the window (a long table cell's
    // background) fills what shows.
    CBrush green(RGB(0, 255, 0));
    CBrush* pOld = dc.SelectObject(&green);
    dc.PatBlt(60, -100000000, 40, 200000000, PATCOPY);
    dc.SelectObject(pOld);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WindowDc, PaintDcDrawsThroughThePaintEvent) {
  CPaintedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "painted", WS_OVERLAPPEDWINDOW, 0, 0, 120, 80, nullptr, nullptr));
  QWidget* client = AfxClientWidgetFromHandle(wnd.m_hWnd);
  ASSERT_NE(client, nullptr);
  const QImage shot = client->grab().toImage();
  ASSERT_GT(wnd.paints, 0);
  EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(0, 0, 255));
  EXPECT_NE(QColor(shot.pixel(31, 20)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(shot.pixel(49, 40)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(80, 20)), QColor(0, 255, 0));
  EXPECT_FALSE(wnd.paintRect.IsRectEmpty());
  EXPECT_EQ(wnd.clipBox, wnd.paintRect);

  // Outside a paint event a client context measures but draws nothing.
  {
    CClientDC dc(&wnd);
    EXPECT_NE(dc.m_hDC, nullptr);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_GT(dc.GetTextExtent("abc", 3).cx, 0);
    dc.MoveTo(0, 0);
    EXPECT_TRUE(dc.LineTo(10, 0));
  }

  // The caret lives over the window's client area.
  ASSERT_TRUE(CreateCaret(wnd.m_hWnd, nullptr, 2, 12));
  SetCaretPos(5, 6);
  ShowCaret(wnd.m_hWnd);
  const QWidget* caret = nullptr;
  for (const QObject* o : client->children())
    if (const auto* w = qobject_cast<const QWidget*>(o); w && w->geometry() == QRect(5, 6, 2, 12)) caret = w;
  ASSERT_NE(caret, nullptr);
  EXPECT_TRUE(caret->isVisibleTo(client));
  DestroyCaret();
  wnd.DestroyWindow();
}

}  // namespace
