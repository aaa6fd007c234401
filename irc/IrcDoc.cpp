#include "irc/IrcDoc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "irc/IncomingMsgDlg.h"
#include "irc/IrcChanDoc.h"
#include "irc/IrcConnectDlg.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "net/IrcClient.h"
#include "net/NetApi.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StoreFile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "shell/FontText.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

namespace {

constexpr char kSection[] = "IRC";
// The placeholder that lets a broadcast run its per-window work; it is shown
// nowhere.
constexpr char kDummy[] = "!DUMMY!";
// Message boxes waiting beyond this many are dropped.
constexpr int kMaxPendingBoxes = 20;

// The default font: 8-point MS Sans Serif, as the panes had it.
LOGFONT DefaultLogFont() {
  LOGFONT lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_STRING_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  return lf;
}

// The font of [IRC] FontLog<n> and FontFace<n>, or the default when either
// is missing or the numbers are not all there.
LOGFONT ReadLogFont(const char* pszLogKey, const char* pszFaceKey) {
  char log[256] = {};
  char face[32] = {};
  GetPrivateProfileString(kSection, pszLogKey, "", log, sizeof log, g_ProfileFile);
  GetPrivateProfileString(kSection, pszFaceKey, "", face, sizeof face, g_ProfileFile);
  if (!log[0] || !face[0]) return DefaultLogFont();
  LOGFONT lf{};
  if (!FontLogFromText(log, lf)) return DefaultLogFont();
  IrcBoundedCopy(lf.lfFaceName, face, LF_FACESIZE);
  return lf;
}

void WriteLogFont(CFont& font, const char* pszLogKey, const char* pszFaceKey) {
  LOGFONT lf = DefaultLogFont();
  if (font.GetSafeHandle()) font.GetLogFont(&lf);
  WritePrivateProfileString(kSection, pszLogKey, FontLogToText(lf), g_ProfileFile);
  WritePrivateProfileString(kSection, pszFaceKey, lf.lfFaceName, g_ProfileFile);
}

void RecreateFont(CFont& font, const LOGFONT& lf) {
  font.DeleteObject();
  font.CreateFontIndirect(&lf);
}

// The text after its leading '-' characters.
const char* SkipHyphens(const char* psz) {
  while (*psz == '-') ++psz;
  return psz;
}

// Each CR LF separated line of the text with "[channel] " before it.
CString NameChannelOnLines(const CString& text, const CString& channel) {
  const CString prefix = "[" + IrcShown(channel) + "] ";
  CString named;
  int start = 0;
  for (;;) {
    const int crlf = text.Find("\r\n", start);
    named += prefix + (crlf < 0 ? text.Mid(start) : text.Mid(start, crlf - start));
    if (crlf < 0) break;
    named += "\r\n";
    start = crlf + 2;
  }
  return named;
}

}  // namespace

IMPLEMENT_DYNCREATE(CIRCDoc, CDocument)

CIRCDoc::CIRCDoc() {
  m_slots[0].record.m_bPending = 1;
  m_strSerialPath = g_ExeDir + "serial.irc";
}

CIRCDoc::~CIRCDoc() {
  // Windows that outlive the session (the program ends) forget it.
  for (int t = 1; t < kSlots; ++t) {
    CIRCMDIChildWnd* pWnd = m_slots[t].pWindow;
    if (!pWnd) continue;
    pWnd->SetSessionDoc(nullptr);
    if (auto* pChan = dynamic_cast<CIrcChanWnd*>(pWnd); pChan && pChan->m_pChanDoc)
      pChan->m_pChanDoc->ForgetSession();
  }
  if (m_pIncomingDlg && m_pIncomingDlg->GetSafeHwnd()) m_pIncomingDlg->DestroyWindow();
  if (m_pListDlg && m_pListDlg->GetSafeHwnd()) m_pListDlg->DestroyWindow();
}

CIRCDoc* GetIrcSession() {
  CSuiteAppBase* pApp = GetSuiteApp();
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pIrcTemplate : nullptr;
  if (!pTemplate) return nullptr;
  POSITION pos = pTemplate->GetFirstDocPosition();
  return pos ? dynamic_cast<CIRCDoc*>(pTemplate->GetNextDoc(pos)) : nullptr;
}

CIRCDoc* IrcLiveSession(CIRCDoc* pDoc) { return pDoc && pDoc == GetIrcSession() ? pDoc : nullptr; }

// The framework --------------------------------------------------------------

