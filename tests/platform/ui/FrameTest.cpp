#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/ui/Bars.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/WindowFixture.h"

// The menu bar's titles, "|"-separated (a test seam of the UI layer).
CString AfxDumpMenuBar(HWND hWnd);

namespace {

enum : UINT {
  ID_VIEW_ONLY = 40001,
  ID_DOC_ONLY,
  ID_CHILD_ONLY,
  ID_MAIN_ONLY,
  ID_APP_ONLY,
  ID_EVERYONE,
  ID_RENAME_ME,
};

std::vector<std::string> g_log;

const char kMainMenu[] =
    "POPUP \"&File\"\n"
    "  MENUITEM \"E&xit\", 57665\n"
    "END\n"
    "POPUP \"&Window\"\n"
    "  MENUITEM \"&Cascade\", 57650\n"
    "END\n";

const char kAlphaMenu[] =
    "POPUP \"&File\"\n"
    "  MENUITEM \"&Close\", 57602\n"
    "END\n"
    "POPUP \"&Alpha\"\n"
    "  MENUITEM \"&Rename me\\tCtrl+R\", 40007\n"
    "  MENUITEM SEPARATOR\n"
    "  MENUITEM \"&Everyone\", 40006, CHECKED\n"
    "END\n"
    "POPUP \"&Window\"\n"
    "  MENUITEM \"&Tile\", 57651\n"
    "END\n";

const char kBetaMenu[] =
    "POPUP \"&File\"\n"
    "  MENUITEM \"&Close\", 57602\n"
    "END\n"
    "POPUP \"&Beta\"\n"
    "  MENUITEM \"&Something\", 40001\n"
    "END\n";

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("Wendaro") {}
  afx_msg void OnAppOnly() { g_log.push_back("app"); }
  afx_msg void OnEveryone() { g_log.push_back("app everyone"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_APP_ONLY, OnAppOnly)
ON_COMMAND(ID_EVERYONE, OnEveryone)
END_MESSAGE_MAP()

CTestApp theApp;

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)

