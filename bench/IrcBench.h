#pragma once
// What the chat benchmarks share: a chat session in a main window without a
// server (no ident server, no network list to fetch, no message boxes).

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "irc/IrcChanDoc.h"
#include "irc/IrcDoc.h"
#include "irc/IrcListDoc.h"
#include "irc/IrcListMdiWnd.h"
#include "irc/IrcListView.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcNetworks.h"
#include "irc/IrcViews.h"
#include "net/NetApi.h"
#include "platform/core/Profile.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

#include "bench/BenchHome.h"

using BenchTimes = std::map<std::string, double>;  // milliseconds per step

// The application of a chat benchmark: the session, channel and list
// templates over a shown main window, and the program directory, which goes
// when the bench ends.
class CIrcBench {
 public:
  // FALSE when the program directory could not be made.
  bool Start(int argc, char** argv, const char* pszName) {
    m_home = StartWindowBench(argc, argv, pszName, m_nRounds);
    if (m_home.empty()) return false;
    g_ClientVersion = "4.0";
    WritePrivateProfileString("IRC", "IdentPort", "0", g_ProfileFile);
    CStringArray blocks;
    blocks.Add("127.0.0.1 6667");
    IrcWriteNetworks(g_ExeDir + "ircnets", "4.0", "Bench,bench", blocks);
    m_boxes = std::make_unique<CMessageBoxScript>();
    g_pNetApi = new CNetApi;
    g_pNetApi->LoadWinsock("wsock32.dll");

    m_app = std::make_unique<CApp>();
    m_app->m_strLoginName = "jdoe";
    m_pMain = new CMDIFrameWnd;
    m_pMain->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 760));
    m_app->m_pMainWnd = m_pMain;
    m_pMain->ShowWindow(SW_SHOW);
    m_app->m_pIrcTemplate =
        new CMultiDocTemplate(6, RUNTIME_CLASS(CIRCDoc), RUNTIME_CLASS(CIrcMainWnd), RUNTIME_CLASS(CIRCView));
    m_app->m_pIrcChanTemplate = new CMultiDocTemplate(263, RUNTIME_CLASS(CIrcChanDoc),
                                                      RUNTIME_CLASS(CIrcChanWnd), RUNTIME_CLASS(CIRCView));
    m_app->m_pIrcListTemplate = new CMultiDocTemplate(
        6, RUNTIME_CLASS(CIrcListDoc), RUNTIME_CLASS(CIrcListMdiWnd), RUNTIME_CLASS(CIrcListView));
    m_app->AddDocTemplate(m_app->m_pIrcTemplate);
    m_app->AddDocTemplate(m_app->m_pIrcChanTemplate);
    m_app->AddDocTemplate(m_app->m_pIrcListTemplate);
    return true;
  }

  ~CIrcBench() {
    if (m_pMain) m_pMain->DestroyWindow();
    std::error_code ec;
    if (!m_home.empty()) std::filesystem::remove_all(m_home, ec);
  }

  CSuiteAppBase& App() { return *m_app; }
  int Rounds() const { return m_nRounds; }

 private:
  class CApp : public CSuiteAppBase {
   public:
    CApp() : CSuiteAppBase("Wendaro") {}
  };

  std::string m_home;
  int m_nRounds = 0;
  std::unique_ptr<CMessageBoxScript> m_boxes;
  std::unique_ptr<CApp> m_app;
  CMDIFrameWnd* m_pMain = nullptr;
};
