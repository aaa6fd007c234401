// The compose view: its start (default format, a request, a reply or a
// forward), the Insert and Save As commands, the first focus and the body of
// the outgoing message.

#include "mail/ui/SendMailView.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "mail/store/AddressList.h"
#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStrings.h"
#include "mail/store/PopRequest.h"
#include "mail/store/StoreFiles.h"
#include "mail/ui/CharFormat.h"
#include "mail/ui/ComposeText.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailTextScan.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/ReplyForwardInfo.h"
#include "mail/ui/SendMailDoc.h"
#include "mail/ui/SendMailFrm.h"
#include "net/MailMessages.h"
#include "net/NetHooks.h"
#include "net/SmtpClient.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/ShellStrings.h"
#include "shell/SuiteAppBase.h"

namespace {

constexpr char kBeginForward[] = "------Begin forward message-------------------------\r\n\r\n";
constexpr char kEndForward[] = "------End forward message---------------------------\r\n";
constexpr char kTextFilter[] = "Text Files (*.*)|*.*||";
constexpr size_t kMaxInMemoryBody = 4096;
// The name a forwarded body too long to show goes out under.
constexpr char kForwardedBodyName[] = "message.txt";

// "Cannot open file." and the path in quotes.
void ShowCannotOpen(const CString& path) {
  AfxMessageBox(AfxLoadString(IDS_CANNOT_OPEN_FILE) + " \"" + path + "\"");
}

// A body as the message pane shows it: all its bytes read in its charset
// (those of UTF-16 hold NULs), and a NUL character as a blank.
std::string BodyAsShown(std::string_view bytes, const CMailMsg& msg) {
  std::string text = MailBodyText(bytes, msg);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CSendMailView, CRichEditView)

BEGIN_MESSAGE_MAP(CSendMailView, CRichEditView)
ON_WM_SETFOCUS()
ON_WM_MOUSEACTIVATE()
ON_COMMAND(ID_SEND_INSERT, OnInsertFile)
ON_COMMAND(ID_SEND_SAVE_AS, OnSaveAs)
ON_COMMAND(ID_SEND_NOW, OnSendNow)
ON_COMMAND(ID_SEND_LATER, OnSendLater)
ON_COMMAND(ID_SEND_STOP, OnStop)
ON_UPDATE_COMMAND_UI(ID_SEND_NOW, OnUpdateSend)
ON_UPDATE_COMMAND_UI(ID_SEND_LATER, OnUpdateSend)
ON_MESSAGE(WM_SMTP_SEND_DONE, OnSendDone)
ON_MESSAGE(WM_SMTP_SEND_FAILED, OnSendFailed)
ON_MESSAGE(WM_MAIL_CONNLOST, OnConnLost)
END_MESSAGE_MAP()

CSendMailView::CSendMailView() = default;

CSendMailView::~CSendMailView() {
  delete m_pSmtpClient;
  delete m_pLostClient;
}

void CSendMailView::OnDraw(CDC*) {}

namespace {

CHARFORMAT StyleFormat(int nStyle) {
  const CMailSettings& settings = GetMailSettings();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  MakeCharFormat(settings.m_fonts[nStyle], settings.m_fontSizes[nStyle], settings.m_colors[nStyle], &cf);
  return cf;
}

}  // namespace

void CSendMailView::ApplyFormat(int nStyle, BOOL bSelection) {
  CHARFORMAT cf = StyleFormat(nStyle);
  if (bSelection)
    GetRichEditCtrl().SetSelectionCharFormat(cf);
  else
    GetRichEditCtrl().SetDefaultCharFormat(cf);
}

void CSendMailView::OnInitialUpdate() {
  m_pFrame = dynamic_cast<CSendMailMDIChildWnd*>(GetParentFrame());
  m_pDoc = dynamic_cast<CSendMailDoc*>(m_pFrame ? m_pFrame->GetActiveDocument() : GetDocument());
  if (!m_pDoc) m_pDoc = dynamic_cast<CSendMailDoc*>(GetDocument());
  if (m_pFrame) m_pFrame->SetView(this);
  GetMailSettings().Load();
  CRichEditView::OnInitialUpdate();
  ApplyFormat(CMailSettings::styleSendMessage, FALSE);
  SetMargins(CRect(1440, 1440, 1440, 1440));

  CSuiteAppBase* pApp = GetSuiteApp();
  if (pApp && pApp->m_bOpeningCompose) return;
  const CReplyForwardInfo* pInfo = nullptr;
  int nMode = replyModeNew;
  GetReplySource(pInfo, nMode);
  if (nMode == replyModeReply) {
    QuoteReply(pInfo);
    m_nFocusRedirect = 0;
  } else if (nMode == replyModeForward) {
    InsertForward(pInfo);
  }
}

void CSendMailView::FillFromRequest(const CComposeRequest* pRequest) {
  if (!pRequest) return;
  if (m_pFrame) {
    // A mailto link or another program fills these: nothing of theirs may
    // break a header line.
    m_pFrame->SetToText(CleanHeaderField(pRequest->m_strTo));
    if (!pRequest->m_strCc.IsEmpty()) m_pFrame->SetCcText(CleanHeaderField(pRequest->m_strCc));
    m_pFrame->SetSubjectText(CleanHeaderField(pRequest->m_strSubject));
  }
  if (pRequest->m_nBodyLength > 1 && pRequest->m_pszBody) {
    if (pRequest->m_bodyFormat == ComposeBody::Quoted) ApplyFormat(CMailSettings::styleQuotedText, TRUE);
    InsertText(pRequest->m_pszBody);
  }
}

void CSendMailView::GetReplySource(const CReplyForwardInfo*& pInfo, int& nMode) {
  pInfo = nullptr;
  nMode = replyModeNew;
  CSuiteAppBase* pApp = GetSuiteApp();
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pGetMailTemplate : nullptr;
  POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr;
  CDocument* pReader = pos ? pTemplate->GetNextDoc(pos) : nullptr;
  POSITION posView = pReader ? pReader->GetFirstViewPosition() : nullptr;
  CView* pView = posView ? pReader->GetNextView(posView) : nullptr;
  auto* pFrame = pView ? dynamic_cast<CGetMailMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
  if (!pFrame) return;
  nMode = pFrame->GetReplyMode();
  pInfo = pFrame->GetReplyInfo();
}

void CSendMailView::QuoteReply(const CReplyForwardInfo* pInfo) {
  if (!pInfo || !pInfo->m_pSourceMsg) return;
  CMailMsg& msg = *pInfo->m_pSourceMsg;
  CString to, cc;
  ReplyRecipients(msg, pInfo->m_nReplyToAll != 0, to, cc);
  if (m_pFrame) {
    m_pFrame->SetSubjectText(CleanHeaderField(ReplySubject(msg.subject)));
    m_pFrame->SetToText(to);
    m_pFrame->SetCcText(cc);
  }
  if (!pInfo->m_nIncludeOriginal || msg.bodySize <= 1) return;

  CString date = msg.date;
  date.TrimRight(' ');
  std::string text = "On " + date.str() + " you wrote:\r\n";
  const size_t nQuoteStart = text.size();
  try {
    // What the message pane shows is quoted, and a line says what is left
    // out: laid out whole, a huge body would hold the program for minutes
    // and take gigabytes. A body that cannot be read quotes nothing.
    std::string head;
    int64_t nTotal = 0;
    msg.ReadBodyHead(kMaxShownBody, head, nTotal);
    size_t nShown = static_cast<size_t>(nTotal) > head.size() ? ShownHeadLength(head) : head.size();
    // The quoted text can be larger than twice the body (an empty line of
    // one LF becomes three bytes), so it grows as it needs.
    // Quoted as the pane shows it: read in its charset, it goes out in UTF-8.
    const std::string body8 = BodyAsShown(std::string_view(head.data(), nShown), msg);
    head = std::string();
    std::string quoted = QuoteBody(body8.data(), body8.size());
    text.reserve(text.size() + quoted.size() + 200);
    text += ">\r\n";
    text += quoted;
    if (static_cast<int64_t>(nShown) < nTotal) {
      CString note;
      AfxFormatString2(note, IDS_SEND_QUOTE_CUT, std::to_string(nShown).c_str(),
                       std::to_string(nTotal).c_str());
      text += ">" + note.str() + "\r\n";
    }
    text += ">\r\n\r\n";
  } catch (const std::bad_alloc&) {
    AfxMessageBox(IDS_SEND_QUOTE_TOO_LARGE);
    return;
  }
  // The attribution in the default format, the quoted block up to its
  // closing ">" line in the quoted-text format, and the empty line after
  // it, where the user writes, in the default format again: one insertion,
  // laid out once however long the quote.
  RICHTEXTRUN quotedRun{};
  quotedRun.chrg = CHARRANGE{static_cast<LONG>(nQuoteStart), static_cast<LONG>(text.size() - 2)};
  quotedRun.cf = StyleFormat(CMailSettings::styleQuotedText);
  GetRichEditCtrl().ReplaceSel(text.c_str(), &quotedRun, 1);
  long nLength = GetRichEditCtrl().GetTextLength();
  GetRichEditCtrl().SetSel(nLength, nLength);
  ApplyFormat(CMailSettings::styleSendMessage, TRUE);
}

void CSendMailView::InsertForward(const CReplyForwardInfo* pInfo) {
  if (!pInfo || !pInfo->m_pSourceMsg) return;
  CMailMsg& msg = *pInfo->m_pSourceMsg;
  if (m_pFrame) m_pFrame->SetSubjectText(CleanHeaderField(ForwardSubject(msg.subject)));
  InsertText(kBeginForward);
  long nStart = GetLineStart();
  for (POSITION pos = msg.headerLines.GetHeadPosition(); pos;) {
    CString line = msg.headerLines.GetNext(pos);
    if (line.Find('\n') < 0) line += "\r\n";
    InsertText(line);
  }
  InsertText("\r\n");
  InsertForwardBody(msg);
  long nEnd = std::max(nStart, GetLineStart());
  GetRichEditCtrl().SetSel(nStart, nEnd);
  SetQuotedFormat();
  long nLength = GetRichEditCtrl().GetTextLength();
  GetRichEditCtrl().SetSel(nLength, nLength);
  ApplyFormat(CMailSettings::styleSendMessage, TRUE);
  InsertText(kEndForward);

  // The stored copies go out again under the names they came with.
  for (POSITION pos = msg.attachments.GetStartPosition(); pos;) {
    CString name;
    CObject* pObject = nullptr;
    msg.attachments.GetNextAssoc(pos, name, pObject);
    auto* pAttachm = dynamic_cast<CAttachm*>(pObject);
    if (!pAttachm || pAttachm->file.IsEmpty()) continue;
    if (m_pDoc) m_pDoc->SetAttachmentName(pAttachm->file, pAttachm->name);
    if (m_pFrame) m_pFrame->AddAttachment(pAttachm->file);
  }
}

void CSendMailView::InsertForwardBody(const CMailMsg& msg) {
  // A body in memory is as short as the store keeps them.
  if (msg.msgFile.IsEmpty()) {
    if (msg.body && msg.bodySize > 1)
      InsertText(
          BodyAsShown(std::string_view(msg.body.get(), static_cast<size_t>(msg.bodySize - 1)), msg).c_str());
    return;
  }
  std::string head;
  int64_t nTotal = 0;
  if (!msg.ReadBodyHead(0, head, nTotal) || nTotal <= 0) return;
  if (nTotal <= static_cast<int64_t>(kMaxShownBody)) {
    if (msg.ReadBodyHead(kMaxShownBody, head, nTotal)) InsertText(BodyAsShown(head, msg).c_str());
    return;
  }
  // Too long to lay out in the editor: the message file goes along whole as
  // an attachment, and the text says so where the body would be.
  CString note;
  AfxFormatString2(note, IDS_SEND_FORWARD_ATTACHED, std::to_string(nTotal).c_str(), kForwardedBodyName);
  InsertText(note + "\r\n");
  if (m_pDoc) m_pDoc->SetAttachmentName(msg.msgFile, kForwardedBodyName);
  if (m_pFrame) m_pFrame->AddAttachment(msg.msgFile);
}

void CSendMailView::SetQuotedFormat() {
  ApplyFormat(CMailSettings::styleQuotedText, TRUE);
  long nStart = 0, nEnd = 0;
  GetRichEditCtrl().GetSel(nStart, nEnd);
  GetRichEditCtrl().SetSel(nEnd, nEnd);
}

void CSendMailView::InsertText(const char* pszText) { GetRichEditCtrl().ReplaceSel(pszText ? pszText : ""); }

long CSendMailView::GetLineStart() { return GetRichEditCtrl().LineIndex(-1); }

void CSendMailView::SetTypingColor(COLORREF color) {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  GetRichEditCtrl().GetSelectionCharFormat(cf);
  cf.dwMask = CFM_COLOR;
  cf.dwEffects &= ~CFE_AUTOCOLOR;
  cf.crTextColor = color;
  GetRichEditCtrl().SetSelectionCharFormat(cf);
}

BOOL CSendMailView::WriteBodyText(CMailMsg* pMsg, BOOL bKeepCopies) {
  if (!pMsg) return FALSE;
  std::string text;
  try {
    // Each display line is read whole, however long: lines wrapped by the
    // window become lines of the message.
    std::vector<CString> lines = AfxEditDisplayLines(m_hWnd);
    if (lines.empty()) lines.emplace_back();
    for (const CString& line : lines) {
      text += line.str();
      if (line.IsEmpty() || line[line.GetLength() - 1] != '\n') text += "\r\n";
    }
    if (GetMailSettings().m_nSignature == 1) {
      CString path = g_MailboxDir + "sigfile";
      std::string signature;
      if (!ReadStoreFile(path, signature)) {
        ShowCannotOpen(path);
        return FALSE;
      }
      text += "\r\n";
      text += signature;
    }
  } catch (const std::bad_alloc&) {
    AfxMessageBox(IDS_SEND_NO_MEMORY_BODY);
    return FALSE;
  }
  if (bKeepCopies && text.size() > kMaxInMemoryBody) {
    if (!pMsg->SetMsgFileName() || !WriteStoreFile(pMsg->msgFile, text)) {
      ShowCannotOpen(pMsg->msgFile);
      pMsg->msgFile.Empty();
      return FALSE;
    }
    pMsg->body.reset();
    pMsg->bodySize = static_cast<LONG>(text.size() + 1);
    return TRUE;
  }
  pMsg->SetBody(text.data(), static_cast<int>(text.size()));
  if (!pMsg->body) {
    AfxMessageBox(IDS_SEND_NO_MEMORY_BODY);
    return FALSE;
  }
  return TRUE;
}

BOOL CSendMailView::CollectFields() {
  if (!m_pFrame || !m_pDoc) return TRUE;
  m_pFrame->CollectRecipients();
  m_pFrame->CollectAttachments();
  m_pDoc->m_toLines.RemoveAll();
  m_pDoc->m_toLines.AddTail(&m_pFrame->m_toLines);
  m_pDoc->m_ccLines.RemoveAll();
  m_pDoc->m_ccLines.AddTail(&m_pFrame->m_ccLines);
  m_pDoc->m_attachPaths.RemoveAll();
  m_pDoc->m_attachPaths.AddTail(&m_pFrame->m_attachPaths);
  return TRUE;
}

void CSendMailView::SetStatusText(const char* pszText) {
  if (m_pFrame) m_pFrame->SetStatusText(pszText, 0);
}

void CSendMailView::OnInsertFile() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kTextFilter, this);
  if (dlg.DoModal() != IDOK) return;
  CString path = dlg.GetPathName();
  std::string bytes;
  try {
    if (!ReadStoreFile(path, bytes)) {
      ShowCannotOpen(path);
      return;
    }
  } catch (const std::bad_alloc&) {
    AfxMessageBox(IDS_SEND_NO_MEMORY_INSERT);
    return;
  }
  InsertText(bytes.c_str());
}

