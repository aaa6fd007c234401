#include "web/SaveFileDlg.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "net/GopherClient.h"
#include "net/HelperLaunch.h"
#include "net/HttpClient.h"
#include "net/HttpDate.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "net/Url.h"
#include "net/WebMessages.h"
#include "net/WebRequest.h"
#include "net/WholeFile.h"
#include "platform/core/Digest.h"
#include "platform/core/Home.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/FileKind.h"
#include "shell/Services.h"
#include "web/DdeServer.h"
#include "web/DownloadStrings.h"
#include "web/FtpLogin.h"
#include "web/WebConnection.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/store/MapDiskCache.h"
#include "web/store/WebHelperTable.h"

namespace {

// The Stop command of the web window, which the download window answers too.
constexpr UINT kStopCommand = 33315;

CString BaseName(const CString& path) { return AfxPathBaseName(path); }

BOOL HasExtension(const CString& path) { return BaseName(path).Find('.') >= 0; }

DWORD FileSize(const CString& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path.str(), error);
  if (error) return 0;
  return size > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                  : static_cast<DWORD>(size);
}

// Takes the name for this download: a new, empty file (never an existing
// one, so no other writer of the cache directory gets the same name).
std::vector<CSaveFileDlg*>& OpenWindows() {
  static std::vector<CSaveFileDlg*> windows;
  return windows;
}

