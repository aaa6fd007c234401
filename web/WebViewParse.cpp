// The parse loop and the parser's input, and the two local sources of pages:
// local files and the generated one-image page.

#include <cstring>
#include <memory>
#include <new>

#include "html/HtmlBuilder.h"
#include "html/HtmlElement.h"
#include "html/HtmlLexer.h"
#include "html/LayoutContext.h"
#include "html/PageCharset.h"
#include "net/HelperLaunch.h"
#include "net/MimeTypes.h"
#include "net/WebHooks.h"
#include "net/WebMessages.h"
#include "net/WebRequest.h"
#include "net/WholeFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/FileKind.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/store/WebHelperTable.h"

namespace {

constexpr int kStepsPerClockRead = 32;

// The text after the last "." of the last segment of a path; empty when
// there is none.
CString ExtensionOf(const CString& path) {
  const int slash = path.ReverseFind('/');
  const int dot = path.ReverseFind('.');
  return dot > slash ? path.Mid(dot + 1) : CString();
}

// A URL as an attribute value in double quotes: the bytes that would end the
// value or the tag are written %XX, as the URL means the same then, and "&"
// as "&amp;", which the page reads back as "&".
CString QuotedUrl(const char* pszUrl) {
  CString out;
  for (const char* p = pszUrl; *p; ++p) {
    switch (*p) {
      case '"':
        out += "%22";
        break;
      case '<':
        out += "%3C";
        break;
      case '>':
        out += "%3E";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

void CannotLoadBox(const char* pszPath) {
  CString text = AfxLoadString(IDS_CANNOT_LOAD_FILE);
  text += pszPath;
  text += "]";
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

}  // namespace

// The parse --------------------------------------------------------------------------

LRESULT CWebView::OnParseMsg(WPARAM, LPARAM) {
  OnParse();
  return 0;
}

void CWebView::OnParse() {
  if (!input) return;
  if (m_bParseRunning) {
    // The page replaced while the last parse was still on the stack: after
    // that parse.
    PostToSelf(WM_WEB_PARSE);
    return;
  }
  // Deleting the view waits until the parse has returned.
  CHandlerScope scope(GetMessageTarget());
  m_bParseRunning = 1;
  ParseEnd end = ParseEnd::Stopped;
  try {
    end = RunParse();
    // The page's bytes read another way than its first ones were: the page
    // is made again from its first byte, once.
    // What the user typed into its fields meanwhile stays. A load stopped
    // by then is made of the bytes that came, and stays stopped.
    while (end == ParseEnd::Reread && input && !destroyPending) {
      if (stopRequested) m_bReadStopped = 1;
      KeepFields();
      input->position = 0;
      const int nComplete = inputComplete;
      ResetDocument();
      inputComplete = nComplete;
      end = RunParse();
      m_keptFields.clear();
      m_nKeptFocus = -1;
    }
    if (m_bReadStopped && end == ParseEnd::Done) {
      stopRequested = 1;
      end = ParseEnd::Stopped;
    }
  } catch (CException* e) {
    // Memory ran out: the page stays as far as it was made.
    e->Delete();
  } catch (const std::bad_alloc&) {
  }
  m_keptFields.clear();
  m_nKeptFocus = -1;
  m_bReadStopped = 0;
  m_bParseRunning = 0;
  if (destroyPending) {
    StopAndDelete();
    return;
  }
  FinishParse(end, 0);
}

CWebView::ParseEnd CWebView::RunParse() {
  stopRequested = 0;
  pageComplete = 0;
  m_dwLastPump = GetTickCount();
  std::unique_ptr<CDC> pOwnDC;
  if (m_hWnd) {
    pOwnDC = std::make_unique<CClientDC>(this);
  } else {
    pOwnDC = std::make_unique<CDC>();
    pOwnDC->CreateCompatibleDC(nullptr);
  }
  CDC* pDC = pOwnDC.get();
  // Declared in this order so that the builder, which reads from the
  // scanner, goes first.
  auto pLexer = std::make_unique<CHtmlLexer>(this);
  auto pBuilder = std::make_unique<CHtmlBuilder>(this);
  CLayoutContext context;
  InitLayoutContext(context, pDC);
  context.layoutPass = 1;
  int nFormatted = 0;
  BOOL bFirstPass = TRUE;
  BOOL bRestartAllowed = TRUE;
  CPalette* pPalette = g_WebSettings.GetPalette();
  for (;;) {
    if (input->keepLeadingText) pBuilder->SetKeepLeadingText(TRUE);
    pBuilder->Bind(pLexer.get());
    CPageCharset& charset = pLexer->GetCharset();
    if (input->reading == PageReading::Undecided)
      charset.DeclareFromHeader(input->charset);
    else if (input->readingDeclared)
      charset.Fix(input->reading);
    else
      charset.Assume(input->reading);
    SetupPlainText(*pBuilder, *pLexer, input->contentType);
    if (CWinApp* pApp = AfxGetApp()) {
      pApp->OnIdle(0);
      pApp->OnIdle(1);
    }
    CPalette* pOldPalette = pPalette ? pDC->SelectPalette(pPalette, !active) : nullptr;
    if (pPalette) pDC->RealizePalette();
    ParseEnd end = ParseEnd::Done;
    for (;;) {
      const BOOL bStepped = pBuilder->Step();
      // The page must be read another way and the scanner has scanned what
      // it read (or its input ended first): it is made again now, not once
      // more bytes come or the load ends.
      if (pLexer->NeedsReread() || (!bStepped && charset.NeedsReread())) {
        end = ParseEnd::Reread;
        break;
      }
      // Until then what it makes is thrown away: it is neither laid out nor
      // shown, and nothing else runs meanwhile (a Stop included), as the
      // scanner asks for no more bytes.
      if (bStepped && charset.NeedsReread()) continue;
      if (!bStepped && inputComplete) {
        if (!bFirstPass) break;
        bFirstPass = FALSE;
        if (pBuilder->HasContent()) pBuilder->EndDocument();
      }
      end = CheckParse(PumpDuringParse());
      if (end != ParseEnd::Done) break;
      // Each new element is laid out at once; one that cannot be yet (an
      // image of unknown size) holds the parse until it can. An attempt
      // during which an image moved (one from the disk cache or a local
      // file is complete before the attempt returns, and a table meets its
      // pictures one attempt at a time) is made again at once; otherwise
      // the next image event is awaited.
      const int nCount = elements.GetSize();
      const int nLineTop = context.y;
      int i = nFormatted;
      while (i < nCount && end == ParseEnd::Done) {
        const unsigned nEvents = m_nImageEvents;
        context.elementIndex = i;
        if (elements.GetAt(i)->Format(&context)) {
          ++i;
        } else if (m_nImageEvents != nEvents) {
          end = CheckParse(PumpDuringParse());
        } else {
          end = CheckParse(WaitForParseInput(TRUE));
        }
      }
      if (i > nFormatted) {
        nFormatted = i;
        FocusKeptField();
        TrimBottoms(context.y);
        // What was laid out is shown with the next paint.
        InvalidateRows(nLineTop, documentHeight + clientHeight);
        // The scroll bars follow when the loop next lets messages through.
        if (context.maxX > documentWidth) {
          documentWidth = rangeX = context.maxX;
          m_bExtentPending = 1;
        }
        if (context.y > documentHeight) {
          documentHeight = rangeY = context.y;
          m_bExtentPending = 1;
        }
      }
      if (end != ParseEnd::Done) break;
    }
    if (input) {
      input->reading = charset.GetReading();
      input->readingDeclared = charset.IsDeclared();
    }
    if (end == ParseEnd::Abandoned || end == ParseEnd::Reread) {
      context.End(FALSE);
      if (pOldPalette) pDC->SelectPalette(pOldPalette, TRUE);
      return end;
    }
    FlushExtent(TRUE);
    EndLayoutContext(context, end != ParseEnd::Stopped);
    if (pOldPalette) pDC->SelectPalette(pOldPalette, TRUE);
    UpdateTitle();
    // A document of bare text without any tag made no element: read it
    // again, keeping the text before the first tag.
    if (end == ParseEnd::Done && !pBuilder->HasContent() && elements.GetSize() == 0 && bRestartAllowed) {
      bRestartAllowed = FALSE;
      InitLayoutContext(context, pDC);
      context.layoutPass = 1;
      input->keepLeadingText = 1;
      input->position = 0;
      pLexer->Restart();
      bFirstPass = TRUE;
      nFormatted = 0;
      continue;
    }
    return end;
  }
}

CWebView::ParseEnd CWebView::CheckParse(BOOL bNoQuit) const {
  if (!bNoQuit || destroyPending) return ParseEnd::Abandoned;
  if (stopRequested) return ParseEnd::Stopped;
  return ParseEnd::Done;
}

void CWebView::FlushExtent(BOOL bNow) {
  if (!m_bExtentPending) return;
  // Not more often than the loop paints: every change of a scroll bar
  // repaints the page beside it.
  const DWORD dwNow = GetTickCount();
  if (!bNow && dwNow - m_dwLastExtent < static_cast<DWORD>(kParsePumpIntervalMs)) return;
  m_dwLastExtent = dwNow;
  m_bExtentPending = 0;
  SetDocumentWidth(documentWidth);
  SetDocumentHeight(documentHeight);
}

BOOL CWebView::PumpDuringParse() {
  // The clock is read every few steps only: a step is short.
  if (++m_nStepsSincePump < kStepsPerClockRead) return !AfxIsQuitPending();
  m_nStepsSincePump = 0;
  const DWORD dwNow = GetTickCount();
  if (dwNow - m_dwLastPump < static_cast<DWORD>(kParsePumpIntervalMs)) return !AfxIsQuitPending();
  m_dwLastPump = dwNow;
  FlushExtent(TRUE);
  return AfxPumpWaitingMessages();
}

BOOL CWebView::WaitForParseInput(BOOL bElementNotReady) {
  FlushExtent(FALSE);
  const unsigned nEvents = m_nImageEvents;
  return AfxRunNestedLoop([this, bElementNotReady, nEvents] {
    if (destroyPending || stopRequested || !input) return false;
    if (bElementNotReady) return m_nImageEvents == nEvents;
    return input->GetUnread() == 0 && !inputComplete;
  });
}

void CWebView::FinishParse(ParseEnd end, int) {
  std::unique_ptr<CDocumentInput> pRead = std::move(input);
  ApplyWidthChange();
  if (end == ParseEnd::Done) {
    if (current.url.anchor) {
      CUrl url(current.url);
      JumpToAnchor(url);
    }
    pageComplete = 1;
    pageCut = m_strLoadFault.IsEmpty() ? 0 : 1;
    errorPage = pRead && pRead->errorAnswer ? 1 : 0;
    // The page keeps the bytes it was made of, for Save and Document Source.
    if (pRead && !m_bPicturePage) {
      pRead->data.shrink_to_fit();
      m_pPageSource = std::move(pRead);
    }
    // The page takes the keyboard from a window outside it (the URL box
    // after an address was typed), not from its own form fields.
    CWnd* pFocus = GetFocus();
    if (m_hWnd && pFocus && pFocus != this) {
      CWnd* pOwner = pFocus->GetOwner();
      if (!pOwner) pOwner = pFocus->GetParent();
      if (pOwner != this) SetFocus();
    }
  }
  pRead.reset();
  if (m_pDeferredInput) {
    BeginPage(std::move(m_pDeferredInput));
    return;
  }
  if (!queued.IsEmpty()) {
    const CWebRequest request(queued);
    Stop();
    Navigate(request, TRUE);
  }
}

BOOL CWebView::PeekWholeInput(const char** ppData, int* pnLength) {
  if (!input || !inputComplete || input->position != 0) return FALSE;
  *ppData = input->GetData();
  *pnLength = input->GetLength();
  return TRUE;
}

BOOL CWebView::IsInputStopped() { return stopRequested || destroyPending || m_bReadStopped; }

int CWebView::ReadParserInput(char* pBuffer, int nMaximum) {
  if (!input || nMaximum <= 0) return 0;
  if (input->GetUnread() == 0 && !inputComplete && !stopRequested && !destroyPending) {
    // A quit ends the wait: the scanner then sees the end of the input.
    if (!WaitForParseInput(FALSE)) return 0;
  }
  if (!input || stopRequested || destroyPending) return 0;
  const int n = std::min(nMaximum, input->GetUnread());
  if (n <= 0) return 0;
  std::memcpy(pBuffer, input->GetData() + input->position, static_cast<size_t>(n));
  input->position += n;
  return n;
}

void CWebView::SetupPlainText(CHtmlBuilder& builder, CHtmlLexer&, const char* pszContentType) {
  if (!pszContentType || CString(pszContentType).CompareNoCase("text/plain") != 0) return;
  builder.BeginPlainText();
  if (textColor == RGB(255, 255, 255)) return;
  backgroundColor = RGB(255, 255, 255);
  CreateColorObjects();
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CWebView::StopAndDelete() {
  Stop();
  input.reset();
  delete this;
}

void CWebView::BeginPage(std::unique_ptr<CDocumentInput> pInput) {
  // The transfer may have ended while the page waited.
  const int nComplete = connection ? 0 : 1;
  input = std::move(pInput);
  StartNewPage();
  inputComplete = nComplete;
  PostToSelf(WM_WEB_PARSE);
}

// Local pages ------------------------------------------------------------------------

LRESULT CWebView::OnOpenLocalFile(WPARAM, LPARAM) {
  if (m_bParseRunning) {
    PostToSelf(WM_WEB_OPEN_LOCAL_FILE);
    return 0;
  }
  CString key;
  if (KeyOf(pending, key) && pageCache.count(key)) {
    ResetDocument();
    if (pageCache.count(key)) {
      CommitPendingRequest();
      UpdateHistoryList();
      RestoreFromPageCache();
      CString url;
      pending.GetUrlText(url);
      g_WebSettings.m_history.Visit(url);
      return 1;
    }
  }
  CString path;
  PercentDecode(pending.url.path ? pending.url.path.Str().c_str() : "", path);
  if (AfxDirectoryExists(path) || !AfxFileExists(path)) {
    // A folder, or nothing at all: no page and no program to open it.
    CannotLoadBox(path);
    return 0;
  }
  CString type;
  const CString extension = ExtensionOf(path);
  if (extension.IsEmpty() || !MimeForExtension(extension, type) || type.IsEmpty()) {
    OpenLocalByKind(path);
    return 0;
  }
  CWebAssociation* pAssociation = g_WebSettings.m_helpers.Lookup(type);
  const int nAction = pAssociation ? pAssociation->action : HELPER_VIEW_IN_BROWSER;
  if (nAction == HELPER_INVOKE_APPLICATION && pAssociation) {
    LaunchHelper(pAssociation->helperPath, path);
  } else if (!IsInternalType(type) || nAction != HELPER_VIEW_IN_BROWSER) {
    OpenLocalByKind(path);
  } else if (IsTextType(type)) {
    LoadLocalPage(path, type);
  } else if (IsInlineImageType(type)) {
    pending.contentType = type;
    PostToSelf(WM_WEB_SHOW_IMAGE);
  } else {
    OpenLocalByKind(path);
  }
  return 0;
}

void CWebView::LoadLocalPage(const char* pszPath, const char* pszContentType) {
  CString data;
  if (!ReadWholeFile(pszPath, data)) {
    CannotLoadBox(pszPath);
    return;
  }
  input = std::make_unique<CDocumentInput>(data.c_str(), data.GetLength(), pszContentType);
  StartNewPage();
  inputComplete = 1;
  OnParse();
}

void CWebView::OpenLocalByKind(const char* pszPath) {
  const CShellServices& services = ShellServices();
  CString command;
  const int nKind = services.getFileKind ? services.getFileKind(pszPath, command) : FILEKIND_NONE;
  if (nKind < 0) {
    AfxMessageBox(IDS_CANNOT_DETERMINE_FILE_TYPE, MB_OK);
    return;
  }
  if (services.openFile) services.openFile(pszPath, nKind, command);
}

LRESULT CWebView::OnShowImage(WPARAM, LPARAM) {
  if (m_bParseRunning) {
    PostToSelf(WM_WEB_SHOW_IMAGE);
    return 0;
  }
  CString key;
  if (!KeyOf(pending, key)) return 0;
  ShowImagePage(key);
  return 1;
}

void CWebView::ShowImagePage(const char* pszUrl) {
  CString page;
  page.Format("<body bgcolor=\"#FFFFFF\"><center><img src=\"%s\" vspace=10></center></body>",
              QuotedUrl(pszUrl).c_str());
  StartNewPage();
  m_bPicturePage = 1;
  inputComplete = 1;
  input = std::make_unique<CDocumentInput>(page.c_str(), page.GetLength(), pending.contentType);
  OnParse();
}
