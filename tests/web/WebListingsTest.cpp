// The pages the browser makes itself: FTP listings (written, and from a real
// server), gopher menus and texts from a scripted server, with the disk
// cache on and off, and what a hostile server can put into them.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ftp/FtpApiWnd.h"
#include "html/TextElement.h"
#include "net/GopherClient.h"
#include "platform/core/Charset.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/FileKind.h"
#include "shell/FtpLinkSession.h"
#include "shell/Services.h"
#include "tests/support/FtpServer.h"
#include "tests/support/GopherServer.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ToolkitInput.h"
#include "tests/web/WebWindowSupport.h"
#include "web/SaveFileDlg.h"
#include "web/WebConnection.h"
#include "web/WebListings.h"
#include "web/WebSettings.h"

namespace webtest {
namespace {

using testsupport::ScriptedServer;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string Listing(const std::string& dir, const std::vector<CFtpApiListEntry>& entries) {
  return MakeFtpListingPage(dir.c_str(), static_cast<int>(entries.size()),
                            [&](int i) -> const CFtpApiListEntry& { return entries[size_t(i)]; })
      .str();
}

CFtpApiListEntry Entry(int nKind, const char* pszName) {
  CFtpApiListEntry e;
  e.m_nKind = nKind;
  e.m_strName = pszName;
  e.m_strLine =
      CString(nKind == 0 ? "drwxr-xr-x 2 ftp ftp 4096 Jan 1 2026 " : "-rw-r--r-- 1 ftp ftp 12 Jan 1 2026 ") +
      pszName;
  return e;
}

TEST(WebListingPageTest, AListingSkipsTheDotsAndLinksUpExceptAtTheRoot) {
  const std::vector<CFtpApiListEntry> entries = {Entry(0, "."), Entry(0, ".."), Entry(0, "docs"),
                                                 Entry(1, "a.txt")};
  const std::string pub = Listing("/pub/", entries);
  EXPECT_TRUE(Contains(pub, "<Title>Listing of /pub/</Title>\n")) << pub;
  EXPECT_TRUE(Contains(pub, "<b><A HREF=\"/\" $TYPE=\"3\"></b>Up one directory</A>\n")) << pub;
  EXPECT_TRUE(Contains(pub,
                       "<b><A HREF=\"/pub/docs\" $TYPE=\"3\"><IMG ALIGN=absbottom BORDER=0 HSPACE=3 "
                       "SRC=\"$$$_WEB_DIR_$$$\">docs</A>"))
      << pub;
  EXPECT_TRUE(Contains(pub,
                       "<A HREF=\"/pub/a.txt\" $TYPE=\"2\"><IMG HSPACE=3 ALIGN=absbottom BORDER=0 "
                       "SRC=\"$$$_WEB_FILE_$$$\">a.txt</A>               </A>-rw-r--r--"))
      << pub;
  EXPECT_FALSE(Contains(pub, "/pub/.\"")) << pub;
  EXPECT_FALSE(Contains(pub, "/pub/..\"")) << pub;
  EXPECT_TRUE(Contains(Listing("/pub/docs", {}), "<b><A HREF=\"/pub\" $TYPE=\"3\">"));
  EXPECT_FALSE(Contains(Listing("/", entries), "Up one directory"));
}

TEST(WebListingPageTest, GopherMenuLines) {
  struct Case {
    const char* line;
    const char* expected;  // the item written, or null for none
  } const cases[] = {
      {"0About\t/about.txt\thost.example\t7070",
       "<B><A HREF=\"gopher://host.example:7070/0/about.txt\" $TYPE=\"48\"><IMG ALIGN=absbottom HSPACE=4 "
       "VSPACE=2 BORDER=0 SRC=\"$$$_WEB_FILE_$$$\">About</A></B>\n"},
      {"1  Menu  \tm\th",
       "<B><A HREF=\"gopher://h:70/1m\" $TYPE=\"49\"><IMG ALIGN=absbottom HSPACE=4 VSPACE=2 "
       "BORDER=0 SRC=\"$$$_WEB_DIR_$$$\">Menu</A></B>\n"},
      {"7Find\t/f\th\t0",
       "HREF=\"gopher://h:70/7/f\" $TYPE=\"55\"><IMG ALIGN=absbottom HSPACE=4 VSPACE=2 "
       "BORDER=0 SRC=\"$$$_WEB_SEARCH_$$$\">"},
      {"gPicture\tp\th\t70", "SRC=\"$$$_WEB_IMAGE_$$$\">Picture<"},
      {"sSound\tp\th\t70", "SRC=\"$$$_WEB_SOUND_$$$\">Sound<"},
      {"9Binary\tp\th\t70", "SRC=\"$$$_WEB_BINARY_$$$\">Binary<"},
      {"iJust text\t\terror.host\t1", nullptr},
      {"3Error\t\terror.host\t1", nullptr},
      {"0\t/empty\th\t70", nullptr},
      // What the server names goes in as text and as an escaped link.
      {"1<b>x</b>\tsel\"><i>#%\th\t70",
       "HREF=\"gopher://h:70/1sel%22%3E%3Ci%3E%23%25\" $TYPE=\"49\"><IMG ALIGN=absbottom HSPACE=4 VSPACE=2 "
       "BORDER=0 SRC=\"$$$_WEB_DIR_$$$\">&lt;b&gt;x&lt;/b&gt;</A></B>\n"},
  };
  for (const Case& c : cases) {
    const std::string reply = std::string(c.line) + "\r\n.\r\n";
    const std::string page = MakeGopherMenuPage("h", "/1", reply.data(), reply.size()).str();
    if (c.expected) {
      EXPECT_TRUE(Contains(page, c.expected)) << c.line << "\n" << page;
    } else {
      EXPECT_FALSE(Contains(page, "<B><A")) << c.line << "\n" << page;
    }
  }
  // Runs of line ends are one break; the lone "." ends the menu.
  const std::string reply = "0A\ta\th\t1\n\n\r\n1B\tb\th\t1\r\n.\r\n0C\tc\th\t1\r\n";
  const std::string page = MakeGopherMenuPage("h", "/", reply.data(), reply.size()).str();
  EXPECT_TRUE(Contains(page, ">A</A>") && Contains(page, ">B</A>")) << page;
  EXPECT_FALSE(Contains(page, ">C</A>")) << page;
  EXPECT_TRUE(Contains(page,
                       "<Title>Gopher Menu (h)</Title>\n<BODY BGCOLOR=#FFFFFF>\n<H3><FONT "
                       "color=#0000FF>Gopher Menu (h)</FONT></H3>\n<h4><FONT color=#000000>(Directory: "
                       "\"/\")</font></h4>\n<PRE>"))
      << page;
}

// Names and folders in Latin-1 and in UTF-8: the page is UTF-8, each name
// read on its own; a link that is not UTF-8 has its high bytes as %XX (the
// server's bytes once decoded), one that is keeps its characters; the
// details stand in the column the names' characters leave.
TEST(WebListingPageTest, EachNameIsReadOnItsOwnAndLinkedByItsOwnBytes) {
  const struct {
    const char* dir;
    const char* name;
    const char* heading;  // in UTF-8
    const char* link;
    const char* shown;          // in UTF-8
    const char* owner = "ftp";  // and month, of the listing line
    const char* month = "Jan";
    const char* details = nullptr;  // the line as shown, in UTF-8, when looked at
  } cases[] = {
      {"/pub/", "caf\xe9.txt", "/pub/", "/pub/caf%E9.txt", "caf\xc3\xa9.txt"},
      {"/pub/",
       "Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "/pub/",
       "/pub/Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "Gr\xc3\xbc\xc3\x9f"
       "e.txt"},
      {"/d\xe9p\xf4t/", "\xc3\xa9t\xc3\xa9.txt", "/d\xc3\xa9p\xc3\xb4t/", "/d%E9p%F4t/%C3%A9t%C3%A9.txt",
       "\xc3\xa9t\xc3\xa9.txt"},
      // A folder in Latin-1 inside one in UTF-8.
      {"/Ordner \xc3\xbc/sub\xe9", "a.txt", "/Ordner \xc3\xbc/sub\xc3\xa9", "/Ordner%20%C3%BC/sub%E9/a.txt",
       "a.txt"},
      // An owner and a month in Latin-1 beside a name in UTF-8.
      {"/pub/",
       "Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "/pub/",
       "/pub/Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "m\xfcller", "M\xe4r",
       "-rw-r--r-- 1 m\xc3\xbcller ftp 12 M\xc3\xa4r 1 2026 Gr\xc3\xbc\xc3\x9f"
       "e.txt\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFtpApiListEntry entry = Entry(1, c.name);
    entry.m_strLine =
        CString(std::string("-rw-r--r-- 1 ") + c.owner + " ftp 12 " + c.month + " 1 2026 " + c.name);
    const std::string page = Listing(c.dir, {entry});
    if (c.details) {
      EXPECT_TRUE(Contains(page, std::string("</A>") + c.details)) << page;
    }
    EXPECT_TRUE(AfxIsUtf8(page)) << page;
    EXPECT_TRUE(Contains(page, std::string("<Title>Listing of ") + c.heading + "</Title>")) << page;
    EXPECT_TRUE(Contains(page, std::string("Current directory is ") + c.heading + "<")) << page;
    EXPECT_TRUE(Contains(page, std::string("<A HREF=\"") + c.link + "\" $TYPE=\"2\">")) << page;
    // The row as shown: the name, blanks to the column, the details.
    const std::string row = std::string(c.shown) + "</A>";
    const size_t at = page.find("\">" + row);
    ASSERT_NE(at, std::string::npos) << page;
    size_t blanks = 0;
    while (page[at + 2 + row.size() + blanks] == ' ') ++blanks;
    size_t chars = 0;
    for (const char* p = c.shown; *p; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    EXPECT_EQ(chars + blanks, 20u) << page;
  }
  // A gopher menu: the directory and each display text read on their own.
  const std::string reply =
      "0Caf\xe9\t/caf\xe9\th\t70\r\n0Gr\xc3\xbc\xc3\x9f"
      "e\t/gr\xc3\xbc\xc3\x9f"
      "e\th\t70\r\n.\r\n";
  const std::string menu = MakeGopherMenuPage("h", "/d\xe9p\xf4t", reply.data(), reply.size()).str();
  EXPECT_TRUE(AfxIsUtf8(menu)) << menu;
  EXPECT_TRUE(Contains(menu, "(Directory: \"/d\xc3\xa9p\xc3\xb4t\")")) << menu;
  EXPECT_TRUE(Contains(menu, "HREF=\"gopher://h:70/0/caf%E9\"")) << menu;
  EXPECT_TRUE(Contains(menu, "\">Caf\xc3\xa9</A>")) << menu;
  EXPECT_TRUE(Contains(menu,
                       "HREF=\"gopher://h:70/0/gr\xc3\xbc\xc3\x9f"
                       "e\""))
      << menu;
  EXPECT_TRUE(Contains(menu,
                       "\">Gr\xc3\xbc\xc3\x9f"
                       "e</A>"))
      << menu;
}

class WebListingsTest : public WebWindowTest {
 protected:
  // The URL of the first link whose text is the given text, or "".
  static std::string LinkUrl(const CWebView& view, const std::string& text) {
    for (CHtmlElement* pLink : view.links) {
      auto* pText = dynamic_cast<CTextElement*>(pLink);
      if (pText && std::string(pText->GetText(), size_t(pText->GetLength())) == text && pLink->GetAnchor())
        return pLink->GetAnchor()->m_strUrl.str();
    }
    return "";
  }
};

TEST_F(WebListingsTest, AnFtpDirectoryFromARealServerIsAListingPage) {
  namespace fs = std::filesystem;
  if (!testsupport::PyFtpd::Available()) GTEST_SKIP() << testsupport::PyFtpd::kMissing;
  fs::create_directories(m_home.File("root/pub"));
  fs::create_directories(m_home.File("run"));
  testsupport::WriteFileBytes(m_home.File("root/pub/README.txt"), "read me\n");
  testsupport::WriteFileBytes(m_home.File("root/pub/hello.txt"), "hello\n");
  testsupport::PyFtpd server(m_home.File("root"), m_home.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  g_WebSettings.SetCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey("joe", "127.0.0.1"),
                               "secret");
  const std::string base = "ftp://joe@127.0.0.1:" + std::to_string(server.Port());

  for (int enabled : {0, 1}) {
    SCOPED_TRACE(enabled ? "disk cache on" : "disk cache off");
    g_WebSettings.m_bEnableDiskCache = enabled;
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, base + "/pub/")) << server.Log();
    ASSERT_TRUE(Settle(w));
    const std::string text = Text(*w.view);
    EXPECT_TRUE(Contains(text, "Current directory is /pub/")) << text;
    EXPECT_TRUE(Contains(text, "Up one directory")) << text;
    EXPECT_TRUE(Contains(text, "README.txt")) << text;
    EXPECT_TRUE(Contains(text, "hello.txt")) << text;
    EXPECT_EQ(w.view->title.str(), "Listing of /pub/");
    EXPECT_EQ(UrlOf(w.view->current), base + "/pub/");
    EXPECT_EQ(g_WebSettings.m_diskCache.Find((base + "/pub/").c_str()) != nullptr, enabled == 1);

    // Up to the root, which has no way up.
    EXPECT_EQ(LinkUrl(*w.view, "Up one directory"), base + "/");
    ASSERT_TRUE(Go(w, base + "/"));
    EXPECT_TRUE(Contains(Text(*w.view), "pub")) << Text(*w.view);
    EXPECT_FALSE(Contains(Text(*w.view), "Up one directory")) << Text(*w.view);
    EXPECT_TRUE(Messages().empty());
  }

  // A file is not listed but handed to the download step; the listing stays.
  g_WebSettings.m_bEnableDiskCache = 1;
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, base + "/pub/"));
  POINT point = LinkPoint(*w.view, "/pub/hello.txt");
  ASSERT_GE(point.x, 0) << Text(*w.view);
  // The download window asks where to save it; the user cancels.
  CFileDialog::SetTestAnswer(IDCANCEL);
  Click(*w.view, point);
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(UrlOf(w.view->pending), base + "/pub/hello.txt");
  EXPECT_EQ(w.view->pending.itemType, 2);
  EXPECT_EQ(UrlOf(w.view->current), base + "/pub/");
  EXPECT_EQ(w.view->connection, nullptr);
  // The cancelled download's window closes, and its object with it.
  EXPECT_TRUE(testsupport::PumpUntilWindow([] { return CSaveFileDlg::GetOpenWindows().empty(); }));
  ShellServices().createFtpLinkSession = nullptr;
}

