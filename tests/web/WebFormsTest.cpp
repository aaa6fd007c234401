// Forms on pages from a scripted web site: what a submission sends (GET and
// POST), which form Enter sends, Tab and Shift+Tab between the fields, radio
// groups across forms, and button captions whose '&' is only text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <string>
#include <vector>

#include "html/FormElements.h"
#include "html/ImgElement.h"
#include "net/WebMessages.h"
#include "platform/ui/Button.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ThreadClock.h"
#include "tests/support/ToolkitInput.h"
#include "tests/web/WebWindowSupport.h"

namespace webtest {
namespace {

using testsupport::WebReply;

class WebFormsTest : public WebWindowTest {
 protected:
  void SetUp() override {
    WebWindowTest::SetUp();
    // Whatever a form asks for is a page.
    m_site.Fallback([](const std::string&) {
      return WebReply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Sent</title>sent"};
    });
  }
  // The n-th INPUT field of the page (from 0) with its window.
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
  // Enter in the text field.
  bool Enter(const WebWindow& w, CInputElement* pField) {
    w.view->SendMessage(WM_WEB_FORM_SUBMIT, 0, reinterpret_cast<LPARAM>(Window(pField)));
    return Settle(w);
  }
  // A click on the button.
  bool Press(const WebWindow& w, CInputElement* pButton) {
    w.view->SendMessage(WM_COMMAND, MAKEWPARAM(pButton->controlId, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Window(pButton)));
    return Settle(w);
  }
  // The last request the site received.
  std::string LastRequest() const {
    const std::vector<std::string> requests = m_site.Requests();
    return requests.empty() ? std::string() : requests.back();
  }
};

TEST_F(WebFormsTest, APostSendsItsFieldsEncodedAndNeverComesFromACache) {
  m_site.Page("/form.html",
              "<form method=post action=/post><input name=a value=1><input type=hidden name=b value=\"x y\">"
              "<input type=submit name=go value=Go></form>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/form.html")));
  ASSERT_NE(Window(Field(w, 0)), nullptr);
  ASSERT_TRUE(Enter(w, Field(w, 0)));
  std::string sent = LastRequest();
  EXPECT_EQ(sent.substr(0, 20), "POST /post HTTP/1.0\r") << sent;
  EXPECT_NE(sent.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << sent;
  EXPECT_EQ(sent.substr(sent.size() - 9), "a=1&b=x+y") << "Enter sends no button";
  EXPECT_EQ(w.view->title.str(), "Sent");

  // The same data again from the same page: asked of the server again.
  ASSERT_TRUE(Go(w, m_site.Url("/form.html")));
  ASSERT_TRUE(Enter(w, Field(w, 0)));
  EXPECT_EQ(m_site.Count("/post"), 2);

  // The pressed button sends its own name and value.
  ASSERT_TRUE(Go(w, m_site.Url("/form.html")));
  ASSERT_TRUE(Press(w, Field(w, 2)));
  sent = LastRequest();
  EXPECT_EQ(sent.substr(sent.size() - 15), "a=1&b=x+y&go=Go") << sent;
}

TEST_F(WebFormsTest, AGetGoesToItsActionWithTheDataAsTheQuery) {
  struct Case {
    const char* form;
    const char* expected;  // the request line's target
  } const cases[] = {
      // No ACTION: the page's own address.
      {"<form><input type=hidden name=q value=v><input type=submit></form>", "/page0.html?q=v"},
      // No fields: a lone "?".
      {"<form action=/s><input type=submit></form>", "/s?"},
      // The data replace the query the action has.
      {"<form action=\"/s?a=1\"><input type=hidden name=q value=x><input type=submit></form>", "/s?q=x"},
      {"<form action=/t method=get><input type=hidden name=q value=\"a&b\"><input type=submit></form>",
       "/t?q=a%26b"},
  };
  int n = 0;
  for (const Case& c : cases) {
    m_site.Page("/page" + std::to_string(n++) + ".html", c.form);
  }
  m_site.Start();
  WebWindow w = Open();
  n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(Go(w, m_site.Url("/page" + std::to_string(n++) + ".html")));
    CInputElement* pButton = nullptr;
    for (int i = 0; Field(w, i); ++i)
      if (Field(w, i)->inputType == INPUT_SUBMIT) pButton = Field(w, i);
    ASSERT_NE(Window(pButton), nullptr) << c.form;
    ASSERT_TRUE(Press(w, pButton));
    EXPECT_EQ(LastRequest().substr(0, LastRequest().find(' ', 4)), std::string("GET ") + c.expected)
        << c.form;
  }
}

