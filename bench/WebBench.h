#pragma once
// The start of a benchmark of web windows: a program directory of its own
// under /tmp (removed at the end), the network layer and the web settings
// over it; and one web window maximized in a main window.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BenchHome.h"
#include "net/NetApi.h"
#include "net/Url.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebDoc.h"
#include "web/WebSettings.h"
#include "web/WebView.h"

// The file: address of a local file, its path escaped as the program's own
// Open File escapes it.
inline std::string FileUrl(const std::string& path) {
  return "file://localhost" + FilePathToUrlPath(path.c_str()).str();
}

class CWebBenchHome {
 public:
  explicit CWebBenchHome(const char* pszName)
      : m_home(std::filesystem::temp_directory_path() /
               (std::string(pszName) + "." + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_home / "data");
    g_ExeDir = (m_home.string() + "/").c_str();
    g_DataDir = (m_home.string() + "/data/").c_str();
    g_ProfileFile = (m_home.string() + "/pavlune.ini").c_str();
    g_pNetApi = new CNetApi;
    g_pNetApi->LoadWinsock("wsock32.dll");
    SetEngineSettings(&g_WebSettings);
    g_WebSettings.SetWebDataDirectory((m_home.string() + "/WWW").c_str());
    g_WebSettings.GetDataDirectory();
    g_WebSettings.m_nMaximumMemoryPages = 0;
    CWebSettings::m_bBlankPage = 1;
  }
  ~CWebBenchHome() {
    SetEngineSettings(nullptr);
    delete g_pNetApi;
    g_pNetApi = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }
  CWebBenchHome(const CWebBenchHome&) = delete;
  CWebBenchHome& operator=(const CWebBenchHome&) = delete;
  const std::filesystem::path& Path() const { return m_home; }

 private:
  std::filesystem::path m_home;
};

class CWebBenchWindow {
 public:
  CWebBenchWindow(int nWidth, int nHeight) {
    m_pMain = new CMDIFrameWnd;
    m_pMain->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW, CRect(0, 0, nWidth, nHeight + 150));
    m_app.m_pMainWnd = m_pMain;
    m_pMain->ShowWindow(SW_SHOW);
    auto* pTemplate = new CMultiDocTemplate(9, RUNTIME_CLASS(CWebDoc), RUNTIME_CLASS(CWWWMDIChildWnd),
                                            RUNTIME_CLASS(CWebView));
    m_app.AddDocTemplate(pTemplate);
    CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    m_pView = static_cast<CWebView*>(pDoc->GetNextView(pos));
    Settle();
  }
  ~CWebBenchWindow() { m_pMain->DestroyWindow(); }
  CWebBenchWindow(const CWebBenchWindow&) = delete;
  CWebBenchWindow& operator=(const CWebBenchWindow&) = delete;

  // Until the view neither loads (nor, with bImages, fetches pictures) nor
  // has a message of its own waiting; or, given a limit in seconds, until
  // that has passed: then the load is stopped and the answer is false.
  bool Settle(bool bImages = false, double limitSeconds = 0) {
    auto wait = [this, bImages, limitSeconds] {
      const auto start = std::chrono::steady_clock::now();
      bool bLate = false;
      AfxRunNestedLoop([&] {
        MSG msg;
        const bool busy = m_pView->input || m_pView->connection ||
                          (bImages && (!m_pView->imageClients.empty() || !m_pView->imageQueue.empty())) ||
                          PeekMessage(&msg, m_pView->m_hWnd, 0, 0, PM_NOREMOVE | PM_NOYIELD);
        if (busy && limitSeconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limitSeconds)
          bLate = true;
        return busy && !bLate;
      });
      return !bLate;
    };
    if (wait()) return true;
    // Too late: stopped, and what the stop leaves to do is waited for once.
    m_pView->Stop();
    wait();
    return false;
  }
  // Goes to a local file and waits until it is read and laid out (false when
  // that took longer than the limit, if one is given).
  bool Navigate(const std::string& path, double limitSeconds = 0) {
    m_pView->NavigateTo(FileUrl(path).c_str());
    return Settle(false, limitSeconds);
  }
  CWebView* View() const { return m_pView; }

 private:
  class CBenchApp : public CSuiteAppBase {
   public:
    CBenchApp() : CSuiteAppBase("Wendaro") {}
  };
  CBenchApp m_app;
  CMDIFrameWnd* m_pMain = nullptr;
  CWebView* m_pView = nullptr;
};
