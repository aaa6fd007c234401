// Local pages: what the view makes of a file, the parse's restart for bare
// text, anchors, and the page cache over local files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "html/HtmlElement.h"
#include "platform/core/Home.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Pump.h"
#include "tests/web/WebWindowSupport.h"
#include "web/WebCommands.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"

namespace webtest {
namespace {

using LocalPageTest = WebWindowTest;

TEST_F(LocalPageTest, FilesShowByTheirKind) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;   // the text runs, joined by "|"
    const char* title;  // empty: the page's address
    COLORREF background;
  };
  const COLORREF page = g_WebSettings.m_crBackground;
  const Case cases[] = {
      {"plain.txt", "a <b> line\nand  another", "a <b> line|and  another", "", RGB(255, 255, 255)},
      {"bare.html", "words without any tag", "words without any tag", "", page},
      {"empty.html", "", "", "", page},
      {"titled.html", "<title>A title</title><p>Hello <b>there</b>", "Hello |there", "A title", page},
  };
  WebWindow w = Open();
  for (const Case& c : cases) {
    const std::string url = LocalPage(c.name, c.bytes);
    ASSERT_TRUE(Go(w, url)) << c.name;
    EXPECT_EQ(Text(*w.view), c.text) << c.name;
    EXPECT_EQ(w.view->title.str(), *c.title ? std::string(c.title) : url) << c.name;
    EXPECT_EQ(w.view->backgroundColor, c.background) << c.name;
    EXPECT_EQ(UrlOf(w.view->current), url) << c.name;
    EXPECT_TRUE(w.view->pageComplete) << c.name;
  }
  EXPECT_TRUE(Messages().empty());
  ASSERT_NE(w.frame, nullptr);
  EXPECT_EQ(w.frame->GetUrlBox().GetCount(), 4);
}

// A missing file or a folder says it cannot be loaded, as the user typed it.
TEST_F(LocalPageTest, AMissingFileOrAFolderSaysSo) {
  AfxCreateDirectory(m_home.File("folder").c_str());
  const std::string cases[] = {m_home.File("none.html"), m_home.File("none"), m_home.File("folder"),
                               m_home.File("folder") + "/"};
  WebWindow w = Open();
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    m_script->Clear();
    TypeAddress(w, "file://" + path);
    ASSERT_TRUE(Settle(w));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Cannot load file:\n[" + path + "]");
    EXPECT_TRUE(w.view->current.IsEmpty());
  }
}

// File > Open File shows the file picked, whatever its name holds ("%41"
// is no "A", "%20" no blank), and File > Save then proposes its name and
// writes its bytes.
TEST_F(LocalPageTest, OpenFileShowsAndSavesTheFilePicked) {
  struct Case {
    const char* picked;
    const char* beside;  // a file its name would read as decoded, or null
  } const cases[] = {{"50%41.html", "50A.html"}, {"p%20q.html", "p q.html"}, {"100%.html", nullptr}};
  WebWindow w = Open();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    const std::string mine = "<title>Mine " + std::to_string(++n) + "</title>my own words";
    LocalPage(c.picked, mine);
    if (c.beside) LocalPage(c.beside, "<title>Another</title>another file's words");
    CFileDialog::SetTestAnswer(IDOK, {CString(m_home.File(c.picked).c_str())});
    w.frame->SendMessage(WM_COMMAND, ID_WEB_OPEN_FILE);
    CFileDialog::SetTestAnswer(-1);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(w.view->title.str(), "Mine " + std::to_string(n));
    EXPECT_EQ(Text(*w.view), "my own words");

    // The Save dialog proposes the file's own name, not its address's.
    const std::string saved = "saved" + std::to_string(n) + ".html";
    SaveDialogUse use;
    use.folder = m_home.File("");
    use.typed = saved;
    UseNextSaveDialog(use);
    w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE);
    EXPECT_EQ(use.proposed, c.picked);
    EXPECT_EQ(testsupport::ReadFileBytes(m_home.File(saved)), mine);
    EXPECT_EQ(testsupport::ReadFileBytes(m_home.File(c.picked)), mine);
  }
  EXPECT_TRUE(Messages().empty());
}

