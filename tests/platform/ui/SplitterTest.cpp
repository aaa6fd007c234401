#include <gtest/gtest.h>

#include "platform/ui/Frame.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/View.h"

namespace {

class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

// Two columns; the right one holds a splitter of two rows, as a
// three-pane reader window is built.
class CThreePaneFrame : public CFrameWnd {
 public:
  CSplitterWnd m_wndOuter;
  CSplitterWnd m_wndInner;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!m_wndOuter.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_wndOuter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(150, 0), pContext)) return FALSE;
    if (!m_wndInner.CreateStatic(&m_wndOuter, 2, 1, WS_CHILD | WS_VISIBLE, m_wndOuter.IdFromRowCol(0, 1)))
      return FALSE;
    return m_wndInner.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(0, 100), pContext) &&
           m_wndInner.CreateView(1, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), pContext);
  }
};

CRect PaneRect(CWnd* pPane, CWnd* pFrame) {
  CRect rc;
  pPane->GetWindowRect(&rc);
  pFrame->ScreenToClient(&rc);
  return rc;
}

TEST(Splitter, NestedSplitterFillsItsPaneAndFollowsRowAndColumnInfo) {
  auto* frame = new CThreePaneFrame;
  CCreateContext context;
  ASSERT_TRUE(frame->Create(nullptr, "Reader", WS_OVERLAPPEDWINDOW, CRect(0, 0, 606, 406), nullptr, nullptr,
                            0, &context));
  frame->ShowWindow(SW_SHOW);
  CRect client, window;
  frame->GetClientRect(&client);
  frame->GetWindowRect(&window);
  frame->MoveWindow(0, 0, window.Width() + (606 - client.Width()), window.Height() + (406 - client.Height()));
  frame->RecalcLayout();
  frame->GetClientRect(&client);
  ASSERT_EQ(client.Size(), CSize(606, 406));

  CSplitterWnd& outer = frame->m_wndOuter;
  CSplitterWnd& inner = frame->m_wndInner;
  EXPECT_EQ(outer.GetPane(0, 1), &inner);
  EXPECT_EQ(inner.GetDlgCtrlID(), outer.IdFromRowCol(0, 1));
  EXPECT_EQ(inner.IdFromRowCol(1, 0), AFX_IDW_PANE_FIRST + 16);

  // Bars are 6 pixels wide: 150 | 6 | 450, and inside 100 / 6 / 300.
  struct Case {
    CWnd* pane;
    CRect rect;
  };
  const Case layout[] = {{outer.GetPane(0, 0), CRect(0, 0, 150, 406)},
                         {&inner, CRect(156, 0, 606, 406)},
                         {inner.GetPane(0, 0), CRect(156, 0, 606, 100)},
                         {inner.GetPane(1, 0), CRect(156, 106, 606, 406)}};
  for (const Case& c : layout) {
    ASSERT_NE(c.pane, nullptr);
    EXPECT_EQ(PaneRect(c.pane, frame), c.rect) << c.pane->GetDlgCtrlID();
  }
  int cur = -1, min = -1;
  inner.GetRowInfo(1, cur, min);
  EXPECT_EQ(cur, 300);
  outer.GetColumnInfo(1, cur, min);
  EXPECT_EQ(cur, 450);

  // New ideal sizes take effect at the next layout; an ideal size below
  // the minimum hides the pane, and a pane left with less than its minimum
  // gives its room to the one before.
  struct InfoCase {
    int ideal, min;
    int top, bottom;  // current sizes after the layout
  };
  const InfoCase rows[] = {{250, 10, 250, 150}, {5, 10, 0, 400}, {390, 0, 400, 0}};
  for (const InfoCase& c : rows) {
    inner.SetRowInfo(0, c.ideal, c.min);
    inner.SetRowInfo(1, 0, 20);
    inner.RecalcLayout();
    int top = -1, bottom = -1;
    inner.GetRowInfo(0, top, min);
    inner.GetRowInfo(1, bottom, min);
    EXPECT_EQ(top, c.top) << "ideal " << c.ideal;
    EXPECT_EQ(bottom, c.bottom) << "ideal " << c.ideal;
  }
  outer.SetColumnInfo(0, 200, 10);
  outer.RecalcLayout();
  EXPECT_EQ(PaneRect(&inner, frame), CRect(206, 0, 606, 406));
  frame->DestroyWindow();
}

}  // namespace
