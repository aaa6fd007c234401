// The news document's life cycle and settings: a first start, the [News]
// keys written back, the colours after a change of the desktop's
// high-contrast state, the signature file, saving the store on close, and
// the News Preferences sheet: its pages, what OK takes back and which views
// hear of it.

#include <cstdlib>
#include <filesystem>
#include <map>

#include "net/SortedStringList.h"
#include "news/NewsPreferences.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Profile.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/Wnd.h"
#include "shell/ColorText.h"
#include "shell/Globals.h"
#include "tests/news/NewsTestSupport.h"
#include "tests/support/DialogScript.h"

namespace newstest {
namespace {

namespace fs = std::filesystem;
using testsupport::DialogScript;

// The document on a desktop whose high-contrast state the test sets.
class CContrastNewsDoc : public CNewsDoc {
 public:
  BOOL m_bHighContrast = FALSE;

 protected:
  BOOL IsHighContrast() const override { return m_bHighContrast; }
};

// A view that keeps the hints it hears.
class CHintView : public CView {
 public:
  void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(static_cast<int>(lHint)); }
  void OnDraw(CDC*) override {}
  std::vector<int> hints;
};

std::string Ini(const char* key) {
  // Reads a [News] key from the test profile; a key that is absent comes back as "<missing>", so a
  // test can tell an unwritten key from an empty one. Values longer than the 300-byte buffer come
  // back cut short.
  char buf[300];
  GetPrivateProfileString("News", key, "<missing>", buf, sizeof buf, g_ProfileFile);
  return buf;
}

// Renders a colour as "R,G,B" in decimal, the form the [News] colour keys are compared against,
// e.g. RGB(0,128,0) gives "0,128,0".
std::string ColorText(COLORREF c) {
  return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
         std::to_string(GetBValue(c));
}

// Asks a screen information context for its vertical pixels per inch, so the expected font heights
// follow the desktop the test runs on; the context is freed before returning.
int PixelsPerInch() {
  HDC hdc = CreateScreenIC();
  int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
  DeleteDC(hdc);
  return dpi;
}

class NewsSettingsTest : public NewsStoreTest {
 protected:
  // Every test starts from a CContrastNewsDoc with the hint-keeping view attached, so the view
  // hears every UpdateAllViews the document sends.
  void SetUp() override {
    NewsStoreTest::SetUp();
    doc = std::make_unique<CContrastNewsDoc>();
    // Turned off so OnCloseDocument does not delete the object the unique_ptr still owns.
    doc->m_bAutoDelete = FALSE;
    doc->AddView(&view);
  }
  void TearDown() override {
    // The view is detached only while it still belongs to a document, since a test may already
    // have detached it.
    if (view.m_pDocument) doc->RemoveView(&view);
    // Clears any scripted colour and font dialog answers so the next test starts without one.
    CColorDialog::SetTestAnswer(-1);
    CFontDialog::SetTestAnswer(-1);
    NewsStoreTest::TearDown();
  }
  // The cast holds because SetUp always makes a CContrastNewsDoc.
  CContrastNewsDoc& Doc() { return static_cast<CContrastNewsDoc&>(*doc); }

