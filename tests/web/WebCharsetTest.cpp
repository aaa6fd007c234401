// Pages in ISO-8859-1, Windows-1252 and UTF-8 from a scripted web site, each
// read one way for the whole page: the character set the HTTP header or a
// META tag declares, else UTF-8 when all its bytes are UTF-8 and
// Windows-1252 when not. What the page shows (its text, its title in the
// caption and the Window menu, a bookmark's name, Document Source and what
// is copied from it) and what a form sends are the page's characters.

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "html/FormElements.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/support/CharsetNames.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"
#include "tests/web/WebWindowSupport.h"
#include "web/DocSourceDialog.h"
#include "web/WebCommands.h"
#include "web/WebSettings.h"

namespace webtest {
namespace {

using testsupport::WebReply;

// A form's query as the bytes it stands for.
std::string QueryBytes(const std::string& query) {
  std::string out;
  for (size_t i = 0; i < query.size(); ++i) {
    if (query[i] == '+') {
      out += ' ';
    } else if (query[i] == '%' && i + 2 < query.size()) {
      out += static_cast<char>(std::stoi(query.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += query[i];
    }
  }
  return out;
}

// The text with its no-break spaces as spaces.
std::string Spaced(std::string text) {
  for (size_t at; (at = text.find("\xc2\xa0")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

// The Document Source window the command opened, once it is up and active.
CWnd* SourceWindow() {
  CWnd* pSource = nullptr;
  const bool bShown = testsupport::PumpUntilWindow([&] {
    pSource = CWnd::GetActiveWindow();
    CString caption;
    if (pSource) pSource->GetWindowText(caption);
    return caption == "Current Document Source" && pSource->IsWindowVisible();
  });
  return bShown ? pSource : nullptr;
}

class WebCharsetTest : public WebWindowTest {
 protected:
  void SetUp() override {
    WebWindowTest::SetUp();
    m_site.Fallback([](const std::string&) {
      return WebReply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Sent</title>sent"};
    });
  }
  static CInputElement* Field(const WebWindow& w, int n) {
    for (CHtmlElement* pElement : w.view->formElements) {
      auto* pInput = dynamic_cast<CInputElement*>(pElement);
      if (pInput && n-- == 0) return pInput;
    }
    return nullptr;
  }
  static HWND Window(CInputElement* pField) {
    return pField && pField->GetControl() ? pField->GetControl()->m_hWnd : nullptr;
  }
  // The program ends and starts again: the stores are written and read
  // back.
  static void Restart() {
    g_WebSettings.Shutdown();
    g_WebSettings.Load();
    SetEngineSettings(&g_WebSettings);
  }
  // The Window menu's item of the web window, as the menu shows it.
  std::string WindowMenuItem(const WebWindow& w) {
    CMDIFrameWnd* pMain = m_main.Get();
    HMENU hWindow = pMain->GetWindowMenuPopup(::GetMenu(pMain->m_hWnd));
    if (!hWindow) return "<no Window menu>";
    pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hWindow), 0);
    CMenu* pWindow = CMenu::FromHandle(hWindow);
    for (UINT i = 0; i < pWindow->GetMenuItemCount(); ++i) {
      CString text;
      pWindow->GetMenuString(i, text, MF_BYPOSITION);
      if (pWindow->GetMenuItemID(static_cast<int>(i)) >= AFX_IDM_FIRST_MDICHILD && text.GetLength() > 3)
        return QString::fromUtf8(text.Mid(3).c_str()).toStdString();
    }
    (void)w;
    return "<no item>";
  }
  // Document Source: what its window shows and what Ctrl+A, Ctrl+C in it
  // copy; the window is closed after.
  static void Source(const WebWindow& w, std::string& shown, std::string& copied) {
    w.frame->SendMessage(WM_COMMAND, ID_WEB_DOCUMENT_SOURCE);
    CWnd* pSource = SourceWindow();
    ASSERT_NE(pSource, nullptr);
    CString text;
    pSource->GetDlgItem(IDC_DOC_SOURCE_TEXT)->GetWindowText(text);
    shown = text.str();
    copied = "<no keys>";
    if (testsupport::PressKeys("Ctrl+A") && testsupport::PressKeys("Ctrl+C"))
      copied = testsupport::ClipboardText();
    const HWND hSource = pSource->m_hWnd;
    pSource->SendMessage(WM_COMMAND, IDOK);
    ASSERT_TRUE(testsupport::PumpUntilWindow([hSource] { return !::IsWindow(hSource); }));
  }
  // " ok" typed at the end of the page's text field (and an "\xc3\xa9" with
  // bAccent), then its button pressed: what the server got for q.
  std::string TypeAndSend(const WebWindow& w, bool bAccent = false) {
    HWND hField = Window(Field(w, 0));
    if (!hField) return "<no field>";
    m_main.Activate();
    ::SetFocus(hField);
    if (!testsupport::PumpUntilWindow([&] { return ::GetFocus() == hField; })) return "<no focus>";
    AfxSimulateKey(hField, VK_END, 0, "");
    AfxSimulateKey(hField, VK_SPACE, 0, " ");
    AfxSimulateKey(hField, 'O', 0, "o");
    AfxSimulateKey(hField, 'K', 0, "k");
    if (bAccent) AfxSimulateKey(hField, 'E', 0, "\xc3\xa9");
    CInputElement* pButton = Field(w, 1);
    w.view->SendMessage(WM_COMMAND, MAKEWPARAM(pButton->controlId, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Window(pButton)));
    if (!Settle(w)) return "<not settled>";
    const std::vector<std::string> requests = m_site.Requests();
    const std::string& last = requests.back();
    const size_t at = last.find("GET /f?q=");
    if (at != 0) return "<no submission> " + last.substr(0, 40);
    return QueryBytes(last.substr(9, last.find(' ', 9) - 9));
  }
};

struct TextCase {
  const char* what;
  std::string bytes;    // as the page has them
  const char* charset;  // the set it is written in
  // Shown, and sent with " ok" typed after it: declared, and undeclared.
  std::string shown, sent, undeclaredShown, undeclaredSent;
  std::string source;  // Document Source's line when it differs from shown
};

const TextCase kTexts[] = {
    {"French in ISO-8859-1, a no-break space before \xc2\xbb and \xe2\x80\x93",
     "D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite.", "iso-8859-1",
     "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite.",
     "D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite. ok",
     "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite.",
     "D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite. ok", ""},
    // Undeclared, these bytes are UTF-8 throughout, and read so.
    {"Latin-1 bytes that look like UTF-8", "CAF\xc9\x92s menu", "ISO-8859-1", "CAF\xc3\x89\xe2\x80\x99s menu",
     "CAF\xc9\x92s menu ok", "CAF\xc9\x92s menu", "CAF\xc9\x92s menu ok", ""},
    {"Windows-1252 quotes and dashes", "\x93Quoted\x94 \x96 dash \x97 \x85", "windows-1252",
     "\xe2\x80\x9cQuoted\xe2\x80\x9d \xe2\x80\x93 dash \xe2\x80\x94 \xe2\x80\xa6",
     "\x93Quoted\x94 \x96 dash \x97 \x85 ok",
     "\xe2\x80\x9cQuoted\xe2\x80\x9d \xe2\x80\x93 dash \xe2\x80\x94 \xe2\x80\xa6",
     "\x93Quoted\x94 \x96 dash \x97 \x85 ok", ""},
    {"UTF-8 with CJK and an emoji", "\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80 fin", "utf-8",
     "\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80 fin", "\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80 fin ok",
     "\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80 fin", "\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80 fin ok", ""},
    // Declared UTF-8, the stray byte is one character; undeclared, the
    // page is Windows-1252.
    {"UTF-8 with one stray byte", "caf\xc3\xa9 \xe9t\xc3\xa9", "UTF-8", "caf\xc3\xa9 \xc3\xa9t\xc3\xa9",
     "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 ok", "caf\xc3\x83\xc2\xa9 \xc3\xa9t\xc3\x83\xc2\xa9",
     "caf\xc3\xa9 \xe9t\xc3\xa9 ok", ""},
    {"UTF-8 with a numeric reference", "caf&#233; cr\xc3\xa8me", "utf-8", "caf\xc3\xa9 cr\xc3\xa8me",
     "caf\xc3\xa9 cr\xc3\xa8me ok", "caf\xc3\xa9 cr\xc3\xa8me", "caf\xc3\xa9 cr\xc3\xa8me ok",
     "caf&#233; cr\xc3\xa8me"},
};

enum class Declared { Header, Meta, None };

TEST_F(WebCharsetTest, EachPageIsReadOneWayEverywhereItShowsAndInWhatItSends) {
  const struct {
    Declared how;
    const char* name;
  } ways[] = {{Declared::Header, "header"}, {Declared::Meta, "meta"}, {Declared::None, "none"}};
  int n = 0;
  for (const TextCase& c : kTexts)
    for (const auto& way : ways) {
      const std::string meta = way.how == Declared::Meta ? std::string(
                                                               "<meta http-equiv=\"Content-Type\" "
                                                               "content=\"text/html; charset=") +
                                                               c.charset + "\">"
                                                         : std::string();
      const std::string type = way.how == Declared::Header ? std::string("text/html; charset=") + c.charset
                                                           : std::string("text/html");
      m_site.Page("/p" + std::to_string(n++) + ".html",
                  "<html><head>" + meta + "<title>" + c.bytes + "</title></head><body><p>" + c.bytes +
                      "<form action=/f><input name=q size=60 value=\"" + c.bytes +
                      "\"><input type=submit value=Go></form></body></html>",
                  type);
    }
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  n = 0;
  for (const TextCase& c : kTexts)
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(c.what) + ", declared by " + way.name);
      const bool bDeclared = way.how != Declared::None;
      const std::string& shown = bDeclared ? c.shown : c.undeclaredShown;
      const std::string url = m_site.Url("/p" + std::to_string(n++) + ".html");
      ASSERT_TRUE(Go(w, url));

      EXPECT_EQ(Text(*w.view), shown);
      EXPECT_EQ(Caption(w), shown);
      EXPECT_EQ(WindowMenuItem(w), shown);
      CString inField;
      Field(w, 0)->GetControl()->GetWindowText(inField);
      EXPECT_EQ(inField.str(), shown);

      // The page's text selected and copied.
      w.view->SetFocus();
      w.frame->SendMessage(WM_COMMAND, ID_WEB_EDIT_SELECT_ALL);
      w.frame->SendMessage(WM_COMMAND, ID_WEB_EDIT_COPY);
      EXPECT_NE(testsupport::ClipboardText().find(shown), std::string::npos) << testsupport::ClipboardText();

      g_WebSettings.m_bookmarks.RemoveAll();
      w.frame->SendMessage(WM_COMMAND, ID_WEB_ADD_TO_BOOKMARKS);
      ASSERT_EQ(g_WebSettings.m_bookmarks.GetCount(), 1);
      EXPECT_EQ(g_WebSettings.m_bookmarks.GetAt(0)->m_strTitle.str(), shown);

      std::string source, copied;
      Source(w, source, copied);
      // The text window shows a no-break space as a space.
      const std::string line = Spaced("<p>" + (c.source.empty() ? shown : c.source) + "<form");
      EXPECT_NE(Spaced(source).find(line), std::string::npos) << source;
      EXPECT_NE(Spaced(copied).find(line), std::string::npos) << copied;

      EXPECT_EQ(TypeAndSend(w), bDeclared ? c.sent : c.undeclaredSent);
    }
  // The settings outlive the test.
  g_WebSettings.m_bookmarks.RemoveAll();
}

// An undeclared page whose first pieces are UTF-8 and whose later piece is
// not, and a page whose META comes after text: each ends up read one way,
// the way its whole says.
TEST_F(WebCharsetTest, APageReadOneWayFirstIsReadAgainTheWayItsWholeSays) {
  const std::string trickled =
      "<title>CAF\xc9\x92s</title><p>CAF\xc9\x92s menu" + std::string(3000, ' ') + "<p>\xe9t\xe9 fin";
  WebReply reply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + trickled};
  reply.trickleChunk = 1024;
  reply.trickleDelayMs = 150;
  m_site.Reply("/trickled.html", reply);
  m_site.Page("/late.html",
              "<title>CAF\xc9\x92s</title><p>CAF\xc9\x92s menu<meta charset=\"iso-8859-1\"><p>fin");
  m_site.Start();
  WebWindow w = Open();

  ASSERT_TRUE(Go(w, m_site.Url("/trickled.html")));
  EXPECT_EQ(Text(*w.view), "CAF\xc3\x89\xe2\x80\x99s menu |\xc3\xa9t\xc3\xa9 fin");
  EXPECT_EQ(Caption(w), "CAF\xc3\x89\xe2\x80\x99s");

  ASSERT_TRUE(Go(w, m_site.Url("/late.html")));
  EXPECT_EQ(Text(*w.view), "CAF\xc3\x89\xe2\x80\x99s menu|fin");
  EXPECT_EQ(Caption(w), "CAF\xc3\x89\xe2\x80\x99s");
}

// A page that declares UTF-8 in a META tag is read so when a byte in no
// UTF-8 sequence comes early and the scanner reads it before the META: a
// UTF-8 character and the stray byte in the first piece, the META there
// before the stray byte or after it, or 6 KB further on; the page in pieces
// of 1 KB, of 4 KB or at once. The page, its caption and its form's value,
// the one it had and what was typed into it, are UTF-8.
TEST_F(WebCharsetTest, APageIsReadAsItsMetaDeclaresThoughAStrayByteIsReadFirst) {
  const std::string word = "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a caf\xc3\xa9";
  const std::string meta = "<meta charset=\"utf-8\">";
  const struct {
    const char* what;
    std::string head, body;
  } pages[] = {
      {"META before the stray byte", meta + "<title>" + word + "</title>", "<p>" + word + " \xbb"},
      {"META after the stray byte", "<title>" + word + "</title>", "<p>" + word + " \xbb" + meta},
      {"META 6 KB after the stray byte", "<title>" + word + "</title>",
       "<p>" + word + " \xbb<!--" + std::string(6000, '-') + "-->" + meta},
  };
  const size_t pieces[] = {1024, 4096, 0};
  const std::string filler = "<!--" + std::string(12000, '-') + "-->";
  int n = 0;
  for (const auto& page : pages)
    for (const size_t piece : pieces) {
      WebReply reply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head>" + page.head +
                     "</head><body>" + page.body + filler + "<form action=/f><input name=q size=60 value=\"" +
                     word + "\"><input type=submit value=Go></form></body></html>"};
      reply.trickleChunk = piece;
      reply.trickleDelayMs = piece ? 20 : 0;
      m_site.Reply("/m" + std::to_string(n++) + ".html", reply);
    }
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  n = 0;
  for (const auto& page : pages)
    for (const size_t piece : pieces) {
      SCOPED_TRACE(std::string(page.what) + (piece ? ", pieces of " + std::to_string(piece) : ", at once"));
      ASSERT_TRUE(Go(w, m_site.Url("/m" + std::to_string(n++) + ".html")));
      EXPECT_EQ(Text(*w.view), word + " \xc2\xbb");
      EXPECT_EQ(Caption(w), word);
      EXPECT_EQ(TypeAndSend(w, true), word + " ok\xc3\xa9");
    }
}

// The same page when the server pauses after its first kilobyte, which
// holds the META, the stray byte and the form: during the pause the page is
// read as declared already, and Stop pressed then, or the rest when it
// comes, leaves it so: its text, caption and what its form sends. A page
// that declares nothing, paused inside a character and stopped, stays UTF-8:
// the cut character is no stray byte.
TEST_F(WebCharsetTest, APageIsReadAsItsMetaDeclaresWhileItsServerPausesAndAfterStop) {
  const std::string word = "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a caf\xc3\xa9";
  const std::string title = "<title>" + word + "</title>";
  const std::string metaFirst = "<meta charset=\"utf-8\">" + title + "<meta name=x content=\"\xbb\">";
  const std::string metaAfter = title + "<meta name=x content=\"\xbb\"><meta charset=\"utf-8\">";
  const std::string rest = "<p>after</p></body></html>";
  const struct {
    const char* what;
    std::string head;
    std::string held, rest;  // the end of the first part, and what comes after the pause
    bool bStop;              // Stop in the pause, else the rest comes
    std::string shown;       // after the page, the word
  } cases[] = {
      {"META before the stray byte, Stop", metaFirst, "", rest, true, ""},
      {"META after the stray byte, Stop", metaAfter, "", rest, true, ""},
      {"META before the stray byte, the rest comes", metaFirst, "", rest, false, "|after"},
      {"META after the stray byte, the rest comes", metaAfter, "", rest, false, "|after"},
      {"no META, a pause inside a character, Stop", title, "<p>caf\xc3", "\xa9</p></body></html>", true, ""},
  };
  std::vector<std::shared_ptr<testsupport::ScriptGate>> gates;
  std::vector<int> held;
  for (size_t n = 0; n < std::size(cases); ++n) {
    std::string first = "<html><head>" + cases[n].head + "</head><body><p>" + word +
                        "<form action=/f><input name=q size=60 value=\"" + word +
                        "\"><input type=submit value=Go></form><!--";
    first += std::string(1000 - first.size(), '-') + "-->" + cases[n].held;
    held.push_back(static_cast<int>(first.size()));
    WebReply reply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + first + cases[n].rest};
    reply.holdAfter = reply.bytes.size() - cases[n].rest.size();
    reply.gate = std::make_shared<testsupport::ScriptGate>();
    gates.push_back(reply.gate);
    m_site.Reply("/w" + std::to_string(n) + ".html", reply);
  }
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].what);
    // The page in the pause, looked at and acted on from inside the wait
    // for the rest, once all that came went to the scanner and its form is
    // laid out.
    static const WebWindow* s_pWindow;
    static bool s_bStop, s_bPaused;
    static int s_nHeld;
    static std::string s_text, s_title;
    static testsupport::ScriptGate* s_pGate;
    static UINT_PTR s_nTimer;
    s_pWindow = &w;
    s_bStop = cases[n].bStop;
    s_bPaused = false;
    s_nHeld = held[n];
    s_pGate = gates[n].get();
    s_nTimer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      const WebWindow& w = *s_pWindow;
      const CDocumentInput* pInput = w.view->input.get();
      if (s_bPaused || !pInput || pInput->GetLength() != s_nHeld || pInput->GetUnread() != 0 ||
          !Window(Field(w, 1)))
        return;
      s_bPaused = true;
      ::KillTimer(nullptr, s_nTimer);
      s_text = Text(*w.view);
      s_title = w.view->title.str();
      if (s_bStop)
        w.frame->SendMessage(WM_COMMAND, ID_WEB_STOP);
      else
        s_pGate->Open();
    });
    ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/w" + std::to_string(n) + ".html").c_str()));
    const bool bPaused = testsupport::PumpUntil([&] { return s_bPaused; });
    ::KillTimer(nullptr, s_nTimer);
    ASSERT_TRUE(bPaused);
    EXPECT_EQ(s_text.substr(0, word.size()), word);
    EXPECT_EQ(s_title, word);

    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(Text(*w.view), word + cases[n].shown);
    EXPECT_EQ(Caption(w), word);
    EXPECT_EQ(TypeAndSend(w, true), word + " ok\xc3\xa9");
  }
  for (const auto& gate : gates) gate->Open();
}

