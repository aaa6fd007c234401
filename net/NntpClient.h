#pragma once
// CNntpClient: the connection of the news windows to the news server (RFC
// 977, with the XOVER and XHDR commands of RFC 2980). It sends one command at
// a time, collects the reply and reports the outcome to its owner window
// with the messages of net/NntpMessages.h, sent so that the owner reads the
// data before the call returns: a group list as a CSortedStringList, an
// article as a memory stream, header data as a spool file that the client
// deletes when the report returns.
//
// Header data for a range of articles is asked with XOVER; a server that
// does not know XOVER (500) is asked with XHDR header by header, and one that
// knows neither with HEAD article by article. The spool file is made
// exclusively under a fresh name in the data directory. Overview and XHDR
// lines whose article number lies outside the range asked for are dropped
// as they arrive; a reply of far more lines than the range holds is cut, the
// connection closed and the reason shown (an overview keeps its lines in
// range).
//
// Every line handed over is whole: group names, the GROUP reply, the lines
// of the spool and of the article, and the lines of a body file being
// posted. A server line longer than kMaxLine bytes ends the connection with
// a status text naming the server, as a broken connection does: the command
// fails and nothing of it is kept. So does a server that stays silent for
// the reply timeout (CClient) while a command waits; a reply that keeps
// coming never times out, and an idle connection is never timed at all. Once
// the greeting was in, a connection that ends for any reason is reported
// with WM_NEWS_DISCONNECTED after the failure of the command it ended.
//
// The news task queue derives from it and issues a command only while the
// client is idle (m_nState == fStateIdle). Its owner creates it, keeps the
// pointer and deletes it, also from inside a report; the client never
// deletes itself. Once Abort was called it sends nothing and reports
// nothing more.

#include <cstdio>
#include <string_view>

#include "net/Client.h"
#include "net/MemStream.h"
#include "net/NntpLines.h"
#include "net/NntpMessages.h"
#include "platform/core/String.h"

class CSortedStringList;

class CNntpClient : public CClient {
 public:
  // Protocol states (m_nState).
  enum State : int {
    fStateNotConnect = 0,  // not connected, or waiting for the greeting
    fStateIdle = 1,
    fStateList = 2,
    fStateArticle = 3,
    fStateSelectGroup = 4,
    fStateHeadRange = 5,  // HEAD of article m_nCurrent
    fStateGroup = 6,
    fStateNewGroups = 7,
    fStateNewNews = 8,      // no command enters it
    fStatePostArticle = 9,  // the article has been sent
    fStatePost = 10,        // POST has been sent
    fStateNotXHDR = 11,     // XHDR Message-ID; 12 to 16 the other headers
    fStateXOVER = 17,
  };

  // The owner receives every report; it must be a window that outlives the
  // client's reports (null: nothing is reported).
  // The longest server line taken, its line end included.
  static constexpr size_t kMaxLine = 1 << 20;

  explicit CNntpClient(CWnd* pOwner);
  ~CNntpClient() override;

  // Shows "Connecting to the news server..." and starts connecting. FALSE
  // when that could not start; otherwise the greeting or the failure is
  // reported.
  BOOL Connect(const CString& host, int port);

  // The commands. Each does nothing once the client was aborted. An argument
  // that holds a line break or a NUL is not sent: the command fails at once
  // with its failure report, as it does when the connection is gone.
  void List();
  // strDate: the NEWGROUPS argument as the caller prepared it.
  void NewGroups(const CString& strDate);
  // GROUP for the group's numbers (WM_NEWS_GROUP_OK).
  void Group(const CString& strName);
  // Makes the group current for ARTICLE; reports WM_NEWS_GROUP_SELECTED at
  // once, without a command, when it already is.
  void SelectGroup(const CString& strName);
  // Header data of the articles first to last of the current group.
  void XOver(long nFirst, long nLast);
  // ARTICLE by message id or number.
  void Article(const CString& strId);
  void Post();