TEST_F(WebFormsTest, AnImageButtonSendsItsFormAndWhereItWasClicked) {
  m_site.Page("/image.html",
              "<form action=/one><input name=a value=1></form>"
              "<form action=/map><input type=hidden name=b value=2>"
              "<input type=image name=go width=40 height=20 src=/b.gif></form>");
  giftest::GifSpec spec;
  spec.width = 40;
  spec.height = 20;
  spec.palette = {0xFFFFFF, 0};
  spec.pixels.assign(40 * 20, 1);
  m_site.Page("/b.gif", giftest::WriteGif(spec), "image/gif");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/image.html")));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return w.view->imageClients.empty(); }));
  CImageInputElement* pButton = nullptr;
  for (CHtmlElement* pLink : w.view->links)
    if (auto* p = dynamic_cast<CImageInputElement*>(pLink)) pButton = p;
  ASSERT_NE(pButton, nullptr);
  const int left = pButton->GetX() + pButton->m_nHSpace + pButton->m_nBorder;
  const int top = pButton->GetY() + pButton->m_nVSpace + pButton->m_nBorder - w.view->scrollY;
  Click(*w.view, POINT{left + 10, top + 5});
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(LastRequest().substr(0, LastRequest().find(' ', 4)), "GET /map?b=2&go.x=10&go.y=5");
}

TEST_F(WebFormsTest, EnterSendsOnlyTheFormOfItsField) {
  m_site.Page("/two.html",
              "<form action=/one><input name=a value=1></form>"
              "<form action=/two><input name=b value=2><input type=hidden name=c value=3></form>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/two.html")));
  ASSERT_TRUE(Enter(w, Field(w, 1)));
  EXPECT_EQ(LastRequest().substr(0, 16), "GET /two?b=2&c=3") << LastRequest();
}

TEST_F(WebFormsTest, TabWrapsAndShiftTabOnALoneFieldBeeps) {
  m_site.Page("/tab.html",
              "<form><input name=a><input type=hidden name=h><input name=b><input name=c></form>"
              "<form><input name=lone></form>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/tab.html")));
  CInputElement *a = Field(w, 0), *b = Field(w, 2), *c = Field(w, 3), *lone = Field(w, 4);
  auto tab = [&](CInputElement* pFrom, bool bShift) {
    return w.view->SendMessage(WM_WEB_FORM_TAB, bShift ? 1 : 0, reinterpret_cast<LPARAM>(Window(pFrom)));
  };
  // The fields of every form are one ring; the hidden field has no window.
  EXPECT_EQ(tab(a, false), 0);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == b->GetControl(); }));
  EXPECT_EQ(tab(lone, false), 0);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == a->GetControl(); }));
  EXPECT_EQ(tab(a, true), 0);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == lone->GetControl(); }));
  EXPECT_EQ(tab(c, true), 0);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == b->GetControl(); }));
  EXPECT_TRUE(m_script->Beeps().empty());

  // A window the view does not know beeps.
  EXPECT_EQ(w.view->SendMessage(WM_WEB_FORM_TAB, 0, 0), 1);
  EXPECT_EQ(m_script->Beeps().size(), 1u);
}

TEST_F(WebFormsTest, ALoneFieldKeepsTheFocusOnTabAndBeepsOnShiftTab) {
  m_site.Page("/lone.html", "<form><input name=only></form>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/lone.html")));
  const LPARAM field = reinterpret_cast<LPARAM>(Window(Field(w, 0)));
  EXPECT_EQ(w.view->SendMessage(WM_WEB_FORM_TAB, 0, field), 0);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == Field(w, 0)->GetControl(); }));
  EXPECT_TRUE(m_script->Beeps().empty());
  EXPECT_EQ(w.view->SendMessage(WM_WEB_FORM_TAB, 1, field), 1);
  EXPECT_EQ(m_script->Beeps().size(), 1u);
}

