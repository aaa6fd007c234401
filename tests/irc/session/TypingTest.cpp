// What arrives while the user types: a window the server's traffic opens,
// the Incoming Message(s) box, a channel taken from us leave the keyboard
// in the window the user is typing in, so the whole line goes where it was
// typed or nowhere, and a line that goes nowhere says so.

#include <QApplication>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "irc/IncomingMsgDlg.h"
#include "irc/JoinChannelDlg.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Button.h"
#include "platform/ui/DoubleClickTime.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"

namespace ircsession {
namespace {

using testsupport::PumpUntilWindow;
using testsupport::ScriptedServer;

// Keys typed into the window that has the keyboard, as the user types them.
void TypeKeys(const std::string& text) {
  for (char c : text) {
    const UINT vk = c == ' ' ? VK_SPACE : static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
    AfxSimulateKey(::GetFocus(), vk, 0, std::string(1, c).c_str());
  }
}

// The slot of the window named name, or 0.
int SlotNamed(CIRCDoc* pDoc, const char* pszName) {
  for (int t = 1; t < CIRCDoc::kSlots; ++t)
    if (pDoc->GetSlotName(t) == pszName) return t;
  return 0;
}

// Half a line typed in the channel, something arrives, the rest typed and
// Enter: the whole line goes to the channel, the channel keeps the keyboard
// (and its maximized state), and the new window is there beside it.
TEST_F(IrcSessionTest, AWindowTheServerOpensLeavesTheTypedLineInTheChannel) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#chat");
  ASSERT_NE(pChannel, nullptr);
  const struct {
    const char* what;
    std::string line;   // what the server sends
    std::string name;   // the new window's slot name
    std::string shown;  // what the new window shows
    bool bMaximized;
  } cases[] = {
      {"a private message", ":bob!b@h PRIVMSG jdoe :psst", "bob", "(bob) psst", false},
      {"a private message beside a maximized channel", ":carol!c@h PRIVMSG jdoe :hey", "carol", "(carol) hey",
       true},
      {"a channel the server puts us in", ":jdoe!j@h JOIN :#forced", "#forced", "#forced", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bMaximized)
      pChannel->MDIMaximize();
    else
      pChannel->MDIRestore();
    pChannel->MDIActivate();
    CIRCCmdView* pInput = pChannel->GetInputView();
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    const std::string half = "first half " + std::to_string(++n) + " ";
    TypeKeys(half);
    Feed({c.line});
    CIRCMDIChildWnd* pNew = nullptr;
    for (int t = 1; t < CIRCDoc::kSlots; ++t)
      if (doc->GetSlotName(t) == c.name.c_str()) pNew = SlotWindow(t);
    ASSERT_NE(pNew, nullptr);
    testsupport::PumpFor(20);  // the user goes on typing a moment later
    TypeKeys("and the rest");
    AfxSimulateKey(::GetFocus(), VK_RETURN, 0, "\r");
    EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :" + half + "and the rest")) << server.Report();
    EXPECT_FALSE(Contains(server.Received(), "PRIVMSG " + c.name)) << server.Report();
    EXPECT_EQ(main.Get()->MDIGetActive(), pChannel);
    EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
    EXPECT_EQ(pChannel->IsZoomed() != FALSE, c.bMaximized);
    EXPECT_TRUE(testsupport::Shown(pNew));
    EXPECT_TRUE(Contains(PaneText(pNew), c.shown)) << PaneText(pNew);
  }
}

// A private message opens its window quietly in front of a maximized
// channel in which half a line is typed. The new window's close box and its
// toolbar's Close Window close it, its minimize box minimizes it, its
// window-menu box opens its window menu (closed again by Escape), none of
// them maximizing it under the pointer or leaving it the keyboard, so the
// rest of the line goes to the channel; Ctrl+F4 closes the window that has
// the keyboard, the channel, and leaves the new one open; Ctrl+W, none of
// the program's keys, closes nothing.
TEST_F(IrcSessionTest, AQuietWindowsOwnBoxesActOnItAndTheLineGoesOnInTheChannel) {
  enum class Act { CloseBox, ToolbarClose, MinimizeBox, MenuBox, CtrlF4, CtrlW };
  const struct {
    const char* what;
    Act act;
  } rows[] = {{"its close box", Act::CloseBox},
              {"its toolbar's Close Window", Act::ToolbarClose},
              {"its minimize box", Act::MinimizeBox},
              {"its window-menu box", Act::MenuBox},
              {"Ctrl+F4", Act::CtrlF4},
              {"Ctrl+W", Act::CtrlW}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedServer& server = NewServer();
    CIRCMDIChildWnd* pChannel = OpenMaximizedChannel(server, "#c4");
    ASSERT_NE(pChannel, nullptr);
    CIRCMDIChildWnd* pQuiet = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenQuietWindowOver(pChannel, "half a line ", &pQuiet));
    CIRCCmdView* pInput = pChannel->GetInputView();
    const HWND hQuiet = pQuiet->m_hWnd;
    switch (row.act) {
      case Act::CloseBox:
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pQuiet, testsupport::CaptionBox::Close));
        EXPECT_TRUE(PumpUntilWindow([&] { return !::IsWindow(hQuiet); }));
        break;
      case Act::ToolbarClose:
        ASSERT_TRUE(testsupport::ClickToolbarButton(*pQuiet, ID_IRC_CLOSE_WINDOW));
        EXPECT_TRUE(PumpUntilWindow([&] { return !::IsWindow(hQuiet); }));
        break;
      case Act::MinimizeBox:
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pQuiet, testsupport::CaptionBox::Minimize));
        EXPECT_TRUE(PumpUntilWindow([&] { return pQuiet->IsIconic() != FALSE; }));
        break;
      case Act::MenuBox: {
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pQuiet, testsupport::CaptionBox::Menu));
        QWidget* pMenu = QApplication::activePopupWidget();
        EXPECT_NE(pMenu, nullptr);
        EXPECT_FALSE(pQuiet->IsZoomed());
        ASSERT_TRUE(testsupport::PressKeys("Escape"));
        EXPECT_TRUE(PumpUntilWindow([&] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(testsupport::Shown(pQuiet));
        break;
      }
      case Act::CtrlF4:
        ASSERT_TRUE(testsupport::PressKeys("Ctrl+F4"));
        EXPECT_TRUE(WaitReceived(server, "PART #c4")) << server.Report();
        EXPECT_TRUE(::IsWindow(hQuiet) && !pQuiet->IsIconic());
        doc->OnCloseDocument();
        continue;
      case Act::CtrlW:
        ASSERT_TRUE(testsupport::PressKeys("Ctrl+W"));
        EXPECT_TRUE(::IsWindow(hQuiet) && !pQuiet->IsIconic());
        break;
    }
    EXPECT_EQ(main.Get()->MDIGetActive(), pChannel);
    EXPECT_TRUE(pChannel->IsZoomed());
    EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
    ASSERT_TRUE(testsupport::TypeText("rest of c4"));
    ASSERT_TRUE(testsupport::PressKeys("Return"));
    EXPECT_TRUE(WaitReceived(server, "PRIVMSG #c4 :half a line rest of c4")) << server.Report();
    EXPECT_FALSE(Contains(server.Received(), "PRIVMSG q6")) << server.Report();
    EXPECT_FALSE(Contains(server.Received(), "PART")) << server.Report();
    doc->OnCloseDocument();
  }
}

