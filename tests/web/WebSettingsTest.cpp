/*
 * Tests CWebSettings, which reads web preferences from the profile file, derives the WWW data
 * directory, keeps visited links, credentials, fonts and point sizes, and saves its stores at
 * shutdown. Each test gets its own temporary program directory, data subdirectory and profile
 * file, swapped into g_ExeDir, g_DataDir and g_ProfileFile and restored afterwards. Most tests
 * first call GetDataDirectory or Load, since the WWW directory they set is where visited links,
 * history and cookies are written. LoadViewStores and Shutdown then load and save the stores of a
 * session. CMessageBoxScript records message boxes so their text and type can be checked.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "html/HtmlTokens.h"
#include "html/WebFont.h"
#include "net/Cookies.h"
#include "net/MimeTypes.h"
#include "net/WebHooks.h"
#include "net/WebRequest.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WindowClass.h"
#include "shell/Globals.h"
#include "shell/ProviderConfig.h"
#include "tests/support/Fixtures.h"
#include "web/DdeServer.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A program directory, data directory and profile file of its own, and
// fixed glyph metrics, for every test.
class WebSettingsTest : public testing::Test {
 protected:
  // The old globals are saved before any change, so TearDown restores them even for tests that
  // reassign g_DataDir themselves.
  void SetUp() override {
    m_oldProfile = g_ProfileFile;
    m_oldDataDir = g_DataDir;
    m_oldExeDir = g_ExeDir;
    g_ExeDir = CString(m_dir.Path().c_str()) + "/";
    g_DataDir = g_ExeDir + "data/";
    // The data directory must exist before CWebSettings makes its WWW subdirectory inside it.
    ASSERT_TRUE(AfxCreateDirectory(g_DataDir));
    g_ProfileFile = g_ExeDir + "pavlune.ini";
    // Fixed metrics make font measurements machine-independent: the font test below gets an
    // average width of 7 and a line height of 12 + 3 + 1 = 16.
    const GDI_FIXED_FONT_METRICS metrics{7, 12, 3, 1};
    GdiSetFixedFontMetrics(&metrics);
  }
  // Fixed metrics are switched off and the cached profile is flushed so the next test does not
  // read this one's values. Cookies are cleared because the cookie store is shared by all tests.
  void TearDown() override {
    GdiSetFixedFontMetrics(nullptr);
    AfxFlushProfileCache();
    GetCookieStore().RemoveAll();
    g_ProfileFile = m_oldProfile;
    g_DataDir = m_oldDataDir;
    g_ExeDir = m_oldExeDir;
  }
  // Flushing after the write makes the next profile read see the new text rather than a cached
  // copy.
  void WriteProfile(const std::string& text) {
    ASSERT_TRUE(WriteFileBytes(g_ProfileFile.c_str(), text));
    AfxFlushProfileCache();
  }
  // The WWW directory that CWebSettings derives from the g_DataDir set in SetUp.
  std::string WebDir() const { return m_dir.Path() + "/data/WWW"; }

  testsupport::TempDir m_dir;
  CString m_oldProfile, m_oldDataDir, m_oldExeDir;
};

// Formats values as text so the first test can compare every field with one EXPECT_STREQ.
CString Text(int n) {
  CString s;
  s.Format("%d", n);
  return s;
}

// Two decimals, so a margin of 0.5 reads "0.50".
CString Text(float f) {
  CString s;
  s.Format("%.2f", static_cast<double>(f));
  return s;
}

TEST_F(WebSettingsTest, AFirstStartGivesTheDefaultsAndMakesTheWwwDirectory) {
  CWebSettings s;
  // GetDataDirectory makes the WWW directory, as the next check shows.
  s.GetDataDirectory();
  EXPECT_TRUE(AfxDirectoryExists(WebDir().c_str()));
  EXPECT_STREQ(s.GetWebDataDirectory(), WebDir().c_str());

  // The top byte is masked off so only the red, green and blue bytes of the system window colour
  // take part.
  const CString window = Text(static_cast<int>(GetSysColor(COLOR_WINDOW) & 0xFFFFFF));
  const struct {
    const char* field;
    CString actual;
    CString expected;
  } fields[] = {
      {"DateTimeFooter", Text(s.m_pageSetup.DateTimeFooter), "1"},
      {"DocumentTitleHeader", Text(s.m_pageSetup.DocumentTitleHeader), "1"},
      {"DocumentURLHeader", Text(s.m_pageSetup.DocumentURLHeader), "0"},
      {"PageNumberFooter", Text(s.m_pageSetup.PageNumberFooter), "1"},
      {"BottomMargin", Text(s.m_pageSetup.BottomMargin), "0.50"},
      {"LeftMargin", Text(s.m_pageSetup.LeftMargin), "0.50"},
      {"RightMargin", Text(s.m_pageSetup.RightMargin), "0.50"},
      {"TopMargin", Text(s.m_pageSetup.TopMargin), "0.50"},
      {"UnderlinedLinks", Text(s.m_bUnderlinedLinks), "1"},
      {"LocationStatus", Text(s.m_bLocationStatus), "1"},
      {"InlineImages", Text(s.m_bInlineImages), "1"},
      {"HistoryExpiryType", Text(s.m_nHistoryExpiryType), "1"},
      {"HistoryExpiryDays", Text(s.m_nHistoryExpiryDays), "60"},
      {"BlankPage", Text(CWebSettings::m_bBlankPage), "0"},
      {"HomePage", s.m_strHomePage, CString("file://localhost") + WebDir().c_str() + "/pavlune.htm"},
      {"SearchPage", s.m_strSearchPage, kDefaultSearchPage},
      {"LinkColor", Text(static_cast<int>(s.m_crLink)), Text(static_cast<int>(RGB(0, 0, 255)))},
      {"VLinkColor", Text(static_cast<int>(s.m_crVisitedLink)), Text(static_cast<int>(RGB(128, 0, 128)))},
      {"idm", Text(static_cast<int>(s.m_crText)), "0"},
      {"BGColor", Text(static_cast<int>(s.m_crBackground)), window},
      {"DocumentOverride", Text(s.m_bDocumentOverride), "1"},
      {"ProportionalFont", s.m_strProportionalFont, "Times New Roman"},
      {"FixedFont", s.m_strFixedFont, "Courier New"},
      {"NormalFontPoints", Text(s.m_nNormalFontPoints), "10"},
      {"EnableDiskCache", Text(s.m_bEnableDiskCache), "1"},
      {"MaximumMemoryPages", Text(s.m_nMaximumMemoryPages), "5"},
      {"DiskCacheSize", Text(s.m_nDiskCacheSize), "5000"},
      {"disk cache limit", Text(s.m_nDiskCacheLimit), "5120000"},
      {"ModificationCheck", Text(s.m_nModificationCheck), "0"},
      {"CacheDirectory", s.m_strCacheDirectory, WebDir().c_str()},
  };
  // The field name is printed on failure. DiskCacheSize counts kilobytes, so the default 5000
  // gives a byte limit of 5000 × 1024 = 5120000.
  for (const auto& f : fields) EXPECT_STREQ(f.actual, f.expected) << f.field;
  // Reading writes nothing.
  EXPECT_FALSE(AfxFileExists(g_ProfileFile));
}

TEST_F(WebSettingsTest, ProfileValuesAreReadAsStored) {
  std::string longDirectory = m_dir.Path();
  // Of the 200 pieces, every fiftieth is a slash and the rest are three bytes each, so 4 + 196 × 3
  // = 592 bytes are added to the temporary path.
  for (int i = 0; i < 200; ++i) longDirectory += i % 50 ? "\xe6\x97\xa5" : "/";
  // One value per section, plus a 1500-character home page longer than its buffer.
  WriteProfile(
      "[Appearance]\r\nHistoryExpiryType=5\r\n"
      "[Cache]\r\nDiskCacheSize=1\r\nCacheDirectory=" +
      longDirectory +
      "\r\n"
      "[Color]\r\nLinkColor=255,0,0\r\n"
      "[Page Setup]\r\nTopMargin=1.25\r\n"
      "[StartSearch]\r\nHomePage=" +
      std::string(1500, 'h') + "\r\n");
  CWebSettings s;
  s.GetDataDirectory();
  // The stored 5 is not kept; the default 1 is used instead.
  EXPECT_EQ(s.m_nHistoryExpiryType, 1);
  // One kilobyte of DiskCacheSize gives 1024 bytes.
  EXPECT_EQ(s.m_nDiskCacheLimit, 1024);
  // Colours are stored as three decimal components separated by commas.
  EXPECT_EQ(s.m_crLink, RGB(255, 0, 0));
  EXPECT_FLOAT_EQ(s.m_pageSetup.TopMargin, 1.25f);
  EXPECT_EQ(s.m_strHomePage.GetLength(), 1023);  // cut to its buffer
  // A folder nearly as long as the preferences take, of letters three bytes long.
  EXPECT_EQ(s.m_strCacheDirectory.str(), longDirectory);

  // Written back as the file keeps them.
  s.m_pageSetup.LeftMargin = 0.75f;
  // Margins are written with two decimals, so 0.75f becomes "0.75".
  s.WritePageSetup();
  // VLinkColor was never set, yet it is written from its default in the same comma form that
  // LinkColor was read in.
  s.WriteColors();
  char buffer[64];
  // Read straight through the profile API, so the check does not go through CWebSettings.
  GetPrivateProfileString("Page Setup", "LeftMargin", "", buffer, sizeof buffer, g_ProfileFile);
  EXPECT_STREQ(buffer, "0.75");
  GetPrivateProfileString("Color", "VLinkColor", "", buffer, sizeof buffer, g_ProfileFile);
  EXPECT_STREQ(buffer, "128,0,128");
}

TEST_F(WebSettingsTest, AWwwDirectoryThatCannotBeMadeFallsBackToTheProgramDirectory) {
  // A plain file where the data directory should be makes creating WWW beneath it fail.
  ASSERT_TRUE(WriteFileBytes(m_dir.File("blocked"), "a file, not a directory"));
  g_DataDir = CString(m_dir.File("blocked").c_str()) + "/";
  // The script must exist before the settings run, so it catches the box they raise.
  CMessageBoxScript script;
  CWebSettings s;
  s.GetDataDirectory();
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].nIDPrompt, static_cast<UINT>(IDS_CANNOT_CREATE_WWW_DIR));
  EXPECT_STREQ(script.Shown()[0].strText, "Cannot create WWW directory.");
  EXPECT_TRUE(script.Shown()[0].nType & MB_ICONEXCLAMATION);
  // After the warning, the program directory without its trailing slash becomes the web data
  // directory.
  EXPECT_STREQ(s.GetWebDataDirectory(), m_dir.Path().c_str());
}

// A damaged cache index and history are set aside and told once each, as
// the first web window loads them; the cache files nothing names go.
TEST_F(WebSettingsTest, DamagedCacheIndexAndHistoryAreToldOnce) {
  WriteProfile("[Cache]\r\nCacheDirectory=" + m_dir.File("cache") + "\r\n");
  // Made before Load so the profile points at an existing cache directory.
  ASSERT_TRUE(AfxCreateDirectory(m_dir.File("cache").c_str()));
  CWebSettings s;
  s.Load();
  // QVCACHE is the index; the checks below show the QV-numbered files are removed once it is set
  // aside, while notes.txt stays.
  for (const char* name : {"QVCACHE", "QV000001.htm", "QV000002.gif", "notes.txt"})
    ASSERT_TRUE(WriteFileBytes(m_dir.File("cache/") + name, "damaged"));
  ASSERT_TRUE(WriteFileBytes(WebDir() + "/QVHIST", "damaged"));
  CMessageBoxScript script;
  s.LoadViewStores();
  // There are two boxes: first the cache index, then the history, each naming the .bad file it was
  // moved to.
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[0].nIDPrompt, static_cast<UINT>(IDS_DISK_CACHE_INDEX_DAMAGED));
  EXPECT_NE(script.Shown()[0].strText.Find((m_dir.File("cache/QVCACHE.bad") + ".").c_str()), -1)
      << script.Shown()[0].strText.str();
  EXPECT_EQ(script.Shown()[1].nIDPrompt, static_cast<UINT>(IDS_HISTORY_FILE_DAMAGED));
  // In the history message, the set-aside name is followed by a period.
  EXPECT_NE(script.Shown()[1].strText.Find((WebDir() + "/QVHIST.bad.").c_str()), -1)
      << script.Shown()[1].strText.str();
  EXPECT_FALSE(AfxFileExists(m_dir.File("cache/QV000001.htm").c_str()));
  EXPECT_FALSE(AfxFileExists(m_dir.File("cache/QV000002.gif").c_str()));
  EXPECT_TRUE(AfxFileExists(m_dir.File("cache/notes.txt").c_str()));
  // After LoadViewStores has told both, TellSetAsideStores shows nothing more.
  s.TellSetAsideStores();
  EXPECT_EQ(script.Shown().size(), 2u) << "told once";
  s.Shutdown();
}

TEST_F(WebSettingsTest, TheHundredAndFirstVisitedLinkPushesOutTheFirst) {
  CWebSettings s;
  for (int i = 0; i <= 100; ++i) s.AddVisitedLink(CString("http://h/") + Text(i));
  ASSERT_EQ(s.m_visitedLinks.GetSize(), 100);
  EXPECT_STREQ(s.m_visitedLinks[0], "http://h/1");
  EXPECT_STREQ(s.m_visitedLinks[99], "http://h/100");
  s.AddVisitedLink("http://h/100");  // the same URL again is kept
  // A repeated URL is appended again, not moved, so the oldest entry is pushed out and the last
  // two slots hold the same URL.
  EXPECT_STREQ(s.m_visitedLinks[98], "http://h/100");
  EXPECT_STREQ(s.m_visitedLinks[99], "http://h/100");
}

TEST_F(WebSettingsTest, VisitedLinksAreStoredAsTheGoldenFileAndReadBack) {
  // The fixture holds the bytes expected for the three links below, duplicate included.
  const std::string golden = ReadFileBytes(testsupport::FixturePath("web/QVVLinks"));
  ASSERT_FALSE(golden.empty());
  CWebSettings s;
  s.GetDataDirectory();
  s.AddVisitedLink("http://www.tarvix.net/");
  s.AddVisitedLink("file://localhost/home/user/page.htm");
  s.AddVisitedLink("http://www.tarvix.net/");
  ASSERT_TRUE(s.SaveVisitedLinks());
  // Printable turns both into readable text, so a failure shows where the bytes differ.
  EXPECT_EQ(testsupport::Printable(ReadFileBytes(WebDir() + "/QVVLinks")), testsupport::Printable(golden));

  CWebSettings again;
  again.GetDataDirectory();
  // Reading back keeps order and the duplicate, with the file URL second.
  ASSERT_TRUE(again.LoadVisitedLinks());
  ASSERT_EQ(again.m_visitedLinks.GetSize(), 3);
  EXPECT_STREQ(again.m_visitedLinks[1], "file://localhost/home/user/page.htm");

  // An empty list leaves the file as it is.
  CWebSettings empty;
  empty.GetDataDirectory();
  // Saving an empty list returns false and leaves the earlier file unchanged byte for byte.
  EXPECT_FALSE(empty.SaveVisitedLinks());
  EXPECT_EQ(ReadFileBytes(WebDir() + "/QVVLinks"), golden);
}

TEST_F(WebSettingsTest, ADamagedOrUnreadableVisitedLinksFileIsSetAside) {
  const std::string golden = ReadFileBytes(testsupport::FixturePath("web/QVVLinks"));
  CWebSettings s;
  s.GetDataDirectory();
  const std::string path = WebDir() + "/QVVLinks";

  // Cut inside the third link: the first two stay.
  ASSERT_TRUE(WriteFileBytes(path, golden.substr(0, golden.size() - 5)));
  // A partial read returns false but keeps the links that were read whole.
  EXPECT_FALSE(s.LoadVisitedLinks());
  ASSERT_EQ(s.m_visitedLinks.GetSize(), 2);
  EXPECT_FALSE(AfxFileExists(path.c_str()));
  // The damaged file is renamed with .bad and its content is unchanged.
  EXPECT_EQ(ReadFileBytes(path + ".bad"), golden.substr(0, golden.size() - 5));

  // A file that cannot be opened (here a directory) is moved away too, and
  // the list starts empty; the file set aside first stays.
  CWebSettings other;
  other.GetDataDirectory();
  // A directory at the file's path makes opening it fail.
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_FALSE(other.LoadVisitedLinks());
  EXPECT_EQ(other.m_visitedLinks.GetSize(), 0);
  EXPECT_FALSE(AfxFileExists(path.c_str()));
  // The name .bad is already taken, so this one gets .bad1.
  EXPECT_TRUE(AfxDirectoryExists((path + ".bad1").c_str()));
  EXPECT_EQ(ReadFileBytes(path + ".bad"), golden.substr(0, golden.size() - 5));
}

TEST_F(WebSettingsTest, ShutdownSavesTheStoresInOrder) {
  using Step = WebShutdownStep;
  // Twelve steps, in the order Shutdown must report them, with the disk cache index last.
  const std::vector<Step> all = {Step::VisitedLinks,  Step::Bookmarks,          Step::ScreenFonts,
                                 Step::TagStyles,     Step::InterfaceFont,      Step::Cursors,
                                 Step::BuiltinImages, Step::DitherTables,       Step::Cookies,
                                 Step::History,       Step::HelperAssociations, Step::DiskCache};
  CWebSettings s;
  s.Load();
  s.AddVisitedLink("http://www.tarvix.net/");
  // The expiry is 0x7FFFFFFF, the largest signed 32-bit value, so the cookie store has something
  // to write to QVCOOKIE.
  GetCookieStore().SetCookie("id", "7", 0x7FFFFFFF, "www.tarvix.net", "/", 0);
  std::vector<Step> steps;
  // The callback receives each step as it is done, which lets the test check the order.
  s.Shutdown([&](Step step) { steps.push_back(step); });
  EXPECT_EQ(steps, all);
  EXPECT_TRUE(AfxFileExists((WebDir() + "/QVVLinks").c_str()));
  EXPECT_TRUE(AfxFileExists((WebDir() + "/QVCOOKIE").c_str()));
  s.Shutdown([&](Step step) { steps.push_back(step); });  // only once
  // The second Shutdown reports no step, so the count stays at twelve.
  EXPECT_EQ(steps.size(), all.size());

  // A later session starts from the defaults in its own directories.
  g_DataDir = g_ExeDir + "other/";
  // A value other than the default, to show that Load resets it to 10.
  s.m_nNormalFontPoints = 20;
  s.Load();
  EXPECT_STREQ(s.GetWebDataDirectory(), (m_dir.Path() + "/other/WWW").c_str());
  EXPECT_EQ(s.m_visitedLinks.GetSize(), 0);
  EXPECT_EQ(s.m_nNormalFontPoints, 10);
  // The cursor and interface font released at shutdown are made again by Load.
  EXPECT_NE(s.m_hLinkCursor, nullptr);
  EXPECT_NE(s.GetInterfaceFont()->GetSafeHandle(), nullptr);
  s.Shutdown();

  // Without the disk cache its index is not written.
  WriteProfile("[Cache]\r\nEnableDiskCache=0\r\n");
  CWebSettings noCache;
  noCache.Load();
  steps.clear();
  noCache.Shutdown([&](Step step) { steps.push_back(step); });
  // With EnableDiskCache=0 the DiskCache step is left out, leaving the first eleven.
  EXPECT_EQ(steps, std::vector<Step>(all.begin(), all.end() - 1));
}

TEST_F(WebSettingsTest, TheStoresFollowTheSettingsAndOutliveTheSession) {
  // A one-kilobyte cache limit in the temporary directory itself, so at most one 1000-byte file
  // fits.
  WriteProfile("[Cache]\r\nDiskCacheSize=1\r\nCacheDirectory=" + m_dir.Path() + "\r\n");
  CWebSettings s;
  s.Load();
  s.LoadViewStores();
  // The network layer sees the user's associations while the settings live.
  CString type;
  // Before any association is set, the extension is unknown.
  EXPECT_FALSE(MimeForExtension("xyz", type));
  s.m_helpers.SetHelperForExtension("xyz", "/usr/bin/xyzview");
  s.m_helpers.SetAssociation("text/html", HELPER_SAVE_TO_DISK, "htm,html", nullptr);
  // The lookup ignores case, and an extension that has only a helper gets the type "__/" plus the
  // extension.
  EXPECT_TRUE(MimeForExtension("XYZ", type));
  EXPECT_EQ(type, "__/xyz");
  EXPECT_EQ(GetHelperAction("text/html"), HELPER_SAVE_TO_DISK);
  // The disk cache keeps its files in CacheDirectory, within DiskCacheSize.
  for (const char* url : {"http://h/a", "http://h/b"}) {
    auto item = std::make_unique<CDiskCacheItem>();
    // NewFileName numbers the files, so the second item becomes QV000002.htm.
    s.m_diskCache.NewFileName(item->file, "htm");
    item->size = 1000;
    ASSERT_TRUE(s.m_diskCache.Add(std::move(item), url, std::string(1000, 'x').data()));
  }
  // Two files of 1000 bytes exceed 1024, so adding the second pushes out the first and leaves the
  // newer one.
  EXPECT_EQ(s.m_diskCache.GetCount(), 1) << "a limit of 1024 bytes";
  EXPECT_TRUE(AfxFileExists((m_dir.Path() + "/QV000002.htm").c_str()));
  s.m_bEnableDiskCache = 0;
  // While the cache is switched off, Lookup finds nothing, yet the entry stays, as the next lookup
  // shows.
  EXPECT_EQ(s.m_diskCache.Lookup("http://h/b"), nullptr);
  s.m_bEnableDiskCache = 1;
  EXPECT_NE(s.m_diskCache.Lookup("http://h/b"), nullptr);
  // Visited so the second session finds it in the saved history.
  s.m_history.Visit("http://h/b");
  s.Shutdown();
  EXPECT_EQ(GetHelperAction("text/html"), HELPER_VIEW_IN_BROWSER) << "the hooks went with the session";
  // Shutdown wrote the cache index into CacheDirectory.
  EXPECT_TRUE(AfxFileExists((m_dir.Path() + "/QVCACHE").c_str()));

  CWebSettings again;
  // A new session reads the same profile and finds the history, cache entry and association the
  // first session saved.
  again.Load();
  again.LoadViewStores();
  EXPECT_TRUE(again.m_history.IsVisited("http://h/b"));
  EXPECT_NE(again.m_diskCache.Lookup("http://h/b"), nullptr);
  EXPECT_TRUE(MimeForExtension("xyz", type));
  again.Shutdown();
}

TEST_F(WebSettingsTest, CredentialsGoOnlyToTheServerThatAskedForThem) {
  CWebSettings s;
  // Builds the key the request derives from its URL and realm, the same way the network layer
  // does.
  auto key = [](const char* url, const char* realm) {
    CWebRequest request;
    EXPECT_TRUE(ParseUrl(url, &request.url));
    request.realm = realm;
    CString k;
    request.GetCredentialsKey(k);
    return k;
  };
  s.SetCredentials(CredentialSpace::Http, key("http://one.example/a", "Members"), "dXNlcjpwdw==");
  CString out;
  // Host names compare without case and the path does not count, so another page on ONE.example
  // finds the entry.
  EXPECT_TRUE(s.LookupCredentials(CredentialSpace::Http, key("http://ONE.example/b", "Members"), out));
  EXPECT_STREQ(out, "dXNlcjpwdw==");
  EXPECT_FALSE(s.LookupCredentials(CredentialSpace::Http, key("http://two.example/", "Members"), out));
  // A different port gives a different key.
  EXPECT_FALSE(s.LookupCredentials(CredentialSpace::Http, key("http://one.example:8080/", "Members"), out));

  // FTP logins live apart, keyed by user and host.
  const CString ftpKey = CWebSettings::FtpCredentialsKey("anna", "FTP.Example");
  // The key is the user, a colon and the host in lower case.
  EXPECT_STREQ(ftpKey, "anna:ftp.example");
  s.SetCredentials(CredentialSpace::Ftp, ftpKey, "secret");
  // The same key in the Http space finds nothing, because the two spaces are kept apart.
  EXPECT_FALSE(s.LookupCredentials(CredentialSpace::Http, ftpKey, out));
  EXPECT_TRUE(s.LookupCredentials(CredentialSpace::Ftp, ftpKey, out));
  s.RemoveCredentials(CredentialSpace::Ftp, ftpKey);
  EXPECT_FALSE(s.LookupCredentials(CredentialSpace::Ftp, ftpKey, out));

  // Nothing of them outlives the session.
  s.GetDataDirectory();
  s.Shutdown();
  // Shutdown clears the Http credentials too.
  EXPECT_FALSE(s.LookupCredentials(CredentialSpace::Http, key("http://one.example/a", "Members"), out));
}

TEST_F(WebSettingsTest, PointSizesFollowTheNormalSize) {
  const struct {
    int normal;
    std::vector<int> sizes;
    int small;
  } cases[] = {
      {2, {7, 10, 8, 7, 7, 7, 7, 6, 8}, 6},
      {10, {10, 18, 16, 13, 12, 10, 8, 6, 16}, 6},
  };
  // At normal 10 the nine sizes run from 18 down to 6, with index 5 at the normal size. At normal
  // 2 no size falls under 6, and index 5 becomes 7.
  for (const auto& c : cases) {
    CWebSettings s;
    s.m_nNormalFontPoints = c.normal;
    // RecomputePointSizes must follow any change to m_nNormalFontPoints, since GetPointSize reads
    // its result.
    s.RecomputePointSizes();
    std::vector<int> sizes;
    for (int i = 0; i < CWebSettings::kPointSizeCount; ++i) sizes.push_back(s.GetPointSize(i));
    EXPECT_EQ(sizes, c.sizes) << "NormalFontPoints " << c.normal;
    EXPECT_EQ(s.GetSmallPointSize(), c.small) << "NormalFontPoints " << c.normal;
  }
}

TEST_F(WebSettingsTest, InlineStylesChangeTheBuildersEntry) {
  CWebSettings s;
  CFontStyleEntry entry;
  entry.fontKey = MakeFontKey(WEB_FACE_PROPORTIONAL, 10, FONT_ITALIC);
  entry.color = RGB(1, 2, 3);
  // H3 sets the size to 13 and adds bold, keeping the italic and the colour, and records TAG_H_END
  // as its closing token.
  ASSERT_TRUE(s.ApplyStyle(TAG_H3, entry));
  EXPECT_EQ(entry.fontKey, MakeFontKey(WEB_FACE_PROPORTIONAL, 13, FONT_ITALIC | FONT_BOLD));
  EXPECT_EQ(entry.closingToken, TAG_H_END);
  EXPECT_EQ(entry.color, RGB(1, 2, 3));

  ASSERT_TRUE(s.ApplyStyle(TAG_TT, entry));  // the fixed face, the size kept
  EXPECT_EQ(entry.fontKey, MakeFontKey(WEB_FACE_FIXED, 13, FONT_ITALIC | FONT_BOLD));
  EXPECT_EQ(entry.closingToken, TAG_TT_END);

  const CFontStyleEntry before = entry;
  EXPECT_FALSE(s.ApplyStyle(TAG_P, entry));  // no style: untouched
  EXPECT_EQ(entry.fontKey, before.fontKey);
  EXPECT_EQ(entry.closingToken, before.closingToken);
}

TEST_F(WebSettingsTest, FontKeysChooseFaceWeightAndSize) {
  CWebSettings s;
  s.m_strProportionalFont = "Arial";
  const struct {
    DWORD key;
    const char* face;
    LONG weight;
  } cases[] = {
      {MakeFontKey(WEB_FACE_PROPORTIONAL | WEB_FACE_FIXED, 12, 0), "Arial", FW_NORMAL},
      {MakeFontKey(WEB_FACE_FIXED, 12, FONT_BOLD | FONT_EXTRA_BOLD), "Courier New", 700},
      {MakeFontKey(WEB_FACE_COURIER, 12, FONT_EXTRA_BOLD), "Courier New", 900},
      {MakeFontKey(8, 12, 0), "MS Sans Serif", FW_NORMAL},
  };
  // Both face bits choose the proportional face. Bold with extra bold gives 700 and extra bold
  // alone gives 900. Face value 8 falls back to a default face.
  for (const auto& c : cases) {
    // With the top byte set or not, GetFont returns the same font object, so that byte does not
    // count in the key.
    CWebFont* pFont = s.GetFont(nullptr, c.key | 0xFF000000);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont, s.GetFont(nullptr, c.key));  // one font per key
    LOGFONT lf{};
    pFont->m_font.GetObject(sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_EQ(lf.lfWeight, c.weight);
    // A negative height asks for a character height of 12 points at the screen's vertical dpi: at
    // 96 dpi, 12 × 96 / 72 = 16.
    EXPECT_EQ(lf.lfHeight, -MulDiv(12, s.GetScreenMetrics().logPixelsY, 72));
    // The fixed test metrics: ascent 12, descent 3, leading 1.
    EXPECT_EQ(pFont->m_nLineHeight, 16);
    // Half the descent of 3, rounded down.
    EXPECT_EQ(pFont->m_nHalfDescent, 1);
  }
  // With no DC, the line height and average width come from the fixed metrics.
  EXPECT_EQ(s.GetLineHeight(nullptr), 16);
  EXPECT_EQ(s.GetAveCharWidth(nullptr), 7);
}

TEST_F(WebSettingsTest, TheViewsWindowClassIsRegisteredOnce) {
  CWebSettings s;
  s.RegisterViewClass();
  EXPECT_EQ(s.m_bViewClassRegistered, 1);
  WNDCLASS wc{};
  // With a null instance, GetClassInfo finds the class RegisterViewClass registered under this
  // name.
  ASSERT_TRUE(GetClassInfo(nullptr, "WebDocumentWindow", &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_BYTEALIGNWINDOW | CS_BYTEALIGNCLIENT | CS_DBLCLKS | CS_HREDRAW |
                                        CS_VREDRAW));
  EXPECT_EQ(wc.hCursor, ::LoadCursor(nullptr, IDC_ARROW));
  // The background is given as a system colour index plus one.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wc.hbrBackground), static_cast<uintptr_t>(COLOR_WINDOW + 1));
  EXPECT_NE(wc.hIcon, nullptr);
  CWebSettings other;  // the class exists already
  // A class that already exists still counts as registered.
  other.RegisterViewClass();
  EXPECT_EQ(other.m_bViewClassRegistered, 1);
}

// The network layer hears of the viewers other programs registered.
TEST_F(WebSettingsTest, RegisteredViewersAreTheViewerTypesOfTheNetworkLayer) {
  CWebSettings s;
  s.Load();
  CString reply;
  // The request text gives a name, a MIME type and a flag separated by commas; the reply is not
  // checked.
  g_DdeServer.OnRegisterViewer("Viewer,application/x-viewed,1", reply);
  EXPECT_TRUE(WebIsViewerType("application/x-viewed"));
  EXPECT_FALSE(WebIsViewerType("image/gif"));
  // Unregister removes the viewer types it added, so the network layer stops seeing them.
  g_DdeServer.Unregister();
  EXPECT_FALSE(WebIsViewerType("application/x-viewed"));
  s.Shutdown();
}

}  // namespace