// An address the page writes goes to the server in the page's own bytes:
// a Latin-1 page's "\xe9" as %E9, whether the page has the byte or a
// reference to it, a UTF-8 page's as %C3%A9. A character Windows-1252
// cannot hold goes as its UTF-8 bytes.
TEST_F(WebCharsetTest, AnAddressOnThePageAsksTheServerInThePagesBytes) {
  const struct {
    const char* what;
    const char* type;  // the page's Content-Type
    std::string body;
    const char* sent;  // the request line's target
  } cases[] = {
      {"link, Latin-1", "text/html; charset=iso-8859-1", "<a href=\"caf\xe9.html\">go</a>", "/caf%E9.html"},
      {"link with a query, undeclared Latin-1", "text/html", "\xe9t\xe9 <a href=\"/q?x=\xe9t\xe9\">go</a>",
       "/q?x=%E9t%E9"},
      {"references, Latin-1", "text/html; charset=iso-8859-1",
       "<a href=\"/q?x=&eacute;&#233;&#8364;&#20013;\">go</a>", "/q?x=%E9%E9%80%E4%B8%AD"},
      {"image, Latin-1", "text/html; charset=iso-8859-1", "<img src=\"/img/\xe9.gif\" alt=i>",
       "/img/%E9.gif"},
      {"form action, Latin-1", "text/html; charset=iso-8859-1",
       "<form action=\"/act\xe9\"><input type=submit value=Go></form>", "/act%E9?"},
      {"base, Latin-1", "text/html; charset=iso-8859-1", "<base href=\"/d\xe9/\"><a href=\"x.html\">go</a>",
       "/d%E9/x.html"},
      {"link, UTF-8", "text/html; charset=utf-8", "<a href=\"caf\xc3\xa9.html\">go</a>", "/caf%C3%A9.html"},
      {"references, UTF-8", "text/html", "\xc3\xa9 <a href=\"/q?x=&eacute;&#8364;\">go</a>",
       "/q?x=%C3%A9%E2%82%AC"},
      {"image, UTF-8", "text/html; charset=utf-8", "<img src=\"/img/\xc3\xa9.gif\" alt=i>",
       "/img/%C3%A9.gif"},
      {"form action, UTF-8", "text/html; charset=utf-8",
       "<form action=\"/act\xc3\xa9\"><input type=submit value=Go></form>", "/act%C3%A9?"},
  };
  int n = 0;
  for (const auto& c : cases) m_site.Page("/a" + std::to_string(n++) + ".html", c.body, c.type);
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t nBefore = m_site.Requests().size();
    ASSERT_TRUE(Go(w, m_site.Url("/a" + std::to_string(n++) + ".html")));
    const std::string body = c.body;
    if (body.find("<a ") != std::string::npos) {
      const POINT at = TextPoint(*w.view, "go");
      ASSERT_GE(at.x, 0);
      Click(*w.view, at);
    } else if (body.find("<form") != std::string::npos) {
      CInputElement* pButton = Field(w, 0);
      ASSERT_NE(Window(pButton), nullptr);
      w.view->SendMessage(WM_COMMAND, MAKEWPARAM(pButton->controlId, BN_CLICKED),
                          reinterpret_cast<LPARAM>(Window(pButton)));
    }
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_site.Requests().size() >= nBefore + 2; }));
    Settle(w);
    const std::string request = m_site.Requests()[nBefore + 1];
    EXPECT_EQ(request.substr(0, request.find(" HTTP/")), std::string("GET ") + c.sent);
  }
  // The scheme and the host are names, not the page's text: they stay as
  // written; what follows them goes in the page's bytes.
  const struct {
    const char* href;
    const char* url;  // the address the link goes to
  } hosts[] = {
      {"http://caf\xe9.x/p?q=\xe9#\xe9", "http://caf\xc3\xa9.x/p?q=%E9#%E9"},
      {"//caf\xe9.x/d\xe9", "//caf\xc3\xa9.x/d%E9"},
      {"r\xe9l.html", "/r%E9l.html"},
      {"mailto:caf\xe9@x", "mailto:caf\xc3\xa9@x"},
  };
  std::string body;
  for (const auto& c : hosts) body += std::string("<a href=\"") + c.href + "\">" + c.href + "</a> ";
  m_site.Page("/hosts.html", body, "text/html; charset=iso-8859-1");
  ASSERT_TRUE(Go(w, m_site.Url("/hosts.html")));
  std::vector<std::string> urls;
  CAnchorRecord* pLast = nullptr;
  for (CHtmlElement* pLink : w.view->links)
    if (pLink->GetAnchor() && pLink->GetAnchor() != pLast) {
      pLast = pLink->GetAnchor();
      urls.push_back(pLast->m_strUrl.str());
    }
  ASSERT_EQ(urls.size(), std::size(hosts));
  const std::string site = m_site.Url("");
  for (size_t i = 0; i < urls.size(); ++i) {
    if (urls[i].rfind(site, 0) == 0) urls[i] = urls[i].substr(site.size());
    if (urls[i][0] != '/' && urls[i].find(':') == std::string::npos) urls[i] = "/" + urls[i];
    EXPECT_EQ(urls[i], hosts[i].url) << hosts[i].href;
  }
}

