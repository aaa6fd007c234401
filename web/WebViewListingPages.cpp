// The pages the view makes itself: FTP directory listings, gopher menus and
// gopher text files. Each goes into the disk cache (when it is on) under its
// address and is then shown from memory, as a page from the disk cache is.

#include "net/GopherClient.h"
#include "net/HttpDate.h"
#include "net/NetStrings.h"
#include "net/Url.h"
#include "net/WebMessages.h"
#include "net/WebRequest.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBox.h"
#include "shell/FtpLinkSession.h"
#include "web/SaveFileDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebConnection.h"
#include "web/WebListings.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"

namespace {

// The steps of the view's FTP session.
enum FtpStep { kFtpLoggingIn = 1, kFtpChangingDir = 2, kFtpListing = 3 };

// The $TYPE of the links of a listing page.
constexpr short kFtpItemFile = 2;
constexpr short kFtpItemDirectory = 3;

}  // namespace

// Showing a generated page ---------------------------------------------------------

BOOL CWebView::ShowGeneratedPage(const CWebRequest& request, CString data, const char* pszType,
                                 const char* pszExtension, const CString& fault) {
  CString url, key, document;
  if (!request.GetUrlText(url) || !KeyOf(pending, key) || !DocumentKeyOf(request, document)) return FALSE;
  // What came of a reply cut short is no copy of the item.
  if (g_WebSettings.m_bEnableDiskCache == 1 && fault.IsEmpty()) {
    auto pItem = std::make_unique<CDiskCacheItem>();
    g_WebSettings.m_diskCache.NewFileName(pItem->file, pszExtension);
    if (pItem->file.IsEmpty()) return FALSE;
    pItem->lastUse = GetTimeNow();
    pItem->size = static_cast<DWORD>(data.GetLength());
    pItem->mimeType = pszType;
    if (!g_WebSettings.m_diskCache.Add(std::move(pItem), document, data.c_str())) return FALSE;
    if (CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Find(document)) pEntry->sessionCount = 1;
  }
  g_WebSettings.m_history.Visit(url);
  m_pGenerated = std::make_unique<GeneratedPage>(GeneratedPage{key, std::move(data), pszType, fault});
  PostToSelf(WM_WEB_LOAD_FROM_CACHE);
  return TRUE;
}

BOOL CWebView::TakeGeneratedPage() {
  if (!m_pGenerated) return FALSE;
  std::unique_ptr<GeneratedPage> pPage = std::move(m_pGenerated);
  CString key;
  if (!KeyOf(pending, key) || key != pPage->key) return FALSE;
  input = std::make_unique<CDocumentInput>(pPage->data.c_str(), pPage->data.GetLength(), pPage->type);
  StartNewPage();
  if (!pPage->fault.IsEmpty()) HoldLoadFault(pPage->fault);
  OnLoadDone(nullptr);
  OnParse();
  return TRUE;
}

// FTP ---------------------------------------------------------------------------------

LRESULT CWebView::OnFtpEvent(WPARAM wParam, LPARAM lParam) {
  if (connection && connection->GetFtpSession()) OnFtpSessionEvent(static_cast<int>(wParam), lParam);
  return 0;
}

void CWebView::OnFtpSessionEvent(int nCode, LPARAM lValue) {
  CWebFtpSession& ftp = *connection->GetFtpSession();
  CFtpLinkSession& session = *ftp.session;
  // The address keeps the path as written; the server is asked for it decoded.
  const CString path = DecodedPath(ftp.request.url);
  switch (nCode) {
    case FTPLINK_LOGGED_IN:
      if (ftp.request.itemType == kFtpItemDirectory || ftp.request.itemType == kFtpItemFile) {
        session.SetDirectoryOk(ftp.request.itemType == kFtpItemDirectory);
        ftp.state = kFtpChangingDir;
      } else {
        ftp.state = kFtpLoggingIn;
      }
      [[fallthrough]];
    case FTPLINK_DONE:
      switch (ftp.state) {
        case kFtpLoggingIn:
          ShowStatus(AfxLoadString(IDS_NNTP_WAITING_FOR_RESPONSE));
          if (path == "/") {
            ftp.state = kFtpListing;
            if (!session.List("")) FtpSessionFailed(IDS_FTP_COMMAND_FAILED, CString());
          } else {
            ftp.state = kFtpChangingDir;
            if (!session.ChangeDirOnly(path.IsEmpty() ? CString("/") : path))
              FtpSessionFailed(IDS_FTP_COMMAND_FAILED, CString());
          }
          break;
        case kFtpChangingDir:
          ShowStatus("Waiting for listing...");
          if (session.GetDirectoryOk()) {
            ftp.state = kFtpListing;
            if (!session.ChangeDir(path.IsEmpty() ? CString("/") : path, TRUE))
              FtpSessionFailed(IDS_FTP_COMMAND_FAILED, CString());
          } else {
            auto pCopy = std::make_unique<CWebRequest>(ftp.request);
            pCopy->targetView = this;
            ShowStatus("");
            Stop();
            StartDownloadWindow(std::move(pCopy));
          }
          break;
        case kFtpListing:
          ShowStatus("Listing...Done.");
          WriteFtpListing();
          break;
        default:
          break;
      }
      break;
    case FTPLINK_LOGIN_FAILED:
      FtpSessionFailed(IDS_FTP_CANNOT_LOGIN, CString());
      break;
    case FTPLINK_FAILED:
      FtpSessionFailed(IDS_FTP_COMMAND_FAILED, session.GetFailureText());
      break;
    case FTPLINK_CLOSED:
      FtpSessionFailed(IDS_FTP_CONNECTION_LOST, CString());
      break;
    case FTPLINK_PROGRESS: {
      CString text;
      text.Format("Bytes read: %lu", static_cast<unsigned long>(lValue));
      ShowStatus(text);
      break;
    }
    default:
      break;
  }
}

