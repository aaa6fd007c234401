// The web view's commands, its dialogs, the preferences and printing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "html/ImgElement.h"
#include "html/WebImage.h"
#include "net/WebMessages.h"
#include "platform/core/Home.h"
#include "platform/gdi/Print.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuPrivate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Pump.h"
#include "tests/support/ThreadClock.h"
#include "tests/support/ToolkitInput.h"
#include "tests/web/WebWindowSupport.h"
#include "web/DocSourceDialog.h"
#include "web/SaveFileDlg.h"
#include "web/WebCommands.h"
#include "web/WebDialogs.h"
#include "web/WebDoc.h"
#include "web/WebPrefs.h"
#include "web/WebPrint.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/store/Bookmarks.h"

namespace webtest {
namespace {

using WebCommandsTest = WebWindowTest;

// 7340032 as "7,340,032".
std::string GroupedCount(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

TEST_F(WebCommandsTest, BackAndForwardFollowTheMoves) {
  WebWindow w = Open();
  const std::string a = LocalPage("a.html", "<title>A</title>a"),
                    b = LocalPage("b.html", "<title>B</title>b"),
                    c = LocalPage("c.html", "<title>C</title>c");
  ASSERT_TRUE(Go(w, a));
  ASSERT_TRUE(Go(w, b));
  struct Move {
    const char* what;  // "back", "forward" or a page
    std::string shown;
    int index;
    size_t entries;
  };
  const Move moves[] = {{"back", a, 0, 2}, {"forward", b, 1, 2}, {"back", a, 0, 2}, {"c", c, 1, 2}};
  for (const Move& m : moves) {
    const std::string what = m.what;
    if (what == "back")
      w.view->OnGoBack();
    else if (what == "forward")
      w.view->OnGoForward();
    else
      w.view->NavigateTo(c.c_str());
    ASSERT_TRUE(Settle(w)) << what;
    EXPECT_EQ(UrlOf(w.view->current), m.shown) << what;
    EXPECT_EQ(w.view->historyIndex, m.index) << what;
    EXPECT_EQ(w.view->history.size(), m.entries) << what;
  }
}

TEST_F(WebCommandsTest, FindMarksTheMatchAndSaysWhenTheEndIsReached) {
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("f.html", "<p>one needle <p>two needle")));
  EXPECT_EQ(w.view->FindNext("needle", FALSE, TRUE), 0);
  EXPECT_TRUE(w.view->hasSelection);
  EXPECT_EQ(w.view->FindNext("needle", FALSE, FALSE), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(w.view->FindNext("needle", FALSE, FALSE), -2);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "End of document reached.  Text not found.");
  // From the top again.
  EXPECT_EQ(w.view->FindNext("NEEDLE", FALSE, TRUE), 0);
  EXPECT_EQ(w.view->FindNext("NEEDLE", TRUE, TRUE), -2);
}

TEST_F(WebCommandsTest, TheFindBoxChecksFromTheStartAfterAFailedSearch) {
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("f.html", "<p>just one word")));
  w.view->OnFind();
  auto* pDialog = static_cast<CFindTextDialog*>(w.view->findDialog);
  ASSERT_NE(pDialog, nullptr);
  ASSERT_NE(pDialog->GetDlgItem(IDOK), nullptr);
  EXPECT_FALSE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
  pDialog->SetDlgItemText(IDC_FIND_TEXT, "word");
  EXPECT_TRUE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
  pDialog->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(pDialog->IsDlgButtonChecked(IDC_FIND_FROM_START), 0u);
  pDialog->SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(pDialog->IsDlgButtonChecked(IDC_FIND_FROM_START), 1u);
  pDialog->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(w.view->findDialog, nullptr);
  EXPECT_EQ(w.view->findState.pattern, CString("word"));
}

TEST_F(WebCommandsTest, SavingAStoppedPageIsRefusedAndAWholeOneIsCopied) {
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("s.html", "<p>saved")));
  CFileDialog::SetTestAnswer(IDOK, {CString(m_home.File("copy").c_str())});
  w.view->OnSave();
  std::ifstream copy(m_home.File("copy.html"));
  std::stringstream bytes;
  bytes << copy.rdbuf();
  EXPECT_EQ(bytes.str(), "<p>saved");
  w.view->Stop();
  w.view->OnSave();
  CFileDialog::SetTestAnswer(-1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Cannot save partial page.");
}

