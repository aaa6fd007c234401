/*
 * Builds an MDI frame with a toolbar and three-indicator status bar, opens a child frame holding
 * its own toolbar, one-pane status bar and a one-row, two-column splitter of views, then checks
 * the child's layout and saves a picture of the frame. The child's OnCreate makes its bars before
 * OnCreateClient splits the client area, and the test calls RecalcLayout before measuring so every
 * bar and pane has its final place. The frame is destroyed at the end and the message queue is
 * emptied.
 */
#include <gtest/gtest.h>

#include "platform/ui/Bars.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"

namespace {

// Six entries, the separator included, which is why both SetButtons calls pass 6.
const UINT kButtons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_SEPARATOR, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};
// The frame shows all three panes; the child passes a count of 1 and so has only the leading
// separator pane, which SetPaneText(0, ...) fills.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};

class CShotView : public CView {
  DECLARE_DYNCREATE(CShotView)
};
IMPLEMENT_DYNCREATE(CShotView, CView)

class CShotChild : public CMDIChildWnd {
 public:
  CSplitterWnd m_wndSplitter;
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;

  // The left column's ideal width of 120 is what the test later reads back from both the pane's
  // rectangle and GetColumnInfo.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!m_wndSplitter.CreateStatic(this, 1, 2)) return FALSE;
    return m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CShotView), CSize(120, 100), pContext) &&
           m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CShotView), CSize(200, 100), pContext);
  }
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIChildWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY)) return -1;
    m_wndToolBar.SetButtons(kButtons, 6);
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.SetIndicators(kIndicators, 1);
    m_wndStatusBar.SetPaneText(0, "Child status");
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CShotChild, CMDIChildWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class CShotFrame : public CMDIFrameWnd {
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.Create(this)) return -1;
    m_wndToolBar.SetButtons(kButtons, 6);
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.SetIndicators(kIndicators, 3);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CShotFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Screenshot, FrameWithBarsSplitterAndChild) {
  auto* frame = new CShotFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 560)));
  HMENU menu = AfxLoadMenuFromText(
      "POPUP \"&File\"\n MENUITEM \"E&xit\", 57665\nEND\nPOPUP \"&Window\"\n"
      " MENUITEM \"&Cascade\", 57650\nEND\n");
  frame->m_hMenuDefault = menu;
  ::SetMenu(frame->m_hWnd, menu);
  frame->ShowWindow(SW_SHOW);

  auto* child = new CShotChild;
  CCreateContext context;
  ASSERT_TRUE(child->Create(nullptr, "FTP", WS_CHILD | WS_OVERLAPPEDWINDOW, CRect(10, 10, 500, 330), frame,
                            &context));
  child->ActivateFrame(SW_SHOWNORMAL);
  frame->SetMessageText("Ready");
  frame->RecalcLayout();

  // The layout: bars at the edges, the splitter's panes side by side.
  CRect bar, status, client;
  child->m_wndToolBar.GetWindowRect(&bar);
  child->m_wndStatusBar.GetWindowRect(&status);
  child->GetClientRect(&client);
  EXPECT_GT(bar.Height(), 0);
  EXPECT_GT(status.Height(), 0);
  CWnd* left = child->m_wndSplitter.GetPane(0, 0);
  CWnd* right = child->m_wndSplitter.GetPane(0, 1);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  CRect l, r;
  left->GetWindowRect(&l);
  right->GetWindowRect(&r);
  EXPECT_EQ(l.Width(), 120);
  // The right pane starts just past the splitter bar, so the gap equals m_cxSplitter.
  EXPECT_EQ(r.left, l.right + child->m_wndSplitter.m_cxSplitter);
  // The panes fill exactly the height between the child's toolbar and its status bar.
  EXPECT_EQ(l.top, bar.bottom);
  EXPECT_EQ(l.bottom, status.top);
  int cxCur = 0, cxMin = 0;
  child->m_wndSplitter.GetColumnInfo(0, cxCur, cxMin);
  EXPECT_EQ(cxCur, 120);
  CRect item;
  // Item 1 is the caps indicator; a zero width would mean the frame's indicators were not sized.
  frame->m_wndStatusBar.GetItemRect(1, &item);
  EXPECT_GT(item.Width(), 0);

  EXPECT_TRUE(AfxGrabWindow(frame->m_hWnd, "ui-frame.png"));
  frame->DestroyWindow();
  MSG msg;
  // Removes every queued message without dispatching it, so nothing left over from the destroyed
  // windows reaches later tests.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
  }
}

}  // namespace