// A click in the input line of a window that opened quietly in front of a
// maximized channel makes it the active window, maximized on top of the
// channel, named once in the main window's title, with the keyboard.
TEST_F(IrcSessionTest, AClickInAQuietWindowMakesItTheMaximizedActiveOne) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pChannel = OpenMaximizedChannel(server, "#c4");
  ASSERT_NE(pChannel, nullptr);
  CIRCMDIChildWnd* pQuiet = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenQuietWindowOver(pChannel, nullptr, &pQuiet));
  ASSERT_TRUE(testsupport::ClickInto(*pQuiet->GetInputView()));
  EXPECT_TRUE(PumpUntilWindow([&] { return main.Get()->MDIGetActive() == pQuiet && pQuiet->IsZoomed(); }));
  EXPECT_FALSE(pChannel->IsZoomed());
  QWidget* pSub = AfxWidgetFromHandle(pQuiet->m_hWnd)->parentWidget();
  QWidget* pArea = pSub->parentWidget();
  QWidget* pAtMiddle = pArea->childAt(pArea->rect().center());
  EXPECT_TRUE(pAtMiddle && pSub->isAncestorOf(pAtMiddle));
  EXPECT_EQ(AfxWidgetFromHandle(main.Get()->m_hWnd)->window()->windowTitle().toStdString(),
            "Wendaro - [Private messages from: q6]");
  EXPECT_EQ(::GetFocus(), pQuiet->GetInputView()->m_hWnd);
}