// A page that declares its charset by any of its names, in the HTTP header
// or a META tag, is read in that charset.
TEST_F(WebCharsetTest, EveryNameOfACharsetReadsAsThatCharsetInAPage) {
  int n = 0;
  for (const auto& c : testsupport::kCharsetNames) {
    const std::string page = std::string("<title>") + c.bytes + "</title><p>" + c.bytes;
    m_site.Page("/h" + std::to_string(n) + ".html", page, std::string("text/html; charset=") + c.name);
    m_site.Page("/m" + std::to_string(n++) + ".html",
                std::string("<meta charset=\"") + c.name + "\">" + page);
  }
  m_site.Start();
  WebWindow w = Open();
  n = 0;
  for (const auto& c : testsupport::kCharsetNames) {
    for (const char* way : {"/h", "/m"}) {
      SCOPED_TRACE(std::string(c.name) + (way[1] == 'h' ? " in the header" : " in a META tag"));
      ASSERT_TRUE(Go(w, m_site.Url(way + std::to_string(n) + ".html")));
      EXPECT_EQ(Text(*w.view), c.shown);
      EXPECT_EQ(Caption(w), c.shown);
    }
    ++n;
  }
}

// A page the server says has not changed since an earlier run is shown from
// the disk cache read as it was read fresh: in the character set its HTTP
// header declared. The type stays what a reader of the index that takes it
// as text expects.
TEST_F(WebCharsetTest, APageFromTheDiskCacheIsReadInTheCharsetItsHeaderDeclared) {
  const struct {
    const char* what;
    const char* charset;
    std::string bytes, shown;
    std::string sent;  // with " ok" and an "\xc3\xa9" typed after "x"
  } cases[] = {
      {"UTF-8 with a stray byte", "utf-8", "caf\xc3\xa9 \xe9t\xc3\xa9", "caf\xc3\xa9 \xc3\xa9t\xc3\xa9",
       "x ok\xc3\xa9"},
      {"ISO-8859-1 bytes that look like UTF-8", "iso-8859-1", "\xc3\xa9t\xc3\xa9",
       "\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9", "x ok\xe9"},
      {"ASCII declared UTF-8", "utf-8", "cafe", "cafe", "x ok\xc3\xa9"},
  };
  const int nCases = static_cast<int>(std::size(cases));
  for (int n = 0; n < nCases; ++n)
    m_site.Page("/c" + std::to_string(n) + ".html",
                "<title>t</title><p>" + cases[n].bytes +
                    "<form action=/f><input name=q size=60 value=x><input type=submit value=Go></form>",
                std::string("text/html; charset=") + cases[n].charset);
  m_site.Start();
  // Two runs of the program, each with the settings of the profile.
  Restart();
  WebWindow w = Open();
  for (int n = 0; n < nCases; ++n) ASSERT_TRUE(Go(w, m_site.Url("/c" + std::to_string(n) + ".html")));
  w.frame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Windows().empty(); }));

  Restart();
  for (int n = 0; n < nCases; ++n)
    m_site.Reply("/c" + std::to_string(n) + ".html", "HTTP/1.0 304 Not Modified\r\n\r\n");
  w = Open();
  for (int n = 0; n < nCases; ++n) {
    SCOPED_TRACE(cases[n].what);
    const std::string path = "/c" + std::to_string(n) + ".html";
    const size_t nBefore = m_site.Requests().size();
    ASSERT_TRUE(Go(w, m_site.Url(path)));
    ASSERT_EQ(m_site.Requests().size(), nBefore + 1);
    EXPECT_NE(m_site.Requests().back().find("\r\nIf-Modified-Since: "), std::string::npos);
    EXPECT_EQ(Text(*w.view), cases[n].shown);
    EXPECT_EQ(TypeAndSend(w, true), cases[n].sent);
    CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Find(m_site.Url(path).c_str());
    ASSERT_NE(pEntry, nullptr);
    EXPECT_STREQ(pEntry->mimeType.c_str(), "text/html");
  }
}