TEST_F(WebFormsTest, RadiosOfOneNameInTwoFormsAreOneGroup) {
  m_site.Page("/radio.html",
              "<form><input type=radio name=r value=1><input type=radio name=s value=1></form>"
              "<form><input type=radio name=r value=2></form>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/radio.html")));
  EXPECT_EQ(Field(w, 0)->firstOfGroup, 1);
  EXPECT_EQ(Field(w, 1)->firstOfGroup, 1);
  EXPECT_EQ(Field(w, 2)->firstOfGroup, 0);
}

// A button's caption as the toolkit draws it: "&&" is one '&', a lone '&'
// underlines the letter after it.
std::string Drawn(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out.toStdString();
}

TEST_F(WebFormsTest, APagesAmpersandIsShownAndTheMenusKeepTheirLetters) {
  m_site.Page("/amp.html",
              "<form action=/sent><input name=who><input type=submit value=\"Book Bed&amp;Breakfast\">"
              "<input type=reset value=\"Clear&amp;Edit\"><input type=submit value=\"&amp;File\">"
              "<input type=submit value=\"Fish &amp; Chips\"></form>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/amp.html")));

  const struct {
    int nField;
    const char* shown;
  } captions[] = {{1, "Book Bed&Breakfast"}, {2, "Clear&Edit"}, {3, "&File"}, {4, "Fish & Chips"}};
  for (const auto& c : captions) {
    auto* pButton = qobject_cast<QAbstractButton*>(AfxWidgetFromHandle(Window(Field(w, c.nField))));
    ASSERT_NE(pButton, nullptr) << c.shown;
    EXPECT_EQ(Drawn(pButton->text()), c.shown);
    EXPECT_TRUE(QKeySequence::mnemonic(pButton->text()).isEmpty()) << c.shown;
  }

  HWND hName = Window(Field(w, 0));
  ::SetFocus(hName);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == hName; }));
  for (const char* key : {"j", "a", "n", "e"})
    AfxSimulateKey(hName, static_cast<UINT>(key[0] - 'a' + 'A'), 0, key);
  auto typed = [&] {
    CString text;
    Field(w, 0)->GetControl()->GetWindowText(text);
    return text.str();
  };
  ASSERT_EQ(typed(), "jane");
  HWND hLocation = w.frame->GetUrlBox().m_hWnd;

  // Alt with a page button's letter opens the window's menu, from the form
  // or from the Location box; the form is neither sent nor reset.
  const struct {
    UINT nKey;
    HWND hFrom;
    const char* menu;
  } keys[] = {
      {'B', hName, "&Bookmarks"}, {'E', hName, "&Edit"}, {'F', hLocation, "&File"}, {'F', hName, "&File"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.menu);
    ::SetFocus(k.hFrom);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == k.hFrom; }));
    const std::string text(1, static_cast<char>(k.nKey - 'A' + 'a'));
    ASSERT_TRUE(AfxSimulateKey(k.hFrom, k.nKey, MK_ALT, text.c_str()));
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->title().toStdString(), k.menu);
    pMenu->close();
    // The offscreen screen gives the activation back to no window.
    m_main.Activate();
    testsupport::PumpFor(250);  // a request or a reset would come within it
    EXPECT_EQ(m_site.Requests().size(), 1u) << m_site.Requests().back();
    EXPECT_EQ(typed(), "jane");
  }
}

