// The menus of the news, post and outbox windows: every command of those
// windows is on its menu, and a menu command reaches its handler through
// the main frame as the user's click does.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "news/NewsDoc.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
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

}  // namespace