// An undeclared page made again from its first byte when a late byte shows
// it is no UTF-8 (the scanner reads the first 8 KB before the fields show)
// keeps what the user typed and ticked in its form meanwhile,
// field by field, and sends it in the page's charset. The field's own text
// reads as the page now reads: its two bytes are two characters, sent as
// the page's two bytes.
TEST_F(WebCharsetTest, WhatTheUserTypedBeforeThePageIsReadAgainStaysAndIsSent) {
  // Names beyond ASCII read otherwise once the page is Windows-1252: the
  // fields are the same ones still.
  const struct {
    const char* field;
    const char* box;
    const char* sent;
  } cases[] = {
      {"q", "c", "GET /f?q=%c3%a9abc&c=1"},
      {"nom\xc3\xa9", "c\xc3\xa9", "GET /f?nom%c3%a9=%c3%a9abc&c%c3%a9=1"},
  };
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  for (size_t n = 0; n < std::size(cases); ++n) {
    std::string page = std::string("<title>t</title><form action=/f><input name=\"") + cases[n].field +
                       "\" size=40 value=\"\xc3\xa9\"><input type=checkbox name=\"" + cases[n].box +
                       "\" value=1><input type=submit value=Go></form><p>";
    while (page.size() < 8470) page += "<p>filler line</p>\n";
    page += std::string(8492 - page.size(), ' ');
    // The first 8492 bytes at once, the rest two seconds later.
    WebReply reply{head + page + "<p>\xe9t\xe9 LATE"};
    reply.trickleChunk = head.size() + page.size();
    reply.trickleDelayMs = 2000;
    m_site.Reply("/slow" + std::to_string(n) + ".html", reply);
  }
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].field);
    // The keys go in while the page is being read, as soon as its fields show.
    static const WebWindow* s_pWindow;
    static bool s_bTyped, s_bBeforeLate;
    static UINT_PTR s_nTimer;
    s_pWindow = &w;
    s_bTyped = s_bBeforeLate = false;
    m_main.Activate();
    s_nTimer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      const WebWindow& w = *s_pWindow;
      const HWND hField = Window(Field(w, 0)), hBox = Window(Field(w, 1));
      if (s_bTyped || !hField || !hBox) return;
      s_bTyped = true;
      ::KillTimer(nullptr, s_nTimer);
      ::SetFocus(hField);
      AfxSimulateKey(hField, VK_END, 0, "");
      AfxSimulateKey(hField, 'A', 0, "a");
      AfxSimulateKey(hField, 'B', 0, "b");
      AfxSimulateKey(hField, 'C', 0, "c");
      ::SetFocus(hBox);
      AfxSimulateKey(hBox, VK_SPACE, 0, " ");
      // All that before the byte that makes the page Windows-1252.
      s_bBeforeLate = Text(*w.view).find("LATE") == std::string::npos;
    });
    ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/slow" + std::to_string(n) + ".html").c_str()));
    const bool bTyped = testsupport::PumpUntil([&] { return s_bTyped; });
    ::KillTimer(nullptr, s_nTimer);
    ASSERT_TRUE(bTyped);
    ASSERT_TRUE(s_bBeforeLate);

    ASSERT_TRUE(Settle(w));
    EXPECT_NE(Text(*w.view).find("|\xc3\xa9t\xc3\xa9 LATE"), std::string::npos);
    CString shown;
    Field(w, 0)->GetControl()->GetWindowText(shown);
    EXPECT_EQ(shown.str(),
              "\xc3\x83\xc2\xa9"
              "abc");
    CInputElement* pButton = Field(w, 2);
    ASSERT_NE(Window(pButton), nullptr);
    w.view->SendMessage(WM_COMMAND, MAKEWPARAM(pButton->controlId, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Window(pButton)));
    ASSERT_TRUE(Settle(w));
    const std::string last = m_site.Requests().back();
    EXPECT_EQ(last.substr(0, last.find(" HTTP/")), cases[n].sent);
  }
}

