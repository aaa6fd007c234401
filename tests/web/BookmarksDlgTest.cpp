// The Bookmarks window: adding from a web window with the window hidden or
// shown, the item and folder dialogs, deleting, moving by dragging (and what
// is refused), a link dropped from a web window, and opening a bookmark.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>

#include "net/WebMessages.h"
#include "platform/core/Home.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/support/Pump.h"
#include "tests/web/WebWindowSupport.h"
#include "web/BookmarksDlg.h"
#include "web/WebSettings.h"

namespace {

using webtest::WebWindow;
using webtest::WebWindowTest;

// Each test starts from the shared global list, emptied and then loaded from DEFAULT.BMK in the
// web data directory, so List().GetPath() names the file that later saves write and that the tests
// reload into a second CBookmarkList to compare.
class BookmarksDlgTest : public WebWindowTest {
 protected:
  void SetUp() override {
    WebWindowTest::SetUp();
    // The list is a global shared by all tests; emptying it before Load keeps entries left behind
    // by an earlier test from sitting next to what Load reads.
    List().RemoveAll();
    List().Load(AfxPathJoin(g_WebSettings.GetWebDataDirectory(), "DEFAULT.BMK"));
  }
  void TearDown() override {
    // The dialog hangs on g_WebSettings and would outlive the test; it is destroyed before
    // RemoveAll so its tree goes before the entries its rows stand for.
    if (CBookmarksDlg* p = g_WebSettings.m_pBookmarksDlg) p->DestroyWindow();
    List().RemoveAll();
    WebWindowTest::TearDown();
  }
  static CBookmarkList& List() { return g_WebSettings.m_bookmarks; }
  static CBookmarkTree& Tree() { return GetBookmarksDialog()->m_tree; }
  // Appends at the top level and leaves m_pParent unset; entries inside a folder are added through
  // its m_children with m_pParent set by hand, as the tests do.
  static CWebMarkItem* Add(WORD nType, const char* pszTitle, const char* pszUrl = "") {
    return List().Add(std::make_unique<CWebMarkItem>(nType, pszUrl, pszTitle));
  }
  // The titles of the tree's rows, "|"-joined, a row inside a folder with
  // "-" in front.
  static std::string Rows() {
    std::string s;
    CBookmarkTree& tree = Tree();
    // Walks the tree's rows, not the list, so only rows the tree shows count: a closed folder's
    // children are absent until it is opened.
    for (int i = 0; i < tree.GetNodeCount(); ++i) {
      PCTNODE node = tree.GetNodeAtIndex(i);
      if (!s.empty()) s += "|";
      // The level gives the dashes: "In" at level 1 inside Folder becomes "-In", giving
      // "One|Folder|-In|The Page".
      s += std::string(static_cast<size_t>(tree.GetNodeLevel(node)), '-') + tree.GetTextAtIndex(i);
    }
    return s;
  }
  // Walks the list itself and recurses into folders, a folder with A and B giving "Name[A|B]" and
  // an empty one "Name[]"; GetShownText lets an untitled bookmark show its address.
  static std::string Titles(const CBookmarkList& list) {
    std::string s;
    for (int i = 0; i < list.GetCount(); ++i) {
      if (!s.empty()) s += "|";
      s += list.GetAt(i)->GetShownText().str();
      if (list.GetAt(i)->IsFolder()) s += "[" + Titles(list.GetAt(i)->m_children) + "]";
    }
    return s;
  }
  static void Select(const CWebMarkItem* p) {
    PCTNODE node = Tree().NodeOf(p);
    ASSERT_NE(node, nullptr);
    // Both caret and selection are set, as the dialog's commands act on the selected entry (a new
    // folder goes after it, Edit and Delete take it).
    Tree().SetCaretNode(node);
    Tree().SelectNode(node, TRUE);
  }
  // The middle of the entry's row, found by hit testing down a column of
  // text; -1 while it has no row on the screen.
  static int RowY(const CWebMarkItem* p) {
    CBookmarkTree& tree = Tree();
    RECT rc{};
    tree.GetClientRect(&rc);
    int yFirst = -1, yLast = -1;
    // Scans every y from 1 at x 60; a row hit from y 20 to 37 gives (20 + 37) / 2 = 28. With no
    // hit both ends stay -1 and (-1 + -1) / 2 gives -1.
    for (int y = 1; y < rc.bottom; ++y)
      if (tree.HitTest(60, y) && tree.GetEventNode() == tree.NodeOf(p)) {
        if (yFirst < 0) yFirst = y;
        yLast = y;
      }
    return (yFirst + yLast) / 2;
  }
  static LPARAM RowPoint(const CWebMarkItem* p) {
    const int y = RowY(p);
    // Records the failure but still returns a point, so the test runs on and later checks show
    // what the missed click did.
    if (y < 0) ADD_FAILURE() << "no row for " << p->GetShownText().str();
    return MAKELPARAM(60, y);
  }
  static void Activate(const CWebMarkItem* p) {
    CBookmarkTree& tree = Tree();
    const LPARAM at = RowPoint(p);
    // Down, up, double-click, up is the order a real double click arrives in; on a folder it opens
    // it, so its children get rows.
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
    tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
  }
  // Drags the entry's row onto the target's with the mouse.
  static void Drag(const CWebMarkItem* p, const CWebMarkItem* target) {
    CBookmarkTree& tree = Tree();
    const LPARAM from = RowPoint(p), to = RowPoint(target);
    // One move straight to the target between press and release; no positions in between are sent.
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, from);
    tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, to);
    tree.SendMessage(WM_LBUTTONUP, 0, to);
  }
};