BOOL ReserveFile(const CString& path) {
  std::FILE* f = std::fopen(path, "wbx");
  if (!f) return FALSE;
  std::fclose(f);
  return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSaveFileDlg, CDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_COMMAND(kStopCommand, OnStop)
ON_MESSAGE(WM_WEB_STATUS_TEXT, OnStatusText)
ON_MESSAGE(WM_WEB_PROGRESS, OnIgnored)
ON_MESSAGE(WM_WEB_CONNECTED, OnIgnored)
ON_MESSAGE(WM_WEB_UNKNOWN_TYPE, OnIgnored)
ON_MESSAGE(WM_WEB_DATA, OnData)
ON_MESSAGE(WM_WEB_LOAD_DONE, OnLoadDone)
ON_MESSAGE(WM_WEB_CONNECT_FAILED, OnTransferFailed)
ON_MESSAGE(WM_WEB_AUTH_REQUIRED, OnConnectFailed)
ON_MESSAGE(WM_WEB_ERROR, OnReadError)
ON_MESSAGE(WM_WEB_LOAD_FROM_CACHE, OnNotModified)
ON_MESSAGE(WM_WEB_STOPPED, OnReadError)
ON_MESSAGE(WM_WEB_REDIRECT, OnRedirect)
ON_MESSAGE(WM_WEB_FTP_EVENT, OnFtpEvent)
ON_MESSAGE(WM_WEB_GOPHER_FAILED, OnGopherFailed)
ON_MESSAGE(WM_WEB_GOPHER_DONE, OnGopherDone)
END_MESSAGE_MAP()

CSaveFileDlg::CSaveFileDlg(std::unique_ptr<CWebRequest> pRequest)
    : CDialog(IDD_SAVE_FILE), m_pRequest(std::move(pRequest)) {
  if (!m_pRequest) m_pRequest = std::make_unique<CWebRequest>();
  m_pRequest->GetDocumentKeyText(m_strAddress, 2048);
  m_pRequest->GetUrlText(m_strShownAddress);
  CMapDiskCache& cache = g_WebSettings.m_diskCache;
  m_pItem = std::make_unique<CDiskCacheItem>();
  const CDiskCacheItem* pEntry = cache.Find(m_strAddress);
  if (pEntry && cache.IsOwnFile(pEntry->file)) {
    // The document's cache file is written anew.
    m_pItem->file = pEntry->file;
  } else {
    CString extension;
    if (m_pRequest->extensions.GetSize() > 0) {
      extension = m_pRequest->extensions[0];
    } else if (const CWebAssociation* pAssociation =
                   g_WebSettings.m_helpers.Lookup(m_pRequest->contentType)) {
      if (pAssociation->extensions.GetSize() > 0) extension = pAssociation->extensions[0];
    }
    cache.NewFileName(m_pItem->file, extension);
    m_bReservedCacheFile = !m_pItem->file.IsEmpty() && ReserveFile(m_pItem->file);
  }
  if (m_pRequest->saveFile.IsEmpty()) m_pRequest->saveFile = m_pItem->file;
  m_pItem->lastUse = GetTimeNow();
  m_pItem->mimeType = m_pRequest->contentType;
  m_strHelper = m_pRequest->helperPath;
  m_pRequest->handlerWindow = this;
  CWnd* pParent = m_pRequest->targetView ? m_pRequest->targetView : AfxGetMainWnd();
  m_hTargetView = m_pRequest->targetView ? m_pRequest->targetView->GetSafeHwnd() : nullptr;
  if (!Create(IDD_SAVE_FILE, pParent)) TRACE("The download window could not be made\n");
  m_dwStart = GetTickCount();
  OpenWindows().push_back(this);
}

CSaveFileDlg::~CSaveFileDlg() {
  std::erase(OpenWindows(), this);
  // The transfer reports to this window: it goes first.
  m_pConnection.reset();
  m_pFtpFile.reset();
  if (m_bReservedCacheFile && m_pItem) std::remove(m_pItem->file);
  if (!m_strCheckFile.IsEmpty()) std::remove(m_strCheckFile);
}

void CSaveFileDlg::SaveOnlyWithDigest(const CString& digest) {
  m_strDigest = digest;
  if (digest.IsEmpty() || !m_strCheckedTarget.IsEmpty()) return;
  m_strCheckedTarget = m_pRequest->saveFile;
  // An HTTP client writes the body to the save file as it comes.
  if (m_pRequest->url.scheme.Str().CompareNoCase("http") != 0) return;
  CString temp;
  if (!AfxCreateTempFile(nullptr, "check-", nullptr, temp)) temp.Empty();
  m_strCheckFile = temp;
  m_pRequest->saveFile = temp;
}

BOOL CSaveFileDlg::IsDocumentWanted(const void* pData, size_t nSize) const {
  if (m_strDigest.IsEmpty() || AfxSha256Hex(pData, nSize) == m_strDigest) return TRUE;
  AfxMessageBox(IDS_PICTURE_REPLACED, MB_OK | MB_ICONSTOP);
  return FALSE;
}

void CSaveFileDlg::SaveCheckedBody(const CString& body) {
  CString bytes;
  if (!ReadWholeFile(body, bytes)) {
    AfxMessageBox(IDS_CANNOT_SAVE_FILE, MB_OK | MB_ICONSTOP);
    return;
  }
  if (!IsDocumentWanted(bytes.c_str(), static_cast<size_t>(bytes.GetLength()))) return;
  if (!WriteWholeFile(bytes.c_str(), bytes.GetLength(), m_strCheckedTarget))
    AfxMessageBox(IDS_CANNOT_SAVE_FILE, MB_OK | MB_ICONSTOP);
}

BOOL CSaveFileDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  ShowFields();
  if (m_pRequest->showProgress) ShowWindow(SW_SHOW);
  return TRUE;
}

void CSaveFileDlg::PostNcDestroy() { delete this; }

std::vector<CSaveFileDlg*> CSaveFileDlg::GetOpenWindows() { return OpenWindows(); }

// Starting --------------------------------------------------------------------------

BOOL CSaveFileDlg::Start() {
  m_dwStart = GetTickCount();
  if (!m_hWnd) return FALSE;
  // A DDE client's CancelProgress reaches this window (as Stop).
  if (m_pRequest->progressId) g_DdeServer.SetProgressWindow(static_cast<DWORD>(m_pRequest->progressId), this);
  // Refused before a name is asked or a server reached, as the browser
  // refuses it; a redirect comes here again.
  if (!CanAskFor(m_pRequest->url)) {
    Fail(IDS_INVALID_WEB_ADDRESS);
    return FALSE;
  }
  const CString scheme = m_pRequest->url.scheme.Str();
  if (scheme.CompareNoCase("http") == 0) {
    // The body cannot be checked before it is written: no file to write it to.
    if (!m_strDigest.IsEmpty() && m_strCheckFile.IsEmpty()) {
      Fail(IDS_CANNOT_SAVE_FILE);
      return FALSE;
    }
    return StartHttp();
  }
  if (scheme.CompareNoCase("ftp") == 0) return StartFtp();
  if (scheme.CompareNoCase("gopher") == 0) return StartGopher();
  Fail(IDS_DOWNLOAD_UNKNOWN_PROTOCOL);
  return FALSE;
}

