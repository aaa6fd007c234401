// The mail settings: what Load makes of the mailbox's profile section and
// the bytes Save writes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mail/ui/MailSettings.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "tests/support/Fixtures.h"

namespace {

// The system as a test sets it.
class TestSettings : public CMailSettings {
 public:
  // The overrides return these, so each test picks the contrast mode and window text colour that
  // Load sees.
  BOOL highContrast = FALSE;
  COLORREF windowText = RGB(1, 2, 3);

 protected:
  BOOL IsHighContrast() const override { return highContrast; }
  COLORREF GetWindowTextColor() const override { return windowText; }
};

class MailSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Current User and the Mailbox key together lead to the TestBox section that the cases fill.
    g_ProfileFile = m_dir.File("pavlune.ini").c_str();
    Write("ZO3Duvod", "Current User", "Test Box");
    Write("Mailbox", "Test Box", "TestBox");
  }
  static void Write(const char* section, const char* key, const char* value) {
    WritePrivateProfileString(section, key, value, g_ProfileFile);
  }
  std::string ProfileBytes() const { return testsupport::ReadFileBytes(m_dir.File("pavlune.ini")); }

 private:
  testsupport::TempDir m_dir;
};

std::string Face(const LOGFONT& lf) { return std::string(lf.lfFaceName); }

bool AllZero(const LOGFONT& lf) {
  // Compared byte for byte with a zero-initialised LOGFONT, so every field must be zero.
  static const LOGFONT zero{};
  return std::memcmp(&lf, &zero, sizeof lf) == 0;
}

constexpr int kText = CMailSettings::styleMessageText;

// before runs just ahead of Load and check just after; keys are written to TestBox first.
struct LoadCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> keys;  // in the mailbox's section
  BOOL highContrast;
  // Before the load: the values a malformed setting must leave alone.
  std::function<void(TestSettings&)> before;
  std::function<void(TestSettings&)> check;
};