// A window opened quietly in front of a maximized channel, its caption
// where its own toolbar's Close Window button lies once it is maximized: a
// double-click on the caption maximizes it, and the second click does not
// land on that button.
TEST_F(IrcSessionTest, ADoubleClickOnAQuietWindowsCaptionMaximizesItAndPressesNothingThere) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pChannel = OpenMaximizedChannel(server, "#c4");
  ASSERT_NE(pChannel, nullptr);
  CIRCMDIChildWnd* pQuiet = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenQuietWindowOver(pChannel, nullptr, &pQuiet));
  // Where a maximized window of the kind shows Close Window.
  auto* pBar = dynamic_cast<CToolBar*>(pChannel->GetDescendantWindow(AFX_IDW_TOOLBAR));
  ASSERT_NE(pBar, nullptr);
  CRect button;
  pBar->GetItemRect(pBar->CommandToIndex(ID_IRC_CLOSE_WINDOW), &button);
  const QPoint target = AfxClientWidgetFromHandle(pBar->m_hWnd)
                            ->mapToGlobal(QPoint(button.CenterPoint().x, button.CenterPoint().y));
  // The quiet window's caption there, the middle of its title on the button.
  QWidget* pSub = AfxWidgetFromHandle(pQuiet->m_hWnd)->parentWidget();
  QStyleOptionTitleBar opt;
  opt.initFrom(pSub);
  opt.titleBarFlags = pSub->windowFlags();
  opt.titleBarState = pSub->windowState();
  opt.subControls = QStyle::SC_All;
  opt.rect = QRect(0, 0, pSub->width(), pSub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, pSub));
  const QPoint title =
      pSub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, pSub).center();
  const QPoint at = pSub->parentWidget()->mapFromGlobal(target) - title;
  pQuiet->SetWindowPos(nullptr, at.x(), at.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(pSub->mapToGlobal(title), target);
  const HWND hQuiet = pQuiet->m_hWnd;

  ASSERT_TRUE(testsupport::DoubleClickCaption(*pQuiet));
  EXPECT_TRUE(PumpUntilWindow(
      [&] { return ::IsWindow(hQuiet) && main.Get()->MDIGetActive() == pQuiet && pQuiet->IsZoomed(); }));
  testsupport::PumpFor(50);  // anything the second click started has run
  ASSERT_TRUE(::IsWindow(hQuiet));
  EXPECT_TRUE(pQuiet->IsZoomed());
  EXPECT_FALSE(pChannel->IsZoomed());
}