BOOL CSaveFileDlg::StartHttp() {
  m_pConnection = std::make_unique<CWebConnection>(CWebConnection::Http, this, this);
  if (!m_pRequest->postData.IsEmpty()) m_pRequest->method = "POST";
  CHttpClient* pClient = m_pConnection->GetHttpClient();
  pClient->request = *m_pRequest;
  const CUrl& url = m_pRequest->url;
  const int nPort = url.port ? url.port : DefaultPortOfScheme("http");
  CLoginWait wait(*this);
  if (!url.host || !pClient->Connect(url.host, nPort)) {
    if (!wait.WindowClosed()) Fail(IDS_DOWNLOAD_CANNOT_CONNECT);
    return FALSE;
  }
  return TRUE;
}

BOOL CSaveFileDlg::StartFtp() {
  m_pConnection = std::make_unique<CWebConnection>(CWebConnection::Ftp, this, this);
  CWebFtpSession* pSession = m_pConnection->GetFtpSession();
  if (!pSession) {
    Fail(IDS_CANNOT_CONNECT_FTP);
    return FALSE;
  }
  pSession->request = *m_pRequest;
  CString host, user, password;
  CString name;
  if (!GetFtpLogin(this, m_pRequest->url.host.Str(), host, user, password) ||
      !SaveAsDialog(DecodedPath(m_pRequest->url), name, nullptr, SavePath::ServerFile)) {
    Close();
    return FALSE;
  }
  m_pRequest->saveFile = name;
  pSession->request.saveFile = name;
  m_pFtpFile = std::make_unique<CAtomicFileWriter>(name);
  if (!m_pFtpFile->Open()) {
    Fail(IDS_CANNOT_SAVE_FILE);
    return FALSE;
  }
  // The port the address names (21 when it names none).
  const int nPort = m_pRequest->url.port ? m_pRequest->url.port : DefaultPortOfScheme("ftp");
  CLoginWait wait(*this);
  if (!pSession->session->Open(this, WM_WEB_FTP_EVENT, host, user, password, nPort)) {
    if (!wait.WindowClosed()) Fail(IDS_CANNOT_CONNECT_FTP);
    return FALSE;
  }
  return TRUE;
}

BOOL CSaveFileDlg::StartGopher() {
  m_pConnection = std::make_unique<CWebConnection>(CWebConnection::Gopher, this, this);
  m_pConnection->GetRequest()->Assign(*m_pRequest);
  const CUrl& url = m_pRequest->url;
  const int nPort = url.port ? url.port : DefaultPortOfScheme("gopher");
  CLoginWait wait(*this);
  if (!url.host || !m_pConnection->GetGopherClient()->Connect(url.host, nPort)) {
    if (!wait.WindowClosed()) Fail(IDS_CANNOT_CONNECT_GOPHER);
    return FALSE;
  }
  return TRUE;
}

// Ending ---------------------------------------------------------------------------

void CSaveFileDlg::Fail(UINT nIDPrompt) {
  AfxMessageBox(nIDPrompt, MB_OK | MB_ICONSTOP);
  Close();
}

void CSaveFileDlg::FailWrite(const CString& path) {
  CString text;
  text.Format(IDS_HTTP_CANNOT_WRITE, path.c_str());
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
  Close();
}

void CSaveFileDlg::Close() {
  if (m_hWnd) PostMessage(WM_CLOSE);
}

void CSaveFileDlg::OnOK() { Close(); }

void CSaveFileDlg::OnCancel() { Close(); }

void CSaveFileDlg::OnStop() { Close(); }

void CSaveFileDlg::OnClose() {
  CleanUp();
  DestroyWindow();
}

void CSaveFileDlg::OnDestroy() {
  // A DDE progress program's cancel must not reach a closed window.
  g_DdeServer.ForgetWindow(this);
  // The transfer ends with the window (the web window that owns it may have
  // closed), also while Start waits for the login: it then starts nothing.
  m_pConnection.reset();
  CDialog::OnDestroy();
}