 public:
  ~CTestDoc() override { g_log.push_back("doc deleted"); }
  BOOL SaveModified() override {
    g_log.push_back("save modified " + std::string(GetTitle().c_str()));
    return TRUE;
  }
  afx_msg void OnDocOnly() { g_log.push_back("doc"); }
  afx_msg void OnEveryone() { g_log.push_back("doc everyone"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
ON_COMMAND(ID_EVERYONE, OnEveryone)
END_MESSAGE_MAP()

class CTestView : public CView {
  DECLARE_DYNCREATE(CTestView)

 public:
  afx_msg void OnViewOnly() { g_log.push_back("view"); }
  afx_msg void OnUpdateRename(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
    pCmdUI->SetText("Renamed\tCtrl+R");
  }
  afx_msg void OnUpdateEveryone(CCmdUI* pCmdUI) { pCmdUI->SetCheck(0); }
  void OnUpdate(CView*, LPARAM lHint, CObject*) override {
    g_log.push_back("update " + std::to_string(lHint));
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
ON_UPDATE_COMMAND_UI(ID_RENAME_ME, OnUpdateRename)
ON_UPDATE_COMMAND_UI(ID_EVERYONE, OnUpdateEveryone)
END_MESSAGE_MAP()

class CTestChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CTestChild)

 public:
  afx_msg void OnChildOnly() { g_log.push_back("child"); }
  afx_msg void OnEveryone() { g_log.push_back("child everyone"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CTestChild, CMDIChildWnd)
ON_COMMAND(ID_CHILD_ONLY, OnChildOnly)
ON_COMMAND(ID_EVERYONE, OnEveryone)
END_MESSAGE_MAP()

class CTestMainFrame : public CMDIFrameWnd {
 public:
  afx_msg void OnMainOnly() { g_log.push_back("main"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
ON_COMMAND(ID_MAIN_ONLY, OnMainOnly)
END_MESSAGE_MAP()

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    m_pFrame = new CTestMainFrame;
    ASSERT_TRUE(
        m_pFrame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 800, 600)));
    m_pFrame->m_hMenuDefault = AfxLoadMenuFromText(kMainMenu);
    ASSERT_NE(m_pFrame->m_hMenuDefault, nullptr);
    ::SetMenu(m_pFrame->m_hWnd, m_pFrame->m_hMenuDefault);
    theApp.m_pMainWnd = m_pFrame;
    m_pFrame->ShowWindow(SW_SHOW);
    m_pAlpha = AddTemplate(kAlphaMenu);
    m_pBeta = AddTemplate(kBetaMenu);
  }
  void TearDown() override {
    if (theApp.m_pMainWnd) theApp.m_pMainWnd->DestroyWindow();
    // Destroying the main window asked the main loop to end; take the request.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    }
    POSITION pos = theApp.m_templateList.GetHeadPosition();
    while (pos) delete static_cast<CDocTemplate*>(theApp.m_templateList.GetNext(pos));
    theApp.m_templateList.RemoveAll();
  }
  CMultiDocTemplate* AddTemplate(const char* menu) {
    auto* t = new CMultiDocTemplate(100, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestChild),
                                    RUNTIME_CLASS(CTestView));
    t->m_hMenuShared = AfxLoadMenuFromText(menu);
    theApp.AddDocTemplate(t);
    return t;
  }
  CMDIChildWnd* FrameOf(CDocument* pDoc) {
    POSITION pos = pDoc->GetFirstViewPosition();
    return dynamic_cast<CMDIChildWnd*>(pDoc->GetNextView(pos)->GetParentFrame());
  }
  CTestMainFrame* m_pFrame = nullptr;
  CMultiDocTemplate* m_pAlpha = nullptr;
  CMultiDocTemplate* m_pBeta = nullptr;
};

TEST_F(FrameTest, ActivatingEachChildSwapsTheMenu) {
  EXPECT_EQ(AfxDumpMenuBar(m_pFrame->m_hWnd), "&File|&Window");
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  ASSERT_NE(a, nullptr);
  CDocument* b = m_pBeta->OpenDocumentFile(nullptr);
  ASSERT_NE(b, nullptr);
  CMDIChildWnd* fa = FrameOf(a);
  CMDIChildWnd* fb = FrameOf(b);
  EXPECT_EQ(m_pFrame->MDIGetActive(), fb);
  EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), m_pBeta->m_hMenuShared);
  EXPECT_EQ(AfxDumpMenuBar(m_pFrame->m_hWnd), "&File|&Beta");

  m_pFrame->MDIActivate(fa);
  EXPECT_EQ(m_pFrame->MDIGetActive(), fa);
  EXPECT_EQ(AfxDumpMenuBar(m_pFrame->m_hWnd), "&File|&Alpha|&Window");

  m_pFrame->MDINext();
  EXPECT_EQ(m_pFrame->MDIGetActive(), fb);
  EXPECT_EQ(AfxDumpMenuBar(m_pFrame->m_hWnd), "&File|&Beta");

  // Closing the children brings the frame's own menu back.
  fb->SendMessage(WM_CLOSE);
  EXPECT_EQ(m_pFrame->MDIGetActive(), fa);
  EXPECT_EQ(AfxDumpMenuBar(m_pFrame->m_hWnd), "&File|&Alpha|&Window");
  fa->SendMessage(WM_CLOSE);
  EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
  EXPECT_EQ(AfxDumpMenuBar(m_pFrame->m_hWnd), "&File|&Window");
}

TEST_F(FrameTest, TitlesNameTheDocuments) {
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  ASSERT_NE(a, nullptr);
  CString title;
  FrameOf(a)->GetWindowText(title);
  EXPECT_EQ(title, a->GetTitle());
  EXPECT_FALSE(a->GetTitle().IsEmpty());
  m_pFrame->GetWindowText(title);
  EXPECT_EQ(title, CString("Wendaro - ") + a->GetTitle());
}

TEST_F(FrameTest, CommandsRouteViewDocumentFrameApplication) {
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  ASSERT_NE(a, nullptr);
  struct Case {
    UINT id;
    const char* handler;
  } cases[] = {
      {ID_VIEW_ONLY, "view"}, {ID_DOC_ONLY, "doc"}, {ID_CHILD_ONLY, "child"},
      {ID_MAIN_ONLY, "main"}, {ID_APP_ONLY, "app"}, {ID_EVERYONE, "doc everyone"},
  };
  for (const Case& c : cases) {
    g_log.clear();
    m_pFrame->SendMessage(WM_COMMAND, c.id);
    EXPECT_EQ(g_log, std::vector<std::string>{c.handler}) << "command " << c.id;
  }
  // Posted from a menu, the command arrives the same way.
  g_log.clear();
  m_pFrame->PostMessage(WM_COMMAND, ID_VIEW_ONLY);
  m_pFrame->PostMessage(WM_USER + 99);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
  EXPECT_EQ(g_log, std::vector<std::string>{"view"});
}

TEST_F(FrameTest, UpdateHandlersGreyRenameAndCheckMenuItems) {
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  ASSERT_NE(a, nullptr);
  CMenu* bar = m_pFrame->GetMenu();
  ASSERT_NE(bar, nullptr);
  CMenu* alpha = bar->GetSubMenu(1);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->GetMenuState(ID_EVERYONE, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(alpha->m_hMenu), MAKELPARAM(1, FALSE));
  EXPECT_EQ(alpha->GetMenuState(ID_RENAME_ME, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  CString text;
  alpha->GetMenuString(ID_RENAME_ME, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "Renamed\tCtrl+R");
  EXPECT_EQ(alpha->GetMenuState(ID_EVERYONE, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // A disabled command does not run even when sent.
  g_log.clear();
  m_pFrame->SendMessage(WM_COMMAND, ID_RENAME_ME);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(FrameTest, SaveModifiedIsAskedWhenTheLastViewCloses) {
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  ASSERT_NE(a, nullptr);
  CMDIChildWnd* first = FrameOf(a);
  CFrameWnd* second = m_pAlpha->CreateNewFrame(a, first);
  ASSERT_NE(second, nullptr);
  m_pAlpha->InitialUpdateFrame(second, a);
  CString title;
  second->GetWindowText(title);
  EXPECT_EQ(title, a->GetTitle() + ":2");
  std::string docTitle = a->GetTitle().c_str();
  g_log.clear();
  a->UpdateAllViews(nullptr, 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"update 7", "update 7"}));
  g_log.clear();
  first->SendMessage(WM_CLOSE);
  EXPECT_EQ(g_log, std::vector<std::string>{});
  second->SendMessage(WM_CLOSE);
  EXPECT_EQ(g_log, (std::vector<std::string>{"save modified " + docTitle, "doc deleted"}));
  EXPECT_EQ(m_pAlpha->GetFirstDocPosition(), nullptr);
}

TEST_F(FrameTest, ACloseProcedureThatRefusesKeepsTheWindowOpen) {
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  ASSERT_NE(a, nullptr);
  CMDIChildWnd* child = FrameOf(a);
  HWND h = child->m_hWnd;
  child->m_lpfnCloseProc = [](CFrameWnd*) -> BOOL { return FALSE; };
  child->SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsWindow(h));
  child->m_lpfnCloseProc = nullptr;
}

class CClientWnd : public CWnd {
 public:
  afx_msg LRESULT OnEvent(WPARAM wParam, LPARAM) {
    g_log.push_back("event " + std::to_string(static_cast<int>(wParam)));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClientWnd, CWnd)
ON_MESSAGE(0x4CC, OnEvent)
END_MESSAGE_MAP()

TEST_F(FrameTest, HiddenChildWindowOfTheFrameGetsItsMessagesInOrder) {
  CClientWnd client;
  ASSERT_TRUE(
      client.Create(nullptr, "NetClientWnd", WS_OVERLAPPEDWINDOW, CRect(-100, -100, -90, -90), m_pFrame, 0));
  EXPECT_FALSE(client.IsWindowVisible());
  client.PostMessage(0x4CC, 1);
  client.PostMessage(0x4CC, 2);
  client.SendMessage(0x4CC, 3);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
  EXPECT_EQ(g_log, (std::vector<std::string>{"event 3", "event 1", "event 2"}));
}

}  // namespace

namespace {

TEST_F(FrameTest, WindowMenuListsChildrenAndArrangesThem) {
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  CDocument* b = m_pAlpha->OpenDocumentFile(nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  CMenu* bar = m_pFrame->GetMenu();
  CMenu* window = bar->GetSubMenu(2);
  ASSERT_NE(window, nullptr);
  m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window->m_hMenu), MAKELPARAM(2, FALSE));
  ASSERT_EQ(window->GetMenuItemCount(), 4u);  // Tile, separator, two children
  CString text;
  window->GetMenuString(3, text, MF_BYPOSITION);
  EXPECT_EQ(text, CString("&2 ") + b->GetTitle());
  EXPECT_EQ(window->GetMenuState(AFX_IDM_FIRST_MDICHILD + 1, MF_BYCOMMAND) & MF_CHECKED,
            static_cast<UINT>(MF_CHECKED));
  // Opening it again does not add the list twice.
  m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window->m_hMenu), MAKELPARAM(2, FALSE));
  EXPECT_EQ(window->GetMenuItemCount(), 4u);
  // Choosing the first child activates it.
  m_pFrame->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD);
  EXPECT_EQ(m_pFrame->MDIGetActive(), FrameOf(a));