  CHintView view;
};

TEST_F(NewsSettingsTest, AFirstStartTakesAndWritesTheDefaults) {
  // Without the NEWS directory the document sees a first start and must create it.
  fs::remove_all(home + "NEWS");
  ASSERT_TRUE(doc->OnNewDocument());
  EXPECT_EQ(doc->GetTitle(), "News");
  EXPECT_TRUE(fs::is_directory(home + "NEWS"));
  EXPECT_FALSE(fs::exists(home + "NEWS/ATTACHM")) << "made when an attachment is decoded";
  EXPECT_EQ(doc->GetGroupCount(), 0);
  doc->OnCloseDocument();

  const std::string windowText = ColorText(GetSysColor(COLOR_WINDOWTEXT));
  // Font heights are negative pixel heights from points: at 96 pixels per inch, MulDiv(8, 96, 72)
  // rounds 10.67 to 11, giving "-11", and 10 points gives "-13".
  const std::string small = std::to_string(-MulDiv(8, PixelsPerInch(), 72));
  const std::string large = std::to_string(-MulDiv(10, PixelsPerInch(), 72));
  const std::map<std::string, std::string> expected = {
      {"ExpandThreads", "0"},
      {"ShowQuotedText", "1"},
      {"ShowSubscribedGroups", "0"},
      {"ReplyMarkers", ">:|"},
      {"BodyColor", windowText},
      {"QuoteColor", "0,128,0"},
      {"HeaderReadColor", ColorText(GetSysColor(COLOR_GRAYTEXT))},
      {"HeaderUnreadColor", "0,0,255"},
      {"NewsgroupColor", "0,0,128"},
      {"HighContrast", "0"},
      {"NewsgroupFontName", "Courier New"},
      {"NewsgroupFontIsBold", "0"},
      {"NewsgroupFontHeight", small},
      {"NewsgroupFontIsItalic", "0"},
      {"HeadersFontName", "Courier New"},
      {"HeadersFontIsBold", "0"},
      {"HeadersFontHeight", small},
      {"HeadersFontIsItalic", "0"},
      {"BodyFontName", "Courier New"},
      {"BodyFontIsBold", "0"},
      {"BodyFontHeight", large},
      {"BodyFontPoints", "100"},
      {"BodyFontIsItalic", "0"},
      {"MaintenanceType", "2"},
      {"MaintenanceDays", "14"},
      {"HeaderPromptType", "1"},
      {"HeaderPromptCount", "400"},
      {"MarkHeadersRead", "1"},
      {"AttachmentDir", home + "NEWS/ATTACHM"},
      {"IncludeSignature", "0"},
  };
  // Each key is checked separately so a failure names the key whose value differs.
  for (const auto& [key, value] : expected) EXPECT_EQ(Ini(key.c_str()), value) << key;
  EXPECT_FALSE(fs::exists(home + "NEWS/QVSIGN")) << "an empty signature has no file";
}

TEST_F(NewsSettingsTest, TheSettingsComeBackAsTheyWereWritten) {
  // Loads the current settings first so every member not set below keeps a read value before the
  // write.
  doc->ReadSettings();
  doc->m_bExpandThreads = TRUE;
  doc->m_bShowQuotedText = FALSE;
  doc->m_bShowSubscribedGroups = TRUE;
  doc->m_strReplyMarkers = ">#";
  // Colour i becomes RGB(10i, 20i, 30i), so colour 0 is written as "0,0,0" and the newsgroup
  // colour checked below as "40,80,120".
  for (int i = 0; i < CNewsDoc::colorCount; ++i) doc->m_colors[i] = RGB(10 * i, 20 * i, 30 * i);
  doc->m_fontBody = {"Liberation Serif", FW_BOLD, -19, TRUE};
  // The face name is longer than the LOGFONT face field, so the round trip shows whether the
  // stored name survives at full length.
  doc->m_fontHeaders = {"A face name longer than a LOGFONT holds, sixty characters...", FW_NORMAL, -9, FALSE};
  doc->m_nBodyFontPoints = 140;
  doc->m_nMaintenanceType = 0;
  doc->m_nMaintenanceDays = 30;
  doc->m_nHeaderPromptType = 2;
  doc->m_nHeaderPromptCount = 5000;
  doc->m_bMarkHeadersRead = FALSE;
  // As long as the preferences take, ending in letters three bytes long.
  std::string dir = "/tmp/somewhere else";
  // The loop adds 236 pieces: a "/" when i is 0, 59, 118 or 177, and a three-byte sequence
  // otherwise; with the 19-character start that makes 4 + 232 × 3 + 19 = 719 bytes, ending in a
  // three-byte sequence since 235 % 59 is 58.
  for (int i = 0; i < 236; ++i) dir += i % 59 ? "\xe6\x97\xa5" : "/";
  doc->m_strAttachmentDir = dir.c_str();
  doc->m_bIncludeSignature = TRUE;
  doc->m_strSignature = "-- \r\nJoe\r\n";
  doc->WriteSettings();
  // The signature goes to its own QVSIGN file, byte for byte with its CR LF pairs, not into the
  // profile.
  EXPECT_EQ(Read("QVSIGN"), "-- \r\nJoe\r\n");
  EXPECT_EQ(Ini("BodyFontIsBold"), "1");
  EXPECT_EQ(Ini("BodyColor"), "0,0,0");
  EXPECT_EQ(Ini("NewsgroupColor"), "40,80,120");

  // A fresh document reads the same profile, so every value checked here came through the file
  // rather than through memory.
  CNewsDoc other;
  other.ReadSettings();
  EXPECT_TRUE(other.m_bExpandThreads);
  EXPECT_FALSE(other.m_bShowQuotedText);
  EXPECT_TRUE(other.m_bShowSubscribedGroups);
  EXPECT_EQ(other.m_strReplyMarkers, ">#");
  for (int i = 0; i < CNewsDoc::colorCount; ++i) EXPECT_EQ(other.m_colors[i], doc->m_colors[i]) << i;
  EXPECT_TRUE(other.m_fontBody == doc->m_fontBody);
  EXPECT_TRUE(other.m_fontHeaders == doc->m_fontHeaders);
  EXPECT_EQ(other.m_nBodyFontPoints, 140);
  EXPECT_EQ(other.m_nMaintenanceType, 0);
  EXPECT_EQ(other.m_nMaintenanceDays, 30);
  EXPECT_EQ(other.m_nHeaderPromptType, 2);
  EXPECT_EQ(other.m_nHeaderPromptCount, 5000);
  EXPECT_FALSE(other.m_bMarkHeadersRead);
  EXPECT_EQ(other.m_strAttachmentDir.str(), dir);
  EXPECT_TRUE(other.m_bIncludeSignature);
  EXPECT_EQ(other.m_strSignature, "-- \r\nJoe\r\n");

  // Saving an empty signature is expected to remove the QVSIGN file rather than leave an empty
  // one.
  other.m_strSignature.Empty();
  other.SaveSignature();
  EXPECT_FALSE(Exists("QVSIGN"));
}

TEST_F(NewsSettingsTest, AChangeOfHighContrastPutsTheColoursBackToTheDefaults) {
  const std::string windowText = ColorText(GetSysColor(COLOR_WINDOWTEXT));
  struct Case {
    const char* stored;  // HighContrast at the last save
    BOOL now;
    const char* unread;
    std::string newsgroup;
  } cases[] = {
      {"0", FALSE, "1,2,3", "4,5,6"},
      {"1", TRUE, "1,2,3", "4,5,6"},
      {"0", TRUE, windowText.c_str(), windowText},
      {"1", FALSE, "0,0,255", "0,0,128"},
      {nullptr, TRUE, windowText.c_str(), windowText},
  };
  // Each row rewrites the saved state and two custom colours, then reads with the desktop state
  // set. When the saved and current states agree the custom colours stay; when they differ both
  // colours fall back to the defaults for the current state: window text under high contrast,
  // otherwise 0,0,255 and 0,0,128. A null stored value deletes the key, and with high contrast on
  // the defaults come back as for a change.
  for (const Case& c : cases) {
    WritePrivateProfileString("News", "HighContrast", c.stored, g_ProfileFile);
    WritePrivateProfileString("News", "HeaderUnreadColor", "1,2,3", g_ProfileFile);
    WritePrivateProfileString("News", "NewsgroupColor", "4,5,6", g_ProfileFile);
    Doc().m_bHighContrast = c.now;
    doc->ReadSettings();
    const char* stored = c.stored ? c.stored : "none";
    EXPECT_EQ(ColorText(doc->m_colors[CNewsDoc::colorHeaderUnread]), c.unread) << stored << " " << c.now;
    EXPECT_EQ(ColorText(doc->m_colors[CNewsDoc::colorNewsgroup]), c.newsgroup) << stored << " " << c.now;
    // Writing back records the current high-contrast state, so the next read compares against it.
    doc->WriteSettings();
    EXPECT_EQ(Ini("HighContrast"), c.now ? "1" : "0");
  }
}

TEST_F(NewsSettingsTest, ClosingSavesTheStoreWithoutAsking) {
  // A group list holding only alt.one is written and loaded, then alt.two is added, so both the
  // list and the group records are dirty before closing.
  auto* list = new CSortedStringList;
  list->Init();
  list->Insert("alt.one");
  ASSERT_TRUE(doc->WriteGroupList(list));
  ASSERT_EQ(doc->LoadGroups(), 0);
  doc->AddGroup("alt.two");
  ASSERT_TRUE(doc->IsListModified());
  CNewsGroupItem* item = Record("alt.one", 7);
  item->m_bSubscribed = 1;
  doc->SetGroupsModified();
  CArticleHeaderList headers = Headers({{1, "one"}});
  ASSERT_TRUE(item->WriteHeaderFile(headers, 7));
  item->GetEntry()->m_nUseCount = 1;
  doc->LoadGroupHeaders(item->GetEntry());
  // Marking the loaded headers read gives the close a header change to save as well.
  doc->SetGroupFlags(item->GetEntry(), HDR_READ, TRUE);

  // SaveModified is expected to save without a message box and clear both modified flags.
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_TRUE(boxes->Shown().empty());
  EXPECT_FALSE(doc->IsListModified());
  EXPECT_FALSE(doc->IsGroupsModified());
  // A second document reading the store shows what the close wrote: the added group, the one
  // subscription and the header file.
  CNewsDoc reread;
  ASSERT_EQ(reread.LoadGroups(), 0);
  EXPECT_NE(reread.FindGroup("alt.two", nullptr), nullptr);
  EXPECT_EQ(reread.GetSubscribedCount(), 1);
  CArticleHeaderList stored;
  reread.GetGroupItem(reread.FindGroup("alt.one", nullptr))->LoadHeaders(&stored);
  EXPECT_EQ(Numbers(stored), "1:8");
}

TEST_F(NewsSettingsTest, TheNewsDirectoryThatCannotBeMadeRefusesTheDocument) {
  // A plain file named "plain" stands where a directory is needed, so nothing can be created
  // beneath it.
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "plain", ""));
  CNewsDoc blocked;
  blocked.SetNewsDir((home + "plain/NEWS").c_str());
  EXPECT_FALSE(blocked.OnNewDocument());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot create news directory."}));
}