void CSaveFileDlg::CleanUp() {
  if (m_pConnection) {
    EndProgress();
    m_pConnection.reset();
  }
  // An unfinished FTP file; the HTTP client removed its own with itself.
  m_pFtpFile.reset();
  if (m_bReservedCacheFile && m_pItem) std::remove(m_pItem->file);
  m_bReservedCacheFile = FALSE;
  m_pItem.reset();
  if (!m_strCheckFile.IsEmpty()) std::remove(m_strCheckFile);
  m_strCheckFile.Empty();
}

void CSaveFileDlg::EndProgress() {
  if (!m_pRequest->progressServer.IsEmpty())
    WWW_EndProgress(m_pRequest->progressServer, m_pRequest->progressId);
}

// What the window shows -------------------------------------------------------------

CString FormatElapsed(DWORD dwMilliseconds) {
  const DWORD seconds = dwMilliseconds / 1000;
  CString text;
  text.Format("%.2lu:%.2lu:%.2lu", static_cast<unsigned long>(seconds / 3600),
              static_cast<unsigned long>(seconds / 60 % 60), static_cast<unsigned long>(seconds % 60));
  return text;
}

void CSaveFileDlg::ShowFields() {
  if (!m_hWnd) return;
  SetDlgItemText(IDC_SAVE_FILE_ADDRESS, m_strShownAddress);
  SetDlgItemText(IDC_SAVE_FILE_STATUS, m_strStatus);
  SetDlgItemText(IDC_SAVE_FILE_ELAPSED, m_strElapsed);
  SetDlgItemText(IDC_SAVE_FILE_HELPER, m_strHelper);
}

LRESULT CSaveFileDlg::OnStatusText(WPARAM, LPARAM lParam) {
  if (lParam) m_strStatus = reinterpret_cast<const char*>(lParam);
  m_strElapsed = FormatElapsed(GetTickCount() - m_dwStart);
  ShowFields();
  return 0;
}

LRESULT CSaveFileDlg::OnIgnored(WPARAM, LPARAM) { return 0; }

// The body goes to the save file; a client that offers it here is told to
// stop.
LRESULT CSaveFileDlg::OnData(WPARAM, LPARAM) { return 0; }

// HTTP -------------------------------------------------------------------------------

BOOL CSaveFileDlg::IsCurrentHttpClient(LPARAM lParam) const {
  return lParam && m_pConnection && m_pConnection->GetHttpClient() == reinterpret_cast<CHttpClient*>(lParam);
}

LRESULT CSaveFileDlg::OnConnectFailed(WPARAM, LPARAM lParam) {
  if (!IsCurrentHttpClient(lParam)) return 0;
  AfxMessageBox(IDS_DOWNLOAD_LOGIN_REFUSED, MB_OK | MB_ICONSTOP);
  EndProgress();
  Close();
  return 0;
}

LRESULT CSaveFileDlg::OnTransferFailed(WPARAM wParam, LPARAM lParam) {
  if (!IsCurrentHttpClient(lParam)) return 0;
  // Once connected, neither the server nor the login failed: the box says
  // what did, as the status line does (a reply cut short or damaged, a
  // server gone silent).
  if (!reinterpret_cast<const CHttpClient*>(lParam)->connected || m_strStatus.IsEmpty())
    return OnConnectFailed(wParam, lParam);
  AfxMessageBox(m_strStatus, MB_OK | MB_ICONSTOP);
  EndProgress();
  Close();
  return 0;
}

LRESULT CSaveFileDlg::OnReadError(WPARAM, LPARAM lParam) {
  if (lParam && !IsCurrentHttpClient(lParam)) return 0;
  // A full disk or a file that cannot be made is the disk's fault: the box
  // names the file, as the status line does.
  if (lParam && reinterpret_cast<const CHttpClient*>(lParam)->saveFailed) {
    FailWrite(m_pRequest->saveFile);
    return 0;
  }
  Fail(IDS_DOWNLOAD_CANNOT_READ);
  return 0;
}

// The download asks for the whole file, so Not Modified brings nothing to
// save, and asking again would bring the same answer.
LRESULT CSaveFileDlg::OnNotModified(WPARAM, LPARAM lParam) {
  if (!IsCurrentHttpClient(lParam)) return 0;
  Fail(IDS_DOWNLOAD_NOTHING_TO_SAVE);
  return 0;
}