// A private message opens its window quietly in front of #chat, maximized
// with half a line typed; a click opens a dialog over them: a click in the
// new window and, within the double-click interval, a button of the main
// window's, or one click on the new window's own Join Channel. Escape ends
// the dialog once the interval has passed, and Ctrl+F4 closes the new
// window: #chat is the maximized, usable window again, its line as it was
// and the keyboard in it, and the rest of the line goes to the channel.
TEST_F(IrcSessionTest, AfterADialogOverAQuietWindowTheChannelIsMaximizedWithItsLineAndTheKeys) {
  enum class Opener { MainWindowButtonWithinTheInterval, ItsOwnButton };
  const struct {
    const char* what;
    Opener opener;
  } rows[] = {
      {"a click in it, then a button of the main window's", Opener::MainWindowButtonWithinTheInterval},
      {"its own Join Channel", Opener::ItsOwnButton}};
  CToolBar mainBar;
  const UINT buttons[] = {ID_IRC_JOIN};
  ASSERT_TRUE(mainBar.Create(main.Get()) && mainBar.SetButtons(buttons, 1));
  main.Get()->RecalcLayout();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedServer& server = NewServer();
    CIRCMDIChildWnd* pChannel = OpenMaximizedChannel(server, "#chat");
    ASSERT_NE(pChannel, nullptr);
    CIRCMDIChildWnd* pQuiet = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenQuietWindowOver(pChannel, "half again ", &pQuiet));
    CIRCCmdView* pInput = pChannel->GetInputView();
    const HWND hQuiet = pQuiet->m_hWnd;
    bool bEscaped = false;
    // Escape once the dialog has the keyboard and the interval has passed.
    testsupport::WhenDialogShows([&](CWnd& dialog) {
      if (!dynamic_cast<CJoinChannelDlg*>(&dialog) || !::IsChild(dialog.m_hWnd, ::GetFocus())) return false;
      AfxSimulateDoubleClickTimeOut();
      bEscaped = testsupport::PressKeys("Escape");
      return true;
    });
    if (row.opener == Opener::MainWindowButtonWithinTheInterval) {
      ASSERT_TRUE(testsupport::ClickInto(*pQuiet->GetInputView()));
      ASSERT_TRUE(testsupport::ClickToolbarButton(*main.Get(), ID_IRC_JOIN));
    } else {
      ASSERT_TRUE(testsupport::ClickToolbarButton(*pQuiet, ID_IRC_JOIN));
    }
    ASSERT_TRUE(PumpUntilWindow([&] { return bEscaped && !QApplication::activeModalWidget(); }));
    AfxSimulateDoubleClickTimeOut();
    // The offscreen screen gives the activation back to no window.
    main.Activate();
    ASSERT_TRUE(testsupport::PressKeys("Ctrl+F4"));
    ASSERT_TRUE(PumpUntilWindow([&] { return !::IsWindow(hQuiet); }));
    EXPECT_EQ(main.Get()->MDIGetActive(), pChannel);
    EXPECT_TRUE(pChannel->IsZoomed());
    EXPECT_TRUE(pChannel->IsWindowEnabled());
    EXPECT_TRUE(AfxWidgetFromHandle(pChannel->m_hWnd)->isEnabled());
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    CString line;
    pInput->GetWindowText(line);
    EXPECT_EQ(line.str(), "half again ");
    ASSERT_TRUE(testsupport::TypeText("and on"));
    ASSERT_TRUE(testsupport::PressKeys("Return"));
    EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :half again and on")) << server.Report();
    doc->OnCloseDocument();
  }
  mainBar.DestroyWindow();
}

