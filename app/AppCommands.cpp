// The commands of the application's message map: the service windows,
// connecting, File Open, the provider's pages, the settings sheets, Minimize
// All and the About box.

#include "app/AppCommands.h"

#include "app/AboutDlg.h"
#include "app/FileOpener.h"
#include "app/LoginDlg.h"
#include "app/SuiteApp.h"
#include "ftp/FtpMDIChildWnd.h"
#include "irc/IrcText.h"
#include "mail/ui/Mailboxes.h"
#include "mail/ui/OpenMailboxDlg.h"
#include "net/LoginSettings.h"
#include "net/SettingsGeneric.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "shell/ExternalBrowser.h"
#include "shell/FileKind.h"
#include "shell/Globals.h"
#include "shell/ProviderConfig.h"
#include "shell/ShellStrings.h"
#include "web/WebWindow.h"

namespace {

// The provider file's values are read up to this length.
constexpr int kProviderValueMax = 127;

// The frame of the document's first view, or null.
CFrameWnd* FirstFrame(CDocument* pDoc) {
  POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
  return pView ? pView->GetParentFrame() : nullptr;
}

CDocument* FirstDocument(CDocTemplate* pTemplate) {
  POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr;
  return pos ? pTemplate->GetNextDoc(pos) : nullptr;
}

// Calls fn with the parent frame of every view of every document, once per
// view: a frame with panes comes once for each.
template <class Fn>
void ForEachViewFrame(CWinApp& app, Fn fn) {
  for (POSITION posTemplate = app.GetFirstDocTemplatePosition(); posTemplate;) {
    CDocTemplate* pTemplate = app.GetNextDocTemplate(posTemplate);
    for (POSITION posDoc = pTemplate->GetFirstDocPosition(); posDoc;) {
      CDocument* pDoc = pTemplate->GetNextDoc(posDoc);
      for (POSITION posView = pDoc->GetFirstViewPosition(); posView;) {
        if (CFrameWnd* pFrame = pDoc->GetNextView(posView)->GetParentFrame()) fn(pFrame);
      }
    }
  }
}

// What OpenDocumentFile hands back for a file it opened by its kind: no
// document is made, yet the caller must see success.
CDocument& OpenedByKind() {
  static CDocument mark;
  return mark;
}

}  // namespace

int CountViews(CDocument* pDoc) {
  int nViews = 0;
  for (POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr; pos; pDoc->GetNextView(pos)) ++nViews;
  return nViews;
}

CString GetProviderPageUrl(UINT nCommand, const char* pszProviderFile) {
  CString country = ReadProviderCountry(pszProviderFile, kProviderValueMax);
  switch (nCommand) {
    case ID_MESSAGE_OF_THE_DAY:
      return ReadProviderValue(country, "motd", country == "uk" ? kDefaultMotdPageUk : kDefaultMotdPage,
                               kProviderValueMax, pszProviderFile);
    case ID_SESSION_SUMMARY:
    case ID_ACCOUNT_INFORMATION:
      return ReadProviderValue(country, "userinfo", kDefaultUserInfoPage, kProviderValueMax, pszProviderFile);
    default:
      return CString();
  }
}

BEGIN_MESSAGE_MAP(CSuiteApp, CWinApp)
ON_COMMAND(ID_INTERNET_EMAIL, OnInternetEmail)
ON_COMMAND(ID_INTERNET_NEWS, OnInternetNews)
ON_COMMAND(ID_INTERNET_WEB, OnInternetWeb)
ON_COMMAND(ID_INTERNET_TELNET, OnInternetTelnet)
ON_COMMAND(ID_INTERNET_FTP, OnInternetFtp)
ON_COMMAND(ID_INTERNET_IRC, OnInternetIrc)
ON_COMMAND(ID_FILE_CONNECT, OnFileConnect)
ON_UPDATE_COMMAND_UI(ID_FILE_CONNECT, OnUpdateFileConnect)
ON_COMMAND(ID_DISCONNECT, OnDisconnect)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_MESSAGE_OF_THE_DAY, OnMessageOfTheDay)
ON_COMMAND(ID_SESSION_SUMMARY, OnSessionSummary)
ON_COMMAND(ID_ACCOUNT_INFORMATION, OnAccountInformation)
ON_COMMAND(ID_COMMUNICATION_SETTINGS, OnCommunicationSettings)
ON_COMMAND(ID_APPLICATION_ASSOCIATION, OnApplicationAssociation)
ON_COMMAND(ID_WINDOW_MINIMIZE_ALL, OnWindowMinimizeAll)
ON_UPDATE_COMMAND_UI(ID_WINDOW_MINIMIZE_ALL, OnUpdateWindowMinimizeAll)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

// Service windows.

void CSuiteApp::OpenServiceWindow(CMultiDocTemplate* pTemplate, int nMaxViews) {
  if (!pTemplate) return;
  CDocument* pDoc = FirstDocument(pTemplate);
  if (!pDoc) {
    pTemplate->OpenDocumentFile(nullptr);
    return;
  }
  if (nMaxViews > 0 && CountViews(pDoc) >= nMaxViews) {
    MessageBeep(MB_ICONHAND);
    AfxMessageBox(IDS_IRC_TOO_MANY_WINDOWS, MB_OK | MB_ICONSTOP);
    return;
  }
  if (CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, nullptr))
    pTemplate->InitialUpdateFrame(pFrame, pDoc);
}