TEST_F(BookmarksDlgTest, AddToBookmarksGoesToTheEndWhileHiddenAndIntoAnOpenFolderWhenShown) {
  Add(CWebMarkItem::kBookmark, "One", "http://h/1");
  CWebMarkItem* folder = Add(CWebMarkItem::kFolder, "Folder");
  folder->m_children.Add(std::make_unique<CWebMarkItem>(CWebMarkItem::kBookmark, "http://h/in", "In"))
      ->m_pParent = folder;
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("page.html", "<title>The Page</title><p>text")));

  // Sent to the view while no dialog was shown: it creates the dialog hidden and appends the page
  // at the end of the top level under the page's title.
  w.view->SendMessage(WM_COMMAND, ID_WEB_ADD_TO_BOOKMARKS);
  ASSERT_NE(g_WebSettings.m_pBookmarksDlg, nullptr);
  EXPECT_FALSE(g_WebSettings.m_pBookmarksDlg->IsWindowVisible());
  EXPECT_EQ(Titles(List()), "One|Folder[In]|The Page");
  EXPECT_EQ(List().GetAt(2)->m_strUrl.str(), UrlOf(w.view->current));
  // Saved at once, and the menu of the window shows it.
  CBookmarkList saved;
  ASSERT_TRUE(saved.Load(List().GetPath()));
  EXPECT_EQ(Titles(saved), "One|Folder[In]|The Page");
  EXPECT_NE(List().GetAt(2)->m_nCommandId, 0u);

  // Shown, with the open folder selected: the folder's first entry.
  w.view->SendMessage(WM_COMMAND, ID_WEB_GO_TO_BOOKMARKS);
  EXPECT_TRUE(g_WebSettings.m_pBookmarksDlg->IsWindowVisible());
  Activate(folder);
  EXPECT_EQ(Rows(), "One|Folder|-In|The Page");
  Select(folder);
  w.view->SendMessage(WM_COMMAND, ID_WEB_ADD_TO_BOOKMARKS);
  EXPECT_EQ(Titles(List()), "One|Folder[The Page|In]|The Page");
  EXPECT_EQ(Rows(), "One|Folder|-The Page|-In|The Page");
  EXPECT_EQ(List().GetAt(1)->m_children.GetAt(0)->m_pParent, folder);

  // Only when the variable is set is a picture of the dialog saved; no check depends on it.
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR"))
    AfxWidgetFromHandle(g_WebSettings.m_pBookmarksDlg->m_hWnd)->grab().save(QString(dir) + "/bookmarks.png");
}