// A page the server cut short is in no disk cache entry: File > Save writes
// what came and says the page is incomplete; View > Document Source shows
// what came.
TEST_F(WebCommandsTest, ACutPageIsSavedAndShownAsFarAsItCame) {
  const std::string page = "<title>Cut</title><p>the words that came";
  m_site.Reply("/cut.html", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                std::to_string(page.size() + 50) + "\r\n\r\n" + page);
  m_site.Start();
  WebWindow w = Open();
  TypeAddress(w, m_site.Url("/cut.html"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return w.view->pageComplete && !w.view->connection; }));
  ASSERT_EQ(w.view->title.str(), "Cut");

  CFileDialog::SetTestAnswer(IDOK, {CString(m_home.File("cut").c_str())});
  w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE);
  CFileDialog::SetTestAnswer(-1);
  EXPECT_EQ(testsupport::ReadFileBytes(m_home.File("cut.html")), page);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"The page is incomplete: only the part that arrived was saved."});

  w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
  CWnd* pSource = nullptr;
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
    pSource = CWnd::GetActiveWindow();
    CString caption;
    if (pSource) pSource->GetWindowText(caption);
    return caption == "Current Document Source" && pSource->IsWindowVisible();
  }));
  CString shown;
  pSource->GetDlgItem(IDC_DOC_SOURCE_TEXT)->GetWindowText(shown);
  EXPECT_EQ(shown.str(), page);
  pSource->SendMessage(WM_COMMAND, IDOK);
}

// The Document Source window the command opened, once it is up and active;
// null when none came.
CWnd* SourceWindow() {
  CWnd* pSource = nullptr;
  const bool bShown = testsupport::PumpUntilWindow([&] {
    pSource = CWnd::GetActiveWindow();
    CString caption;
    if (pSource) pSource->GetWindowText(caption);
    return caption == "Current Document Source" && pSource->IsWindowVisible();
  });
  return bShown ? pSource : nullptr;
}

// Closes the Document Source window; false when it stays.
bool CloseSource(CWnd* pSource) {
  const HWND hSource = pSource->m_hWnd;
  pSource->SendMessage(WM_COMMAND, IDOK);
  return testsupport::PumpUntilWindow([hSource] { return !::IsWindow(hSource); });
}

// The text of the Document Source window the command opened, which is then
// closed; "<no window>" when none came.
std::string ShownSource() {
  CWnd* pSource = SourceWindow();
  if (!pSource) return "<no window>";
  CString shown;
  pSource->GetDlgItem(IDC_DOC_SOURCE_TEXT)->GetWindowText(shown);
  if (!CloseSource(pSource)) return "<the window stays>";
  return shown.str();
}

// What the user copies from the Document Source window the command opened
// (Ctrl+A, Ctrl+C in its text), which is then closed.
std::string CopiedSource() {
  CWnd* pSource = SourceWindow();
  if (!pSource) return "<no window>";
  std::string copied = "<no keys>";
  if (testsupport::PressKeys("Ctrl+A") && testsupport::PressKeys("Ctrl+C"))
    copied = testsupport::ClipboardText();
  if (!CloseSource(pSource)) return "<the window stays>";
  return copied;
}

// A page shown at one of its anchors is the page: File > Save writes it and
// Document Source shows it, whichever way the anchor was reached.
TEST_F(WebCommandsTest, SaveAndSourceTakeThePageAtAnyOfItsAnchors) {
  const std::string page =
      "<title>P</title><a href=\"#two\">to two</a><p>one<p><a name=\"two\">two</a> <a href=\"o.html\">on</a>";
  m_site.Page("/p.html", page);
  m_site.Page("/o.html", "<title>O</title><a href=\"p.html#one\">back at one</a>");
  m_site.Start();
  const std::string address = m_site.Url("/p.html");
  struct Route {
    const char* what;
    std::function<void(const WebWindow&)> go;
  };
  auto click = [](const WebWindow& w, const char* suffix) {
    const POINT at = LinkPoint(*w.view, suffix);
    ASSERT_GE(at.x, 0) << suffix;
    Click(*w.view, at);
  };
  const Route routes[] = {
      {"an in-page link",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, address));
         click(w, "#two");
       }},
      {"a link to another anchor of a page reached at one",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, m_site.Url("/o.html")));
         click(w, "#one");
         ASSERT_TRUE(Settle(w));
         click(w, "#two");
       }},
      {"Back to a page left at an anchor",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, address));
         click(w, "#two");
         click(w, "o.html");
         ASSERT_TRUE(Settle(w));
         w.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
         ASSERT_TRUE(Settle(w));
       }},
      {"the address typed with a new anchor",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, address));
         TypeAddress(w, address + "#two");
       }},
  };
  int nCase = 0;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    // Each route in a window of its own, over empty stores.
    ForgetWebStores();
    WebWindow w = Open();
    route.go(w);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return UrlOf(w.view->current) == address + "#two"; }))
        << UrlOf(w.view->current);
    ASSERT_TRUE(Settle(w));

    const std::string name = m_home.File("saved" + std::to_string(++nCase));
    CFileDialog::SetTestAnswer(IDOK, {CString(name.c_str())});
    w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE);
    CFileDialog::SetTestAnswer(-1);
    EXPECT_EQ(testsupport::ReadFileBytes(name + ".html"), page);
    w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
    EXPECT_EQ(ShownSource(), page);
    EXPECT_TRUE(Messages().empty());
    w.frame->SendMessage(WM_CLOSE);
  }
}