// Every name a listing shows is asked for as the server wrote it: the
// listing's links escape what an address reads specially, and the request
// decodes them once. Each file holds its own name, so the file saved says
// which one the server was asked for.
TEST_F(WebListingsTest, EachNameOfAnFtpListingIsAskedForAsTheServerWroteIt) {
  namespace fs = std::filesystem;
  if (!testsupport::PyFtpd::Available()) GTEST_SKIP() << testsupport::PyFtpd::kMissing;
  const char* const names[] = {"50%off.txt", "100%25.txt",  "p%41.txt",     "h#t.txt",        "q\"x\".txt",
                               "a<b>.txt",   "x&amp;y.txt", "c&copy=1.txt", "two  blanks.txt"};
  fs::create_directories(m_home.File("root/pub"));
  fs::create_directories(m_home.File("run"));
  for (const char* name : names) testsupport::WriteFileBytes(m_home.File("root/pub/") + name, name);
  testsupport::PyFtpd server(m_home.File("root"), m_home.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  g_WebSettings.SetCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey("joe", "127.0.0.1"),
                               "secret");
  // The file saved is opened as text, here by no program.
  ShellServices().getFileKind = [](const CString&, CString&) { return static_cast<int>(FILEKIND_TEXT); };
  ShellServices().openFile = [](const CString&, int, const CString&) { return TRUE; };
  const std::string base = "ftp://joe@127.0.0.1:" + std::to_string(server.Port());
  for (size_t i = 0; i < std::size(names); ++i) {
    const std::string name = names[i];
    SCOPED_TRACE(name);
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, base + "/pub/")) << server.Log();
    const POINT point = TextPoint(*w.view, name);
    ASSERT_GE(point.x, 0) << Text(*w.view);
    const std::string saved = m_home.File("saved" + std::to_string(i) + ".txt");
    CFileDialog::SetTestAnswer(IDOK, {CString(saved.c_str())});
    Click(*w.view, point);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
      return CSaveFileDlg::GetOpenWindows().empty() && fs::exists(saved);
    })) << server.Log();
    CFileDialog::SetTestAnswer(-1);
    EXPECT_EQ(testsupport::ReadFileBytes(saved), name) << server.Log();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    w.frame->SendMessage(WM_CLOSE);
  }
  ShellServices().createFtpLinkSession = nullptr;
  ShellServices().getFileKind = nullptr;
  ShellServices().openFile = nullptr;
}