BOOL CIRCDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle(AfxLoadString(IDS_IRC_TITLE));
  POSITION pos = GetFirstViewPosition();
  CView* pView = pos ? GetNextView(pos) : nullptr;
  m_pServerFrame = pView ? dynamic_cast<CIrcMainWnd*>(pView->GetParentFrame()) : nullptr;
  if (!m_pServerFrame) return FALSE;
  m_slots[0].pWindow = m_pServerFrame;
  CreateClient();
  m_pEngine = std::make_unique<CIrcEngine>();
  m_pServerFrame->SetSession(this);
  LoadSerial();
  LoadSettings();
  m_pServerFrame->SendMessage(WM_IRC_EVENT, IRC_EVENT_OPEN_CONNECT, 0);
  return TRUE;
}

BOOL CIRCDoc::OnOpenDocument(LPCTSTR) { return TRUE; }

BOOL CIRCDoc::SaveModified() { return TRUE; }

void CIRCDoc::OnCloseDocument() {
  if (m_pClient && m_pClient->IsConnected()) Quit();
  // The channel and conversation windows hang on this document: none may
  // outlive it, connected or not.
  for (int t = 1; t < kSlots; ++t) {
    if (!IsSlotInUse(t)) continue;
    m_slots[t].record.m_bShowWhenDone = 1;
    if (CIRCMDIChildWnd* pWnd = m_slots[t].pWindow) pWnd->SendMessage(WM_CLOSE);
  }
  if (m_pIncomingDlg && m_pIncomingDlg->GetSafeHwnd()) m_pIncomingDlg->DestroyWindow();
  m_pIncomingDlg = nullptr;
  SaveSettings();
  SaveSerial();
  CDocument::OnCloseDocument();
}

void CIRCDoc::DeleteContents() {
  m_pEngine.reset();
  CDocument::DeleteContents();
}

void CIRCDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_dwSerial;
  else
    ar >> m_dwSerial;
}

void CIRCDoc::CreateClient() {
  m_pClient = std::make_unique<CIrcClient>(m_pServerFrame);
  // A server that cannot be reached is no news: the next one is tried, and
  // the connection dialog tells the user when none can be.
  m_pClient->m_bReportErrors = FALSE;
  m_pClient->SetReceiveHandler([this](const char* pszBlock) { OnReceiveData(pszBlock); });
}

// Receiving ------------------------------------------------------------------

void CIRCDoc::FetchResults() {
  m_pEngine->GetCmdToServer(m_szCommand, kCommandSize - 1);
  m_pEngine->GetDisplayText(m_szDisplay, kDisplaySize - 1);
  m_pEngine->GetMsgId(m_szMsgId, kMsgIdSize);
  m_nStatus = m_pEngine->GetStatusCode();
}

int CIRCDoc::OnReceiveData(const char* pszBlock) {
  if (!m_pEngine) return 1;
  m_szCommand[0] = '\0';
  m_szDisplay[0] = '\0';
  std::string block(pszBlock ? pszBlock : "");
  while (!block.empty() && block.back() == '\n') block.pop_back();
  while (!block.empty() && block.back() == '\r') block.pop_back();
  size_t pos = 0;
  while (pos < block.size()) {
    size_t crlf = block.find("\r\n", pos);
    size_t end = crlf == std::string::npos ? block.size() : crlf;
    // A line longer than the engine reads loses its end, never a part of a
    // character, which would make the whole text read otherwise.
    const size_t n =
        IrcLineCut(std::string_view(block).substr(pos, end - pos), static_cast<size_t>(kLineSize - 1));
    std::memcpy(m_szLine, block.data() + pos, n);
    m_szLine[n] = '\0';
    pos = crlf == std::string::npos ? block.size() : crlf + 2;

    m_pEngine->ParseServerLine(m_szLine);
    FetchResults();
    // The engine's own answers (PONG, CTCP replies) leave before anything
    // is shown.
    SendCommand(m_szCommand);
    if (!m_pEngine) break;
    if (m_szDisplay[0]) {
      FixNoticePrefix();
      RouteDisplayText();
      m_szDisplay[0] = '\0';
      m_szMsgId[0] = '\0';
    } else {
      HandleSessionStatus();
    }
    if (!m_pEngine) break;
  }
  return 1;
}

void CIRCDoc::FixNoticePrefix() {
  if (std::strncmp(m_szDisplay, "***", 3) != 0) return;
  size_t n = std::strspn(m_szDisplay, "*");
  m_szDisplay[0] = '-';
  std::memmove(m_szDisplay + 1, m_szDisplay + n, std::strlen(m_szDisplay + n) + 1);
}

