#include "net/FtpDataClient.h"

#include <vector>

#include "net/FtpClient.h"
#include "net/FtpReply.h"
#include "net/NetStrings.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace {

// Data arrives in big reads: a transfer should not cost a message per 2 KB.
constexpr int kRecvBuffer = 256 * 1024;
// A download keeps this much in memory before it writes.
constexpr int kMemoryLimit = 256000;
// A listing is kept whole; no directory a user browses comes near this.
constexpr size_t kMaxListing = 32 << 20;
// An upload reads this much at a time and keeps two blocks queued, so the
// socket never waits for the file.
constexpr UINT kUploadBlock = 64 * 1024;
constexpr int kBlocksAhead = 2;

CString LoadText(UINT nId) {
  CString text;
  text.LoadString(nId);
  return text;
}

}  // namespace

CFtpDataClient::CFtpDataClient(CFtpClient* pControl, int nKind, int nSerial)
    : m_pControl(pControl), m_nKind(nKind), m_nSerial(nSerial) {
  m_nRecvBufSize = kRecvBuffer;
}

CFtpDataClient::~CFtpDataClient() {
  if (m_bFileOpen) m_file.Abort();
}

BOOL CFtpDataClient::OpenUpload(const CString& strPath) {
  if (strPath.IsEmpty() || !m_file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  m_bFileOpen = TRUE;
  m_pControl->SetFileSize(static_cast<long long>(m_file.GetLength()));
  return TRUE;
}

void CFtpDataClient::Abandon() {
  if (m_bEnded) return;
  m_bEnded = true;
  Close();
  if (m_bFileOpen) m_file.Abort();
  m_bFileOpen = FALSE;
  m_recvStream.Reset();
}

BOOL CFtpDataClient::ReadLine(CString& strLine) {
  return m_bListingDone && FtpReadListingLine(m_listing.data(), m_listing.size(), m_nReadPos, strLine);
}

void CFtpDataClient::Status(UINT nFormatId, long long nBytes) {
  CString text;
  text.Format(LoadText(nFormatId), static_cast<long>(nBytes));
  m_pControl->ShowStatus(text);
}

// Events ---------------------------------------------------------------------

LRESULT CFtpDataClient::OnClientEvent(int nEvent, LPARAM) {
  // Whatever was still queued for a connection that has ended.
  if (m_bEnded) return 0;
  switch (nEvent) {
    case CE_ACCEPTED:
      OnAccepted();
      break;
    case CE_RECEIVED:
      OnData();
      break;
    case CE_SEND_DONE:
      if (m_nKind == FTP_CMD_STOR) {
        --m_nBlocksInFlight;
        SendNextBlock();
      }
      break;
    case CE_CLOSED:
      OnEnd();
      break;
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      // Already shown by the socket client.
      Fail(IDS_FTP_NO_DATA_CONNECTION);
      break;
    case CE_LISTEN_FAILED:
      m_pControl->ShowStatus(LoadText(IDS_FTP_NO_DATA_CONNECTION));
      break;
    default:
      break;
  }
  return 0;
}

void CFtpDataClient::StartUpload() {
  m_bUploadAllowed = true;
  if (m_bAccepted) OnAccepted();
}

void CFtpDataClient::OnAccepted() {
  m_bAccepted = true;
  if (m_nKind != FTP_CMD_STOR || !m_bUploadAllowed || m_bUploadStarted) return;
  m_bUploadStarted = true;
  for (int i = 0; i < kBlocksAhead && !m_bEnded && !m_bEof; ++i) SendNextBlock();
}

void CFtpDataClient::OnData() {
  int nHeld = m_recvStream.GetPosition();
  switch (m_nKind) {
    case FTP_CMD_LIST:
    case FTP_CMD_NLST:
      // Collected where it grows cheaply; the stream grows by steps.
      m_listing.append(m_recvStream.GetBuffer(), static_cast<size_t>(nHeld));
      m_recvStream.Empty();
      if (m_listing.size() > kMaxListing) {
        m_pControl->ShowStatus(LoadText(IDS_FTP_ERROR_PREFIX) + LoadText(IDS_FTP_LISTING_TOO_LARGE));
        Fail(IDS_FTP_LISTING_TOO_LARGE);
        return;
      }
      Status(IDS_FTP_GETTING_LIST_BYTES, static_cast<long long>(m_listing.size()));
      break;
    case FTP_CMD_RETR: {
      long long nTotal = m_nBytesWritten + nHeld;
      if (nHeld > kMemoryLimit && !FlushDownload()) return;
      Status(IDS_FTP_GETTING_FILE_BYTES, nTotal);
      m_pControl->ShowProgress(nTotal);
      break;
    }
    default:
      // Nothing is expected back on an upload.
      m_recvStream.Reset();
      break;
  }
}

void CFtpDataClient::OnEnd() {
  switch (m_nKind) {
    case FTP_CMD_LIST:
    case FTP_CMD_NLST:
      m_nReadPos = 0;
      m_bListingDone = true;
      m_bEnded = true;
      m_pControl->OnListingEnd(this, 0);
      break;
    case FTP_CMD_RETR:
      if (!FlushDownload()) return;
      m_pControl->ShowProgress(0);
      m_bEnded = true;
      TransferDone();
      break;
    default:
      // The server hung up before the whole file was sent.
      Fail(IDS_FTP_NO_DATA_CONNECTION);
      break;
  }
}

bool CFtpDataClient::FlushDownload() {
  int nHeld = m_recvStream.GetPosition();
  if (nHeld > 0 && !m_pControl->WriteDownload(m_recvStream.GetBuffer(), static_cast<size_t>(nHeld))) {
    AfxMessageBox(IDS_FTP_CANNOT_SAVE_DOWNLOAD);
    Fail(IDS_FTP_CANNOT_SAVE_DOWNLOAD);
    return false;
  }
  m_nBytesWritten += nHeld;
  m_recvStream.Empty();
  return true;
}

void CFtpDataClient::Fail(UINT nError) {
  if (m_bEnded) return;
  m_nError = nError;
  m_bEnded = true;
  Close();
  if (m_bFileOpen) m_file.Abort();
  m_bFileOpen = FALSE;
  m_recvStream.Reset();
  m_listing.clear();
  if (m_nKind == FTP_CMD_LIST || m_nKind == FTP_CMD_NLST) {
    m_pControl->OnListingEnd(this, nError);
  } else {
    m_pControl->ShowProgress(0);
    TransferDone();
  }
}

void CFtpDataClient::TransferDone() { m_pControl->PostMessage(WM_FTP_TRANSFER_DONE, 0, m_nSerial); }

// Upload ---------------------------------------------------------------------

void CFtpDataClient::SendNextBlock() {
  if (m_bEnded) return;
  if (m_bEof) {
    // Every block has gone; closing the connection (when the control client
    // releases it) tells the server the file is complete.
    if (m_nBlocksInFlight == 0) {
      m_sendStream.Reset();
      m_pControl->ShowProgress(0);
      m_bEnded = true;
      TransferDone();
    }
    return;
  }
  m_block.resize(kUploadBlock);
  UINT n = 0;
  try {
    n = m_file.Read(m_block.data(), kUploadBlock);
  } catch (CFileException* e) {
    e->Delete();
    AfxMessageBox(IDS_FTP_CANNOT_OPEN_FILE);
    Fail(IDS_FTP_CANNOT_OPEN_FILE);
    return;
  }
  if (n == 0) {
    m_bEof = true;
    m_file.Abort();
    m_bFileOpen = FALSE;
    SendNextBlock();
    return;
  }
  m_nBytesSent += n;
  Status(IDS_FTP_SENDING_FILE_BYTES, m_nBytesSent);
  m_pControl->ShowProgress(m_nBytesSent);
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream.Write(m_block.data(), static_cast<int>(n));
  ++m_nBlocksInFlight;
  Send();
}