// A folder holding names in Latin-1 beside names in UTF-8: each name is
// read on its own before it goes into the page, so the listing shows every
// one with its own characters, a folder's too in the title and heading, and
// each link asks the server for the name's own bytes (each file holds its
// name, so the file saved says which one was asked for).
TEST_F(WebListingsTest, AMixedFtpFolderShowsEachNameWithItsOwnCharacters) {
  namespace fs = std::filesystem;
  if (!testsupport::PyFtpd::Available()) GTEST_SKIP() << testsupport::PyFtpd::kMissing;
  const struct {
    const char* name;   // on the server, in /pub
    const char* shown;  // in UTF-8
  } files[] = {
      {"caf\xe9.txt", "caf\xc3\xa9.txt"},
      {"d\xe9j\xe0\xa0\xbb.txt", "d\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb.txt"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "Gr\xc3\xbc\xc3\x9f"
       "e.txt"},
      {"na\xc3\xafve caf\xc3\xa9.txt", "na\xc3\xafve caf\xc3\xa9.txt"},
      {"r\xc3\xa9sum\xc3\xa9s/\xe9t\xe9.txt", "\xc3\xa9t\xc3\xa9.txt"},
  };
  fs::create_directories(m_home.File("root/pub/r\xc3\xa9sum\xc3\xa9s"));
  fs::create_directories(m_home.File("run"));
  for (const auto& f : files) testsupport::WriteFileBytes(m_home.File("root/pub/") + f.name, f.name);
  testsupport::PyFtpd server(m_home.File("root"), m_home.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  g_WebSettings.SetCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey("joe", "127.0.0.1"),
                               "secret");
  ShellServices().getFileKind = [](const CString&, CString&) { return static_cast<int>(FILEKIND_TEXT); };
  ShellServices().openFile = [](const CString&, int, const CString&) { return TRUE; };
  const std::string base = "ftp://joe@127.0.0.1:" + std::to_string(server.Port());
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, base + "/pub/")) << server.Log();
  for (size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i].shown);
    if (std::strchr(files[i].name, '/')) {
      // Into the folder, whose name is UTF-8.
      const POINT folder = TextPoint(*w.view, "r\xc3\xa9sum\xc3\xa9s");
      ASSERT_GE(folder.x, 0) << testsupport::Printable(Text(*w.view));
      Click(*w.view, folder);
      ASSERT_TRUE(Settle(w));
      EXPECT_EQ(w.view->title.str(), "Listing of /pub/r\xc3\xa9sum\xc3\xa9s");
    }
    const POINT point = TextPoint(*w.view, files[i].shown);
    ASSERT_GE(point.x, 0) << testsupport::Printable(Text(*w.view));
    const std::string saved = m_home.File("saved" + std::to_string(i) + ".txt");
    CFileDialog::SetTestAnswer(IDOK, {CString(saved.c_str())});
    Click(*w.view, point);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
      return CSaveFileDlg::GetOpenWindows().empty() && fs::exists(saved);
    })) << server.Log();
    CFileDialog::SetTestAnswer(-1);
    EXPECT_EQ(testsupport::ReadFileBytes(saved), files[i].name) << server.Log();
  }
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  ShellServices().createFtpLinkSession = nullptr;
  ShellServices().getFileKind = nullptr;
  ShellServices().openFile = nullptr;
}