TEST_F(MailSettingsTest, LoadReadsTheMailboxSection) {
  const LoadCase cases[] = {
      {"no mail key at all",
       {},
       FALSE,
       nullptr,
       [](TestSettings& s) {
         // Without keys, each flag takes its default and each style gets Courier New at size 100.
         EXPECT_EQ(0, s.m_nAfterDownload);
         EXPECT_EQ(1, s.m_nSaveSentMsg);
         EXPECT_EQ(0, s.m_nEncode);
         EXPECT_EQ(0, s.m_nSignature);
         EXPECT_EQ(1, s.m_nDeleteLocalToo);
         EXPECT_EQ(1, s.m_nExpandAttach);
         EXPECT_EQ(1, s.m_nUseProviderServer);
         EXPECT_EQ(0, s.m_nContrastChanged);
         for (int w : s.m_columnWidths) EXPECT_EQ(30, w);
         for (int i = 0; i < CMailSettings::styleCount; ++i) {
           EXPECT_EQ("Courier New", Face(s.m_fonts[i]));
           EXPECT_EQ(400, s.m_fonts[i].lfWeight);
           EXPECT_EQ(0, s.m_fonts[i].lfItalic);
           EXPECT_EQ(-13, s.m_fonts[i].lfHeight) << "10 points at 96 pixels per inch";
           EXPECT_EQ(100, s.m_fontSizes[i]);
         }
         // Two styles have colours of their own; the rest take GetWindowTextColor, here RGB(1, 2,
         // 3).
         const COLORREF colors[] = {RGB(1, 2, 3), RGB(1, 2, 3), RGB(128, 0, 0),
                                    RGB(1, 2, 3), RGB(1, 2, 3), RGB(0, 0, 255)};
         for (int i = 0; i < CMailSettings::styleCount; ++i) EXPECT_EQ(colors[i], s.m_colors[i]) << i;
         EXPECT_NE(nullptr, s.m_hNoDropCursor);
         EXPECT_NE(nullptr, s.m_hDragCursor);
       }},
      {"unread colour absent in high contrast",
       {},
       TRUE,
       nullptr,
       [](TestSettings& s) { EXPECT_EQ(RGB(255, 255, 128), s.m_colors[CMailSettings::styleUnreadMessage]); }},
      {"stored colours ignored after a contrast change",
       {{"MessageTextColor", "10,20,30"}, {"UnreadMessageColor", "40,50,60"}, {"HighContrast", "0"}},
       TRUE,
       nullptr,
       [](TestSettings& s) {
         // The stored HighContrast 0 differs from the current TRUE, so both stored colours give
         // way to defaults and the change is flagged.
         EXPECT_EQ(1, s.m_nContrastChanged);
         EXPECT_EQ(RGB(1, 2, 3), s.m_colors[kText]);
         EXPECT_EQ(RGB(255, 255, 128), s.m_colors[CMailSettings::styleUnreadMessage]);
       }},
      {"stored colours used when the contrast is as saved",
       {{"MessageTextColor", "10,20,30"}, {"HighContrast", "1"}},
       TRUE,
       nullptr,
       [](TestSettings& s) {
         EXPECT_EQ(0, s.m_nContrastChanged);
         // Stored "10,20,30" is read as red, green and blue.
         EXPECT_EQ(RGB(10, 20, 30), s.m_colors[kText]);
       }},
      {"font with all four numbers",
       {{"MessageTextFont", "Arial,700 1 -16 120"}},
       FALSE,
       nullptr,
       [](TestSettings& s) {
         // Face, a comma, then weight, italic, height and size: "Arial,700 1 -16 120" gives weight
         // 700, italic, height -16 and size 120.
         EXPECT_EQ("Arial", Face(s.m_fonts[kText]));
         EXPECT_EQ(700, s.m_fonts[kText].lfWeight);
         EXPECT_EQ(1, s.m_fonts[kText].lfItalic);
         EXPECT_EQ(-16, s.m_fonts[kText].lfHeight);
         EXPECT_EQ(120, s.m_fontSizes[kText]);
       }},
      {"font with the weight only",
       {{"MessageTextFont", "Arial,700"}},
       FALSE,
       nullptr,
       [](TestSettings& s) {
         // With one number the face is still taken, but the rest become 400, -11 and 80, not the
         // Courier New defaults.
         EXPECT_EQ("Arial", Face(s.m_fonts[kText]));
         EXPECT_EQ(400, s.m_fonts[kText].lfWeight);
         EXPECT_EQ(0, s.m_fonts[kText].lfItalic);
         EXPECT_EQ(-11, s.m_fonts[kText].lfHeight);
         EXPECT_EQ(80, s.m_fontSizes[kText]);
       }},
      {"font without a comma",
       {{"MessageTextFont", "Arial"}},
       FALSE,
       [](TestSettings& s) { s.m_fontSizes[kText] = 77; },
       [](TestSettings& s) {
         // Without a comma the font is left all zero, while the size keeps the 77 set before Load.
         EXPECT_TRUE(AllZero(s.m_fonts[kText]));
         EXPECT_EQ(77, s.m_fontSizes[kText]);
       }},
      {"font with a number too large and a face too long",
       {{"MessageTextFont", "A Face Name Of Forty Characters Or So...,99999999999 0 1 2"}},
       FALSE,
       nullptr,
       [](TestSettings& s) {
         // The face keeps 31 characters, all that LOGFONT's 32-character face field holds with its
         // terminator. The overlong weight brings the same 400 and 80 as a partial entry.
         EXPECT_EQ("A Face Name Of Forty Characters", Face(s.m_fonts[kText]));
         EXPECT_EQ(400, s.m_fonts[kText].lfWeight);
         EXPECT_EQ(80, s.m_fontSizes[kText]);
       }},
      {"column widths stop at the first empty field",
       {{"MailColumnsWidth", "50,,10,10"}},
       FALSE,
       [](TestSettings& s) {
         // Widths set to 7 first show which ones Load leaves alone.
         for (int& w : s.m_columnWidths) w = 7;
       },
       [](TestSettings& s) {
         // Reading stops at the empty second field, so the later 10s are never reached.
         EXPECT_EQ(50, s.m_columnWidths[0]);
         EXPECT_EQ(7, s.m_columnWidths[1]);
         EXPECT_EQ(7, s.m_columnWidths[2]);
         EXPECT_EQ(7, s.m_columnWidths[3]);
       }},
      {"flags as stored",
       {{"AfterDownload", "1"}, {"saveSentMsg", "0"}, {"Encode", "1"}, {"DeleteLocalToo", "0"}},
       FALSE,
       nullptr,
       [](TestSettings& s) {
         EXPECT_EQ(1, s.m_nAfterDownload);
         EXPECT_EQ(0, s.m_nSaveSentMsg);
         EXPECT_EQ(1, s.m_nEncode);
         EXPECT_EQ(0, s.m_nDeleteLocalToo);
       }},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A null key deletes the whole section, so each case sees only its own keys.
    WritePrivateProfileString("TestBox", nullptr, nullptr, g_ProfileFile);
    for (const auto& [key, value] : c.keys) Write("TestBox", key, value);
    // A fresh object each time, so no value from an earlier case's Load remains.
    TestSettings settings;
    settings.highContrast = c.highContrast;
    if (c.before) c.before(settings);
    settings.Load();
    c.check(settings);
  }
}

