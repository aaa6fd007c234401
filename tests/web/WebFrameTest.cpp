// The web window as the user drives it: typed addresses, the window's
// placement, the status bar, keys, and the pointer over links and text.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "html/TextElement.h"
#include "net/WebMessages.h"
#include "platform/gdi/Clipboard.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"
#include "tests/web/WebWindowSupport.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"

namespace webtest {
namespace {

using WebFrameTest = WebWindowTest;

// Puts text in the address combo box and presses Enter in the combo box's first child window, as a
// typed address would be sent; if that child is missing, the ASSERT_NE ends only this helper, and
// the calling test goes on.
void Type(CWWWMDIChildWnd& frame, const std::string& text) {
  CUrlComboBox& box = frame.GetUrlBox();
  box.SetWindowText(text.c_str());
  CWnd* pEdit = box.GetWindow(GW_CHILD);
  ASSERT_NE(pEdit, nullptr);
  pEdit->SetFocus();
  AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
}

// Builds 120 paragraphs, enough that the page is more than twice the window's height; the
// scrolling and selection tests assert this before relying on it.
std::string TallPage() {
  std::string page = "<title>Tall</title>";
  for (int i = 0; i < 120; ++i) page += "<p>Line " + std::to_string(i) + "\n";
  return page;
}

TEST_F(WebFrameTest, TypedAddressesGoWhereTheySay) {
  m_site.Page("/a.html", "<title>A</title><a name=\"x\">x</a>");
  m_site.Start();
  const std::string local = LocalPage("l.html", "<title>L</title>l");
  WebWindow w = Open();
  Type(*w.frame, m_site.Url("/a.html"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "A");
  CString shown;
  // Entry 0 of the combo box's list is the address just typed, so the newest address is kept at
  // the top.
  w.frame->GetUrlBox().GetLBText(0, shown);
  EXPECT_EQ(shown.str(), m_site.Url("/a.html"));

  // The page shown again only beeps; another anchor of it does not load.
  Type(*w.frame, m_site.Url("/a.html"));
  // The beep script records one MB_OK for the repeated address; the next step checks that a
  // request for the same page with an anchor still leaves the server's count at one.
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_script->Beeps(), std::vector<UINT>{MB_OK});
  Type(*w.frame, m_site.Url("/a.html#x"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/a.html"), 1);

  // A local file with three slashes.
  Type(*w.frame, "file://" + m_home.File("l.html"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "L");
  EXPECT_EQ(UrlOf(w.view->current), local);

  // Clears the beeps recorded so far, so the next check sees only the hand beep for the bad
  // address.
  m_script->Clear();
  // A scheme with no host is rejected with a message box, and the local page stays shown.
  Type(*w.frame, "http://");
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid web address."});
  EXPECT_EQ(m_script->Beeps(), std::vector<UINT>{MB_ICONHAND});
  EXPECT_EQ(w.view->title.str(), "L");
}

// A host and port typed without a scheme name a server, whatever the page
// shown: not a file beside a local page, nor a path on the current server.
TEST_F(WebFrameTest, AHostAndPortTypedWithoutASchemeGoToThatServer) {
  m_site.Page("/a.html", "<title>A</title>a");
  m_site.Page("/b.html", "<title>B</title>b");
  m_site.Start();
  const std::string typed = "127.0.0.1:" + std::to_string(m_site.Port()) + "/a.html";
  // Runs once from a local page and once from a server page, so neither a file path nor a path on
  // the current server can pass for the typed host.
  const std::string cases[] = {LocalPage("l.html", "<title>L</title>l"), m_site.Url("/b.html")};
  for (const std::string& from : cases) {
    SCOPED_TRACE(from);
    WebWindow w = Open();
    Type(*w.frame, from);
    ASSERT_TRUE(Settle(w));
    // The starting page must not already be A; otherwise reaching A afterwards would prove
    // nothing.
    ASSERT_NE(w.view->title.str(), "A");
    Type(*w.frame, typed);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(w.view->title.str(), "A");
    EXPECT_EQ(UrlOf(w.view->current), m_site.Url("/a.html"));
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(WebFrameTest, APlacementOffTheWindowOpensAtItsCorner) {
  WriteProfile("WebWindow", "Maximized", "0");
  // The saved rectangle starts off the parent's client area; -30 to 570 is 600 wide and -20 to 400
  // is 420 high.
  WriteProfile("WebWindow", "WindowRect", "-30 -20 570 400");
  WebWindow w = Open();
  ASSERT_FALSE(w.frame->IsZoomed());
  CRect rect;
  w.frame->GetWindowRect(&rect);
  // Converts the frame's screen rectangle into the parent's client coordinates, where the expected
  // corner is (0, 0) and the 600 by 420 size is kept.
  w.frame->GetParent()->ScreenToClient(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(0, 0));
  EXPECT_EQ(rect.Width(), 600);
  EXPECT_EQ(rect.Height(), 420);
  // Closed while minimized, the next one opens maximized.
  w.frame->ShowWindow(SW_MINIMIZE);
  w.frame->SendMessage(WM_CLOSE);
  // Pumps messages until every web window is gone, so the close has finished before the profile is
  // read.
  testsupport::PumpUntil([&] { return Windows().empty(); });
  EXPECT_EQ(ReadProfile("WebWindow", "Maximized"), "1");
}

TEST_F(WebFrameTest, StatusTextsAndProgress) {
  WebWindow w = Open();
  CGaugeBar& bar = w.frame->GetStatusBar();
  // The status text travels as a character pointer in lParam.
  w.frame->SendMessage(WM_WEB_STATUS_TEXT, 0, reinterpret_cast<LPARAM>("Connecting to 127.0.0.1..."));
  EXPECT_EQ(bar.GetPaneText(0).str(), "Connecting to 127.0.0.1...");
  // A link's address over it, and the last status text back afterwards.
  w.frame->RestoreStatusText("http://127.0.0.1/link.html");
  EXPECT_EQ(bar.GetPaneText(0).str(), "http://127.0.0.1/link.html");
  // An empty string brings back the last status text sent through WM_WEB_STATUS_TEXT.
  w.frame->RestoreStatusText("");
  EXPECT_EQ(bar.GetPaneText(0).str(), "Connecting to 127.0.0.1...");
  w.frame->ShowStatusText("", 0);
  EXPECT_EQ(bar.GetPaneText(0).str(), "");
  w.frame->SendMessage(WM_WEB_PROGRESS, 40, 0);
  // After a progress message, a status message with a null pointer leaves the pane empty.
  w.frame->SendMessage(WM_WEB_STATUS_TEXT, 0, 0);
  EXPECT_EQ(bar.GetPaneText(0).str(), "");
}

TEST_F(WebFrameTest, TheBookmarksMenuHoldsItsTwoItems) {
  ASSERT_NE(Open().frame, nullptr);
  CMenu* pMenu = m_main.Get()->GetMenu();
  ASSERT_NE(pMenu, nullptr);
  int found = 0;
  for (UINT i = 0; i < pMenu->GetMenuItemCount(); ++i) {
    CMenu* pPopup = pMenu->GetSubMenu(static_cast<int>(i));
    // A popup counts as the bookmarks menu when its first item is Add to Bookmarks; exactly one
    // popup may match, and it must have just two items.
    if (!pPopup || pPopup->GetMenuItemID(0) != ID_WEB_ADD_TO_BOOKMARKS) continue;
    ++found;
    EXPECT_EQ(pPopup->GetMenuItemCount(), 2u);
    EXPECT_EQ(pPopup->GetMenuItemID(1), static_cast<UINT>(ID_WEB_GO_TO_BOOKMARKS));
  }
  EXPECT_EQ(found, 1);
}

TEST_F(WebFrameTest, TheIndicatorFollowsTheToolbar) {
  WebWindow w = Open();
  CQVAnimationButton& indicator = w.frame->GetAnimationButton();
  auto height = [](CWnd& wnd) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect.Height();
  };
  EXPECT_EQ(indicator.GetFrameSize().cx, 32);
  // With the toolbar shown, the indicator spans the toolbar and the location bar together.
  EXPECT_EQ(height(indicator), height(w.frame->GetToolBar()) + height(w.frame->GetLocationBar()));
  // ID_WEB_TOOLBAR toggles the toolbar, so this hides it and the later send shows it again.
  w.frame->SendMessage(WM_COMMAND, ID_WEB_TOOLBAR);
  EXPECT_FALSE(w.frame->GetToolBar().IsWindowVisible());
  EXPECT_EQ(indicator.GetFrameSize().cx, 18) << "the small frames";
  EXPECT_EQ(height(indicator), height(w.frame->GetLocationBar()));
  w.frame->SendMessage(WM_COMMAND, ID_WEB_TOOLBAR);
  EXPECT_EQ(indicator.GetFrameSize().cx, 32);
}

TEST_F(WebFrameTest, KeysScrollThePage) {
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("tall.html", TallPage())));
  CWebView& v = *w.view;
  v.SetFocus();
  ASSERT_GT(v.documentHeight, 2 * v.clientHeight);
  struct Step {
    UINT key;
    UINT modifiers;
    int expected;
  };
  // Each step starts from the scroll position the previous one left. With page P and line L: Space
  // gives P, Down gives P+L, Up gives P, Shift+Space gives 0, PgDn gives P, End gives the bottom,
  // Home gives 0, and Up at the top stays at 0.
  const int page = v.clientHeight, line = v.lineStepY, bottom = v.documentHeight - v.clientHeight;
  const Step steps[] = {
      {VK_SPACE, 0, page}, {VK_DOWN, 0, page + line}, {VK_UP, 0, page}, {VK_SPACE, MK_SHIFT, 0},
      {VK_NEXT, 0, page},  {VK_END, 0, bottom},       {VK_HOME, 0, 0},  {VK_UP, 0, 0},
  };
  for (const Step& step : steps) {
    // Space also carries its character text; the other keys carry none.
    AfxSimulateKey(v.m_hWnd, step.key, step.modifiers, step.key == VK_SPACE ? " " : "");
    EXPECT_EQ(v.scrollY, step.expected) << "key " << step.key;
  }
  // A page shorter than the window does not move.
  ASSERT_TRUE(Go(w, LocalPage("short.html", "short")));
  v.SetFocus();
  AfxSimulateKey(v.m_hWnd, VK_SPACE, 0, " ");
  AfxSimulateKey(v.m_hWnd, VK_NEXT, 0, "");
  EXPECT_EQ(v.scrollY, 0);
}

TEST_F(WebFrameTest, ReleasingOffTheLinkFollowsNothingAndOverAnotherWindowGoesThere) {
  WriteProfile("WebWindow", "Maximized", "0");
  // The two saved rectangles, 0 to 480 and 490 to 970, keep the windows side by side without
  // overlap, so the drop point is outside the source window.
  WriteProfile("WebWindow", "WindowRect", "0 0 480 500");
  const std::string target = LocalPage("target.html", "<title>Target</title>t");
  const std::string links =
      LocalPage("links.html", "<title>Links</title><a href=\"target.html\">the target</a>");
  WebWindow source = Open();
  WriteProfile("WebWindow", "WindowRect", "490 0 970 500");
  WebWindow other = Open();
  ASSERT_TRUE(Go(source, links));
  const POINT link = LinkPoint(*source.view, "/target.html");
  ASSERT_GE(link.x, 0);
  // Pressed on the link, released on empty page.
  source.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
  // The release lands 200 pixels below the link, on empty page.
  source.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(link.x, link.y + 200));
  source.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y + 200));
  ASSERT_TRUE(Settle(source));
  EXPECT_EQ(source.view->title.str(), "Links");
  // Released over the other window.
  CRect otherRect;
  other.view->GetWindowRect(&otherRect);
  POINT drop = otherRect.CenterPoint();
  // The other window's centre, in the source view's client coordinates, can lie beyond the
  // source's own client area; the release is still sent to the source view.
  source.view->ScreenToClient(&drop);
  source.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
  source.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
  source.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
  ASSERT_TRUE(Settle(other));
  EXPECT_EQ(other.view->title.str(), "Target");
  // The source window keeps its page; only the window under the release navigates.
  EXPECT_EQ(source.view->title.str(), "Links");
  // A click follows the link in its own window.
  Click(*source.view, link);
  ASSERT_TRUE(Settle(source));
  EXPECT_EQ(source.view->title.str(), "Target");
}

TEST_F(WebFrameTest, DraggingASelectionBelowTheWindowScrollsAndCopies) {
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("tall.html", TallPage())));
  CWebView& v = *w.view;
  // The press is near the right edge of the first line, and the move goes 20 pixels below the
  // window's bottom, which scrolls by one line step.
  const int x = v.clientWidth - 20;
  v.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
  v.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, v.clientHeight + 20));
  EXPECT_EQ(v.scrollY, v.lineStepY) << "one line for the step";
  EXPECT_TRUE(v.hasSelection);
  // The window with its selection, for looking at (WENDARO_SCREENSHOT_DIR).
  testsupport::PumpFor(20);
  testsupport::SaveScreenshot(m_main, "web-window-selection.png");
  v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, v.clientHeight + 20));
  // Records the position at release so the later check proves that scrolling stopped once the
  // button was up.
  const int scrolled = v.scrollY;
  testsupport::PumpFor(120);
  EXPECT_EQ(v.scrollY, scrolled) << "the button is up: no more scrolling";
  v.SetFocus();
  w.frame->SendMessage(WM_COMMAND, ID_WEB_EDIT_COPY);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE hText = GetClipboardData(CF_TEXT);
  // A missing CF_TEXT handle gives an empty string, which then fails the checks below with the
  // clipboard contents shown.
  std::string copied = hText ? static_cast<const char*>(GlobalLock(hText)) : "";
  if (hText) GlobalUnlock(hText);
  CloseClipboard();
  // An rfind at position 0 that returns 0 means the copy begins with the first line.
  EXPECT_EQ(copied.rfind("Line 0", 0), 0u) << copied;
  EXPECT_NE(copied.find("Line 5"), std::string::npos) << copied;
  // Select All through the window's command.
  w.frame->SendMessage(WM_COMMAND, ID_WEB_EDIT_SELECT_ALL);
  EXPECT_TRUE(v.hasSelection);
}