// File > Save and Document Source give the page shown also when the disk
// cache holds no copy of it: with the disk cache off, and after other pages
// pushed it out of the disk cache and Back brought it again from memory.
TEST_F(WebCommandsTest, SaveAndSourceGiveThePageShownWithoutADiskCopy) {
  std::string page = "<title>P</title><p>the page\n";
  while (page.size() < 3000) page += std::string(79, 'p') + "\n";
  m_site.Page("/p.html", page);
  m_site.Page("/q.html", "<title>Q</title><p>" + std::string(3000, 'q'));
  m_site.Start();
  const int nLimit = g_WebSettings.m_nDiskCacheLimit;
  struct Route {
    const char* what;
    std::function<void(const WebWindow&)> go;
  };
  const Route routes[] = {
      {"the disk cache off",
       [&](const WebWindow& w) {
         g_WebSettings.m_bEnableDiskCache = 0;
         ASSERT_TRUE(Go(w, m_site.Url("/p.html")));
       }},
      {"Back to a page the disk cache let go",
       [&](const WebWindow& w) {
         g_WebSettings.m_nDiskCacheLimit = 4096;
         ASSERT_TRUE(Go(w, m_site.Url("/p.html")));
         ASSERT_TRUE(Go(w, m_site.Url("/q.html")));
         ASSERT_EQ(g_WebSettings.m_diskCache.Find(m_site.Url("/p.html").c_str()), nullptr);
         const int nFetched = m_site.Count("/p.html");
         w.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
         ASSERT_TRUE(Settle(w));
         ASSERT_EQ(m_site.Count("/p.html"), nFetched) << "shown from memory";
       }},
  };
  int nCase = 0;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    ForgetWebStores();
    WebWindow w = Open();
    route.go(w);
    ASSERT_EQ(w.view->title.str(), "P");
    const std::string name = m_home.File("kept" + std::to_string(++nCase) + ".html");
    CFileDialog::SetTestAnswer(IDOK, {CString(name.c_str())});
    w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE);
    CFileDialog::SetTestAnswer(-1);
    EXPECT_EQ(testsupport::ReadFileBytes(name), page);
    w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
    // The control gives its line breaks as CR LF.
    std::string shown = ShownSource();
    std::erase(shown, '\r');
    EXPECT_EQ(shown, page);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(m_script->Beeps().empty());
    w.frame->SendMessage(WM_CLOSE);
    g_WebSettings.m_bEnableDiskCache = 1;
    g_WebSettings.m_nDiskCacheLimit = nLimit;
  }
}

// A page shown at two anchors and changed on the server: a Reload at one
// anchor renews the page at the other too, and what Save and Document
// Source give there is what is shown.
TEST_F(WebCommandsTest, AReloadAtOneAnchorRenewsThePageAtTheOther) {
  auto version = [](const char* words) {
    return std::string("<title>P</title><a name=\"x\">x</a><p>") + words + "<p><a name=\"y\">y</a>";
  };
  m_site.Page("/p.html", version("version one"));
  m_site.Page("/o.html", "<title>O</title><a href=\"p.html#x\">to x</a> <a href=\"p.html#y\">to y</a>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/o.html")));
  auto follow = [&](const char* suffix) {
    const POINT at = LinkPoint(*w.view, suffix);
    ASSERT_GE(at.x, 0) << suffix;
    Click(*w.view, at);
    ASSERT_TRUE(Settle(w));
  };
  auto back = [&] {
    w.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
    ASSERT_TRUE(Settle(w));
  };
  // Both anchors are kept in memory with the first version.
  follow("p.html#x");
  back();
  follow("p.html#y");
  back();
  m_site.Page("/p.html", version("version two"));
  follow("p.html#x");
  w.frame->SendMessage(WM_COMMAND, ID_WEB_RELOAD);
  ASSERT_TRUE(Settle(w));
  ASSERT_NE(Text(*w.view).find("version two"), std::string::npos) << Text(*w.view);
  back();
  follow("p.html#y");
  ASSERT_EQ(UrlOf(w.view->current), m_site.Url("/p.html#y"));
  EXPECT_NE(Text(*w.view).find("version two"), std::string::npos) << Text(*w.view);
  const std::string name = m_home.File("at-y.html");
  CFileDialog::SetTestAnswer(IDOK, {CString(name.c_str())});
  w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE);
  CFileDialog::SetTestAnswer(-1);
  EXPECT_EQ(testsupport::ReadFileBytes(name), version("version two"));
  w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
  EXPECT_EQ(ShownSource(), version("version two"));
}

// A GIF of width x height pixels of noise in 256 colours, one version of
// the picture for each seed.
std::string NoisyGif(int width, int height, unsigned seed) {
  giftest::GifSpec spec;
  spec.width = width;
  spec.height = height;
  for (uint32_t i = 0; i < 256; ++i) spec.palette.push_back(i * 0x010101u ^ seed);
  unsigned state = seed;
  for (int i = 0; i < width * height; ++i) {
    state = state * 1103515245u + 12345u;
    spec.pixels.push_back(static_cast<uint8_t>(state >> 16));
  }
  return giftest::WriteGif(spec);
}