// The sheet made and filled as the command fills it; the test changes the
// pages' values and the document takes them back.
class PreferencesTest : public NewsSettingsTest {
 protected:
  // The sheet is filled from freshly read settings, as the command fills it before showing it.
  void SetUp() override {
    NewsSettingsTest::SetUp();
    doc->ReadSettings();
    doc->LoadPreferences(sheet);
  }
  // Hints are cleared first so the result holds only what this TakePreferences sends to the views.
  std::vector<int> Take() {
    view.hints.clear();
    doc->TakePreferences(sheet);
    return view.hints;
  }
  CNewsPropertySheet sheet;
};

TEST_F(PreferencesTest, OkTakesTheValuesBackAndTellsTheViewsWhatChanged) {
  // Taking an unchanged sheet sends no hints and writes no signature file.
  EXPECT_TRUE(Take().empty()) << "OK without changes";
  EXPECT_FALSE(Exists("QVSIGN"));

  struct Case {
    const char* what;
    std::function<void(CNewsPropertySheet&)> change;
    std::vector<int> hints;
  } cases[] = {
      {"the unread header colour",
       [](CNewsPropertySheet& s) { s.m_color.m_colors[CNewsDoc::colorHeaderUnread] = RGB(1, 1, 1); },
       {9}},
      {"the read header colour",
       [](CNewsPropertySheet& s) { s.m_color.m_colors[CNewsDoc::colorHeaderRead] = RGB(2, 2, 2); },
       {9}},
      {"the body colour",
       [](CNewsPropertySheet& s) { s.m_color.m_colors[CNewsDoc::colorBody] = RGB(3, 3, 3); },
       {7}},
      {"the quote colour and the markers",
       [](CNewsPropertySheet& s) {
         s.m_color.m_colors[CNewsDoc::colorQuote] = RGB(4, 4, 4);
         s.m_display.m_strReplyMarkers = ">";
       },
       {7, 7}},
      {"the newsgroup colour",
       [](CNewsPropertySheet& s) { s.m_color.m_colors[CNewsDoc::colorNewsgroup] = RGB(5, 5, 5); },
       {10}},
      {"quoted text off", [](CNewsPropertySheet& s) { s.m_display.m_bShowQuotedText = FALSE; }, {7}},
      {"the fonts",
       [](CNewsPropertySheet& s) {
         s.m_font.m_fonts[CNewsFontPage::fontNewsgroup] = {"Liberation Mono", FW_BOLD, -20, FALSE};
         s.m_font.m_fonts[CNewsFontPage::fontHeaders] = {"Liberation Mono", FW_NORMAL, -12, TRUE};
         s.m_font.m_fonts[CNewsFontPage::fontBody] = {"Liberation Serif", FW_NORMAL, -16, FALSE};
         s.m_font.m_nBodyFontPoints = 120;
       },
       {11, 8, 7}},
      {"what no pane shows",
       [](CNewsPropertySheet& s) {
         s.m_display.m_bExpandThreads = TRUE;
         s.m_maintenance.m_nMaintenanceType = 3;
         s.m_maintenance.m_nMaintenanceDays = 60;
         s.m_download.m_nHeaderPromptType = 0;
         s.m_download.m_nHeaderPromptCount = 50;
         s.m_download.m_bMarkHeadersRead = FALSE;
         s.m_signature.m_bIncludeSignature = TRUE;
       },
       {}},
  };
  // Each case refills the sheet from the document before its change, so only that change differs;
  // the changes still accumulate in the document, as the checks after the loop show.
  for (const Case& c : cases) {
    doc->LoadPreferences(sheet);
    c.change(sheet);
    EXPECT_EQ(Take(), c.hints) << c.what;
  }
  EXPECT_EQ(doc->m_colors[CNewsDoc::colorHeaderUnread], RGB(1, 1, 1));
  EXPECT_EQ(doc->m_strReplyMarkers, ">");
  EXPECT_FALSE(doc->m_bShowQuotedText);
  EXPECT_EQ(doc->m_fontHeaders.strFace, "Liberation Mono");
  EXPECT_TRUE(doc->m_fontHeaders.bItalic);
  EXPECT_EQ(doc->m_fontNewsgroup.nWeight, FW_BOLD);
  EXPECT_EQ(doc->m_nBodyFontPoints, 120);
  EXPECT_TRUE(doc->m_bExpandThreads);
  EXPECT_EQ(doc->m_nMaintenanceType, 3);
  EXPECT_EQ(doc->m_nMaintenanceDays, 60);
  EXPECT_EQ(doc->m_nHeaderPromptType, 0);
  EXPECT_EQ(doc->m_nHeaderPromptCount, 50);
  EXPECT_FALSE(doc->m_bMarkHeadersRead);
  EXPECT_TRUE(doc->m_bIncludeSignature);
  // TakePreferences changes the document's members only; the profile has no MaintenanceDays key
  // yet.
  EXPECT_EQ(Ini("MaintenanceDays"), "<missing>") << "written when the document closes";
}

