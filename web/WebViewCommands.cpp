// The view's commands: the home and search pages, history, reload, open,
// save, source, find, text only, preferences, the bookmark commands and the
// context menu's, and the idle update.

#include <algorithm>
#include <memory>
#include <string>

#include "html/ImgElement.h"
#include "html/PageCharset.h"
#include "html/TextElement.h"
#include "html/WebImage.h"
#include "net/MimeTypes.h"
#include "net/WebMessages.h"
#include "net/WebRequest.h"
#include "net/WholeFile.h"
#include "platform/core/Digest.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"
#include "web/BookmarksDlg.h"
#include "web/DocSourceDialog.h"
#include "web/SaveFileDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebConnection.h"
#include "web/WebDialogs.h"
#include "web/WebDoc.h"
#include "web/WebPrefs.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/WebWindow.h"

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
    // A load that went wrong stays said.
    frame->ShowStatusText(m_strLoadFault, 0);
  }
  return 0;
}

void CWebView::OnAddToBookmarks() {
  CString url;
  if (!current.GetUrlText(url)) return;
  if (AddPageToBookmarks(url, title) && frame) frame->RebuildBookmarksMenu();
}

void CWebView::OnGoToBookmarks() { ShowBookmarksDialog(); }

// The view's commands -----------------------------------------------------------------

namespace {

BOOL IsFileUrl(const CUrl& url) { return url.scheme && url.scheme.Str().CompareNoCase("file") == 0; }

// The local file a file: address names.
CString LocalPathOf(const CUrl& url) {
  CString path;
  PercentDecode(url.path ? url.path.Str().c_str() : "", path);
  return path;
}

// The Save dialog for what the address names: a local file proposes its
// own name ("50%41.html" stays that, a "?" in it no query), another
// address the last segment of its path.
BOOL AskSaveName(const CUrl& url, CString& name, const char* pszExtension) {
  if (IsFileUrl(url)) return SaveAsDialog(LocalPathOf(url), name, pszExtension, SavePath::ServerFile);
  return SaveAsDialog(url.path, name, pszExtension);
}

// 15728640 as "15,728,640".
CString GroupedCount(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return CString(std::move(digits));
}

// The file a picture was shown from: its local file, or its disk cache
// entry's file (looked up by its document key, or an image's address);
// empty when there is none.
CString SourceFileOf(const CUrl& url, const CString& key) {
  if (IsFileUrl(url)) return LocalPathOf(url);
  const CDiskCacheItem* pEntry =
      g_WebSettings.m_bEnableDiskCache ? g_WebSettings.m_diskCache.Find(key) : nullptr;
  return pEntry && AfxFileExists(pEntry->file) ? pEntry->file : CString();
}

// The extension the Save dialog puts on a name typed without one: a text
// page's "txt", another page's "html"; a picture's the one of its type
// (else, empty, the address's).
CString SaveExtensionOf(const CString& type) {
  CString extension;
  if (type.CompareNoCase("text/plain") == 0) return "txt";
  if (!IsInlineImageType(type)) return "html";
  ExtensionForMime(type, extension);
  return extension;
}

void CannotSaveBox() { AfxMessageBox(IDS_CANNOT_SAVE_FILE, MB_OK | MB_ICONSTOP); }

// Every web window's view hears the hint.
void UpdateAllWebViews(LPARAM lHint) {
  auto* pApp = static_cast<CSuiteAppBase*>(AfxGetApp());
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pWebTemplate : nullptr;
  if (!pTemplate) return;
  POSITION pos = pTemplate->GetFirstDocPosition();
  while (pos)
    if (CDocument* pDoc = pTemplate->GetNextDoc(pos)) pDoc->UpdateAllViews(nullptr, lHint);
}

// A page address typed without a scheme is taken as an http one.
CString WithScheme(const CString& text) {
  CUrl url;
  if (text.IsEmpty() || (ParseUrl(text, &url) && url.scheme && text.Find("://") >= 0)) return text;
  if (text.Find(':') > 0 && ParseUrl(text, &url) && url.scheme) return text;
  return "http://" + text;
}

}  // namespace

void CWebView::OnSearchPage() {
  CWebRequest request;
  if (!ParseUrl(g_WebSettings.m_strSearchPage, &request.url)) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  Navigate(request, FALSE);
}

void CWebView::OnUpdateSearchPage(CCmdUI* pCmdUI) { pCmdUI->Enable(queued.IsEmpty()); }

