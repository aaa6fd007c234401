// The web document's home address, and the gopher search item's question.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Dialog.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ScriptedServer.h"
#include "tests/web/WebWindowSupport.h"
#include "web/WebDoc.h"
#include "web/WebSettings.h"

namespace webtest {
namespace {

using testsupport::ScriptedServer;

// Bare host names get a scheme from their first label and a "/" path; a full address passes
// through unchanged.
TEST(WebDocTest, TheHomePageTextBecomesAnAddress) {
  struct Case {
    const char* text;
    const char* expected;  // "" for an empty address
  } const cases[] = {
      {"www.example.com/start.html", "http://www.example.com/start.html"},
      {"ftp.example.com", "ftp://ftp.example.com/"},
      {"gopher.example.com", "gopher://gopher.example.com/"},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CUrl url;
    CWebDoc::ParseHomeUrl(c.text, url);
    CString text;
    // An empty text leaves the scheme unset, so the text stays empty and matches the "" case.
    if (url.scheme) url.GetText(text);
    EXPECT_EQ(text.str(), c.expected) << c.text;
  }
}

using GopherSearchTest = WebWindowTest;

TEST_F(GopherSearchTest, TheSearchWordsFollowTheSelectorAfterATab) {
  ScriptedServer server;
  // The server expects the selector and the words joined by a tab, then answers with a one-item
  // menu ended by a lone ".".
  server.Expect("/find\tgopher holes").Send("0Found\t/f\t127.0.0.1\t70\r\n.\r\n").Close();
  server.Start();
  testsupport::DialogScript dialogs;
  dialogs.When("Gopher Searchable Index", [](CDialog& dialog) {
    dialog.SetDlgItemText(1122, "gopher holes");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
  });
  WebWindow w = Open();
  // Item type 7 in the path makes this a search, so the scripted dialog runs before any request.
  ASSERT_TRUE(Go(w, "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/7/find"));
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_TRUE(server.Finish()) << server.Report();
  // Finding the menu item's title shows the reply was read and shown.
  EXPECT_EQ(Text(*w.view).find("Found") != std::string::npos, true) << Text(*w.view);

  // Cancel asks the server nothing.
  testsupport::DialogScript cancel;
  cancel.When("Gopher Searchable Index", [](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
  ASSERT_TRUE(Go(w, "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/7/other"));
  EXPECT_TRUE(cancel.AllShown());
  // No connection means the cancelled search sent nothing to the server.
  EXPECT_EQ(w.view->connection, nullptr);
}

}  // namespace
}  // namespace webtest
