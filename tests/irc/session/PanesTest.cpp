// The panes of the chat windows: the output pane keeps its newest lines and
// holds new text back while the user reads, the input line hands over what
// was typed, and the members pane shows the engine's list.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWidget>

#include "irc/IncomingMsgDlg.h"
#include "irc/IrcEngine.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Clipboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"

namespace ircsession {
namespace {

using testsupport::PumpFor;
using testsupport::ScriptedServer;

std::string Line(int n) {
  char text[80];
  std::snprintf(text, sizeof text, "line %05d of a busy channel, with some words to fill it", n);
  return text;
}

// More lines than a maximized channel's output pane shows.
std::vector<std::string> BusyLines() {
  std::vector<std::string> lines;
  for (int n = 0; n < 150; ++n) lines.push_back(Line(n));
  return lines;
}

TEST_F(IrcSessionTest, TheOutputPaneDropsItsOldestLines) {
  ASSERT_NE(OpenSession(), nullptr);
  CIrcMainWnd* pFrame = ServerFrame();
  for (int n = 0; n < 1000; ++n) pFrame->ShowLine(Line(n).c_str());
  const std::string text = PaneText(pFrame);
  EXPECT_LE(text.size(), static_cast<size_t>(CIRCEditView::kTextLimit));
  // What is left reads from the start of a line to the newest one, and is
  // more than a small part of the limit (it was not emptied).
  EXPECT_GT(text.size(), static_cast<size_t>(CIRCEditView::kTextLimit / 2));
  std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().rfind("line ", 0), 0u) << lines.front();
  EXPECT_EQ(lines.back(), Line(999));
  for (size_t i = 1; i < lines.size(); ++i) {
    int a = std::atoi(lines[i - 1].c_str() + 5), b = std::atoi(lines[i].c_str() + 5);
    ASSERT_EQ(b, a + 1) << "lines lost between " << lines[i - 1] << " and " << lines[i];
  }
}

// Lines in UTF-8 or in Windows-1252, or with a stray CR, count as the pane
// counts them: the lines after them still come at the end.
TEST_F(IrcSessionTest, TheOutputPaneKeepsTheOrderOfLinesInAnyEncoding) {
  ASSERT_NE(OpenSession(), nullptr);
  CIrcMainWnd* pFrame = ServerFrame();
  pFrame->GetDisplayView()->SetWindowText("");
  const char* lines[] = {"plain one",   "caf\xc3\xa9 in UTF-8", "plain two", "caf\xe9 in Windows-1252",
                         "a stray\rCR", "plain three"};
  for (const char* line : lines) pFrame->ShowLine(line);
  std::string text = PaneText(pFrame);
  size_t at = 0;
  for (const char* word : {"plain one", "in UTF-8", "plain two", "in Windows-1252", "CR", "plain three"}) {
    size_t next = text.find(word, at);
    ASSERT_NE(next, std::string::npos) << word << " after " << at << " in " << text;
    at = next;
  }
  EXPECT_EQ(text.substr(text.size() - std::strlen("plain three\r\n")), "plain three\r\n");
}

TEST_F(IrcSessionTest, TheOutputPaneHoldsNewLinesWhileTheUserReads) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pWindow = JoinChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  pWindow->ShowLine("before the click");
  // A click into the pane (which takes the focus with it).
  pDisplay->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  pDisplay->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  pDisplay->SetFocus();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pDisplay->m_hWnd; }));
  ASSERT_TRUE(pDisplay->IsHeld());
  pWindow->ShowLine("first while held");
  pWindow->ShowLine("second while held");
  EXPECT_FALSE(Contains(PaneText(pWindow), "while held"));
  // The focus leaves: the held lines appear, in order.
  pWindow->GetInputView()->SetFocus();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return !pDisplay->IsHeld(); }));
  std::string text = PaneText(pWindow);
  size_t first = text.find("first while held"), second = text.find("second while held");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_LT(first, second);

  // More than 512 characters held: the pane catches up by itself.
  pDisplay->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  for (int n = 0; n < 12; ++n) pWindow->ShowLine(Line(n).c_str());
  EXPECT_FALSE(pDisplay->IsHeld());
  EXPECT_TRUE(Contains(PaneText(pWindow), Line(11)));
}

// The pane's scroll bar as the user meets it.
QScrollBar* PaneBar(CIRCDisplayView* pDisplay) {
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(pDisplay->m_hWnd));
  return area ? area->verticalScrollBar() : nullptr;
}

