#include "irc/IrcListDlg.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "irc/IrcDialogHelpers.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEvents.h"
#include "irc/IrcStrings.h"
#include "net/IrcClient.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Doc.h"
#include "shell/SuiteAppBase.h"

namespace {

constexpr UINT kKeepAliveMs = 60000;
constexpr UINT kBytesMs = 2000;
constexpr char kEndOfList[] = "End of /";
constexpr char kChannelHeader[] = "Channel";
constexpr char kSorting[] = "Sorting List...";
constexpr char kOutOfMemory[] = "Out of memory! Ignoring data...";

CString Decimal(int n) {
  CString text;
  text.Format("%d", n);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CIrcListDlg, CDialog)
ON_MESSAGE(WM_IRC_LIST_LINE, OnListLine)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CIrcListDlg::CIrcListDlg(CWnd* pParent) : m_pLines(new const char*[kMaxLines]) {
  if (Create(IDD_IRC_LIST, pParent)) ShowWindow(SW_SHOW);
}

CIrcListDlg::~CIrcListDlg() {
  if (!m_pDoc) return;
  if (m_pDoc->m_pBoundListDlg == this) m_pDoc->UnlockList();
  if (m_pDoc->m_pListDlg == this) m_pDoc->m_pListDlg = nullptr;
}

void CIrcListDlg::SetKind(int nKind, CIRCDoc* pDoc) {
  m_nKind = nKind;
  m_pDoc = pDoc;
}

int CIrcListDlg::CompareLines(const char* a, const char* b) {
  // Each byte as the order sees it: A-Z as a-z, the others as they are.
  static const auto kFold = [] {
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c)
      fold[static_cast<size_t>(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return fold;
  }();
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  for (;; ++pa, ++pb) {
    const int ca = kFold[*pa], cb = kFold[*pb];
    if (ca != cb || ca == 0) return ca - cb;
  }
}

BOOL CIrcListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  IrcCenterWindow(this);
  // The session sends this a second time once the dialog is made: the
  // timers start over under the same ids.
  m_nKeepAliveTimer = SetTimer(TIMER_KEEP_ALIVE, kKeepAliveMs, nullptr);
  m_nBytesTimer = SetTimer(TIMER_BYTES, kBytesMs, nullptr);
  ModifyStyle(WS_SYSMENU, 0);
  // Cancel stays: a list the server never ends (or a line that drops
  // silently) must not hold the session's list binding for good. The focus
  // stays off it, so that a stray key does not end the list; Esc does.
  return FALSE;
}

LRESULT CIrcListDlg::OnListLine(WPARAM, LPARAM lParam) {
  if (m_bFirstLine) m_bNoticeShown = FALSE;
  const char* pszLine = reinterpret_cast<const char*>(lParam);
  if (!pszLine || !*pszLine) return 1;
  if (std::strncmp(pszLine, kEndOfList, sizeof kEndOfList - 1) != 0) return StoreLine(pszLine);

  KillTimers();
  if (m_pDoc) m_pDoc->SendKeepAlive();
  if (m_nLineCount > 0) {
    SetDlgItemText(IDC_IRC_LIST_STATUS, AfxLoadString(IDS_IRC_LIST_LOADING));
    SetDlgItemText(IDC_IRC_LIST_ENTRIES, Decimal(m_nLineCount));
    FinishList();
  } else if (m_pDoc) {
    m_pDoc->PostMessageBox(AfxLoadString(IDS_IRC_NO_LISTING));
  }
  // The object goes with its window: nothing of it is used after this.
  OnCancel();
  return 1;
}

BOOL CIrcListDlg::StoreLine(const char* pszLine) {
  if (m_nLineCount >= kMaxLines) m_bTooMany = TRUE;
  if (m_bTooMany) {
    // The rest of the list is dropped (and counted); it still ends at
    // "End of /".
    ++m_nDropped;
    if (!m_bNoticeShown) {
      if (CWnd* pNotice = GetDlgItem(IDC_IRC_LIST_TOO_MANY)) pNotice->ShowWindow(SW_SHOW);
      m_bNoticeShown = TRUE;
    }
    return FALSE;
  }
  if (m_bFirstLine) {
    m_bFirstLine = FALSE;
    if (m_nKind == KIND_CHANNELS) {
      if (std::strncmp(pszLine, kChannelHeader, sizeof kChannelHeader - 1) == 0) {
        m_strHeader = pszLine;
        return FALSE;
      }
      m_strHeader.Empty();
    }
  }
  // A line longer than a block (the engine sends none) is cut to fit one.
  const int nLength = static_cast<int>(std::min(std::strlen(pszLine), static_cast<size_t>(kBlockSize - 1)));
  if (m_blocks.empty() || m_nUsed + nLength + 1 > kBlockSize) {
    if (!NewBlock()) {
      m_bTooMany = TRUE;
      ++m_nDropped;
      m_bNoticeShown = TRUE;
      ShowNotice(kOutOfMemory);
      return FALSE;
    }
  }
  char* pWrite = m_blocks.back().get() + m_nUsed;
  std::memcpy(pWrite, pszLine, static_cast<size_t>(nLength));
  pWrite[nLength] = '\0';
  m_pLines[static_cast<size_t>(m_nLineCount)] = pWrite;
  m_nUsed += nLength + 1;
  ++m_nLineCount;
  if (m_nLineCount % 10 == 0) SetDlgItemText(IDC_IRC_LIST_ENTRIES, Decimal(m_nLineCount));
  return TRUE;
}

BOOL CIrcListDlg::NewBlock() {
  if (static_cast<int>(m_blocks.size()) >= kMaxBlocks) return FALSE;
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlockSize]);
  if (!block) return FALSE;
  m_blocks.push_back(std::move(block));
  m_nUsed = 0;
  return TRUE;
}

