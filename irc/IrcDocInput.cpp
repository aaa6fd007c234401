// The input side of the chat session: typed lines, command texts from the
// menus and dialogs, joins and conversations, list sessions, and the small
// questions the dialogs ask about channels and modes.

#include <cstring>
#include <vector>

#include "irc/IrcChanDoc.h"
#include "irc/IrcDialogHelpers.h"
#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "irc/IrcViews.h"
#include "net/IrcClient.h"
#include "net/RectString.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace {

// The verbs the session handles for a typed slash command; the engine knows
// more, but typed lines are limited to these.
constexpr const char* kSessionVerbs[] = {
    "AWAY", "BYE",  "EXIT",  "QUIT",  "SIGNOFF", "INVITE", "IGNORE", "JOIN",     "CHANNEL",
    "PART", "KICK", "LIST",  "NAMES", "MSG",     "NOTICE", "ME",     "DESCRIBE", "MODE",
    "NICK", "PING", "TOPIC", "WHOIS", "WHOWAS",  "WHO",    "QUERY",
};

CString TrimmedRight(const char* psz) {
  CString text = psz ? psz : "";
  text.TrimRight(' ');
  return text;
}

// Word n (from 0) of a blank-separated text, empty when there is none.
CString WordAt(const CString& text, int n) {
  CString rest = text;
  CString word;
  for (int i = 0; i <= n; ++i) word = IrcTakeWord(rest);
  return word;
}

// Field n of a '|'-separated text; the last field keeps the rest.
CString BarField(const CString& text, int n, bool bRest = false) {
  int start = 0;
  for (int i = 0; i < n; ++i) {
    int bar = text.Find('|', start);
    if (bar < 0) return CString();
    start = bar + 1;
  }
  if (bRest) return text.Mid(start);
  int bar = text.Find('|', start);
  return bar < 0 ? text.Mid(start) : text.Mid(start, bar - start);
}

}  // namespace

// Typed lines --------------------------------------------------------------

void CIRCDoc::RefuseLine(int t, const CString& why) {
  CIRCMDIChildWnd* pWnd = GetSlotWindow(t) ? GetSlotWindow(t) : m_pServerFrame;
  if (!pWnd) return;
  pWnd->ShowLine("- " + why);
  // The line stays where it was typed, to be sent again or elsewhere.
  if (CIRCCmdView* pInput = pWnd->GetInputView()) pInput->KeepLine();
}

CIRCCmdView* CIRCDoc::TypedInput(int t) const {
  if (!m_bInputInProgress) return nullptr;
  CIRCMDIChildWnd* pWnd = GetSlotWindow(t) ? GetSlotWindow(t) : m_pServerFrame;
  return pWnd ? pWnd->GetInputView() : nullptr;
}

BOOL CIRCDoc::IsSessionVerb(const CString& verb) const {
  for (const char* known : kSessionVerbs)
    if (verb == known) return TRUE;
  return FALSE;
}