// A click into the output pane, on the text or on its scroll bar's arrow,
// holds new lines while the user reads. Any way the keyboard leaves the pane
// ends the hold: here a dialog, which hands the keyboard back to the input
// line. What is typed while the pane has the keyboard goes to the input line.
TEST_F(IrcSessionTest, TheHoldEndsWhereverTheKeyboardGoesAndTypingReachesTheInputLine) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pWindow = OpenMaximizedChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  CIRCCmdView* pInput = pWindow->GetInputView();
  for (int n = 0; n < 80; ++n) pWindow->ShowLine(Line(n).c_str());
  QScrollBar* bar = PaneBar(pDisplay);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return bar->isVisible(); }));
  struct Route {
    const char* name;
    std::function<void()> click;
  };
  const Route routes[] = {
      {"a click on the text",
       [&] {
         AfxSimulateClick(pDisplay->m_hWnd, POINT{20, 10});
       }},
      {"a click on the scroll bar's up arrow",
       [&] {
         const QPoint arrow = bar->mapTo(AfxWidgetFromHandle(pDisplay->m_hWnd), QPoint(bar->width() / 2, 3));
         AfxSimulateClick(pDisplay->m_hWnd, POINT{arrow.x(), arrow.y()});
       }},
  };
  int nLine = 0;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    route.click();
    EXPECT_EQ(::GetFocus(), pDisplay->m_hWnd);
    EXPECT_TRUE(pDisplay->IsHeld());
    const std::string reading = "while reading " + std::to_string(++nLine);
    Feed({":bob!b@h PRIVMSG #chat :" + reading});
    EXPECT_FALSE(Contains(PaneText(pWindow), reading));

    // Chat > Channel Properties, closed again.
    auto closed = std::make_shared<bool>(false);
    testsupport::WhenDialogShows([closed](CWnd& dlg) {
      testsupport::Click(dlg, IDCANCEL);
      *closed = true;
      return true;
    });
    pWindow->SendMessage(WM_COMMAND, ID_IRC_CHANNEL_PROPERTIES, 0);
    ASSERT_TRUE(testsupport::PumpUntil([closed] { return *closed; }));
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    EXPECT_FALSE(pDisplay->IsHeld());
    const std::string after = "after the dialog " + std::to_string(nLine);
    Feed({":bob!b@h PRIVMSG #chat :" + after});
    EXPECT_TRUE(Contains(PaneText(pWindow), reading));
    EXPECT_TRUE(Contains(PaneText(pWindow), after));

    // The pane has the keyboard again; the user types a line and Enter.
    route.click();
    ASSERT_EQ(::GetFocus(), pDisplay->m_hWnd);
    const std::string typed = "typed " + std::to_string(nLine);
    for (char c : typed) {
      const UINT vk = c == ' ' ? VK_SPACE : static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
      AfxSimulateKey(::GetFocus(), vk, 0, std::string(1, c).c_str());
    }
    AfxSimulateKey(::GetFocus(), VK_RETURN, 0, "\r");
    EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
    EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :" + typed)) << server.Report();
    EXPECT_TRUE(Contains(PaneText(pWindow), typed));
    EXPECT_EQ(pInput->GetWindowTextLength(), 0);
    EXPECT_FALSE(pDisplay->IsHeld());
  }
}

// Scrolling back to older lines holds new ones; back at the end, by the
// route the user went up or another, they come, and so do the next ones.
// The wheel leaves the keyboard on the input line.
TEST_F(IrcSessionTest, ScrollingBackToTheEndShowsTheHeldLinesAndTheNextOnes) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pWindow = OpenMaximizedChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  CIRCCmdView* pInput = pWindow->GetInputView();
  for (int n = 0; n < 80; ++n) pWindow->ShowLine(Line(n).c_str());
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return PaneBar(pDisplay)->maximum() > 0; }));
  CRect client;
  pDisplay->GetClientRect(&client);
  const POINT middle{client.Width() / 2, client.Height() / 2};
  auto wheel = [&](int nDelta) { AfxSimulateWheel(pDisplay->m_hWnd, middle, nDelta); };
  auto keys = [&](UINT vk) {
    for (int i = 0; i < 4; ++i) AfxSimulateKey(pDisplay->m_hWnd, vk, 0, "");
  };
  const struct {
    const char* name;
    bool bClickFirst;  // the keys move the view of a pane clicked into
    std::function<void()> up, down;
  } routes[] = {
      {"the wheel", false, [&] { wheel(360); }, [&] { wheel(-2400); }},
      {"the keys", true, [&] { keys(VK_PRIOR); }, [&] { keys(VK_NEXT); }},
      {"the wheel up, the keys down", true, [&] { wheel(360); }, [&] { keys(VK_NEXT); }},
  };
  int n = 0;
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    pInput->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    ASSERT_FALSE(pDisplay->IsHeld());
    if (route.bClickFirst) AfxSimulateClick(pDisplay->m_hWnd, POINT{20, 10});
    HWND hKeyboard = ::GetFocus();
    route.up();
    EXPECT_EQ(::GetFocus(), hKeyboard);
    const std::string held = "held " + std::to_string(++n);
    Feed({":bob!b@h PRIVMSG #chat :" + held});
    EXPECT_FALSE(Contains(PaneText(pWindow), held));
    route.down();
    EXPECT_EQ(::GetFocus(), hKeyboard);
    EXPECT_TRUE(Contains(PaneText(pWindow), held));
    const std::string next = "next " + std::to_string(n);
    Feed({":bob!b@h PRIVMSG #chat :" + next});
    EXPECT_TRUE(Contains(PaneText(pWindow), next));
    EXPECT_FALSE(pDisplay->IsHeld());
  }
}

testing::AssertionResult LineInView(CIRCDisplayView* pDisplay, const std::string& line) {
  CString text;
  pDisplay->GetWindowText(text);
  const int nAt = text.Find(line.c_str());
  if (nAt < 0) return testing::AssertionFailure() << line << " not in the pane";
  const CPoint at = pDisplay->GetEditCtrl().PosFromChar(static_cast<UINT>(nAt));
  CRect client;
  pDisplay->GetClientRect(&client);
  if (!client.PtInRect(at))
    return testing::AssertionFailure() << at.x << "," << at.y << " outside " << client.Height();
  return testing::AssertionSuccess();
}

// The output pane as the user sees it: the newest line in view and the
// scroll bar's thumb at the end of its track.
testing::AssertionResult NewestLineShown(CIRCMDIChildWnd* pWindow, const std::string& newest) {
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(pDisplay->m_hWnd));
  if (!area) return testing::AssertionFailure() << "no scroll area";
  const QScrollBar* bar = area->verticalScrollBar();
  if (bar->maximum() <= 0) return testing::AssertionFailure() << "the scroll bar has no range";
  // At the end of its track (the empty row after the last line break may
  // lie just below).
  if (bar->value() < bar->maximum() - 1)
    return testing::AssertionFailure() << "the thumb at " << bar->value() << " of " << bar->maximum();
  return LineInView(pDisplay, newest);
}