void CSendMailView::OnSaveAs() {
  CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTextFilter, this);
  if (dlg.DoModal() != IDOK) return;
  if (GetRichEditCtrl().GetTextLength() <= 0) return;
  CString text;
  GetWindowText(text);
  CString path = dlg.GetPathName();
  if (!WriteStoreFile(path, text.str())) ShowCannotOpen(path);
}

// Sending --------------------------------------------------------------------------------------

void CSendMailView::SetFlags(int nLocked, int nSending) {
  if (!m_pFrame) return;
  m_pFrame->m_nLocked = nLocked;
  m_pFrame->m_nSending = nSending;
}

BOOL CSendMailView::CheckRecipients() {
  CRecipientQuestions questions;
  if (m_pFrame) m_pFrame->CollectRecipients(&questions);
  if (!m_pFrame || (m_pFrame->m_toLines.IsEmpty() && m_pFrame->m_ccLines.IsEmpty())) {
    AfxMessageBox(IDS_SEND_NO_DESTINATION);
    return FALSE;
  }
  if (!questions.shared.empty()) {
    // Either person may be the one meant: the user says which by address.
    CString list;
    for (const auto& [name, addresses] : questions.shared) {
      if (!list.IsEmpty()) list += "\n";
      list += name + ": " + addresses;
    }
    CString text;
    AfxFormatString1(text, IDS_SEND_SHARED_NAMES, list);
    AfxShowMessageBox(m_pFrame->m_hWnd, text, nullptr, MB_OK | MB_ICONEXCLAMATION, IDS_SEND_SHARED_NAMES);
    m_pFrame->ShowRecipient(questions.shared.front().first);
    return FALSE;
  }
  if (questions.unknown.IsEmpty()) return TRUE;
  // A word typed into the wrong field would otherwise go to the server as
  // a recipient of its own.
  CString list;
  for (POSITION pos = questions.unknown.GetHeadPosition(); pos;) {
    if (!list.IsEmpty()) list += "\n";
    list += questions.unknown.GetNext(pos);
  }
  CString text;
  AfxFormatString1(text, IDS_SEND_UNKNOWN_RECIPIENTS, list);
  if (AfxShowMessageBox(m_pFrame->m_hWnd, text, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                        IDS_SEND_UNKNOWN_RECIPIENTS) == IDYES)
    return TRUE;
  m_pFrame->ShowRecipient(questions.unknown.GetHead());
  return FALSE;
}

