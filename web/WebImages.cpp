// Inline images: each one comes from a local file (on a local page only),
// the disk cache or an HTTP transfer; at most kMaxImageTransfers transfers
// run at once per view, the rest wait in its queue.

#include <cstdlib>

#include "html/ImgElement.h"
#include "html/WebImage.h"
#include "net/HttpClient.h"
#include "net/HttpDate.h"
#include "net/MimeTypes.h"
#include "net/NetHooks.h"
#include "net/WholeFile.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebView.h"

namespace {

// An HTTP client whose transfer goes to an inline image instead of its
// owner's messages.
class CImageClient final : public CHttpClient, private CHttpImageReceiver {
 public:
  CImageClient(CWnd* pOwner, CWnd* pStatusWindow, CWebImage* pImage)
      : CHttpClient(pOwner, pStatusWindow), m_pImage(pImage) {
    receiver = this;
  }

 private:
  void OnData(CHttpClient* pClient, const char* pData, int nCount) override {
    m_pImage->ReceiveData(pClient, pData, nCount);
  }
  // The picture's next step may start a transfer (this picture's again, or
  // a queued one's), which may wait for the login: the view and its pictures
  // are kept until the step has returned, also when the view is closed
  // meanwhile.
  void OnDone(CHttpClient* pClient, int) override {
    CLoginWait wait(*owner);
    m_pImage->Complete(pClient->request, FALSE);
  }
  void OnError(CHttpClient* pClient, int nCode) override {
    CLoginWait wait(*owner);
    m_pImage->LoadFailed(pClient->request, nCode);
  }
  void OnRedirect(CHttpClient* pClient) override {
    CLoginWait wait(*owner);
    m_pImage->Redirect(pClient);
  }
  // The picture the disk cache holds is still the server's. Said to a
  // request for the whole picture it means the copy held, if any; without
  // one the same request would get the same answer again: the picture fails.
  void OnNotModified(CHttpClient* pClient) override {
    CLoginWait wait(*owner);
    if (!pClient->ifModifiedSince && !g_WebSettings.m_diskCache.Lookup(m_pImage->m_strUrl)) {
      m_pImage->LoadFailed(pClient->request, 304);
      return;
    }
    g_WebSettings.m_diskCache.Touch(m_pImage->m_strUrl, pClient->request.serverTime);
    m_pImage->LoadFromCache(pClient->request);
  }
  void OnAuthRequired(CHttpClient* pClient) override {
    CLoginWait wait(*owner);
    m_pImage->Authenticate(pClient);
  }

  CWebImage* m_pImage;
};

BOOL SchemeIs(const CUrl& url, const char* pszScheme) {
  return url.scheme && url.scheme.Str().CompareNoCase(pszScheme) == 0;
}

}  // namespace

BOOL CWebView::LoadInlineImage(CImgElement* pElement) {
  return pElement && LoadInlineImage(nullptr, pElement, pElement->m_strSource, 0);
}

BOOL CWebView::LoadInlineImage(CWebImage* pImage, const char* pszUrl, BOOL bBackground) {
  return LoadInlineImage(pImage, nullptr, pszUrl, bBackground ? 1 : 0);
}

