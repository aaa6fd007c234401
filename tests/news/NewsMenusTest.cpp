// The menus of the news, post and outbox windows: every command of those
// windows is on its menu, and a menu command reaches its handler through
// the main frame as the user's click does.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsView.h"
#include "news/store/NewsGroupItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/PropertySheet.h"
#include "shell/Globals.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/WindowFixture.h"

namespace {

// Each item of the menu and its popups: command id -> the texts of the path
// to it ("&Settings/&News Preferences...").
void CollectItems(HMENU hMenu, const std::string& path, std::map<UINT, std::string>& items) {
  CMenu* pMenu = CMenu::FromHandle(hMenu);
  for (int i = 0; i < static_cast<int>(pMenu->GetMenuItemCount()); ++i) {
    CString text;
    pMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    const std::string here = path.empty() ? text.str() : path + "/" + text.str();
    if (CMenu* pSub = pMenu->GetSubMenu(i)) {
      CollectItems(pSub->m_hMenu, here, items);
    } else if (UINT id = pMenu->GetMenuItemID(i); id != 0) {
      items[id] = here;
    }
  }
}

std::map<UINT, std::string> MenuItems(UINT nMenu) {
  CMenu menu;
  std::map<UINT, std::string> items;
  if (menu.LoadMenu(nMenu)) CollectItems(menu.m_hMenu, "", items);
  return items;
}

// The commands of each window, as their menus must carry them (commands
// that are only keys or buttons are left out).
struct MenuCase {
  UINT menu;
  const char* window;
  std::vector<UINT> commands;
};

const MenuCase kMenus[] = {
    {128, "news", {32911, 33487, 33489, 40000, 33515, 57635, 57637, 57634, 33476, 33429, 57636, 33422,
                   33423, 32913, 32891, 33472, 33463, 33417, 33440, 33431, 33465, 33469, 32839, 33447,
                   32885, 33450, 33452, 32887, 32921, 40010, 32869, 32915, 33456, 33437, 32867, 33419,
                   32918, 32916, 32917, 32919, 33492, 33430, 33433, 32907, 40001}},
    {17,
     "post",
     {1016, 1041, 1042, 33480, 33515, 32909, 33484, 57643, 57635, 33476, 57634, 57637, 33429, 57636}},
    {18, "outbox", {1045, 1046, 1043, 1044}},
};

TEST(NewsMenusTest, EveryCommandOfTheNewsPostAndOutboxWindowsIsOnItsMenu) {
  for (const MenuCase& c : kMenus) {
    SCOPED_TRACE(c.window);
    const std::map<UINT, std::string> items = MenuItems(c.menu);
    ASSERT_FALSE(items.empty());
    for (UINT id : c.commands) EXPECT_TRUE(items.count(id)) << id;
  }
  const std::map<UINT, std::string> news = MenuItems(128);
  EXPECT_EQ(news.at(40001), "&Settings/&News Preferences...");
  // The frame lists its windows in the Window menu that holds a window
  // command: the news window's has one.
  EXPECT_EQ(news.at(57650).rfind("&Window/", 0), 0u);
  EXPECT_EQ(news.at(32907), "&Window/Close &Window");
}

// The news window as the user has it: News Preferences from the menu bar.
TEST(NewsMenusTest, NewsPreferencesOpensFromTheMenu) {
  testsupport::TempDir tmp;
  const std::string home = tmp.Path() + "/";
  g_ExeDir = home.c_str();
  g_DataDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  CMessageBoxScript boxes;
  testsupport::CTestMainWindow main;
  ASSERT_TRUE(main.Create(900, 600));
  CMultiDocTemplate* tmpl = main.AddTemplate(128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd),
                                             RUNTIME_CLASS(CNewsView));
  testsupport::TestApp().m_pNewsTemplate = tmpl;
  auto* doc = dynamic_cast<CNewsDoc*>(tmpl->OpenDocumentFile(nullptr));
  ASSERT_NE(doc, nullptr);
  auto* frame = testsupport::FrameOf<CNewsMDIChildWnd>(doc);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return main.Get()->MDIGetActive() == frame; }, 10000));
  // The item the menu bar shows while the news window is active.
  std::map<UINT, std::string> items;
  CollectItems(::GetMenu(main.Get()->m_hWnd), "", items);
  ASSERT_EQ(items[40001], "&Settings/&News Preferences...");

  testsupport::DialogScript dialogs;
  std::string title;
  dialogs.WhenSheet("News Preferences", [&](CPropertySheet& sheet) {
    CString text;
    sheet.GetWindowText(text);
    title = text.str();
    sheet.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  main.Get()->SendMessage(WM_COMMAND, 40001, 0);
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(title, "News Preferences");
  main.Destroy();
}

// The windows the news window's commands open, as the user sees them: the
// post window over a maximized news window, and the two Find boxes.
class NewsWindowsTest : public ::testing::Test {
 public:
  void SetUp() override {
    home = tmp.Path() + "/";
    g_ExeDir = home.c_str();
    g_DataDir = home.c_str();
    g_ProfileFile = (home + "pavlune.ini").c_str();
    boxes = std::make_unique<CMessageBoxScript>();
    ASSERT_TRUE(main.Create(900, 600));
    tmpl = main.AddTemplate(128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd),
                            RUNTIME_CLASS(CNewsView));
    testsupport::TestApp().m_pNewsTemplate = tmpl;
    testsupport::TestApp().m_pPostNewsTemplate = main.AddTemplate(
        17, RUNTIME_CLASS(CPostNewsDoc), RUNTIME_CLASS(CPostNewsMDIChildWnd), RUNTIME_CLASS(CPostNewsView));
    doc = dynamic_cast<CNewsDoc*>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    frame = testsupport::FrameOf<CNewsMDIChildWnd>(doc);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return main.Get()->MDIGetActive() == frame; }, 10000));
  }
  void TearDown() override {
    main.Destroy();
    testsupport::TestApp().m_pPostNewsTemplate = nullptr;
    boxes.reset();
  }
  // The window the user looks at: visible and not empty.
  static bool Shown(CWnd* pWnd) {
    if (!pWnd || !pWnd->m_hWnd || !pWnd->IsWindowVisible()) return false;
    CRect rect;
    pWnd->GetWindowRect(&rect);
    return rect.Width() > 20 && rect.Height() > 20;
  }
  static CWnd* ActiveTitled(const char* pszTitle) {
    CWnd* pWnd = CWnd::GetActiveWindow();
    if (!pWnd) return nullptr;
    CString text;
    pWnd->GetWindowText(text);
    return text == pszTitle ? pWnd : nullptr;
  }

  testsupport::TempDir tmp;
  std::string home;
  std::unique_ptr<CMessageBoxScript> boxes;
  testsupport::CTestMainWindow main;
  CMultiDocTemplate* tmpl = nullptr;
  CNewsDoc* doc = nullptr;
  CNewsMDIChildWnd* frame = nullptr;
};

