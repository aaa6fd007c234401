#include "mail/ui/SendMailDoc.h"

#include <new>
#include <string>

#include "mail/store/AddressList.h"
#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStrings.h"
#include "mail/store/StoreFiles.h"
#include "mail/ui/ComposeText.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

namespace {

constexpr int kMaxEmail = 259;
constexpr int kMaxSubject = 199;
// A kept message's body above this goes to a message file of its own.
constexpr LONG kMaxKeptBody = 4096;

// RFC 5322 §2.1.1: a header line should not pass 78 characters.
constexpr int kFoldAt = 78;

// One header field naming every address (RFC 5322 §3.6.3 allows one To and
// one Cc field), the addresses separated by commas and folded before one
// that would carry the line past kFoldAt; each folded line is a header line
// of its own, as received mail keeps them. An address longer than a line
// stays whole on its line.
void AddAddressField(CStringList& headerLines, const char* name, const CStringList& addresses) {
  CString line;
  for (POSITION pos = addresses.GetHeadPosition(); pos;) {
    const CString& address = addresses.GetNext(pos);
    if (line.IsEmpty()) {
      line = CString(name) + address;
    } else if (line.GetLength() + 2 + address.GetLength() > kFoldAt) {
      headerLines.AddTail(line + ",");
      line = " " + address;
    } else {
      line += ", " + address;
    }
  }
  if (!line.IsEmpty()) headerLines.AddTail(line);
}

// The domain of the ids: the one learned at login, else the sender
// address's own, so that an id is never "<...@>".
CString IdDomain(const CString& email) {
  if (!g_MailDomain.IsEmpty()) return g_MailDomain;
  int at = email.ReverseFind('@');
  CString domain = at >= 0 ? email.Mid(at + 1) : CString();
  domain.TrimLeft().TrimRight();
  domain.Remove('>');
  return domain.IsEmpty() ? CString("localhost") : domain;
}

}  // namespace

IMPLEMENT_DYNCREATE(CSendMailDoc, CDocument)

CSendMailDoc::CSendMailDoc() = default;

CSendMailDoc::~CSendMailDoc() = default;

void CSendMailDoc::Serialize(CArchive&) {}

BOOL CSendMailDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  POSITION pos = GetFirstViewPosition();
  m_pView = pos ? dynamic_cast<CSendMailView*>(GetNextView(pos)) : nullptr;
  m_pFrame = m_pView ? dynamic_cast<CSendMailMDIChildWnd*>(m_pView->GetParentFrame()) : nullptr;
  FindReaderFolders();
  SetTitle(AfxLoadString(IDS_SEND_MAIL_TITLE));
  return TRUE;
}

CGetMailDoc* CSendMailDoc::FindReaderFolders() {
  m_pOutbox = nullptr;
  m_pSentMsg = nullptr;
  CSuiteAppBase* pApp = GetSuiteApp();
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pGetMailTemplate : nullptr;
  POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr;
  auto* pReader = pos ? dynamic_cast<CGetMailDoc*>(pTemplate->GetNextDoc(pos)) : nullptr;
  if (!pReader) return nullptr;
  m_pOutbox = pReader->GetOutbox();
  m_pSentMsg = pReader->GetSentMsg();
  return pReader;
}

CWnd* CSendMailDoc::FindReaderFrame() const {
  CSuiteAppBase* pApp = GetSuiteApp();
  CMultiDocTemplate* pTemplate = pApp ? pApp->m_pGetMailTemplate : nullptr;
  POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr;
  CDocument* pReader = pos ? pTemplate->GetNextDoc(pos) : nullptr;
  POSITION posView = pReader ? pReader->GetFirstViewPosition() : nullptr;
  CView* pView = posView ? pReader->GetNextView(posView) : nullptr;
  return pView ? pView->GetParentFrame() : nullptr;
}

