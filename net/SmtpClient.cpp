#include "net/SmtpClient.h"

#include <cstring>
#include <string>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeComposer.h"
#include "mail/store/PopRequest.h"
#include "net/MailMessages.h"
#include "net/NetStrings.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"

namespace {

constexpr int kSmtpPort = 25;
constexpr UINT kChunkSize = 8192;

// RFC 5321 §4.1.1.1: the client's own name. Only a plain host name or an
// address literal is sent; anything else falls back to "localhost".
CString HeloHostName() {
  CString host = ReadIni("Winsock", "hostname");
  bool ok = !host.IsEmpty();
  for (char ch : host.str()) {
    bool bLetter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!bLetter && !std::strchr(".-_[]:", ch)) ok = false;
  }
  return ok ? host : CString("localhost");
}

void ShowBadAddress(const char* entry) {
  CString text;
  AfxFormatString1(text, IDS_SMTP_BAD_ADDRESS, entry);
  AfxMessageBox(text);
}

}  // namespace

CSmtpClient::CSmtpClient(CPopRequest* pRequest)
    : window(pRequest ? pRequest->window : nullptr),
      request(pRequest),
      queue(pRequest ? pRequest->folder : nullptr) {}

CSmtpClient::~CSmtpClient() {
  composer.reset();
  if (spool.m_hFile != CFile::hFileNull) spool.Abort();
}

BOOL CSmtpClient::Connect() {
  SetStatus(AfxLoadString(IDS_CONNECTING));
  if (!CClient::Connect(g_SmtpHost, kSmtpPort)) return FALSE;
  // The connection and the greeting are one wait.
  WaitForReply();
  return TRUE;
}

void CSmtpClient::Stop() {
  if (m_nState >= stateQuit) return;
  if (!m_bConnected || m_nState == stateData || m_nState == stateEndOfText)
    Abort();
  else
    Quit(0);
}

void CSmtpClient::Quit(int bOk) {
  if (m_nState >= stateQuit) return;
  m_recvStream.Reset();
  success = bOk ? 1 : 0;
  m_nState = stateQuit;
  // RFC 5321 §4.1.1.10: QUIT takes no argument.
  SendCommand("QUIT\r\n");
  SetProgress(0, 0);
}

void CSmtpClient::TakeSentMessages(std::vector<std::unique_ptr<CMailMsg>>& out) {
  for (auto& msg : m_sent) out.push_back(std::move(msg));
  m_sent.clear();
}