TEST_F(MailSettingsTest, ColoursStoredAfterAContrastChangeAreUsedAfterTheNextSave) {
  Write("TestBox", "MessageTextColor", "10,20,30");
  Write("TestBox", "HighContrast", "0");
  TestSettings settings;
  settings.highContrast = TRUE;
  settings.Load();
  // The contrast changed since the colour was stored, so the default is used.
  ASSERT_EQ(RGB(1, 2, 3), settings.m_colors[kText]);
  // Save records the current contrast, so a colour the preferences store afterwards counts as
  // matching it.
  settings.Save();
  EXPECT_EQ("1", ReadIni("TestBox", "HighContrast").str());
  // The preferences store a colour chosen now.
  Write("TestBox", "MessageTextColor", "10,20,30");
  settings.Load();
  EXPECT_EQ(0, settings.m_nContrastChanged);
  EXPECT_EQ(RGB(10, 20, 30), settings.m_colors[kText]);
}

TEST_F(MailSettingsTest, SaveWritesTheSectionAsStored) {
  TestSettings settings;
  settings.highContrast = TRUE;
  settings.m_nAfterDownload = 1;
  settings.m_nSaveSentMsg = 0;
  settings.m_nEncode = 1;
  settings.m_nSignature = 1;
  settings.m_nUseProviderServer = 0;
  settings.m_nDeleteLocalToo = 0;
  settings.m_nExpandAttach = 1;
  const int widths[] = {120, 80, 0, 45};
  for (int i = 0; i < 4; ++i) settings.m_columnWidths[i] = widths[i];
  for (int i = 0; i < CMailSettings::styleCount; ++i) {
    // Each style gets a colour of its own, e.g. style 1 RGB(10, 254, 129), and the text style a
    // font of its own.
    settings.m_colors[i] = RGB(10 * i, 255 - i, 128 + i);
    CMailSettings::ParseFont("Courier New,400 0 -13 100", &settings.m_fonts[i], &settings.m_fontSizes[i]);
  }
  CMailSettings::ParseFont("Arial,700 1 -16 120", &settings.m_fonts[kText], &settings.m_fontSizes[kText]);
  settings.Save();
  std::string golden = testsupport::ReadFileBytes(testsupport::FixturePath("mail/settings_save.ini"));
  // An empty golden file stops the test before the comparison.
  ASSERT_FALSE(golden.empty());
  // The whole file is compared, so key order and number formats count.
  EXPECT_EQ(golden, ProfileBytes());

  // What Save wrote reads back the same.
  TestSettings again;
  // The same contrast as the save, so the stored colours are used.
  again.highContrast = TRUE;
  again.Load();
  for (int i = 0; i < CMailSettings::styleCount; ++i) {
    EXPECT_EQ(settings.m_colors[i], again.m_colors[i]) << i;
    // Every LOGFONT field must come back exactly as it was before the save.
    EXPECT_EQ(0, std::memcmp(&settings.m_fonts[i], &again.m_fonts[i], sizeof(LOGFONT))) << i;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(widths[i], again.m_columnWidths[i]);
}

TEST_F(MailSettingsTest, TheSectionIsFoundInTwoSteps) {
  // Current User names a key under [Mailbox], whose value is the section.
  Write("ZO3Duvod", "Current User", "Other");
  Write("Mailbox", "Other", "OtherBox");
  EXPECT_EQ(std::string("OtherBox"), GetCurrentMailboxSection().str());
  Write("ZO3Duvod", "Current User", "Nobody");
  // A name with no key there gives the section "Mail".
  EXPECT_EQ(std::string("Mail"), GetCurrentMailboxSection().str());
}

}  // namespace
