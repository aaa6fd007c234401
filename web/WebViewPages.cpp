// Replacing the page shown, the in-memory page cache, the title, the pages
// visited, the Back/Forward list and the remembered scroll positions.

#include <algorithm>

#include "html/HtmlElement.h"
#include "html/WebImage.h"
#include "net/HttpDate.h"
#include "net/Url.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBox.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebView.h"

namespace {

// Titles longer than this are cut and end in "...".
constexpr int kMaxTitle = 124;

// An image worth keeping with a cached page: it has its picture, or it
// failed and shows the broken-image picture. One still loading is not.
BOOL KeepsPicture(CWebImage* pImage) {
  return pImage->GetDib() || pImage->m_bBroken || pImage->m_bLoadFailed;
}

}  // namespace

CAnchorRecord* CWebView::AnchorOf(CHtmlElement* pElement) {
  return pElement ? pElement->GetAnchor() : nullptr;
}

CWebPageRecord* CWebView::ShownRecord() {
  CString key;
  if (!KeyOf(current, key)) return nullptr;
  auto it = pageCache.find(key);
  return it == pageCache.end() ? nullptr : it->second.get();
}

// Replacing the page -----------------------------------------------------------------

// The page is laid out again from its top: nothing measured is kept.
void CWebView::LayOutAnew() {
  ResetScrollState();
  SetDocumentHeight(0);
  SetDocumentWidth(0);
  relayout = 1;
  InvalidateBottoms();
  inputComplete = 0;
}

