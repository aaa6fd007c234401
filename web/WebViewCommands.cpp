// The view's commands that this window carries out itself (Stop, Back,
// Forward, the home page, the bookmark commands) and its idle update.

#include "net/WebMessages.h"
#include "platform/ui/MessageBox.h"
#include "web/BookmarksDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebConnection.h"
#include "web/WebSettings.h"
#include "web/WebStandIns.h"
#include "web/WebStrings.h"
#include "web/WebView.h"

void CWebView::OnHomePage() {
  // The home page setting, as the web document keeps it parsed.
  if (g_WebSettings.m_strHomePage.IsEmpty()) return;
  CWebRequest request;
  if (const auto* pDoc = dynamic_cast<const CWebDoc*>(GetDocument())) {
    request.url = pDoc->GetHomeUrl();
  } else {
    CWebDoc::ParseHomeUrl(g_WebSettings.m_strHomePage, request.url);
  }
  if (!request.url.scheme || !request.url.host || !request.url.path) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  Navigate(request, FALSE);
}

void CWebView::OnHomePageCmd() { OnHomePage(); }

LRESULT CWebView::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (!frame || !frame->m_hWnd) return 0;
  CQVAnimationButton& animation = frame->GetAnimationButton();
  if (IsBusy()) {
    frame->StartAnimation();
  } else if (animation.IsAnimating()) {
    frame->StopAnimation();
    frame->ShowStatusText("", 0);
  }
  return 0;
}

void CWebView::OnNotBuilt() { MessageBeep(MB_ICONHAND); }

void CWebView::OnUpdateNotBuilt(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CWebView::OnAddToBookmarks() {
  CString url;
  if (!current.GetUrlText(url)) return;
  if (AddPageToBookmarks(url, title) && frame) frame->RebuildBookmarksMenu();
}

void CWebView::OnGoToBookmarks() { ShowBookmarksDialog(); }
