// What a page transfer reports to the view: the page's data and its end, the
// disk cache, the in-memory page cache, redirects, documents of a type the
// view does not show, and HTTP Basic authentication.

#include <algorithm>

#include "net/HelperLaunch.h"
#include "net/HttpClient.h"
#include "net/HttpDate.h"
#include "net/MimeTypes.h"
#include "net/NetStrings.h"
#include "net/WebHooks.h"
#include "net/WebMessages.h"
#include "net/WebRequest.h"
#include "net/WholeFile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBox.h"
#include "web/DdeServer.h"
#include "web/SaveFileDlg.h"
#include "web/ViewerSetupDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebConnection.h"
#include "web/WebDialogs.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/store/WebHelperTable.h"

namespace {

// The text after the last "." of the last segment of a URL path.
CString PathExtension(const CUrl& url) {
  const CString& path = url.path.Str();
  const int slash = path.ReverseFind('/');
  const int dot = path.ReverseFind('.');
  return dot > slash ? path.Mid(dot + 1) : CString();
}

}  // namespace

void CWebView::PostRequest(UINT message, std::unique_ptr<CWebRequest> pRequest) {
  if (!m_hWnd || !pRequest) return;
  CWebRequest* pRaw = pRequest.get();
  m_postedRequests.push_back(std::move(pRequest));
  PostMessage(message, 0, reinterpret_cast<LPARAM>(pRaw));
}

std::unique_ptr<CWebRequest> CWebView::TakePostedRequest(LPARAM lParam) {
  auto* pRaw = reinterpret_cast<CWebRequest*>(lParam);
  for (auto it = m_postedRequests.begin(); it != m_postedRequests.end(); ++it) {
    if (it->get() == pRaw) {
      std::unique_ptr<CWebRequest> pRequest = std::move(*it);
      m_postedRequests.erase(it);
      return pRequest;
    }
  }
  return nullptr;
}

// Data --------------------------------------------------------------------------------

void CWebView::CutPage(CDocumentInput& page) {
  // The page stops growing: the transfer ends, and the parse ends on what
  // it has read; the bytes it has not read yet are let go, so that a server
  // that never stops costs no more memory (a page still waiting for its
  // parse keeps what came).
  ReleaseConnection();
  if (&page == input.get() && page.position < page.GetLength()) {
    page.data.resize(static_cast<size_t>(page.position));
    page.data.shrink_to_fit();
  }
  HoldLoadFault(PageCutText());
}

CString CWebView::PageCutText() {
  CString megabytes, text;
  megabytes.Format("%d", CDocumentInput::s_nMaxBytes >> 20);
  AfxFormatString1(text, IDS_PAGE_CUT, megabytes);
  return text;
}

CString CWebView::LoadDoneText() const {
  return m_strLoadFault.IsEmpty() ? CString("Document done") : m_strLoadFault;
}

CDocumentInput* CWebView::OpenPage() const {
  if (m_pDeferredInput) return m_pDeferredInput.get();
  return input && !(m_bParseRunning && stopRequested) ? input.get() : nullptr;
}

LRESULT CWebView::OnData(WPARAM, LPARAM lParam) {
  const auto* pChunk = reinterpret_cast<const CWebDataChunk*>(lParam);
  if (!pChunk || !connection || connection->GetHttpClient() != pChunk->client) return 0;
  if (CDocumentInput* pOpen = OpenPage()) {
    if (pOpen->Append(pChunk->data, pChunk->count)) return 1;
    CutPage(*pOpen);
    return 0;
  }
  return OpenAnswer(*pChunk->client, pChunk->data, pChunk->count) ? 1 : 0;
}