void CSendMailView::OnSendNow() {
  if (m_pSmtpClient || m_bAwaitingLogin || !m_pFrame || !m_pDoc) return;
  if (!CheckRecipients() || !m_pDoc->PrepareMailFolders() || !CollectFields() || !m_pDoc->PrepareSendNow())
    return;
  SetFlags(1, 1);
  CLoginWait wait(*this);
  if (!StartSmtp() && !wait.WindowClosed()) SetFlags(0, 0);
}

BOOL CSendMailView::StartSmtp() {
  auto* pRequest = new (std::nothrow) CPopRequest;
  if (!pRequest) return FALSE;
  pRequest->folder = m_pDoc->GetSendFolder();
  pRequest->window = this;
  try {
    m_pSmtpClient = new CSmtpClient(pRequest);
  } catch (const std::bad_alloc&) {
    m_pSmtpClient = nullptr;
  }
  if (!m_pSmtpClient) {
    delete pRequest;
    AfxMessageBox(IDS_MAIL_NO_SMTP_CLIENT, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // Said at once: the login dialog, or the account service, may keep it.
  SetStatusText(AfxLoadString(IDS_SEND_AWAITING_LOGIN));
  CLoginWait wait(*this);
  m_bAwaitingLogin = TRUE;
  const BOOL bConnected = NetEnsureConnected();
  // Closed while the user logged in: its client went with it.
  if (wait.WindowClosed()) return FALSE;
  m_bAwaitingLogin = FALSE;
  // Stopped while the user logged in: nothing goes out, and the message
  // stays.
  if (!m_pSmtpClient) return FALSE;
  if (!bConnected) {
    // No login (Offline, or the account service refused it): nothing goes
    // out, and the message stays to be sent later.
    OnStop();
    SetStatusText(AfxLoadString(IDS_SEND_NOT_CONNECTED));
    return FALSE;
  }
  if (!m_pSmtpClient->Connect()) {
    delete m_pSmtpClient;
    m_pSmtpClient = nullptr;
    AfxMessageBox(IDS_MAIL_CANNOT_CONNECT_SMTP, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

bool CSendMailView::IsRunningRequest(LPARAM lParam) {
  if (m_pLostClient && lParam == reinterpret_cast<LPARAM>(m_pLostClient->GetRequest())) {
    delete m_pLostClient;
    m_pLostClient = nullptr;
    return false;
  }
  return m_pSmtpClient && lParam == reinterpret_cast<LPARAM>(m_pSmtpClient->GetRequest());
}

void CSendMailView::FileSentCopies() {
  // What the server accepted is filed, with the Date and Message-ID it
  // carried; a copy built now would differ from the message sent.
  std::vector<std::unique_ptr<CMailMsg>> sent;
  m_pSmtpClient->TakeSentMessages(sent);
  if (!GetMailSettings().m_nSaveSentMsg) return;
  m_pDoc->FindReaderFolders();
  CWnd* pReaderFrame = m_pDoc->m_pSentMsg ? m_pDoc->FindReaderFrame() : nullptr;
  for (auto& pSent : sent) {
    std::unique_ptr<CMailMsg> pCopy(CSendMailDoc::MakeKeptCopy(*pSent));
    if (!pCopy) continue;
    if (m_pDoc->m_pSentMsg) {
      m_pDoc->m_pSentMsg->LoadIfNeeded();
      if (m_pDoc->m_pSentMsg->AddMessage(pCopy.get())) pCopy.release();
    } else if (!pCopy->AppendToSentOrOutbox("SentMsg")) {
      AfxMessageBox(IDS_MAIL_CANNOT_WRITE_FOLDER);
    }
    if (pCopy) {
      // Not filed: its files go with it.
      if (!pCopy->msgFile.IsEmpty()) DeleteStoreFile(pCopy->msgFile);
      pCopy->DeleteAttachments();
    }
  }
  if (m_pDoc->m_pSentMsg) {
    m_pDoc->m_pSentMsg->Save();
    if (pReaderFrame) pReaderFrame->PostMessage(WM_MAIL_SENTMSGCHANGED, 2, 0);
  }
}

LRESULT CSendMailView::OnSendDone(WPARAM, LPARAM lParam) {
  if (!IsRunningRequest(lParam)) return 0;
  SetStatusText(AfxLoadString(IDS_SEND_SUCCESSFUL));
  FileSentCopies();
  if (m_pFrame) m_pFrame->m_nSending = 0;
  delete m_pSmtpClient;
  m_pSmtpClient = nullptr;
  m_pDoc->Reset();
  // Still locked: the window closes without asking.
  if (m_pFrame) m_pFrame->PostMessage(WM_CLOSE);
  return 0;
}

LRESULT CSendMailView::OnSendFailed(WPARAM, LPARAM lParam) {
  if (!IsRunningRequest(lParam)) return 0;
  SetStatusText(AfxLoadString(IDS_SEND_FAILED));
  SetFlags(0, 0);
  delete m_pSmtpClient;
  m_pSmtpClient = nullptr;
  m_pDoc->Reset();
  return 0;
}

LRESULT CSendMailView::OnConnLost(WPARAM, LPARAM) {
  // Sent from inside the client, which goes on to post its final report:
  // it is kept until then, and the report is not taken for a new send's.
  if (m_pSmtpClient) {
    delete m_pLostClient;
    m_pLostClient = m_pSmtpClient;
    m_pSmtpClient = nullptr;
    SetFlags(0, 0);
    m_pDoc->Reset();
  }
  SetStatusText(AfxLoadString(IDS_SEND_CONNECTION_LOST));
  return 0;
}

void CSendMailView::OnStop() {
  if (!m_pSmtpClient) return;
  if (m_pFrame) m_pFrame->m_nLocked = 0;
  if (m_pSmtpClient->m_bConnected) {
    m_pSmtpClient->Stop();
  } else {
    delete m_pSmtpClient;
    m_pSmtpClient = nullptr;
    SetStatusText(AfxLoadString(IDS_MAIL_SENDING_STOPPED));
  }
  if (m_pFrame) m_pFrame->m_nSending = 0;
}

void CSendMailView::OnSendLater() {
  if (m_pSmtpClient || m_bAwaitingLogin || !m_pFrame || !m_pDoc) return;
  if (!CheckRecipients() || !m_pDoc->PrepareMailFolders()) return;
  if (m_pDoc->FindReaderFolders()) {
    CMailFolder* pOutbox = m_pDoc->m_pOutbox;
    if (pOutbox) pOutbox->LoadIfNeeded();
    if (!CollectFields() || !m_pDoc->PrepareSendLater()) return;
    if (!pOutbox->WriteFolderFile()) {
      // Nothing half-stored: the message leaves the Outbox again.
      CMailMsg* pMsg = m_pDoc->m_pOutgoing;
      pOutbox->RemoveMessage(pMsg);
      if (!pMsg->msgFile.IsEmpty()) DeleteStoreFile(pMsg->msgFile);
      pMsg->DeleteAttachments();
      delete pMsg;
      m_pDoc->m_pOutgoing = nullptr;
      return;
    }
    if (CWnd* pReaderFrame = m_pDoc->FindReaderFrame())
      pReaderFrame->PostMessage(WM_MAIL_OUTBOXCHANGED, 1, 0);
  } else {
    // Without a reader the folder file is all there is: the window stays
    // unless the message is in it.
    if (!CollectFields() || !m_pDoc->BuildMessage(nullptr, TRUE)) return;
    std::unique_ptr<CMailMsg> pMsg(m_pDoc->m_pOutgoing);
    m_pDoc->m_pOutgoing = nullptr;
    if (!pMsg->AppendToSentOrOutbox("Outbox")) {
      AfxMessageBox(IDS_MAIL_CANNOT_WRITE_FOLDER);
      if (!pMsg->msgFile.IsEmpty()) DeleteStoreFile(pMsg->msgFile);
      pMsg->DeleteAttachments();
      return;
    }
  }
  m_pFrame->m_nLocked = 1;
  m_pFrame->PostMessage(WM_CLOSE);
}

void CSendMailView::OnUpdateSend(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!m_bAwaitingLogin && (!m_pFrame || m_pFrame->m_nLocked == 0));
}

void CSendMailView::OnSetFocus(CWnd* pOldWnd) {
  if (m_nFocusRedirect == 1 && m_pFrame && m_pFrame->GetHeaderBar().m_editTo.m_hWnd) {
    m_pFrame->GetHeaderBar().m_editTo.SetFocus();
    return;
  }
  CRichEditView::OnSetFocus(pOldWnd);
}

int CSendMailView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  m_nFocusRedirect = 0;
  return CRichEditView::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

// Opening ---------------------------------------------------------------------------------------

BOOL OpenComposeWindow(const CComposeRequest* pRequest) {
  CSuiteAppBase* pApp = GetSuiteApp();
  if (!pApp || !pApp->m_pSendMailTemplate || pApp->m_bOpeningCompose) return FALSE;
  CMultiDocTemplate* pTemplate = pApp->m_pSendMailTemplate;
  if (pTemplate->GetFirstDocPosition()) return FALSE;
  pApp->m_bOpeningCompose = TRUE;
  pTemplate->OpenDocumentFile(nullptr);
  POSITION pos = pTemplate->GetFirstDocPosition();
  CDocument* pDoc = pos ? pTemplate->GetNextDoc(pos) : nullptr;
  if (!pDoc) {
    pApp->m_bOpeningCompose = FALSE;
    return FALSE;
  }
  POSITION posView = pDoc->GetFirstViewPosition();
  if (auto* pView = posView ? dynamic_cast<CSendMailView*>(pDoc->GetNextView(posView)) : nullptr)
    pView->FillFromRequest(pRequest);
  pApp->m_bOpeningCompose = FALSE;
  return TRUE;
}