  m_pFrame->MDITile(MDITILE_VERTICAL);
  CRect ra, rb;
  FrameOf(a)->GetWindowRect(&ra);
  FrameOf(b)->GetWindowRect(&rb);
  EXPECT_EQ(ra.top, rb.top);
  EXPECT_NE(ra.left, rb.left);
  m_pFrame->MDIMaximize(FrameOf(a));
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // lets the layout settle
  BOOL maximized = FALSE;
  m_pFrame->MDIGetActive(&maximized);
  EXPECT_TRUE(maximized);
  CString title;
  m_pFrame->GetWindowText(title);
  EXPECT_EQ(title, "Wendaro");  // a maximized child's title is not added
  m_pFrame->MDIMinimizeAll();
  EXPECT_TRUE(FrameOf(a)->IsIconic());
  EXPECT_TRUE(FrameOf(b)->IsIconic());

  // One child minimized on its own goes to the bottom row too.
  m_pFrame->MDIRestore(FrameOf(a));
  m_pFrame->MDIRestore(FrameOf(b));
  ::ShowWindow(FrameOf(a)->m_hWnd, SW_MINIMIZE);
  CRect client, icon;
  ::GetWindowRect(m_pFrame->m_hWndMDIClient, &client);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        FrameOf(a)->GetWindowRect(&icon);
        return icon.left == client.left && icon.bottom >= client.bottom - 4;
      },
      5000))
      << "icon at " << icon.left << "," << icon.top << "-" << icon.right << "," << icon.bottom << " in "
      << client.left << "," << client.top << "-" << client.right << "," << client.bottom;
  EXPECT_TRUE(FrameOf(a)->IsIconic());
}

}  // namespace