TEST_F(NewsWindowsTest, PostNewArticleShowsThePostWindowOverTheMaximizedNewsWindow) {
  CGroupEntry* entry = doc->AddGroup("alt.post");
  frame->SetCurrentGroup(entry);
  frame->MDIMaximize();
  main.Get()->SendMessage(WM_COMMAND, 33447, 0);
  CPostNewsMDIChildWnd* post = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        post = dynamic_cast<CPostNewsMDIChildWnd*>(main.Get()->MDIGetActive());
        return post && Shown(post) && Shown(post->GetView()) && Shown(&post->GetHeaderBar());
      },
      10000));
  CString groups;
  post->GetHeaderBar().GetDlgItemText(1032, groups);
  EXPECT_EQ(groups, "alt.post");
}

TEST_F(NewsWindowsTest, FindShowsTheBoxOfTheFocusedPane) {
  CGroupEntry* entry = doc->AddGroup("alt.find");
  frame->GetGroupView()->ReloadGroups();
  struct Case {
    CWnd* pane;
    const char* title;
  };
  for (const Case& c :
       {Case{frame->GetGroupView(), "Find News Group"}, Case{frame->GetHeaderView(), "Find Topic"}}) {
    SCOPED_TRACE(c.title);
    if (c.pane == frame->GetHeaderView()) {
      // A group with a header, shown in the header pane.
      if (!doc->GetGroupItem(entry)) doc->ToggleSubscription(entry);
      CNewsGroupItem* item = doc->GetGroupItem(entry);
      if (item->m_nGroupId == 0) item->m_nGroupId = doc->NewGroupId();
      CArticleHeaderList list;
      auto h = std::make_unique<CArticleHeader>();
      h->m_nArticle = 1;
      const std::string_view fields[HDR_FIELD_COUNT] = {"<1@x>", "jo@x", "needle", "1", "", ""};
      h->SetFields(fields);
      list.push_back(std::move(h));
      ASSERT_TRUE(item->WriteHeaderFile(list, item->m_nGroupId));
      frame->SetCurrentGroup(entry);
      doc->ReloadGroup(entry);
      frame->GetHeaderView()->RebuildHeaders();
    }
    // The user clicks into the pane of the news window.
    main.Get()->SetActiveWindow();
    frame->MDIActivate();
    c.pane->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          if (CWnd::GetFocus() != c.pane) c.pane->SetFocus();
          return CWnd::GetFocus() == c.pane;
        },
        10000));
    main.Get()->SendMessage(WM_COMMAND, 57636, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Shown(ActiveTitled(c.title)); }, 10000));
    const HWND hShown = ActiveTitled(c.title)->m_hWnd;
    ActiveTitled(c.title)->SendMessage(WM_CLOSE);
    testsupport::PumpUntil([&] { return !::IsWindow(hShown); });
  }
}

}  // namespace