// A bar whose button is a window of its own, as the main window's launch
// bar has.
class CButtonBar : public CControlBar {
 public:
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override {
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    size.cy = 32;
    return size;
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  CButton m_button;
};

// #chat maximized with half a line typed; a click on a bar: a button that
// opens a dialog (Escape ends it), a toolbar beside its buttons, a status
// bar, of the main window's or of the channel's own: the keyboard stays in
// the line, and the rest of it goes to the channel.
TEST_F(IrcSessionTest, AClickOnABarLeavesTheKeysInTheLineBeingTyped) {
  enum class Click { Button, ButtonWindow, BesideTheButtons, StatusBar };
  const struct {
    const char* what;
    Click click;
    bool bMainWindows;  // the main window's bar, else the channel's own
  } rows[] = {{"the main window's User Mode", Click::Button, true},
              {"the channel's own User Mode", Click::Button, false},
              {"the main window's User Mode, a window on its bar", Click::ButtonWindow, true},
              {"the main window's toolbar beside its buttons", Click::BesideTheButtons, true},
              {"the channel's own toolbar beside its buttons", Click::BesideTheButtons, false},
              {"the main window's status bar", Click::StatusBar, true},
              {"the channel's own status bar", Click::StatusBar, false}};
  CToolBar mainBar;
  CStatusBar mainStatus;
  const UINT buttons[] = {ID_IRC_USER_MODE};
  const UINT panes[] = {ID_SEPARATOR};
  ASSERT_TRUE(mainBar.Create(main.Get()) && mainBar.SetButtons(buttons, 1));
  ASSERT_TRUE(mainStatus.Create(main.Get()) && mainStatus.SetIndicators(panes, 1));
  CButtonBar buttonBar;
  ASSERT_TRUE(buttonBar.CreateEx(
      0, "AfxControlBar42s", nullptr, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0, 0, 0, 0, main.GetSafeHwnd(),
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_CONTROLBAR_FIRST + 40))));
  ASSERT_TRUE(buttonBar.m_button.Create("Mode", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(2, 2, 60, 28),
                                        &buttonBar, ID_IRC_USER_MODE));
  main.Get()->RecalcLayout();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedServer& server = NewServer();
    CIRCMDIChildWnd* pChannel = OpenMaximizedChannel(server, "#chat");
    ASSERT_NE(pChannel, nullptr);
    pChannel->MDIActivate();
    main.Activate();
    CIRCCmdView* pInput = pChannel->GetInputView();
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    ASSERT_TRUE(testsupport::TypeText("half again "));
    CWnd& frame = row.bMainWindows ? static_cast<CWnd&>(*main.Get()) : *pChannel;
    auto* pBar =
        dynamic_cast<CToolBar*>(row.bMainWindows ? &mainBar : pChannel->GetDescendantWindow(AFX_IDW_TOOLBAR));
    CWnd* pStatus = row.bMainWindows ? &mainStatus : pChannel->GetDescendantWindow(AFX_IDW_STATUS_BAR);
    ASSERT_TRUE(pBar && pStatus);
    bool bEscaped = false;
    switch (row.click) {
      case Click::Button:
      case Click::ButtonWindow:
        testsupport::WhenDialogShows([&](CWnd& dialog) {
          if (!::IsChild(dialog.m_hWnd, ::GetFocus())) return false;
          bEscaped = testsupport::PressKeys("Escape");
          return true;
        });
        if (row.click == Click::Button)
          ASSERT_TRUE(testsupport::ClickToolbarButton(frame, ID_IRC_USER_MODE));
        else
          ASSERT_TRUE(testsupport::ClickInto(buttonBar.m_button));
        ASSERT_TRUE(PumpUntilWindow([&] { return bEscaped && !QApplication::activeModalWidget(); }));
        break;
      case Click::BesideTheButtons: {
        CRect last, bar;
        pBar->GetItemRect(pBar->GetCount() - 1, &last);
        pBar->GetClientRect(&bar);
        ASSERT_LT(last.right + 20, bar.right);
        ASSERT_TRUE(testsupport::ClickAt(*pBar, last.right + 20, last.CenterPoint().y));
        break;
      }
      case Click::StatusBar:
        ASSERT_TRUE(testsupport::ClickInto(*pStatus));
        break;
    }
    EXPECT_EQ(main.Get()->MDIGetActive(), pChannel);
    EXPECT_TRUE(pChannel->IsZoomed());
    const bool bKeys = PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; });
    EXPECT_TRUE(bKeys) << "the keyboard is in the line";
    if (bKeys) {
      ASSERT_TRUE(testsupport::TypeText("and on"));
      ASSERT_TRUE(testsupport::PressKeys("Return"));
      EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :half again and on")) << server.Report();
    }
    doc->OnCloseDocument();
  }
  buttonBar.DestroyWindow();
  mainStatus.DestroyWindow();
  mainBar.DestroyWindow();
}

// With every window taken, a message and an invitation come to the
// Incoming Message(s) box while the user types in a channel: the box comes
// up without the keyboard, so the typed keys and the Enter stay in the
// channel; the server window keeps both texts, also once the box is closed.
TEST_F(IrcSessionTest, TheIncomingMessagesBoxLeavesTheKeysWhereTheyAreTyped) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pChannel = ChatWithEveryWindowInUse(server);
  ASSERT_FALSE(HasFailure());
  CIRCCmdView* pInput = pChannel->GetInputView();
  TypeKeys("still ");
  Feed({":frank!f@h PRIVMSG jdoe :anyone there?"});
  CIncomingMsgDlg* pBox = doc->m_pIncomingDlg;
  ASSERT_NE(pBox, nullptr);
  EXPECT_TRUE(testsupport::Shown(pBox));
  testsupport::PumpFor(20);  // the user goes on typing a moment later
  TypeKeys("typing");
  Feed({":bob!u@h INVITE jdoe :#secret"});
  testsupport::PumpFor(20);  // and presses Enter a moment later
  AfxSimulateKey(::GetFocus(), VK_RETURN, 0, "\r");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :still typing")) << server.Report();
  EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
  ASSERT_EQ(doc->m_pIncomingDlg, pBox);
  EXPECT_EQ(pBox->GetEntryCount(), 2);
  const std::string texts[] = {"(MSG from frank) anyone there?", "bob invites you to #secret"};
  for (const std::string& text : texts) EXPECT_TRUE(Contains(PaneText(ServerFrame()), text)) << text;
  // Closed, the box is gone; what it held is still in the server window.
  testsupport::Click(*pBox, IDOK);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return doc->m_pIncomingDlg == nullptr; }));
  for (const std::string& text : texts) EXPECT_TRUE(Contains(PaneText(ServerFrame()), text)) << text;
}