std::string GifReply(const std::string& gif) {
  return "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " + std::to_string(gif.size()) +
         "\r\n\r\n" + gif;
}

// Chooses Save this Image from the context menu of the page's first picture
// and runs the command.
void SaveThisImage(const WebWindow& w) {
  CHtmlElement* pImage = nullptr;
  for (int i = 0; i < w.view->elements.GetSize() && !pImage; ++i)
    if (dynamic_cast<CImgElement*>(w.view->elements.GetAt(i))) pImage = w.view->elements.GetAt(i);
  ASSERT_NE(pImage, nullptr);
  AfxSetTrackPopupScript([](HMENU) { return static_cast<UINT>(ID_WEB_SAVE_IMAGE); });
  const LPARAM at = MAKELPARAM(pImage->GetX() + 10, pImage->GetY() + 10 - w.view->scrollY);
  w.view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
  AfxSetTrackPopupScript(nullptr);
  // The command chosen comes as a message of its own.
  AfxPumpWaitingMessages();
}

// Runs until the page's first picture is shown whole (a page has settled
// before its pictures have).
bool PictureShown(const WebWindow& w) {
  return testsupport::PumpUntil(
      [&] { return !w.view->images.empty() && w.view->images.begin()->second->GetDib(); });
}

// What is saved of a picture is the picture shown, though the disk cache's
// one copy of it was renewed meanwhile by a Reload of another page showing
// it, in this window or another, or no copy is kept and the server has
// another: a picture on a page of its own keeps its bytes with the page; a
// picture in a page, whose copy or whose server's is no longer the one
// shown, is not saved in its place (a box says so).
TEST_F(WebCommandsTest, ThePictureSavedIsThePictureShownThoughItsCopyWasRenewed) {
  const std::string one = NoisyGif(16, 16, 1), two = NoisyGif(16, 16, 2);
  m_site.Page("/holder.html", "<title>H</title><img src=\"p.gif\" width=40 height=40>");
  m_site.Start();
  auto copyOfPicture = [&] {
    const CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Find(m_site.Url("/p.gif").c_str());
    return pEntry ? testsupport::ReadFileBytes(pEntry->file.str()) : std::string();
  };
  // Shows the holder page and reloads it, which renews the picture's copy.
  auto reloadHolder = [&](const WebWindow& w) {
    ASSERT_TRUE(Go(w, m_site.Url("/holder.html")));
    w.frame->SendMessage(WM_COMMAND, ID_WEB_RELOAD);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return copyOfPicture() == two; }));
    ASSERT_TRUE(Settle(w));
  };
  struct Route {
    const char* what;
    std::function<void(const WebWindow&)> show;  // the first version shown
    std::function<void(const WebWindow&)> save;
    bool saved;  // else refused with the box
  };
  const Route routes[] = {
      {"a picture on a page of its own, Back to it",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, m_site.Url("/p.gif")));
         ASSERT_TRUE(PictureShown(w));
         m_site.Reply("/p.gif", GifReply(two));
         reloadHolder(w);
         w.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
         ASSERT_TRUE(Settle(w));
         ASSERT_EQ(UrlOf(w.view->current), m_site.Url("/p.gif"));
       },
       [](const WebWindow& w) { w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE); }, true},
      {"a picture in a page, renewed in another window",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, m_site.Url("/holder.html")));
         ASSERT_TRUE(PictureShown(w));
         m_site.Reply("/p.gif", GifReply(two));
         WebWindow other = Open();
         reloadHolder(other);
         other.frame->SendMessage(WM_CLOSE);
       },
       SaveThisImage, false},
      // No copy is kept: the picture is fetched again, and saved only when
      // the server still has the one shown.
      {"a picture in a page, no copy kept, changed on the server",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, m_site.Url("/holder.html")));
         ASSERT_TRUE(PictureShown(w));
         m_site.Reply("/p.gif", GifReply(two));
         g_WebSettings.m_bEnableDiskCache = 0;
       },
       SaveThisImage, false},
      {"a picture in a page, no copy kept, the same on the server",
       [&](const WebWindow& w) {
         ASSERT_TRUE(Go(w, m_site.Url("/holder.html")));
         ASSERT_TRUE(PictureShown(w));
         g_WebSettings.m_bEnableDiskCache = 0;
       },
       SaveThisImage, true},
  };
  int nCase = 0;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    g_WebSettings.m_bEnableDiskCache = 1;
    ForgetWebStores();
    m_script->Clear();
    m_site.Reply("/p.gif", GifReply(one));
    WebWindow w = Open();
    route.show(w);
    const std::string name = m_home.File("shown" + std::to_string(++nCase) + ".gif");
    CFileDialog::SetTestAnswer(IDOK, {CString(name.c_str())});
    route.save(w);
    CFileDialog::SetTestAnswer(-1);
    ASSERT_TRUE(testsupport::PumpUntil([] { return CSaveFileDlg::GetOpenWindows().empty(); }));
    if (route.saved) {
      EXPECT_TRUE(testsupport::ReadFileBytes(name) == one);
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_FALSE(AfxFileExists(name.c_str()));
      EXPECT_EQ(Messages(),
                std::vector<std::string>{"The picture shown is no longer kept: a newer copy has taken "
                                         "its place. Reload the page to save the picture as it is now."});
    }
    w.frame->SendMessage(WM_CLOSE);
  }
  g_WebSettings.m_bEnableDiskCache = 1;
}

