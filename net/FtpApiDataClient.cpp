#include "net/FtpApiDataClient.h"

#include "net/FtpApiClient.h"
#include "net/FtpMessages.h"
#include "net/FtpReply.h"
#include "net/NetStrings.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/MessageBox.h"

namespace {

// Data arrives in big reads: a transfer should not cost a message per 2 KB.
constexpr int kRecvBuffer = 256 * 1024;
// A retrieval keeps this much in memory before it writes.
constexpr int kMemoryLimit = 256000;
// A listing is kept whole; no directory a user browses comes near this.
constexpr int kMaxListing = 32 << 20;

}  // namespace

CFtpApiDataClient::CFtpApiDataClient(CFtpApiClient* pControl, int nKind, int nSerial)
    : m_pControl(pControl), m_nKind(nKind), m_nSerial(nSerial) {
  m_nRecvBufSize = kRecvBuffer;
}

CFtpApiDataClient::~CFtpApiDataClient() {
  if (m_bFileOpen) m_file.Abort();
}

BOOL CFtpApiDataClient::ReadLine(CString& strLine) {
  return FtpReadListingLine(m_recvStream.GetBuffer(), static_cast<size_t>(m_nListingLength), m_nReadPos,
                            strLine);
}

void CFtpApiDataClient::Abandon() {
  m_bEnded = true;
  Close();
  if (m_bFileOpen) m_file.Abort();
  m_bFileOpen = FALSE;
  m_recvStream.Reset();
  m_nListingLength = 0;
}

// Events -------------------------------------------------------------------------

LRESULT CFtpApiDataClient::OnClientEvent(int nEvent, LPARAM) {
  // Whatever was still queued for a connection that has ended.
  if (m_bEnded) return 0;
  switch (nEvent) {
    case CE_ACCEPTED:
      OnAccepted();
      break;
    case CE_RECEIVED:
      OnData();
      break;
    case CE_CLOSED:
      OnEnd();
      break;
    case CE_RECEIVE_ERROR:
    case CE_LISTEN_FAILED:
      // Already shown by the socket client.
      Fail();
      break;
    default:
      break;
  }
  return 0;
}

void CFtpApiDataClient::OnAccepted() {
  if (m_nKind != FTP_CMD_RETR) return;
  const CString& path = m_pControl->GetLocalFile();
  if (path.IsEmpty() || !m_file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    // Nothing of the data may reach a file that is not open: the
    // connection goes and the command fails before the user is told.
    Fail();
    AfxMessageBox(IDS_FTP_CANNOT_OPEN_DOWNLOAD);
    return;
  }
  m_bFileOpen = TRUE;
  m_nByteCount = 0;
}

void CFtpApiDataClient::OnData() {
  int nHeld = m_recvStream.GetPosition();
  if (m_nKind == FTP_CMD_RETR) {
    if (!m_bFileOpen) {
      // Bytes before the connection was taken: nowhere to keep them.
      Fail();
      return;
    }
    if (nHeld > kMemoryLimit) {
      if (!WriteHeld()) return;
      nHeld = 0;
    }
    m_pControl->OnDataProgress(m_nByteCount + nHeld);
    return;
  }
  if (nHeld > kMaxListing) {
    Fail();
    return;
  }
  m_pControl->OnDataProgress(nHeld);
}

void CFtpApiDataClient::OnEnd() {
  if (m_nKind == FTP_CMD_RETR) {
    if (!m_bFileOpen) {
      Fail();
      return;
    }
    if (!WriteHeld() || !CloseFile()) return;
    m_bEnded = true;
    m_pControl->OnDataEnd(this);
    m_pControl->PostMessage(WM_FTP_TRANSFER_DONE, 0, m_nSerial);
    return;
  }
  m_nListingLength = m_recvStream.GetPosition();
  m_nReadPos = 0;
  m_bEnded = true;
  m_pControl->OnDataEnd(this);
}

bool CFtpApiDataClient::WriteHeld() {
  int nHeld = m_recvStream.GetPosition();
  try {
    if (nHeld > 0) m_file.Write(m_recvStream.GetBuffer(), static_cast<UINT>(nHeld));
  } catch (CFileException* e) {
    e->Delete();
    Fail();
    AfxMessageBox(IDS_FTP_CANNOT_SAVE_DOWNLOAD);
    return false;
  }
  m_nByteCount += nHeld;
  m_recvStream.Empty();
  return true;
}

bool CFtpApiDataClient::CloseFile() {
  try {
    m_file.Close();
  } catch (CFileException* e) {
    e->Delete();
    m_bFileOpen = FALSE;
    Fail();
    AfxMessageBox(IDS_FTP_CANNOT_SAVE_DOWNLOAD);
    return false;
  }
  m_bFileOpen = FALSE;
  return true;
}

void CFtpApiDataClient::Fail() {
  if (m_bEnded) return;
  Abandon();
  // The control client deletes this connection.
  m_pControl->OnDataFailed(this);
}
