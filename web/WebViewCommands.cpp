// The view's commands that this window carries out itself (Stop, Back,
// Forward, the home page, the bookmark commands), its idle update, and what
// stands in for the parts not built yet: the FTP listing pages and image
// buttons of forms.

#include "net/WebMessages.h"
#include "platform/ui/MessageBox.h"
#include "shell/FtpLinkSession.h"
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
  if (!ParseUrl(g_WebSettings.m_strHomePage, &request.url) || !request.url.scheme || !request.url.host ||
      !request.url.path) {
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

LRESULT CWebView::OnFtpEvent(WPARAM wParam, LPARAM lParam) {
  if (!connection || !connection->GetFtpSession()) return 0;
  switch (static_cast<int>(wParam)) {
    case FTPLINK_LOGIN_FAILED:
      AfxMessageBox(IDS_FTP_CANNOT_LOGIN, MB_OK | MB_ICONSTOP);
      Stop();
      break;
    case FTPLINK_CLOSED:
      AfxMessageBox(IDS_FTP_CONNECTION_LOST, MB_OK | MB_ICONSTOP);
      Stop();
      break;
    case FTPLINK_PROGRESS: {
      CString text;
      text.Format("Bytes read: %lu", static_cast<unsigned long>(lParam));
      ShowStatus(text);
      break;
    }
    default:
      // Directory listings are not shown yet: the session ends here.
      AfxMessageBox(IDS_FTP_COMMAND_FAILED, MB_OK | MB_ICONSTOP);
      Stop();
      break;
  }
  return 0;
}

void CWebView::OnNotBuilt() { MessageBeep(MB_ICONHAND); }

void CWebView::OnUpdateNotBuilt(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CWebView::SubmitFromImageButton(CHtmlElement*) { MessageBeep(MB_ICONHAND); }

void CWebView::OnAddToBookmarks() {
  CString url;
  if (!current.GetUrlText(url)) return;
  if (AddPageToBookmarks(url, title) && frame) frame->RebuildBookmarksMenu();
}

void CWebView::OnGoToBookmarks() { ShowBookmarksDialog(); }
