#pragma once
// The service-window tests' common set-up: one application object for the
// test program, a main MDI frame that holds the windows a test opens through
// its document templates, and helpers that act on the windows as a user
// does (keys, dialogs answered once they are up).
//
//   testsupport::CTestMainWindow main;
//   ASSERT_TRUE(main.Create(900, 600));
//   TestApp().m_pFtpTemplate = main.AddTemplate(7, RUNTIME_CLASS(CFtpDoc), ...);
//   ...
//   main.Destroy();  // in TearDown

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/View.h"
#include "shell/SuiteAppBase.h"
#include "tests/support/ToolkitInput.h"

class CDialer;

namespace testsupport {

// The application as the service windows see it: no login, dial-up or
// launch bar of its own; a test sets what it needs below.
class CTestSuiteApp : public CSuiteAppBase {
 public:
  CTestSuiteApp() : CSuiteAppBase("Wendaro") {}
  CDialer* GetDialer() const override { return m_pDialer; }
  BOOL EnsureConnected() override { return m_bConnected; }
  // Called when a service window becomes active.
  void RebuildInternetMenu() override {
    if (onChildActivated) onChildActivated();
  }
  void OnChildCloseRefused() override { ++m_nCloseRefused; }
  // Activates the compose window (restored when minimized), or opens one,
  // as the program does.
  void ActivateSendMailWindow() override;
  void SetCloseHook(BOOL bInstall) override { closeHook.push_back(bInstall); }
  // The main status bar's panes 0 to 2, as the program last set them.
  void SetStatusPaneText(const char* pszText, int nPane) override {
    if (nPane >= 0 && nPane < 3) statusText[nPane] = pszText ? pszText : "";
  }
  void SetStatusPaneBitmap(UINT nIDBitmap, int nPane) override {
    if (nPane >= 0 && nPane < 3) statusBitmap[nPane] = nIDBitmap;
  }
  // The launch bar's size as a test sets it: none by default.
  int GetLaunchBarWidth() override { return launchBar.cx; }
  int GetLaunchBarHeight() override { return launchBar.cy; }

  // Puts back what the tests set, for the next test.
  void Reset();

  CDialer* m_pDialer = nullptr;
  BOOL m_bConnected = TRUE;
  int m_nCloseRefused = 0;
  std::function<void()> onChildActivated;
  std::vector<BOOL> closeHook;
  std::string statusText[3];
  UINT statusBitmap[3] = {};
  SIZE launchBar = {};
};

// The test program's application object, made by the first call (before any
// test runs, when a fixture's source asks for it at static initialisation).
CTestSuiteApp& TestApp();

// The main window of a window test and the templates it serves.
class CTestMainWindow {
 public:
  CTestMainWindow() = default;
  CTestMainWindow(const CTestMainWindow&) = delete;
  CTestMainWindow& operator=(const CTestMainWindow&) = delete;
  ~CTestMainWindow() { Destroy(); }

  // Makes the main MDI frame, cx x cy, shown, as the application's main
  // window; false when it could not be made.
  bool Create(int cx, int cy);
  // A template of the application (its menu resource id and classes); the
  // caller sets the application's pointer for the service.
  CMultiDocTemplate* AddTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                 CRuntimeClass* pViewClass);
  // Destroys the main window with its service windows, takes the quit
  // request its end posts (so the next test's loops run), deletes the
  // templates and puts back the application's template pointers, flags and
  // test settings. Nothing happens a second time.
  void Destroy();

  CMDIFrameWnd* Get() const { return m_pFrame; }
  HWND GetSafeHwnd() const { return m_pFrame ? m_pFrame->m_hWnd : nullptr; }
  // Makes the main window the active one, so that focus can be set.
  void Activate();

 private:
  CMDIFrameWnd* m_pFrame = nullptr;
  bool m_bTemplates = false;
};

// The first view of a document, and its parent frame, as T; null when there
// is none or it is of another class.
CView* FirstViewOf(CDocument* pDoc);
template <class T>
T* ViewOf(CDocument* pDoc) {
  return dynamic_cast<T*>(FirstViewOf(pDoc));
}
template <class T>
T* FrameOf(CDocument* pDoc) {
  CView* pView = FirstViewOf(pDoc);
  return pView ? dynamic_cast<T*>(pView->GetParentFrame()) : nullptr;
}
// The window is visible and has a size on screen.
inline bool Shown(CWnd* pWnd) {
  if (!pWnd || !pWnd->m_hWnd || !pWnd->IsWindowVisible()) return false;
  CRect rc;
  pWnd->GetWindowRect(&rc);
  return !rc.IsRectEmpty();
}
// The documents of a template, in order.
std::vector<CDocument*> DocumentsOf(CMultiDocTemplate* pTemplate);

// Another window, a plain one, opened in the main window and maximized
// behind front, which is put in front of it at its own size without being
// activated, as a window that opened quietly beside a maximized one
// stands. Null when it could not be made.
CMDIChildWnd* OpenMaximizedBehind(CTestMainWindow& main, CMDIChildWnd& front);

// A key pressed and released on a window, sent to it directly (WM_KEYDOWN,
// WM_KEYUP).
void PressKey(CWnd& wnd, UINT nKey);

// The text on the clipboard as another program pastes it (CF_TEXT), or
// "(no clipboard)".
std::string ClipboardText();

// A dialog's button pressed, as a click sends it (WM_COMMAND, BN_CLICKED).
void Click(CWnd& dialog, int nID);

// Acts on the next dialog that is up (shown and active, or the modal one), as
// the user would: from the message loop that the code showing it runs. The
// action returns false for a dialog it does not wait for, and is asked again
// about the next one; it gives up after 20 seconds.
void WhenDialogShows(std::function<bool(CWnd& dialog)> action);
// The same for the next dialog of class T.
template <class T>
void WhenDialogUp(std::function<void(T&)> action) {
  WhenDialogShows([action](CWnd& dialog) {
    T* pDlg = dynamic_cast<T*>(&dialog);
    if (!pDlg) return false;
    action(*pDlg);
    return true;
  });
}

// Saves a picture of the main window under $WENDARO_SCREENSHOT_DIR/name (a
// PNG), when that is set; the path written, or empty.
std::string SaveScreenshot(const CTestMainWindow& main, const std::string& name);

}  // namespace testsupport