TEST_F(PreferencesTest, TheSignatureGetsABlankAndItsFileAtOnce) {
  // The document stores the taken signature with a blank appended and writes QVSIGN at once.
  sheet.m_signature.m_strSignature = "abc";
  Take();
  EXPECT_EQ(doc->m_strSignature, "abc ");
  EXPECT_EQ(Read("QVSIGN"), "abc ");
  // Unchanged (also when the page gives its lines with CR LF): no blank more.
  doc->LoadPreferences(sheet);
  Take();
  doc->m_strSignature = "a\nb ";
  doc->LoadPreferences(sheet);
  sheet.m_signature.m_strSignature = "a\r\nb ";
  Take();
  EXPECT_EQ(doc->m_strSignature, "a\nb ");
  doc->LoadPreferences(sheet);
  // An empty signature still becomes a single blank.
  sheet.m_signature.m_strSignature = "";
  Take();
  EXPECT_EQ(doc->m_strSignature, " ");
}

TEST_F(PreferencesTest, AnAttachmentFolderThatCannotBeMadeKeepsTheOldOne) {
  const CString old = doc->m_strAttachmentDir;
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "plain", ""));
  // The folder lies beneath a plain file, so creating it fails; the document keeps its old folder
  // and shows one message box.
  sheet.m_download.m_strAttachmentDir = (home + "plain/ATTACHM").c_str();
  Take();
  EXPECT_EQ(doc->m_strAttachmentDir, old);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot create attachment directory."}));

  // A folder whose parent is missing is created, parent included, and then taken.
  sheet.m_download.m_strAttachmentDir = (home + "new/ATTACHM").c_str();
  Take();
  EXPECT_EQ(doc->m_strAttachmentDir, (home + "new/ATTACHM").c_str());
  EXPECT_TRUE(fs::is_directory(home + "new/ATTACHM"));
}