// A plain line typed in the server window, which has no channel or
// conversation, is not sent: the window says why, and the line stays.
TEST_F(IrcSessionTest, ALineTypedInTheServerWindowSaysWhyItIsNotSent) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCCmdView* pInput = ServerFrame()->GetInputView();
  pInput->SetFocus();
  ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  ASSERT_TRUE(testsupport::TypeText("hello all"));
  ASSERT_TRUE(testsupport::PressKeys("Return"));
  EXPECT_TRUE(Contains(PaneText(ServerFrame()),
                       "- This window has no channel or conversation: the line was not sent."))
      << PaneText(ServerFrame());
  // The line stays in the input line, to be sent elsewhere.
  CString kept;
  pInput->GetWindowText(kept);
  EXPECT_EQ(kept, "hello all");
  // What the server window sends next marks the end of what went before.
  Type(ServerFrame(), "/away back soon");
  ASSERT_TRUE(WaitReceived(server, "AWAY :back soon")) << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "hello all")) << server.Report();
}

// With every window in use the server puts us in a channel: its lines show
// in the server window, each naming the channel, so that its members' lines
// do not read like private messages.
TEST_F(IrcSessionTest, AChannelWithoutAWindowNamesItselfOnEachLine) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  ASSERT_NE(JoinChannel(server, "#chat"), nullptr);
  Feed({":bob!b@h PRIVMSG jdoe :one", ":carol!c@h PRIVMSG jdoe :two", ":dave!d@h PRIVMSG jdoe :three"});
  ASSERT_EQ(doc->GetOpenWindowCount(), 5);
  Feed({":jdoe!j@h JOIN :#forced"});
  EXPECT_EQ(SlotNamed(doc, "#forced"), 0);
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {":alice!a@h JOIN :#forced", "[#forced] - alice has joined #forced"},
      {":alice!a@h PRIVMSG #forced :hello there", "[#forced] (alice) hello there"},
      {":alice!a@h PRIVMSG #forced :\x01"
       "ACTION waves\x01",
       "[#forced] >>> alice waves"},
      {":alice!a@h TOPIC #forced :new topic", "[#forced] - The topic on #forced has been changed"},
  };
  for (const auto& c : cases) {
    Feed({c.line});
    EXPECT_TRUE(Contains(PaneText(ServerFrame()), c.shown)) << c.line << "\n" << PaneText(ServerFrame());
  }
  EXPECT_FALSE(Contains(PaneText(ServerFrame()), "\r\n(alice)")) << PaneText(ServerFrame());
}

// A join of a channel we are on, asked for in #c by its toolbar's Join a
// Channel (the name typed, Enter) or by the Join of an invitation in the
// Incoming Message(s) box: nothing is sent, and #c, where the user is, says
// so, as it does for a typed "/join".
TEST_F(IrcSessionTest, AJoinOfAChannelWeAreOnSaysSoWhereTheUserIs) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pC = JoinChannel(server, "#c");
  CIRCMDIChildWnd* pD = JoinChannel(server, "#d");
  ASSERT_TRUE(pC && pD);
  const struct {
    const char* what;
    std::function<void()> join;
  } routes[] = {
      {"the Join a Channel dialog",
       [&] {
         auto typed = std::make_shared<bool>(false);
         testsupport::WhenDialogUp<CJoinChannelDlg>([typed](CJoinChannelDlg& dlg) {
           CWnd* pName = dlg.GetDlgItem(IDC_IRC_JOIN_CHANNEL);
           *typed = PumpUntilWindow([&] { return CWnd::GetFocus() == pName; }) &&
                    testsupport::TypeText("#d") && testsupport::PressKeys("Return");
           if (!*typed) testsupport::Click(dlg, IDCANCEL);
         });
         ASSERT_TRUE(testsupport::ClickToolbarButton(*pC, ID_IRC_JOIN));
         ASSERT_TRUE(testsupport::PumpUntil([typed] { return *typed; }));
       }},
      {"the invitation's Join",
       [&] {
         Feed({":bob!b@h INVITE jdoe :#d"});
         CIncomingMsgDlg* pBox = doc->m_pIncomingDlg;
         ASSERT_NE(pBox, nullptr);
         ASSERT_TRUE(testsupport::ClickListRowActivating(*pBox->GetDlgItem(IDC_IRC_INCOMING_LIST), 0));
         testsupport::Click(*pBox, IDC_IRC_INCOMING_JOIN);
       }},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.what);
    pC->MDIActivate();
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pC->GetInputView()->m_hWnd; }));
    pC->GetDisplayView()->SetWindowText("");
    route.join();
    EXPECT_TRUE(PumpUntilWindow([&] { return Contains(PaneText(pC), "You are already on #d"); }))
        << PaneText(pC);
    for (CIRCMDIChildWnd* pOther : {pD, static_cast<CIRCMDIChildWnd*>(ServerFrame())})
      EXPECT_FALSE(Contains(PaneText(pOther), "already on")) << PaneText(pOther);
  }
  // What the server window sends next marks the end of what went before.
  Type(ServerFrame(), "/away back soon");
  ASSERT_TRUE(WaitReceived(server, "AWAY :back soon")) << server.Report();
  const std::vector<std::string> lines = Lines(server.Received());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "JOIN #d"), 1) << server.Report();
}

