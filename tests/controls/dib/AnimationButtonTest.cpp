/*
 * Drives an owner-drawn animation button inside a shown parent window: it loads frame strips from
 * bitmap resources, checks the frame and button sizes derived from them, and steps frames either
 * by sending WM_TIMER by hand or by letting real messages run. The fixture creates a fresh parent
 * and child button before each test and destroys them after. Grab pumps pending messages, captures
 * the button to PNG and reads the pixels back. CCountingButton counts owner draws so a test can
 * tell whether a repaint happened.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <set>
#include <string>

#include "controls/QVAnimationButton.h"
#include "platform/core/MessageQueue.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace {

// The test strip (tests/fixtures/controls/9320.bmp): 32 frames of 10 x 12,
// the left half of each light grey, the right half red 8f, green 255 - 8f,
// blue 60.
constexpr UINT kStrip = 9320;

// Colour of the right half of frame f in the test strip; frame 5 gives (40, 215, 60), so
// neighbouring frames differ in every channel but blue.
QRgb FrameColour(int f) { return qRgb(8 * f, 255 - 8 * f, 60); }

// Passes every owner draw through to the real button unchanged, counting it first, so painting
// looks the same as in the base class.
class CCountingButton : public CQVAnimationButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override {
    ++m_nDraws;
    CQVAnimationButton::DrawItem(lpDrawItemStruct);
  }
  // Read by FramesRunAndWrap to check that StopAnimation on a stopped button causes no repaint.
  int m_nDraws = 0;
};

class AnimationButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shown before the child is created, so the WS_VISIBLE button is painted and can be captured.
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Web", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    m_parent.ShowWindow(SW_SHOW);
    // Control id 100 with a 40 x 40 rect; LoadFrames later resizes the window to frame plus five,
    // 15 x 17 for the test strip.
    ASSERT_TRUE(
        m_button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 40), &m_parent, 100));
  }
  // Destroying the parent also destroys the child button, so each test starts from new windows.
  void TearDown() override { m_parent.DestroyWindow(); }

  QImage Grab(const std::string& name) {
    // Pumped first so any repaint queued by the test is drawn before the capture.
    AfxPumpWaitingMessages();
    const std::string path = m_dir.File(name + ".png");
    EXPECT_TRUE(AfxGrabWindow(m_button.m_hWnd, path.c_str()));
    // When this variable is set, the shot is also saved there under its name for viewing; the
    // test's result does not depend on it.
    if (const char* keep = std::getenv("WENDARO_SHOT_DIR"))
      QImage(QString::fromStdString(path))
          .save(QString::fromUtf8(keep) + "/" + QString::fromStdString(name) + ".png");
    return QImage(QString::fromStdString(path));
  }

  // Holds the PNG files written by Grab for the length of one test.
  testsupport::TempDir m_dir;
  CWnd m_parent;
  CCountingButton m_button;
};

// Frame width is strip width over count, 320 / 32 = 10; the button adds 5 each way, giving 15 x
// 17, and the window itself is resized to that.
TEST_F(AnimationButtonTest, StripOf320PixelsAs32Frames) {
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 32, 400, 0));
  EXPECT_EQ(m_button.GetFrameCount(), 32);
  EXPECT_EQ(m_button.GetFrameSize(), CSize(10, 12));
  EXPECT_EQ(m_button.GetButtonWidth(), 15);
  EXPECT_EQ(m_button.GetButtonHeight(), 17);
  CRect rc;
  m_button.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(15, 17));
  // A count wider than the strip still gives frames one pixel wide.
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 500, 400, 0));
  // 320 / 500 would give 0, so the width is held at 1 and the button is 1 + 5 = 6 wide.
  EXPECT_EQ(m_button.GetFrameSize(), CSize(1, 12));
  EXPECT_EQ(m_button.GetButtonWidth(), 6);
}

TEST_F(AnimationButtonTest, NothingWithoutFrames) {
  m_button.StartAnimation();
  EXPECT_FALSE(m_button.IsAnimating());
  EXPECT_FALSE(m_button.LoadFrames(kStrip + 1, 32, 400, 0));  // no such bitmap
  // A frame count of 0 is refused as well, and neither failed load leaves frames behind.
  EXPECT_FALSE(m_button.LoadFrames(kStrip, 0, 400, 0));
  EXPECT_EQ(m_button.GetFrameCount(), 0);
  m_button.StartAnimation();
  EXPECT_FALSE(m_button.IsAnimating());
  // Without frames the size request is ignored, so the width stays 0.
  m_button.SetButtonSize(30, 30);
  EXPECT_EQ(m_button.GetButtonWidth(), 0);
}

TEST_F(AnimationButtonTest, FramesRunAndWrap) {
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 32, 400, 0));
  // Let the first paints settle: no new one for 100 ms.
  int draws = -1;
  // Waits, for at most 20 rounds of 100 ms, until a whole round passes with no new draw, so later
  // counts reflect only what the test causes.
  for (int i = 0; i < 20 && draws != m_button.m_nDraws; ++i) {
    draws = m_button.m_nDraws;
    testsupport::PumpFor(100);
  }
  m_button.StopAnimation();  // not running: no repaint
  testsupport::PumpFor(100);  // within which one would come
  EXPECT_EQ(m_button.m_nDraws, draws);

  m_button.StartAnimation();
  EXPECT_TRUE(m_button.IsAnimating());
  // The animation rests on frame 0; each timer message moves one frame on, so 31 messages reach
  // frame 31.
  for (int i = 1; i < 32; ++i) {
    m_button.SendMessage(WM_TIMER, 1);
    ASSERT_EQ(m_button.GetCurrentFrame(), i);
  }
  // The 32nd step wraps from frame 31 back to 0.
  m_button.SendMessage(WM_TIMER, 1);
  EXPECT_EQ(m_button.GetCurrentFrame(), 0);
  m_button.SendMessage(WM_TIMER, 7);  // any timer id
  EXPECT_EQ(m_button.GetCurrentFrame(), 1);
  // Starting again does not reset the frame.
  m_button.StartAnimation();
  EXPECT_EQ(m_button.GetCurrentFrame(), 1);
  m_button.StopAnimation();
  EXPECT_FALSE(m_button.IsAnimating());
  // Stopping resets the frame to 0.
  EXPECT_EQ(m_button.GetCurrentFrame(), 0);
}

TEST_F(AnimationButtonTest, TheTimerAdvancesTheFrames) {
  // With 10 in place of 400 as the third argument, pumping real messages has to reach frame 3
  // within 10 seconds, with no WM_TIMER sent by hand.
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 32, 10, 0));
  m_button.StartAnimation();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_button.GetCurrentFrame() >= 3; }, 10000));
  m_button.StopAnimation();
}

TEST_F(AnimationButtonTest, ReloadingWhileRunningRestsOnTheNewRestingFrame) {
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 32, 400, 0));
  m_button.StartAnimation();
  for (int i = 0; i < 5; ++i) m_button.SendMessage(WM_TIMER, 1);
  // Reloading stops the animation and puts it on the fourth argument, frame 3; the next step goes
  // on from there to 4, not from the old frame 5.
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 32, 400, 3));
  EXPECT_FALSE(m_button.IsAnimating());
  EXPECT_EQ(m_button.GetCurrentFrame(), 3);
  m_button.StartAnimation();
  m_button.SendMessage(WM_TIMER, 1);
  EXPECT_EQ(m_button.GetCurrentFrame(), 4);
  m_button.StopAnimation();
}

TEST_F(AnimationButtonTest, LightGreyShowsTheFaceBehindTheFrame) {
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 32, 400, 0));
  m_button.SetButtonSize(30, 30);
  m_button.StartAnimation();
  for (int i = 0; i < 5; ++i) m_button.SendMessage(WM_TIMER, 1);
  ASSERT_EQ(m_button.GetCurrentFrame(), 5);
  const QImage shot = Grab("animation-centred");
  ASSERT_EQ(shot.size(), QSize(30, 30));
  // The 10 x 12 frame is centred at (10, 9).
  EXPECT_EQ(shot.pixel(12, 15), qRgb(128, 128, 128));  // light grey in the frame
  EXPECT_EQ(shot.pixel(17, 15), FrameColour(5));
  EXPECT_EQ(shot.pixel(5, 15), qRgb(128, 128, 128));  // the face around it
  // The left edge is drawn in the shadow colour and the right edge in the highlight colour, a
  // sunken border; both are read from the system so the test follows the current colours.
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(shot.pixel(0, 15), qRgb(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)));
  EXPECT_EQ(shot.pixel(29, 15), qRgb(GetRValue(light), GetGValue(light), GetBValue(light)));
  m_button.StopAnimation();
}

TEST_F(AnimationButtonTest, FrameLargerThanTheButtonIsShrunk) {
  // Resting frame 2 is loaded and never started, so the 8 x 10 capture shows frame 2 fitted inside
  // the border.
  ASSERT_TRUE(m_button.LoadFrames(kStrip, 32, 400, 2));
  m_button.SetButtonSize(8, 10);
  const QImage shot = Grab("animation-shrunk");
  ASSERT_EQ(shot.size(), QSize(8, 10));
  // Inside the two-pixel border: the left half grey face, the right half
  // the frame's colour.
  EXPECT_EQ(shot.pixel(2, 5), qRgb(128, 128, 128));
  EXPECT_EQ(shot.pixel(5, 5), FrameColour(2));
}

// The colours inside the button's sunken border other than its face.
std::set<QRgb> FrameColours(const QImage& shot) {
  // Skips the two-pixel sunken border and the 128 grey face, so only the frame's own pixels count;
  // a frame in one colour gives a set of one.
  std::set<QRgb> colours;
  for (int y = 2; y < shot.height() - 2; ++y)
    for (int x = 2; x < shot.width() - 2; ++x)
      if (shot.pixel(x, y) != qRgb(128, 128, 128)) colours.insert(shot.pixel(x, y));
  return colours;
}

// A stopped indicator shows a still ring, every dot in one colour; a
// turning one shows a bright head and a fading tail.
TEST_F(AnimationButtonTest, TheShippedStripsRestOnAStillRing) {
  // Resource ids 223 and 225; after five steps the frame has to show more than one colour, and at
  // rest on frame 0 exactly one.
  for (UINT id : {223u, 225u}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(m_button.LoadFrames(id, 32, 400, 0));
    const CSize frame = m_button.GetFrameSize();
    // Five pixels more each way than the default frame + 5 size.
    m_button.SetButtonSize(frame.cx + 10, frame.cy + 10);
    m_button.StartAnimation();
    for (int i = 0; i < 5; ++i) m_button.SendMessage(WM_TIMER, 1);
    EXPECT_GT(FrameColours(Grab("turning-" + std::to_string(id))).size(), 1u);
    m_button.StopAnimation();
    // StopAnimation returns to frame 0, which is the resting frame grabbed next.
    ASSERT_EQ(m_button.GetCurrentFrame(), 0);
    EXPECT_EQ(FrameColours(Grab("resting-" + std::to_string(id))).size(), 1u);
  }
}

// Checks only the default width, frame + 5; the grabs after four steps are saved for viewing when
// WENDARO_SHOT_DIR is set, and only their capture is checked.
TEST_F(AnimationButtonTest, ShippedStrips) {
  for (UINT id : {223u, 225u}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(m_button.LoadFrames(id, 32, 400, 0));
    const CSize frame = m_button.GetFrameSize();
    EXPECT_EQ(m_button.GetButtonWidth(), frame.cx + 5);
    m_button.SetButtonSize(frame.cx + 10, frame.cy + 10);
    for (int i = 0; i < 4; ++i) m_button.SendMessage(WM_TIMER, 1);
    Grab("animation-" + std::to_string(id));
  }
}

}  // namespace
