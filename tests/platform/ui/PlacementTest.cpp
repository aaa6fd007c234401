#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <vector>

#include "platform/ui/Frame.h"
#include "platform/ui/WidgetBridge.h"

namespace {

std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A top-level window's rectangle is its frame's for both SetWindowPos and
// GetWindowRect: what one reads, the other takes back unchanged.
TEST(Placement, ATopLevelWindowTakesTheRectangleItGives) {
  CWnd popup;
  ASSERT_TRUE(popup.CreateEx(0, nullptr, "IRC Connection", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 50, 310, 200,
                             nullptr, nullptr));
  popup.ShowWindow(SW_SHOW);
  QApplication::processEvents();
  QWidget* w = AfxWidgetFromHandle(popup.m_hWnd);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->frameGeometry(), w->geometry()) << "the platform draws no frame: nothing to check";

  struct Case {
    const char* name;
    int x, y, cx, cy;
    UINT flags;
    RECT expected;
  } cases[] = {
      {"move and size", 100, 80, 320, 240, 0, {100, 80, 420, 320}},
      {"size only", 0, 0, 300, 150, SWP_NOMOVE, {100, 80, 400, 230}},
      {"move only", 60, 70, 0, 0, SWP_NOSIZE, {60, 70, 360, 220}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    popup.SetWindowPos(nullptr, c.x, c.y, c.cx, c.cy, c.flags | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect rect;
    popup.GetWindowRect(&rect);
    EXPECT_EQ(Edges(rect), Edges(c.expected));
  }

  // A dialog that folds and unfolds by its own rectangle keeps its width.
  CRect start;
  popup.GetWindowRect(&start);
  for (int i = 0; i < 20; ++i) {
    CRect rect;
    popup.GetWindowRect(&rect);
    popup.SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() + (i % 2 ? -40 : 40),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CRect end;
  popup.GetWindowRect(&end);
  EXPECT_EQ(Edges(end), Edges(start));
  popup.DestroyWindow();
}

}  // namespace