// The pane is laid out in its own time after lines come or its window is
// sized.
void ExpectNewestLineShown(CIRCMDIChildWnd* pWindow, const std::string& newest) {
  testsupport::PumpUntilWindow([&] { return bool(NewestLineShown(pWindow, newest)); });
  EXPECT_TRUE(NewestLineShown(pWindow, newest));
}

// Each window's panes: the output above, the larger; the input line below,
// at least a line high.
void ExpectRowsShared(CIRCMDIChildWnd* pWindow) {
  CRect display, input;
  auto shared = [&] {
    pWindow->GetDisplayView()->GetWindowRect(&display);
    pWindow->GetInputView()->GetWindowRect(&input);
    return display.Height() > input.Height() && input.Height() >= 20 && input.Height() <= 110;
  };
  testsupport::PumpUntilWindow(shared);
  EXPECT_GT(display.Height(), input.Height());
  EXPECT_GE(input.Height(), 20);
  EXPECT_LE(input.Height(), 110);
}

// One notch of the wheel with the pointer over the pane, as the toolkit
// delivers it: to the widget under the pointer, the pane's viewport.
void WheelNotch(CIRCDisplayView* pDisplay, int nDirection) {
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(pDisplay->m_hWnd));
  ASSERT_NE(area, nullptr);
  QWidget* viewport = area->viewport();
  const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * nDirection), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

// The user's route: the keyboard in the input line of a maximized channel,
// the wheel three notches up, a line comes (held), three notches down
// while more lines come: the view is back where the appends left it, a
// row short of the scroll bar's end, and the held lines and the next one
// show.
TEST_F(IrcSessionTest, TheWheelBackDownNotchByNotchShowsTheHeldLines) {
  CIRCMDIChildWnd* pWindow = OpenMaximizedChatWith(BusyLines());
  ASSERT_NE(pWindow, nullptr);
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  CIRCCmdView* pInput = pWindow->GetInputView();
  QScrollBar* bar = PaneBar(pDisplay);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return bar->maximum() > 0; }));
  pInput->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  const int nEnd = bar->value();
  for (int i = 0; i < 3; ++i) WheelNotch(pDisplay, 1);
  ASSERT_LT(bar->value(), nEnd);
  Feed({":bob!b@h PRIVMSG #chat :held one"});
  EXPECT_FALSE(Contains(PaneText(pWindow), "held one"));
  for (int i = 0; i < 3; ++i) {
    Feed({":bob!b@h PRIVMSG #chat :between " + std::to_string(i)});
    WheelNotch(pDisplay, -1);
  }
  EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
  for (const char* line : {"held one", "between 0", "between 1", "between 2"})
    EXPECT_TRUE(Contains(PaneText(pWindow), line)) << line;
  Feed({":bob!b@h PRIVMSG #chat :the next one"});
  EXPECT_TRUE(Contains(PaneText(pWindow), "the next one"));
  EXPECT_FALSE(pDisplay->IsHeld());
  ExpectNewestLineShown(pWindow, "the next one");
}

// The left button pressed at one point of a widget and dragged to another,
// as the toolkit delivers the press, the moves and the release.
void DragLeftButton(QWidget* widget, QPoint from, QPoint to) {
  auto send = [widget](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The pane's scroll bar thumb dragged by the pointer to a point of its
// groove (a fraction of the way down), as the toolkit delivers the press,
// the moves and the release to the bar.
void DragThumb(QScrollBar* bar, double dTo) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = Qt::Vertical;
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  QStyle* style = bar->style();
  const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
  const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
  const QPoint from = thumb.center();
  DragLeftButton(bar, from, QPoint(from.x(), groove.top() + static_cast<int>(dTo * groove.height())));
}

// A maximized #chat of 150 lines, a click into the pane, then the user reads
// back and comes back to the end by the keys (PgUp and PgDn as often as the
// user likes), the wheel, the thumb or Ctrl+End, in any mix; with a line
// arriving meanwhile and without: back at the end, what was held shows, and
// so does every line after it.
TEST_F(IrcSessionTest, PagingBackToTheEndShowsTheHeldLines) {
  CIRCMDIChildWnd* pWindow = OpenMaximizedChatWith(BusyLines());
  ASSERT_NE(pWindow, nullptr);
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  CIRCCmdView* pInput = pWindow->GetInputView();
  QScrollBar* bar = PaneBar(pDisplay);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return bar->maximum() > 0; }));
  auto keys = [](const char* pszKeys, int nTimes) {
    return [=] {
      for (int i = 0; i < nTimes; ++i) ASSERT_TRUE(testsupport::PressKeys(pszKeys));
    };
  };
  auto wheel = [&](int nDirection, int nNotches) {
    return [=] {
      for (int i = 0; i < nNotches; ++i) WheelNotch(pDisplay, nDirection);
    };
  };
  const struct {
    const char* up;
    std::function<void()> goUp;
    const char* down;
    std::function<void()> goDown;
  } routes[] = {
      {"PgUp", keys("PgUp", 1), "PgDn", keys("PgDown", 1)},
      {"PgUp twice", keys("PgUp", 2), "PgDn twice", keys("PgDown", 2)},
      {"PgUp three times", keys("PgUp", 3), "PgDn three times", keys("PgDown", 3)},
      {"PgUp twice", keys("PgUp", 2), "the wheel", wheel(-1, 40)},
      {"the wheel", wheel(1, 3), "PgDn", keys("PgDown", 1)},
      {"PgUp twice", keys("PgUp", 2), "the thumb", [&] { DragThumb(bar, 1.2); }},
      {"the thumb", [&] { DragThumb(bar, 0.5); }, "PgDn three times", keys("PgDown", 3)},
      {"PgUp twice", keys("PgUp", 2), "Ctrl+End", keys("Ctrl+End", 1)},
  };
  int n = 0;
  for (const auto& route : routes) {
    for (const bool bArriving : {false, true}) {
      SCOPED_TRACE(std::string("up by ") + route.up + ", down by " + route.down +
                   (bArriving ? ", a line arriving" : ", nothing arriving"));
      pInput->SetFocus();
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
      ASSERT_FALSE(pDisplay->IsHeld());
      const int nEnd = bar->value();
      ASSERT_TRUE(testsupport::ClickInto(*pDisplay));
      ASSERT_EQ(::GetFocus(), pDisplay->m_hWnd);
      route.goUp();
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return bar->value() < nEnd - 1; }));
      const std::string held = "held " + std::to_string(++n);
      if (bArriving) {
        Feed({":bob!b@h PRIVMSG #chat :" + held});
        EXPECT_FALSE(Contains(PaneText(pWindow), held));
      }
      route.goDown();
      EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return !pDisplay->IsHeld(); })) << "still held";
      if (bArriving) {
        EXPECT_TRUE(Contains(PaneText(pWindow), held));
      }
      const std::string next = "next " + std::to_string(n);
      Feed({":bob!b@h PRIVMSG #chat :" + next});
      ExpectNewestLineShown(pWindow, next);
      EXPECT_EQ(::GetFocus(), pDisplay->m_hWnd);
    }
  }
  // Typing while reading back takes the keyboard to the input line, which
  // ends the hold there and then: the next line comes.
  ASSERT_TRUE(testsupport::PressKeys("PgUp"));
  ASSERT_TRUE(testsupport::TypeText("x"));
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  Feed({":bob!b@h PRIVMSG #chat :after typing"});
  EXPECT_FALSE(pDisplay->IsHeld());
  EXPECT_TRUE(Contains(PaneText(pWindow), "after typing"));
}