// The field the user is typing in keeps the keys when the page is made
// again: it has the focus again, its caret where it was.
TEST_F(WebCharsetTest, TheFieldBeingTypedInWhenThePageIsReadAgainKeepsTheKeys) {
  std::string page =
      "<title>t</title><p>\xc3\xa9</p><form action=/f><input name=u size=40><input type=submit "
      "value=Go></form><p>";
  while (page.size() < 8470) page += "<p>filler line</p>\n";
  page += std::string(8492 - page.size(), ' ');
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  WebReply reply{head + page + "<p>\xe9t\xe9 LATE"};
  reply.trickleChunk = head.size() + page.size();
  reply.trickleDelayMs = 2000;
  m_site.Reply("/slow.html", reply);
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  static const WebWindow* s_pWindow;
  static bool s_bTyped, s_bBeforeLate;
  static UINT_PTR s_nTimer;
  s_pWindow = &w;
  s_bTyped = s_bBeforeLate = false;
  m_main.Activate();
  s_nTimer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    const WebWindow& w = *s_pWindow;
    const HWND hField = Window(Field(w, 0));
    if (s_bTyped || !hField) return;
    s_bTyped = true;
    ::KillTimer(nullptr, s_nTimer);
    ::SetFocus(hField);
    AfxSimulateKey(hField, 'A', 0, "a");
    AfxSimulateKey(hField, 'B', 0, "b");
    AfxSimulateKey(hField, VK_LEFT, 0, "");
    s_bBeforeLate = Text(*w.view).find("LATE") == std::string::npos;
  });
  ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/slow.html").c_str()));
  const bool bTyped = testsupport::PumpUntil([&] { return s_bTyped; });
  ::KillTimer(nullptr, s_nTimer);
  ASSERT_TRUE(bTyped);
  ASSERT_TRUE(s_bBeforeLate);

  ASSERT_TRUE(Settle(w));
  ASSERT_NE(Text(*w.view).find("|\xc3\xa9t\xc3\xa9 LATE"), std::string::npos);
  EXPECT_EQ(::GetFocus(), Window(Field(w, 0)));
  EXPECT_TRUE(testsupport::TypeText("x"));
  CString shown;
  Field(w, 0)->GetControl()->GetWindowText(shown);
  EXPECT_EQ(shown.str(), "axb");
}