BOOL CWebView::LoadInlineImage(CWebImage* pImage, CImgElement* pElement, const char* pszUrl, int nFlags) {
  if (!pszUrl || !*pszUrl) return FALSE;
  if (pElement) {
    if (CWebImage* pFound = FindImage(pszUrl)) {
      pFound->UserEntry(pElement);
      return TRUE;
    }
  }
  CWebRequest request;
  if (!ParseUrl(pszUrl, &request.url)) return FALSE;
  // Makes the view's image of the URL when none was given.
  auto adopt = [&]() {
    if (pImage) return;
    pImage = new CWebImage(this);
    images[pszUrl] = pImage;
    pImage->m_strUrl = pszUrl;
    pImage->m_bBackground = (nFlags & 1) ? TRUE : FALSE;
    if (pElement) pImage->UserEntry(pElement);
  };

  if (SchemeIs(request.url, "file")) {
    // A page from the network must not read files of this machine.
    if (!SchemeIs(current.url, "file") || !request.url.path) return FALSE;
    adopt();
    char* pBuffer = nullptr;
    long nSize = 0;
    // The address names the file as a page's does: decoded once, and a NUL
    // in it names no file.
    const CString path = DecodedPath(request.url);
    if (path.Find('\0') >= 0 || !ReadWholeFile(path, &pBuffer, &nSize)) {
      pImage->m_bLoadFailed = TRUE;
      if (pImage->m_bBackground) pImage->m_bBroken = TRUE;
      return FALSE;
    }
    pImage->m_rawData.assign(reinterpret_cast<BYTE*>(pBuffer), reinterpret_cast<BYTE*>(pBuffer) + nSize);
    std::free(pBuffer);
    pImage->m_nKind = ImageKindFromUrl(pszUrl);
    pImage->Complete(request, TRUE);
    return TRUE;
  }
  if (!SchemeIs(request.url, "http") || !request.url.host) return FALSE;

  CString referer;
  if (!pending.IsEmpty() && pending.GetUrlText(referer)) request.referer = referer;
  adopt();

  CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Lookup(pszUrl);
  if (pEntry && g_WebSettings.m_diskCache.IsFresh(*pEntry)) {
    pImage->LoadFromCache(request);
    return TRUE;
  }
  // Credentials go only to the server and realm they were given for: the
  // image's own, or those stored for the page's realm on the image's server.
  if (!pImage->GetCredentials().IsEmpty()) {
    request.credentials = pImage->GetCredentials();
  } else if (!authRealm.IsEmpty()) {
    request.realm = authRealm;
    CString key, credentials;
    request.GetCredentialsKey(key);
    if (LookupCredentials(key, credentials)) request.credentials = credentials;
  }

  if (static_cast<int>(imageClients.size()) >= kMaxImageTransfers) {
    imageQueue.push_back(CQueuedImage{request, pImage});
    return TRUE;
  }
  auto pClient = std::make_unique<CImageClient>(this, reinterpret_cast<CWnd*>(frame), pImage);
  pClient->request = request;
  if (pEntry && pEntry->serverTime) {
    pClient->ifModifiedSince = 1;
    FormatHttpDate(static_cast<time_t>(pEntry->serverTime), pClient->ifModifiedSinceDate);
  }
  CHttpClient* pRaw = pClient.get();
  imageClients.push_back(std::move(pClient));
  const int nPort = request.url.port ? request.url.port : DefaultPortOfScheme("http");
  CLoginWait wait(*this);
  ++m_nConnecting;
  const BOOL bStarted = pRaw->Connect(request.url.host, nPort);
  --m_nConnecting;
  // A closed window's pictures went with it: nothing is left to mark.
  if (wait.WindowClosed()) return TRUE;
  AskForWhatWaitedForTheLogin(FALSE);
  if (!bStarted) {
    std::erase_if(imageClients, [pRaw](const auto& p) { return p.get() == pRaw; });
    return FALSE;
  }
  return TRUE;
}

void CWebView::StartNextQueuedImage() {
  if (static_cast<int>(imageClients.size()) >= kMaxImageTransfers || imageQueue.empty()) return;
  // Taken off the queue first: the load may end at once and start the next.
  CQueuedImage next = std::move(imageQueue.front());
  imageQueue.pop_front();
  CString url;
  next.request.url.GetTextWithAnchor(url);
  if (!LoadInlineImage(next.image, nullptr, url, 0)) next.image->LoadFailed(next.request, 9);
}

void CWebView::ImageLoadFinished(const CWebRequest& request) {
  NoteImageEvent();
  // The request is the client's own when a transfer reports its end.
  for (auto it = imageClients.begin(); it != imageClients.end(); ++it) {
    if (&(*it)->request == &request) {
      imageClients.erase(it);
      break;
    }
  }
  StartNextQueuedImage();
  if (imageClients.empty() && imageQueue.empty() && !connection && !m_bParseRunning && frame &&
      frame->m_hWnd) {
    frame->RestoreStatusText(LoadDoneText());
    frame->SetProgress(0, FALSE);
  }
}

void CWebView::CancelImageLoads() {
  imageClients.clear();
  imageQueue.clear();
}