namespace {

// Cascade leaves every child a usable window: as large as the client less
// the offsets, each a title bar further down and right, the active on top.
TEST_F(FrameTest, CascadeKeepsTheChildrenLargeAndOffset) {
  std::vector<CMDIChildWnd*> frames;
  for (int i = 0; i < 3; ++i) frames.push_back(FrameOf(m_pAlpha->OpenDocumentFile(nullptr)));
  m_pFrame->MDIActivate(frames[1]);
  m_pFrame->MDIMaximize(frames[1]);
  m_pFrame->MDICascade();
  CRect client;
  ::GetClientRect(m_pFrame->m_hWndMDIClient, &client);
  std::vector<CRect> rects;
  for (CMDIChildWnd* f : frames) {
    CRect r;
    f->GetWindowRect(&r);
    m_pFrame->ScreenToClient(&r);
    rects.push_back(r);
    EXPECT_FALSE(f->IsZoomed());
    EXPECT_GE(r.Width(), client.Width() * 2 / 3) << r.Width() << " of " << client.Width();
    EXPECT_GE(r.Height(), client.Height() / 2) << r.Height() << " of " << client.Height();
  }
  // The active one last: furthest down.
  EXPECT_GT(rects[1].top, rects[2].top);
  EXPECT_GT(rects[2].top, rects[0].top);
  EXPECT_EQ(rects[2].left - rects[0].left, rects[1].left - rects[2].left);
  EXPECT_EQ(m_pFrame->MDIGetActive(), frames[1]);
}

}  // namespace

namespace {

// The MDI keys: Ctrl+F6 goes to the next child, Ctrl+F4 closes the active
// one, whichever of its windows has the focus.
TEST_F(FrameTest, CtrlF6ActivatesTheNextChildAndCtrlF4ClosesTheActiveOne) {
  CDocument* a = m_pAlpha->OpenDocumentFile(nullptr);
  CDocument* b = m_pBeta->OpenDocumentFile(nullptr);
  CMDIChildWnd* fa = FrameOf(a);
  CMDIChildWnd* fb = FrameOf(b);
  ASSERT_EQ(m_pFrame->MDIGetActive(), fb);
  auto view = [](CMDIChildWnd* f) { return f->GetActiveView()->m_hWnd; };
  ASSERT_TRUE(AfxSimulateKey(view(fb), VK_F6, MK_CONTROL, ""));
  EXPECT_EQ(m_pFrame->MDIGetActive(), fa);
  // F4 alone is not the key.
  ASSERT_TRUE(AfxSimulateKey(view(fa), VK_F4, 0, ""));
  testsupport::PumpFor(20);  // nothing closes within it
  EXPECT_EQ(m_pFrame->MDIGetActive(), fa);
  ASSERT_TRUE(AfxSimulateKey(view(fa), VK_F4, MK_CONTROL, ""));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pAlpha->GetFirstDocPosition() == nullptr; }));
  EXPECT_EQ(m_pFrame->MDIGetActive(), fb);
  EXPECT_NE(m_pBeta->GetFirstDocPosition(), nullptr);
}

}  // namespace

namespace {

// A child with a bar of controls above its view, as the service windows
// have; the bar's field 1001 stands for an input line.
class CBarChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CBarChild)

 public:
  CDialogBar m_wndBar;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIChildWnd::OnCreate(lpcs) == -1) return -1;
    return m_wndBar.Create(this, "bartest", CBRS_TOP | WS_VISIBLE, 500) ? 0 : -1;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CBarChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CBarChild, CMDIChildWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// A bar with a drop-down list, whose list is a window of its own.
class CListBarChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CListBarChild)

 public:
  CDialogBar m_wndBar;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIChildWnd::OnCreate(lpcs) == -1) return -1;
    return m_wndBar.Create(this, "listbartest", CBRS_TOP | WS_VISIBLE, 500) ? 0 : -1;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CListBarChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CListBarChild, CMDIChildWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class MdiFocusTest : public FrameTest {
 protected:
  void SetUp() override {
    AfxSetDialogTemplateDir(testsupport::FixturePath("ui").c_str());
    FrameTest::SetUp();
    m_pBarred = new CMultiDocTemplate(100, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CBarChild),
                                      RUNTIME_CLASS(CTestView));
    m_pBarred->m_hMenuShared = AfxLoadMenuFromText(kAlphaMenu);
    theApp.AddDocTemplate(m_pBarred);
    m_pFrame->SetActiveWindow();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetActiveWindow() == m_pFrame->m_hWnd; }));
  }
  void TearDown() override {
    FrameTest::TearDown();
    AfxSetDialogTemplateDir(nullptr);
  }
  CBarChild* Open() {
    CDocument* pDoc = m_pBarred->OpenDocumentFile(nullptr);
    return pDoc ? dynamic_cast<CBarChild*>(FrameOf(pDoc)) : nullptr;
  }
  static bool Shown(CWnd* pWnd) { return testsupport::Shown(pWnd); }
  CMultiDocTemplate* m_pBarred = nullptr;
};