// A maximized #chat of 150 lines with its view at the end, a click into
// the pane, and lines come (held). A key or the wheel that asks for the end
// (Ctrl+End, PgDn, the wheel down) shows them, though the view is there
// already: where the appends left it, or at the very end of the scroll bar.
TEST_F(IrcSessionTest, AskingForTheEndWithTheViewThereShowsTheHeldLines) {
  CIRCMDIChildWnd* pWindow = OpenMaximizedChatWith(BusyLines());
  ASSERT_NE(pWindow, nullptr);
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  CIRCCmdView* pInput = pWindow->GetInputView();
  QScrollBar* bar = PaneBar(pDisplay);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return bar->maximum() > 0; }));
  const struct {
    const char* name;
    std::function<void()> go;
  } routes[] = {
      {"Ctrl+End", [] { ASSERT_TRUE(testsupport::PressKeys("Ctrl+End")); }},
      {"PgDn", [] { ASSERT_TRUE(testsupport::PressKeys("PgDown")); }},
      {"the wheel down", [&] { ASSERT_TRUE(testsupport::TurnWheel(*pDisplay, -1)); }},
  };
  int n = 0;
  for (const auto& route : routes) {
    for (const bool bBarEnd : {false, true}) {
      SCOPED_TRACE(std::string(route.name) +
                   (bBarEnd ? ", the scroll bar at its end" : ", where the appends left it"));
      // The pane has handled what the case before sent it.
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
        MSG msg;
        return !PeekMessage(&msg, pDisplay->m_hWnd, 0, 0, PM_NOREMOVE);
      }));
      pInput->SetFocus();
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
      ASSERT_FALSE(pDisplay->IsHeld());
      if (bBarEnd) bar->setValue(bar->maximum());
      ASSERT_TRUE(testsupport::ClickInto(*pDisplay));
      ASSERT_EQ(::GetFocus(), pDisplay->m_hWnd);
      ASSERT_TRUE(pDisplay->IsHeld());
      const std::string held = "held " + std::to_string(++n);
      Feed({":bob!b@h PRIVMSG #chat :" + held});
      EXPECT_FALSE(Contains(PaneText(pWindow), held));
      route.go();
      EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return !pDisplay->IsHeld(); })) << "still held";
      ExpectNewestLineShown(pWindow, held);
      EXPECT_EQ(::GetFocus(), pDisplay->m_hWnd);
    }
  }
}

// The left button pressed at one point of the pane and dragged to another,
// as the toolkit delivers the press, the moves and the release.
void DragOver(CIRCDisplayView* pDisplay, QPoint from, QPoint to) {
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(pDisplay->m_hWnd));
  ASSERT_NE(area, nullptr);
  DragLeftButton(area->viewport(), from, to);
}