  // Writing the article after WM_NEWS_POST_GO, in this order.
  void BeginArticle();
  // pszName with its colon and blank; a line break in either is sent as a
  // blank, so a value can never end the header or the article.
  void WriteHeader(const char* pszName, const char* pszValue);
  void EndHeaders();
  // Appends the lines of a text file, each whole, with CR LF, a leading "."
  // doubled; an empty file gives one empty line. FALSE when the file cannot
  // be read.
  BOOL WriteBodyFile(const char* pszPath);
  // The final ".", and sends the article.
  void EndArticle();

  // Stops the current operation for good; see the file comment. A partial
  // group list may still be offered to the user and reported, and a partial
  // XOVER spool is reported.
  void Abort();

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

  // What the owner reads.
  BOOL IsAborted() const { return m_bAborted; }
  // "%d.%d.%d.%d" of the server, once connected.
  const CString& GetServerAddress() const { return m_strServerAddress; }
  const CString& GetCurrentGroup() const { return m_strCurrentGroup; }
  CMemStream& GetArticleStream() { return m_articleStream; }

  // Where spool files are made ("" is the data directory); for tests.
  void SetSpoolDirectory(const CString& strDir) { m_strSpoolDir = strDir; }

 protected:
  CWnd* m_pOwner;
  std::FILE* m_pHeaderFile = nullptr;
  BOOL m_bCollecting = FALSE;
  CString m_strHeaderPath;
  long m_nFirst = 0;
  long m_nLast = 0;
  long m_nCurrent = 0;
  CMemStream m_articleStream;
  CNntpReport m_report{this, nullptr};
  CSortedStringList* m_pGroupList = nullptr;  // owned until handed over
  CString m_strCurrentGroup;
  BOOL m_bAborted = FALSE;
  CString m_strServerAddress;

 private:
  // The received bytes, and the parts of a reply read so far.
  const char* RecvData() const { return m_recvStream.GetBuffer(); }
  size_t RecvSize() const { return static_cast<size_t>(m_recvStream.GetPosition()); }
  void ResetReceive();
  // Drops the first n bytes of the receive stream and keeps the rest.
  void ConsumeReceived(size_t n);
  // The first line of the receive stream without its line end; false while
  // it is incomplete.
  bool TakeStatusLine(CString& strLine);
  static int ReplyCode(const CString& strLine);

  void SendCommand(const char* pszVerb, const CString& strArgument, int nState);
  bool CommandAllowed(const CString& strArgument, int nState);
  void Report(UINT nMessage, void* pData = nullptr);
  void Status(const CString& strText, int nPane = 0);
  void StatusId(UINT nId, int nPane = 0);

  void OnReceived();
  void OnTransportFailure(const CString& strReason = CString());
  void EndConnection(int nStateBefore, const CString& strReason);
  void OnGreeting();
  void OnListData();
  void OnArticleData();
  void OnSelectReply();
  void OnGroupReply();
  void OnXoverData();
  void OnXhdrData();
  void OnHeadData();
  void OnPostReply();

  // Header spool.
  bool OpenHeaderFile(const char* pszTag);
  void WriteSpool(const char* p, size_t n);
  // Moves the complete lines of the data in the receive stream to the
  // spool; true when the data has ended.
  bool SpoolLines();
  void NextHeader();
  void SendXhdr(int nState);
  void NextArticle();
  void FinishSpool(int nNextState = fStateIdle);
  // XOVER and XHDR: the lines a range may take, and whether a line's
  // article number lies in the range.
  long long MaxReplyLines() const;
  bool IsLineInRange(std::string_view line) const;
  void CutReply();
  void FailSpool();
  void DiscardSpool();

  // A listing's lines into the group list; true when it has ended.
  bool CollectGroups();
  void FinishList(bool bNewGroups);
  void FailList(bool bNewGroups);

  CNntpLines m_lines;
  CString m_strReplyLine;  // the one-line reply being reported
  CString m_strSpoolDir;
  long long m_nSpoolBytes = 0;
  long long m_nReplyLines = 0;   // data lines of the reply being read
  bool m_bSpoolFailed = false;   // a write failed; the data is read to its end
  bool m_bDisconnected = false;  // a transport failure was handled
  bool m_bGoneReported = false;  // WM_NEWS_DISCONNECTED was sent
};