// A page read as Windows-1252 for a stray byte early, its fields filled with
// UTF-8 text, and a META declaring UTF-8 after a pause. The user edits the
// fields during the pause, through the keys; the META comes (whole, or in
// pieces) and the page is made again as UTF-8: each field keeps the user's
// edit, its page-written text reads as UTF-8, and the form sends UTF-8.
// Stopped in the pause, the page is read as it was and sends those bytes.
// The field typed in last keeps the keyboard and its caret: a "Z" typed
// once the page is settled goes where the user left off.
TEST_F(WebCharsetTest, WhatTheUserEditedBeforeALateMetaStaysAndThePagesOwnTextReadsAsDeclared) {
  // Read as Windows-1252 first, 8 + 1 + 5 characters.
  const std::string word = "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a caf\xc3\xa9";
  const std::string latte = "caf\xc3\xa9 au lait";
  // Read as Windows-1252 first, "\xc3\xa6\xe2\x80\x94\xc2\xa5..." ("ae", a dash, a yen sign...).
  const std::string nihongo = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
  const std::string ae = "\xc3\xa6";
  // 24,000 characters read as Windows-1252, 48,000 bytes.
  std::string longText;
  for (int i = 0; i < 12000; ++i) longText += "\xc3\xa9";
  const struct {
    const char* name;
    std::string field;              // its HTML, word as %s
    std::vector<std::string> keys;  // pressed in it ("=text" types text, "click" clicks into it)
    std::string sent;               // what the server gets for it
    std::string sentStopped;        // the same after Stop, when it differs
    std::string sentLast;           // the same when it is typed in last, with the "Z"
  } rows[] = {
      {"a", "<input name=a size=30 value=\"%s\">", {"End", "= ok"}, word + " ok", "", ""},
      {"b", "<input name=b size=30 value=\"%s\">", {"Home", "=ok "}, "ok " + word, "", ""},
      {"d",
       "<input name=d size=30 value=\"%s\">",
       {"Home", "Shift+Right", "Shift+Right", "Shift+Right", "Shift+Right", "Shift+Right", "Shift+Right",
        "Shift+Right", "Shift+Right", "=x"},
       "x caf\xc3\xa9",
       "",
       ""},
      // Half of the last character: the whole of it read as UTF-8.
      {"e",
       "<input name=e size=30 value=\"%s\">",
       {"End", "Backspace"},
       "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a caf",
       "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a caf\xc3",
       ""},
      {"f", "<input type=password name=f size=30 value=\"%s\">", {"End", "=9"}, word + "9", "", ""},
      {"g", "<textarea name=g rows=2 cols=30>%s</textarea>", {"Ctrl+End", "= ok"}, word + " ok", "", ""},
      {"h", "<select name=h><option>%s<option>" + latte + "</select>", {"=c"}, latte, "", ""},
      {"i", "<input type=checkbox name=i value=\"%s\">", {"click"}, word, "", ""},
      {"j", "<input name=j size=30 value=\"%s\">", {}, word, "", ""},
      // A reference reads alike either way, the bytes around it do not.
      {"k",
       "<input name=k size=30 value=\"caf&eacute; %s\">",
       {"End", "= ok"},
       "caf\xc3\xa9 " + word + " ok",
       "caf\xe9 " + word + " ok",
       ""},
      {"l",
       "<input name=l size=30 value=\"&#233;t&#233; l&#8217;\xc3\xa9t\xc3\xa9 %s\">",
       {"End", "=!"},
       "\xc3\xa9t\xc3\xa9 l\xe2\x80\x99\xc3\xa9t\xc3\xa9 " + word + "!",
       "\xe9t\xe9 l\x92\xc3\xa9t\xc3\xa9 " + word + "!",
       ""},
      // Typed in two places.
      {"m", "<input name=m size=30 value=\"%s\">", {"Home", "=<", "End", "=>"}, "<" + word + ">", "", ""},
      // What was typed is the same as the page's text beside it.
      {"n",
       "<input name=n size=30 value=\"" + nihongo + "\">",
       {"Home", "=" + ae + "ble "},
       ae + "ble " + nihongo,
       std::string("\xe6") + "ble " + nihongo,
       ae + "ble Z" + nihongo},
      {"o",
       "<input name=o size=30 value=\"" + nihongo + "\">",
       {"Home", "Right", "Right", "Right", "=" + ae},
       "\xe6\x97\xa5" + ae + "\xe6\x9c\xac\xe8\xaa\x9e",
       "\xe6\x97\xa5\xe6\xe6\x9c\xac\xe8\xaa\x9e",
       ""},
      {"p",
       "<input name=p size=30 value=\"%s\">",
       {"Home", "=\xc3\x98"},
       "\xc3\x98" + word,
       "\xd8" + word,
       ""},
      // An "\xc3\x83" read as "\xc3\x83\xc6\x92" first: bytes, not a character read alike.
      {"u",
       "<input name=u size=30 value=\"JO\xc3\x83O caf\xc3\xa9\">",
       {"End", "= ok"},
       "JO\xc3\x83O caf\xc3\xa9 ok",
       "JO\xc3\x83O caf\xc3\xa9 ok",
       ""},
      // A text area's caret, after an edit and without one.
      {"q",
       "<textarea name=q rows=3 cols=30>%s\nline two\nthree</textarea>",
       {"Ctrl+Home", "Down", "End", "=!"},
       word + "\r\nline two!\r\nthree",
       "",
       word + "\r\nline two!Z\r\nthree"},
      {"r",
       "<textarea name=r rows=3 cols=30>%s\nline two\nthree</textarea>",
       {"Ctrl+Home", "Down"},
       word + "\r\nline two\r\nthree",
       "",
       word + "\r\nZline two\r\nthree"},
      // The caret beyond what 16 bits hold.
      {"s",
       "<input name=s size=30 value=\"" + longText + "%s\">",
       {"End", "=!"},
       longText + word + "!",
       "",
       longText + word + "!Z"},
      {"c",
       "<input name=c size=30 value=\"%s\">",
       {"Home", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "=le "},
       "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a le caf\xc3\xa9",
       "",
       "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a le Zcaf\xc3\xa9"},
  };
  const struct {
    const char* what;
    size_t pieces;     // the rest in pieces of this many bytes, else whole
    bool bStop;        // Stop in the pause
    const char* last;  // the field typed in last
  } scenarios[] = {{"the META comes whole", 0, false, "c"},
                   {"the META comes in pieces", 7, false, "c"},
                   {"Stop in the pause", 0, true, "c"},
                   {"the caret after a letter like the next", 0, false, "n"},
                   {"a text area's caret after an edit", 0, false, "q"},
                   {"a text area's caret without an edit", 0, false, "r"},
                   {"a caret far in a long field", 0, false, "s"}};
  // The fields side by side: the form fits in the window, and a field out
  // of view, hidden, would take no keys.
  std::string form = "<form action=/f>";
  for (const auto& row : rows) {
    std::string field = row.field;
    if (const size_t at = field.find("%s"); at != std::string::npos) field.replace(at, 2, word);
    form += field + " ";
  }
  form += "<input type=submit value=Go></form>";
  const std::string first = "<html><head><title>t</title><meta name=x content=\"\xbb\"></head><body>" + form;
  const std::string rest = "<meta charset=\"utf-8\"><p>after</p></body></html>";
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  std::vector<std::shared_ptr<testsupport::ScriptGate>> gates;
  for (size_t n = 0; n < std::size(scenarios); ++n) {
    WebReply reply{head + first + rest};
    reply.holdAfter = head.size() + first.size();
    reply.gate = std::make_shared<testsupport::ScriptGate>();
    reply.trickleChunk = scenarios[n].pieces;
    reply.trickleDelayMs = 30;
    gates.push_back(reply.gate);
    m_site.Reply("/late" + std::to_string(n) + ".html", reply);
  }
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  static const WebWindow* s_pWindow;
  static const decltype(rows)* s_pRows;
  static bool s_bStop, s_bTyped;
  static size_t s_nRow;
  static std::vector<size_t> s_order;
  static std::string s_typed;
  static testsupport::ScriptGate* s_pGate;
  static UINT_PTR s_nTimer;
  s_pWindow = &w;
  s_pRows = &rows;
  for (size_t n = 0; n < std::size(scenarios); ++n) {
    SCOPED_TRACE(scenarios[n].what);
    s_bStop = scenarios[n].bStop;
    s_bTyped = false;
    s_nRow = 0;
    // The rows in order, the one typed in last at the end.
    size_t nLast = 0;
    s_order.clear();
    for (size_t i = 0; i < std::size(rows); ++i) {
      if (rows[i].name == std::string(scenarios[n].last))
        nLast = i;
      else
        s_order.push_back(i);
    }
    s_order.push_back(nLast);
    // The long field's text shown short.
    const auto brief = [&](std::string text) {
      for (size_t at; (at = text.find(longText)) != std::string::npos;)
        text.replace(at, longText.size(), "<12000 e-acute>");
      return text;
    };
    const auto expected = [&](size_t i) -> const std::string& {
      if (i == nLast && !rows[i].sentLast.empty()) return rows[i].sentLast;
      return s_bStop && !rows[i].sentStopped.empty() ? rows[i].sentStopped : rows[i].sent;
    };
    s_typed.clear();
    s_pGate = gates[n].get();
    m_main.Activate();
    // The keys go in while the page waits for its rest, once its form is
    // laid out: one field at a time, what a key set going meanwhile.
    s_nTimer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      const WebWindow& w = *s_pWindow;
      const CDocumentInput* pInput = w.view->input.get();
      if (s_bTyped || !pInput || pInput->GetUnread() != 0 ||
          w.view->formElements.size() < std::size(*s_pRows) + 2)
        return;
      CHtmlElement* pLast = w.view->formElements.back();
      if (!pLast->GetControl() || !pLast->GetControl()->m_hWnd) return;
      if (s_nRow == std::size(*s_pRows)) {
        s_bTyped = true;
        ::KillTimer(nullptr, s_nTimer);
        if (s_bStop)
          w.frame->SendMessage(WM_COMMAND, ID_WEB_STOP);
        else
          s_pGate->Open();
        return;
      }
      const auto& row = (*s_pRows)[s_order[s_nRow++]];
      CWnd* pControl = nullptr;
      for (CHtmlElement* pElement : w.view->formElements) {
        auto* pField = dynamic_cast<CInputElement*>(pElement);
        auto* pArea = dynamic_cast<CTextAreaElement*>(pElement);
        auto* pSelect = dynamic_cast<CSelectElement*>(pElement);
        const CString name = pField    ? pField->fieldName
                             : pArea   ? pArea->fieldName
                             : pSelect ? pSelect->fieldName
                                       : "";
        if (name == row.name) pControl = pElement->GetControl();
      }
      if (!pControl) {
        s_typed += std::string(" <no field ") + row.name + ">";
        return;
      }
      ::SetFocus(pControl->m_hWnd);
      if (::GetFocus() != pControl->m_hWnd) s_typed += std::string(" <no focus ") + row.name + ">";
      for (const std::string& key : row.keys) {
        const bool bTaken = key == "click"  ? testsupport::ClickInto(*pControl)
                            : key[0] == '=' ? testsupport::TypeText(key.substr(1))
                                            : testsupport::PressKeys(key);
        if (!bTaken) s_typed += " <not taken: " + key + ">";
      }
    });
    ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/late" + std::to_string(n) + ".html").c_str()));
    const bool bTyped = testsupport::PumpUntil([&] { return s_bTyped; });
    ::KillTimer(nullptr, s_nTimer);
    ASSERT_TRUE(bTyped);
    EXPECT_EQ(s_typed, "");
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(Text(*w.view).find("after") != std::string::npos, !scenarios[n].bStop);
    // The form, then the fields in the order of the rows.
    CWnd* pTyped = w.view->formElements[nLast + 1]->GetControl();
    EXPECT_TRUE(pTyped && testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pTyped; }));
    EXPECT_TRUE(testsupport::TypeText("Z"));
    // Each text field shows what it sends, read as UTF-8 once the META came.
    for (size_t i = 0; i < std::size(rows) && !scenarios[n].bStop; ++i) {
      CWnd* pControl = w.view->formElements[i + 1]->GetControl();
      auto* pField = dynamic_cast<CInputElement*>(w.view->formElements[i + 1]);
      if (!pControl || (pField && pField->inputType != INPUT_TEXT) ||
          rows[i].field.find("select") != std::string::npos)
        continue;
      CString shown;
      pControl->GetWindowText(shown);
      EXPECT_EQ(brief(shown.str()), brief(expected(i))) << "field " << rows[i].name;
    }

    CInputElement* pButton = nullptr;
    for (CHtmlElement* pElement : w.view->formElements)
      if (auto* pInput = dynamic_cast<CInputElement*>(pElement); pInput && pInput->inputType == INPUT_SUBMIT)
        pButton = pInput;
    ASSERT_TRUE(pButton && Window(pButton));
    w.view->SendMessage(WM_COMMAND, MAKEWPARAM(pButton->controlId, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Window(pButton)));
    ASSERT_TRUE(Settle(w));
    std::string last = m_site.Requests().back();
    ASSERT_EQ(last.find("GET /f?"), 0u) << last.substr(0, 60);
    last = "&" + last.substr(7, last.find(' ', 7) - 7) + "&";
    for (size_t i = 0; i < std::size(rows); ++i) {
      const auto& row = rows[i];
      const std::string key = std::string("&") + row.name + "=";
      const size_t at = last.find(key);
      const std::string sent = at == std::string::npos
                                   ? "<not sent>"
                                   : QueryBytes(last.substr(at + 3, last.find('&', at + 1) - at - 3));
      EXPECT_EQ(brief(sent), brief(expected(i)))
          << "field " << row.name << " (" << row.field.substr(0, 80) << ")";
    }
  }
  for (const auto& gate : gates) gate->Open();
}

}  // namespace
}  // namespace webtest
