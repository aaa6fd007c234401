/*
 * Tests CNodeCtrl, a tree control wrapper, and its view form CPCTreeView, working through the Qt
 * tree view behind each window handle. Helpers find that view, pick a point inside a row and send
 * synthetic mouse events to its viewport. FillRoots fills a control by allocating a node list,
 * setting each entry's text, data and image, inserting the entries as roots and freeing the list.
 * CTestTree logs its notification handlers and its button-down handling in order, so tests can see
 * that selection notifications arrive inside Default(). Other tests cover attaching to a dialog
 * template's control, painted pictures, indents, fonts and colours, and the style a view gives the
 * control.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeView>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/NodeCtrl.h"
#include "controls/PCTreeView.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/support/Fixtures.h"

namespace {

// A one-colour bitmap whose lower left pixel has another colour (the
// transparent key).
HBITMAP MakeBitmap(int w, int h, COLORREF fill, COLORREF corner) {
  // Holds one 0x00RRGGBB value per pixel. Index (h - 1) * w is the first pixel of the last row in
  // the buffer, which is the lower left pixel the comment above refers to; for a 16 by 16 bitmap
  // that index is 240.
  std::vector<DWORD> bits(static_cast<size_t>(w * h));
  // Packs a COLORREF's red, green and blue into 0x00RRGGBB; for example, RGB(255, 200, 0) becomes
  // 0x00FFC800.
  auto rgb = [](COLORREF c) { return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); };
  for (DWORD& b : bits) b = rgb(fill);
  bits[static_cast<size_t>((h - 1) * w)] = rgb(corner);
  return CreateBitmap(w, h, 1, 32, bits.data());
}

QTreeView* ViewOf(HWND hWnd) { return dynamic_cast<QTreeView*>(AfxWidgetFromHandle(hWnd)); }

QPoint RowPoint(HWND hWnd, int row) {
  QTreeView* v = ViewOf(hWnd);
  // Forces the item layout so that visualRect returns current geometry even for rows inserted just
  // before the call.
  v->doItemsLayout();
  QRect r = v->visualRect(v->model()->index(row, 0));
  return QPoint(r.left() + 8, r.center().y());
}

void SendMouse(HWND hWnd, int row, std::initializer_list<QEvent::Type> types) {
  QWidget* vp = ViewOf(hWnd)->viewport();
  QPoint at = RowPoint(hWnd, row);
  for (QEvent::Type type : types) {
    // Press and double-click events carry the left button as held; a release carries no buttons.
    bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the control's handlers and notifications have
    // run before the next event is sent.
    QApplication::sendEvent(vp, &e);
  }
}

void Click(HWND hWnd, int row) {
  SendMouse(hWnd, row, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
}

void DoubleClick(HWND hWnd, int row) {
  // Follows the order Qt delivers for a double click: press, release, double-click, release. The
  // control sees only one button-down in it.
  SendMouse(hWnd, row,
            {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
             QEvent::MouseButtonRelease});
}

// Fills a control from texts by the fill convention: one list, inserted at
// the top level, freed.
template <class Ctrl>
int FillRoots(Ctrl& ctrl, const std::vector<std::string>& texts, int image = -1) {
  // Any setter returning nonzero counts as failure. The list is freed on every path, and the
  // result is whatever InsertRootNodes returns, which is 0 on success in these tests. Each node's
  // data is the address of the caller's string, valid only while texts lives.
  PCTNODELIST list = ctrl.AllocNodeList(static_cast<int>(texts.size()));
  if (!list) return -1;
  for (size_t i = 0; i < texts.size(); ++i) {
    int e = static_cast<int>(i);
    if (ctrl.SetListText(list, e, static_cast<int>(texts[i].size()), texts[i].c_str(), 0) ||
        ctrl.SetListData(list, e, 0, const_cast<std::string*>(&texts[i])) ||
        ctrl.SetListImage(list, e, 0, image, 0)) {
      ctrl.FreeNodeList(list);
      return -1;
    }
  }
  int r = ctrl.InsertRootNodes(static_cast<int>(texts.size()), list);
  ctrl.FreeNodeList(list);
  return r;
}

class CTestTree : public CNodeCtrl {
 public:
  // Counts every InitControl call, including ones that fail.
  int m_nInit = 0;
  std::vector<std::string> m_calls;
  BOOL InitControl() override {
    ++m_nInit;
    return CNodeCtrl::InitControl();
  }
  // Yields "-" when the event index has no text, so the logs never hold a null.
  std::string EventText() {
    const char* t = GetTextAtIndex(GetEventIndex());
    return t ? t : "-";
  }
  int OnNodeSelect() override {
    m_calls.push_back("select " + EventText());
    return 0;
  }
  int OnNodeActivate() override {
    m_calls.push_back("activate " + EventText());
    // Returns 7 so a test can see the handler's result passed back through NotifyCallback.
    return 7;
  }
  int OnTreeNotify1214() override {
    m_calls.push_back("1214");
    return 0;
  }
  int OnTreeNotify1224() override {
    m_calls.push_back("1224");
    return 0;
  }
  std::vector<int> m_hitRows;  // the row HitTest finds at each button press
  // Logs the row HitTest finds, or -1, before the default handling runs. Selection notifications
  // raised by the press therefore appear between "button down" and "after default".
  afx_msg void OnLButtonDown(UINT, CPoint point) {
    m_hitRows.push_back(HitTest(point.x, point.y) ? GetEventIndex() : -1);
    m_calls.push_back("button down");
    Default();
    m_calls.push_back("after default");
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestTree, CNodeCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class NodeCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "pane", WS_OVERLAPPEDWINDOW, 0, 0, 320, 260, nullptr, nullptr));
    m_parent.ShowWindow(SW_SHOW);
  }
  void TearDown() override { m_parent.DestroyWindow(); }
  CWnd m_parent;
};

TEST_F(NodeCtrlTest, CreateMakesTheControlAndInitControlRegistersOnce) {
  CTestTree tree;
  // InitControl fails without a window, but it still counts once in m_nInit.
  EXPECT_FALSE(tree.InitControl());  // no window yet
  ASSERT_TRUE(tree.Create(m_parent.m_hWnd, 0, 0, 300, 240, 0x56302430, 0, 1));
  EXPECT_EQ(tree.GetStyle(), 0x56302430u);
  EXPECT_TRUE(tree.IsKindOf(RUNTIME_CLASS(CNodeCtrl)));
  // The one count is the failed call above; Create itself does not call InitControl.
  EXPECT_EQ(tree.m_nInit, 1);  // Create leaves it to the caller
  ASSERT_TRUE(tree.InitControl());
  ASSERT_EQ(FillRoots(tree, {"Inbox", "Outbox", "Trash"}), 0);

  // Another function takes the notifications; a second InitControl leaves
  // it there.
  static int s_spied;
  s_spied = 0;
  // Replaces the notification function. The second InitControl below keeps this replacement, so
  // the click reaches the spy and not CTestTree's select handler.
  SetNotifyCallback(
      tree.m_hWnd, [](HWND, int, int, int, void*) { return ++s_spied, 0; }, nullptr);
  ASSERT_TRUE(tree.InitControl());
  Click(tree.m_hWnd, 1);
  EXPECT_EQ(s_spied, 1);
  EXPECT_EQ(tree.m_calls, (std::vector<std::string>{"button down", "after default"}));
  tree.DestroyWindow();

  // A parent that is no window: FALSE and no window.
  CTestTree orphan;
  // The handle is not a window, so Create fails and m_hWnd stays null.
  EXPECT_FALSE(orphan.Create(reinterpret_cast<HWND>(0x7fff0001), 0, 0, 10, 10, WS_CHILD, 0, 1));
  EXPECT_EQ(orphan.m_hWnd, nullptr);
}

TEST_F(NodeCtrlTest, NotificationsReachTheHandlersWithTheEventNode) {
  CTestTree tree;
  ASSERT_TRUE(tree.Create(m_parent.m_hWnd, 0, 0, 300, 240, 0x56302430, 0, 1));
  ASSERT_TRUE(tree.InitControl());
  ASSERT_EQ(FillRoots(tree, {"alpha", "beta", "gamma"}), 0);
  // Clicking row 2 selects gamma inside Default. In the double click on row 0, the press selects
  // alpha and the activation is logged after the button handler has finished.
  Click(tree.m_hWnd, 2);
  DoubleClick(tree.m_hWnd, 0);
  EXPECT_EQ(tree.m_calls,
            (std::vector<std::string>{"button down", "select gamma", "after default", "button down",
                                      "select alpha", "after default", "activate alpha"}));
  // The handler's result goes back to the library; codes other than the
  // four call nothing and answer 0.
  struct Case {
    int code;
    int result;
    const char* call;
  } cases[] = {{PCTN_ACTIVATE, 7, "activate alpha"},
               {PCTN_SELECT, 0, "select alpha"},
               {1214, 0, "1214"},
               {1224, 0, "1224"},
               {1204, 0, nullptr},
               {0, 0, nullptr}};
  for (const Case& c : cases) {
    tree.m_calls.clear();
    // Calls the static callback directly, passing the control as its user data through the
    // CTreeCtlOps<CWnd> base.
    EXPECT_EQ(CNodeCtrl::NotifyCallback(tree.m_hWnd, c.code, 0, 0, static_cast<CTreeCtlOps<CWnd>*>(&tree)),
              c.result)
        << c.code;
    EXPECT_EQ(tree.m_calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.code;
  }
}

TEST_F(NodeCtrlTest, AttachDlgItemTakesOverTheTemplatesControl) {
  // Templates are read from the fixtures directory; the setting is cleared at the end so later
  // tests are not affected.
  AfxSetDialogTemplateDir(testsupport::FixturePath("controls").c_str());
  CDialog dlg("folders");
  CTestTree tree;  // registers the window class before the template loads
  ASSERT_TRUE(dlg.Create("folders", &m_parent));
  // The template has no item 1099: attaching fails and InitControl is never called. A null dialog
  // fails the same way.
  EXPECT_FALSE(tree.AttachDlgItem(&dlg, 1099));
  EXPECT_EQ(tree.m_nInit, 0);
  EXPECT_FALSE(tree.AttachDlgItem(nullptr, 1002));
  // A successful attach calls InitControl once and makes the dialog map item 1002 to this object.
  ASSERT_TRUE(tree.AttachDlgItem(&dlg, 1002));
  EXPECT_EQ(tree.m_nInit, 1);
  EXPECT_EQ(dlg.GetDlgItem(1002), &tree);
  ASSERT_EQ(FillRoots(tree, {"Inbox", "Work"}), 0);
  EXPECT_EQ(tree.GetNodeCount(), 2);
  // The template's control has a border: the press on the first pixel of
  // row 1 is in client coordinates, as HitTest takes them.
  QTreeView* v = ViewOf(tree.m_hWnd);
  v->doItemsLayout();
  // This is the top pixel of row 1, 4 pixels in. Even with the template's border, HitTest, which
  // takes client coordinates, still finds row 1.
  QPoint at = v->visualRect(v->model()->index(1, 0)).topLeft() + QPoint(4, 0);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, v->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &e);
  }
  EXPECT_EQ(tree.m_hitRows, std::vector<int>{1});
  EXPECT_EQ(tree.m_calls, (std::vector<std::string>{"button down", "select Work", "after default"}));
  // The template's style bit 0x0400 makes the selection multiple.
  EXPECT_EQ(tree.SelectAll(1), 0);
  dlg.DestroyWindow();
  AfxSetDialogTemplateDir(nullptr);
}

// A folder list set up and filled by the conventions: pictures, lines,
// fonts and colours; its picture is written where WENDARO_SCREENSHOT_DIR
// says, for a look.
class CFolderList : public CNodeCtrl {
 public:
  // Owned by the list and deleted in the destructor. They are created in InitControl and handed to
  // the control as pictures.
  HBITMAP m_bitmaps[3] = {};
  int m_nFolder = 0;
  int m_nInbox = 0;
  int m_nBold = -1;
  CFont m_font;
  CFont m_bold;
  ~CFolderList() override {
    for (HBITMAP h : m_bitmaps) DeleteObject(h);
  }
  BOOL InitControl() override {
    if (!CNodeCtrl::InitControl()) return FALSE;
    SetImageSize(0, 20, 20, 1);
    SetTreeMode();
    SetSpacingA(4);
    SetSpacingB(4);
    // Writes the value read back into both layout metrics; the test later finds PCTLM_INDENT and
    // PCTLM_ROOTINDENT equal.
    int n = GetLayoutMetric();
    SetLayoutMetrics(n, n);
    SetTimeoutMs(500);
    m_bitmaps[0] = MakeBitmap(16, 16, RGB(255, 200, 0), RGB(255, 0, 255));  // closed folder
    m_bitmaps[1] = MakeBitmap(16, 16, RGB(0, 160, 0), RGB(255, 0, 255));    // open folder
    m_bitmaps[2] = MakeBitmap(16, 12, RGB(0, 0, 255), RGB(255, 0, 255));    // inbox
    // The closed and open folder pictures form one pair. A negative result falls back to index 0,
    // and the test expects 0 for the pair and 1 for the inbox.
    m_nFolder = AddImagePair(-1, 0, m_bitmaps[0], nullptr, m_bitmaps[1], nullptr, 1);
    m_nInbox = AddImage(-1, 1, m_bitmaps[2], nullptr, 1);
    if (m_nFolder < 0) m_nFolder = 0;
    if (m_nInbox < 0) m_nInbox = 0;
    LOGFONT lf{};
    lf.lfHeight = -12;
    // Writes at most the size of the face name array.
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    m_font.CreateFontIndirect(&lf);
    // Same height and face, in bold, for the child drawn with the extra font.
    lf.lfWeight = 700;
    m_bold.CreateFontIndirect(&lf);
    SetControlFont(static_cast<HFONT>(m_font.m_hObject));
    // The index returned by AddFont is what SetListFont takes for a node.
    m_nBold = AddFont(static_cast<HFONT>(m_bold.m_hObject));
    return TRUE;
  }
};

TEST_F(NodeCtrlTest, PicturesLinesAndFontsAsTheUserSeesThem) {
  CFolderList tree;
  ASSERT_TRUE(tree.Create(m_parent.m_hWnd, 0, 0, 300, 240, 0x56302430, 0, 1));
  ASSERT_TRUE(tree.InitControl());
  ASSERT_GE(tree.m_nBold, 0);
  EXPECT_EQ(tree.m_nFolder, 0);
  EXPECT_EQ(tree.m_nInbox, 1);
  ASSERT_EQ(FillRoots(tree, {"Inbox", "Mail", "Trash"}, tree.m_nFolder), 0);
  // Root 0 shows the inbox picture in place of the folder picture it was inserted with.
  tree.SetNodeImage(tree.GetRootNode(0), tree.m_nInbox);
  PCTNODE mail = tree.GetRootNode(1);
  // Builds two children of "Mail". "Unread" is given red text and the bold font.
  PCTNODELIST list = tree.AllocNodeList(2);
  tree.SetListText(list, 0, -1, "Friends", 0);
  tree.SetListImage(list, 0, 0, tree.m_nFolder, 0);
  tree.SetListText(list, 1, -1, "Unread", 0);
  tree.SetListImage(list, 1, 0, tree.m_nFolder, 0);
  tree.SetListTextColor(list, 1, RGB(200, 0, 0));
  tree.SetListFont(list, 1, tree.m_nBold);
  ASSERT_EQ(tree.InsertChildNodes(mail, 2, list), 0);
  tree.FreeNodeList(list);
  tree.SetCaretIndex(0);
  tree.SelectIndex(0, 1);
  tree.SetFocus();

  QImage shot = ViewOf(tree.m_hWnd)->grab().toImage();
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR")) shot.save(QString(dir) + "/tree.png");
  auto rowCenter = [&](int row) { return RowPoint(tree.m_hWnd, row).y(); };
  int indent = tree.GetLayoutMetric(PCTLM_INDENT);
  int rootIndent = tree.GetLayoutMetric(PCTLM_ROOTINDENT);
  EXPECT_EQ(rootIndent, indent);
  // Row 1, "Mail", has children: its pair shows the open picture, centred
  // in the 20 pixel cell after the root indent; its lower left pixel is
  // transparent.
  int cellX = 2 + rootIndent;
  QColor open = shot.pixelColor(cellX + 10, rowCenter(1));
  EXPECT_EQ(open, QColor(0, 160, 0));
  QColor closed = shot.pixelColor(cellX + 10, rowCenter(4));
  EXPECT_EQ(closed, QColor(255, 200, 0));
  QColor inbox = shot.pixelColor(cellX + 10, rowCenter(0));
  EXPECT_EQ(inbox, QColor(0, 0, 255));
  // This is near the lower left corner of the 16-pixel picture centred in its row. The magenta key
  // colour must not appear there, because it is drawn transparent.
  QColor key = shot.pixelColor(cellX + 2, rowCenter(4) + 7);
  EXPECT_NE(key, QColor(255, 0, 255));
  // The child "Friends" is one indent further in.
  EXPECT_EQ(shot.pixelColor(cellX + indent + 10, rowCenter(2)), QColor(255, 200, 0));
  // The red text of "Unread" is drawn in red.
  bool red = false;
  // Scans right of where the child's text starts, from +24 to x 200 and within 5 pixels of row 3's
  // centre, stopping at the first pixel of the text colour.
  for (int x = cellX + indent + 24; x < 200 && !red; ++x)
    for (int y = rowCenter(3) - 5; y <= rowCenter(3) + 5 && !red; ++y)
      red = shot.pixelColor(x, y) == QColor(200, 0, 0);
  EXPECT_TRUE(red);
}

// Views over the control, as the news window's panes are made.
class CGroupPane : public CPCTreeView {
  DECLARE_DYNCREATE(CGroupPane)

 public:
  // Shared by all instances and reset before the check, so it counts only OnDraw calls made during
  // that check.
  static int s_nDrawn;
  std::vector<std::string> m_calls;
  void OnDraw(CDC*) override { ++s_nDrawn; }
  int OnNodeSelect() override {
    m_calls.push_back(std::string("select ") + GetTextAtIndex(GetEventIndex()));
    return 0;
  }
};
IMPLEMENT_DYNCREATE(CGroupPane, CPCTreeView)
int CGroupPane::s_nDrawn = 0;

class CHeaderPane : public CPCTreeView {
  DECLARE_DYNCREATE(CHeaderPane)

 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    // Sets the style before the base PreCreateWindow; the test expects exactly this style on the
    // view.
    cs.style = 0x56332431;
    return CPCTreeView::PreCreateWindow(cs);
  }
};
IMPLEMENT_DYNCREATE(CHeaderPane, CPCTreeView)

TEST(PCTreeView, TheDefaultViewStyleBecomesTheControlsAndTheControlPaintsItself) {
  struct Case {
    CRuntimeClass* pClass;
    DWORD dwStyle;
  } cases[] = {{RUNTIME_CLASS(CGroupPane), 0x56030001}, {RUNTIME_CLASS(CHeaderPane), 0x56332431}};
  for (const Case& c : cases) {
    CCreateContext context;
    context.m_pNewViewClass = c.pClass;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "News", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, nullptr,
                              0, &context));
    frame->ShowWindow(SW_SHOW);
    // The frame creates the view from the context's class as its first pane, which is found here
    // by that pane ID.
    auto* view = dynamic_cast<CPCTreeView*>(frame->GetDescendantWindow(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetStyle(), c.dwStyle);
    ASSERT_TRUE(view->InitControl());
    ASSERT_EQ(FillRoots(*view, {"comp.lang.c", "rec.arts"}), 0);
    if (auto* groups = dynamic_cast<CGroupPane*>(view)) {
      CGroupPane::s_nDrawn = 0;
      AfxWidgetFromHandle(frame->m_hWnd)->grab();
      // Even after a grab and an explicit WM_PAINT, OnDraw is not called, because the control
      // paints itself.
      view->SendMessage(WM_PAINT);
      EXPECT_EQ(CGroupPane::s_nDrawn, 0);
      // The click on row 1 reaches the view's own OnNodeSelect with the event node's text.
      Click(view->m_hWnd, 1);
      EXPECT_EQ(groups->m_calls, std::vector<std::string>{"select rec.arts"});
    }
    frame->DestroyWindow();
  }
}

}  // namespace
