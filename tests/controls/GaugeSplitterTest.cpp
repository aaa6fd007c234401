/*
 * Tests a status bar that can draw one pane as a red progress gauge, and a splitter that raises
 * rows and columns that fall below a minimum size. The gauge fixture builds a frame whose status
 * bar has two separator panes. MakeGauge turns pane 1 into a 101-pixel gauge, and RedSpan counts
 * pure red pixels across a pane's middle line in a grab of the bar's widget. The splitter tests
 * build a frame holding a static splitter of CPaneView panes at an exact client size. They set
 * sizes, lay them out with the base CSplitterWnd::RecalcLayout, and then compare the result of the
 * derived RecalcLayout.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <vector>

#include "controls/GaugeBar.h"
#include "controls/MinPaneSplitterWnd.h"
#include "platform/ui/Frame.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetBridge.h"

namespace {

// Counts DrawItem calls so a test can tell whether SetPercent led to a repaint, and exposes the
// stored m_nPercent through Percent.
class CCountingGauge : public CGaugeBar {
 public:
  int m_nDrawn = 0;
  int Percent() const { return m_nPercent; }
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override {
    ++m_nDrawn;
    CGaugeBar::DrawItem(lpDrawItemStruct);
  }
};

class CGaugeFrame : public CFrameWnd {
 public:
  CCountingGauge m_bar;
  BOOL m_bGauge = TRUE;
  // Creates the status bar with two panes after the base frame. If either step fails it returns
  // -1, so the frame's Create fails and the ASSERT in SetUp stops the test.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    static const UINT panes[] = {0, 0};  // ID_SEPARATOR
    if (!m_bar.Create(this) || !m_bar.SetIndicators(panes, 2)) return -1;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CGaugeFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class GaugeBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pFrame = new CGaugeFrame;
    ASSERT_TRUE(m_pFrame->Create(nullptr, "Transfer", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 200)));
    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->RecalcLayout();
    // Painting at once needs a window on the screen.
    QCoreApplication::processEvents();
  }
  void TearDown() override { m_pFrame->DestroyWindow(); }
  // The gauge pane as the FTP window makes it: pane 1, 101 pixels wide.
  void MakeGauge() {
    UINT nID = 0, nStyle = 0;
    int cx = 0;
    m_pFrame->m_bar.GetPaneInfo(1, nID, nStyle, cx);
    // The pane's rectangle comes out 4 pixels wider than the width passed here: asking for 97
    // yields the 101 that the assertion checks. The pane keeps its ID and style and gains
    // SBPS_GAUGE.
    m_pFrame->m_bar.SetPaneInfo(1, nID, nStyle | SBPS_GAUGE, 97);
    CRect rc;
    m_pFrame->m_bar.GetItemRect(1, &rc);
    ASSERT_EQ(rc.Width(), 101);
  }
  // The red pixels across the middle of a pane.
  int RedSpan(int nPane) {
    CRect rc;
    m_pFrame->m_bar.GetItemRect(nPane, &rc);
    // The item rectangle is used directly as image coordinates, so it is in the same coordinates
    // as the grab of the bar's widget.
    QImage shot = AfxWidgetFromHandle(m_pFrame->m_bar.m_hWnd)->grab().toImage();
    int red = 0;
    for (int x = rc.left; x < rc.right; ++x)
      if (shot.pixelColor(x, rc.top + rc.Height() / 2) == QColor(255, 0, 0)) ++red;
    return red;
  }
  CGaugeFrame* m_pFrame = nullptr;
};

TEST_F(GaugeBarTest, OnlyAChangeOfThePercentageRepaints) {
  MakeGauge();
  CCountingGauge& bar = m_pFrame->m_bar;
  // Flushes any pending paint so the draws counted in the steps below come only from SetPercent.
  bar.UpdateWindow();
  // 101 and -1 are outside 0..100, so they leave the stored 0 and cause no draw. Setting the value
  // already stored (50 twice, 0 twice) does not repaint either; only a real change does.
  struct Step {
    int percent;
    int stored;
    bool repainted;
  } steps[] = {
      {0, 0, false},   {101, 0, false}, {-1, 0, false}, {50, 50, true},
      {50, 50, false}, {0, 0, true},    {0, 0, false},  {100, 100, true},
  };
  for (const Step& s : steps) {
    // Reset for each step, so each expectation sees only the draws of its own SetPercent call.
    bar.m_nDrawn = 0;
    bar.SetPercent(s.percent);
    EXPECT_EQ(bar.Percent(), s.stored) << s.percent;
    EXPECT_EQ(bar.m_nDrawn > 0, s.repainted) << s.percent;
  }
}

TEST_F(GaugeBarTest, HalfWayFillsHalfThePane) {
  MakeGauge();
  m_pFrame->m_bar.SetPercent(50);
  // Half of the 101-pixel pane is 50 pixels after integer truncation. Pane 0 is not a gauge and
  // shows no red.
  EXPECT_EQ(RedSpan(1), 50);
  EXPECT_EQ(RedSpan(0), 0);
  m_pFrame->m_bar.SetPercent(100);
  EXPECT_EQ(RedSpan(1), 101);
  // The pane's text is drawn over the bar; the pane stays a gauge.
  EXPECT_TRUE(m_pFrame->m_bar.SetPaneText(1, "Receiving", TRUE));
  m_pFrame->m_bar.SetPercent(50);
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR"))
    AfxWidgetFromHandle(m_pFrame->m_bar.m_hWnd)->grab().save(QString(dir) + "/gauge.png");
  m_pFrame->m_bar.SetPercent(100);
  EXPECT_NE(m_pFrame->m_bar.GetPaneStyle(1) & SBPS_OWNERDRAW, 0u);
  // The text now covers part of the full bar, so some but not all of the 101 pixels stay red.
  int red = RedSpan(1);
  EXPECT_LT(red, 101);
  EXPECT_GT(red, 0);
  // There is no pane 5, so SetPaneText fails.
  EXPECT_FALSE(m_pFrame->m_bar.SetPaneText(5, "none", TRUE));
}

// With no pane marked SBPS_GAUGE, SetPercent still stores the value but nothing is drawn and no
// red appears.
TEST_F(GaugeBarTest, ABarWithoutAGaugePaneDrawsNoBar) {
  CCountingGauge& bar = m_pFrame->m_bar;
  bar.m_nDrawn = 0;
  bar.SetPercent(60);
  EXPECT_EQ(bar.Percent(), 60);
  EXPECT_EQ(RedSpan(0) + RedSpan(1), 0);
  EXPECT_EQ(bar.m_nDrawn, 0);
}

class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

class CSplitFrame : public CFrameWnd {
 public:
  CMinPaneSplitterWnd m_wndSplit;
  int m_nRows = 3;
  int m_nCols = 1;
  // Makes an m_nRows by m_nCols static splitter with a CPaneView in each cell. Any failed creation
  // returns FALSE, which fails the frame's Create.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!m_wndSplit.CreateStatic(this, m_nRows, m_nCols)) return FALSE;
    for (int r = 0; r < m_nRows; ++r)
      for (int c = 0; c < m_nCols; ++c)
        if (!m_wndSplit.CreateView(r, c, RUNTIME_CLASS(CPaneView), CSize(100, 100), pContext)) return FALSE;
    return TRUE;
  }
};

// A frame whose client area is cx by cy.
CSplitFrame* MakeSplitFrame(int rows, int cols, int cx, int cy) {
  auto* frame = new CSplitFrame;
  frame->m_nRows = rows;
  frame->m_nCols = cols;
  CCreateContext context;
  if (!frame->Create(nullptr, "Split", WS_OVERLAPPEDWINDOW, CRect(0, 0, cx, cy), nullptr, nullptr, 0,
                     &context))
    return nullptr;
  frame->ShowWindow(SW_SHOW);
  CRect client;
  frame->GetClientRect(&client);
  // Grows the outer size by the non-client difference so that the client area is exactly cx by cy.
  // For example, if a 300-wide window had a 284-wide client, the window becomes 316 wide.
  frame->MoveWindow(0, 0, cx + (cx - client.Width()), cy + (cy - client.Height()));
  frame->RecalcLayout();
  return frame;
}

struct Sizes {
  std::vector<int> cur;
  std::vector<int> ideal;
};

// Collects each row's current size and its nIdealSize. The ideal size is read from m_rowInfo
// because GetRowInfo reports only the current and minimum sizes.
Sizes Rows(CSplitterWnd& s) {
  Sizes out;
  for (int i = 0; i < s.GetRowCount(); ++i) {
    int cur = 0, min = 0;
    s.GetRowInfo(i, cur, min);
    out.cur.push_back(cur);
    out.ideal.push_back(s.m_rowInfo[static_cast<size_t>(i)].nIdealSize);
  }
  return out;
}

TEST(MinPaneSplitter, ARowBelowTheMinimumTakesItsDeficitFromTheOthers) {
  const int kMin = CMinPaneSplitterWnd::RowMinimum();
  ASSERT_GT(kMin, 10);
  EXPECT_GT(CMinPaneSplitterWnd::ColumnMinimum(), 10);
  CSplitFrame* frame = MakeSplitFrame(3, 1, 300, 400);
  ASSERT_NE(frame, nullptr);
  CMinPaneSplitterWnd& split = frame->m_wndSplit;
  // The deficit is split between the two other rows by integer division: 5 gives 2 each, 1 gives
  // 0, and 6 gives 3. Row 0 still ends exactly at kMin. Row 2's share is seen in its ideal size.
  struct Case {
    int deficit;
    int share;  // what each other row gives up
  } cases[] = {{5, 2}, {1, 0}, {6, 3}};
  for (const Case& c : cases) {
    split.SetRowInfo(0, kMin - c.deficit, 0);
    split.SetRowInfo(1, 100, 0);
    // The base layout applies no minimum, so before shows row 0 squeezed and row 1 at 100.
    split.CSplitterWnd::RecalcLayout();
    Sizes before = Rows(split);
    ASSERT_EQ(before.cur[0], kMin - c.deficit);
    ASSERT_EQ(before.cur[1], 100);
    split.RecalcLayout();
    Sizes after = Rows(split);
    EXPECT_EQ(after.cur[0], kMin) << c.deficit;
    EXPECT_EQ(after.cur[1], 100 - c.share) << c.deficit;
    EXPECT_EQ(after.ideal[2], before.cur[2] - c.share) << c.deficit;
  }
  // A row with nothing to give ends the adjustment.
  split.SetRowInfo(0, kMin - 5, 0);
  // Row 1 has 0 to give, so the adjustment stops and row 0 stays 5 below the minimum.
  split.SetRowInfo(1, 0, 0);
  split.CSplitterWnd::RecalcLayout();
  ASSERT_EQ(Rows(split).cur[1], 0);
  split.RecalcLayout();
  EXPECT_EQ(Rows(split).cur[0], kMin - 5);
  frame->DestroyWindow();
}

TEST(MinPaneSplitter, ASingleRowGetsTheMinimumAloneAndColumnsKeepTheirs) {
  const int kMin = CMinPaneSplitterWnd::RowMinimum();
  // The client is 8 pixels shorter than the minimum and there is no other row to take from, yet
  // the row's ideal size is still raised to kMin.
  CSplitFrame* frame = MakeSplitFrame(1, 2, 300, kMin - 8);
  ASSERT_NE(frame, nullptr);
  CMinPaneSplitterWnd& split = frame->m_wndSplit;
  // 120 is above the column minimum, so the column keeps both its current and its ideal size.
  split.SetColumnInfo(0, 120, 0);
  split.RecalcLayout();
  EXPECT_EQ(split.m_rowInfo[0].nIdealSize, kMin);
  int cur = 0, min = 0;
  split.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 120);
  EXPECT_EQ(split.m_colInfo[0].nIdealSize, 120);
  // A column squeezed below its minimum is raised the same way.
  split.SetColumnInfo(0, CMinPaneSplitterWnd::ColumnMinimum() - 4, 0);
  split.RecalcLayout();
  split.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, CMinPaneSplitterWnd::ColumnMinimum());
  frame->DestroyWindow();
}

}  // namespace