// A save that fails part way (the disk full) leaves the file the user
// agreed to replace as it was, with its permissions: File > Save of a
// picture on a page of its own, and Save this Image.
TEST_F(WebCommandsTest, ASaveThatFailsKeepsTheFileItWasToReplace) {
  const std::string gif = NoisyGif(64, 64, 3);
  ASSERT_GT(gif.size(), 4096u);
  m_site.Reply("/p.gif", GifReply(gif));
  m_site.Page("/holder.html", "<title>H</title><img src=\"p.gif\" width=40 height=40>");
  m_site.Start();
  struct Route {
    const char* what;
    const char* page;
    std::function<void(const WebWindow&)> save;
  };
  const Route routes[] = {
      {"File > Save of a picture", "/p.gif",
       [](const WebWindow& w) { w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE); }},
      {"Save this Image", "/holder.html", SaveThisImage},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    m_script->Clear();
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, m_site.Url(route.page)));
    ASSERT_TRUE(PictureShown(w));
    testsupport::TempDir folder;
    const std::string keep = folder.File("keep.gif");
    ASSERT_TRUE(testsupport::WriteFileBytes(keep, "the user's own picture"));
    ASSERT_EQ(::chmod(keep.c_str(), 0644), 0);
    m_script->AnswerText("already exists", IDYES);
    CFileDialog::SetTestAnswer(IDOK, {CString(keep.c_str())});
    // A file size limit makes the write fail part way, as a full disk would.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = {4096, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    route.save(w);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    CFileDialog::SetTestAnswer(-1);
    EXPECT_EQ(testsupport::ReadFileBytes(keep), "the user's own picture");
    struct stat st;
    ASSERT_EQ(::stat(keep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "nothing beside it";
    EXPECT_EQ(Messages(), (std::vector<std::string>{"keep.gif already exists.\nDo you want to replace it?",
                                                    "Cannot save file."}));
    w.frame->SendMessage(WM_CLOSE);
  }
}

// View > Document Source of a page far larger than the window can lay out
// at once, whole or cut short, shows the page's first megabyte and says how
// much is left out, in about the time a page of one megabyte takes. The page
// begins with one word of 256 KB, the hardest text for the window.
TEST_F(WebCommandsTest, DocumentSourceOfAVeryLargePageShowsItsHeadAndSaysWhatIsLeftOut) {
  std::string lines;
  while (lines.size() < kDocSourceMostBytes - 80) lines += std::string(79, 'x') + "\n";
  std::string page = std::string(256 << 10, 'w') + "\n";
  while (page.size() < (8u << 20)) page += lines;
  m_site.Reply("/mb.txt", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + lines);
  m_site.Reply("/whole.txt", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + page);
  m_site.Reply("/cut.txt", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(page.size() + 50) + "\r\n\r\n" + page);
  m_site.Start();
  // The source window of the page at the address: its text and the
  // processor time its command took.
  auto source = [&](const std::string& path, std::string& shown) {
    WebWindow w = Open();
    TypeAddress(w, m_site.Url(path));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return w.view->pageComplete && !w.view->connection; }, 60000))
        << path;
    const double start = testsupport::ThreadSeconds();
    w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
    const double seconds = testsupport::ThreadSeconds() - start;
    // The control gives its line breaks as CR LF.
    shown = ShownSource();
    std::erase(shown, '\r');
    w.frame->SendMessage(WM_CLOSE);
    return seconds;
  };
  std::string shown;
  const double megabyte = source("/mb.txt", shown);
  EXPECT_EQ(shown, lines) << "nothing is left out of a page of one megabyte";
  const std::string note = "[" + GroupedCount(page.size() - kDocSourceMostBytes) +
                           " more bytes of the page are not shown here. File > Save keeps the whole page.]";
  for (const char* path : {"/whole.txt", "/cut.txt"}) {
    SCOPED_TRACE(path);
    // The best of a few tries: a busy machine can slow any one of them.
    double seconds = source(path, shown);
    for (int n = 1; n < 3 && seconds >= 4 * megabyte + 0.1; ++n)
      seconds = std::min(seconds, source(path, shown));
    EXPECT_LT(seconds, 4 * megabyte + 0.1) << "a page of one megabyte: " << megabyte << " s";
    ASSERT_GT(shown.size(), note.size());
    EXPECT_EQ(shown.substr(shown.size() - note.size()), note);
    // The page's first megabyte.
    std::string head = shown.substr(0, shown.size() - note.size() - 2),
                expected = page.substr(0, kDocSourceMostBytes);
    std::erase(head, '\n');
    std::erase(expected, '\n');
    EXPECT_EQ(head, expected);
  }
}