BOOL CIRCDoc::HandleSessionStatus() {
  switch (m_nStatus) {
    case IRCS_OWN_NICK:
      m_strNick = m_szMsgId;
      BroadcastText(m_szDisplay);
      return TRUE;
    case IRCS_NICK:
      // The server renamed someone: a conversation with them follows the
      // new nick, whether or not anything is shown.
      FollowRenamedPartners();
      return FALSE;
    case IRCS_REGISTERED:
      m_bRegistered = TRUE;
      m_strConnectError.Empty();
      if (m_pServerFrame) m_pServerFrame->PostMessage(WM_IRC_EVENT, IRC_EVENT_REGISTERED, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

void CIRCDoc::FollowRenamedPartners() {
  if (!m_pEngine) return;
  for (int t = 1; t < kSlots; ++t) {
    Slot& slot = m_slots[t];
    if (!slot.record.m_bPending || GetSlotKind(t) != IRC_WINDOW_QUERY) continue;
    char nick[200] = {};
    m_pEngine->GetWindowQueryNick(nick, t, sizeof nick);
    if (!nick[0] || slot.record.m_strMessageId == nick) continue;
    // The title keeps how the conversation began.
    const CString with = AfxLoadString(IDS_IRC_PRIVATE_WITH);
    const CString prefix = slot.strTitle.Find(with) == 0 ? with : AfxLoadString(IDS_IRC_PRIVATE_FROM);
    slot.record.m_strMessageId = nick;
    slot.strTitle = prefix + " " + nick;
    NotifyWindow(t, IRC_EVENT_TITLE, IrcTitleText(slot.strTitle));
  }
}

void CIRCDoc::BroadcastText(const char* pszText) {
  CString text = pszText && *pszText ? CString(pszText) : CString(kDummy);
  for (int t = 0; t < kSlots; ++t)
    if (IsSlotInUse(t)) DeliverText(text, t);
}

void CIRCDoc::RouteDisplayText() {
  if (HandleSessionStatus()) return;
  if (FilterOutput()) return;
  char targets[256] = {};
  int n = m_pEngine->GetTargetWindows(targets, sizeof targets, "|");
  CString rest = targets;
  for (int i = 0; i < n; ++i) {
    int bar = rest.Find('|');
    CString entry = bar < 0 ? rest : rest.Left(bar);
    rest = bar < 0 ? CString() : rest.Mid(bar + 1);
    int t = IrcToInt(entry);
    if (t < 0) {
      if (!m_bListBound) {
        // A listing row keeps the server's bytes for the list window, which
        // acts on its names; shown here, each name is read on its own.
        IrcBoundedCopy(m_szDisplay, IrcShownWords(m_szDisplay), kDisplaySize);
        RouteToWindow(0);
        continue;
      }
      CString line = SkipHyphens(m_szDisplay);
      line.Trim(' ');
      if (m_pBoundListDlg && m_pBoundListDlg->GetSafeHwnd())
        m_pBoundListDlg->SendMessage(WM_IRC_LIST_LINE, 0, reinterpret_cast<LPARAM>(line.c_str()));
      continue;
    }
    if (t == 0 && m_szMsgId[0]) t = FindWindowByName(m_szMsgId);
    RouteToWindow(t);
  }
}

BOOL CIRCDoc::FilterOutput() {
  if (!m_bRegistered) {
    // Shown by the connection dialog if the attempt fails.
    const char* text = SkipHyphens(m_szDisplay);
    if (*text) m_strConnectError += CString(text) + "\r\n";
    if (m_pEngine->GetLastNumeric() == 433 && m_pServerFrame)
      m_pServerFrame->PostMessage(WM_IRC_EVENT, IRC_EVENT_NICK_IN_USE, 0);
    return TRUE;
  }
  if (m_nStatus == IRCS_ERROR) {
    if (std::strcmp(m_szMsgId, "-6") == 0) {
      // A server ERROR: the server window says it (nobody reads the text
      // collected for a connection dialog that is gone).
      AppendToWindow(0, SkipHyphens(m_szDisplay));
    } else if (ReleaseFailedJoins()) {
      // A refused join is said where the user can read it later, not in a
      // box that would take the keys typed meanwhile.
      AppendToWindow(0, m_szDisplay);
    } else {
      PostMessageBox(m_szDisplay);
    }
    return TRUE;
  }
  if (m_nStatus == IRCS_INVITED) {
    // The entry's name is the channel, which its Join button joins.
    char channel[400] = {};
    m_pEngine->GetInvitedChannel(channel, sizeof channel);
    ShowIncomingMessage(m_szDisplay, channel, 0);
    return TRUE;
  }
  return FALSE;
}

void CIRCDoc::RouteToWindow(int t) {
  if (m_nStatus == IRCS_PRIVATE) {
    RoutePrivateMessage();
    return;
  }
  // A window shows no channel but its own. The engine may still name the
  // window of a channel whose window has closed (its PART not answered yet)
  // when another window has taken that place since.
  if (t > 0 && IsSlotInUse(t) && m_pEngine->IsChannel(m_szMsgId) &&
      GetSlotName(t).CompareNoCase(m_szMsgId) != 0)
    t = 0;
  if (t < 1 || t >= kSlots) {
    // A channel without a window of ours (every window was in use when the
    // server put us in it) shows in the server window: each line names it,
    // or its members' lines would read like private messages.
    const CString text = m_pEngine->IsChannel(m_szMsgId) ? NameChannelOnLines(m_szDisplay, m_szMsgId)
                                                         : CString(m_szDisplay);
    if (m_pServerFrame)
      m_pServerFrame->SendMessage(WM_IRC_EVENT, IRC_EVENT_TEXT, reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  if (!IsSlotInUse(t)) {
    const CString id = m_szMsgId;
    if (m_nStatus == IRCS_QUERY_BEGIN) {
      OpenChannelWindow(t, id, IRC_WINDOW_QUERY, AfxLoadString(IDS_IRC_PRIVATE_WITH) + " " + id,
                        IrcOpening::Activated);
    } else if (m_nStatus == IRCS_JOINED) {
      // A channel the user asked for takes the keyboard; one the server put
      // us in leaves it where the user is typing.
      OpenChannelWindow(t, id, IRC_WINDOW_CHANNEL, id,
                        FindPendingJoin(id) > 0 ? IrcOpening::Activated : IrcOpening::Quietly);
    } else {
      return;
    }
  }
  DeliverText(m_szDisplay, t);
}

void CIRCDoc::RoutePrivateMessage() {
  const CString sender = m_szMsgId;
  if (m_bUseMsgBd) {
    FormatBoardMessage(sender);
    DeliverText(m_szDisplay, m_nActiveWindow);
    m_szDisplay[0] = '\0';
    return;
  }
  int s = FindWindowByName(sender);
  if (s == 0) {
    int f = FindFreeSlot();
    if (f < 0) {
      FormatBoardMessage(sender);
      ShowIncomingMessage(m_szDisplay, sender, 1);
      m_szDisplay[0] = '\0';
      return;
    }
    m_pEngine->OpenQueryWindow(f, sender);
    // The rest of a line being typed elsewhere must not go to the sender.
    OpenChannelWindow(f, sender, IRC_WINDOW_QUERY, AfxLoadString(IDS_IRC_PRIVATE_FROM) + " " + sender,
                      IrcOpening::Quietly);
    s = f;
  }
  DeliverText(m_szDisplay, s);
  m_szDisplay[0] = '\0';
}

void CIRCDoc::FormatBoardMessage(const CString& sender) {
  if (!m_szDisplay[0]) return;
  const CString text = m_szDisplay;
  int blank = text.Find(' ');
  CString first = blank < 0 ? text : text.Left(blank);
  if (first != "(" + IrcShown(sender) + ")") return;
  CString rest = blank < 0 ? CString() : text.Mid(blank + 1);
  CString board = "(MSG from " + first.Mid(1, first.GetLength() - 2) + ") " + rest;
  IrcBoundedCopy(m_szDisplay, board, kDisplaySize);
}

void CIRCDoc::ShowIncomingMessage(const char* pszText, const char* pszWho, int nKind) {
  // The server window keeps what the box lists: the box may be closed, or
  // full, before the user has read it.
  AppendToWindow(0, pszText);
  if (!m_pIncomingDlg) {
    auto* pDlg = new CIncomingMsgDlg(this);
    if (!pDlg->Create(m_pServerFrame)) {
      delete pDlg;
      return;
    }
    m_pIncomingDlg = pDlg;
  }
  m_pIncomingDlg->AddEntry(pszWho, pszText, nKind);
}

// Per-window preparation and delivery -----------------------------------------

BOOL CIRCDoc::PrepareWindow(int t) {
  if (t == 0) {
    if (m_nStatus != IRCS_OWN_NICK) return TRUE;
    NotifyWindow(0, IRC_EVENT_YOUR_NICK);
    return FALSE;
  }
  if (GetSlotKind(t) != IRC_WINDOW_CHANNEL) {
    // A conversation's status line names our nick as well.
    if (m_nStatus == IRCS_OWN_NICK) NotifyWindow(t, IRC_EVENT_YOUR_NICK);
    return TRUE;
  }
  const BOOL bShowModes = !m_bNoChoMsg || m_bInputIsCommand;
  switch (m_nStatus) {
    case IRCS_OWN_NICK:
      NotifyWindow(t, IRC_EVENT_YOUR_NICK);
      NotifyWindow(t, IRC_EVENT_NICKS);
      // Our new nick is said in every channel, as anyone else's is.
      return TRUE;
    case IRCS_NICK:
    case IRCS_JOIN:
    case IRCS_PART:
    case IRCS_KICK:
    case IRCS_QUIT:
    case IRCS_JOINED:
    case IRCS_MODE_US:
      NotifyWindow(t, IRC_EVENT_NICKS);
      return TRUE;
    case IRCS_NAMES:
      NotifyWindow(t, IRC_EVENT_NICKS);
      NotifyWindow(t, IRC_EVENT_YOUR_NICK);
      return FALSE;
    case IRCS_TOPIC_CHANGED:
    case IRCS_TOPIC:
      NotifyWindow(t, IRC_EVENT_TITLE, GetTopicTitle(m_szMsgId));
      return TRUE;
    case IRCS_OP_CHANGE:
    case IRCS_MODE:
      NotifyWindow(t, IRC_EVENT_NICKS);
      return bShowModes;
    case IRCS_KICKED:
      // Said in the window, not in a box that would take the keys the user
      // is typing; the members are gone with the channel.
      NotifyWindow(t, IRC_EVENT_NICKS);
      return TRUE;
    default:
      return TRUE;
  }
}

CString CIRCDoc::GetTopicTitle(const char* pszChannel) {
  char topic[1040] = {};
  m_pEngine->GetChanTopic(pszChannel, topic, sizeof topic);
  // Both come from the server: each is read on its own, and no control
  // character of theirs reaches the title.
  return IrcCutText(IrcTitleText(IrcShown(pszChannel) + " --- " + IrcShown(topic)), 250);
}

void CIRCDoc::NotifyWindow(int t, int nCode, const char* pszText) {
  if (t < 0 || t >= kSlots) return;
  CIRCMDIChildWnd* pWnd = m_slots[t].pWindow ? m_slots[t].pWindow : m_pServerFrame;
  if (!pWnd) return;
  if (nCode == IRC_EVENT_NICKS) {
    pWnd->RefreshNicks();
    return;
  }
  pWnd->SendMessage(WM_IRC_EVENT, static_cast<WPARAM>(nCode),
                    reinterpret_cast<LPARAM>(pszText ? pszText : ""));
}

void CIRCDoc::DeliverText(const char* pszText, int t) {
  if (!pszText || !*pszText) return;
  if (t == 0) {
    if (PrepareWindow(0)) AppendToWindow(0, pszText);
    return;
  }
  if (!PrepareWindow(t)) return;
  if (std::strcmp(pszText, kDummy) != 0) AppendToWindow(t, pszText);
  // Does the engine still know the window's channel or conversation? Asked
  // after the line that says so has been shown in it.
  if (t < 1 || t >= kSlots) return;
  Slot& slot = m_slots[t];
  // The engine is asked about this channel itself: it knows every channel
  // we are on, however many there are.
  if (m_pEngine->GetChanNickList(slot.record.m_strMessageId)) {
    // Joined again in the window it was taken from us in.
    if (slot.bLeft) slot.strPendingJoin.Empty();
    slot.bLeft = FALSE;
    return;
  }
  char nick[200] = {};
  m_pEngine->GetWindowQueryNick(nick, t, sizeof nick);
  if (!nick[0]) OnSlotTargetGone(t);
}

void CIRCDoc::OnSlotTargetGone(int t) {
  if (GetSlotKind(t) != IRC_WINDOW_CHANNEL) {
    CloseWindowSlot(t);
    return;
  }
  // The user may be typing in it: closed, it would hand the keyboard and
  // the rest of the line to another window. It stays, with what happened
  // said in it, until the user closes it or joins again.
  m_slots[t].bLeft = TRUE;
}

void CIRCDoc::AppendToWindow(int t, const char* pszText) {
  if (t < 0 || t >= kSlots) t = 0;
  const Slot& slot = m_slots[t];
  CIRCMDIChildWnd* pWnd = slot.pWindow && !slot.record.m_bShowWhenDone ? slot.pWindow : m_pServerFrame;
  if (pWnd) pWnd->SendMessage(WM_IRC_EVENT, IRC_EVENT_TEXT, reinterpret_cast<LPARAM>(pszText));
}

// Window slots -------------------------------------------------------------

BOOL CIRCDoc::IsSlotInUse(int t) const { return t >= 0 && t < kSlots && m_slots[t].record.m_bPending; }

CString CIRCDoc::GetSlotName(int t) const {
  return t >= 0 && t < kSlots ? m_slots[t].record.m_strMessageId : CString();
}

int CIRCDoc::GetSlotKind(int t) const {
  return t >= 0 && t < kSlots ? static_cast<int>(m_slots[t].record.m_dwGroupId) : 0;
}

BOOL CIRCDoc::IsSlotClosing(int t) const { return t >= 0 && t < kSlots && m_slots[t].record.m_bShowWhenDone; }

BOOL CIRCDoc::IsSlotLeft(int t) const { return t >= 1 && t < kSlots && IsSlotInUse(t) && m_slots[t].bLeft; }

int CIRCDoc::FindChannelSlot(const char* pszChannel) const {
  for (int t = 1; t < kSlots; ++t)
    if (IsSlotInUse(t) && !IsSlotClosing(t) && GetSlotKind(t) == IRC_WINDOW_CHANNEL &&
        m_slots[t].record.m_strMessageId.CompareNoCase(pszChannel) == 0)
      return t;
  return -1;
}

CIRCMDIChildWnd* CIRCDoc::GetSlotWindow(int t) const {
  return t >= 0 && t < kSlots ? m_slots[t].pWindow : nullptr;
}

void CIRCDoc::AttachSlotWindow(int t, CIRCMDIChildWnd* pFrame) {
  if (t < 1 || t >= kSlots) return;
  m_slots[t].pWindow = pFrame;
}

void CIRCDoc::ForgetSlotWindow(int t) {
  if (t < 1 || t >= kSlots) return;
  m_slots[t].record.m_bShowWhenDone = 1;
  FreeWindowSlot(t);
}

int CIRCDoc::FindPendingJoin(const char* pszChannel) const {
  for (int t = 1; t < kSlots; ++t)
    if (!m_slots[t].strPendingJoin.IsEmpty() && m_slots[t].strPendingJoin.CompareNoCase(pszChannel) == 0)
      return t;
  return -1;
}

int CIRCDoc::FindFreeSlot() const {
  // A slot kept for a join the server has not answered yet is not free; when
  // only such slots are left, the oldest kept one is taken after all (an
  // answer may never come).
  for (int t = 1; t < kSlots; ++t)
    if (!IsSlotInUse(t) && m_slots[t].strPendingJoin.IsEmpty()) return t;
  for (int t = 1; t < kSlots; ++t)
    if (!IsSlotInUse(t)) return t;
  return -1;
}

int CIRCDoc::FindWindowByName(const char* pszName) const {
  if (!pszName || !*pszName) return 0;
  for (int t = 0; t < kSlots; ++t)
    if (IsSlotInUse(t) && m_slots[t].record.m_strMessageId.CompareNoCase(pszName) == 0) return t;
  return 0;
}

void CIRCDoc::OpenChannelWindow(int t, const CString& name, int nKind, const CString& title,
                                IrcOpening eOpening) {
  if (t < 1 || t >= kSlots) return;
  Slot& slot = m_slots[t];
  slot.record.m_bPending = 1;
  slot.record.m_strMessageId = name;
  slot.record.m_dwGroupId = static_cast<DWORD>(nKind);
  slot.strTitle = title;
  for (Slot& other : m_slots)
    if (other.strPendingJoin.CompareNoCase(name) == 0) other.strPendingJoin.Empty();
  slot.strPendingJoin.Empty();

  CIrcWindowToOpen window;
  window.nSlot = t;
  window.strName = name;
  window.strTitle = IrcTitleText(title);
  window.nKind = nKind;
  window.pSession = this;
  window.eOpening = eOpening;
  SetIrcWindowBeingOpened(&window);
  CSuiteAppBase* pApp = GetSuiteApp();
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pIrcChanTemplate : nullptr;
  CDocument* pDoc = pTemplate ? pTemplate->OpenDocumentFile(nullptr) : nullptr;
  SetIrcWindowBeingOpened(nullptr);
  if (!pDoc || !slot.pWindow) {
    // No window: the slot stays free rather than in use with nothing to show.
    TRACE("irc: the window for %s could not be opened\n", name.c_str());
    slot.record.m_bPending = 0;
    slot.record.m_strMessageId.Empty();
    slot.pWindow = nullptr;
    return;
  }
  ++m_nOpenWindows;
}

void CIRCDoc::OnWindowClosing(int t) {
  if (t < 1 || t >= kSlots) return;
  Slot& slot = m_slots[t];
  if (slot.record.m_bPending && !slot.record.m_bShowWhenDone) {
    if (GetSlotKind(t) == IRC_WINDOW_CHANNEL) {
      // A channel taken from us is not ours to part.
      if (!slot.bLeft) SendCommand("PART " + slot.record.m_strMessageId);
    } else if (GetSlotKind(t) == IRC_WINDOW_QUERY) {
      if (slot.strTitle.Find(AfxLoadString(IDS_IRC_PRIVATE_WITH)) >= 0 && m_pEngine && IsConnected()) {
        // The conversation of this window ends in the engine.
        m_nCurrentWindow = t;
        ParseInput("/QUERY");
        SendCommand(m_szCommand);
        if (m_szDisplay[0]) AppendToWindow(0, m_szDisplay);
        m_szDisplay[0] = '\0';
      }
    } else {
      ShowMessageId(nullptr, IDS_IRC_UNKNOWN_WINTYPE, MB_OK | MB_ICONEXCLAMATION);
    }
    slot.record.m_bShowWhenDone = 1;
  }
  FreeWindowSlot(t);
}

void CIRCDoc::FreeWindowSlot(int t) {
  if (t < 1 || t >= kSlots) return;
  Slot& slot = m_slots[t];
  BOOL bWasInUse = slot.record.m_bPending;
  slot.record.m_bPending = 0;
  slot.record.m_strMessageId.Empty();
  slot.record.m_dwArticleNumber = 0;
  slot.record.m_bShowWhenDone = 0;
  slot.pWindow = nullptr;
  slot.strTitle.Empty();
  slot.bLeft = FALSE;
  if (m_pEngine) m_pEngine->FreeWindow(t);
  if (m_nCurrentWindow == t) m_nCurrentWindow = 0;
  if (bWasInUse) --m_nOpenWindows;
}

void CIRCDoc::CloseWindowSlot(int t) {
  if (t < 1 || t >= kSlots) return;
  m_slots[t].record.m_bShowWhenDone = 1;
  if (CIRCMDIChildWnd* pWnd = m_slots[t].pWindow) pWnd->PostMessage(WM_CLOSE);
}

BOOL CIRCDoc::ReleaseFailedJoins() {
  // A refused join names its channel first: "- #chan ...", "- #chan: ...".
  CString rest = SkipHyphens(m_szDisplay);
  CString channel = IrcTakeWord(rest);
  channel.TrimRight(':');
  if (channel.IsEmpty()) return FALSE;
  BOOL bReleased = FALSE;
  for (int t = 1; t < kSlots; ++t) {
    Slot& slot = m_slots[t];
    // The line shows the channel's name as read on its own.
    if (slot.strPendingJoin.IsEmpty() || IrcShown(slot.strPendingJoin).CompareNoCase(channel) != 0) continue;
    slot.strPendingJoin.Empty();
    bReleased = TRUE;
    if (!slot.record.m_bPending && m_pEngine) m_pEngine->FreeWindow(t);
  }
  return bReleased;
}

// Sending, ending, restarting -----------------------------------------------

void CIRCDoc::SendCommand(const char* pszText) {
  const CString text = pszText ? pszText : "";
  m_szCommand[0] = '\0';
  if (text.IsEmpty()) return;
  if (m_pClient) m_pClient->SendLine(text);
  if (m_nStatus == IRCS_USER_QUIT && m_pServerFrame)
    m_pServerFrame->SendMessage(WM_IRC_EVENT, IRC_EVENT_TEXT, reinterpret_cast<LPARAM>(text.c_str()));
}

int CIRCDoc::Quit() {
  if (!m_slots[0].record.m_bShowWhenDone) SendCommand("QUIT :Leaving");
  if (m_pClient) {
    // What is still waiting to go out (the QUIT) leaves before the line
    // closes.
    if (m_pClient->GetSafeHwnd()) m_pClient->SendMessage(WM_STREAM_SENDNEXT, 0, 0);
    m_pClient->Close();
    m_pClient.reset();
  }
  if (!m_bRegistered && m_pServerFrame) m_pServerFrame->DestroyConnectDlg();
  if (m_pListDlg && m_pListDlg->GetSafeHwnd()) m_pListDlg->DestroyWindow();
  m_pListDlg = nullptr;
  if (m_pIncomingDlg && m_pIncomingDlg->GetSafeHwnd()) m_pIncomingDlg->DestroyWindow();
  m_pIncomingDlg = nullptr;
  if (m_pListWindow && m_pListWindow->GetSafeHwnd()) m_pListWindow->SendMessage(WM_CLOSE);
  m_pListWindow = nullptr;
  for (int t = 1; t < kSlots; ++t) {
    if (!IsSlotInUse(t)) continue;
    m_slots[t].record.m_bShowWhenDone = 1;
    if (CIRCMDIChildWnd* pWnd = m_slots[t].pWindow) pWnd->SendMessage(WM_CLOSE);
  }
  if (m_pEngine) m_pEngine->ResetEngine();
  return 1;
}

void CIRCDoc::ResetClient() {
  if (m_pClient) {
    m_pClient->Close();
    m_pClient.reset();
  }
  CreateClient();
  if (m_pServerFrame) {
    if (CIrcConnectDlg* pDlg = m_pServerFrame->GetConnectDlg()) pDlg->RecreateIdentServer();
  }
}

BOOL CIRCDoc::IsConnected() const { return m_pClient && m_pClient->IsConnected(); }

void CIRCDoc::OnConnectionLost() {
  m_bRegistered = FALSE;
  // Every window of the session says so; their members are gone with the
  // engine's picture of the session, and typed lines are refused from now.
  const CString lost = AfxLoadString(IDS_IRC_CONNECTION_LOST);
  for (int t = 1; t < kSlots; ++t)
    if (IsSlotInUse(t) && m_slots[t].pWindow && !IsSlotClosing(t)) AppendToWindow(t, lost);
  if (m_pEngine) m_pEngine->ResetEngine();
  for (int t = 1; t < kSlots; ++t)
    if (IsSlotInUse(t) && m_slots[t].pWindow) m_slots[t].pWindow->RefreshNicks();
  for (Slot& slot : m_slots) slot.strPendingJoin.Empty();
  // A list that was being collected never ends now: its dialog goes and the
  // next session may ask for lists again.
  if (m_pListDlg && m_pListDlg->GetSafeHwnd()) m_pListDlg->OnCancel();
  ResetClient();
}

void CIRCDoc::ApplyPreferences() {
  for (const Slot& slot : m_slots)
    if (slot.record.m_bPending && slot.pWindow) slot.pWindow->PostMessage(WM_IRC_EVENT, IRC_EVENT_FONTS, 0);
}

// Message boxes ---------------------------------------------------------------

int CIRCDoc::ShowMessage(CWnd* pParent, const char* pszText, UINT nType, const char* pszCaption) {
  CWnd* pOwner = pParent ? pParent : m_pServerFrame;
  CString caption = pszCaption ? CString(pszCaption) : AfxLoadString(IDS_IRC_MESSAGE_CAPTION);
  return ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, pszText, caption, nType);
}

int CIRCDoc::ShowMessageId(CWnd* pParent, UINT nIDText, UINT nType, const char* pszCaption) {
  return ShowMessage(pParent, AfxLoadString(nIDText), nType, pszCaption);
}

void CIRCDoc::PostMessageBox(const char* pszText) {
  if (static_cast<int>(m_pendingBoxes.size()) > kMaxPendingBoxes || !m_pServerFrame) return;
  // Each box keeps its own text: a later one must not change what an
  // earlier one will show.
  const std::string_view shown(pszText ? pszText : "");
  CString text(std::string(shown.substr(0, AfxUtf8CutAt(shown, 511))));
  m_pendingBoxes.push_back(text);
  m_pServerFrame->PostMessage(WM_IRC_EVENT, IRC_EVENT_MESSAGE_BOX, 0);
}

void CIRCDoc::ShowNextMessageBox() {
  if (m_pendingBoxes.empty()) return;
  CString text = m_pendingBoxes.front();
  m_pendingBoxes.pop_front();
  ShowMessage(m_pServerFrame, text, MB_OK);
}

// Fonts, settings, serial file -------------------------------------------------

void CIRCDoc::SetDisplayFont(const LOGFONT& lf) { RecreateFont(m_fontDisplay, lf); }

void CIRCDoc::SetInputFont(const LOGFONT& lf) { RecreateFont(m_fontInput, lf); }

void CIRCDoc::LoadSettings() {
  RecreateFont(m_fontDisplay, ReadLogFont("FontLog1", "FontFace1"));
  RecreateFont(m_fontInput, ReadLogFont("FontLog2", "FontFace2"));
  m_bUseMsgBd = GetPrivateProfileInt(kSection, "UseMsgBd", 0, g_ProfileFile);
  m_bNoChoMsg = GetPrivateProfileInt(kSection, "NoChoMsg", 0, g_ProfileFile);
}

void CIRCDoc::SaveSettings() {
  WriteLogFont(m_fontDisplay, "FontLog1", "FontFace1");
  WriteLogFont(m_fontInput, "FontLog2", "FontFace2");
  m_fontDisplay.DeleteObject();
  m_fontInput.DeleteObject();
  CString value;
  value.Format("%d", m_bUseMsgBd ? 1 : 0);
  WritePrivateProfileString(kSection, "UseMsgBd", value, g_ProfileFile);
  value.Format("%d", m_bNoChoMsg ? 1 : 0);
  WritePrivateProfileString(kSection, "NoChoMsg", value, g_ProfileFile);
}

void CIRCDoc::LoadSerial() {
  CFileStatus status;
  if (!CFile::GetStatus(m_strSerialPath, status)) return;
  CFile file;
  if (!file.Open(m_strSerialPath, CFile::modeRead | CFile::shareDenyWrite)) return;
  DWORD dwKept = m_dwSerial;
  try {
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
  } catch (CException* e) {
    // A short or unreadable file: the value stays.
    m_dwSerial = dwKept;
    e->Delete();
  }
}

void CIRCDoc::SaveSerial() {
  AfxWriteArchiveFile(m_strSerialPath, [this](CArchive& ar) { Serialize(ar); });
}