// The Home button shows the program's own start page whatever its folder is
// called, not a file the folder's name would read as decoded or cut.
TEST_F(LocalPageTest, TheHomeButtonShowsTheStartPageWhateverItsFolderIsCalled) {
  struct Case {
    const char* folder;
    const char* decoy;  // the file the name would read as
  } const cases[] = {{"hm%41#x", "hmA"}, {"p%20q?r", "p q?r/pavlune.htm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    m_script->Clear();
    const std::string folder = m_home.File(c.folder);
    AfxCreateDirectory(folder.c_str());
    AfxCreateDirectory(std::filesystem::path(m_home.File(c.decoy)).parent_path().c_str());
    LocalPage(std::string(c.folder) + "/pavlune.htm", "<title>Start</title>the start page");
    LocalPage(c.decoy, "<title>Decoy</title>another file");
    g_WebSettings.SetWebDataDirectory(folder.c_str());
    g_WebSettings.m_strHomePage.Empty();
    g_WebSettings.GetDataDirectory();
    WebWindow w = Open();
    w.frame->SendMessage(WM_COMMAND, ID_WEB_HOME_PAGE);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(w.view->title.str(), "Start");
    EXPECT_EQ(Text(*w.view), "the start page");
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(LocalPageTest, AnAnchorInTheAddressScrollsToItsName) {
  std::string body = "<title>Long</title>";
  for (int i = 0; i < 200; ++i) {
    if (i == 100) body += "<a name=\"middle\">half way</a>\n";
    body += "<p>line " + std::to_string(i) + "\n";
  }
  body += "<a name=\"far\">far away</a><p>end";
  const std::string url = LocalPage("long.html", body);
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, url + "#far"));
  // Where the view scrolls for an anchor: its top, or as far as the page goes.
  auto placeOf = [&](const char* name) {
    int y = -1;
    for (CHtmlElement* pLink : w.view->links)
      if (pLink->GetAnchor() && pLink->GetAnchor()->m_strName == name) y = pLink->GetY();
    return y < 0 ? -1 : std::min(y, w.view->documentHeight - w.view->clientHeight + 1);
  };
  const int far = placeOf("far"), middle = placeOf("middle");
  ASSERT_GT(far, 0);
  ASSERT_GT(middle, 0);
  ASSERT_LT(middle, far);
  EXPECT_EQ(w.view->scrollY, far);
  // Another anchor of the page shown scrolls there without loading it again.
  ASSERT_TRUE(Go(w, url + "#middle"));
  EXPECT_EQ(w.view->scrollY, middle);
  EXPECT_EQ(w.view->history.size(), 1u);
}

TEST_F(LocalPageTest, TheSamePageAgainOnlyBeeps) {
  const std::string url = LocalPage("a.html", "<p>a");
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, url));
  m_script->Clear();
  ASSERT_TRUE(Go(w, url));
  EXPECT_EQ(m_script->Beeps(), std::vector<UINT>{MB_OK});
}

TEST_F(LocalPageTest, BackAndForwardMoveThroughTheWindowsPages) {
  WebWindow w = Open();
  const std::string a = LocalPage("a.html", "<title>A</title>a"),
                    b = LocalPage("b.html", "<title>B</title>b"),
                    c = LocalPage("c.html", "<title>C</title>c");
  ASSERT_TRUE(Go(w, a));
  ASSERT_TRUE(Go(w, b));
  w.view->OnGoBack();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "A");
  w.view->OnGoForward();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "B");
  w.view->OnGoBack();
  ASSERT_TRUE(Settle(w));
  ASSERT_TRUE(Go(w, c));
  // The forward entry went when a new page was visited after going back.
  EXPECT_EQ(w.view->history.size(), 2u);
  EXPECT_EQ(w.view->historyIndex, 1);
  m_script->Clear();
  w.view->OnGoForward();
  EXPECT_EQ(m_script->Beeps(), std::vector<UINT>{MB_ICONHAND});
}

TEST_F(LocalPageTest, ThePageCacheKeepsTheMostRecentPagesAndTheirScroll) {
  g_WebSettings.m_nMaximumMemoryPages = 2;
  std::string tall;
  for (int i = 0; i < 300; ++i) tall += "<p>row " + std::to_string(i) + "\n";
  const std::string a = LocalPage("a.html", "<title>A</title>" + tall),
                    b = LocalPage("b.html", "<title>B</title>b"),
                    c = LocalPage("c.html", "<title>C</title>c"),
                    d = LocalPage("d.html", "<title>D</title>d");
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, a));
  w.view->OnVScroll(SB_THUMBTRACK, 300, nullptr);
  ASSERT_EQ(w.view->scrollY, 300);
  ASSERT_TRUE(Go(w, b));
  ASSERT_TRUE(Go(w, c));
  EXPECT_EQ(CachedKeys(*w.view), (std::vector<std::string>{a, b}));
  ASSERT_TRUE(Go(w, d));
  // A was left longest ago.
  EXPECT_EQ(CachedKeys(*w.view), (std::vector<std::string>{b, c}));
  // B comes back from memory; A is read again, at the top.
  ASSERT_TRUE(Go(w, b));
  EXPECT_EQ(w.view->title.str(), "B");
  ASSERT_TRUE(Go(w, a));
  EXPECT_EQ(w.view->title.str(), "A");
  EXPECT_EQ(w.view->scrollY, 300) << "the position A was left at is remembered by its key";
  w.view->OnVScroll(SB_THUMBTRACK, 120, nullptr);
  ASSERT_TRUE(Go(w, b));
  ASSERT_TRUE(Go(w, a));
  EXPECT_EQ(w.view->scrollY, 120) << "restored from the page cache";
  // A size change forgets every position.
  ASSERT_TRUE(Go(w, b));
  w.view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(w.view->clientWidth - 40, w.view->clientHeight));
  ASSERT_TRUE(Go(w, a));
  EXPECT_EQ(w.view->scrollY, 0);
  g_WebSettings.m_nMaximumMemoryPages = 5;
}

TEST_F(LocalPageTest, WithoutMemoryPagesEveryVisitReadsThePageAgain) {
  g_WebSettings.m_nMaximumMemoryPages = 0;
  const std::string a = LocalPage("a.html", "<title>A</title>a"),
                    b = LocalPage("b.html", "<title>B</title>b");
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, a));
  ASSERT_TRUE(Go(w, b));
  EXPECT_TRUE(w.view->pageCache.empty());
  ASSERT_TRUE(Go(w, a));
  EXPECT_EQ(w.view->title.str(), "A");
  g_WebSettings.m_nMaximumMemoryPages = 5;
}

TEST_F(LocalPageTest, ALongTitleIsCut) {
  const std::string title(200, 'x');
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("t.html", "<title>" + title + "</title>t")));
  EXPECT_EQ(w.view->title.str(), title.substr(0, 124) + "...");
  EXPECT_EQ(w.view->GetDocument()->GetTitle().str(), title.substr(0, 124) + "...");
}

}  // namespace
}  // namespace webtest
