#pragma once
// CIRCDoc: the document of one chat session. The server window shows it;
// every channel and conversation window of the session hangs on it. It owns
// the connection to the IRC server and the chat engine (the engine object
// is the session's call table), and keeps the five window slots: 0 is the
// server window, 1-4 channel and conversation windows, numbered as the
// engine numbers its windows.
//
// Every line from the server and every line the user types passes through
// here: the engine turns it into a command to send, a text to show, a
// routing key (the message id) and a status code; the document sends the
// command first, then decides from the status and the engine's target list
// which windows show the text, opens channel and conversation windows, and
// hands list output to the bound list dialog. A channel window whose channel
// is taken from us (a kick, a part the user did not ask for) stays, says so
// and refuses typed lines until the user closes it or joins again.
//
// One session at a time in practice. The document has no file and asks
// nothing on close; it keeps "serial.irc" in the program directory and the
// [IRC] settings of the profile.
//
// One thread. The receive path runs inside the connection's socket handler
// and must not open a modal window: message boxes, the registration, a
// refused nick and window closes are posted to the frames instead.

#include <deque>
#include <memory>

#include "net/ArticleRequest.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Doc.h"

class CIncomingMsgDlg;
enum class IrcOpening;
class CIrcClient;
class CIrcEngine;
class CIrcListDlg;
class CIrcMainWnd;
class CIRCCmdView;
class CIRCMDIChildWnd;
class CStringList;
struct CRectString;

// The join request: what the Join a Channel dialog asks for and the command
// it builds.
struct CIrcJoinRequest {
  CString strChannel;
  CString strKey;
  CString strCommand;
};

// A channel's state as the Channel Properties dialog shows it.
struct CIrcChannelState {
  CString strChannel;
  CString strTopic;
  CString strModes;  // the mode letters, then " key" and " limit" when set
  int bOp = 0;       // the user is a channel operator
  int nLimit = 0;    // 0: none
  CString strKey;    // empty: none
};

// The kinds of a window slot.
enum : int { IRC_WINDOW_QUERY = 1, IRC_WINDOW_CHANNEL = 2 };

class CIRCDoc : public CDocument {
  DECLARE_DYNCREATE(CIRCDoc)

 public:
  static constexpr int kSlots = 5;
  // The engine's buffers (text limits plus the terminator).
  static constexpr int kDisplaySize = 1025;
  static constexpr int kCommandSize = 513;
  static constexpr int kMsgIdSize = 210;
  static constexpr int kLineSize = 520;

  CIRCDoc();
  ~CIRCDoc() override;

  // The framework. OnNewDocument sets the session up and asks the server
  // window to open the IRC Connection dialog; nothing connects before the
  // user presses Connect there.
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL SaveModified() override;
  // Quits while connected, then saves the settings and serial.irc.
  void OnCloseDocument() override;
  // Deletes the engine.
  void DeleteContents() override;
  // The serial value: one 32-bit integer.
  void Serialize(CArchive& ar) override;

  // The receive path ---------------------------------------------------------

  // One block of server lines, CR LF separated (the connection's receive
  // handler). Each line is answered (its command sent) before the next one
  // is parsed. Returns 1.
  int OnReceiveData(const char* pszBlock);
  // A channel or conversation window closes (its document calls this): a
  // channel not closed by the program and not left already is parted, a
  // conversation begun with /QUERY is ended; the slot is freed in any case.
  void OnWindowClosing(int t);
  // Ends the connection (QUIT unless the user already quit) and closes every
  // window of the session but the server window. Returns 1.
  int Quit();
  // Replaces the connection by a fresh, unconnected one (after a failed or
  // lost connection).
  void ResetClient();
  // Every window applies the session's fonts again.
  void ApplyPreferences();
  // Sends a non-empty command text (CR LF between commands); nothing while
  // not connected. Empties the command buffer.
  void SendCommand(const char* pszText);
  // A message box over pParent (null: the server window), caption "IRC
  // Message" unless one is given; the button pressed.
  int ShowMessage(CWnd* pParent, const char* pszText, UINT nType, const char* pszCaption = nullptr);
  int ShowMessageId(CWnd* pParent, UINT nIDText, UINT nType, const char* pszCaption = nullptr);
  // A message box that the server window shows once the current handler is
  // done; at most 21 wait, later ones are dropped. Each keeps its own text.
  void PostMessageBox(const char* pszText);
  // The server window shows the oldest waiting box (IRC_EVENT_MESSAGE_BOX).
  void ShowNextMessageBox();
  int GetPendingMessageBoxes() const { return static_cast<int>(m_pendingBoxes.size()); }
  BOOL IsRegistered() const { return m_bRegistered; }
  // The connection to the server stands.
  BOOL IsConnected() const;

  // Typed input and commands (IrcDocInput.cpp) -------------------------------