// A directory of more entries than a page lists shows the first ones and
// says how many more there are.
TEST(WebListingPageTest, AListingOfTooManyEntriesListsTheFirstAndSaysHowManyMore) {
  std::vector<CFtpApiListEntry> entries = {Entry(0, "."), Entry(0, "..")};
  for (int i = 0; i < kMostListedItems + 7; ++i)
    entries.push_back(Entry(1, ("f" + std::to_string(i)).c_str()));
  const std::string page = Listing("/pub/", entries);
  const std::string last = "f" + std::to_string(kMostListedItems - 1);
  EXPECT_TRUE(Contains(page, "/pub/" + last + "\"")) << page.substr(page.size() - 300);
  EXPECT_FALSE(Contains(page, "/pub/f" + std::to_string(kMostListedItems) + "\""));
  EXPECT_TRUE(Contains(page, " " + last + "\n\n<I>7 more items are not listed here.</I>\n</PRE>"))
      << page.substr(page.size() - 300);
}

// The details of a listing stand in one column whatever the names hold: the
// padding counts the characters shown, not their character references.
TEST(WebListingPageTest, TheDetailsStandInOneColumnWhateverTheNamesHold) {
  const std::vector<CFtpApiListEntry> entries = {Entry(1, "plain.txt"), Entry(1, "a&b.txt"),
                                                 Entry(1, "<q\">.txt"), Entry(0, "R&D")};
  const std::string page = Listing("/pub/", entries);
  // The page as shown: tags dropped, character references read.
  std::string shown;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '<') {
      i = page.find('>', i);
      continue;
    }
    if (page[i] == '&') {
      const size_t semi = page.find(';', i);
      const std::string ref = page.substr(i, semi - i + 1);
      shown += ref == "&amp;" ? '&' : ref == "&lt;" ? '<' : ref == "&gt;" ? '>' : '"';
      i = semi;
      continue;
    }
    shown += page[i];
  }
  for (const CFtpApiListEntry& e : entries) {
    const size_t at = shown.find(e.m_strName.str() + " ");
    ASSERT_NE(at, std::string::npos) << shown;
    const size_t lineStart = shown.rfind('\n', at) + 1;
    EXPECT_EQ(shown.find(e.m_nKind ? "-rw" : "drw", at) - lineStart, 20u) << e.m_strName.str() << "\n"
                                                                          << shown;
  }
}