void CSuiteApp::OnInternetEmail() {
  if (!m_pGetMailTemplate) return;
  // There is one mail window at most: an existing one comes forward.
  auto bringForward = [this] {
    CDocument* pDoc = FirstDocument(m_pGetMailTemplate);
    if (!pDoc) return false;
    // Activating restores a minimized window; a maximized layout stays.
    if (CFrameWnd* pFrame = FirstFrame(pDoc)) pFrame->ActivateFrame();
    return true;
  };
  if (bringForward()) return;
  if (ReadVerify(1) != 0 || ReadBoxCount() > 1) {
    COpenMailboxDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK) return;
    // The choice ran a message loop, in which another request may have
    // opened the window.
    if (bringForward()) return;
  }
  m_pGetMailTemplate->OpenDocumentFile(nullptr);
}

void CSuiteApp::OnInternetNews() { OpenServiceWindow(m_pNewsTemplate, kMaxNewsViews); }

// Each FTP window is a document of its own, which asks for its host; the
// window limit counts them.
void CSuiteApp::OnInternetFtp() { OpenFtpWindow(nullptr); }

void CSuiteApp::OnInternetTelnet() { OpenServiceWindow(m_pTelnetTemplate, 0); }

void CSuiteApp::OnInternetWeb() { CreateWebWindow(FALSE); }

void CSuiteApp::OnInternetIrc() {
  if (!m_pIrcTemplate) return;
  CDocument* pDoc = FirstDocument(m_pIrcTemplate);
  if (!pDoc) {
    m_pIrcTemplate->OpenDocumentFile(nullptr);
    return;
  }
  // Off line the server window has nothing to show.
  if (!m_pDialer) return;
  if (CFrameWnd* pFrame = FirstFrame(pDoc)) pFrame->ActivateFrame();
}

// Connecting.

void CSuiteApp::OnFileConnect() {
  if (m_pLoginDlg) {
    // The item is greyed meanwhile, but the launch bar or a queued command
    // may still ask: a second login dialog would orphan the first.
    m_pLoginDlg->BringWindowToTop();
    return;
  }
  if (!m_pDialer) {
    StartConnect();
    return;
  }
  if (AfxMessageBox(IDS_CONFIRM_DISCONNECT, MB_YESNO | MB_ICONQUESTION) == IDYES) Disconnect();
}

void CSuiteApp::OnUpdateFileConnect(CCmdUI* pCmdUI) {
  pCmdUI->SetText(AfxLoadString(m_pDialer ? IDS_MENU_DISCONNECT : IDS_MENU_CONNECT));
  pCmdUI->Enable(m_pLoginDlg == nullptr);
}

void CSuiteApp::OnDisconnect() { Disconnect(); }

// Files.

void CSuiteApp::OnFileOpen() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  AfxLoadString(IDS_OPEN_FILE_FILTER), m_pMainWnd);
  dlg.m_ofn.nFilterIndex = static_cast<DWORD>(m_nOpenFilterIndex);
  if (dlg.DoModal() != IDOK) return;
  m_nOpenFilterIndex = static_cast<int>(dlg.m_ofn.nFilterIndex);
  CString path = dlg.GetPathName();
  CFileOpener opener;
  CString command;
  int nKind = opener.GetFileKind(path, command);
  if (nKind < 0) {
    ShowUnknownFileKind(path);
    return;
  }
  opener.OpenFile(path, nKind, command);
  AddToRecentFileList(path);
}

CDocument* CSuiteApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  CString path(lpszFileName ? lpszFileName : "");
  CFileOpener opener;
  CString command;
  int nKind = opener.GetFileKind(path, command);
  if (nKind < 0) {
    ShowUnknownFileKind(path);
    return nullptr;
  }
  opener.OpenFile(path, nKind, command);
  return &OpenedByKind();
}

// The provider's pages.

void CSuiteApp::OpenProviderPage(UINT nCommand) {
  CString url = GetProviderPageUrl(nCommand, g_ExeDir + g_ProviderFileName);
  if (!url.IsEmpty()) OpenUrlInChosenBrowser(url, FALSE);
}

void CSuiteApp::OnMessageOfTheDay() { OpenProviderPage(ID_MESSAGE_OF_THE_DAY); }

void CSuiteApp::OnSessionSummary() { OpenProviderPage(ID_SESSION_SUMMARY); }

void CSuiteApp::OnAccountInformation() { OpenProviderPage(ID_ACCOUNT_INFORMATION); }

// Settings.

void CSuiteApp::OnCommunicationSettings() {
  CLoginSettings sheet(AfxLoadString(IDS_COMMUNICATION_SETTINGS), m_pMainWnd);
  sheet.DoModal();
}

void CSuiteApp::OnApplicationAssociation() {
  CSettingsGeneric sheet(AfxLoadString(IDS_APPLICATION_ASSOCIATION), m_pMainWnd);
  sheet.DoModal();
}

// Windows.

void CSuiteApp::OnWindowMinimizeAll() {
  ForEachViewFrame(*this, [](CFrameWnd* pFrame) { pFrame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); });
}

void CSuiteApp::OnUpdateWindowMinimizeAll(CCmdUI* pCmdUI) {
  BOOL bAny = FALSE;
  ForEachViewFrame(*this, [&bAny](CFrameWnd* pFrame) {
    if (!pFrame->IsIconic()) bAny = TRUE;
  });
  pCmdUI->Enable(bAny);
}

void CSuiteApp::OnAppAbout() {
  CAboutDlg dlg(m_pMainWnd);
  dlg.DoModal();
}