// A drag from before a line's start to any x over its first two characters,
// then Ctrl+C: the clipboard holds each character the pointer reached,
// whole, and the window draws the line the same wherever in a character the
// drag ended (cut inside one, the copy and the drawing were read as
// Windows-1252).
TEST_F(WebFrameTest, ADragEndingInsideACharacterSelectsAndCopiesItWhole) {
  // Each line is given as raw bytes, and the page declares utf-8 so the bytes are read that way.
  const std::string lines[] = {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa0\xc3\xa0\xc3\xa0\xc3\xa0",
                               "\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b\xe3\x81\xaa",
                               "\xf0\x9f\x98\x80\xf0\x9f\x98\x83 ok"};
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, LocalPage("chars.html", "<meta charset=utf-8><title>Chars</title><h1>" + lines[0] +
                                                "</h1><p>" + lines[1] + "<p>" + lines[2])));
  CWebView& v = *w.view;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const CTextElement* pRun = nullptr;
    // Looks for the text element whose bytes equal the whole line.
    for (int i = 0; i < v.elements.GetSize() && !pRun; ++i) {
      auto* pText = dynamic_cast<CTextElement*>(v.elements.GetAt(i));
      if (pText && std::string(pText->GetText(), size_t(pText->GetLength())) == line) pRun = pText;
    }
    ASSERT_TRUE(pRun && !pRun->GetPieces().empty());
    const CTextPiece& piece = pRun->GetPieces().front();
    // The glyph metrics are fixed: every byte as wide as the next.
    const int nByteWidth = (piece.right - piece.left) / (piece.last - piece.first + 1);
    // Aims 4 pixels below the piece's top and converts the page coordinates to window coordinates
    // by subtracting the scroll offsets.
    const int y = piece.top + 4 - v.scrollY, left = piece.left - v.scrollX;
    // The first two characters, and how far each reaches.
    std::vector<std::string> chars;
    std::vector<int> rights;
    for (size_t at = 0; chars.size() < 2;) {
      size_t n = 1;
      while (at + n < line.size() && (static_cast<unsigned char>(line[at + n]) & 0xC0) == 0x80) ++n;
      chars.push_back(line.substr(at, n));
      at += n;
      // Each character's right edge is its byte end times the byte width. With 10 pixels per byte
      // and a two-byte first character, rights[0] is left + 20.
      rights.push_back(left + static_cast<int>(at) * nByteWidth);
    }
    std::map<std::string, QImage> pictures;
    // Every release point from one pixel into the line through the end of the second character is
    // tried.
    for (int x = left + 1; x <= rights[1]; ++x) {
      SCOPED_TRACE("released at " + std::to_string(x - left) + " px into the line");
      // Pressing 3 pixels before the line's start, then moving by x - left + 3, ends the drag
      // exactly at x.
      ASSERT_TRUE(testsupport::PressAt(v, left - 3, y));
      testsupport::MoveHeld(x - left + 3, 0);
      testsupport::ReleaseHeld();
      ASSERT_TRUE(testsupport::PressKeys("Ctrl+C"));
      // Up to and including the first character's right edge, only that character is expected;
      // past it, both characters are.
      const std::string expected = x <= rights[0] ? chars[0] : chars[0] + chars[1];
      EXPECT_EQ(testsupport::ClipboardText(), expected);
      const QImage shown = PaintedNow(v.m_hWnd);
      // The first release for each expected selection keeps its picture, and every later release
      // with the same selection must draw identically.
      const auto [it, bFirst] = pictures.emplace(expected, shown);
      if (!bFirst) {
        EXPECT_TRUE(shown == it->second) << "drawn otherwise than at the character's start";
      }
    }
  }
}

}  // namespace
}  // namespace webtest