// Document Source shows every character as the page has it and adds no line
// break: a UTF-8 page with a long line of Chinese and a link of 4 KB, and a
// Russian page whose first megabyte ends inside a letter (the letter goes
// with the rest that the note counts). Copied from the window, the text is
// the page's.
TEST_F(WebCommandsTest, DocumentSourceShowsEveryCharacterAsThePageHasIt) {
  std::string chinese;
  while (chinese.size() < 12000) chinese += "\xE4\xB8\xAD\xE6\x96\x87";
  const std::string link = m_site.Url("/") + std::string(3900, 'q');
  const std::string utf8 =
      "<title>Caf\xC3\xA9</title>\r\n<p>" + chinese + "</p>\r\n<a href=\"" + link + "\">link</a>\r\n";
  std::string russian = "<p>";
  while (russian.size() < kDocSourceMostBytes + 4096)
    russian += "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80\r\n";
  size_t head = kDocSourceMostBytes;
  while ((static_cast<unsigned char>(russian[head]) & 0xC0) == 0x80) --head;
  ASSERT_LT(head, kDocSourceMostBytes) << "the megabyte ends inside a letter";
  m_site.Page("/utf8.html", utf8);
  m_site.Reply("/russian.txt",
               "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + russian);
  m_site.Start();
  struct Case {
    const char* path;
    std::string shown;
  };
  const Case cases[] = {
      {"/utf8.html", utf8},
      {"/russian.txt", russian.substr(0, head) + "\r\n\r\n[" + GroupedCount(russian.size() - head) +
                           " more bytes of the page are not shown here. File > Save keeps the whole page.]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, m_site.Url(c.path)));
    w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
    const std::string shown = ShownSource();
    EXPECT_TRUE(shown == c.shown) << testsupport::Printable(shown.substr(0, 300));
    w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
    const std::string copied = CopiedSource();
    EXPECT_TRUE(copied == c.shown) << testsupport::Printable(copied.substr(0, 300));
    w.frame->SendMessage(WM_CLOSE);
  }
}

TEST_F(WebCommandsTest, HistoryListsNewestFirstAndClearKeepsTheNewest) {
  WebWindow w = Open();
  for (int n : {1, 1000}) {
    w.view->visitedPages.clear();
    for (int i = 0; i < n; ++i) {
      auto pItem = std::make_unique<CWebMarkItem>();
      pItem->m_strUrl.Format("http://127.0.0.1/%d", i);
      w.view->visitedPages.push_back(std::move(pItem));
    }
    testsupport::DialogScript dialogs;
    int nodes = 0;
    std::string first;
    dialogs.When("History of Visited Links", [&](CDialog& dlg) {
      auto& history = static_cast<CHistoryDialog&>(dlg);
      nodes = history.Tree().GetNodeCount();
      first = history.Tree().GetTextAtIndex(0);
      testsupport::DialogScript::Click(dlg, IDC_HISTORY_CLEAR);
      EXPECT_EQ(history.Tree().GetNodeCount(), 0);
      dlg.EndDialog(IDCANCEL);
    });
    w.view->OnHistory();
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(nodes, n);
    EXPECT_EQ(first, "http://127.0.0.1/" + std::to_string(n - 1));
    ASSERT_EQ(w.view->visitedPages.size(), 1u);
    EXPECT_EQ(w.view->visitedPages[0]->m_strUrl, CString(first.c_str()));
  }
}

TEST_F(WebCommandsTest, UserAuthenticationAsksAboutAnEmptyUserFirst) {
  m_script->AnswerId(IDS_EMPTY_USER_NAME, IDYES);
  m_script->AnswerId(IDS_NO_PASSWORD, IDNO);
  testsupport::DialogScript dialogs;
  bool stillOpen = false;
  dialogs.When("User Authentication", [&](CDialog& dlg) {
    testsupport::DialogScript::Click(dlg, IDOK);
    stillOpen = dlg.m_hWnd && dlg.IsWindowVisible();
    testsupport::DialogScript::SetText(dlg, IDC_AUTH_USER, "me");
    testsupport::DialogScript::SetText(dlg, IDC_AUTH_PASSWORD, "secret");
    testsupport::DialogScript::Click(dlg, IDOK);
  });
  CUserAuthDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], "Empty username. Continue?");
  EXPECT_EQ(Messages()[1], "No password entered. Continue?");
  EXPECT_EQ(dialog.m_strUser, CString("me"));
  EXPECT_EQ(dialog.m_strPassword, CString("secret"));
}