// Cancel leaves the document's colours as they were but still sends hints 9 and 10 for the two
// colours the page changed.
TEST_F(PreferencesTest, CancelRepaintsTheViewsWhoseColoursThePageChanged) {
  sheet.m_color.m_colors[CNewsDoc::colorHeaderRead] = RGB(9, 9, 9);
  sheet.m_color.m_colors[CNewsDoc::colorNewsgroup] = RGB(9, 9, 9);
  const COLORREF before = doc->m_colors[CNewsDoc::colorHeaderRead];
  view.hints.clear();
  doc->CancelPreferences(sheet);
  EXPECT_EQ(view.hints, (std::vector<int>{9, 10}));
  EXPECT_EQ(doc->m_colors[CNewsDoc::colorHeaderRead], before);
}

TEST_F(PreferencesTest, ThePagesAsTheUserWorksThem) {
  ASSERT_TRUE(sheet.Create());
  // Activating every page, last to first, gives each page its window before its controls are
  // looked up; the sheet ends on the first page.
  for (int i = sheet.GetPageCount(); i-- > 0;) ASSERT_TRUE(sheet.SetActivePage(i));
  EXPECT_EQ(sheet.GetTitle(), "News Preferences");
  std::vector<std::string> tabs;
  for (int i = 0; i < sheet.GetPageCount(); ++i) tabs.push_back(sheet.GetPage(i)->GetTabText().str());
  EXPECT_EQ(tabs, (std::vector<std::string>{"Download", "Display", "Article Maintenance", "Color", "Font",
                                            "Signature"}));
  // The sheet has no Apply button.
  EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);

  // The count is editable only with "prompt only above the count".
  CDownloadPanel& download = sheet.m_download;
  CWnd* count = download.GetDlgItem(IDC_NEWS_PROMPT_COUNT);
  EXPECT_TRUE(count->IsWindowEnabled());
  // Clicking the never and always buttons disables the count; clicking the above-the-count button
  // enables it again.
  for (auto [button, enabled] :
       {std::pair{IDC_NEWS_PROMPT_NEVER, false}, std::pair{IDC_NEWS_PROMPT_ALWAYS, false},
        std::pair{IDC_NEWS_PROMPT_ABOVE, true}}) {
    download.GetDlgItem(button)->SendMessage(BM_CLICK);
    EXPECT_EQ(count->IsWindowEnabled() != FALSE, enabled) << button;
  }

  // A colour button shows the colour chosen for it.
  CColorDialog::SetTestAnswer(IDOK, RGB(200, 100, 50));
  sheet.m_color.GetDlgItem(IDC_NEWS_UNREAD_HEADER_COLOR)->SendMessage(BM_CLICK);
  EXPECT_EQ(sheet.m_color.m_colors[CNewsDoc::colorHeaderUnread], RGB(200, 100, 50));
  EXPECT_EQ(sheet.m_color.m_buttons[CNewsDoc::colorHeaderUnread].GetColor(), RGB(200, 100, 50));

  // A font is taken only once chosen.
  EXPECT_TRUE(sheet.m_font.m_fonts[CNewsFontPage::fontBody].strFace.IsEmpty());
  // The scripted font dialog answers 120 for the point size, which the page keeps as is while
  // storing a negative pixel height.
  CFontDialog::SetTestAnswer(IDOK, "Liberation Serif", 120, FW_BOLD, TRUE);
  sheet.m_font.GetDlgItem(IDC_NEWS_BODY_FONT)->SendMessage(BM_CLICK);
  const CNewsFont& body = sheet.m_font.m_fonts[CNewsFontPage::fontBody];
  EXPECT_EQ(body.strFace, "Liberation Serif");
  EXPECT_EQ(body.nWeight, FW_BOLD);
  EXPECT_TRUE(body.bItalic);
  EXPECT_LT(body.nHeight, 0);
  EXPECT_EQ(sheet.m_font.m_nBodyFontPoints, 120);

  // Screenshots are saved only when the environment variable is set; the names follow the tab
  // order checked above.
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
    const char* names[] = {"download", "display", "maintenance", "color", "font", "signature"};
    sheet.m_signature.m_strSignature = "-- \r\nJoe Reader\r\nNews from the demo";
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      ASSERT_TRUE(sheet.SetActivePage(i));
      AfxSaveWindowImage(sheet.m_hWnd, (std::string(dir) + "/news-prefs-" + names[i] + ".png").c_str());
    }
  }
  // The sheet was created modeless here, so the test destroys it itself.
  sheet.DestroyWindow();
}