// Whatever state the active child is in, a new one comes up with its bar
// and view laid out and shown, active, with the keyboard in its view;
// beside a maximized child it opens maximized.
TEST_F(MdiFocusTest, ANewChildIsShownActiveAndFocusedWhateverTheActiveOnesState) {
  struct Case {
    int nShow;
    bool bZoomed;
  } cases[] = {{SW_SHOWMAXIMIZED, true}, {SW_SHOWNORMAL, false}, {SW_MINIMIZE, false}};
  for (const Case& c : cases) {
    CBarChild* pFirst = Open();
    ASSERT_NE(pFirst, nullptr);
    pFirst->ShowWindow(c.nShow);
    if (c.nShow != SW_MINIMIZE) pFirst->m_wndBar.GetDlgItem(1001)->SetFocus();
    CBarChild* pNew = Open();
    ASSERT_NE(pNew, nullptr);
    CView* pView = pNew->GetActiveView();
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; })) << c.nShow;
    EXPECT_TRUE(Shown(pNew)) << c.nShow;
    EXPECT_TRUE(Shown(&pNew->m_wndBar)) << c.nShow;
    EXPECT_TRUE(Shown(pView)) << c.nShow;
    EXPECT_EQ(pNew->IsZoomed() != FALSE, c.bZoomed) << c.nShow;
    EXPECT_EQ(m_pFrame->MDIGetActive(), pNew) << c.nShow;
    pNew->GetActiveDocument()->OnCloseDocument();
    pFirst->GetActiveDocument()->OnCloseDocument();
  }
}

// A child that a service opens by itself (a message arrived) is shown
// without activation: the active child keeps the keyboard and what is typed,
// whatever its state; the new one is there, behind it, for the user to pick.
bool g_bOpenQuietly = false;

class CQuietChild : public CBarChild {
  DECLARE_DYNCREATE(CQuietChild)

 public:
  void ActivateFrame(int nCmdShow) override {
    CBarChild::ActivateFrame(g_bOpenQuietly && nCmdShow == -1 ? SW_SHOWNOACTIVATE : nCmdShow);
  }
};
IMPLEMENT_DYNCREATE(CQuietChild, CBarChild)

TEST_F(MdiFocusTest, AChildShownWithoutActivationLeavesTheKeyboardWhereItIs) {
  auto* pQuiet = new CMultiDocTemplate(100, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CQuietChild),
                                       RUNTIME_CLASS(CTestView));
  pQuiet->m_hMenuShared = AfxLoadMenuFromText(kBetaMenu);
  theApp.AddDocTemplate(pQuiet);
  for (int nShow : {SW_SHOWMAXIMIZED, SW_SHOWNORMAL}) {
    SCOPED_TRACE(nShow);
    CBarChild* pTyping = Open();
    ASSERT_NE(pTyping, nullptr);
    pTyping->ShowWindow(nShow);
    CWnd* pField = pTyping->m_wndBar.GetDlgItem(1001);
    pField->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pField->m_hWnd; }));
    AfxSimulateKey(pField->m_hWnd, 'H', 0, "h");
    g_bOpenQuietly = true;
    CDocument* pDoc = pQuiet->OpenDocumentFile(nullptr);
    g_bOpenQuietly = false;
    ASSERT_NE(pDoc, nullptr);
    CMDIChildWnd* pNew = FrameOf(pDoc);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return Shown(pNew) && Shown(pNew->GetActiveView()); }));
    EXPECT_EQ(m_pFrame->MDIGetActive(), pTyping);
    EXPECT_EQ(pTyping->IsZoomed() != FALSE, nShow == SW_SHOWMAXIMIZED);
    EXPECT_EQ(AfxDumpMenuBar(m_pFrame->m_hWnd), "&File|&Alpha|&Window");
    ASSERT_EQ(::GetFocus(), pField->m_hWnd);
    AfxSimulateKey(::GetFocus(), 'I', 0, "i");
    CString typed;
    pField->GetWindowText(typed);
    EXPECT_EQ(typed, "hi");
    // Picked from the Window menu it becomes the active one.
    m_pFrame->MDIActivate(pNew);
    EXPECT_EQ(m_pFrame->MDIGetActive(), pNew);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pNew->GetActiveView()->m_hWnd; }));
    pDoc->OnCloseDocument();
    pTyping->GetActiveDocument()->OnCloseDocument();
  }
}