TEST_F(WebCommandsTest, TheAssociationExtensionTakesFourCharacters) {
  CAssociationDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_ASSOCIATION, nullptr));
  auto* pExtension = static_cast<CEdit*>(dialog.GetDlgItem(IDC_ASSOC_EXTENSION));
  ASSERT_NE(pExtension, nullptr);
  EXPECT_EQ(pExtension->GetLimitText(), 4u);
  dialog.SetDlgItemText(IDC_ASSOC_EXTENSION, "abcdef");
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  dialog.DestroyWindow();
}

TEST_F(WebCommandsTest, PreferencesAreTakenOverAfterOk) {
  WebWindow w = Open();
  CWebPropertySheet sheet(w.view, 0);
  sheet.m_cachePage.m_nMaximumMemoryPages = 9;
  sheet.m_startPage.m_strHomePage = "www.example.org/start.html";
  sheet.m_startPage.m_strSearchPage = "http://127.0.0.1/search";
  w.view->ApplyPreferences(sheet);
  EXPECT_EQ(g_WebSettings.m_nMaximumMemoryPages, 5);
  EXPECT_EQ(g_WebSettings.m_strHomePage, CString("http://www.example.org/start.html"));
  EXPECT_EQ(g_WebSettings.m_strSearchPage, CString("http://127.0.0.1/search"));
  EXPECT_EQ(ReadProfile("StartSearch", "HomeModified"), "1");
  EXPECT_EQ(ReadProfile("Cache", "MaximumMemoryPages"), "5");
  // The open window's Home Page goes to the new page.
  const auto* pDoc = dynamic_cast<const CWebDoc*>(w.view->GetDocument());
  ASSERT_NE(pDoc, nullptr);
  ASSERT_NE(pDoc->GetHomeUrl().host, nullptr);
  EXPECT_STREQ(pDoc->GetHomeUrl().host, "www.example.org");
}

TEST_F(WebCommandsTest, AMissingCacheDirectoryKeepsTheCachePage) {
  WebWindow w = Open();
  testsupport::DialogScript dialogs;
  int active = -1;
  dialogs.WhenSheet("World Wide Web Preferences", [&](CPropertySheet& sheet) {
    sheet.SetActivePage(5);
    auto* pPage = static_cast<CDialog*>(sheet.GetActivePage());
    testsupport::DialogScript::SetText(*pPage, IDC_PREF_CACHE_DIRECTORY, "/no/such/directory");
    sheet.SetActivePage(0);
    active = sheet.GetActiveIndex();
    sheet.EndDialog(IDCANCEL);
  });
  w.view->OnPreferences();
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(active, 5);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Invalid cache directory.");
}