BOOL CWebView::OpenAnswer(const CHttpClient& client, const char* pData, int nCount) {
  CString type = client.contentType;
  if (type.IsEmpty()) {
    const CString extension = PathExtension(pending.url);
    if (extension.IsEmpty() || !MimeForExtension(extension, type) || type.IsEmpty()) type = "text/html";
  }
  if (!IsTextType(type)) {
    pending.contentType = type;
    if (IsInlineImageType(type)) PostToSelf(WM_WEB_SHOW_IMAGE);
    Stop();
    return FALSE;
  }
  auto pInput = std::make_unique<CDocumentInput>(pData, nCount, type);
  pInput->charset = client.charset;
  if (client.headerless) pInput->keepLeadingText = 1;
  if (client.status >= 400) pInput->errorAnswer = 1;
  if (m_bParseRunning) {
    // The last page's parse has been stopped but not yet unwound.
    m_pDeferredInput = std::move(pInput);
    return TRUE;
  }
  BeginPage(std::move(pInput));
  return TRUE;
}

LRESULT CWebView::OnLoadDoneMsg(WPARAM, LPARAM lParam) {
  auto* pClient = reinterpret_cast<CHttpClient*>(lParam);
  if (pClient && (!connection || connection->GetHttpClient() != pClient)) return 0;
  OnLoadDone(pClient);
  return 0;
}

void CWebView::OnLoadDone(CHttpClient* pClient) {
  CString key;
  // A whole answer without a body is the page all the same: shown empty.
  if (pClient && !OpenPage() && !OpenAnswer(*pClient, "", 0)) return;
  if (m_pDeferredInput) {
    // The page is not current yet; it is shown once the last parse ended.
    ReleaseConnection();
    return;
  }
  if (pClient && pClient->status >= 400) {
    // The server's page about an error is no copy of the page: a copy held
    // stays, and the next visit asks the server again.
    if (DocumentKeyOf(pending, key))
      if (CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Find(key)) pEntry->sessionCount = 0;
  } else if (g_WebSettings.m_bEnableDiskCache == 1 && DocumentKeyOf(current, key)) {
    if (!pClient || pClient->headerless) {
      g_WebSettings.m_diskCache.NoteUse(key);
    } else if (input) {
      auto pItem = std::make_unique<CDiskCacheItem>();
      CString extension;
      if (!ExtensionForMime(input->contentType, extension)) extension = "htm";
      g_WebSettings.m_diskCache.NewFileName(pItem->file, extension);
      if (!pItem->file.IsEmpty()) {
        pItem->lastUse = GetTimeNow();
        pItem->serverTime = pClient->request.serverTime;
        pItem->size = static_cast<DWORD>(input->GetLength());
        pItem->SetType(input->contentType, input->charset);
        g_WebSettings.m_diskCache.Add(std::move(pItem), key, input->GetData());
      }
    }
  }
  FinishTransfer(pClient);
}

void CWebView::FinishTransfer(const CHttpClient* pClient) {
  CString url;
  if (current.GetUrlText(url)) g_WebSettings.m_history.Visit(url);
  const CString progressServer = pClient ? pClient->request.progressServer : CString();
  const int nProgressId = pClient ? pClient->request.progressId : 0;
  ReleaseConnection();
  // After the end of the input: the notification waits in a nested loop,
  // where the page's parse must be able to finish.
  if (!progressServer.IsEmpty()) WWW_EndProgress(progressServer, nProgressId);
}

LRESULT CWebView::OnConnectFailed(WPARAM, LPARAM lParam) {
  auto* pClient = reinterpret_cast<CHttpClient*>(lParam);
  if (pClient && (!connection || connection->GetHttpClient() != pClient)) return 0;
  // The client's last status text says why; it goes with the client.
  const CString fault = pClient ? CString(pClient->line) : CString();
  if (!pClient || !OpenPage()) {
    Stop();
    HoldLoadFault(fault);
    return 0;
  }
  // Held before the transfer ends: the end may let the load finish.
  HoldLoadFault(fault);
  if (m_pDeferredInput) {
    // Not current yet: shown once the last parse has ended.
    ReleaseConnection();
  } else {
    // What came is the page as far as it goes; it is no copy of the page
    // for the disk cache.
    FinishTransfer(pClient);
  }
  return 0;
}