// A channel taken from us while the user types in it.
struct TakenOut {
  const char* what;
  const char* line;  // what the server sends
  const char* said;  // what the channel's window shows
};

void PrintTo(const TakenOut& c, std::ostream* os) { *os << c.what; }

class TakenOutOfAChannelTest : public IrcSessionTest, public testing::WithParamInterface<TakenOut> {};

// Taken out of a maximized channel (a kick, a part by the server) while a
// line is half typed in it, with a conversation open beside it: the window
// stays in front with the typed text and the keyboard and says what
// happened, and no box comes; the rest of the line and Enter send nothing,
// the window says why, and the conversation gets nothing.
TEST_P(TakenOutOfAChannelTest, TheWindowStaysAndTheLineGoesNowhere) {
  const TakenOut& c = GetParam();
  SCOPED_TRACE(c.what);
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#test");
  ASSERT_NE(pChannel, nullptr);
  const int t = SlotNamed(doc, "#test");
  Feed({":bob!b@h PRIVMSG jdoe :are you there?"});
  CIRCMDIChildWnd* pConversation = SlotWindow(SlotNamed(doc, "bob"));
  ASSERT_NE(pConversation, nullptr);
  pChannel->MDIMaximize();
  pChannel->MDIActivate();
  CIRCCmdView* pInput = pChannel->GetInputView();
  ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  ASSERT_TRUE(testsupport::TypeText("typing in test "));
  Feed({c.line});
  testsupport::PumpFor(20);  // the user goes on typing a moment later
  const bool bStayed = SlotWindow(t) == pChannel;
  EXPECT_TRUE(bStayed) << "the window closed";
  if (bStayed) {
    CString typed;
    pInput->GetWindowText(typed);
    EXPECT_EQ(typed, "typing in test ");
  }
  ASSERT_TRUE(testsupport::TypeText("after kick"));
  ASSERT_TRUE(testsupport::PressKeys("Return"));
  if (bStayed) {
    // Refused, the line stays where it was typed.
    CString kept;
    pInput->GetWindowText(kept);
    EXPECT_EQ(kept, "typing in test after kick");
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_FALSE(Contains(PaneText(pConversation), "after kick"));
  // What the server window sends next marks the end of what went before.
  Type(ServerFrame(), "/away back soon");
  ASSERT_TRUE(WaitReceived(server, "AWAY :back soon")) << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "after kick")) << server.Report();
  ASSERT_EQ(SlotWindow(t), pChannel) << "the window closed";
  EXPECT_EQ(main.Get()->MDIGetActive(), pChannel);
  EXPECT_TRUE(pChannel->IsZoomed());
  EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
  const std::string pane = PaneText(pChannel);
  EXPECT_TRUE(Contains(pane, c.said)) << pane;
  EXPECT_TRUE(Contains(pane, "- You are no longer in #test: the line was not sent.")) << pane;
}