// A few lines of a maximized #chat selected with the mouse, a line comes
// (held), then Shift+Ctrl+End or Shift+Ctrl+Home: the selection stays and
// reaches to the end (over the held line, which shows) or to the start;
// Ctrl+C copies it, also after another line has come.
TEST_F(IrcSessionTest, ShiftCtrlEndOrHomeKeepsAMouseSelection) {
  CIRCMDIChildWnd* pWindow = OpenMaximizedChatWith(BusyLines());
  ASSERT_NE(pWindow, nullptr);
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  CIRCCmdView* pInput = pWindow->GetInputView();
  QScrollBar* bar = PaneBar(pDisplay);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return bar->maximum() > 0; }));
  CRect client;
  pDisplay->GetClientRect(&client);
  for (const bool bToEnd : {true, false}) {
    SCOPED_TRACE(bToEnd ? "Shift+Ctrl+End" : "Shift+Ctrl+Home");
    pInput->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    ASSERT_FALSE(pDisplay->IsHeld());
    DragOver(pDisplay, QPoint(30, client.Height() / 3), QPoint(200, client.Height() / 2));
    ASSERT_EQ(::GetFocus(), pDisplay->m_hWnd);
    int nStart = 0, nEnd = 0;
    pDisplay->GetEditCtrl().GetSel(nStart, nEnd);
    ASSERT_LT(nStart, nEnd) << "nothing selected";
    CString text;
    pDisplay->GetWindowText(text);
    const std::string held = bToEnd ? "held at the end" : "held at the start";
    Feed({":bob!b@h PRIVMSG #chat :" + held});
    ASSERT_TRUE(testsupport::PressKeys(bToEnd ? "Shift+Ctrl+End" : "Shift+Ctrl+Home"));
    if (bToEnd) {
      EXPECT_TRUE(Contains(PaneText(pWindow), held));
      ExpectNewestLineShown(pWindow, held);
    } else {
      EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return bar->value() == 0; }));
    }
    Feed({":bob!b@h PRIVMSG #chat :after the keys"});
    ASSERT_TRUE(testsupport::PressKeys("Ctrl+C"));
    // From where the selection began through the held line, or from the
    // start through where it ended.
    const std::string copied = testsupport::ClipboardText();
    if (bToEnd) {
      EXPECT_TRUE(copied.rfind(text.Mid(nStart).str(), 0) == 0) << copied.substr(0, 80);
      EXPECT_TRUE(copied.size() > held.size() &&
                  copied.substr(copied.size() - held.size() - 2) == held + "\r\n")
          << copied.substr(copied.size() > 80 ? copied.size() - 80 : 0);
    } else {
      EXPECT_TRUE(copied == text.Left(nEnd).str())
          << copied.size() << " characters copied of " << nEnd << ": " << copied.substr(0, 80);
    }
  }
}

TEST_F(IrcSessionTest, NewWindowsStepDownAndTileKeepsTheNewestLinesInView) {
  std::vector<CIRCMDIChildWnd*> channels;
  ASSERT_NO_FATAL_FAILURE(OpenWithChannels({"#first", "#second"}, &channels));
  CIRCMDIChildWnd* pFirst = channels[0];
  CIRCMDIChildWnd* pSecond = channels[1];
  // A new window lies below and right of the one before, as Cascade puts it.
  CRect first, second;
  testsupport::PumpUntilWindow([&] {
    pFirst->GetWindowRect(&first);
    pSecond->GetWindowRect(&second);
    return second.left > first.left && second.top > first.top;
  });
  EXPECT_GT(second.left, first.left);
  EXPECT_GT(second.top, first.top);

  std::vector<CIRCMDIChildWnd*> windows = {ServerFrame(), pFirst, pSecond};
  for (int n = 0; n < 200; ++n)
    for (CIRCMDIChildWnd* pWindow : windows) pWindow->ShowLine(Line(n).c_str());
  for (CIRCMDIChildWnd* pWindow : windows) {
    SCOPED_TRACE("appended");
    ExpectNewestLineShown(pWindow, Line(199));
  }

  // Window > Tile.
  main.Get()->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
  for (CIRCMDIChildWnd* pWindow : windows) {
    SCOPED_TRACE("tiled");
    ExpectRowsShared(pWindow);
    ExpectNewestLineShown(pWindow, Line(199));
  }
  for (CIRCMDIChildWnd* pWindow : windows) pWindow->ShowLine(Line(200).c_str());
  for (CIRCMDIChildWnd* pWindow : windows) {
    SCOPED_TRACE("appended after tiling");
    ExpectNewestLineShown(pWindow, Line(200));
  }
}

// Tile from a maximized layout first restores the windows, then lays them
// side by side: two changes of size in a row, from the whole main window
// down to a strip. Each pane that showed its newest line still shows it,
// the one that was in front and those behind it.
TEST_F(IrcSessionTest, TileFromAMaximizedLayoutKeepsTheNewestLinesInView) {
  std::vector<CIRCMDIChildWnd*> channels;
  ASSERT_NO_FATAL_FAILURE(OpenWithChannels({"#first", "#second"}, &channels));
  std::vector<CIRCMDIChildWnd*> windows = {ServerFrame(), channels[0], channels[1]};
  channels[1]->MDIMaximize();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return channels[1]->IsZoomed() != FALSE; }));
  for (int n = 0; n < 62; ++n)
    for (CIRCMDIChildWnd* pWindow : windows) pWindow->ShowLine(Line(n).c_str());
  for (CIRCMDIChildWnd* pWindow : windows) {
    // Each window in front once, as the user reads them.
    pWindow->MDIActivate();
    ExpectNewestLineShown(pWindow, Line(61));
  }
  main.Get()->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
  for (CIRCMDIChildWnd* pWindow : windows) {
    SCOPED_TRACE(pWindow == ServerFrame() ? "the server window" : "a channel window");
    EXPECT_FALSE(pWindow->IsZoomed());
    ExpectNewestLineShown(pWindow, Line(61));
  }
}