// A gopher server that answers one request with the reply.
void ServeGopher(ScriptedServer& server, const std::string& selector, const std::string& reply) {
  server.Expect(selector).Send(reply).Close();
  server.Start();
}

// A gopher menu that never ends is cut at the reply cap; once the load has
// ended and the activity indicator rests, the status line still says so.
TEST_F(WebListingsTest, AGopherReplyCutAtTheCapStaysSaidOnTheStatusLine) {
  ScriptedServer server;
  server.Expect("").Do(testsupport::EndlessGopherMenu(2LL * kMaxGopherReply));
  server.SetStepTimeout(60000);
  server.Start();
  WebWindow w = Open();
  ASSERT_TRUE(w.view->NavigateTo(("gopher://127.0.0.1:" + std::to_string(server.Port()) + "/1").c_str()));
  // The program's idle time turns the indicator while the view is busy and
  // rests it after.
  AfxGetApp()->OnIdle(0);
  ASSERT_TRUE(w.frame->GetAnimationButton().IsAnimating());
  ASSERT_TRUE(Settle(w, 60000));
  server.Finish(60000);
  AfxGetApp()->OnIdle(0);
  EXPECT_FALSE(w.frame->GetAnimationButton().IsAnimating());
  EXPECT_EQ(w.frame->GetStatusBar().GetPaneText(0).str(),
            "The gopher reply was cut at 64 MB: the server sent more than a reply may hold.");
  EXPECT_EQ(w.view->title.str(), "Gopher Menu (127.0.0.1)") << "what came is shown";
  EXPECT_TRUE(Messages().empty());
}

// A menu whose server closes in the middle of a line was cut: its whole
// lines are shown, the status line says it is incomplete, and it is no
// copy of the menu for the disk cache.
TEST_F(WebListingsTest, AGopherMenuCutInsideALineShowsItsWholeLinesAndSaysSo) {
  ScriptedServer server;
  ServeGopher(server, "", "0First\t/a\th\t70\r\n1Second\t/b\th\t70\r\n0Third\t/c\th\t7");
  WebWindow w = Open();
  const std::string url = "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/1";
  ASSERT_TRUE(Go(w, url));
  EXPECT_TRUE(server.Finish()) << server.Report();
  const std::string text = Text(*w.view);
  EXPECT_TRUE(Contains(text, "First") && Contains(text, "Second")) << text;
  EXPECT_FALSE(Contains(text, "Third")) << text;
  AfxGetApp()->OnIdle(0);
  EXPECT_EQ(w.frame->GetStatusBar().GetPaneText(0).str(),
            "The connection closed before the whole document arrived.");
  EXPECT_EQ(g_WebSettings.m_diskCache.Find(url.c_str()), nullptr);
  EXPECT_TRUE(Messages().empty());
}

// A menu of more items than a page lists shows the first ones and says how
// many more there are; lines the page never shows are not counted.
TEST_F(WebListingsTest, AGopherMenuOfTooManyItemsListsTheFirstAndSaysHowManyMore) {
  std::string menu;
  for (int i = 0; i < kMostListedItems + 1234; ++i) {
    menu += "0Item " + std::to_string(i) + "\t/" + std::to_string(i) + "\t127.0.0.1\t70\r\n";
    if (i % 2) menu += "iJust text\t\terror.host\t1\r\n";
  }
  ScriptedServer server;
  ServeGopher(server, "", menu + ".\r\n");
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/1"));
  EXPECT_TRUE(server.Finish()) << server.Report();
  const std::string last = "Item " + std::to_string(kMostListedItems - 1);
  EXPECT_GE(TextPoint(*w.view, last).x, 0);
  EXPECT_LT(TextPoint(*w.view, "Item " + std::to_string(kMostListedItems)).x, 0);
  const std::string text = Text(*w.view);
  EXPECT_TRUE(Contains(text, last + "|1234 more items are not listed here."))
      << text.substr(text.size() - 200);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WebListingsTest, AGopherMenuIsShownWithTheCacheOnAndOff) {
  for (int enabled : {0, 1}) {
    SCOPED_TRACE(enabled ? "disk cache on" : "disk cache off");
    g_WebSettings.m_bEnableDiskCache = enabled;
    ScriptedServer server;
    ServeGopher(server, "",
                "0Read <me>\t/r\"><b>x&amp;\tother.example\t70\r\n"
                "iNot a link\t\terror.host\t1\r\n"
                "1Sub menu\t/sub\tother.example\r\n.\r\n");
    WebWindow w = Open();
    const std::string url = "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/1";
    ASSERT_TRUE(Go(w, url));
    EXPECT_TRUE(server.Finish()) << server.Report();
    const std::string text = Text(*w.view);
    EXPECT_TRUE(Contains(text, "Read <me>")) << text;
    EXPECT_TRUE(Contains(text, "Sub menu")) << text;
    EXPECT_FALSE(Contains(text, "Not a link")) << text;
    // The selector comes back whole, and the hostile part is no markup.
    EXPECT_EQ(LinkUrl(*w.view, "Read <me>"), "gopher://other.example:70/0/r\"><b>x&amp;");
    EXPECT_EQ(LinkUrl(*w.view, "Sub menu"), "gopher://other.example:70/1/sub");
    EXPECT_EQ(g_WebSettings.m_diskCache.Find(url.c_str()) != nullptr, enabled == 1);
    EXPECT_TRUE(Messages().empty());
  }
}