void CIRCDoc::RouteInputLine(const char* pszLine, char** ppWords, int nWords, int t) {
  const CString line = pszLine ? pszLine : "";
  m_nCurrentWindow = t;
  // Nothing typed may look sent when it cannot be.
  if (!IsConnected()) {
    RefuseLine(t, AfxLoadString(IDS_IRC_NOT_CONNECTED));
    return;
  }
  const BOOL bSlash = !line.IsEmpty() && line[0] == '/';
  const BOOL bWords = bSlash && nWords > 0 && ppWords && ppWords[0];
  CString verb;
  if (bWords) {
    verb = ppWords[0] + 1;
    IrcUpperCase(verb.GetBuffer());
    verb.ReleaseBuffer();
  }
  // What is said to the window's channel needs the channel: a plain line or
  // an action in a window whose channel was taken from us, or in the server
  // window, which has none, would go nowhere or somewhere else.
  if (IsSlotLeft(t) && (!bSlash || verb == "ME")) {
    CString why;
    why.Format(AfxLoadString(IDS_IRC_LEFT_CHANNEL), IrcShown(GetSlotName(t)).c_str());
    RefuseLine(t, why);
    return;
  }
  if (t == 0 && !bSlash) {
    RefuseLine(t, AfxLoadString(IDS_IRC_NO_RECEIVER));
    return;
  }
  if (!bWords) {
    RunCommand(line, t);
    return;
  }
  const CString typed = ppWords[0] + 1;
  if (!IsSessionVerb(verb)) {
    NotifyWindow(t, IRC_EVENT_TEXT, "-" + AfxLoadString(IDS_IRC_UNKNOWN_COMMAND) + typed);
    return;
  }
  if (verb == "JOIN" || verb == "CHANNEL") {
    CString channel, key;
    if (ParseJoinArguments(line, channel, key)) JoinChannel(channel, key, 0);
    return;
  }
  if (verb == "PART") {
    CString channel = WordAt(TrimmedRight(line), 1).Left(419);
    if (channel.IsEmpty()) channel = GetSlotName(t);
    // The window named goes with it: the one typed in, or the channel's
    // window wherever the PART was typed. Its close must not part again. A
    // channel taken from us already is not parted again (the server would
    // refuse it in a box): its window just closes. The server window has no
    // channel of its own and stays.
    const int s = channel.IsEmpty() ? 0 : FindWindowByName(channel);
    if (!IsSlotLeft(s)) RunCommand("/" + verb + " " + channel, t);
    if (s > 0 && (s == t || GetSlotKind(s) == IRC_WINDOW_CHANNEL)) {
      CloseWindowSlot(s);
      // What was pasted after the line was meant for the channel left.
      if (s == t)
        if (CIRCCmdView* pInput = TypedInput(t)) pInput->EndLines();
    }
    return;
  }
  if (verb == "QUERY") {
    OpenQuery(nWords > 1 ? ppWords[1] : nullptr, t);
    return;
  }
  if (verb == "LIST" || verb == "NAMES" || verb == "WHO") {
    if (m_bListBound) {
      ShowMessageId(m_pServerFrame, IDS_IRC_LIST_IN_PROGRESS, MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (verb == "WHO") {
      CString filter;
      for (int i = 1; i < nWords && ppWords[i]; ++i) {
        if (!filter.IsEmpty()) filter += ' ';
        filter += ppWords[i];
      }
      if (m_pServerFrame)
        m_pServerFrame->SendMessage(WM_IRC_WHO_FILTER, 0, reinterpret_cast<LPARAM>(filter.c_str()));
      return;
    }
    OpenListDialog(verb == "LIST" ? 1 : 2);
    RunCommand(line, t);
    return;
  }
  if (verb == "WHOIS" && nWords > 1 && std::strcmp(ppWords[1], "*") == 0) {
    if (ShowMessageId(m_pServerFrame, IDS_IRC_WHOIS_ALL, MB_YESNO | MB_ICONWARNING) == IDYES) return;
  }
  RunCommand(line, t);
}

int CIRCDoc::ParseJoinArguments(const char* pszLine, CString& channel, CString& key) {
  const CString line = TrimmedRight(pszLine);
  const CString word = WordAt(line, 1).Left(511);
  if (word.CompareNoCase("-invite") == 0) {
    char invited[400] = {};
    if (m_pEngine) m_pEngine->GetInvitedChannel(invited, sizeof invited);
    if (!invited[0]) {
      ShowMessageId(nullptr, IDS_IRC_NO_INVITATION, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    channel = invited;
    key.Empty();
    return 1;
  }
  channel = word;
  key = WordAt(line, 2);
  if (key.CompareNoCase(channel) == 0) key.Empty();
  return 1;
}

// Running commands ---------------------------------------------------------------

void CIRCDoc::ParseInput(const char* pszLine) {
  if (!m_pEngine) return;
  const CString line = TrimmedRight(pszLine);
  m_pEngine->ParseUserLine(line, m_nCurrentWindow, m_nOpenWindows);
  FetchResults();
  if (m_szDisplay[0]) FixNoticePrefix();
}

void CIRCDoc::RunCommand(const char* pszText, int t) {
  m_nCurrentWindow = t;
  RunLines(pszText, t, FALSE, t);
}

void CIRCDoc::RunListCommand(const char* pszText) {
  const CString text = pszText ? pszText : "";
  int nKind = 0;
  if (text.Left(5) == "/LIST") nKind = 1;
  if (text.Left(6) == "/NAMES") nKind = 2;
  if (text.Left(4) == "/WHO") nKind = 3;
  if (nKind) OpenListDialog(nKind);
  RunLines(text, m_nCurrentWindow, TRUE, m_nCurrentWindow);
}

void CIRCDoc::RunLines(const char* pszText, int t, BOOL bRouteLikeServer, int nShow, BOOL bShowFeedback) {
  if (!m_pEngine) return;
  const CString text = pszText ? pszText : "";
  CString collected;
  // The commands and the text of one result of the engine.
  const auto take = [&] {
    if (m_szCommand[0]) {
      if (!collected.IsEmpty()) collected += "\r\n";
      collected += m_szCommand;
      m_szCommand[0] = '\0';
    }
    if (m_szDisplay[0]) {
      if (bRouteLikeServer)
        RouteDisplayText();
      else if (bShowFeedback || m_bInputIsCommand || m_bInputInProgress)
        AppendToWindow(nShow, m_szDisplay);
    }
    m_szDisplay[0] = '\0';
  };
  int start = 0;
  for (;;) {
    int crlf = text.Find("\r\n", start);
    // A line goes to the engine whole: what it says goes out in as many
    // messages as it takes.
    CString line = crlf < 0 ? text.Mid(start) : text.Mid(start, crlf - start);
    ParseInput(line);
    // A typed command that does not fit the server's line and cannot go in
    // parts is not sent cut: the line stays, to be shortened.
    if (m_bInputInProgress && m_pEngine && m_pEngine->CommandTooLong()) {
      m_szCommand[0] = '\0';
      m_szDisplay[0] = '\0';
      RefuseLine(t, AfxLoadString(IDS_IRC_LINE_TOO_LONG));
      break;
    }
    if (m_nStatus == IRCS_USER_QUIT) {
      int nAnswer = IDYES;
      if (m_bInputIsCommand && t != 0)
        nAnswer = ShowMessageId(nullptr, IDS_IRC_REALLY_QUIT, MB_YESNO | MB_ICONQUESTION);
      if (nAnswer == IDYES) {
        // What the lines before asked for goes out before the QUIT.
        if (!collected.IsEmpty()) SendCommand(collected);
        collected.Empty();
        if (m_pServerFrame) m_pServerFrame->PostMessage(WM_CLOSE);
        m_slots[0].record.m_bShowWhenDone = 1;
        SendCommand(m_szCommand);
        m_szDisplay[0] = '\0';
        // Nothing goes after the QUIT.
        if (CIRCCmdView* pInput = TypedInput(t)) pInput->EndLines();
        break;
      }
      m_szCommand[0] = '\0';
      m_szDisplay[0] = '\0';
      // The session goes on: the line stays, as a refused one does.
      if (CIRCCmdView* pInput = TypedInput(t)) pInput->KeepLine();
    } else {
      take();
      while (m_pEngine && m_pEngine->ContinueUserLine()) {
        FetchResults();
        take();
      }
    }
    if (crlf < 0 || !m_pEngine) break;
    start = crlf + 2;
  }
  if (!collected.IsEmpty()) SendCommand(collected);
}

int CIRCDoc::JoinChannel(const char* pszChannel, const char* pszKey, int bAsk) {
  CString channel = pszChannel ? pszChannel : "";
  CString command;
  if (bAsk) {
    ClearJoinRequest();
    m_joinRequest.strChannel = channel;
    m_joinRequest.strKey = pszKey ? pszKey : "";
    RunJoinChannelDialog(m_pServerFrame, this);
    command = m_joinRequest.strCommand;
    channel = m_joinRequest.strChannel;
    // Cancelled, or a list was asked for instead: nothing to join.
    if (command.IsEmpty()) return 0;
  } else {
    command = "/JOIN " + channel + " " + CString(pszKey ? pszKey : "");
  }
  m_strLastRequestedChannel = channel;
  // A channel that has its window is joined there: one we are on stays in
  // it, one taken from us comes back to it, and no second window bears its
  // name.
  int f = FindChannelSlot(channel);
  if (f < 0) f = FindFreeSlot();
  if (f < 0) {
    IrcTooManyWindows();
    return 0;
  }
  // The join runs in the slot its window will take; afterwards the window
  // the user was in is current again, so that a refusal (a syntax error, say)
  // and the replies to the next command are shown there, not dropped for a
  // slot without a window.
  const int nBack = IsSlotInUse(m_nCurrentWindow) ? m_nCurrentWindow : 0;
  // What the engine says of the join (a channel we are on, say) is said
  // where the user is: in the window typed in, or, for a join asked for in
  // a dialog, a list or the invitations box, in the chat window last active.
  int nShow = m_bInputInProgress || !IsSlotInUse(m_nActiveWindow) ? nBack : m_nActiveWindow;
  if (m_pEngine && m_pEngine->IsOnChannel(channel) && !IsSlotInUse(f)) {
    // A channel we are on that shows in the server window (no window was
    // free when the server put us in it) takes the window asked for now:
    // the engine binds it to this slot, and the window shows what it says.
    OpenChannelWindow(f, channel, IRC_WINDOW_CHANNEL, channel, IrcOpening::Activated);
    if (IsSlotInUse(f)) {
      // A topic, when it has one, goes into the title as after a join.
      char topic[1040] = {};
      if (m_pEngine->GetChanTopic(channel, topic, sizeof topic) > 0)
        NotifyWindow(f, IRC_EVENT_TITLE, GetTopicTitle(channel));
      NotifyWindow(f, IRC_EVENT_NICKS);
      nShow = f;
    } else {
      // No window after all: it stays in the server window.
      f = 0;
    }
  }
  m_nCurrentWindow = f;
  RunLines(command, f, FALSE, nShow, TRUE);
  // The slot is kept for the channel until the server answers, so that a
  // second join meanwhile gets a window of its own and a refusal is said in
  // the server window.
  if (m_pEngine && m_pEngine->GetLastNumeric() == 1 && (!IsSlotInUse(f) || IsSlotLeft(f)))
    m_slots[f].strPendingJoin = channel;
  m_nCurrentWindow = nBack;
  if (m_pEngine) m_pEngine->SetCurrentWindow(nBack);
  return 1;
}

BOOL CIRCDoc::IsJoinableChannel(const char* pszName) const {
  if (!pszName || !*pszName) return FALSE;
  // RFC 2812 §1.3: a blank or a comma would split the name (they separate
  // parameters and list items) and ^G is not allowed; no other control
  // character belongs in a name typed to join either.
  for (const char* p = pszName; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == ' ' || c == ',') return FALSE;
  }
  return m_pEngine ? m_pEngine->IsChannel(pszName) : IsChannelName(pszName, 3);
}

int CIRCDoc::OpenQuery(const char* pszNick, int t) {
  if (pszNick && *pszNick) {
    // A conversation with the nick is open already: it is the one to type
    // in, not a second window.
    if (int s = FindWindowByName(pszNick); s > 0 && GetSlotKind(s) == IRC_WINDOW_QUERY && GetSlotWindow(s)) {
      GetSlotWindow(s)->TakeKeyboard();
      return 1;
    }
    int f = FindFreeSlot();
    if (f < 0) {
      IrcTooManyWindows();
      return 0;
    }
    m_nCurrentWindow = f;
    RunListCommand(CString("/QUERY ") + pszNick);
    // The user asked for this conversation: its window takes the keyboard,
    // so that the next line typed goes to the partner and nowhere else.
    if (CIRCMDIChildWnd* pWnd = GetSlotWindow(FindWindowByName(pszNick)); pWnd && pWnd != m_pServerFrame)
      pWnd->TakeKeyboard();
    return 1;
  }
  if (t > 0 && t < kSlots && IsSlotInUse(t) && GetSlotKind(t) == IRC_WINDOW_QUERY) {
    if (CIRCMDIChildWnd* pWnd = m_slots[t].pWindow) pWnd->PostMessage(WM_CLOSE);
  } else {
    NotifyWindow(t, IRC_EVENT_TEXT, AfxLoadString(IDS_IRC_MISSING_PARAMETERS));
  }
  return 1;
}

void CIRCDoc::SendKeepAlive() {
  // A protocol line: nothing for the status line to show.
  const CString text = "PONG " + m_strLoginName + "@" + m_strHostName + " " + m_strServerHost;
  SendCommand(text);
}

// List sessions -------------------------------------------------------------------

int CIRCDoc::LockInString(CIrcListDlg* pDialog) {
  if (m_bListBound) return 0;
  m_pBoundListDlg = pDialog;
  m_bListBound = TRUE;
  return 1;
}

void CIRCDoc::UnlockList() {
  m_pBoundListDlg = nullptr;
  m_bListBound = FALSE;
}

void CIRCDoc::OpenListDialog(int nKind) {
  if (CIrcListDlg* pOld = m_pListDlg) {
    m_pListDlg = nullptr;
    if (m_pBoundListDlg == pOld) UnlockList();
    if (pOld->GetSafeHwnd())
      pOld->DestroyWindow();
    else
      delete pOld;
  }
  if (m_pClient) m_pClient->ResetBytesRead();
  if (nKind >= 1 && nKind <= 3) {
    auto* pDlg = new CIrcListDlg(m_pServerFrame);
    if (!pDlg->GetSafeHwnd()) {
      // No list dialog: the list shows in the server window.
      delete pDlg;
      return;
    }
    pDlg->SetKind(nKind - 1, this);
    m_pListDlg = pDlg;
    pDlg->SendMessage(WM_INITDIALOG);
    if (!LockInString(pDlg)) ShowMessageId(nullptr, IDS_IRC_LOCK_FAILED, MB_OK | MB_ICONINFORMATION);
  }
  if (m_pListDlg && m_pListDlg->GetSafeHwnd()) {
    CString bytes;
    bytes.Format("%d", m_pClient ? m_pClient->GetBytesRead() : 0);
    m_pListDlg->SetDlgItemText(1009, bytes);
  }
}

void CIRCDoc::ClearJoinRequest() {
  m_joinRequest.strChannel.Empty();
  m_joinRequest.strKey.Empty();
  m_joinRequest.strCommand.Empty();
}

// What the dialogs ask -------------------------------------------------------------

int CIRCDoc::GetChannelInfo(const char* pszChannel, BOOL& bOp, int& nLimit, CString& strKey) {
  char info[512] = {};
  if (m_pEngine) m_pEngine->GetChanInfo(pszChannel, info, sizeof info, "|");
  if (!info[0]) {
    bOp = FALSE;
    nLimit = 0;
    strKey.Empty();
    return 0;
  }
  const CString text = info;
  bOp = IrcToInt(BarField(text, 0)) != 0;
  nLimit = IrcToInt(BarField(text, 1));
  strKey = BarField(text, 2, true);
  return 1;
}

int CIRCDoc::GetModeOther(const char* pszChannel, CIrcChannelState& state) {
  state.strChannel = pszChannel ? pszChannel : "";
  char buffer[512] = {};
  if (m_pEngine) m_pEngine->GetChanTopic(pszChannel, buffer, sizeof buffer);
  state.strTopic = buffer;
  buffer[0] = '\0';
  if (m_pEngine) m_pEngine->GetChanModeString(pszChannel, buffer, sizeof buffer);
  state.strModes = buffer;
  BOOL bOp = FALSE;
  if (!GetChannelInfo(pszChannel, bOp, state.nLimit, state.strKey)) {
    ShowMessage(nullptr, AfxLoadString(IDS_IRC_NO_CHANNEL_MODES) + IrcShown(state.strChannel),
                MB_OK | MB_ICONINFORMATION);
    state.bOp = 0;
    return 0;
  }
  state.bOp = bOp ? 1 : 0;
  return 1;
}

void CIRCDoc::GetServerModes(CRectString& modes) {
  modes = CRectString();
  char buffer[1024] = {};
  if (m_pEngine) m_pEngine->GetServerModes(buffer, sizeof buffer, "|");
  const CString text = buffer;
  modes.m_rect.left = IrcToInt(BarField(text, 0)) != 0;
  modes.m_rect.top = IrcToInt(BarField(text, 1)) != 0;
  modes.m_rect.right = IrcToInt(BarField(text, 2)) != 0;
  modes.m_rect.bottom = IrcToInt(BarField(text, 3)) != 0;
  modes.m_string = BarField(text, 4, true);
}

void CIRCDoc::GetChannelBans(const char* pszChannel, CStringList& bans) {
  // The engine stops before a mask that does not fit: the buffer grows until
  // the room left could have taken any mask (none is longer than a server
  // line), so every ban is listed.
  std::vector<char> buffer(1024);
  for (;;) {
    char count[12] = {};
    buffer.assign(buffer.size(), '\0');
    int nLength = m_pEngine ? m_pEngine->GetChanBans(pszChannel, buffer.data(),
                                                     static_cast<int>(buffer.size()), count, "|")
                            : 0;
    if (nLength + kLineSize < static_cast<int>(buffer.size()) || buffer.size() >= (1u << 24)) break;
    buffer.resize(buffer.size() * 2);
  }
  CString rest = buffer.data();
  while (!rest.IsEmpty()) {
    int bar = rest.Find('|');
    CString part = bar < 0 ? rest : rest.Left(bar);
    rest = bar < 0 ? CString() : rest.Mid(bar + 1);
    part.Trim(' ');
    for (CString word = IrcTakeWord(part); !word.IsEmpty(); word = IrcTakeWord(part)) bans.AddTail(word);
  }
}