void CWebView::HoldLoadFault(const CString& text) {
  m_strLoadFault = text;
  // Said again: the end of the load may have cleared the line meanwhile.
  if (!text.IsEmpty()) ShowStatus(text);
}

LRESULT CWebView::OnWebError(WPARAM, LPARAM lParam) {
  auto* pClient = reinterpret_cast<CHttpClient*>(lParam);
  if (pClient && (!connection || connection->GetHttpClient() != pClient)) return 0;
  const BOOL bLoop = pClient && pClient->request.redirectCount >= kMaxRedirects;
  const CString fault = bLoop ? CString(pClient->line) : CString();
  Stop();
  HoldLoadFault(fault);
  return 0;
}

LRESULT CWebView::OnConnected(WPARAM, LPARAM) {
  if (!queued.IsEmpty()) {
    const CWebRequest request(queued);
    Stop();
    Navigate(request, FALSE);
  }
  return 0;
}

LRESULT CWebView::OnRedirect(WPARAM, LPARAM lParam) {
  auto* pClient = reinterpret_cast<CHttpClient*>(lParam);
  if (!pClient || !connection || connection->GetHttpClient() != pClient) return 0;
  const CWebRequest request(pClient->request);
  CString url;
  if (pending.GetUrlText(url)) g_WebSettings.m_history.Visit(url);
  Stop();
  Navigate(request, FALSE, NavigateFrom::Page);
  return 0;
}

// The page caches -----------------------------------------------------------------------

LRESULT CWebView::OnShowCachedPage(WPARAM, LPARAM) {
  if (m_bParseRunning) {
    PostToSelf(WM_WEB_SHOW_CACHED_PAGE);
    return 0;
  }
  CString key;
  if (!KeyOf(pending, key)) return 1;
  if (!pageCache.count(key)) return 0;
  ResetDocument();
  if (pageCache.count(key)) {
    DeleteElements();
    CommitPendingRequest();
    UpdateHistoryList();
    RestoreFromPageCache();
  } else {
    // Pushed out meanwhile: fetched again.
    const CWebRequest request(pending);
    Navigate(request, FALSE);
  }
  return 0;
}

LRESULT CWebView::OnLoadFromCacheMsg(WPARAM, LPARAM lParam) {
  auto* pClient = reinterpret_cast<CHttpClient*>(lParam);
  if (pClient && (!connection || connection->GetHttpClient() != pClient)) return 0;
  // Not Modified answers a question about a copy. Said to a request for the
  // whole page (a copy without the server's time, or a Reload) it still
  // means the copy held here; without one the same request would get the
  // same answer again, so the load ends.
  if (pClient && !pClient->ifModifiedSince) {
    CString shown, held;
    if (KeyOf(pending, shown) && pageCache.count(shown)) {
      Stop();
      PostToSelf(WM_WEB_SHOW_CACHED_PAGE);
      return 0;
    }
    if (!DocumentKeyOf(pending, held) || !g_WebSettings.m_diskCache.Lookup(held)) {
      Stop();
      HoldLoadFault(AfxLoadString(IDS_HTTP_NOTHING_TO_SHOW));
      return 0;
    }
  }
  CString key;
  if (pClient && DocumentKeyOf(pending, key))
    g_WebSettings.m_diskCache.Touch(key, pClient->request.serverTime);
  if (m_bParseRunning) {
    // After the stopped parse has unwound; the transfer is over either way.
    PostToSelf(WM_WEB_LOAD_FROM_CACHE);
    return 0;
  }
  OnLoadFromCache();
  return 0;
}

