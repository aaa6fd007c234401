#pragma once
// CSendMailView: the body pane of the compose ("Send Mail") window, a rich
// edit view. It starts empty, from a compose request, or with the reply or
// forward text of the message the mail reader had selected; inserts and
// saves text files; hands the first focus on to the To field; and writes
// the outgoing message's body: the text as the editor shows it, line by
// line, and the signature file.
//
// OpenComposeWindow opens the one compose window for a request.

#include "platform/ui/RichEditView.h"
#include "shell/ComposeRequest.h"

class CMailMsg;
class CSendMailDoc;
class CSendMailMDIChildWnd;
class CSmtpClient;
struct CReplyForwardInfo;

class CSendMailView : public CRichEditView {
  DECLARE_DYNCREATE(CSendMailView)

 public:
  CSendMailView();
  // Deletes a running SMTP client.
  ~CSendMailView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;

  // Fills a new window from a request: To and Subject (cleaned for a header
  // line) and, when its body length is above 1, the body in the quoted-text
  // format. A null request does nothing.
  void FillFromRequest(const CComposeRequest* pRequest);
  // The mail reader frame's reply mode and record; mode 0 and a null record
  // without a reader window.
  void GetReplySource(const CReplyForwardInfo*& pInfo, int& nMode);
  // Recipients, subject and (with include original) the quoted text of a
  // reply to the record's message; a null record does nothing. Of a long
  // body only what the message pane shows is quoted, then a line that says
  // the rest is left out.
  void QuoteReply(const CReplyForwardInfo* pInfo);
  // Subject, the marked-off headers and body, and the attachments of the
  // record's message for a forward. A body longer than the message pane
  // shows goes along whole as the attachment "message.txt" (its message
  // file), and a line in the text says so.
  void InsertForward(const CReplyForwardInfo* pInfo);
  // The quoted-text format on the selection, which is then removed.
  void SetQuotedFormat();
  // Replaces the selection (at first the caret) with text.
  void InsertText(const char* pszText);
  // Where the caret's line starts.
  long GetLineStart();
  // The colour of the text typed next at the caret.
  void SetTypingColor(COLORREF color);
  // The body of msg: each display line (whole, however long) with CR LF,
  // then with the Signature setting CR LF and the signature file. With keep
  // copies a text above 4096 bytes goes to a message file of its own. FALSE
  // after a message when the signature file or the message file cannot be
  // read or written.
  BOOL WriteBodyText(CMailMsg* pMsg, BOOL bKeepCopies);
  // The frame's recipient lines and attachment paths into the document.
  BOOL CollectFields();
  // FALSE, after "Please enter destination address.", when To, Cc and Bcc
  // name no recipient. FALSE too when some recipient is neither an address
  // nor a name or group of the address book and the user, told which, goes
  // back to them, and when a name belongs to several persons of the book
  // (the user is told their addresses). The keyboard then goes to the
  // field where the first one named stands, with it selected.
  BOOL CheckRecipients();
  // Creates and connects the SMTP client for the send folder; FALSE (the
  // client gone) when the send could not start.
  BOOL StartSmtp();
  virtual void SetStatusText(const char* pszText);

  CSendMailMDIChildWnd* GetFrame() const { return m_pFrame; }
  CSendMailDoc* GetSendDoc() const { return m_pDoc; }

  // 1 until the first key press or click: focus that arrives here goes on
  // to the To field.
  int m_nFocusRedirect = 1;
  // The running send, or null; owned.
  CSmtpClient* m_pSmtpClient = nullptr;
  // A client whose connection was lost: it still posts its final report,
  // which deletes it; owned.
  CSmtpClient* m_pLostClient = nullptr;
  // A Send Now waits for the login (the message loop runs meanwhile).
  BOOL m_bAwaitingLogin = FALSE;

  afx_msg void OnInsertFile();
  afx_msg void OnSaveAs();
  afx_msg void OnSendNow();
  afx_msg void OnSendLater();
  afx_msg void OnStop();
  afx_msg void OnUpdateSend(CCmdUI* pCmdUI);
  afx_msg LRESULT OnSendDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnLost(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

  DECLARE_MESSAGE_MAP()

 private:
  void ApplyFormat(int nStyle, BOOL bSelection);
  // The body of a forwarded message at the caret, or the line that names
  // its attachment.
  void InsertForwardBody(const CMailMsg& msg);
  // Whether a report (lParam its request) is the running client's; the
  // report of a lost client deletes it.
  bool IsRunningRequest(LPARAM lParam);
  // The SentMsg copies of what the server accepted.
  void FileSentCopies();
  void SetFlags(int nLocked, int nSending);

  CSendMailMDIChildWnd* m_pFrame = nullptr;
  CSendMailDoc* m_pDoc = nullptr;
};

// Opens the compose window for a request and fills it. FALSE, showing
// nothing, while another one is being opened, when a compose window exists
// already, or when it cannot be made.
BOOL OpenComposeWindow(const CComposeRequest* pRequest);