// A text area that holds one word of 256 KB, with no place to break a line,
// is shown, scrolled to its end, typed into and scrolled with the wheel in
// a small multiple of the time the same bytes in lines take (this thread's
// processor time): laying the word out cost the square of its length, and
// so did every key.
TEST_F(WebFormsTest, ATextAreaOfOneLongWordIsShownAndTypedIntoAsFastAsOneOfLines) {
  const std::string word = testsupport::OneLongWord(256 * 1024);
  std::string lines = word;
  for (size_t i = 60; i < lines.size(); i += 61) lines[i] = '\n';
  m_site.Page("/lines.html", "<form><textarea name=t rows=10 cols=40>" + lines + "</textarea></form>");
  m_site.Page("/word.html", "<form><textarea name=t rows=10 cols=40>" + word + "</textarea></form>");
  m_site.Start();
  WebWindow w = Open();
  w.frame->MDIMaximize();
  struct Cost {
    double shown = 0;     // loaded, painted, scrolled to the end and painted
    double typed = 0;     // ten keys at the end, each painted
    double scrolled = 0;  // the wheel turned ten notches up, each painted
    int rows = 0;
  };
  auto use = [&](const char* page, const std::string& text) {
    Cost cost;
    double start = testsupport::ThreadUserSeconds();
    EXPECT_TRUE(Go(w, m_site.Url(page)));
    CWnd* pField = nullptr;
    for (CHtmlElement* pElement : w.view->formElements)
      if (auto* pArea = dynamic_cast<CTextAreaElement*>(pElement)) pField = pArea->GetControl();
    if (!pField) {
      ADD_FAILURE() << "no text area on " << page;
      return cost;
    }
    w.view->UpdateWindow();
    pField->UpdateWindow();
    pField->SetFocus();
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pField; }));
    EXPECT_TRUE(testsupport::PressKeys("Ctrl+End"));
    pField->UpdateWindow();
    // Counting the rows lays every row out, in lines too.
    cost.rows = static_cast<int>(pField->SendMessage(EM_GETLINECOUNT));
    cost.shown = testsupport::ThreadUserSeconds() - start;
    start = testsupport::ThreadUserSeconds();
    for (int i = 0; i < 10; ++i) {
      EXPECT_TRUE(testsupport::TypeText("x"));
      pField->UpdateWindow();
    }
    cost.typed = testsupport::ThreadUserSeconds() - start;
    const LRESULT nBottom = pField->SendMessage(EM_GETFIRSTVISIBLELINE);
    start = testsupport::ThreadUserSeconds();
    for (int i = 0; i < 10; ++i) {
      EXPECT_TRUE(testsupport::TurnWheel(*pField, 1));
      pField->UpdateWindow();
    }
    cost.scrolled = testsupport::ThreadUserSeconds() - start;
    EXPECT_LT(pField->SendMessage(EM_GETFIRSTVISIBLELINE), nBottom) << page;
    // The keys went to the end, the text as it came.
    std::string expected;
    for (char ch : text) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    CString typed;
    pField->GetWindowText(typed);
    EXPECT_TRUE(typed.str() == expected + "xxxxxxxxxx") << page << ": " << typed.GetLength() << " bytes";
    return cost;
  };
  const Cost inLines = use("/lines.html", lines);
  const Cost inOneWord = use("/word.html", word);
  // The word is wrapped at the field's edge.
  EXPECT_GT(inOneWord.rows, 256 * 1024 / 100);
  EXPECT_LT(inOneWord.shown, 4 * inLines.shown)
      << "256 KB in lines: " << inLines.shown << " s, one word: " << inOneWord.shown << " s";
  // A key in the word lays the word out again: a key costs less than
  // showing the bytes in lines.
  EXPECT_LT(inOneWord.typed / 10, inLines.shown)
      << "256 KB in lines: " << inLines.shown << " s, ten keys in one word: " << inOneWord.typed << " s";
  // Scrolling lays nothing out again.
  EXPECT_LT(inOneWord.scrolled, inLines.shown)
      << "256 KB in lines: " << inLines.shown << " s, ten notches in one word: " << inOneWord.scrolled
      << " s";
}