LRESULT CSaveFileDlg::OnRedirect(WPARAM, LPARAM lParam) {
  if (!IsCurrentHttpClient(lParam)) return 0;
  // The client's request is the one to go on with: the new address, the
  // redirects counted so far (so a loop ends), credentials only for the
  // server they were given for, and a POST turned GET without its data.
  const CWebRequest& next = m_pConnection->GetHttpClient()->request;
  *m_pRequest = next;
  if (m_pRequest->method.CompareNoCase("POST") != 0) m_pRequest->postData.Empty();
  m_pRequest->handlerWindow = this;
  // The client is freed once this notification has returned.
  m_pConnection.reset();
  Start();
  return 0;
}

LRESULT CSaveFileDlg::OnLoadDone(WPARAM, LPARAM lParam) {
  if (!IsCurrentHttpClient(lParam)) return 0;
  const CHttpClient* pClient = m_pConnection->GetHttpClient();
  EndProgress();
  const CString saved = m_pRequest->saveFile;
  const CString type = pClient->contentType.IsEmpty() ? m_pRequest->contentType : pClient->contentType;
  if (m_pItem) {
    m_pItem->size = pClient->received > std::numeric_limits<DWORD>::max()
                        ? std::numeric_limits<DWORD>::max()
                        : static_cast<DWORD>(pClient->received);
    m_pItem->mimeType = type;
    m_pItem->serverTime = pClient->request.serverTime;
    EnterInCache(saved);
  }
  if (!m_strShownAddress.IsEmpty()) g_WebSettings.m_history.Visit(m_strShownAddress);
  if (!m_strCheckFile.IsEmpty()) {
    // Saved only when it is what the user was shown.
    SaveCheckedBody(saved);
    m_pRequest->saveFile.Empty();
    Close();
    return 0;
  }
  const int flags = m_pRequest->flags;
  if (flags & WEBREQ_SAVE_AND_OPEN) {
    LaunchHelper(m_pRequest->helperPath, saved);
  } else if (flags & WEBREQ_DDE_VIEW_FILE) {
    const int nWindowId = m_pRequest->windowId ? m_pRequest->windowId
                                               : static_cast<int>(reinterpret_cast<intptr_t>(m_hTargetView));
    if (!WWW_ViewDocFile(m_pRequest->progressServer, saved, m_strAddress, type, nWindowId))
      LaunchHelper(m_pRequest->helperPath, saved);
  } else if (flags & WEBREQ_VIEW) {
    OpenWithViewers(saved);
  }
  m_pRequest->saveFile.Empty();
  Close();
  return 0;
}

void CSaveFileDlg::EnterInCache(const CString& saved) {
  CMapDiskCache& cache = g_WebSettings.m_diskCache;
  const CString cacheFile = m_pItem->file;
  // From here the cache file is the entry's, or removed with it.
  m_bReservedCacheFile = FALSE;
  if (!cache.Enter(std::move(m_pItem), m_strAddress)) {
    std::remove(cacheFile);
    return;
  }
  if (saved != cacheFile && !CopyFileData(saved, cacheFile)) cache.Remove(m_strAddress);
}

void CSaveFileDlg::OpenWithViewers(const CString& file) {
  const CShellServices& services = ShellServices();
  CString command;
  const int nKind = services.getFileKind ? services.getFileKind(file, command) : FILEKIND_NONE;
  if (nKind < 0) {
    AfxMessageBox(IDS_DOWNLOAD_UNKNOWN_IMAGE, MB_OK | MB_ICONSTOP);
    return;
  }
  // The file opener opens the program's own kinds at once; a file for an
  // outside program goes there only when the user agrees, and a program
  // is never run.
  if (services.openFile) services.openFile(file, nKind, command);
}

// FTP --------------------------------------------------------------------------------