void CWebView::OnHistory() {
  CHistoryDialog dialog(&visitedPages, this);
  dialog.DoModal();
}

void CWebView::ClearVisitedPages() {
  if (visitedPages.size() > 1) visitedPages.erase(visitedPages.begin(), visitedPages.end() - 1);
  if (frame && frame->m_hWnd) frame->TrimUrlList();
}

void CWebView::OnReload() {
  CString key, document;
  if (IsLoading() || !KeyOf(current, key)) return;
  // The page stays shown, and stays a page, until the new copy comes (see
  // StartNewPage): a Reload that gets no answer, or is stopped, leaves it
  // as any failed load does, at its place and kept in memory when left.
  // Only its record goes, so that the copy in memory is not what comes.
  RemoveFromPageCache(key);
  // An HTTP page is asked for whole past its disk copy, which stays until
  // the answer replaces it: a server that answers Not Modified all the same
  // leaves that copy to show. Other pages are fetched again only once their
  // copy is gone.
  CWebRequest request(current);
  request.noCache = request.url.scheme && request.url.scheme.Str().CompareNoCase("http") == 0;
  if (g_WebSettings.m_bEnableDiskCache && !request.noCache && DocumentKeyOf(current, document))
    g_WebSettings.m_diskCache.Remove(document);
  // The page's images are asked for again.
  for (const auto& [url, pImage] : images)
    if (CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Find(url)) pEntry->sessionCount = 0;
  Navigate(request, TRUE);
}

void CWebView::OnUpdateIdle(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsLoading()); }

void CWebView::OnOpenFile() {
  CString filter, title;
  filter.LoadString(IDS_WEB_OPEN_FILE_FILTER);
  title.LoadString(IDS_OPEN_HTML_FILE);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return;
  CString path = dialog.GetPathName();
  path.Replace('\\', '/');
  if (path.IsEmpty() || path[0] != '/') path = "/" + path;
  Stop();
  pending = CWebRequest();
  // The address names the file picked: its path is decoded when read.
  pending.url.Set("file", "localhost", FilePathToUrlPath(path), nullptr, 0, nullptr);
  PostToSelf(WM_WEB_OPEN_LOCAL_FILE);
}

void CWebView::OnSave() {
  if (stopRequested) {
    AfxMessageBox(IDS_CANNOT_SAVE_PARTIAL_PAGE, MB_OK | MB_ICONSTOP);
    MessageBeep(MB_ICONHAND);
    return;
  }
  // What is saved is the page shown now: the window may go to another page
  // while the dialog is open.
  const std::shared_ptr<const CDocumentInput> pSource = m_pPageSource;
  const BOOL bCut = pageCut;
  if (!pSource && current.IsEmpty()) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  const CShownPicture shown = ShownPicture(current.url, ShownFileKey(), CString());
  const CString extension = SaveExtensionOf(pSource ? pSource->contentType : current.contentType);
  CString name;
  if (!AskSaveName(shown.url, name, extension.IsEmpty() ? nullptr : extension.c_str())) return;
  if (!pSource) {
    // A picture not shown whole keeps no bytes: its copy, or the picture
    // fetched again.
    SaveFrom(shown, name);
    return;
  }
  if (!WriteWholeFile(pSource->GetData(), pSource->GetLength(), name)) {
    CannotSaveBox();
    return;
  }
  // What came is all there is of a page cut short: it is said to be
  // incomplete.
  if (bCut) AfxMessageBox(IDS_SAVED_PAGE_INCOMPLETE, MB_OK | MB_ICONEXCLAMATION);
}

CString CWebView::ShownFileKey() const {
  CString key;
  DocumentKeyOf(current, key);
  return key;
}

CWebView::CShownPicture CWebView::ShownPicture(const CUrl& url, const CString& key,
                                               const CString& digest) const {
  return CShownPicture{url, key, digest, current, authRealm};
}