// A modeless window shown without activation (a notice that comes while the
// user types) leaves the main window active and the keys where they are
// typed, also where the window system activates every new window.
TEST_F(MdiFocusTest, AWindowShownWithoutActivationLeavesTheKeysWhereTheyAreTyped) {
  CBarChild* pTyping = Open();
  ASSERT_NE(pTyping, nullptr);
  CWnd* pField = pTyping->m_wndBar.GetDlgItem(1001);
  pField->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pField->m_hWnd; }));
  AfxSimulateKey(pField->m_hWnd, 'H', 0, "h");
  auto* pNotice = new CDialog;
  ASSERT_TRUE(pNotice->Create("formtest", m_pFrame));
  pNotice->ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return Shown(pNotice); }));
  testsupport::PumpFor(50);  // the window system would activate it within it
  EXPECT_EQ(::GetActiveWindow(), m_pFrame->m_hWnd);
  ASSERT_EQ(::GetFocus(), pField->m_hWnd);
  AfxSimulateKey(::GetFocus(), 'I', 0, "i");
  CString typed;
  pField->GetWindowText(typed);
  EXPECT_EQ(typed, "hi");
  pNotice->DestroyWindow();
  delete pNotice;
}

// Closing the active child returns to the one the user came from, not to
// the first or last opened.
TEST_F(MdiFocusTest, ClosingAChildReturnsToTheOneActiveBeforeIt) {
  std::vector<CBarChild*> kids;
  for (int i = 0; i < 4; ++i) kids.push_back(Open());
  m_pFrame->MDIActivate(kids[1]);
  m_pFrame->MDIActivate(kids[3]);
  CView* pView = kids[3]->GetActiveView();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));
  ASSERT_TRUE(AfxSimulateKey(pView->m_hWnd, VK_F4, MK_CONTROL, ""));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pFrame->MDIGetActive() != kids[3]; }));
  EXPECT_EQ(m_pFrame->MDIGetActive(), kids[1]);
  CView* pBack = kids[1]->GetActiveView();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pBack->m_hWnd; }));
}

// A modal dialog whose OK opens a child: when it closes, the keyboard goes
// to the new child, not back to the control of the maximized child behind
// it that had it when the dialog opened.
class COpeningDialog : public CDialog {
 public:
  explicit COpeningDialog(CMultiDocTemplate* pTemplate) : CDialog("formtest"), m_pTemplate(pTemplate) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    PostMessage(WM_COMMAND, IDOK);
    return TRUE;
  }
  void OnOK() override {
    m_pDoc = m_pTemplate->OpenDocumentFile(nullptr);
    EndDialog(IDOK);
  }
  CMultiDocTemplate* m_pTemplate;
  CDocument* m_pDoc = nullptr;
};

TEST_F(MdiFocusTest, AWindowOpenedFromAModalDialogKeepsTheKeyboardWhenTheDialogCloses) {
  CBarChild* pChannel = Open();
  ASSERT_NE(pChannel, nullptr);
  m_pFrame->MDIMaximize(pChannel);
  CWnd* pInput = pChannel->m_wndBar.GetDlgItem(1001);
  pInput->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  COpeningDialog dlg(m_pBarred);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_NE(dlg.m_pDoc, nullptr);
  auto* pNew = dynamic_cast<CBarChild*>(FrameOf(dlg.m_pDoc));
  CView* pView = pNew->GetActiveView();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));
  EXPECT_EQ(m_pFrame->MDIGetActive(), pNew);
  EXPECT_TRUE(pNew->IsZoomed());
  EXPECT_TRUE(Shown(pView));
  // Typing goes to the new window: the keyboard stays there.
  testsupport::PumpFor(50);
  EXPECT_EQ(::GetFocus(), pView->m_hWnd);
  EXPECT_EQ(m_pFrame->MDIGetActive(), pNew);
}

// A child that asks the user something while it comes up: a message box or
// a modal dialog, while its frame is made (hidden), while its view is first
// updated (hidden), or just after it was shown active.
enum class AskWith { box, dialog };
enum class AskWhen { frameCreated, viewUpdated, afterShowing };
AskWith g_askWith = AskWith::box;
AskWhen g_askWhen = AskWhen::frameCreated;
int g_nAsked = 0;
constexpr UINT WM_ASK_NOW = WM_USER + 77;

// The dialog ends itself as soon as its loop runs, as the user's OK would.
class CAnsweredDialog : public CDialog {
 public:
  CAnsweredDialog() : CDialog("formtest") {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    PostMessage(WM_COMMAND, IDOK);
    return TRUE;
  }
};

// Clicks the default button of the next message box once it is on screen.
void ClickTheNextBox() {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->defaultButton()) return;
    timer->stop();
    timer->deleteLater();
    box->defaultButton()->click();
  });
  timer->start(10);
}