void CIrcListDlg::ShowNotice(const char* pszText) {
  SetDlgItemText(IDC_IRC_LIST_TOO_MANY, pszText);
  if (CWnd* pNotice = GetDlgItem(IDC_IRC_LIST_TOO_MANY)) pNotice->ShowWindow(SW_SHOW);
}

void CIrcListDlg::FinishList() {
  SetDlgItemText(IDC_IRC_LIST_STATUS, kSorting);
  if (CWnd* pNotice = GetDlgItem(IDC_IRC_LIST_TOO_MANY)) pNotice->ShowWindow(SW_HIDE);
  std::sort(m_pLines.get(), m_pLines.get() + m_nLineCount,
            [](const char* a, const char* b) { return CompareLines(a, b) < 0; });
  // One list window at a time: the older one goes first.
  if (m_pDoc && m_pDoc->m_pListWindow && m_pDoc->m_pListWindow->GetSafeHwnd())
    m_pDoc->m_pListWindow->SendMessage(WM_CLOSE);
  CSuiteAppBase* pApp = GetSuiteApp();
  if (pApp && pApp->m_pIrcListTemplate) pApp->m_pIrcListTemplate->OpenDocumentFile(nullptr);
}

void CIrcListDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_KEEP_ALIVE) {
    if (m_pDoc) m_pDoc->SendKeepAlive();
  } else if (nIDEvent == TIMER_BYTES) {
    CIrcClient* pClient = m_pDoc ? m_pDoc->GetClient() : nullptr;
    SetDlgItemText(IDC_IRC_LIST_BYTES, Decimal(pClient ? pClient->GetBytesRead() : 0));
  }
}

void CIrcListDlg::KillTimers() {
  if (m_nKeepAliveTimer) KillTimer(m_nKeepAliveTimer);
  if (m_nBytesTimer) KillTimer(m_nBytesTimer);
  m_nKeepAliveTimer = m_nBytesTimer = 0;
}

void CIrcListDlg::FreeStorage() {
  m_blocks.clear();
  m_pLines.reset();
  m_nLineCount = 0;
  m_nUsed = 0;
}

void CIrcListDlg::OnClose() {
  KillTimers();
  CDialog::OnClose();
}

void CIrcListDlg::OnCancel() {
  CDialog::OnCancel();
  FreeStorage();
  KillTimers();
  m_bFirstLine = TRUE;
  if (m_pDoc && m_pDoc->m_pBoundListDlg == this) m_pDoc->UnlockList();
  DestroyWindow();
}

void CIrcListDlg::PostNcDestroy() { delete this; }