// Tile can leave a pane room for less than two lines: the newest line is in
// view all the same, not only the empty row after its line break, and so
// is the next one.
TEST_F(IrcSessionTest, AfterTileALowPaneAtItsEndShowsItsNewestLine) {
  std::vector<CIRCMDIChildWnd*> channels;
  ASSERT_NO_FATAL_FAILURE(OpenWithChannels({"#a", "#b", "#c", "#d"}, &channels));
  std::vector<CIRCMDIChildWnd*> windows = {ServerFrame()};
  windows.insert(windows.end(), channels.begin(), channels.end());
  for (int n = 0; n < 60; ++n)
    for (CIRCMDIChildWnd* pWindow : windows) pWindow->ShowLine(Line(n).c_str());
  CIRCDisplayView* pDisplay = channels[0]->GetDisplayView();
  const int nRow = AfxWidgetFromHandle(pDisplay->m_hWnd)->fontMetrics().lineSpacing();
  // The main window shrinks until Tile leaves the panes less than two
  // lines (but a line) high. Tile lays the windows out at once.
  bool bLow = false;
  for (int cy = 760; cy > 300 && !bLow; cy -= 20) {
    main.Get()->MoveWindow(0, 0, 1000, cy);
    main.Get()->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
    CRect client;
    pDisplay->GetClientRect(&client);
    bLow = client.Height() > nRow && client.Height() < 2 * nRow;
  }
  ASSERT_TRUE(bLow) << "no size left the panes between one and two lines";
  // The line whole within the pane.
  auto expectShown = [nRow](CIRCMDIChildWnd* pWindow, const std::string& newest) {
    CIRCDisplayView* pPane = pWindow->GetDisplayView();
    CString text;
    pPane->GetWindowText(text);
    const int nAt = text.Find(newest.c_str());
    ASSERT_GE(nAt, 0);
    const CPoint at = pPane->GetEditCtrl().PosFromChar(static_cast<UINT>(nAt));
    CRect client;
    pPane->GetClientRect(&client);
    EXPECT_GE(at.y, 0);
    EXPECT_LE(at.y + nRow, client.bottom) << "row at " << at.y << " in a pane " << client.Height() << " high";
  };
  for (CIRCMDIChildWnd* pWindow : windows) {
    SCOPED_TRACE("tiled");
    expectShown(pWindow, Line(59));
  }
  for (CIRCMDIChildWnd* pWindow : windows) pWindow->ShowLine(Line(60).c_str());
  for (CIRCMDIChildWnd* pWindow : windows) {
    SCOPED_TRACE("appended after tiling");
    expectShown(pWindow, Line(60));
  }
}

// A pane whose few lines all fitted was at its end: when Tile makes it
// smaller, from windows side by side or from a maximized layout, it still
// shows its newest line, as a pane that showed the end of a longer text
// does. The server window is such a pane after the registration. Lines
// added later are followed.
TEST_F(IrcSessionTest, APaneWhoseLinesAllFittedShowsItsNewestLineAfterTile) {
  std::vector<CIRCMDIChildWnd*> channels;
  ASSERT_NO_FATAL_FAILURE(OpenWithChannels({"#first", "#second"}, &channels));
  CIRCMDIChildWnd* pServer = ServerFrame();
  CIRCDisplayView* pDisplay = pServer->GetDisplayView();
  const QScrollBar* bar = PaneBar(pDisplay);
  ASSERT_NE(bar, nullptr);
  for (int n = 0; n < 200; ++n) channels[1]->ShowLine(Line(n).c_str());
  int nLine = 0;
  for (const bool bMaximized : {false, true}) {
    SCOPED_TRACE(bMaximized ? "from a maximized layout" : "side by side");
    if (bMaximized) {
      channels[0]->MDIMaximize();
      pServer->MDIActivate();
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pServer->IsZoomed() != FALSE; }));
    }
    pDisplay->SetWindowText("");
    for (int n = 0; n < 10; ++n) pServer->ShowLine(Line(nLine++).c_str());
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return bool(LineInView(pDisplay, Line(nLine - 1))); }));
    ASSERT_EQ(bar->maximum(), 0) << "the lines fit before Tile";
    main.Get()->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return bar->maximum() > 0; }))
        << "the lines no longer fit";
    ExpectNewestLineShown(pServer, Line(nLine - 1));
    ExpectNewestLineShown(channels[1], Line(199));
  }
  for (int n = 0; n < 110; ++n) pServer->ShowLine(Line(nLine++).c_str());
  ExpectNewestLineShown(pServer, Line(nLine - 1));
}

TEST_F(IrcSessionTest, TheKeyboardStaysOnTheInputLine) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pWindow = JoinChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  pWindow->GetDisplayView()->SetFocus();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pWindow->GetInputView()->m_hWnd; }));
}

TEST_F(IrcSessionTest, TheInputLineTakesAtMost420Characters) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pWindow = JoinChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  CIRCCmdView* pInput = pWindow->GetInputView();
  pInput->SetFocus();
  // The line goes to the server in bytes: 420 of them, whatever characters
  // they make; one more character is not taken.
  std::vector<std::string> expected;
  for (const std::string ch : {"x", "\xc3\xa9", "\xf0\x9d\x84\x9e"}) {
    const int nFit = CIRCCmdView::kMaxInput / static_cast<int>(ch.size());
    for (int n = 0; n <= nFit; ++n) AfxSimulateKey(pInput->m_hWnd, 'X', 0, ch.c_str());
    EXPECT_EQ(pInput->GetWindowTextLength(), CIRCCmdView::kMaxInput) << ch;
    AfxSimulateKey(pInput->m_hWnd, VK_RETURN, 0, "\r");
    EXPECT_EQ(pInput->GetWindowTextLength(), 0);
    std::string text;
    for (int n = 0; n < nFit; ++n) text += ch;
    expected.push_back("PRIVMSG #chat :" + text);
    ASSERT_TRUE(WaitReceived(server, expected.back())) << server.Report();
  }
  // Pasted with Ctrl+V, a longer text goes in whole and out in two
  // messages, cut between two characters: 210 and 90 of the 300.
  std::string acutes;
  for (int n = 0; n < 300; ++n) acutes += "\xc3\xa9";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, acutes.size() + 1);
  std::memcpy(GlobalLock(hText), acutes.c_str(), acutes.size() + 1);
  GlobalUnlock(hText);
  EXPECT_NE(SetClipboardData(CF_TEXT, hText), nullptr);
  CloseClipboard();
  ASSERT_TRUE(AfxSimulateKey(pInput->m_hWnd, 'V', MK_CONTROL, "\x16"));
  AfxSimulateKey(pInput->m_hWnd, VK_RETURN, 0, "\r");
  expected.push_back("PRIVMSG #chat :" + acutes.substr(0, 420));
  expected.push_back("PRIVMSG #chat :" + acutes.substr(420));
  std::vector<std::string> messages;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    messages.clear();
    for (const std::string& line : Lines(server.Received()))
      if (line.rfind("PRIVMSG", 0) == 0) messages.push_back(line);
    return messages.size() == expected.size();
  })) << server.Report();
  EXPECT_EQ(messages, expected);
  // Enter on an empty line sends nothing and leaves the pane empty.
  const std::string sent = server.Received();
  AfxSimulateKey(pInput->m_hWnd, VK_RETURN, 0, "\r");
  PumpFor(50);
  EXPECT_EQ(server.Received(), sent);
  EXPECT_EQ(pInput->GetWindowTextLength(), 0);
}