// A row of the Location list chosen as a click in its open list chooses
// it: the toolkit's own press and release on the row.
void ChooseLocationRow(CUrlComboBox& box, int nRow) {
  auto* pCombo = qobject_cast<QComboBox*>(AfxWidgetFromHandle(box.m_hWnd));
  ASSERT_NE(pCombo, nullptr);
  pCombo->showPopup();
  QAbstractItemView* pList = pCombo->view();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return pList->isVisible(); }));
  const QModelIndex index = pList->model()->index(nRow, 0);
  pList->scrollTo(index);
  const QPoint at = pList->visualRect(index).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, pList->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pList->viewport(), &click);
  }
}

// A gopher menu whose items are written in Latin-1 and in UTF-8 shows each
// with its own characters, and each item asks its server for the selector's
// own bytes: from the menu, from the Location list and from the list of
// addresses visited in a window opened later.
TEST_F(WebListingsTest, AMixedGopherMenuShowsEachItemWithItsOwnCharacters) {
  const struct {
    const char* display;  // on the server
    const char* selector;
    const char* shown;    // in UTF-8
    const char* address;  // the selector in the caption and the Location box, in UTF-8
  } items[] = {
      {"Caf\xe9 cr\xe8me", "/caf\xe9", "Caf\xc3\xa9 cr\xc3\xa8me", "/caf\xc3\xa9"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e",
       "/gr\xc3\xbc\xc3\x9f"
       "e",
       "Gr\xc3\xbc\xc3\x9f"
       "e",
       "/gr\xc3\xbc\xc3\x9f"
       "e"},
      // A name in UTF-8 in a folder in Latin-1.
      {"Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "/caf\xe9/Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "Gr\xc3\xbc\xc3\x9f"
       "e.txt",
       "/caf\xc3\xa9/Gr\xc3\xbc\xc3\x9f"
       "e.txt"},
  };
  std::vector<std::unique_ptr<ScriptedServer>> itemServers;
  std::string menu;
  for (const auto& item : items) {
    itemServers.push_back(std::make_unique<ScriptedServer>());
    // Asked for again from the window opened later.
    const std::string reply = std::string(item.shown) + "\r\n.\r\n";
    itemServers.back()
        ->Expect(item.selector)
        .Send(reply)
        .Close()
        .Accept()
        .Expect(item.selector)
        .Send(reply)
        .Close();
    itemServers.back()->Start();
    menu += std::string("0") + item.display + "\t" + item.selector + "\t127.0.0.1\t" +
            std::to_string(itemServers.back()->Port()) + "\r\n";
  }
  ScriptedServer server;
  ServeGopher(server, "", menu + ".\r\n");
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/1"));
  EXPECT_TRUE(server.Finish()) << server.Report();
  for (size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE(items[i].shown);
    if (i > 0) {
      w.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
      ASSERT_TRUE(Settle(w));
    }
    const POINT point = TextPoint(*w.view, items[i].shown);
    ASSERT_GE(point.x, 0) << testsupport::Printable(Text(*w.view));
    Click(*w.view, point);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(Text(*w.view), items[i].shown);
    const std::string address =
        "gopher://127.0.0.1:" + std::to_string(itemServers[i]->Port()) + "/0" + items[i].address;
    EXPECT_EQ(Caption(w), address);
    CString location;
    w.frame->GetUrlBox().GetWindowText(location);
    EXPECT_EQ(location.str(), address);
  }
  // Chosen from the Location list, each shows again (from the window's
  // copy); chosen in a window opened later, with no copy left, each asks
  // its server for the selector's bytes.
  auto chooseEach = [&](const WebWindow& window) {
    for (size_t i = 0; i < std::size(items); ++i) {
      SCOPED_TRACE(items[i].shown);
      const std::string port = std::to_string(itemServers[i]->Port());
      CUrlComboBox& box = window.frame->GetUrlBox();
      const int nRow =
          box.FindStringExact(-1, ("gopher://127.0.0.1:" + port + "/0" + items[i].address).c_str());
      ASSERT_GE(nRow, 0);
      ChooseLocationRow(box, nRow);
      ASSERT_TRUE(Settle(window));
      EXPECT_EQ(Text(*window.view), items[i].shown);
      const std::string asked = "gopher://127.0.0.1:" + port + "/0" + items[i].selector;
      EXPECT_EQ(UrlOf(window.view->current), asked);
      // Enter on the box as the choice left it names the page shown: a beep.
      const size_t nBeeps = m_script->Beeps().size();
      CWnd* pEdit = box.GetWindow(GW_CHILD);
      ASSERT_NE(pEdit, nullptr);
      pEdit->SetFocus();
      AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
      ASSERT_TRUE(Settle(window));
      EXPECT_EQ(m_script->Beeps().size(), nBeeps + 1);
      EXPECT_EQ(UrlOf(window.view->current), asked);
    }
  };
  chooseEach(w);
  ForgetWebStores();
  chooseEach(Open());
  for (const auto& itemServer : itemServers) EXPECT_TRUE(itemServer->Finish()) << itemServer->Report();
  EXPECT_TRUE(Messages().empty());
}