TEST_F(BookmarksDlgTest, TheItemDialogCompletesOrRefusesWhatWasTyped) {
  struct Case {
    const char* title;
    const char* url;
    const char* added;  // "title url", or null for nothing
  } cases[] = {
      {"", "example.org/x", "example.org/x http://example.org/x"},
      {"  Spaced  ", " http://h/p ", "Spaced http://h/p"},
      {"", "", nullptr},
  };
  // The dialog is made once and reused; each case empties the list and refills the tree so no row
  // is left for a removed entry.
  GetBookmarksDialog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    List().RemoveAll();
    Tree().Fill();
    // Clearing the script makes Beeps count only this case's beeps.
    m_script->Clear();
    // The handler must be set up before the SendMessage that opens the item dialog, since the
    // dialog is handled while that call runs.
    testsupport::WhenDialogUp<CBookmarkItemDlg>([&](CBookmarkItemDlg& dlg) {
      dlg.SetDlgItemText(IDC_BOOKMARK_TITLE, c.title);
      dlg.SetDlgItemText(IDC_BOOKMARK_URL, c.url);
      dlg.SendMessage(WM_COMMAND, IDOK);
    });
    GetBookmarksDialog()->SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD);
    if (!c.added) {
      EXPECT_TRUE(List().IsEmpty());
      EXPECT_EQ(m_script->Beeps().size(), 1u);
      continue;
    }
    ASSERT_EQ(List().GetCount(), 1);
    EXPECT_EQ((List().GetAt(0)->m_strTitle + " " + List().GetAt(0)->m_strUrl).str(), c.added);
  }
  // A title without an address asks for one and keeps the dialog.
  int nShown = 0;
  testsupport::WhenDialogUp<CBookmarkItemDlg>([&](CBookmarkItemDlg& dlg) {
    dlg.SetDlgItemText(IDC_BOOKMARK_TITLE, "Title only");
    dlg.SendMessage(WM_COMMAND, IDOK);
    // Counted after OK and before Cancel, so it catches the prompt from the refused OK while the
    // dialog is still up; Cancel then closes it so the Add command returns.
    nShown = static_cast<int>(m_script->Shown().size());
    dlg.SendMessage(WM_COMMAND, IDCANCEL);
  });
  m_script->Clear();
  GetBookmarksDialog()->SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD);
  EXPECT_EQ(nShown, 1);
  EXPECT_EQ(m_script->Shown().at(0).nIDPrompt, UINT(IDS_ENTER_WEB_ADDRESS));
}

