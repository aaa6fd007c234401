#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/Frame.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WndClasses.h"

namespace {

// Under an X server without a window manager a request to maximize is never
// carried out; the layer then gives the window the screen's free area. The
// offscreen platform maximizes by itself (it cannot leave a window
// unmaximized), so the placement is checked as a table and the whole path
// as far as the offscreen platform goes.
TEST(Maximize, AWindowLeftSmallGetsTheFreeAreaLessItsFrame) {
  const QRect avail(0, 30, 1024, 738);  // a panel at the top
  struct Case {
    QRect frame, inner;
    bool moved;
    QRect target;
  } cases[] = {
      {QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), true, QRect(0, 30, 1024, 738)},
      {QRect(10, 10, 800, 600), QRect(14, 34, 792, 572), true, QRect(4, 54, 1016, 710)},
      {QRect(0, 30, 1024, 738), QRect(4, 54, 1016, 710), false, QRect()},
  };
  for (const Case& c : cases) {
    QRect target;
    EXPECT_EQ(AfxMaximizedGeometry(c.frame, c.inner, avail, &target), c.moved);
    if (c.moved) {
      EXPECT_EQ(target, c.target);
    }
  }
}

TEST(Maximize, AMaximizedFrameFillsTheScreenAndSaysSo) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW));
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  QApplication::processEvents();
  QWidget* w = AfxWidgetFromHandle(frame->m_hWnd);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
  EXPECT_TRUE(frame->IsZoomed());
  CRect client;
  frame->GetClientRect(&client);
  EXPECT_EQ(client.Width(), w->geometry().width());
  frame->DestroyWindow();
}

}  // namespace

namespace {

// A dialog shown while its owner waits to be maximized (no window manager
// has resized it yet) is centred on the area the owner will fill, not on
// the owner's old rectangle.
TEST(Maximize, CentringOnAnOwnerAskedToMaximizeUsesTheScreensFreeArea) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  QWidget* w = AfxWidgetFromHandle(frame->m_hWnd);
  ASSERT_NE(w, nullptr);
  CWnd popup;
  ASSERT_TRUE(popup.CreateEx(0, nullptr, "Login", WS_POPUP, 0, 0, 100, 60, frame->m_hWnd, nullptr));
  popup.SetOwner(frame);
  CRect rc;

  popup.CenterWindow();
  popup.GetWindowRect(&rc);
  CRect owner;
  frame->GetWindowRect(&owner);
  EXPECT_EQ(rc.CenterPoint(), owner.CenterPoint());

  // Asked to maximize, still at its old size.
  w->setWindowState(Qt::WindowMaximized);
  ASSERT_LT(w->frameGeometry().width(), 400);
  popup.CenterWindow();
  popup.GetWindowRect(&rc);
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(rc.CenterPoint(), CPoint(avail.left() + (avail.width() - 100) / 2 + 50,
                                     avail.top() + (avail.height() - 60) / 2 + 30));
  popup.DestroyWindow();
  frame->DestroyWindow();
}

}  // namespace