LRESULT CSaveFileDlg::OnFtpEvent(WPARAM wParam, LPARAM lParam) {
  CWebFtpSession* pSession = m_pConnection ? m_pConnection->GetFtpSession() : nullptr;
  if (!pSession) return 0;
  switch (static_cast<int>(wParam)) {
    case FTPLINK_LOGGED_IN:
      if (!m_pFtpFile ||
          !pSession->session->Retrieve(DecodedPath(m_pRequest->url), m_pFtpFile->GetTempPath(), FALSE))
        Fail(IDS_FTP_COMMAND_FAILED);
      break;
    case FTPLINK_LOGIN_FAILED:
      Fail(IDS_FTP_CANNOT_LOGIN);
      break;
    case FTPLINK_DONE:
      FinishFtp();
      break;
    case FTPLINK_FAILED:
      Fail(IDS_FTP_COMMAND_FAILED);
      break;
    case FTPLINK_PROGRESS: {
      CString text;
      text.Format("Bytes read: %lu", static_cast<unsigned long>(lParam));
      OnStatusText(0, reinterpret_cast<LPARAM>(text.c_str()));
      break;
    }
    case FTPLINK_CLOSED:
      AfxMessageBox(IDS_FTP_CONNECTION_LOST, MB_OK | MB_ICONSTOP);
      CleanUp();
      break;
    default:
      break;
  }
  return 0;
}

void CSaveFileDlg::FinishFtp() {
  EndProgress();
  const CString saved = m_pRequest->saveFile;
  if (!m_strDigest.IsEmpty()) {
    CString bytes;
    if (!m_pFtpFile || !ReadWholeFile(m_pFtpFile->GetTempPath(), bytes)) {
      Fail(IDS_CANNOT_SAVE_FILE);
      return;
    }
    if (!IsDocumentWanted(bytes.c_str(), static_cast<size_t>(bytes.GetLength()))) {
      Close();
      return;
    }
  }
  const BOOL bSaved = m_pFtpFile && m_pFtpFile->Commit();
  m_pFtpFile.reset();
  if (!bSaved) {
    Fail(IDS_CANNOT_SAVE_FILE);
    return;
  }
  const BOOL bText = !HasExtension(saved) && IsTextFile(saved);
  if (m_pItem) {
    m_pItem->size = FileSize(saved);
    m_pItem->mimeType = bText ? "text/plain" : "application/octet-stream";
    EnterInCache(saved);
  }
  if (!m_strShownAddress.IsEmpty()) g_WebSettings.m_history.Visit(m_strShownAddress);
  if (HasExtension(saved)) {
    OpenWithViewers(saved);
  } else if (bText && ShellServices().openFile) {
    ShellServices().openFile(saved, FILEKIND_TEXT, CString());
  }
  m_pRequest->saveFile.Empty();
  Close();
}

// Gopher -----------------------------------------------------------------------------

LRESULT CSaveFileDlg::OnGopherFailed(WPARAM, LPARAM) {
  if (m_pConnection && m_pConnection->GetGopherClient()) Close();
  return 0;
}

LRESULT CSaveFileDlg::OnGopherDone(WPARAM, LPARAM) {
  CGopherClient* pClient = m_pConnection ? m_pConnection->GetGopherClient() : nullptr;
  if (!pClient) return 0;
  EndProgress();
  const char* pData = pClient->GetData();
  const long nSize = pClient->GetSize();
  // The name is the one the Save dialog asked about, its extension put on
  // there: nothing is added here.
  const CString target = m_strCheckFile.IsEmpty() ? m_pRequest->saveFile : m_strCheckedTarget;
  if (!IsDocumentWanted(pData, static_cast<size_t>(nSize))) {
    Close();
    return 0;
  }
  if (!WriteWholeFile(pData, nSize, target)) {
    FailWrite(target);
    return 0;
  }
  OpenWithViewers(target);
  if (!m_strShownAddress.IsEmpty()) g_WebSettings.m_history.Visit(m_strShownAddress);
  m_pRequest->saveFile.Empty();
  Close();
  return 0;
}

// Starting from the browser -----------------------------------------------------------

BOOL StartDownloadWindow(std::unique_ptr<CWebRequest> pRequest, const CString& digest) {
  if (!pRequest) return FALSE;
  auto* pWindow = new CSaveFileDlg(std::move(pRequest));
  if (!pWindow->m_hWnd) {
    delete pWindow;
    AfxMessageBox(IDS_CANNOT_SAVE_FILE, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  pWindow->SaveOnlyWithDigest(digest);
  return pWindow->Start();
}