void CWebView::ResetDocument() {
  if (pageComplete) {
    // A page cut short, or the server's page about an error, is not kept
    // among the last pages as if it were the page: shown again, it is asked
    // for again.
    if (!pageCut && !errorPage) MoveToPageCache();
    pageComplete = 0;
  }
  pageCut = 0;
  errorPage = 0;
  m_pPageSource.reset();
  m_bPicturePage = 0;
  title.Empty();
  backgroundUrl.Empty();
  backgroundColor = g_WebSettings.m_crBackground;
  textColor = g_WebSettings.m_crText;
  linkColor = g_WebSettings.m_crLink;
  visitedLinkColor = g_WebSettings.m_crVisitedLink;
  CreateColorObjects();
  baseUrl = CUrl();
  hasSelection = 0;
  m_nSelFirst = m_nSelLast = -1;
  findState = CFindState();
  // Nothing may point into the page that goes.
  pressedLink = nullptr;
  contextElement = nullptr;
  contextHit = CHitRecord();
  DeleteElements();
  ClearImageMaps();
  LayOutAnew();
  ShowStatus("");
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CWebView::DeleteElements() {
  // No transfer may go on into an image that goes.
  CancelImageLoads();
  CWebPageRecord* pRecord = ShownRecord();
  if (!pRecord) {
    for (int i = 0; i < elements.GetSize(); ++i) delete elements.GetAt(i);
    anchors.clear();
  }
  // Images the record does not hold are the view's.
  for (auto& [url, pImage] : images)
    if (!pRecord || pRecord->images.find(url) == pRecord->images.end()) delete pImage;
  elements.RemoveAll();
  links.clear();
  formElements.clear();
  images.clear();
  InvalidateBottoms();
}

void CWebView::ClearImageMaps() { imageMaps.RemoveAll(); }

void CWebView::ClearScrollPositions() { scrollPositions.clear(); }

void CWebView::ResetScrollState() {
  unitY = unitX = 1;
  lineStepY = 2 * g_WebSettings.GetLineHeight(nullptr);
  lineStepX = g_WebSettings.GetAveCharWidth(nullptr);
  CString key;
  if (KeyOf(current, key)) scrollPositions[key] = scrollY;
  scrollY = 0;
  if (KeyOf(pending, key)) {
    auto it = scrollPositions.find(key);
    if (it != scrollPositions.end()) scrollY = it->second;
  }
  documentHeight = documentWidth = scrollX = rangeY = rangeX = thumbX = 0;
  thumbY = scrollY / unitY;
}

// The page cache --------------------------------------------------------------------

void CWebView::MoveToPageCache() {
  CString key;
  if (elements.GetSize() == 0 || g_WebSettings.m_nMaximumMemoryPages <= 0 || current.IsEmpty() ||
      !KeyOf(current, key))
    return;
  CancelImageLoads();
  auto it = pageCache.find(key);
  if (it != pageCache.end()) {
    // The page came from the cache: its record keeps it; images loaded since
    // join it when they have their picture. The record's own images are not
    // touched (a broken one among them is still the record's).
    CWebPageRecord& record = *it->second;
    record.lastUse = GetTimeNow();
    record.order = ++m_nPageSequence;
    // A picture shown whole since keeps its bytes with the record too.
    if (m_pPageSource) record.source = m_pPageSource;
    for (auto& [url, pImage] : images) {
      if (record.images.count(url)) continue;
      if (KeepsPicture(pImage)) {
        record.images[url] = pImage;
      } else {
        delete pImage;
      }
    }
    for (int i = 0; i < elements.GetSize(); ++i) elements.GetAt(i)->DiscardLayout();
  } else {
    while (!pageCache.empty() && static_cast<int>(pageCache.size()) >= g_WebSettings.m_nMaximumMemoryPages) {
      auto oldest = std::min_element(pageCache.begin(), pageCache.end(), [](const auto& a, const auto& b) {
        if (a.second->lastUse != b.second->lastUse) return a.second->lastUse < b.second->lastUse;
        return a.second->order < b.second->order;
      });
      pageCache.erase(oldest);
    }
    auto pRecord = std::make_unique<CWebPageRecord>();
    pRecord->lastUse = GetTimeNow();
    pRecord->order = ++m_nPageSequence;
    for (int i = 0; i < elements.GetSize(); ++i) {
      CHtmlElement* pElement = elements.GetAt(i);
      pElement->DiscardLayout();
      pRecord->elements.Add(pElement);
    }
    pRecord->anchors = std::move(anchors);
    anchors.clear();
    pRecord->links = std::move(links);
    pRecord->formElements = formElements;
    for (auto& [url, pImage] : images) {
      if (KeepsPicture(pImage)) {
        pRecord->images[url] = pImage;
      } else {
        delete pImage;
      }
    }
    pRecord->imageMaps = std::move(imageMaps);
    imageMaps.RemoveAll();
    pRecord->title = title;
    pRecord->backgroundUrl = backgroundUrl;
    pRecord->backgroundColor = backgroundColor;
    pRecord->textColor = textColor;
    pRecord->linkColor = linkColor;
    pRecord->visitedLinkColor = visitedLinkColor;
    pRecord->request = current;
    pRecord->baseUrl = baseUrl;
    pRecord->source = m_pPageSource;
    pageCache[key] = std::move(pRecord);
  }
  elements.RemoveAll();
  links.clear();
  images.clear();
  formElements.clear();
  InvalidateBottoms();
}

void CWebView::RestoreFromPageCache() {
  CWebPageRecord* pRecord = ShownRecord();
  if (!pRecord) return;
  hasSelection = 0;
  for (int i = 0; i < pRecord->elements.GetSize(); ++i) {
    CHtmlElement* pElement = pRecord->elements.GetAt(i);
    elements.Add(pElement);
    if (pElement->HasSelection()) hasSelection = 1;
  }
  links = pRecord->links;
  formElements = pRecord->formElements;
  for (auto& [url, pImage] : pRecord->images) images[url] = pImage;
  title = pRecord->title;
  UpdateTitle();
  backgroundColor = pRecord->backgroundColor;
  textColor = pRecord->textColor;
  linkColor = pRecord->linkColor;
  visitedLinkColor = pRecord->visitedLinkColor;
  backgroundUrl = pRecord->backgroundUrl;
  current = pRecord->request;
  baseUrl = pRecord->baseUrl;
  m_pPageSource = pRecord->source;
  CreateColorObjects();
  LayOutAnew();
  MarkVisitedLinks();
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  stopRequested = 0;
  pageComplete = 1;
}

void CWebView::ReleaseShownRecord() {
  CString key;
  if (!KeyOf(current, key)) return;
  auto it = pageCache.find(key);
  if (it == pageCache.end()) return;
  CWebPageRecord& record = *it->second;
  // Only while the view shows the record's elements does it take them over.
  if (elements.GetSize() > 0 && record.elements.GetSize() > 0 &&
      elements.GetAt(0) == record.elements.GetAt(0)) {
    anchors = std::move(record.anchors);
    record.anchors.clear();
    imageMaps = std::move(record.imageMaps);
    record.imageMaps.RemoveAll();
    for (auto& [url, pImage] : record.images) images[url] = pImage;
    record.images.clear();
    record.elements.RemoveAll();
    record.links.clear();
    record.formElements.clear();
  }
  pageCache.erase(it);
}

void CWebView::RemoveFromPageCache(const CString& key) {
  CString shown;
  if (KeyOf(current, shown) && shown == key) {
    ReleaseShownRecord();
  } else {
    pageCache.erase(key);
  }
}

void CWebView::PurgePageCache() {
  ReleaseShownRecord();
  pageCache.clear();
  pageComplete = 0;
  ClearScrollPositions();
}

void CWebView::Refresh() {
  CString key;
  if (input || !KeyOf(current, key)) return;
  scrollPositions.erase(key);
  RemoveFromPageCache(key);
  scrollY = 0;
  pageComplete = 0;
  ResetDocument();
  const CWebRequest request(current);
  Navigate(request, TRUE);
}

// The page made current --------------------------------------------------------------

// A new page takes the window: the old one goes, the request is committed and the
// title and the history list follow.
void CWebView::StartNewPage() {
  // A new copy of the page shown (a Reload, a page fetched again) takes its
  // place: the old copy is not kept in memory (DropStaleRecord would drop
  // it), and the new one starts at its top.
  CString shown, coming;
  if (DocumentKeyOf(current, shown) && DocumentKeyOf(pending, coming) && shown == coming) {
    pageComplete = 0;
    if (KeyOf(current, shown) && KeyOf(pending, coming) && shown == coming) scrollY = 0;
  }
  ResetDocument();
  DropStaleRecord();
  CommitPendingRequest();
  UpdateTitle();
  UpdateHistoryList();
}

void CWebView::DropStaleRecord() {
  // A page fetched again (a reload, a form sent twice, a newer copy from the
  // server or the disk) replaces every copy the page cache still holds of
  // it, at any of its anchors: a link to another anchor shows what this
  // load brought. The view owns the new one.
  CString document;
  if (DocumentKeyOf(pending, document)) DropRecordsOf(document);
}

void CWebView::DropRecordsOf(const CString& documentKey) {
  CString shown;
  KeyOf(current, shown);
  for (auto it = pageCache.begin(); it != pageCache.end();) {
    CString document;
    if (!DocumentKeyOf(it->second->request, document) || document != documentKey) {
      ++it;
    } else if (it->first == shown) {
      // The shown page's record lets go of what the view borrows from it.
      ReleaseShownRecord();
      it = pageCache.begin();
    } else {
      it = pageCache.erase(it);
    }
  }
}

void CWebView::CommitPendingRequest() {
  current = pending;
  CString url;
  current.GetUrlText(url);
  if (frame && frame->m_hWnd) frame->AddUrlToLocationBar(url);
  AddVisitedPage(url);
}

void CWebView::UpdateTitle() {
  // A gopher address holds the selector's bytes: a folder in Latin-1 and a
  // name in UTF-8 each show their own characters.
  if (title.IsEmpty() && current.GetUrlText(title)) title = ShownPath(title);
  if (title.GetLength() > kMaxTitle) {
    // Cut between two characters: the title is UTF-8, as the page is read.
    int nCut = kMaxTitle;
    for (int back = 0; back < 3 && nCut > 0 && (static_cast<BYTE>(title[nCut]) & 0xC0) == 0x80; ++back)
      --nCut;
    title = title.Left(nCut) + "...";
  }
  if (CDocument* pDoc = GetDocument()) pDoc->SetTitle(title);
}

void CWebView::AddVisitedPage(const char* pszUrl) {
  auto pItem = std::make_unique<CWebMarkItem>();
  pItem->m_strUrl = pszUrl;
  pItem->m_strTitle = title;
  visitedPages.push_back(std::move(pItem));
  g_WebSettings.AddVisitedLink(pszUrl);
}

void CWebView::MarkVisitedLinks() {
  for (CHtmlElement* pLink : links) {
    CAnchorRecord* pAnchor = AnchorOf(pLink);
    if (pAnchor && !pAnchor->m_strUrl.IsEmpty() && !pAnchor->m_bVisited &&
        g_WebSettings.m_history.IsVisited(pAnchor->m_strUrl))
      pAnchor->m_bVisited = 1;
  }
}

void CWebView::UpdateHistoryList() {
  const int nLast = static_cast<int>(history.size()) - 1;
  if (historyIndex == -1) {
    history.push_back(std::make_unique<CWebRequest>(current));
    historyIndex = 0;
  } else if (historyIndex < nLast && history[historyIndex + 1]->url.CompareWithAnchor(current.url)) {
    ++historyIndex;
  } else if (historyIndex > 0 && history[historyIndex - 1]->url.CompareWithAnchor(current.url)) {
    --historyIndex;
  } else if (!history[historyIndex]->url.CompareWithAnchor(current.url)) {
    history.resize(historyIndex + 1);
    history.push_back(std::make_unique<CWebRequest>(current));
    ++historyIndex;
  }
}

void CWebView::OnGoBack() {
  if (historyIndex < 1) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  const CWebRequest request(*history[historyIndex - 1]);
  Navigate(request, FALSE);
}

void CWebView::OnGoForward() {
  if (historyIndex < 0 || historyIndex >= static_cast<int>(history.size()) - 1) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  const CWebRequest request(*history[historyIndex + 1]);
  Navigate(request, FALSE);
}

void CWebView::OnGoBackCmd() { OnGoBack(); }

void CWebView::OnGoForwardCmd() { OnGoForward(); }

void CWebView::OnUpdateGoBack(CCmdUI* pCmdUI) { pCmdUI->Enable(historyIndex >= 1); }

void CWebView::OnUpdateGoForward(CCmdUI* pCmdUI) {
  pCmdUI->Enable(historyIndex != -1 && historyIndex < static_cast<int>(history.size()) - 1);
}
