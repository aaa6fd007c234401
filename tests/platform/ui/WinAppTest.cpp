/*
 * Exercises the application layer of the windowing platform: profile settings kept in an ini file,
 * the recent-file list and how it expands into a menu, the nested wait cursor, command-line
 * parsing, window geometry and placement, scroll bars, the startup style laid over the Qt style,
 * and decoding images from resource bytes. Tests that change global state, such as the profile
 * name or the application style, first record the old value and restore it before they return.
 * This lets later tests start from the same state. Frames made with new are ended through
 * DestroyWindow.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>

#include <cstdio>
#include <string>

#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ResourceText.h"
#include "platform/ui/WinApp.h"
#include "tests/support/Fixtures.h"

namespace {

// Points the application's profile at a fresh ini file in a per-test temporary directory, and puts
// the previous profile name back afterwards.
class AppProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not a shared name: the other tests of this fixture run in parallel.
    m_path = m_dir.File("wendaro-app-test.ini");
    // Removes any leftover file so each test starts with no stored values; the result is ignored
    // because the file normally does not exist yet.
    std::remove(m_path.c_str());
    // A null profile name is saved as an empty string, and TearDown turns the empty string back
    // into null.
    m_saved = AfxGetApp()->m_pszProfileName ? AfxGetApp()->m_pszProfileName : "";
    AfxGetApp()->SetProfileName(m_path.c_str());
  }
  void TearDown() override {
    // The old profile name is restored before the file is removed, so nothing writes to the test
    // file after it is gone.
    AfxGetApp()->SetProfileName(m_saved.empty() ? nullptr : m_saved.c_str());
    std::remove(m_path.c_str());
  }
  testsupport::TempDir m_dir;
  std::string m_path;
  std::string m_saved;
};

TEST_F(AppProfileTest, ProfileValuesRoundTrip) {
  CWinApp* app = AfxGetApp();
  // A key that was never written returns the default passed in.
  EXPECT_EQ(app->GetProfileString("Toolbar", "Missing", "dflt"), "dflt");
  EXPECT_EQ(app->GetProfileInt("Toolbar", "ToolTips", 1), 1u);
  EXPECT_TRUE(app->WriteProfileInt("Toolbar", "ToolTips", 0));
  EXPECT_TRUE(app->WriteProfileString("User", "LoginName", "jane"));
  // Section and key names match regardless of case: "toolbar"/"tooltips" find the value written
  // under "Toolbar"/"ToolTips".
  EXPECT_EQ(app->GetProfileInt("toolbar", "tooltips", 1), 0u);
  EXPECT_EQ(app->GetProfileString("User", "LoginName"), "jane");
}

TEST_F(AppProfileTest, RecentFilesKeepTheNewestFirst) {
  CWinApp* app = AfxGetApp();
  // A size of 4 gives a recent-file list that holds at most four entries.
  app->LoadStdProfileSettings(4);
  ASSERT_NE(app->m_pRecentFileList, nullptr);
  // Trace: after "/a" to "/e" the list is e,d,c,b and "/a" has fallen off. The repeated "/c" moves
  // to the front instead of being added twice, giving c,e,d,b.
  for (const char* f : {"/a", "/b", "/c", "/d", "/e", "/c"}) app->AddToRecentFileList(f);
  // Saving and then reloading checks that the order survives the trip through the profile as well
  // as in memory.
  app->SaveStdProfileSettings();
  app->LoadStdProfileSettings(4);
  CRecentFileList& list = *app->m_pRecentFileList;
  ASSERT_EQ(list.GetSize(), 4);
  EXPECT_EQ(list[0], "/c");
  EXPECT_EQ(list[1], "/e");
  EXPECT_EQ(list[2], "/d");
  EXPECT_EQ(list[3], "/b");
  // The profile key File1 holds the newest entry.
  EXPECT_EQ(app->GetProfileString("Recent File List", "File1"), "/c");

  // The File menu shows them in place of the first recent-file item.
  HMENU h = AfxLoadMenuFromText("MENUITEM \"Recent File\", 57616\nMENUITEM \"E&xit\", 57665\n");
  CMenu menu;
  menu.Attach(h);
  // Update state aimed at menu position 0 with the first recent-file id; DoUpdate lets the app
  // replace that placeholder with one item per file.
  CCmdUI state;
  state.m_pMenu = &menu;
  state.m_nIndex = 0;
  state.m_nID = ID_FILE_MRU_FILE1;
  state.m_nIndexMax = menu.GetMenuItemCount();
  state.DoUpdate(app, FALSE);
  // Four file items plus Exit make five.
  EXPECT_EQ(menu.GetMenuItemCount(), 5u);
  CString text;
  menu.GetMenuString(1, text, MF_BYPOSITION);
  // The second entry "/e" is shown with the accelerator "&2" and its name without the directory
  // part.
  EXPECT_EQ(text, "&2 e");
  // Reloading with size 0 so the four-entry list set up here does not stay in place for later
  // tests.
  app->LoadStdProfileSettings(0);
}

// Depth counts the CWaitCursor objects still alive. The show count grows once per change from none
// to some, so nesting two objects adds only one.
TEST(WaitCursor, ShownWhileAnyRequestIsOpen) {
  int nShown = AfxGetWaitCursorShowCount();
  {
    CWaitCursor outer;
    EXPECT_EQ(AfxGetWaitCursorDepth(), 1);
    {
      CWaitCursor inner;
      // Restore on the inner object leaves the depth at 2.
      inner.Restore();
      EXPECT_EQ(AfxGetWaitCursorDepth(), 2);
    }
    EXPECT_EQ(AfxGetWaitCursorDepth(), 1);
  }
  EXPECT_EQ(AfxGetWaitCursorDepth(), 0);
  EXPECT_EQ(AfxGetWaitCursorShowCount(), nShown + 1);
  // One that ends by an exception ends all the same.
  try {
    CWaitCursor wait;
    // The destructor runs during unwinding, so the depth drops back to 0 and the show count grows
    // by one more.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(AfxGetWaitCursorDepth(), 0);
  EXPECT_EQ(AfxGetWaitCursorShowCount(), nShown + 2);
}

TEST(CommandLine, ParamsFillTheInfo) {
  // Each case lists the parameters as (text, is-a-flag) pairs, with the expected shell command and
  // file name.
  struct Case {
    std::vector<std::pair<const char*, BOOL>> params;
    int command;
    const char* file;
  } cases[] = {
      {{}, CCommandLineInfo::FileNew, ""},
      {{{"mail.txt", FALSE}}, CCommandLineInfo::FileOpen, "mail.txt"},
      {{{"p", TRUE}, {"page.htm", FALSE}}, CCommandLineInfo::FilePrint, "page.htm"},
      {{{"x", TRUE}}, CCommandLineInfo::FileNew, ""},
  };
  for (const Case& c : cases) {
    CCommandLineInfo info;
    for (size_t i = 0; i < c.params.size(); ++i) {
      // The third argument is true only for the final parameter.
      info.ParseParam(c.params[i].first, c.params[i].second, i + 1 == c.params.size());
    }
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_EQ(info.m_strFileName, c.file);
  }
}

TEST(Placement, WindowPlacementAndGeometryRoundTrip) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Placement", WS_OVERLAPPEDWINDOW, CRect(10, 20, 410, 320)));
  frame->ShowWindow(SW_SHOW);
  CWnd child;
  // The child sits at (5,6) to (105,56) inside the frame and has no border style, so its client
  // area is exactly 100 by 50.
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(5, 6, 105, 56), frame, 7));
  CRect rc;
  child.GetClientRect(&rc);
  EXPECT_EQ(rc, CRect(0, 0, 100, 50));
  CPoint p(0, 0);
  child.ClientToScreen(&p);
  CPoint back = p;
  child.ScreenToClient(&back);
  // Client-to-screen followed by screen-to-client must land back on the origin.
  EXPECT_EQ(back, CPoint(0, 0));
  CPoint inChild(p.x + 3, p.y + 3);
  // A point three pixels inside the child hit-tests to the child, not to the frame behind it.
  EXPECT_EQ(CWnd::WindowFromPoint(inChild), &child);

  WINDOWPLACEMENT wp;
  ASSERT_TRUE(frame->GetWindowPlacement(&wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  wp.rcNormalPosition = CRect(30, 40, 330, 240);
  wp.showCmd = SW_SHOWNORMAL;
  ASSERT_TRUE(frame->SetWindowPlacement(&wp));
  WINDOWPLACEMENT again;
  frame->GetWindowPlacement(&again);
  // Only the size is compared: 330-30 by 240-40 gives 300 by 200.
  EXPECT_EQ(CRect(again.rcNormalPosition).Size(), CSize(300, 200));
  frame->DestroyWindow();
}

// Records the code and position of every WM_VSCROLL that reaches it through its message map.
class CScrolled : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> seen;
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { seen.emplace_back(nSBCode, nPos); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CScrolled, CWnd)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST(ScrollBars, RangePagePositionAndTheClientArea) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Scroll", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300)));
  frame->ShowWindow(SW_SHOW);
  CScrolled w;
  ASSERT_TRUE(w.Create(nullptr, nullptr, WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 100), frame, 1));
  // The platform's default range (0 to 100) shows the bar at once; an
  // empty range hides it.
  CRect client;
  w.GetClientRect(&client);
  // With the default range shown, the vertical bar takes part of the 200-pixel width.
  EXPECT_LT(client.Width(), 200);
  w.SetScrollRange(SB_VERT, 0, 0);
  w.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 200);
  // Range 0..999, page 100, requested position 950.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 950, 0};
  w.SetScrollInfo(SB_VERT, &si);
  EXPECT_EQ(w.GetScrollPos(SB_VERT), 900);  // clamped to max - page + 1
  EXPECT_EQ(w.GetScrollLimit(SB_VERT), 900);
  CRect after;
  w.GetClientRect(&after);
  EXPECT_LT(after.Width(), 200);
  // A sent WM_VSCROLL goes through the message map to OnVScroll and carries SB_LINEDOWN in its low
  // word.
  w.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_EQ(w.seen[0].first, static_cast<UINT>(SB_LINEDOWN));
  frame->DestroyWindow();
}

}  // namespace

// A scroll bar's thumb is the darkest part of the bar, so that it reads as
// the thumb beside a white text pane; it sits where the value puts it.
TEST(StartupStyle, AScrollBarsThumbStandsOutFromItsTrack) {
  // The current style's name is kept so the test can restore it after installing the startup
  // style.
  const QString before = QApplication::style()->name();
  AfxInstallStartupStyle();
  auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  // Thumb colours are checked only over the fusion base style. The old style is restored before
  // GTEST_SKIP, because the skip returns from the test at once.
  if (proxy->baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
    QApplication::setStyle(before);
    GTEST_SKIP() << "the desktop's style draws its own thumbs";
  }
  struct Case {
    int value;
    bool thumbLow;
  };
  // With range 0..90 and page 30, the thumb covers about a quarter of the track. At value 0 it
  // covers y=40 but not y=200, and at value 90 the reverse.
  for (const Case& c : {Case{0, false}, Case{90, true}}) {
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 90);
    bar.setPageStep(30);
    bar.setValue(c.value);
    bar.resize(16, 240);
    // Renders the bar off screen into an image, so its pixels can be read without showing a
    // window.
    const QImage picture = bar.grab().toImage();
    // Points near the two ends of the track: the thumb covers one of them.
    const int upper = qGray(picture.pixel(8, 40)), lower = qGray(picture.pixel(8, 200));
    if (c.thumbLow)
      EXPECT_LT(lower, upper) << "value " << c.value;
    else
      EXPECT_LT(upper, lower) << "value " << c.value;
  }
  QApplication::setStyle(before);
}

// The bars' extension pictures are read when first drawn, and are then the
// desktop style's own.
TEST(StartupStyle, ExtensionPicturesAreTheStylesOwnWhenDrawn) {
  const QString before = QApplication::style()->name();
  AfxInstallStartupStyle();
  auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  QStyle* base = proxy->baseStyle();
  // Icons are compared as 16 by 16 images because QIcon objects cannot be compared directly.
  auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
  for (QStyle::StandardPixmap which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    QIcon icon = proxy->standardIcon(which);
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(picture(icon).isNull());
    // The proxy's extension picture must match the base style's, pixel for pixel.
    EXPECT_EQ(picture(icon), picture(base->standardIcon(which)));
  }
  // Every other picture passes through.
  EXPECT_EQ(picture(proxy->standardIcon(QStyle::SP_DialogOkButton)),
            picture(base->standardIcon(QStyle::SP_DialogOkButton)));
  QApplication::setStyle(before);
}

TEST(ResourceImage, TheSuffixFormatIsReadAndOtherBytesAreGuessed) {
  QImage picture(5, 3, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  // Encodes the same 5 by 3 green picture in the given format into an in-memory buffer.
  auto encode = [&](const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
  };
  // Each case gives the bytes, the format that the resource's suffix implies, and whether decoding
  // should succeed. PNG bytes under a "bmp" suffix still decode, but bytes that only begin like a
  // bitmap do not.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* format;
    bool read;
  } cases[] = {
      {"a BMP named .bmp", encode("BMP"), "bmp", true},
      {"a PNG named .png", encode("PNG"), "png", true},
      {"a PNG named .bmp", encode("PNG"), "bmp", true},
      {"not a picture", QByteArray("BM not really a bitmap"), "bmp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage out;
    EXPECT_EQ(AfxImageFromResource(c.bytes, c.format, &out), c.read);
    if (c.read) {
      // The decoder may return another pixel format, so the result is converted to RGB32 before it
      // is compared.
      EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32), picture);
    }
  }
}