  // One line typed in window t, already trimmed; a slash command comes split
  // into at most five words (ppWords, nWords), other lines with none.
  void RouteInputLine(const char* pszLine, char** ppWords, int nWords, int t);
  // Runs a command text (lines separated by CR LF) as input of window t and
  // sends the commands in one write. The engine's feedback is shown only
  // while a typed line is run.
  void RunCommand(const char* pszText, int t);
  // Runs LIST, NAMES or WHO lines whose output goes to a list dialog.
  void RunListCommand(const char* pszText);
  // Joins a channel in a free window slot, or in the channel's own window
  // when it has one (bAsk: the Join a Channel dialog asks first). 1 when
  // the join went out, 0 when no slot is free. The window the user was in
  // stays the current one.
  int JoinChannel(const char* pszChannel, const char* pszKey, int bAsk);
  // Whether the name can be joined as one channel: it begins with a channel
  // sign of the server we are on and holds no blank, comma or control
  // character.
  BOOL IsJoinableChannel(const char* pszName) const;
  // Begins a conversation with the nick in a free slot (0 when none); an
  // empty nick ends window t's conversation.
  int OpenQuery(const char* pszNick, int t);
  // A PONG to the server, so that a long list does not let the line idle.
  void SendKeepAlive();
  // Binds list output to the dialog; 0 when a list is already bound.
  int LockInString(CIrcListDlg* pDialog);
  void UnlockList();
  // 1 LIST, 2 NAMES, 3 WHO: a new list dialog for the list about to come.
  void OpenListDialog(int nKind);
  void ClearJoinRequest();
  // The channel's operator flag, limit and key; 0 when the engine does not
  // know the channel.
  int GetChannelInfo(const char* pszChannel, BOOL& bOp, int& nLimit, CString& strKey);
  int GetModeOther(const char* pszChannel, CIrcChannelState& state);
  // rect: invisible, server notices, wallops, IRC operator; string: the away
  // message.
  void GetServerModes(CRectString& modes);
  void GetChannelBans(const char* pszChannel, CStringList& bans);

  // For the frames, panes and dialogs -----------------------------------------

  CIrcEngine* GetEngine() const { return m_pEngine.get(); }
  CIrcClient* GetClient() const { return m_pClient.get(); }
  CIrcMainWnd* GetServerFrame() const { return m_pServerFrame; }
  BOOL IsSlotInUse(int t) const;
  // The channel or nick of slot t; empty for a slot out of range.
  CString GetSlotName(int t) const;
  int GetSlotKind(int t) const;
  BOOL IsSlotClosing(int t) const;
  // Slot t's channel was taken from us (a kick, a part by the server): its
  // window stays until the user closes it or joins the channel again.
  BOOL IsSlotLeft(int t) const;
  // The window of slot t (slot 0: the server window), or null.
  CIRCMDIChildWnd* GetSlotWindow(int t) const;
  // A new channel window links itself into its slot.
  void AttachSlotWindow(int t, CIRCMDIChildWnd* pFrame);
  // A window destroyed without its document closing (the program ends):
  // its slot is freed, nothing is sent.
  void ForgetSlotWindow(int t);
  // The window activated last: where private messages go with UseMsgBd.
  void SetActiveSlot(int t) { m_nActiveWindow = t; }
  int GetActiveSlot() const { return m_nActiveWindow; }
  // The slot reserved for a join that the server has not answered yet, or
  // -1.
  int FindPendingJoin(const char* pszChannel) const;
  int GetOpenWindowCount() const { return m_nOpenWindows; }
  // The fonts of the message pane (display) and of the input pane.
  CFont& GetDisplayFont() { return m_fontDisplay; }
  CFont& GetInputFont() { return m_fontInput; }
  // Replaces a font from a LOGFONT (the preferences).
  void SetDisplayFont(const LOGFONT& lf);
  void SetInputFont(const LOGFONT& lf);
  // The session loses its connection after the registration: every window
  // of the session says so, the channels' members go, typed lines are
  // refused and the Chat commands grey.
  void OnConnectionLost();

  // The IRC List dialog of the current list session, the list-results
  // window, the Incoming Message(s) window; null when none.
  CIrcListDlg* m_pListDlg = nullptr;
  CWnd* m_pListWindow = nullptr;
  CIncomingMsgDlg* m_pIncomingDlg = nullptr;

  // The connection, as the IRC Connection dialog sets it.
  CString m_strServerHost;
  int m_nPort = 0;
  CString m_strNick;
  CString m_strLoginName;
  CString m_strFullName;
  CString m_strHostName;
  // What the server said while the connection was being set up, CR LF
  // separated.
  CString m_strConnectError;

