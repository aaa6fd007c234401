#pragma once
// CFtpDataClient: the data connection of one FTP list, nlst, retr or stor.
// The control client (CFtpClient) creates it before PORT; it listens on a
// free port of the control connection's local address and accepts one
// connection, from the control connection's peer only. It keeps a listing
// in memory, hands a download's bytes to the control client, which writes
// them, or sends the local file of an upload once the server has answered
// the stor, and reports progress to the FTP window through the control
// client. The control client deletes it.

#include <string>
#include <vector>

#include "net/Client.h"
#include "platform/core/File.h"
#include "platform/core/String.h"

class CFtpClient;

class CFtpDataClient : public CClient {
 public:
  // nKind is the data command's kind (net/FtpMessages.h); nSerial names this
  // connection in the WM_FTP_TRANSFER_DONE it posts.
  CFtpDataClient(CFtpClient* pControl, int nKind, int nSerial);
  ~CFtpDataClient() override;

  // Opens the local file of a stor before anything goes to the server; FALSE
  // when it cannot be read.
  BOOL OpenUpload(const CString& strPath);
  // The server has answered the stor with its preliminary reply: the file
  // goes out once the connection is there.
  void StartUpload();
  // The command ended without this connection: stop listening or
  // transferring and report nothing more.
  void Abandon();

  // The next line of the complete listing, its line end included, from the
  // read position; TRUE and the position advances. The last line of a
  // listing that lacks its line end is returned as it is. FALSE, position
  // kept, when no line is left.
  BOOL ReadLine(CString& strLine);
  // Bytes of the complete listing (0 until it is complete).
  int GetListingLength() const { return m_bListingDone ? static_cast<int>(m_listing.size()) : 0; }
  int GetSerial() const { return m_nSerial; }
  int GetKind() const { return m_nKind; }
  // 0, or the string id of what went wrong on this side.
  UINT GetError() const { return m_nError; }

  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;

 private:
  void OnAccepted();
  void OnData();
  void OnEnd();
  void Fail(UINT nError);
  void SendNextBlock();
  // Writes what the download holds in memory; false (the transfer given up)
  // when that failed.
  bool FlushDownload();
  void TransferDone();
  void Status(UINT nFormatId, long long nBytes);

  CFtpClient* m_pControl;
  int m_nKind;
  int m_nSerial;
  std::string m_listing;
  bool m_bListingDone = false;
  long long m_nBytesWritten = 0;
  size_t m_nReadPos = 0;
  long long m_nBytesSent = 0;
  CFile m_file;
  BOOL m_bFileOpen = FALSE;
  std::vector<char> m_block;
  int m_nBlocksInFlight = 0;
  bool m_bAccepted = false;
  bool m_bUploadAllowed = false;
  bool m_bUploadStarted = false;
  bool m_bEof = false;
  bool m_bEnded = false;
  UINT m_nError = 0;
};
