// The bookmark list without windows: DEFAULT.BMK byte for byte, damaged and
// foreign files, when the file goes, and the Bookmarks menu.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Home.h"
#include "platform/ui/Menu.h"
#include "tests/support/Fixtures.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebCommands.h"
#include "web/store/Bookmarks.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

CWebMarkItem* AddTo(CBookmarkList& list, WORD nType, const char* pszUrl, const char* pszTitle,
                    CWebMarkItem* pParent = nullptr) {
  CWebMarkItem* p = list.Add(std::make_unique<CWebMarkItem>(nType, pszUrl, pszTitle));
  p->m_pParent = pParent;
  return p;
}

// A folder with one bookmark, an empty folder, a bookmark without a title.
void FillSample(CBookmarkList& list) {
  CWebMarkItem* f = AddTo(list, CWebMarkItem::kFolder, "", "F");
  AddTo(f->m_children, CWebMarkItem::kBookmark, "http://a/", "A", f);
  AddTo(list, CWebMarkItem::kFolder, "", "E");
  AddTo(list, CWebMarkItem::kBookmark, "http://b/", "");
}

const std::string kMagic("\xB9\x0B\x00\x00", 4);
const std::string kSampleBytes = kMagic + std::string("\x03\x00", 2) +
                                 // The first entry names the class.
                                 std::string("\xFF\xFF\x00\x00\x0C\x00", 6) + "CWebMarkItem" +
                                 std::string("\x00\x01", 2) + "F" + std::string("\x02\x00", 2) + kMagic +
                                 std::string("\x01\x00", 2) +
                                 // Later entries refer to it.
                                 std::string("\x01\x80\x09", 3) + "http://a/" + std::string("\x01", 1) + "A" +
                                 std::string("\x01\x00", 2) + kMagic + std::string("\x00\x00", 2) +  //
                                 std::string("\x01\x80\x00\x01", 4) + "E" + std::string("\x02\x00", 2) +
                                 kMagic + std::string("\x00\x00", 2) +  //
                                 std::string("\x01\x80\x09", 3) + "http://b/" +
                                 std::string("\x00\x01\x00", 3) + kMagic + std::string("\x00\x00", 2);

class BookmarkStoreTest : public testing::Test {
 protected:
  std::string Path() const { return m_dir.File("DEFAULT.BMK"); }
  testsupport::TempDir m_dir;
};

TEST_F(BookmarkStoreTest, WritesEveryLevelWithItsOwnMagicAndCount) {
  CBookmarkList list;
  list.Load(Path().c_str());
  FillSample(list);
  ASSERT_TRUE(list.Save());
  EXPECT_EQ(ReadBytes(Path()), kSampleBytes);

  CBookmarkList back;
  ASSERT_TRUE(back.Load(Path().c_str()));
  ASSERT_EQ(back.GetCount(), 3);
  const CWebMarkItem* f = back.GetAt(0);
  EXPECT_TRUE(f->IsFolder());
  EXPECT_EQ(f->m_strTitle, "F");
  ASSERT_EQ(f->m_children.GetCount(), 1);
  EXPECT_EQ(f->m_children.GetAt(0)->m_pParent, f);
  EXPECT_EQ(f->m_children.GetAt(0)->m_strUrl, "http://a/");
  EXPECT_TRUE(back.GetAt(1)->m_children.IsEmpty());
  EXPECT_EQ(back.GetAt(2)->GetShownText(), "http://b/");
  EXPECT_EQ(back.GetAt(2)->m_pParent, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetAt(i)->m_bCollapsed, 1);
}