CMailMsg* CSendMailDoc::MakeKeptCopy(const CMailMsg& sent) {
  // Clone gives the attachments files of their own; a body the user's files
  // never held stays in memory up to the size a kept message allows.
  std::unique_ptr<CMailMsg> pCopy(sent.Clone());
  if (!pCopy) return nullptr;
  if (pCopy->msgFile.IsEmpty() && pCopy->body && pCopy->bodySize - 1 > kMaxKeptBody) {
    std::string text(pCopy->body.get(), static_cast<size_t>(pCopy->bodySize - 1));
    if (!pCopy->SetMsgFileName() || !WriteStoreFile(pCopy->msgFile, text)) {
      AfxMessageBox(IDS_MAIL_CANNOT_WRITE_FOLDER);
      if (!pCopy->msgFile.IsEmpty()) DeleteStoreFile(pCopy->msgFile);
      pCopy->DeleteAttachments();
      return nullptr;
    }
    pCopy->body.reset();
  }
  pCopy->SetBodyRetrieved(1);
  return pCopy.release();
}

BOOL CSendMailDoc::PrepareMailFolders() {
  if (FindReaderFolders()) return TRUE;
  if (g_MailboxDir.IsEmpty()) {
    AfxMessageBox(IDS_SEND_OPEN_MAILBOX_FIRST, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // A directory that cannot be made has been reported already.
  if (!CGetMailDoc::MakeMailboxDirectories()) return FALSE;
  // The reader sets these when it opens the mailbox.
  if (g_SendMailPath.IsEmpty()) g_SendMailPath = g_MailboxDir + "sendmail.tmp";
  return TRUE;
}

BOOL CSendMailDoc::PrepareSendNow() {
  m_pSendFolder.reset();
  m_pSendFolder.reset(new (std::nothrow) CFolder);
  if (!m_pSendFolder) {
    AfxMessageBox(IDS_SEND_NO_TEMP_FOLDER);
    return FALSE;
  }
  return BuildMessage(m_pSendFolder.get(), FALSE);
}

BOOL CSendMailDoc::PrepareSendLater() {
  if (!m_pOutbox) {
    AfxMessageBox(IDS_SEND_NO_OUTBOX);
    return FALSE;
  }
  return BuildMessage(m_pOutbox, TRUE);
}

BOOL CSendMailDoc::BuildMessage(CMailFolder* pFolder, BOOL bKeepCopies) {
  m_pOutgoing = nullptr;
  std::unique_ptr<CMailMsg> pMsg(new (std::nothrow) CMailMsg);
  if (!pMsg) {
    AfxMessageBox(IDS_SEND_NO_MEMORY_MESSAGE);
    return FALSE;
  }
  m_pOutgoing = pMsg.get();
  if (!BuildHeaders() || !BuildBody(bKeepCopies) || !BuildAttachments(bKeepCopies)) {
    // Files made for copies go with the message that is not kept.
    if (bKeepCopies) {
      pMsg->DeleteAttachments();
      if (!pMsg->msgFile.IsEmpty()) DeleteStoreFile(pMsg->msgFile);
    }
    m_pOutgoing = nullptr;
    return FALSE;
  }
  pMsg->SetBodyRetrieved(1);
  pMsg->UpdateSizeText();
  if (!pFolder) {
    pMsg.release();
    return TRUE;
  }
  if (!pFolder->AddMessage(pMsg.get())) {
    m_pOutgoing = nullptr;
    return FALSE;
  }
  pMsg.release();
  return TRUE;
}

BOOL CSendMailDoc::BuildHeaders() {
  CMailMsg& msg = *m_pOutgoing;
  CString email = CleanHeaderField(ReadIni(GetCurrentMailboxSection(), "Email", "", kMaxEmail + 1));
  msg.headerLines.AddTail(AfxLoadString(IDS_SEND_HEADER_FROM) + email);
  msg.from = g_MailboxLogin;
  msg.fromAddress = g_MailboxLogin;

  // Each recipient line is cleaned again: a line break in a header line
  // would start a header of its own.
  for (POSITION pos = m_toLines.GetHeadPosition(); pos;) {
    CString line = CleanHeaderField(m_toLines.GetNext(pos));
    if (line.Left(4) == "To: ") msg.toList.AddTail(line.Mid(4));
  }
  CStringList cc(10);
  for (POSITION pos = m_ccLines.GetHeadPosition(); pos;) {
    CString line = CleanHeaderField(m_ccLines.GetNext(pos));
    if (line.Left(4) == "Cc: ") {
      cc.AddTail(line.Mid(4));
      msg.ccList.AddTail(line.Mid(4));
    } else if (line.Left(5) == "Bcc: ") {
      // Delivered, but named in no header line.
      msg.ccList.AddTail(line.Mid(5));
    }
  }
  AddAddressField(msg.headerLines, "To: ", msg.toList);
  AddAddressField(msg.headerLines, "Cc: ", cc);

  // The store keeps its own date form; the wire gets RFC 5322's, with the
  // zone.
  CTime now = CTime::GetCurrentTime();
  msg.date = FormatStoreDate(now);
  msg.headerLines.AddTail(AfxLoadString(IDS_SEND_HEADER_DATE) + FormatWireDate(now));
  msg.id = MakeMessageId(now, IdDomain(email));
  msg.headerLines.AddTail(AfxLoadString(IDS_SEND_HEADER_MESSAGE_ID) + msg.id);

  if (m_pFrame) m_strSubject = m_pFrame->GetSubject();
  m_strSubject = CleanHeaderField(m_strSubject.Left(kMaxSubject));
  msg.headerLines.AddTail(AfxLoadString(IDS_SEND_HEADER_SUBJECT) + m_strSubject);
  msg.subject = m_strSubject;
  msg.headerLines.AddTail(AfxLoadString(IDS_SEND_HEADER_X_MAILER));
  return TRUE;
}

BOOL CSendMailDoc::BuildBody(BOOL bKeepCopies) {
  if (!m_pView || !m_pView->WriteBodyText(m_pOutgoing, bKeepCopies)) return FALSE;
  // Plain text, not an octet stream.
  m_pOutgoing->attachmentPart = 0;
  m_pOutgoing->partName = "msgbody.txt";
  return TRUE;
}

BOOL CSendMailDoc::BuildAttachments(BOOL bKeepCopies) {
  if (m_attachPaths.IsEmpty()) return TRUE;
  for (POSITION pos = m_attachPaths.GetHeadPosition(); pos;) {
    const CString& path = m_attachPaths.GetNext(pos);
    CAttachm* pAttachm = MakeAttachment(GetAttachmentName(path), path, bKeepCopies);
    if (!pAttachm) return FALSE;
    // A later file of the same name replaces the earlier one, and a copy
    // made for the earlier one goes with it.
    CAttachm* pEarlier = m_pOutgoing->FindAttachment(pAttachm->name);
    if (pEarlier && !pEarlier->keepFile && !pEarlier->file.IsEmpty()) DeleteStoreFile(pEarlier->file);
    m_pOutgoing->SetAttachment(pAttachm);
  }
  m_pOutgoing->SetHasAttachments(1);
  m_pOutgoing->mime = 1;
  m_pOutgoing->multipart = 1;
  return TRUE;
}

CAttachm* CSendMailDoc::MakeAttachment(const CString& name, const CString& path, BOOL bKeepCopies) {
  std::unique_ptr<CAttachm> pAttachm(new (std::nothrow) CAttachm);
  if (!pAttachm) {
    AfxMessageBox(IDS_SEND_CANNOT_CREATE_ATTACHMENT);
    return nullptr;
  }
  pAttachm->name = name;
  CFileStatus status;
  if (!CFile::GetStatus(path, status)) {
    AfxMessageBox(AfxLoadString(IDS_SEND_CANNOT_READ_ATTACHMENT) + name);
    return nullptr;
  }
  pAttachm->size = status.m_size;
  if (bKeepCopies) {
    // A copy of its own, so that the stored message keeps its attachment
    // whatever becomes of the user's file.
    pAttachm->CreateFile();
    if (pAttachm->file.IsEmpty() || !CopyStoreFile(path, pAttachm->file)) {
      AfxMessageBox(IDS_SEND_CANNOT_CREATE_ATTACHMENT);
      return nullptr;
    }
  } else {
    pAttachm->keepFile = 1;
    pAttachm->file = path;
  }
  return pAttachm.release();
}

BOOL CSendMailDoc::Reset() {
  m_attachPaths.RemoveAll();
  m_toLines.RemoveAll();
  m_ccLines.RemoveAll();
  m_pSendFolder.reset();
  return TRUE;
}

void CSendMailDoc::SetAttachmentName(const CString& path, const CString& name) {
  m_attachNames.SetAt(path, name);
}

CString CSendMailDoc::GetAttachmentName(const CString& path) const {
  CString name;
  if (m_attachNames.Lookup(path, name) && !name.IsEmpty()) return name;
  return AfxPathBaseName(path);
}