TEST_F(IrcSessionTest, TheMembersPaneKeepsItsNodeListLargeEnough) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pWindow = JoinChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  CIrcNickListCtrl& list = pWindow->GetNickView()->GetListCtrl();
  EXPECT_EQ(list.GetNodeListSize(), CIrcNickListCtrl::kInitialNodes);
  auto fill = [&](int nCount) {
    CIrcNickList nicks;
    for (int i = 0; i < nCount; ++i) nicks.Add(("n" + std::to_string(1000 + i)).c_str(), i % 10 == 0);
    list.FillNicks(&nicks);
  };
  struct Step {
    int nMembers;
    int nListSize;
  };
  for (const Step& step : {Step{301, 301}, Step{5, 301}, Step{350, 350}, Step{0, 350}}) {
    fill(step.nMembers);
    EXPECT_EQ(list.GetNodeListSize(), step.nListSize) << step.nMembers;
    EXPECT_EQ(list.GetNodeCount(), step.nMembers);
  }
  fill(12);
  // Operators show their picture and the nickname alone.
  EXPECT_EQ(list.GetRowTexts()[0], "@n1000");
  EXPECT_EQ(list.GetRowTexts()[1], "n1001");
  EXPECT_STREQ(::GetTextAtIndex(list.m_hWnd, 0), "n1000");
  EXPECT_STREQ(::GetTextAtIndex(list.m_hWnd, 10), "n1010");
}

}  // namespace

// A line from a client that writes Latin-1 or Windows-1252 shows with the
// characters it wrote, read one way for the whole line (bytes that happen to
// form UTF-8 stay Latin-1), and a line in UTF-8 as UTF-8.
TEST_F(IrcSessionTest, AChannelLineShowsTheCharactersItsWriterWrote) {
  const struct {
    const char* bytes;
    const char* shown;  // in UTF-8
  } cases[] = {
      {"D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite.",
       "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite."},
      {"CAF\xc9\x92s menu \xe0 midi", "CAF\xc3\x89\xe2\x80\x99s menu \xc3\xa0 midi"},
      {"\x93Oui\x94 \x97 non\x85", "\xe2\x80\x9cOui\xe2\x80\x9d \xe2\x80\x94 non\xe2\x80\xa6"},
      {"\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
  };
  std::vector<std::string> texts;
  for (const auto& c : cases) texts.push_back(c.bytes);
  CIRCMDIChildWnd* pWindow = OpenMaximizedChatWith(texts);
  ASSERT_NE(pWindow, nullptr);
  for (const auto& c : cases)
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Contains(PaneText(pWindow), c.shown); }))
        << testsupport::Printable(PaneText(pWindow));
  // What is copied is what is seen, a no-break space included.
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  DragOver(pDisplay, QPoint(10, 10), QPoint(40, 10));
  ASSERT_EQ(::GetFocus(), pDisplay->m_hWnd);
  ASSERT_TRUE(testsupport::PressKeys("Ctrl+A"));
  ASSERT_TRUE(testsupport::PressKeys("Ctrl+C"));
  const std::string copied = testsupport::ClipboardText();
  for (const auto& c : cases) EXPECT_TRUE(Contains(copied, c.shown)) << testsupport::Printable(copied);
  // A topic as the server replies it: the title shows what the pane does.
  for (const auto& c : cases) {
    Feed({std::string(":irc.test 332 jdoe #chat :") + c.bytes});
    const std::string title = pWindow->GetInputView()->GetDocument()->GetTitle().str();
    EXPECT_EQ(title, std::string("#chat --- ") + c.shown) << testsupport::Printable(title);
  }
}

namespace {

// The caption of the window as its frame shows it.
std::string Caption(CWnd* pFrame) {
  QWidget* pWidget = AfxWidgetFromHandle(pFrame->m_hWnd);
  while (pWidget && pWidget->windowTitle().isEmpty()) pWidget = pWidget->parentWidget();
  return pWidget ? pWidget->windowTitle().toStdString() : "<no caption>";
}

// The items of the Window menu that name windows, as the menu shows them.
std::vector<std::string> WindowMenuItems(CMDIFrameWnd* pMain) {
  std::vector<std::string> items;
  HMENU hWindow = pMain->GetWindowMenuPopup(::GetMenu(pMain->m_hWnd));
  if (!hWindow) return items;
  pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hWindow), 0);
  CMenu* pWindow = CMenu::FromHandle(hWindow);
  for (UINT i = 0; i < pWindow->GetMenuItemCount(); ++i) {
    CString text;
    pWindow->GetMenuString(i, text, MF_BYPOSITION);
    if (pWindow->GetMenuItemID(static_cast<int>(i)) >= AFX_IDM_FIRST_MDICHILD && text.GetLength() > 3)
      items.push_back(QString::fromUtf8(text.Mid(3).c_str()).toStdString());
  }
  return items;
}

}  // namespace