TEST_F(NewsSettingsTest, TheCommandRunsTheSheetAndRefusesADayCountOverAYear) {
  doc->ReadSettings();
  DialogScript dialogs;
  // The script runs when a sheet with this title is shown by the command below.
  dialogs.WhenSheet("News Preferences", [&](CPropertySheet& s) {
    auto& sheet = static_cast<CNewsPropertySheet&>(s);
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_maintenance));
    // 366 days is refused: the message box appears while the sheet is still visible, and the sheet
    // stays open after OK.
    DialogScript::SetText(sheet.m_maintenance, IDC_NEWS_MAINTENANCE_DAYS, "366");
    boxes->OnShow([&](const CShownMessageBox& box) {
      // The range check keeps the sheet open; the user writes 365.
      EXPECT_TRUE(sheet.IsWindowVisible()) << box.strText.str();
      // The handler removes itself, so it runs for the first box only.
      boxes->OnShow(nullptr);
    });
    sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    EXPECT_TRUE(sheet.IsWindowVisible());
    DialogScript::SetText(sheet.m_maintenance, IDC_NEWS_MAINTENANCE_DAYS, "365");
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_color));
    CColorDialog::SetTestAnswer(IDOK, RGB(0, 255, 0));
    sheet.m_color.GetDlgItem(IDC_NEWS_UNREAD_HEADER_COLOR)->SendMessage(BM_CLICK);
    sheet.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  view.hints.clear();
  // The command shows the sheet, takes its values back on OK and tells the views.
  doc->OnCmdMsg(ID_NEWS_PREFERENCES, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(dialogs.AllShown());
  // Only the range message is shown, and its text names the upper bound 365.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("365"), std::string::npos) << Shown()[0];
  EXPECT_EQ(doc->m_nMaintenanceDays, 365);
  EXPECT_EQ(doc->m_colors[CNewsDoc::colorHeaderUnread], RGB(0, 255, 0));
  // Among the changes only the unread header colour reaches the views, as hint 9.
  EXPECT_EQ(view.hints, std::vector<int>{9});
}

}  // namespace
}  // namespace newstest