void CWebView::SaveFrom(const CShownPicture& picture, const CString& name) {
  const CString file = SourceFileOf(picture.url, picture.key);
  CString bytes;
  if (!file.IsEmpty() && ReadWholeFile(file, bytes)) {
    // The shared copy may have been renewed since the picture was shown
    // (a reload in another window): another picture is not saved for it.
    if (!picture.digest.IsEmpty() &&
        AfxSha256Hex(bytes.c_str(), static_cast<size_t>(bytes.GetLength())) != picture.digest) {
      AfxMessageBox(IDS_PICTURE_REPLACED, MB_OK | MB_ICONSTOP);
      return;
    }
    if (!WriteWholeFile(bytes.c_str(), bytes.GetLength(), name)) CannotSaveBox();
    return;
  }
  if (IsFileUrl(picture.url)) {
    CannotSaveBox();
    return;
  }
  // No copy is kept (the disk cache is off, or let it go): the download
  // window fetches it again into the file, when the server still has the
  // picture shown.
  auto pRequest = std::make_unique<CWebRequest>();
  pRequest->url = picture.url;
  pRequest->saveFile = name;
  pRequest->flags = WEBREQ_SAVE;
  pRequest->targetView = this;
  CString referer;
  if (!IsFileUrl(picture.page.url) && picture.page.GetUrlText(referer) && referer != picture.key)
    pRequest->referer = referer;
  if (!picture.realm.IsEmpty()) {
    pRequest->realm = picture.realm;
    CString credentialsKey, credentials;
    pRequest->GetCredentialsKey(credentialsKey);
    if (LookupCredentials(credentialsKey, credentials)) pRequest->credentials = credentials;
  }
  StartDownloadWindow(std::move(pRequest), picture.digest);
}

void CWebView::OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(!stopRequested && !IsLoading()); }

void CWebView::OnDocumentSource() {
  // Only a head of a large page is read and shown: the window answers at
  // once whatever the page's size, and File > Save keeps the whole.
  CString head, file;
  const char* pData = nullptr;
  size_t nWhole = 0;
  if (stopRequested) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  if (m_pPageSource) {
    pData = m_pPageSource->GetData();
    nWhole = static_cast<size_t>(m_pPageSource->GetLength());
  } else {
    if (current.IsEmpty()) {
      MessageBeep(MB_ICONHAND);
      return;
    }
    // A picture shown on a page of its own: its copy.
    file = SourceFileOf(current.url, ShownFileKey());
    if (file.IsEmpty() || !ReadFileHead(file, kDocSourceMostBytes + 3, head, &nWhole)) {
      AfxMessageBox(IDS_PICTURE_NOT_KEPT, MB_OK | MB_ICONSTOP);
      return;
    }
    pData = head.c_str();
  }
  size_t nShown = 0;
  // Text stops at its first NUL. The window shows the page as the page is
  // read: in its own character set.
  CString text = DocSourceHead(pData, nWhole, &nShown);
  const BOOL bUtf8 = !m_pPageSource || m_pPageSource->reading != PageReading::Windows1252;
  text = ReadAsUtf8(text.c_str(), text.GetLength(), bUtf8);
  if (nShown < nWhole) {
    CString note;
    AfxFormatString1(note, IDS_SOURCE_NOT_SHOWN, GroupedCount(nWhole - nShown));
    text += "\r\n\r\n" + note;
  }
  new CDocSourceDialog(text);
}

void CWebView::OnFind() {
  if (findDialog && findDialog->m_hWnd) {
    findDialog->SetActiveWindow();
    findDialog->BringWindowToTop();
    return;
  }
  findDialog = new CFindTextDialog(findState.pattern, this);
}

void CWebView::OnUpdateFind(CCmdUI* pCmdUI) { pCmdUI->Enable(current.url.path && !IsLoading()); }

LRESULT CWebView::OnFindNextMsg(WPARAM, LPARAM lParam) {
  auto* pDialog = reinterpret_cast<CFindTextDialog*>(lParam);
  if (!pDialog) return 0;
  if (pDialog->m_bDone) {
    findState.pattern = pDialog->m_strText;
    if (findDialog == pDialog) findDialog = nullptr;
    return 0;
  }
  const BOOL bFromStart = pDialog->m_bFromStart;
  if (FindNext(pDialog->m_strText, pDialog->m_bMatchCase, bFromStart) == -2)
    pDialog->m_bFromStart = 1;
  else if (bFromStart)
    pDialog->m_bFromStart = 0;
  pDialog->Refresh();
  return 0;
}