void CWebView::OnLoadFromCache() {
  if (TakeGeneratedPage()) return;
  CString key, document;
  KeyOf(pending, key);
  DocumentKeyOf(pending, document);
  CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Lookup(document);
  if (!pEntry) {
    const CWebRequest request(pending);
    Navigate(request, FALSE);
    return;
  }
  const CString type = pEntry->GetType();
  const CString file = pEntry->file;
  const int nAction = GetHelperAction(type);
  if (nAction != HELPER_VIEW_IN_BROWSER || !IsInternalType(type)) {
    CWebAssociation* pViewer = g_DdeServer.FindViewer(type);
    BOOL bViewed = pViewer && (pViewer->ddeFlags & WEBREQ_DDE_VIEW_FILE) &&
                   WWW_ViewDocFile(pViewer->ddeServer, file, key, type,
                                   static_cast<int>(reinterpret_cast<intptr_t>(m_hWnd)));
    if (!bViewed) {
      CWebAssociation* pAssociation = g_WebSettings.m_helpers.Lookup(type);
      if (!pAssociation || pAssociation->action != HELPER_INVOKE_APPLICATION ||
          pAssociation->helperPath.IsEmpty()) {
        // The transfer then reports the type as unknown.
        g_WebSettings.m_diskCache.Remove(document);
        const CWebRequest request(pending);
        Navigate(request, FALSE);
        return;
      }
      LaunchHelper(pAssociation->helperPath, file);
      g_WebSettings.m_history.Visit(key);
    }
    Stop();
    MarkVisitedLinks();
    return;
  }
  if (IsTextType(type)) {
    CString data;
    if (!ReadWholeFile(file, data)) {
      g_WebSettings.m_diskCache.Remove(document);
      const CWebRequest request(pending);
      Navigate(request, FALSE);
      return;
    }
    pEntry->sessionCount =
        g_WebSettings.m_nModificationCheck == MODCHECK_ONCE_PER_SESSION ? pEntry->sessionCount + 1 : 0;
    input = std::make_unique<CDocumentInput>(data.c_str(), data.GetLength(), type);
    input->charset = pEntry->GetCharset();
    StartNewPage();
    OnLoadDone(nullptr);
    OnParse();
    return;
  }
  if (IsInlineImageType(type)) {
    pending.contentType = type;
    PostToSelf(WM_WEB_SHOW_IMAGE);
    Stop();
    return;
  }
  Stop();
  OpenLocalByKind(file);
}

// Documents the view does not show ---------------------------------------------------

LRESULT CWebView::OnUnknownType(WPARAM, LPARAM lParam) {
  auto* pClient = reinterpret_cast<CHttpClient*>(lParam);
  if (!pClient || !connection || connection->GetHttpClient() != pClient) return 0;
  auto pRequest = std::make_unique<CWebRequest>(pClient->request);
  pRequest->method = "GET";
  pRequest->postData.Empty();
  PostRequest(WM_WEB_CHOOSE_VIEWER, std::move(pRequest));
  Stop();
  return 0;
}

LRESULT CWebView::OnChooseViewerMsg(WPARAM, LPARAM lParam) {
  if (auto pRequest = TakePostedRequest(lParam)) OnChooseViewer(std::move(pRequest));
  return 0;
}

