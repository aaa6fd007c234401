/*
 * Gives each web window test a home of its own by pointing the program directory, data directory
 * and profile file into a temporary folder. SetUp also scripts message boxes, opens the main
 * window and the socket table, and installs the web settings; TearDown undoes these steps and
 * restores the saved globals. The helpers act only through the view's messages and its navigation
 * calls, then pump the queue until Settle sees the view idle. LinkPoint and TextPoint turn a
 * link's laid-out text piece into a window point for Click. UseNextSaveDialog answers a modal save
 * dialog from a polling timer, because the dialog blocks the caller.
 */
#include "tests/web/WebWindowSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "html/TextElement.h"
#include "net/NetApi.h"
#include "net/WebRequest.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Doc.h"
#include "platform/ui/WidgetBridge.h"
#include "shell/Globals.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"
#include "web/WebConnection.h"
#include "web/WebDoc.h"
#include "web/WebSettings.h"

namespace webtest {

void WebWindowTest::SetUp() {
  // These are saved here and written back in TearDown, so later tests see the program's own paths
  // again.
  m_oldExeDir = g_ExeDir;
  m_oldDataDir = g_DataDir;
  m_oldProfile = g_ProfileFile;
  g_ExeDir = (m_home.Path() + "/").c_str();
  g_DataDir = (m_home.Path() + "/data/").c_str();
  AfxCreateDirectory(g_DataDir);
  g_ProfileFile = (m_home.Path() + "/pavlune.ini").c_str();
  // Drops profile values cached from the previous profile file before the new one is read.
  AfxFlushProfileCache();
  m_script = std::make_unique<CMessageBoxScript>();
  // A 1000 by 760 main window; the test stops here if it cannot be created.
  ASSERT_TRUE(m_main.Create(1000, 760));
  // Active, so that the keyboard focus can be given.
  m_main.Activate();
  // Created fresh for each test and deleted in TearDown, after the engine settings are released.
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  const GDI_FIXED_FONT_METRICS metrics{7, 12, 4, 0};
  GdiSetFixedFontMetrics(&metrics);
  SetEngineSettings(&g_WebSettings);
  g_WebSettings.SetWebDataDirectory((m_home.Path() + "/WWW").c_str());
  // Each test starts with empty stores in its own home, the disk cache in
  // the web data directory, checked with the server once per session.
  g_WebSettings.m_strCacheDirectory.Empty();
  g_WebSettings.GetDataDirectory();
  // Empties the disk cache index and the history left by an earlier test; their files stay.
  ForgetWebStores();
  g_WebSettings.m_bEnableDiskCache = 1;
  g_WebSettings.m_nModificationCheck = MODCHECK_ONCE_PER_SESSION;
  g_WebSettings.m_strHomePage.Empty();
  // Static, so it is set back to 0 in TearDown to keep it from reaching other tests.
  CWebSettings::m_bBlankPage = 1;
  m_pTemplate =
      m_main.AddTemplate(9, RUNTIME_CLASS(CWebDoc), RUNTIME_CLASS(CWWWMDIChildWnd), RUNTIME_CLASS(CWebView));
  // Stored on the test application as its web template.
  testsupport::TestApp().m_pWebTemplate = m_pTemplate;
}

void WebWindowTest::TearDown() {
  // The windows are destroyed while the script still answers message boxes, and before the saved
  // paths return.
  m_main.Destroy();
  m_script.reset();
  AfxFlushProfileCache();
  g_ExeDir = m_oldExeDir;
  g_DataDir = m_oldDataDir;
  g_ProfileFile = m_oldProfile;
  CWebSettings::m_bBlankPage = 0;
  g_WebSettings.m_visitedLinks.RemoveAll();
  ForgetWebStores();
  SetEngineSettings(nullptr);
  GdiSetFixedFontMetrics(nullptr);
  delete g_pNetApi;
  g_pNetApi = nullptr;
}

void WebWindowTest::ForgetWebStores() {
  g_WebSettings.m_diskCache.RemoveAll();
  g_WebSettings.m_history.RemoveAll();
}

std::vector<CView*> WebWindowTest::Windows() const {
  std::vector<CView*> views;
  // A document with no view adds nothing, so there can be fewer views than documents.
  for (CDocument* pDoc : testsupport::DocumentsOf(m_pTemplate))
    if (CView* pView = testsupport::FirstViewOf(pDoc)) views.push_back(pView);
  return views;
}

std::vector<std::string> WebWindowTest::Messages() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : m_script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

std::string WebWindowTest::ReadProfile(const char* pszSection, const char* pszKey) const {
  char buffer[512];
  // Values longer than the 511 characters the buffer holds are cut; a missing key reads
  // "<absent>".
  GetPrivateProfileString(pszSection, pszKey, "<absent>", buffer, sizeof buffer, g_ProfileFile);
  return buffer;
}

void WebWindowTest::WriteProfile(const char* pszSection, const char* pszKey, const char* pszValue) const {
  WritePrivateProfileString(pszSection, pszKey, pszValue, g_ProfileFile);
}

WebWindow WebWindowTest::Open() {
  WebWindow w;
  // A null path opens a new, untitled web document; ViewOf finds its view.
  w.view = testsupport::ViewOf<CWebView>(m_pTemplate->OpenDocumentFile(nullptr));
  // What the opening queued (the frame's layout gives the view its size).
  AfxPumpWaitingMessages();
  // When no view came, frame stays null and the EXPECT records the failure, but the window is
  // still returned.
  w.frame = w.view ? dynamic_cast<CWWWMDIChildWnd*>(w.view->GetParentFrame()) : nullptr;
  EXPECT_NE(w.frame, nullptr);
  return w;
}

bool WebWindowTest::Settle(const WebWindow& w, int nTimeoutMs) {
  CWebView* view = w.view;
  return testsupport::PumpUntil(
      [view] {
        MSG msg;
        // Idle means no input stream, no connection and no message waiting for the view's own
        // window. PM_NOREMOVE leaves such a message for the pump to handle.
        return !view->input && !view->connection &&
               !PeekMessage(&msg, view->m_hWnd, 0, 0, PM_NOREMOVE | PM_NOYIELD);
      },
      nTimeoutMs);
}

bool WebWindowTest::Go(const WebWindow& w, const std::string& url) {
  // When the view refuses the address, nothing is pumped.
  if (!w.view->NavigateTo(url.c_str())) return false;
  return Settle(w);
}

void WebWindowTest::TypeAddress(const WebWindow& w, const std::string& text) {
  CUrlComboBox& box = w.frame->GetUrlBox();
  box.SetWindowText(text.c_str());
  CWnd* pEdit = box.GetWindow(GW_CHILD);
  ASSERT_NE(pEdit, nullptr);
  // The Return key goes to the focused window, so the edit child inside the combo box is focused
  // first.
  pEdit->SetFocus();
  AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
}

bool WebWindowTest::Post(const WebWindow& w, const std::string& url, const std::string& data) {
  CWebRequest request;
  if (!ParseUrl(url.c_str(), &request.url)) return false;
  request.method = "POST";
  request.postData = data.c_str();
  request.postContentType = "application/x-www-form-urlencoded";
  // The post data is also stored as the address's extra part.
  request.url.extra = request.postData;
  request.noCache = 1;
  w.view->Navigate(request, FALSE);
  return Settle(w);
}

std::string WebWindowTest::LocalPage(const std::string& name, const std::string& bytes) {
  testsupport::WriteFileBytes(m_home.File(name), bytes);
  return "file://localhost" + m_home.File(name);
}

std::string WebWindowTest::Text(const CWebView& view) {
  std::string text;
  for (int i = 0; i < view.elements.GetSize(); ++i) {
    auto* pText = dynamic_cast<CTextElement*>(view.elements.GetAt(i));
    if (!pText) continue;
    // A separator goes between runs only, so "<p>Hello <b>there</b>" gives "Hello |there".
    if (!text.empty()) text += '|';
    text.append(pText->GetText(), static_cast<size_t>(pText->GetLength()));
  }
  return text;
}

std::string WebWindowTest::Caption(const WebWindow& w) {
  QWidget* pWidget = AfxWidgetFromHandle(w.frame->m_hWnd);
  while (pWidget && pWidget->windowTitle().isEmpty()) pWidget = pWidget->parentWidget();
  return pWidget ? pWidget->windowTitle().toStdString() : "<no caption>";
}

POINT WebWindowTest::LinkPoint(const CWebView& view, const std::string& suffix) {
  for (CHtmlElement* pLink : view.links) {
    CAnchorRecord* pAnchor = pLink->GetAnchor();
    auto* pText = dynamic_cast<CTextElement*>(pLink);
    if (!pAnchor || !pText || pText->GetPieces().empty()) continue;
    const std::string url = pAnchor->m_strUrl.str();
    // A shorter address is skipped first, because compare would get a start position past its end.
    if (url.size() < suffix.size() || url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const CTextPiece& piece = pText->GetPieces().front();
    // The point is the middle of the piece across, 4 pixels below its top, shifted by the scroll
    // to window coordinates. With left 10, right 50, top 200 and scrollY 150, this gives (30, 54).
    return POINT{(piece.left + piece.right) / 2 - view.scrollX, piece.top + 4 - view.scrollY};
  }
  return POINT{-1, -1};
}

POINT WebWindowTest::TextPoint(const CWebView& view, const std::string& text) {
  for (CHtmlElement* pLink : view.links) {
    auto* pText = dynamic_cast<CTextElement*>(pLink);
    if (!pText || !pLink->GetAnchor() || pText->GetPieces().empty() ||
        std::string(pText->GetText(), size_t(pText->GetLength())) != text)
      continue;
    const CTextPiece& piece = pText->GetPieces().front();
    return POINT{(piece.left + piece.right) / 2 - view.scrollX, piece.top + 4 - view.scrollY};
  }
  return POINT{-1, -1};
}

void WebWindowTest::Click(CWebView& view, POINT point) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  // Press and release at the same point, with the button flag set only on the press.
  view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  view.SendMessage(WM_LBUTTONUP, 0, at);
}

std::string WebWindowTest::KeyOf(const CWebRequest& request) {
  CString key;
  request.GetKeyText(key, 2048);
  return key.str();
}

std::string WebWindowTest::UrlOf(const CWebRequest& request) {
  CString url;
  request.GetUrlText(url);
  return url.str();
}

std::vector<std::string> WebWindowTest::CachedKeys(const CWebView& view) {
  std::vector<std::string> keys;
  for (const auto& [key, pRecord] : view.pageCache) keys.push_back(key.str());
  std::sort(keys.begin(), keys.end());
  return keys;
}

QImage ShownOnScreen(HWND hWnd) {
  QWidget* w = AfxClientWidgetFromHandle(hWnd);
  QWidget* top = w ? w->window() : nullptr;
  // Without a top-level window on a screen there is nothing to grab, so an empty image is
  // returned.
  if (!top || !top->screen()) return QImage();
  const QPoint at = w->mapTo(top, QPoint(0, 0));
  // Grabs the top window's screen area at the client widget's offset, so only the client area is
  // copied.
  return top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

QImage PaintedNow(HWND hWnd) {
  QWidget* w = AfxClientWidgetFromHandle(hWnd);
  return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

void UseNextSaveDialog(SaveDialogUse& use) {
  auto* timer = new QTimer;
  // The timer fires every 5 ms. Each tick does nothing until a visible modal file dialog is also
  // the active window. The dialog runs inside the caller's SendMessage, so the use object outlives
  // the ticks.
  QObject::connect(timer, &QTimer::timeout, [timer, &use] {
    auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!pDialog || !pDialog->isVisible()) return;
    // Keys go to the active window.
    if (QApplication::activeWindow() != pDialog) {
      // Only activates the dialog; the keys wait for a later tick.
      pDialog->activateWindow();
      return;
    }
    // Stopped before acting, so a failed assertion below ends the lambda without another try.
    timer->stop();
    timer->deleteLater();
    auto* pEdit = pDialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(pEdit, nullptr);
    use.proposed = pEdit->text().toStdString();
    if (use.whileOpen) use.whileOpen();
    pDialog->setDirectory(QString::fromStdString(use.folder));
    if (!use.typed.empty()) pEdit->setText(QString::fromStdString(use.typed));
    pEdit->setFocus();
    ASSERT_TRUE(testsupport::PressKeys("Return"));
    // A dialog still open after Return is rejected, which ends the modal loop.
    use.stayed = pDialog->isVisible();
    if (use.stayed) pDialog->reject();
  });
  timer->start(5);
}

}  // namespace webtest