  // [IRC] UseMsgBd: private messages go to the active window; NoChoMsg:
  // channel mode changes are not shown unless a typed command runs.
  BOOL m_bUseMsgBd = FALSE;
  BOOL m_bNoChoMsg = FALSE;
  // Set by the frame while it runs one typed line.
  BOOL m_bInputIsCommand = FALSE;
  BOOL m_bInputInProgress = FALSE;

  CIrcJoinRequest m_joinRequest;
  // The list output is bound to m_pBoundListDlg.
  BOOL m_bListBound = FALSE;
  CIrcListDlg* m_pBoundListDlg = nullptr;
  // The channel of the latest join request.
  CString m_strLastRequestedChannel;
  // Stored in serial.irc; starts at 1.
  DWORD m_dwSerial = 1;

  // The per-line buffers (engine output), for tests and the list dialog.
  const char* GetDisplayBuffer() const { return m_szDisplay; }

 private:
  // One slot: a CArticleRequest read as m_bPending = in use,
  // m_strMessageId = the channel or nick, m_dwGroupId = the kind,
  // m_bShowWhenDone = closing (the program closes the window, so its close
  // sends nothing). The window is kept beside it.
  struct Slot {
    CArticleRequest record;
    CIRCMDIChildWnd* pWindow = nullptr;
    CString strTitle;
    // The channel of a join sent from this slot and not yet answered: the
    // slot is kept for it.
    CString strPendingJoin;
    // The channel is no longer ours (IsSlotLeft).
    BOOL bLeft = FALSE;
  };

  // The engine's four results of the current line.
  void FetchResults();
  void ParseInput(const char* pszLine);
  void FixNoticePrefix();
  BOOL HandleSessionStatus();
  void BroadcastText(const char* pszText);
  // Conversation slots take the new nick of their partner (the engine has
  // renamed its window records).
  void FollowRenamedPartners();
  void RouteDisplayText();
  BOOL FilterOutput();
  void RouteToWindow(int t);
  void RoutePrivateMessage();
  void FormatBoardMessage(const CString& sender);
  void ShowIncomingMessage(const char* pszText, const char* pszWho, int nKind);
  BOOL PrepareWindow(int t);
  // The title of a channel's window: the channel and its topic.
  CString GetTopicTitle(const char* pszChannel);
  void NotifyWindow(int t, int nCode, const char* pszText = "");
  void DeliverText(const char* pszText, int t);
  void AppendToWindow(int t, const char* pszText);
  int FindFreeSlot() const;
  int FindWindowByName(const char* pszName) const;
  void OpenChannelWindow(int t, const CString& name, int nKind, const CString& title, IrcOpening eOpening);
  void FreeWindowSlot(int t);
  void CloseWindowSlot(int t);
  // The engine no longer knows slot t's channel or conversation: a channel
  // window stays, marked left; a conversation window closes.
  void OnSlotTargetGone(int t);
  // The channel window named pszChannel (ours, or taken from us), or -1.
  int FindChannelSlot(const char* pszChannel) const;
  // A refused join gives its slot back; FALSE when the line refuses no join
  // the session waits for.
  BOOL ReleaseFailedJoins();
  void CreateClient();
  void LoadSettings();
  void SaveSettings();
  void LoadSerial();
  void SaveSerial();
  // Typed input (IrcDocInput.cpp).
  // A typed line is not sent: window t says why.
  void RefuseLine(int t, const CString& why);
  // The input line of window t while a line typed there is handled; null
  // otherwise.
  CIRCCmdView* TypedInput(int t) const;
  BOOL IsSessionVerb(const CString& verb) const;
  int ParseJoinArguments(const char* pszLine, CString& channel, CString& key);
  // Runs the lines as input of window t; window nShow shows the engine's
  // feedback to typed lines, and to other lines when bShowFeedback is set.
  void RunLines(const char* pszText, int t, BOOL bRouteLikeServer, int nShow, BOOL bShowFeedback = FALSE);

  std::unique_ptr<CIrcEngine> m_pEngine;
  std::unique_ptr<CIrcClient> m_pClient;
  CIrcMainWnd* m_pServerFrame = nullptr;
  Slot m_slots[kSlots];
  int m_nOpenWindows = 1;
  int m_nCurrentWindow = 0;
  int m_nActiveWindow = 0;
  BOOL m_bRegistered = FALSE;
  CString m_strSerialPath;
  std::deque<CString> m_pendingBoxes;

  char m_szDisplay[kDisplaySize] = {};
  char m_szCommand[kCommandSize] = {};
  char m_szMsgId[kMsgIdSize] = {};
  char m_szLine[kLineSize] = {};
  int m_nStatus = 0;

  CFont m_fontDisplay;
  CFont m_fontInput;
};

// The session document of the running program: the first document of the
// server-window template, or null.
CIRCDoc* GetIrcSession();

// pDoc while it is the running session, else null: a list window may outlive
// the session it came from.
CIRCDoc* IrcLiveSession(CIRCDoc* pDoc);