void CWebView::OnChooseViewer(std::unique_ptr<CWebRequest> pRequest) {
  const CString type = pRequest->contentType;
  if (CWebAssociation* pViewer = g_DdeServer.FindViewer(type)) {
    pRequest->progressServer = pViewer->ddeServer;
    pRequest->flags = pViewer->ddeFlags;
    pRequest->targetView = this;
    pRequest->windowId = static_cast<int>(reinterpret_cast<intptr_t>(m_hWnd));
    if (pViewer->ddeFlags & WEBREQ_DDE_QUERY_VIEWER) {
      CWebAssociation* pAssociation = g_WebSettings.m_helpers.Lookup(type);
      if (pAssociation && !pAssociation->helperPath.IsEmpty())
        pRequest->helperPath = pAssociation->helperPath;
      CString url;
      pRequest->GetUrlText(url);
      if (!WWW_QueryViewer(pViewer->ddeServer, url, type, pRequest->saveFile) &&
          pRequest->helperPath.IsEmpty())
        return;
    }
    StartDownloadWindow(std::move(pRequest));
    return;
  }
  pRequest->targetView = this;
  CWebAssociation* pAssociation = g_WebSettings.m_helpers.FindForDocument(type, PathExtension(pRequest->url));
  const int nAction = pAssociation ? pAssociation->action : HELPER_PROMPT;
  if (!pAssociation || nAction == HELPER_PROMPT ||
      (nAction == HELPER_INVOKE_APPLICATION && pAssociation->helperPath.IsEmpty())) {
    CViewerSetupDlg dialog(pRequest->url.path, this);
    dialog.m_strMimeType = type;
    if (dialog.DoModal() != IDOK || (dialog.m_strFileName.IsEmpty() && dialog.m_strApplication.IsEmpty()))
      return;
    pRequest->saveFile = dialog.m_strFileName;
    pRequest->helperPath = dialog.m_strApplication;
    pRequest->flags = dialog.m_strApplication.IsEmpty() ? WEBREQ_SAVE : WEBREQ_SAVE_AND_OPEN;
  } else if (nAction == HELPER_INVOKE_APPLICATION) {
    pRequest->helperPath = pAssociation->helperPath;
    pRequest->extensions.Append(pAssociation->extensions);
    pRequest->flags = WEBREQ_SAVE_AND_OPEN;
  } else if (nAction == HELPER_SAVE_TO_DISK) {
    CString name;
    if (!SaveAsDialog(pRequest->url.path, name, nullptr)) return;
    pRequest->saveFile = name;
    pRequest->flags = WEBREQ_SAVE;
  } else {
    pRequest->flags = WEBREQ_VIEW;
  }
  StartDownloadWindow(std::move(pRequest));
}

// Authentication ---------------------------------------------------------------------

LRESULT CWebView::OnAuthRequired(WPARAM, LPARAM lParam) {
  auto* pClient = reinterpret_cast<CHttpClient*>(lParam);
  if (!pClient || !connection || connection->GetHttpClient() != pClient) return 0;
  PostRequest(WM_WEB_ASK_CREDENTIALS, std::make_unique<CWebRequest>(pClient->request));
  // No input until the question has been answered.
  EnableWindow(FALSE);
  Stop();
  return 0;
}

LRESULT CWebView::OnAskCredentialsMsg(WPARAM, LPARAM lParam) {
  auto pRequest = TakePostedRequest(lParam);
  if (!pRequest) {
    EnableWindow(TRUE);
    return 1;
  }
  return OnAskCredentials(std::move(pRequest));
}

LRESULT CWebView::OnAskCredentials(std::unique_ptr<CWebRequest> pRequest) {
  if (m_hWnd) EnableWindow(TRUE);
  if (!pRequest->url.host) return 1;
  // Credentials belong to the server and realm that asked for them.
  CString key;
  pRequest->GetCredentialsKey(key);
  CString user;
  if (!pRequest->credentials.IsEmpty()) {
    // The server refused the ones it was sent; the user name is asked for
    // again as it was typed, most often only the password was wrong.
    const int nAnswer = AfxMessageBox(IDS_AUTH_TRY_AGAIN, MB_YESNO | MB_ICONQUESTION);
    g_WebSettings.RemoveCredentials(CredentialSpace::Http, key);
    user = CredentialsUser(pRequest->credentials);
    pRequest->credentials.Empty();
    if (nAnswer != IDYES) return 1;
  }
  CString credentials;
  if (g_WebSettings.LookupCredentials(CredentialSpace::Http, key, credentials)) {
    pRequest->credentials = credentials;
  } else {
    CUserAuthDialog dialog(this);
    dialog.m_strServer = pRequest->url.host.Str();
    dialog.m_strDocument = pRequest->realm;
    dialog.m_strUser = user;
    if (dialog.DoModal() != IDOK) return 0;
    pRequest->credentials = EncodeCredentials(dialog.m_strUser, dialog.m_strPassword);
    g_WebSettings.SetCredentials(CredentialSpace::Http, key, pRequest->credentials);
  }
  HttpFetch(*pRequest);
  authRealm = pRequest->realm;
  return 0;
}