int CWebView::FindNext(const CString& text, BOOL bMatchCase, BOOL bFromStart) {
  if (text.IsEmpty()) return 0;
  const BOOL bResume = !bFromStart && !findState.spanned.empty() && findState.pattern == text &&
                       findState.matchCase == bMatchCase;
  CHtmlElement* pLastRun = bResume ? findState.spanned.back() : nullptr;
  const int nFoundEnd = findState.foundEnd;
  findState = CFindState(text, bMatchCase);
  findState.view = this;
  int nStart = 0;
  if (pLastRun) {
    for (int i = 0; i < elements.GetSize(); ++i) {
      if (elements.GetAt(i)->FindElement(pLastRun)) {
        nStart = i;
        findState.resumeElement = pLastRun;
        findState.foundEnd = nFoundEnd;
        break;
      }
    }
  }
  ClearSelection();
  for (int i = nStart; i < elements.GetSize(); ++i) {
    if (!elements.GetAt(i)->FindText(&findState)) continue;
    // Found: the match is shown.
    CHtmlElement* pFirst = findState.spanned.empty() ? elements.GetAt(i) : findState.spanned.front();
    CHtmlElement* pLast = findState.spanned.empty() ? elements.GetAt(i) : findState.spanned.back();
    const int nTop = pFirst->GetY();
    const int nBottom = pLast->GetY() + pLast->GetHeight();
    if (nBottom > scrollY + clientHeight || nTop < scrollY)
      ScrollToY(nTop);
    else
      InvalidateRows(nTop, nBottom);
    if (m_hWnd) UpdateWindow();
    hasSelection = 1;
    return 0;
  }
  findState.ResetMatch();
  findState.resumeElement = nullptr;
  AfxMessageBox(IDS_WEB_TEXT_NOT_FOUND, MB_OK);
  return -2;
}

void CWebView::SetInlineImages(int bInline) {
  if (g_WebSettings.m_bInlineImages == bInline) return;
  g_WebSettings.m_bInlineImages = bInline;
  PurgePageCache();
  OnReload();
  g_WebSettings.WriteAppearance();
}

void CWebView::OnTextOnly() { SetInlineImages(0); }

void CWebView::OnTextAndGraphics() { SetInlineImages(1); }

void CWebView::OnUpdateTextOnly(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsLoading());
  pCmdUI->SetCheck(g_WebSettings.m_bInlineImages == 0);
}

void CWebView::OnUpdateTextAndGraphics(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!IsLoading());
  pCmdUI->SetCheck(g_WebSettings.m_bInlineImages == 1);
}

void CWebView::OnPreferences() {
  CWebPropertySheet sheet(this, preferencesPage);
  if (sheet.DoModal() != IDOK) return;
  preferencesPage = sheet.GetActiveIndex();
  ApplyPreferences(sheet);
}