// Keys typed after the wheel has turned over the page, a notch down and a
// notch up, go on into the field being typed in: with the field scrolled out
// of sight and back, on a page read whole and on one still coming in, and
// with the wheel over a list field on the page. With the page left scrolled
// until the field is out of sight, a key typed or a caret moved there
// brings the field back into sight.
TEST_F(WebFormsTest, KeysAfterTheWheelOverThePageGoOnIntoTheFieldBeingTypedIn) {
  const std::string form = "<form><input name=q><select name=s><option>one<option>two</select></form>";
  std::string lines;
  for (int i = 0; i < 150; ++i) lines += "<p>line " + std::to_string(i) + "\n";
  m_site.Page("/top.html", form + lines);
  m_site.Page("/lower.html", "<p>a<p>b<p>c<p>d<p>e" + form + lines);
  // The page still coming in: its end is held until the user's part is
  // done, however slowly the machine reads the rest.
  WebReply coming{"HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n" + form + lines};
  coming.holdAfter = coming.bytes.size();
  coming.bytes += "<p>the end";
  coming.gate = std::make_shared<testsupport::ScriptGate>();
  m_site.Reply("/coming.html", coming);
  m_site.Start();
  struct Case {
    const char* page;
    bool overList;      // the wheel turns over the list field, else over the page's text
    bool back;          // a notch up follows, else the wheel goes on until the field is out of sight
    const char* caret;  // a key that moves the caret before the typing, or none
  } const cases[] = {{"/top.html", false, true, ""},
                     {"/coming.html", false, true, ""},
                     {"/lower.html", true, true, ""},
                     {"/top.html", false, false, ""},
                     {"/top.html", false, false, "Home"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.overList ? ", over the list" : ", over the text") +
                 (c.back ? "" : ", left out of sight") + (*c.caret ? ", then " : "") + c.caret);
    WebWindow w = Open();
    w.frame->MDIMaximize();
    m_main.Activate();
    struct Seen {
      bool done = false, loading = false, outOfSight = false, shownByCaret = false;
      int scrolled = -1;
    } seen;
    CWnd* pField = nullptr;
    // Where the field is, from the part of the page the window shows.
    auto inSight = [&] {
      const int top = Field(w, 0)->GetY() - w.view->scrollY;
      return top >= 0 && top + Field(w, 0)->GetHeight() <= w.view->clientHeight;
    };
    auto outOfSight = [&] { return Field(w, 0)->GetY() + Field(w, 0)->GetHeight() <= w.view->scrollY; };
    // The user's part, once the list shows and the page can scroll.
    auto use = [&] {
      CWnd* pList = nullptr;
      for (CHtmlElement* pElement : w.view->formElements)
        if (auto* pSelect = dynamic_cast<CSelectElement*>(pElement)) pList = pSelect->GetControl();
      pField = Field(w, 0) ? Field(w, 0)->GetControl() : nullptr;
      // A page sent whole is used once it is read whole: a busy machine may
      // still be reading it when the list first shows.
      const bool bComing = std::string(c.page) == "/coming.html";
      if (seen.done || !pField || !pList || !pList->IsWindowVisible() ||
          w.view->documentHeight < 2 * w.view->clientHeight || (!bComing && !w.view->pageComplete))
        return;
      seen.done = true;
      testsupport::ClickInto(*pField);
      testsupport::TypeText("ab");
      CWnd& under = c.overList ? *pList : static_cast<CWnd&>(*w.view);
      testsupport::TurnWheel(under, -1);
      seen.scrolled = w.view->scrollY;
      if (c.back) testsupport::TurnWheel(under, 1);
      for (int n = 0; !c.back && !outOfSight() && n < 50; ++n) testsupport::TurnWheel(under, -1);
      seen.outOfSight = outOfSight();
      if (*c.caret) {
        testsupport::PressKeys(c.caret);
        seen.shownByCaret = inSight();
      }
      testsupport::TypeText("XYZ");
      seen.loading = !w.view->pageComplete;
      if (bComing) coming.gate->Open();
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, use);
    timer.start(10);
    ASSERT_TRUE(w.view->NavigateTo(m_site.Url(c.page).c_str()));
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return seen.done; }));
    timer.stop();
    EXPECT_EQ(seen.loading, std::string(c.page) == "/coming.html");
    EXPECT_GT(seen.scrolled, 0) << "the notch down scrolled the page";
    if (c.back) {
      EXPECT_EQ(w.view->scrollY, 0);
    } else {
      EXPECT_TRUE(seen.outOfSight);
      EXPECT_TRUE(inSight()) << "the field at " << Field(w, 0)->GetY() << ", the page at " << w.view->scrollY;
    }
    if (*c.caret) {
      EXPECT_TRUE(seen.shownByCaret);
    }
    EXPECT_EQ(CWnd::GetFocus(), pField);
    CString typed;
    pField->GetWindowText(typed);
    EXPECT_EQ(typed.str(), *c.caret ? "XYZab" : "abXYZ");
    ASSERT_TRUE(Settle(w));
  }
}