// Chat > Channel Properties in the window of a channel taken from us says
// that we are no longer in it, and opens no dialog of properties that are
// no longer ours.
TEST_P(TakenOutOfAChannelTest, ChannelPropertiesSaysWeAreNoLongerInIt) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#test");
  ASSERT_NE(pChannel, nullptr);
  Feed({GetParam().line});
  auto opened = std::make_shared<bool>(false);
  auto watching = std::make_shared<bool>(true);
  testsupport::WhenDialogShows([opened, watching](CWnd& dlg) {
    if (*watching) {
      *opened = true;
      testsupport::Click(dlg, IDCANCEL);
    }
    return true;
  });
  pChannel->MDIActivate();
  pChannel->SendMessage(WM_COMMAND, ID_IRC_CHANNEL_PROPERTIES, 0);
  *watching = false;
  EXPECT_FALSE(*opened) << "the Channel Properties dialog opened";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "You are no longer in #test. Join the channel again to see its properties.");
}

// The Join a Channel button of the window of a channel taken from us: the
// dialog offers that channel, and once it is closed (cancelled, or the
// channel joined again there) the keyboard is back in the window's input
// line.
TEST_P(TakenOutOfAChannelTest, TheJoinDialogOffersTheChannelAndGivesTheKeyboardBack) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#test");
  ASSERT_NE(pChannel, nullptr);
  Feed({GetParam().line});
  CIRCCmdView* pInput = pChannel->GetInputView();
  for (const int nButton : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(nButton == IDOK ? "joined" : "cancelled");
    pChannel->MDIActivate();
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    auto offered = std::make_shared<CString>("no dialog");
    testsupport::WhenDialogUp<CJoinChannelDlg>([offered, nButton](CJoinChannelDlg& dlg) {
      dlg.GetDlgItemText(IDC_IRC_JOIN_CHANNEL, *offered);
      // OK on an empty name would only ask for one.
      testsupport::Click(dlg, offered->IsEmpty() ? IDCANCEL : nButton);
    });
    pChannel->SendMessage(WM_COMMAND, ID_IRC_JOIN, 0);
    EXPECT_EQ(*offered, "#test");
    EXPECT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  }
  // Joined again: a second JOIN.
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    const std::vector<std::string> lines = Lines(server.Received());
    return std::count(lines.begin(), lines.end(), "JOIN #test") == 2;
  })) << server.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Irc, TakenOutOfAChannelTest,
    testing::Values(TakenOut{"a kick", ":alice!a@h KICK #test jdoe :behave",
                             "You have been kicked off #test by alice: behave"},
                    TakenOut{"a part by the server", ":jdoe!j@h PART #test :channel closed",
                             "jdoe has left #test (channel closed)"}),
    [](const testing::TestParamInfo<TakenOut>& info) { return info.index == 0 ? "Kick" : "ServerPart"; });

// The user clicks a message in the Incoming Message(s) box as it comes up,
// the window system activating the box for the click before the press
// arrives (a window manager that focuses on a click): the box is active
// with the keyboard in its list, so the next keys are the box's (Enter
// closes it) and the half line in the channel stays there, unsent.
TEST_F(IrcSessionTest, AClickOnTheIncomingMessagesBoxMakesItTheActiveWindow) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pChannel = ChatWithEveryWindowInUse(server);
  ASSERT_FALSE(HasFailure());
  CIRCCmdView* pInput = pChannel->GetInputView();
  ASSERT_TRUE(testsupport::TypeText("still "));
  Feed({":frank!f@h PRIVMSG jdoe :anyone there?"});
  CIncomingMsgDlg* pBox = doc->m_pIncomingDlg;
  ASSERT_NE(pBox, nullptr);
  CWnd* pList = pBox->GetDlgItem(IDC_IRC_INCOMING_LIST);
  ASSERT_TRUE(testsupport::ClickListRowActivating(*pList, 0));
  EXPECT_TRUE(PumpUntilWindow([&] {
    return CWnd::GetActiveWindow() == pBox && ::GetFocus() == pList->m_hWnd;
  })) << "active: "
      << CWnd::GetActiveWindow() << ", the box: " << pBox;
  ASSERT_TRUE(testsupport::PressKeys("Return"));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return doc->m_pIncomingDlg == nullptr; }));
  CString typed;
  pInput->GetWindowText(typed);
  EXPECT_EQ(typed.str(), "still ");
  EXPECT_FALSE(Contains(server.Received(), "PRIVMSG #chat")) << server.Report();
}

}  // namespace
}  // namespace ircsession