void CWebView::ApplyPreferences(CWebPropertySheet& sheet) {
  CWebSettings& s = g_WebSettings;
  const CWebAppearancePropertyPage& appearance = sheet.m_appearancePage;
  const BOOL bImagesChanged = s.m_bInlineImages != appearance.m_bInlineImages;
  const BOOL bUnderlineChanged = s.m_bUnderlinedLinks != appearance.m_bUnderlinedLinks;
  s.m_bUnderlinedLinks = appearance.m_bUnderlinedLinks;
  s.m_bInlineImages = appearance.m_bInlineImages;
  s.m_bLocationStatus = appearance.m_bLocationStatus;
  const BOOL bExpireNow = s.m_nHistoryExpiryType != 1 && appearance.m_nHistoryExpiryType == 1;
  s.m_nHistoryExpiryType = appearance.m_nHistoryExpiryType;
  s.m_nHistoryExpiryDays = appearance.m_nHistoryExpiryDays;
  if (bExpireNow) s.m_history.Expire(s.m_nHistoryExpiryDays);
  s.WriteAppearance();

  const CWebStartPropertyPage& start = sheet.m_startPage;
  const CString home = WithScheme(start.m_strHomePage);
  if (home != s.m_strHomePage) {
    WritePrivateProfileString(AfxLoadString(IDS_WEB_SECTION_START_SEARCH), "HomeModified", "1",
                              g_ProfileFile);
  }
  if (home != s.m_strHomePage) {
    // Every open web document keeps the home page parsed: give it the new one.
    auto* pApp = static_cast<CSuiteAppBase*>(AfxGetApp());
    CMultiDocTemplate* pTemplate = pApp ? pApp->m_pWebTemplate : nullptr;
    for (POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr; pos;)
      if (auto* pWebDoc = dynamic_cast<CWebDoc*>(pTemplate->GetNextDoc(pos))) pWebDoc->SetHomeUrl(home);
  }
  s.m_strHomePage = home;
  s.m_strSearchPage = WithScheme(start.m_strSearchPage);
  CWebSettings::m_bBlankPage = start.m_nStart == 1;
  s.WriteStartPages();

  const CWebColorPropertyPage& color = sheet.m_colorPage;
  const BOOL bColorsChanged = s.m_crLink != color.m_crLink || s.m_crVisitedLink != color.m_crVisitedLink ||
                              s.m_crBackground != color.m_crBackground || s.m_crText != color.m_crText ||
                              s.m_bDocumentOverride != color.m_bDocumentOverride;
  if (bColorsChanged) {
    s.m_crLink = color.m_crLink;
    s.m_crVisitedLink = color.m_crVisitedLink;
    s.m_crBackground = color.m_crBackground;
    s.m_crText = color.m_crText;
    s.m_bDocumentOverride = color.m_bDocumentOverride;
    s.WriteColors();
  }

  const CWebFontPropertyPage& font = sheet.m_fontPage;
  const BOOL bFontsChanged = s.m_strProportionalFont != font.m_strProportionalFont ||
                             s.m_strFixedFont != font.m_strFixedFont ||
                             s.m_nNormalFontPoints != font.m_nNormalFontPoints;
  if (bFontsChanged) {
    s.m_strProportionalFont = font.m_strProportionalFont;
    s.m_strFixedFont = font.m_strFixedFont;
    s.m_nNormalFontPoints = font.m_nNormalFontPoints;
    s.FreeScreenFonts();
    s.BuildFontTables();
    s.WriteFonts();
  }

  const CWebCachePropertyPage& cache = sheet.m_cachePage;
  if (cache.m_strCacheDirectory != s.m_strCacheDirectory) {
    // The old directory keeps an index of its files.
    if (s.m_bEnableDiskCache) s.m_diskCache.Save();
    s.m_strCacheDirectory = cache.m_strCacheDirectory;
    s.m_diskCache.SetDirectory(s.m_strCacheDirectory);
    s.m_diskCache.RemoveAll();
    s.m_diskCache.Load();
    s.TellSetAsideStores();
  }
  s.m_bEnableDiskCache = cache.m_bEnableDiskCache;
  s.m_nDiskCacheSize = cache.m_nDiskCacheSize;
  s.m_nMaximumMemoryPages = std::min(cache.m_nMaximumMemoryPages, 5);
  s.m_nModificationCheck = cache.m_nModificationCheck;
  s.WriteCache();

  if (bImagesChanged || bColorsChanged || bFontsChanged)
    UpdateAllWebViews(1);
  else if (bUnderlineChanged)
    UpdateAllWebViews(2);
}

// The context menu's commands -----------------------------------------------------------

CString CWebView::ContextLinkText() const {
  return LinkTarget(contextElement ? contextElement->GetAnchor() : nullptr, contextHit);
}

void CWebView::OnSaveImage() {
  auto* pImage = dynamic_cast<CImgElement*>(contextElement);
  CUrl url;
  if (!pImage || !ParseUrl(pImage->m_strSource, &url)) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  // Taken now: the window may go to another page while the dialog is open.
  const auto found = images.find(pImage->m_strSource);
  const CWebImage* pShown = found != images.end() ? found->second : nullptr;
  const CShownPicture picture =
      ShownPicture(url, pImage->m_strSource, pShown ? pShown->m_strShownDigest : CString());
  // A name typed without an extension gets the picture's kind's.
  const char* pszExtension = pShown ? ImageKindToExtension(pShown->m_nKind) : nullptr;
  CString name;
  if (!AskSaveName(url, name, pszExtension)) return;
  SaveFrom(picture, name);
}

void CWebView::OnOpenLocation() {
  if (!contextElement) return;
  const CString target = ContextLinkText();
  CAnchorRecord* pAnchor = contextElement->GetAnchor();
  auto* pImage = dynamic_cast<CImgElement*>(contextElement);
  if (target.IsEmpty() && pImage && (pImage->m_nFlags & 4)) {
    SubmitFromImageButton(contextElement);
    return;
  }
  FollowLinkText(target, pAnchor ? pAnchor->m_wGopherType : 666);
}

void CWebView::OnOpenLocationNewWindow() {
  const CString target = ContextLinkText();
  if (target.IsEmpty() || !OpenUrlInWebWindow(target, TRUE)) MessageBeep(MB_ICONHAND);
}

void CWebView::OnAddLocationToBookmarks() {
  const CString target = ContextLinkText();
  if (target.IsEmpty()) return;
  if (AddPageToBookmarks(target, target) && frame) frame->RebuildBookmarksMenu();
}

void CWebView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