void CWebView::FtpSessionFailed(UINT nBoxText, const CString& reason) {
  AfxMessageBox(nBoxText, MB_OK | MB_ICONSTOP);
  Stop();
  // The status line would otherwise keep the step the session was at.
  HoldLoadFault(reason.IsEmpty() ? AfxLoadString(nBoxText) : reason);
}

BOOL CWebView::WriteFtpListing() {
  if (!connection || !connection->GetFtpSession()) return FALSE;
  CWebFtpSession& ftp = *connection->GetFtpSession();
  const CFtpLinkSession& session = *ftp.session;
  const CString directory = ftp.request.url.path ? DecodedPath(ftp.request.url) : CString("/");
  CString page =
      MakeFtpListingPage(directory, session.GetListingCount(),
                         [&session](int i) -> const CFtpApiListEntry& { return session.GetListingEntry(i); });
  return ShowGeneratedPage(ftp.request, std::move(page), "text/html", "htm");
}

// Gopher --------------------------------------------------------------------------------

LRESULT CWebView::OnGopherDoneMsg(WPARAM, LPARAM lParam) {
  if (connection && connection->GetGopherClient() == reinterpret_cast<CGopherClient*>(lParam)) OnGopherDone();
  return 0;
}

LRESULT CWebView::OnGopherFailedMsg(WPARAM, LPARAM lParam) {
  if (connection && connection->GetGopherClient() == reinterpret_cast<CGopherClient*>(lParam))
    OnGopherFailed();
  return 0;
}

void CWebView::OnGopherFailed() {
  const CGopherClient* pClient = connection ? connection->GetGopherClient() : nullptr;
  const CString fault = pClient ? CString(pClient->statusText) : CString();
  // What came of a menu or text cut short is shown, as a page cut short is.
  if (pClient && pClient->GetSize() > 0 && WriteGopherReply(fault)) return;
  Stop();
  HoldLoadFault(fault);
}

void CWebView::OnGopherDone() {
  // Nothing to show: the transfer ends here (the client goes once its
  // notification has returned).
  if (!WriteGopherReply(CString())) Stop();
}

BOOL CWebView::WriteGopherReply(const CString& fault) {
  const short type = connection->GetGopherClient()->request.itemType;
  if (type == '0') return WriteGopherText(fault);
  if (type == '1' || type == '7') return WriteGopherMenu(fault);
  return FALSE;
}

BOOL CWebView::WriteGopherMenu(const CString& fault) {
  const CGopherClient& client = *connection->GetGopherClient();
  const CWebRequest& request = client.request;
  size_t nSize = static_cast<size_t>(client.GetSize());
  // The unfinished last line of a menu cut short could name a wrong
  // selector, host or port: only whole lines are shown.
  if (!fault.IsEmpty())
    while (nSize > 0 && client.GetData()[nSize - 1] != '\n' && client.GetData()[nSize - 1] != '\r') --nSize;
  CString page = MakeGopherMenuPage(request.url.host, request.url.path, client.GetData(), nSize);
  return ShowGeneratedPage(request, std::move(page), "text/html", "htm", fault);
}

BOOL CWebView::WriteGopherText(const CString& fault) {
  const CGopherClient& client = *connection->GetGopherClient();
  const long nSize = client.GetSize();
  if (nSize < 4) return FALSE;
  // The end mark goes; a text whose server closed without one keeps all.
  const long nText = CGopherClient::IsReplyComplete(client.GetData(), nSize) ? nSize - 3 : nSize;
  return ShowGeneratedPage(client.request, CString(client.GetData(), static_cast<int>(nText)), "text/plain",
                           "txt", fault);
}