// A channel whose name is Latin-1, a member whose nick is Latin-1 and one
// whose nick is UTF-8: each name and each text of a line is read on its own
// before they are joined, in the pane, the caption and the Window menu, and
// when lines held while the user reads are released together.
TEST_F(IrcSessionTest, ALatin1ChannelAndNickShowBesideLatin1AndUtf8Texts) {
  // A line longer than the session reads (519 bytes) is cut between two
  // characters: 122 of the 130, never a part of the 123rd.
  std::string clefs;
  for (int i = 0; i < 130; ++i) clefs += "\xf0\x9d\x84\x9e";
  const std::string longLine = ":J\xfcrgen!j@h PRIVMSG #caf\xe9 :x" + clefs;
  const std::string longShown = "(J\xc3\xbcrgen) x" + clefs.substr(0, 122 * 4) + "\r\n";
  // The same with a text of UTF-8 up to the cut and Latin-1 after it: what
  // is kept reads as UTF-8, 245 of the 250.
  std::string acutes;
  for (int i = 0; i < 250; ++i) acutes += "\xc3\xa9";
  const std::string mixedLine = ":J\xfcrgen!j@h PRIVMSG #caf\xe9 :y" + acutes + " \xe9t\xe9";
  const std::string mixedShown = "(J\xc3\xbcrgen) y" + acutes.substr(0, 245 * 2) + "\r\n";
  const struct {
    const char* line;
    const char* shown;  // in UTF-8
  } cases[] = {
      {":irc.test 332 jdoe #caf\xe9 :Th\xe8me \xe9t\xe9",
       "#caf\xc3\xa9's topic is: Th\xc3\xa8me \xc3\xa9t\xc3\xa9"},
      {":J\xfcrgen!j@h PRIVMSG #caf\xe9 :D\xe9j\xe0 vu", "(J\xc3\xbcrgen) D\xc3\xa9j\xc3\xa0 vu"},
      {":J\xfcrgen!j@h PRIVMSG #caf\xe9 :Gr\xc3\xbc\xc3\x9f dich", "(J\xc3\xbcrgen) Gr\xc3\xbc\xc3\x9f dich"},
      {":Zo\xc3\xab!z@h PRIVMSG #caf\xe9 :\xe0 bient\xf4t", "(Zo\xc3\xab) \xc3\xa0 bient\xc3\xb4t"},
      {longLine.c_str(), longShown.c_str()},
      {mixedLine.c_str(), mixedShown.c_str()},
  };
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  // Invited, the user joins from the Incoming Message(s) box: the channel
  // is asked for in its own bytes.
  Feed({":J\xfcrgen!j@h INVITE jdoe :#caf\xe9"});
  ASSERT_NE(doc->m_pIncomingDlg, nullptr);
  static_cast<CListBox*>(doc->m_pIncomingDlg->GetDlgItem(IDC_IRC_INCOMING_LIST))->SetCurSel(0);
  doc->m_pIncomingDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IRC_INCOMING_JOIN, BN_CLICKED), 0);
  ASSERT_TRUE(WaitReceived(server, "JOIN #caf\xe9")) << server.Report();
  Feed({":jdoe!j@h JOIN #caf\xe9", ":irc.test 353 jdoe = #caf\xe9 :@J\xfcrgen Zo\xc3\xab jdoe",
        ":irc.test 366 jdoe #caf\xe9 :End of NAMES list"});
  CIRCMDIChildWnd* pWindow = nullptr;
  for (int t = 1; t < CIRCDoc::kSlots && !pWindow; ++t)
    if (doc->GetSlotName(t) == "#caf\xe9") pWindow = SlotWindow(t);
  ASSERT_NE(pWindow, nullptr) << PaneText(ServerFrame());
  pWindow->MDIMaximize();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pWindow->GetInputView()->m_hWnd; }));

  for (const auto& c : cases) Feed({c.line});
  const std::string text = PaneText(pWindow);
  for (const auto& c : cases) EXPECT_TRUE(Contains(text, c.shown)) << testsupport::Printable(text);
  const std::string title = "#caf\xc3\xa9 --- Th\xc3\xa8me \xc3\xa9t\xc3\xa9";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Caption(pWindow) == title; }))
      << testsupport::Printable(Caption(pWindow));
  const std::vector<std::string> items = WindowMenuItems(main.Get());
  EXPECT_NE(std::find(items.begin(), items.end(), title), items.end())
      << testsupport::Printable(items.back());

  // The same lines while the user reads, with one the session shows in
  // Windows-1252, released together when the keyboard leaves the pane.
  CIRCDisplayView* pDisplay = pWindow->GetDisplayView();
  pDisplay->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  pDisplay->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  pDisplay->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pDisplay->m_hWnd; }));
  ASSERT_TRUE(pDisplay->IsHeld());
  for (const auto& c : cases) Feed({c.line});
  pWindow->ShowLine("caf\xe9 in Windows-1252");
  pWindow->GetInputView()->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !pDisplay->IsHeld(); }));
  const std::string released = PaneText(pWindow).substr(text.size());
  for (const auto& c : cases) EXPECT_TRUE(Contains(released, c.shown)) << testsupport::Printable(released);
  EXPECT_TRUE(Contains(released, "caf\xc3\xa9 in Windows-1252")) << testsupport::Printable(released);

  // A topic of Windows-1252 quotes, three times its bytes once read, is cut
  // between two characters to fit, without a box.
  const size_t nBoxes = Boxes().size();
  Feed({":J\xfcrgen!j@h TOPIC #caf\xe9 :" + std::string(400, '\x93')});
  std::string quotes;
  for (int i = 0; i < 240; ++i) quotes += "\xe2\x80\x9c";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Caption(pWindow) == "#caf\xc3\xa9 --- " + quotes; }))
      << testsupport::Printable(Caption(pWindow));
  EXPECT_EQ(Boxes().size(), nBoxes) << Boxes().back();
}

}  // namespace ircsession