// Keys a text line leaves to the page, pressed with it focused: each
// pages or moves the page on from where the last left it, and the keys
// stay in the field.
TEST_F(WebFormsTest, PagingKeysInATextLineMoveThePageOnAndTheKeysStayInIt) {
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "<p>line " + std::to_string(i) + "\n";
  m_site.Page("/long.html", "<form><input name=q></form>" + lines);
  m_site.Start();
  const struct {
    const char* key;
    bool page;  // a screen at a time, else a line
  } rows[] = {{"PgDown", true}, {"Down", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    WebWindow w = Open();
    w.frame->MDIMaximize();
    ASSERT_TRUE(Go(w, m_site.Url("/long.html")));
    ASSERT_GT(w.view->documentHeight, 4 * w.view->clientHeight);
    CWnd* pField = Field(w, 0)->GetControl();
    ASSERT_TRUE(testsupport::ClickInto(*pField));
    ASSERT_TRUE(testsupport::TypeText("ab"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(testsupport::PressKeys(row.key));
    EXPECT_EQ(w.view->scrollY, 3 * (row.page ? w.view->clientHeight : w.view->lineStepY));
    EXPECT_EQ(CWnd::GetFocus(), pField);
    // What is typed goes on into the field, which comes back into sight.
    ASSERT_TRUE(testsupport::TypeText("c"));
    CString typed;
    pField->GetWindowText(typed);
    EXPECT_EQ(typed.str(), "abc");
    EXPECT_LE(w.view->scrollY, Field(w, 0)->GetY());
    w.frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !m_main.Get()->MDIGetActive(); }));
  }
}

// Keys typed into a field, then a toolbar button that takes its page away
// with it: the next keys go to the page, and Enter fetches nothing.
TEST_F(WebFormsTest, KeysAfterTheFieldsPageIsLeftByTheToolbarGoToThePageNotTheAddress) {
  m_site.Page("/a.html", "<title>A</title><form action=/formA><input name=a></form>");
  m_site.Page("/b.html", "<title>B</title><form action=/formB><input name=b></form>");
  m_site.Start();
  const struct {
    const char* what;
    UINT nID;
    const char* page;  // where the field is typed into
    const char* to;    // the page the button shows
  } rows[] = {{"Back", ID_WEB_GO_BACK, "/b.html", "/a.html"},
              {"Forward", ID_WEB_GO_FORWARD, "/a.html", "/b.html"},
              {"Reload", ID_WEB_RELOAD, "/b.html", "/b.html"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WebWindow w = Open();
    ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
    ASSERT_TRUE(Go(w, m_site.Url("/b.html")));
    if (row.nID == ID_WEB_GO_FORWARD) {
      w.view->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
      ASSERT_TRUE(Settle(w));
    }
    ASSERT_EQ(UrlOf(w.view->current), m_site.Url(row.page));
    CWnd* pField = Field(w, 0)->GetControl();
    ASSERT_TRUE(testsupport::ClickInto(*pField));
    ASSERT_TRUE(testsupport::TypeText("n"));
    // The buttons as the idle time shows them.
    w.frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    ASSERT_TRUE(testsupport::ClickToolbarButton(*w.frame, row.nID));
    ASSERT_TRUE(Settle(w));
    ASSERT_EQ(UrlOf(w.view->current), m_site.Url(row.to));
    CString address;
    w.frame->GetUrlBox().GetWindowText(address);
    const size_t nRequests = m_site.Requests().size();
    EXPECT_EQ(CWnd::GetFocus(), w.view);
    ASSERT_TRUE(testsupport::TypeText("x"));
    ASSERT_TRUE(testsupport::PressKeys("Return"));
    ASSERT_TRUE(Settle(w));
    CString addressNow;
    w.frame->GetUrlBox().GetWindowText(addressNow);
    EXPECT_EQ(addressNow.str(), address.str());
    EXPECT_EQ(m_site.Requests().size(), nRequests) << LastRequest();
    w.frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !m_main.Get()->MDIGetActive(); }));
  }
}

