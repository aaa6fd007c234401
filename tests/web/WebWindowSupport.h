#pragma once
// The web window under test: the main window of the window tests with the
// web template (9), a program directory and profile file of its own, the
// socket table, message boxes answered by a script, the web settings as the
// engine's settings (fixed glyph metrics, a web data directory in the test's
// home), and helpers that load pages and drive the view as a user's actions
// would.

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/WebSite.h"
#include "tests/support/WindowFixture.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebView.h"

namespace webtest {

struct WebWindow {
  CWWWMDIChildWnd* frame = nullptr;
  CWebView* view = nullptr;
};

class WebWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Empties the disk cache index and the history (their files stay).
  static void ForgetWebStores();
  // The web windows open, in order.
  std::vector<CView*> Windows() const;
  // The texts of the message boxes shown since the test began.
  std::vector<std::string> Messages() const;
  // The profile file's value, or "<absent>".
  std::string ReadProfile(const char* pszSection, const char* pszKey) const;
  void WriteProfile(const char* pszSection, const char* pszKey, const char* pszValue) const;

  // A new web window (the home page is not loaded).
  WebWindow Open();
  // Goes to the address (typed into nothing: CWebView::NavigateTo) and runs
  // until the view has settled.
  bool Go(const WebWindow& w, const std::string& url);
  // Types the text into the window's address box and presses Enter, as a
  // user does (the view is not waited for).
  static void TypeAddress(const WebWindow& w, const std::string& text);
  // Posts the form data to the address as a form's submission does and runs
  // until the view has settled.
  bool Post(const WebWindow& w, const std::string& url, const std::string& data);
  // Runs until the view neither loads nor has a message of its own waiting.
  bool Settle(const WebWindow& w, int nTimeoutMs = 10000);
  // Writes a file in the test's home; its file:// address.
  std::string LocalPage(const std::string& name, const std::string& bytes);

  // The text of the page's text runs, joined by "|".
  static std::string Text(const CWebView& view);
  // The caption the window shows, as the toolkit draws it.
  static std::string Caption(const WebWindow& w);
  // The window point in the middle of the first piece of the link whose
  // URL ends with suffix; (-1, -1) when there is none.
  static POINT LinkPoint(const CWebView& view, const std::string& suffix);
  // The window point in the middle of the first link whose text is the
  // given text; (-1, -1) when there is none.
  static POINT TextPoint(const CWebView& view, const std::string& text);
  // A click of the left button at the point (window coordinates).
  static void Click(CWebView& view, POINT point);
  static std::string KeyOf(const CWebRequest& request);
  static std::string UrlOf(const CWebRequest& request);
  // The keys of the page cache, sorted.
  static std::vector<std::string> CachedKeys(const CWebView& view);

  testsupport::TempDir m_home;
  std::unique_ptr<CMessageBoxScript> m_script;
  testsupport::CTestMainWindow m_main;
  CMultiDocTemplate* m_pTemplate = nullptr;
  testsupport::WebSite m_site;

 private:
  CString m_oldExeDir, m_oldDataDir, m_oldProfile;
};

// What the screen shows of a window's client area, as last painted: the
// window system's copy of its top-level window, never painted for the
// purpose (null when the window is not on a screen).
QImage ShownOnScreen(HWND hWnd);
// What the window's client area paints now, drawn aside: the screen is left
// as it is, so ShownOnScreen equals it once the window's last change is
// painted.
QImage PaintedNow(HWND hWnd);

// What a user does in the next Save dialog: reads the name it proposes,
// goes to the folder, types a name over the proposed one (none: keeps it)
// and presses Enter. A dialog still open after that (the question about an
// existing file answered No) is cancelled.
struct SaveDialogUse {
  std::string folder, typed;
  std::function<void()> whileOpen;  // what else happens while it is open
  std::string proposed;             // what the dialog proposed
  bool stayed = false;              // Enter left the dialog open
};

void UseNextSaveDialog(SaveDialogUse& use);

}  // namespace webtest