TEST_F(BookmarksDlgTest, FoldersEditsAndDeletionsAreSavedAndMoveTheSelection) {
  Add(CWebMarkItem::kBookmark, "A", "http://h/a");
  Add(CWebMarkItem::kBookmark, "B", "http://h/b");
  CBookmarksDlg* dlg = GetBookmarksDialog();
  Select(List().GetAt(0));
  testsupport::WhenDialogUp<CBookmarkFolderDlg>([](CBookmarkFolderDlg& f) {
    f.SetDlgItemText(IDC_BOOKMARK_FOLDER_NAME, "New");
    f.SendMessage(WM_COMMAND, IDOK);
  });
  // The new folder goes right after the selected A and becomes the selection, with Go disabled
  // while a folder is selected.
  dlg->SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD_FOLDER);
  EXPECT_EQ(Titles(List()), "A|New[]|B");
  EXPECT_EQ(Tree().GetSelectedEntry(), List().GetAt(1));
  EXPECT_FALSE(dlg->GetDlgItem(IDC_BOOKMARK_GO)->IsWindowEnabled());

  Select(List().GetAt(2));
  testsupport::WhenDialogUp<CBookmarkItemDlg>([](CBookmarkItemDlg& d) {
    d.SetDlgItemText(IDC_BOOKMARK_TITLE, "Bee");
    d.SendMessage(WM_COMMAND, IDOK);
  });
  // Edit works on the selected B and changes only its title, then saves, as the reload below
  // shows.
  dlg->SendMessage(WM_COMMAND, IDC_BOOKMARK_EDIT);
  EXPECT_EQ(Rows(), "A|New|Bee");
  CBookmarkList saved;
  ASSERT_TRUE(saved.Load(List().GetPath()));
  EXPECT_EQ(Titles(saved), "A|New[]|Bee");

  // The first entry goes: the new first is selected; the Delete key works
  // anywhere in the window.
  Select(List().GetAt(0));
  dlg->SendMessage(WM_COMMAND, IDC_BOOKMARK_DELETE);
  EXPECT_EQ(Titles(List()), "New[]|Bee");
  EXPECT_EQ(Tree().GetSelectedEntry(), List().GetAt(0));
  Select(List().GetAt(1));
  // The key is addressed to the OK button, not the tree, and the dialog's PreTranslateMessage
  // still takes it and returns TRUE for a handled key.
  MSG key{dlg->GetDlgItem(IDOK)->m_hWnd, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
  EXPECT_TRUE(dlg->PreTranslateMessage(&key));
  EXPECT_EQ(Titles(List()), "New[]");
  EXPECT_EQ(Tree().GetSelectedEntry(), List().GetAt(0));
  // Deleting the last entry leaves no selected node.
  dlg->SendMessage(WM_COMMAND, IDC_BOOKMARK_DELETE);
  EXPECT_TRUE(List().IsEmpty());
  EXPECT_EQ(Tree().GetSelectedNode(), nullptr);
  // The user emptied the list: the file goes.
  EXPECT_FALSE(AfxFileExists(List().GetPath()));

  m_script->Clear();
  // With nothing selected, Delete shows a message and beeps once, and the list stays empty.
  dlg->SendMessage(WM_COMMAND, IDC_BOOKMARK_DELETE);
  EXPECT_EQ(m_script->LastText(), "Please select an item to delete.");
  EXPECT_EQ(m_script->Beeps().size(), 1u);
}

TEST_F(BookmarksDlgTest, AFolderCannotBeDroppedOnItselfOrInsideItself) {
  CWebMarkItem* outer = Add(CWebMarkItem::kFolder, "Outer");
  CWebMarkItem* inner =
      outer->m_children.Add(std::make_unique<CWebMarkItem>(CWebMarkItem::kFolder, "", "Inner"));
  inner->m_pParent = outer;
  CWebMarkItem* leaf = Add(CWebMarkItem::kBookmark, "Leaf", "http://h/leaf");
  GetBookmarksDialog();
  Activate(outer);
  ASSERT_EQ(Rows(), "Outer|-Inner|Leaf");
  CBookmarkTree& tree = Tree();
  // A folder moved onto itself or onto a folder inside it is refused with FALSE and the list keeps
  // its order.
  EXPECT_FALSE(tree.MoveEntry(tree.NodeOf(outer), tree.NodeOf(outer)));
  EXPECT_FALSE(tree.MoveEntry(tree.NodeOf(outer), tree.NodeOf(inner)));
  EXPECT_EQ(Titles(List()), "Outer[Inner[]]|Leaf");

  // A drop after the bookmark moves the open folder with its children.
  ASSERT_TRUE(tree.MoveEntry(tree.NodeOf(outer), tree.NodeOf(leaf)));
  EXPECT_EQ(Titles(List()), "Leaf|Outer[Inner[]]");
  EXPECT_EQ(Rows(), "Leaf|Outer|-Inner");
  CBookmarkList saved;
  ASSERT_TRUE(saved.Load(List().GetPath()));
  EXPECT_EQ(Titles(saved), "Leaf|Outer[Inner[]]");

  // With the mouse: the bookmark dropped on the closed inner folder goes
  // after it; the outer folder dropped inside itself stays.
  GetBookmarksDialog()->ShowWindow(SW_SHOW);
  // Drag finds rows by hit testing, so it waits until the shown window has laid out rows for all
  // three entries.
  testsupport::PumpUntilWindow([&] { return RowY(leaf) >= 0 && RowY(inner) >= 0 && RowY(outer) >= 0; });
  Drag(leaf, inner);
  EXPECT_EQ(Titles(List()), "Outer[Inner[]|Leaf]");
  Drag(outer, leaf);
  EXPECT_EQ(Titles(List()), "Outer[Inner[]|Leaf]");
  // Dropped on the open outer folder, the bookmark goes first inside it, unlike the drop on the
  // closed inner folder above, which put it after.
  Drag(leaf, outer);
  EXPECT_EQ(Titles(List()), "Outer[Leaf|Inner[]]");
}

