/*
 * Tests of the message text pane, the reply and find dialogs, and link opening. Pane tests display
 * a message directly or through the list's Fill. They read the result back from the window text
 * and the rich edit control: character formats, positions from BodyToPanePos and GetBodyStart, and
 * links from GetLinkAt. LinkOpeningTest leaves only a browser that cannot start and records
 * web-window openings. The dialog tests drive real dialog windows with WM_COMMAND, BM_CLICK and
 * IsDialogMessage and check the options, search fields and selection left behind.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mail/ui/FindMailDlg.h"
#include "mail/ui/ReplyDlg.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "shell/ExternalBrowser.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "tests/mail/ui/MailPanesTest.h"

namespace mailpanes {
namespace {

// The pane's whole window text, with the CRLF line ends as displayed.
std::string Shown(CMailMsgView* view) {
  CString text;
  view->GetWindowText(text);
  return text.str();
}

// Short headers keep only the to and Date lines, each with its continuation line. The body then
// starts at 33: 12 for "to: bob@x," and CRLF, 8 for " cid@x" and CRLF, 11 for "Date: Mon" and
// CRLF, and 2 for the blank line. m_nFullHeaders = 1 shows every header line in order.
TEST_F(MailPanesTest, ShortAndFullHeaders) {
  CMailMsg* msg = AddMsg("a", "01/02/24 10:00:00", "ann", "hello", "x");
  msg->headerLines.RemoveAll();
  for (const char* line :
       {"Received: from relay", " by us", "to: bob@x,", " cid@x", "subject: lower", "Date: Mon"})
    msg->headerLines.AddTail(line);
  MakeFrame();
  frame->text->DisplayMessage(msg);
  EXPECT_EQ(Shown(frame->text), "to: bob@x,\r\n cid@x\r\nDate: Mon\r\n\r\nx");
  EXPECT_EQ(frame->text->GetBodyStart(), 33);
  frame->text->m_nFullHeaders = 1;
  frame->text->DisplayMessage(msg);
  EXPECT_EQ(Shown(frame->text),
            "Received: from relay\r\n by us\r\nto: bob@x,\r\n cid@x\r\nsubject: lower\r\nDate: Mon\r\n\r\nx");
  // Headers bold, the body not.
  CRichEditCtrl& ctrl = frame->text->GetRichEditCtrl();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  ctrl.SetSel(0, 4);
  ctrl.GetSelectionCharFormat(cf);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  long body = frame->text->GetBodyStart();
  ctrl.SetSel(body, body + 1);
  ctrl.GetSelectionCharFormat(cf);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
  // Clear empties the pane and leaves no current message.
  frame->text->Clear();
  EXPECT_EQ(Shown(frame->text), "");
  EXPECT_EQ(frame->text->GetCurrentMessage(), nullptr);
}

// An empty body gives the header lines and the blank line with nothing after them.
TEST_F(MailPanesTest, BodyOfOneByteOrLessShowsNoBody) {
  CMailMsg* one = AddMsg("a", "01/02/24 10:00:00", "ann", "s", "");
  MakeFrame();
  frame->text->DisplayMessage(one);
  EXPECT_EQ(Shown(frame->text), "From: ann\r\nSubject: s\r\n\r\n");
}

// Body position 9 is the h after "one\n" and "two <". BodyToPanePos maps it into the pane, where
// the 18 characters from there are the link, underlined and blue.
TEST_F(MailPanesTest, LinksAreMarkedAndBareLineFeedsKeepPositions) {
  CMailMsg* msg = AddMsg("a", "01/02/24 10:00:00", "ann", "s", "one\ntwo <http://x.example/a>.\n");
  MakeFrame();
  frame->text->DisplayMessage(msg);
  CRichEditCtrl& ctrl = frame->text->GetRichEditCtrl();
  long start = frame->text->BodyToPanePos(9);
  CString text;
  ctrl.GetTextRange(start, start + 18, text);
  EXPECT_EQ(text.str(), "http://x.example/a");
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  ctrl.SetSel(start, start + 18);
  ctrl.GetSelectionCharFormat(cf);
  EXPECT_TRUE(cf.dwEffects & CFE_UNDERLINE);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 255));
  ctrl.SetSel(start + 18, start + 19);
  ctrl.GetSelectionCharFormat(cf);
  EXPECT_FALSE(cf.dwEffects & CFE_UNDERLINE) << "the closing bracket is not part of the link";
}

// A long message (2 MB, 5,000 links all through it) goes in at once: every
// link is marked, as one range (its ends underlined, the characters on
// either side not), and Find reaches the last one in the pane.
TEST_F(MailPanesTest, EveryLinkOfALongBodyIsMarkedAndFindReachesTheLast) {
  std::string body;
  std::vector<std::string> links;
  std::vector<size_t> starts;
  // 2u << 20 is 2 MiB; every sixth line carries a link until 5000 are in, and starts keeps each
  // link's offset in the body.
  for (int line = 0; body.size() < 2u << 20; ++line) {
    if (links.size() < 5000 && line % 6 == 0) {
      links.push_back("http://www.example.com/path/" + std::to_string(links.size()) + "/page.html");
      body += "See ";
      starts.push_back(body.size());
      body += links.back() + " for the details.\r\n";
    } else {
      body += "Plain text of the message, line " + std::to_string(line) + ", with nothing special in it.\r\n";
    }
  }
  ASSERT_EQ(links.size(), 5000u);
  AddMsg("a", "01/02/24 10:00:00", "ann", "long", body.c_str());
  MakeFrame();
  List().Fill(folder.get());
  ASSERT_NE(frame->text->GetCurrentMessage(), nullptr);
  CRichEditCtrl& ctrl = frame->text->GetRichEditCtrl();
  auto underlined = [&](long pos) {
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    ctrl.SetSel(pos, pos + 1);
    ctrl.GetSelectionCharFormat(cf);
    return (cf.dwEffects & CFE_UNDERLINE) != 0;
  };
  size_t marked = 0;
  for (size_t i = 0; i < links.size(); ++i) {
    long start = frame->text->BodyToPanePos(static_cast<long>(starts[i]));
    long end = start + static_cast<long>(links[i].size());
    // A link counts only when its first and last characters are underlined and the characters just
    // before and after it are not, which means one marked range of exactly its length.
    if (underlined(start) && underlined(end - 1) && !underlined(start - 1) && !underlined(end)) ++marked;
  }
  EXPECT_EQ(marked, links.size());
  CMsgSearch search;
  search.bodyText = links.back().c_str();
  // Find through the list must reach the last link, near the end of the body, without recording a
  // box.
  List().FindFirst(search);
  EXPECT_EQ(ctrl.GetSelText().str(), links.back());
  EXPECT_TRUE(Messages().empty());
}

// The pane's link under a point: the middle of the character at pos.
CString LinkAtPos(CMailMsgView* view, long pos) {
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  CPoint a = ctrl.GetCharPos(pos);
  CPoint b = ctrl.GetCharPos(pos + 1);
  // When the next character is on the same line and to the right, x is halfway between the two;
  // otherwise, at a line end or wrap, x is two pixels in. The +2 on y keeps the point inside the
  // line.
  int x = b.y == a.y && b.x > a.x ? (a.x + b.x) / 2 : a.x + 2;
  return view->GetLinkAt(x, a.y + 2);
}

// A 177-character link in a 420 by 480 frame wraps. GetLinkAt must return the whole URL from a
// point on its first line and from one on its last, and nothing from two characters before it.
TEST_F(MailPanesTest, AWrappedLinkOpensWholeFromEitherPart) {
  std::string url = "http://wrapped.example/" + std::string(150, 'p') + "/end";
  std::string body = "see " + url + " there";
  CMailMsg* msg = AddMsg("a", "01/02/24 10:00:00", "ann", "s", body.c_str());
  MakeFrame(420, 480);
  frame->text->DisplayMessage(msg);
  CRichEditCtrl& ctrl = frame->text->GetRichEditCtrl();
  // +4 skips "see ", so first is the link's first character and last its second-to-last.
  long first = frame->text->GetBodyStart() + 4;
  long last = first + static_cast<long>(url.size()) - 2;
  ASSERT_GT(ctrl.LineFromChar(last), ctrl.LineFromChar(first)) << "the pane must wrap the link";
  EXPECT_EQ(LinkAtPos(frame->text, first + 3).str(), url);
  EXPECT_EQ(LinkAtPos(frame->text, last).str(), url);
  EXPECT_EQ(LinkAtPos(frame->text, first - 2).str(), "") << "left of the link";
}

// A program directory whose registry names a browser that cannot start,
// and a desktop that names none.
class LinkOpeningTest : public MailPanesTest {
 protected:
  // PATH is cut down to an empty bin directory and BROWSER removed, so the environment names no
  // browser, and the registry key's default value names a command that does not exist. m_savedPath
  // keeps the old PATH for TearDown.
  void SetUp() override {
    MailPanesTest::SetUp();
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    std::filesystem::create_directories(m_tools.File("bin"));
    setenv("PATH", m_tools.File("bin").c_str(), 1);
    unsetenv("BROWSER");
    SeedBrowserRegistrations();
    HKEY hKey = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, kInternetExplorerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                   nullptr);
    const char command[] = "wendaro-no-such-browser";
    // sizeof command includes the terminating null, which REG_SZ data carries.
    RegSetValueEx(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof command);
    RegCloseKey(hKey);
    // Web-window openings are recorded in opened, with " (new)" when a new window is asked for.
    ShellServices().openUrlInWebWindow = [this](const CString& url, BOOL bNewWindow) {
      opened.push_back(url.str() + (bNewWindow ? " (new)" : ""));
      return TRUE;
    };
  }
  void TearDown() override {
    setenv("PATH", m_savedPath.c_str(), 1);
    MailPanesTest::TearDown();
  }
  testsupport::TempDir m_tools;
  std::string m_savedPath;
  std::vector<std::string> opened;
};

// With Toolbar/IE at 1, a click on the link runs the outside browser, which fails. One box reports
// the failure and the URL goes to a new web window.
TEST_F(LinkOpeningTest, AFailingOutsideBrowserFallsBackToANewWebWindow) {
  CMailMsg* msg = AddMsg("a", "01/02/24 10:00:00", "ann", "s", "go http://x.example/page. now");
  MakeFrame();
  frame->text->DisplayMessage(msg);
  // +5 lands inside the URL, past "go ".
  long at = frame->text->GetBodyStart() + 5;
  CPoint pt = frame->text->GetRichEditCtrl().GetCharPos(at);
  WritePrivateProfileString("Toolbar", "IE", "1", g_ProfileFile);
  frame->text->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x + 2, pt.y + 2));
  // The full stop belongs to the link under the pointer.
  EXPECT_EQ(opened, (std::vector<std::string>{"http://x.example/page. (new)"}));
  EXPECT_EQ(script->Shown().size(), 1u) << "the browser that did not start was reported";
  // With IE at 0 the same click still leads to an opening and to no further box.
  WritePrivateProfileString("Toolbar", "IE", "0", g_ProfileFile);
  frame->text->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x + 2, pt.y + 2));
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(script->Shown().size(), 1u);
}

// script runs after the base OnInitDialog, so the controls exist and hold their initial states
// when it changes them.
class CScriptedReplyDlg : public CReplyDlg {
 public:
  using CReplyDlg::CReplyDlg;
  BOOL OnInitDialog() override {
    BOOL result = CReplyDlg::OnInitDialog();
    if (script) script(*this);
    return result;
  }
  std::function<void(CScriptedReplyDlg&)> script;
};

// Options start at 7 and 7. OK without changes writes 1 and 0, and OK after changing both boxes
// writes 0 and 1. Cancel leaves both 7s untouched.
TEST_F(MailPanesTest, ReplyDialogDefaultsAndCancel) {
  struct Case {
    bool changeBoth;
    UINT button;
    int include, all;
  } cases[] = {{false, IDOK, 1, 0}, {true, IDOK, 0, 1}, {true, IDCANCEL, 7, 7}};
  for (const Case& c : cases) {
    CReplyOptions options{7, 7};
    CScriptedReplyDlg dlg(&options);
    dlg.script = [&](CScriptedReplyDlg& d) {
      if (c.changeBoth) {
        d.CheckDlgButton(1130, BST_UNCHECKED);
        d.CheckDlgButton(1131, BST_CHECKED);
      }
      // Posted, not sent, so DoModal's message loop handles the command after initialisation has
      // returned.
      d.PostMessage(WM_COMMAND, c.button);
    };
    EXPECT_EQ(dlg.DoModal(), static_cast<INT_PTR>(c.button));
    EXPECT_EQ(options.includeOriginal, c.include) << c.changeBoth << " " << c.button;
    EXPECT_EQ(options.replyToAll, c.all) << c.changeBoth << " " << c.button;
  }
}

// The Find dialog against the test frame's list.
TEST_F(MailPanesTest, FindDialogButtons) {
  AddMsg("a", "05/01/24 10:00:00", "ann", "lunch", "body text");
  AddMsg("b", "04/01/24 10:00:00", "bob", "report", "more text");
  MakeFrame();
  List().Fill(folder.get());
  // The modeless dialog's window exists right after construction.
  auto* dlg = new CFindMailDlg(frame, frame);
  ASSERT_TRUE(IsWindow(dlg->m_hWnd));
  // press sends the same BN_CLICKED command a button click would.
  auto press = [&](UINT id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  // A header button with only a body text does nothing, and the other way.
  dlg->SetDlgItemText(1117, "text");
  press(1130);
  press(1131);
  EXPECT_EQ(List().GetSelectedIndex(), 0);
  EXPECT_TRUE(Messages().empty());
  dlg->SetDlgItemText(1117, "");
  dlg->SetDlgItemText(1116, "report");
  // 1039 with only header text set also does nothing; 1130 then finds report in row 1 as a header
  // search.
  press(1039);
  EXPECT_TRUE(Messages().empty());
  press(1130);
  EXPECT_EQ(List().GetSelectedIndex(), 1);
  EXPECT_EQ(dlg->m_search.searchHeaders, 1);
  // Enter in the body text runs the body's Find First.
  dlg->SetDlgItemText(1116, "");
  dlg->SetDlgItemText(1117, "body");
  dlg->GetDlgItem(1117)->SetFocus();
  // The EN_SETFOCUS notification is sent by hand, and it must make 1039 the default button, so
  // that Enter runs it.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1117, EN_SETFOCUS),
                   reinterpret_cast<LPARAM>(dlg->GetDlgItem(1117)->m_hWnd));
  EXPECT_EQ(LOWORD(dlg->SendMessage(DM_GETDEFID)), 1039);
  MSG enter{dlg->GetDlgItem(1117)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  // Enter finds "body" in row 0 with searchHeaders back at 0, and the dialog stays open.
  EXPECT_TRUE(dlg->IsDialogMessage(&enter));
  EXPECT_EQ(dlg->m_search.searchHeaders, 0);
  EXPECT_EQ(List().GetSelectedIndex(), 0);
  EXPECT_TRUE(IsWindow(dlg->m_hWnd));
}

// The Close button and Esc each close the dialog, and the frame is told.
TEST_F(MailPanesTest, FindDialogCloses) {
  MakeFrame();
  for (bool bEscape : {false, true}) {
    SCOPED_TRACE(bEscape ? "Esc" : "Close");
    // Reset each pass, so the Esc pass must produce its own notification.
    frame->findDialogGone = false;
    auto* dlg = new CFindMailDlg(frame, frame);
    // The handle is taken before closing, so the window can be checked afterwards through IsWindow
    // alone.
    HWND hDlg = dlg->m_hWnd;
    ASSERT_TRUE(IsWindow(hDlg));
    if (bEscape) {
      MSG esc{dlg->GetDlgItem(1116)->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
      EXPECT_TRUE(dlg->IsDialogMessage(&esc));
    } else {
      dlg->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    }
    EXPECT_FALSE(IsWindow(hDlg));
    EXPECT_TRUE(frame->findDialogGone);
  }
}

}  // namespace
}  // namespace mailpanes