void Ask(AskWhen when) {
  if (when != g_askWhen) return;
  ++g_nAsked;
  if (g_askWith == AskWith::dialog) {
    CAnsweredDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return;
  }
  ClickTheNextBox();
  EXPECT_EQ(AfxMessageBox("Do you want to get the list now?", MB_YESNO | MB_ICONQUESTION), IDYES);
}

class CAskingView : public CTestView {
  DECLARE_DYNCREATE(CAskingView)

 public:
  void OnInitialUpdate() override {
    CTestView::OnInitialUpdate();
    Ask(AskWhen::viewUpdated);
  }
};
IMPLEMENT_DYNCREATE(CAskingView, CTestView)

class CAskingChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CAskingChild)

 public:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIChildWnd::OnCreate(lpcs) == -1) return -1;
    Ask(AskWhen::frameCreated);
    return 0;
  }
  void ActivateFrame(int nCmdShow) override {
    CMDIChildWnd::ActivateFrame(nCmdShow);
    PostMessage(WM_ASK_NOW);
  }
  afx_msg LRESULT OnAskNow(WPARAM, LPARAM) {
    Ask(AskWhen::afterShowing);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CAskingChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CAskingChild, CMDIChildWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_ASK_NOW, OnAskNow)
END_MESSAGE_MAP()

// Whenever a new child asks its question, once the user has answered, the
// main window is active again and the keyboard is in the child's view,
// with or without another child open behind it.
TEST_F(MdiFocusTest, AChildThatAsksAsItOpensHasTheKeyboardOnceAnswered) {
  auto* pAsking = new CMultiDocTemplate(100, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CAskingChild),
                                        RUNTIME_CLASS(CAskingView));
  theApp.AddDocTemplate(pAsking);
  const char* kWith[] = {"message box", "modal dialog"};
  const char* kWhen[] = {"frame created", "view updated", "after showing"};
  for (AskWith with : {AskWith::box, AskWith::dialog}) {
    for (AskWhen when : {AskWhen::frameCreated, AskWhen::viewUpdated, AskWhen::afterShowing}) {
      for (bool bOtherOpen : {false, true}) {
        SCOPED_TRACE(std::string(kWith[static_cast<int>(with)]) + ", " + kWhen[static_cast<int>(when)] +
                     (bOtherOpen ? ", another child open" : ""));
        CBarChild* pOther = bOtherOpen ? Open() : nullptr;
        if (pOther) pOther->m_wndBar.GetDlgItem(1001)->SetFocus();
        g_askWith = with;
        g_askWhen = when;
        g_nAsked = 0;
        CDocument* pDoc = pAsking->OpenDocumentFile(nullptr);
        ASSERT_NE(pDoc, nullptr);
        CMDIChildWnd* pChild = FrameOf(pDoc);
        CView* pView = pChild->GetActiveView();
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return g_nAsked == 1; }));
        EXPECT_TRUE(testsupport::PumpUntilWindow(
            [&] { return ::GetActiveWindow() == m_pFrame->m_hWnd && ::GetFocus() == pView->m_hWnd; }));
        EXPECT_EQ(m_pFrame->MDIGetActive(), pChild);
        EXPECT_TRUE(Shown(pView));
        pDoc->OnCloseDocument();
        if (pOther) pOther->GetActiveDocument()->OnCloseDocument();
        m_pFrame->SetActiveWindow();
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetActiveWindow() == m_pFrame->m_hWnd; }));
      }
    }
  }
}

// Work that disables the main window for a while (a long list being
// filled) leaves the keyboard where it was.
TEST_F(MdiFocusTest, DisablingTheMainWindowForAWhileKeepsTheKeyboardWhereItWas) {
  CBarChild* pChild = Open();
  ASSERT_NE(pChild, nullptr);
  CView* pView = pChild->GetActiveView();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));
  m_pFrame->EnableWindow(FALSE);
  m_pFrame->EnableWindow(TRUE);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));
  testsupport::PumpFor(50);
  EXPECT_EQ(::GetFocus(), pView->m_hWnd);
}

// Building a bar with a drop-down list leaves the main window active: the
// keyboard reaches the new child's view and stays there.
TEST_F(MdiFocusTest, ABarWithADropDownListLeavesTheKeyboardInTheNewWindow) {
  auto* pListed = new CMultiDocTemplate(100, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CListBarChild),
                                        RUNTIME_CLASS(CTestView));
  theApp.AddDocTemplate(pListed);
  CDocument* pDoc = pListed->OpenDocumentFile(nullptr);
  ASSERT_NE(pDoc, nullptr);
  CView* pView = FrameOf(pDoc)->GetActiveView();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));
  // Typing a moment later still goes there.
  testsupport::PumpFor(100);
  EXPECT_EQ(::GetActiveWindow(), m_pFrame->m_hWnd);
  EXPECT_EQ(::GetFocus(), pView->m_hWnd);
}

}  // namespace