// A damaged or foreign file keeps what came before the damage and is kept
// aside; a load that found nothing never deletes a file, only the user's
// own emptying does.
TEST_F(BookmarkStoreTest, DamagedAndForeignFilesAreSetAsideNotLost) {
  struct Case {
    const char* name;
    std::string bytes;
    int nKept;
  } cases[] = {
      {"cut inside the empty folder", kSampleBytes.substr(0, kSampleBytes.size() - 30), 1},
      {"foreign magic", std::string("\xBA\x0B\x00\x00\x01\x00", 6) + kSampleBytes.substr(6), 0},
      {"another class", kSampleBytes.substr(0, 12) + "CWebMarkItex" + kSampleBytes.substr(24), 0},
      {"a child's magic", kSampleBytes.substr(0, 51) + "x" + kSampleBytes.substr(52), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((Path() + ".bad").c_str());
    WriteBytes(Path(), c.bytes);
    CBookmarkList list;
    EXPECT_FALSE(list.Load(Path().c_str()));
    EXPECT_EQ(list.GetCount(), c.nKept);
    EXPECT_FALSE(AfxFileExists(Path().c_str()));
    EXPECT_EQ(ReadBytes(Path() + ".bad"), c.bytes);
    // At exit: what was read is written back; nothing read writes nothing.
    EXPECT_EQ(list.Save(), c.nKept > 0);
    EXPECT_EQ(AfxFileExists(Path().c_str()), c.nKept > 0);
    std::remove(Path().c_str());
  }
}

TEST_F(BookmarkStoreTest, OnlyTheUsersEmptyingDeletesTheFile) {
  CBookmarkList list;
  list.Load(Path().c_str());
  FillSample(list);
  ASSERT_TRUE(list.Save());

  CBookmarkList again;
  ASSERT_TRUE(again.Load(Path().c_str()));
  again.RemoveAll();  // as a program that lost its list would have it
  EXPECT_FALSE(again.Save());
  EXPECT_EQ(ReadBytes(Path()), kSampleBytes);

  again.SetChanged();  // the user deleted the last entry
  EXPECT_TRUE(again.Save());
  EXPECT_FALSE(AfxFileExists(Path().c_str()));
}

TEST_F(BookmarkStoreTest, AHostileNestingIsAnErrorNotACrash) {
  // 100,000 folders, each the only entry of the one before.
  std::string bytes = kMagic + std::string("\x01\x00", 2) + std::string("\xFF\xFF\x00\x00\x0C\x00", 6) +
                      "CWebMarkItem" + std::string("\x00\x01", 2) + "F" + std::string("\x02\x00", 2);
  for (int i = 0; i < 100000; ++i)
    bytes += kMagic + std::string("\x01\x00\x01\x80\x00\x01", 6) + "F" + std::string("\x02\x00", 2);
  WriteBytes(Path(), bytes);
  CBookmarkList list;
  EXPECT_FALSE(list.Load(Path().c_str()));
  EXPECT_EQ(list.GetCount(), 1);
}

// The menu: 15 entries a level, then "&More Bookmarks..." (Go to
// Bookmarks).
TEST_F(BookmarkStoreTest, EachMenuLevelShowsFifteenAndMore) {
  CBookmarkList list;
  CWebMarkItem* folder = AddTo(list, CWebMarkItem::kFolder, "", "Twenty");
  for (int i = 0; i < 20; ++i) {
    CString url;
    url.Format("http://h/%d", i);
    AddTo(folder->m_children, CWebMarkItem::kBookmark, url, "", folder);
  }
  for (int i = 0; i < 19; ++i) AddTo(list, CWebMarkItem::kBookmark, "http://top/", "Top");
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  UINT nLast = ID_WEB_FIRST_BOOKMARK;
  AppendBookmarksToMenu(list, &menu, nLast);

  ASSERT_EQ(menu.GetMenuItemCount(), 16u);
  EXPECT_EQ(menu.GetMenuItemID(15), UINT(ID_WEB_GO_TO_BOOKMARKS));
  CString text;
  menu.GetMenuString(15, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&More Bookmarks...");
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->GetMenuItemCount(), 16u);
  EXPECT_EQ(popup->GetMenuItemID(0), 50001u);
  popup->GetMenuString(14, text, MF_BYPOSITION);
  EXPECT_EQ(text, "http://h/14");
  EXPECT_EQ(popup->GetMenuItemID(15), UINT(ID_WEB_GO_TO_BOOKMARKS));
  EXPECT_EQ(folder->m_children.GetAt(15)->m_nCommandId, 0u);
  EXPECT_EQ(list.FindByCommandId(50001)->m_strUrl, "http://h/0");
  EXPECT_EQ(list.FindByCommandId(50016)->m_strTitle, "Top");
  EXPECT_EQ(nLast, 50000u + 15 + 14);
}

// A menu text draws "&&" as "&" and takes a lone "&" as the mark of the
// letter after it.
std::string DrawnMenuText(const CString& text) {
  std::string drawn;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == '&' && i + 1 < text.GetLength()) ++i;
    drawn += text[i];
  }
  return drawn;
}