LRESULT CSmtpClient::OnClientEvent(int nEvent, LPARAM lParam) {
  if (m_nState == stateFinished) return 0;
  switch (nEvent) {
    case CE_RECEIVED:
      OnReceived();
      break;
    case CE_SEND_DONE:
      if (m_nSendsPending > 0) --m_nSendsPending;
      if (m_nSendsPending > 0) break;
      if (m_nState == stateQuit)
        Finish();
      else if (m_bSendingText && spoolRead < spoolLength)
        SendNextChunk();
      else
        m_bSendingText = false;
      break;
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      // Already reported by the base; the connection is of no further use.
      success = 0;
      Close();
      Finish();
      break;
    case CE_CLOSED:
      if (m_nState == stateQuit) {
        Finish();
        break;
      }
      success = 0;
      Close();
      if (window) window->SendMessage(WM_MAIL_CONNLOST, 0, 0);
      Finish();
      break;
    case CE_CONNECTED:
      SetStatus(AfxLoadString(IDS_SMTP_CONNECTED));
      break;
    case CE_CONNECT_FAILED:
      SetStatus(AfxLoadString(IDS_SMTP_CONNECT_FAILED));
      success = 0;
      Finish();
      break;
    case CE_TIMED_OUT: {
      // The server stopped answering: nothing it says later can be matched
      // to a command, so the connection goes.
      CString text;
      AfxFormatString1(text, IDS_NET_NO_REPLY, std::to_string(GetReplyTimeout() / 1000).c_str());
      Abort();
      AfxMessageBox(text);
      break;
    }
    case CE_CHUNK_SENT:
      if (!m_bSendingText) break;
      bytesSent += lParam;
      if (bytesSent - bytesReported > 1000) {
        bytesReported = bytesSent;
        CString text;
        text.Format("Send mail: message %d (%lld bytes sent)", messageNumber, bytesSent);
        SetStatus(text);
        SetProgress(bytesSent, total);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Handles every whole reply at the start of the receive stream; a partial
// one stays there until the rest arrives.
void CSmtpClient::OnReceived() {
  for (;;) {
    int nHave = m_recvStream.GetPosition();
    const char* pData = m_recvStream.GetBuffer();
    int nReply = SmtpReplyLength(pData, nHave);
    if (nReply == 0) return;
    if (nReply == kSmtpReplyTooLong) {
      // Where this reply ends, and so what answers which command, cannot be
      // known: the job ends here and every message stays in the queue.
      m_recvStream.Reset();
      Abort();
      AfxMessageBox(IDS_SMTP_REPLY_TOO_LONG);
      return;
    }
    ReplyArrived();
    std::string reply(pData, static_cast<size_t>(nReply));
    std::string rest(pData + nReply, static_cast<size_t>(nHave - nReply));
    m_recvStream.Reset();
    m_recvStream.Write(rest.data(), static_cast<int>(rest.size()));
    OnReply(reply.data(), nReply);
    if (m_nState >= stateQuit) {
      m_recvStream.Reset();
      return;
    }
  }
}

void CSmtpClient::OnReply(const char* pReply, int nLength) {
  int nClass = SmtpReplyClass(pReply, nLength);
  switch (m_nState) {
    case stateGreeting:
      if (nClass != SMTP_REPLY_POSITIVE) {
        Quit(0);
        break;
      }
      m_nState = stateHelo;
      SendCommand("HELO " + HeloHostName() + "\r\n");
      break;
    case stateHelo:
      if (nClass != SMTP_REPLY_POSITIVE) {
        RefuseReply(pReply, nLength);
        break;
      }
      // The queue as it is now, oldest first; messages are looked up by id
      // each time, so one deleted meanwhile is simply skipped.
      for (int pos = queue ? queue->GetFirstMsgPos() : -1; pos >= 0;) {
        if (CMailMsg* msg = queue->GetNextMsg(pos)) m_pendingIds.AddHead(msg->id);
      }
      StartNextMessage();
      break;
    case stateEnvelope:
      if (nClass == SMTP_REPLY_NEGATIVE)
        RefuseReply(pReply, nLength);
      else
        OnEnvelopeReply();
      break;
    case stateData:
      // Anything but 354 before the text, or any reply while the text is
      // still going out, ends the transaction.
      if (m_bSendingText) {
        AfxMessageBox(SmtpReplyText(pReply, nLength));
        Abort();
      } else if (nClass != SMTP_REPLY_OTHER) {
        RefuseReply(pReply, nLength);
      } else {
        bytesSent = bytesReported = 0;
        m_bSendingText = true;
        SendNextChunk();
      }
      break;
    case stateEndOfText:
      if (nClass == SMTP_REPLY_POSITIVE)
        OnMessageAccepted();
      else
        RefuseReply(pReply, nLength);
      break;
    default:
      break;
  }
}

void CSmtpClient::StartNextMessage() {
  CMailMsg* msg = nullptr;
  while (!msg && !m_pendingIds.IsEmpty()) msg = queue->FindMessage(m_pendingIds.RemoveHead());
  if (!msg) {
    Quit(1);
    return;
  }
  current = msg;
  ++messageNumber;
  // The envelope is built from copies: the record keeps its lists whatever
  // happens to this attempt.
  m_recipients.clear();
  m_nextRecipient = 0;
  for (CStringList* list : {&msg->toList, &msg->ccList}) {
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      const CString& entry = list->GetNext(pos);
      CString address;
      if (!ParseEnvelopeAddress(entry, address)) {
        ShowBadAddress(entry);
        Quit(0);
        return;
      }
      m_recipients.push_back(address);
    }
  }
  if (m_recipients.empty()) {
    AfxMessageBox(IDS_SMTP_NO_RECIPIENTS);
    Quit(0);
    return;
  }
  CString sender;
  if (!ParseEnvelopeAddress(g_MailboxEmail, sender)) {
    ShowBadAddress(g_MailboxEmail);
    Quit(0);
    return;
  }
  m_nState = stateEnvelope;
  SendCommand("MAIL FROM:<" + sender + ">\r\n");
}

void CSmtpClient::OnEnvelopeReply() {
  if (m_nextRecipient < m_recipients.size()) {
    SendCommand("RCPT TO:<" + m_recipients[m_nextRecipient++] + ">\r\n");
    return;
  }
  if (!PrepareText()) {
    AfxMessageBox(IDS_SMTP_CANNOT_COMPOSE);
    Quit(0);
    return;
  }
  bytesReported = 0;
  CString text;
  text.Format("Send mail: message %d", messageNumber);
  SetStatus(text);
  m_nState = stateData;
  SendCommand("DATA\r\n");
}

// Composes the current message and opens its spool file, before DATA: once
// the server waits for text, nothing may fail but the connection.
BOOL CSmtpClient::PrepareText() {
  composer = std::make_unique<CMimeComposer>(current);
  if (!composer->WriteMessage()) {
    composer.reset();
    return FALSE;
  }
  if (spool.m_hFile != CFile::hFileNull) spool.Abort();
  if (!spool.Open(composer->GetSpoolPath(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) {
    composer.reset();
    return FALSE;
  }
  spoolLength = total = composer->GetLength();
  spoolRead = 0;
  m_textWriter = CSmtpTextWriter();
  return TRUE;
}

void CSmtpClient::SendNextChunk() {
  char buf[kChunkSize];
  UINT nGot = 0;
  try {
    nGot = spool.Read(buf, kChunkSize);
  } catch (CFileException* e) {
    e->Delete();
    AfxMessageBox(IDS_SMTP_CANNOT_COMPOSE);
    Abort();
    return;
  }
  spoolRead += static_cast<int>(nGot);
  // A spool file that ends early is sent as far as it goes.
  if (nGot == 0) spoolRead = spoolLength;
  std::string out;
  m_textWriter.Write(buf, nGot, out);
  if (spoolRead >= spoolLength) {
    m_textWriter.Finish(out);
    m_nState = stateEndOfText;
  }
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream.Write(out.data(), static_cast<int>(out.size()));
  ++m_nSendsPending;
  Send();
  WaitForReply();
}

void CSmtpClient::OnMessageAccepted() {
  request->message = current;
  if (window) window->SendMessage(WM_MAILMSG_UPDATE, 0, reinterpret_cast<LPARAM>(request.get()));
  // The window may have taken the message out of the queue itself.
  if (queue->FindMessage(current->id) == current) {
    queue->RemoveMessage(current);
    m_sent.emplace_back(current);
  }
  current = nullptr;
  ReleaseMessage();
  SetStatus(AfxLoadString(IDS_SMTP_MESSAGE_DONE));
  StartNextMessage();
}

void CSmtpClient::ReleaseMessage() {
  if (spool.m_hFile != CFile::hFileNull) spool.Abort();
  composer.reset();
  m_bSendingText = false;
}

void CSmtpClient::SendCommand(const CString& command) {
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << command.c_str();
  ++m_nSendsPending;
  Send();
  WaitForReply();
}

void CSmtpClient::RefuseReply(const char* pReply, int nLength) {
  AfxMessageBox(SmtpReplyText(pReply, nLength));
  Quit(0);
}

void CSmtpClient::Abort() {
  success = 0;
  Close();
  Finish();
}

void CSmtpClient::Finish() {
  if (m_nState == stateFinished) return;
  m_nState = stateFinished;
  ReplyArrived();
  ReleaseMessage();
  current = nullptr;
  SetStatus(AfxLoadString(success ? IDS_SMTP_OUTBOX_DONE : IDS_SMTP_OUTBOX_FAILED));
  if (window)
    window->PostMessage(success ? WM_SMTP_SEND_DONE : WM_SMTP_SEND_FAILED, 0,
                        reinterpret_cast<LPARAM>(request.get()));
}

void CSmtpClient::SetStatus(const CString& text) {
  CWnd* pFrame = window ? window->GetParent() : nullptr;
  if (pFrame) pFrame->SendMessage(WM_MAIL_STATUSTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CSmtpClient::SetProgress(long long nCount, long long nTotal) {
  CWnd* pFrame = window ? window->GetParent() : nullptr;
  if (!pFrame) return;
  int nPercent = nCount <= 0 ? 0 : nCount >= nTotal ? 100 : static_cast<int>(nCount * 100 / nTotal);
  pFrame->SendMessage(WM_MAIL_PROGRESS, static_cast<WPARAM>(nPercent), 0);
}