namespace {

// A child whose bar's controls have mnemonics; it notes the buttons pressed.
class CMnemonicChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CMnemonicChild)

 public:
  CDialogBar m_wndBar;
  std::vector<UINT> m_pressed;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIChildWnd::OnCreate(lpcs) == -1) return -1;
    return m_wndBar.Create(this, "mnemonicbar", CBRS_TOP | WS_VISIBLE, 500) ? 0 : -1;
  }
  afx_msg void OnButton(UINT nID) { m_pressed.push_back(nID); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMnemonicChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CMnemonicChild, CMDIChildWnd)
ON_WM_CREATE()
ON_COMMAND_RANGE(1101, 1107, OnButton)
END_MESSAGE_MAP()

// The frame's menu answers T and F too.
const char kToolsMenu[] =
    "POPUP \"&File\"\n"
    "  MENUITEM \"&Close\", 57602\n"
    "END\n"
    "POPUP \"&Tools\"\n"
    "  MENUITEM \"&Options\", 40001\n"
    "END\n";

// Alt with a letter in an MDI child: a mnemonic of the active child's own
// controls is theirs although the frame's menu answers the letter too (a
// button's presses it, a label's moves the keyboard to the field after it);
// another child's, a hidden or a disabled control's is nobody's; one that
// only the menu answers opens the menu.
TEST_F(MdiFocusTest, AltWithALetterActsWithinTheActiveChild) {
  auto* pTemplate = new CMultiDocTemplate(100, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMnemonicChild),
                                          RUNTIME_CLASS(CTestView));
  pTemplate->m_hMenuShared = AfxLoadMenuFromText(kToolsMenu);
  theApp.AddDocTemplate(pTemplate);
  auto* pOther = dynamic_cast<CMnemonicChild*>(FrameOf(pTemplate->OpenDocumentFile(nullptr)));
  auto* pChild = dynamic_cast<CMnemonicChild*>(FrameOf(pTemplate->OpenDocumentFile(nullptr)));
  ASSERT_NE(pOther, nullptr);
  ASSERT_NE(pChild, nullptr);
  ASSERT_EQ(m_pFrame->MDIGetActive(), pChild);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return AfxDumpMenuBar(m_pFrame->m_hWnd) == "&File|&Tools"; }));
  CDialogBar& bar = pChild->m_wndBar;
  bar.GetDlgItem(1104)->ShowWindow(SW_HIDE);
  bar.GetDlgItem(1105)->EnableWindow(FALSE);
  CView* pView = pChild->GetActiveView();

  struct Case {
    UINT nKey;
    std::vector<UINT> pressed;
    UINT nFocus;  // the control that has the keyboard after, 0 the view
  };
  const Case cases[] = {
      {'T', {1101}, 0}, {'N', {}, 1103}, {'H', {}, 0}, {'O', {}, 0}, {'D', {}, 1106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.nKey)));
    pView->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));
    const std::string text(1, static_cast<char>(c.nKey - 'A' + 'a'));
    ASSERT_TRUE(AfxSimulateKey(pView->m_hWnd, c.nKey, MK_ALT, text.c_str()));
    const HWND hFocus = c.nFocus ? bar.GetDlgItem(static_cast<int>(c.nFocus))->m_hWnd : pView->m_hWnd;
    if (c.pressed.empty() && !c.nFocus)
      testsupport::PumpFor(250);  // nothing happens: a button's press, drawn first, would end within it
    else
      testsupport::PumpUntilWindow([&] { return pChild->m_pressed == c.pressed && ::GetFocus() == hFocus; });
    EXPECT_EQ(pChild->m_pressed, c.pressed);
    EXPECT_EQ(::GetFocus(), hFocus);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    pChild->m_pressed.clear();
  }
  EXPECT_TRUE(pOther->m_pressed.empty());

  // Two controls with the letter take the keyboard in turn, unpressed.
  ASSERT_TRUE(AfxSimulateKey(::GetFocus(), 'D', MK_ALT, "d"));
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == bar.GetDlgItem(1107)->m_hWnd; }));
  EXPECT_TRUE(pChild->m_pressed.empty());

  // The other child, once active, answers for itself.
  m_pFrame->MDIActivate(pOther);
  CView* pOtherView = pOther->GetActiveView();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pOtherView->m_hWnd; }));
  ASSERT_TRUE(AfxSimulateKey(pOtherView->m_hWnd, 'T', MK_ALT, "t"));
  testsupport::PumpUntilWindow([&] { return !pOther->m_pressed.empty(); });
  EXPECT_EQ(pOther->m_pressed, std::vector<UINT>{1101});
  EXPECT_TRUE(pChild->m_pressed.empty());

  // A letter that only the menu answers opens it.
  ASSERT_TRUE(AfxSimulateKey(pOtherView->m_hWnd, 'F', MK_ALT, "f"));
  QWidget* pPopup = QApplication::activePopupWidget();
  EXPECT_NE(pPopup, nullptr);
  if (pPopup) pPopup->close();
}

}  // namespace