// Titles (and addresses shown for want of one) with "&" show as written, as
// the Window menu shows window titles.
TEST_F(BookmarkStoreTest, TheMenuShowsTitlesWithAnAmpersandAsWritten) {
  struct Case {
    WORD type;
    const char* url;
    const char* title;
    const char* shown;
  } const cases[] = {
      {CWebMarkItem::kBookmark, "http://q/", "QA: Bed & Breakfast", "QA: Bed & Breakfast"},
      {CWebMarkItem::kBookmark, "http://r/", "R&&D &Home", "R&&D &Home"},
      {CWebMarkItem::kBookmark, "http://h/?a=1&b=2", "", "http://h/?a=1&b=2"},
      {CWebMarkItem::kFolder, "", "Q&A", "Q&A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    CBookmarkList list;
    CWebMarkItem* pItem = AddTo(list, c.type, c.url, c.title);
    if (c.type == CWebMarkItem::kFolder)
      AddTo(pItem->m_children, CWebMarkItem::kBookmark, "http://in/", "In", pItem);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    UINT nLast = ID_WEB_FIRST_BOOKMARK;
    AppendBookmarksToMenu(list, &menu, nLast);
    CString text;
    ASSERT_GT(menu.GetMenuString(0, text, MF_BYPOSITION), 0);
    EXPECT_EQ(DrawnMenuText(text), c.shown) << text.str();
  }
}

// An entry the menu no longer shows must not answer to the id it had: here
// a bookmark pushed out of its folder had 50020, which the new build gives
// to a later bookmark.
TEST_F(BookmarkStoreTest, EntriesLeftOutForgetTheirOldIds) {
  CBookmarkList list;
  CWebMarkItem* p = AddTo(list, CWebMarkItem::kFolder, "", "P");
  for (int i = 0; i < 5; ++i) AddTo(p->m_children, CWebMarkItem::kBookmark, "http://p/", "p", p);
  CWebMarkItem* x = AddTo(list, CWebMarkItem::kFolder, "", "X");
  for (int i = 0; i < 14; ++i) AddTo(x->m_children, CWebMarkItem::kBookmark, "http://x/", "x", x);
  CWebMarkItem* s = AddTo(x->m_children, CWebMarkItem::kBookmark, "http://s/", "S", x);
  CMenu first;
  ASSERT_TRUE(first.CreatePopupMenu());
  UINT nLast = ID_WEB_FIRST_BOOKMARK;
  AppendBookmarksToMenu(list, &first, nLast);
  ASSERT_EQ(s->m_nCommandId, 50020u);

  list.Detach(p);
  x->m_children.InsertAt(14, std::make_unique<CWebMarkItem>(CWebMarkItem::kBookmark, "http://x/", "x"));
  for (int i = 0; i < 5; ++i) AddTo(list, CWebMarkItem::kBookmark, "http://later/", "later");
  CMenu second;
  ASSERT_TRUE(second.CreatePopupMenu());
  nLast = ID_WEB_FIRST_BOOKMARK;
  AppendBookmarksToMenu(list, &second, nLast);
  EXPECT_EQ(s->m_nCommandId, 0u);
  ASSERT_NE(list.FindByCommandId(50020), nullptr);
  EXPECT_EQ(list.FindByCommandId(50020)->m_strTitle, "later");
}

}  // namespace