// The colour page's check box, through the Preferences command: off, the
// page is shown again in the user's colours; on, in its own.
TEST_F(WebCommandsTest, DocumentColoursFollowTheOverrideChoice) {
  m_site.Page("/c.html", "<title>C</title><body bgcolor=\"#102030\" text=\"#FFFF00\" link=\"#00FF00\">c");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/c.html")));
  const COLORREF pageBackground = RGB(0x10, 0x20, 0x30);
  ASSERT_EQ(w.view->backgroundColor, pageBackground);
  ASSERT_NE(g_WebSettings.m_crBackground, pageBackground);
  struct Case {
    UINT nCheck;
    COLORREF background, text, link;
  };
  const Case cases[] = {
      {BST_UNCHECKED, g_WebSettings.m_crBackground, g_WebSettings.m_crText, g_WebSettings.m_crLink},
      {BST_CHECKED, pageBackground, RGB(0xFF, 0xFF, 0), RGB(0, 0xFF, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nCheck);
    testsupport::DialogScript dialogs;
    dialogs.WhenSheet("World Wide Web Preferences", [&](CPropertySheet& sheet) {
      ASSERT_TRUE(sheet.SetActivePage(4));
      sheet.GetActivePage()->CheckDlgButton(IDC_PREF_DOCUMENT_OVERRIDE, c.nCheck);
      sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    w.frame->SendMessage(WM_COMMAND, ID_WEB_PREFERENCES);
    EXPECT_TRUE(dialogs.AllShown());
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(g_WebSettings.m_bDocumentOverride, c.nCheck == BST_CHECKED ? 1 : 0);
    EXPECT_EQ(w.view->title.str(), "C");
    EXPECT_EQ(w.view->backgroundColor, c.background);
    EXPECT_EQ(w.view->textColor, c.text);
    EXPECT_EQ(w.view->linkColor, c.link);
  }
}

TEST(WebPrintText, TheFooterDateReadsTwelveHoursAndTwoYearDigits) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* text;
  };
  const Case cases[] = {
      {98, 2, 2, 13, 5, 9, "03-02-98  01:05:09 PM"},
      {98, 2, 2, 0, 30, 0, "03-02-98  00:30:00 AM"},
      {98, 2, 2, 12, 0, 0, "03-02-98  12:00:00 PM"},
      {100, 0, 1, 9, 1, 2, "01-01-00  09:01:02 AM"},
  };
  for (const Case& c : cases) {
    struct tm t {};
    t.tm_year = c.year;
    t.tm_mon = c.month;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(WebPrintDateText(t), CString(c.text));
  }
}

time_t FixedClock() {
  struct tm t {};
  t.tm_year = 98;
  t.tm_mon = 2;
  t.tm_mday = 2;
  t.tm_hour = 13;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  return mktime(&t);
}

std::string PdfText(const std::string& pdf) {
  std::string out;
  FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

class WebPrintTest : public WebWindowTest {
 protected:
  void SetUp() override {
    WebWindowTest::SetUp();
    m_dir = m_home.File("print");
    std::string command = "mkdir -p '" + m_dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    setenv("WENDARO_PRINT_DIR", m_dir.c_str(), 1);
    g_pfnWebPrintClock = &FixedClock;
    m_saved = g_WebSettings.m_pageSetup;
    CPrintDialog::SetTestAnswer(IDOK);
  }
  void TearDown() override {
    CPrintDialog::SetTestAnswer(-1);
    g_pfnWebPrintClock = nullptr;
    g_WebSettings.m_pageSetup = m_saved;
    unsetenv("WENDARO_PRINT_DIR");
    WebWindowTest::TearDown();
  }
  std::string m_dir;
  CWebPageSetup m_saved;
};

TEST_F(WebPrintTest, PagesCarryTheHeaderAndBreakBetweenLines) {
  WebWindow w = Open();
  std::string page = "<title>A title of exactly forty characters!!</title><body link=#ffffff>";
  for (int i = 0; i < 150; ++i) page += "<p>Line number " + std::to_string(i) + " of the printed page.\n";
  ASSERT_TRUE(Go(w, LocalPage("p.html", page)));
  g_WebSettings.m_pageSetup.DocumentURLHeader = 1;
  w.view->OnPrintCmd();
  const std::string pdf = m_dir + "/A title of exactly forty charac.pdf";
  const std::string text = PdfText(pdf);
  ASSERT_FALSE(text.empty()) << pdf;
  EXPECT_NE(text.find("A title of exactly forty characters!!"), std::string::npos);
  // Each page's footer: its number and the time of printing.
  for (const char* footer : {"Page 1", "Page 2", "03-02-98", "01:05:09 PM"})
    EXPECT_NE(text.find(footer), std::string::npos) << footer;
  // Every line is printed whole, once.
  for (int i : {0, 40, 80, 149}) {
    const std::string line = "Line number " + std::to_string(i) + " of the printed page.";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << i;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << i;
  }
  EXPECT_EQ(w.view->linkColor, RGB(255, 255, 255));
}

TEST_F(WebPrintTest, ATitleTallerThanTheTopMarginDropsTheHeader) {
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("t.html", "<title>Header title</title><p>body text")));
  g_WebSettings.m_pageSetup.TopMargin = 0;
  w.view->OnPrintCmd();
  const std::string text = PdfText(m_dir + "/Header title.pdf");
  EXPECT_NE(text.find("body text"), std::string::npos);
  EXPECT_EQ(text.find("Header title"), std::string::npos);
}

int WhitePixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(255, 255, 255);
  return n;
}

// While the job runs the view does not paint (its elements hold the
// printer's layout); when it ends, the page is on the screen again.
TEST_F(WebPrintTest, ThePageIsShownAgainWhenThePrintEnds) {
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("w.html", "<title>White</title><body bgcolor=#ffffff><p>some text")));
  auto mostlyWhite = [](const QImage& image) {
    return WhitePixels(image) > image.width() * image.height() / 2;
  };
  testsupport::PumpUntilWindow([&] { return mostlyWhite(ShownOnScreen(w.view->m_hWnd)); });
  const QImage before = ShownOnScreen(w.view->m_hWnd);
  ASSERT_GT(WhitePixels(before), before.width() * before.height() / 2) << "the page is not shown at all";
  w.view->OnPrintCmd();
  testsupport::PumpUntilWindow([&] { return mostlyWhite(ShownOnScreen(w.view->m_hWnd)); });
  const QImage after = ShownOnScreen(w.view->m_hWnd);
  EXPECT_GT(WhitePixels(after), after.width() * after.height() / 2);
}

TEST_F(WebPrintTest, ANavigationDuringThePrintRunsAfterIt) {
  WebWindow w = Open();
  std::string page = "<title>Long</title>";
  for (int i = 0; i < 300; ++i) page += "<p>Paragraph " + std::to_string(i);
  const std::string first = LocalPage("long.html", page), next = LocalPage("next.html", "<p>next page");
  ASSERT_TRUE(Go(w, first));
  CWebMarkItem item;
  item.m_strUrl = next.c_str();
  w.view->PostMessage(WM_WEB_NAVIGATE, 0, reinterpret_cast<LPARAM>(&item));
  w.view->OnPrintCmd();
  EXPECT_EQ(UrlOf(w.view->current), first);
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(UrlOf(w.view->current), next);
  EXPECT_EQ(Text(*w.view), "next page");
}

}  // namespace
}  // namespace webtest