// An address typed in the Location box asks for the typed bytes, also
// when a row of the list, a visit in Latin-1, reads the same; that row
// chosen from the list stands for its own bytes again.
TEST_F(WebListingsTest, ATypedAddressAsksForItsOwnBytesBesideALatin1RowThatReadsTheSame) {
  ScriptedServer item;
  item.Expect("/caf\xe9")
      .Send("Latin-1\r\n.\r\n")
      .Close()
      .Accept()
      .Expect("/caf\xc3\xa9")
      .Send("UTF-8\r\n.\r\n")
      .Close();
  item.Start();
  const std::string port = std::to_string(item.Port());
  ScriptedServer server;
  ServeGopher(server, "", "0Caf\xe9\t/caf\xe9\t127.0.0.1\t" + port + "\r\n.\r\n");
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/1"));
  const POINT point = TextPoint(*w.view, "Caf\xc3\xa9");
  ASSERT_GE(point.x, 0) << testsupport::Printable(Text(*w.view));
  Click(*w.view, point);
  ASSERT_TRUE(Settle(w));
  ASSERT_EQ(Text(*w.view), "Latin-1");
  const std::string typed = "gopher://127.0.0.1:" + port + "/0/caf\xc3\xa9";
  CUrlComboBox& box = w.frame->GetUrlBox();
  const int nRow = box.FindStringExact(-1, typed.c_str());
  ASSERT_GE(nRow, 0) << "the visit is listed as it reads";
  w.frame->MDIMaximize();
  m_main.Activate();
  CWnd* pEdit = box.GetWindow(GW_CHILD);
  ASSERT_NE(pEdit, nullptr);
  pEdit->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow(
      [&] { return ::GetFocus() == box.m_hWnd || ::GetFocus() == pEdit->m_hWnd; }));
  ASSERT_TRUE(testsupport::PressKeys("Ctrl+A"));
  ASSERT_TRUE(testsupport::TypeText(typed));
  CString location;
  box.GetWindowText(location);
  ASSERT_EQ(location.str(), typed);
  ASSERT_TRUE(testsupport::PressKeys("Return"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(Text(*w.view), "UTF-8");
  // The two visits read alike: the later one is listed first.
  const int nTwin = box.FindStringExact(0, typed.c_str());
  ASSERT_GT(nTwin, 0);
  ChooseLocationRow(box, nTwin);
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(Text(*w.view), "Latin-1");
  EXPECT_EQ(UrlOf(w.view->current), "gopher://127.0.0.1:" + port + "/0/caf\xe9");
  EXPECT_TRUE(item.Finish()) << item.Report();
  EXPECT_TRUE(server.Finish()) << server.Report();
}

TEST_F(WebListingsTest, AMenuAndATextFromARealGopherServer) {
  namespace fs = std::filesystem;
  if (!testsupport::Pygopherd::Available()) GTEST_SKIP() << testsupport::Pygopherd::kMissing;
  fs::create_directories(m_home.File("gopher/docs"));
  fs::create_directories(m_home.File("gopherrun"));
  testsupport::WriteFileBytes(m_home.File("gopher/hello.txt"), "Hello from the gopher hole.\n");
  testsupport::Pygopherd server(m_home.File("gopher"), m_home.File("gopherrun"));
  ASSERT_TRUE(server.Up()) << server.Log();
  WebWindow w = Open();
  const std::string root = "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/1/";
  ASSERT_TRUE(Go(w, root));
  std::string text = Text(*w.view);
  // pygopherd names a file without its extension.
  EXPECT_TRUE(Contains(text, "hello")) << text << server.Log();
  EXPECT_TRUE(Contains(text, "docs")) << text;
  EXPECT_EQ(w.view->title.str(), "Gopher Menu (127.0.0.1)");
  const std::string file = LinkUrl(*w.view, "hello");
  ASSERT_EQ(file, "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/0/hello.txt") << text;

  POINT point = LinkPoint(*w.view, "/0/hello.txt");
  ASSERT_GE(point.x, 0);
  Click(*w.view, point);
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(Text(*w.view), "Hello from the gopher hole.");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WebListingsTest, AGopherTextLosesOnlyItsEndMark) {
  struct Case {
    const char* reply;
    const char* shown;
  } const cases[] = {
      {"Line one\r\nLine two\r\n.\r\n", "Line one|Line two"},
      // A server that closes without the end mark: nothing is cut.
      {"No end mark", "No end mark"},
  };
  for (const Case& c : cases) {
    ScriptedServer server;
    ServeGopher(server, "t.txt", c.reply);
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/0t.txt"));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(Text(*w.view), c.shown) << c.reply;
    EXPECT_EQ(w.view->title.str(), "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/0t.txt");
  }
}

// A typed address whose name, decoded, holds a NUL, or for a server's
// command line a line break, is refused with the word for it: never cut
// there, nor sent, nor anything read in its place.
TEST_F(WebListingsTest, ANameThatCannotBeAskedForAsWrittenIsRefused) {
  ScriptedServer server;
  // Nothing may connect: the wait for one ends the script, failed.
  server.SetStepTimeout(300);
  server.Accept().Close();
  server.Start();
  const std::string port = std::to_string(server.Port());
  LocalPage("50off.html", "<title>Another file</title>");
  const std::string start = LocalPage("start.html", "<title>Start</title>shown before");
  const std::string typed[] = {
      "gopher://127.0.0.1:" + port + "/0a%0D%0ADELE%20x",
      "gopher://127.0.0.1:" + port + "/0b%0Aquit",
      "gopher://127.0.0.1:" + port + "/0report%00.txt",
      "ftp://127.0.0.1:" + port + "/pub/a%00b",
      "ftp://127.0.0.1:" + port + "/pub/a%0D%0ADELE%20b",
      "file://localhost" + m_home.File("50off.html") + "%00.txt",
  };
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, start));
  for (const std::string& address : typed) {
    SCOPED_TRACE(address);
    m_script->Clear();
    TypeAddress(w, address);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid web address."});
    EXPECT_EQ(UrlOf(w.view->current), start);
    EXPECT_EQ(Text(*w.view), "shown before");
  }
  server.Finish();
  EXPECT_EQ(server.Received(), "");
}