// Keys typed into a field of a web window, the window left for another and
// made the active one again: through the Window menu, by Ctrl+F6, or by a
// click on its caption (the windows at their own size). The keyboard is
// back in the field, the next keys go on there, and the address stays.
TEST_F(WebFormsTest, AWindowActivatedAgainGivesTheKeysBackToTheFieldTypedIn) {
  m_site.Page("/form.html", "<title>Form</title><form><input name=q></form>");
  m_site.Start();
  enum class Back { WindowMenu, CtrlF6, Caption };
  const struct {
    const char* what;
    Back back;
  } rows[] = {{"the Window menu", Back::WindowMenu},
              {"Ctrl+F6", Back::CtrlF6},
              {"a click on its caption", Back::Caption}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WebWindow typed = Open();
    ASSERT_TRUE(Go(typed, m_site.Url("/form.html")));
    WebWindow other = Open();
    if (row.back == Back::Caption) {
      for (const WebWindow* p : {&typed, &other}) p->frame->MDIRestore();
      m_main.Get()->MDICascade();
    }
    // The user's way from one window to the other.
    auto activate = [&](const WebWindow& w) {
      switch (row.back) {
        case Back::WindowMenu: {
          CMDIFrameWnd* pMain = m_main.Get();
          HMENU hWindow = pMain->GetWindowMenuPopup(::GetMenu(pMain->m_hWnd));
          ASSERT_NE(hWindow, nullptr);
          pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hWindow), 0);
          const UINT nItem = AFX_IDM_FIRST_MDICHILD + (w.frame == typed.frame ? 0 : 1);
          ASSERT_NE(::GetMenuState(hWindow, nItem, MF_BYCOMMAND), UINT(-1));
          pMain->SendMessage(WM_COMMAND, nItem);
          break;
        }
        case Back::CtrlF6:
          ASSERT_TRUE(testsupport::PressKeys("Ctrl+F6"));
          break;
        case Back::Caption:
          ASSERT_TRUE(testsupport::PressCaption(*w.frame));
          testsupport::ReleaseHeld();
          break;
      }
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return m_main.Get()->MDIGetActive() == w.frame; }));
    };
    activate(typed);
    CWnd* pField = Field(typed, 0)->GetControl();
    ASSERT_TRUE(testsupport::ClickInto(*pField));
    ASSERT_TRUE(testsupport::TypeText("ctl"));
    CString address;
    typed.frame->GetUrlBox().GetWindowText(address);
    activate(other);
    activate(typed);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pField; }));
    ASSERT_TRUE(testsupport::TypeText("MN"));
    CString text, addressNow;
    pField->GetWindowText(text);
    typed.frame->GetUrlBox().GetWindowText(addressNow);
    EXPECT_EQ(text.str(), "ctlMN");
    EXPECT_EQ(addressNow.str(), address.str());
    for (const WebWindow* p : {&other, &typed}) p->frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !m_main.Get()->MDIGetActive(); }));
  }
}

// Keys typed into a field of a maximized web window, Window > Cascade, the
// next keys: they go on into the field, not into the address.
TEST_F(WebFormsTest, TheKeysStayInTheFieldTypedInWhenTheWindowsAreCascaded) {
  m_site.Page("/form.html", "<title>Form</title><form><input name=q></form>");
  m_site.Start();
  Open();  // a window to cascade it with
  WebWindow typed = Open();
  ASSERT_TRUE(Go(typed, m_site.Url("/form.html")));
  ASSERT_TRUE(typed.frame->IsZoomed());
  CWnd* pField = Field(typed, 0)->GetControl();
  ASSERT_TRUE(testsupport::ClickInto(*pField));
  ASSERT_TRUE(testsupport::TypeText("ctl"));
  CString address;
  typed.frame->GetUrlBox().GetWindowText(address);
  m_main.Get()->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
  ASSERT_FALSE(typed.frame->IsZoomed());
  EXPECT_EQ(m_main.Get()->MDIGetActive(), typed.frame);
  EXPECT_EQ(CWnd::GetFocus(), pField);
  ASSERT_TRUE(testsupport::TypeText("MN"));
  CString text, addressNow;
  pField->GetWindowText(text);
  typed.frame->GetUrlBox().GetWindowText(addressNow);
  EXPECT_EQ(text.str(), "ctlMN");
  EXPECT_EQ(addressNow.str(), address.str());
}

}  // namespace
}  // namespace webtest