TEST_F(BookmarksDlgTest, ALinkDroppedFromAViewBecomesABookmarkAndABookmarkOpensInTheWindow) {
  Add(CWebMarkItem::kBookmark, "First", "http://h/first");
  Add(CWebMarkItem::kBookmark, "Last", "http://h/last");
  CBookmarkTree& tree = Tree();
  // Answering 1 to the drag message tells the sender the tree takes link drops.
  ASSERT_EQ(tree.SendMessage(WM_WEB_LINK_DRAG, 0, 0), 1);
  CLinkDropRecord drop{{5, 1000}, "http://h/dropped#part", nullptr, &tree};
  // The dropped link has no title, so its address, fragment kept, is what Titles shows; a handled
  // drop answers 0.
  EXPECT_EQ(tree.SendMessage(WM_WEB_LINK_DROP, 0, reinterpret_cast<LPARAM>(&drop)), 0);
  EXPECT_EQ(Titles(List()), "First|Last|http://h/dropped#part");
  // A drop with no record answers 1 and is not taken as a drop.
  EXPECT_EQ(tree.SendMessage(WM_WEB_LINK_DROP, 0, 0), 1);

  // Opening a bookmark: the web window goes there.
  const std::string page = LocalPage("target.html", "<title>Target</title>target");
  WebWindow w = Open();
  CWebMarkItem* p = Add(CWebMarkItem::kBookmark, "Target", page.c_str());
  // Add changes only the list; Fill rebuilds the rows from it.
  Tree().Fill();
  OpenBookmark(p);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return UrlOf(w.view->current) == page; }, 10000));
  // The bookmark opens in the window already open rather than in a new one.
  EXPECT_EQ(Windows().size(), 1u);
}

// A jump inside the page moves its address: the location bar, the address
// a bookmark takes, and Back to it from another page still comes from
// memory.
TEST_F(BookmarksDlgTest, AJumpInsideThePageIsThePlaceABookmarkNames) {
  std::string body = "<title>P</title><a href=\"#sec3\">three</a>";
  for (int i = 0; i < 80; ++i) body += "<p>filler " + std::to_string(i);
  body += "<p><a name=\"sec3\">Section three</a>";
  m_site.Page("/p.html", body);
  m_site.Page("/q.html", "<title>Q</title>q");
  m_site.Start();
  // One start has no fragment and one has another fragment, so the jump must add a fragment in one
  // case and replace it in the other.
  const std::string starts[] = {m_site.Url("/p.html"), m_site.Url("/p.html#sec1")};
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    List().RemoveAll();
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, start));
    const POINT at = LinkPoint(*w.view, "#sec3");
    ASSERT_NE(at.x, -1);
    Click(*w.view, at);
    ASSERT_TRUE(Settle(w));
    const std::string jumped = m_site.Url("/p.html#sec3");
    EXPECT_GT(w.view->scrollY, 0);
    EXPECT_EQ(UrlOf(w.view->current), jumped);
    CString shown;
    w.frame->GetUrlBox().GetWindowText(shown);
    EXPECT_EQ(shown.str(), jumped);

    w.frame->SendMessage(WM_COMMAND, ID_WEB_ADD_TO_BOOKMARKS);
    ASSERT_EQ(List().GetCount(), 1);
    EXPECT_EQ(List().GetAt(0)->m_strUrl.str(), jumped);

    ASSERT_TRUE(Go(w, m_site.Url("/q.html")));
    // The fetch count taken before Back must be unchanged after it, which is how the test shows
    // Back did not ask the server again.
    const int nFetched = m_site.Count("/p.html");
    w.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(w.view->title.str(), "P");
    EXPECT_EQ(UrlOf(w.view->current), jumped);
    EXPECT_EQ(m_site.Count("/p.html"), nFetched);
  }
}

}  // namespace