// Every selector a menu shows is asked for as the server wrote it: the
// menu's links escape what an address reads specially, and the request
// decodes them once.
TEST_F(WebListingsTest, EachSelectorOfAGopherMenuIsAskedForAsTheServerWroteIt) {
  const char* const selectors[] = {"/sel/50%off.txt", "/sel/100%25.txt", "/p%41.txt",
                                   "/sel/h#t.txt",    "/q\"x\".txt",     "/a<b>.txt",
                                   "/x&amp;y.txt",    "/c&copy=1.txt",   "/two  blanks.txt"};
  for (const char* selector : selectors) {
    SCOPED_TRACE(selector);
    ScriptedServer server;
    const std::string port = std::to_string(server.Port());
    server.Expect("")
        .Send(std::string("0The file\t") + selector + "\t127.0.0.1\t" + port + "\r\n.\r\n")
        .Close();
    server.Expect(selector).Send("Asked for as written.\r\n.\r\n").Close();
    server.Start();
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, "gopher://127.0.0.1:" + port + "/1"));
    const POINT point = TextPoint(*w.view, "The file");
    ASSERT_GE(point.x, 0) << Text(*w.view);
    Click(*w.view, point);
    ASSERT_TRUE(Settle(w));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(Text(*w.view), "Asked for as written.");
    EXPECT_TRUE(Messages().empty());
    w.frame->SendMessage(WM_CLOSE);
  }
}

// A "%" that begins no escape is the character itself: a typed address asks
// each server for the name as typed, never for the name without the "%",
// even where a file of that name exists beside it.
TEST_F(WebListingsTest, ALonePercentInATypedAddressIsAskedForAsTyped) {
  namespace fs = std::filesystem;
  for (const char* selector : {"/sel/50%off.txt", "/100%.txt", "/a%4g%"}) {
    SCOPED_TRACE(selector);
    ScriptedServer server;
    const std::string port = std::to_string(server.Port());
    server.Expect(selector).Send("Asked for as typed.\r\n.\r\n").Close();
    server.Start();
    WebWindow w = Open();
    TypeAddress(w, "gopher://127.0.0.1:" + port + "/0" + selector);
    ASSERT_TRUE(Settle(w));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(Text(*w.view), "Asked for as typed.");
    EXPECT_TRUE(Messages().empty());
    w.frame->SendMessage(WM_CLOSE);
  }

  if (!testsupport::PyFtpd::Available()) GTEST_SKIP() << testsupport::PyFtpd::kMissing;
  const char* const names[] = {"50%off.txt", "50off.txt", "100%.txt", "100.txt"};
  fs::create_directories(m_home.File("root/pub"));
  fs::create_directories(m_home.File("run"));
  for (const char* name : names) testsupport::WriteFileBytes(m_home.File("root/pub/") + name, name);
  testsupport::PyFtpd server(m_home.File("root"), m_home.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  g_WebSettings.SetCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey("joe", "127.0.0.1"),
                               "secret");
  ShellServices().getFileKind = [](const CString&, CString&) { return static_cast<int>(FILEKIND_TEXT); };
  ShellServices().openFile = [](const CString&, int, const CString&) { return TRUE; };
  const std::string base = "ftp://joe@127.0.0.1:" + std::to_string(server.Port());
  for (const char* typed : {"50%off.txt", "100%.txt"}) {
    SCOPED_TRACE(typed);
    WebWindow w = Open();
    const std::string saved = m_home.File(std::string("saved-") + typed);
    CFileDialog::SetTestAnswer(IDOK, {CString(saved.c_str())});
    TypeAddress(w, base + "/pub/" + typed);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
      return CSaveFileDlg::GetOpenWindows().empty() && fs::exists(saved);
    })) << server.Log();
    CFileDialog::SetTestAnswer(-1);
    EXPECT_EQ(testsupport::ReadFileBytes(saved), typed) << server.Log();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    w.frame->SendMessage(WM_CLOSE);
  }
  ShellServices().createFtpLinkSession = nullptr;
  ShellServices().getFileKind = nullptr;
  ShellServices().openFile = nullptr;
}

}  // namespace
}  // namespace webtest
